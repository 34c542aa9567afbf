// Comparing a source with the game: the fields whose stored bytes a load of the source would change, both
// sides as the editor shows them (with more digits where they would read alike), the car-type records
// for the factory values; the game is read, never written, and neither the editor nor its link to the
// game is moved.
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/status_poll.h"
#include "car_transfer_fixture.h"
#include "history/compare.h"
#include "factory/factory_values.h"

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
    // The game runs with the car's factory values and its car-type records', the editor has loaded it.
    void loadCar(std::int16_t car, char separator = '.') {
        putCarTypes(&testing::CarTypeValue::factory);
        testing::loadFactoryCar(game, state, view, car, separator);
        ASSERT_TRUE(dialogs.messages.empty());
    }

    void putCarTypes(float testing::CarTypeValue::*which) {
        for (const testing::CarTypeValue& record : testing::kCarTypeValues) {
            if (record.isByte) game.putBytes(record.address, {static_cast<std::uint8_t>(record.*which)});
            else game.putFloat(record.address, record.*which);
        }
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
        EXPECT_EQ(c.compared, car == kCarXFG ? 21 + 9 : 25 + 9);  // the fields and the car-type records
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

        EXPECT_EQ(result.compared, c.car == kCarXFG ? 21 + 9 : 25 + 9);
        EXPECT_EQ(result.rows, c.rows);
        expectUntouched();
    }
}

// Default Selected Car writes the nine car-type records as well: each one that differs is a row after the
// fields, named by its record and offset, and after the load nothing is left to list.
TEST_F(CompareTest, TheFactoryValuesListTheCarTypeRecordsTheirLoadWrites) {
    loadCar(kCarXRG);
    putCarTypes(&testing::CarTypeValue::applied);  // as an Apply leaves them
    game.putBytes(fieldAddress(kCarXRG, 13), {6});

    const Comparison before = compareWithFactory(state);

    EXPECT_EQ(before.compared, 34);
    EXPECT_EQ(before.rows, (Rows{{13, "MaxGears", "6", "7"},
                                 {-1, "Car type record 2, offset 0x0F", "8", "7"},
                                 {-1, "Car type record 2, offset 0x13", "12", "4"},
                                 {-1, "Car type record 2, offset 0x18", "12000", "2000"},
                                 {-1, "Car type record 3, offset 0x13", "12", "4"},
                                 {-1, "Car type record 3, offset 0x18", "12000", "2000"},
                                 {-1, "Car type record 4, offset 0x14", "1000", "2000"},
                                 {-1, "Car type record 4, offset 0x18", "12000", "3000"},
                                 {-1, "Car type record 5, offset 0x18", "12000", "8000"}}));
    expectUntouched();

    // Every place whose bytes the load changes is one of the rows, and the load leaves none.
    const auto memoryBefore = game.memory;
    DefCar_btn_Click(state, view);
    std::set<std::uint32_t> changed;
    for (const testing::FakeGame::Write& write : game.writes)
        for (std::size_t k = 0; k < write.bytes.size(); ++k) {
            const auto at = memoryBefore.find(write.address + static_cast<std::uint32_t>(k));
            if ((at == memoryBefore.end() ? 0 : at->second) != write.bytes[k]) changed.insert(write.address);
        }
    EXPECT_EQ(changed.size(), before.rows.size());
    EXPECT_TRUE(compareWithFactory(state).rows.empty());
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

    // The factory car holds more digits than three boxes show (1.1714288, 0.24499999 m, 0.45000002): where
    // both sides would read alike, they show as many digits as tell them apart, in the box's unit.
    EXPECT_EQ(result.rows, (Rows{{14, "EnginePos  (F/R)", "1.1714288", "1.1714"},
                                 {17, "Rear tire width (mm)", "244.99999", "245"},
                                 {20, "Rear rim width (m)", "0.2286", "0.23"},
                                 {22, "Front tire profile (%)", "45.000002", "45"},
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

// Values whose boxes would read alike are shown with the digits that differ, in the box's unit and with the
// user's separator; two NaNs by their bits.
TEST_F(CompareTest, SidesThatWouldReadAlikeShowTheDigitsThatDiffer) {
    struct Case {
        const char* what;
        char separator;
        int field;
        float game;       // what the game holds
        const char* line; // the entry's value
        ComparisonRow row;
    };
    const std::vector<Case> cases = {
        {"General Power after an Apply of Boost alone", '.', 5, 1.23456f, "1.2346",
         {5, "General Power", "1.23456", "1.2346"}},
        {"with a comma", ',', 5, 1.23456f, "1,2346", {5, "General Power", "1,23456", "1,2346"}},
        // 0.20321 m is a diameter of 16.000787 inches; the box shows 2 decimals.
        {"a rim diameter of 16 inches and a little", '.', 19, 0.20321f, "0.2032",
         {19, "Rear rim diameter (in)", "16.000787", "16"}},
        // The float just above 0.225 (bits 3E666667) is 225.00000894 mm; the box shows 7 digits.
        {"a tyre width", '.', 21, std::bit_cast<float>(0x3E666667u), "0.225",
         {21, "Front tire width (mm)", "225.00001", "225"}},
        {"a weight with an eighth digit", '.', 11, 1000.0001f, "1000", {11, "Weight", "1000.0001", "1000"}},
        {"two NaNs", '.', 11, std::bit_cast<float>(0xFFC00000u), "bits 7FC00001",
         {11, "Weight", "NaN (FFC00000)", "NaN (7FC00001)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadCar(kCarXRT, c.separator);
        putLoadedXrtPreset(game);
        game.putFloat(fieldAddress(kCarXRT, c.field), c.game);
        HistoryEntry entry{"t", "Apply", "XRT", xrtFactoryLines(c.separator), {}};
        entry.values[static_cast<std::size_t>(c.field)] = c.line;

        const Comparison result = compareWithEntry(state, entry);

        EXPECT_EQ(result.rows, Rows{c.row});
        expectUntouched();
    }
}

// A game restarted at any read of a comparison (after the check that it is the linked game) is no game to
// compare with, and the editor's link still names the window and the process it loaded from.
class RestartingGame final : public testing::FakeGame {
public:
    int readsSeen = 0;
    int restartAt = 0;  // the read at which the game restarts; 0 never
    std::optional<ProcessId> newPid;
    bool readMemory(ProcessHandle process, std::uint32_t address, void* buffer, std::size_t count) override {
        if (++readsSeen == restartAt) {
            started = 2000;
            if (newPid) pid = *newPid;
        }
        return FakeGame::readMemory(process, address, buffer, count);
    }
};

TEST_F(CompareTest, AGameRestartedDuringTheReadsIsNotFollowed) {
    struct Case {
        const char* what;
        std::optional<ProcessId> newPid;
        Comparison (*compare)(EditorState&, OnePresetFile&);
    };
    auto factory = [](EditorState& s, OnePresetFile&) { return compareWithFactory(s); };
    auto preset = [](EditorState& s, OnePresetFile& f) { return compareWithPreset(s, f, FilePath()); };
    auto entry = [](EditorState& s, OnePresetFile&) {
        return compareWithEntry(s, HistoryEntry{"t", "Apply", "XRT", xrtFactoryLines(), {}});
    };
    const std::vector<Case> cases = {
        {"factory", std::nullopt, factory},          {"factory, another id", 5151, factory},
        {"a preset", std::nullopt, preset},          {"an entry", std::nullopt, entry},
        {"an entry, another id", 5151, entry},
    };
    files.content = presetText(kCarXRT, xrtFactoryLines());
    for (const Case& c : cases) {
        // The reads of an undisturbed comparison, then a restart at each of them in turn.
        int reads = 0;
        for (int restartAt = 0; restartAt == 0 || restartAt <= reads; ++restartAt) {
            SCOPED_TRACE(std::string(c.what) + ", restart at read " + std::to_string(restartAt));
            RestartingGame restarting;
            testing::putFactoryCar(restarting, kCarXRT);
            restarting.loadCar("XRT");
            testing::ScriptedDialogs said;
            EditorState s{restarting, said, NumberFormat{}};
            TABLESinit(s);
            s.car.CARindex = kCarXRT;
            dataLOAD(s, view);
            const GameLink linked = s.link;
            const int before = restarting.readsSeen;
            restarting.newPid = c.newPid;
            if (restartAt > 0) restarting.restartAt = before + restartAt;

            const Comparison result = c.compare(s, files);

            if (restartAt == 0) {
                ASSERT_TRUE(result.done()) << result.problem;
                reads = restarting.readsSeen - before;
                ASSERT_GE(reads, 2);  // the car code and the car's fields at least
                continue;
            }
            EXPECT_EQ(result.problem, kCompareNoGame);
            EXPECT_TRUE(result.rows.empty());
            EXPECT_EQ(s.link.LFShwnd, linked.LFShwnd);
            EXPECT_EQ(s.link.LFSpid, linked.LFSpid);
            EXPECT_EQ(s.link.LFSstart, linked.LFSstart);
            EXPECT_TRUE(restarting.writes.empty());
            EXPECT_EQ(restarting.openHandles, 0);
            EXPECT_TRUE(said.messages.empty());
        }
    }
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
