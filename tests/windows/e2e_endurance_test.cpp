// Endurance: the real window against the stand-in through a long run of car switches (every editable car,
// no car, an uncatalogued code, an unsupported car), page switches, graph redraws and Applies, with every
// control repainted after each step. The process's handles, GDI objects and windows stay flat, the window
// still answers, nothing went wrong on the way, and no byte of the stand-in's data block changed but the
// ones the program may write.
//
// The run has a few hundred steps; MORVAINE_ENDURANCE_STEPS asks for another number (a longer campaign).
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "process_resources.h"
#include "standin_memory.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::ProcessResources;

constexpr int kDefaultSteps = 300;
// Objects a run may settle into after the warm-up (a cache that grows once, a handle the system keeps);
// a leak of one per step kind passes this within the default run.
constexpr DWORD kSettleMargin = 3;
constexpr std::uint32_t kSeed = 20240611;

using testing::kWeight;
using testing::kEnginePosX;
using testing::kEnginePosY;
constexpr int kShownPages = 5;  // the sixth page is never shown; its button stays disabled

struct Car {
    const char* code;  // "" loads no car
    std::int16_t index;
};
// Every kind of car the game can have loaded.
const Car kCars[] = {
    {"XFG", kCarXFG}, {"XRG", kCarXRG}, {"XRT", kCarXRT},
    {"", 0},      // none
    {"ABC", 0},   // not in the catalogue
    {"FZR", 18},  // catalogued, not editable
};

bool editable(const Car& car) { return fieldCountOf(car.index) > 0; }

int stepsAskedFor() {
    const char* asked = std::getenv("MORVAINE_ENDURANCE_STEPS");
    if (!asked || !*asked) return kDefaultSteps;
    char* end = nullptr;
    const long n = std::strtol(asked, &end, 10);
    return *end == '\0' && n > 0 && n <= 10'000'000 ? static_cast<int>(n) : -1;
}

// A value in quarters, which a float holds exactly, as the user types it.
std::string quarters(int q) {
    const int whole = q / 4;
    const int rest = (q < 0 ? -q : q) % 4;
    std::string text = (q < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
    if (rest) text += rest == 1 ? ".25" : rest == 2 ? ".5" : ".75";
    return text;
}

class E2EEndurance : public testing::EndToEnd {
protected:
    enum class Step { Car, Page, Graph, Apply };

    std::mt19937 random{kSeed};
    const Car* loaded = &kCars[0];
    int counts[4] = {};

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    int inView() const {
        const std::vector<int> pages = shownPages();
        return pages.empty() ? -1 : pages.back();
    }

    // Every control paints itself again, as after the window was uncovered.
    void repaint() {
        RedrawWindow(window.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        pump();
    }

    void switchCar(const Car& car) {
        SCOPED_TRACE(std::string("car \"") + car.code + "\"");
        game->setCar(car.code);
        tick();
        loaded = &car;
        EXPECT_TRUE(gameLampOn());
        if (car.index > 0) {
            EXPECT_TRUE(carLampOn());
            EXPECT_EQ(carCode(), car.code);
            EXPECT_EQ(carName(), kCatalogue.at(static_cast<std::size_t>(car.index)).name);
        } else {
            EXPECT_TRUE(carLampOff());
            EXPECT_EQ(carCode(), "");
            EXPECT_EQ(status(), kSearchingForCar);
            EXPECT_EQ(shownPages(), std::vector<int>{});
        }
    }

    void switchPage(int k) {
        SCOPED_TRACE("page " + std::to_string(k));
        pressPage(k);
        if (editable(*loaded)) {
            EXPECT_EQ(inView(), k);
            EXPECT_EQ(window.pageButtonColour(k), win::kSelectedPageColour);
            EXPECT_FALSE(applyEnabled());
        } else if (loaded->index > kCarXRT) {
            EXPECT_EQ(shownPages(), std::vector<int>{});
            EXPECT_EQ(status(), "Unsupported car !");
        }
    }

    void redrawGraph(int xQuarters, int yQuarters) {
        type(window.Data_txt(kEnginePosX), quarters(xQuarters));
        type(window.Data_txt(kEnginePosY), quarters(yQuarters));
        InvalidateRect(window.control(win::Role::Picture), nullptr, FALSE);
        UpdateWindow(window.control(win::Role::Picture));
    }

    // A new weight and a new choice in one list, applied and read back from the game.
    void apply(int weightQuarters, int list, int position) {
        SCOPED_TRACE(std::string("apply to ") + loaded->code);
        const std::string weight = quarters(weightQuarters);
        type(window.Data_txt(kWeight), weight);
        choose(window.Data_cmb(list), position);
        pressApply();
        const ListInfo& l = kLists.at(static_cast<std::size_t>(list));
        EXPECT_EQ(gameFloat(loaded->index, kWeight), std::strtof(weight.c_str(), nullptr));
        EXPECT_EQ(gameByte(loaded->index, l.field), position + l.offset);
        EXPECT_EQ(text(window.Data_txt(kWeight)), weight);
        EXPECT_EQ(selection(window.Data_cmb(list)), position);
        EXPECT_FALSE(applyEnabled());
    }

    void randomApply() {
        const int list = pick(kListCount);
        apply(40 + pick(41), list, pick(static_cast<int>(kLists.at(static_cast<std::size_t>(list)).items.size())));
    }

    // Each kind of step once for every car, so that whatever the window builds once is built.
    void warmUp() {
        for (const Car& car : kCars) {
            switchCar(car);
            for (int k = 0; k < kShownPages; ++k) switchPage(k);
            redrawGraph(4, 2);
            if (editable(car)) randomApply();
            repaint();
        }
    }

    void randomStep() {
        // Car switches a little rarer than the rest: most of a user's time goes to one car.
        const int roll = pick(10);
        const Step step = roll < 2 ? Step::Car : roll < 5 ? Step::Page : roll < 7 ? Step::Graph : Step::Apply;
        switch (step) {
        case Step::Car: switchCar(kCars[pick(static_cast<int>(std::size(kCars)))]); break;
        case Step::Page: switchPage(pick(kShownPages)); break;
        case Step::Graph: redrawGraph(pick(17) - 8, pick(13) - 2); break;
        case Step::Apply:
            if (!editable(*loaded)) return randomStep();
            randomApply();
            break;
        }
        ++counts[static_cast<int>(step)];
        repaint();
    }

    // Every byte the program may write: each editable car's fields and the car-type values an Apply sets.
    static std::set<std::uint32_t> writableBytes() {
        std::set<std::uint32_t> bytes;
        auto add = [&](std::uint32_t address, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i) bytes.insert(address + static_cast<std::uint32_t>(i));
        };
        for (std::int16_t car = kCarXFG; car <= kCarXRT; ++car)
            for (const facts::FieldFact& f : testing::carFields(car)) add(f.address, f.size());
        for (const facts::CarTypeFact& t : facts::kCarTypeFields) add(t.address, t.size());
        return bytes;
    }
};

// The counts must see what they count, or a flat count would prove nothing.
TEST_F(E2EEndurance, TheResourceCountsSeeOneObjectOfEachKind) {
    const ProcessResources before = testing::resourcesOfThisProcess();
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, window.hwnd(), nullptr, nullptr, nullptr);
    const ProcessResources with = testing::resourcesOfThisProcess();
    DestroyWindow(child);
    DeleteObject(brush);
    CloseHandle(event);
    const ProcessResources after = testing::resourcesOfThisProcess();

    std::cout << "[ counts   ] " << describe(before) << "\n";
    EXPECT_EQ(with.handles.count, before.handles.count + 1);
    EXPECT_EQ(with.gdiObjects.count, before.gdiObjects.count + 1);
    EXPECT_EQ(with.windows.count, before.windows.count + 1);
    EXPECT_EQ(after.handles.count, before.handles.count);
    EXPECT_EQ(after.gdiObjects.count, before.gdiObjects.count);
    EXPECT_EQ(after.windows.count, before.windows.count);
}

TEST_F(E2EEndurance, ManyStepsLeaveResourcesFlatAndMemoryOutsideTheFieldsAlone) {
    const int steps = stepsAskedFor();
    ASSERT_GT(steps, 0) << "MORVAINE_ENDURANCE_STEPS must be a positive whole number";
    startGame("XFG");
    ShowWindow(window.hwnd(), SW_SHOWNOACTIVATE);
    const testing::MemoryImage start = testing::dataBlockOf(*game);
    for (std::uint32_t a : {0x5500E9u, 0x5681A8u, 0x60EC00u}) ASSERT_TRUE(start.holds(a)) << a;
    tick();
    ASSERT_EQ(carCode(), "XFG");

    warmUp();
    ASSERT_FALSE(HasFailure()) << "the warm-up went wrong already";
    const ProcessResources before = testing::resourcesOfThisProcess();

    // A step that went wrong stops the run: what follows it would only repeat the failure.
    int done = 0;
    for (; done < steps && !HasFailure(); ++done) {
        SCOPED_TRACE("step " + std::to_string(done + 1));
        randomStep();
    }
    const ProcessResources after = testing::resourcesOfThisProcess();

    std::cout << "[ endurance] " << done << " of " << steps << " steps: " << counts[0] << " car switches, " << counts[1]
              << " page switches, " << counts[2] << " graph redraws, " << counts[3] << " Applies\n"
              << "[ endurance] before: " << describe(before) << "\n"
              << "[ endurance] after:  " << describe(after) << "\n";
    EXPECT_LE(after.handles.count, before.handles.count + kSettleMargin);
    EXPECT_LE(after.gdiObjects.count, before.gdiObjects.count + kSettleMargin);
    EXPECT_LE(after.windows.count, before.windows.count + kSettleMargin);

    DWORD_PTR answer = 1;
    EXPECT_NE(SendMessageTimeoutW(window.hwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;

    game->setCar("XFG");  // the code the run started with; the test itself changed it
    const testing::MemoryImage end = testing::dataBlockOf(*game);
    EXPECT_EQ(testing::changesOutside(start, end, writableBytes()), "");
    std::cout << "[ endurance] data block " << start.size() << " bytes, of which " << writableBytes().size()
              << " writable\n";
}

}  // namespace
}  // namespace morvaine
