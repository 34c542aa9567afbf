// morvaine.exe started as a user starts it: a copy in a folder of its own with an empty "Presets" folder
// beside it, started with CreateProcess, running its own message loop and poll timer, and driven from
// outside through window messages, as another program on the desktop would drive it. Its controls are
// found by the ids its window gives them, taken from a twin of that window built in the test's process.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/win/layout.h"
#include "platform/win32_handle.h"

namespace morvaine::testing {

class ShippedProgram {
public:
    // Bounds for waiting, not expectations: a loaded machine under Wine can be slow.
    static constexpr DWORD kStartTimeoutMs = 60000;
    static constexpr DWORD kAnswerTimeoutMs = 10000;

    // Copies the program and starts it; returns once its main window exists and its loop idles. Throws
    // std::runtime_error when it does not come up.
    // `prepare` may put files into the program's folder before it starts (a settings file, presets).
    explicit ShippedProgram(const std::function<void(const std::filesystem::path& folder)>& prepare = {});
    // Ends it if it still runs and removes its folder.
    ~ShippedProgram();
    ShippedProgram(const ShippedProgram&) = delete;
    ShippedProgram& operator=(const ShippedProgram&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path presetsFolder() const { return folder_ / "Presets"; }
    HWND window() const { return window_; }
    bool running() const;
    // Closes the window as a user would and waits for the program to end; its exit code.
    DWORD close();

    // A control of its window by role and index, nullptr when there is none.
    HWND control(win::Role role, int index = 0) const;
    // A control's text and state as the program answers for them (WM_GETTEXT); "<no answer>" when it does not.
    std::string text(HWND control) const;
    bool enabled(HWND control) const { return IsWindowEnabled(control) != FALSE; }
    // The control's text replaced, as typing would; its change notification goes to the program.
    void setText(HWND control, std::string_view text) const;
    // A click that returns at once, since the command may open a modal window.
    void click(HWND button) const;
    // Whether its window still handles messages within the answer timeout.
    bool answers() const;

    // A dialog window of the program that is shown now (a message box, a file dialog), or nullptr.
    HWND dialog() const;

    struct MessageBoxContent {
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
    };
    static MessageBoxContent read(HWND box);

    // Waits until `condition` holds, polling; false when `timeoutMs` passed first.
    static bool waitFor(const std::function<bool()>& condition, DWORD timeoutMs = kAnswerTimeoutMs);

private:
    struct Twin;

    std::filesystem::path folder_;
    KernelHandle process_;
    KernelHandle thread_;
    DWORD pid_ = 0;
    HWND window_ = nullptr;
    std::unique_ptr<Twin> twin_;
};

// The user's decimal separator set in the registry for the programs started while this lives, and put
// back as it was afterwards.
class UserDecimalSeparator {
public:
    explicit UserDecimalSeparator(std::string_view separator);
    ~UserDecimalSeparator();
    UserDecimalSeparator(const UserDecimalSeparator&) = delete;
    UserDecimalSeparator& operator=(const UserDecimalSeparator&) = delete;

private:
    bool hadValue_ = false;
    std::string previous_;
};

}  // namespace morvaine::testing
