// Undo of the last write, factory marks and bad input, with the real window shown on the screen and the
// stand-in game: Ctrl+Z arrives as keyboard input, the colours are read back from the window's pixels.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e_fixture.h"
#include "message_box_watcher.h"
#include "painted.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::painted;
using win::Role;

using testing::kWeight;
using testing::kMaxGears;
using testing::kCylindersList;
using testing::kChassisPage;
using testing::kEnginePage;
using testing::kPresetsPage;

class E2EUndo : public testing::EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        startGame("XRG");
        tick();
        ASSERT_EQ(carCode(), "XRG");
        ShowWindow(window.hwnd(), SW_SHOW);
        SetForegroundWindow(window.hwnd());
        pumpLoop([] { return false; }, 5);
    }

    static void pressCtrlZ() { keys({{VK_CONTROL, true}, {'Z', true}, {'Z', false}, {VK_CONTROL, false}}); }
    static void pressCtrlY() { keys({{VK_CONTROL, true}, {'Y', true}, {'Y', false}, {VK_CONTROL, false}}); }
    // Ctrl+Z held down: the key repeats before it is let go.
    static void holdCtrlZ(int repeats) {
        std::vector<std::pair<WORD, bool>> strokes{{VK_CONTROL, true}};
        for (int i = 0; i < 1 + repeats; ++i) strokes.push_back({'Z', true});
        strokes.push_back({'Z', false});
        strokes.push_back({VK_CONTROL, false});
        keys(strokes);
    }
    // Characters typed on the keyboard into the focused box.
    static void typeOnKeyboard(std::string_view letters) {
        for (char c : letters) keys({{static_cast<WORD>(c), true}, {static_cast<WORD>(c), false}});
    }
    // Lets the keys arrive and be handled; then a while longer, so that a second action would show.
    void settle(const std::function<bool()>& done) {
        pumpLoop(done);
        pumpLoop([] { return false; }, 20);
    }

    std::wstring title() const {
        wchar_t buffer[256] = {};
        GetWindowTextW(window.hwnd(), buffer, 256);
        return buffer;
    }
};

TEST_F(E2EUndo, CtrlZPutsBackWhatApplyWroteAndCtrlZAgainRedoesIt) {
    pressPage(kChassisPage);
    HWND weight = window.Data_txt(kWeight);
    const std::string factoryWeight = text(weight);
    const std::string before = everythingWritable();
    EXPECT_EQ(title(), L"Morvaine S2");

    // Typed as keys, so that the box has typing of its own to undo until the reload after Apply.
    SendMessageW(weight, EM_SETSEL, 0, -1);
    for (char c : std::string("1000")) SendMessageW(weight, WM_CHAR, static_cast<WPARAM>(c), 0);
    pump();
    pressApply();
    const std::string applied = everythingWritable();
    ASSERT_NE(applied, before);
    EXPECT_EQ(gameFloat(kCarXRG, kWeight), 1000.0f);
    EXPECT_EQ(title(), L"Morvaine S2 \u2014 Ctrl+Z undoes Apply");

    // From the weight box itself: with Apply disabled the keys undo the write, not the typing.
    SetFocus(weight);
    pressCtrlZ();
    pumpLoop([&] { return everythingWritable() == before; });

    EXPECT_EQ(everythingWritable(), before);
    EXPECT_EQ(text(weight), factoryWeight);
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(title(), L"Morvaine S2 \u2014 Ctrl+Z redoes Apply");

    pressCtrlZ();
    pumpLoop([&] { return everythingWritable() == applied; });

    EXPECT_EQ(everythingWritable(), applied);
    EXPECT_EQ(text(weight), "1000");
    EXPECT_EQ(title(), L"Morvaine S2 \u2014 Ctrl+Z undoes Apply");
}

// A box with typing of its own (the preset comment, the car name) takes Ctrl+Z as its own undo, even when
// nothing waits for Apply: fixing a typo there never undoes the last write into the game.
TEST_F(E2EUndo, CtrlZInTheCommentOrTheCarNameUndoesTheTypingNotTheGame) {
    pressPage(kChassisPage);
    type(window.Data_txt(kWeight), "1000");
    pressApply();
    const std::string applied = everythingWritable();
    pressPage(kPresetsPage);

    for (HWND box : {window.control(Role::Comment), window.control(Role::CarName)}) {
        SCOPED_TRACE(text(box));
        const std::string before = text(box);
        SetFocus(box);
        const auto end = static_cast<WPARAM>(before.size());
        SendMessageW(box, EM_SETSEL, end, static_cast<LPARAM>(end));
        typeOnKeyboard("QX");
        pumpLoop([&] { return text(box) == before + "qx"; });
        ASSERT_EQ(text(box), before + "qx");
        ASSERT_FALSE(applyEnabled());

        pressCtrlZ();
        settle([&] { return text(box) == before; });

        EXPECT_EQ(text(box), before);  // the box's own undo
        EXPECT_EQ(everythingWritable(), applied);
        EXPECT_EQ(title(), L"Morvaine S2 \u2014 Ctrl+Z undoes Apply");
    }
}

// Held down, the key repeats; the game is undone once, not swung between undo and redo.
TEST_F(E2EUndo, AHeldCtrlZUndoesOnceAndCtrlYRedoes) {
    pressPage(kChassisPage);
    HWND weight = window.Data_txt(kWeight);
    const std::string before = everythingWritable();
    type(weight, "1000");
    pressApply();
    const std::string applied = everythingWritable();
    SetFocus(weight);

    holdCtrlZ(3);  // four presses in all: an even number, which would leave the game as it was
    settle([&] { return everythingWritable() == before; });

    EXPECT_EQ(everythingWritable(), before);
    EXPECT_EQ(title(), L"Morvaine S2 \u2014 Ctrl+Z redoes Apply");

    pressCtrlY();
    settle([&] { return everythingWritable() == applied; });
    EXPECT_EQ(everythingWritable(), applied);
    EXPECT_EQ(title(), L"Morvaine S2 \u2014 Ctrl+Z undoes Apply");

    // Nothing to redo now: Ctrl+Y leaves the game alone.
    pressCtrlY();
    settle([] { return false; });
    EXPECT_EQ(everythingWritable(), applied);
}

TEST_F(E2EUndo, WhileAnEditWaitsForApplyCtrlZUndoesTheTypingOnly) {
    pressPage(kChassisPage);
    type(window.Data_txt(kWeight), "1000");
    pressApply();
    const std::string applied = everythingWritable();

    HWND weight = window.Data_txt(kWeight);
    SetFocus(weight);
    SendMessageW(weight, EM_SETSEL, 0, -1);
    keys({{'7', true}, {'7', false}});
    pumpLoop([&] { return text(weight) == "7"; });
    ASSERT_EQ(text(weight), "7");
    ASSERT_TRUE(applyEnabled());

    pressCtrlZ();
    pumpLoop([&] { return text(weight) == "1000"; });

    EXPECT_EQ(text(weight), "1000");  // the box's own undo
    EXPECT_EQ(everythingWritable(), applied);
}

TEST_F(E2EUndo, ANameTurnsBlueWhileItsValueDiffersFromTheFactoryCar) {
    pressPage(kChassisPage);
    HWND name = window.control(Role::NameLabel, kWeight);
    HWND weight = window.Data_txt(kWeight);
    const std::string factoryWeight = text(weight);
    ASSERT_EQ(painted(name).count(win::kChangedNameColour), 0);
    const std::string tip = window.tooltipText(weight);

    type(weight, "1000");
    EXPECT_GT(painted(name).count(win::kChangedNameColour), 10);
    EXPECT_EQ(window.tooltipText(weight), tip + "\r\nFactory: " + factoryWeight);

    // The same number in another form is the factory value still.
    type(weight, factoryWeight + "0");
    EXPECT_EQ(painted(name).count(win::kChangedNameColour), 0);
    EXPECT_EQ(window.tooltipText(weight), tip);

    // Typing in one box leaves the other boxes' marks as they were.
    HWND gearsName = window.control(Role::NameLabel, kMaxGears);
    HWND gears = window.Data_txt(kMaxGears);
    const std::string factoryGears = text(gears);
    type(weight, "1000");
    type(gears, factoryGears == "4" ? "3" : "4");
    EXPECT_GT(painted(name).count(win::kChangedNameColour), 10);
    EXPECT_GT(painted(gearsName).count(win::kChangedNameColour), 10);
    type(weight, factoryWeight);
    EXPECT_EQ(painted(name).count(win::kChangedNameColour), 0);
    EXPECT_GT(painted(gearsName).count(win::kChangedNameColour), 10);
}

// An item chosen from a list counts from the notification on, although the edit part of the list still
// shows the previous item then (as on Windows): the factory mark and the bad-input check see the new one.
TEST_F(E2EUndo, AnItemChosenFromAListIsWhatTheMarksSee) {
    pressPage(kEnginePage);
    HWND list = window.Data_cmb(kCylindersList);
    HWND name = window.control(Role::NameLabel, kCylindersList);
    const int factory = selection(list);
    ASSERT_EQ(painted(name).count(win::kChangedNameColour), 0);

    notifyChoice(list, factory + 2);
    EXPECT_GT(painted(name).count(win::kChangedNameColour), 10);
    EXPECT_EQ(painted(editOf(list)).count(win::kBadInputColour), 0);
    EXPECT_TRUE(applyEnabled());

    choose(list, factory);
    EXPECT_EQ(painted(name).count(win::kChangedNameColour), 0);

    // A typed text that is no item still counts as typed.
    typeKeys(list, "4x");
    EXPECT_GT(painted(editOf(list)).count(win::kBadInputColour), 50);
}

TEST_F(E2EUndo, ABoxAnApplyCouldNotTakeTurnsPaleRedAsItIsTyped) {
    pressPage(kChassisPage);
    HWND weight = window.Data_txt(kWeight);
    ASSERT_EQ(painted(weight).count(win::kBadInputColour), 0);

    type(weight, "12x");
    EXPECT_GT(painted(weight).count(win::kBadInputColour), 100);
    type(weight, "12");
    EXPECT_EQ(painted(weight).count(win::kBadInputColour), 0);

    pressPage(kEnginePage);
    HWND list = window.Data_cmb(kCylindersList);
    HWND cylinders = editOf(list);
    ASSERT_NE(cylinders, nullptr);
    typeKeys(list, "4x");  // no item of the list
    EXPECT_GT(painted(cylinders).count(win::kBadInputColour), 50);
    typeKeys(list, "4");
    EXPECT_EQ(painted(cylinders).count(win::kBadInputColour), 0);
}

// A box repaints itself when its text changes; while a command runs, though, its marks wait for the end,
// and a message box in the middle lets the box paint its new text in the old colour. Once the command is
// over, a box whose text can be applied again is pale red nowhere.
TEST_F(E2EUndo, ABoxThatCanBeAppliedAgainIsRepaintedAfterTheCommandThatChangedIt) {
    pressPage(kPresetsPage);
    const auto preset = folder.path() / "mine.mrv";
    dialogs.fileAnswers.push_back(preset);
    press(window.control(Role::SavePreset));
    pressPage(kChassisPage);
    HWND weight = window.Data_txt(kWeight);
    const std::string saved = text(weight);
    type(weight, "12x");
    ASSERT_GT(painted(weight).count(win::kBadInputColour), 100);

    // The game is gone: the load shows the preset, writes nothing and says so in a real message box.
    game->close();
    testing::MessageBoxWatcher boxes;
    dialogs.showReal = true;
    dialogs.fileAnswers.push_back(preset);
    press(window.control(Role::LoadPreset));
    dialogs.showReal = false;

    ASSERT_EQ(boxes.boxes().size(), 1u);
    ASSERT_EQ(text(weight), saved);
    EXPECT_EQ(painted(weight).count(win::kBadInputColour), 0);
}

}  // namespace
}  // namespace morvaine
