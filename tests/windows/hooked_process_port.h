// The real process port with a place for a test to step in: an action that runs right after a chosen
// write has gone out, for instance ending the game half-way through a command; a range of the game's
// memory whose reads fail, as Windows fails a read that touches a page without access (Wine's reads from
// another process do not heed the page's protection). Without either it is the real port, call for call.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <cstdint>
#include <utility>

#include "platform/win32_process.h"

namespace morvaine::testing {

class HookedProcessPort final : public ProcessPort {
public:
    // `action` runs once, right after the n-th write from now (n = 1: the next one).
    void afterWrite(int n, std::function<void()> action) {
        actionAt_ = writes_ + n;
        action_ = std::move(action);
    }
    // Writes that went out since this port was made.
    int writes() const { return writes_; }

    WindowHandle findWindow(std::string_view title) override { return real_.findWindow(title); }
    ProcessId windowProcessId(WindowHandle window) override { return real_.windowProcessId(window); }
    ProcessStart processStart(ProcessId pid) override { return real_.processStart(pid); }
    // While `refusal` is set, every open is refused for that reason, as a game that runs as administrator
    // (or a protected one) refuses it.
    std::optional<OpenRefusal> refusal;

    ProcessHandle openProcess(ProcessId pid, ProcessAccess access) override {
        if (refusal) return 0;
        return real_.openProcess(pid, access);
    }
    ProcessStart startOf(ProcessHandle process) override { return real_.startOf(process); }
    OpenRefusal lastOpenRefusal() override { return refusal ? *refusal : real_.lastOpenRefusal(); }
    // Reads that touch [first, end) fail whole while it is set.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> unreadable;
    bool readMemory(ProcessHandle process, std::uint32_t address, void* buffer, std::size_t count) override {
        if (unreadable && address < unreadable->second && unreadable->first < address + count) return false;
        return real_.readMemory(process, address, buffer, count);
    }
    // While set, every write fails as one the game's process does not take; another thread may set it.
    std::atomic<bool> failWrites{false};
    bool writeMemory(ProcessHandle process, std::uint32_t address, const void* buffer, std::size_t count) override {
        const bool written = !failWrites && real_.writeMemory(process, address, buffer, count);
        if (++writes_ == actionAt_ && action_) std::exchange(action_, nullptr)();
        return written;
    }
    void closeProcess(ProcessHandle process) override { real_.closeProcess(process); }

private:
    Win32ProcessPort real_;
    int writes_ = 0;
    int actionAt_ = 0;
    std::function<void()> action_;
};

}  // namespace morvaine::testing
