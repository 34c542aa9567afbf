#include "app/status_poll.h"

#include "cardata/transfer.h"
#include "game/car_catalogue.h"

namespace morvaine {

namespace {

constexpr std::int16_t kFound = -1;

// Only an editable car's load reads the game; an unsupported car has nothing to reload.
bool loadedFromAnotherProcess(EditorState& s) {
    if (fieldCountOf(s.car.CARindex) == 0) return false;
    const ProcessId game = s.link.process.windowProcessId(s.link.LFShwnd);
    return game != 0 && (game != s.link.LFSpid || s.link.process.processStart(game) != s.link.LFSstart);
}

// The window is there and its process refuses to be read: nothing pretends to search. A game that runs
// as administrator is offered a restart of Morvaine as administrator, once per process: the offer stands
// until the game goes or can be read, and a game restarted as administrator again is offered anew. A
// game that refuses even this program as administrator gets no offer: a restart would change nothing.
void showRefusal(EditorState& s, StatusStrip& strip, EditorView& view) {
    strip.setCarLamp(false);
    view.FramesHIDE();
    strip.setCarName("");
    strip.setCarCode("");
    GameLink& link = s.link;
    if (link.readRefusal == OpenRefusal::AccessDenied) {
        view.setStatusText(kGameRunsAsAdministrator);
        const ProcessId id = link.process.windowProcessId(link.LFShwnd);
        const ProcessIdentity game{id, link.process.processStart(id)};
        if (link.restartOffered != game) {
            link.restartOffered = game;
            strip.setRestartOffer(true);
        }
    } else {
        view.setStatusText(kGameRefusesAdministrator);
        withdrawRestartOffer(s, strip);
    }
}

}  // namespace

void withdrawRestartOffer(EditorState& s, StatusStrip& strip) {
    if (!s.link.restartOffered) return;
    s.link.restartOffered.reset();
    strip.setRestartOffer(false);
}

// The strip is rewritten at every poll, changed or not. LastCAR follows CARindex at every poll that
// finds the game: while no car is loaded CARindex keeps the last identification, so a car that leaves
// and comes back is not reloaded, whereas an uncatalogued code sets it to 0 and the next catalogued car
// is loaded whatever it is. A poll that misses the game leaves LastCAR alone, so a restarted game with
// the same car is not reloaded either -- unless it is another process: the game's process is part of what
// the editor has loaded (LFSpid and its start, set by the load's reads), so a game restarted with the same
// car is loaded again, even under the same process id, and the editor never shows or edits the values of a
// process that is gone.
bool GetLFSstatus(EditorState& s, StatusStrip& strip, EditorView& view) {
    LFSprobe(s.link, s.car);
    const CarIdentity& car = s.car;
    bool loaded = false;

    if (car.LFSfound == kFound && s.link.readRefusal != OpenRefusal::None) {
        strip.setGameLamp(true);
        showRefusal(s, strip, view);
        return false;
    }
    withdrawRestartOffer(s, strip);
    if (car.LFSfound == kFound) {
        strip.setGameLamp(true);
        if (car.CARfound == kFound) {
            strip.setCarLamp(true);
            strip.setCarName(car.CARname);
            strip.setCarCode(car.CARcode);
            if (s.LastCAR != car.CARindex || loadedFromAnotherProcess(s)) {
                dataLOAD(s, view);
                loaded = true;
            }
            s.LastCAR = car.CARindex;
        } else {
            strip.setCarLamp(false);
            s.LastCAR = car.CARindex;
            view.FramesHIDE();
            view.setStatusText(kSearchingForCar);
            strip.setCarName("");
            strip.setCarCode("");
        }
    } else {
        strip.setGameLamp(false);
        strip.setCarLamp(false);
        view.FramesHIDE();
        view.setStatusText(kSearchingForGame);
        strip.setCarName("");
        strip.setCarCode("");
    }
    return loaded;
}

}  // namespace morvaine
