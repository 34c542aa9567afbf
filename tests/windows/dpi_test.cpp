// The main window moved to a monitor of another scale (WM_DPICHANGED) against a window started on such a
// monitor: every control at the same place and size with a font of the same size, the frame around the
// client area the layout needs, and the user's texts, page and focus kept.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "app/win/main_window.h"
#include "support/car_data.h"
#include "support/fake_game.h"

namespace morvaine::win {
namespace {

using morvaine::testing::FakeGame;
using morvaine::testing::ScriptedDialogs;

class NoFiles : public PresetFiles {
public:
    std::optional<std::string> readFile(const FilePath&) override { return std::nullopt; }
    bool writeFile(const FilePath&, const std::string&) override { return false; }
};

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::string textOf(HWND h) {
    char buffer[256] = {};
    GetWindowTextA(h, buffer, sizeof buffer);
    return buffer;
}

// One control as the user sees it: its rectangle in the main window's client area, the height of its
// font (0: none set), and whether it shows.
struct Look {
    RECT rect;
    LONG fontHeight;
    bool visible;
    bool operator==(const Look& o) const {
        return EqualRect(&rect, &o.rect) && fontHeight == o.fontHeight && visible == o.visible;
    }
};
std::ostream& operator<<(std::ostream& os, const Look& l) {
    return os << "{" << l.rect.left << ", " << l.rect.top << ", " << l.rect.right << ", " << l.rect.bottom
              << "; font " << l.fontHeight << (l.visible ? "; shown}" : "; hidden}");
}

// The whole window: its client size, its outer size and every control of the layout by role and index.
struct WindowLook {
    SIZE client{};
    SIZE outer{};
    std::map<std::pair<int, int>, Look> controls;
};

// An editor with its own in-memory game holding the factory XR GT, which shows both tyre groups.
struct Editor {
    explicit Editor(int dpi) {
        game.windowPresent = true;
        game.loadCar("XRG");
        morvaine::testing::putFactoryCar(game, facts::kXRG);
        window.startAtDpi(dpi);
    }
    bool open(bool buildPages = true) {
        if (!window.create(GetModuleHandleW(nullptr), /*startTimer=*/false, /*quitOnClose=*/false)) return false;
        ShowWindow(window.hwnd(), SW_SHOWNA);
        if (buildPages) {
            pump();
            window.poll();
            pump();
            buildAll();
        }
        return true;
    }
    // The pages are built a slice per tick after the start; this makes what is left of them at once (every
    // control asked for), so that two windows are compared whole.
    void buildAll() {
        for (const ControlSpec& row : mainWindowLayout()) window.control(row.role, row.index);
    }
    WindowLook look() const {
        WindowLook l;
        RECT r;
        GetClientRect(window.hwnd(), &r);
        l.client = {r.right, r.bottom};
        GetWindowRect(window.hwnd(), &r);
        l.outer = {r.right - r.left, r.bottom - r.top};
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
            l.controls[{static_cast<int>(row.role), row.index}] = {place, height, IsWindowVisible(h) != FALSE};
        }
        return l;
    }

    FakeGame game;
    ScriptedDialogs dialogs;
    CommandGate gate{dialogs};
    EditorState state{game, gate, NumberFormat{'.'}};
    NoFiles files;
    MainWindow window{state, files, L"Presets", gate};
};

void expectSameLook(const WindowLook& moved, const WindowLook& started, const char* what) {
    EXPECT_EQ(moved.client.cx, started.client.cx) << what;
    EXPECT_EQ(moved.client.cy, started.client.cy) << what;
    EXPECT_EQ(moved.outer.cx, started.outer.cx) << what;
    EXPECT_EQ(moved.outer.cy, started.outer.cy) << what;
    ASSERT_EQ(moved.controls.size(), started.controls.size()) << what;
    for (const auto& [key, look] : started.controls) {
        const auto it = moved.controls.find(key);
        ASSERT_NE(it, moved.controls.end()) << what;
        EXPECT_EQ(it->second, look) << what << ": role " << key.first << ", index " << key.second;
    }
}

// What the system sends when the window lands on a monitor of `dpi`: the new DPI twice and a suggested
// outer rectangle.
void moveToMonitor(HWND window, int dpi, RECT suggested) {
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    pump();
}

TEST(PerMonitorDpi, AWindowMovedTo144DpiLooksLikeOneStartedThereAndKeepsWhatTheUserDid) {
    Editor moving(96);
    ASSERT_TRUE(moving.open());
    const WindowLook at96 = moving.look();
    // Sanity of the layout at both scales: Boost's box, 1800 twips from the page's left, is 120 pixels in at
    // 96 dpi and 180 at 144.
    RECT boost;
    GetWindowRect(moving.window.Data_txt(4), &boost);
    MapWindowPoints(HWND_DESKTOP, moving.window.DATA_frame(0), reinterpret_cast<POINT*>(&boost), 2);
    EXPECT_EQ(boost.left, 120);

    // The user has the Chassis page in view, Boost changed and not applied, the focus in Weight's box.
    SendMessageW(moving.window.FRAME_cmd(1), BM_CLICK, 0, 0);
    SetWindowTextA(moving.window.Data_txt(4), "1.75");
    SetFocus(moving.window.Data_txt(11));
    pump();
    ASSERT_TRUE(IsWindowEnabled(moving.window.control(Role::Apply)));
    ASSERT_EQ(GetFocus(), moving.window.Data_txt(11));

    moveToMonitor(moving.window.hwnd(), 144, {640, 200, 640 + 330, 200 + 620});
    // Nothing the user did is lost.
    EXPECT_EQ(textOf(moving.window.Data_txt(4)), "1.75");
    EXPECT_TRUE(IsWindowEnabled(moving.window.control(Role::Apply)));
    EXPECT_TRUE(IsWindowVisible(moving.window.DATA_frame(1)));
    for (int k = 2; k < kPageCount; ++k) EXPECT_FALSE(IsWindowVisible(moving.window.DATA_frame(k))) << "page " << k;
    EXPECT_EQ(GetFocus(), moving.window.Data_txt(11));

    Editor started(144);
    ASSERT_TRUE(started.open());
    SendMessageW(started.window.FRAME_cmd(1), BM_CLICK, 0, 0);
    pump();
    expectSameLook(moving.look(), started.look(), "moved to 144 dpi");

    GetWindowRect(moving.window.Data_txt(4), &boost);
    MapWindowPoints(HWND_DESKTOP, moving.window.DATA_frame(0), reinterpret_cast<POINT*>(&boost), 2);
    EXPECT_EQ(boost.left, 180);
    // The place is the one suggested; the size is the layout's.
    RECT outer;
    GetWindowRect(moving.window.hwnd(), &outer);
    EXPECT_EQ(outer.left, 640);
    EXPECT_EQ(outer.top, 200);

    // And back: exactly as it was at 96 dpi.
    moveToMonitor(moving.window.hwnd(), 96, {100, 150, 100 + 220, 150 + 410});
    WindowLook back = moving.look();
    // The page in view differs from the first look (Engine then, Chassis now); compare the places alone.
    for (auto& [key, look] : back.controls) look.visible = at96.controls.at(key).visible;
    expectSameLook(back, at96, "back at 96 dpi");
    EXPECT_EQ(textOf(moving.window.Data_txt(4)), "1.75");
}

TEST(PerMonitorDpi, PagesBuiltAfterTheMoveAreBuiltAtTheNewDpi) {
    // The pages' controls are made once the window is up; here the move comes first.
    Editor moving(96);
    ASSERT_TRUE(moving.open(/*buildPages=*/false));
    ASSERT_EQ(moving.window.dpi(), 96);
    moveToMonitor(moving.window.hwnd(), 120, {300, 100, 300 + 260, 100 + 500});
    moving.window.poll();
    pump();
    moving.buildAll();

    Editor started(120);
    ASSERT_TRUE(started.open());
    expectSameLook(moving.look(), started.look(), "pages built at 120 dpi");
}

// Before a move the system asks which outer size the window takes at the new DPI, and then suggests a
// rectangle of that size: the answer is the size of a window started there, and the suggestion is taken
// as it stands, so that a window at the edge between two monitors does not flip between them.
TEST(PerMonitorDpi, TheSizeAnsweredBeforeAMoveIsTheSizeTheWindowTakes) {
    constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE
    Editor moving(96);
    ASSERT_TRUE(moving.open());
    Editor started(144);
    ASSERT_TRUE(started.open());
    const SIZE there = started.look().outer;

    SIZE answered{0, 0};
    EXPECT_TRUE(SendMessageW(moving.window.hwnd(), kGetDpiScaledSize, 144, reinterpret_cast<LPARAM>(&answered)));
    EXPECT_EQ(answered.cx, there.cx);
    EXPECT_EQ(answered.cy, there.cy);

    moveToMonitor(moving.window.hwnd(), 144, {700, 40, 700 + answered.cx, 40 + answered.cy});
    RECT outer;
    GetWindowRect(moving.window.hwnd(), &outer);
    EXPECT_EQ(outer.left, 700);
    EXPECT_EQ(outer.top, 40);
    EXPECT_EQ(outer.right - outer.left, there.cx);
    EXPECT_EQ(outer.bottom - outer.top, there.cy);
    expectSameLook(moving.look(), started.look(), "moved to 144 dpi after the system asked");
}

}  // namespace
}  // namespace morvaine::win
