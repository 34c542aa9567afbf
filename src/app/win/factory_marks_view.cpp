#include "app/win/factory_marks_view.h"

#include <commctrl.h>

#include <utility>

#include "app/accessible_text.h"
#include "app/win/layout.h"
#include "cardata/transfer.h"
#include "platform/text_conversion.h"

namespace morvaine::win {

namespace {

// The edit part of a drop-down, which paints the typed text.
HWND editOf(HWND list) {
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    return GetComboBoxInfo(list, &combo) && combo.hwndItem ? combo.hwndItem : list;
}

}  // namespace

void FactoryMarksView::createBrush() { badInputBrush_.reset(CreateSolidBrush(kBadInputColour)); }

void FactoryMarksView::refresh(EditorView& view, const ShownBoxes::ListText& listText, HWND tooltip,
                               std::optional<BoxRef> changed) {
    if (changed) shown_.read(view, listText, *changed);
    else shown_.readAll(view, listText);
    const NumberFormat fmt = state_.format();
    FactoryMarks marks = factoryMarks(state_.car.CARindex, shown_.texts(), fmt);

    std::unordered_set<HWND> bad;
    for (int field = 0; field < kFieldCount; ++field) {
        const auto f = static_cast<std::size_t>(field);
        const std::optional<BoxRef> box = boxOfField(field);
        if (!box) continue;
        const Role role = box->kind == BoxKind::Text ? Role::Field : box->kind == BoxKind::List ? Role::List : Role::Tyre;
        // A box not made yet is made with its row's tip and painted with the marks as they stand then: it
        // counts as unmarked until it is made (reading it made nothing, see EditorPages).
        const Slot* slot = controls_.slotOf(controls_.built(role, box->index));
        if (!slot) {
            marks[f].reset();
            continue;
        }

        // Only the boxes this car shows are marked; a list counts once its typed text is no item.
        const HWND painted = box->kind == BoxKind::List ? editOf(slot->hwnd) : slot->hwnd;
        bool isBad = false;
        if (marks[f]) {
            const std::string text = shown_.textOf(*box);
            const bool blankList = box->kind == BoxKind::List && text.empty();
            isBad = !blankList && !boxTakes(*box, text, state_.fields.DataValue, fmt);
            if (isBad) bad.insert(painted);
        }
        if (marks[f] == marks_[f] && isBad == (badBoxes_.count(painted) != 0)) continue;
        const bool differs = marks[f] && marks[f]->differs;
        const bool differed = marks_[f] && marks_[f]->differs;
        if (differs != differed) {
            if (HWND name = controls_.built(Role::NameLabel, field)) InvalidateRect(name, nullptr, TRUE);
        }
        updateTooltipText(tooltip, slot->hwnd, fieldTooltip(slot->row->tooltip, marks[f], isBad));
    }
    for (HWND h : bad)
        if (!badBoxes_.count(h)) InvalidateRect(h, nullptr, TRUE);
    for (HWND h : badBoxes_)
        if (!bad.count(h)) InvalidateRect(h, nullptr, TRUE);
    marks_ = marks;
    badBoxes_ = std::move(bad);
}

bool FactoryMarksView::showsBadInput(HWND box) const {
    const Slot* slot = controls_.slotOf(box);
    return slot && badBoxes_.count(slot->row->role == Role::List ? editOf(box) : box) != 0;
}

std::optional<LRESULT> FactoryMarksView::colour(HDC dc, HWND from) const {
    if (badBoxes_.count(from)) {
        SetBkColor(dc, kBadInputColour);
        return reinterpret_cast<LRESULT>(badInputBrush_.get());
    }
    // A changed name keeps the page's background; only its text colour differs.
    const Slot* slot = controls_.slotOf(from);
    if (slot && slot->row->role == Role::NameLabel && slot->row->index >= 0 && slot->row->index < kFieldCount) {
        const std::optional<FactoryMark>& mark = marks_[static_cast<std::size_t>(slot->row->index)];
        if (mark && mark->differs) SetTextColor(dc, kChangedNameColour);
    }
    return std::nullopt;
}

void updateTooltipText(HWND tooltip, HWND control, const std::string& text) {
    if (!tooltip) return;
    std::wstring copy = fromAnsi(text);
    auto update = [&](HWND tool) {
        TTTOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = GetParent(tool);
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        info.lpszText = copy.data();
        SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    };
    update(control);
    if (HWND edit = editOf(control); edit != control) update(edit);
}

}  // namespace morvaine::win
