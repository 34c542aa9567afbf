// The program: the real game link, dialogs, preset files and history around the main window, and the message
// loop. Closing the window ends the program.
#include <windows.h>

#include <commctrl.h>

#include "app/win/main_window.h"
#include "cardata/editor_state.h"
#include "platform/locale.h"
#include "platform/win32_dialogs.h"
#include "platform/win32_process.h"
#include "presets/history.h"
#include "presets/preset_file.h"

namespace {

// The layout is scaled once, by the system DPI. The newer call comes first; both are looked up at run
// time so that the program still starts where they are missing. A manifest that already chose an
// awareness makes them fail, which is fine.
void becomeDpiAware() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    using SetContext = BOOL(WINAPI*)(HANDLE);
    using SetAware = BOOL(WINAPI*)();
    if (auto setContext = reinterpret_cast<SetContext>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
        // DPI_AWARENESS_CONTEXT_SYSTEM_AWARE
        if (setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-2)))) return;
    }
    if (auto setAware = reinterpret_cast<SetAware>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware"))))
        setAware();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    becomeDpiAware();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    morvaine::Win32ProcessPort process;
    morvaine::Win32Dialogs dialogs;
    morvaine::EditorState state(process, dialogs, morvaine::userNumberFormat());
    morvaine::DiskPresetFiles files;
    // Every write into the game is kept per car in History/<code>.txt, next to Presets.
    morvaine::DiskHistoryFiles historyFiles;
    morvaine::History history(historyFiles, morvaine::inFolder(morvaine::programFolder(), "History"), dialogs);
    state.history = &history;
    morvaine::win::MainWindow window(state, files, morvaine::inFolder(morvaine::programFolder(), "Presets"));
    window.setHistory(&history);
    if (!window.create(instance)) return 1;
    dialogs.setOwner(window.hwnd());
    ShowWindow(window.hwnd(), showCommand);
    UpdateWindow(window.hwnd());

    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        if (window.preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return got == 0 ? static_cast<int>(msg.wParam) : 1;
}
