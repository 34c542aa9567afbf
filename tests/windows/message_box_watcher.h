// Answers the real message boxes that this process shows, as a user would: while it lives, a thread of
// its own looks for a dialog window of this process, reads its title, its text and its buttons, and
// presses OK. The box runs its own modal loop on the window's thread, so the test's thread is blocked
// inside the command that raised it until the watcher has pressed OK.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace morvaine::testing {

class MessageBoxWatcher {
public:
    struct Box {
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
        bool operator==(const Box&) const = default;
    };

    MessageBoxWatcher() : thread_([this] { watch(); }) {}
    // `whileUp` runs on the watcher's thread once each box is read and before it is answered: what arrives
    // meanwhile reaches the program through the box's own message loop.
    explicit MessageBoxWatcher(std::function<void()> whileUp)
        : whileUp_(std::move(whileUp)), thread_([this] { watch(); }) {}
    ~MessageBoxWatcher() {
        stop_ = true;
        thread_.join();
    }
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    // The boxes answered so far, in order.
    std::vector<Box> boxes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }

private:
    static std::string textOf(HWND h) {
        char buffer[1024] = {};
        GetWindowTextA(h, buffer, sizeof buffer);
        return buffer;
    }

    static std::string classOf(HWND h) {
        char name[64] = {};
        GetClassNameA(h, name, sizeof name);
        return name;
    }

    // A visible dialog window of this process, or nullptr.
    static HWND findBox() {
        struct Search {
            HWND found = nullptr;
        } search;
        EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                DWORD owner = 0;
                GetWindowThreadProcessId(hwnd, &owner);
                if (owner != GetCurrentProcessId() || !IsWindowVisible(hwnd) || classOf(hwnd) != "#32770") return TRUE;
                reinterpret_cast<Search*>(param)->found = hwnd;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    static Box read(HWND dialog) {
        Box box{textOf(dialog), {}, {}};
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const std::string cls = classOf(child);
            const std::string text = textOf(child);
            if (cls == "Button") box.buttons.push_back(text);
            else if (cls == "Static" && !text.empty()) box.text = text;
        }
        return box;
    }

    void watch() {
        while (!stop_) {
            if (HWND dialog = findBox()) {
                Box box = read(dialog);
                // Every message of the program has a text; until it is in the box, the box is not ready.
                if (!box.buttons.empty() && !box.text.empty()) {
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        boxes_.push_back(std::move(box));
                    }
                    if (whileUp_) whileUp_();
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    // Wait until it has gone, so that one box is never read twice.
                    for (int i = 0; i < 500 && IsWindow(dialog) && IsWindowVisible(dialog); ++i) Sleep(10);
                }
            }
            Sleep(20);
        }
    }

    mutable std::mutex mutex_;
    std::vector<Box> boxes_;
    std::function<void()> whileUp_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace morvaine::testing
