// The stand-in game as a test sees it: started for one test and ended with it. Besides the window and
// the process, it gives direct access to the stand-in's memory, as a running game would change it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_handle.h"

namespace morvaine::testing {

class StandinProcess {
public:
    // Starts standin.exe (beside the test program) with `arguments`, e.g. "--car XRG", and returns once
    // its window exists and its memory is in place. Throws std::runtime_error when it does not come up.
    explicit StandinProcess(std::string_view arguments = {});
    // Ends the stand-in if it still runs, and waits until it has gone.
    ~StandinProcess();

    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    DWORD pid() const { return pid_; }
    HANDLE process() const { return process_.get(); }
    // The stand-in's main window, whatever its title is by now.
    HWND window() const { return window_; }
    bool running() const;

    // Its memory, read and written directly; a failed access throws std::runtime_error.
    std::vector<std::uint8_t> readBytes(std::uint32_t address, std::size_t count) const;
    std::uint8_t readByte(std::uint32_t address) const;
    float readFloat(std::uint32_t address) const;
    void writeBytes(std::uint32_t address, std::span<const std::uint8_t> bytes);
    void writeByte(std::uint32_t address, std::uint8_t value);
    void writeFloat(std::uint32_t address, float value);

    // The three bytes of the loaded car's code, and loading another car ("" loads none: three zeros).
    std::string carCode() const;
    void setCar(std::string_view code);

    void setTitle(std::string_view title);
    // Closes the window as a user would and waits for the process to end; returns its exit code.
    DWORD close();

private:
    KernelHandle process_;
    KernelHandle thread_;
    DWORD pid_ = 0;
    HWND window_ = nullptr;
};

}  // namespace morvaine::testing
