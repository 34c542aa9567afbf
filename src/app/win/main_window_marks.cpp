// The window's marks beyond the controls' own look: the names of the fields that show another value than
// the factory car, the factory value in such a field's tip, the boxes whose text an Apply could not take
// (said in their tips as well), and the title that tells what Ctrl+Z would undo. The rules are the core's;
// this only asks and paints.
#include <windows.h>

#include <commctrl.h>

#include "app/accessible_text.h"
#include "app/win/main_window.h"
#include "cardata/transfer.h"
#include "cardata/undo.h"

namespace morvaine::win {

namespace {

// The edit part of a drop-down, which paints the typed text.
HWND editOf(HWND list) {
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    return GetComboBoxInfo(list, &combo) && combo.hwndItem ? combo.hwndItem : list;
}

}  // namespace

void MainWindow::afterBusy() {
    if (marksStale_) refreshMarks();
    updateTitle();
    refreshCompanions();
}

// Each change of a box's text comes here. Inside a load or a command the marks are worked out once, at
// its end, not once per box it fills.
void MainWindow::marksMayHaveChanged() {
    marksStale_ = true;
    if (!busy_) refreshMarks();
}

void MainWindow::refreshMarks() {
    marksStale_ = false;
    if (!hwnd_) return;
    const NumberFormat fmt = state_.format();
    const FactoryMarks marks = factoryMarks(state_.car.CARindex, *this, fmt);

    std::unordered_set<HWND> bad;
    for (int field = 0; field < kFieldCount; ++field) {
        const auto f = static_cast<std::size_t>(field);
        const std::optional<BoxRef> box = boxOfField(field);
        if (!box) continue;
        const Role role = box->kind == BoxKind::Text ? Role::Field : box->kind == BoxKind::List ? Role::List : Role::Tyre;
        const Slot* slot = slotOf(control(role, box->index));
        if (!slot) continue;

        // Only the boxes this car shows are marked; a list counts once its typed text is no item.
        const HWND painted = box->kind == BoxKind::List ? editOf(slot->hwnd) : slot->hwnd;
        bool isBad = false;
        if (marks[f]) {
            const std::string text = box->kind == BoxKind::List ? listText(box->index) : textOf(slot->hwnd);
            const bool blankList = box->kind == BoxKind::List && text.empty();
            isBad = !blankList && !boxTakes(*box, text, state_.fields.DataValue, fmt);
            if (isBad) bad.insert(painted);
        }
        if (marks[f] == marks_[f] && isBad == (badBoxes_.count(painted) != 0)) continue;
        const bool differs = marks[f] && marks[f]->differs;
        const bool differed = marks_[f] && marks_[f]->differs;
        if (differs != differed) {
            if (HWND name = control(Role::NameLabel, field)) InvalidateRect(name, nullptr, TRUE);
        }
        setTooltipText(slot->hwnd, fieldTooltip(slot->row->tooltip, marks[f], isBad));
    }
    for (HWND h : bad)
        if (!badBoxes_.count(h)) InvalidateRect(h, nullptr, TRUE);
    for (HWND h : badBoxes_)
        if (!bad.count(h)) InvalidateRect(h, nullptr, TRUE);
    marks_ = marks;
    badBoxes_ = std::move(bad);
}

bool MainWindow::showsBadInput(HWND box) const {
    const Slot* slot = slotOf(box);
    return slot && badBoxes_.count(slot->row->role == Role::List ? editOf(box) : box) != 0;
}

std::optional<LRESULT> MainWindow::markColour(HDC dc, HWND from) {
    if (badBoxes_.count(from)) {
        SetBkColor(dc, kBadInputColour);
        return reinterpret_cast<LRESULT>(badInputBrush_.get());
    }
    // A changed name keeps the page's background; only its text colour differs.
    const Slot* slot = slotOf(from);
    if (slot && slot->row->role == Role::NameLabel && slot->row->index >= 0 && slot->row->index < kFieldCount) {
        const std::optional<FactoryMark>& mark = marks_[static_cast<std::size_t>(slot->row->index)];
        if (mark && mark->differs) SetTextColor(dc, kChangedNameColour);
    }
    return std::nullopt;
}

void MainWindow::setTooltipText(HWND control, const std::string& text) {
    if (!tooltip_) return;
    std::string copy = text;
    auto update = [&](HWND tool) {
        TTTOOLINFOA info{};
        info.cbSize = TTTOOLINFOA_V2_SIZE;
        info.hwnd = GetParent(tool);
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        info.lpszText = copy.data();
        SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
    };
    update(control);
    if (HWND edit = editOf(control); edit != control) update(edit);
}

// "Morvaine S2" while nothing can be undone, "Morvaine S2 — Ctrl+Z undoes Apply" while it can.
void MainWindow::updateTitle() {
    if (!hwnd_) return;
    // An instance that runs as administrator says so in its title, whatever else the title says.
    const std::string caption = undoCaption(state_);
    const std::string administrator = elevated_ ? " (Administrator)" : "";
    if (administrator + caption == titleCaption_) return;
    titleCaption_ = administrator + caption;
    std::wstring title(kWindowCaption.begin(), kWindowCaption.end());
    title += std::wstring(administrator.begin(), administrator.end());
    if (!caption.empty()) title += L" \u2014 " + std::wstring(caption.begin(), caption.end());
    SetWindowTextW(hwnd_, title.c_str());
}

// Ctrl+Z undoes the last write into the game, and Ctrl+Y (or Ctrl+Z again) redoes it -- only when the user
// can mean that: nothing waits for Apply, the title offers it, and the focus is not in a box that has
// typing of its own to undo (the preset comment, the car name, a field's edit): there the key is that
// box's own undo and never writes into the game. A held key acts once: its repeats are swallowed.
bool MainWindow::undoShortcut(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != 'Z' && msg.wParam != 'Y')) return false;
    if (!(GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000) || (GetKeyState(VK_SHIFT) & 0x8000))
        return false;
    if (!hwnd_ || !ready_ || busy_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
    if (SendMessageW(msg.hwnd, EM_CANUNDO, 0, 0)) return false;
    HWND apply = control(Role::Apply);
    if (!state_.undo || (apply && IsWindowEnabled(apply)) || undoCaption(state_).empty()) return false;
    if (msg.wParam == 'Y' && !state_.undo->redo) return false;
    const bool repeated = (msg.lParam & (LPARAM{1} << 30)) != 0;
    if (repeated) return true;
    BusyScope busy(*this);
    undoLastWrite(state_, *this);
    return true;
}

// Each window takes the dialog keys of its own messages only; the owned windows never see Ctrl+Z as an undo
// (undoShortcut answers only for this window and its controls).
bool MainWindow::preTranslate(MSG& msg) {
    relayTooltipMouse(msg);
    if (undoShortcut(msg)) return true;
    if (isHeldButtonKey(hwnd_, msg)) return true;
    if (compare_.preTranslate(msg) || historyWindow_.preTranslate(msg)) return true;
    return hwnd_ && IsDialogMessageW(hwnd_, &msg);
}

// The tooltip sees the mouse over the controls that have a tip (and the text part of a drop-down, which is
// the list's own child) as the message loop hands it on.
void MainWindow::relayTooltipMouse(const MSG& msg) {
    if (!tooltip_ || msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) return;
    if (!slotOf(msg.hwnd) && !slotOf(GetParent(msg.hwnd))) return;
    MSG copy = msg;
    SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
}

}  // namespace morvaine::win
