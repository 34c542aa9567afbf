// The one gate every command of the program goes through: a button of the main window or of an owned
// window, a check box, Ctrl+Z, a hotkey, the poll's reload and the kept setup.
//
// A command runs only while no other command runs, no message box or file dialog of ours is up and no
// hand-over to an instance started as administrator waits to be taken. The reason is the modal loop: a
// message box or a file dialog runs a message loop of its own, which delivers hotkeys, timer ticks and
// clicks on the owned windows; each of them would otherwise start a command in the middle of another one,
// and a key could write into the game under a box the player has not answered yet. The gate marks a
// command as running for its whole length, its dialogs included, and refuses everything else meanwhile.
//
// The gate is also the program's dialogs (the editor state is made with it), and so it knows when one is
// up, and it routes a command's messages: a click's to message boxes, a key's or a kept setup's to the
// notice (a message box would take the focus from the game), collected for it in order.
//
// Nothing else in the program keeps a busy flag: a caller asks the gate to run its command.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/user_dialogs.h"

namespace morvaine {

class CommandGate final : public UserDialogs {
public:
    // Where a command's messages go.
    enum class Voice {
        Boxes,   // message boxes: a command the user started with a click or a key of the window
        Notice,  // collected for the notice: a hotkey pressed in the game, a kept setup; no file is asked for
    };
    // Why no command may start now.
    enum class Closed { No, CommandRuns, DialogUp, HandoverWaits };

    explicit CommandGate(UserDialogs& shown) : shown_(shown) {}

    Closed closed() const {
        if (running_) return Closed::CommandRuns;
        if (dialogsUp_ > 0) return Closed::DialogUp;
        if (handoverWaits_) return Closed::HandoverWaits;
        return Closed::No;
    }
    bool open() const { return closed() == Closed::No; }
    // A command is running now (whatever its voice).
    bool running() const { return running_; }

    // Runs `command` when the gate is open, marked as running until it returns (or throws); false, with
    // nothing run, when the gate is closed. Once it has ended, afterCommand runs with the gate open again.
    template <class Command>
    bool run(Voice voice, Command&& command) {
        if (!open()) return false;
        {
            const Running scope(*this, voice);
            std::forward<Command>(command)();
        }
        if (afterCommand) afterCommand();
        return true;
    }

    // What follows every command (the window catching up with what it changed); it runs outside the
    // command, so whatever it would start goes through the gate again.
    std::function<void()> afterCommand;

    // What the running Notice command (or the last one) collected, in order.
    const std::vector<std::string>& collected() const { return collected_; }

    // A hand-over waits for the instance started as administrator to take it: from here until it ends,
    // no command runs.
    void handoverBegins() { handoverWaits_ = true; }
    void handoverEnds() { handoverWaits_ = false; }
    bool handoverWaits() const { return handoverWaits_; }

    // A message box: in a Notice command the text is collected instead. A box shown outside any command
    // (there should be none) still closes the gate while it is up.
    void message(std::string_view text, std::string_view title = kProgramTitle) override;
    // The file dialog; a Notice command is never asked for a file (nothing is chosen).
    std::optional<FilePath> choosePresetFile(FileDialogMode mode, const FileDialogSetup& setup) override;

private:
    class Running {
    public:
        Running(CommandGate& gate, Voice voice) : gate_(gate) {
            gate_.running_ = true;
            gate_.voice_ = voice;
            if (voice == Voice::Notice) gate_.collected_.clear();
        }
        ~Running() {
            gate_.running_ = false;
            gate_.voice_ = Voice::Boxes;
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        CommandGate& gate_;
    };
    // Counts a dialog as up for as long as it lives, thrown out of or not.
    class DialogUp {
    public:
        explicit DialogUp(CommandGate& gate) : gate_(gate) { ++gate_.dialogsUp_; }
        ~DialogUp() { --gate_.dialogsUp_; }
        DialogUp(const DialogUp&) = delete;
        DialogUp& operator=(const DialogUp&) = delete;

    private:
        CommandGate& gate_;
    };

    UserDialogs& shown_;
    bool running_ = false;
    Voice voice_ = Voice::Boxes;
    int dialogsUp_ = 0;
    bool handoverWaits_ = false;
    std::vector<std::string> collected_;
};

}  // namespace morvaine
