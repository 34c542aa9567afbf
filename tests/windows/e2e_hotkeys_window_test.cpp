// The Presets page's settings against the stand-in game and a settings file on disk: keys bound in the
// hotkeys window through the standard hot-key control and registered with the system, a slot's preset and
// the kept setup chosen with the open dialog, and what the file holds afterwards.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/hotkeys.h"
#include "e2e_fixture.h"

#include <commctrl.h>

#include "history/history.h"
#include "platform/text_conversion.h"
#include "presets/preset_file.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using win::Role;
using testing::kPresetsPage;

// RegisterHotKey's modifier bits and the hot-key control's flags, as Windows numbers them.
constexpr UINT kModCtrlShift = MOD_CONTROL | MOD_SHIFT;
constexpr WORD kControlCtrlShift = (HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8;

class E2EHotkeysWindow : public testing::EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        window.setHotkeys(&settingsFiles, folder.path());
        startGame("XRG");
        tick();
        pressPage(kPresetsPage);
    }

    std::vector<std::string> settingsLines() const {
        std::ifstream in(folder.path() / "settings.txt", std::ios::binary);
        const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < all.size()) {
            const std::size_t end = all.find("\r\n", start);
            if (end == std::string::npos) break;
            lines.push_back(all.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }
    std::string pathLine(const char* head, const std::filesystem::path& file) const {
        return std::string(head) + reinterpret_cast<const char*>(file.u8string().c_str());
    }
    // A preset of the loaded car, saved by the program.
    std::filesystem::path savedPreset(const char* name) {
        const auto path = folder.path() / name;
        dialogs.fileAnswers.push_back(path);
        press(window.control(Role::SavePreset));
        return path;
    }
    const win::HotkeysWindow& hotkeys() const { return window.hotkeysWindow(); }
    std::string cell(int row, int column) const {
        wchar_t buffer[512] = {};
        ListView_GetItemText(hotkeys().list(), row, column, buffer, 512);
        return toUtf8(buffer);
    }
    void selectAction(int row) {
        ListView_SetItemState(hotkeys().list(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        pump();
    }

    DiskFilesUnderLock settingsFiles;
};

TEST_F(E2EHotkeysWindow, AKeySetInTheWindowIsRegisteredAndWrittenAndAKeyAnotherProgramHoldsStaysOff) {
    press(window.control(Role::ChooseHotkeys));
    ASSERT_TRUE(hotkeys().isOpen());
    EXPECT_EQ(text(hotkeys().line()),
              "A key bound here is taken from every program, the game included, while Morvaine runs.");
    EXPECT_EQ(cell(0, 0), "Slot 1");
    EXPECT_EQ(cell(0, 1), "None");
    EXPECT_EQ(cell(9, 0), "Undo");

    // Ctrl+Shift+F7 typed into the key box for slot 1, then Set key.
    selectAction(0);
    SendMessageW(hotkeys().entry(), HKM_SETHOTKEY, kControlCtrlShift | VK_F7, 0);
    press(hotkeys().button(win::HotkeysWindow::SetKey));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().front();
    EXPECT_EQ(settingsLines(), (std::vector<std::string>{"Morvaine settings", "key 1 6 118"}));
    EXPECT_EQ(cell(0, 1), "Ctrl+Shift+F7");
    // The system has it now: nobody else can register it.
    EXPECT_FALSE(RegisterHotKey(nullptr, 1, kModCtrlShift, VK_F7));

    // A key another program holds (this test's own thread here) is refused; slot 2 stays unbound.
    ASSERT_TRUE(RegisterHotKey(nullptr, 2, kModCtrlShift, VK_F6));
    selectAction(1);
    SendMessageW(hotkeys().entry(), HKM_SETHOTKEY, kControlCtrlShift | VK_F6, 0);
    press(hotkeys().button(win::HotkeysWindow::SetKey));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{
                                   "Ctrl+Shift+F6 could not be registered: another program holds it. Slot 2 keeps "
                                   "the key it had."});
    EXPECT_EQ(settingsLines(), (std::vector<std::string>{"Morvaine settings", "key 1 6 118"}));
    EXPECT_EQ(cell(1, 1), "None");
    UnregisterHotKey(nullptr, 2);

    // Slot 1's key again, for undo: another action has it.
    dialogs.messages.clear();
    selectAction(9);
    SendMessageW(hotkeys().entry(), HKM_SETHOTKEY, kControlCtrlShift | VK_F7, 0);
    press(hotkeys().button(win::HotkeysWindow::SetKey));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Ctrl+Shift+F7 is the key of Slot 1 already."});

    // Another copy holds the settings' lock: nothing is written, and the keys stay as the file has them.
    {
        DiskFilesUnderLock otherCopy;
        const FilesUnderLock::Locking held = otherCopy.lock((folder.path() / "settings.lock").native());
        ASSERT_TRUE(held.held);
        dialogs.messages.clear();
        selectAction(10);
        SendMessageW(hotkeys().entry(), HKM_SETHOTKEY, kControlCtrlShift | VK_F8, 0);
        press(hotkeys().button(win::HotkeysWindow::SetKey));
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{
                                       "Another copy of Morvaine is changing its settings. Please try again in a moment."});
        EXPECT_EQ(settingsLines(), (std::vector<std::string>{"Morvaine settings", "key 1 6 118"}));
        EXPECT_EQ(cell(10, 1), "None");
        EXPECT_EQ(cell(0, 1), "Ctrl+Shift+F7");
        EXPECT_FALSE(RegisterHotKey(nullptr, 1, kModCtrlShift, VK_F7));
        EXPECT_TRUE(RegisterHotKey(nullptr, 3, kModCtrlShift, VK_F8));
        UnregisterHotKey(nullptr, 3);
    }

    // The sound with each notice, switched on by its check box.
    EXPECT_EQ(text(hotkeys().check()), "Sound with each notice");
    SendMessageW(hotkeys().check(), BM_CLICK, 0, 0);
    pump();
    EXPECT_EQ(settingsLines(), (std::vector<std::string>{"Morvaine settings", "key 1 6 118", "sound on"}));
    SendMessageW(hotkeys().check(), BM_CLICK, 0, 0);
    pump();

    // Cleared: the key goes back to the system.
    selectAction(0);
    press(hotkeys().button(win::HotkeysWindow::ClearKey));
    EXPECT_EQ(settingsLines(), (std::vector<std::string>{"Morvaine settings"}));
    EXPECT_TRUE(RegisterHotKey(nullptr, 1, kModCtrlShift, VK_F7));
    UnregisterHotKey(nullptr, 1);
}

TEST_F(E2EHotkeysWindow, ASlotsPresetAndTheKeptSetupAreTheLoadedCarsAndOneClickStopsKeeping) {
    const auto race = savedPreset("race.mrv");
    EXPECT_EQ(text(window.control(Role::KeptLabel)), "No setup kept for the XR GT");
    EXPECT_EQ(text(window.control(Role::KeepSetup)), "Keep...");

    press(window.control(Role::ChooseHotkeys));
    ASSERT_TRUE(hotkeys().isOpen());
    selectAction(2);
    dialogs.fileAnswers.push_back(race);
    press(hotkeys().button(win::HotkeysWindow::ChoosePreset));
    EXPECT_EQ(cell(2, 2), "race.mrv");
    EXPECT_EQ(settingsLines(), (std::vector<std::string>{"Morvaine settings", pathLine("slot 3 XRG ", race)}));

    dialogs.fileAnswers.push_back(race);
    press(window.control(Role::KeepSetup));
    EXPECT_EQ(text(window.control(Role::KeptLabel)), "Kept for the XR GT: race.mrv");
    EXPECT_EQ(text(window.control(Role::KeepSetup)), "Stop keeping");
    EXPECT_EQ(settingsLines(), (std::vector<std::string>{"Morvaine settings", pathLine("slot 3 XRG ", race),
                                                         pathLine("keep XRG ", race)}));
    // Kept while this game runs: this game is left as it is.
    const auto before = everythingWritable();
    tick();
    EXPECT_EQ(everythingWritable(), before);

    press(window.control(Role::KeepSetup));
    EXPECT_EQ(text(window.control(Role::KeptLabel)), "No setup kept for the XR GT");
    EXPECT_EQ(settingsLines(), (std::vector<std::string>{"Morvaine settings", pathLine("slot 3 XRG ", race)}));

    // Another car's preset is neither kept nor put in a slot.
    game->setCar("XFG");
    tick();
    const auto xfg = savedPreset("xfg.mrv");
    game->setCar("XRG");
    tick();
    dialogs.messages.clear();
    dialogs.fileAnswers.push_back(xfg);
    press(window.control(Role::KeepSetup));
    dialogs.fileAnswers.push_back(xfg);
    press(hotkeys().button(win::HotkeysWindow::ChoosePreset));
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Could not load this preset. Select the XF GTi, and try again.",
                                                         "Could not load this preset. Select the XF GTi, and try again."}));
    EXPECT_EQ(settingsLines(), (std::vector<std::string>{"Morvaine settings", pathLine("slot 3 XRG ", race)}));
}

// Pressing a key to bind it again: the system would hand a bound key to the program as its hotkey, so the
// keys are let go while the key box has the focus; the key goes into the box and loads nothing. They are
// taken again once the box loses the focus.
TEST_F(E2EHotkeysWindow, ABoundKeyPressedInTheKeyBoxGoesIntoTheBoxAndLoadsNothing) {
    const auto race = savedPreset("race.mrv");
    press(window.control(Role::ChooseHotkeys));
    ASSERT_TRUE(hotkeys().isOpen());
    selectAction(0);
    dialogs.fileAnswers.push_back(race);
    press(hotkeys().button(win::HotkeysWindow::ChoosePreset));
    SendMessageW(hotkeys().entry(), HKM_SETHOTKEY, kControlCtrlShift | VK_F7, 0);
    press(hotkeys().button(win::HotkeysWindow::SetKey));
    ASSERT_EQ(cell(0, 1), "Ctrl+Shift+F7");

    selectAction(4);
    SetForegroundWindow(hotkeys().hwnd());
    SetFocus(hotkeys().entry());
    pumpLoop([&] { return GetForegroundWindow() == hotkeys().hwnd() && GetFocus() == hotkeys().entry(); });
    ASSERT_EQ(GetFocus(), hotkeys().entry());
    const auto before = everythingWritable();
    keys({{VK_CONTROL, true}, {VK_SHIFT, true}, {VK_F7, true}, {VK_F7, false}, {VK_SHIFT, false}, {VK_CONTROL, false}});
    pumpLoop([&] { return SendMessageW(hotkeys().entry(), HKM_GETHOTKEY, 0, 0) == (kControlCtrlShift | VK_F7); });
    EXPECT_EQ(SendMessageW(hotkeys().entry(), HKM_GETHOTKEY, 0, 0), kControlCtrlShift | VK_F7);
    EXPECT_EQ(everythingWritable(), before);
    EXPECT_FALSE(window.notice().shown()) << toUtf8(window.notice().text());

    SetFocus(hotkeys().list());
    pump();
    EXPECT_FALSE(RegisterHotKey(nullptr, 1, kModCtrlShift, VK_F7));
}

// A key the hot-key control cannot show (one with Win) is named whole in the list and leaves the box empty;
// an extended key goes into the box as itself. "Set key" with the box as it was given binds nothing else:
// the settings file keeps both keys exactly.
TEST_F(E2EHotkeysWindow, AKeyWithWinOrAnExtendedKeySurvivesTheWindowExactly) {
    {
        std::ofstream out(folder.path() / "settings.txt", std::ios::binary);
        out << "Morvaine settings\r\nkey 1 10 116\r\nkey 2 2 39\r\n";  // Ctrl+Win+F5, Ctrl+Right
    }
    press(window.control(Role::ChooseHotkeys));
    ASSERT_TRUE(hotkeys().isOpen());
    EXPECT_EQ(cell(0, 1).rfind("Ctrl+Win+F5", 0), 0u) << cell(0, 1);
    selectAction(0);
    EXPECT_EQ(SendMessageW(hotkeys().entry(), HKM_GETHOTKEY, 0, 0), 0);
    press(hotkeys().button(win::HotkeysWindow::SetKey));
    selectAction(1);
    EXPECT_EQ(SendMessageW(hotkeys().entry(), HKM_GETHOTKEY, 0, 0), ((HOTKEYF_CONTROL | HOTKEYF_EXT) << 8) | VK_RIGHT);
    press(hotkeys().button(win::HotkeysWindow::SetKey));
    EXPECT_EQ(settingsLines(), (std::vector<std::string>{"Morvaine settings", "key 1 10 116", "key 2 2 39"}));
    EXPECT_EQ(cell(0, 1).rfind("Ctrl+Win+F5", 0), 0u) << cell(0, 1);
}

// Another program holds settings.txt open: what the program knew stays, keys and all, and it says why. A
// copy that starts meanwhile binds nothing, says so once, and reads the file as soon as it can.
TEST_F(E2EHotkeysWindow, ASettingsFileThatCannotBeReadLeavesTheKeysAsTheyWere) {
    {
        std::ofstream out(folder.path() / "settings.txt", std::ios::binary);
        out << "Morvaine settings\r\nkey 1 6 118\r\n";  // Ctrl+Shift+F7
    }
    press(window.control(Role::ChooseHotkeys));
    ASSERT_EQ(cell(0, 1), "Ctrl+Shift+F7");
    press(hotkeys().button(win::HotkeysWindow::Close));
    const std::wstring file = (folder.path() / "settings.txt").native();
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    press(window.control(Role::ChooseHotkeys));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{
                                   "The settings in settings.txt beside Morvaine could not be read; they stay as they were."});
    EXPECT_EQ(cell(0, 1), "Ctrl+Shift+F7");
    EXPECT_FALSE(RegisterHotKey(nullptr, 1, kModCtrlShift, VK_F7));  // still this program's
    press(hotkeys().button(win::HotkeysWindow::Close));
    pump();

    // A copy started now: no key, one message at its first poll, none at the next.
    dialogs.messages.clear();
    testing::OtherCopy otherCopy{port, dialogs, files, folder.path()};
    win::MainWindow& other = otherCopy.window;
    window.setHotkeys(nullptr, folder.path());  // this copy lets its keys go
    other.setHotkeys(&settingsFiles, folder.path());
    ASSERT_TRUE(other.create(GetModuleHandleW(nullptr), false, false));
    EXPECT_TRUE(other.keysNotBound().empty());
    other.poll();
    other.poll();
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{
                                   "The settings in settings.txt beside Morvaine could not be read; they stay as they were."});
    EXPECT_TRUE(RegisterHotKey(nullptr, 1, kModCtrlShift, VK_F7));
    UnregisterHotKey(nullptr, 1);
    CloseHandle(held);
    other.poll();
    EXPECT_FALSE(RegisterHotKey(nullptr, 1, kModCtrlShift, VK_F7));
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(E2EHotkeysWindow, TheKeyBoxAndItsLabelFollowTheWindowsScale) {
    press(window.control(Role::ChooseHotkeys));
    ASSERT_TRUE(hotkeys().isOpen());
    auto fontHeight = [](HWND h) {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
        LOGFONTW lf{};
        return font && GetObjectW(font, sizeof lf, &lf) ? lf.lfHeight : 0;
    };
    RECT suggested{20, 30, 20 + 900, 30 + 700};
    SendMessageW(hotkeys().hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    pump();
    // The 8-point font at 144 dpi; the box as tall as a button there (23 pixels at 96 dpi).
    EXPECT_EQ(fontHeight(hotkeys().entry()), -16);
    EXPECT_EQ(fontHeight(hotkeys().entryLabel()), -16);
    auto rectOf = [&](HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        MapWindowPoints(HWND_DESKTOP, hotkeys().hwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const RECT list = rectOf(hotkeys().list()), label = rectOf(hotkeys().entryLabel()), box = rectOf(hotkeys().entry());
    const RECT details = rectOf(hotkeys().detailsLabel());
    EXPECT_EQ(box.bottom - box.top, 35);
    EXPECT_LE(list.bottom, label.top);
    EXPECT_LE(label.bottom, box.top);
    EXPECT_LE(box.bottom, details.top);
    EXPECT_EQ(box.left, 12);
}

}  // namespace
}  // namespace morvaine
