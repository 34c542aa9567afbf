// What the window's controls say to a screen reader. A box with a name beside it is named by the system
// after that name, which the layout puts right before it in the window order; a button by its caption. The
// rest get words of the program's own: the tyre boxes (and any other field box without a name beside it)
// and the lists from the table of display names, the car boxes by what they hold, the lamps and the status
// by what they show. Every field box also describes itself: its tip, and whether it differs from the
// factory car or holds a text an Apply cannot take -- what its colours say. The rules are the core's.
#include "app/accessible_text.h"
#include "app/win/main_window.h"
#include "cardata/field_names.h"

namespace morvaine::win {

namespace {

std::optional<BoxKind> boxKindOf(Role role) {
    switch (role) {
    case Role::Field: return BoxKind::Text;
    case Role::List: return BoxKind::List;
    case Role::Tyre: return BoxKind::Tyre;
    default: return std::nullopt;
    }
}

// The field a box shows, or -1.
int fieldShownBy(BoxKind kind, int index) {
    for (int field = 0; field < kFieldCount; ++field) {
        const std::optional<BoxRef> box = boxOfField(field);
        if (box && box->kind == kind && box->index == index) return field;
    }
    return -1;
}

bool hasOwnWords(Role role) {
    switch (role) {
    case Role::GameLamp:
    case Role::CarLamp:
    case Role::CarCode:
    case Role::CarName:
    case Role::StatusLabel:
    case Role::Field:
    case Role::List:
    case Role::Tyre: return true;
    default: return false;
    }
}

}  // namespace

// Runs after each round of control creation, for the controls it made (from `firstSlot` on); a control
// that has its words already keeps them.
void MainWindow::giveAccessibleTexts(std::size_t firstSlot) {
    for (const Slot& slot : controls_.slots().subspan(std::min(firstSlot, controls_.slots().size()))) {
        const Role role = slot.row->role;
        if (!hasOwnWords(role)) continue;
        HWND h = slot.hwnd;
        if (!giveAccessibleText(h, [this, h] { return accessibleTextOf(h); })) continue;
        // What the lamps show from the start; the poll announces what changes.
        if (role == Role::GameLamp) announcer_.remember(h, gameLampName(strip_.gameLampOn()));
        if (role == Role::CarLamp) announcer_.remember(h, carLampName(strip_.carLampOn(), state_.car.CARname));
    }
}

AccessibleText MainWindow::accessibleTextOf(HWND h) {
    const Slot* slot = slotOf(h);
    if (!slot) return {};
    const ControlSpec& row = *slot->row;
    switch (row.role) {
    case Role::GameLamp:
    case Role::CarLamp: return {announcer_.said(h), {}};
    case Role::StatusLabel: return {textOf(h), {}};
    case Role::CarCode: return {std::string(kCarCodeName), {}};
    case Role::CarName: return {std::string(kCarNameName), {}};
    default: break;
    }
    const std::optional<BoxKind> kind = boxKindOf(row.role);
    const int field = kind ? fieldShownBy(*kind, row.index) : -1;
    if (field < 0) return {};
    AccessibleText text;
    // A list is named by its own text where the system names it (Wine does), so it is named here too.
    if (*kind == BoxKind::List || !control(Role::NameLabel, field))
        text.name = std::string(fieldDisplayName(field, state_.car.CARindex));
    text.description = fieldDescription(row.tooltip, marks_.markOf(field), marks_.showsBadInput(h));
    return text;
}

}  // namespace morvaine::win
