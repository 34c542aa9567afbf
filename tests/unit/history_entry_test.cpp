// What every write command leaves in the history: one entry per car whose stored bytes it changed, read back
// from the game it wrote into without moving the link, with the changes against what the game held before,
// named after the command.
#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "app/status_poll.h"
#include "car_transfer_fixture.h"
#include "cardata/history_entry.h"
#include "cardata/undo.h"
#include "factory/factory_values.h"
#include "presets/preset_file.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::CarTransferTest;
using testing::factoryLike;
using testing::putCar;
using Changes = std::vector<FieldChange>;
using Texts = std::vector<std::string>;

class KeptEntries final : public HistoryRecorder {
public:
    std::vector<HistoryEntry> entries;
    void record(HistoryEntry entry) override { entries.push_back(std::move(entry)); }
};

// One preset file in memory, as the dialog hands out "race.mrv".
class OnePresetFile final : public PresetFiles {
public:
    std::string content;
    std::optional<std::string> readFile(const FilePath&) override { return content; }
    bool writeFile(const FilePath&, const std::string& text) override {
        content = text;
        return true;
    }
};

// The XRG values of factoryLike() as a preset stores them.
const Texts kXrgTexts = {"0",    "4",    "1998",   "12",   "0",     "0.86",  "0.55", "0.3",    "7000",
                         "0.2",  "2",    "942",    "1",    "7",     "1.171429", "0.458", "4", "0.205",
                         "0.55", "0.1905", "0.19", "0.195", "0.55", "0.1905", "0.18"};

class HistoryEntryTest : public CarTransferTest {
protected:
    // The game with all three cars, the XRG loaded and shown, and a history that keeps what it is given.
    void SetUp() override {
        for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT}) putCar(game, car, factoryLike(car));
        loadFromGame(kCarXRG, factoryLike(kCarXRG));
        GetLFSstatus(state, view, view);
        state.history = &history;
        dialogs.messages.clear();
    }

    void applyEdits() {
        view.fieldTexts[testing::kWeight] = "1000";
        view.tyres[3] = "225";
        view.lists[1] = 11;
        Apply_btn_Click(state, view);
        ASSERT_TRUE(dialogs.messages.empty());
    }

    KeptEntries history;
};

TEST_F(HistoryEntryTest, AnApplyLeavesTheCarsValuesAndWhatItChangedInDisplayForm) {
    applyEdits();

    ASSERT_EQ(history.entries.size(), 1u);
    const HistoryEntry& entry = history.entries[0];
    EXPECT_EQ(entry.command, "Apply");
    EXPECT_EQ(entry.carCode, "XRG");
    Texts expected = kXrgTexts;
    expected[1] = "12";
    expected[11] = "1000";
    expected[14] = "1.1714";  // the box showed 4 decimals, and that is what went back
    expected[17] = "0.225";
    expected[20] = "0.21";    // the rim is 15 mm narrower than its tyre
    EXPECT_EQ(entry.values, expected);
    // The game held 1.1714288 for the engine position, of which the box shows 1.1714: both sides would
    // read alike, so the change shows the digits that differ.
    EXPECT_EQ(entry.changes, (Changes{{1, "4", "12"},
                                      {11, "942", "1000"},
                                      {14, "1.1714288", "1.1714"},
                                      {17, "205", "225"},
                                      {20, "0.19", "0.21"}}));
    EXPECT_EQ(changesText(entry),
              "Cylinders 4 \u2192 12, Weight 942 \u2192 1000, EnginePos  (F/R) 1.1714288 \u2192 1.1714, "
              "Rear tire width (mm) 205 \u2192 225, Rear rim width (m) 0.19 \u2192 0.21");
}

TEST_F(HistoryEntryTest, EveryWriteCommandLeavesOneEntryPerCarItWroteUnderItsName) {
    struct Case {
        const char* command;
        void (*run)(EditorState&, EditorView&, PresetFiles&);
        std::vector<std::string> cars;
    };
    const std::vector<Case> cases = {
        {"Apply", [](EditorState& s, EditorView& v, PresetFiles&) { Apply_btn_Click(s, v); }, {"XRG"}},
        {"Default Selected Car", [](EditorState& s, EditorView& v, PresetFiles&) { DefCar_btn_Click(s, v); }, {"XRG"}},
        {"Default All Cars", [](EditorState& s, EditorView& v, PresetFiles&) { DefAll_btn_Click(s, v); },
         {"XFG", "XRG", "XRT"}},
        {"Save race.mrv", [](EditorState& s, EditorView& v, PresetFiles& f) { PresetSAVE(s, v, f, FilePath()); },
         {"XRG"}},
        {"Load race.mrv", [](EditorState& s, EditorView& v, PresetFiles& f) { PresetLOAD(s, v, f, FilePath()); },
         {"XRG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        OnePresetFile files;
        files.content = "Morvaine, LFS S2 0.5Q\r\nXR GT\r\n2\r\n\r\n";
        for (const std::string& v : kXrgTexts) files.content += (v == "942" ? std::string("950") : v) + "\r\n";
        dialogs.fileAnswers.push_back(withSuffix(FilePath(), "Presets/race.mrv"));
        // Every command changes the XRG's weight: Apply and Save write the box's 960, Load the preset's
        // 950, the defaults the factory 942.
        game.putFloat(testing::fieldAddress(kCarXRG, 11), 955.0f);
        view.fieldTexts[testing::kWeight] = "960";
        history.entries.clear();

        c.run(state, view, files);

        ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
        std::vector<std::string> cars;
        for (const HistoryEntry& entry : history.entries) {
            EXPECT_EQ(entry.command, c.command);
            EXPECT_EQ(entry.values.size(), entry.carCode == "XFG" ? 21u : 25u);
            cars.push_back(entry.carCode);
        }
        EXPECT_EQ(cars, c.cars);
        dialogs.fileAnswers.clear();
    }
}

TEST_F(HistoryEntryTest, UndoAndRedoAreEntriesOfTheirOwn) {
    applyEdits();
    undoLastWrite(state, view);
    undoLastWrite(state, view);

    ASSERT_EQ(history.entries.size(), 3u);
    EXPECT_EQ(history.entries[1].command, "Undo");
    EXPECT_EQ(history.entries[1].values, kXrgTexts);
    EXPECT_EQ(history.entries[1].changes[0], (FieldChange{1, "12", "4"}));
    EXPECT_EQ(history.entries[2].command, "Redo");
    EXPECT_EQ(history.entries[2].values, history.entries[0].values);
    // The caption still names the command that was undone.
    EXPECT_EQ(undoCaption(state), "Ctrl+Z undoes Apply");
}

TEST_F(HistoryEntryTest, NothingIsRecordedWhenNothingWasWrittenOrTheGameWentAway) {
    struct Case { const char* what; void (*before)(testing::FakeGame&, testing::RecordingView&); };
    const std::vector<Case> cases = {
        {"a box that cannot be taken", [](testing::FakeGame&, testing::RecordingView& v) { v.tyres[0] = ""; }},
        {"the game closed", [](testing::FakeGame& g, testing::RecordingView&) { g.windowPresent = false; }},
        {"the game restarted", [](testing::FakeGame& g, testing::RecordingView&) { g.pid = 5151; }},
        {"the game restarted half-way",
         [](testing::FakeGame& g, testing::RecordingView&) {
             g.onWrite = [&g, writes = 0]() mutable {
                 if (++writes == 12) g.started = 2000;  // after the car-type records and a few fields
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before(game, view);

        Apply_btn_Click(state, view);

        EXPECT_TRUE(history.entries.empty());
        game.onWrite = nullptr;
        game.windowPresent = true;
        game.pid = 4242;
        game.started = 1000;
        view.tyres[0] = "195";
        loadFromGame(kCarXRG, factoryLike(kCarXRG));
        GetLFSstatus(state, view, view);
    }
}

// A car whose fields a command wrote with the bytes they held gets no entry; the others keep theirs.
TEST_F(HistoryEntryTest, ACarWhoseStoredBytesDidNotChangeGetsNoEntry) {
    const std::uint32_t xrgWeight = testing::fieldAddress(kCarXRG, 11);
    const std::uint32_t xrtWeight = testing::fieldAddress(kCarXRT, 11);
    const std::uint32_t xfgTurbo = testing::fieldAddress(kCarXFG, 3);
    const std::vector<std::uint8_t> xrgWeightNow = testing::floatBytes(942.0f);  // factoryLike's weight
    struct Case {
        const char* what;
        std::vector<JournalPlace> places;  // what the game held before each place was written
        std::vector<std::string> cars;
    };
    const std::vector<Case> cases = {
        {"one field, written with its own bytes", {{static_cast<std::int32_t>(xrgWeight), xrgWeightNow}}, {}},
        {"a field of each car, none changed",
         {{static_cast<std::int32_t>(xrgWeight), xrgWeightNow},
          {static_cast<std::int32_t>(xrtWeight), xrgWeightNow},
          {static_cast<std::int32_t>(xfgTurbo), {12}}},
         {}},
        {"the XRT changed, the XRG not",
         {{static_cast<std::int32_t>(xrgWeight), xrgWeightNow},
          {static_cast<std::int32_t>(xrtWeight), testing::floatBytes(1000.0f)}},
         {"XRT"}},
        {"only a car-type record changed", {{0x5680DF, {7}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteJournal journal{state.link.LFSpid, state.link.LFSstart, c.places, true};

        std::vector<std::string> cars;
        for (const HistoryEntry& entry : entriesAfterWrite(state, journal, "Apply")) {
            EXPECT_FALSE(entry.changes.empty());
            cars.push_back(entry.carCode);
        }

        EXPECT_EQ(cars, c.cars);
    }
    // And through a command: an Apply of what the game already holds records nothing.
    applyEdits();
    history.entries.clear();
    Apply_btn_Click(state, view);
    EXPECT_TRUE(history.entries.empty());
}

// "General Power 1.2346 -> 1.2346" after an Apply of Boost alone: the box showed 4 decimals of the stored
// 1.23456, and the Apply wrote what it showed.
TEST_F(HistoryEntryTest, AChangeTheBoxesWouldShowAlikeShowsTheDigitsThatDiffer) {
    game.putFloat(testing::fieldAddress(kCarXRG, 5), 1.23456f);
    loadFromGame(kCarXRG, [] {
        testing::Raw raw = factoryLike(kCarXRG);
        raw[5] = 1.23456f;
        return raw;
    }());
    view.fieldTexts[testing::kBoost] = "1.75";

    Apply_btn_Click(state, view);

    ASSERT_EQ(history.entries.size(), 1u);
    const Changes& changes = history.entries[0].changes;
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[0], (FieldChange{4, "0", "1.75"}));
    EXPECT_EQ(changes[1], (FieldChange{5, "1.23456", "1.2346"}));
}

// A NaN the game holds is kept by its bits: a preset's "NaN" would go back as another NaN.
TEST_F(HistoryEntryTest, ANotANumberIsKeptByItsBits) {
    struct Case { std::uint32_t bits; const char* text; };
    const std::vector<Case> cases = {
        {0xFFC00000u, "bits FFC00000"},  // the quiet NaN with the sign set
        {0x7FC00000u, "bits 7FC00000"},
        {0x7F800001u, "bits 7F800001"},  // a signalling one
        {0x7F800000u, "Inf"},            // infinities have one pattern each and keep their spelling
        {0xFF800000u, "-Inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::uint32_t weight = testing::fieldAddress(kCarXRG, 11);
        loadFromGame(kCarXRG, [&] {
            testing::Raw raw = factoryLike(kCarXRG);
            raw[11] = std::bit_cast<float>(c.bits);
            return raw;
        }());
        GetLFSstatus(state, view, view);
        view.fieldTexts[testing::kBoost] = "1.75";
        history.entries.clear();

        Apply_btn_Click(state, view);

        ASSERT_EQ(history.entries.size(), 1u);
        EXPECT_EQ(history.entries[0].values[11], c.text);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(game.floatAt(weight)), c.bits);  // the Apply left it as it was
    }
}

// The read-back after a write happens in the process that was written, and a game restarted at any of its
// reads gives no entry: the link still names the process the editor loaded from.
TEST_F(HistoryEntryTest, AGameRestartedDuringTheReadBackIsNotFollowed) {
    class RestartingGame final : public testing::FakeGame {
    public:
        int readsSeen = 0;
        int restartAt = 0;
        bool readMemory(ProcessHandle process, std::uint32_t address, void* buffer, std::size_t count) override {
            if (++readsSeen == restartAt) started = 2000;
            return FakeGame::readMemory(process, address, buffer, count);
        }
    };
    // A restart at each read that an undisturbed read-back makes.
    int reads = 1;
    for (int restartAt = 1; restartAt <= reads; ++restartAt) {
        SCOPED_TRACE(restartAt);
        RestartingGame restarting;
        putCar(restarting, kCarXRG, factoryLike(kCarXRG));
        restarting.loadCar("XRG");
        testing::ScriptedDialogs said;
        EditorState s{restarting, said, NumberFormat{}};
        TABLESinit(s);
        s.car.CARindex = kCarXRG;
        dataLOAD(s, view);
        const GameLink linked = s.link;
        const std::uint32_t weight = testing::fieldAddress(kCarXRG, 11);
        restarting.putFloat(weight, 1000.0f);  // the command's write
        const WriteJournal journal{linked.LFSpid, linked.LFSstart,
                                   {{static_cast<std::int32_t>(weight), testing::floatBytes(942.0f)}}, true};
        const int before = restarting.readsSeen;
        ASSERT_EQ(entriesAfterWrite(s, journal, "Apply").size(), 1u);  // undisturbed: one entry
        reads = restarting.readsSeen - before;
        restarting.restartAt = restarting.readsSeen + restartAt;

        EXPECT_TRUE(entriesAfterWrite(s, journal, "Apply").empty());

        EXPECT_EQ(s.link.LFShwnd, linked.LFShwnd);
        EXPECT_EQ(s.link.LFSpid, linked.LFSpid);
        EXPECT_EQ(s.link.LFSstart, linked.LFSstart);
        EXPECT_EQ(restarting.openHandles, 0);
    }
}

}  // namespace
}  // namespace morvaine
