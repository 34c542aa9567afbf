#include "app/win/companion_window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "app/win/control_builder.h"
#include "app/win/dropped_files.h"
#include "platform/text_conversion.h"
#include "app/win/window_frame.h"

namespace morvaine::win {

namespace {

constexpr wchar_t kCompanionClass[] = L"MorvaineCompanion";
constexpr int kFirstButtonId = 100;
constexpr int kListId = 90;
constexpr int kDetailsId = 91;
constexpr int kEntryId = 92;
constexpr int kCheckId = 93;
// In twips: 8 pixels of margin, the standard 75 x 23 button, a line of the 8-point font with room to spare,
// and a details box of four such lines.
constexpr int kMargin = 120;
constexpr int kGap = 105;
constexpr int kButtonWidth = 1125;
constexpr int kButtonHeight = 345;
constexpr int kLineHeight = 285;
constexpr int kDetailsHeight = 900;
constexpr int kEntryWidth = 3000;
constexpr int kHeaderMargins = 270;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The details box is a multi-line edit, which asks the dialog keys for itself: Tab, Enter and Escape then
// move on, press the default button and close, as they do everywhere else in the window.
LRESULT CALLBACK detailsProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(h, detailsProc, id);
    const LRESULT result = DefSubclassProc(h, msg, wParam, lParam);
    if (msg == WM_GETDLGCODE) return result & ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    return result;
}

bool isButtonControl(HWND h) {
    wchar_t name[16] = {};
    return GetClassNameW(h, name, 16) && lstrcmpiW(name, L"Button") == 0;
}

}  // namespace

bool isHeldButtonKey(HWND window, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.lParam & (LPARAM{1} << 30)) == 0) return false;
    if (!window || (msg.hwnd != window && !IsChild(window, msg.hwnd))) return false;
    if (msg.wParam == VK_RETURN) return true;
    return msg.wParam == VK_SPACE && isButtonControl(msg.hwnd);
}

CompanionWindow::~CompanionWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void CompanionWindow::close() {
    if (hwnd_) DestroyWindow(hwnd_);
}

bool CompanionWindow::preTranslate(MSG& msg) {
    if (!hwnd_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
    if (isHeldButtonKey(hwnd_, msg)) return true;
    return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

RECT CompanionWindow::outerRectAt(int dpi, int left, int top) const {
    auto at = [dpi](int twips) { return MulDiv(twips, dpi, 1440); };
    RECT outer = windowRectForClient({0, 0, at(clientTwips_.cx), at(clientTwips_.cy)}, kStyle, kExStyle,
                                     static_cast<UINT>(dpi));
    OffsetRect(&outer, left - outer.left, top - outer.top);
    return outer;
}

bool CompanionWindow::open(const CompanionLook& look, const Frame& frame) {
    if (hwnd_) {
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        SetForegroundWindow(hwnd_);
        BringWindowToTop(hwnd_);
        return true;
    }
    look_ = look;
    dpi_ = look.dpi > 0 ? look.dpi : 96;
    lineAtTop_ = frame.lineAtTop;
    lineEmpty_ = true;  // the line starts without text
    defaultButton_ = frame.defaultButton;
    lastColumnMayBeCut_ = frame.lastColumnMayBeCut;
    clientTwips_ = {frame.width, frame.height};
    if (!registerClass(look.instance, kCompanionClass, 0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)))
        return false;

    // Beside the main window, on its right, while that stays on the screen; over it otherwise.
    const RECT outer = outerRectAt(dpi_, 0, 0);
    RECT owner{};
    GetWindowRect(look.owner, &owner);
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    int left = owner.right + px(kMargin);
    if (left + width > work.right) left = std::max<int>(work.left, owner.left + px(kMargin * 4));
    const int top = std::clamp<int>(owner.top, work.top, std::max<int>(work.top, work.bottom - height));

    const std::wstring title = fromUtf8(frame.title);
    createWindow(kExStyle, kCompanionClass, title.c_str(), kStyle, {left, top, left + width, top + height}, look.owner,
                 nullptr, look.instance);
    if (!hwnd_) return false;
    // Placed on another monitor than its owner's, the window takes that monitor's scale.
    if (const int own = static_cast<int>(dpiOfWindow(hwnd_)); look.owner && own != static_cast<int>(dpiOfWindow(look.owner))) {
        dpi_ = own;
        const RECT there = outerRectAt(dpi_, left, top);
        SetWindowPos(hwnd_, nullptr, there.left, there.top, there.right - there.left, there.bottom - there.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    const HMENU listId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId));
    line_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0, 0, 0,
                            0, hwnd_, nullptr, look.instance, nullptr);
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                LVS_NOSORTHEADER,
                            0, 0, 0, 0, hwnd_, listId, look.instance, nullptr);
    // The note takes the list's place; it is hidden while the list is shown.
    note_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 0, 0,
                            0, 0, hwnd_, nullptr, look.instance, nullptr);
    bool made = line_ && list_ && note_;
    if (frame.entryClass) {
        // The label right before the control names it for a screen reader.
        entryLabel_ = CreateWindowExW(0, L"STATIC", fromUtf8(frame.entryLabel).c_str(),
                                      WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, hwnd_, nullptr,
                                      look.instance, nullptr);
        entry_ = CreateWindowExW(WS_EX_CLIENTEDGE, frame.entryClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0,
                                 hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEntryId)), look.instance, nullptr);
        made = made && entryLabel_ && entry_;
    }
    if (!frame.detailsLabel.empty()) {
        // A label right before the box names it for a screen reader; the box is read-only text that wraps,
        // which the keyboard reaches with Tab and a screen reader reads line by line.
        detailsLabel_ = CreateWindowExW(0, L"STATIC", fromUtf8(frame.detailsLabel).c_str(),
                                        WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, hwnd_, nullptr,
                                        look.instance, nullptr);
        details_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                       ES_AUTOVSCROLL,
                                   0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDetailsId)),
                                   look.instance, nullptr);
        made = made && detailsLabel_ && details_ && SetWindowSubclass(details_, detailsProc, 0, 0);
    }
    if (list_) {
        ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        columnCount_ = 0;
        columnTitles_.clear();
        for (std::string_view column : frame.columns) {
            std::wstring text = fromUtf8(column);
            columnTitles_.push_back(text);
            LVCOLUMNW c{};
            c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            c.pszText = text.data();
            c.cx = px(1200);
            c.iSubItem = columnCount_;
            ListView_InsertColumn(list_, columnCount_, &c);
            ++columnCount_;
        }
    }
    if (!frame.checkLabel.empty()) {
        check_ = CreateWindowExW(0, L"BUTTON", fromUtf8(frame.checkLabel).c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 0, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCheckId)), look.instance, nullptr);
        made = made && check_;
    }
    buttons_.clear();
    for (std::size_t i = 0; i < frame.buttons.size(); ++i) {
        const std::wstring text = fromUtf8(frame.buttons[i]);
        const DWORD kind = i == defaultButton_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        HWND b = CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, 0, 0, 0, 0, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + static_cast<int>(i))),
                                 look.instance, nullptr);
        made = made && b;
        buttons_.push_back(b);
    }
    if (!made) {
        DestroyWindow(hwnd_);
        return false;
    }
    useFont(makeGuiFont(dpi_));
    layout();
    if (onFilesDropped) DragAcceptFiles(hwnd_, TRUE);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    SetFocus(list_);
    return true;
}

// Every control takes the font; the one it had is deleted only then.
void CompanionWindow::useFont(Font font) {
    HFONT f = font ? font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto give = [f](HWND h) {
        if (h) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    };
    for (HWND h : {line_, list_, note_, entryLabel_, entry_, detailsLabel_, details_, check_}) give(h);
    for (HWND b : buttons_) give(b);
    font_ = std::move(font);
}

void CompanionWindow::windowGone() {
    list_ = line_ = note_ = detailsLabel_ = details_ = entryLabel_ = entry_ = check_ = nullptr;
    buttons_.clear();
    // The controls are gone, and the font with them.
    font_.reset();
}

LRESULT CompanionWindow::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            rememberSize();
            layout();
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {px(4 * kButtonWidth), px(8 * kButtonHeight)};
        return 0;
    }
    case DM_GETDEFID: {
        // Enter presses the focused button, or else the default one.
        HWND focus = GetFocus();
        const auto focused = std::find(buttons_.begin(), buttons_.end(), focus);
        const std::size_t index = focused != buttons_.end() ? static_cast<std::size_t>(focused - buttons_.begin()) : defaultButton_;
        return MAKELRESULT(kFirstButtonId + static_cast<int>(index), DC_HASDEFID);
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDCANCEL) {
            close();
        } else if (id == IDOK) {
            pressDefault();
        } else if (id == kCheckId && HIWORD(wParam) == BN_CLICKED) {
            onCheck(SendMessageW(check_, BM_GETCHECK, 0, 0) == BST_CHECKED);
        } else if (id >= kFirstButtonId && id < kFirstButtonId + static_cast<int>(buttons_.size()) &&
                   HIWORD(wParam) == BN_CLICKED) {
            const auto index = static_cast<std::size_t>(id - kFirstButtonId);
            if (IsWindowEnabled(buttons_[index])) onButton(index);
        }
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == list_ && header->code == LVN_ITEMCHANGED) {
            // A row chosen or left; a change of its text or of the focus alone is none.
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
                onSelectionChanged();
        }
        return 0;
    }
    case WM_DROPFILES: {
        std::vector<FilePath> files = droppedFiles(reinterpret_cast<HDROP>(wParam));
        if (onFilesDropped) onFilesDropped(std::move(files));
        return 0;
    }
    case WM_CLOSE: close(); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

// A size the user gives the window is kept in twips; a size this window made from its twips leaves them.
void CompanionWindow::rememberSize() {
    RECT client;
    if (!GetClientRect(hwnd_, &client)) return;
    if (client.right != px(clientTwips_.cx)) clientTwips_.cx = MulDiv(client.right, 1440, dpi_);
    if (client.bottom != px(clientTwips_.cy)) clientTwips_.cy = MulDiv(client.bottom, 1440, dpi_);
}

// On a monitor of another scale: the font made for it; the window then takes the size its twips give there
// and lays its controls out again.
void CompanionWindow::takeDpi(int dpi) {
    useFont(makeGuiFont(dpi));
    layout();
}

void CompanionWindow::pressDefault() {
    HWND b = button(defaultButton_);
    if (b && IsWindowEnabled(b)) onButton(defaultButton_);
}

void CompanionWindow::layout() {
    if (!hwnd_ || !list_) return;
    RECT client;
    GetClientRect(hwnd_, &client);
    const int margin = px(kMargin);
    const int gap = px(kGap);
    const int lineHeight = px(kLineHeight);
    const int buttonWidth = px(kButtonWidth);
    const int buttonHeight = px(kButtonHeight);
    const int width = std::max<int>(0, client.right - 2 * margin);
    const int buttonsTop = client.bottom - margin - buttonHeight;

    // From the top: the line when it leads; from the buttons up: the line below the list while it says
    // something, then the details box under its label, then the window's own control under its label; the
    // list takes what is left.
    int listTop = margin;
    int bottom = buttonsTop - gap;
    if (lineAtTop_) {
        MoveWindow(line_, margin, margin, width, lineHeight, TRUE);
        listTop += lineHeight + gap;
    } else if (!lineEmpty_) {
        MoveWindow(line_, margin, bottom - lineHeight, width, lineHeight, TRUE);
        bottom -= lineHeight + gap;
    }
    ShowWindow(line_, lineAtTop_ || !lineEmpty_ ? SW_SHOWNA : SW_HIDE);
    if (details_) {
        const int detailsHeight = px(kDetailsHeight);
        MoveWindow(details_, margin, bottom - detailsHeight, width, detailsHeight, TRUE);
        MoveWindow(detailsLabel_, margin, bottom - detailsHeight - lineHeight, width, lineHeight, TRUE);
        bottom -= detailsHeight + lineHeight + gap;
    }
    if (entry_) {
        MoveWindow(entry_, margin, bottom - buttonHeight, std::min(width, px(kEntryWidth)), buttonHeight, TRUE);
        MoveWindow(entryLabel_, margin, bottom - buttonHeight - lineHeight, width, lineHeight, TRUE);
        bottom -= buttonHeight + lineHeight + gap;
    }
    const int listHeight = std::max(0, bottom - listTop);
    MoveWindow(list_, margin, listTop, width, listHeight, TRUE);
    MoveWindow(note_, margin, listTop, width, listHeight, TRUE);

    // The buttons in a row at the bottom right, the last one in the corner; a caption longer than the
    // standard button widens its own.
    std::vector<int> widths;
    int left = client.right - margin;
    for (HWND b : buttons_) {
        widths.push_back(std::max(buttonWidth, captionWidth(b) + 2 * margin));
        left -= widths.back() + gap;
    }
    left += buttons_.empty() ? 0 : gap;
    if (check_) MoveWindow(check_, margin, buttonsTop, std::max(0, left - gap - margin), buttonHeight, TRUE);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        MoveWindow(buttons_[i], left, buttonsTop, widths[i], buttonHeight, TRUE);
        left += widths[i] + gap;
    }
    fitColumns();
}

int CompanionWindow::captionWidth(HWND control) const {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    HDC dc = GetDC(control);
    if (!dc) return 0;
    SIZE size{};
    {
        SelectedObject font(dc, font_ ? font_.get() : GetStockObject(DEFAULT_GUI_FONT));
        GetTextExtentPoint32W(dc, text.c_str(), length, &size);
    }
    ReleaseDC(control, dc);
    return size.cx;
}

// Wine measures a column's title a few pixels short, so the title's own width, with the header's margins,
// is the least a column gets.
int CompanionWindow::columnTitleWidth(int column) const {
    return ListView_GetStringWidth(list_, columnTitles_[static_cast<std::size_t>(column)].c_str()) + px(kHeaderMargins);
}

// Each column as wide as its widest text or its title; the last one then reaches the list's right edge, so
// that the list scrolls sideways only when the texts do not fit (or, where the details box shows the last
// column's text whole, never past the titles).
void CompanionWindow::fitColumns() {
    if (!list_ || columnCount_ == 0) return;
    const int last = columnCount_ - 1;
    std::vector<int> widths;
    for (int c = 0; c < columnCount_; ++c) {
        ListView_SetColumnWidth(list_, c, LVSCW_AUTOSIZE);
        widths.push_back(std::max(ListView_GetColumnWidth(list_, c), columnTitleWidth(c)));
    }
    // The width there is once the last column no longer makes the list scroll sideways.
    ListView_SetColumnWidth(list_, last, columnTitleWidth(last));
    int others = 0;
    for (int c = 0; c < last; ++c) {
        ListView_SetColumnWidth(list_, c, widths[static_cast<std::size_t>(c)]);
        others += widths[static_cast<std::size_t>(c)];
    }
    RECT client;
    GetClientRect(list_, &client);
    const int least = lastColumnMayBeCut_ ? columnTitleWidth(last) : widths[static_cast<std::size_t>(last)];
    ListView_SetColumnWidth(list_, last, std::max<int>(least, client.right - others));
}

void CompanionWindow::setTitle(std::string_view text) {
    if (hwnd_) SetWindowTextW(hwnd_, fromUtf8(text).c_str());
}

// A line below the list takes room only while it says something.
void CompanionWindow::setLine(std::string_view text) {
    if (!line_) return;
    SetWindowTextW(line_, fromUtf8(text).c_str());
    const bool empty = text.empty();
    if (!lineAtTop_ && empty != lineEmpty_) {
        lineEmpty_ = empty;
        layout();
    }
}

void CompanionWindow::setColumnTitle(int column, std::string_view text) {
    if (!list_) return;
    std::wstring wide = fromUtf8(text);
    if (column >= 0 && static_cast<std::size_t>(column) < columnTitles_.size())
        columnTitles_[static_cast<std::size_t>(column)] = wide;
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT;
    c.pszText = wide.data();
    ListView_SetColumn(list_, column, &c);
    fitColumns();
}

void CompanionWindow::setRows(const std::vector<std::vector<std::string>>& rows, std::string_view note) {
    if (!list_) return;
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list_);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columnCount_ && static_cast<std::size_t>(c) < rows[r].size(); ++c) {
            std::wstring text = fromUtf8(rows[r][static_cast<std::size_t>(c)]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(r);
            item.iSubItem = c;
            item.pszText = text.data();
            if (c == 0) ListView_InsertItem(list_, &item);
            else ListView_SetItem(list_, &item);
        }
    }
    fitColumns();
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);

    const bool noted = !note.empty();
    SetWindowTextW(note_, fromUtf8(note).c_str());
    // The focus leaves the list before it is hidden, as a dialog hands it on.
    if (noted && GetFocus() == list_) {
        if (HWND next = GetNextDlgTabItem(hwnd_, list_, FALSE); next && next != list_) SetFocus(next);
    }
    ShowWindow(note_, noted ? SW_SHOWNA : SW_HIDE);
    ShowWindow(list_, noted ? SW_HIDE : SW_SHOWNA);
}

// Line breaks as an edit box shows them.
void CompanionWindow::setDetails(std::string_view text) {
    if (!details_) return;
    std::wstring shown;
    wchar_t previous = 0;
    for (wchar_t c : fromUtf8(text)) {
        if (c == L'\n' && previous != L'\r') shown += L'\r';
        shown += c;
        previous = c;
    }
    SetWindowTextW(details_, shown.c_str());
}

int CompanionWindow::selectedRow() const {
    if (!list_) return -1;
    return ListView_GetNextItem(list_, -1, LVNI_SELECTED);
}

void CompanionWindow::selectRow(int row) {
    if (!list_) return;
    ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CompanionWindow::setCheck(bool checked) {
    if (check_) SendMessageW(check_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CompanionWindow::enableButton(std::size_t index, bool enabled) {
    HWND b = button(index);
    if (!b) return;
    if (!enabled && GetFocus() == b) {
        if (HWND next = GetNextDlgTabItem(hwnd_, b, FALSE); next && next != b) SetFocus(next);
    }
    EnableWindow(b, enabled);
}

}  // namespace morvaine::win
