// The editor pages of the main window as the core sees them (EditorView, HandoverEditor): the field boxes,
// drop-down lists and tyre boxes, the page in view and its marked button, the car picture and the
// engine-position graph, "Apply", the status text and the preset comment. Setting a box's text fires the
// same change reaction as the user's typing does (enable Apply, redraw the graph for a position, and let
// the window know that its marks may have changed), except inside a load: there the reactions wait, and
// the window hears once, at the load's end, that its marks may have changed.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "app/handover.h"
#include "app/win/accessible_object.h"
#include "app/win/control_set.h"
#include "app/win/gdi_handles.h"
#include "app/win/picture_control.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"

namespace morvaine::win {

class EditorPages final : public EditorView, public HandoverEditor {
public:
    // `changed` runs after every change of a box, the user's or the program's, with that box; at a load's
    // end, with none (any box may have changed).
    EditorPages(ControlSet& controls, PictureControl& picture, NameAnnouncer& announcer, const EditorState& state,
                std::function<void(std::optional<BoxRef>)> changed)
        : controls_(controls), picture_(picture), announcer_(announcer), state_(state), changed_(std::move(changed)) {}

    // EditorView
    std::string fieldText(int index) override;
    void setFieldText(int index, std::string_view text) override;
    int listPosition(int list) override;
    void setListPosition(int list, int position) override;
    std::string tyreText(int box) override;
    void setTyreText(int box, std::string_view text) override;
    void showPage(int page) override;
    void FramesHIDE() override;
    void setFrontTyresVisible(bool visible) override;
    void setRearTyreCaption(std::string_view caption) override;
    void setCarPicture(int bitmapId) override;
    void setApplyEnabled(bool enabled) override;
    void focusBox(BoxRef box) override;
    void setStatusText(std::string_view text) override;
    std::string presetComment() override;
    void setPresetComment(std::string_view text) override;
    void EngineGRAPH() override;
    void loadBegins() override;
    void loadEnds() override;

    // HandoverEditor. The chosen item's text, or what was typed when it is no item.
    std::string listText(int list) override;
    void setListText(int list, std::string_view text) override;
    int markedPage() override;
    void markPage(int page) override;

    // The change reactions of the boxes (Data_cmb_Click, Data_txt_Change, Data_WHL_Change).
    void Data_cmb_Click(int k);
    void Data_txt_Change(int i);
    void Data_WHL_Change(int k);
    // A list's choice being notified (CBN_SELCHANGE): while `react` runs, the list's selection is its value.
    template <class React>
    void whileChoosing(int list, React react) {
        const int outer = std::exchange(notifiedList_, list);
        react();
        notifiedList_ = outer;
    }

    // Page k alone in view with its button marked, as a page button shows it, without the reload; with
    // `firstStays`, the first page is left shown beneath it (the reload that follows shows it there).
    void selectPage(int k, bool firstStays = false);
    // The highest visible page is the one seen; -1 when none is.
    int pageInView() const;
    COLORREF pageButtonColour(int k) const;

private:
    HWND page(int k) { return controls_.control(Role::Page, k); }
    HWND page(int k) const { return controls_.built(Role::Page, k); }
    HWND pageButton(int k) { return controls_.control(Role::PageButton, k); }
    bool heldByLoad() const;
    void setBoxText(HWND box, std::string_view text);
    void setPageVisible(int k, bool visible);
    void keepTabInPageInView();
    HINSTANCE instance() const;

    ControlSet& controls_;
    PictureControl& picture_;
    NameAnnouncer& announcer_;
    const EditorState& state_;
    std::function<void(std::optional<BoxRef>)> changed_;
    std::array<bool, kPageCount> pageSelected_{};
    int notifiedList_ = -1;  // the list whose choice (CBN_SELCHANGE) is being handled
    int loading_ = 0;        // loads under way; their boxes' changes wait
    std::array<Bitmap, 2> carPictures_;  // 101 and 102, loaded when first shown
};

}  // namespace morvaine::win
