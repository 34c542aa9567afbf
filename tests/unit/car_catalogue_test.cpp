/*
 * Tests how the editor finds the running game and identifies the loaded car, using a fake game
 * whose window, memory and failures each test sets. LFSprobe looks for the window and then has the
 * car's three-letter code read and looked up in the catalogue that setCARlist fills. The results
 * land in a CarIdentity: found flags of -1 or 0, plus code, index and name. Tests start from an
 * identity left by an earlier probe, so they can tell kept values from overwritten ones. The
 * fake's counters also check how often the game is looked up, opened and read.
 */
#include "game/car_catalogue.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_game.h"

namespace morvaine {
namespace {

using testing::FakeGame;
using testing::ScriptedDialogs;

class ProbeTest : public ::testing::Test {
protected:
    FakeGame game;
    ScriptedDialogs dialogs;
    // Built from `game` and `dialogs`, so it must be declared after them: members are initialized
    // in declaration order.
    GameLink link{game, dialogs, NumberFormat{}};
    CarIdentity car;

    void SetUp() override {
        setCARlist(car);
        // What an earlier probe left: the XRG identified.
        car.CARcode = "XRG";
        car.CARindex = 2;
        car.CARname = "XR GT";
        // Both flags start as found, so a 0 after a probe shows that the probe cleared them.
        car.CARfound = -1;
        car.LFSfound = -1;
    }
    // Leaves out the two found flags, since a failed probe changes those while code, index and
    // name stay.
    void expectIdentityKept() const {
        EXPECT_EQ(car.CARcode, "XRG");
        EXPECT_EQ(car.CARindex, 2);
        EXPECT_EQ(car.CARname, "XR GT");
    }
};

// Every code and name of the game's catalogue, written out here from the game's list and not taken from the
// program's table: a name changed there shows.
struct CatalogueRow {
    int index;
    const char* code;
    const char* name;
};
// Indices start at 1; a probe gives index 0 to a code that is not in the catalogue.
constexpr CatalogueRow kGameCatalogue[] = {
    {1, "XFG", "XF GTi"},  {2, "XRG", "XR GT"},          {3, "XRT", "XR GT Turbo"}, {4, "RB4", "RB4 GT"},
    {5, "FXO", "FXO Turbo"}, {6, "LX4", "LX4"},           {7, "LX6", "LX6"},         {8, "MRT", "MRT5"},
    {9, "UF1", "UF1000"},  {10, "RAC", "RA"},            {11, "FZ5", "FZ50"},       {12, "FOX", "FORMULA XR"},
    {13, "XFR", "XF GTR"}, {14, "UFR", "UF GTR"},        {15, "FO8", "FORMULA V8"}, {16, "FXR", "FXO GTR"},
    {17, "XRR", "XR GTR"}, {18, "FZR", "FZ50 GTR"},
};

TEST(Catalogue, HoldsTheEighteenCarsInIndexOrder) {
    CarIdentity car;
    setCARlist(car);
    // Stops the test if the sizes differ, since the loop walks only this table and would miss an
    // extra car in the program's.
    ASSERT_EQ(std::size(kGameCatalogue), static_cast<std::size_t>(kCatalogueSize));
    for (const CatalogueRow& row : kGameCatalogue) {
        EXPECT_EQ(car.CARcodes[static_cast<std::size_t>(row.index)], row.code) << row.index;
        EXPECT_EQ(car.CARnames[static_cast<std::size_t>(row.index)], row.name) << row.index;
    }
}

TEST_F(ProbeTest, WithoutTheGameNothingIsFoundAndTheIdentityStays) {
    game.windowPresent = false;
    game.loadCar("XFG");
    // A stale window handle, which the probe must reset to 0 when the game is gone.
    link.LFShwnd = 7;
    LFSprobe(link, car);
    EXPECT_EQ(car.LFSfound, 0);
    EXPECT_EQ(car.CARfound, 0);
    EXPECT_EQ(link.LFShwnd, 0u);
    expectIdentityKept();
    EXPECT_EQ(game.lookups, 2);  // the probe's own and the byte read's
    // With no window there is nothing to open, so the car code set above is never read.
    EXPECT_EQ(game.opens, 0);
}

TEST_F(ProbeTest, GameWithoutACarIsFoundButTheCarIsNot) {
    game.loadCar("");
    LFSprobe(link, car);
    EXPECT_EQ(car.LFSfound, -1);
    EXPECT_EQ(car.CARfound, 0);
    EXPECT_EQ(link.LFShwnd, FakeGame::kWindow);
    expectIdentityKept();
    // One read is enough to learn that no car is there, and the handle opened for it must be
    // closed again.
    EXPECT_EQ(game.reads, 1);
    EXPECT_EQ(game.openHandles, 0);
}

TEST_F(ProbeTest, GameThatCannotBeOpenedCountsAsNoCar) {
    game.loadCar("XFG");
    // The window is still found, so the game counts as present; only the car is reported missing.
    game.openFails = true;
    LFSprobe(link, car);
    EXPECT_EQ(car.LFSfound, -1);
    EXPECT_EQ(car.CARfound, 0);
    expectIdentityKept();
}

TEST_F(ProbeTest, CataloguedCodesAreIdentified) {
    struct Case { std::string code; std::int16_t index; std::string name; };
    const std::vector<Case> cases = {{"XFG", 1, "XF GTi"}, {"XRT", 3, "XR GT Turbo"}, {"MRT", 8, "MRT5"}, {"FZR", 18, "FZ50 GTR"}};
    // The cases share one link and one identity without a reset, so each probe must replace what
    // the one before it left.
    for (const auto& c : cases) {
        game.loadCar(c.code);
        LFSprobe(link, car);
        EXPECT_EQ(car.LFSfound, -1);
        EXPECT_EQ(car.CARfound, -1) << c.code;
        EXPECT_EQ(car.CARindex, c.index) << c.code;
        EXPECT_EQ(car.CARname, c.name) << c.code;
        EXPECT_EQ(car.CARcode, c.code);
    }
    // Checked after all the probes, so a handle left open by any of them shows here.
    EXPECT_EQ(game.openHandles, 0);
}

TEST_F(ProbeTest, EveryCatalogueEntryIsFoundAtItsOwnIndex) {
    for (const CatalogueRow& row : kGameCatalogue) {
        game.loadCar(row.code);
        LFSprobe(link, car);
        EXPECT_EQ(car.CARindex, row.index) << row.code;
        EXPECT_EQ(car.CARname, row.name) << row.code;
    }
}

// Unlike a missing car, an unknown code does replace the code and sets the index to 0; only the
// name stays. Case matters, so "xfg" is not XFG.
TEST_F(ProbeTest, CodesOutsideTheCatalogueKeepTheLastName) {
    struct Case { std::string memory; std::string code; };
    // The explicit length 3 keeps the zero bytes, which a string built from a plain literal would
    // drop. The code is always three bytes long, so "XF" in memory is read as "XF" and a zero
    // byte.
    const std::vector<Case> cases = {
        {"xfg", "xfg"}, {"ABC", "ABC"}, {std::string("X\0\0", 3), std::string("X\0\0", 3)}, {"XF", std::string("XF\0", 3)},
    };
    for (const auto& c : cases) {
        game.loadCar(c.memory);
        LFSprobe(link, car);
        EXPECT_EQ(car.LFSfound, -1);
        EXPECT_EQ(car.CARfound, 0);
        EXPECT_EQ(car.CARindex, 0);
        EXPECT_EQ(car.CARcode, c.code);
        EXPECT_EQ(car.CARcode.size(), 3u);
        EXPECT_EQ(car.CARname, "XR GT");
    }
}

// The probe's own lookup, then one opening of the game and one read of the three code bytes, whose first
// byte tells whether a car is there at all.
TEST_F(ProbeTest, ACarPresentCostsTwoLookupsAndOneReadOfTheCode) {
    game.loadCar("XRT");
    LFSprobe(link, car);
    EXPECT_EQ(car.CARcode, "XRT");
    EXPECT_EQ(game.lookups, 2);
    // Comparing the whole list of address and length pairs also rules out any further read, such
    // as a separate one for the first byte.
    EXPECT_EQ(game.readRanges, (std::vector<std::pair<std::uint32_t, std::size_t>>{{0x60EC00, 3}}));
    EXPECT_EQ(game.opens, 1);
    EXPECT_EQ(game.closes, 1);
    EXPECT_TRUE(game.writes.empty());
}

TEST_F(ProbeTest, CarDetectAloneReadsTheCodeAndSetsTheIdentity) {
    game.loadCar("LX6");
    // SetUp leaves this at -1, so it is cleared to prove that CARdetect itself sets it.
    car.CARfound = 0;
    CARdetect(link, car);
    EXPECT_EQ(car.CARindex, 7);
    EXPECT_EQ(car.CARname, "LX6");
    EXPECT_EQ(car.CARfound, -1);
    EXPECT_EQ(car.LFSfound, -1);  // untouched: only the probe sets it
}

}  // namespace
}  // namespace morvaine
