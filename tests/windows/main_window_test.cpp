// The main window in-process, against an in-memory game: its state after start-up, where its controls
// stand, their lists and tooltips, the keyboard, the reactions to edits, the poll, and the graph.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/win/gdi_handles.h"
#include "app/win/main_window.h"
#include "cardata/fields.h"
#include "painted.h"
#include "process_resources.h"
#include "standin/game_facts.h"
#include "support/fake_game.h"
#include "support/field_indices.h"

namespace morvaine::win {
namespace {

using morvaine::testing::FakeGame;
using morvaine::testing::Painted;
using morvaine::testing::painted;
using morvaine::testing::ScriptedDialogs;

// Answers dialogs like ScriptedDialogs and lets a test act while a message box is "open".
class ModalDialogs : public ScriptedDialogs {
public:
    // Runs in the middle of a message or file dialog, at the point where a real one would be
    // waiting for the user. Left empty, the dialogs are simply the scripted ones.
    std::function<void()> whileOpen;
    void message(std::string_view text, std::string_view title) override {
        // The scripted part handles the message before the action runs; choosePresetFile does it
        // the other way round, so there the action comes before the answer is given.
        ScriptedDialogs::message(text, title);
        if (whileOpen) whileOpen();
    }
    std::optional<FilePath> choosePresetFile(FileDialogMode mode, const FileDialogSetup& setup) override {
        if (whileOpen) whileOpen();
        return ScriptedDialogs::choosePresetFile(mode, setup);
    }
};

// Nothing in these tests reaches a file.
class NoFiles : public PresetFiles {
public:
    // Reads find nothing and writes fail, so a command that gets as far as a file ends there.
    std::optional<std::string> readFile(const FilePath&) override { return std::nullopt; }
    bool writeFile(const FilePath&, const std::string&) override { return false; }
};

std::string textOf(HWND h) {
    // Holds 511 characters and a closing zero; longer texts come back cut.
    char buffer[512] = {};
    GetWindowTextA(h, buffer, sizeof buffer);
    return buffer;
}

// Looks at the control's own visible bit. IsWindowVisible would also say no for a control whose
// page is hidden, and then the tests could not tell a hidden field from a field on a hidden page.
bool shown(HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0; }

std::string classOf(HWND h) {
    // Stays empty when the call fails, so a null window, such as the parent of a window that has
    // none, gives "" and matches no class.
    char name[64] = {};
    GetClassNameA(h, name, sizeof name);
    return name;
}

// The tooltip window a window owns (on this thread).
HWND tooltipOf(HWND owner) {
    // Carries the owner into the enumeration and the result out of it; a callback for Windows
    // cannot capture, so it gets a pointer to this through its LPARAM.
    struct Search {
        HWND owner;
        HWND tip;
    } search{owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND h, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (classOf(h) == "tooltips_class32" && GetWindow(h, GW_OWNER) == s->owner) s->tip = h;
        // Returning false ends the enumeration, so the first match is kept. With no match the
        // result stays null, which callers have to check.
        return s->tip == nullptr;
    }, reinterpret_cast<LPARAM>(&search));
    return search.tip;
}

// A control's rectangle in its parent's client area, as left, top, width, height.
struct Box {
    // Comparable and printable, so that a failed EXPECT_EQ on a place shows the four numbers of
    // both sides.
    LONG left, top, width, height;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
}
Box placeOf(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    // The rectangle arrives in screen coordinates; mapping both corners makes it relative to
    // whatever holds the control, be it the form, a page or a group box.
    MapWindowPoints(HWND_DESKTOP, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The field controls whose text boxes exist, by field index.
constexpr int kTextFields[] = {2, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 20, 24};

class MainWindowTest : public ::testing::Test {
protected:
    // The decimal separator is a parameter so that CommaLocaleWindowTest can run the same window
    // with a comma.
    explicit MainWindowTest(char separator = '.') : state(game, gate, NumberFormat{separator}) {}

    void SetUp() override {
        // The game is absent at first; a test that needs it sets this and then polls or gives the
        // link a process id.
        game.windowPresent = false;
        // Without the timer a poll happens only when a test calls poll() or sends WM_TIMER itself,
        // which keeps the counts of lookups and reads exact.
        ASSERT_TRUE(window.create(GetModuleHandleW(nullptr), /*startTimer=*/false, /*quitOnClose=*/false));
        // The window is really shown and brought to the front, because mouse input goes to
        // whatever lies under the pointer and keys to the window with the focus.
        ShowWindow(window.hwnd(), SW_SHOW);
        SetForegroundWindow(window.hwnd());
        pump();
    }

    void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Dialog keys such as Tab and Enter are taken out here before the normal dispatch. The
            // handle is checked first, as a message handled earlier in the loop may have closed
            // the window.
            if (window.hwnd() && IsDialogMessageW(window.hwnd(), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // A real mouse click at the middle of a control; input arrives through the system's queue.
    void clickWithMouse(HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        // The click is only queued at this point. The caller has to pump, usually with pumpUntil,
        // before it can expect any effect.
        SendInput(2, input, sizeof(INPUT));
    }

    // Lets queued input arrive: a bounded number of rounds, until `done` holds.
    void pumpUntil(const std::function<bool()>& done) {
        // At most 100 rounds of 10 ms, about a second. A condition that is never true uses all of
        // it, which is how a test gives an unwanted reaction time to show itself.
        for (int round = 0; round < 100 && !done(); ++round) {
            pump();
            Sleep(10);
        }
        pump();
    }

    void pressTab() {
        // Built by hand and handed straight to the dialog code, so that moving the focus does not
        // depend on when queued input arrives.
        MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        if (!IsDialogMessageW(window.hwnd(), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        pump();
    }

    HWND focusedControl() const {
        HWND f = GetFocus();
        // The text part of a drop-down is the list's own child.
        if (f && classOf(GetParent(f)) == "ComboBox") return GetParent(f);
        return f;
    }

    bool applyEnabled() const { return IsWindowEnabled(window.control(Role::Apply)) != FALSE; }

    // The order of these members matters: each is built from ones above it, the window last. They
    // are destroyed in reverse, so the window goes while the state, files and gate it uses still
    // exist.
    FakeGame game;
    ModalDialogs dialogs;
    CommandGate gate{dialogs};
    EditorState state;
    NoFiles files;
    MainWindow window{state, files, L"Presets", gate};
};

TEST_F(MainWindowTest, AfterStartUpShowsTheStatusPanelAndEmptyControlsAndReadsNothing) {
    EXPECT_EQ(textOf(window.hwnd()), "Morvaine S2");
    EXPECT_EQ(window.gameLampColour(), kLampOffColour);
    EXPECT_EQ(window.carLampColour(), kLampOffColour);
    EXPECT_EQ(textOf(window.control(Role::CarCode)), "");
    EXPECT_EQ(textOf(window.control(Role::CarName)), "");
    EXPECT_TRUE(shown(window.control(Role::StartPanel)));
    EXPECT_EQ(textOf(window.control(Role::StatusLabel)), "");
    for (int k = 0; k < kPageCount; ++k) {
        // No page is chosen yet: all pages are hidden and no button carries the selected colour,
        // which leaves the status panel in view.
        EXPECT_FALSE(shown(window.DATA_frame(k))) << "page " << k;
        EXPECT_EQ(window.pageButtonColour(k), kPanelColour) << "button " << k;
        EXPECT_EQ(IsWindowEnabled(window.FRAME_cmd(k)) != FALSE, k != kDisabledPage) << "button " << k;
    }
    EXPECT_FALSE(applyEnabled());
    for (int i : kTextFields) {
        ASSERT_NE(window.Data_txt(i), nullptr) << "Data_txt(" << i << ")";
        // The boxes show "0" as their initial text, not as a value read; the counters at the end
        // prove that the game was not touched.
        EXPECT_EQ(window.pages().fieldText(i), "0") << "Data_txt(" << i << ")";
    }
    EXPECT_FALSE(shown(window.Data_txt(20)));
    EXPECT_FALSE(shown(window.Data_txt(24)));
    for (int k = 0; k < kListCount; ++k) {
        // CB_ERR means that no item is selected, so a list starts out blank and not on its first
        // item.
        EXPECT_EQ(SendMessageW(window.Data_cmb(k), CB_GETCURSEL, 0, 0), CB_ERR) << "Data_cmb(" << k << ")";
        EXPECT_EQ(textOf(window.Data_cmb(k)), "") << "Data_cmb(" << k << ")";
        EXPECT_EQ(window.pages().tyreText(k), "") << "Data_WHL(" << k << ")";
    }
    EXPECT_EQ(window.pages().presetComment(), "");
    // The tables are built, and the game was not asked for anything.
    EXPECT_EQ(state.car.CARcodes[1], "XFG");
    EXPECT_EQ(testing::codeOf(state.fields.DataType[2]), testing::kTypeSingle);
    EXPECT_EQ(game.lookups, 0);
    EXPECT_EQ(game.reads, 0);
}

TEST_F(MainWindowTest, ControlsStandWhereTheLayoutPutsThemAt96Dpi) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A twip is 1/1440 inch, so 96 dpi gives 15 twips to a pixel. At another resolution the
    // rounding differs and the numbers below would not hold.
    if (dpi != 96) GTEST_SKIP() << "the expected pixels are for 96 dpi; this display has " << dpi;

    // The outer corner at 100, 150 twips; the client area 3015 x 5630 twips, whatever frame goes around it.
    RECT outer;
    GetWindowRect(window.hwnd(), &outer);
    // 100 / 15 is 6.67 and rounds to 7, 150 / 15 is 10. The client area follows the same way: 3015
    // / 15 is 201, and 5630 / 15 is 375.33, which gives 375.
    EXPECT_EQ(outer.left, 7);
    EXPECT_EQ(outer.top, 10);
    RECT client;
    GetClientRect(window.hwnd(), &client);
    EXPECT_EQ(client.right, 201);
    EXPECT_EQ(client.bottom, 375);

    struct Case {
        const char* what;
        HWND control;
        Box place;
    };
    // Places are measured in the client area of the control's own parent, so small numbers do not
    // mean the top left of the window. The pages and the status panel share one rectangle on
    // purpose.
    const Case cases[] = {
        {"LFS_led", window.control(Role::GameLamp), {0, 0, 18, 11}},
        {"CAR_led", window.control(Role::CarLamp), {0, 11, 18, 12}},
        {"CarName_txt", window.control(Role::CarName), {53, 0, 148, 23}},
        {"LCDback_text", window.control(Role::Background), {0, 28, 201, 319}},
        {"Menu_frame", window.control(Role::Menu), {8, 32, 186, 50}},
        {"FRAME_cmd(4)", window.FRAME_cmd(4), {62, 28, 62, 21}},
        {"Start_frame", window.control(Role::StartPanel), {8, 84, 185, 255}},
        {"DATA_frame(0)", window.DATA_frame(0), {8, 84, 185, 255}},
        {"DATA_frame(4)", window.DATA_frame(4), {8, 84, 185, 255}},
        {"Apply_btn", window.control(Role::Apply), {132, 349, 69, 25}},
        {"Data_txt(2)", window.Data_txt(2), {120, 64, 61, 22}},
        {"Data_cmb(3)", window.Data_cmb(3), {84, 19, 97, 23}},
        {"Data_cmb(0)", window.Data_cmb(0), {120, 20, 61, 23}},
        {"RearTire_frm", window.control(Role::RearGroup), {12, 68, 169, 49}},
        {"Data_WHL(5)", window.Data_WHL(5), {116, 20, 37, 21}},
        {"Engine_pic", window.control(Role::Picture), {5, 182, 174, 67}},
    };
    for (const Case& c : cases) EXPECT_EQ(placeOf(c.control), c.place) << c.what;

    RECT inner;
    GetClientRect(window.control(Role::Picture), &inner);
    // Two pixels less each way than the outer 174 x 67: a border of one pixel on every side. The
    // graph is drawn in these 172 x 65 pixels.
    EXPECT_EQ(inner.right, 172);
    EXPECT_EQ(inner.bottom, 65);
}

TEST_F(MainWindowTest, PagesLieAboveTheStatusPanelInIndexOrderWithTheBackgroundUnderAll) {
    // GW_HWNDNEXT gives the window directly beneath, so page 5 lies on top and page 0 at the
    // bottom. When two pages are visible at once, the one with the higher index covers the other.
    for (int k = kPageCount - 1; k > 0; --k)
        EXPECT_EQ(GetWindow(window.DATA_frame(k), GW_HWNDNEXT), window.DATA_frame(k - 1)) << "below page " << k;
    EXPECT_EQ(GetWindow(window.DATA_frame(0), GW_HWNDNEXT), window.control(Role::StartPanel));
    EXPECT_EQ(GetWindow(window.hwnd(), GW_CHILD), window.control(Role::GameLamp));
    // The background has to be the very last sibling, otherwise it would cover controls that share
    // its area.
    EXPECT_EQ(GetWindow(window.control(Role::GameLamp), GW_HWNDLAST), window.control(Role::Background));
    // Without this style a page that lies beneath another could paint over it, since both occupy
    // the same rectangle.
    for (int k = 0; k < kPageCount; ++k)
        EXPECT_TRUE(GetWindowLongPtrW(window.DATA_frame(k), GWL_STYLE) & WS_CLIPSIBLINGS) << "page " << k;
}

TEST_F(MainWindowTest, DropDownListsAreEditableAndHoldTheirItems) {
    struct Case {
        int list;
        int count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {{0, 3, "inline", "V"}, {1, 12, "1", "12"},        {2, 2, "Off", "On"},
                          {3, 12, "0- Bike", "11- FSAE"}, {4, 3, "RWD", "AWD"}, {5, 14, "0", "13"}};
    for (const Case& c : cases) {
        HWND list = window.Data_cmb(c.list);
        // The lowest two bits of the style hold the kind of drop-down: 2 is the editable one, 3
        // the kind that allows no typing.
        EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & 3, CBS_DROPDOWN) << "Data_cmb(" << c.list << ")";
        ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), c.count) << "Data_cmb(" << c.list << ")";
        std::vector<std::string> items;
        for (int i = 0; i < c.count; ++i) {
            char item[64] = {};
            SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
            items.emplace_back(item);
            // Order matters as well as content, because the rest of the program works with
            // positions: in list 1, position 3 is the item "4".
            EXPECT_EQ(items.back(), kLists[c.list].items[i]);
        }
        EXPECT_EQ(items.front(), c.first);
        EXPECT_EQ(items.back(), c.last);
    }
}

TEST_F(MainWindowTest, CaptionsNamesAndTooltipsCarryTheirExactTexts) {
    const char* captions[] = {"Engine", "Chassis", "Wheels", "Presets", "Default", "Vesk"};
    for (int k = 0; k < kPageCount; ++k) EXPECT_EQ(textOf(window.FRAME_cmd(k)), captions[k]);
    EXPECT_EQ(textOf(window.control(Role::Apply)), "Apply");
    EXPECT_EQ(textOf(window.control(Role::LoadPreset)), "Load");
    EXPECT_EQ(textOf(window.control(Role::SavePreset)), "Save");
    EXPECT_EQ(textOf(window.control(Role::ComparePreset)), "Compare...");
    EXPECT_EQ(textOf(window.control(Role::CompareFactory)), "Compare with factory");
    EXPECT_EQ(textOf(window.control(Role::ShowHistory)), "History...");
    EXPECT_EQ(textOf(window.control(Role::DefaultCar)), "Default Selected Car");
    EXPECT_EQ(textOf(window.control(Role::DefaultAll)), "Default All Cars");
    EXPECT_EQ(textOf(window.control(Role::RearGroup)), "Tire Rear");
    EXPECT_EQ(textOf(window.control(Role::FrontGroup)), "Tire Front");
    EXPECT_EQ(textOf(window.control(Role::Warning)),
              "Warning, this returns cars to their original values, you will lose  any unsaved changes !");

    struct Tip {
        HWND control;
        const char* text;
    };
    const Tip tips[] = {
        {window.control(Role::GameLamp), "LFS - Turns green if LFS is found"},
        {window.control(Role::CarLamp), "CAR - Turns green if car is found"},
        {window.Data_txt(7), "Affects bhp versus torque peaks of engine. Use small changes (ex: add/sub 0.10). "},
        {window.Data_txt(14), "Affects engine position in car. Value is in meters. Use graph below to help visualize."},
        {window.Data_txt(15), ""},
        {window.Data_cmb(3), "Select various cartypes. 4 and 5 use slicks."},
        {window.Data_cmb(0), ""},
        {window.Data_WHL(1), "Tire profile (sidewall height). This value is a percentage of the tire width (%)."},
        {window.Data_WHL(5), "Rim diameter in inches."},
    };
    // An empty expected text means that the control has no tooltip at all.
    for (const Tip& t : tips) EXPECT_EQ(window.tooltipText(t.control), t.text);

    // The name column of each page, top to bottom.
    auto names = [](HWND page) {
        std::vector<std::string> found;
        // Visits only direct children of the page, in stacking order from the top. Labels inside a
        // group box on the page are not seen.
        for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (classOf(c) == "Static") found.push_back(textOf(c));
        return found;
    };
    EXPECT_EQ(names(window.DATA_frame(0)),
              (std::vector<std::string>{"EngineType", "Cylinders", "Displacement", "Turbo", "Boost", "General Power",
                                        "PowerBand Width", "PowerCurve", "Redline", "Revtime"}));
    EXPECT_EQ(names(window.DATA_frame(1)), (std::vector<std::string>{"CarType", "Weight", "Drivetrain", "MaxGears",
                                                                     "EnginePos  (F/R)", "EnginePos  (U/D)"}));
    EXPECT_EQ(names(window.DATA_frame(2)), (std::vector<std::string>{"SpokeNum"}));
}

// Wine sizes a one-line tip a glyph short and cuts its last character; a tip that wraps is shown whole.
TEST_F(MainWindowTest, LongTooltipsWrapAndTheNameColumnIsMonospacedWhateverFaceIsInstalled) {
    const HWND tip = tooltipOf(window.hwnd());
    ASSERT_NE(tip, nullptr);

    // A tooltip with no width limit answers -1 here and never wraps; the first comparison below
    // would then fail.
    const int maxWidth = static_cast<int>(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0));
    HDC dc = GetDC(window.hwnd());
    auto widthIn = [dc](HFONT font, const std::string& text) {
        // A window that was given no font of its own answers null to WM_GETFONT, and a null font
        // cannot be selected into a DC.
        HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        return static_cast<int>(size.cx);
    };
    const auto tipFont = reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0));
    const std::string longest = window.tooltipText(window.Data_txt(14));
    // The limit lies between a word and the whole text: narrower and a word would be cut, wider
    // and the tip would stay on one line.
    EXPECT_GT(maxWidth, widthIn(tipFont, "visualize.")) << "a word must fit on a line";
    EXPECT_LT(maxWidth, widthIn(tipFont, longest)) << "the longest tip must wrap";

    // Every name label uses one font, and in it a narrow and a wide character take the same room.
    HWND name = nullptr;
    for (HWND c = GetWindow(window.DATA_frame(0), GW_CHILD); c && !name; c = GetWindow(c, GW_HWNDNEXT))
        if (classOf(c) == "Static") name = c;
    ASSERT_NE(name, nullptr);
    const auto nameFont = reinterpret_cast<HFONT>(SendMessageW(name, WM_GETFONT, 0, 0));
    ASSERT_NE(nameFont, nullptr);
    // Eight of the narrowest letters are as wide as eight of the widest only in a monospaced font,
    // whichever face the system chose.
    EXPECT_EQ(widthIn(nameFont, "iiiiiiii"), widthIn(nameFont, "MMMMMMMM"));
    ReleaseDC(window.hwnd(), dc);
}

// The tip comes up when the mouse rests on a control, through the program's own message loop.
TEST_F(MainWindowTest, ATipComesUpWhenTheMouseRestsOnTheGameLamp) {
    const HWND tip = tooltipOf(window.hwnd());
    ASSERT_NE(tip, nullptr);
    // Must be hidden at the start, otherwise the wait below would end at once and prove nothing.
    ASSERT_FALSE(IsWindowVisible(tip));

    RECT lamp;
    GetWindowRect(window.control(Role::GameLamp), &lamp);
    // Two positions one pixel apart, then a move of zero distance as real input: the pointer may
    // already rest on the lamp, and setting the same position again need not produce a mouse
    // message.
    SetCursorPos((lamp.left + lamp.right) / 2 - 1, (lamp.top + lamp.bottom) / 2);
    SetCursorPos((lamp.left + lamp.right) / 2, (lamp.top + lamp.bottom) / 2);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &move, sizeof move);
    // Waits up to about three seconds, since a tip appears only after the pointer has rested for
    // the system's delay.
    for (int round = 0; round < 300 && !IsWindowVisible(tip); ++round) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The window's own hook sees each message first, as pump() does not arrange; a tip
            // that depends on it would stay away with pump().
            if (window.preTranslate(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(textOf(tip), "LFS - Turns green if LFS is found");
    // The corner of the screen lies outside the window, so the pointer does not go on resting on a
    // control.
    SetCursorPos(0, 0);
}

TEST_F(MainWindowTest, ClickingTheDisabledSixthButtonDoesNothingWhileTheFirstShowsItsPage) {
    clickWithMouse(window.FRAME_cmd(5));
    // The condition never holds, so this waits the full second; checking right after the click
    // would pass even if the button reacted late.
    pumpUntil([] { return false; });
    for (int k = 0; k < kPageCount; ++k) {
        EXPECT_FALSE(shown(window.DATA_frame(k))) << "page " << k;
        EXPECT_EQ(window.pageButtonColour(k), kPanelColour) << "button " << k;
    }

    // The same click on an enabled button does reach it.
    clickWithMouse(window.FRAME_cmd(0));
    // The positive case is needed too: it shows that mouse input reaches the window, without which
    // the silence of the sixth button would mean nothing.
    pumpUntil([&] { return shown(window.DATA_frame(0)); });
    EXPECT_TRUE(shown(window.DATA_frame(0)));
    EXPECT_EQ(window.pageButtonColour(0), kSelectedPageColour);
}

TEST_F(MainWindowTest, PageButtonShowsItsPageAloneAndMarksItselfFramesHideKeepsTheMark) {
    SendMessageW(window.FRAME_cmd(2), BM_CLICK, 0, 0);
    pump();
    for (int k = 0; k < kPageCount; ++k) {
        EXPECT_EQ(shown(window.DATA_frame(k)), k == 2) << "page " << k;
        EXPECT_EQ(window.pageButtonColour(k), k == 2 ? kSelectedPageColour : kPanelColour) << "button " << k;
    }
    // Hides the pages only. The button keeps its colour, so the choice is remembered, and the
    // status panel, which lies beneath the pages, comes into view without being shown anew.
    window.pages().FramesHIDE();
    for (int k = 0; k < kPageCount; ++k) EXPECT_FALSE(shown(window.DATA_frame(k))) << "page " << k;
    EXPECT_EQ(window.pageButtonColour(2), kSelectedPageColour);
    EXPECT_TRUE(shown(window.control(Role::StartPanel)));
}

TEST_F(MainWindowTest, EveryEditOfAFieldControlEnablesApplyAndNothingElseDoes) {
    auto innerEdit = [](HWND list) {
        // The text part of a list is a window of its own, and keys must go there. cbSize has to be
        // filled in before the call or Windows refuses the structure.
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(list, &info);
        return info.hwndItem;
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool enablesApply;
    };
    // What counts is a change of a field's value, whether by the user or by the program. For a
    // list that is a change of the selection: Down in Drivetrain picks an item, while a "q" typed
    // into a list's box picks none. The car code and the preset comment are no fields of the car.
    const Case cases[] = {
        {"typing in Displacement", [&] { SendMessageW(window.Data_txt(2), WM_CHAR, '5', 0); }, true},
        {"typing in a rear tyre box", [&] { SendMessageW(window.Data_WHL(3), WM_CHAR, '1', 0); }, true},
        {"typing in a front tyre box", [&] { SendMessageW(window.Data_WHL(2), WM_CHAR, '1', 0); }, true},
        {"choosing in Drivetrain with the keyboard",
         [&] { SendMessageW(innerEdit(window.Data_cmb(4)), WM_KEYDOWN, VK_DOWN, 0); }, true},
        {"the program choosing in Cylinders", [&] { window.pages().setListPosition(1, 3); }, true},
        {"the program writing Revtime", [&] { window.pages().setFieldText(9, "1.5"); }, true},
        {"the program writing a hidden rim width", [&] { window.pages().setFieldText(20, "0.15"); }, true},
        {"the program writing a tyre box", [&] { window.pages().setTyreText(0, "185"); }, true},
        {"typing in the car code box", [&] { SendMessageW(window.control(Role::CarCode), WM_CHAR, 'X', 0); }, false},
        {"typing in the preset comment", [&] { SendMessageW(window.control(Role::Comment), WM_CHAR, 'c', 0); }, false},
        {"typing a text into a list's box", [&] { SendMessageW(innerEdit(window.Data_cmb(0)), WM_CHAR, 'q', 0); }, false},
    };
    for (const Case& c : cases) {
        // Switched off before each case, so that an earlier edit cannot leave Apply enabled for a
        // case that should not enable it.
        window.pages().setApplyEnabled(false);
        c.edit();
        pump();
        EXPECT_EQ(applyEnabled(), c.enablesApply) << c.what;
    }
    EXPECT_EQ(window.pages().listPosition(1), 3);
    // The Down key moved the list from no selection to its first item, so the key press really was
    // a choice.
    EXPECT_EQ(window.pages().listPosition(4), 0);
}

TEST_F(MainWindowTest, AListTakesATypedTextThatIsExactlyAnItemAsThatItem) {
    struct Case {
        const char* typed;
        int position;
    };
    // The match is exact and heeds case: "AWD" is the third item and gives 2, whereas "awd" and
    // the mere beginning "AW" give -1.
    const Case cases[] = {{"AWD", 2}, {"awd", -1}, {"AW", -1}, {"", -1}};
    for (const Case& c : cases) {
        // The selection is cleared first, so the position reported afterwards can come only from
        // the text.
        window.pages().setListPosition(4, -1);
        SetWindowTextA(window.Data_cmb(4), c.typed);
        EXPECT_EQ(window.pages().listPosition(4), c.position) << '"' << c.typed << '"';
    }
}

TEST_F(MainWindowTest, TabMovesThroughTheFieldsOfThePageInViewOnly) {
    SendMessageW(window.FRAME_cmd(1), BM_CLICK, 0, 0);
    pump();
    window.pages().showPage(0);  // as a load does: the Engine page visible beneath the Chassis page
    ASSERT_TRUE(shown(window.DATA_frame(0)));
    ASSERT_TRUE(shown(window.DATA_frame(1)));
    // Both pages are visible but the Engine page lies beneath; Tab would reach its fields if being
    // visible were the only condition.
    EXPECT_EQ(GetWindow(window.DATA_frame(1), GW_HWNDNEXT), window.DATA_frame(0));

    SetFocus(window.Data_txt(11));
    pressTab();
    EXPECT_EQ(focusedControl(), window.Data_cmb(4));

    // The six inputs of the Chassis page. Fields the walk starts behind, such as Data_cmb(3), are
    // reached only if Tab goes round and comes back to the top.
    const std::set<HWND> chassisFields = {window.Data_cmb(3), window.Data_txt(11), window.Data_cmb(4),
                                          window.Data_txt(13), window.Data_txt(14), window.Data_txt(15)};
    std::set<HWND> visited;
    for (int i = 0; i < 40; ++i) {
        pressTab();
        HWND f = focusedControl();
        // Checked at each step, because a focus that got lost would make the following steps
        // meaningless.
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(IsChild(window.DATA_frame(0), f)) << "Tab reached the covered Engine page";
        if (IsChild(window.DATA_frame(1), f)) visited.insert(f);
    }
    EXPECT_EQ(visited, chassisFields);
}

// The red mark in a snapshot: where its pixels lie.
struct Mark {
    int pixels = 0;
    double x = 0, y = 0;        // their centre
    // Stays 0 when no pixel matched, which looks like a perfect fit; check the pixel count first.
    double farthest = 0;        // from the expected point
};
Mark findMark(const PictureSnapshot& shot, COLORREF colour, double expectX, double expectY) {
    Mark m;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) == colour) {
                ++m.pixels;
                m.x += x;
                m.y += y;
                m.farthest = std::max(m.farthest, std::hypot(x - expectX, y - expectY));
            }
    // The sums become an average only when something was found; an empty search would otherwise
    // divide by zero.
    if (m.pixels) {
        m.x /= m.pixels;
        m.y /= m.pixels;
    }
    return m;
}

TEST_F(MainWindowTest, EngineGraphMarksThePositionInTheAreasCoordinates) {
    const PictureSnapshot empty = window.graphSnapshot();
    ASSERT_GT(empty.width, 0);
    const double w = empty.width;
    const double h = empty.height;
    // The area spans 4 units across from x = -2 and 3 units down from y = 2.5, with y growing
    // upwards. So x = -1 falls at a quarter of the width and y = 1.5 at a third of the height.
    auto atX = [&](double x) { return (x + 2.0) / 4.0 * w; };
    auto atY = [&](double y) { return (2.5 - y) / 3.0 * h; };

    struct Case {
        const char* x;
        const char* y;
        bool seen;
        double px, py;
    };
    // Besides positions inside the area there are texts that must give no mark: 2.5 lies beyond
    // the right edge at 2, "abc", "" and "-" are no numbers, and 1e39 and 1e300 are too large for
    // a float, whose limit is about 3.4e38.
    const Case cases[] = {
        {"1.0684519", "0.1071428955", true, atX(1.0684519), atY(0.1071428955)},
        {"-1", "0.1071428955", true, w / 4, atY(0.1071428955)},
        {"0", "1.5", true, w / 2, atY(1.5)},
        {"2.5", "0", false, 0, 0},
        {"abc", "0.5", false, 0, 0},
        {"0", "", false, 0, 0},
        {"-", "0", false, 0, 0},
        {"1e39", "0", false, 0, 0},
        {"1e300", "1e300", false, 0, 0},
    };
    for (const Case& c : cases) {
        window.pages().setFieldText(14, c.x);
        window.pages().setFieldText(15, c.y);
        // Taken after both boxes are set, since each setFieldText can redraw the graph and the
        // state in between mixes the new x with the old y.
        const Mark mark = findMark(window.graphSnapshot(), kGraphMarkColour, c.px, c.py);
        if (!c.seen) {
            EXPECT_EQ(mark.pixels, 0) << c.x << ", " << c.y;
            continue;
        }
        EXPECT_GT(mark.pixels, 4) << c.x << ", " << c.y;
        EXPECT_NEAR(mark.x, c.px, 1.0) << c.x << ", " << c.y;
        EXPECT_NEAR(mark.y, c.py, 1.0) << c.x << ", " << c.y;
        // Together with the centre this says the mark is one small spot: a second spot elsewhere
        // would push this distance up even if the average still came out right.
        EXPECT_LT(mark.farthest, 4.0) << c.x << ", " << c.y;
    }
}

TEST_F(MainWindowTest, StartUpCircleGoesAtTheFirstRedrawAndTypingMovesTheMark) {
    const PictureSnapshot start = window.graphSnapshot();
    // Radius 1 about the origin: its leftmost point is a quarter of the width from the left edge.
    const double w = start.width;
    // The origin's height in the picture: y = 0 lies 2.5 of 3 units below the top edge.
    const double centreY = 2.5 / 3.0 * start.height;
    const Mark circle = findMark(start, kStartCircleColour, w / 4, centreY);
    ASSERT_GT(circle.pixels, 20);
    bool leftmostSeen = false;
    // Looks at the point and its eight neighbours, because rounding when the circle is drawn may
    // move its edge by a pixel.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            leftmostSeen |= start.at(static_cast<int>(w / 4) + dx, static_cast<int>(centreY) + dy) == kStartCircleColour;
    EXPECT_TRUE(leftmostSeen);

    // The box is emptied first, so that the typed characters alone make up its text: "-" now and
    // "-1" after the next key.
    SetWindowTextA(window.Data_txt(14), "");
    SendMessageW(window.Data_txt(14), WM_CHAR, '-', 0);
    pump();
    // The circle belongs to the start only; the first redraw that an edit causes wipes it, even
    // though the new text is no number.
    EXPECT_EQ(findMark(window.graphSnapshot(), kStartCircleColour, 0, 0).pixels, 0);
    EXPECT_EQ(findMark(window.graphSnapshot(), kGraphMarkColour, 0, 0).pixels, 0) << "a lone minus is no position";

    SendMessageW(window.Data_txt(14), WM_CHAR, '1', 0);
    pump();
    EXPECT_EQ(window.pages().fieldText(14), "-1");
    const double y0 = 2.5 / 3.0 * start.height;  // the U/D box still shows "0"
    const Mark mark = findMark(window.graphSnapshot(), kGraphMarkColour, w / 4, y0);
    EXPECT_GT(mark.pixels, 4);
    EXPECT_NEAR(mark.x, w / 4, 1.0);
}

TEST_F(MainWindowTest, TheMarkLiesOnTopOfTheCarPicture) {
    // A text that is no number keeps the mark away, so the two snapshots differ only by the
    // picture.
    window.pages().setFieldText(14, "abc");
    const PictureSnapshot plain = window.graphSnapshot();
    window.pages().setCarPicture(kPictureXFG);
    const PictureSnapshot picture = window.graphSnapshot();
    ASSERT_NE(picture.pixels, plain.pixels) << "bitmap 101 was not drawn";

    window.pages().setFieldText(14, "1.0684519");
    window.pages().setFieldText(15, "0.1071428955");
    const PictureSnapshot marked = window.graphSnapshot();
    // The same mapping from position to pixels as in the graph test: x = 1.0684519 gives 3.0684519
    // / 4, about 0.77 of the width.
    const double px = (1.0684519 + 2.0) / 4.0 * marked.width;
    const double py = (2.5 - 0.1071428955) / 3.0 * marked.height;
    int changed = 0;
    for (int y = 0; y < marked.height; ++y)
        for (int x = 0; x < marked.width; ++x)
            if (marked.at(x, y) != picture.at(x, y)) {
                ++changed;
                EXPECT_LT(std::hypot(x - px, y - py), 4.0) << "changed far from the mark at " << x << ", " << y;
                EXPECT_EQ(marked.at(x, y), kGraphMarkColour);
            }
    // Without a minimum the loop would also pass when no mark was drawn at all.
    EXPECT_GT(changed, 4);
}

class CommaLocaleWindowTest : public MainWindowTest {
protected:
    CommaLocaleWindowTest() : MainWindowTest(',') {}
};

TEST_F(CommaLocaleWindowTest, PositionsAreReadWithTheUsersDecimalSeparator) {
    // With a comma as separator "1,0" is 1 and "0,5" is 0.5, hence (1 + 2) / 4 of the width and
    // (2.5 - 0.5) / 3 of the height.
    window.pages().setFieldText(14, "1,0");
    window.pages().setFieldText(15, "0,5");
    const PictureSnapshot shot = window.graphSnapshot();
    const double px = 3.0 / 4.0 * shot.width;
    const double py = 2.0 / 3.0 * shot.height;
    const Mark mark = findMark(shot, kGraphMarkColour, px, py);
    EXPECT_GT(mark.pixels, 4);
    EXPECT_NEAR(mark.x, px, 1.0);
    EXPECT_NEAR(mark.y, py, 1.0);
}

TEST_F(MainWindowTest, PollDrivesTheStripAndLoadsARecognisedCar) {
    // The first poll finds no game; it changes only the status text, and the lamp stays off.
    window.poll();
    EXPECT_EQ(textOf(window.control(Role::StatusLabel)), "Searching for LFS...");
    EXPECT_EQ(window.gameLampColour(), kLampOffColour);

    game.windowPresent = true;
    game.loadCar("XFG");
    game.putBytes(facts::fieldAddress(facts::kXFG, 1), {4});   // Cylinders
    game.putBytes(facts::fieldAddress(facts::kXFG, 3), {12});  // Turbo off
    game.putFloat(facts::fieldAddress(facts::kXFG, 2), 1298.392f);
    // One poll does it all: it finds the game, recognises the car, loads its values and brings a
    // page into view.
    window.poll();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window.gameLampColour(), kLampOnColour);
    EXPECT_EQ(window.carLampColour(), kLampOnColour);
    EXPECT_EQ(textOf(window.control(Role::CarCode)), "XFG");
    EXPECT_EQ(textOf(window.control(Role::CarName)), "XF GTi");
    EXPECT_TRUE(shown(window.DATA_frame(0)));
    EXPECT_EQ(window.pages().fieldText(2), "1298.392");
    // The stored number of cylinders is 4 and the list starts at "1", so the position is one less.
    EXPECT_EQ(window.pages().listPosition(1), 3);
    // The stored 12 is the list's position 0: the position is the stored byte less 12, so 13 would
    // show "On".
    EXPECT_EQ(textOf(window.Data_cmb(2)), "Off");
    // For this car a single tyre group serves, captioned "Tire", and the front group is hidden.
    EXPECT_EQ(textOf(window.control(Role::RearGroup)), "Tire");
    EXPECT_FALSE(shown(window.control(Role::FrontGroup)));
    // Filling the controls is an edit like any other and enables Apply, so the load has to switch
    // it off again once it is done.
    EXPECT_FALSE(applyEnabled());

    game.windowPresent = false;
    window.poll();
    // When the game disappears its values must not stay on view: the page goes, and so do the code
    // and the car lamp.
    EXPECT_FALSE(shown(window.DATA_frame(0)));
    EXPECT_EQ(textOf(window.control(Role::CarCode)), "");
    EXPECT_EQ(window.carLampColour(), kLampOffColour);
}

TEST_F(MainWindowTest, ATickArrivingWhileAMessageBoxIsOpenIsDropped) {
    // Every field of this XFG reads 0; its Turbo list position (-12) fails the load with a message.
    game.windowPresent = true;
    game.loadCar("XFG");
    // Three outcomes can be told apart: -1 means that no dialog opened at all, 0 that the tick
    // came and was dropped, and more that it polled.
    int lookupsDuringMessage = -1;
    dialogs.whileOpen = [&] {
        const int before = game.lookups;
        // Sent, not posted, so the tick is handled in full before the next line; the difference in
        // lookups belongs to it alone.
        SendMessageW(window.hwnd(), WM_TIMER, kPollTimerId, 0);
        lookupsDuringMessage = game.lookups - before;
    };

    struct Case {
        const char* what;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"a poll", [&] { SendMessageW(window.hwnd(), WM_TIMER, kPollTimerId, 0); }},
        {"a page button", [&] { SendMessageW(window.FRAME_cmd(1), BM_CLICK, 0, 0); }},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        lookupsDuringMessage = -1;
        c.start();
        pump();
        // Exactly one message: a tick that started a second load inside the first would add
        // another.
        ASSERT_EQ(dialogs.texts(), std::vector<std::string>{"Error: DataIN.Format"}) << c.what;
        EXPECT_EQ(lookupsDuringMessage, 0) << c.what;
    }

    // The user's commands, each while its file dialog or its message is open: a preset save, load or
    // comparison asks for a file; Apply, the restores and the comparison with the factory values are told
    // that the game they would write or read is gone (the process the editor knows no longer owns the
    // game's window).
    struct Command {
        const char* what;
        Role button;
        int page;  // that shows the button
    };
    const Command commands[] = {
        {"Save", Role::SavePreset, 3},
        {"Load", Role::LoadPreset, 3},
        {"Compare...", Role::ComparePreset, 3},
        {"Compare with factory", Role::CompareFactory, 4},
        {"Copy setup while edits wait", Role::CopySetup, 3},
        {"Default Selected Car", Role::DefaultCar, 4},
        {"Default All Cars", Role::DefaultAll, 4},
        {"Apply", Role::Apply, 0},
    };
    for (const Command& c : commands) {
        window.pages().showPage(c.page);
        // A disabled button ignores clicks, so Apply has to be enabled by hand; it also makes
        // edits wait, which Copy setup needs before it opens anything.
        window.pages().setApplyEnabled(true);
        // A process id that does not match the one owning the game's window makes the link treat
        // its game as gone. It is set again for each command, since a command may change the link.
        state.link.LFSpid = game.pid + 1;
        lookupsDuringMessage = -1;
        SendMessageW(window.control(c.button), BM_CLICK, 0, 0);
        pump();
        EXPECT_EQ(lookupsDuringMessage, 0) << c.what << ": a tick polled meanwhile (or nothing was open)";
    }

    // Outside of them a tick polls.
    dialogs.whileOpen = nullptr;
    // The counterpart of the checks above: with no dialog open the same message must lead to
    // lookups, or the zeros would prove nothing.
    const int before = game.lookups;
    SendMessageW(window.hwnd(), WM_TIMER, kPollTimerId, 0);
    EXPECT_GT(game.lookups, before);
}

// --- What the window paints, read back from its own pixels.

// A control's client area as a real WM_PAINT leaves it, read from the control's DC.
std::string rgb(COLORREF c) {
    // Written out by channel so that a failed comparison can be read, which a single packed number
    // would not allow.
    return "(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c)) + ")";
}

TEST_F(MainWindowTest, LampsAreFilledInTheColourOfWhatThePollFound) {
    struct Case {
        const char* what;
        bool gamePresent;
        const char* car;
        COLORREF gameLamp, carLamp;
    };
    // The cases run in order on one window, so the lamps must also go back to red. In the last one
    // a car code is still in memory, but without the game's window neither lamp may be lit.
    const Case cases[] = {
        {"no game", false, "", RGB(192, 0, 0), RGB(192, 0, 0)},
        {"a game without a car", true, "", RGB(0, 255, 0), RGB(192, 0, 0)},
        {"a catalogued car", true, "RB4", RGB(0, 255, 0), RGB(0, 255, 0)},
        {"the game gone again", false, "RB4", RGB(192, 0, 0), RGB(192, 0, 0)},
    };
    EXPECT_EQ(rgb(painted(window.control(Role::GameLamp)).mostly()), rgb(RGB(192, 0, 0))) << "at start";
    EXPECT_EQ(rgb(painted(window.control(Role::CarLamp)).mostly()), rgb(RGB(192, 0, 0))) << "at start";
    for (const Case& c : cases) {
        game.windowPresent = c.gamePresent;
        game.loadCar(c.car);
        window.poll();
        pump();
        const Painted gameLamp = painted(window.control(Role::GameLamp));
        const Painted carLamp = painted(window.control(Role::CarLamp));
        // Guards the colour checks: a lamp that has no area to paint would otherwise be judged by
        // next to nothing.
        ASSERT_GT(gameLamp.pixels.size(), 20u);
        EXPECT_EQ(rgb(gameLamp.mostly()), rgb(c.gameLamp)) << c.what;
        EXPECT_EQ(rgb(carLamp.mostly()), rgb(c.carLamp)) << c.what;
    }
}

TEST_F(MainWindowTest, OnlyTheButtonOfTheChosenPageIsPaintedSelected) {
    // Two choices one after the other, so that the second round also shows the first button losing
    // its selected colour.
    for (int chosen : {2, 0}) {
        SendMessageW(window.FRAME_cmd(chosen), BM_CLICK, 0, 0);
        pump();
        for (int k = 0; k < kPageCount; ++k) {
            const COLORREF expected = k == chosen ? RGB(120, 200, 72) : RGB(175, 186, 203);
            EXPECT_EQ(rgb(painted(window.FRAME_cmd(k)).mostly()), rgb(expected)) << "button " << k << " after " << chosen;
        }
    }
}

TEST_F(MainWindowTest, TheGraphPaintsTheStartCircleThenTheEngineMarkWhereThePositionPutsIt) {
    HWND picture = window.control(Role::Picture);
    SendMessageW(window.FRAME_cmd(1), BM_CLICK, 0, 0);  // the Chassis page, where the graph is
    pump();

    // Nothing loaded the page yet: the radius-1 circle of start-up, magenta, about the origin.
    window.pages().setCarPicture(0);
    const Painted start = painted(picture);
    // Asserted because the expected marker positions below are fixed pixels that hold for this
    // size only.
    ASSERT_EQ(start.width, 172);
    ASSERT_EQ(start.height, 65);

    // For "1", "0.5" the centre is (1 + 2) * 43 = 129 across and (2.5 - 0.5) * 65 / 3 = 43.33
    // down.
    struct Case {
        const char* x;
        const char* y;
        double px, py;  // where the marker's centre must be, in pixels
    };
    // 43 pixels per metre across from x = -2; 65 / 3 pixels per metre down from y = 2.5.
    const Case cases[] = {
        {"1", "0.5", 129.0, 43.33},
        {"-1.0684519", "1.5", 40.06, 21.67},
        {"0", "0", 86.0, 54.17},
    };
    for (const Case& c : cases) {
        window.pages().setFieldText(14, c.x);
        window.pages().setFieldText(15, c.y);
        const Painted shot = painted(picture);
        EXPECT_EQ(shot.count(RGB(255, 0, 255)), 0) << "the start circle is still there";
        double sx = 0, sy = 0;
        int red = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.at(x, y) == RGB(255, 0, 0)) {
                    // A pixel covers the stretch from x to x + 1, so its centre lies half a pixel
                    // further; without the half the average would sit too far left and up.
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++red;
                    EXPECT_LT(std::hypot(x + 0.5 - c.px, y + 0.5 - c.py), 4.0) << "red far from the marker";
                }
        // Has to be an ASSERT: with no red pixel the divisions below would be by zero.
        ASSERT_GE(red, 4) << c.x << ", " << c.y;
        EXPECT_NEAR(sx / red, c.px, 1.5) << c.x << ", " << c.y;
        EXPECT_NEAR(sy / red, c.py, 1.5) << c.x << ", " << c.y;
    }
}

// --- The layout as rules over every control.

// The controls that are never shown (the rim widths) and those that lie one above the other by design
// (the status panel and the pages; the background panel under everything) take no part in the overlap
// rule. The window's rows are laid out to share an edge: the lists are 345 twips high at a pitch of 330,
// the page buttons 930 wide at a pitch of 920 and 315 high at 300, so neighbours may share up to 15 twips
// (one pixel at 96 dpi). The lamps reach 20 twips into the code box, as the window has always had them.
bool stacked(Role role) { return role == Role::Page || role == Role::StartPanel || role == Role::Background; }
bool neverShown(const ControlSpec& row) { return row.role == Role::Field && (row.index == 20 || row.index == 24); }
bool overlapAllowed(Role a, Role b) {
    // Knows one order of the two roles, so it is asked twice; the caller can then pass a pair
    // either way round.
    auto lampAndCode = [](Role x, Role y) { return (x == Role::GameLamp || x == Role::CarLamp) && y == Role::CarCode; };
    return lampAndCode(a, b) || lampAndCode(b, a);
}

TEST_F(MainWindowTest, EveryControlLiesInsideItsContainer) {
    // Driven by the layout table, so a control added there is covered without a change here.
    for (const ControlSpec& row : mainWindowLayout()) {
        HWND h = window.control(row.role, row.index);
        ASSERT_NE(h, nullptr);
        RECT client;
        GetClientRect(GetParent(h), &client);
        const Box b = placeOf(h);
        // Touching the container's edge is allowed; only a part beyond it, which would be cut off,
        // fails.
        EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.left + b.width <= client.right && b.top + b.height <= client.bottom)
            << "role " << static_cast<int>(row.role) << " index " << row.index << " at " << b << " in a container of "
            << client.right << " x " << client.bottom;
    }
}

TEST_F(MainWindowTest, NoTwoControlsShownTogetherOverlap) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // Rounded up to whole pixels: 1 at 96 dpi, and 2 at 120 dpi, where 15 twips are 1.25 pixels.
    const LONG shared = (15 * dpi + 1439) / 1440;  // the 15 twips neighbours may share, in whole pixels
    const auto layout = mainWindowLayout();
    int pairs = 0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        for (std::size_t j = i + 1; j < layout.size(); ++j) {
            const ControlSpec& a = layout[i];
            const ControlSpec& b = layout[j];
            HWND ha = window.control(a.role, a.index);
            HWND hb = window.control(b.role, b.index);
            // Only controls with the same parent can be compared directly; those in different
            // containers are kept apart by their containers and by the rule that each control lies
            // inside its own.
            if (GetParent(ha) != GetParent(hb) || neverShown(a) || neverShown(b)) continue;
            // Two stacked panels are skipped as a pair, but a panel is still compared with an
            // ordinary control beside it, such as Apply.
            if ((stacked(a.role) && stacked(b.role)) || a.role == Role::Background || b.role == Role::Background) continue;
            if (overlapAllowed(a.role, b.role)) continue;
            ++pairs;
            RECT ra, rb, both;
            GetWindowRect(ha, &ra);
            GetWindowRect(hb, &rb);
            // Counts as an overlap only when the common part is larger than the allowance in both
            // directions; a long shared edge one pixel deep passes.
            const bool overlap = IntersectRect(&both, &ra, &rb) && both.right - both.left > shared &&
                                 both.bottom - both.top > shared;
            EXPECT_FALSE(overlap)
                << "role " << static_cast<int>(a.role) << " index " << a.index << " at " << placeOf(ha) << " and role "
                << static_cast<int>(b.role) << " index " << b.index << " at " << placeOf(hb);
        }
    }
    EXPECT_GT(pairs, 100);  // the rule did look at the pages' contents
}

TEST_F(MainWindowTest, EachNameStandsLevelWithItsInputAndEndsBeforeIt) {
    int names = 0;
    for (const ControlSpec& row : mainWindowLayout()) {
        if (row.role != Role::NameLabel) continue;
        ++names;
        HWND name = window.control(Role::NameLabel, row.index);
        // Taken as a text box first and replaced when one of the lists names this field, because a
        // field has either a box or a list as its input.
        HWND input = window.Data_txt(row.index);
        for (int k = 0; k < kListCount; ++k)
            if (kLists[static_cast<std::size_t>(k)].field == row.index) input = window.Data_cmb(k);
        ASSERT_NE(input, nullptr) << "field " << row.index;
        EXPECT_EQ(GetParent(name), GetParent(input)) << "field " << row.index;
        const Box n = placeOf(name);
        const Box in = placeOf(input);
        EXPECT_LE(n.left + n.width, in.left) << textOf(name);
        // SpokeNum, alone on its page, stands where the Wheels page puts it: lower than its list's top.
        if (row.index == 16) {
            EXPECT_GT(n.top, in.top);
            EXPECT_LT(n.top, in.top + in.height);
            continue;
        }
        // The middles are compared and not the tops, since a name and its input differ in height;
        // one pixel is left for rounding.
        EXPECT_NEAR(n.top + n.height / 2.0, in.top + in.height / 2.0, 1.0) << textOf(name);
    }
    EXPECT_EQ(names, 17);  // fields 0 to 16
}

// --- The keyboard.

TEST_F(MainWindowTest, EnterOnAFocusedButtonPressesIt) {
    const auto pressEnter = [&] {
        MSG msg{GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        // The dialog code turns Enter into a press of the focused button; only a message it does
        // not take goes the normal way.
        if (!IsDialogMessageW(window.hwnd(), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        pump();
    };
    // The last one is page 0, the page on view when Apply is pressed below.
    for (int k : {1, 3, 0}) {
        SetFocus(window.FRAME_cmd(k));
        pressEnter();
        for (int i = 0; i < kPageCount; ++i) EXPECT_EQ(shown(window.DATA_frame(i)), i == k) << "Enter on button " << k;
    }

    // Apply, focused and enabled: it runs (its car-type writes reach the game) and, disabled at its end,
    // hands the focus on to a control that can take it.
    game.windowPresent = true;
    // Both the process id and its start must match the running game, or Apply would find its game
    // gone and write nothing.
    state.link.LFSpid = game.pid;
    state.link.LFSstart = game.started;
    window.pages().setApplyEnabled(true);
    HWND apply = window.control(Role::Apply);
    SetFocus(apply);
    ASSERT_EQ(GetFocus(), apply);
    pressEnter();
    EXPECT_EQ(game.writes.size(), 9u) << "Apply did not run";
    EXPECT_FALSE(applyEnabled());
    HWND focus = GetFocus();
    // Disabling a control does not move the focus by itself. Left on the disabled button, it would
    // make the keyboard dead until the user clicked somewhere.
    EXPECT_NE(focus, apply);
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(IsChild(window.hwnd(), focus));
    EXPECT_TRUE(IsWindowEnabled(focus));
}

TEST_F(MainWindowTest, TheFocusComesBackWhereItWasWhenTheWindowIsActivatedAgain) {
    SendMessageW(window.FRAME_cmd(0), BM_CLICK, 0, 0);
    pump();
    SetFocus(window.Data_txt(5));
    ASSERT_EQ(GetFocus(), window.Data_txt(5));

    // Made on the same thread, because SetActiveWindow can only switch between windows of the
    // calling thread.
    HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 400, 400, 100, 50, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetActiveWindow(other);
    pump();
    // Makes sure the window really lost its active state, otherwise the focus would trivially
    // still be where it was.
    ASSERT_NE(GetActiveWindow(), window.hwnd());
    SetActiveWindow(window.hwnd());
    pump();
    // By default an activated window takes the focus itself, so the window has to remember the
    // control and give the focus back to it.
    EXPECT_EQ(GetFocus(), window.Data_txt(5));
    DestroyWindow(other);
}

// A theme, a larger caption font or an accessibility setting makes the frame taller; the window grows by
// as much and its client area, which the controls need, keeps its size.
TEST_F(MainWindowTest, ATallerCaptionGrowsTheFrameAndLeavesTheClientAreaAsItWas) {
    RECT client, outer;
    GetClientRect(window.hwnd(), &client);
    GetWindowRect(window.hwnd(), &outer);

    NONCLIENTMETRICSW original{};
    original.cbSize = sizeof original;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof original, &original, 0));
    NONCLIENTMETRICSW taller = original;
    taller.iCaptionHeight += 20;
    // The font grows along with the caption. A negative height is the letters' own height, so
    // going further below zero makes them larger: -12 becomes -20. Zero or a positive value is
    // replaced by -20.
    taller.lfCaptionFont.lfHeight = taller.lfCaptionFont.lfHeight < 0 ? taller.lfCaptionFont.lfHeight - 8 : -20;
    // Changes the setting for the whole desktop, not just this process, though nothing is saved to
    // the user's profile.
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof taller, &taller, 0));
    struct Restore {
        NONCLIENTMETRICSW metrics;
        // A destructor, so the old metrics come back even when an ASSERT below leaves the test
        // early.
        ~Restore() { SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0); }
    } restore{original};

    CommandGate otherGate(dialogs);
    EditorState otherState(game, otherGate, NumberFormat{'.'});
    // A second window, created after the change, so that its frame is worked out with the taller
    // caption; the fixture's window stays the measure to compare with.
    MainWindow other(otherState, files, L"Presets", otherGate);
    ASSERT_TRUE(other.create(GetModuleHandleW(nullptr), /*startTimer=*/false, /*quitOnClose=*/false));
    pump();
    RECT otherClient, otherOuter;
    GetClientRect(other.hwnd(), &otherClient);
    GetWindowRect(other.hwnd(), &otherOuter);
    EXPECT_EQ(otherClient.right, client.right);
    EXPECT_EQ(otherClient.bottom, client.bottom);
    // At least the 20 pixels that were added; the larger font may make the caption grow further.
    EXPECT_GE((otherOuter.bottom - otherOuter.top) - (outer.bottom - outer.top), 20);
    EXPECT_EQ(otherOuter.left, outer.left);
    EXPECT_EQ(otherOuter.top, outer.top);
    for (const ControlSpec& row : mainWindowLayout()) {
        // Looks only at controls that stand directly on the form, because their places are in the
        // client area measured above; the others are relative to their own containers.
        if (row.host.role != Role::Form) continue;
        const Box b = placeOf(other.control(row.role, row.index));
        EXPECT_LE(b.top + b.height, otherClient.bottom) << "role " << static_cast<int>(row.role);
        EXPECT_LE(b.left + b.width, otherClient.right) << "role " << static_cast<int>(row.role);
    }
}

// Whether a freed handle's value still names an object says nothing: GDI hands the same value out again
// at once. What the process holds does: its count of GDI objects.
TEST(GdiHandles, DeleteTheirObjectOnceAndRestoreWhatTheyReplacedInADc) {
    auto gdiObjects = [] { return morvaine::testing::resourcesOfThisProcess().gdiObjects.count; };
    // Counts are compared with this starting value, since the process already holds GDI objects of
    // its own.
    const DWORD atStart = gdiObjects();
    {
        HBRUSH raw = CreateSolidBrush(RGB(1, 2, 3));
        ASSERT_NE(raw, nullptr);
        Brush first(raw);
        // Moving hands the brush over: the source is left empty and will delete nothing, so the
        // brush is deleted once, by the new owner.
        Brush second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
        {
            Pen pen(CreatePen(PS_SOLID, 1, RGB(4, 5, 6)));
            Font font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial"));
            ASSERT_TRUE(pen && font);
            // The brush, the pen and the font; the move above added none.
            EXPECT_EQ(gdiObjects(), atStart + 3);
        }
        EXPECT_EQ(gdiObjects(), atStart + 1);

        MemoryDc dc(CreateCompatibleDC(nullptr));
        ASSERT_TRUE(dc);
        // A new DC holds the stock objects, whose handles never change.
        HGDIOBJ before = GetCurrentObject(dc.get(), OBJ_BRUSH);
        ASSERT_EQ(before, GetStockObject(WHITE_BRUSH));
        {
            // Puts the former brush back at the end of this block. That must come before the brush
            // is deleted, as GDI does not free a brush that is still selected into a DC.
            SelectedObject selected(dc.get(), second.get());
            EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BRUSH), raw);
        }
        EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BRUSH), before);
    }
    // Back at the start: the brush and the memory DC are gone too, so nothing was left behind.
    EXPECT_EQ(gdiObjects(), atStart);
}

}  // namespace
}  // namespace morvaine::win
