/*
 * Finds window controls by role and index, building a page's remaining controls on demand. A
 * lookup searches the slots already added, then the layout, and runs the buildPage_ callback when
 * the row lies on an unfinished page. The callback reports back through add and madeUpTo, which
 * later lookups and resumeAt rely on. making_ keeps a lookup made during a page's build from
 * starting that build again.
 */
#include "app/win/control_set.h"

#include "app/win/control_builder.h"
#include "platform/text_conversion.h"

namespace morvaine::win {

std::string textOf(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    // The buffer has one extra place for the terminating null; the returned count leaves it out,
    // so the resize cuts it off.
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return toAnsi(text);
}

void setTextOf(HWND hwnd, std::string_view text) { SetWindowTextW(hwnd, fromAnsi(text).c_str()); }

HWND ControlSet::built(Role role, int index) const {
    for (const Slot& slot : slots_)
        if (slot.row->role == role && slot.row->index == index) return slot.hwnd;
    return nullptr;
}

HWND ControlSet::control(Role role, int index) {
    for (const Slot& slot : slots_) {
        if (slot.row->role != role || slot.row->index != index) continue;
        // Building here appends to slots_ while `slot` still refers into it; the constructor's
        // reserve keeps that reference valid as long as no layout row is added twice.
        makeWhole(slot.page);
        return slot.hwnd;
    }
    for (const ControlSpec& row : mainWindowLayout()) {
        if (row.role != role || row.index != index) continue;
        const int page = pageHolding(row);
        if (page < 0 || whole(page) || making_ == page) return nullptr;
        buildPage_(page);
        return built(role, index);
    }
    return nullptr;
}

const ControlSpec* ControlSet::notMadeYet(Role role, int index) const {
    if (built(role, index)) return nullptr;
    for (const ControlSpec& row : mainWindowLayout())
        if (row.role == role && row.index == index) return pageHolding(row) >= 0 ? &row : nullptr;
    return nullptr;
}

const Slot* ControlSet::slotOf(HWND hwnd) const {
    const auto it = slotByHwnd_.find(hwnd);
    return it == slotByHwnd_.end() ? nullptr : &slots_[it->second];
}

void ControlSet::add(const ControlSpec& row, HWND hwnd) {
    // The index is taken before the push, so it is the new slot's own: with 12 slots present, the
    // new one lands at 12.
    slotByHwnd_[hwnd] = slots_.size();
    slots_.push_back({&row, hwnd, pageHolding(row)});
}

std::size_t ControlSet::resumeAt(int page) const {
    if (page < 0 || page >= kPageCount || whole_[static_cast<std::size_t>(page)]) return mainWindowLayout().size();
    return resumeAt_[static_cast<std::size_t>(page)];
}

void ControlSet::madeUpTo(int page, std::size_t next, bool whole) {
    if (page < 0 || page >= kPageCount) return;
    resumeAt_[static_cast<std::size_t>(page)] = next;
    whole_[static_cast<std::size_t>(page)] = whole;
}

bool ControlSet::whole(int page) const {
    return page < 0 || page >= kPageCount || whole_[static_cast<std::size_t>(page)];
}

void ControlSet::makeWhole(int page) {
    if (!whole(page) && making_ != page) buildPage_(page);
}

int ControlSet::nextPageToBuild() const {
    for (int k = 0; k < kPageCount; ++k)
        if (!whole_[static_cast<std::size_t>(k)]) return k;
    return -1;
}

void ControlSet::clear() {
    slots_.clear();
    slotByHwnd_.clear();
    resumeAt_ = {};
    whole_ = {};
    making_ = -1;
}

}  // namespace morvaine::win
