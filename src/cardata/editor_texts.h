// The editor's boxes without a window: what a load would show, kept as plain texts and list positions.
// The checks that must not touch the user's editor (a preset's values before they are applied, the
// factory car as a load would show it) fill one of these instead.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cardata/editor_view.h"
#include "cardata/fields.h"

namespace morvaine {

class EditorTexts : public EditorView {
public:
    std::string fieldText(int index) override { return fields_.at(static_cast<std::size_t>(index)); }
    void setFieldText(int index, std::string_view text) override { fields_.at(static_cast<std::size_t>(index)) = text; }
    int listPosition(int list) override { return lists_.at(static_cast<std::size_t>(list)); }
    void setListPosition(int list, int position) override { lists_.at(static_cast<std::size_t>(list)) = position; }
    std::string tyreText(int box) override { return tyres_.at(static_cast<std::size_t>(box)); }
    void setTyreText(int box, std::string_view text) override { tyres_.at(static_cast<std::size_t>(box)) = text; }
    void showPage(int) override {}
    void FramesHIDE() override {}
    void setFrontTyresVisible(bool) override {}
    void setRearTyreCaption(std::string_view) override {}
    void setCarPicture(int) override {}
    void setApplyEnabled(bool) override {}
    void focusBox(BoxRef) override {}
    void setStatusText(std::string_view) override {}
    std::string presetComment() override { return {}; }
    void setPresetComment(std::string_view) override {}
    void EngineGRAPH() override {}

private:
    std::array<std::string, kTableSlots> fields_{};
    std::array<int, kListCount> lists_{-1, -1, -1, -1, -1, -1};
    std::array<std::string, 6> tyres_{};
};


}  // namespace morvaine
