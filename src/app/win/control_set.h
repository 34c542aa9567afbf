// The main window's controls, each with the layout row it was made from, found by role and index or by
// its window. The pages' controls are made late (one page per timer tick once the window is up): asking
// `control` for one that is not made yet makes its page first; `built` only finds what is made.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <span>
#include <unordered_map>
#include <vector>

#include "app/win/layout.h"

namespace morvaine::win {

// A control's text as the editor's texts are held (the ANSI code page), read and set through the wide calls.
std::string textOf(HWND hwnd);
void setTextOf(HWND hwnd, std::string_view text);

struct Slot {
    const ControlSpec* row;
    HWND hwnd;
};

class ControlSet {
public:
    // `buildPage` makes a page's controls and adds them here.
    explicit ControlSet(std::function<void(int page)> buildPage) : buildPage_(std::move(buildPage)) {
        // Room for every row at once: a slot found stays where it is while pages are added.
        slots_.reserve(mainWindowLayout().size());
    }

    HWND control(Role role, int index = 0);
    HWND built(Role role, int index = 0) const;
    const Slot* slotOf(HWND hwnd) const;
    std::span<const Slot> slots() const { return slots_; }

    void add(const ControlSpec& row, HWND hwnd);
    // Marks the page as made (or being made); false when it was already, or is no page.
    bool beginPage(int page);
    // The first page not made yet, or -1.
    int nextPageToBuild() const;
    // The window is gone, and its controls with it.
    void clear();

private:
    std::function<void(int page)> buildPage_;
    std::vector<Slot> slots_;
    std::unordered_map<HWND, std::size_t> slotByHwnd_;
    std::array<bool, kPageCount> pageBuilt_{};
};

}  // namespace morvaine::win
