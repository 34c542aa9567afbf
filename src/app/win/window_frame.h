// The outer size of a window from the client area it must have. The frame a system draws differs between
// Windows versions, themes, caption fonts and accessibility settings (and between Wine versions), so a
// window whose contents have a fixed size asks the system for the frame instead of assuming one.
#pragma once

#include <windows.h>

namespace morvaine::win {

// The window rectangle whose client area is `client`, for a window of these styles (without a menu) at
// this DPI. Uses AdjustWindowRectExForDpi where the system has it (Windows 10 1607 and later, recent
// Wine), AdjustWindowRectEx, which takes the system DPI, elsewhere.
RECT windowRectForClient(const RECT& client, DWORD style, DWORD exStyle, UINT dpi);

// The system DPI (the screen's logical pixels per inch); 96 when it cannot be told.
UINT systemDpi();
// The DPI a window is drawn at: its monitor's for a per-monitor aware program (GetDpiForWindow, Windows 10
// 1607 and later), the system DPI elsewhere.
UINT dpiOfWindow(HWND window);

}  // namespace morvaine::win
