// Driving the real main window in the benchmark's own process: the dialogs answered at once, the program's
// own message loop until something is done, a window brought to the front, the screen brought up to date.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/win/main_window.h"
#include "cardata/editor_state.h"
#include "game/user_dialogs.h"
#include "windows/standin_process.h"

namespace morvaine::bench {

// The open dialog answered at once with the benchmark's preset, where the system's file dialog would wait
// for the user; any message makes the run worthless.
class AnsweringDialogs final : public UserDialogs {
public:
    FilePath presetFile;
    void message(std::string_view text, std::string_view) override {
        throw std::runtime_error("the editor showed a message: " + std::string(text));
    }
    std::optional<FilePath> choosePresetFile(FileDialogMode, const FileDialogSetup&) override { return presetFile; }
};

// The program's own loop until `done`, woken by each message as it comes; false when `ms` ran out first.
inline bool pumpUntil(win::MainWindow& w, const std::function<bool()>& done, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (w.preTranslate(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

// `window` in front, as the player's switch to it would put it.
inline void bringToFront(win::MainWindow& w, HWND window) {
    SetForegroundWindow(window);
    if (!pumpUntil(w, [&] { return GetForegroundWindow() == window; }, 2000))
        throw std::runtime_error("a window could not be brought to the front");
}

inline void settle(win::MainWindow& w, DWORD ms = 0) {
    pumpUntil(w, [] { return false; }, ms);
    RedrawWindow(w.hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
}

// The window shown without the focus, the stand-in's XR GT loaded into it at a poll, the Presets page open.
inline void showXrgOnPresets(win::MainWindow& w, testing::StandinProcess& game, const EditorState& state) {
    ShowWindow(w.hwnd(), SW_SHOWNOACTIVATE);
    game.setCar("XRG");
    w.poll();
    constexpr int kPresetsPage = 3;
    SendMessageW(w.FRAME_cmd(kPresetsPage), BM_CLICK, 0, 0);
    settle(w);
    if (state.car.CARindex != 2) throw std::runtime_error("the window did not load the stand-in's XR GT");
}

}  // namespace morvaine::bench
