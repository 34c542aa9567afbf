/*
 * Runs PresetSAVE and PresetLOAD against real files in a temporary folder, with a fake game's
 * memory, scripted dialogs and a recording view around them. loadCar puts factory values into the
 * game and reads them into the editor's slots. A save writes those slots as text and then applies
 * the editor to the game; a load checks the file and its car, fills the editor and writes the
 * game. The tests judge the outcome by the game's memory and writes, the messages, the view and
 * the files left behind. These records build up, so loops over cases clear the ones they check
 * before each round.
 */
#include "presets/preset_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/status_poll.h"
#include "cardata/car_types.h"
#include "cardata/transfer.h"
#include "cardata/undo.h"
#include "factory/factory_values.h"
#include "support/car_data.h"
#include "support/fake_game.h"
#include "support/recording_view.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

namespace fs = std::filesystem;
using testing::FakeGame;
using testing::RecordingView;
using testing::ScriptedDialogs;
using Lines = std::vector<std::string>;
using Message = ScriptedDialogs::Message;

// The last line gets an end too, so a text without a final end has to be made by cutting it off
// afterwards.
std::string joinLines(const Lines& lines, std::string_view end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + std::string(end);
    return text;
}

// Line n (from 1) of a text with CR LF line ends.
std::string lineOf(const std::string& text, int n) {
    // The line asked for must exist: after the last line end find gives npos, and adding 2 wraps
    // round to 1, so the search would start again near the front of the text.
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) start = text.find("\r\n", start) + 2;
    return text.substr(start, text.find("\r\n", start) - start);
}

// Binary mode keeps CR LF as two bytes on every platform, so comparisons are byte for byte. A file
// that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening the stream this way empties an existing file, so nothing of a previous case's longer
// content remains.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lists folders as well as files, by name and without descending, so a leftover temporary file of
// any name shows up in a comparison.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

using testing::fieldAddress;

// True from the start of the table up to, but not including, the end of its twelfth record. Used
// to show that loading a preset writes the car's own fields and leaves these records alone.
bool isCarTypeAddress(std::uint32_t address) {
    return address >= facts::kCarTypeTable && address < facts::kCarTypeTable + 12 * facts::kCarTypeRecordSize;
}

// An XRT preset as the program writes it after reading the game, with a displacement the game does not hold.
Lines xrtPreset(char separator = '.') {
    Lines lines = {kPresetHeader.data(), "XR GT Turbo", "3", ""};
    for (std::string v : {"0", "4", "2345", "13", "0.85", "0.71", "1.2", "0.5", "1", "1", "1", "14.1", "1", "7",
                          "1.1714", "0.458", "5", "0.245", "0.4", "0.2159", "0.2286", "0.225", "0.45", "0.2159",
                          "0.2032"}) {
        for (char& c : v)
            if (c == '.') c = separator;
        lines.push_back(v);
    }
    return lines;
}

// Gives each test its own game, dialogs, view, editor state and folder. The members are built in
// the order they are declared, so game and dialogs have to stand before s, which is constructed
// from them.
class PresetFileTest : public ::testing::Test {
protected:
    FakeGame game;
    ScriptedDialogs dialogs;
    RecordingView view;
    EditorState s{game, dialogs, NumberFormat{'.'}};
    DiskPresetFiles files;
    fs::path folder;

    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name together with a random number keeps runs at the same time out of each
        // other's folders.
        folder = fs::temp_directory_path() /
                 ("morvaine-" + std::string(test->name()) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        TABLESinit(s);
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code the removal reports failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        fs::remove_all(folder, ec);
    }

    // The game running with the car's factory values, the car identified and shown in the editor, as when
    // the Presets page has just been opened; nothing recorded yet.
    void loadCar(std::int16_t car) {
        // The game's memory has to be filled before dataLOAD reads it. The car's index and name
        // are set directly, without a status poll, and any index other than kCarXFG and kCarXRG is
        // announced to the game as "XRT".
        testing::putFactoryCar(game, car);
        game.loadCar(car == kCarXFG ? "XFG" : car == kCarXRG ? "XRG" : "XRT");
        s.car.CARindex = car;
        s.car.CARname = s.car.CARnames[static_cast<std::size_t>(car)];
        dataLOAD(s, view);
        // A message left from an earlier round also fails here, so a test that provokes messages
        // must clear them before calling loadCar again. The assertion returns from this helper
        // alone; the calling test goes on.
        ASSERT_TRUE(dialogs.messages.empty());
        // Clearing both records after the read lets a test take an empty list as proof that its
        // own operation neither wrote to the game nor refilled the editor.
        game.writes.clear();
        view.calls.clear();
    }

    // The answer is queued first because PresetSAVE asks for the file while it runs. With no
    // answer queued the dialog counts as cancelled.
    void save(const fs::path& path) {
        dialogs.fileAnswers.push_back(path);
        PresetSAVE(s, view, files, folder);
    }
    void load(const fs::path& path) {
        dialogs.fileAnswers.push_back(path);
        PresetLOAD(s, view, files, folder);
    }
    // The game untouched and the editor not refilled.
    void expectNothingChanged(const std::array<Value, kTableSlots>& valuesBefore) {
        EXPECT_TRUE(game.writes.empty());
        EXPECT_TRUE(view.calls.empty());
        EXPECT_EQ(s.fields.DataValue, valuesBefore);
    }
};

TEST_F(PresetFileTest, FileHoldsHeaderCarIndexBlankValueLinesAndAnOptionalComment) {
    struct Case { std::int16_t car; std::string comment; int valueLines; };
    const std::vector<Case> cases = {
        {kCarXFG, "", 21},
        {kCarXFG, "  wet,  2 blanks ", 21},
        {kCarXRG, "", 25},
        {kCarXRT, "short gears", 25},
        {8, "", 25},  // any other index takes the long form
    };
    // Each slot holds 100 plus its own index, so a value line tells which slot it came from: slot
    // 0 gives "100" and slot 24 gives "124". A swapped or skipped slot would show at once.
    for (int i = 0; i < kTableSlots; ++i) s.fields.DataValue[i] = Value(static_cast<std::uint8_t>(100 + i));
    for (const Case& c : cases) {
        SCOPED_TRACE("CARindex " + std::to_string(c.car) + ", comment '" + c.comment + "'");
        s.car.CARindex = c.car;
        s.car.CARname = s.car.CARnames[static_cast<std::size_t>(c.car)];
        Lines expected = {"Morvaine, LFS S2 0.5Q", s.car.CARname, std::to_string(c.car), ""};
        for (int i = 0; i < c.valueLines; ++i) expected.push_back(std::to_string(100 + i));
        // An empty comment adds no line at all, not a blank one; a comment with blanks at its ends
        // is written exactly as typed.
        if (!c.comment.empty()) expected.push_back(c.comment);
        EXPECT_EQ(formatPreset(s, c.comment), joinLines(expected));
    }
}

TEST_F(PresetFileTest, ValueLinesAreTheSlotsTextInTheUsersForm) {
    struct Case { char separator; Value value; std::string line; };
    const std::vector<Case> cases = {
        {'.', Value(std::uint8_t{12}), "12"},
        {'.', Value(std::int16_t{-3}), "-3"},
        {'.', Value(0.86f), "0.86"},
        {',', Value(0.86f), "0,86"},
        {'.', Value(1800.0f), "1800"},
        {',', Value(0.1071428955), "0,1071428955"},
        {'.', Value("1,5 as typed"), "1,5 as typed"},  // a text left by a failed load stays as it is
        {'.', Value(), ""},                            // a slot never read
    };
    s.car.CARindex = kCarXRT;
    for (const Case& c : cases) {
        s.link.format = NumberFormat{c.separator};
        s.fields.DataValue[testing::kDisplacement] = c.value;
        EXPECT_EQ(lineOf(formatPreset(s, ""), 7), c.line) << c.line;
    }
}

TEST_F(PresetFileTest, SaveWritesTheGamesValuesThenAppliesTheEditor) {
    for (const std::string name : {"fast.mrv", "no extension"}) {
        SCOPED_TRACE(name);
        // Both names share one folder, so it is emptied first; otherwise the file of the first
        // round would spoil the listing checked below.
        fs::remove_all(folder);
        fs::create_directories(folder);
        loadCar(kCarXRT);
        view.comment = "for the long straight";
        const fs::path target = folder / name;
        // If the save wrote over the old content without replacing it, the rest of these 4000
        // characters would follow the preset and the comparison would fail.
        writeBytes(target, std::string(4000, 'x'));  // an older, longer file of that name
        // The expected text is taken before the save, because the apply that follows the writing
        // works on the same editor state.
        const std::string expected = formatPreset(s, view.comment);

        save(target);

        EXPECT_EQ(readBytes(target), expected);
        EXPECT_EQ(filesIn(folder), std::set<std::string>{name});  // nothing left beside it
        EXPECT_TRUE(dialogs.messages.empty());
        // The apply: every field of the car, no car-type record, and Apply ends disabled.
        ASSERT_EQ(game.writes.size(), 25u);
        // The writes must come in field order, from 0 to 24, and each at the address of its field
        // for this car.
        for (int i = 0; i < 25; ++i) EXPECT_EQ(game.writes[i].address, fieldAddress(kCarXRT, i));
        EXPECT_FALSE(view.applyEnabled);
    }
}

TEST_F(PresetFileTest, SaveAndLoadBringTheGameBackToTheSavedValues) {
    for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT}) {
        SCOPED_TRACE("CARindex " + std::to_string(car));
        game.memory.clear();
        loadCar(car);
        const fs::path file = folder / ("car" + std::to_string(car) + ".mrv");
        view.comment = "saved";
        save(file);
        ASSERT_TRUE(dialogs.messages.empty());
        // The snapshot is taken after the save, since the save's own apply has already written to
        // the game by then.
        const auto saved = game.memory;

        // Every field of the car is overwritten, bytes with 1 and floats with 3, so a field the
        // load forgets stays visibly wrong. The check on the memory below makes sure the damage
        // really differs from what was saved.
        for (const facts::FieldFact& f : testing::carFields(car)) {
            if (f.isByte)
                game.memory[f.address] = 1;
            else
                game.putFloat(f.address, 3.0f);
        }
        ASSERT_NE(game.memory, saved);
        game.writes.clear();
        view.comment = "changed since";

        load(file);

        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(game.memory, saved);
        // One write for each field: none may be skipped because its value seems unchanged, and
        // none may come twice.
        EXPECT_EQ(game.writes.size(), testing::carFields(car).size());
        for (const auto& w : game.writes) EXPECT_FALSE(isCarTypeAddress(w.address));
        EXPECT_EQ(view.comment, "saved");
        EXPECT_FALSE(view.applyEnabled);
    }
}

// The boxes rounded to 4 decimals round the value as its 7-digit text reads (the text a preset keeps), half
// to even: a float the game holds and the text saved of it show alike, so a preset saved and loaded back
// shows every box as it was when saved. (Rounding the binary value instead showed the float 0.12345f as
// "0.1235" and the text "0.12345" loaded back as "0.1234".)
TEST_F(PresetFileTest, APresetSavedAndLoadedBackShowsEveryBoxAsItWasWhenSaved) {
    // Ties show the rule. 0.99995f reads as 0.99995, whose fourth decimal is an odd 9, so it goes
    // up to 1; 1.00005f has an even 0 there and goes down to 1 as well. The float just below
    // 0.12345f still reads 0.12345 in seven digits and must show the same 0.1234. With 1234.5678f
    // the seven digits are used up after three decimals.
    const struct {
        float value;
        const char* shown;
    } cases[] = {
        {0.12345f, "0.1234"},    {std::nextafter(0.12345f, 0.0f), "0.1234"}, {0.12355f, "0.1236"},
        {1.23456f, "1.2346"},    {0.123456f, "0.1235"},   {0.99995f, "1"},       {1.00005f, "1"},
        {0.00005f, "0"},         {0.00015f, "0.0002"},    {12.34565f, "12.3456"}, {-0.12345f, "-0.1234"},
        {1234.5678f, "1234.568"}, {1e-7f, "0"},
    };
    // The fields whose boxes show at most four decimals; each one is given the same value in turn.
    const int rounded[] = {5, 7, 14, 15};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        game.memory.clear();
        loadCar(kCarXRG);
        // The value goes into the game after loadCar, so a second dataLOAD is needed to bring it
        // into the editor before anything is compared or saved.
        for (int field : rounded) game.putFloat(static_cast<std::uint32_t>(fieldAddress(kCarXRG, field)), c.value);
        dataLOAD(s, view);
        for (int field : rounded) EXPECT_EQ(view.fieldTexts[static_cast<std::size_t>(field)], c.shown) << field;
        // Every box in view: the rim widths (20, 24) are hidden, and a save's Apply works them out anew.
        auto shown = view.fieldTexts;
        shown[20] = shown[24] = "";
        const auto tyres = view.tyres;
        const fs::path file = folder / "round.mrv";
        save(file);
        ASSERT_TRUE(dialogs.messages.empty());
        // Changes one of the rounded fields after the save, so the load has to put something back
        // and cannot pass by leaving the game as it is.
        game.putFloat(static_cast<std::uint32_t>(fieldAddress(kCarXRG, 5)), 3.0f);

        load(file);

        EXPECT_TRUE(dialogs.messages.empty());
        auto loaded = view.fieldTexts;
        loaded[20] = loaded[24] = "";
        EXPECT_EQ(loaded, shown);
        EXPECT_EQ(view.tyres, tyres);
    }
}

TEST_F(PresetFileTest, PresetOfAnotherCarIsRefusedWithTheNameFromTheFile) {
    loadCar(kCarXRG);
    save(folder / "xrg.mrv");
    game.memory.clear();
    loadCar(kCarXRT);
    view.comment = "mine";
    const auto before = s.fields.DataValue;

    load(folder / "xrg.mrv");

    EXPECT_EQ(dialogs.messages,
              (std::vector<Message>{{"Could not load this preset. Select the XR GT, and try again.", "Wrong cartype"}}));
    expectNothingChanged(before);
    EXPECT_EQ(view.comment, "mine");
}

TEST_F(PresetFileTest, OnlyLineThreeDecidesTheCar) {
    struct Case { std::string line1, line2, line3; bool loads; };
    const std::vector<Case> cases = {
        {"Morvaine, LFS S2 0.5Q", "XR GT Turbo", "3", true},
        {"anything at all", "XF GTi", "3", true},  // line 2 names another car
        {"", "XR GT Turbo", " 3 ", true},
        {"", "n", "2.6", true},   // rounds to 3
        {"", "n", "3,4", true},   // written with the other separator
        {"", "XR GT", "2", false},
        {"", "Any name at all", "1", false},
        {"", "n", "2.5", false},  // half to even: 2
        {"", "n", "3.5", false},  // half to even: 4
        {"", "n", "0", false},
    };
    loadCar(kCarXRT);
    for (const Case& c : cases) {
        SCOPED_TRACE("line 2 '" + c.line2 + "', line 3 '" + c.line3 + "'");
        Lines lines = xrtPreset();
        lines[0] = c.line1;
        lines[1] = c.line2;
        lines[2] = c.line3;
        writeBytes(folder / "p.mrv", joinLines(lines));
        // The preset holds 2345 for this field. Starting from 2000 in each round shows whether
        // this load reached the game, and not a previous one.
        game.putFloat(fieldAddress(kCarXRT, 2), 2000.0f);
        dialogs.messages.clear();
        game.writes.clear();
        view.calls.clear();
        // Taken anew in every round, because a preset that loads leaves its own values in the
        // slots.
        const auto before = s.fields.DataValue;

        load(folder / "p.mrv");

        if (c.loads) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(game.floatAt(fieldAddress(kCarXRT, 2)), 2345.0f);
        } else {
            EXPECT_EQ(dialogs.messages, (std::vector<Message>{{"Could not load this preset. Select the " + c.line2 +
                                                                   ", and try again.",
                                                               "Wrong cartype"}}));
            expectNothingChanged(before);
        }
    }
}

TEST_F(PresetFileTest, LoadTakesEitherLineEndAndAnOptionalComment) {
    const std::string xrt = joinLines(xrtPreset());
    const std::string xrtLf = joinLines(xrtPreset(), "\n");
    // A line of exactly kPresetMaxLineLength characters is still accepted; the test of unreadable
    // presets covers one character more.
    const std::string longest(kPresetMaxLineLength, 'c');
    struct Case { std::string what, content, comment; };
    // A missing comment line and an empty one differ: without the line the comment in the view
    // stays "before", with an empty line it is cleared. Only the first line after the values is
    // the comment, its blanks are kept, and whatever follows is ignored.
    const std::vector<Case> cases = {
        {"CR LF with a comment", xrt + "tuned\r\n", "tuned"},
        {"LF alone with a comment", xrtLf + "tuned\n", "tuned"},
        {"line ends mixed", xrtLf + "tuned\r\n", "tuned"},
        {"no comment line", xrt, "before"},
        {"no end after the last value line", xrt.substr(0, xrt.size() - 2), "before"},
        {"comment without a line end", xrt + " tuned ", " tuned "},
        {"an empty comment line", xrt + "\r\n", ""},
        {"lines after the comment", xrt + "tuned\r\nmore\r\n", "tuned"},
        {"the longest line taken", xrt + longest + "\r\n", longest},
    };
    loadCar(kCarXRT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder / "p.mrv", c.content);
        game.putFloat(fieldAddress(kCarXRT, 2), 2000.0f);
        dialogs.messages.clear();
        view.comment = "before";

        load(folder / "p.mrv");

        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(game.floatAt(fieldAddress(kCarXRT, 2)), 2345.0f);
        EXPECT_EQ(view.comment, c.comment);
    }
}

TEST_F(PresetFileTest, ValuesWrittenWithEitherDecimalSeparatorLoadAsTheSameNumbers) {
    struct Case { char file, user; };
    // All four pairings are run, so a file written on a system with one separator must load on a
    // system with the other. The user's format is set before loadCar, which already fills the
    // editor's texts with it.
    for (const Case& c : std::vector<Case>{{'.', '.'}, {',', '.'}, {'.', ','}, {',', ','}}) {
        SCOPED_TRACE(std::string("file '") + c.file + "', user '" + c.user + "'");
        game.memory.clear();
        s.link.format = NumberFormat{c.user};
        loadCar(kCarXRT);
        writeBytes(folder / "p.mrv", joinLines(xrtPreset(c.file)));

        load(folder / "p.mrv");

        EXPECT_TRUE(dialogs.messages.empty());
        // The comparisons are exact: "0.85" and "0,85" must both become the float nearest to 0.85.
        EXPECT_EQ(game.floatAt(fieldAddress(kCarXRT, 4)), 0.85f);   // Boost
        EXPECT_EQ(game.floatAt(fieldAddress(kCarXRT, 5)), 0.71f);   // General Power
        EXPECT_EQ(game.floatAt(fieldAddress(kCarXRT, 14)), 1.1714f);  // EnginePos (F/R)
        EXPECT_EQ(game.floatAt(fieldAddress(kCarXRT, 17)), 0.245f);  // Wheelsize R
        EXPECT_EQ(game.floatAt(fieldAddress(kCarXRT, 22)), 0.45f);   // TireProfile F
    }
}

TEST_F(PresetFileTest, UnreadablePresetShowsPresetLoadAndChangesNothing) {
    const Lines xrt = xrtPreset();
    const std::string valid = joinLines(xrt);
    Lines withLongValue = xrt;
    // Index 10 is the line of field 6. It is made of digits, one more than the longest line
    // allowed.
    withLongValue[10] = std::string(kPresetMaxLineLength + 1, '1');
    std::string withNul = valid;
    // Replaces the first digit of the displacement, so the text keeps its length and line count
    // and differs from a valid preset in this one byte.
    withNul[withNul.find("2345")] = '\0';
    // Starts as a valid preset with a comment, after which further lines would be ignored. That
    // leaves the size of the file as the reason to refuse it.
    std::string huge = valid + "comment\r\n";
    while (huge.size() <= kPresetMaxFileSize) huge += std::string(100, 'x') + "\r\n";

    // An empty optional stands for no file at all, while an empty string writes a file of no
    // bytes. In both cases, and in all the others, the user sees the same short message.
    struct Case { std::string what; std::optional<std::string> content; };
    const std::vector<Case> cases = {
        {"missing file", std::nullopt},
        {"empty file", ""},
        {"ends after line 2", joinLines({xrt[0], xrt[1]})},
        {"line 3 not a number", joinLines({xrt[0], xrt[1], "three", ""}) + joinLines(Lines(xrt.begin() + 4, xrt.end()))},
        {"line 3 beyond 16 bits", joinLines({xrt[0], xrt[1], "32771", ""}) + joinLines(Lines(xrt.begin() + 4, xrt.end()))},
        {"ends after line 4", joinLines(Lines(xrt.begin(), xrt.begin() + 4))},
        {"ends inside the value lines", joinLines(Lines(xrt.begin(), xrt.begin() + 14))},
        {"ends one value line short", joinLines(Lines(xrt.begin(), xrt.end() - 1))},
        {"a value line over 4 KiB", joinLines(withLongValue)},
        {"a comment line over 4 KiB", valid + std::string(kPresetMaxLineLength + 1, 'c') + "\r\n"},
        {"a NUL byte", withNul},
        {"larger than 1 MiB", huge},
    };
    loadCar(kCarXRT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = folder / "p.mrv";
        // Removes the file of the previous round, without which the case of a missing file would
        // find one there.
        fs::remove(file);
        if (c.content) writeBytes(file, *c.content);
        dialogs.messages.clear();
        view.comment = "kept";

        load(file);

        EXPECT_EQ(dialogs.messages, (std::vector<Message>{{"PresetLOAD", "Morvaine"}}));
        EXPECT_TRUE(game.writes.empty());
        EXPECT_TRUE(view.calls.empty());
        EXPECT_EQ(view.comment, "kept");
    }
    // A folder chosen in place of a file.
    dialogs.messages.clear();
    load(folder);
    EXPECT_EQ(dialogs.messages, (std::vector<Message>{{"PresetLOAD", "Morvaine"}}));
    EXPECT_TRUE(game.writes.empty());
}

TEST_F(PresetFileTest, FileEndingInsideTheValueLinesLeavesNoneOfThemInTheSlots) {
    loadCar(kCarXRT);
    const auto before = s.fields.DataValue;
    const Lines xrt = xrtPreset();
    // Keeps the four leading lines and six values, so the file ends after field 5.
    writeBytes(folder / "short.mrv", joinLines(Lines(xrt.begin(), xrt.begin() + 4 + 6)));

    load(folder / "short.mrv");

    EXPECT_EQ(dialogs.messages, (std::vector<Message>{{"PresetLOAD", "Morvaine"}}));
    // A later save must not write half of this file with half of the game's values.
    expectNothingChanged(before);
}

TEST_F(PresetFileTest, FailedSaveKeepsAnExistingPresetAndDoesNotApply) {
    struct Case { std::string what; fs::path target; bool folderAtTarget; };
    // Two ways to fail: the chosen name is taken by a folder, or the folder meant to hold the file
    // is absent.
    const std::vector<Case> cases = {
        {"a folder of the chosen name", folder / "taken.mrv", true},
        {"a folder that does not exist", folder / "absent" / "new.mrv", false},
    };
    loadCar(kCarXFG);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folderAtTarget) fs::create_directory(c.target);
        // Listed after the blocking folder has been made, so that folder belongs to what must
        // still be there afterwards.
        const std::set<std::string> before = filesIn(folder);
        dialogs.messages.clear();
        view.comment = "new";

        save(c.target);

        EXPECT_EQ(dialogs.messages, (std::vector<Message>{{"Error: Preset.PresetLOAD", "Morvaine"}}));
        // The apply depends on the file having been written: when that fails, the game keeps its
        // values and the editor is not refilled.
        EXPECT_TRUE(game.writes.empty());
        EXPECT_TRUE(view.calls.empty());
        EXPECT_EQ(filesIn(folder), before);  // no new file half written beside it
        EXPECT_EQ(fs::is_directory(c.target), c.folderAtTarget);
    }
}

TEST_F(PresetFileTest, SaveTouchesNoFileOfTheUsersButTheChosenOne) {
    loadCar(kCarXFG);
    // Files a user might keep beside a preset, with the names a temporary copy could plausibly take.
    const std::vector<std::string> others = {"race.mrv.tmp", "race.mrv~", "race.mrv.~00000000.tmp", "race.tmp"};
    for (const std::string& name : others) writeBytes(folder / name, "the user's own " + name);
    writeBytes(folder / "race.mrv", "the old preset\r\n");

    // Repeating the save covers both replacing the older file and replacing one that a save has
    // just written. None of the three may leave a temporary file in the folder.
    for (int i = 0; i < 3; ++i) save(folder / "race.mrv");  // again and again: every save picks a fresh name

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(readBytes(folder / "race.mrv"), formatPreset(s, view.comment));
    for (const std::string& name : others) EXPECT_EQ(readBytes(folder / name), "the user's own " + name);
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert("race.mrv");
    EXPECT_EQ(filesIn(folder), expected);
}

TEST_F(PresetFileTest, DialogIsSetUpAfreshAndCancelChangesNothing) {
    loadCar(kCarXRT);
    view.comment = "kept";
    const auto before = s.fields.DataValue;
    // Both operations have the same signature, so one loop can check them through a function
    // pointer.
    struct Case { FileDialogMode mode; void (*operation)(EditorState&, EditorView&, PresetFiles&, const FilePath&); };
    for (const Case& c : {Case{FileDialogMode::Save, PresetSAVE}, Case{FileDialogMode::Open, PresetLOAD}}) {
        dialogs.fileRequests.clear();
        c.operation(s, view, files, folder);  // no answer prepared: the user cancels

        // Stops here if no dialog was shown, since the next line reads the first request.
        ASSERT_EQ(dialogs.fileRequests.size(), 1u);
        const auto& [mode, setup] = dialogs.fileRequests[0];
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(setup.filterName, "Morvaine");
        EXPECT_EQ(setup.filterPattern, "*.mrv");
        EXPECT_EQ(setup.fileName, "*.mrv");
        EXPECT_EQ(setup.initialFolder, folder);
        EXPECT_TRUE(dialogs.messages.empty());
        expectNothingChanged(before);
        EXPECT_EQ(view.comment, "kept");
        // A cancelled save must not leave an empty or temporary file behind.
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

// All or nothing: a preset reaches the game only when every value line shows in the editor and comes back
// in a form its field can store. Otherwise the first failure is told once, nothing is written, and the
// editor shows the game again -- never half of the preset.
TEST_F(PresetFileTest, PresetThatCannotBeAppliedWholeWritesNothing) {
    struct Case { std::string what; std::int16_t car; std::vector<std::pair<int, std::string>> lines; std::string message; };
    // Blanking all 21 value lines gives many possible failures at once, yet a single message is
    // expected.
    std::vector<std::pair<int, std::string>> allEmpty;
    for (int i = 0; i < kXfgFieldCount; ++i) allEmpty.emplace_back(i, "");
    // Some lines fail on the way into the editor (DataIN.Format), such as a cylinder count outside
    // its list. Others get that far and fail when turned into what the field stores
    // (LFSapi.WriteANY): 256 is one more than a byte holds, and 1E39 exceeds a float. A width of
    // 1E306 is still a valid double, but in millimetres it would be 1E309, beyond the double
    // range.
    const std::vector<Case> cases = {
        {"21 empty value lines", kCarXFG, allEmpty, "Error: DataIN.Format"},
        {"a cylinder count beyond the list", kCarXRT, {{1, "13"}}, "Error: DataIN.Format"},
        {"a list line in words", kCarXRG, {{12, "AWD"}}, "Error: DataIN.Format"},
        {"gears beyond a byte", kCarXRT, {{13, "256"}}, "Error: LFSapi.WriteANY"},
        {"a weight in words", kCarXFG, {{11, "heavy"}}, "Error: LFSapi.WriteANY"},
        {"a boost beyond a 32-bit float", kCarXRT, {{4, "1E39"}}, "Error: LFSapi.WriteANY"},
        {"a tyre width too wide to show", kCarXRG, {{17, "1E306"}}, "Error: LFSapi.WriteANY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.memory.clear();
        dialogs.messages.clear();
        loadCar(c.car);
        view.comment = "mine";
        Lines preset = Lines{kPresetHeader.data(), "any", std::to_string(c.car), ""};
        // The file starts as the car's own current values, and then the lines of the case replace
        // theirs. So the lines under test are the only ones that can cause the failure.
        for (int i = 0; i < fieldCountOf(c.car); ++i) preset.push_back(toText(s.fields.DataValue[i], s.format()));
        for (const auto& [field, line] : c.lines) preset[static_cast<std::size_t>(4 + field)] = line;
        preset.push_back("the preset's comment");
        writeBytes(folder / "bad.mrv", joinLines(preset));
        const auto memory = game.memory;

        load(folder / "bad.mrv");

        // Compares the whole list of messages, so a second message for the same load would fail as
        // well.
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(game.writes.empty());
        EXPECT_EQ(game.memory, memory);
        EXPECT_EQ(view.comment, "mine");
        // The editor was refilled from the game, not from the file.
        EXPECT_EQ(view.calls.front(), "show 0");
        EXPECT_EQ(view.fieldTexts[testing::kMaxGears], "7");
        EXPECT_FALSE(view.applyEnabled);
        // A value line enters the slots as text and a read from the game replaces it with a
        // number. A slot still holding text would be a remnant of the refused file.
        for (int i = 0; i < fieldCountOf(c.car); ++i)
            EXPECT_FALSE(s.fields.DataValue[i].isText()) << "slot " << i;
    }
}

// A list position from a value line is the number less the list's offset, rounded half to even only then.
TEST_F(PresetFileTest, FractionalListLineIsRoundedAfterTheOffset) {
    // The stored byte is the rounded position plus the offset. For "3.5" with offset 1 that is
    // 2.5, position 2, byte 3; rounding first would give 4 and then position 3. For Drivetrain
    // "2.5" becomes 1.5, position 2, byte 3, where rounding first would end at position 1.
    struct Case { int field; std::string line; int list; int position; int stored; };
    const std::vector<Case> cases = {
        {1, "3.5", 1, 2, 3},     // Cylinders: 2.5 -> 2, shown "3"
        {1, "4.5", 1, 4, 5},     // 3.5 -> 4
        {12, "2.5", 4, 2, 3},    // Drivetrain: 1.5 -> 2, "AWD"
        {3, "12.5", 2, 0, 12},   // Turbo: 0.5 -> 0, "Off"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        game.memory.clear();
        loadCar(kCarXRT);
        Lines preset = xrtPreset();
        preset[static_cast<std::size_t>(4 + c.field)] = c.line;
        writeBytes(folder / "half.mrv", joinLines(preset));

        load(folder / "half.mrv");

        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(view.lists[static_cast<std::size_t>(c.list)], c.position);
        EXPECT_EQ(game.byteAt(fieldAddress(kCarXRT, c.field)), c.stored);
    }
}

// The undo steps back over the load alone: the game returns to the state just before it, including
// the weight changed after the save, and not to the state the save left.
TEST_F(PresetFileTest, APresetLoadAndASaveCanBeUndone) {
    loadCar(kCarXRT);
    save(folder / "p.mrv");
    GetLFSstatus(s, view, view);
    ASSERT_EQ(undoCaption(s), "Ctrl+Z undoes Save");
    game.putFloat(fieldAddress(kCarXRT, 11), 20.0f);  // the game changed since
    // Reads the changed weight into the editor, so editor and game agree on 20 before the preset
    // brings back 14.1.
    dataLOAD(s, view);
    const auto before = game.memory;

    load(folder / "p.mrv");
    ASSERT_EQ(game.floatAt(fieldAddress(kCarXRT, 11)), 14.1f);
    EXPECT_EQ(undoCaption(s), "Ctrl+Z undoes Load");

    undoLastWrite(s, view);

    // The whole memory is compared, so every field the load wrote must be restored, not just the
    // weight.
    EXPECT_EQ(game.memory, before);
    EXPECT_EQ(view.fieldTexts[testing::kWeight], "20");
    EXPECT_TRUE(dialogs.messages.empty());
}

// A save's temporary file is "<chosen name>.~xxxxxxxx.tmp", eight hex digits from the suffix source, one
// suffix per attempt. These hand out 0x5AFE0000, 0x5AFE0001, ... and count the attempts.
struct CountedSuffixes {
    // Serves both as the count of attempts and as the number added to the next suffix.
    int asked = 0;
    TemporarySuffixes source() {
        // The function returned keeps a pointer to this object, so the object must outlive the
        // DiskPresetFiles built with it. Both tests declare it first, and it is therefore
        // destroyed last.
        return [this] { return 0x5AFE0000u + static_cast<std::uint32_t>(asked++); };
    }
};

// Must give exactly the name the save builds, with the suffix padded to eight lower-case hex
// digits: race.mrv and 0x5AFE0001 give race.mrv.~5afe0001.tmp. Otherwise the files laid out by the
// tests would not collide with anything.
fs::path temporaryName(const fs::path& chosen, std::uint32_t suffix) {
    char tail[32];
    std::snprintf(tail, sizeof tail, ".~%08x.tmp", static_cast<unsigned>(suffix));
    fs::path name = chosen;
    // += appends to the file name itself; / would make the tail an entry inside a folder of the
    // chosen name.
    name += tail;
    return name;
}

// Files of the user's that bear the names the save will try first are neither opened nor replaced: the
// temporary file is created exclusively, and a taken name only makes the save try the next one.
TEST_F(PresetFileTest, SaveTriesAnotherTemporaryNameWhenOneIsTakenAndLeavesThatFileAlone) {
    loadCar(kCarXFG);
    view.comment = "collided";
    save(folder / "warm-up.mrv");  // the first save's apply settles the game on the editor's values
    ASSERT_TRUE(dialogs.messages.empty());
    // 63 is the largest number of taken names that still leaves a save its last attempt, the 64th.
    for (int taken : {1, 5, 63}) {
        SCOPED_TRACE(std::to_string(taken) + " names taken");
        const fs::path here = folder / ("taken-" + std::to_string(taken));
        fs::create_directory(here);
        const fs::path chosen = here / "race.mrv";
        writeBytes(chosen, "the old preset\r\n");
        std::vector<std::string> users;
        for (int i = 0; i < taken; ++i) {
            users.push_back(temporaryName(chosen, 0x5AFE0000u + static_cast<std::uint32_t>(i)).filename().string());
            writeBytes(here / users.back(), "the user's own file " + std::to_string(i));
        }
        // A new counter in every round starts again at 0x5AFE0000, so the save meets the taken
        // names in order before it reaches a free one.
        CountedSuffixes suffixes;
        DiskPresetFiles colliding(suffixes.source());
        game.writes.clear();

        dialogs.fileAnswers.push_back(chosen);
        PresetSAVE(s, view, colliding, folder);

        EXPECT_TRUE(dialogs.messages.empty());
        // One suffix for each taken name and one for the attempt that succeeds; a higher count
        // would mean a free name was passed over.
        EXPECT_EQ(suffixes.asked, taken + 1);
        EXPECT_FALSE(game.writes.empty());  // the save's apply ran
        for (int i = 0; i < taken; ++i)
            EXPECT_EQ(readBytes(here / users[static_cast<std::size_t>(i)]), "the user's own file " + std::to_string(i));
        // The chosen file holds the preset, as a save without any taken name writes it.
        save(folder / "control.mrv");
        const std::string preset = readBytes(folder / "control.mrv");
        EXPECT_EQ(lineOf(preset, 1), "Morvaine, LFS S2 0.5Q");
        EXPECT_EQ(lineOf(preset, 26), "collided");
        EXPECT_EQ(readBytes(chosen), preset);
        std::set<std::string> expected(users.begin(), users.end());
        expected.insert("race.mrv");
        EXPECT_EQ(filesIn(here), expected);  // the temporary file became the chosen one
    }
}

TEST_F(PresetFileTest, SaveFailsAfterSixtyFourTakenTemporaryNamesAndTouchesNothing) {
    loadCar(kCarXRG);
    view.comment = "never written";
    const fs::path chosen = folder / "race.mrv";
    writeBytes(chosen, "the old preset\r\n");
    // Takes every name the save can try, from 0x5AFE0000 to 0x5AFE003F, so no attempt can create
    // its file.
    for (std::uint32_t i = 0; i < 64; ++i)
        writeBytes(temporaryName(chosen, 0x5AFE0000u + i), "the user's own file " + std::to_string(i));
    const std::set<std::string> before = filesIn(folder);
    const auto valuesBefore = s.fields.DataValue;
    CountedSuffixes suffixes;
    DiskPresetFiles colliding(suffixes.source());

    dialogs.fileAnswers.push_back(chosen);
    PresetSAVE(s, view, colliding, folder);

    EXPECT_EQ(dialogs.messages, (std::vector<Message>{{"Error: Preset.PresetLOAD", "Morvaine"}}));
    // The save gives up after the 64th name instead of searching on, and it reports the same error
    // as any other failed write.
    EXPECT_EQ(suffixes.asked, 64);
    expectNothingChanged(valuesBefore);
    EXPECT_EQ(filesIn(folder), before);
    // The old preset survives because it would be replaced only by a finished temporary file, and
    // none came about.
    EXPECT_EQ(readBytes(chosen), "the old preset\r\n");
    for (std::uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(readBytes(temporaryName(chosen, 0x5AFE0000u + i)), "the user's own file " + std::to_string(i));
}

}  // namespace
}  // namespace morvaine
