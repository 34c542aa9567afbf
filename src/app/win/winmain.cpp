// The program: the real game link, dialogs, preset files and history around the main window, and the message
// loop. Closing the window ends the program.
#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>
#include <utility>

#include "app/command_gate.h"
#include "app/handover.h"
#include "app/hotkeys.h"
#include "app/win/main_window.h"
#include "cardata/editor_state.h"
#include "platform/locale.h"
#include "platform/win32_dialogs.h"
#include "platform/win32_elevation.h"
#include "platform/win32_process.h"
#include "history/history.h"
#include "presets/preset_file.h"

namespace {

// A program that may run as administrator takes no library from its own folder (a downloads folder may
// hold one planted there): whatever is loaded at run time comes from the system folder alone. The call is
// looked up at run time, as older systems lack it; there the current folder at least leaves the search.
void loadLibrariesFromSystemOnly() {
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const auto setDirectories = kernel32 ? reinterpret_cast<SetDirectories>(reinterpret_cast<void*>(
                                               GetProcAddress(kernel32, "SetDefaultDllDirectories")))
                                         : nullptr;
    if (!setDirectories || !setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

// Per-monitor aware (v2), so that the window lays itself out at each monitor's scale; system aware where
// that is unknown. The manifest says the same and normally settles it, which makes these calls fail; they
// are looked up at run time so that the program still starts where they are missing.
void becomeDpiAware() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    using SetContext = BOOL(WINAPI*)(HANDLE);
    using SetAware = BOOL(WINAPI*)();
    if (auto setContext = reinterpret_cast<SetContext>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then DPI_AWARENESS_CONTEXT_SYSTEM_AWARE
        if (setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;
        if (setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-2)))) return;
    }
    if (auto setAware = reinterpret_cast<SetAware>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware"))))
        setAware();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    loadLibrariesFromSystemOnly();
    becomeDpiAware();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    morvaine::Win32ProcessPort process;
    morvaine::Win32Dialogs shownDialogs;
    // Every command runs through the gate, and every message and file dialog goes through it: a hotkey's
    // command raises no message box (what it would show goes to its notice), and no command starts while
    // a box is up.
    morvaine::CommandGate gate(shownDialogs);
    morvaine::EditorState state(process, gate, morvaine::userNumberFormat());
    morvaine::DiskPresetFiles files;
    // Every write into the game is kept per car in History/<code>.txt, next to Presets.
    morvaine::DiskFilesUnderLock historyFiles;
    morvaine::History history(historyFiles, morvaine::inFolder(morvaine::programFolder(), "History"), gate);
    state.history = &history;
    // The texts an instance handed over when it started this one as administrator: read as data from the
    // temporary folder alone, and left there. The window takes the file (deletes it, which tells that
    // instance it may close) only once they stand in its boxes after its first load.
    const std::optional<morvaine::FilePath> handoverPath = morvaine::handoverFileOnCommandLine();
    morvaine::Win32HandedOverFile handedOverFile(handoverPath.value_or(morvaine::FilePath()));
    std::optional<morvaine::Handover> handover;
    if (handoverPath) handover = morvaine::readHandedOver(handedOverFile);
    morvaine::win::MainWindow window(state, files, morvaine::inFolder(morvaine::programFolder(), "Presets"), gate);
    window.setHistory(&history);
    // The hotkeys and kept setups, from settings.txt beside the program.
    window.setHotkeys(&historyFiles, morvaine::programFolder());
    if (handover) window.setHandover(std::move(*handover), handedOverFile);
    morvaine::Win32Relaunch relaunch;
    morvaine::Win32HandoverFiles handoverFiles;
    if (!window.create(instance)) return 1;
    shownDialogs.setOwner(window.hwnd());
    relaunch.setOwner(window.hwnd());
    // The title says "(Administrator)" only where that means something: not under Wine.
    window.setElevation(morvaine::runsElevated() && !morvaine::runsUnderWine(), &relaunch, &handoverFiles);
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
