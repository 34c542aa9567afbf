/*
 * Answers a Notice command without any dialog; otherwise counts a dialog as up while shown_
 * handles the call.
 */
#include "app/command_gate.h"

namespace morvaine {

void CommandGate::message(std::string_view text, std::string_view title) {
    if (running_ && voice_ == Voice::Notice) {
        collected_.emplace_back(text);
        return;
    }
    // Must stay a named local: a temporary would drop the count before the box opens.
    const DialogUp up(*this);
    shown_.message(text, title);
}

std::optional<FilePath> CommandGate::choosePresetFile(FileDialogMode mode, const FileDialogSetup& setup) {
    if (running_ && voice_ == Voice::Notice) return std::nullopt;
    const DialogUp up(*this);
    return shown_.choosePresetFile(mode, setup);
}

}  // namespace morvaine
