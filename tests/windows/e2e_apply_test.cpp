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

// Every WM_ENABLE a window receives, in order, while the watch lives.
class EnableWatch {
public:
    explicit EnableWatch(HWND watched) : watched_(watched) {
        SetPropW(watched_, kProp, this);
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(watched_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EnableWatch::proc)));
    }
    ~EnableWatch() {
        SetWindowLongPtrW(watched_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        RemovePropW(watched_, kProp);
    }
    EnableWatch(const EnableWatch&) = delete;
    EnableWatch& operator=(const EnableWatch&) = delete;

    std::vector<bool> changes;

private:
    static constexpr const wchar_t* kProp = L"morvaine.test.enable-watch";
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<EnableWatch*>(GetPropW(hwnd, kProp));
        if (msg == WM_ENABLE) self->changes.push_back(wParam != 0);
        return CallWindowProcW(self->previous_, hwnd, msg, wParam, lParam);
    }

    HWND watched_;
    WNDPROC previous_ = nullptr;
};

// A reload fills every box from the game without the reactions that typing into them fires: Apply is
// never enabled on the way (it would flicker) and ends disabled, with the game's texts in the boxes.
TEST_F(E2EApply, AReloadNeverEnablesApplyOnTheWay) {
    game->writeFloat(fieldAddress(kCarXFG, kEnginePosX), 0.25f);
    ASSERT_FALSE(applyEnabled());
    {
        EnableWatch watch(window.control(win::Role::Apply));
        pressPage(1);
        EXPECT_TRUE(watch.changes.empty());
    }
    EXPECT_EQ(text(window.Data_txt(kEnginePosX)), "0.25");
    EXPECT_FALSE(applyEnabled());

    type(window.Data_txt(kWeight), "11");
    EnableWatch watch(window.control(win::Role::Apply));
    pressApply();
    EXPECT_EQ(watch.changes, std::vector<bool>{false}) << "Apply is disabled once, by the reload's end";
    EXPECT_EQ(text(window.Data_txt(kWeight)), "11");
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
