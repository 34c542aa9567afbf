// What the benchmark's parts share: the clock, the statistics and their print-out, and the recording of
// the process calls an operation makes, so that a bare loop can make exactly the same calls again.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/process_port.h"

namespace morvaine::bench {

double nowMs();

struct Spread {
    double p10, median, p90;
};
Spread spreadOf(std::vector<double> samples);

// One line: ours and bare with their spread and the ratio of the medians; `goal` 0 prints no goal.
void printPair(const char* what, const std::vector<double>& ours, const std::vector<double>& bare, double goal,
               const char* unit, double scale);
void printSingle(const char* what, const std::vector<double>& samples, const char* unit, double scale);

// The calls an operation makes, recorded once through a port around the real adapter, and replayed bare.
enum class Op { FindWindow, WindowProcessId, ProcessStart, OpenProcess, StartOf, Read, Write, Close };

struct Call {
    Op op;
    ProcessAccess access = ProcessAccess::Read;
    std::uint32_t address = 0;
    std::size_t count = 0;
    std::vector<unsigned char> bytes;  // what a write wrote, or what a read found
    std::uintptr_t result = 0;     // what the call returned
};

class RecordingPort final : public ProcessPort {
public:
    explicit RecordingPort(ProcessPort& real) : real_(&real) {}
    std::vector<Call>* trace = nullptr;  // recording while set
    void forwardTo(ProcessPort& port) { real_ = &port; }

    WindowHandle findWindow(std::string_view title) override;
    ProcessId windowProcessId(WindowHandle window) override;
    ProcessStart processStart(ProcessId pid) override;
    ProcessHandle openProcess(ProcessId pid, ProcessAccess access) override;
    ProcessStart startOf(ProcessHandle process) override;
    bool readMemory(ProcessHandle process, std::uint32_t address, void* buffer, std::size_t count) override;
    bool writeMemory(ProcessHandle process, std::uint32_t address, const void* buffer, std::size_t count) override;
    void closeProcess(ProcessHandle process) override;
    OpenRefusal lastOpenRefusal() override { return real_->lastOpenRefusal(); }

private:
    ProcessPort* real_;
};

// The bare loop: the recorded calls, one after the other, straight to Win32.
void replay(const std::vector<Call>& trace);

// The least a car load can do against the game: look it up, open it for reading, read the car's span of
// fields in one call, close it.
struct MemorySpan {
    std::uint32_t first = 0;
    std::size_t count = 0;
};
void bareLimitRead(MemorySpan car);
// The least an Apply can do: look the game up, open it once to read and write, read what the car's span
// and the car-type block hold (its undo journal), make the trace's writes, close it; then the least load.
void bareLimitApply(MemorySpan car, MemorySpan carTypes, const std::vector<Call>& trace);

std::size_t countOf(const std::vector<Call>& trace, Op op);

}  // namespace morvaine::bench
