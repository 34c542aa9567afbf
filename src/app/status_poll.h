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
// The game's window is there, but its process refuses to be read.
inline constexpr std::string_view kGameRunsAsAdministrator =
    "The game runs as administrator. Start Morvaine as administrator too.";
// Refused though this program runs as administrator: a protected process, or one of another user's that
// denies even administrators. Which it is cannot be told from here, so only the refusal is said.
inline constexpr std::string_view kGameRefusesAdministrator =
    "The game refuses to be read, even by Morvaine running as administrator.";

// The strip across the top of the window: two lamps, the car code and the car name.
class StatusStrip {
public:
    virtual ~StatusStrip() = default;
    virtual void setGameLamp(bool on) = 0;
    virtual void setCarLamp(bool on) = 0;
    virtual void setCarCode(std::string_view code) = 0;
    virtual void setCarName(std::string_view name) = 0;
    // Shows or hides the offer to restart Morvaine as administrator beside the status message.
    virtual void setRestartOffer(bool shown) = 0;
};

// Hides the offer to restart as administrator if it is shown.
void withdrawRestartOffer(EditorState& s, StatusStrip& strip);

// One poll. True when it loaded a car into the editor (dataLOAD ran).
bool GetLFSstatus(EditorState& s, StatusStrip& strip, EditorView& view);

}  // namespace morvaine
