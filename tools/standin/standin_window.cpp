/*
 * Runs a Win32 window that polls this process's own memory and repaints what differs from the last
 * poll. Creation attaches the object to its window handle, and the WM_CREATE handler builds the
 * controls, fills the fixed cells and starts a timer. Timer ticks and chooser selections both end
 * in refresh, which reads the loaded code, lets showCar switch the view when the code changed,
 * then updates the value columns. A chooser selection only writes the code to memory, so it
 * reaches the view by the same path as a write from outside.
 */
#include "standin_window.h"

#include <commctrl.h>

#include <span>
#include <string_view>

#include "game/car_catalogue.h"
#include "game_memory.h"

namespace morvaine::standin {
namespace {

constexpr wchar_t kClassName[] = L"MorvaineStandinGame";
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshIntervalMs = 250;

// Beside the editor (which sits at about x 100..307), never over it; pixels at 96 dpi.
constexpr int kLeft = 340;
constexpr int kTop = 150;
constexpr int kClientWidth = 650;
constexpr int kClientHeight = 540;

enum ControlId : int { kChooserId = 100, kCodeLabelId, kFieldListId, kTypeListId };

// The chooser's entries after "(none)": the catalogue in index order, then one code the game does
// not know.
constexpr std::string_view kUncataloguedCode = "ABC";
// Counts "(none)" at 0, the catalogue at 1 to kCatalogueSize, and the uncatalogued code last. With
// a catalogue of 20, that is 22 entries, numbered 0 to 21.
constexpr int kChoiceCount = 1 + kCatalogueSize + 1;

// Turns a chooser position into the code to load. Position 0 gives an empty string, which loadCar
// pads to three zero bytes.
std::string choiceCode(int choice) {
    if (choice <= 0) return {};
    if (choice <= kCatalogueSize) return std::string(kCatalogue[static_cast<std::size_t>(choice)].code);
    return std::string(kUncataloguedCode);
}

std::string choiceText(int choice) {
    if (choice <= 0) return "(none)";
    if (choice <= kCatalogueSize) {
        const auto& entry = kCatalogue[static_cast<std::size_t>(choice)];
        return std::string(entry.code) + "   " + std::string(entry.name);
    }
    return std::string(kUncataloguedCode) + "   (not catalogued)";
}

// Inverse of choiceCode for a code read from memory; -1 means the chooser has no entry for it.
int choiceOf(const std::string& code) {
    // An unloaded car reads back as three zero bytes, which does not equal the empty string of
    // choice 0, so the first byte decides.
    if (code[0] == '\0') return 0;
    for (int choice = 0; choice < kChoiceCount; ++choice) {
        if (code == choiceCode(choice)) return choice;
    }
    return -1;
}

// Searches from 1, so the result 0 is free to mean "not in the catalogue".
std::int16_t catalogueIndexOf(const std::string& code) {
    for (int i = 1; i <= kCatalogueSize; ++i)
        if (kCatalogue[static_cast<std::size_t>(i)].code == code) return static_cast<std::int16_t>(i);
    return 0;
}

// Codes are ASCII in practice, but a test may put any bytes there; show those in hexadecimal.
std::string printableCode(const std::string& code) {
    std::string text;
    // The unsigned type keeps bytes from 0x80 up positive: 0xE9 becomes "<E9>", not a
    // sign-extended number too long for the buffer.
    for (unsigned char c : code) {
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            wsprintfA(hex, "<%02X>", c);
            text += hex;
        }
    }
    return text;
}

std::string hexAddress(std::uint32_t address) {
    char text[16];
    wsprintfA(text, "0x%06X", static_cast<unsigned>(address));
    return text;
}

// Maps each byte to the wide character of the same value, with no code page involved. That is
// exact for ASCII, which printableCode ensures for codes that are not catalogued.
std::wstring widen(std::string_view text) {
    std::wstring wide;
    for (unsigned char c : text) wide += static_cast<wchar_t>(c);
    return wide;
}

// "2 Saloon +15": the record's car type, its label, and the offset in the record.
std::string carTypePlace(const facts::CarTypeFact& field) {
    return std::to_string(field.record) + " " +
           std::string(facts::kCarTypeLabels[static_cast<std::size_t>(field.record)]) + " +" +
           std::to_string(field.offset);
}

// Every car with fields names them alike; the rows of the field list take the XRG's.
constexpr std::span<const facts::FieldFact> kFieldRows = facts::kXrgFields;

void addColumns(HWND list, std::initializer_list<std::pair<const wchar_t*, int>> columns, int dpi) {
    int index = 0;
    for (const auto& [title, width] : columns) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(title);
        // Widths are given at 96 dpi: 112 becomes 168 at 144 dpi.
        column.cx = MulDiv(width, dpi, 96);
        column.iSubItem = index;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&column));
    }
}

// The rows must exist before setCell is used, because setting a cell's text does not create a
// missing row.
void addRows(HWND list, int count) {
    for (int row = 0; row < count; ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

}  // namespace

bool StandinWindow::create(HINSTANCE instance, int show) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc)) return false;

    HDC screen = GetDC(nullptr);
    // Must be set before the window is created: CreateWindowExW sends WM_CREATE before it returns,
    // and onCreate already scales the controls by this value.
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, scale(kClientWidth), scale(kClientHeight)};
    // Grows the wanted client area by the caption and borders, so the controls have the full 650
    // by 540 scaled pixels.
    AdjustWindowRect(&frame, style, FALSE);
    // The title is the game's: this is what the editor looks for.
    hwnd_ = CreateWindowExW(0, kClassName, L"Live For Speed", style, scale(kLeft), scale(kTop),
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (!hwnd_) return false;
    ShowWindow(hwnd_, show);
    UpdateWindow(hwnd_);
    return true;
}

LRESULT CALLBACK StandinWindow::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<StandinWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        // CreateWindowExW has not returned yet, so hwnd_ is stored here for the handlers that run
        // during creation.
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<StandinWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE find no object stored and get the default handling.
    return self ? self->handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT StandinWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: onCreate(); return 0;
    case WM_COMMAND: onCommand(LOWORD(wp), HIWORD(wp)); return 0;
    case WM_TIMER: refresh(); return 0;
    case WM_DESTROY: onDestroy(); return 0;
    default: return DefWindowProcW(hwnd_, msg, wp, lp);
    }
}

int StandinWindow::scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

void StandinWindow::onCreate() {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    // Creates a child control from 96-dpi coordinates and gives it the shared font. Labels that
    // are not addressed later pass -1 as their id.
    auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
        HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, scale(x), scale(y), scale(w), scale(h),
                                       hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, font, FALSE);
        return control;
    };

    child(L"STATIC", L"Loaded car:", SS_LEFT, 10, 13, 70, 18, -1);
    // For a drop-down list the height of 400 includes the opened list, not just the closed box.
    chooser_ = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 85, 9, 200, 400, kChooserId);
    codeLabel_ = child(L"STATIC", L"", SS_LEFT, 300, 13, 330, 18, kCodeLabelId);
    child(L"STATIC", L"Fields of the loaded car", SS_LEFT, 10, 44, 340, 18, -1);
    child(L"STATIC", L"Car-type records", SS_LEFT, 360, 44, 280, 18, -1);
    const DWORD listStyle = LVS_REPORT | LVS_NOSORTHEADER | LVS_SINGLESEL | WS_BORDER;
    fieldList_ = child(WC_LISTVIEWW, L"", listStyle, 10, 64, 340, 466, kFieldListId);
    typeList_ = child(WC_LISTVIEWW, L"", listStyle, 360, 64, 280, 196, kTypeListId);
    child(L"STATIC",
          L"The values are read from this program's own memory at the game's addresses, four times a "
          L"second: what an editor writes shows up here. Choose (none) to unload the car.",
          SS_LEFT, 360, 276, 280, 60, -1);

    // The combo box is unsorted, so each entry's position equals its choice number, which
    // onCommand and choiceOf rely on.
    for (int choice = 0; choice < kChoiceCount; ++choice)
        SendMessageW(chooser_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(choiceText(choice)).c_str()));

    addColumns(fieldList_, {{L"Field", 112}, {L"Address", 68}, {L"Value", 66}, {L"Factory", 66}}, dpi_);
    addRows(fieldList_, static_cast<int>(kFieldRows.size()));
    // The field's number serves as its row, the same index refresh and showCar pass to findField.
    for (const facts::FieldFact& f : kFieldRows) setCell(fieldList_, f.field, 0, std::string(f.name));

    addColumns(typeList_, {{L"Record", 100}, {L"Address", 64}, {L"Value", 50}, {L"Factory", 50}}, dpi_);
    addRows(typeList_, static_cast<int>(std::size(facts::kCarTypeFields)));
    for (std::size_t row = 0; row < std::size(facts::kCarTypeFields); ++row) {
        const facts::CarTypeFact& t = facts::kCarTypeFields[row];
        setCell(typeList_, static_cast<int>(row), 0, carTypePlace(t));
        setCell(typeList_, static_cast<int>(row), 1, hexAddress(t.address));
        setCell(typeList_, static_cast<int>(row), 3, factoryText(t));
    }

    // Fills the view at once instead of leaving it blank until the first tick 250 ms later.
    refresh();
    SetTimer(hwnd_, kRefreshTimer, kRefreshIntervalMs, nullptr);
}

void StandinWindow::onCommand(int id, int code) {
    // CBN_SELCHANGE comes from the user's selection, not from CB_SETCURSEL, so showCar can move
    // the chooser without loading a car again.
    if (id != kChooserId || code != CBN_SELCHANGE) return;
    const auto choice = static_cast<int>(SendMessageW(chooser_, CB_GETCURSEL, 0, 0));
    if (choice == CB_ERR) return;
    loadCar(choiceCode(choice));
    refresh();
}

void StandinWindow::onDestroy() {
    KillTimer(hwnd_, kRefreshTimer);
    // Ends the message loop in WinMain, with 0 as the exit code.
    PostQuitMessage(0);
}

void StandinWindow::refresh() {
    const std::string code = carCodeInMemory();
    // An empty code means the page could not be read; the last shown car then stays. The switch
    // comes before the loops because it sets shownCar_, which selects the addresses read below.
    if (!code.empty() && code != shownCode_) showCar(code);

    for (int i = 0; i < facts::kMostFields; ++i) {
        const facts::FieldFact* f = facts::findField(shownCar_, i);
        // A field the shown car lacks gives an empty text, which clears a value left over from the
        // previous car.
        const std::string text = f ? storedValueText(f->address, f->isByte) : "";
        auto& shown = fieldTexts_[static_cast<std::size_t>(i)];
        if (text != shown) {
            setCell(fieldList_, i, 2, text);
            shown = text;
        }
    }
    for (std::size_t row = 0; row < std::size(facts::kCarTypeFields); ++row) {
        const facts::CarTypeFact& t = facts::kCarTypeFields[row];
        const std::string text = storedValueText(t.address, t.isByte);
        if (text != typeTexts_[row]) {
            setCell(typeList_, static_cast<int>(row), 2, text);
            typeTexts_[row] = text;
        }
    }
}

// A new code in memory, from the chooser or written from outside: follow it everywhere.
void StandinWindow::showCar(const std::string& code) {
    // Remembered first so that later ticks with the same code skip this work.
    shownCode_ = code;
    const std::int16_t index = code[0] == '\0' ? 0 : catalogueIndexOf(code);
    shownCar_ = facts::carOfCode(code);

    std::string label;
    if (code[0] == '\0')
        label = "No car loaded (0 at " + hexAddress(facts::kCarCodeAddress) + ")";
    else if (index == 0)
        label = "Code " + printableCode(code) + ": not a catalogued car";
    else if (shownCar_ == 0)
        label = "Code " + code + ": " + std::string(kCatalogue[static_cast<std::size_t>(index)].name) + " (not editable)";
    else
        label = "Code " + code + ": " + std::string(kCatalogue[static_cast<std::size_t>(index)].name);
    SetWindowTextW(codeLabel_, widen(label).c_str());
    // A code without an entry gives -1, which clears the chooser's selection.
    SendMessageW(chooser_, CB_SETCURSEL, static_cast<WPARAM>(choiceOf(code)), 0);

    // Only the address and factory columns change here; refresh fills the value column right
    // after, comparing with its cached texts.
    for (int i = 0; i < facts::kMostFields; ++i) {
        const facts::FieldFact* f = facts::findField(shownCar_, i);
        setCell(fieldList_, i, 1, f ? hexAddress(f->address) : "");
        setCell(fieldList_, i, 3, f ? factoryText(*f) : "");
    }
}

// The message is handled before SendMessageW returns, so the local wide string lives long enough.
void StandinWindow::setCell(HWND list, int row, int column, const std::string& text) {
    const std::wstring wide = widen(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(wide.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace morvaine::standin
