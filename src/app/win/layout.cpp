/*
 * Describes the main window as a constant table, one row per control, and hands it out as a
 * read-only span; no window is created here. A row gives the control's role and number, the host
 * it sits in, its rectangle in twips, its font, caption and tip, and optional flags for its
 * starting state. Small constant functions build the hosts, input rectangles and name labels that
 * many rows share, so a label takes its place from the very rectangle its input uses. The order of
 * the rows carries meaning: it sets the Tab order and what a screen reader reads before a box.
 */
#include "app/win/layout.h"

#include <algorithm>
#include <array>

#include "cardata/field_names.h"

namespace morvaine::win {

namespace {

using enum Role;
using enum FontRole;

// A host is named by role and number, the same pair that opens the host's own row, so page(2)
// refers to the row {Page, 2, ...}. A number without such a row would name a host the table
// doesn't have.
constexpr Host page(int k) { return {Page, k}; }
// These four roles have a single row each in the table, hence the number 0.
constexpr Host kMenu{Menu, 0};
constexpr Host kStart{StartPanel, 0};
// The two tyre groups are hosts and also children of page 2, so their positions add up: the first
// rear box, at 120, 300 in a group at 180, 1020, lies at 300, 1320 on the page.
constexpr Host kRear{RearGroup, 0};
constexpr Host kFront{FrontGroup, 0};

// Field inputs of the pages 0..2 share a column and a size unless a row says otherwise.
constexpr int kInputLeft = 1800;
// The height equals the usual step between rows, so stacked boxes touch without a gap: the one at
// 960 ends at 1290, where the next row starts.
constexpr TwipRect textBox(int top) { return {kInputLeft, top, 915, 330}; }
// 15 twips taller than a text box while the rows still step by 330, so a list reaches slightly
// into the next row: the one at 300 ends at 645, the next starts at 630.
constexpr TwipRect listBox(int top) { return {kInputLeft, top, 920, 345}; }

// A name of the name column, level with the input beside it and stopping short of it.
constexpr int kNameLeft = 60;
// An upper limit only. It would matter for an input starting right of 60 + 1815 = 1875; the inputs
// named through name() start at 1800 or 1260, so there the distance to the input decides.
constexpr int kNameWidth = 1815;
// Its caption is the field's display name.
constexpr ControlSpec name(int page, int field, TwipRect input) {
    // The width is the smaller of the limit and the room left of the input: 1800 - 60 = 1740 for
    // the common column, 1260 - 60 = 1200 for the wide list on the Chassis page. The host is
    // spelled out because the parameter hides the function page(). `field` indexes kFieldNames
    // unchecked, so it must be a valid field number; it isn't the number of a list, which counts
    // separately (field 3 stands beside list 2).
    return {NameLabel, field, {Page, page},
            {kNameLeft, input.top, std::min(kNameWidth, input.left - kNameLeft), input.height}, Lucida825,
            kFieldNames[static_cast<std::size_t>(field)], {}};
}

// Columns start at 10, 930 and 1850, so a button overlaps its right neighbour by 10 twips, and the
// last ends at 2780, just inside the menu's 2785.
constexpr int kPageButtonWidth = 930;
// The two rows start at 120 and 420, 300 apart, so the upper one reaches 15 twips into the lower.
constexpr int kPageButtonHeight = 315;

// This tip and the next two are shared by the rear and the front boxes, so a change here shows in
// both groups.
constexpr std::string_view kTyreWidthTip = "Width of tire in millimeters (mm).";
// For example, 50 on a tyre 200 mm wide means a sidewall of 100 mm.
constexpr std::string_view kTyreProfileTip =
    "Tire profile (sidewall height). This value is a percentage of the tire width (%).";
constexpr std::string_view kRimTip = "Rim diameter in inches.";

// The array's length comes from the rows, so adding one needs no count. Positions are relative to
// the host. A host's row stands before the rows placed in it; keep that when moving rows, as a
// Win32 child window needs an existing parent. The start panel and the six pages share one
// rectangle and start hidden. Page buttons carry the number of their page. Tyre boxes 3 to 5 are
// the rear ones and come first, 0 to 2 the front.
const auto kLayout = std::to_array<ControlSpec>({
    // The status strip.
    {GameLamp, 0, kForm, {0, 0, 270, 165}, Gui, "", "LFS - Turns green if LFS is found"},
    {CarLamp, 0, kForm, {0, 170, 270, 180}, Gui, "", "CAR - Turns green if car is found"},
    {CarCode, 0, kForm, {250, 0, 550, 345}, Arial975, "", {}},
    {CarName, 0, kForm, {800, 0, 2220, 345}, Arial975Italic, "", {}},

    // The page buttons.
    {Menu, 0, kForm, {120, 480, 2785, 750}, Gui, "", {}},
    {PageButton, 0, kMenu, {10, 120, kPageButtonWidth, kPageButtonHeight}, Arial9, "Engine", {}},
    {PageButton, 1, kMenu, {930, 120, kPageButtonWidth, kPageButtonHeight}, Arial9, "Chassis", {}},
    {PageButton, 2, kMenu, {1850, 120, kPageButtonWidth, kPageButtonHeight}, Arial9, "Wheels", {}},
    {PageButton, 3, kMenu, {10, 420, kPageButtonWidth, kPageButtonHeight}, Arial9, "Presets", {}},
    {PageButton, 4, kMenu, {930, 420, kPageButtonWidth, kPageButtonHeight}, Arial9, "Default", {}},
    {PageButton, 5, kMenu, {1850, 420, kPageButtonWidth, kPageButtonHeight}, Arial9, "Vesk", {}, true, false},

    // The status panel and the pages, all in one place.
    {StartPanel, 0, kForm, kPageRect, Gui, "", {}, false},
    {StatusLabel, 0, kStart, {240, 600, 2295, 1155}, Arial975, "", {}},
    {RestartElevated, 0, kStart, {240, 1860, 2295, 375}, Arial9, "Restart as administrator", {}, false},
    {Page, 0, kForm, kPageRect, Gui, "", {}, false},
    {Page, 1, kForm, kPageRect, Gui, "", {}, false},
    {Page, 2, kForm, kPageRect, Gui, "", {}, false},
    {Page, 3, kForm, kPageRect, Gui, "", {}, false},
    {Page, 4, kForm, kPageRect, Gui, "", {}, false},
    {Page, 5, kForm, kPageRect, Gui, "", {}, false},

    // Each page top to bottom, each name right before its input: the window order is the order Tab walks,
    // and a screen reader names a box after the text that comes right before it.

    // Engine.
    name(0, 0, listBox(300)),
    {List, 0, page(0), listBox(300), Comic825, "", {}},
    name(0, 1, listBox(630)),
    {List, 1, page(0), listBox(630), Comic825, "", {}},
    name(0, 2, textBox(960)),
    {Field, 2, page(0), textBox(960), Comic825, "0", "Enter value in cubic centimeter (cc)"},
    name(0, 3, listBox(1290)),
    {List, 2, page(0), listBox(1290), Comic825, "", {}},
    name(0, 4, textBox(1620)),
    {Field, 4, page(0), textBox(1620), Comic825, "0", "Enter value in bar. 1 bar is about 14.5 psi."},
    name(0, 5, textBox(1950)),
    {Field, 5, page(0), textBox(1950), Comic825, "0",
     "Affects general power of engine. Use small changes (ex: add/sub 0.1)"},
    name(0, 6, textBox(2280)),
    {Field, 6, page(0), textBox(2280), Comic825, "0",
     "Affects rpm range between bhp and torque peaks of engine. Use small changes (ex: add/sub 0.10)."},
    name(0, 7, textBox(2610)),
    {Field, 7, page(0), textBox(2610), Comic825, "0",
     "Affects bhp versus torque peaks of engine. Use small changes (ex: add/sub 0.10). "},
    name(0, 8, textBox(2940)),
    {Field, 8, page(0), textBox(2940), Comic825, "0",
     "Affects maximum rpm before damage of engine. Use small changes (ex: add/sub 0.1)"},
    name(0, 9, textBox(3270)),
    {Field, 9, page(0), textBox(3270), Comic825, "0",
     "Affects time to reach max rpm of engine. Use small changes (ex: add/sub 0.1)"},

    // Chassis. The name column leaves MaxGears and the engine position apart, as the boxes are.
    name(1, 10, {1260, 290, 1455, 345}),
    {List, 3, page(1), {1260, 290, 1455, 345}, Comic825, "", "Select various cartypes. 4 and 5 use slicks."},
    name(1, 11, textBox(630)),
    {Field, 11, page(1), textBox(630), Comic825, "0",
     "Affects general weight of vehicle. Use small changes (ex: add/sub 0.1)"},
    name(1, 12, listBox(960)),
    {List, 4, page(1), listBox(960), Comic825, "", {}},
    name(1, 13, textBox(1290)),
    {Field, 13, page(1), textBox(1290), Comic825, "0",
     "Add reverse and neutral (R + N + forward gears). Ex: 8 = 6speed"},
    name(1, 14, textBox(1960)),
    {Field, 14, page(1), textBox(1960), Comic825, "0",
     "Affects engine position in car. Value is in meters. Use graph below to help visualize."},
    name(1, 15, textBox(2290)),
    {Field, 15, page(1), textBox(2290), Comic825, "0", {}},
    {Picture, 0, page(1), {80, 2730, 2610, 1000}, Gui, "", {}},

    // Wheels. The rim widths are carried in hidden boxes; nothing shows them.
    {NameLabel, 16, page(2), {kNameLeft, 420, 1740, 255}, Lucida825, kFieldNames[16], {}},
    {List, 5, page(2), {1800, 315, 920, 345}, Comic825, "", "Total amount of spokes on wheels"},
    {RearGroup, 0, page(2), {180, 1020, 2535, 735}, Gui, "Tire Rear", {}},
    {Tyre, 3, kRear, {120, 300, 735, 315}, Gui, "", kTyreWidthTip},
    {Tyre, 4, kRear, {1020, 300, 495, 315}, Gui, "", kTyreProfileTip},
    {Tyre, 5, kRear, {1740, 300, 555, 315}, Gui, "", kRimTip},
    {Field, 20, page(2), {1740, 1800, 915, 330}, Comic825, "0", {}, false},
    {FrontGroup, 0, page(2), {180, 2400, 2535, 735}, Gui, "Tire Front", {}},
    {Tyre, 0, kFront, {120, 300, 735, 315}, Gui, "", kTyreWidthTip},
    {Tyre, 1, kFront, {1020, 300, 495, 315}, Gui, "", kTyreProfileTip},
    {Tyre, 2, kFront, {1740, 300, 555, 315}, Gui, "", kRimTip},
    {Field, 24, page(2), {1740, 3300, 915, 330}, Comic825, "0", {}, false},

    // Presets.
    // The kept setup's line takes two lines for a long file name.
    {KeptLabel, 0, page(3), {60, 30, 2655, 420}, Lucida825, "", {}},
    {KeepSetup, 0, page(3), {120, 510, 1215, 345}, Arial9, "Keep...",
     "Loads a preset into this car whenever the game starts with its factory values"},
    {ChooseHotkeys, 0, page(3), {1440, 510, 1215, 345}, Arial9, "Hotkeys...",
     "Keys that load presets or undo while the game has the focus"},
    {CommentLabel, 0, page(3), {60, 1020, 2655, 255}, Lucida825, "Enter Preset comments:", {}},
    {Comment, 0, page(3), {120, 1380, 2535, 975}, Gui, "", {}},
    {ComparePreset, 0, page(3), {120, 2460, 1035, 345}, Arial9, "Compare...", {}},
    {ShowHistory, 0, page(3), {1620, 2460, 1035, 345}, Arial9, "History...", {}},
    {CopySetup, 0, page(3), {120, 2880, 1215, 345}, Arial9, "Copy setup",
     "Puts this car's setup, as the game holds it, on the clipboard: text anyone can read, and a preset Morvaine pastes"},
    {PasteSetup, 0, page(3), {1440, 2880, 1215, 345}, Arial9, "Paste setup",
     "Compares a setup from the clipboard with the game; nothing is written until you press Load (Ctrl+V)"},
    {LoadPreset, 0, page(3), {120, 3300, 1035, 375}, Arial975, "Load", {}},
    {SavePreset, 0, page(3), {1620, 3300, 1035, 375}, Arial975, "Save", {}},

    // Default.
    {Warning, 0, page(4), {60, 420, 2655, 795}, Lucida825,
     "Warning, this returns cars to their original values, you will lose  any unsaved changes !", {}},
    {DefaultCar, 0, page(4), {180, 1500, 2415, 375}, Arial9, "Default Selected Car", {}},
    {DefaultAll, 0, page(4), {180, 1980, 2415, 375}, Arial9, "Default All Cars", {}},
    {CompareFactory, 0, page(4), {180, 2460, 2415, 375}, Arial9, "Compare with factory", {}},

    {Apply, 0, kForm, {1980, 5240, 1035, 375}, Arial975, "Apply", {}, true, false},
    // Behind everything below the status strip.
    {Background, 0, kForm, {0, 420, 3015, 4780}, Gui, "", {}},
});

}  // namespace

// The span points into the table itself, which has static storage, so callers may keep it without
// copying; the rows come in table order.
std::span<const ControlSpec> mainWindowLayout() { return kLayout; }

}  // namespace morvaine::win
