// A preset slot's hotkey against the same preset loaded from the window: the real main window, its keys
// bound from a settings file of its own, the real process port into the stand-in game, each load timed to
// the return of its last write into the game.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/hotkeys.h"
#include "app/win/main_window.h"
#include "bench_common.h"
#include "cardata/editor_state.h"
#include "history/history.h"
#include "platform/locale.h"
#include "presets/preset_file.h"
#include "settings/settings.h"
#include "window_bench.h"
#include "window_driving.h"
#include "windows/hooked_process_port.h"
#include "windows/keyboard_input.h"

namespace morvaine::bench {

namespace {

using win::MainWindow;
using win::Role;

constexpr int kSlot = 0;          // slot 1
constexpr WORD kSlotKey = VK_F9;  // its key, alone

}  // namespace

void benchHotkeyLoad(testing::StandinProcess& game, int repetitions) {
    // The program's folder is a temporary one: settings.txt binds slot 1's key and gives it the preset,
    // Presets\bench.mrv, for the XR GT.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const FilePath folder = inFolder(temp, "morvaine-bench-" + std::to_string(GetCurrentProcessId()));
    const FilePath presets = inFolder(folder, "Presets"), preset = inFolder(presets, "bench.mrv");
    const FilePath settingsFile = inFolder(folder, kSettingsFileName);
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW(presets.c_str(), nullptr);
    DiskPresetFiles files;
    Settings settings;
    settings.keys[kSlot] = Hotkey{0, kSlotKey};
    settings.slots[static_cast<std::size_t>(settingsCar("XRG"))][kSlot] = pathText(preset);
    if (!files.writeFile(settingsFile, formatSettings(settings)))
        throw std::runtime_error("cannot write a settings file in the temporary folder");

    // The editor as WinMain builds it (without the history, as in the other window cases), the dialogs kept
    // quiet during a key's command; the port is the real one with a hook after a chosen write, which stops
    // the clock.
    testing::HookedProcessPort port;
    AnsweringDialogs shown;
    CommandGate gate(shown);
    EditorState state(port, gate, userNumberFormat());
    DiskFilesUnderLock settingsFiles;
    MainWindow w(state, files, presets, gate);
    w.setHotkeys(&settingsFiles, folder);
    if (!w.create(GetModuleHandleW(nullptr), false, false)) throw std::runtime_error("the main window could not be created");
    if (!w.keysNotBound().empty()) throw std::runtime_error("slot 1's key could not be registered");
    showXrgOnPresets(w, game, state);
    // The preset is the car as the game holds it; a load writes every field whatever it holds.
    if (!files.writeFile(preset, formatPreset(state, ""))) throw std::runtime_error("cannot write the preset");
    shown.presetFile = preset;

    // The key is pressed in the game, its window in front: a real key press and release (SendInput), which
    // the system hands to our window as WM_HOTKEY. The button is clicked in our window, in front.
    HWND load = w.control(Role::LoadPreset);
    const auto click = [&] { SendMessageW(load, BM_CLICK, 0, 0); };
    const auto press = [&] { testing::sendKeys({{kSlotKey, true}, {kSlotKey, false}}); };

    // One load, from the moment `start` sets it going to the return of its `writes`-th write, which must be
    // its last.
    const auto timed = [&](const std::function<void()>& start, int writes) {
        double lastWrite = 0;
        const int before = port.writes();
        port.afterWrite(writes, [&] { lastWrite = nowMs(); });
        const double t = nowMs();
        start();
        if (!pumpUntil(w, [&] { return lastWrite > 0; }, 5000))
            throw std::runtime_error("a preset load did not write within 5 s (" + std::to_string(port.writes() - before) +
                                     " writes)");
        // The key's watch lets the key act again once it sees it let go (it looks every few tens of ms).
        settle(w, 100);
        if (port.writes() - before != writes) throw std::runtime_error("the key and the Load button wrote differently");
        return lastWrite - t;
    };

    bringToFront(w, w.hwnd());
    int writes = port.writes();
    click();
    settle(w);
    writes = port.writes() - writes;
    if (writes <= 0) throw std::runtime_error("the Load button wrote nothing");
    bringToFront(w, game.window());
    timed(press, writes);  // the first of each fills caches; not counted
    if (w.notice().text().find(L"loaded") == std::wstring::npos)
        throw std::runtime_error("the key did not load the preset");

    std::vector<double> keyMs, buttonMs;
    for (int i = 0; i < repetitions; ++i) {
        bringToFront(w, game.window());
        keyMs.push_back(timed(press, writes));
        bringToFront(w, w.hwnd());
        buttonMs.push_back(timed(click, writes));
    }
    std::printf("  (6) a preset load to its last write into the game (%d writes): ours = slot 1's key pressed\n"
                "      (SendInput, the game's window in front), bare = the Load button, the open dialog answered\n",
                writes);
    printPair("(6) preset load: key vs Load button", keyMs, buttonMs, 0, "ms", 1.0);

    DeleteFileW(preset.c_str());
    DeleteFileW(settingsFile.c_str());
    DeleteFileW(inFolder(folder, kSettingsLockName).c_str());
    RemoveDirectoryW(presets.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace morvaine::bench
