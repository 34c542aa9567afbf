// Undo of the last write, factory marks and bad input, with the real window shown on the screen and the
// stand-in game: Ctrl+Z arrives as keyboard input, the colours are read back from the window's pixels.
#include <functional>
#include <string>

#include "e2e_fixture.h"
#include "painted.h"

namespace morvaine {
namespace {

using testing::painted;
using win::Role;

constexpr int kWeight = 11;
constexpr int kCylindersList = 1;
constexpr int kChassisPage = 1;
constexpr int kEnginePage = 0;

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

    // The program's own message loop: every message passes the window's shortcut and dialog keys first.
    void pumpLoop(const std::function<bool()>& done, int rounds = 200) {
        for (int round = 0; round < rounds; ++round) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (window.preTranslate(msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (done()) return;
            Sleep(10);
        }
    }

    static void keys(std::initializer_list<std::pair<WORD, bool>> strokes) {
        std::vector<INPUT> input;
        for (const auto& [key, down] : strokes) {
            INPUT i{};
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = key;
            i.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
            input.push_back(i);
        }
        SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
    }
    static void pressCtrlZ() { keys({{VK_CONTROL, true}, {'Z', true}, {'Z', false}, {VK_CONTROL, false}}); }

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

    type(weight, "1000");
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

}  // namespace
}  // namespace morvaine
