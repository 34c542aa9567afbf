// A notice that takes no focus: a small topmost window near the top-right corner of the game's monitor
// that says for a few seconds what a hotkey did ("XR GT: race.mrv loaded, 4 fields changed") or why it did
// nothing. It is never activated (the game keeps the keyboard), lets clicks through to what lies beneath,
// and stays off the taskbar; a screen reader hears its text as an alert, since a background window's name
// change is not read. An optional sound tells a success from a refusal when a full-screen game hides every
// window.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "app/win/gdi_handles.h"
#include "app/win/window_base.h"

namespace morvaine::win {

inline constexpr UINT kNoticeMilliseconds = 3000;

class NoticeWindow : public WindowBase<NoticeWindow> {
public:
    NoticeWindow() = default;
    ~NoticeWindow();

    // Shows `text` (UTF-8) on the monitor that holds `gameWindow` (the game window; the primary monitor when
    // there is none) for `milliseconds`, then hides it. A notice shown again replaces the one shown.
    bool show(HINSTANCE instance, HWND gameWindow, std::string_view text, bool refused, bool sound,
              UINT milliseconds = kNoticeMilliseconds);
    void hide();
    bool shown() const { return hwnd_ && IsWindowVisible(hwnd_); }
    const std::wstring& text() const { return text_; }

private:
    friend class WindowBase<NoticeWindow>;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void windowGone() {}
    bool create(HINSTANCE instance);
    void place(HWND gameWindow);
    void paint();

    std::wstring text_;
    bool refused_ = false;
    Font font_;
    int fontDpi_ = 0;
};

}  // namespace morvaine::win
