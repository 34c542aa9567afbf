// The platform operations through which the program reaches the game: find its top-level window by
// title, the process id of a window and when that process started, open the process, read and write a
// few bytes, close it.
// The Win32 adapter (platform/win32_process.h) calls the real functions; tests use FakeGame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvaine {

using WindowHandle = std::uintptr_t;   // 0: no window
using ProcessHandle = std::uintptr_t;  // 0: not opened
using ProcessId = std::uint32_t;
// When a process started, in the system's units (0: cannot be told). Windows hands a process id out again
// once its process has ended, so a process is known by its id together with its start.
using ProcessStart = std::uint64_t;

// A process known by its id together with its start.
struct ProcessIdentity {
    ProcessId id = 0;
    ProcessStart start = 0;
    bool operator==(const ProcessIdentity&) const = default;
};

// Why a process could not be opened. A game started as administrator refuses a program that is not
// (AccessDenied: the same program started as administrator can open it); a program that runs as
// administrator and is still denied (DeniedToAdministrator) meets a protected process or one whose rights
// deny even administrators -- which of them is not known. Any other failure (the process has ended, ...)
// names no reason.
enum class OpenRefusal { None, AccessDenied, DeniedToAdministrator };

// The least access a call needs: reading needs only VM read, writing VM write and operation; a write that
// keeps what it overwrites (for Ctrl+Z) needs both. A handle opened to write can also tell when its process
// started (the limited query right), so that the process written is known to be the one checked.
enum class ProcessAccess { Read, Write, ReadWrite };

class ProcessPort {
public:
    virtual ~ProcessPort() = default;
    // The top-level window whose title is exactly `title` (ANSI), or 0.
    virtual WindowHandle findWindow(std::string_view title) = 0;
    // The id of the process that owns the window (0 when the window is gone).
    virtual ProcessId windowProcessId(WindowHandle window) = 0;
    // When the process with this id started, or 0 when it cannot be told (no such process).
    virtual ProcessStart processStart(ProcessId pid) = 0;
    // A handle to the process, or 0 when it cannot be opened.
    virtual ProcessHandle openProcess(ProcessId pid, ProcessAccess access) = 0;
    // When the opened process started (as processStart tells it of an id), 0 when it cannot be told.
    virtual ProcessStart startOf(ProcessHandle process) = 0;
    // Why the last openProcess that gave 0 failed. A port whose opens never fail for want of rights keeps
    // the default.
    virtual OpenRefusal lastOpenRefusal() { return OpenRefusal::None; }
    // Moves `count` bytes; on failure the buffer keeps what it held. The game link ignores the result where
    // a failed read counts as zeros, and relies on it where it must not write what it did not read.
    virtual bool readMemory(ProcessHandle process, std::uint32_t address, void* buffer, std::size_t count) = 0;
    // False when not every byte was written (the process has ended, the memory refuses it): the command
    // that wrote tells that as a refusal.
    virtual bool writeMemory(ProcessHandle process, std::uint32_t address, const void* buffer, std::size_t count) = 0;
    virtual void closeProcess(ProcessHandle process) = 0;
};

}  // namespace morvaine
