// A setup pasted from the clipboard against the same setup opened from a file with "Compare...": the real
// main window and its Compare window, the real clipboard and the real process port into the stand-in game,
// each timed from the click to the Compare window showing its rows, painted.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/win/main_window.h"
#include "bench_common.h"
#include "cardata/editor_state.h"
#include "platform/locale.h"
#include "presets/preset_file.h"
#include "window_bench.h"
#include "window_driving.h"
#include "windows/hooked_process_port.h"

namespace morvaine::bench {

namespace {

constexpr int kBoostField = 4;
constexpr int kWeightField = 11;

// Only the clipboard's Unicode text, as a chat or a forum post leaves a setup there.
void keepOnlyTheText(HWND owner) {
    if (!OpenClipboard(owner)) throw std::runtime_error("the clipboard could not be opened");
    HANDLE text = GetClipboardData(CF_UNICODETEXT);
    const std::wstring listing = text ? static_cast<const wchar_t*>(GlobalLock(text)) : L"";
    if (text) GlobalUnlock(text);
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (listing.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(block), listing.c_str(), (listing.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    if (listing.find(L"Morvaine setup for the XR GT") != 0) throw std::runtime_error("Copy setup left no listing");
}

}  // namespace

void benchPasteCompare(testing::StandinProcess& game, int repetitions) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const FilePath presets = inFolder(temp, "morvaine-bench-share-" + std::to_string(GetCurrentProcessId()));
    const FilePath preset = inFolder(presets, "bench.mrv");
    CreateDirectoryW(presets.c_str(), nullptr);

    testing::HookedProcessPort port;
    AnsweringDialogs shown;
    CommandGate gate(shown);
    EditorState state(port, gate, userNumberFormat());
    DiskPresetFiles files;
    win::MainWindow w(state, files, presets, gate);
    if (!w.create(GetModuleHandleW(nullptr), false, false)) throw std::runtime_error("the main window could not be created");
    showXrgOnPresets(w, game, state);

    // The setup a team mate sent: the game's with another boost and weight, in a file and on the clipboard.
    const std::string boost = w.pages().fieldText(kBoostField), weight = w.pages().fieldText(kWeightField);
    w.pages().setFieldText(kBoostField, "1.5");
    w.pages().setFieldText(kWeightField, "1100");
    SendMessageW(w.control(win::Role::Apply), BM_CLICK, 0, 0);
    settle(w);
    if (!files.writeFile(preset, formatPreset(state, "sent by a team mate"))) throw std::runtime_error("cannot write the preset");
    SendMessageW(w.control(win::Role::CopySetup), BM_CLICK, 0, 0);
    shown.presetFile = preset;
    w.pages().setFieldText(kBoostField, boost);
    w.pages().setFieldText(kWeightField, weight);
    SendMessageW(w.control(win::Role::Apply), BM_CLICK, 0, 0);
    settle(w);

    const win::CompareWindow& compare = w.compareWindow();
    const auto timed = [&](win::Role button) {
        const double t = nowMs();
        SendMessageW(w.control(button), BM_CLICK, 0, 0);
        if (!compare.isOpen() || ListView_GetItemCount(compare.list()) != 2)
            throw std::runtime_error("the Compare window did not list the two fields");
        RedrawWindow(compare.hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
        const double ms = nowMs() - t;
        SendMessageW(compare.button(win::CompareWindow::Close), BM_CLICK, 0, 0);
        settle(w);
        return ms;
    };

    for (const bool listing : {false, true}) {
        if (listing) keepOnlyTheText(w.hwnd());
        timed(win::Role::PasteSetup);  // the first of each fills caches; not counted
        timed(win::Role::ComparePreset);
        std::vector<double> pasteMs, fileMs;
        for (int i = 0; i < repetitions; ++i) {
            pasteMs.push_back(timed(win::Role::PasteSetup));
            fileMs.push_back(timed(win::Role::ComparePreset));
        }
        printPair(listing ? "(8) paste a listing vs Compare..." : "(7) paste Morvaine's own vs Compare...", pasteMs,
                  fileMs, 1.2, "ms", 1.0);
    }
    std::printf("  (7, 8) from the click to the Compare window showing its two rows, painted: ours = Paste setup\n"
                "      with Morvaine's format on the clipboard (7) or only the readable text (8), bare = Compare...\n"
                "      with the same setup in a file, the open dialog answered\n");

    DeleteFileW(preset.c_str());
    RemoveDirectoryW(presets.c_str());
}

}  // namespace morvaine::bench
