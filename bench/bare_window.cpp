// The yardstick for Morvaine's start-up: the least a Win32 program does to show a window of the editor's
// size and style -- ten labelled boxes and a button in the editor's fonts, shown and painted, and a
// dialog-style message loop. It imports user32 and gdi32 only (beside the C runtime's kernel32).
//
//   bare_window.exe                       the window alone
//   bare_window.exe "t0|t1|...|t9"         and, at the first tick of a timer of the editor's poll interval,
//                                          those ten texts in its boxes (as the editor shows a car's values)
//   bare_window.exe now "t0|t1|...|t9"     those texts in its boxes before it is first shown
#include <windows.h>

namespace {

constexpr int kBoxes = 10;
constexpr UINT kPollIntervalMs = 333;  // the editor's poll interval
constexpr UINT_PTR kPollTimer = 1;

// The editor's client area and its Engine page, in twips (1/1440 inch).
constexpr int kClientWidthTwips = 3015;
constexpr int kClientHeightTwips = 5630;
constexpr int kPageLeft = 120, kPageTop = 1260;
constexpr int kNameLeft = 60, kNameWidth = 1740, kInputLeft = 1800, kInputWidth = 915, kRowHeight = 330;
constexpr int kFirstRowTop = 300;

const wchar_t* const kNames[kBoxes] = {L"EngineType",      L"Cylinders",  L"Displacement", L"Turbo",   L"Boost",
                                       L"General Power",   L"PowerBand Width", L"PowerCurve", L"Redline", L"Revtime"};

HWND g_boxes[kBoxes] = {};
char* g_texts = nullptr;  // the ten texts, '|'-separated, or null

void showTexts() {
    char* text = g_texts;
    for (int i = 0; i < kBoxes && text; ++i) {
        char* end = text;
        while (*end && *end != '|') ++end;
        const char separator = *end;
        *end = '\0';
        SetWindowTextA(g_boxes[i], text);
        text = separator ? end + 1 : nullptr;
    }
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
        if (wParam == kPollTimer) {
            KillTimer(hwnd, kPollTimer);
            showTexts();
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    bool atOnce = false;
    if (commandLine && commandLine[0] == 'n' && commandLine[1] == 'o' && commandLine[2] == 'w' && commandLine[3] == ' ') {
        atOnce = true;
        commandLine += 4;
    }
    if (commandLine && *commandLine) {
        g_texts = commandLine;
        // The texts come quoted as one argument.
        if (*g_texts == '"') {
            ++g_texts;
            for (char* p = g_texts; *p; ++p)
                if (*p == '"') *p = '\0';
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    auto px = [dpi](int twips) { return MulDiv(twips, dpi, 1440); };
    auto font = [dpi](const wchar_t* face, int centipoints, BYTE pitch) {
        return CreateFontW(-MulDiv(centipoints, dpi, 7200), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch, face);
    };

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareWindow";
    if (!RegisterClassW(&windowClass)) return 1;
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT outer{0, 0, px(kClientWidthTwips), px(kClientHeightTwips)};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    HWND hwnd = CreateWindowExW(exStyle, L"BareWindow", L"Bare window", style, px(100), px(150),
                                outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;

    HFONT nameFont = font(L"Lucida Console", 825, FIXED_PITCH | FF_MODERN);
    HFONT boxFont = font(L"Comic Sans MS", 825, DEFAULT_PITCH | FF_DONTCARE);
    HFONT buttonFont = font(L"Arial", 975, DEFAULT_PITCH | FF_DONTCARE);
    for (int i = 0; i < kBoxes; ++i) {
        const int top = kPageTop + kFirstRowTop + i * kRowHeight;
        HWND name = CreateWindowExW(0, L"STATIC", kNames[i], WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE,
                                    px(kPageLeft + kNameLeft), px(top), px(kNameWidth), px(kRowHeight), hwnd, nullptr,
                                    instance, nullptr);
        g_boxes[i] = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                     px(kPageLeft + kInputLeft), px(top), px(kInputWidth), px(kRowHeight), hwnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)), instance, nullptr);
        SendMessageW(name, WM_SETFONT, reinterpret_cast<WPARAM>(nameFont), FALSE);
        SendMessageW(g_boxes[i], WM_SETFONT, reinterpret_cast<WPARAM>(boxFont), FALSE);
    }
    HWND button = CreateWindowExW(0, L"BUTTON", L"Apply", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                  px(1980), px(5240), px(1035), px(375), hwnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance, nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont), FALSE);

    if (g_texts && atOnce) showTexts();
    else if (g_texts) SetTimer(hwnd, kPollTimer, kPollIntervalMs, nullptr);
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(hwnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DeleteObject(nameFont);
    DeleteObject(boxFont);
    DeleteObject(buttonFont);
    return 0;
}
