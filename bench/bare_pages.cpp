/*
 * Creates a top-level window and fills it with stock Win32 controls from the main window's layout
 * table, recording each made control's handle in made_ under its role and index. The constructor
 * looks up parents in that list while still filling it, so a container's row has to come before
 * the rows it hosts. Afterwards load() finds its targets in the same list, then hands over to
 * showOnly(), which switches pages and paints before it returns.
 */
#include "bare_pages.h"

#include "app/win/layout.h"

namespace morvaine::bench {

namespace {

using win::Role;

constexpr wchar_t kBareMain[] = L"MorvaineBenchBareMain";
constexpr wchar_t kBarePanel[] = L"MorvaineBenchBarePanel";
// At 96 dpi these 3000 twips come to 200 pixels.
constexpr int kDroppedListTwips = 3000;  // a drop-down's window reaches this far below its closed height

LRESULT CALLBACK bareProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void registerClass(HINSTANCE instance, const wchar_t* name, HBRUSH background) {
    WNDCLASSW wc{};
    if (GetClassInfoW(instance, name, &wc)) return;
    wc.lpfnWndProc = bareProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

}  // namespace

BarePages::BarePages(HINSTANCE instance, int left, int top) {
    // Sizes and fonts both follow this fixed 96 dpi, whatever the screen reports.
    const win::Scale scale{96};
    fonts_.build(scale.dpi);
    panelBrush_ = CreateSolidBrush(win::kPanelColour);
    registerClass(instance, kBareMain, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    registerClass(instance, kBarePanel, panelBrush_);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    // AdjustWindowRectEx moves left and top below zero, so the outer size is right - left by
    // bottom - top, not right by bottom.
    RECT outer{0, 0, scale.px(win::kClientWidth), scale.px(win::kClientHeight)};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    hwnd_ = CreateWindowExW(exStyle, kBareMain, L"Bare pages", style, left, top, outer.right - outer.left,
                            outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);

    for (const win::ControlSpec& row : win::mainWindowLayout()) {
        const bool container = row.role == Role::Page || row.role == Role::RearGroup || row.role == Role::FrontGroup;
        if (!container && !win::insidePage(row)) continue;
        // A host that was not made yields null here, and its row is then skipped.
        HWND parent = row.host.role == Role::Form ? hwnd_ : find(row.host.role, row.host.index);
        if (!parent) continue;
        const RECT r = scale.pixels(row.rect);
        const std::string text(row.text);
        const DWORD common = WS_CHILD | WS_CLIPSIBLINGS | (row.visible ? WS_VISIBLE : 0);
        HWND h = nullptr;
        auto make = [&](DWORD ex, const char* cls, DWORD s, int height) {
            return CreateWindowExA(ex, cls, text.c_str(), common | s, r.left, r.top, r.right - r.left, height, parent,
                                   nullptr, instance, nullptr);
        };
        switch (row.role) {
        case Role::Page:
        case Role::RearGroup:
        case Role::FrontGroup:
            h = CreateWindowExW(WS_EX_CONTROLPARENT, kBarePanel, L"", common | WS_CLIPCHILDREN, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent, nullptr, instance, nullptr);
            break;
        case Role::NameLabel: h = make(0, "STATIC", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, r.bottom - r.top); break;
        case Role::CommentLabel:
        case Role::Warning: h = make(0, "STATIC", SS_CENTER | SS_NOPREFIX, r.bottom - r.top); break;
        case Role::Field:
        case Role::Tyre:
        case Role::Comment: h = make(WS_EX_CLIENTEDGE, "EDIT", WS_TABSTOP | ES_AUTOHSCROLL, r.bottom - r.top); break;
        case Role::List:
            // The height given to a combo box includes its dropped list: a row 22 pixels high asks
            // for 222.
            h = make(0, "COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                     r.bottom - r.top + scale.px(kDroppedListTwips));
            if (h) {
                // Without CBS_SORT the items keep the table's order, so load() can select by
                // position.
                for (std::string_view item : kLists.at(static_cast<std::size_t>(row.index)).items)
                    SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(item).c_str()));
            }
            break;
        case Role::Picture: h = make(WS_EX_CLIENTEDGE, "STATIC", 0, r.bottom - r.top); break;
        default: h = make(0, "BUTTON", WS_TABSTOP | BS_PUSHBUTTON, r.bottom - r.top); break;
        }
        // A control that could not be created gets no entry, so find() returns null for it.
        if (!h) continue;
        if (!container && row.role != Role::Picture)
            SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.get(row.font)), FALSE);
        made_.push_back({row.role, row.index, h});
    }
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
}

BarePages::~BarePages() {
    // This destroys the child controls too, while fonts_ still exists: members are destroyed only
    // after this body.
    if (hwnd_) DestroyWindow(hwnd_);
    if (panelBrush_) DeleteObject(panelBrush_);
}

HWND BarePages::find(Role role, int index) const {
    for (const Made& m : made_)
        if (m.role == role && m.index == index) return m.hwnd;
    return nullptr;
}

// Pages out of view are filled as well. A list position of -1 clears that list's selection.
void BarePages::load(const CarTexts& texts, int page) {
    for (const Made& m : made_) {
        const auto i = static_cast<std::size_t>(m.index);
        if (m.role == Role::Field) SetWindowTextA(m.hwnd, texts.fields[i].c_str());
        else if (m.role == Role::Tyre) SetWindowTextA(m.hwnd, texts.tyres[i].c_str());
        else if (m.role == Role::List) SendMessageW(m.hwnd, CB_SETCURSEL, static_cast<WPARAM>(texts.lists[i]), 0);
    }
    showOnly(page);
}

// The other pages are hidden first, so two never show together; a k that matches no page leaves
// all of them hidden.
void BarePages::showOnly(int k) {
    for (int p = 0; p < win::kPageCount; ++p)
        if (HWND h = page(p); h && p != k) ShowWindow(h, SW_HIDE);
    if (HWND h = page(k)) ShowWindow(h, SW_SHOWNA);
    // Without RDW_INVALIDATE this paints only what is already invalid, but does so before
    // returning, so a caller's timing includes the painting.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace morvaine::bench
