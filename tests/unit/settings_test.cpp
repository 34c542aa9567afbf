#include "settings/settings.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "presets/disk_operations.h"

namespace morvaine {
namespace {

namespace fs = std::filesystem;

// The cars' places in the settings.
const std::size_t xfg = static_cast<std::size_t>(settingsCar("XFG"));
const std::size_t xrg = static_cast<std::size_t>(settingsCar("XRG"));
const std::size_t xrt = static_cast<std::size_t>(settingsCar("XRT"));

// Virtual-key codes and modifier bits as Windows numbers them, written out here.
constexpr std::uint32_t kVkF1 = 0x70;
constexpr std::uint32_t kVkZ = 0x5A;
constexpr std::uint32_t kVkY = 0x59;
constexpr std::uint32_t kAlt = 1, kCtrl = 2, kShift = 4;

TEST(SettingsFile, ReadsEveryLineItCanAndSkipsTheRest) {
    const std::string text =
        "Morvaine settings\r\n"
        "key 1 6 112\r\n"                      // Ctrl+Shift+F1
        "key undo 3 90\n"                      // Alt+Ctrl+Z, a line ended by LF alone
        "key 10 2 65\r\n"                      // no such action
        "key redo 16 89\r\n"                   // a modifier RegisterHotKey does not know
        "key redo 2 255\r\n"                   // no such key
        "key 2 6 112\r\n"                      // Ctrl+Shift+F1 again, for another action
        "key 3 +2 65\r\n"                      // not a plain number
        "key redo 2 89\r\n"                    // Ctrl+Y
        "slot 1 XRG C:\\LFS\\Presets\\xrg_race.mrv\r\n"
        "slot 2 XRT C:\\My Presets\\xrt race.mrv\r\n"
        "slot 1 XRG C:\\other.mrv\r\n"         // the slot has its file already
        "slot 0 XRG a.mrv\r\n"                 // no slot 0
        "slot 10 XRG a.mrv\r\n"                // nor 10
        "slot 3 FBM a.mrv\r\n"                 // a car the editor cannot edit
        "keep XRG \r\n"                        // no file
        "keep XFG C:\\LFS\\Presets\\xfg.mrv\r\n"
        "keep XFG C:\\LFS\\Presets\\again.mrv\r\n"
        "keep XRT bad\x01name.mrv\r\n"         // a control character
        "window 10\r\n"
        "window -1200 80\r\n"
        "window 5 5\r\n"                       // a second place
        "sound off\r\n"                        // only "on" is written
        "sound on\r\n"
        "sound on\r\n"                         // said twice
        "colour blue\r\n"
        "Morvaine settings\r\n"                // the first line, but not first
        "\r\n";
    const SettingsReading reading = parseSettings(text);

    Settings expected;
    expected.keys[0] = {kCtrl | kShift, kVkF1};
    expected.keys[kUndoAction] = {kAlt | kCtrl, kVkZ};
    expected.keys[kRedoAction] = {kCtrl, kVkY};
    expected.slots[xrg][0] = "C:\\LFS\\Presets\\xrg_race.mrv";
    expected.slots[xrt][1] = "C:\\My Presets\\xrt race.mrv";
    expected.kept[xfg] = "C:\\LFS\\Presets\\xfg.mrv";
    expected.window = WindowPlace{-1200, 80};
    expected.sound = true;
    EXPECT_EQ(reading.settings, expected);
    EXPECT_EQ(reading.skipped, 18u);
}

TEST(SettingsFile, WritesWhatItReadsBackAndLeavesOutWhatNoLineCouldHold) {
    Settings settings;
    settings.keys[8] = {kAlt, '9'};
    settings.keys[kRedoAction] = {kAlt, '9'};       // bound twice: the first action keeps it
    settings.keys[kUndoAction] = {kCtrl, 0x100};   // no such key
    settings.slots[xrg][4] = "C:\\P\\five.mrv";
    settings.slots[xrg][5] = "";
    settings.kept[xrt] = "C:\\P\\kept.mrv";
    settings.kept[xrg] = "line\r\nbreak.mrv";
    settings.window = WindowPlace{-5, 7};
    settings.sound = true;

    const std::string text = formatSettings(settings);
    EXPECT_EQ(text,
              "Morvaine settings\r\n"
              "key 9 1 57\r\n"
              "slot 5 XRG C:\\P\\five.mrv\r\n"
              "keep XRT C:\\P\\kept.mrv\r\n"
              "window -5 7\r\n"
              "sound on\r\n");
    const SettingsReading back = parseSettings(text);
    EXPECT_EQ(back.skipped, 0u);
    EXPECT_EQ(formatSettings(back.settings), text);
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("morvaine_settings_" + std::to_string(std::random_device{}()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string fileText() {
        std::ifstream in(folder / "settings.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path folder;
    DiskHistoryFiles files;
};

// Two running copies change the settings in turn, each from what it read at its start: neither loses what
// the other wrote, since each change is made to the file as it is under the lock.
TEST_F(SettingsStoreTest, TwoCopiesChangingInTurnKeepEachOthersChanges) {
    DiskHistoryFiles otherCopy;
    const SettingsReading atStartA = loadSettings(files, folder.native());
    const SettingsReading atStartB = loadSettings(otherCopy, folder.native());
    EXPECT_EQ(atStartA.settings, Settings{});
    EXPECT_EQ(atStartB.settings, Settings{});

    EXPECT_EQ(changeSettings(files, folder.native(), [](Settings& s) { s.keys[0] = {kCtrl, kVkF1}; }),
              SettingsSave::Saved);
    Settings afterB;
    EXPECT_EQ(changeSettings(otherCopy, folder.native(),
                             [](Settings& s) { s.kept[xrg] = "C:\\P\\race.mrv"; }, &afterB),
              SettingsSave::Saved);

    EXPECT_EQ(fileText(),
              "Morvaine settings\r\n"
              "key 1 2 112\r\n"
              "keep XRG C:\\P\\race.mrv\r\n");
    EXPECT_EQ(afterB, loadSettings(files, folder.native()).settings);
}

// While another copy holds the lock, nothing is written and the caller hears that the file was busy; a
// damaged line in the file is skipped and the rest kept through the next change.
TEST_F(SettingsStoreTest, ABusyLockWritesNothingAndADamagedLineDoesNotCostTheRest) {
    {
        std::ofstream out(folder / "settings.txt", std::ios::binary);
        out << "Morvaine settings\r\nkey 1 2 112\r\n\x7F\x7F garbage\r\nwindow 10 20\r\n";
    }
    const SettingsReading reading = loadSettings(files, folder.native());
    EXPECT_EQ(reading.skipped, 1u);
    EXPECT_EQ(reading.settings.window, (WindowPlace{10, 20}));

    {
        disk::ExclusiveLock other = disk::tryExclusiveLock((folder / "settings.lock").native());
        ASSERT_TRUE(other.held());
        bool changed = false;
        EXPECT_EQ(changeSettings(files, folder.native(), [&](Settings&) { changed = true; }), SettingsSave::Busy);
        EXPECT_FALSE(changed);
    }
    EXPECT_EQ(changeSettings(files, folder.native(), [](Settings& s) { s.window = WindowPlace{30, 40}; }),
              SettingsSave::Saved);
    EXPECT_EQ(fileText(), "Morvaine settings\r\nkey 1 2 112\r\nwindow 30 40\r\n");
}

}  // namespace
}  // namespace morvaine
