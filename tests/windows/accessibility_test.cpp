// The window as a screen reader meets it. The shipped program runs beside the stand-in game and is asked
// from this process what a screen reader asks (MSAA: the object of a control's client area, its name and
// its description): every input of every page by its field's name, the buttons by their captions, the
// lamps and the status by what they show, a changed field and a bad text in words. The lamps and the status
// announce a change once, and Tab walks each page top to bottom.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/win/main_window.h"
#include "cardata/editor_state.h"
#include "presets/preset_file.h"
#include "screen_reader.h"
#include "shipped_program.h"
#include "standin/game_facts.h"
#include "standin_process.h"
#include "support/car_data.h"
#include "support/fake_game.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::ScreenReader;
using testing::ShippedProgram;
using testing::StandinProcess;
using win::Role;

constexpr DWORD kFindsTheCarWithinMs = 10000;
using testing::kEnginePage;
using testing::kWheelsPage;

std::string classOf(HWND h) {
    char name[64] = {};
    GetClassNameA(h, name, sizeof name);
    return name;
}

std::string textOf(HWND h) {
    char text[256] = {};
    GetWindowTextA(h, text, sizeof text);
    return text;
}

// What a user can reach on a page: its visible boxes, lists and buttons, those in its groups included.
std::set<HWND> visibleInputsOf(HWND parent) {
    std::set<HWND> found;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        const std::string cls = classOf(c);
        if (cls == "Edit" || cls == "ComboBox" || cls == "Button") found.insert(c);
        else if (cls == "MorvainePanel") found.merge(visibleInputsOf(c));
    }
    return found;
}

struct Named {
    Role role;
    int index;
    const char* name;
    bool labelled;  // a name stands right before it in the window order
};

// The page that holds a control (the panels have no ids of their own to be found by).
HWND pageOf(HWND control) {
    HWND page = GetParent(control);
    while (page && GetParent(page) && classOf(GetParent(page)) == "MorvainePanel") page = GetParent(page);
    return page;
}

// A page is in view when no other page lies over it (the pages share one place).
bool inView(HWND page) {
    if (!IsWindowVisible(page)) return false;
    RECT place;
    GetWindowRect(page, &place);
    for (HWND above = GetWindow(page, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        RECT r;
        GetWindowRect(above, &r);
        if (IsWindowVisible(above) && EqualRect(&r, &place)) return false;
    }
    return true;
}

// Shows a page by its button; the page is found through one of its controls.
void showPage(const ShippedProgram& program, int k, HWND onIt) {
    program.click(program.control(Role::PageButton, k));
    ASSERT_TRUE(ShippedProgram::waitFor([&] { return inView(pageOf(onIt)); })) << "page " << k << " did not open";
    ASSERT_TRUE(program.answers());  // the page button's reload has ended
}

void waitForCar(const ShippedProgram& program, const char* code) {
    ASSERT_TRUE(ShippedProgram::waitFor([&] { return program.text(program.control(Role::CarCode)) == code; },
                                        kFindsTheCarWithinMs))
        << "the program shows \"" << program.text(program.control(Role::CarCode)) << "\", not " << code;
}

// Every visible input of the page is in `expected`, and each has its name -- read as a screen reader reads
// it and, where a name stands beside it, right before it in the window order.
void expectPageNamed(const ShippedProgram& program, int page, const std::vector<Named>& expected) {
    SCOPED_TRACE("page " + std::to_string(page));
    ASSERT_FALSE(expected.empty());
    ASSERT_NO_FATAL_FAILURE(showPage(program, page, program.control(expected.front().role, expected.front().index)));
    std::set<HWND> listed;
    for (const Named& n : expected) {
        HWND h = program.control(n.role, n.index);
        ASSERT_NE(h, nullptr) << n.name;
        listed.insert(h);
        EXPECT_EQ(ScreenReader::name(h), n.name);
        if (n.labelled) {
            HWND before = GetWindow(h, GW_HWNDPREV);
            EXPECT_EQ(classOf(before), "Static") << "before the input of " << n.name;
            EXPECT_EQ(textOf(before), n.name) << "before the input of " << n.name;
        }
    }
    EXPECT_EQ(visibleInputsOf(pageOf(program.control(expected.front().role, expected.front().index))), listed)
        << "inputs the test does not name";
}

TEST(Accessibility, EveryVisibleInputOnEveryPageIsReadByItsNameAndTheTyresByTheCarsOwn) {
    ScreenReader reader;
    StandinProcess game("--car XRG");
    ShippedProgram program;
    ASSERT_NO_FATAL_FAILURE(waitForCar(program, "XRG"));

    // The strip and the buttons above and below the pages.
    const Named always[] = {
        {Role::GameLamp, 0, "Game found", false},  {Role::CarLamp, 0, "Car found: XR GT", false},
        {Role::CarCode, 0, "Car code", false},     {Role::CarName, 0, "Car name", false},
        {Role::PageButton, 0, "Engine", false},    {Role::PageButton, 1, "Chassis", false},
        {Role::PageButton, 2, "Wheels", false},    {Role::PageButton, 3, "Presets", false},
        {Role::PageButton, 4, "Default", false},   {Role::PageButton, 5, "Vesk", false},
        {Role::Apply, 0, "Apply", false},
    };
    for (const Named& n : always) EXPECT_EQ(ScreenReader::name(program.control(n.role, n.index)), n.name);

    expectPageNamed(program, 0,
                    {{Role::List, 0, "EngineType", true},
                     {Role::List, 1, "Cylinders", true},
                     {Role::Field, 2, "Displacement", true},
                     {Role::List, 2, "Turbo", true},
                     {Role::Field, 4, "Boost", true},
                     {Role::Field, 5, "General Power", true},
                     {Role::Field, 6, "PowerBand Width", true},
                     {Role::Field, 7, "PowerCurve", true},
                     {Role::Field, 8, "Redline", true},
                     {Role::Field, 9, "Revtime", true}});
    expectPageNamed(program, 1,
                    {{Role::List, 3, "CarType", true},
                     {Role::Field, 11, "Weight", true},
                     {Role::List, 4, "Drivetrain", true},
                     {Role::Field, 13, "MaxGears", true},
                     {Role::Field, 14, "EnginePos  (F/R)", true},
                     {Role::Field, 15, "EnginePos  (U/D)", true}});
    expectPageNamed(program, kWheelsPage,
                    {{Role::List, 5, "SpokeNum", true},
                     {Role::Tyre, 3, "Rear tire width (mm)", false},
                     {Role::Tyre, 4, "Rear tire profile (%)", false},
                     {Role::Tyre, 5, "Rear rim diameter (in)", false},
                     {Role::Tyre, 0, "Front tire width (mm)", false},
                     {Role::Tyre, 1, "Front tire profile (%)", false},
                     {Role::Tyre, 2, "Front rim diameter (in)", false}});
    expectPageNamed(program, 3,
                    {{Role::KeepSetup, 0, "Keep...", false},
                     {Role::ChooseHotkeys, 0, "Hotkeys...", false},
                     {Role::Comment, 0, "Enter Preset comments:", true},
                     {Role::ComparePreset, 0, "Compare...", false},
                     {Role::ShowHistory, 0, "History...", false},
                     {Role::CopySetup, 0, "Copy setup", false},
                     {Role::PasteSetup, 0, "Paste setup", false},
                     {Role::LoadPreset, 0, "Load", false},
                     {Role::SavePreset, 0, "Save", false}});
    expectPageNamed(program, 4,
                    {{Role::DefaultCar, 0, "Default Selected Car", false},
                     {Role::DefaultAll, 0, "Default All Cars", false},
                     {Role::CompareFactory, 0, "Compare with factory", false}});

    // The XFG has one set of tyres, shown without "Rear".
    game.setCar("XFG");
    ASSERT_NO_FATAL_FAILURE(waitForCar(program, "XFG"));
    EXPECT_EQ(ScreenReader::name(program.control(Role::CarLamp)), "Car found: XF GTi");
    expectPageNamed(program, kWheelsPage,
                    {{Role::List, 5, "SpokeNum", true},
                     {Role::Tyre, 3, "Tire width (mm)", false},
                     {Role::Tyre, 4, "Tire profile (%)", false},
                     {Role::Tyre, 5, "Rim diameter (in)", false}});
}

TEST(Accessibility, AChangedFieldAndATextApplyCannotTakeSayInWordsWhatTheirColoursShow) {
    ScreenReader reader;
    StandinProcess game("--car XRG");
    ShippedProgram program;
    ASSERT_NO_FATAL_FAILURE(waitForCar(program, "XRG"));
    HWND displacement = program.control(Role::Field, 2);
    HWND boost = program.control(Role::Field, 4);
    HWND turbo = program.control(Role::List, 2);
    ASSERT_NO_FATAL_FAILURE(showPage(program, kEnginePage, displacement));

    EXPECT_EQ(ScreenReader::description(displacement), "Enter value in cubic centimeter (cc).");
    program.setText(displacement, "2000");
    EXPECT_EQ(ScreenReader::description(displacement),
              "Enter value in cubic centimeter (cc). Differs from factory value 1800.");
    program.setText(displacement, "1800");
    EXPECT_EQ(ScreenReader::description(displacement), "Enter value in cubic centimeter (cc).");

    // A text that is no number is no factory value either.
    program.setText(boost, "1,5,");
    EXPECT_EQ(ScreenReader::description(boost),
              "Enter value in bar. 1 bar is about 14.5 psi. Differs from factory value 1. Apply cannot take this text.");
    program.setText(boost, "1");
    EXPECT_EQ(ScreenReader::description(boost), "Enter value in bar. 1 bar is about 14.5 psi.");

    // A list without a tip of its own says only what its marks show: here a typed text that is no item. A
    // key typed into its text part replaces the selected text.
    EXPECT_EQ(ScreenReader::description(turbo), "<none>");
    HWND turboText = FindWindowExA(turbo, nullptr, "Edit", nullptr);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(turboText, EM_SETSEL, 0, -1, SMTO_ABORTIFHUNG, ShippedProgram::kAnswerTimeoutMs, &ignored);
    SendMessageTimeoutW(turboText, WM_CHAR, 'X', 1, SMTO_ABORTIFHUNG, ShippedProgram::kAnswerTimeoutMs, &ignored);
    ASSERT_EQ(program.text(turbo), "X");
    EXPECT_EQ(ScreenReader::description(turbo), "Differs from factory value Off. Apply cannot take this text.");
    EXPECT_EQ(ScreenReader::name(turbo), "Turbo");
}

// Announcements of the lamps and the status, as a screen reader hears them: name changes of the client
// objects of the program's windows.
std::map<HWND, int> announced;
void CALLBACK onNameChange(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (event == EVENT_OBJECT_NAMECHANGE && object == OBJID_CLIENT && child == CHILDID_SELF) ++announced[hwnd];
}

// Lets the announcements arrive while waiting: they come as messages to this thread.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = ShippedProgram::kAnswerTimeoutMs) {
    for (DWORD waited = 0;; waited += 20) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        if (waited >= timeoutMs) return false;
        Sleep(20);
    }
}

// Polls enough to show an announcement made at every poll instead of at a change (three a second).
void letSeveralPollsPass() {
    pumpUntil([] { return false; }, 1500);
}

TEST(Accessibility, LampsAndStatusAreNamedByWhatTheyShowAndAnnounceEachChangeOnce) {
    ScreenReader reader;
    ShippedProgram program;
    DWORD pid = 0;
    GetWindowThreadProcessId(program.window(), &pid);
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, onNameChange, pid,
                                         0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    HWND gameLamp = program.control(Role::GameLamp);
    HWND carLamp = program.control(Role::CarLamp);
    HWND status = program.control(Role::StatusLabel);

    // Without a game: the poll says the same at every tick, which is no news.
    ASSERT_TRUE(pumpUntil([&] { return ScreenReader::name(status) == "Searching for LFS..."; }))
        << ScreenReader::name(status);
    letSeveralPollsPass();
    announced.clear();
    letSeveralPollsPass();
    EXPECT_EQ(ScreenReader::name(gameLamp), "Game not found");
    EXPECT_EQ(ScreenReader::name(carLamp), "No car");
    EXPECT_EQ(announced, (std::map<HWND, int>{}));

    StandinProcess game("--car XRG");
    ASSERT_TRUE(pumpUntil([&] { return ScreenReader::name(carLamp) == "Car found: XR GT"; }, kFindsTheCarWithinMs))
        << ScreenReader::name(carLamp);
    letSeveralPollsPass();
    EXPECT_EQ(ScreenReader::name(gameLamp), "Game found");
    EXPECT_EQ(announced[gameLamp], 1);
    EXPECT_EQ(announced[carLamp], 1);

    // Another car while the lamp stays lit is another name.
    game.setCar("XRT");
    ASSERT_TRUE(pumpUntil([&] { return ScreenReader::name(carLamp) == "Car found: XR GT Turbo"; }, kFindsTheCarWithinMs));
    letSeveralPollsPass();
    EXPECT_EQ(announced[carLamp], 2);

    announced[status] = 0;
    game.setCar("");
    ASSERT_TRUE(pumpUntil([&] { return ScreenReader::name(status) == "Searching for car..."; }, kFindsTheCarWithinMs));
    letSeveralPollsPass();
    EXPECT_EQ(ScreenReader::name(carLamp), "No car");
    EXPECT_EQ(announced[carLamp], 3);
    EXPECT_EQ(announced[status], 1);

    game.close();
    ASSERT_TRUE(pumpUntil([&] { return ScreenReader::name(status) == "Searching for LFS..."; }, kFindsTheCarWithinMs));
    letSeveralPollsPass();
    EXPECT_EQ(ScreenReader::name(gameLamp), "Game not found");
    EXPECT_EQ(announced[gameLamp], 2);
    EXPECT_EQ(announced[carLamp], 3);
    EXPECT_EQ(announced[status], 2);
    UnhookWinEvent(hook);
}

// The window in this process, with the factory XR GT loaded from an in-memory game; keys go through the
// dialog manager as the program's loop passes them.
class WindowWithXrg : public ::testing::Test {
protected:
    void SetUp() override {
        game.windowPresent = true;
        testing::putFactoryCar(game, facts::kXRG);
        game.loadCar("XRG");
        ASSERT_TRUE(window.create(GetModuleHandleW(nullptr), /*startTimer=*/false, /*quitOnClose=*/false));
        ShowWindow(window.hwnd(), SW_SHOW);
        SetForegroundWindow(window.hwnd());
        window.poll();
        pump();
    }

    void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (window.hwnd() && IsDialogMessageW(window.hwnd(), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // The control with the focus; the text part of a list counts as the list.
    HWND pressTab() {
        MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        if (!IsDialogMessageW(window.hwnd(), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        pump();
        HWND focus = GetFocus();
        return focus && classOf(GetParent(focus)) == "ComboBox" ? GetParent(focus) : focus;
    }

    testing::FakeGame game;
    testing::ScriptedDialogs dialogs;
    CommandGate gate{dialogs};
    EditorState state{game, gate, NumberFormat{'.'}};
    DiskPresetFiles files;
    win::MainWindow window{state, files, {}, gate};
};

TEST_F(WindowWithXrg, TabWalksEachPageTopToBottomAndLeftToRight) {
    struct Stop {
        Role role;
        int index;
    };
    struct PageWalk {
        int page;
        std::vector<Stop> stops;
    };
    const PageWalk walks[] = {
        {0,
         {{Role::List, 0}, {Role::List, 1}, {Role::Field, 2}, {Role::List, 2}, {Role::Field, 4}, {Role::Field, 5},
          {Role::Field, 6}, {Role::Field, 7}, {Role::Field, 8}, {Role::Field, 9}}},
        {1, {{Role::List, 3}, {Role::Field, 11}, {Role::List, 4}, {Role::Field, 13}, {Role::Field, 14}, {Role::Field, 15}}},
        {2,
         {{Role::List, 5}, {Role::Tyre, 3}, {Role::Tyre, 4}, {Role::Tyre, 5}, {Role::Tyre, 0}, {Role::Tyre, 1},
          {Role::Tyre, 2}}},
        {3,
         {{Role::KeepSetup, 0}, {Role::ChooseHotkeys, 0}, {Role::Comment, 0}, {Role::ComparePreset, 0}, {Role::ShowHistory, 0},
          {Role::CopySetup, 0}, {Role::PasteSetup, 0}, {Role::LoadPreset, 0}, {Role::SavePreset, 0}}},
        {4, {{Role::DefaultCar, 0}, {Role::DefaultAll, 0}, {Role::CompareFactory, 0}}},
    };
    for (const PageWalk& walk : walks) {
        SCOPED_TRACE("page " + std::to_string(walk.page));
        SendMessageW(window.FRAME_cmd(walk.page), BM_CLICK, 0, 0);
        pump();
        std::vector<HWND> expected;
        for (const Stop& stop : walk.stops) expected.push_back(window.control(stop.role, stop.index));
        std::vector<HWND> walked;
        SetFocus(expected.front());
        walked.push_back(expected.front());
        for (std::size_t i = 1; i < expected.size(); ++i) walked.push_back(pressTab());
        EXPECT_EQ(walked, expected);
    }
}

TEST_F(WindowWithXrg, TheTipOfABoxApplyCannotTakeSaysSoBelowTheFactoryValue) {
    HWND boost = window.Data_txt(4);
    const std::string tip = "Enter value in bar. 1 bar is about 14.5 psi.";
    ASSERT_EQ(window.tooltipText(boost), tip);
    SetWindowTextA(boost, "1,5,");
    pump();
    EXPECT_EQ(window.tooltipText(boost), tip + "\r\nFactory: 1\r\nApply cannot take this text.");
    SetWindowTextA(boost, "1");
    pump();
    EXPECT_EQ(window.tooltipText(boost), tip);
}

}  // namespace
}  // namespace morvaine
