// The notice a hotkey leaves: shown over another program's window without taking its focus or its clicks,
// heard by a screen reader as an alert, gone after its time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/win/notice_window.h"

namespace morvaine::win {
namespace {

// File-level because a WinEvent callback gets no pointer of the caller's: this is the way it hands
// over what it heard. A test empties it before setting its hook.
std::vector<HWND> alerts;
// An out-of-context hook calls back on the thread that set it, while that thread takes messages.
// Alerts therefore arrive inside pumpUntil, and the vector needs no lock.
void CALLBACK onAlert(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG, DWORD, DWORD) {
    if (event == EVENT_SYSTEM_ALERT) alerts.push_back(hwnd);
}

// The windows belong to the test's own thread, so their timers and the hook's calls move on only
// while messages are taken here. The condition is asked after each emptying of the queue, and once
// more after the limit, so one that came true during the last sleep still counts.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        Sleep(10);
    }
    return done();
}

std::wstring titleOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// A stand-in for the game: a window of its own in front, its keyboard focus in a box.
class NoticeWindowTest : public ::testing::Test {
protected:
    // The system may refuse a change of foreground window, so both states are asserted: without
    // them the later checks that nothing was taken would mean nothing. A fatal failure here skips
    // the test body, but TearDown still runs.
    void SetUp() override {
        game = CreateWindowExW(0, L"STATIC", L"Live For Speed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 640, 480,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        box = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, game, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
        SetForegroundWindow(game);
        SetFocus(box);
        pumpUntil([&] { return GetForegroundWindow() == game && GetFocus() == box; });
        ASSERT_EQ(GetForegroundWindow(), game);
        ASSERT_EQ(GetFocus(), box);
    }
    // Destroying the parent destroys the edit box with it.
    void TearDown() override { DestroyWindow(game); }

    HWND game = nullptr;
    HWND box = nullptr;
    NoticeWindow notice;
};

TEST_F(NoticeWindowTest, ShowsOverTheGameWithoutTakingItsFocusAndIsReadAsAnAlert) {
    alerts.clear();
    // The hook must be in place before the notice shows, since earlier events are not delivered.
    // The process id keeps out other programs' alerts; thread 0 admits every thread of this
    // process.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, onAlert,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);

    ASSERT_TRUE(notice.show(GetModuleHandleW(nullptr), game, "XR GT: xrg_race.mrv loaded, 4 fields changed", false,
                            false, 60000));
    HWND shown = notice.hwnd();
    pumpUntil([&] { return !alerts.empty(); });
    UnhookWinEvent(hook);

    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_EQ(GetForegroundWindow(), game);
    EXPECT_EQ(GetFocus(), box);
    EXPECT_EQ(titleOf(shown), L"XR GT: xrg_race.mrv loaded, 4 fields changed");
    // Comparing the whole vector checks the count as well as the sender: a second alert heard by
    // then, or one from another window, fails.
    EXPECT_EQ(alerts, std::vector<HWND>{shown});

    const LONG_PTR ex = GetWindowLongPtrW(shown, GWL_EXSTYLE);
    for (LONG_PTR bit : {LONG_PTR{WS_EX_NOACTIVATE}, LONG_PTR{WS_EX_TOPMOST}, LONG_PTR{WS_EX_TOOLWINDOW},
                         LONG_PTR{WS_EX_LAYERED}, LONG_PTR{WS_EX_TRANSPARENT}})
        EXPECT_TRUE(ex & bit) << std::hex << bit;
    // Clicks go through to what lies beneath.
    EXPECT_EQ(SendMessageW(shown, WM_NCHITTEST, 0, MAKELPARAM(0, 0)), HTTRANSPARENT);
    // The low word of the last parameter is the hit-test result and the high word the mouse
    // message, as Windows packs them.
    EXPECT_EQ(SendMessageW(shown, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(shown), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);

    // Within the work area of the game's monitor, near its top-right corner.
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is set first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(game, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT place;
    GetWindowRect(shown, &place);
    EXPECT_GE(place.left, monitor.rcWork.left);
    EXPECT_LE(place.right, monitor.rcWork.right);
    EXPECT_GE(place.top, monitor.rcWork.top);
    // The whole notice must lie in the top-right quarter: for a work area of 1920 by 1040 at the
    // origin, its left edge is beyond 960 and its bottom edge above 520.
    EXPECT_GT(place.left, (monitor.rcWork.left + monitor.rcWork.right) / 2);
    EXPECT_LT(place.bottom, (monitor.rcWork.top + monitor.rcWork.bottom) / 2);
    EXPECT_GT(place.right - place.left, 0);
}

// The first notice gets 60000 and the second 200. If the first one's time still ruled, the window
// would outlast the 3000 ms that pumpUntil allows, and the test would fail.
TEST_F(NoticeWindowTest, ANewNoticeReplacesTheShownOneAndEachGoesAfterItsTime) {
    ASSERT_TRUE(notice.show(GetModuleHandleW(nullptr), game, "first", false, false, 60000));
    HWND shown = notice.hwnd();
    ASSERT_TRUE(notice.show(GetModuleHandleW(nullptr), game, "Edits wait for Apply in Morvaine", true, false, 200));
    EXPECT_EQ(notice.hwnd(), shown);
    EXPECT_EQ(titleOf(shown), L"Edits wait for Apply in Morvaine");
    EXPECT_TRUE(IsWindowVisible(shown));

    EXPECT_TRUE(pumpUntil([&] { return !IsWindowVisible(shown); }));
    // Going away must leave the focus alone too, not just appearing.
    EXPECT_EQ(GetForegroundWindow(), game);
    EXPECT_EQ(GetFocus(), box);
}

}  // namespace
}  // namespace morvaine::win
