// The game killed while an Apply is writing into it: the program carries on, tells the user once that the
// writes did not all land, shows the game that is there now, and never writes into a new game's process
// anything it has not read from that process first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "standin_memory.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::MemoryImage;

using testing::kWeight;
using testing::kChassisPage;

class E2EKilledGame : public testing::EndToEnd {
protected:
    // What the next game holds, as the program first sees it.
    std::optional<MemoryImage> nextGameAtStart;

    // A fresh game of `code` with a weight of its own, so that the editor shows which game it read.
    void startNextGame(const char* code, float weight) {
        startGame(code);
        game->writeFloat(fieldAddress(kCarXRG, kWeight), weight);
        game->writeFloat(fieldAddress(kCarXFG, kWeight), weight);
        nextGameAtStart = testing::dataBlockOf(*game);
    }

    // The number of writes one Apply of an XR car makes.
    int writesOfOneApply() {
        type(window.Data_txt(kWeight), "15");
        const int before = port.writes();
        pressApply();
        return port.writes() - before;
    }

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.messages) texts.push_back(m.text);
        return texts;
    }

    int inView() const {
        const std::vector<int> pages = shownPages();
        return pages.empty() ? -1 : pages.back();
    }

    void expectShowing(const char* code, const char* weight) {
        EXPECT_TRUE(gameLampOn());
        EXPECT_TRUE(carLampOn());
        EXPECT_EQ(carCode(), code);
        EXPECT_NE(inView(), -1);
        EXPECT_EQ(text(window.Data_txt(kWeight)), weight);
        EXPECT_FALSE(applyEnabled());
    }
};

TEST_F(E2EKilledGame, AnApplyCutShortLeavesTheProgramRunningAndTheNextGameUntouched) {
    enum class Next { None, SameCar, OtherCar };
    struct Case {
        const char* name;
        int killAfter;  // writes of the Apply that went out before the game was killed; -1: all of them
        Next next;      // what is started at once
        bool told;      // whether the user hears that writes did not land
    };
    const Case cases[] = {
        {"after the first car-type write, the same car restarted", 1, Next::SameCar, true},
        {"half-way through the fields, nothing restarted", 20, Next::None, true},
        {"after the last write, another car started", -1, Next::OtherCar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame("XRG");
        tick();
        pressPage(kChassisPage);
        ASSERT_EQ(carCode(), "XRG");
        const int allWrites = writesOfOneApply();
        ASSERT_GT(allWrites, 20);
        dialogs.messages.clear();

        type(window.Data_txt(kWeight), "17.5");
        const int killAfter = c.killAfter < 0 ? allWrites : c.killAfter;
        nextGameAtStart.reset();
        bool killed = false;
        port.afterWrite(killAfter, [&] {
            ASSERT_TRUE(game->running());
            killed = true;
            TerminateProcess(game->process(), 1);
            ASSERT_EQ(WaitForSingleObject(game->process(), 30000), WAIT_OBJECT_0) << "the game did not end";
            game.reset();
            if (c.next == Next::SameCar) startNextGame("XRG", 23.5f);
            if (c.next == Next::OtherCar) startNextGame("XFG", 23.5f);
        });

        pressApply();

        ASSERT_TRUE(killed) << "the Apply made fewer writes than before";
        // Told once, under the program's title, when any write did not land. A reload from a game that is
        // gone altogether reads nothing and says so too; what it shows is not pinned here.
        if (c.told) {
            const testing::ScriptedDialogs::Message refused{std::string(kWriteAnyFailure), "Morvaine"};
            EXPECT_TRUE(!dialogs.messages.empty() && dialogs.messages.front() == refused) << "not told";
            if (c.next != Next::None) {
                EXPECT_EQ(messageTexts().size(), 1u);
            }
        } else {
            EXPECT_EQ(messageTexts(), std::vector<std::string>{});
        }
        dialogs.messages.clear();

        if (c.next == Next::None) {
            tick();
            EXPECT_TRUE(gameLampOff());
            EXPECT_TRUE(carLampOff());
            EXPECT_EQ(status(), kSearchingForGame);
            EXPECT_EQ(shownPages(), std::vector<int>{});
            startNextGame("XRG", 23.5f);
        }
        tick();
        tick();
        if (c.next == Next::OtherCar) expectShowing("XFG", "23.5");
        else expectShowing("XRG", "23.5");
        EXPECT_EQ(messageTexts(), std::vector<std::string>{});
        EXPECT_EQ(testing::changesOutside(*nextGameAtStart, testing::dataBlockOf(*game)), "");

        // And it goes on working with the new game.
        pressPage(kChassisPage);
        type(window.Data_txt(kWeight), "18.25");
        pressApply();
        EXPECT_EQ(gameFloat(c.next == Next::OtherCar ? kCarXFG : kCarXRG, kWeight), 18.25f);
        EXPECT_EQ(messageTexts(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace morvaine
