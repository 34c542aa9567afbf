// Keys pressed (true) and let go (false), in order, as real keyboard input: they go to whichever window
// has the focus, and the system's hotkeys see them as they would a player's.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace morvaine::testing {

inline void sendKeys(std::span<const std::pair<WORD, bool>> strokes) {
    std::vector<INPUT> input;
    for (const auto& [key, down] : strokes) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = key;
        i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));  // as a keyboard gives it
        i.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        input.push_back(i);
    }
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}
inline void sendKeys(std::initializer_list<std::pair<WORD, bool>> strokes) { sendKeys({strokes.begin(), strokes.size()}); }

}  // namespace morvaine::testing
