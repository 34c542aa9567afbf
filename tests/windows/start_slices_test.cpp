// The start-up's page building taken a control at a time (setBuildSlice(0)), with the player, a screen
// reader and the system acting between any two controls: what comes out must be the window built whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/win/main_window.h"
#include "screen_reader.h"
#include "standin/game_facts.h"
#include "support/car_data.h"
#include "support/fake_game.h"

namespace morvaine::win {
namespace {

using morvaine::testing::FakeGame;
using morvaine::testing::ScriptedDialogs;
using morvaine::testing::ScreenReader;

class NoFiles : public PresetFiles {
public:
    std::optional<std::string> readFile(const FilePath&) override { return std::nullopt; }
    bool writeFile(const FilePath&, const std::string&) override { return false; }
};

void pumpNoTimers() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
           PeekMessageW(&msg, nullptr, WM_TIMER + 1, 0xFFFF, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

int descendantsOf(HWND h) {
    if (!h) return -1;
    int count = 0;
    EnumChildWindows(h, [](HWND, LPARAM p) -> BOOL { return ++*reinterpret_cast<int*>(p), TRUE; },
                     reinterpret_cast<LPARAM>(&count));
    return count;
}

// An editor with its own in-memory game. Its pages are built only by the ticks a test sends.
struct Editor {
    explicit Editor(int dpi = 0, bool withCar = false) {
        game.windowPresent = withCar;
        if (withCar) {
            game.loadCar("XRG");
            morvaine::testing::putFactoryCar(game, facts::kXRG);
        }
        if (dpi > 0) window.startAtDpi(dpi);
    }
    bool open(double sliceMs = 0) {
        window.setBuildSlice(sliceMs);
        if (!window.create(GetModuleHandleW(nullptr), /*startTimer=*/false, /*quitOnClose=*/false)) return false;
        // The pages are built by the ticks the test sends, not by the 0 ms timer.
        KillTimer(window.hwnd(), kBuildPagesTimerId);
        ShowWindow(window.hwnd(), SW_SHOWNA);
        pumpNoTimers();
        return true;
    }
    void tick() { SendMessageW(window.hwnd(), WM_TIMER, kBuildPagesTimerId, 0); }
    bool allWhole(const std::vector<int>& whole) const {
        const MainWindow& seen = window;
        for (int k = 0; k < kPageCount; ++k)
            if (descendantsOf(seen.DATA_frame(k)) != whole[static_cast<std::size_t>(k)]) return false;
        return true;
    }
    std::vector<int> pageCounts() const {
        const MainWindow& seen = window;
        std::vector<int> counts;
        for (int k = 0; k < kPageCount; ++k) counts.push_back(descendantsOf(seen.DATA_frame(k)));
        return counts;
    }
    // Every control of the layout made (asked for through the non-const window).
    void buildAll() {
        for (const ControlSpec& row : mainWindowLayout()) window.control(row.role, row.index);
    }

    FakeGame game;
    ScriptedDialogs dialogs;
    CommandGate gate{dialogs};
    EditorState state{game, gate, NumberFormat{'.'}};
    NoFiles files;
    MainWindow window{state, files, L"Presets", gate};
};

struct Look {
    RECT rect;
    LONG fontHeight;
    int id;
    std::string tip;
    bool operator==(const Look& o) const {
        return EqualRect(&rect, &o.rect) && fontHeight == o.fontHeight && id == o.id && tip == o.tip;
    }
};
std::ostream& operator<<(std::ostream& os, const Look& l) {
    return os << "{" << l.rect.left << ", " << l.rect.top << ", " << l.rect.right << ", " << l.rect.bottom << "; font "
              << l.fontHeight << "; id " << l.id << "; tip '" << l.tip << "'}";
}

std::map<std::pair<int, int>, Look> looks(const MainWindow& window) {
    std::map<std::pair<int, int>, Look> out;
    for (const ControlSpec& row : mainWindowLayout()) {
        HWND h = window.control(row.role, row.index);
        if (!h) continue;
        RECT place;
        GetWindowRect(h, &place);
        MapWindowPoints(HWND_DESKTOP, window.hwnd(), reinterpret_cast<POINT*>(&place), 2);
        LONG height = 0;
        if (auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0))) {
            LOGFONTW lf{};
            GetObjectW(font, sizeof lf, &lf);
            height = lf.lfHeight;
        }
        out[{static_cast<int>(row.role), row.index}] = {place, height, GetDlgCtrlID(h), window.tooltipText(h)};
    }
    return out;
}

void expectSameLooks(const std::map<std::pair<int, int>, Look>& got, const std::map<std::pair<int, int>, Look>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [key, look] : want) {
        const auto it = got.find(key);
        ASSERT_NE(it, got.end()) << "role " << key.first << " index " << key.second;
        EXPECT_EQ(it->second, look) << "role " << key.first << ", index " << key.second;
    }
}

// Three one-control slices into the Engine page, the XF GTi is loaded: the page is made whole before it
// shows, with the car's values.
TEST(StartSlices, APageHalfBuiltWhenTheCarLoadsIsMadeWholeBeforeItShows) {
    Editor reference;
    ASSERT_TRUE(reference.open());
    reference.buildAll();
    const std::vector<int> whole = reference.pageCounts();
    ASSERT_GT(whole[0], 20);

    Editor e;
    e.game.windowPresent = true;
    e.game.loadCar("XFG");
    e.game.putBytes(facts::fieldAddress(facts::kXFG, 3), {12});  // Turbo off
    e.game.putFloat(facts::fieldAddress(facts::kXFG, 2), 1298.392f);
    ASSERT_TRUE(e.open());
    for (int i = 0; i < 3; ++i) e.tick();
    const MainWindow& seen = e.window;  // finds only what is made
    ASSERT_GT(descendantsOf(seen.DATA_frame(0)), 0);
    ASSERT_EQ(seen.Data_txt(2), nullptr) << "the first slices made the Engine page whole already";

    e.window.poll();
    EXPECT_TRUE(e.dialogs.messages.empty());
    EXPECT_TRUE(IsWindowVisible(seen.DATA_frame(0)));
    EXPECT_EQ(descendantsOf(seen.DATA_frame(0)), whole[0]);
    EXPECT_EQ(e.window.pages().fieldText(2), "1298.392");
    char turbo[16] = {};
    GetWindowTextA(seen.Data_cmb(2), turbo, sizeof turbo);
    EXPECT_STREQ(turbo, "Off");
}

// Halfway through the second page, it is shown: the rest of it is made first. The slices then make every
// page as a window built whole has it, hidden, with the tips of a window built whole.
TEST(StartSlices, PagesBuiltOneControlPerSliceComeOutAsPagesBuiltWhole) {
    Editor reference;
    ASSERT_TRUE(reference.open());
    reference.buildAll();
    const std::vector<int> whole = reference.pageCounts();

    Editor e;
    ASSERT_TRUE(e.open());
    const MainWindow& seen = e.window;
    int ticks = 0;
    for (; ticks < 2000 && descendantsOf(seen.DATA_frame(1)) < whole[1] / 2; ++ticks) e.tick();
    ASSERT_LT(descendantsOf(seen.DATA_frame(1)), whole[1]);
    e.window.pages().showPage(1);
    EXPECT_EQ(descendantsOf(seen.DATA_frame(1)), whole[1]);
    e.window.pages().FramesHIDE();

    for (; ticks < 2000 && !e.allWhole(whole); ++ticks) e.tick();
    EXPECT_TRUE(e.allWhole(whole));
    for (int k = 0; k < kPageCount; ++k) EXPECT_FALSE(IsWindowVisible(seen.DATA_frame(k))) << "page " << k;
    EXPECT_EQ(e.window.tooltipText(seen.Data_txt(4)), reference.window.tooltipText(reference.window.Data_txt(4)));
    EXPECT_FALSE(e.window.tooltipText(seen.Data_txt(4)).empty());
}

// A window moved to a monitor of another scale halfway through the Wheels page (its rear group made, the
// group's boxes not yet) comes out as a window started there.
TEST(StartSlices, AMoveToAnotherScaleHalfwayThroughAPageEndsAsAWindowStartedThere) {
    Editor reference(144);
    ASSERT_TRUE(reference.open());
    reference.buildAll();
    const std::vector<int> whole = reference.pageCounts();

    Editor moving(96);
    ASSERT_TRUE(moving.open());
    const MainWindow& seen = moving.window;
    int ticks = 0;
    for (; ticks < 2000 && (!seen.control(Role::RearGroup) || seen.control(Role::Tyre, 4)); ++ticks) moving.tick();
    ASSERT_NE(seen.control(Role::RearGroup), nullptr);
    ASSERT_EQ(seen.control(Role::Tyre, 4), nullptr);

    RECT suggested{300, 100, 300 + 400, 100 + 700};
    SendMessageW(moving.window.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    for (; ticks < 4000 && !moving.allWhole(whole); ++ticks) moving.tick();
    ASSERT_TRUE(moving.allWhole(whole));
    expectSameLooks(looks(moving.window), looks(reference.window));
}

// A screen reader asks every control made so far for its name and description after every slice; the
// window comes out as one built whole, its controls made once each, and each says what it would have said.
TEST(StartSlices, AScreenReaderAskingAfterEverySliceChangesNothing) {
    ScreenReader reader;
    Editor reference;
    ASSERT_TRUE(reference.open());
    reference.buildAll();
    const std::vector<int> whole = reference.pageCounts();
    const int totalWhole = descendantsOf(reference.window.hwnd());

    Editor sliced;
    ASSERT_TRUE(sliced.open());
    const MainWindow& seen = sliced.window;
    int ticks = 0;
    for (; ticks < 4000 && !sliced.allWhole(whole); ++ticks) {
        sliced.tick();
        for (const ControlSpec& row : mainWindowLayout())
            if (HWND h = seen.control(row.role, row.index)) {
                ScreenReader::name(h);
                ScreenReader::description(h);
            }
    }
    EXPECT_TRUE(sliced.allWhole(whole));
    EXPECT_EQ(descendantsOf(sliced.window.hwnd()), totalWhole);
    for (const ControlSpec& row : mainWindowLayout()) {
        if (row.role != Role::Field && row.role != Role::List && row.role != Role::Tyre) continue;
        HWND mine = seen.control(row.role, row.index);
        HWND theirs = static_cast<const MainWindow&>(reference.window).control(row.role, row.index);
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(ScreenReader::name(mine), ScreenReader::name(theirs))
            << "role " << static_cast<int>(row.role) << " index " << row.index;
        EXPECT_EQ(ScreenReader::description(mine), ScreenReader::description(theirs))
            << "role " << static_cast<int>(row.role) << " index " << row.index;
    }
}

// The order Tab walks a page (the window order of its controls) is the same for a page built in slices.
TEST(StartSlices, TabWalksAPageBuiltInSlicesAsAPageBuiltWhole) {
    Editor reference;
    ASSERT_TRUE(reference.open());
    reference.buildAll();
    const std::vector<int> whole = reference.pageCounts();
    Editor sliced;
    ASSERT_TRUE(sliced.open());
    for (int ticks = 0; ticks < 4000 && !sliced.allWhole(whole); ++ticks) sliced.tick();
    ASSERT_TRUE(sliced.allWhole(whole));

    auto order = [](MainWindow& w, int page) {
        std::vector<std::pair<int, int>> rows;
        HWND frame = w.DATA_frame(page);
        for (HWND h = GetWindow(frame, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            for (const ControlSpec& row : mainWindowLayout())
                if (static_cast<const MainWindow&>(w).control(row.role, row.index) == h)
                    rows.emplace_back(static_cast<int>(row.role), row.index);
        }
        return rows;
    };
    for (int k = 0; k < kPageCount; ++k) EXPECT_EQ(order(sliced.window, k), order(reference.window, k)) << "page " << k;
}

// The window closed halfway through the start and opened again by the same object: the pages are built
// again from nothing, each control once.
TEST(StartSlices, AWindowClosedHalfwayAndOpenedAgainBuildsItsPagesOnce) {
    Editor reference;
    ASSERT_TRUE(reference.open());
    reference.buildAll();
    const std::vector<int> whole = reference.pageCounts();
    const int totalWhole = descendantsOf(reference.window.hwnd());

    Editor again;
    ASSERT_TRUE(again.open());
    for (int i = 0; i < 25; ++i) again.tick();
    HWND first = again.window.hwnd();
    DestroyWindow(first);
    pumpNoTimers();
    SendMessageW(first, WM_TIMER, kBuildPagesTimerId, 0);  // a tick for the window gone
    ASSERT_EQ(again.window.hwnd(), nullptr);
    ASSERT_TRUE(again.open());
    for (int ticks = 0; ticks < 4000 && !again.allWhole(whole); ++ticks) again.tick();
    EXPECT_TRUE(again.allWhole(whole));
    EXPECT_EQ(descendantsOf(again.window.hwnd()), totalWhole);
    expectSameLooks(looks(again.window), looks(reference.window));
}

// The game's car changes from the XF GTi (one tyre set: the front group hidden) to the XR GT (both sets)
// while the Wheels page stands half built: both loads leave the page as a window built whole shows it.
TEST(StartSlices, ACarChangeOnAHalfBuiltWheelsPageShowsItAsAWholeOne) {
    auto wheels = [](MainWindow& w) {
        std::vector<std::string> seen;
        const MainWindow& c = w;
        seen.push_back(IsWindowVisible(c.control(Role::FrontGroup)) ? "front shown" : "front hidden");
        char caption[128] = {};
        GetWindowTextA(c.control(Role::RearGroup), caption, sizeof caption);
        seen.push_back(caption);
        for (int k = 0; k < 6; ++k) {
            char text[64] = {};
            GetWindowTextA(c.Data_WHL(k), text, sizeof text);
            seen.push_back(text);
        }
        return seen;
    };
    auto drive = [&](Editor& e) {
        std::vector<std::vector<std::string>> out;
        e.game.windowPresent = true;
        e.game.loadCar("XFG");
        morvaine::testing::putFactoryCar(e.game, facts::kXFG);
        e.window.poll();
        e.window.pages().showPage(2);
        out.push_back(wheels(e.window));
        e.game.loadCar("XRG");
        morvaine::testing::putFactoryCar(e.game, facts::kXRG);
        e.window.poll();
        e.window.pages().showPage(2);
        out.push_back(wheels(e.window));
        return out;
    };
    Editor reference;
    ASSERT_TRUE(reference.open());
    reference.buildAll();
    const std::vector<int> whole = reference.pageCounts();
    const auto want = drive(reference);

    Editor sliced;
    ASSERT_TRUE(sliced.open());
    const MainWindow& seen = sliced.window;
    for (int ticks = 0; ticks < 2000 && (!seen.control(Role::RearGroup) || seen.control(Role::Tyre, 5)); ++ticks)
        sliced.tick();
    ASSERT_NE(seen.control(Role::RearGroup), nullptr);
    ASSERT_EQ(seen.control(Role::FrontGroup), nullptr);
    EXPECT_EQ(drive(sliced), want);
    // The pages no load needs (Presets, Default) are still the slices' to make; made, each control is there once.
    for (int ticks = 0; ticks < 2000 && !sliced.allWhole(whole); ++ticks) sliced.tick();
    EXPECT_TRUE(sliced.allWhole(whole));
    EXPECT_EQ(sliced.dialogs.messages, reference.dialogs.messages);
}

// A page button clicked while the start is still building the pages, with no game running: the page it
// shows is made whole, and nothing else is made in that click -- the other pages are the slices' work. (The
// click's reload reads every box, for the factory marks and the engine graph; a read makes no page, or the
// window would not answer for the ~100 ms the first three pages take.)
class StartClick : public ::testing::TestWithParam<int> {};

TEST_P(StartClick, APageButtonClickedDuringTheStartMakesOnlyItsPage) {
    const int shownPage = GetParam();
    Editor reference;
    ASSERT_TRUE(reference.open());
    reference.buildAll();
    const std::vector<int> whole = reference.pageCounts();

    Editor e;
    ASSERT_TRUE(e.open(20));
    const MainWindow& seen = e.window;
    const std::vector<int> before = e.pageCounts();
    SendMessageW(e.window.FRAME_cmd(shownPage), BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindowVisible(seen.DATA_frame(shownPage)));
    const std::vector<int> after = e.pageCounts();
    for (int k = 0; k < kPageCount; ++k) {
        if (k == shownPage) EXPECT_EQ(after[static_cast<std::size_t>(k)], whole[static_cast<std::size_t>(k)]);
        else EXPECT_EQ(after[static_cast<std::size_t>(k)], before[static_cast<std::size_t>(k)]) << "page " << k;
    }
}

// The Presets page (3) and the Default page (4): neither shows a box of the first three pages.
INSTANTIATE_TEST_SUITE_P(OtherPages, StartClick, ::testing::Values(3, 4));

}  // namespace
}  // namespace morvaine::win
