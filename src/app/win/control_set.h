// The main window's controls, each with the layout row it was made from, found by role and index or by
// its window. The pages' controls are made late, a few at a time once the window is up: asking `control`
// for a control of a page that is not whole yet makes the rest of its page first, so that whoever asks for
// a page's control finds the whole page; `built` only finds what is made.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/win/layout.h"

namespace morvaine::win {

// A control's text as the editor's texts are held (the ANSI code page), read and set through the wide calls.
std::string textOf(HWND hwnd);
void setTextOf(HWND hwnd, std::string_view text);

struct Slot {
    const ControlSpec* row;
    HWND hwnd;
    int page;  // the page that holds it, or -1
};

class ControlSet {
public:
    // `buildPage` makes the rest of a page's controls and adds them here (see resumeAt and madeUpTo).
    explicit ControlSet(std::function<void(int page)> buildPage) : buildPage_(std::move(buildPage)) {
        // Room for every row at once: a slot found stays where it is while pages are added.
        slots_.reserve(mainWindowLayout().size());
    }

    HWND control(Role role, int index = 0);
    HWND built(Role role, int index = 0) const;
    // The layout row of a page's control not made yet (nullptr once it is made, or for no such control):
    // until it is made, it shows what it is made with, which a read can take from its row.
    const ControlSpec* notMadeYet(Role role, int index) const;
    const Slot* slotOf(HWND hwnd) const;
    std::span<const Slot> slots() const { return slots_; }

    void add(const ControlSpec& row, HWND hwnd);
    // The layout row from which the page's making goes on; the layout's end when it is whole.
    std::size_t resumeAt(int page) const;
    // The page is made up to (not including) layout row `next`; `whole` once no row of it is left. While a
    // page is being made (`making`), asking for one of its controls makes nothing more of it.
    void madeUpTo(int page, std::size_t next, bool whole);
    // Returns the page that was being made before (a page made whole while another is in the making).
    int making(int page) { return std::exchange(making_, page); }
    bool whole(int page) const;
    // Makes the rest of the page now, unless it is whole or being made.
    void makeWhole(int page);
    // The first page not whole yet, or -1.
    int nextPageToBuild() const;
    // The window is gone, and its controls with it.
    void clear();

private:
    std::function<void(int page)> buildPage_;
    std::vector<Slot> slots_;
    std::unordered_map<HWND, std::size_t> slotByHwnd_;
    std::array<std::size_t, kPageCount> resumeAt_{};
    std::array<bool, kPageCount> whole_{};
    int making_ = -1;
};

}  // namespace morvaine::win
