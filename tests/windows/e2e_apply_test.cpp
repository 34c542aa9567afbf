// Applying the editor's values to the game: what lands in the stand-in's memory, and what the editor
// shows afterwards.
#include <cstdint>
#include <vector>

#include "e2e_fixture.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

class E2EApply : public testing::EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        if (HasFatalFailure()) return;
        startGame("XFG");
        tick();
        ASSERT_EQ(carCode(), "XFG");
    }

    int inView() const {
        const std::vector<int> pages = shownPages();
        return pages.empty() ? -1 : pages.back();
    }
};

using testing::kDisplacement;
using testing::kGeneralPower;
using testing::kWeight;
using testing::kDrivetrain;
using testing::kEnginePosX;
using testing::kRimWidthR;

TEST_F(E2EApply, WritesTheEditedWeightEveryOtherFieldAndTheCarTypeValues) {
    pressPage(1);
    EXPECT_EQ(inView(), 1);
    type(window.Data_txt(kWeight), "12.3456789");
    EXPECT_TRUE(applyEnabled());

    pressApply();

    EXPECT_EQ(gameFloat(kCarXFG, kWeight), 12.3456789f);
    // Every field goes back as the editor shows it, rounded display or not.
    EXPECT_EQ(gameFloat(kCarXFG, kDisplacement), 1298.392f);
    EXPECT_EQ(gameFloat(kCarXFG, kEnginePosX), 1.0685f);
    EXPECT_EQ(gameFloat(kCarXFG, kRimWidthR), 0.17f);
    EXPECT_EQ(gameByte(kCarXFG, kDrivetrain), 2);
    EXPECT_EQ(gameFloat(kCarXRG, kWeight), 14.1f) << "another car was written";

    expectCarTypeValues(true);

    // Read back from the game: the weight as the game stores it, 7 significant digits.
    EXPECT_EQ(text(window.Data_txt(kWeight)), "12.34568");
    EXPECT_EQ(text(window.Data_txt(kDisplacement)), "1298.392");
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(inView(), 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(E2EApply, APageButtonDiscardsTheEditsNotApplied) {
    type(window.Data_txt(kGeneralPower), "0.99");
    choose(window.Data_cmb(4), 2);
    type(window.Data_WHL(3), "205");
    ASSERT_TRUE(applyEnabled());

    pressPage(1);
    EXPECT_EQ(inView(), 1);
    EXPECT_EQ(text(window.Data_txt(kGeneralPower)), "0.86");
    EXPECT_EQ(selection(window.Data_cmb(4)), 1);
    EXPECT_EQ(text(window.Data_WHL(3)), "185");
    EXPECT_FALSE(applyEnabled());

    // The button of the page in view reloads as well.
    type(window.Data_txt(kWeight), "11");
    ASSERT_TRUE(applyEnabled());
    pressPage(1);
    EXPECT_EQ(text(window.Data_txt(kWeight)), "10.96");
    EXPECT_FALSE(applyEnabled());

    EXPECT_EQ(gameFloat(kCarXFG, kGeneralPower), 0.86f);
    EXPECT_EQ(gameByte(kCarXFG, kDrivetrain), 2);
    EXPECT_EQ(gameFloat(kCarXFG, kWeight), 10.96f);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The power box shows 4 decimals, and an Apply writes what the box shows.
TEST_F(E2EApply, StoresThePowerAsShownAfterAnApplyThatChangedNothing) {
    game->writeFloat(fieldAddress(kCarXFG, kGeneralPower), 0.123456f);
    pressPage(0);
    ASSERT_EQ(text(window.Data_txt(kGeneralPower)), "0.1235");
    ASSERT_FALSE(applyEnabled());

    // Choosing the entry already chosen is a change to the editor, not to any value.
    choose(window.Data_cmb(0), selection(window.Data_cmb(0)));
    pressApply();

    EXPECT_EQ(gameFloat(kCarXFG, kGeneralPower), 0.1235f);
    EXPECT_EQ(gameByte(kCarXFG, 0), 0);
    EXPECT_EQ(text(window.Data_txt(kGeneralPower)), "0.1235");
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

// A tyre width in mm lands in metres, and the rim width follows it (15 mm narrower).
TEST_F(E2EApply, WritesATyreWidthAndItsRimWidthInMetres) {
    struct Case {
        const char* code;
        std::int16_t car;
        int box;         // the width box edited
        int widthField;  // Wheelsize
        int rimField;    // RimWidth, shown in a box of its own
        float profile;   // TireProfile, as the game held it and the box showed it
    };
    const Case cases[] = {
        {"XFG", kCarXFG, 3, 17, 20, 0.5f},
        {"XRG", kCarXRG, 0, 21, 24, 0.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        game->setCar(c.code);
        tick();
        pressPage(2);
        type(window.Data_WHL(c.box), "195");
        pressApply();

        EXPECT_EQ(gameFloat(c.car, c.widthField), 0.195f);
        EXPECT_EQ(gameFloat(c.car, c.rimField), 0.18f);
        EXPECT_EQ(gameFloat(c.car, c.widthField + 1), c.profile);
        EXPECT_EQ(text(window.Data_WHL(c.box)), "195");
        EXPECT_EQ(text(window.Data_txt(c.rimField)), "0.18");
        EXPECT_FALSE(applyEnabled());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace morvaine
