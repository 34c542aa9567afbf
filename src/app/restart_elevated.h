// "Restart as administrator": a game started as administrator cannot be read by a Morvaine that is not,
// so the user is offered to start Morvaine again as administrator. The editor's unapplied texts go along in
// a hand-over file (handover.h); the user may refuse the system's prompt, and then everything stays as it
// was.
#pragma once

#include <optional>
#include <string_view>

#include "app/handover.h"
#include "app/status_poll.h"
#include "base/file_path.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"

namespace morvaine {

inline constexpr std::string_view kRestartFailed = "Morvaine could not be started as administrator.";
inline constexpr std::string_view kRestartNoGame = "Nothing was restarted: the game is not running any more.";
inline constexpr std::string_view kHandoverTooLong =
    "Nothing was restarted: the texts typed here are too long to hand over to Morvaine started as "
    "administrator. Shorten the preset comment and try again.";
inline constexpr std::string_view kHandoverNotStored =
    "Nothing was restarted: the texts typed here could not be kept for Morvaine started as administrator "
    "(the temporary folder cannot be written).";
inline constexpr std::string_view kHandoverNotTaken =
    "Morvaine started as administrator did not take over the texts typed here, so this window stays open "
    "with them.";
// How long this instance waits for the new one to take the texts before it withdraws them: far longer than
// a start and a first load take.
inline constexpr int kHandoverWaitMs = 15000;

// What the button's command leaves to the window: this instance stays (a refused prompt, a failure, texts
// that cannot be handed over: each said once), closes (the new instance started and there was nothing to
// hand over), or waits for the new instance to take the hand-over file.
struct RestartOutcome {
    enum class Next { Stay, Close, AwaitHandover };
    Next next = Next::Stay;
    FilePath file;  // with AwaitHandover
};

// The button's command. Nothing is started when the texts could not be handed over: they are too long, the
// file could not be made, or the game has gone. A refused prompt changes nothing (the offer stays).
RestartOutcome restartAsAdministrator(EditorState& s, EditorView& view, HandoverEditor& editor, StatusStrip& strip,
                                      HandoverFiles& files, RelaunchPort& relaunch);

// One look, `elapsedMs` after the start, at a hand-over on its way. Taken: this instance may close. Until
// `waitMs` it waits; from then on it tries at each look to withdraw the file, and stays with its texts (the
// caller says kHandoverNotTaken once) once a withdrawal has succeeded. While the new instance holds the file
// open (reading it, or taking it) the withdrawal fails and this instance waits on: the texts may be on their
// way into the new window, and saying "not taken" then could leave them in both. A file that neither
// instance can delete (another program holds it for good) cannot be taken either: past
// kHandoverGiveUpFactor times the wait, this instance stays with its texts without the withdrawal, rather
// than keep its window disabled for ever.
inline constexpr int kHandoverGiveUpFactor = 4;
enum class HandoverFate { Waiting, Taken, NotTaken };
HandoverFate watchHandover(HandoverFiles& files, const FilePath& file, int elapsedMs, int waitMs = kHandoverWaitMs);

}  // namespace morvaine
