// A sampling profiler for the benchmark's own thread: another thread stops it about once a millisecond,
// notes where it is, and lets it go. A sample whose instruction lies in this program's image is our code;
// any other (user32, gdi32, comctl32, ntdll, win32u, the X11 driver behind them) is the system's -- under
// Wine, Wine's. Each sample also keeps the innermost function of ours on the stack, so that time spent in
// the system is charged to the function of ours that asked for it. Samples fall into the phase the
// benchmark names while it runs.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace morvaine::bench {

class Sampler {
public:
    Sampler();
    ~Sampler();
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    // Samples go to `phase` from now on; "" stops sampling until the next phase.
    void phase(const std::string& name);
    // Per phase: the samples, the system's share, and the functions of ours that took the most, each with
    // the part of its samples that was spent in the system on its behalf.
    void report(int topFunctions) const;

private:
    struct Sample {
        int phase;
        bool system;
        std::uint32_t ownLeaf;    // the innermost function of ours on the stack (an address in our image)
        std::uint32_t ownCaller;  // the one that called it
    };
    static DWORD WINAPI threadMain(void* self);
    void run();

    std::vector<std::string> phases_;
    std::atomic<int> current_{-1};
    std::atomic<bool> stop_{false};
    std::vector<Sample> samples_;
    std::atomic<std::size_t> count_{0};
    HANDLE target_ = nullptr;
    HANDLE thread_ = nullptr;
    std::uintptr_t imageBase_ = 0, imageEnd_ = 0;
    ULONG_PTR stackLow_ = 0, stackHigh_ = 0;
};

}  // namespace morvaine::bench
