// The stand-in's window: titled like the game's, with a chooser for the loaded car and a live view of
// the loaded car's fields and of the car-type records, read from the stand-in's own memory a few times a
// second so that what the editor writes can be watched landing.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <string>

#include "game_facts.h"

namespace morvaine::standin {

class StandinWindow {
public:
    // Creates and shows the window; false when Windows refuses.
    bool create(HINSTANCE instance, int show);

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);

    void onCreate();
    void onCommand(int id, int code);
    void onDestroy();

    void refresh();
    void showCar(const std::string& code);
    void setCell(HWND list, int row, int column, const std::string& text);
    int scale(int pixels) const;

    HWND hwnd_ = nullptr;
    HWND chooser_ = nullptr;
    HWND codeLabel_ = nullptr;
    HWND fieldList_ = nullptr;
    HWND typeList_ = nullptr;
    int dpi_ = 96;

    // What the view shows now, so that a refresh touches only the cells that changed.
    std::string shownCode_ = "?";  // no three-byte code looks like this: the first refresh shows the car
    int shownCar_ = 0;             // the shown car when it has fields (facts::kXFG..kXRT), else 0
    std::array<std::string, facts::kMostFields> fieldTexts_;
    std::array<std::string, std::size(facts::kCarTypeFields)> typeTexts_;
};

}  // namespace morvaine::standin
