// The process port over the real Win32 calls. Each method is one call; nothing is kept between calls,
// so the game link alone decides when a process is opened and closed.
#pragma once

#include "game/process_port.h"

namespace morvaine {

class Win32ProcessPort final : public ProcessPort {
public:
    WindowHandle findWindow(std::string_view title) override;
    ProcessId windowProcessId(WindowHandle window) override;
    ProcessStart processStart(ProcessId pid) override;
    ProcessHandle openProcess(ProcessId pid, ProcessAccess access) override;
    ProcessStart startOf(ProcessHandle process) override;
    // Access denied to a program that is not elevated: the game runs as administrator. Denied to one that
    // is: denied even to an administrator.
    OpenRefusal lastOpenRefusal() override { return lastRefusal_; }
    bool readMemory(ProcessHandle process, std::uint32_t address, void* buffer, std::size_t count) override;
    bool writeMemory(ProcessHandle process, std::uint32_t address, const void* buffer, std::size_t count) override;
    void closeProcess(ProcessHandle process) override;

private:
    OpenRefusal lastRefusal_ = OpenRefusal::None;
};

}  // namespace morvaine
