#include "platform/win32_process.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32_elevation.h"

namespace morvaine {
namespace {

HWND toHwnd(WindowHandle w) { return reinterpret_cast<HWND>(w); }
HANDLE toHandle(ProcessHandle h) { return reinterpret_cast<HANDLE>(h); }
// Game addresses are 32-bit; in a 64-bit editor they are zero-extended.
void* toPointer(std::uint32_t address) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)); }

// The game link moves a field of at most four bytes, or a car's span of fields (a few kilobytes), per call.
constexpr std::size_t kMaxTransfer = 64 * 1024;
// Reads up to this size go through a scratch buffer on the stack.
constexpr std::size_t kSmallTransfer = 8;

}  // namespace

WindowHandle Win32ProcessPort::findWindow(std::string_view title) {
    const std::string name(title);
    return reinterpret_cast<WindowHandle>(FindWindowA(nullptr, name.c_str()));
}

ProcessId Win32ProcessPort::windowProcessId(WindowHandle window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(toHwnd(window), &pid);
    return pid;
}

namespace {

ProcessStart createdAt(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<ProcessStart>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

ProcessStart Win32ProcessPort::processStart(ProcessId pid) {
    // The limited query right is granted even on a game that runs as administrator.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return 0;
    const ProcessStart start = createdAt(process);
    CloseHandle(process);
    return start;
}

ProcessStart Win32ProcessPort::startOf(ProcessHandle process) { return process ? createdAt(toHandle(process)) : 0; }

ProcessHandle Win32ProcessPort::openProcess(ProcessId pid, ProcessAccess access) {
    DWORD rights = 0;
    switch (access) {
    case ProcessAccess::Read: rights = PROCESS_VM_READ; break;
    case ProcessAccess::Write: rights = PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_LIMITED_INFORMATION; break;
    case ProcessAccess::ReadWrite:
        rights = PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_LIMITED_INFORMATION;
        break;
    }
    HANDLE process = OpenProcess(rights, FALSE, pid);
    lastRefusal_ = OpenRefusal::None;
    if (!process && GetLastError() == ERROR_ACCESS_DENIED)
        lastRefusal_ = runsElevated() ? OpenRefusal::DeniedToAdministrator : OpenRefusal::AccessDenied;
    return reinterpret_cast<ProcessHandle>(process);
}

bool Win32ProcessPort::readMemory(ProcessHandle process, std::uint32_t address, void* buffer, std::size_t count) {
    // ReadProcessMemory may copy part of a range before it fails; going through a scratch buffer keeps
    // the caller's bytes untouched unless the whole read succeeded.
    if (count == 0 || count > kMaxTransfer) return false;
    std::array<unsigned char, kSmallTransfer> small{};
    std::vector<unsigned char> large(count > small.size() ? count : 0);
    unsigned char* scratch = count > small.size() ? large.data() : small.data();
    SIZE_T done = 0;
    if (!ReadProcessMemory(toHandle(process), toPointer(address), scratch, count, &done) || done != count)
        return false;
    std::memcpy(buffer, scratch, count);
    return true;
}

bool Win32ProcessPort::writeMemory(ProcessHandle process, std::uint32_t address, const void* buffer, std::size_t count) {
    SIZE_T done = 0;
    return WriteProcessMemory(toHandle(process), toPointer(address), buffer, count, &done) && done == count;
}

void Win32ProcessPort::closeProcess(ProcessHandle process) {
    if (process != 0) CloseHandle(toHandle(process));
}

}  // namespace morvaine
