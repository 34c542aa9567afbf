// The status poll: three times a second, look for the game and the car, drive the status strip, and
// load each newly recognised car into the editor.
#pragma once

#include <string_view>

#include "cardata/editor_state.h"
#include "cardata/editor_view.h"

namespace morvaine {

inline constexpr unsigned kPollIntervalMs = 333;
inline constexpr std::string_view kSearchingForGame = "Searching for LFS...";
inline constexpr std::string_view kSearchingForCar = "Searching for car...";

// The strip across the top of the window: two lamps, the car code and the car name.
class StatusStrip {
public:
    virtual ~StatusStrip() = default;
    virtual void setGameLamp(bool on) = 0;
    virtual void setCarLamp(bool on) = 0;
    virtual void setCarCode(std::string_view code) = 0;
    virtual void setCarName(std::string_view name) = 0;
};

void GetLFSstatus(EditorState& s, StatusStrip& strip, EditorView& view);

}  // namespace morvaine
