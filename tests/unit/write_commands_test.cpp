// What every command that writes into the game shares: one that changed no byte leaves no history entry and
// keeps Ctrl+Z's record as it was (so a repeated load cannot cost the way back), and a game restarted in the
// middle of one gets nothing more of it.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/status_poll.h"
#include "car_transfer_fixture.h"
#include "cardata/history_entry.h"
#include "cardata/undo.h"
#include "factory/factory_values.h"
#include "history/history.h"
#include "presets/preset_file.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::CarTransferTest;
using testing::factoryLike;
using testing::putCar;

class KeptEntries final : public HistoryRecorder {
public:
    std::vector<HistoryEntry> entries;
    void record(HistoryEntry entry) override { entries.push_back(std::move(entry)); }
};

class OnePresetFile final : public PresetFiles {
public:
    std::string content;
    std::optional<std::string> readFile(const FilePath&) override { return content; }
    bool writeFile(const FilePath&, const std::string& text) override {
        content = text;
        return true;
    }
};

// The XR GT of factoryLike() with Weight 1100 instead of 942, as a preset file holds it.
const std::string kHeavierXrg =
    "Morvaine, LFS S2 0.5Q\r\nXR GT\r\n2\r\n\r\n"
    "0\r\n4\r\n1998\r\n12\r\n0\r\n0.86\r\n0.55\r\n0.3\r\n7000\r\n0.2\r\n2\r\n1100\r\n1\r\n7\r\n1.171429\r\n"
    "0.458\r\n4\r\n0.205\r\n0.55\r\n0.1905\r\n0.19\r\n0.195\r\n0.55\r\n0.1905\r\n0.18\r\n";

constexpr std::string_view kPresetName = "race.mrv";

class WriteCommandsTest : public CarTransferTest {
protected:
    void SetUp() override {
        for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT}) putCar(game, car, factoryLike(car));
        for (const testing::CarTypeValue& t : testing::kCarTypeValues) game.putBytes(t.address, {0x5A, 0x5A, 0x5A, 0x5A});
        loadFromGame(kCarXRG, factoryLike(kCarXRG));
        GetLFSstatus(state, view, view);
        state.history = &kept;
        kept.entries.clear();
        preset.content = kHeavierXrg;
        game.writes.clear();
        dialogs.messages.clear();
    }

    void loadPreset() { loadPresetFile(state, view, preset, FilePath(kPresetName.begin(), kPresetName.end())); }

    KeptEntries kept;
    OnePresetFile preset;
};

// Each command changes the game once; the same command again writes the same bytes, which changes nothing:
// no second entry, and Ctrl+Z still goes back to the game before the first.
TEST_F(WriteCommandsTest, ACommandThatChangesNoByteLeavesNoEntryAndKeepsTheWayBack) {
    struct Case {
        const char* what;
        std::function<void()> command;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"Apply", [this] { Apply_btn_Click(state, view); }, "Ctrl+Z undoes Apply"},
        {"a preset load", [this] { loadPreset(); }, "Ctrl+Z undoes Load"},
        {"Default Selected Car", [this] { DefCar_btn_Click(state, view); },
         "Ctrl+Z undoes Default Selected Car"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        state.undo.reset();
        view.fieldTexts[testing::kWeight] = "1100";  // what Apply takes; the preset holds the same
        const auto before = game.memory;

        c.command();
        ASSERT_TRUE(dialogs.messages.empty());
        ASSERT_NE(game.memory, before);
        ASSERT_EQ(kept.entries.size(), 1u);
        const auto after = game.memory;

        game.writes.clear();
        c.command();

        EXPECT_FALSE(game.writes.empty()) << "the command still writes every field";
        EXPECT_EQ(game.memory, after);
        EXPECT_EQ(kept.entries.size(), 1u) << "an entry for a command that changed nothing";
        EXPECT_EQ(undoCaption(state), c.caption);
        EXPECT_TRUE(undoLastWrite(state, view));
        EXPECT_EQ(game.memory, before) << "Ctrl+Z no longer goes back to the game before the first command";
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// A game restarted (under the same id) right after a command's first write into it is another process: not
// one more byte of the command reaches it, and the user hears once that the game refused the writes. The
// same when the game closes its window then, while its process still runs and would take the writes.
TEST_F(WriteCommandsTest, AGameRestartedInTheMiddleOfACommandGetsNothingMore) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> command;
    };
    const auto applyEdits = [this] {
        view.fieldTexts[testing::kWeight] = "1100";
        view.tyres[3] = "225";
        Apply_btn_Click(state, view);
    };
    const auto nothing = [] {};
    const std::vector<Case> cases = {
        {"Apply", nothing, applyEdits},
        {"Default Selected Car", nothing, [this] { DefCar_btn_Click(state, view); }},
        {"Default All Cars", nothing, [this] { DefAll_btn_Click(state, view); }},
        {"a preset load", nothing, [this] { loadPreset(); }},
        {"Ctrl+Z", applyEdits, [this] { undoLastWrite(state, view); }},
        {"a restore from the history", applyEdits,
         [this] {
             HistoryEntry entry = kept.entries.front();
             entry.values[11] = "1300";
             restoreEntry(state, view, entry);
         }},
    };
    const std::pair<const char*, std::function<void()>> faults[] = {
        {"restarted", [this] { game.started = 2000; }},
        {"its window closed", [this] { game.windowPresent = false; }},
    };
    for (const auto& [fault, happen] : faults) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", then the game " + fault);
            SetUp();
            c.prepare();
            ASSERT_TRUE(dialogs.messages.empty());
            game.writes.clear();
            int writes = 0;
            game.onWrite = [&] {
                if (++writes == 1) happen();
            };

            c.command();
            game.onWrite = nullptr;

            EXPECT_EQ(game.writes.size(), 1u) << "writes went on into the game";
            EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"});
            EXPECT_EQ(game.openHandles, 0);
            game.started = 1000;
            game.windowPresent = true;
        }
    }
}

// A game whose memory takes none of the writes (the write calls fail) took nothing: the user hears that
// once, as a refusal, never as success, and the editor shows what the game still holds.
TEST_F(WriteCommandsTest, WritesTheGameDidNotTakeAreToldAsRefused) {
    view.fieldTexts[testing::kWeight] = "1100";
    view.applyEnabled = true;
    game.writeFails = true;
    Apply_btn_Click(state, view);
    game.writeFails = false;
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"});
    EXPECT_EQ(game.floatAt(testing::fieldAddress(kCarXRG, testing::kWeight)), 942.0f);
    EXPECT_EQ(view.fieldTexts[testing::kWeight], "942");
    EXPECT_EQ(game.openHandles, 0);
}

// A command opens the game once, for reading and writing, and writes through that handle only when the
// process it reaches is the one the editor loaded from -- asked of the handle itself, so that a game
// restarted under the same id between the check and the open gets nothing.
TEST_F(WriteCommandsTest, ACommandOpensTheGameOnceAndWritesOnlyTheProcessItChecked) {
    view.fieldTexts[testing::kWeight] = "1100";
    game.openAccess.clear();
    Apply_btn_Click(state, view);
    ASSERT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(std::count(game.openAccess.begin(), game.openAccess.end(), ProcessAccess::ReadWrite), 1);
    EXPECT_EQ(std::count(game.openAccess.begin(), game.openAccess.end(), ProcessAccess::Write), 0);
    EXPECT_EQ(game.openHandles, 0);

    SetUp();
    view.fieldTexts[testing::kWeight] = "1200";
    bool restarted = false;
    game.afterStartQuery = [&] {
        if (!std::exchange(restarted, true)) game.started = 2000;  // right after the check has been answered
    };
    Apply_btn_Click(state, view);
    game.afterStartQuery = nullptr;

    EXPECT_TRUE(restarted);
    EXPECT_TRUE(game.writes.empty()) << "a process restarted under the same id was written";
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"});
    EXPECT_EQ(game.openHandles, 0);
}

}  // namespace
}  // namespace morvaine
