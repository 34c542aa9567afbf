// The marks of the fields on the editor pages: the name of a field whose box shows another value than the
// factory car is drawn in the changed colour and the factory value joins its tip; a box whose text an
// Apply could not take is painted pale red and says so in its tip. The rules are the core's
// (factory/factory_marks.h); this asks them and paints.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "app/win/control_set.h"
#include "app/win/gdi_handles.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "factory/factory_marks.h"

namespace morvaine::win {

class FactoryMarksView {
public:
    FactoryMarksView(ControlSet& controls, EditorState& state) : controls_(controls), state_(state) {}

    void createBrush();
    // Works the marks out again from what `view` shows and repaints what changed: after a change of one
    // box (`changed`) that box is read again, otherwise every box. `listText` is what a drop-down says (its
    // item's text, or what was typed); the tips are `tooltip`'s.
    void refresh(EditorView& view, const ShownBoxes::ListText& listText, HWND tooltip,
                 std::optional<BoxRef> changed = std::nullopt);
    const std::optional<FactoryMark>& markOf(int field) const { return marks_[static_cast<std::size_t>(field)]; }
    bool showsBadInput(HWND box) const;
    // The colours of a marked control (WM_CTLCOLOR...), or nothing for one that is not marked.
    std::optional<LRESULT> colour(HDC dc, HWND from) const;

private:
    ControlSet& controls_;
    EditorState& state_;
    ShownBoxes shown_;
    FactoryMarks marks_{};
    std::unordered_set<HWND> badBoxes_;  // inputs, and the edit parts of lists, painted as bad input
    Brush badInputBrush_;
};

// A control's tip, and that of a drop-down's text part with it.
void updateTooltipText(HWND tooltip, HWND control, const std::string& text);

}  // namespace morvaine::win
