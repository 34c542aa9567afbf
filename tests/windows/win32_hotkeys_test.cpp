// The system's hotkeys for real: a key registered for our window reaches it while another window has the
// focus, a key already taken cannot be registered, a held key acts once, and the hot-key control's keys
// come out as RegisterHotKey takes them.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <functional>
#include <vector>

#include "keyboard_input.h"
#include "platform/win32_hotkeys.h"

namespace morvaine {
namespace {

// Modifier bits and keys as Windows numbers them, written out here.
constexpr std::uint32_t kAlt = 1, kCtrl = 2, kShift = 4;
constexpr std::uint32_t kVkF1 = 0x70, kVkF9 = 0x78;

void pumpFor(std::chrono::milliseconds time, const std::function<bool()>& done = [] { return false; }) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return;
        Sleep(10);
    }
}

// Ctrl+Alt+F9 pressed and let go, the F9 held for `repeats` auto-repeats more.
void pressCtrlAltF9(int repeats = 0) {
    std::vector<std::pair<WORD, bool>> strokes = {{VK_CONTROL, true}, {VK_MENU, true}, {VK_F9, true}};
    for (int i = 0; i < repeats; ++i) strokes.push_back({VK_F9, true});
    strokes.insert(strokes.end(), {{VK_F9, false}, {VK_MENU, false}, {VK_CONTROL, false}});
    testing::sendKeys(strokes);
}

// The actions our window's port lets act, as the main window asks it at each WM_HOTKEY.
Win32HotkeyPort* hearingPort = nullptr;
std::vector<int> hotkeysHeard;
LRESULT CALLBACK hearingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOTKEY && hearingPort) {
        if (const int action = hearingPort->pressed(wParam); action >= 0) hotkeysHeard.push_back(action);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class Win32HotkeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW cls{};
        cls.lpfnWndProc = hearingProc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"MorvaineHotkeyHearer";
        RegisterClassW(&cls);
        ours = CreateWindowExW(0, L"MorvaineHotkeyHearer", L"ours", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
        other = CreateWindowExW(0, L"MorvaineHotkeyHearer", L"Live For Speed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300,
                                100, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetForegroundWindow(other);
        SetFocus(other);
        pumpFor(std::chrono::milliseconds(2000), [&] { return GetForegroundWindow() == other; });
        ASSERT_EQ(GetForegroundWindow(), other);
        hotkeysHeard.clear();
    }
    void TearDown() override {
        DestroyWindow(ours);
        DestroyWindow(other);
    }

    HWND ours = nullptr;
    HWND other = nullptr;
};

TEST_F(Win32HotkeysTest, ARegisteredKeyReachesOurWindowWhileAnotherHasTheFocusAndActsOnceWhenHeld) {
    Win32HotkeyPort port(ours);
    hearingPort = &port;
    ASSERT_TRUE(port.registerKey(2, Hotkey{kCtrl | kAlt, kVkF9}));
    // The same key cannot be taken again, by this program or another.
    Win32HotkeyPort second(other);
    EXPECT_FALSE(second.registerKey(0, Hotkey{kCtrl | kAlt, kVkF9}));

    pressCtrlAltF9(2);  // the key held: two auto-repeats
    pumpFor(std::chrono::milliseconds(1500), [] { return hotkeysHeard.size() > 1; });

    EXPECT_EQ(hotkeysHeard, std::vector<int>{2});
    EXPECT_EQ(GetForegroundWindow(), other);

    // Pressed again once let go: it acts again.
    hotkeysHeard.clear();
    pressCtrlAltF9();
    pumpFor(std::chrono::milliseconds(1000), [] { return !hotkeysHeard.empty(); });
    EXPECT_EQ(hotkeysHeard, std::vector<int>{2});

    // Let go of: the key reaches nobody of ours, and can be taken again.
    port.unregisterKey(2);
    hotkeysHeard.clear();
    pressCtrlAltF9();
    pumpFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(hotkeysHeard.empty());
    EXPECT_TRUE(second.registerKey(0, Hotkey{kCtrl | kAlt, kVkF9}));
    second.unregisterKey(0);
    EXPECT_EQ(Win32HotkeyPort::actionOf(12345), -1);
    hearingPort = nullptr;
}

// Keys typed into the standard hot-key control, read back through the program's conversion.
TEST_F(Win32HotkeysTest, TheHotKeyControlsShiftAndAltComeOutAsRegisterHotKeyTakesThem) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_HOTKEY_CLASS};
    InitCommonControlsEx(&controls);
    HWND control = CreateWindowExW(0, HOTKEY_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 150, 24, other, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(control, nullptr);
    SetFocus(control);
    pumpFor(std::chrono::milliseconds(1000), [&] { return GetFocus() == control; });
    ASSERT_EQ(GetFocus(), control);

    struct Case {
        WORD modifier;
        WORD vk;
        Hotkey expected;
    };
    const Case cases[] = {{VK_SHIFT, static_cast<WORD>(kVkF1), {kShift, kVkF1}}, {VK_MENU, 'A', {kAlt, 'A'}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        testing::sendKeys({{c.modifier, true}, {c.vk, true}, {c.vk, false}, {c.modifier, false}});
        pumpFor(std::chrono::milliseconds(1000), [&] {
            return (SendMessageW(control, HKM_GETHOTKEY, 0, 0) & 0xFF) == c.vk;
        });
        const auto value = static_cast<std::uint16_t>(SendMessageW(control, HKM_GETHOTKEY, 0, 0));
        EXPECT_EQ(hotkeyOfControl(value), c.expected) << std::hex << value;
    }
}

}  // namespace
}  // namespace morvaine
