// Comparing a source with the game: the fields whose stored bytes a load of the source would change, both
// sides as the editor shows them; the game is read, never written, and the editor is left alone.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/status_poll.h"
#include "car_transfer_fixture.h"
#include "presets/compare.h"

namespace morvaine {

void PrintTo(const ComparisonRow& row, std::ostream* out) {
    *out << "{" << row.field << ", \"" << row.name << "\", \"" << row.gameText << "\", \"" << row.sourceText << "\"}";
}

namespace {

using testing::fieldAddress;
using Rows = std::vector<ComparisonRow>;

class OnePresetFile final : public PresetFiles {
public:
    std::optional<std::string> content;
    std::optional<std::string> readFile(const FilePath&) override { return content; }
    bool writeFile(const FilePath&, const std::string&) override { return false; }
};

// The XRT's factory values as a preset of them holds them, with the separator given.
std::vector<std::string> xrtFactoryLines(char separator = '.') {
    std::vector<std::string> lines = {"0",      "4",      "2000", "13",     "0.85",  "0.71",  "1.2",
                                      "0.5",    "1",      "1",    "1",      "14.1",  "1",     "7",
                                      "1.1714", "0.458",  "5",    "0.245",  "0.4",   "0.2159", "0.2286",
                                      "0.225",  "0.45",   "0.2159", "0.2032"};
    for (std::string& line : lines)
        for (char& c : line)
            if (c == '.') c = separator;
    return lines;
}

std::string presetText(std::int16_t car, const std::vector<std::string>& lines) {
    std::string text = "Morvaine, LFS S2 0.5Q\r\nsome car\r\n" + std::to_string(car) + "\r\n\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class CompareTest : public ::testing::Test {
protected:
    // The game runs with the car's factory values, the editor has loaded it.
    void loadCar(std::int16_t car, char separator = '.') {
        state.link.format = NumberFormat{separator};
        testing::putFactoryCar(game, car);
        game.loadCar(testing::carCode(car));
        TABLESinit(state);
        state.car.CARindex = car;
        state.car.CARname = state.car.CARnames[static_cast<std::size_t>(car)];
        dataLOAD(state, view);
        view.calls.clear();
        game.writes.clear();
        ASSERT_TRUE(dialogs.messages.empty());
    }

    // Nothing written, nothing shown, nothing said.
    void expectUntouched() {
        EXPECT_TRUE(game.writes.empty());
        EXPECT_TRUE(view.calls.empty());
        EXPECT_TRUE(dialogs.messages.empty());
    }

    testing::FakeGame game;
    testing::ScriptedDialogs dialogs;
    EditorState state{game, dialogs, NumberFormat{}};
    testing::RecordingView view;
    OnePresetFile files;
};

TEST_F(CompareTest, TheFactoryCarInTheGameDiffersFromTheFactoryValuesNowhere) {
    for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT}) {
        SCOPED_TRACE(car);
        loadCar(car);
        const Comparison c = compareWithFactory(state);
        EXPECT_TRUE(c.done()) << c.problem;
        EXPECT_EQ(c.compared, car == kCarXFG ? 21 : 25);
        EXPECT_TRUE(c.rows.empty());
        expectUntouched();
    }
}

TEST_F(CompareTest, RowsNameTheFieldsThatDifferWithBothSidesAsTheEditorShowsThem) {
    struct Case {
        std::int16_t car;
        char separator;
        void (*change)(testing::FakeGame&, std::int16_t);
        Rows rows;
    };
    const std::vector<Case> cases = {
        {kCarXRT, '.', [](testing::FakeGame& g, std::int16_t car) {
             g.putBytes(fieldAddress(car, 3), {12});
             g.putFloat(fieldAddress(car, 4), 1.25f);
             g.putFloat(fieldAddress(car, 17), 0.255f);
         },
         {{3, "Turbo", "Off", "On"}, {4, "Boost", "1.25", "0.85"}, {17, "Rear tire width (mm)", "255", "245"}}},
        {kCarXRG, ',', [](testing::FakeGame& g, std::int16_t car) {
             g.putBytes(fieldAddress(car, 10), {5});
             g.putFloat(fieldAddress(car, 14), 1.25f);
             g.putFloat(fieldAddress(car, 23), 0.2286f);
             g.putFloat(fieldAddress(car, 24), 0.2f);
         },
         {{10, "CarType", "5- GT", "2- Saloon"},
          {14, "EnginePos  (F/R)", "1,25", "1,1714"},
          {23, "Front rim diameter (in)", "18", "16"},
          {24, "Front rim width (m)", "0,2", "0,1778"}}},
        {kCarXFG, '.', [](testing::FakeGame& g, std::int16_t car) {
             g.putFloat(fieldAddress(car, 11), std::numeric_limits<float>::quiet_NaN());
             g.putFloat(fieldAddress(car, 18), 0.45f);
         },
         {{11, "Weight", "NaN", "10.96"}, {18, "Tire profile (%)", "45", "50"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car);
        loadCar(c.car, c.separator);
        c.change(game, c.car);

        const Comparison result = compareWithFactory(state);

        EXPECT_EQ(result.compared, c.car == kCarXFG ? 21 : 25);
        EXPECT_EQ(result.rows, c.rows);
        expectUntouched();
    }
}

// What loading xrtFactoryLines() leaves in the game: the editor shows 4 decimals of the engine position,
// takes tyre sizes back from millimetres and per cent, and makes each rim 15 mm narrower than its tyre.
void putLoadedXrtPreset(testing::FakeGame& game) {
    game.putFloat(fieldAddress(kCarXRT, 14), 1.1714f);
    game.putFloat(fieldAddress(kCarXRT, 17), 0.245f);
    game.putFloat(fieldAddress(kCarXRT, 20), 0.23f);
    game.putFloat(fieldAddress(kCarXRT, 22), 0.45f);
    game.putFloat(fieldAddress(kCarXRT, 24), 0.21f);
}

TEST_F(CompareTest, APresetOfTheFactoryValuesStillChangesWhatTheEditorsRoundTripChanges) {
    loadCar(kCarXRT);
    files.content = presetText(kCarXRT, xrtFactoryLines());

    const Comparison result = compareWithPreset(state, files, FilePath());

    EXPECT_EQ(result.rows, (Rows{{14, "EnginePos  (F/R)", "1.1714", "1.1714"},
                                 {17, "Rear tire width (mm)", "245", "245"},
                                 {20, "Rear rim width (m)", "0.2286", "0.23"},
                                 {22, "Front tire profile (%)", "45", "45"},
                                 {24, "Front rim width (m)", "0.2032", "0.21"}}));
    expectUntouched();
}

TEST_F(CompareTest, APresetIsTakenAsItsLoadWouldTakeIt) {
    struct Case {
        const char* what;
        char separator;
        int line;  // the value line changed, -1 none
        const char* text;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"its own values", '.', -1, "", {}},
        {"another displacement", '.', 2, "2345", {{2, "Displacement", "2000", "2345"}}},
        {"written with the other separator", ',', 4, "1.25", {{4, "Boost", "0,85", "1,25"}}},
        // A rim width follows its tyre's width on the way back: the line itself is never written.
        {"a rim width of its own", '.', 20, "0.3", {}},
        // More digits than the box shows: the load writes what the box shows.
        {"PowerCurve in full", '.', 7, "0.51234", {{7, "PowerCurve", "0.5", "0.5123"}}},
        {"a list position", '.', 12, "3", {{12, "Drivetrain", "RWD", "AWD"}}},
        {"a spelled NaN", '.', 11, "NaN", {{11, "Weight", "14.1", "NaN"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadCar(kCarXRT, c.separator);
        putLoadedXrtPreset(game);
        std::vector<std::string> lines = xrtFactoryLines();
        if (c.line >= 0) lines[static_cast<std::size_t>(c.line)] = c.text;
        files.content = presetText(kCarXRT, lines);

        const Comparison result = compareWithPreset(state, files, FilePath());

        EXPECT_TRUE(result.done()) << result.problem;
        EXPECT_EQ(result.compared, 25);
        EXPECT_EQ(result.rows, c.rows);
        expectUntouched();
    }
}

TEST_F(CompareTest, APresetThatWouldNotLoadSaysWhatItsLoadWouldSay) {
    struct Case {
        const char* what;
        std::optional<std::string> content;
        std::string problem;
        std::string title;
    };
    std::vector<std::string> byte256 = xrtFactoryLines();
    byte256[13] = "256";
    std::vector<std::string> notShown = xrtFactoryLines();
    notShown[10] = "40";  // no such car type
    std::vector<std::string> letters = xrtFactoryLines();
    letters[4] = "fast";
    const std::vector<Case> cases = {
        {"another car", presetText(kCarXRG, xrtFactoryLines()),
         "Could not load this preset. Select the some car, and try again.", "Wrong cartype"},
        {"no file", std::nullopt, "PresetLOAD", "Morvaine"},
        {"cut short", presetText(kCarXRT, {"0", "4"}), "PresetLOAD", "Morvaine"},
        {"a byte of 256", presetText(kCarXRT, byte256), "Error: LFSapi.WriteANY", "Morvaine"},
        {"a list value beyond its items", presetText(kCarXRT, notShown), "Error: DataIN.Format", "Morvaine"},
        {"letters", presetText(kCarXRT, letters), "Error: LFSapi.WriteANY", "Morvaine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadCar(kCarXRT);
        files.content = c.content;

        const Comparison result = compareWithPreset(state, files, FilePath());

        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(result.problemTitle, c.title);
        EXPECT_TRUE(result.rows.empty());
        expectUntouched();
    }
}

TEST_F(CompareTest, AHistoryEntryIsComparedForItsOwnCarOnly) {
    loadCar(kCarXRT);
    putLoadedXrtPreset(game);
    HistoryEntry entry{"2024-05-01 14:03:22", "Apply", "XRT", xrtFactoryLines(), {}};
    entry.values[8] = "1.1";

    Comparison result = compareWithEntry(state, entry);
    EXPECT_EQ(result.rows, (Rows{{8, "Redline", "1", "1.1"}}));

    entry.carCode = "XRG";
    result = compareWithEntry(state, entry);
    EXPECT_EQ(result.problem, "This entry is for the XRG; the XRT is loaded now.");
    EXPECT_TRUE(result.rows.empty());
    expectUntouched();
}

TEST_F(CompareTest, NothingIsComparedWithoutTheGameAndItsCar) {
    struct Case { const char* what; void (*change)(testing::FakeGame&, EditorState&); std::string_view problem; };
    const std::vector<Case> cases = {
        {"the game closed", [](testing::FakeGame& g, EditorState&) { g.windowPresent = false; }, kCompareNoGame},
        {"the game restarted", [](testing::FakeGame& g, EditorState&) { g.started = 2000; }, kCompareNoGame},
        {"another car in the game", [](testing::FakeGame& g, EditorState&) { g.loadCar("XRG"); }, kCompareNoGame},
        {"a car that cannot be edited", [](testing::FakeGame&, EditorState& s) { s.car.CARindex = 8; }, kCompareNoCar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadCar(kCarXRT);
        c.change(game, state);

        EXPECT_EQ(compareWithFactory(state).problem, c.problem);
        EXPECT_EQ(compareWithEntry(state, HistoryEntry{"t", "Apply", "XRT", xrtFactoryLines(), {}}).problem, c.problem);
        files.content = presetText(kCarXRT, xrtFactoryLines());
        EXPECT_EQ(compareWithPreset(state, files, FilePath()).problem, c.problem);
        EXPECT_TRUE(game.writes.empty());
        game.windowPresent = true;
        game.started = 1000;
    }
}

}  // namespace
}  // namespace morvaine
