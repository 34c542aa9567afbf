// The strip along the main window's top: the game's lamp and the car's, the loaded car's code and name,
// and the offer to restart Morvaine as administrator. The poll rewrites it three times a second; a lamp or
// a box is repainted only when what it shows changes, and a screen reader hears a lamp only when it does.
#pragma once

#include <windows.h>

#include <string_view>

#include "app/status_poll.h"
#include "app/win/accessible_object.h"
#include "app/win/control_set.h"
#include "cardata/editor_state.h"

namespace morvaine::win {

class StatusStripView final : public StatusStrip {
public:
    StatusStripView(ControlSet& controls, const EditorState& state, NameAnnouncer& announcer)
        : controls_(controls), state_(state), announcer_(announcer) {}

    void setGameLamp(bool on) override;
    void setCarLamp(bool on) override;
    void setCarCode(std::string_view code) override;
    void setCarName(std::string_view name) override;
    void setRestartOffer(bool shown) override;

    bool gameLampOn() const { return gameLampOn_; }
    bool carLampOn() const { return carLampOn_; }

private:
    ControlSet& controls_;
    const EditorState& state_;
    NameAnnouncer& announcer_;
    bool gameLampOn_ = false;
    bool carLampOn_ = false;
};

}  // namespace morvaine::win
