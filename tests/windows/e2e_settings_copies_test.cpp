// The settings as running copies and other programs see them: a key another copy's player unbound goes back
// to the system, and while another program holds settings.txt open nothing is shown as unset.
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e_fixture.h"

#include <commctrl.h>

#include "platform/text_conversion.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::kPresetsPage;
using win::Role;

constexpr UINT kModCtrlShift = MOD_CONTROL | MOD_SHIFT;

class E2ESettingsCopies : public testing::EndToEnd {
protected:
    void writeSettings(const std::string& content) const {
        std::ofstream(folder.path() / "settings.txt", std::ios::binary) << content;
    }
    static bool keyFree(UINT modifiers, UINT key) {
        if (!RegisterHotKey(nullptr, 1, modifiers, key)) return false;
        UnregisterHotKey(nullptr, 1);
        return true;
    }
    static std::string cell(const win::HotkeysWindow& hotkeys, int row, int column) {
        wchar_t buffer[512] = {};
        ListView_GetItemText(hotkeys.list(), row, column, buffer, 512);
        return toUtf8(buffer);
    }

    DiskFilesUnderLock settingsFiles;
};

// Two copies run with the same settings.txt: slot 1 on Ctrl+Shift+F7, which the first copy registered. In
// the second one the player clears slot 1's key (Clear key): the file binds it no more, and at its next
// poll the first copy lets the key go back to the system (the game gets it again).
TEST_F(E2ESettingsCopies, AKeyClearedInAnotherRunningCopyGoesBackToTheSystem) {
    writeSettings("Morvaine settings\r\nkey 1 6 118\r\n");
    window.setHotkeys(&settingsFiles, folder.path());
    startGame("XRG");
    tick();
    ASSERT_FALSE(keyFree(kModCtrlShift, VK_F7));

    {
        testing::OtherCopy otherCopy{port, dialogs, files, folder.path()};
        win::MainWindow& other = otherCopy.window;
        other.setHotkeys(&settingsFiles, folder.path());
        ASSERT_TRUE(other.create(GetModuleHandleW(nullptr), false, false));
        other.poll();
        pump();
        press(other.control(Role::ChooseHotkeys));
        const win::HotkeysWindow& hotkeys = other.hotkeysWindow();
        ASSERT_TRUE(hotkeys.isOpen());
        ListView_SetItemState(hotkeys.list(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        pump();
        press(hotkeys.button(win::HotkeysWindow::ClearKey));
        ASSERT_EQ(cell(hotkeys, 0, 1), "None");
    }
    std::ifstream in(folder.path() / "settings.txt", std::ios::binary);
    ASSERT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Morvaine settings\r\n");

    for (int n = 0; n < 3; ++n) tick();
    EXPECT_TRUE(keyFree(kModCtrlShift, VK_F7)) << "a key no settings bind any more is still taken from every program";
}

// A copy starts while another program holds settings.txt, which keeps a setup for the XR GT and binds slot
// 1's key. Nothing is known of the settings then (the copy says so once), and what it shows claims nothing
// the file does not say: neither that no setup is kept, nor that no key is bound.
TEST_F(E2ESettingsCopies, WhileTheFileCannotBeReadNothingIsShownAsUnset) {
    writeSettings("Morvaine settings\r\nkey 1 6 118\r\nkeep XRG " +
                  std::string(reinterpret_cast<const char*>((folder.path() / "race.mrv").u8string().c_str())) + "\r\n");
    HANDLE held = CreateFileW((folder.path() / "settings.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    window.setHotkeys(&settingsFiles, folder.path());
    startGame("XRG");
    tick();
    pressPage(kPresetsPage);
    tick();
    ASSERT_EQ(dialogs.texts(), std::vector<std::string>{std::string(kSettingsUnreadable)});

    EXPECT_NE(text(window.control(Role::KeptLabel)), "No setup kept for the XR GT")
        << "the Presets page says that no setup is kept while the file, which keeps one, cannot be read";
    press(window.control(Role::ChooseHotkeys));
    ASSERT_TRUE(window.hotkeysWindow().isOpen());
    EXPECT_NE(cell(window.hotkeysWindow(), 0, 1), "None")
        << "the Hotkeys window says slot 1 has no key while the file, which binds one, cannot be read";
    CloseHandle(held);
}

}  // namespace
}  // namespace morvaine
