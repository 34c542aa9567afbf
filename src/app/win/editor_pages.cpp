#include "app/win/editor_pages.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "base/numbers.h"
#include "cardata/transfer.h"

namespace morvaine::win {

namespace {

constexpr double kMarkRadius = 0.05;  // in units of the graph's horizontal scale
constexpr int kFieldEnginePosX = 14;
constexpr int kFieldEnginePosY = 15;

// The 32-bit float a position text stands for, when it is a number that fits one.
std::optional<float> singleOf(std::string_view text, NumberFormat format) {
    const std::optional<double> v = parseNumber(text, format);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*v);
}

}  // namespace

HINSTANCE EditorPages::instance() const {
    HWND any = controls_.built(Role::Background);
    return any ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(any, GWLP_HINSTANCE)) : GetModuleHandleW(nullptr);
}

// Page k in view with its button marked, as a page button shows it, without the reload. Before a reload
// the first page may stay as it is beneath another: the load shows it there, and hiding it only to show it
// again would paint the window twice.
void EditorPages::selectPage(int k, bool firstStays) {
    for (int i = 0; i < kPageCount; ++i) {
        if (i != k && !(i == 0 && firstStays)) setPageVisible(i, false);
        // Only a button whose mark changes is painted again.
        const bool selected = i == k;
        if (std::exchange(pageSelected_[static_cast<std::size_t>(i)], selected) != selected)
            InvalidateRect(pageButton(i), nullptr, FALSE);
    }
    setPageVisible(k, true);
    keepTabInPageInView();
}

void EditorPages::Data_cmb_Click(int list) {
    if (heldByLoad()) return;
    setApplyEnabled(true);
    changed_(BoxRef{BoxKind::List, list});
}

void EditorPages::Data_txt_Change(int i) {
    if (heldByLoad()) return;
    setApplyEnabled(true);
    if (i == kFieldEnginePosX || i == kFieldEnginePosY) EngineGRAPH();
    changed_(BoxRef{BoxKind::Text, i});
}

void EditorPages::Data_WHL_Change(int box) {
    if (heldByLoad()) return;
    setApplyEnabled(true);
    changed_(BoxRef{BoxKind::Tyre, box});
}

// Inside a load a box's change waits for the load's end; the load itself redraws the graph and disables
// Apply.
bool EditorPages::heldByLoad() const { return loading_ > 0; }

void EditorPages::loadBegins() { ++loading_; }

// The marks are worked out again at the end of every load, whether a box changed or not: they depend on the
// car as well.
void EditorPages::loadEnds() {
    if (--loading_ == 0) changed_(std::nullopt);
}

// A load leaves a box whose text it would set to what it shows already as it is, but for what setting the
// text does besides: the box's own undo is emptied and its caret goes to the start. Every other box, and
// every box outside a load, gets its text set (and its change reaction).
void EditorPages::setBoxText(HWND box, std::string_view text) {
    if (loading_ > 0 && textOf(box) == text) {
        SendMessageW(box, EM_EMPTYUNDOBUFFER, 0, 0);
        SendMessageW(box, EM_SETSEL, 0, 0);
        return;
    }
    setTextOf(box, text);
}

COLORREF EditorPages::pageButtonColour(int k) const {
    if (k < 0 || k >= kPageCount) return kPanelColour;
    return pageSelected_[static_cast<std::size_t>(k)] ? kSelectedPageColour : kPanelColour;
}

// ---------------------------------------------------------------------------------------------------
// Pages

// A page already shown (or hidden) is left as it is: showing it again would lay out and paint it anew. A
// page is shown only whole (its controls are made a slice at a time at start).
void EditorPages::setPageVisible(int k, bool visible) {
    if (visible) controls_.makeWhole(k);
    HWND shown = page(k);
    if (!shown || ((GetWindowLongPtrW(shown, GWL_STYLE) & WS_VISIBLE) != 0) == visible) return;
    ShowWindow(shown, visible ? SW_SHOWNA : SW_HIDE);
}

// The highest visible page is the one seen; -1 when none is.
int EditorPages::pageInView() const {
    for (int k = kPageCount - 1; k >= 0; --k)
        if (GetWindowLongPtrW(page(k), GWL_STYLE) & WS_VISIBLE) return k;
    return -1;
}

// Lower pages stay visible beneath the one in view; only the page in view lets Tab into its fields.
void EditorPages::keepTabInPageInView() {
    const int inView = pageInView();
    for (int k = 0; k < kPageCount; ++k) {
        HWND frame = page(k);
        const LONG_PTR ex = GetWindowLongPtrW(frame, GWL_EXSTYLE);
        const LONG_PTR wanted = k == inView ? (ex | WS_EX_CONTROLPARENT) : (ex & ~static_cast<LONG_PTR>(WS_EX_CONTROLPARENT));
        if (wanted != ex) SetWindowLongPtrW(frame, GWL_EXSTYLE, wanted);
    }
}

// ---------------------------------------------------------------------------------------------------
// EditorView

// A box that is not made yet is read as it will be made (its layout row's text, no item chosen), without
// making it: reading every box (the factory marks, the graph) must not build pages nobody has asked for
// yet while the window starts.
std::string EditorPages::fieldText(int index) {
    if (const ControlSpec* row = controls_.notMadeYet(Role::Field, index)) return std::string(row->text);
    HWND box = controls_.control(Role::Field, index);
    return box ? textOf(box) : std::string();
}

void EditorPages::setFieldText(int index, std::string_view text) {
    if (HWND box = controls_.control(Role::Field, index)) setBoxText(box, text);
}

int EditorPages::listPosition(int list) {
    const ControlSpec* notMade = controls_.notMadeYet(Role::List, list);
    HWND box = notMade ? nullptr : controls_.control(Role::List, list);
    if (!box && !notMade) return -1;
    const auto& items = kLists.at(static_cast<std::size_t>(list)).items;
    if (notMade) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == notMade->text) return static_cast<int>(i);
        return -1;
    }
    const auto selected = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    const bool inList = selected >= 0 && static_cast<std::size_t>(selected) < items.size();
    // A choice being notified: the selection, whatever the edit part shows yet.
    if (list == notifiedList_) return inList ? selected : -1;
    // Otherwise what the box shows decides. Typing leaves the list's own selection where it was, so the
    // selection counts only while the text is still its item's, and a typed text that is exactly an item
    // is that item.
    const std::string shown = textOf(box);
    if (inList && items[static_cast<std::size_t>(selected)] == shown) return selected;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == shown) return static_cast<int>(i);
    return -1;
}

void EditorPages::setListPosition(int list, int position) {
    HWND box = controls_.control(Role::List, list);
    if (!box) return;
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    // CB_SETCURSEL does not notify; a change by the program counts as a choice all the same.
    Data_cmb_Click(list);
}

std::string EditorPages::listText(int list) {
    const int position = listPosition(list);
    if (position >= 0) return std::string(kLists.at(static_cast<std::size_t>(list)).items[static_cast<std::size_t>(position)]);
    if (const ControlSpec* row = controls_.notMadeYet(Role::List, list)) return std::string(row->text);
    HWND box = controls_.control(Role::List, list);
    return box ? textOf(box) : std::string();
}

std::string EditorPages::tyreText(int box) {
    if (const ControlSpec* row = controls_.notMadeYet(Role::Tyre, box)) return std::string(row->text);
    HWND h = controls_.control(Role::Tyre, box);
    return h ? textOf(h) : std::string();
}

void EditorPages::setTyreText(int box, std::string_view text) {
    if (HWND h = controls_.control(Role::Tyre, box)) setBoxText(h, text);
}

void EditorPages::showPage(int page) {
    setPageVisible(page, true);
    keepTabInPageInView();
}

void EditorPages::FramesHIDE() {
    for (int k = 0; k < kPageCount; ++k) setPageVisible(k, false);
    keepTabInPageInView();
}

void EditorPages::setFrontTyresVisible(bool visible) {
    HWND group = controls_.control(Role::FrontGroup);
    if (group && ((GetWindowLongPtrW(group, GWL_STYLE) & WS_VISIBLE) != 0) != visible)
        ShowWindow(group, visible ? SW_SHOWNA : SW_HIDE);
}

void EditorPages::setRearTyreCaption(std::string_view caption) {
    HWND group = controls_.control(Role::RearGroup);
    if (group && textOf(group) != caption) setTextOf(group, caption);
}

void EditorPages::setCarPicture(int bitmapId) {
    Bitmap* slot = bitmapId == kPictureXFG ? &carPictures_[0] : bitmapId == kPictureXR ? &carPictures_[1] : nullptr;
    if (!slot) {
        picture_.setPicture(nullptr);
        return;
    }
    if (!*slot) slot->reset(LoadBitmapW(instance(), MAKEINTRESOURCEW(bitmapId)));
    picture_.setPicture(slot->get());
}

void EditorPages::setApplyEnabled(bool enabled) {
    HWND apply = controls_.control(Role::Apply);
    if (!apply) return;
    // A disabled button keeps no focus that the keyboard could use; hand it on as a dialog would.
    if (!enabled && GetFocus() == apply) {
        HWND next = GetNextDlgTabItem(GetAncestor(apply, GA_ROOT), apply, FALSE);
        if (next && next != apply) SetFocus(next);
    }
    EnableWindow(apply, enabled);
}

void EditorPages::focusBox(BoxRef box) {
    const Role role = box.kind == BoxKind::Text ? Role::Field : box.kind == BoxKind::List ? Role::List : Role::Tyre;
    HWND h = controls_.control(role, box.index);
    if (!h) return;
    // Its page comes into view as its button would show it, but without the reload that would throw the
    // user's texts away.
    for (HWND p = GetParent(h); p && p != GetAncestor(h, GA_ROOT); p = GetParent(p)) {
        const Slot* slot = controls_.slotOf(p);
        if (slot && slot->row->role == Role::Page) {
            if (pageInView() != slot->row->index) selectPage(slot->row->index);
            break;
        }
    }
    SetFocus(h);
    if (box.kind == BoxKind::List) SendMessageW(h, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    else SendMessageW(h, EM_SETSEL, 0, -1);
}

// The poll sets the status at every tick; only a change is news to a screen reader.
void EditorPages::setStatusText(std::string_view text) {
    HWND label = controls_.control(Role::StatusLabel);
    if (!label || textOf(label) == text) return;
    setTextOf(label, text);
    announcer_.say(label, std::string(text));
}

std::string EditorPages::presetComment() {
    HWND box = controls_.control(Role::Comment);
    return box ? textOf(box) : std::string();
}

void EditorPages::setPresetComment(std::string_view text) {
    if (HWND box = controls_.control(Role::Comment)) setTextOf(box, text);
}

// A position text that is no number (empty, a lone sign, letters) leaves the graph cleared.
void EditorPages::EngineGRAPH() {
    picture_.clear();
    const std::optional<float> x = singleOf(fieldText(kFieldEnginePosX), state_.format());
    const std::optional<float> y = singleOf(fieldText(kFieldEnginePosY), state_.format());
    if (x && y) picture_.drawCircle(*x, *y, kMarkRadius, kGraphMarkColour);
}

void EditorPages::setListText(int list, std::string_view text) {
    HWND box = controls_.control(Role::List, list);
    if (!box) return;
    const auto& items = kLists.at(static_cast<std::size_t>(list)).items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text) return setListPosition(list, static_cast<int>(i));
    }
    // Text that is no item stands in the edit part as typed, with nothing selected.
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    setTextOf(box, text);
    setApplyEnabled(true);
    changed_(BoxRef{BoxKind::List, list});
}

int EditorPages::markedPage() {
    for (int k = 0; k < kPageCount; ++k)
        if (pageSelected_[static_cast<std::size_t>(k)]) return k;
    return -1;
}

void EditorPages::markPage(int page) {
    if (page >= 0 && page < kPageCount) selectPage(page);
}

}  // namespace morvaine::win
