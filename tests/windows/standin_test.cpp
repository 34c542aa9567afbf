// The stand-in game: what it holds at the game's addresses and how the loaded car is chosen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "cardata/car_types.h"
#include "cardata/fields.h"
#include "game/car_catalogue.h"
#include "presets/factory_values.h"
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

// Every field of the three cars and every car-type value, in the game's stored form.
TEST(Standin, HoldsTheFactoryValuesAtTheGamesAddresses) {
    StandinProcess standin;
    auto expectStored = [&](std::int32_t address, std::int16_t type, double factory) {
        SCOPED_TRACE(address);
        const auto a = static_cast<std::uint32_t>(address);
        if (type == kTypeByte)
            EXPECT_EQ(standin.readByte(a), static_cast<std::uint8_t>(factory));
        else
            EXPECT_EQ(standin.readFloat(a), static_cast<float>(factory));
    };
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldInfo& f = kFields[static_cast<std::size_t>(i)];
        if (i < kXfgFieldCount) expectStored(*f.xfg, f.type, kXfgFactory[static_cast<std::size_t>(i)]);
        expectStored(f.xrg, f.type, kXrgFactory[static_cast<std::size_t>(i)]);
        expectStored(f.xrt, f.type, kXrtFactory[static_cast<std::size_t>(i)]);
    }
    for (const CarTypeWrite& w : kCarTypeWrites) expectStored(w.address, w.type, w.factoryValue);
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
