#include "app/win/control_builder.h"

#include <algorithm>
#include <string>

#include "app/win/window_frame.h"
#include "cardata/fields.h"
#include "platform/text_conversion.h"

namespace morvaine::win {

namespace {

// Room for the open list of a drop-down below its closed height, in twips.
constexpr int kDroppedListTwips = 3000;

// The closed height of a drop-down follows its font; the layout wants its own. The height asked for and
// the height that results differ by the list's borders, which differ between systems, so measure.
void fitListHeight(HWND list, int height) {
    auto closedHeight = [list] {
        RECT outer;
        GetWindowRect(list, &outer);
        return static_cast<int>(outer.bottom - outer.top);
    };
    int request = static_cast<int>(SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int attempt = 0; attempt < 3 && request > 0; ++attempt) {
        const int current = closedHeight();
        if (current == height) return;
        request += height - current;
        if (request <= 0) return;
        SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), request);
    }
}

// A drop-down's window reaches below its closed height by the room of its open list.
int windowHeight(const ControlSpec& row, const Scale& scale) {
    const int height = scale.px(row.rect.height);
    return row.role == Role::List ? height + scale.px(kDroppedListTwips) : height;
}

// What every control but the containers and the picture gets after it is made or moved.
void applyFont(HWND control, const ControlSpec& row, const Scale& scale, const LayoutFonts& fonts, bool redraw) {
    if (isPanel(row.role) || row.role == Role::Picture) return;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.get(row.font)), redraw);
    // The code box is just wide enough for three letters when the edit box keeps no margins; a new font
    // gives an edit box its default margins back.
    if (row.role == Role::CarCode) SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    if (row.role == Role::List) fitListHeight(control, scale.px(row.rect.height));
}

}  // namespace

// Every role that is no other kind of control is a push button: a new button needs no more than its row in
// the layout and its command.
bool isButton(Role role) {
    switch (role) {
    case Role::Form:
    case Role::GameLamp:
    case Role::CarLamp:
    case Role::CarCode:
    case Role::CarName:
    case Role::Background:
    case Role::Menu:
    case Role::StartPanel:
    case Role::StatusLabel:
    case Role::Page:
    case Role::NameLabel:
    case Role::Field:
    case Role::List:
    case Role::Tyre:
    case Role::RearGroup:
    case Role::FrontGroup:
    case Role::Picture:
    case Role::KeptLabel:
    case Role::CommentLabel:
    case Role::Comment:
    case Role::Warning: return false;
    default: return true;
    }
}

bool isPanel(Role role) {
    switch (role) {
    case Role::Menu:
    case Role::StartPanel:
    case Role::Page:
    case Role::RearGroup:
    case Role::FrontGroup: return true;
    default: return false;
    }
}

bool insidePage(const ControlSpec& row) {
    return row.host.role == Role::Page || row.host.role == Role::RearGroup || row.host.role == Role::FrontGroup;
}

int pageHolding(const ControlSpec& row) {
    Host host = row.host;
    // Containers come earlier in the layout than what they hold, so this ends.
    for (int depth = 0; depth < 4; ++depth) {
        if (host.role == Role::Page) return host.index;
        if (host.role == Role::Form) return -1;
        const auto layout = mainWindowLayout();
        const auto it = std::find_if(layout.begin(), layout.end(),
                                     [&](const ControlSpec& r) { return r.role == host.role && r.index == host.index; });
        if (it == layout.end()) return -1;
        host = it->host;
    }
    return -1;
}

RECT Scale::pixels(const TwipRect& r) const {
    const int left = px(r.left);
    const int top = px(r.top);
    return {left, top, left + px(r.width), top + px(r.height)};
}

namespace {

Font makeFont(int dpi, const wchar_t* face, int centipoints, bool italic, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE) {
    return Font(CreateFontW(-MulDiv(centipoints, dpi, 7200), 0, 0, 0, FW_NORMAL, italic, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, face));
}

}  // namespace

Font makeGuiFont(int dpi) {
    LOGFONTW gui{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui)) return Font();
    return makeFont(dpi, gui.lfFaceName, 800, false);
}

void LayoutFonts::build(int dpi) {
    auto make = [dpi](const wchar_t* face, int centipoints, bool italic, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE) {
        return makeFont(dpi, face, centipoints, italic, pitchAndFamily);
    };
    fonts_[static_cast<int>(FontRole::Gui)] = makeGuiFont(dpi);
    fonts_[static_cast<int>(FontRole::Arial975)] = make(L"Arial", 975, false);
    fonts_[static_cast<int>(FontRole::Arial975Italic)] = make(L"Arial", 975, true);
    fonts_[static_cast<int>(FontRole::Arial9)] = make(L"Arial", 900, false);
    // The name column stays monospaced where Lucida Console is missing: the fallback is another fixed face.
    fonts_[static_cast<int>(FontRole::Lucida825)] = make(L"Lucida Console", 825, false, FIXED_PITCH | FF_MODERN);
    fonts_[static_cast<int>(FontRole::Comic825)] = make(L"Comic Sans MS", 825, false);
}

HFONT LayoutFonts::get(FontRole role) const {
    if (HFONT f = fonts_[static_cast<int>(role)].get()) return f;
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

RECT layoutClientRect(const Scale& scale) {
    RECT client{0, 0, scale.px(kClientWidth), scale.px(kClientHeight)};
    for (const ControlSpec& row : mainWindowLayout()) {
        if (row.host.role != Role::Form) continue;
        const RECT r = scale.pixels(row.rect);
        client.right = std::max(client.right, r.right);
        client.bottom = std::max(client.bottom, r.bottom);
    }
    return client;
}

RECT layoutWindowRect(const Scale& scale, DWORD style, DWORD exStyle, int left, int top) {
    RECT outer = windowRectForClient(layoutClientRect(scale), style, exStyle, static_cast<UINT>(scale.dpi));
    OffsetRect(&outer, left - outer.left, top - outer.top);
    return outer;
}

HWND createLayoutControl(const ControlSpec& row, HWND parent, int id, const Scale& scale, const ControlContext& context) {
    const RECT r = scale.pixels(row.rect);
    const int width = r.right - r.left;
    const std::wstring text = fromAnsi(row.text);
    const DWORD common = WS_CHILD | WS_CLIPSIBLINGS | (row.visible ? WS_VISIBLE : 0) | (row.enabled ? 0 : WS_DISABLED);
    auto make = [&](DWORD exStyle, const wchar_t* cls, DWORD style) {
        return CreateWindowExW(exStyle, cls, text.c_str(), common | style, r.left, r.top, width, windowHeight(row, scale),
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), context.instance, nullptr);
    };

    HWND h = nullptr;
    switch (row.role) {
    case Role::GameLamp:
    case Role::CarLamp:
        // SS_NOTIFY lets the lamp take the mouse, which its tooltip needs.
        h = make(WS_EX_CLIENTEDGE, L"STATIC", SS_NOTIFY);
        break;
    case Role::CarCode:
    case Role::CarName: h = make(WS_EX_CLIENTEDGE, L"EDIT", WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL); break;
    case Role::Background: h = make(WS_EX_CLIENTEDGE, L"STATIC", 0); break;
    case Role::Menu:
    case Role::StartPanel:
    case Role::Page:
    case Role::RearGroup:
    case Role::FrontGroup: h = createPanel(parent, r, text.c_str(), row.visible, context.panelLook, context.instance, id); break;
    case Role::StatusLabel:
    case Role::KeptLabel:
    case Role::CommentLabel:
    case Role::Warning: h = make(0, L"STATIC", SS_CENTER | SS_NOPREFIX); break;
    case Role::NameLabel: h = make(0, L"STATIC", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE); break;
    case Role::Field:
    case Role::Tyre:
    case Role::Comment: h = make(WS_EX_CLIENTEDGE, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL); break;
    case Role::List: h = make(0, L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL); break;
    case Role::Picture: h = context.picture.create(parent, r, id, context.instance); break;
    default:
        if (isButton(row.role)) h = make(0, L"BUTTON", WS_TABSTOP | BS_OWNERDRAW);
        break;
    }
    if (!h) return nullptr;

    if (row.role == Role::List) {
        for (std::string_view item : kLists.at(static_cast<std::size_t>(row.index)).items)
            SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fromAnsi(item).c_str()));
    }
    applyFont(h, row, scale, context.fonts, FALSE);
    return h;
}

void placeLayoutControl(HWND control, const ControlSpec& row, const Scale& scale, const LayoutFonts& fonts) {
    const RECT r = scale.pixels(row.rect);
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, windowHeight(row, scale),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    applyFont(control, row, scale, fonts, TRUE);
}

}  // namespace morvaine::win
