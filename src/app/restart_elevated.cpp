#include "app/restart_elevated.h"

#include <string>
#include <utility>

#include "game/game_link.h"

namespace morvaine {

RestartOutcome restartAsAdministrator(EditorState& s, EditorView& view, HandoverEditor& editor, StatusStrip& strip,
                                      HandoverFiles& files, RelaunchPort& relaunch) {
    // The texts are meant for the game that runs now, the one that refused to be read.
    ProcessIdentity game;
    if (const WindowHandle window = s.link.process.findWindow(kGameWindowTitle)) {
        game.id = s.link.process.windowProcessId(window);
        game.start = s.link.process.processStart(game.id);
    }
    if (game.id == 0) {
        s.dialogs().message(kRestartNoGame);
        return {};
    }
    FilePath file;
    if (const std::optional<Handover> handover = collectHandover(s, view, editor, game)) {
        // The new instance would refuse a larger file unread, and the texts would be lost with this window.
        const std::string text = handoverText(*handover);
        if (text.size() > kHandoverMaxBytes) {
            s.dialogs().message(kHandoverTooLong);
            return {};
        }
        std::optional<FilePath> stored = files.store(text);
        if (!stored) {
            s.dialogs().message(kHandoverNotStored);
            return {};
        }
        file = std::move(*stored);
    }
    const RelaunchResult result = relaunch.relaunchElevated(file);
    if (result == RelaunchResult::Started) {
        withdrawRestartOffer(s, strip);
        if (file.empty()) return {RestartOutcome::Next::Close, {}};
        return {RestartOutcome::Next::AwaitHandover, std::move(file)};
    }
    if (!file.empty()) files.discard(file);
    if (result == RelaunchResult::Failed) s.dialogs().message(kRestartFailed);
    return {};
}

HandoverFate watchHandover(HandoverFiles& files, const FilePath& file, int elapsedMs, int waitMs) {
    if (files.taken(file)) return HandoverFate::Taken;
    if (elapsedMs < waitMs) return HandoverFate::Waiting;
    // Deleting the file settles it: once this instance has deleted it, the new one can no longer take it.
    if (files.withdraw(file)) return HandoverFate::NotTaken;
    if (files.taken(file)) return HandoverFate::Taken;
    return elapsedMs < kHandoverGiveUpFactor * waitMs ? HandoverFate::Waiting : HandoverFate::NotTaken;
}

}  // namespace morvaine
