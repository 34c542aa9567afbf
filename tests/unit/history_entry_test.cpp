// What every write command leaves in the history: one entry per car it wrote, read back from the game,
// with the changes against what the game held before, named after the command.
#include <optional>
#include <string>
#include <vector>

#include "app/status_poll.h"
#include "car_transfer_fixture.h"
#include "cardata/history_entry.h"
#include "cardata/undo.h"
#include "presets/factory_values.h"
#include "presets/preset_file.h"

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
        view.fieldTexts[11] = "1000";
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
    EXPECT_EQ(entry.changes, (Changes{{1, "4", "12"},
                                      {11, "942", "1000"},
                                      {14, "1.1714", "1.1714"},
                                      {17, "205", "225"},
                                      {20, "0.19", "0.21"}}));
    EXPECT_EQ(changesText(entry),
              "Cylinders 4 \u2192 12, Weight 942 \u2192 1000, EnginePos  (F/R) 1.1714 \u2192 1.1714, "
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
        view.fieldTexts[11] = "960";  // every command writes something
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

}  // namespace
}  // namespace morvaine
