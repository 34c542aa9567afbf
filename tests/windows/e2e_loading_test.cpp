// The status poll and the loading of cars, from the stand-in game's memory to the window's controls.
#include <cmath>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace morvaine {
namespace {

using win::Role;

class E2ELoading : public testing::EndToEnd {
protected:
    void expectNoCarShown(std::string_view message) {
        EXPECT_EQ(status(), message);
        EXPECT_EQ(carCode(), "");
        EXPECT_EQ(carName(), "");
        EXPECT_TRUE(carLampOff());
        EXPECT_EQ(shownPages(), std::vector<int>{});
    }
};

TEST_F(E2ELoading, FollowsTheGameFromAbsentToALoadedCarToClosed) {
    tick();
    expectNoCarShown("Searching for LFS...");
    EXPECT_TRUE(gameLampOff());

    startGame("none");
    tick();
    expectNoCarShown("Searching for car...");
    EXPECT_TRUE(gameLampOn());

    game->setCar("XFG");
    tick();
    EXPECT_TRUE(gameLampOn());
    EXPECT_TRUE(carLampOn());
    EXPECT_EQ(carCode(), "XFG");
    EXPECT_EQ(carName(), "XF GTi");
    EXPECT_EQ(shownPages(), std::vector<int>{0});
    expectFactoryShown(kCarXFG);
    EXPECT_EQ(text(window.control(Role::RearGroup)), "Tire");
    EXPECT_FALSE(shown(window.control(Role::FrontGroup))) << "front tyres shown";
    EXPECT_FALSE(applyEnabled());

    game->close();
    tick();
    expectNoCarShown("Searching for LFS...");
    EXPECT_TRUE(gameLampOff());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(E2ELoading, LoadsEachNewlyRecognisedCarAtTheTickThatFindsIt) {
    startGame("XFG");
    tick();
    ASSERT_EQ(carCode(), "XFG");

    // Straight from one car to the other, without passing through "no car".
    game->setCar("XRG");
    tick();
    EXPECT_EQ(carCode(), "XRG");
    EXPECT_EQ(carName(), "XR GT");
    EXPECT_EQ(shownPages(), std::vector<int>{0});
    expectFactoryShown(kCarXRG);
    EXPECT_EQ(text(window.control(Role::RearGroup)), "Tire Rear");
    EXPECT_TRUE(shown(window.control(Role::FrontGroup))) << "front tyres hidden";
    EXPECT_FALSE(applyEnabled());

    // A code the catalogue does not know is no car; the next catalogued one loads, even the same car.
    game->setCar("ABC");
    tick();
    expectNoCarShown("Searching for car...");
    EXPECT_TRUE(gameLampOn());
    game->writeFloat(fieldAddress(kCarXRG, 2), 1750.0f);
    game->setCar("XRG");
    tick();
    EXPECT_EQ(shownPages(), std::vector<int>{0});
    EXPECT_EQ(text(window.Data_txt(2)), "1750");

    game->setCar("RB4");
    tick();
    EXPECT_TRUE(carLampOn());
    EXPECT_EQ(carCode(), "RB4");
    EXPECT_EQ(carName(), "RB4 GT");
    EXPECT_EQ(status(), "Unsupported car !");
    EXPECT_EQ(shownPages(), std::vector<int>{});
    EXPECT_EQ(text(window.Data_txt(2)), "1750");

    // An edit enables Apply, and any load would disable it again: later ticks load nothing.
    type(window.Data_txt(2), "1760");
    ASSERT_TRUE(applyEnabled());
    tick();
    tick();
    EXPECT_TRUE(applyEnabled()) << "the unsupported car was loaded again";
    EXPECT_EQ(status(), "Unsupported car !");
    EXPECT_EQ(shownPages(), std::vector<int>{});
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(E2ELoading, KeepsTheEditsWhileTheSameCarIsAwayAndBack) {
    startGame("XFG");
    tick();
    type(window.Data_txt(2), "1500");
    ASSERT_TRUE(applyEnabled());

    game->setCar("");
    tick();
    expectNoCarShown("Searching for car...");
    EXPECT_TRUE(gameLampOn());

    // Meanwhile the game's value changes; only a reload would show it.
    game->writeFloat(fieldAddress(kCarXFG, 2), 1400.0f);
    game->setCar("XFG");
    tick();
    EXPECT_TRUE(carLampOn());
    EXPECT_EQ(carCode(), "XFG");
    EXPECT_EQ(shownPages(), std::vector<int>{});
    EXPECT_EQ(status(), "Searching for car...");
    EXPECT_EQ(text(window.Data_txt(2)), "1500");
    EXPECT_TRUE(applyEnabled());

    // A page button brings the game's values back.
    pressPage(0);
    EXPECT_EQ(shownPages(), std::vector<int>{0});
    EXPECT_EQ(text(window.Data_txt(2)), "1400");
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

// What the game holds for each factory car reaches every box as listed by hand.
TEST_F(E2ELoading, ShowsEveryFieldOfEachFactoryCar) {
    startGame("none");
    for (std::int16_t car : {kCarXRT, kCarXFG, kCarXRG}) {
        const std::string code(kCatalogue.at(static_cast<std::size_t>(car)).code);
        SCOPED_TRACE(code);
        game->setCar(code);
        tick();
        ASSERT_EQ(carCode(), code);
        expectFactoryShown(car);
        EXPECT_FALSE(applyEnabled());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// The XR GT's fields lie on two pages of the game's memory. With the second page made inaccessible, the
// load's one read of the whole span fails; the fields on the first page are still shown, those on the
// second as zeros -- what reading each field on its own shows.
TEST_F(E2ELoading, ShowsTheFieldsOnAReadablePageWhenTheOtherPageOfTheCarCannotBeRead) {
    startGame("XRG");
    constexpr std::uint32_t kSecondPage = 0x552000;
    void* const secondPage = reinterpret_cast<void*>(std::uintptr_t{kSecondPage});
    DWORD previous = 0;
    ASSERT_TRUE(VirtualProtectEx(game->process(), secondPage, 0x1000, PAGE_NOACCESS, &previous));
    // Windows refuses another process's read of such a page; Wine reads it all the same, so the port
    // refuses it there as Windows would.
    char probe = 0;
    SIZE_T done = 0;
    if (ReadProcessMemory(game->process(), secondPage, &probe, 1, &done)) port.unreadable = {{kSecondPage, kSecondPage + 0x1000}};
    tick();
    ASSERT_EQ(carCode(), "XRG");
    EXPECT_EQ(text(window.Data_txt(2)), "1800");   // Displacement, 0x551BEC
    EXPECT_EQ(text(window.Data_txt(11)), "14.1");  // Weight, 0x551BE0
    EXPECT_EQ(text(window.Data_txt(13)), "0");     // MaxGears, 0x552120
    EXPECT_EQ(text(window.Data_txt(14)), "0");     // EnginePos (F/R), 0x5520A4
    EXPECT_EQ(text(window.Data_txt(15)), "0");     // EnginePos (U/D), 0x5520A8
    port.unreadable.reset();
    EXPECT_TRUE(VirtualProtectEx(game->process(), secondPage, 0x1000, previous, &previous));
}

// The engine marker is the only pure red in the graph: its pixels must ring the position that the boxes
// show, on the picture of the loaded car.
TEST_F(E2ELoading, MarksTheEnginePositionOnThePictureOfTheLoadedCar) {
    struct Case {
        std::string code;
        double x, y;            // the position as the boxes show it, in metres
        COLORREF body;          // the car's paint in its picture
        bool onTheFrontWheel;   // within the front wheel's disc, or just above it
    };
    const Case cases[] = {
        {"XFG", 1.0685, 0.1071, RGB(88, 136, 204), true},
        {"XRG", 1.1714, 0.458, RGB(238, 196, 70), false},
    };
    startGame("XFG");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        game->setCar(c.code);
        tick();
        const win::PictureSnapshot shot = window.graphSnapshot();
        ASSERT_GT(shot.width, 0);
        const double perMetreX = shot.width / 4.0;
        const double perMetreY = shot.height / 3.0;

        double sumX = 0, sumY = 0;
        int red = 0, paint = 0, magenta = 0;
        std::vector<POINT> marker;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const COLORREF p = shot.at(x, y);
                if (p == RGB(255, 0, 0)) {
                    marker.push_back({x, y});
                    sumX += x + 0.5;
                    sumY += y + 0.5;
                    ++red;
                }
                if (p == RGB(255, 0, 255)) ++magenta;
                auto similar = [](int a, int b) { return std::abs(a - b) <= 16; };
                if (similar(GetRValue(p), GetRValue(c.body)) && similar(GetGValue(p), GetGValue(c.body)) &&
                    similar(GetBValue(p), GetBValue(c.body)))
                    ++paint;
            }
        }
        EXPECT_EQ(magenta, 0) << "the start-up circle is still there";
        EXPECT_GT(paint, shot.width * shot.height / 20) << "not this car's picture";
        ASSERT_GE(red, 4);

        const double centreX = sumX / red;
        const double centreY = sumY / red;
        EXPECT_NEAR(centreX, (c.x + 2.0) * perMetreX, 1.5);
        EXPECT_NEAR(centreY, (2.5 - c.y) * perMetreY, 1.5);
        // A small circle: radius 0.05 m across, about two pixels.
        for (const POINT& p : marker) {
            EXPECT_LE(std::hypot(p.x + 0.5 - centreX, p.y + 0.5 - centreY), 4.0);
        }

        // Where that is on the car: the front wheel's centre is at (1.2, 0), its tyre 0.3 m in radius.
        const double metresX = centreX / perMetreX - 2.0;
        const double metresY = 2.5 - centreY / perMetreY;
        if (c.onTheFrontWheel) {
            EXPECT_LT(std::hypot(metresX - 1.2, metresY), 0.3);
        } else {
            EXPECT_NEAR(metresX, 1.2, 0.1);
            EXPECT_GT(metresY, 0.3);
            EXPECT_LT(metresY, 0.6);
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace morvaine
