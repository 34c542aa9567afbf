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

// Starts this program again as administrator, with the hand-over file named on its command line (none
// when the path is empty). The system asks the user first.
enum class RelaunchResult { Started, Refused, Failed };
class RelaunchPort {
public:
    virtual ~RelaunchPort() = default;
    virtual RelaunchResult relaunchElevated(const FilePath& handoverFile) = 0;
};

// Where hand-over files are kept until the new instance takes them.
class HandoverFiles {
public:
    virtual ~HandoverFiles() = default;
    // A new file of its own name holding `content`; nullopt when none could be made.
    virtual std::optional<FilePath> store(std::string_view content) = 0;
    virtual void discard(const FilePath& file) = 0;
};

// The button's command. True when the new instance was started: this one then closes. A refused prompt
// changes nothing (the offer stays); a failure says so once. Without an editable car loaded nothing is
// handed over, and the new instance starts with nothing to put back.
bool restartAsAdministrator(EditorState& s, EditorView& view, HandoverEditor& editor, StatusStrip& strip,
                            HandoverFiles& files, RelaunchPort& relaunch);

}  // namespace morvaine
