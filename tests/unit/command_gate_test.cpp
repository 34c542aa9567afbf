// The one gate of every command: nothing starts while another command runs, a dialog of ours is up or a
// hand-over waits; a key's messages go to the notice, a click's to message boxes.
#include "app/command_gate.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_game.h"

namespace morvaine {
namespace {

// The real dialogs' stand-in, with a way to act while one is up: a message box's own message loop
// delivers keys, ticks and clicks meanwhile.
class ModalDialogs final : public testing::ScriptedDialogs {
public:
    std::function<void()> whileUp;
    void message(std::string_view text, std::string_view title) override {
        ScriptedDialogs::message(text, title);
        if (whileUp) whileUp();
    }
    std::optional<FilePath> choosePresetFile(FileDialogMode mode, const FileDialogSetup& setup) override {
        if (whileUp) whileUp();
        return ScriptedDialogs::choosePresetFile(mode, setup);
    }
};

TEST(CommandGate, NothingStartsWhileACommandRunsADialogIsUpOrAHandoverWaits) {
    struct Case {
        const char* what;
        // Offers `other` the gate at a moment the case makes.
        std::function<void(CommandGate&, ModalDialogs&, const std::function<void()>& other)> make;
        CommandGate::Closed closed;
    };
    const std::vector<Case> cases = {
        {"inside another command", [](CommandGate& gate, ModalDialogs&, const std::function<void()>& other) {
             gate.run(CommandGate::Voice::Boxes, other);
         }, CommandGate::Closed::CommandRuns},
        {"under a command's message box", [](CommandGate& gate, ModalDialogs& dialogs, const std::function<void()>& other) {
             dialogs.whileUp = other;
             gate.run(CommandGate::Voice::Boxes, [&] { gate.message("Error: DataOUT.Format"); });
         }, CommandGate::Closed::CommandRuns},
        {"under a command's file dialog", [](CommandGate& gate, ModalDialogs& dialogs, const std::function<void()>& other) {
             dialogs.whileUp = other;
             gate.run(CommandGate::Voice::Boxes, [&] { gate.choosePresetFile(FileDialogMode::Open, {}); });
         }, CommandGate::Closed::CommandRuns},
        {"under a message box shown outside any command", [](CommandGate& gate, ModalDialogs& dialogs, const std::function<void()>& other) {
             dialogs.whileUp = other;
             gate.message("Morvaine started as administrator did not take over the texts");
         }, CommandGate::Closed::DialogUp},
        {"while a hand-over waits", [](CommandGate& gate, ModalDialogs&, const std::function<void()>& other) {
             gate.handoverBegins();
             other();
         }, CommandGate::Closed::HandoverWaits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalDialogs dialogs;
        CommandGate gate(dialogs);
        int afterwards = 0;
        gate.afterCommand = [&] { ++afterwards; };
        bool offered = false;
        bool ran = true;
        CommandGate::Closed seen = CommandGate::Closed::No;
        c.make(gate, dialogs, [&] {
            offered = true;
            seen = gate.closed();
            // A key's command and a click's, as they would arrive.
            ran = gate.run(CommandGate::Voice::Notice, [] { FAIL() << "a key's command ran"; }) ||
                  gate.run(CommandGate::Voice::Boxes, [] { FAIL() << "a click's command ran"; });
        });
        EXPECT_TRUE(offered);
        EXPECT_FALSE(ran);
        EXPECT_EQ(seen, c.closed);
        // Only a command that ran is followed by the catching up.
        EXPECT_EQ(afterwards, c.closed == CommandGate::Closed::CommandRuns ? 1 : 0);
        gate.handoverEnds();
        EXPECT_TRUE(gate.open());
    }
}

TEST(CommandGate, AKeysMessagesGoToTheNoticeAndAClicksToMessageBoxes) {
    ModalDialogs dialogs;
    CommandGate gate(dialogs);
    dialogs.fileAnswers.push_back(FilePath());
    gate.run(CommandGate::Voice::Notice, [&] {
        gate.message("Error: LFSapi.WriteANY");
        EXPECT_FALSE(gate.choosePresetFile(FileDialogMode::Open, {}));
        gate.message("The history could not be saved");
    });
    EXPECT_EQ(gate.collected(), (std::vector<std::string>{"Error: LFSapi.WriteANY", "The history could not be saved"}));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.fileRequests.empty());

    gate.run(CommandGate::Voice::Boxes, [&] {
        gate.message("PresetLOAD", "Title");
        EXPECT_TRUE(gate.choosePresetFile(FileDialogMode::Save, {}));
    });
    EXPECT_EQ(dialogs.messages, (std::vector<testing::ScriptedDialogs::Message>{{"PresetLOAD", "Title"}}));
    EXPECT_EQ(dialogs.fileRequests.size(), 1u);
    // The next key's command starts with nothing collected.
    gate.run(CommandGate::Voice::Notice, [] {});
    EXPECT_TRUE(gate.collected().empty());
}

TEST(CommandGate, ACommandThatThrowsLeavesTheGateOpen) {
    ModalDialogs dialogs;
    CommandGate gate(dialogs);
    dialogs.whileUp = [] { throw std::runtime_error("the box failed"); };
    EXPECT_THROW(gate.run(CommandGate::Voice::Boxes, [&] { gate.message("x"); }), std::runtime_error);
    EXPECT_TRUE(gate.open());
    EXPECT_THROW(gate.message("outside"), std::runtime_error);
    EXPECT_TRUE(gate.open());
}

}  // namespace
}  // namespace morvaine
