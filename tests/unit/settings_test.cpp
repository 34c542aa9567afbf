#include "settings/settings.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "files/disk_operations.h"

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

// One file as another version and the user may leave it: a note, a slot this version does not have, a new
// keyword, a damaged line, a line ended by LF alone, a place spelt with a leading zero and a last line with
// no line end. Each change touches the lines of the setting it changes and no other.
const std::string kMixedFile =
    "Morvaine settings\r\n"
    "key 1 2 112\r\n"
    "# my keys for the league\n"
    "slot 10 XRG C:\\new.mrv\r\n"
    "slot 1 XRG C:\\a.mrv\r\n"
    "colour blue\r\n"
    "keep XFG C:\\k.mrv\r\n"
    "key 2 2\r\n"
    "window 010 20\r\n"
    "sound on";
Settings mixedSettings() {
    Settings settings;
    settings.keys[0] = {kCtrl, kVkF1};
    settings.slots[xrg][0] = "C:\\a.mrv";
    settings.kept[xfg] = "C:\\k.mrv";
    settings.window = WindowPlace{10, 20};
    settings.sound = true;
    return settings;
}

TEST(SettingsChange, ChangesOnlyTheLinesOfTheSettingsItChanges) {
    struct Case {
        const char* name;
        std::function<void(Settings&)> change;
        std::string expected;
        std::function<void(Settings&)> reads = nullptr;  // what the file reads as, when not what `change` made
    };
    const Case cases[] = {
        {"nothing changed", [](Settings&) {}, kMixedFile},
        {"the place set to where it is, spelt otherwise", [](Settings& s) { s.window = WindowPlace{10, 20}; },
         kMixedFile},
        {"a key changed in its place", [](Settings& s) { s.keys[0] = {kCtrl, 0x71}; },
         "Morvaine settings\r\nkey 1 2 113\r\n# my keys for the league\nslot 10 XRG C:\\new.mrv\r\n"
         "slot 1 XRG C:\\a.mrv\r\ncolour blue\r\nkeep XFG C:\\k.mrv\r\nkey 2 2\r\nwindow 010 20\r\nsound on"},
        {"a key unbound", [](Settings& s) { s.keys[0] = {}; },
         "Morvaine settings\r\n# my keys for the league\nslot 10 XRG C:\\new.mrv\r\n"
         "slot 1 XRG C:\\a.mrv\r\ncolour blue\r\nkeep XFG C:\\k.mrv\r\nkey 2 2\r\nwindow 010 20\r\nsound on"},
        {"a key bound at the end, after a line end for the last line",
         [](Settings& s) { s.keys[kUndoAction] = {kAlt | kCtrl, kVkZ}; },
         kMixedFile + "\r\nkey undo 3 90\r\n"},
        {"a slot changed in its place", [](Settings& s) { s.slots[xrg][0] = "C:\\b.mrv"; },
         "Morvaine settings\r\nkey 1 2 112\r\n# my keys for the league\nslot 10 XRG C:\\new.mrv\r\n"
         "slot 1 XRG C:\\b.mrv\r\ncolour blue\r\nkeep XFG C:\\k.mrv\r\nkey 2 2\r\nwindow 010 20\r\nsound on"},
        {"a slot emptied", [](Settings& s) { s.slots[xrg][0].clear(); },
         "Morvaine settings\r\nkey 1 2 112\r\n# my keys for the league\nslot 10 XRG C:\\new.mrv\r\n"
         "colour blue\r\nkeep XFG C:\\k.mrv\r\nkey 2 2\r\nwindow 010 20\r\nsound on"},
        {"a slot filled", [](Settings& s) { s.slots[xrt][8] = "D:\\x y.mrv"; },
         kMixedFile + "\r\nslot 9 XRT D:\\x y.mrv\r\n"},
        {"one kept setup given up, another kept",
         [](Settings& s) {
             s.kept[xfg].clear();
             s.kept[xrt] = "C:\\t.mrv";
         },
         "Morvaine settings\r\nkey 1 2 112\r\n# my keys for the league\nslot 10 XRG C:\\new.mrv\r\n"
         "slot 1 XRG C:\\a.mrv\r\ncolour blue\r\nkey 2 2\r\nwindow 010 20\r\nsound on\r\nkeep XRT C:\\t.mrv\r\n"},
        {"the window moved", [](Settings& s) { s.window = WindowPlace{-30, 40}; },
         "Morvaine settings\r\nkey 1 2 112\r\n# my keys for the league\nslot 10 XRG C:\\new.mrv\r\n"
         "slot 1 XRG C:\\a.mrv\r\ncolour blue\r\nkeep XFG C:\\k.mrv\r\nkey 2 2\r\nwindow -30 40\r\nsound on"},
        {"no place", [](Settings& s) { s.window.reset(); },
         "Morvaine settings\r\nkey 1 2 112\r\n# my keys for the league\nslot 10 XRG C:\\new.mrv\r\n"
         "slot 1 XRG C:\\a.mrv\r\ncolour blue\r\nkeep XFG C:\\k.mrv\r\nkey 2 2\r\nsound on"},
        {"sound off", [](Settings& s) { s.sound = false; },
         "Morvaine settings\r\nkey 1 2 112\r\n# my keys for the league\nslot 10 XRG C:\\new.mrv\r\n"
         "slot 1 XRG C:\\a.mrv\r\ncolour blue\r\nkeep XFG C:\\k.mrv\r\nkey 2 2\r\nwindow 010 20\r\n"},
        {"a path no line can hold is no path", [](Settings& s) { s.kept[xfg] = "two\nlines.mrv"; },
         "Morvaine settings\r\nkey 1 2 112\r\n# my keys for the league\nslot 10 XRG C:\\new.mrv\r\n"
         "slot 1 XRG C:\\a.mrv\r\ncolour blue\r\nkey 2 2\r\nwindow 010 20\r\nsound on",
         [](Settings& s) { s.kept[xfg].clear(); }},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> text = changedSettingsText(kMixedFile, c.change);
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(*text, c.expected) << c.name;
        // What was written reads as the change left the settings, the lines it did not understand skipped.
        Settings expected = mixedSettings();
        (c.reads ? c.reads : c.change)(expected);
        const SettingsReading back = parseSettings(*text);
        EXPECT_EQ(back.settings, expected) << c.name;
        EXPECT_EQ(back.skipped, 4u) << c.name;
    }
}

// A line the reader skipped because an earlier line held its setting or its key would be read once that
// line changed, and the change would read back as something else: it goes with the change. A line still
// skipped after the change stays.
TEST(SettingsChange, ADuplicateNeverTakesThePlaceOfWhatWasChanged) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(Settings&)> change;
        std::string expected;
        Settings after;
    };
    Settings none;
    Settings key3;
    key3.keys[2] = {kCtrl, 0x71};
    Settings key1Moved;
    key1Moved.keys[0] = {kCtrl, 0x72};
    Settings key1Took2;
    key1Took2.keys[0] = {kCtrl, 0x71};
    Settings placed;
    placed.window = WindowPlace{5, 6};
    const Case cases[] = {
        {"a second line for an unbound key", "key 1 2 112\r\nkey 1 2 113\r\n#\r\n",
         [](Settings& s) { s.keys[0] = {}; }, "#\r\n", none},
        {"another action's line for a key given up", "key 1 2 112\r\nkey 2 2 112\r\n",
         [](Settings& s) { s.keys[0] = {kCtrl, 0x72}; }, "key 1 2 114\r\n", key1Moved},
        {"a line that stays blocked by a later one", "key 1 2 112\r\nkey 1 2 113\r\nkey 3 2 113\r\n",
         [](Settings& s) { s.keys[0] = {}; }, "key 3 2 113\r\n", key3},
        {"a key taken from another action", "key 1 2 112\r\nkey 2 2 113\r\nkey 2 2 115\r\n",
         [](Settings& s) {
             s.keys[0] = s.keys[1];
             s.keys[1] = {};
         },
         "key 1 2 113\r\n", key1Took2},
        {"three places, none left", "window 1 2\r\nwindow 3 4\nwindow 5 6\n",
         [](Settings& s) { s.window.reset(); }, "", none},
        {"a duplicate still skipped stays", "window 1 2\r\nwindow 3 4\n",
         [](Settings& s) { s.window = WindowPlace{5, 6}; }, "window 5 6\r\nwindow 3 4\n", placed},
        {"a sound said twice", "sound on\nsound on\n", [](Settings& s) { s.sound = false; }, "", none},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> text = changedSettingsText(c.text, c.change);
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(*text, c.expected) << c.name;
        EXPECT_EQ(parseSettings(*text).settings, c.after) << c.name;
    }
}

// A new file, and one that is there but empty, start with the first line; a file that holds lines is not
// given one.
TEST(SettingsChange, ANewFileStartsWithTheFirstLine) {
    for (const char* text : {"", "\r\n"}) {
        const std::optional<std::string> written =
            changedSettingsText(text, [](Settings& s) { s.sound = true; });
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, std::string(text).empty() ? "Morvaine settings\r\nsound on\r\n" : "\r\nsound on\r\n");
    }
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
    DiskFilesUnderLock files;
};

// Two running copies change the settings in turn, each from what it read at its start: neither loses what
// the other wrote, since each change is made to the file as it is under the lock.
TEST_F(SettingsStoreTest, TwoCopiesChangingInTurnKeepEachOthersChanges) {
    DiskFilesUnderLock otherCopy;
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
    EXPECT_EQ(fileText(), "Morvaine settings\r\nkey 1 2 112\r\n\x7F\x7F garbage\r\nwindow 30 40\r\n");
}

// Another program holding the file open makes a read fail: that is never "no settings", and nothing is
// written over the file. A missing file is no settings.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNotReadAsNoSettings) {
    const SettingsReading missing = loadSettings(files, folder.native());
    EXPECT_FALSE(missing.unreadable);
    EXPECT_EQ(missing.settings, Settings{});

    // A folder of that name cannot be read as a file on either system.
    fs::create_directory(folder / "settings.txt");
    const SettingsReading reading = loadSettings(files, folder.native());
    EXPECT_TRUE(reading.unreadable);
    EXPECT_EQ(reading.settings, Settings{});
    EXPECT_EQ(changeSettings(files, folder.native(), [](Settings& s) { s.sound = true; }), SettingsSave::Failed);
    EXPECT_TRUE(fs::is_directory(folder / "settings.txt"));
}

// Of a file beyond what is read, only its end is known: a change would lose its beginning, so it writes
// nothing and says why. A change that would make a file grow beyond it writes nothing either.
TEST_F(SettingsStoreTest, AFileBeyondWhatIsReadIsNeverWrittenBack) {
    const std::string head = "Morvaine settings\r\nkey 1 2 112\r\n";
    const std::string tail = "window 1 2\r\n";
    // A note that makes the file exactly as long as is read, and one byte longer.
    const std::string fits = head + "#" + std::string(kSettingsMaxRead - head.size() - tail.size() - 3, 'x') + "\r\n" + tail;
    ASSERT_EQ(fits.size(), 256u * 1024u);
    const std::string beyond = head + "#x" + fits.substr(head.size() + 1);
    ASSERT_EQ(beyond.size(), 256u * 1024u + 1u);
    auto put = [this](const std::string& text) {
        std::ofstream out(folder / "settings.txt", std::ios::binary);
        out << text;
    };
    // Read as before: the last kSettingsMaxRead bytes, which here lack only the first line's first letter.
    Settings read;
    read.keys[0] = {kCtrl, kVkF1};
    read.window = WindowPlace{1, 2};

    put(beyond);
    EXPECT_EQ(loadSettings(files, folder.native()).settings, read);
    Settings result;
    EXPECT_EQ(changeSettings(files, folder.native(), [](Settings& s) { s.window.reset(); }, &result),
              SettingsSave::TooLarge);
    EXPECT_EQ(fileText(), beyond);
    EXPECT_EQ(result, read);

    put(fits);
    EXPECT_EQ(loadSettings(files, folder.native()).settings, read);
    EXPECT_EQ(changeSettings(files, folder.native(), [](Settings& s) { s.sound = true; }, &result),
              SettingsSave::TooLarge);
    EXPECT_EQ(fileText(), fits);
    EXPECT_EQ(result, read);
    EXPECT_EQ(changeSettings(files, folder.native(), [](Settings& s) { s.window.reset(); }, &result),
              SettingsSave::Saved);
    EXPECT_EQ(fileText(), fits.substr(0, fits.size() - tail.size()));
    read.window.reset();
    EXPECT_EQ(result, read);
}

// A change that gives a key to a second action without taking it from the first is written as a file
// could hold it, and the settings read back say so: the key stays with its first action.
TEST_F(SettingsStoreTest, AKeyGivenToTwoActionsStaysWithTheFirstAndTheResultSaysSo) {
    {
        std::ofstream out(folder / "settings.txt", std::ios::binary);
        out << "Morvaine settings\r\nkey 1 2 112\r\n";
    }
    Settings written;
    EXPECT_EQ(changeSettings(files, folder.native(), [](Settings& s) { s.keys[2] = {kCtrl, kVkF1}; }, &written),
              SettingsSave::Saved);
    EXPECT_EQ(fileText(), "Morvaine settings\r\nkey 1 2 112\r\n");
    Settings expected;
    expected.keys[0] = {kCtrl, kVkF1};
    EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace morvaine
