// Morvaine's costs under a stop-watch, against the stand-in game: a car load, one poll tick and an Apply
// through the real Win32 process adapter, each beside a bare loop that makes exactly the same Win32 calls
// with nothing of ours around them; and the time from process start to a visible window, Morvaine beside
// a bare window program; and a comparison with a preset and the opening of a history of 1,000 entries
// beside a preset load. Prints median and spread; the ratios are ours / bare, from the same run.
//
//   bench.exe [repetitions]        (run by scripts/bench under Wine; morvaine.exe, standin.exe and
//                                   bare_window.exe are looked for beside it)
#include <windows.h>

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
#include "cardata/editor_state.h"
#include "cardata/editor_texts.h"
#include "cardata/fields.h"
#include "cardata/transfer.h"
#include "platform/locale.h"
#include "platform/win32_process.h"
#include "presets/compare.h"
#include "presets/history.h"
#include "presets/preset_file.h"
#include "windows/standin_process.h"

namespace morvaine::bench {
namespace {

constexpr int kWeightField = 11;

// ---------------------------------------------------------------------------------------------------
// The calls an operation makes, recorded once through a port around the real adapter, and replayed bare.

enum class Op { FindWindow, WindowProcessId, ProcessStart, OpenProcess, Read, Write, Close };

struct Call {
    Op op;
    ProcessAccess access = ProcessAccess::Read;
    std::uint32_t address = 0;
    std::size_t count = 0;
    unsigned char bytes[8] = {};  // what a write wrote, or what a read found
    std::uintptr_t result = 0;     // what the call returned
};

class RecordingPort final : public ProcessPort {
public:
    explicit RecordingPort(ProcessPort& real) : real_(&real) {}
    std::vector<Call>* trace = nullptr;  // recording while set
    void forwardTo(ProcessPort& port) { real_ = &port; }

    WindowHandle findWindow(std::string_view title) override {
        const WindowHandle found = real_->findWindow(title);
        if (trace) trace->push_back({Op::FindWindow, {}, 0, 0, {}, found});
        return found;
    }
    ProcessId windowProcessId(WindowHandle window) override {
        const ProcessId pid = real_->windowProcessId(window);
        if (trace) trace->push_back({Op::WindowProcessId, {}, 0, 0, {}, pid});
        return pid;
    }
    ProcessStart processStart(ProcessId pid) override {
        const ProcessStart start = real_->processStart(pid);
        if (trace) trace->push_back({Op::ProcessStart, {}, 0, 0, {}, static_cast<std::uintptr_t>(start)});
        return start;
    }
    ProcessHandle openProcess(ProcessId pid, ProcessAccess access) override {
        const ProcessHandle handle = real_->openProcess(pid, access);
        if (trace) trace->push_back({Op::OpenProcess, access, 0, 0, {}, handle});
        return handle;
    }
    bool readMemory(ProcessHandle process, std::uint32_t address, void* buffer, std::size_t count) override {
        const bool ok = real_->readMemory(process, address, buffer, count);
        if (trace) {
            Call call{Op::Read, {}, address, count, {}, ok};
            std::memcpy(call.bytes, buffer, std::min(count, sizeof call.bytes));
            trace->push_back(call);
        }
        return ok;
    }
    void writeMemory(ProcessHandle process, std::uint32_t address, const void* buffer, std::size_t count) override {
        real_->writeMemory(process, address, buffer, count);
        if (trace) {
            Call call{Op::Write, {}, address, count};
            std::memcpy(call.bytes, buffer, std::min(count, sizeof call.bytes));
            trace->push_back(call);
        }
    }
    void closeProcess(ProcessHandle process) override {
        real_->closeProcess(process);
        if (trace) trace->push_back({Op::Close});
    }

private:
    ProcessPort* real_;
};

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
    bool readMemory(ProcessHandle, std::uint32_t, void* buffer, std::size_t count) override {
        const Call& c = take();
        if (c.result) std::memcpy(buffer, c.bytes, std::min(count, sizeof c.bytes));
        return c.result != 0;
    }
    void writeMemory(ProcessHandle, std::uint32_t, const void*, std::size_t) override { take(); }
    void closeProcess(ProcessHandle) override { take(); }

private:
    const Call& take() {
        if (next_ >= trace_.size()) throw std::runtime_error("the operation made more calls than recorded");
        return trace_[next_++];
    }
    const std::vector<Call>& trace_;
    std::size_t next_ = 0;
};

DWORD rightsFor(ProcessAccess access) {
    switch (access) {
    case ProcessAccess::Read: return PROCESS_VM_READ;
    case ProcessAccess::Write: return PROCESS_VM_WRITE | PROCESS_VM_OPERATION;
    case ProcessAccess::ReadWrite: return PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION;
    }
    return 0;
}

// The bare loop: the recorded calls, one after the other, straight to Win32.
void replay(const std::vector<Call>& trace) {
    HWND window = nullptr;
    DWORD pid = 0;
    HANDLE process = nullptr;
    unsigned char buffer[8];
    SIZE_T done = 0;
    for (const Call& c : trace) {
        void* at = reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.address));
        switch (c.op) {
        case Op::FindWindow: window = FindWindowA(nullptr, "Live For Speed"); break;
        case Op::WindowProcessId: GetWindowThreadProcessId(window, &pid); break;
        case Op::ProcessStart: {
            FILETIME created, exited, kernel, user;
            HANDLE query = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
            GetProcessTimes(query, &created, &exited, &kernel, &user);
            CloseHandle(query);
            break;
        }
        case Op::OpenProcess: process = OpenProcess(rightsFor(c.access), FALSE, pid); break;
        case Op::Read: ReadProcessMemory(process, at, buffer, c.count, &done); break;
        case Op::Write: WriteProcessMemory(process, at, c.bytes, c.count, &done); break;
        case Op::Close: CloseHandle(process); break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The editor as the window holds it, without the window: texts and selections kept, nothing drawn.

class HeldView final : public EditorTexts, public StatusStrip {
public:
    void setGameLamp(bool) override {}
    void setCarLamp(bool) override {}
    void setCarCode(std::string_view) override {}
    void setCarName(std::string_view) override {}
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

// ---------------------------------------------------------------------------------------------------
// Clock and statistics

double nowMs() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticksPerMs;
}

struct Spread {
    double p10, median, p90;
};

Spread spreadOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) { return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5)]; };
    return {at(0.10), at(0.50), at(0.90)};
}

void printPair(const char* what, const std::vector<double>& ours, const std::vector<double>& bare, double goal,
               const char* unit, double scale) {
    const Spread o = spreadOf(ours), b = spreadOf(bare);
    const double ratio = o.median / b.median;
    std::printf("%-34s ours %9.3f %s (p10 %9.3f, p90 %9.3f)   bare %9.3f %s (p10 %9.3f, p90 %9.3f)   "
                "ours/bare %.2f  goal <= %.1f  %s\n",
                what, o.median * scale, unit, o.p10 * scale, o.p90 * scale, b.median * scale, unit, b.p10 * scale,
                b.p90 * scale, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

std::size_t countOf(const std::vector<Call>& trace, Op op) {
    return static_cast<std::size_t>(std::count_if(trace.begin(), trace.end(), [op](const Call& c) { return c.op == op; }));
}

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
// Start-up: CreateProcess to the first visible top-level window of the new process, and on to the
// point where it waits for input (its first paint done).

struct StartTimes {
    double visibleMs, idleMs;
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

StartTimes startOnce(const FilePath& program) {
    std::wstring commandLine = L"\"" + program + L"\"";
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
    times.visibleMs = nowMs() - start;
    WaitForInputIdle(info.hProcess, 60000);
    times.idleMs = nowMs() - start;
    PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return times;
}

void compareStart(int repetitions) {
    const FilePath folder = programFolder();
    const FilePath ours = inFolder(folder, "morvaine.exe"), bare = inFolder(folder, "bare_window.exe");
    startOnce(ours);  // the first start of each fills Wine's and the system's caches; not counted
    startOnce(bare);
    std::vector<double> oursVisible, bareVisible, oursIdle, bareIdle;
    for (int i = 0; i < repetitions; ++i) {
        const StartTimes o = startOnce(ours);
        const StartTimes b = startOnce(bare);
        oursVisible.push_back(o.visibleMs);
        oursIdle.push_back(o.idleMs);
        bareVisible.push_back(b.visibleMs);
        bareIdle.push_back(b.idleMs);
    }
    printPair("(e) start to visible window", oursVisible, bareVisible, 1.5, "ms", 1.0);
    printPair("(e) start to waiting for input", oursIdle, bareIdle, 1.5, "ms", 1.0);
}

// What a player waits for around presets and the history, each the median of its runs: a preset load
// (read, check, write into the game and read back), a comparison of the same preset with the game, and
// reading a history of 1,000 entries (the bound) for the window.
void compareFiles(EditorState& s, HeldView& view, FailingDialogs& dialogs, int repetitions) {
    const FilePath folder = inFolder(programFolder(), "bench-files");
    CreateDirectoryW(folder.c_str(), nullptr);
    DiskPresetFiles files;
    const FilePath preset = inFolder(folder, "bench.mrv");
    if (!files.writeFile(preset, formatPreset(s, "")))
        throw std::runtime_error("cannot write a preset beside bench.exe");
    dialogs.presetFile = preset;
    std::vector<double> loadMs, compareMs, historyMs;

    DiskHistoryFiles historyFiles;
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
    DeleteFileW(preset.c_str());
    DeleteFileW(history.fileOf("XRG").c_str());
    RemoveDirectoryW(folder.c_str());
}

int run(int repetitions) {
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

    std::printf("Morvaine benchmark under %s, %d repetitions; times per operation, median with p10 and p90\n",
                GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") ? "Wine" : "Windows", repetitions);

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
    compareStart(std::max(5, repetitions / 20));
    return 0;
}

}  // namespace
}  // namespace morvaine::bench

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(20, std::atoi(argv[1])) : 200;
    try {
        return morvaine::bench::run(repetitions);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
}
