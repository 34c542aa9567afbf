// The status poll: lamps, car code and name, search messages, hidden pages, and when a car is loaded.
#include <algorithm>
#include <string>
#include <vector>

#include "app/status_poll.h"
#include "car_transfer_fixture.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::CarTransferTest;
using testing::factoryLike;
using testing::putCar;

// The two are told apart by pointer, not by text: the test compares a tick's car with this null
// pointer to decide whether the game has a window. The empty string therefore still means a
// running game, just one with no car loaded.
constexpr const char* kNoGame = nullptr;
constexpr const char* kNoCar = "";

// One poll: car, process and started are put into the fake game beforehand, and the other fields
// are what the view must show afterwards. Ticks are brace-initialised by position, so the two
// defaulted fields have to stay last for a row to leave them out.
struct Tick {
    const char* car;  // the loaded car's code, kNoCar, or kNoGame when the game's window is gone
    bool gameLamp;
    bool carLamp;
    const char* code;
    const char* name;
    const char* status;
    bool pageShown;
    // A running total, not a count for this tick: 1 followed by 1 means the second poll loaded
    // nothing.
    int loads;  // loads so far
    ProcessId process = 4242;  // the game's process id; another one is the game restarted
    ProcessStart started = 1000;  // when that process started; a later start under the same id is a restart
};

struct Scenario {
    const char* what;
    std::vector<Tick> ticks;
};

// GoogleTest builds a new fixture for each scenario, so the editor state, the view's call list and
// the load count do not carry over from one scenario to the next. Within a scenario they do carry
// over, and that is what the ticks rely on.
class StatusPoll : public CarTransferTest, public ::testing::WithParamInterface<Scenario> {
protected:
    StatusPoll() {
        // Only these three cars get values in the fake's memory. The RB4 in the scenarios gets
        // none, as its ticks expect it to be reported as unsupported.
        for (std::int16_t car : {kCarXFG, kCarXRG, kCarXRT}) putCar(game, car, factoryLike(car));
    }
    // Every load ends by disabling Apply, and nothing else in a poll touches it.
    int loads() const { return static_cast<int>(std::count(view.calls.begin(), view.calls.end(), "apply off")); }
};

// Each round sets up the fake game, polls exactly once and then compares the view. The state is
// kept between rounds, so a row's expectation depends on the rows before it, and reordering ticks
// changes what they test.
TEST_P(StatusPoll, FollowsTheGameTickByTick) {
    const Scenario& sc = GetParam();
    for (std::size_t n = 0; n < sc.ticks.size(); ++n) {
        const Tick& t = sc.ticks[n];
        game.windowPresent = t.car != kNoGame;
        game.pid = t.process;
        game.started = t.started;
        // kNoGame is not a car code, so such a tick just takes the window away and leaves the
        // fake's car as an earlier tick set it.
        if (t.car != kNoGame) game.loadCar(t.car);

        // The same view object is passed for both view parameters, so whatever the poll shows
        // through either one ends up in the fields checked below.
        GetLFSstatus(state, view, view);

        SCOPED_TRACE(std::string(sc.what) + ", tick " + std::to_string(n + 1));
        EXPECT_EQ(view.gameLamp, t.gameLamp);
        EXPECT_EQ(view.carLamp, t.carLamp);
        EXPECT_EQ(view.carCode, t.code);
        EXPECT_EQ(view.carName, t.name);
        EXPECT_EQ(view.status, t.status);
        EXPECT_EQ(view.anyPageVisible(), t.pageShown);
        EXPECT_EQ(loads(), t.loads);
        // The poll runs unasked, so even an unsupported car must show up in the status text and
        // not as a message box.
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// A successful load does not clear these texts. A car found after a search still has the search
// message as its expected status, while "" is expected only where no search came before it in the
// scenario.
const char* const kForGame = "Searching for LFS...";
const char* const kForCar = "Searching for car...";

// A load depends on the car code together with the process id and its start. XFG, window gone, XFG
// under 4242 stays at 1 load with the pages hidden; the same sequence returning under 5151 reaches
// 2 and shows them. An empty code does not make the poll forget the last car, but the unknown code
// ABC does, so XFG after ABC loads again. RB4 counts 1 although no page opens, because Apply is
// turned off for it too.
INSTANTIATE_TEST_SUITE_P(Scenarios, StatusPoll, ::testing::Values(
    Scenario{"no game", {{kNoGame, false, false, "", "", kForGame, false, 0}}},
    Scenario{"game without a car",
             {{kNoGame, false, false, "", "", kForGame, false, 0}, {kNoCar, true, false, "", "", kForCar, false, 0}}},
    Scenario{"a supported car is loaded once",
             {{kNoCar, true, false, "", "", kForCar, false, 0},
              {"XFG", true, true, "XFG", "XF GTi", kForCar, true, 1},
              {"XFG", true, true, "XFG", "XF GTi", kForCar, true, 1}}},
    Scenario{"an unsupported car is reported once",
             {{"RB4", true, true, "RB4", "RB4 GT", "Unsupported car !", false, 1},
              {"RB4", true, true, "RB4", "RB4 GT", "Unsupported car !", false, 1}}},
    Scenario{"an uncatalogued code lets the same car load again",
             {{"XFG", true, true, "XFG", "XF GTi", "", true, 1},
              {"ABC", true, false, "", "", kForCar, false, 1},
              {"XFG", true, true, "XFG", "XF GTi", kForCar, true, 2}}},
    Scenario{"the same car leaving and returning is not reloaded",
             {{"XRG", true, true, "XRG", "XR GT", "", true, 1},
              {kNoCar, true, false, "", "", kForCar, false, 1},
              {"XRG", true, true, "XRG", "XR GT", kForCar, false, 1}}},
    Scenario{"the game closing and coming back with the same car",
             {{"XFG", true, true, "XFG", "XF GTi", "", true, 1},
              {kNoGame, false, false, "", "", kForGame, false, 1},
              {"XFG", true, true, "XFG", "XF GTi", kForGame, false, 1}}},
    Scenario{"the game restarted with the same car is loaded as a new car",
             {{"XFG", true, true, "XFG", "XF GTi", "", true, 1},
              {kNoGame, false, false, "", "", kForGame, false, 1},
              {"XFG", true, true, "XFG", "XF GTi", kForGame, true, 2, 5151},
              {"XFG", true, true, "XFG", "XF GTi", kForGame, true, 2, 5151}}},
    Scenario{"a restart between two ticks is seen by its process",
             {{"XRT", true, true, "XRT", "XR GT Turbo", "", true, 1},
              {"XRT", true, true, "XRT", "XR GT Turbo", "", true, 2, 5151}}},
    Scenario{"a restart under the same process id is seen by its start",
             {{"XRT", true, true, "XRT", "XR GT Turbo", "", true, 1},
              {kNoGame, false, false, "", "", kForGame, false, 1},
              {"XRT", true, true, "XRT", "XR GT Turbo", kForGame, true, 2, 4242, 2000},
              {"XRT", true, true, "XRT", "XR GT Turbo", kForGame, true, 2, 4242, 2000}}},
    Scenario{"an unsupported car has nothing to reload in a restarted game",
             {{"RB4", true, true, "RB4", "RB4 GT", "Unsupported car !", false, 1},
              {"RB4", true, true, "RB4", "RB4 GT", "Unsupported car !", false, 1, 5151}}},
    Scenario{"switching cars loads at the first tick",
             {{"XFG", true, true, "XFG", "XF GTi", "", true, 1},
              {"XRG", true, true, "XRG", "XR GT", "", true, 2},
              {"XRT", true, true, "XRT", "XR GT Turbo", "", true, 3}}}));

// Two different cars are polled in turn, so the checks fail if the second poll leaves the XRG's
// values or index in place.
TEST_F(CarTransferTest, PollLoadsTheIdentifiedCarsValues) {
    for (std::int16_t car : {kCarXRG, kCarXRT}) putCar(game, car, factoryLike(car));
    game.loadCar("XRG");
    GetLFSstatus(state, view, view);
    game.loadCar("XRT");

    GetLFSstatus(state, view, view);

    EXPECT_EQ(state.LastCAR, kCarXRT);
    EXPECT_EQ(view.fieldTexts[testing::kBoost], "0.45");
    EXPECT_EQ(view.picture, kPictureXR);
    EXPECT_FALSE(view.applyEnabled);
}


// A game whose process refuses to be read: the window is there (game lamp on), the car cannot be known
// (car lamp off, no code, no pages), the status says why, and a game run as administrator is offered a
// restart of Morvaine as administrator once per process.
struct RefusedTick {
    // Together with process and started this is the input of the tick; the remaining fields are
    // expectations.
    OpenRefusal refusal;  // None: the game can be read, with the XR GT loaded
    const char* status;
    // Also decides the expected code, name and page: lit means "XRG", "XR GT" and a visible page,
    // dark means two empty texts and no page.
    bool carLamp;
    // Whether the offer stands after this poll. It can stay true over several ticks while offers
    // does not move, which is how a repeated offer would be noticed.
    bool offered;
    int offers;  // times the offer was shown so far
    int loads;
    ProcessId process = 4242;
    ProcessStart started = 1000;
};

struct RefusedScenario {
    const char* what;
    std::vector<RefusedTick> ticks;
};

class RefusedGame : public CarTransferTest, public ::testing::WithParamInterface<RefusedScenario> {
protected:
    RefusedGame() { putCar(game, kCarXRG, factoryLike(kCarXRG)); }
    // Counts loads by their closing "apply off", as StatusPoll does, so it holds only while
    // nothing else in a poll disables Apply.
    int loads() const { return static_cast<int>(std::count(view.calls.begin(), view.calls.end(), "apply off")); }
};

TEST_P(RefusedGame, SaysWhyAndOffersTheRestartOncePerProcess) {
    const RefusedScenario& sc = GetParam();
    // The car is loaded once for the whole scenario and the window is never taken away. Any change
    // in the view therefore comes from the refusal or from the process's identity.
    game.loadCar("XRG");
    for (std::size_t n = 0; n < sc.ticks.size(); ++n) {
        const RefusedTick& t = sc.ticks[n];
        game.refusal = t.refusal;
        game.pid = t.process;
        game.started = t.started;

        // The call list keeps growing over the scenario, so the count is taken before the poll to
        // tell whether this very poll loaded. The return value must agree with that.
        const int loadsBefore = loads();
        const bool loaded = GetLFSstatus(state, view, view);

        SCOPED_TRACE(std::string(sc.what) + ", tick " + std::to_string(n + 1));
        EXPECT_TRUE(view.gameLamp);
        EXPECT_EQ(view.carLamp, t.carLamp);
        EXPECT_EQ(view.status, t.status);
        EXPECT_EQ(view.carCode, t.carLamp ? "XRG" : "");
        EXPECT_EQ(view.carName, t.carLamp ? "XR GT" : "");
        EXPECT_EQ(view.anyPageVisible(), t.carLamp);
        EXPECT_EQ(view.restartOffered, t.offered);
        EXPECT_EQ(view.restartOffers, t.offers);
        EXPECT_EQ(loads(), t.loads);
        EXPECT_EQ(loaded, loads() > loadsBefore);
        // Checked after refused and successful polls alike: a handle left open at one tick would
        // add up, as the poll repeats.
        EXPECT_EQ(game.openHandles, 0);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

const char* const kAsAdministrator = "The game runs as administrator. Start Morvaine as administrator too.";
const char* const kDeniedToAdministrator = "The game refuses to be read, even by Morvaine running as administrator.";
constexpr OpenRefusal kDenied = OpenRefusal::AccessDenied;
// The refusal met when Morvaine already runs as administrator. A restart as administrator would
// change nothing, so its rows expect the message without an offer.
constexpr OpenRefusal kShielded = OpenRefusal::DeniedToAdministrator;
constexpr OpenRefusal kReadable = OpenRefusal::None;

// The offer is tied to process id and start. 4242 started at 1000 gives 1 offer, 4242 started at
// 2000 gives a second, and another tick with that same pair stays at 2. Withdrawing the offer
// leaves the count alone, so a readable game shows offered false with offers still 1. A loaded
// game that turns unreadable keeps its 1 load but loses lamp, code, name and pages.
INSTANTIATE_TEST_SUITE_P(Scenarios, RefusedGame, ::testing::Values(
    RefusedScenario{"a game run as administrator",
                    {{kDenied, kAsAdministrator, false, true, 1, 0},
                     {kDenied, kAsAdministrator, false, true, 1, 0},
                     {kDenied, kAsAdministrator, false, true, 1, 0}}},
    RefusedScenario{"restarted as administrator under the same id",
                    {{kDenied, kAsAdministrator, false, true, 1, 0},
                     {kDenied, kAsAdministrator, false, true, 2, 0, 4242, 2000},
                     {kDenied, kAsAdministrator, false, true, 2, 0, 4242, 2000}}},
    RefusedScenario{"restarted as administrator under another id",
                    {{kDenied, kAsAdministrator, false, true, 1, 0},
                     {kDenied, kAsAdministrator, false, true, 2, 0, 5151}}},
    // The message stays under the page that covers it, as "Searching for car..." does.
    RefusedScenario{"the game becomes readable: the car loads and the offer goes",
                    {{kDenied, kAsAdministrator, false, true, 1, 0},
                     {kReadable, kAsAdministrator, true, false, 1, 1, 5151},
                     {kReadable, kAsAdministrator, true, false, 1, 1, 5151}}},
    RefusedScenario{"a loaded game restarted as administrator",
                    {{kReadable, "", true, false, 0, 1},
                     {kDenied, kAsAdministrator, false, true, 1, 1, 5151}}},
    RefusedScenario{"denied as administrator: no offer",
                    {{kShielded, kDeniedToAdministrator, false, false, 0, 0}, {kShielded, kDeniedToAdministrator, false, false, 0, 0}}},
    RefusedScenario{"from administrator to denied as administrator the offer goes",
                    {{kDenied, kAsAdministrator, false, true, 1, 0},
                     {kShielded, kDeniedToAdministrator, false, false, 1, 0, 5151}}}));

TEST_F(CarTransferTest, GameGoneWithdrawsTheOffer) {
    game.refusal = OpenRefusal::AccessDenied;
    game.loadCar("XRG");
    GetLFSstatus(state, view, view);
    // An assertion that stops the test: if no offer stood here, the check for its withdrawal below
    // would pass without proving anything.
    ASSERT_TRUE(view.restartOffered);
    // The refusal stays set, so it is the missing window alone that must withdraw the offer and
    // replace the refusal message with the search text.
    game.windowPresent = false;

    GetLFSstatus(state, view, view);

    EXPECT_FALSE(view.restartOffered);
    EXPECT_FALSE(view.gameLamp);
    EXPECT_EQ(view.status, "Searching for LFS...");
}

}  // namespace
}  // namespace morvaine
