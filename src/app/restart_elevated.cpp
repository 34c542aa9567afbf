#include "app/restart_elevated.h"

#include <string>
#include <utility>

#include "game/game_link.h"

namespace morvaine {

bool restartAsAdministrator(EditorState& s, EditorView& view, HandoverEditor& editor, StatusStrip& strip,
                            HandoverFiles& files, RelaunchPort& relaunch) {
    // The texts are meant for the game that runs now, the one that refused to be read.
    ProcessIdentity game;
    if (const WindowHandle window = s.link.process.findWindow(kGameWindowTitle)) {
        game.id = s.link.process.windowProcessId(window);
        game.start = s.link.process.processStart(game.id);
    }
    FilePath file;
    if (const std::optional<Handover> handover = collectHandover(s, view, editor, game)) {
        // Beyond the bound the new instance would refuse it unread; it starts with the game's values then.
        const std::string text = handoverText(*handover);
        if (text.size() <= kHandoverMaxBytes) {
            if (std::optional<FilePath> stored = files.store(text)) file = std::move(*stored);
        }
    }
    const RelaunchResult result = relaunch.relaunchElevated(file);
    if (result == RelaunchResult::Started) {
        withdrawRestartOffer(s, strip);
        return true;
    }
    if (!file.empty()) files.discard(file);
    if (result == RelaunchResult::Failed) s.dialogs().message(kRestartFailed);
    return false;
}

}  // namespace morvaine
