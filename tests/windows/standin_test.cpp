// The stand-in game: what it holds at the game's addresses and how the loaded car is chosen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "game/car_catalogue.h"
#include "support/car_data.h"
#include "standin_process.h"

namespace morvaine {
namespace {

using morvaine::testing::StandinProcess;

TEST(Standin, LoadsTheCarNamedOnItsCommandLine) {
    struct Case {
        std::string_view arguments;
        std::string code;
    };
    const Case cases[] = {
        {"", "XFG"},
        {"--car XRT", "XRT"},
        {"--car FZR", "FZR"},
        {"--car ABC", "ABC"},
        {"--car none", std::string(3, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        StandinProcess standin(c.arguments);
        EXPECT_EQ(standin.carCode(), c.code);
    }
}

// The car-type values as the game ships them. (The cars' fields are checked through the editor: every
// field of each factory car, as the user sees it, in the end-to-end loading tests.)
TEST(Standin, HoldsTheGamesCarTypeValues) {
    StandinProcess standin;
    for (const testing::CarTypeValue& t : testing::kCarTypeValues) {
        SCOPED_TRACE(::testing::Message() << "0x" << std::hex << t.address);
        if (t.isByte)
            EXPECT_EQ(standin.readByte(t.address), static_cast<std::uint8_t>(t.factory));
        else
            EXPECT_EQ(standin.readFloat(t.address), t.factory);
    }
}

// The chooser as a person uses it: selecting an entry puts its code at the car-code address.
TEST(Standin, ChoosingACarInItsListLoadsIt) {
    StandinProcess standin("--car none");
    HWND chooser = FindWindowExW(standin.window(), nullptr, L"ComboBox", nullptr);
    ASSERT_NE(chooser, nullptr);
    const WPARAM selectionChanged = MAKEWPARAM(GetDlgCtrlID(chooser), CBN_SELCHANGE);

    struct Case {
        int entry;
        std::string code;
    };
    const Case cases[] = {
        {3, "XRT"},
        {kCatalogueSize, std::string(kCatalogue[kCatalogueSize].code)},
        {kCatalogueSize + 1, "ABC"},
        {0, std::string(3, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        SendMessageW(chooser, CB_SETCURSEL, static_cast<WPARAM>(c.entry), 0);
        SendMessageW(standin.window(), WM_COMMAND, selectionChanged, reinterpret_cast<LPARAM>(chooser));
        EXPECT_EQ(standin.carCode(), c.code);
    }
}

TEST(Standin, EndsCleanlyWhenItsWindowIsClosed) {
    StandinProcess standin;
    EXPECT_EQ(standin.close(), 0u);
    EXPECT_FALSE(standin.running());
}

}  // namespace
}  // namespace morvaine
