// The bare equivalent of the editor's pages, in the benchmark's own process: a top-level window of the
// editor's size and style holding the same controls as the pages -- the same classes, styles, fonts,
// places and list items, made straight from the layout table with CreateWindowEx and nothing of ours
// around them (no change handlers, no marks, no tooltips, no owner drawing).
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "app/win/control_builder.h"
#include "cardata/fields.h"

namespace morvaine::bench {

// What a load shows: every field box's text, every list's position and every tyre box's text.
struct CarTexts {
    std::array<std::string, kTableSlots> fields;
    std::array<int, kListCount> lists{};
    std::array<std::string, 6> tyres;
};

class BarePages {
public:
    BarePages(HINSTANCE instance, int left, int top);
    ~BarePages();
    BarePages(const BarePages&) = delete;
    BarePages& operator=(const BarePages&) = delete;

    HWND hwnd() const { return hwnd_; }
    HWND field(int i) const { return find(win::Role::Field, i); }
    HWND page(int k) const { return find(win::Role::Page, k); }
    HWND name(int i) const { return find(win::Role::NameLabel, i); }

    // The texts into the controls as a load sets them, page `page` in view, painted.
    void load(const CarTexts& texts, int page = 0);
    // Page k alone in view, painted.
    void showOnly(int k);

private:
    struct Made {
        win::Role role;
        int index;
        HWND hwnd;
    };
    HWND find(win::Role role, int index) const;

    HWND hwnd_ = nullptr;
    win::LayoutFonts fonts_;
    HBRUSH panelBrush_ = nullptr;
    std::vector<Made> made_;
};

}  // namespace morvaine::bench
