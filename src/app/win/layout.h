// The main window's layout as data: every control with its role, index, container, rectangle in twips
// (1/1440 inch, relative to its container), font, text and tooltip, and the window's colours. The window
// builds itself from this table, converting twips with the system DPI; a change of layout is one row.
#pragma once

#include <windows.h>

#include <span>
#include <string_view>

namespace morvaine::win {

struct TwipRect {
    int left;
    int top;
    int width;
    int height;
};

// What a control is to the program. Together with its index this names every control (Field 14 is
// Data_txt(14), List 3 is Data_cmb(3), Tyre 0 is Data_WHL(0), Page 2 is DATA_frame(2), ...).
enum class Role {
    Form,          // the window itself, as a container
    GameLamp,      // LFS_led
    CarLamp,       // CAR_led
    CarCode,       // CarID_txt
    CarName,       // CarName_txt
    Background,    // LCDback_text
    Menu,          // Menu_frame
    StartPanel,    // Start_frame
    StatusLabel,   // Status_lbl
    RestartElevated,  // "Restart as administrator", offered when the game runs as administrator
    Page,          // DATA_frame(k)
    PageButton,    // FRAME_cmd(k)
    Apply,         // Apply_btn
    NameLabel,     // the name column of a page, indexed by field
    Field,         // Data_txt(i)
    List,          // Data_cmb(k)
    Tyre,          // Data_WHL(k)
    RearGroup,     // RearTire_frm
    FrontGroup,    // FrontTire_frm
    Picture,       // Engine_pic
    KeptLabel,     // the loaded car's kept setup, or that none is kept
    KeepSetup,     // "Keep...": a preset loaded into each new game that holds the factory car; "Stop keeping"
    ChooseHotkeys, // "Hotkeys...": the keys that reach Morvaine while the game has the focus
    CommentLabel,  // "Enter Preset comments:"
    Comment,       // PresetCmt_txt
    LoadPreset,    // LoadPreset_btn
    SavePreset,    // SavePreset_btn
    ComparePreset,   // "Compare...": a preset file against the game
    CompareFactory,  // "Compare with factory"
    ShowHistory,     // "History...": the loaded car's history
    CopySetup,       // "Copy setup": the game's setup onto the clipboard, as a preset and as readable text
    PasteSetup,      // "Paste setup": a setup from the clipboard into the Compare window
    Warning,       // the warning on the Default page
    DefaultCar,    // DefCar_btn
    DefaultAll,    // DefAll_btn
};

enum class FontRole { Gui, Arial975, Arial975Italic, Arial9, Lucida825, Comic825 };

struct Host {
    Role role;
    int index;
};
inline constexpr Host kForm{Role::Form, 0};

struct ControlSpec {
    Role role;
    int index;
    Host host;  // the container; it comes earlier in the table
    TwipRect rect;
    FontRole font;
    std::string_view text;
    std::string_view tooltip;
    bool visible = true;  // at creation; start-up shows the status panel
    bool enabled = true;
};

// In creation order: containers before what they hold.
std::span<const ControlSpec> mainWindowLayout();

// The window's place on the screen (its outer top-left corner) and the size of its client area, which
// is what the layout was drawn for: a window of 3105 x 5990 twips less a classic dialog frame (3 pixels
// each side, a caption of 18, at 96 dpi). The frame the system draws is added around the client area, so
// a taller caption or a thicker border never takes room from the controls.
inline constexpr int kWindowLeft = 100;
inline constexpr int kWindowTop = 150;
inline constexpr int kClientWidth = 3015;
inline constexpr int kClientHeight = 5630;
// The place of the status panel and of every page: they lie one above the other.
inline constexpr TwipRect kPageRect{120, 1260, 2775, 3820};
inline constexpr std::string_view kWindowCaption = "Morvaine S2";
inline constexpr int kPageCount = 6;  // DATA_frame(0..5); the sixth has no content and is never shown
inline constexpr int kDisabledPage = 5;

inline constexpr COLORREF kWindowColour = RGB(184, 191, 199);
inline constexpr COLORREF kPanelColour = RGB(175, 186, 203);
inline constexpr COLORREF kActionColour = RGB(181, 186, 191);
inline constexpr COLORREF kCarBoxColour = RGB(186, 197, 194);
inline constexpr COLORREF kLampOffColour = RGB(192, 0, 0);
inline constexpr COLORREF kLampOnColour = RGB(0, 255, 0);
inline constexpr COLORREF kSelectedPageColour = RGB(120, 200, 72);
inline constexpr COLORREF kGraphMarkColour = RGB(255, 0, 0);
inline constexpr COLORREF kStartCircleColour = RGB(255, 0, 255);
// The name of a field that shows another value than the factory car: dark blue, 7.2:1 on the page colour
// (black has 10.9:1 there).
inline constexpr COLORREF kChangedNameColour = RGB(0, 0, 160);
// A box whose text an Apply could not take.
inline constexpr COLORREF kBadInputColour = RGB(255, 200, 200);

}  // namespace morvaine::win
