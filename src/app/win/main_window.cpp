#include "app/win/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/accessible_text.h"
#include "app/win/dropped_files.h"
#include "app/win/window_frame.h"
#include "base/numbers.h"
#include "cardata/fields.h"
#include "cardata/transfer.h"
#include "factory/factory_values.h"
#include "platform/text_conversion.h"

namespace morvaine::win {

namespace {

constexpr int kFirstControlId = 2000;
constexpr double kStartCircleRadius = 1.0;
// A fixed dialog-style frame without minimise and maximise buttons.
constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kMainWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

double nowMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

MainWindow::MainWindow(EditorState& state, PresetFiles& files, FilePath presetsFolder, CommandGate& gate)
    : state_(state), files_(files), presetsFolder_(std::move(presetsFolder)), gate_(gate) {
    gate_.afterCommand = [this] { afterCommand(); };
}

MainWindow::~MainWindow() {
    gate_.afterCommand = nullptr;
    if (hwnd_) DestroyWindow(hwnd_);
}

bool MainWindow::create(HINSTANCE instance, bool startTimer, bool quitOnClose) {
    if (hwnd_) return false;
    instance_ = instance;
    quitOnClose_ = quitOnClose;

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    if (!registerPanelClass(instance) || !PictureControl::registerClass(instance)) return false;

    if (!registerClass(instance, kMainWindowClass, 0, LoadIconW(instance, MAKEINTRESOURCEW(1)))) return false;

    // The layout is in twips. The window is placed at the system DPI first; once it exists, it takes the
    // DPI of the monitor it is on (see onCreate), and a move to another monitor lays it out again.
    dpi_ = startDpi_ > 0 ? startDpi_ : static_cast<int>(systemDpi());
    const POINT place = inGame_.startPlace(scale());
    const RECT outer = layoutWindowRect(scale(), kMainWindowStyle, kMainWindowExStyle, place.x, place.y);
    createWindow(kMainWindowExStyle, kMainWindowClass, L"", kMainWindowStyle, outer, nullptr, nullptr, instance);
    if (!hwnd_) return false;
    SetTimer(hwnd_, kBuildPagesTimerId, 0, nullptr);
    if (startTimer) SetTimer(hwnd_, kPollTimerId, kPollIntervalMs, nullptr);
    return true;
}

void MainWindow::windowGone() {
    tooltip_ = nullptr;
    controls_.clear();
}

LRESULT MainWindow::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: return onCreate() ? 0 : -1;
    case WM_DESTROY: onDestroy(); return 0;
    case WM_COMMAND:
        // Controls are told apart by their window, not their id. Enter arrives from the dialog manager as
        // IDOK without a control (owner-drawn buttons are never the default one); on a focused button it
        // presses that button, as in a dialog.
        if (LOWORD(wParam) == IDOK && !slotOf(reinterpret_cast<HWND>(lParam))) {
            HWND focus = GetFocus();
            const Slot* focused = slotOf(focus);
            if (focused && isButton(focused->row->role) && IsWindowEnabled(focus)) SendMessageW(focus, BM_CLICK, 0, 0);
            return 0;
        }
        onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_DRAWITEM:
        if (onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return onCtlColor(msg, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ERASEBKGND: onEraseBackground(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_TIMER: onTimer(static_cast<UINT_PTR>(wParam)); return 0;
    case WM_HOTKEY: inGame_.onHotkey(wParam); return 0;
    case WM_DROPFILES: sharing_.filesDropped(droppedFiles(reinterpret_cast<HDROP>(wParam))); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------------
// Building the window

bool MainWindow::onCreate() {
    setTextOf(hwnd_, kWindowCaption);
    if (startDpi_ <= 0) dpi_ = static_cast<int>(dpiOfWindow(hwnd_));
    fonts_.build(dpi_);
    createBrushes();
    panelLook_ = {kPanelColour, panelBrush_.get(), font(FontRole::Gui)};
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance_,
                               nullptr);
    // Long tips wrap at this width instead of running off in one line, which Wine sizes one glyph short;
    // a tip of two lines gets its second line this way too.
    if (tooltip_) SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, px(kTooltipMaxWidthTwips));
    if (!createControls(-1)) return false;
    setZOrder();
    clipboard_.setOwner(hwnd_);
    DragAcceptFiles(hwnd_, TRUE);
    Form_Load();
    inGame_.windowMade(hwnd_, instance_, inGame_.startPlace(scale()));
    return true;
}

void MainWindow::createBrushes() {
    windowBrush_.reset(CreateSolidBrush(kWindowColour));
    panelBrush_.reset(CreateSolidBrush(kPanelColour));
    actionBrush_.reset(CreateSolidBrush(kActionColour));
    carBoxBrush_.reset(CreateSolidBrush(kCarBoxColour));
    lampOffBrush_.reset(CreateSolidBrush(kLampOffColour));
    lampOnBrush_.reset(CreateSolidBrush(kLampOnColour));
    selectedBrush_.reset(CreateSolidBrush(kSelectedPageColour));
    marks_.createBrush();
}

// The controls outside the pages (`page` -1), or those of one page not made yet: all of them, or with
// `slice` a slice of them (see buildNextSlice). They are made at the DPI in force when they are made. A
// control's id is its row's place in the layout, whatever order the pages are built in.
bool MainWindow::createControls(int page, bool slice) {
    const auto layout = mainWindowLayout();
    const ControlContext context{instance_, fonts_, panelLook_, picture_};
    const std::size_t firstSlot = controls_.slots().size();
    const double started = slice ? nowMs() : 0.0;
    bool made = true;
    std::size_t i = page < 0 ? 0 : controls_.resumeAt(page);
    const int makingBefore = controls_.making(page);
    for (; i < layout.size(); ++i) {
        const ControlSpec& row = layout[i];
        if (pageHolding(row) != page) continue;
        // A slice ends once it took its time, or sooner when a click, a key or a message from another
        // program waits; it always makes one control.
        if (slice && controls_.slots().size() > firstSlot &&
            (nowMs() - started >= sliceMs_ || HIWORD(GetQueueStatus(QS_INPUT | QS_SENDMESSAGE)) != 0))
            break;
        HWND parent = row.host.role == Role::Form ? hwnd_ : control(row.host.role, row.host.index);
        HWND h = parent ? createLayoutControl(row, parent, kFirstControlId + static_cast<int>(i), scale(), context)
                        : nullptr;
        if (!h) {
            made = false;  // the rest of the page is not tried again
            i = layout.size();
            break;
        }
        controls_.add(row, h);
        // Every input has a tip: the factory value is added to it when the field differs.
        if (!row.tooltip.empty() || row.role == Role::Field || row.role == Role::List || row.role == Role::Tyre)
            addTooltip(h, row.tooltip);
    }
    controls_.making(makingBefore);
    if (page >= 0) controls_.madeUpTo(page, i, i == layout.size());
    giveAccessibleTexts(firstSlot);
    return made;
}

void MainWindow::addTooltip(HWND control, std::string_view text) {
    if (!tooltip_) return;
    std::wstring copy = fromAnsi(text);
    auto add = [&](HWND tool) {
        TTTOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        // The mouse reaches the tip through the message loop (relayTooltipMouse), not through a subclass of
        // the control: a subclass is looked up on every message the control gets, which under Wine is a
        // round trip to the server for each text read or paint.
        info.uFlags = TTF_IDISHWND;
        info.hwnd = GetParent(tool);
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        info.lpszText = copy.data();
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    };
    add(control);
    // Over a drop-down's text part the mouse belongs to the inner edit box, which needs the tip too.
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    if (GetComboBoxInfo(control, &combo) && combo.hwndItem) add(combo.hwndItem);
}

std::string MainWindow::tooltipText(HWND control) const {
    if (!tooltip_ || !control) return {};
    // The wide call: the ANSI one of the tooltip control stops at 80 characters.
    wchar_t buffer[1024] = {};
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = GetParent(control);
    info.uId = reinterpret_cast<UINT_PTR>(control);
    if (!SendMessageW(tooltip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) return {};
    info.lpszText = buffer;
    SendMessageW(tooltip_, TTM_GETTEXTW, sizeof buffer / sizeof buffer[0], reinterpret_cast<LPARAM>(&info));
    char text[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, buffer, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

// Top to bottom. The pages cover the status panel, a higher page covers a lower one, and the background
// panel lies under everything. The dialog manager tabs in this order too.
void MainWindow::setZOrder() {
    std::vector<HWND> order = {control(Role::GameLamp), control(Role::CarLamp), control(Role::CarCode),
                               control(Role::CarName), control(Role::Menu)};
    for (int k = kPageCount - 1; k >= 0; --k) order.push_back(DATA_frame(k));
    order.push_back(control(Role::StartPanel));
    order.push_back(control(Role::Apply));
    order.push_back(control(Role::Background));

    HWND above = HWND_TOP;
    for (HWND h : order) {
        SetWindowPos(h, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = h;
    }
}

// All pages are hidden at start, and their controls (the drop-down lists above all) are most of what a
// start-up costs. They are built once the window is up, a slice per timer tick, so that the window
// answers the user and other programs all along; and the rest of a page is built at once when anything
// asks for one of its controls (a car load asks for all of them).
void MainWindow::buildPage(int page) {
    if (!hwnd_ || controls_.whole(page)) return;
    const bool wasReady = std::exchange(ready_, false);
    createControls(page);
    ready_ = wasReady;
}

void MainWindow::buildNextSlice() {
    const int page = controls_.nextPageToBuild();
    if (page < 0) {
        KillTimer(hwnd_, kBuildPagesTimerId);
        return;
    }
    const bool wasReady = std::exchange(ready_, false);
    createControls(page, true);
    ready_ = wasReady;
}

// ---------------------------------------------------------------------------------------------------
// Start-up and shutdown

void MainWindow::Form_Load() {
    FormSETUP();
    TABLESinit(state_);
    ShowWindow(control(Role::StartPanel), SW_SHOWNA);
    picture_.drawCircle(0.0, 0.0, kStartCircleRadius, kStartCircleColour);
    ready_ = true;
}

void MainWindow::FormSETUP() {
    const POINT start = inGame_.startPlace(scale());
    const RECT outer = layoutWindowRect(scale(), static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)),
                                        static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), start.x, start.y);
    SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT place = pixels(kPageRect);
    auto moveToPlace = [&](HWND h) {
        SetWindowPos(h, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    moveToPlace(control(Role::StartPanel));
    for (int k = 0; k < kPageCount; ++k) moveToPlace(DATA_frame(k));
}

void MainWindow::onDestroy() {
    // Form_Unload: nothing is written to the game and no edit is saved; the window's place is kept for the
    // next start, and the keys go back to the system.
    KillTimer(hwnd_, kPollTimerId);
    inGame_.windowCloses();
    if (quitOnClose_) PostQuitMessage(0);
}

// ---------------------------------------------------------------------------------------------------
// Events

void MainWindow::onTimer(UINT_PTR id) {
    if (id == kPollTimerId) GetData_tmr_Timer();
    // A page is not built in the middle of a command (under its message box): the next tick builds it.
    if (id == kBuildPagesTimerId) command([this] { buildNextSlice(); });
    if (id == kHandoverTimerId) restart_.watch(hwnd_);
}

void MainWindow::GetData_tmr_Timer() { poll(); }

void MainWindow::poll() {
    // A modal message box inside a load (or inside a user's command) lets ticks through; a poll then
    // would run in the middle of the other work, so the gate drops the tick and the next one polls. While
    // a hand-over waits, nothing polls: the texts stay as they were if the new instance does not take them.
    const bool polled = command([this] {
        if (GetLFSstatus(state_, strip_, pages_)) restart_.carLoaded();
    });
    if (polled) inGame_.afterPoll();
}

void MainWindow::onCommand(HWND from, int code) {
    const Slot* slot = slotOf(from);
    if (!slot || !ready_) return;
    const int index = slot->row->index;
    switch (slot->row->role) {
    case Role::PageButton:
        if (code == BN_CLICKED) command([&] { FRAME_cmd_Click(index); });
        break;
    case Role::List:
        // While a choice from the list is notified, the list's selection is its value: on Windows the edit
        // part still shows the previous item at CBN_SELCHANGE and takes the new one only afterwards. Typing
        // an item's text is choosing that item; any other text is not a choice.
        if (code == CBN_SELCHANGE) {
            pages_.whileChoosing(index, [&] { pages_.Data_cmb_Click(index); });
        } else if (code == CBN_EDITCHANGE) {
            if (pages_.listPosition(index) != -1) pages_.Data_cmb_Click(index);
            else marksMayHaveChanged(BoxRef{BoxKind::List, index});
        }
        break;
    case Role::Field:
        if (code == EN_CHANGE) pages_.Data_txt_Change(index);
        break;
    case Role::Tyre:
        if (code == EN_CHANGE) pages_.Data_WHL_Change(index);
        break;
    default:
        if (code != BN_CLICKED) break;
        for (const ButtonCommand& button : buttonCommands())
            if (button.role == slot->row->role) command([&] { (this->*button.click)(); });
        break;
    }
}

// What a click on each button does; a button is a row of the layout and a row here.
std::span<const MainWindow::ButtonCommand> MainWindow::buttonCommands() {
    static constexpr ButtonCommand kCommands[] = {
        {Role::Apply, &MainWindow::Apply_btn_Click},
        {Role::SavePreset, &MainWindow::SavePreset_btn_Click},
        {Role::LoadPreset, &MainWindow::LoadPreset_btn_Click},
        {Role::ComparePreset, &MainWindow::ComparePreset_btn_Click},
        {Role::CompareFactory, &MainWindow::CompareFactory_btn_Click},
        {Role::ShowHistory, &MainWindow::ShowHistory_btn_Click},
        {Role::CopySetup, &MainWindow::CopySetup_btn_Click},
        {Role::PasteSetup, &MainWindow::PasteSetup_btn_Click},
        {Role::KeepSetup, &MainWindow::KeepSetup_btn_Click},
        {Role::ChooseHotkeys, &MainWindow::Hotkeys_btn_Click},
        {Role::DefaultCar, &MainWindow::DefCar_btn_Click},
        {Role::DefaultAll, &MainWindow::DefAll_btn_Click},
        {Role::RestartElevated, &MainWindow::RestartElevated_btn_Click},
    };
    return kCommands;
}

void MainWindow::FRAME_cmd_Click(int k) {
    pages_.selectPage(k, true);
    reloadUnlessRefused(state_, pages_);
    inGame_.showKeptSetup();
}

void MainWindow::Apply_btn_Click() {
    morvaine::Apply_btn_Click(state_, pages_);
}

void MainWindow::SavePreset_btn_Click() {
    PresetSAVE(state_, pages_, files_, presetsFolder_);
}

void MainWindow::LoadPreset_btn_Click() {
    PresetLOAD(state_, pages_, files_, presetsFolder_);
}

void MainWindow::DefCar_btn_Click() {
    morvaine::DefCar_btn_Click(state_, pages_);
}

void MainWindow::DefAll_btn_Click() {
    morvaine::DefAll_btn_Click(state_, pages_);
}

// ---------------------------------------------------------------------------------------------------
// Painting

void MainWindow::onEraseBackground(HDC dc) {
    RECT client;
    GetClientRect(hwnd_, &client);
    FillRect(dc, &client, windowBrush_.get());
}

bool MainWindow::onDrawItem(const DRAWITEMSTRUCT& item) {
    const Slot* slot = slotOf(item.hwndItem);
    if (!slot || item.CtlType != ODT_BUTTON || !isButton(slot->row->role)) return false;

    const bool pageButton = slot->row->role == Role::PageButton;
    const bool selectedPage = pageButton && pageButtonColour(slot->row->index) == kSelectedPageColour;
    HBRUSH fill = pageButton ? (selectedPage ? selectedBrush_.get() : panelBrush_.get()) : actionBrush_.get();
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;

    HDC dc = item.hDC;
    RECT r = item.rcItem;
    FillRect(dc, &r, fill);
    DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);

    const std::wstring caption = fromAnsi(textOf(item.hwndItem));
    SelectedObject captionFont(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    RECT text = r;
    if (pressed) OffsetRect(&text, 1, 1);
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    if (disabled) {
        // The etched look of a disabled caption: a light copy one pixel down and right, grey on top.
        OffsetRect(&text, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextW(dc, caption.c_str(), -1, &text, format);
        OffsetRect(&text, -1, -1);
        SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
        DrawTextW(dc, caption.c_str(), -1, &text, format);
    } else {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, caption.c_str(), -1, &text, format);
    }
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
    return true;
}

LRESULT MainWindow::onCtlColor(UINT msg, HDC dc, HWND from) {
    if (const std::optional<LRESULT> marked = marks_.colour(dc, from)) return *marked;
    auto paint = [dc](COLORREF colour, const Brush& brush) {
        SetBkColor(dc, colour);
        return reinterpret_cast<LRESULT>(brush.get());
    };
    if (const Slot* slot = slotOf(from)) {
        switch (slot->row->role) {
        case Role::GameLamp: return paint(gameLampColour(), strip_.gameLampOn() ? lampOnBrush_ : lampOffBrush_);
        case Role::CarLamp: return paint(carLampColour(), strip_.carLampOn() ? lampOnBrush_ : lampOffBrush_);
        case Role::CarCode:
        case Role::CarName: return paint(kCarBoxColour, carBoxBrush_);
        case Role::Background:
        case Role::NameLabel:
        case Role::KeptLabel:
        case Role::CommentLabel:
        case Role::Warning: return paint(kPanelColour, panelBrush_);
        case Role::StatusLabel: return paint(kActionColour, actionBrush_);
        default: break;
        }
    }
    return DefWindowProcW(hwnd_, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(from));
}

}  // namespace morvaine::win
