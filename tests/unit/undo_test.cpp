// Ctrl+Z: every place a command wrote goes back byte for byte, only into the process and car it was read
// from; an undo is undone again by the next Ctrl+Z.
#include <map>
#include <string>
#include <vector>

#include "car_transfer_fixture.h"
#include "cardata/car_types.h"
#include "app/status_poll.h"
#include "cardata/undo.h"
#include "factory/factory_values.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::CarTransferTest;
using testing::factoryLike;
using testing::fieldAddress;
using testing::putCar;

class UndoTest : public CarTransferTest {
protected:
    // The game with all three cars and its car-type records, the XRG loaded and shown.
    void SetUp() override {
        for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT}) putCar(game, car, factoryLike(car));
        for (const testing::CarTypeValue& t : testing::kCarTypeValues) game.putBytes(t.address, {0x5A, 0x5A, 0x5A, 0x5A});
        state.car.CARindex = kCarXRG;
        loadFromGame(kCarXRG, factoryLike(kCarXRG));
        pollIdentity();
        game.writes.clear();
        dialogs.messages.clear();
    }

    // What the poll finds out about the game and its car, the title's caption follows.
    void pollIdentity() { GetLFSstatus(state, view, view); }

    std::uint32_t at(int field) const { return static_cast<std::uint32_t>(fieldAddress(kCarXRG, field)); }

    void applyEdits() {
        view.fieldTexts[testing::kWeight] = "1000";
        view.tyres[3] = "225";
        view.lists[1] = 11;
        Apply_btn_Click(state, view);
        ASSERT_TRUE(dialogs.messages.empty());
    }
};

TEST_F(UndoTest, PutsBackEveryPlaceAnApplyWroteAndRedoesItAgain) {
    EXPECT_EQ(undoCaption(state), "");
    const auto before = game.memory;
    applyEdits();
    const auto applied = game.memory;
    ASSERT_NE(applied, before);
    EXPECT_EQ(undoCaption(state), "Ctrl+Z undoes Apply");

    EXPECT_TRUE(undoLastWrite(state, view));

    EXPECT_EQ(game.memory, before);  // the car-type records included
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(view.fieldTexts[testing::kWeight], "942");  // the editor shows the game again
    EXPECT_EQ(view.tyres[3], "205");
    EXPECT_FALSE(view.applyEnabled);
    EXPECT_EQ(undoCaption(state), "Ctrl+Z redoes Apply");
    EXPECT_EQ(game.openHandles, 0);

    EXPECT_TRUE(undoLastWrite(state, view));

    EXPECT_EQ(game.memory, applied);
    EXPECT_EQ(view.fieldTexts[testing::kWeight], "1000");
    EXPECT_EQ(undoCaption(state), "Ctrl+Z undoes Apply");
}

// An Apply's journal takes what the game held from two reads made when the command opens the game -- one
// of the XR GT's fields (CarType at 0x551BA4 is the lowest, the SpokeNum byte at 0x5525BC the highest),
// one of the car-type records (0x5680DF to the float at 0x5681A8) -- and reads nothing between its writes;
// what it took back is still what Ctrl+Z puts back.
TEST_F(UndoTest, TheJournalIsReadInOneReadOfTheFieldsAndOneOfTheCarTypeRecords) {
    const auto before = game.memory;
    std::vector<std::size_t> readsAtWrites;
    game.onWrite = [&] { readsAtWrites.push_back(game.readRanges.size()); };
    game.readRanges.clear();
    applyEdits();
    game.onWrite = nullptr;
    ASSERT_GE(readsAtWrites.size(), 2u);
    EXPECT_EQ(readsAtWrites.front(), readsAtWrites.back()) << "a read between the writes";
    ASSERT_GE(readsAtWrites.front(), 2u);
    const std::size_t first = readsAtWrites.front();
    EXPECT_EQ(game.readRanges[first - 2], (std::pair<std::uint32_t, std::size_t>{0x551BA4, 0x5525BD - 0x551BA4}));
    EXPECT_EQ(game.readRanges[first - 1], (std::pair<std::uint32_t, std::size_t>{0x5680DF, 0x5681AC - 0x5680DF}));

    EXPECT_TRUE(undoLastWrite(state, view));
    EXPECT_EQ(game.memory, before);
}

// The places go back last written first, so that where two overlap the older bytes are the ones left.
TEST_F(UndoTest, PutsThePlacesBackInTheReverseOrderOfTheirFirstWrites) {
    applyEdits();
    std::vector<std::uint32_t> applied;
    for (const auto& w : game.writes) applied.push_back(w.address);
    game.writes.clear();

    undoLastWrite(state, view);

    std::vector<std::uint32_t> undone;
    for (const auto& w : game.writes) undone.push_back(w.address);
    EXPECT_EQ(undone, std::vector<std::uint32_t>(applied.rbegin(), applied.rend()));
}

TEST_F(UndoTest, EveryWritingCommandCanBeUndone) {
    struct Case { const char* caption; void (*command)(EditorState&, EditorView&); };
    const std::vector<Case> cases = {
        {"Ctrl+Z undoes Default Selected Car", DefCar_btn_Click},
        {"Ctrl+Z undoes Default All Cars", DefAll_btn_Click},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const auto before = game.memory;
        c.command(state, view);
        ASSERT_NE(game.memory, before);
        EXPECT_EQ(undoCaption(state), c.caption);

        undoLastWrite(state, view);

        EXPECT_EQ(game.memory, before);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST_F(UndoTest, WritesNothingWhenTheCarOrTheGameHasChangedAndSaysWhy) {
    applyEdits();
    const auto applied = game.memory;

    struct Case { const char* what; void (*change)(testing::FakeGame&); std::string_view message; };
    const std::vector<Case> cases = {
        {"another car loaded", [](testing::FakeGame& g) { g.loadCar("XRT"); }, kUndoCarChanged},
        {"no car loaded", [](testing::FakeGame& g) { g.loadCar(""); }, kUndoCarChanged},
        {"the game closed", [](testing::FakeGame& g) { g.windowPresent = false; }, kUndoGameChanged},
        {"the game restarted", [](testing::FakeGame& g) { g.pid = 5151; }, kUndoGameChanged},
        {"the game restarted under the same id", [](testing::FakeGame& g) { g.started = 2000; }, kUndoGameChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(game);
        game.writes.clear();
        dialogs.messages.clear();

        pollIdentity();
        EXPECT_EQ(undoCaption(state), "");

        undoLastWrite(state, view);

        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{std::string(c.message)});
        EXPECT_TRUE(game.writes.empty());
        game.loadCar("XRG");
        game.windowPresent = true;
        game.pid = 4242;
        game.started = 1000;
    }
    // Back to the car and process it came from, the undo is there still.
    pollIdentity();
    EXPECT_EQ(undoCaption(state), "Ctrl+Z undoes Apply");
    dialogs.messages.clear();
    undoLastWrite(state, view);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_NE(game.memory, applied);
}

TEST_F(UndoTest, ACommandThatWroteNothingKeepsTheUndoBeforeIt) {
    applyEdits();
    view.tyres[0] = "";  // an Apply that cannot take a box writes nothing
    Apply_btn_Click(state, view);
    ASSERT_EQ(dialogs.texts(), std::vector<std::string>{"Error: DataOUT.Format"});
    dialogs.messages.clear();
    view.tyres[0] = "195";

    undoLastWrite(state, view);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game.floatAt(at(11)), 942.0f);
}

TEST_F(UndoTest, AGameThatCouldNotBeReadBeforeTheWriteIsNotUndone) {
    game.readFails = true;
    Apply_btn_Click(state, view);
    game.readFails = false;
    ASSERT_FALSE(game.writes.empty());
    game.writes.clear();
    dialogs.messages.clear();

    undoLastWrite(state, view);

    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{std::string(kUndoUnreadable)});
    EXPECT_TRUE(game.writes.empty());
}

// A command that the game stopped taking half-way keeps what it may have changed.
TEST_F(UndoTest, AWriteThatPartlyFailedKeepsThePlacesItReached) {
    int writes = 0;
    game.onWrite = [&] {
        if (++writes == 12) game.pid = 5151;  // the game restarted after the twelfth write
    };
    Apply_btn_Click(state, view);
    game.onWrite = nullptr;

    ASSERT_TRUE(state.undo.has_value());
    EXPECT_EQ(state.undo->journal.places.size(), 12u);
    EXPECT_EQ(state.undo->journal.process, 4242u);
}

}  // namespace
}  // namespace morvaine
