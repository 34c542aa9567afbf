/*
 * Turns timing samples into printed summaries, and records process calls so that they can be made
 * again straight through Win32. RecordingPort passes a call on to the port it wraps and, while a
 * trace is set, appends what was asked and what came back. replay() walks such a trace from front
 * to back, while the bareLimit functions do only the lookups, reads and writes that the job cannot
 * do without. Printing goes through spreadOf(), so results are compared by median and not by mean.
 */
#include "bench_common.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace morvaine::bench {

double nowMs() {
    // The counter's frequency does not change while the system runs, so it is asked for once. At
    // 10,000,000 ticks a second this is 10,000 ticks per ms, and two readings 25,000 ticks apart
    // differ by 2.5 ms. Only such differences mean anything.
    static const double ticksPerMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticksPerMs;
}

// Takes its own copy because it sorts; the caller's samples keep the order they were measured in.
Spread spreadOf(std::vector<double> samples) {
    if (samples.empty()) return {0, 0, 0};
    std::sort(samples.begin(), samples.end());
    // Picks the nearest rank and never interpolates, so each figure is a time that was really
    // measured. For 11 samples the indexes are 1, 5 and 9; for 4 the median is index 2, the upper
    // of the middle two.
    auto at = [&](double q) { return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5)]; };
    return {at(0.10), at(0.50), at(0.90)};
}

void printPair(const char* what, const std::vector<double>& ours, const std::vector<double>& bare, double goal,
               const char* unit, double scale) {
    const Spread o = spreadOf(ours), b = spreadOf(bare);
    const double ratio = o.median / b.median;
    std::printf("%-36s ours %9.3f %s (p10-p90 %9.3f-%9.3f)  bare %9.3f %s (p10-p90 %9.3f-%9.3f)  ratio %5.2f",
                what, o.median * scale, unit, o.p10 * scale, o.p90 * scale, b.median * scale, unit, b.p10 * scale,
                b.p90 * scale, ratio);
    // The goal is a limit on the ratio, not on a time. The unrounded ratio is compared: 2.004
    // against a goal of 2.0 prints as 2.00 and still counts as MISSED.
    if (goal > 0) std::printf("  goal <= %.1f %s", goal, ratio <= goal ? "met" : "MISSED");
    std::printf("\n");
    std::fflush(stdout);
}

void printSingle(const char* what, const std::vector<double>& samples, const char* unit, double scale) {
    const Spread s = spreadOf(samples);
    std::printf("%-36s %9.3f %s (p10-p90 %9.3f-%9.3f)\n", what, s.median * scale, unit, s.p10 * scale, s.p90 * scale);
    std::fflush(stdout);
}

WindowHandle RecordingPort::findWindow(std::string_view title) {
    const WindowHandle found = real_->findWindow(title);
    if (trace) trace->push_back({Op::FindWindow, {}, 0, 0, {}, found});
    return found;
}

ProcessId RecordingPort::windowProcessId(WindowHandle window) {
    const ProcessId pid = real_->windowProcessId(window);
    if (trace) trace->push_back({Op::WindowProcessId, {}, 0, 0, {}, pid});
    return pid;
}

ProcessStart RecordingPort::processStart(ProcessId pid) {
    const ProcessStart start = real_->processStart(pid);
    if (trace) trace->push_back({Op::ProcessStart, {}, 0, 0, {}, static_cast<std::uintptr_t>(start)});
    return start;
}

ProcessHandle RecordingPort::openProcess(ProcessId pid, ProcessAccess access) {
    const ProcessHandle handle = real_->openProcess(pid, access);
    // The access is kept because replay() derives the Win32 rights from it. The pid is not, since
    // replay() looks up its own.
    if (trace) trace->push_back({Op::OpenProcess, access, 0, 0, {}, handle});
    return handle;
}

ProcessStart RecordingPort::startOf(ProcessHandle process) {
    const ProcessStart start = real_->startOf(process);
    if (trace) trace->push_back({Op::StartOf, {}, 0, 0, {}, static_cast<std::uintptr_t>(start)});
    return start;
}

bool RecordingPort::readMemory(ProcessHandle process, std::uint32_t address, void* buffer, std::size_t count) {
    const bool ok = real_->readMemory(process, address, buffer, count);
    if (trace) {
        Call call{Op::Read, {}, address, count, {}, ok};
        // Copied only after the real read, when the buffer has been filled. A call that returned
        // false is recorded too, with 0 as its result.
        call.bytes.assign(static_cast<const unsigned char*>(buffer), static_cast<const unsigned char*>(buffer) + count);
        trace->push_back(call);
    }
    return ok;
}

bool RecordingPort::writeMemory(ProcessHandle process, std::uint32_t address, const void* buffer, std::size_t count) {
    const bool written = real_->writeMemory(process, address, buffer, count);
    if (trace) {
        Call call{Op::Write, {}, address, count, {}, written};
        // A copy, so the trace does not depend on the caller's buffer when the bytes are written
        // again later.
        call.bytes.assign(static_cast<const unsigned char*>(buffer), static_cast<const unsigned char*>(buffer) + count);
        trace->push_back(call);
    }
    return written;
}

void RecordingPort::closeProcess(ProcessHandle process) {
    real_->closeProcess(process);
    if (trace) trace->push_back({Op::Close, {}, 0, 0, {}, 0});
}

namespace {

// Writing needs PROCESS_VM_OPERATION beside PROCESS_VM_WRITE. The query right lets GetProcessTimes
// work on the same handle.
DWORD rightsFor(ProcessAccess access) {
    switch (access) {
    case ProcessAccess::Read: return PROCESS_VM_READ;
    case ProcessAccess::Write: return PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_LIMITED_INFORMATION;
    case ProcessAccess::ReadWrite:
        return PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_LIMITED_INFORMATION;
    }
    return 0;
}

}  // namespace

// Takes only the operation, access, address, count and bytes from the trace. Window, pid and
// handle come from the calls made here, so the trace must find the window, get its pid and open
// the process, in that order, before it reads or writes. One process handle is held at a time.
void replay(const std::vector<Call>& trace) {
    HWND window = nullptr;
    DWORD pid = 0;
    HANDLE process = nullptr;
    // Static, so that allocating and zeroing 64 KiB burdens the first replay only, not each one
    // timed.
    static std::vector<unsigned char> buffer(64 * 1024);
    SIZE_T done = 0;
    for (const Call& c : trace) {
        void* at = reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.address));
        switch (c.op) {
        case Op::FindWindow: window = FindWindowA(nullptr, "Live For Speed"); break;
        case Op::WindowProcessId: GetWindowThreadProcessId(window, &pid); break;
        case Op::ProcessStart: {
            FILETIME created, exited, kernel, user;
            // This operation starts from a pid alone and so pays for a handle of its own; StartOf
            // below uses the one already open.
            HANDLE query = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
            GetProcessTimes(query, &created, &exited, &kernel, &user);
            CloseHandle(query);
            break;
        }
        case Op::OpenProcess: process = OpenProcess(rightsFor(c.access), FALSE, pid); break;
        case Op::StartOf: {
            FILETIME created, exited, kernel, user;
            GetProcessTimes(process, &created, &exited, &kernel, &user);
            break;
        }
        case Op::Read: ReadProcessMemory(process, at, buffer.data(), std::min(c.count, buffer.size()), &done); break;
        case Op::Write: WriteProcessMemory(process, at, c.bytes.data(), c.count, &done); break;
        case Op::Close: CloseHandle(process); break;
        }
    }
}

std::size_t countOf(const std::vector<Call>& trace, Op op) {
    return static_cast<std::size_t>(std::count_if(trace.begin(), trace.end(), [op](const Call& c) { return c.op == op; }));
}

namespace {

// The caller owns the handle returned and closes it.
HANDLE openGame(DWORD rights) {
    DWORD pid = 0;
    GetWindowThreadProcessId(FindWindowA(nullptr, "Live For Speed"), &pid);
    return OpenProcess(rights, FALSE, pid);
}

}  // namespace

void bareLimitRead(MemorySpan car) {
    static std::vector<unsigned char> buffer(64 * 1024);
    HANDLE process = openGame(PROCESS_VM_READ);
    SIZE_T done = 0;
    ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<std::uintptr_t>(car.first)), buffer.data(),
                      std::min(car.count, buffer.size()), &done);
    CloseHandle(process);
}

void bareLimitApply(MemorySpan car, MemorySpan carTypes, const std::vector<Call>& trace) {
    static std::vector<unsigned char> buffer(64 * 1024);
    HANDLE process = openGame(rightsFor(ProcessAccess::ReadWrite));
    SIZE_T done = 0;
    // Both spans land in the same buffer, the second over the first: only the cost of reading
    // counts here, not the data.
    for (const MemorySpan& span : {car, carTypes})
        ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<std::uintptr_t>(span.first)), buffer.data(),
                          std::min(span.count, buffer.size()), &done);
    // Only the writes are taken from the trace, in their recorded order; its lookups, opens and
    // reads are replaced by the single ones above.
    for (const Call& c : trace)
        if (c.op == Op::Write)
            WriteProcessMemory(process, reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.address)), c.bytes.data(),
                               c.count, &done);
    CloseHandle(process);
    // Looks the game up and opens it afresh, so a whole separate load is included in the time.
    bareLimitRead(car);
}

}  // namespace morvaine::bench
