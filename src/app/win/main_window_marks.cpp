// When the window's marks catch up with what a command or the user's typing changed: the factory marks
// (factory_marks_view.h), the title that tells what Ctrl+Z would undo, and the owned windows; and the
// keys the message loop hands to the window first.
#include <windows.h>

#include <commctrl.h>

#include "app/accessible_text.h"
#include "app/win/main_window.h"
#include "cardata/undo.h"

namespace morvaine::win {

void MainWindow::afterCommand() {
    if (marksStale_) refreshMarks();
    updateTitle();
    comparing_.afterCommand();
    inGame_.afterCommand();
}

// Each change of a box's text comes here, with the box when one changed. Inside a load or a command the
// marks are worked out once, at its end, from every box, not once per box it fills; a keystroke reads
// only its own box again.
void MainWindow::marksMayHaveChanged(std::optional<BoxRef> box) {
    if (gate_.running() || marksStale_ || !box) {
        marksStale_ = true;
        if (!gate_.running()) refreshMarks();
        return;
    }
    if (hwnd_) marks_.refresh(pages_, [this](int list) { return pages_.listText(list); }, tooltip_, box);
}

void MainWindow::refreshMarks() {
    marksStale_ = false;
    if (hwnd_) marks_.refresh(pages_, [this](int list) { return pages_.listText(list); }, tooltip_);
}

// "Morvaine S2" while nothing can be undone, "Morvaine S2 — Ctrl+Z undoes Apply" while it can.
void MainWindow::updateTitle() {
    if (!hwnd_) return;
    // An instance that runs as administrator says so in its title, whatever else the title says.
    const std::string caption = undoCaption(state_);
    const std::string administrator = restart_.elevated() ? " (Administrator)" : "";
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
    if (!hwnd_ || !ready_ || !gate_.open() || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
    if (SendMessageW(msg.hwnd, EM_CANUNDO, 0, 0)) return false;
    HWND apply = control(Role::Apply);
    if (!state_.undo || (apply && IsWindowEnabled(apply)) || undoCaption(state_).empty()) return false;
    if (msg.wParam == 'Y' && !state_.undo->redo) return false;
    const bool repeated = (msg.lParam & (LPARAM{1} << 30)) != 0;
    if (repeated) return true;
    command([this] { undoLastWrite(state_, pages_); });
    return true;
}

// Each window takes the dialog keys of its own messages only; the owned windows never see Ctrl+Z as an undo
// (undoShortcut answers only for this window and its controls). Ctrl+V pastes a setup in this window and in
// the Compare window (setup_sharing.h).
bool MainWindow::preTranslate(MSG& msg) {
    relayTooltipMouse(msg);
    if (undoShortcut(msg)) return true;
    if (ready_ && sharing_.pasteShortcut(msg, hwnd_)) return true;
    if (isHeldButtonKey(hwnd_, msg)) return true;
    if (comparing_.preTranslate(msg) || inGame_.preTranslate(msg)) return true;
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
