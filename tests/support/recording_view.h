// A plain editor view for the unit tests: holds the texts and selections the way the window's controls
// would, fires the same reactions to changes (every change enables Apply; the position boxes redraw the
// graph) except inside a load, and records every call in order.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/handover.h"
#include "app/status_poll.h"
#include "cardata/editor_view.h"
#include "cardata/fields.h"

namespace morvaine::testing {

// Stands in for the editor window in tests: a test presets or reads the public members, and the
// code under test reaches the same data through the overridden interface methods. Setters store
// the new value, and those for boxes, lists, pages, focus, Apply, the graph and the restart offer
// also add a line to `calls`. Captions, the picture, status, comment, lamps and the car's code and
// name keep just their last value. loadBegins and loadEnds bracket a load. They must come in that
// order, since loadEnds closes the newest entry of `loads`, and between them a changed box text or
// list position neither enables Apply nor redraws the graph.
class RecordingView : public EditorView, public StatusStrip, public HandoverEditor {
public:
    std::array<std::string, 35> fieldTexts;   // Data_txt(0..34)
    std::array<int, kListCount> lists;        // Data_cmb(0..5) selected positions
    // Cleared whenever a position is set, so an old typed text can't be taken for the selection
    // after a later position of -1.
    std::array<std::string, kListCount> listTyped;  // a typed text (used when the position is -1)
    std::array<std::string, 6> tyres;         // Data_WHL(0..5)
    std::array<bool, 8> pageVisible{};
    bool frontTyresVisible = true;
    std::string rearCaption = "Tire Rear";
    int picture = 0;
    bool applyEnabled = false;
    std::string status;
    std::string comment;
    int graphRedraws = 0;
    std::optional<BoxRef> focused;
    bool gameLamp = false, carLamp = false;
    bool restartOffered = false;
    int restartOffers = 0;  // times the offer was shown
    int markedPageNow = -1;
    std::string carCode, carName;
    std::vector<std::string> calls;  // e.g. "txt 2=1298.392", "cmb 1=3", "whl 3=185", "apply off"
    // Each load as the range [first, end) of `calls` made inside it.
    struct Load {
        // With three calls logged before a load and two inside it, the range is [3, 5).
        std::size_t first = 0, end = 0;
    };
    std::vector<Load> loads;
    bool loading = false;

    // `lists` has no initializer of its own, so without the fill its positions would be
    // indeterminate; -1 means no item is selected.
    RecordingView() {
        fieldTexts.fill("0");
        lists.fill(-1);
    }

    // at() throws std::out_of_range for an index outside 0..34, so a wrong field number stops the
    // test instead of reading a neighbour.
    std::string fieldText(int index) override { return fieldTexts.at(index); }
    void setFieldText(int index, std::string_view text) override {
        fieldTexts.at(index) = std::string(text);
        calls.push_back("txt " + std::to_string(index) + "=" + std::string(text));
        // The text is already stored and logged here; a load skips just the reactions below.
        if (loading) return;
        applyEnabled = true;
        // The two engine position boxes. The redraw logs its own line, so "graph" directly follows
        // "txt 14=..." in `calls`.
        if (index == 14 || index == 15) EngineGRAPH();
    }
    // A selected position wins. Otherwise the typed text is compared exactly with the list's
    // items, and the first match gives the position, so typing an item's text counts as choosing
    // it; -1 means neither applies.
    int listPosition(int list) override {
        int p = lists.at(list);
        if (p >= 0) return p;
        const auto& items = kLists.at(list).items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == listTyped.at(list)) return static_cast<int>(i);
        return -1;
    }
    void setListPosition(int list, int position) override {
        lists.at(list) = position;
        listTyped.at(list).clear();
        calls.push_back("cmb " + std::to_string(list) + "=" + std::to_string(position));
        if (!loading) applyEnabled = true;
    }
    std::string tyreText(int box) override { return tyres.at(box); }
    void setTyreText(int box, std::string_view text) override {
        tyres.at(box) = std::string(text);
        calls.push_back("whl " + std::to_string(box) + "=" + std::string(text));
        if (!loading) applyEnabled = true;
    }
    // Adds a page without hiding the others, unlike markPage, which leaves at most one of pages
    // 0..5 visible.
    void showPage(int page) override {
        pageVisible.at(page) = true;
        calls.push_back("show " + std::to_string(page));
    }
    // Clears pages 0..5 only; slots 6 and 7 of `pageVisible` keep their state.
    void FramesHIDE() override {
        for (int i = 0; i <= 5; ++i) pageVisible[i] = false;
        calls.push_back("hide pages");
    }
    void setFrontTyresVisible(bool visible) override { frontTyresVisible = visible; }
    void setRearTyreCaption(std::string_view caption) override { rearCaption = std::string(caption); }
    void setCarPicture(int bitmapId) override { picture = bitmapId; }
    // Only these explicit requests are logged. When a changed box or list enables Apply, the flag
    // changes without an "apply on" line, so tests can tell the two apart.
    void setApplyEnabled(bool enabled) override {
        applyEnabled = enabled;
        calls.push_back(enabled ? "apply on" : "apply off");
    }
    void focusBox(BoxRef box) override {
        focused = box;
        // Any kind other than Text or List is logged as a tyre box, for example "focus whl 3".
        const char* kind = box.kind == BoxKind::Text ? "txt" : box.kind == BoxKind::List ? "cmb" : "whl";
        calls.push_back(std::string("focus ") + kind + " " + std::to_string(box.index));
    }
    void setStatusText(std::string_view text) override { status = std::string(text); }
    std::string presetComment() override { return comment; }
    void setPresetComment(std::string_view text) override { comment = std::string(text); }
    // A direct call counts and is logged even during a load; `loading` holds back only the redraw
    // that setFieldText triggers.
    void EngineGRAPH() override {
        ++graphRedraws;
        calls.push_back("graph");
    }
    void loadBegins() override {
        loading = true;
        // Both ends start at the current length, so the range stays empty until loadEnds moves its
        // end.
        loads.push_back({calls.size(), calls.size()});
    }
    void loadEnds() override {
        loading = false;
        loads.back().end = calls.size();
    }

    void setGameLamp(bool on) override { gameLamp = on; }
    void setCarLamp(bool on) override { carLamp = on; }
    void setCarCode(std::string_view code) override { carCode = std::string(code); }
    void setCarName(std::string_view name) override { carName = std::string(name); }
    void setRestartOffer(bool shown) override {
        restartOffered = shown;
        // Counts each request to show the offer, even if it is already showing; withdrawing it is
        // logged but not counted.
        if (shown) ++restartOffers;
        calls.push_back(shown ? "offer restart" : "withdraw restart");
    }

    std::string listText(int list) override {
        const int p = listPosition(list);
        // A typed text that equals an item comes back as that item; any other typed text comes
        // back as it was typed.
        return p >= 0 ? std::string(kLists.at(list).items[static_cast<std::size_t>(p)]) : listTyped.at(list);
    }
    void setListText(int list, std::string_view text) override {
        const auto& items = kLists.at(list).items;
        // A text that equals an item goes through setListPosition, so it is logged as "cmb 1=3"
        // and not as "cmb 1 typed ...".
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == text) return setListPosition(list, static_cast<int>(i));
        lists.at(list) = -1;
        listTyped.at(list) = std::string(text);
        calls.push_back("cmb " + std::to_string(list) + " typed " + std::string(text));
        applyEnabled = true;
    }
    int markedPage() override { return markedPageNow; }
    void markPage(int page) override {
        // A page number outside 0..5 hides all six pages but is still remembered as the marked
        // one.
        for (int i = 0; i <= 5; ++i) pageVisible[i] = i == page;
        markedPageNow = page;
        calls.push_back("mark " + std::to_string(page));
    }

    // Looks at the same pages 0..5 that FramesHIDE clears, so it is false straight after that
    // call.
    bool anyPageVisible() const {
        for (int i = 0; i <= 5; ++i)
            if (pageVisible[i]) return true;
        return false;
    }
};

}  // namespace morvaine::testing
