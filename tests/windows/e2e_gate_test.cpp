// Every command of the window under its own message box: the box's message loop delivers a hotkey and a
// poll tick while it waits for OK. Neither may start a command in the middle of another one: the key would
// load its slot's preset into the game the player has not answered the box for, and the poll would load a
// new car with its kept setup. Each command is made to raise its box here (real message boxes, answered by
// a watcher), and the key and the tick are sent while the box is up.
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"

#include <commctrl.h>

#include "history/history.h"
#include "message_box_watcher.h"
#include "platform/text_conversion.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::kChassisPage;
using testing::kCylinders;
using testing::kPresetsPage;
using testing::kWeight;
using testing::MessageBoxWatcher;
using win::Role;

constexpr char kBusy[] = "Morvaine is busy: the key was not taken";

class E2EGate : public testing::EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        state.history = &history;
        window.setHistory(&history);
        // The presets the key and the kept setup would load, saved by the program from the stand-in's
        // factory cars with one field changed, and the cars put back to the factory's values. The settings
        // come only afterwards, so that no game process counts as seen yet for its kept setup.
        startGame("XFG");
        tick();
        xfgPreset = savePresetWithWeight("xfg.mrv", "900");
        game->setCar("XRG");
        tick();
        racePreset = savePresetWithWeight("race.mrv", "1100");
        factoryXrgWeight = gameFloat(kCarXRG, kWeight);
        ASSERT_NE(factoryXrgWeight, 1100.0f);
        writeFile(folder.path() / "settings.txt",
                  "Morvaine settings\r\nkey 1 6 120\r\n" + pathLine("slot 1 XRG ", racePreset) +
                      pathLine("keep XFG ", xfgPreset));
        writeFile(notAPreset, "a shopping list\r\n");
        window.setHotkeys(&historyFiles, folder.path());
        ASSERT_TRUE(window.keysNotBound().empty());
        dialogs.messages.clear();
    }

    // A preset saves what the game holds: the weight is applied first.
    std::filesystem::path savePresetWithWeight(const char* name, const char* weight) {
        pressPage(kChassisPage);
        type(window.Data_txt(kWeight), weight);
        pressApply();
        const auto path = folder.path() / name;
        dialogs.fileAnswers.push_back(path);
        press(window.control(Role::SavePreset));
        press(window.control(Role::DefaultCar));
        return path;
    }
    static void writeFile(const std::filesystem::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string pathLine(const char* head, const std::filesystem::path& file) {
        return std::string(head) + reinterpret_cast<const char*>(file.u8string().c_str()) + "\r\n";
    }

    // Runs `command` with the key (Ctrl+Shift+F9, slot 1) pressed and the poll's tick posted under each of
    // its message boxes, the XF GTi (whose setup is kept) loaded in the game meanwhile; the boxes it raised.
    std::vector<MessageBoxWatcher::Box> underItsBoxes(const std::function<void()>& command) {
        MessageBoxWatcher watcher([this] {
            port.failWrites = false;  // the key's writes would go through
            testing::sendKeys({{VK_CONTROL, true}, {VK_SHIFT, true}, {VK_F9, true}, {VK_F9, false}, {VK_SHIFT, false},
                               {VK_CONTROL, false}});
            // The key has been taken once its notice shows.
            for (int i = 0; i < 300 && !window.notice().shown(); ++i) Sleep(10);
            game->setCar("XFG");
            // Sent, not posted: it has been handled (by the box's loop) when the call returns.
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(window.hwnd(), WM_TIMER, win::kPollTimerId, 0, SMTO_NORMAL, 5000, &ignored);
        });
        dialogs.showReal = true;
        command();
        dialogs.showReal = false;
        pumpLoop([] { return false; }, 5);
        return watcher.boxes();
    }

    const win::HotkeysWindow& hotkeys() const { return window.hotkeysWindow(); }
    static void selectRow(HWND list, int row) {
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        pump();
    }
    std::string notice() const { return window.notice().shown() ? toUtf8(window.notice().text()) : "<none>"; }
    void hideNotice() const {
        if (HWND h = window.notice().hwnd()) ShowWindow(h, SW_HIDE);
    }

    struct Row {
        const char* command;
        std::string box;                // the command's own message
        std::function<void()> prepare;  // before anything is compared
        std::function<void()> run;
        std::string carAfter = "XRG";   // the car the editor shows once the command is over
    };

    // Each row's command under its boxes: the box is its own, nothing reached the game, the key was refused
    // as busy and the tick polled nothing.
    void expectNothingStartsUnder(const std::vector<Row>& rows) {
        const std::uint8_t xrgCylindersWas = game->readByte(xrgCylinders());
        const std::uint8_t xrtCylindersWas = game->readByte(xrtCylinders());
        for (const Row& row : rows) {
            SCOPED_TRACE(row.command);
            row.prepare();
            if (held) {
                ASSERT_TRUE(held->held);
            }
            hideNotice();
            const std::string before = everythingWritable();

            const std::vector<MessageBoxWatcher::Box> boxes = underItsBoxes(row.run);

            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.front().text, row.box);
            EXPECT_EQ(everythingWritable(), before);
            EXPECT_EQ(notice(), kBusy);
            EXPECT_EQ(carCode(), row.carAfter);

            // The game and the editor as they were for the next row.
            held.reset();
            port.failWrites = false;
            game->writeByte(xrgCylinders(), xrgCylindersWas);
            game->writeByte(xrtCylinders(), xrtCylindersWas);
            game->setCar("XRG");
            tick();
            pressPage(kPresetsPage);
            dialogs.messages.clear();
            ASSERT_EQ(carCode(), "XRG");
            ASSERT_FALSE(applyEnabled());
        }
    }
    static std::uint32_t xrgCylinders() { return fieldAddress(kCarXRG, kCylinders); }
    static std::uint32_t xrtCylinders() { return fieldAddress(kCarXRT, kCylinders); }
    void holdTheSettingsLock() { held.emplace(otherCopy.lock((folder.path() / "settings.lock").native())); }
    void openHotkeys() {
        if (!hotkeys().isOpen()) press(window.control(Role::ChooseHotkeys));
        ASSERT_TRUE(hotkeys().isOpen());
    }

    DiskFilesUnderLock otherCopy;
    std::optional<FilesUnderLock::Locking> held;  // another copy holding settings.lock

    DiskFilesUnderLock historyFiles;
    History history{historyFiles, (folder.path() / "History").native(), gate};
    std::filesystem::path xfgPreset;
    std::filesystem::path racePreset;
    std::filesystem::path notAPreset = folder.path() / "notes.mrv";
    float factoryXrgWeight = 0;
};

// The editor's own commands: Ctrl+Z, a page button, the poll's load of a car, Apply, a preset's save.
TEST_F(E2EGate, NoKeyOrTickStartsAnythingUnderTheBoxOfTheEditorsCommands) {
    expectNothingStartsUnder({
        {"Ctrl+Z", "Error: LFSapi.WriteANY", [&] { port.failWrites = true; },
         [&] {
             ShowWindow(window.hwnd(), SW_SHOW);
             SetForegroundWindow(window.hwnd());
             SetFocus(window.FRAME_cmd(kPresetsPage));
             pumpLoop([] { return false; }, 5);
             keys({{VK_CONTROL, true}, {'Z', true}, {'Z', false}, {VK_CONTROL, false}});
             pumpLoop([&] { return !dialogs.messages.empty(); });
         }},
        {"a page button", "Error: DataIN.Format", [&] { game->writeByte(xrgCylinders(), 200); },
         [&] { pressPage(kChassisPage); }},
        {"the poll's load of another car", "Error: DataIN.Format",
         [&] {
             game->writeByte(xrtCylinders(), 200);
             game->setCar("XRT");
         },
         [&] { tick(); }, "XRT"},
        {"Apply", "Error: DataOUT.Format", [&] { type(window.Data_txt(kWeight), "heavy"); }, [&] { pressApply(); }},
        {"Save preset", "Error: Preset.PresetLOAD",
         [&] { dialogs.fileAnswers.push_back(folder.path() / "no such folder" / "race.mrv"); },
         [&] { press(window.control(Role::SavePreset)); }},
    });
}

TEST_F(E2EGate, NoKeyOrTickStartsAnythingUnderTheBoxOfThePresetAndFactoryButtons) {
    expectNothingStartsUnder({
        {"Load preset", "PresetLOAD", [&] { dialogs.fileAnswers.push_back(notAPreset); },
         [&] { press(window.control(Role::LoadPreset)); }},
        {"Default Selected Car", "Error: LFSapi.WriteANY", [&] { port.failWrites = true; },
         [&] { press(window.control(Role::DefaultCar)); }},
        {"Default All Cars", "Error: LFSapi.WriteANY", [&] { port.failWrites = true; },
         [&] { press(window.control(Role::DefaultAll)); }},
        {"Compare...", "PresetLOAD", [&] { dialogs.fileAnswers.push_back(notAPreset); },
         [&] { press(window.control(Role::ComparePreset)); }},
        {"Keep...", "PresetLOAD", [&] { dialogs.fileAnswers.push_back(notAPreset); },
         [&] { press(window.control(Role::KeepSetup)); }},
        {"Copy setup", "There is nothing to copy: the game is not running, or another car is loaded in it than the "
                       "editor shows.",
         [&] { game->setCar("XRT"); }, [&] { press(window.control(Role::CopySetup)); }},
        {"Paste setup", "The clipboard holds no Morvaine setup.",
         [&] {
             ASSERT_TRUE(OpenClipboard(window.hwnd()));
             EmptyClipboard();
             const wchar_t text[] = L"no setup";
             HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
             std::memcpy(GlobalLock(block), text, sizeof text);
             GlobalUnlock(block);
             SetClipboardData(CF_UNICODETEXT, block);
             CloseClipboard();
         },
         [&] { press(window.control(Role::PasteSetup)); }},
    });
}

// The owned windows' buttons and check box; then, between commands, the same key and tick do write.
TEST_F(E2EGate, NoKeyOrTickStartsAnythingUnderTheBoxOfAnOwnedWindowsControlButDoesBetweenCommands) {
    expectNothingStartsUnder({
        {"the compare window's Load", "Error: LFSapi.WriteANY",
         [&] {
             dialogs.fileAnswers.push_back(racePreset);
             press(window.control(Role::ComparePreset));
             ASSERT_TRUE(window.compareWindow().isOpen());
             port.failWrites = true;
         },
         [&] { press(window.compareWindow().button(win::CompareWindow::Load)); }},
        {"the history window's Restore", "Error: LFSapi.WriteANY",
         [&] {
             press(window.control(Role::ShowHistory));
             ASSERT_TRUE(window.historyWindow().isOpen());
             selectRow(window.historyWindow().list(), 1);  // "Save race.mrv": the weight of 1100
             port.failWrites = true;
         },
         [&] { press(window.historyWindow().button(win::HistoryWindow::Restore)); }},
        {"the hotkeys window's Set key", "Ctrl+Shift+F9 is the key of Slot 1 already.",
         [&] {
             openHotkeys();
             selectRow(hotkeys().list(), 1);
             SendMessageW(hotkeys().entry(), HKM_SETHOTKEY, ((HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8) | VK_F9, 0);
         },
         [&] { press(hotkeys().button(win::HotkeysWindow::SetKey)); }},
        {"the hotkeys window's Preset...", "PresetLOAD",
         [&] {
             openHotkeys();
             selectRow(hotkeys().list(), 0);
             dialogs.fileAnswers.push_back(notAPreset);
         },
         [&] { press(hotkeys().button(win::HotkeysWindow::ChoosePreset)); }},
        {"the hotkeys window's Clear preset", std::string(kSettingsBusy),
         [&] {
             openHotkeys();
             selectRow(hotkeys().list(), 0);
             holdTheSettingsLock();
         },
         [&] { press(hotkeys().button(win::HotkeysWindow::ClearPreset)); }},
        {"the hotkeys window's sound check box", std::string(kSettingsBusy),
         [&] {
             openHotkeys();
             holdTheSettingsLock();
         },
         [&] {
             SendMessageW(hotkeys().check(), BM_CLICK, 0, 0);
             pump();
         }},
    });

    // Between commands the same key and tick do write: the key loads slot 1's preset, and the poll's load
    // of the XF GTi its kept setup.
    hideNotice();
    keys({{VK_CONTROL, true}, {VK_SHIFT, true}, {VK_F9, true}, {VK_F9, false}, {VK_SHIFT, false}, {VK_CONTROL, false}});
    pumpLoop([&] { return gameFloat(kCarXRG, kWeight) == 1100.0f; });
    EXPECT_EQ(gameFloat(kCarXRG, kWeight), 1100.0f);
    EXPECT_EQ(notice().rfind("XR GT: race.mrv loaded, ", 0), 0u) << notice();
    game->setCar("XFG");
    tick();
    EXPECT_EQ(gameFloat(kCarXFG, kWeight), 900.0f);
    EXPECT_EQ(notice().rfind("XF GTi: kept setup xfg.mrv loaded, ", 0), 0u) << notice();
}

}  // namespace
}  // namespace morvaine
