// What loading, applying, the presets and the defaults do to the editor window. The main window
// implements it with real controls (whose change notifications then fire as a user's edits would, except
// inside a load); tests use a recording implementation.
#pragma once

#include <string>
#include <string_view>

namespace morvaine {

inline constexpr int kPictureXFG = 101;  // side view of the hatchback
inline constexpr int kPictureXR = 102;   // side view of the coupe

// One input box of the editor: Data_txt(i) by field index, Data_cmb(k) or Data_WHL(k) by box index.
enum class BoxKind { Text, List, Tyre };
struct BoxRef {
    BoxKind kind;
    int index;
    bool operator==(const BoxRef&) const = default;
};

class EditorView {
public:
    virtual ~EditorView() = default;

    // Data_txt(i): the text boxes, by field index (2, 4..9, 11, 13, 14, 15, 20, 24).
    virtual std::string fieldText(int index) = 0;
    virtual void setFieldText(int index, std::string_view text) = 0;
    // Data_cmb(k), k = 0..5: the selected position, or -1 when nothing is selected. A typed text equal
    // to one of the items counts as that item's position.
    virtual int listPosition(int list) = 0;
    // -1 selects nothing; positions are always within the list when called.
    virtual void setListPosition(int list, int position) = 0;
    // Data_WHL(k), k = 0..5: the tyre boxes (0..2 front, 3..5 rear).
    virtual std::string tyreText(int box) = 0;
    virtual void setTyreText(int box, std::string_view text) = 0;

    // DATA_frame(k): make page k visible (without bringing it to the front); FramesHIDE hides 0..5.
    virtual void showPage(int page) = 0;
    virtual void FramesHIDE() = 0;
    virtual void setFrontTyresVisible(bool visible) = 0;
    virtual void setRearTyreCaption(std::string_view caption) = 0;
    virtual void setCarPicture(int bitmapId) = 0;
    virtual void setApplyEnabled(bool enabled) = 0;
    // A box whose text an Apply could not take: bring it into view, focus it and select its text.
    virtual void focusBox(BoxRef box) = 0;
    virtual void setStatusText(std::string_view text) = 0;
    virtual std::string presetComment() = 0;
    virtual void setPresetComment(std::string_view text) = 0;
    // Redraw the engine-position graph from the two position boxes.
    virtual void EngineGRAPH() = 0;

    // A load fills every box from the game at once. Between these two calls the boxes' change reactions
    // (enable Apply, redraw the graph) are held back: the load ends by redrawing the graph and disabling
    // Apply itself, and the view works out the rest once, at the end.
    virtual void loadBegins() {}
    virtual void loadEnds() {}
};

// loadBegins and loadEnds around a scope, whatever way it is left.
class ViewLoad {
public:
    explicit ViewLoad(EditorView& view) : view_(view) { view_.loadBegins(); }
    ~ViewLoad() { view_.loadEnds(); }
    ViewLoad(const ViewLoad&) = delete;
    ViewLoad& operator=(const ViewLoad&) = delete;

private:
    EditorView& view_;
};

}  // namespace morvaine
