// A settings.txt that another program holds open for a moment (a scanner, a sync tool, an editor) while this
// copy starts: the file cannot be read then, which is "not known yet", never "no settings". Once it can be
// read, the kept setup, the keys, the open Hotkeys window and the window's place all follow it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e_fixture.h"

#include <commctrl.h>

#include "history/history.h"
#include "platform/text_conversion.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::kChassisPage;
using testing::kPresetsPage;
using testing::kWeight;
using win::Role;

class E2ESettingsHeld : public testing::EndToEnd {
protected:
    static void writeFile(const std::filesystem::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string settingsText() const {
        std::ifstream in(folder.path() / "settings.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    HANDLE holdSettings() const {
        return CreateFileW((folder.path() / "settings.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    static std::string pathLine(const char* head, const std::filesystem::path& file) {
        return std::string(head) + reinterpret_cast<const char*>(file.u8string().c_str()) + "\r\n";
    }

    // A preset of the XF GTi with the weight 900, saved by the program; the game back at the factory's values.
    std::filesystem::path xfgPresetWithWeight900() {
        startGame("XFG");
        tick();
        pressPage(kChassisPage);
        type(window.Data_txt(kWeight), "900");
        pressApply();
        const auto path = folder.path() / "xfg.mrv";
        dialogs.fileAnswers.push_back(path);
        press(window.control(Role::SavePreset));
        press(window.control(Role::DefaultCar));
        return path;
    }

    // The kept setup of the XF GTi and a freshly started game holding the factory XF GTi; the settings file
    // held open by another program from before this copy reads it until after the game's first poll when
    // `heldAtFirstPoll`. The weight the game holds after two more polls.
    float weightAfterStartWithKeptSetup(bool heldAtFirstPoll) {
        const std::filesystem::path preset = xfgPresetWithWeight900();
        const float factory = gameFloat(kCarXFG, kWeight);
        EXPECT_NE(factory, 900.0f);
        writeFile(folder.path() / "settings.txt", "Morvaine settings\r\n" + pathLine("keep XFG ", preset));
        HANDLE held = heldAtFirstPoll ? holdSettings() : INVALID_HANDLE_VALUE;
        if (heldAtFirstPoll) {
            EXPECT_NE(held, INVALID_HANDLE_VALUE);
        }
        window.setHotkeys(&settingsFiles, folder.path());
        // A new game process: the kept setup is for exactly this.
        game.reset();
        startGame("XFG");
        EXPECT_EQ(gameFloat(kCarXFG, kWeight), factory);
        tick();
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        tick();
        tick();
        return gameFloat(kCarXFG, kWeight);
    }

    DiskFilesUnderLock settingsFiles;
};

// A new game at the factory's values gets its kept setup, also when settings.txt could not be read at the
// first poll: a game seen while nothing is known of the kept setups is not counted as tried.
TEST_F(E2ESettingsHeld, ANewGameGetsItsKeptSetup) { EXPECT_EQ(weightAfterStartWithKeptSetup(false), 900.0f); }

TEST_F(E2ESettingsHeld, ANewGameGetsItsKeptSetupOnceSettingsHeldAtTheFirstPollCanBeRead) {
    EXPECT_EQ(weightAfterStartWithKeptSetup(true), 900.0f);
}

// The window's place: the file holds a place on the screen. A copy that starts while the file is held
// opens where the program puts it; the file is read at a later poll; the user closes the window without
// ever moving it: a window that never moved leaves the settings as they are.
TEST_F(E2ESettingsHeld, ThePlaceSavedInTheFileSurvivesAStartWhileTheFileWasHeld) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held at the start" : "control: readable at the start");
        writeFile(folder.path() / "settings.txt", "Morvaine settings\r\nwindow 200 150\r\n");
        HANDLE holder = held ? holdSettings() : INVALID_HANDLE_VALUE;
        if (held) {
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        {
            testing::OtherCopy otherCopy{port, dialogs, files, folder.path()};
            win::MainWindow& other = otherCopy.window;
            other.setHotkeys(&settingsFiles, folder.path());
            ASSERT_TRUE(other.create(GetModuleHandleW(nullptr), false, false));
            RECT r{};
            GetWindowRect(other.hwnd(), &r);
            if (!held) {
                EXPECT_EQ(r.left, 200);
            }
            if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
            other.poll();  // the file is read now
            pump();
        }  // closed by the user, never moved
        pump();
        EXPECT_EQ(settingsText(), "Morvaine settings\r\nwindow 200 150\r\n");
    }
}

// The hotkeys window opened while the file is held shows no key (and says the file could not be read). A
// later poll reads the file and binds Ctrl+Shift+F7 to slot 1, and the open window lists it; "Set key" with
// the box as the window gave it keeps the file as it is.
TEST_F(E2ESettingsHeld, AHotkeysWindowOpenedWhileTheFileWasHeldShowsTheKeysOnceTheyAreRead) {
    writeFile(folder.path() / "settings.txt", "Morvaine settings\r\nkey 1 6 118\r\n");
    HANDLE held = holdSettings();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    window.setHotkeys(&settingsFiles, folder.path());
    startGame("XRG");
    tick();
    pressPage(kPresetsPage);
    press(window.control(Role::ChooseHotkeys));
    const win::HotkeysWindow& hotkeys = window.hotkeysWindow();
    ASSERT_TRUE(hotkeys.isOpen());
    CloseHandle(held);
    tick();  // the file is read now, and the key registered
    tick();
    const bool registered = !RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_SHIFT, VK_F7);
    if (!registered) UnregisterHotKey(nullptr, 1);

    wchar_t cell[256] = {};
    ListView_GetItemText(hotkeys.list(), 0, 1, cell, 256);
    const std::string shownKey = toUtf8(cell);
    ListView_SetItemState(hotkeys.list(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    pump();
    press(hotkeys.button(win::HotkeysWindow::SetKey));

    EXPECT_TRUE(registered) << "the key was not bound once the file could be read";
    EXPECT_EQ(shownKey, "Ctrl+Shift+F7") << "the open window lists a key the program holds as none";
    EXPECT_EQ(settingsText(), "Morvaine settings\r\nkey 1 6 118\r\n")
        << "Set key with the box as given changed the file";
}

}  // namespace
}  // namespace morvaine
