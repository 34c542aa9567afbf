#include "app/handover.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cardata/transfer.h"

namespace morvaine {

namespace {

// The boxes a hand-over carries, as the window shows them.
struct HandedTexts {
    std::array<std::string, kHandedFieldBoxes.size()> fields;
    std::array<std::string, kListCount> lists;
    std::array<std::string, kTyreBoxCount> tyres;
    std::string comment;
};

HandedTexts shownTexts(EditorView& view, HandoverEditor& editor) {
    HandedTexts t;
    for (std::size_t i = 0; i < kHandedFieldBoxes.size(); ++i) t.fields[i] = view.fieldText(kHandedFieldBoxes[i]);
    for (int k = 0; k < kListCount; ++k) t.lists[static_cast<std::size_t>(k)] = editor.listText(k);
    for (int k = 0; k < kTyreBoxCount; ++k) t.tyres[static_cast<std::size_t>(k)] = view.tyreText(k);
    t.comment = view.presetComment();
    return t;
}

HandedTexts textsOf(const Handover& h) { return {h.fields, h.lists, h.tyres, h.comment}; }

// Sets every box whose text differs from `t` (a box set to what it shows would still fire its change
// reaction). True when a box that an Apply of `car` reads changed: a hidden box (the XF GTi's front tyres,
// the rim widths) may hold another car's texts, and the comment is no field, it is typed for the next
// preset save; neither counts for Apply.
bool showTexts(const HandedTexts& t, EditorView& view, HandoverEditor& editor, std::int16_t car) {
    bool differs = false;
    for (std::size_t i = 0; i < kHandedFieldBoxes.size(); ++i) {
        const int field = kHandedFieldBoxes[i];
        if (view.fieldText(field) == t.fields[i]) continue;
        view.setFieldText(field, t.fields[i]);
        differs = differs || boxCounts({BoxKind::Text, field}, car);
    }
    for (int k = 0; k < kListCount; ++k) {
        const std::string& text = t.lists[static_cast<std::size_t>(k)];
        if (editor.listText(k) == text) continue;
        editor.setListText(k, text);
        differs = differs || boxCounts({BoxKind::List, k}, car);
    }
    for (int k = 0; k < kTyreBoxCount; ++k) {
        const std::string& text = t.tyres[static_cast<std::size_t>(k)];
        if (view.tyreText(k) == text) continue;
        view.setTyreText(k, text);
        differs = differs || boxCounts({BoxKind::Tyre, k}, car);
    }
    if (view.presetComment() != t.comment) view.setPresetComment(t.comment);
    return differs;
}

}  // namespace

std::optional<Handover> collectHandover(const EditorState& s, EditorView& view, HandoverEditor& editor,
                                        ProcessIdentity game) {
    if (fieldCountOf(s.car.CARindex) == 0 || s.LastCAR != s.car.CARindex || game.id == 0) return std::nullopt;
    Handover h;
    h.carCode = s.car.CARcode;
    h.game = game;
    h.page = editor.markedPage();
    HandedTexts shown = shownTexts(view, editor);
    h.fields = std::move(shown.fields);
    h.lists = std::move(shown.lists);
    h.tyres = std::move(shown.tyres);
    h.comment = std::move(shown.comment);
    return h;
}

HandoverArrival putBackHandover(const Handover& h, HandedOverFile& file, const EditorState& s, EditorView& view,
                                HandoverEditor& editor) {
    if (fieldCountOf(s.car.CARindex) == 0 || s.car.CARcode != h.carCode ||
        (ProcessIdentity{s.link.LFSpid, s.link.LFSstart}) != h.game)
        return HandoverArrival::OtherLoad;
    const HandedTexts loaded = shownTexts(view, editor);
    const bool differs = showTexts(textsOf(h), view, editor, s.car.CARindex);
    // The texts stand in this window now; deleting the file tells the old instance so, and settles which
    // window keeps them: once the old instance has withdrawn the file, they are its own again.
    if (!file.take()) {
        showTexts(loaded, view, editor, s.car.CARindex);
        view.setApplyEnabled(false);  // as the load left it: right after a load there is nothing to apply
        return HandoverArrival::Withdrawn;
    }
    if (h.page >= 0) editor.markPage(h.page);
    // What the load showed needs no Apply; a text the user had typed does, even if the load left Apply off.
    view.setApplyEnabled(differs);
    return HandoverArrival::PutBack;
}

}  // namespace morvaine
