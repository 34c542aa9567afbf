// Morvaine's costs under a stop-watch, against the stand-in game, each beside a bare equivalent measured in
// turn with it in the same run (medians with the 10th and 90th percentile; the ratio is ours / bare):
//   (1) a start from another process: to a visible window, to a window that answers a message sent to
//       it, to the car's values shown, and to a ready window (visible, the values shown, every probe from
//       then on answered within 50 ms), with the longest wait after it shows and the peak working set,
//       against a bare window program of the editor's size and style (bare_window.cpp) that shows the
//       values at its first poll tick, or at once;
//   (2)-(5) in this process, the real window against the real adapter: a car load, a keystroke, a page
//       switch and an Apply until painted, against bare controls of the same kinds (bare_pages.h);
//   (6) a preset load by its hotkey against the same load with the Load button, to the last write;
//   (a)-(c) the core alone against a window-less view: a car load, a poll tick and an Apply, beside the
//       same process calls replayed bare; (f) a preset load, a comparison and a history read.
// Then where the time goes: the start-up in phases, the controls by kind, and a sampling profile of the
// window's start, load, keystroke, page switch and Apply (Wine's share and ours, by function of ours).
//
//   bench.exe [repetitions] [start]  (run by scripts/bench under Wine; morvaine.exe, standin.exe and
//                                     bare_window.exe are looked for beside it; "start": the starts only)
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/status_poll.h"
#include "bench_common.h"
#include "cardata/editor_state.h"
#include "cardata/editor_texts.h"
#include "cardata/fields.h"
#include "cardata/transfer.h"
#include "platform/locale.h"
#include "platform/win32_process.h"
#include "history/compare.h"
#include "history/history.h"
#include "presets/preset_file.h"
#include "sampler.h"
#include "window_bench.h"
#include "windows/standin_process.h"

namespace morvaine::bench {
namespace {

constexpr int kWeightField = 11;

// Our code alone: every call answered from a recording of the real ones, so the same values flow through
// the same code, with no Win32 call made.
class AnsweringPort final : public ProcessPort {
public:
    explicit AnsweringPort(const std::vector<Call>& trace) : trace_(trace) {}
    void rewind() { next_ = 0; }

    WindowHandle findWindow(std::string_view) override { return take().result; }
    ProcessId windowProcessId(WindowHandle) override { return static_cast<ProcessId>(take().result); }
    ProcessStart processStart(ProcessId) override { return take().result; }
    ProcessHandle openProcess(ProcessId, ProcessAccess) override { return take().result; }
    ProcessStart startOf(ProcessHandle) override { return take().result; }
    bool readMemory(ProcessHandle, std::uint32_t, void* buffer, std::size_t count) override {
        const Call& c = take();
        if (c.result) std::memcpy(buffer, c.bytes.data(), std::min(count, c.bytes.size()));
        return c.result != 0;
    }
    bool writeMemory(ProcessHandle, std::uint32_t, const void*, std::size_t) override { return take().result != 0; }
    void closeProcess(ProcessHandle) override { take(); }

private:
    const Call& take() {
        if (next_ >= trace_.size()) throw std::runtime_error("the operation made more calls than recorded");
        return trace_[next_++];
    }
    const std::vector<Call>& trace_;
    std::size_t next_ = 0;
};

// ---------------------------------------------------------------------------------------------------
// The editor as the window holds it, without the window: texts and selections kept, nothing drawn.

class HeldView final : public EditorTexts, public StatusStrip {
public:
    void setGameLamp(bool) override {}
    void setCarLamp(bool) override {}
    void setCarCode(std::string_view) override {}
    void setCarName(std::string_view) override {}
    void setRestartOffer(bool) override {}
};

// A message box would stop the clock; any message at all makes the run worthless. The file dialog hands out
// the one preset the benchmark made, if any.
class FailingDialogs final : public UserDialogs {
public:
    std::optional<FilePath> presetFile;
    void message(std::string_view text, std::string_view) override {
        throw std::runtime_error("the editor showed a message: " + std::string(text));
    }
    std::optional<FilePath> choosePresetFile(FileDialogMode, const FileDialogSetup&) override { return presetFile; }
};

// Ours and bare in turn, so that drift of the machine falls on both alike; and ours once more with every
// call answered from the recording, which is the time of our own code.
struct Ports {
    RecordingPort& recording;
    ProcessPort& win32;
};

void compare(const char* what, int repetitions, Ports ports, const std::vector<Call>& trace,
             const std::function<void()>& prepare, const std::function<void()>& ours, double goal) {
    AnsweringPort answers(trace);
    std::vector<double> oursMs, bareMs, aloneMs;
    for (int i = 0; i < repetitions; ++i) {
        prepare();
        double t = nowMs();
        ours();
        oursMs.push_back(nowMs() - t);
        t = nowMs();
        replay(trace);
        bareMs.push_back(nowMs() - t);

        prepare();
        answers.rewind();
        ports.recording.forwardTo(answers);
        t = nowMs();
        ours();
        aloneMs.push_back(nowMs() - t);
        ports.recording.forwardTo(ports.win32);
    }
    std::printf("  %s: %zu Win32 calls (%zu window lookups, %zu opens, %zu reads, %zu writes, %zu closes)\n", what,
                trace.size(), countOf(trace, Op::FindWindow), countOf(trace, Op::OpenProcess), countOf(trace, Op::Read),
                countOf(trace, Op::Write), countOf(trace, Op::Close));
    printPair(what, oursMs, bareMs, goal, "us", 1000.0);
    const Spread alone = spreadOf(aloneMs);
    std::printf("  %s: our code alone (calls answered from the recording) %.3f us (p10 %.3f, p90 %.3f)\n", what,
                alone.median * 1000.0, alone.p10 * 1000.0, alone.p90 * 1000.0);
}

// ---------------------------------------------------------------------------------------------------
// Start-up, watched from this process: CreateProcess to the first visible top-level window of the new
// process, on to the point where it first waits for input, and on to the Boost box showing a number (the
// stand-in runs with a car; the editor's first poll comes one poll interval after its window is made, the
// bare program sets the same ten texts at the first tick of a timer of that interval, or before it shows).
//
// And what the user meets: from the moment the window is visible, a probe (its title asked of it) every
// 10 ms, until a second after the values show. The window is ready once it is visible, shows the values
// and no probe after that waits longer than 50 ms; the longest wait of any probe is the longest stretch in
// which a click would not have been answered.

constexpr double kAnsweredWithinMs = 50.0;
constexpr double kProbeEveryMs = 10.0;
constexpr double kProbeForMs = 1000.0;

struct StartTimes {
    double visibleMs, answersMs, valuesMs, readyMs, longestWaitMs, peakWorkingSetMb;
};

struct OwnWindow {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK findVisible(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<OwnWindow*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->pid && IsWindowVisible(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::string classOf(HWND h) {
    char name[64] = {};
    GetClassNameA(h, name, sizeof name);
    return name;
}

// The text of a window of another process, asked of its thread (which must be answering messages).
std::string textOf(HWND h) {
    wchar_t buffer[256] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &copied))
        return {};
    std::string text;
    for (const wchar_t* p = buffer; *p; ++p) text += static_cast<char>(*p < 128 ? *p : '?');
    return text;
}

// The box labelled `label`: the label is found by its text, the box is the edit box (or drop-down) beside
// it in the same container, level with it.
struct LabelledBox {
    const char* label;
    HWND labelHwnd = nullptr;
    HWND box = nullptr;
};

BOOL CALLBACK findLabel(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<LabelledBox*>(param);
    if (_stricmp(classOf(hwnd).c_str(), "Static") == 0) {
        char text[64] = {};
        GetWindowTextA(hwnd, text, sizeof text);  // a static's text is its window name, readable from here
        if (std::strcmp(text, search->label) == 0) {
            search->labelHwnd = hwnd;
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CALLBACK findBoxBeside(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<LabelledBox*>(param);
    const std::string cls = classOf(hwnd);
    if (_stricmp(cls.c_str(), "Edit") != 0 && _stricmp(cls.c_str(), "ComboBox") != 0) return TRUE;
    RECT label, box;
    GetWindowRect(search->labelHwnd, &label);
    GetWindowRect(hwnd, &box);
    const LONG middle = (box.top + box.bottom) / 2;
    if (middle > label.top && middle < label.bottom && box.left >= label.left) {
        search->box = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND boxLabelled(HWND window, const char* label) {
    LabelledBox search{label};
    EnumChildWindows(window, findLabel, reinterpret_cast<LPARAM>(&search));
    if (!search.labelHwnd) return nullptr;
    EnumChildWindows(GetParent(search.labelHwnd), findBoxBeside, reinterpret_cast<LPARAM>(&search));
    return search.box;
}

bool isNumber(const std::string& text) {
    if (text.empty()) return false;
    std::string dotted = text;
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    char* end = nullptr;
    std::strtod(dotted.c_str(), &end);
    return end && *end == '\0' && end != dotted.c_str();
}

// The Boost box is in view and shows a number.
bool showsValues(HWND window) {
    HWND boost = boxLabelled(window, "Boost");
    return boost && IsWindowVisible(boost) && isNumber(textOf(boost));
}

StartTimes startOnce(const FilePath& program, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const double start = nowMs();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        throw std::runtime_error("cannot start a program beside bench.exe (error " + std::to_string(GetLastError()) + ")");
    OwnWindow search{info.dwProcessId, nullptr};
    StartTimes times{};
    for (;;) {
        EnumWindows(findVisible, reinterpret_cast<LPARAM>(&search));
        if (search.found) break;
        if (nowMs() - start > 60000) throw std::runtime_error("no window within a minute");
        Sleep(1);
    }
    const double visible = nowMs();
    times.visibleMs = visible - start;
    // The probes, from the moment the window is visible: the first answer is the window answering.
    double valuesAt = -1, lastSlowAnswer = visible, firstAnswer = -1;
    for (;;) {
        const double sent = nowMs();
        wchar_t title[128] = {};
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(search.found, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(title), SMTO_NORMAL, 60000,
                                 &copied))
            throw std::runtime_error("the window did not answer within a minute");
        const double answered = nowMs();
        if (firstAnswer < 0) firstAnswer = answered;
        times.longestWaitMs = std::max(times.longestWaitMs, answered - sent);
        if (answered - sent > kAnsweredWithinMs) lastSlowAnswer = answered;
        if (valuesAt < 0 && showsValues(search.found)) valuesAt = nowMs();
        if (valuesAt >= 0 && answered - valuesAt >= kProbeForMs && answered - firstAnswer >= kProbeForMs) break;
        if (answered - start > 60000) throw std::runtime_error("no value in the Boost box within a minute");
        const double next = sent + kProbeEveryMs;
        while (nowMs() < next) Sleep(1);
    }
    times.answersMs = firstAnswer - start;
    times.valuesMs = valuesAt - start;
    times.readyMs = std::max(valuesAt, lastSlowAnswer) - start;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (K32GetProcessMemoryInfo(info.hProcess, &memory, sizeof memory))
        times.peakWorkingSetMb = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
    PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return times;
}

// The ten texts of the Engine page as the editor shows the stand-in's car, for the bare program.
std::wstring engineTexts(EditorState& s, HeldView& view) {
    dataLOAD(s, view);
    std::wstring joined;
    for (int field = 0; field < 10; ++field) {
        std::string text = view.fieldText(field);
        for (const ListInfo& list : kLists) {
            if (list.field != field) continue;
            const int position = view.listPosition(static_cast<int>(&list - kLists.data()));
            text = position >= 0 ? std::string(list.items[static_cast<std::size_t>(position)]) : std::string();
        }
        if (field) joined += L'|';
        joined += std::wstring(text.begin(), text.end());
    }
    return L"\"" + joined + L"\"";
}

void compareStart(int repetitions, const std::wstring& bareTexts) {
    const FilePath folder = programFolder();
    const FilePath ours = inFolder(folder, "morvaine.exe"), bare = inFolder(folder, "bare_window.exe");
    const std::wstring atOnce = L"now " + bareTexts;
    startOnce(ours, L"");  // the first start of each fills Wine's and the system's caches; not counted
    startOnce(bare, bareTexts);
    startOnce(bare, atOnce);
    struct Series {
        std::vector<double> visible, answers, values, ready, longest, memory;
        void add(const StartTimes& t) {
            visible.push_back(t.visibleMs);
            answers.push_back(t.answersMs);
            values.push_back(t.valuesMs);
            ready.push_back(t.readyMs);
            longest.push_back(t.longestWaitMs);
            memory.push_back(t.peakWorkingSetMb);
        }
    } o, b, now;
    for (int i = 0; i < repetitions; ++i) {
        o.add(startOnce(ours, L""));
        b.add(startOnce(bare, bareTexts));
        now.add(startOnce(bare, atOnce));
    }
    std::printf("  (1) %d starts each, in turn, the stand-in running with the XR GT; bare = bare_window.exe, showing the\n"
                "      values at its first tick of the poll interval, or at once (before it shows)\n",
                repetitions);
    printPair("(1) start to visible window", o.visible, b.visible, 0, "ms", 1.0);
    printPair("(1) start to a window that answers", o.answers, b.answers, 1.5, "ms", 1.0);
    printPair("(1) start to the car's values shown", o.values, b.values, 0, "ms", 1.0);
    printPair("(1) start to ready, bare at its tick", o.ready, b.ready, 0, "ms", 1.0);
    printPair("(1) start to ready, bare at once", o.ready, now.ready, 1.3, "ms", 1.0);
    printPair("(1) longest wait after it shows", o.longest, now.longest, 0, "ms", 1.0);
    const Spread longest = spreadOf(o.longest);
    std::printf("%-36s %s (ours, p90 %.1f ms; goal <= %.0f ms)\n", "(1) no stretch over 50 ms after it shows",
                longest.p90 <= kAnsweredWithinMs ? "met" : "MISSED", longest.p90, kAnsweredWithinMs);
    printPair("(1) peak working set", o.memory, now.memory, 0, "MB", 1.0);
}

// What a player waits for around presets and the history, each the median of its runs: a preset load
// (read, check, write into the game and read back), a comparison of the same preset with the game,
// reading a history of 1,000 entries (the bound) for the window, and an Apply that records into a history
// of half that and of the bound (where each append trims the oldest entry), beside one recording nothing.
void compareFiles(EditorState& s, HeldView& view, FailingDialogs& dialogs, int repetitions) {
    const FilePath folder = inFolder(programFolder(), "bench-files");
    CreateDirectoryW(folder.c_str(), nullptr);
    DiskPresetFiles files;
    const FilePath preset = inFolder(folder, "bench.mrv");
    if (!files.writeFile(preset, formatPreset(s, "")))
        throw std::runtime_error("cannot write a preset beside bench.exe");
    dialogs.presetFile = preset;
    std::vector<double> loadMs, compareMs, historyMs;

    DiskFilesUnderLock historyFiles;
    History history(historyFiles, folder, dialogs, [] { return std::string("2026-01-01 12:00:00"); });
    HistoryEntry entry{"2026-01-01 12:00:00", "Apply", "XRG", {}, {{11, "14.1", "1000"}}};
    for (int i = 0; i < fieldCountOf(kCarXRG); ++i) entry.values.push_back(toText(s.fields.DataValue[static_cast<std::size_t>(i)], s.format()));
    std::string content;
    for (std::size_t i = 0; i < kHistoryLimit; ++i) content += formatHistoryEntry(entry);
    if (!files.writeFile(history.fileOf("XRG"), content)) throw std::runtime_error("cannot write a history file");

    for (int i = 0; i < std::max(5, repetitions); ++i) {
        double t = nowMs();
        PresetLOAD(s, view, files, folder);
        loadMs.push_back(nowMs() - t);
        t = nowMs();
        const Comparison c = compareWithPreset(s, files, preset);
        compareMs.push_back(nowMs() - t);
        if (!c.done()) throw std::runtime_error("the comparison failed: " + c.problem);
        t = nowMs();
        const HistoryReading read = history.read("XRG");
        historyMs.push_back(nowMs() - t);
        if (read.entries.size() != kHistoryLimit) throw std::runtime_error("the history did not read whole");
    }
    auto line = [](const char* what, const std::vector<double>& ms) {
        const Spread sp = spreadOf(ms);
        std::printf("%-34s %9.3f ms (p10 %9.3f, p90 %9.3f)\n", what, sp.median, sp.p10, sp.p90);
    };
    line("(f) preset load", loadMs);
    line("(f) compare the preset with the game", compareMs);
    line("(f) read a history of 1,000 entries", historyMs);

    // An Apply recording into a history of `entries` entries, beside the same Apply recording nothing.
    const std::string weight = view.fieldText(kWeightField);
    const auto applies = [&](std::size_t entries, const char* recordedLine) {
        std::string start;
        for (std::size_t i = 0; i < entries; ++i) start += formatHistoryEntry(entry);
        if (!files.writeFile(history.fileOf("XRG"), start)) throw std::runtime_error("cannot write a history file");
        std::vector<double> recordedMs, unrecordedMs;
        bool flip = false;
        for (int i = 0; i < std::max(5, repetitions); ++i) {
            for (HistoryRecorder* recorder : {static_cast<HistoryRecorder*>(&history), static_cast<HistoryRecorder*>(nullptr)}) {
                flip = !flip;  // every Apply changes the game, so that every recorded one appends
                view.setFieldText(kWeightField, flip ? "1234" : weight);
                s.history = recorder;
                const double t = nowMs();
                Apply_btn_Click(s, view);
                (recorder ? recordedMs : unrecordedMs).push_back(nowMs() - t);
            }
        }
        s.history = nullptr;
        line(recordedLine, recordedMs);
        return unrecordedMs;
    };
    applies(kHistoryLimit / 2, "(f) Apply, history of 500 entries");
    const std::vector<double> unrecordedMs = applies(kHistoryLimit, "(f) Apply, history of 1,000 entries");
    view.setFieldText(kWeightField, weight);
    Apply_btn_Click(s, view);
    line("(f) Apply, no history", unrecordedMs);
    DeleteFileW(preset.c_str());
    DeleteFileW(history.fileOf("XRG").c_str());
    RemoveDirectoryW(folder.c_str());
}

int run(int repetitions, bool startOnly, bool shareOnly) {
    testing::StandinProcess game("--car XRG");

    Win32ProcessPort win32;
    RecordingPort port(win32);
    const Ports ports{port, win32};
    FailingDialogs dialogs;
    HeldView view;
    EditorState s(port, dialogs, userNumberFormat());
    TABLESinit(s);
    GetLFSstatus(s, view, view);  // finds the game and loads the XR GT
    if (s.car.CARindex != 2) throw std::runtime_error("the stand-in's XR GT was not recognised");

    auto record = [&](const std::function<void()>& operation) {
        std::vector<Call> trace;
        port.trace = &trace;
        operation();
        port.trace = nullptr;
        return trace;
    };

    std::printf("Morvaine benchmark under %s, %d repetitions; times per operation, median with p10-p90\n",
                GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") ? "Wine" : "Windows", repetitions);
    if (startOnly) {
        compareStart(std::max(5, repetitions / 20), engineTexts(s, view));
        return 0;
    }
    if (shareOnly) {
        benchPasteCompare(game, std::max(20, repetitions / 2));
        return 0;
    }

    const auto load = [&] { dataLOAD(s, view); };
    compare("(a) car load (XR GT)", repetitions, ports, record(load), [] {}, load, 1.2);

    const auto poll = [&] { GetLFSstatus(s, view, view); };
    compare("(b) poll tick, car loaded", repetitions * 4, ports, record(poll), [] {}, poll, 1.2);

    // Apply with one box edited: the weight flips between two values, so that every Apply changes the game.
    const std::string weight = view.fieldText(kWeightField);
    bool flip = false;
    const auto edit = [&] {
        flip = !flip;
        view.setFieldText(kWeightField, flip ? "1234" : weight);
    };
    const auto apply = [&] { Apply_btn_Click(s, view); };
    edit();
    const std::vector<Call> applyTrace = record(apply);
    compare("(c) Apply, one field edited", repetitions, ports, applyTrace, edit, apply, 1.2);
    view.setFieldText(kWeightField, weight);
    apply();

    compareFiles(s, view, dialogs, repetitions / 4);

    std::printf("\nWhat the user waits for: ours (the real window) beside bare, in turn\n");
    benchWindow(game, std::max(20, repetitions / 2), nullptr);
    benchHotkeyLoad(game, std::max(20, repetitions / 2));
    benchPasteCompare(game, std::max(20, repetitions / 2));
    game.setCar("XRG");
    compareStart(std::max(5, repetitions / 20), engineTexts(s, view));

    std::printf("\nWhere the time goes (in this process, the real window; Wine = every sample outside our image)\n");
    Sampler sampler;
    profileWindowStart(std::max(5, repetitions / 20), sampler);
    benchWindow(game, std::max(10, repetitions / 10), &sampler);
    sampler.phase("");
    sampler.report(10);
    return 0;
}

}  // namespace
}  // namespace morvaine::bench

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(20, std::atoi(argv[1])) : 200;
    const bool startOnly = argc > 2 && std::strcmp(argv[2], "start") == 0;
    const bool shareOnly = argc > 2 && std::strcmp(argv[2], "share") == 0;
    try {
        return morvaine::bench::run(repetitions, startOnly, shareOnly);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
}
