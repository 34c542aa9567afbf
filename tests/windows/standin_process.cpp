/*
 * Starts standin.exe, waits until it can be used, and then reads, writes and closes it from
 * outside. The constructor returns only with a window found, the car code readable and the process
 * idle; otherwise it throws. After that, memory access goes through readBytes and writeBytes,
 * which throw unless the full count was transferred, and the typed methods convert on top of them.
 * close ends the process through its window, while the destructor terminates one that still runs.
 */
#include "standin_process.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "game/car_catalogue.h"
#include "game/game_link.h"
#include "platform/locale.h"

namespace morvaine::testing {
namespace {

// Bounds, not expectations: a first start of Wine's server can take many seconds.
constexpr DWORD kStartTimeoutMs = 60000;
constexpr DWORD kExitTimeoutMs = 30000;
constexpr DWORD kPollMs = 20;

struct WindowSearch {
    DWORD pid;
    HWND found;
};

// The stand-in's top-level window with the game's title; other programs' windows of that title are
// not the one this test started.
BOOL CALLBACK matchWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    char title[64] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    if (owner == search->pid && kGameWindowTitle == title) {
        search->found = hwnd;
        // FALSE ends the enumeration, so the first match is kept; with no match, found stays
        // nullptr.
        return FALSE;
    }
    return TRUE;
}

HWND gameWindowOf(DWORD pid) {
    WindowSearch search{pid, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring widen(std::string_view text) {
    std::wstring wide;
    // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9 instead of sign-extending
    // it.
    for (unsigned char c : text) wide += static_cast<wchar_t>(c);
    return wide;
}

void* at(std::uint32_t address) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)); }

}  // namespace

StandinProcess::StandinProcess(std::string_view arguments) {
    const FilePath program = inFolder(programFolder(), "standin.exe");
    // The quotes keep a path with spaces together as one argument. CreateProcessW may write into
    // the command line, so it gets a modifiable string.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + widen(arguments);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        throw std::runtime_error("cannot start standin.exe (error " + std::to_string(GetLastError()) + ")");
    process_.reset(info.hProcess);
    thread_.reset(info.hThread);
    pid_ = info.dwProcessId;

    // The stand-in places its memory before it opens its window, so the window means both are there;
    // the read of the car code confirms it. The window is found by its title while it is still being
    // built, so wait as well until the stand-in idles in its message loop with all its controls made.
    for (DWORD waited = 0; waited < kStartTimeoutMs; waited += kPollMs) {
        window_ = gameWindowOf(pid_);
        std::array<std::uint8_t, 3> code{};
        SIZE_T done = 0;
        // Tested in this order, nothing is read before the window exists, and the idle wait gets
        // only what the polling left, such as 59000 ms after 1000 ms.
        if (window_ && ReadProcessMemory(process(), at(kCarCodeAddress), code.data(), code.size(), &done) &&
            done == code.size() && WaitForInputIdle(process(), kStartTimeoutMs - waited) == 0)
            return;
        // This wait is also the pause between polls, so an early exit is noticed at once and
        // reported with its code.
        if (WaitForSingleObject(process(), kPollMs) == WAIT_OBJECT_0) {
            DWORD exitCode = 0;
            GetExitCodeProcess(process(), &exitCode);
            throw std::runtime_error("standin.exe ended at start with exit code " + std::to_string(exitCode));
        }
    }
    // A constructor that throws never gets its destructor run, so the process has to be ended
    // here.
    TerminateProcess(process(), 1);
    WaitForSingleObject(process(), kExitTimeoutMs);
    throw std::runtime_error("standin.exe did not open its window in time");
}

StandinProcess::~StandinProcess() {
    if (running()) {
        TerminateProcess(process(), 1);
        // TerminateProcess returns before the process is gone, hence the wait.
        WaitForSingleObject(process(), kExitTimeoutMs);
    }
}

// A zero timeout only asks for the state: the handle is signalled once the process has ended.
bool StandinProcess::running() const { return WaitForSingleObject(process(), 0) == WAIT_TIMEOUT; }

std::vector<std::uint8_t> StandinProcess::readBytes(std::uint32_t address, std::size_t count) const {
    std::vector<std::uint8_t> bytes(count);
    SIZE_T done = 0;
    // A short read counts as failure, so callers can rely on the full length. The message gives
    // the address in decimal, 0x551BEC as 5577708.
    if (!ReadProcessMemory(process(), at(address), bytes.data(), count, &done) || done != count)
        throw std::runtime_error("cannot read the stand-in's memory at " + std::to_string(address));
    return bytes;
}

std::uint8_t StandinProcess::readByte(std::uint32_t address) const { return readBytes(address, 1)[0]; }

float StandinProcess::readFloat(std::uint32_t address) const {
    const auto bytes = readBytes(address, sizeof(float));
    float value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

void StandinProcess::writeBytes(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    SIZE_T done = 0;
    if (!WriteProcessMemory(process(), at(address), bytes.data(), bytes.size(), &done) || done != bytes.size())
        throw std::runtime_error("cannot write the stand-in's memory at " + std::to_string(address));
}

void StandinProcess::writeByte(std::uint32_t address, std::uint8_t value) { writeBytes(address, {&value, 1}); }

void StandinProcess::writeFloat(std::uint32_t address, float value) {
    std::array<std::uint8_t, sizeof(float)> bytes{};
    std::memcpy(bytes.data(), &value, sizeof value);
    writeBytes(address, bytes);
}

std::string StandinProcess::carCode() const {
    const auto bytes = readBytes(kCarCodeAddress, 3);
    return std::string(bytes.begin(), bytes.end());
}

void StandinProcess::setCar(std::string_view code) {
    std::array<std::uint8_t, 3> bytes{};
    // Three bytes are written whatever the length: "XR" leaves the third byte zero, and a longer
    // code is cut.
    for (std::size_t i = 0; i < bytes.size() && i < code.size(); ++i) bytes[i] = static_cast<std::uint8_t>(code[i]);
    writeBytes(kCarCodeAddress, bytes);
}

void StandinProcess::setTitle(std::string_view title) {
    // A string_view need not end in a zero, which SetWindowTextA needs, hence the copy.
    const std::string text(title);
    SetWindowTextA(window_, text.c_str());
}

DWORD StandinProcess::close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    // Posting does not wait for the window to handle the message, so the end is awaited here.
    // After a timeout the process is left to the destructor.
    if (WaitForSingleObject(process(), kExitTimeoutMs) != WAIT_OBJECT_0)
        throw std::runtime_error("standin.exe did not end after its window was closed");
    DWORD exitCode = 0;
    GetExitCodeProcess(process(), &exitCode);
    return exitCode;
}

}  // namespace morvaine::testing
