// The compare and history windows against the stand-in game, with a history in a folder of the test's own
// and a clock that counts seconds: their lists read back from the list views, their buttons pressed, the
// game's memory compared byte for byte, and the dialog keys typed on the keyboard.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/win/compare_window.h"
#include "app/win/history_window.h"
#include "e2e_fixture.h"
#include "list_view_reading.h"
#include "history/history.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using win::Role;
using Rows = std::vector<std::vector<std::string>>;

using testing::kBoost;
using testing::kGeneralPower;
using testing::kPowerCurve;
using testing::kWeight;
using testing::kMaxGears;
using testing::kEnginePosX;
using testing::kRimWidthR;
using testing::kRimWidthF;
using testing::kEnginePage;
using testing::kChassisPage;
using testing::kPresetsPage;
using testing::kDefaultPage;


class E2EHistory : public testing::EndToEndWithHistory {
protected:
    // An XRG that has been applied once already: every field holds what the editor shows of it, so that an
    // Apply changes only what is typed. The factory car holds more digits than the editor shows (General
    // Power, PowerCurve, the engine position) and rim widths that do not follow their tyres (15 mm
    // narrower: 220 mm at the rear, 185 mm at the front).
    void startAppliedXRG() {
        startGame("XRG");
        game->writeFloat(fieldAddress(kCarXRG, kGeneralPower), 0.8543f);
        game->writeFloat(fieldAddress(kCarXRG, kPowerCurve), 0.5625f);
        game->writeFloat(fieldAddress(kCarXRG, kEnginePosX), 1.1714f);
        game->writeFloat(fieldAddress(kCarXRG, kRimWidthR), 0.205f);
        game->writeFloat(fieldAddress(kCarXRG, kRimWidthF), 0.17f);
        tick();
        ASSERT_EQ(carCode(), "XRG");
    }

    const win::CompareWindow& compare() const { return window.compareWindow(); }
    const win::HistoryWindow& historyWindow() const { return window.historyWindow(); }

    void applyOnPage(int page, std::initializer_list<std::pair<int, const char*>> fields) {
        pressPage(page);
        for (const auto& [field, value] : fields) type(window.Data_txt(field), value);
        pressApply();
    }

    // --- What the windows show (list_view_reading.h).

    static std::string wideText(HWND h) { return testing::wideText(h); }
    static std::vector<std::string> columnTitles(HWND list) { return testing::columnTitles(list); }
    static Rows rows(HWND list) { return testing::rows(list); }
    static void selectRow(HWND list, int row) {
        testing::selectRow(list, row);
        pump();
    }

    // --- The keyboard, through the program's own message loop.

    void typeKey(WORD key, const std::function<bool()>& done) {
        keys({{key, true}, {key, false}});
        pumpLoop(done);
    }
};

TEST_F(E2EHistory, TwoAppliesAreListedNewestFirstAndRestoringTheOlderPutsItsBytesBack) {
    startAppliedXRG();
    applyOnPage(kChassisPage, {{kWeight, "1000"}});
    const std::string afterFirst = everythingWritable();
    applyOnPage(kEnginePage, {{kBoost, "1.75"}});
    ASSERT_NE(everythingWritable(), afterFirst);

    pressPage(kPresetsPage);
    press(window.control(Role::ShowHistory));

    ASSERT_TRUE(historyWindow().isOpen());
    HWND list = historyWindow().list();
    EXPECT_EQ(wideText(historyWindow().hwnd()), "History of the XRG");
    EXPECT_EQ(columnTitles(list), (std::vector<std::string>{"Time", "Command", "Changes"}));
    EXPECT_EQ(rows(list), (Rows{{"2024-05-01 14:03:02", "Apply", "Boost 1 \u2192 1.75"},
                                {"2024-05-01 14:03:01", "Apply", "Weight 14.1 \u2192 1000"}}));
    EXPECT_EQ(wideText(historyWindow().line()), "");

    selectRow(list, 1);
    press(historyWindow().button(win::HistoryWindow::Restore));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(everythingWritable(), afterFirst);
    EXPECT_EQ(text(window.Data_txt(kBoost)), "1");
    EXPECT_EQ(rows(list), (Rows{{"2024-05-01 14:03:03", "Restore", "Boost 1.75 \u2192 1"},
                                {"2024-05-01 14:03:02", "Apply", "Boost 1 \u2192 1.75"},
                                {"2024-05-01 14:03:01", "Apply", "Weight 14.1 \u2192 1000"}}));
}

// The factory car itself: an Apply also stores what the editor shows of the fields with more digits than
// it shows, and the rim widths that follow their tyres. Those rows show the same text on both sides.
TEST_F(E2EHistory, ComparingWithTheFactoryListsExactlyTheChangedFieldsAndItsLoadRestoresThem) {
    startGame("XRG");
    tick();
    const std::string factory = everythingWritable();
    applyOnPage(kChassisPage, {{kWeight, "1000"}, {kMaxGears, "8"}});
    pressPage(kPresetsPage);

    press(window.control(Role::CompareFactory));

    ASSERT_TRUE(compare().isOpen());
    HWND list = compare().list();
    EXPECT_EQ(wideText(compare().hwnd()), "Compare with Factory values");
    // The Apply's nine car-type values are compared too: all but record 5's 1000 at offset 0x14 differ
    // from the factory's.
    EXPECT_EQ(wideText(compare().line()), "15 of 34 fields differ");
    EXPECT_EQ(columnTitles(list), (std::vector<std::string>{"Field", "Game", "Factory values"}));
    EXPECT_EQ(rows(list), (Rows{{"General Power", "0.8543", "0.8543475"},
                                {"PowerCurve", "0.5625", "0.5625002"},
                                {"Weight", "1000", "14.1"},
                                {"MaxGears", "8", "7"},
                                {"EnginePos  (F/R)", "1.1714", "1.1714288"},
                                {"Rear rim width (m)", "0.205", "0.1905"},
                                {"Front rim width (m)", "0.17", "0.1778"},
                                {"Car type record 2, offset 0x0F", "8", "7"},
                                {"Car type record 2, offset 0x13", "12", "4"},
                                {"Car type record 2, offset 0x18", "12000", "2000"},
                                {"Car type record 3, offset 0x13", "12", "4"},
                                {"Car type record 3, offset 0x18", "12000", "2000"},
                                {"Car type record 4, offset 0x14", "1000", "2000"},
                                {"Car type record 4, offset 0x18", "12000", "3000"},
                                {"Car type record 5, offset 0x18", "12000", "8000"}}));

    // Load is "Default Selected Car": the car as it was; the window then has nothing left to list.
    press(compare().button(win::CompareWindow::Load));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(everythingWritable(), factory);
    EXPECT_EQ(wideText(compare().line()), "0 of 34 fields differ");
    EXPECT_TRUE(rows(list).empty());
    EXPECT_EQ(wideText(compare().note()), "No field differs");
    EXPECT_FALSE(IsWindowEnabled(compare().button(win::CompareWindow::Load)));
}

TEST_F(E2EHistory, APresetIsComparedFromTheLoadDialogAndAPresetOfAnotherCarGetsTheLoadMessage) {
    startGame("XFG");
    tick();
    pressPage(kPresetsPage);
    const auto preset = folder.path() / "mine.mrv";
    dialogs.fileAnswers.push_back(preset);
    press(window.control(Role::SavePreset));
    applyOnPage(kChassisPage, {{kWeight, "12"}});
    pressPage(kPresetsPage);

    dialogs.fileRequests.clear();
    dialogs.fileAnswers.push_back(preset);
    press(window.control(Role::ComparePreset));

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].first, FileDialogMode::Open);
    EXPECT_EQ(dialogs.fileRequests[0].second.initialFolder, folder.path().wstring());
    EXPECT_EQ(dialogs.fileRequests[0].second.filterPattern, "*.mrv");
    ASSERT_TRUE(compare().isOpen());
    EXPECT_EQ(wideText(compare().line()), "1 of 21 fields differ");
    EXPECT_EQ(columnTitles(compare().list()), (std::vector<std::string>{"Field", "Game", "mine.mrv"}));
    EXPECT_EQ(rows(compare().list()), (Rows{{"Weight", "12", "10.96"}}));

    // Another car in the game: the open window says its preset is not for it, and cannot load it.
    game->setCar("XRG");
    tick();
    ASSERT_EQ(carCode(), "XRG");
    EXPECT_EQ(wideText(compare().line()), "Could not load this preset. Select the XF GTi, and try again.");
    EXPECT_TRUE(rows(compare().list()).empty());
    EXPECT_FALSE(IsWindowEnabled(compare().button(win::CompareWindow::Load)));
    press(compare().button(win::CompareWindow::Close));
    ASSERT_FALSE(compare().isOpen());

    // Asked again now: the message the Load button gives, and no window.
    const std::string before = everythingWritable();
    dialogs.messages.clear();
    dialogs.fileAnswers.push_back(preset);
    press(window.control(Role::ComparePreset));

    EXPECT_EQ(dialogs.messages, (std::vector<testing::ScriptedDialogs::Message>{
                                    {"Could not load this preset. Select the XF GTi, and try again.", "Wrong cartype"}}));
    EXPECT_FALSE(compare().isOpen());
    EXPECT_EQ(everythingWritable(), before);
}

TEST_F(E2EHistory, TheHistoryWindowFollowsTheCarTheGameLoads) {
    startAppliedXRG();
    applyOnPage(kChassisPage, {{kWeight, "1000"}});
    press(window.control(Role::ShowHistory));
    ASSERT_TRUE(historyWindow().isOpen());
    ASSERT_EQ(rows(historyWindow().list()).size(), 1u);

    game->setCar("XFG");
    tick();

    EXPECT_EQ(wideText(historyWindow().hwnd()), "History of the XFG");
    EXPECT_TRUE(rows(historyWindow().list()).empty());
    EXPECT_FALSE(shown(historyWindow().list()));
    EXPECT_TRUE(shown(historyWindow().note()));
    EXPECT_EQ(wideText(historyWindow().note()), "Nothing has been written into the XFG yet.");
    EXPECT_FALSE(IsWindowEnabled(historyWindow().button(win::HistoryWindow::Restore)));

    game->setCar("XRG");
    tick();

    EXPECT_EQ(wideText(historyWindow().hwnd()), "History of the XRG");
    EXPECT_TRUE(shown(historyWindow().list()));
    EXPECT_EQ(rows(historyWindow().list()),
              (Rows{{"2024-05-01 14:03:01", "Apply", "Weight 14.1 \u2192 1000"}}));
}

// The open window lists each entry this copy records as it writes it, and another copy's entries from the
// next write on: the other copy's append has changed the file this copy knew.
TEST_F(E2EHistory, TheOpenWindowListsThisCopysWritesAndAnotherCopysOnceItWritesAgain) {
    startAppliedXRG();
    applyOnPage(kChassisPage, {{kWeight, "1000"}});
    pressPage(kPresetsPage);
    press(window.control(Role::ShowHistory));
    ASSERT_TRUE(historyWindow().isOpen());
    HWND list = historyWindow().list();
    ASSERT_EQ(rows(list).size(), 1u);

    DiskFilesUnderLock otherFiles;
    testing::ScriptedDialogs otherDialogs;
    History other(otherFiles, historyFolder.path(), otherDialogs, [] { return std::string("2024-05-01 15:00:00"); });
    HistoryEntry copied = other.read("XRG").entries.at(0);
    copied.command = "Redo";
    other.record(copied);
    applyOnPage(kEnginePage, {{kBoost, "1.75"}});
    applyOnPage(kEnginePage, {{kBoost, "1.5"}});

    EXPECT_EQ(rows(list), (Rows{{"2024-05-01 14:03:03", "Apply", "Boost 1.75 \u2192 1.5"},
                                {"2024-05-01 14:03:02", "Apply", "Boost 1 \u2192 1.75"},
                                {"2024-05-01 15:00:00", "Redo", "Weight 14.1 \u2192 1000"},
                                {"2024-05-01 14:03:01", "Apply", "Weight 14.1 \u2192 1000"}}));
    EXPECT_TRUE(otherDialogs.messages.empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

// Damaged entries are skipped, and the window says how many.
TEST_F(E2EHistory, TheHistoryWindowSaysHowManyEntriesCouldNotBeRead) {
    startAppliedXRG();
    applyOnPage(kChassisPage, {{kWeight, "1000"}});
    {
        std::ofstream file(std::filesystem::path(history.fileOf("XRG")), std::ios::binary | std::ios::app);
        ASSERT_TRUE(file.good());
        // One with a single value line of the 25, one cut short after its command.
        file << "\r\nMorvaine history entry\r\ntime 2024-05-01 15:00:00\r\ncommand Apply\r\ncar XRG\r\nvalue 0 x\r\nend\r\n"
                "\r\nMorvaine history entry\r\ntime 2024-05-01 15:00:01\r\ncommand Apply\r\n";
    }

    press(window.control(Role::ShowHistory));

    EXPECT_EQ(rows(historyWindow().list()), (Rows{{"2024-05-01 14:03:01", "Apply", "Weight 14.1 \u2192 1000"}}));
    EXPECT_EQ(wideText(historyWindow().line()), "2 damaged entries were skipped.");
}

// A history file that another program holds open, sharing it with nobody, cannot be read: the window read
// anew keeps the list it had and says why, instead of listing nothing; once the file is let go, it is read
// again, with what another copy wrote meanwhile.
TEST_F(E2EHistory, AFileThatCannotBeReadLeavesTheListAsItWasAndSaysSo) {
    startAppliedXRG();
    applyOnPage(kChassisPage, {{kWeight, "1000"}});
    pressPage(kPresetsPage);
    press(window.control(Role::ShowHistory));
    ASSERT_TRUE(historyWindow().isOpen());
    HWND list = historyWindow().list();
    const Rows listed{{"2024-05-01 14:03:01", "Apply", "Weight 14.1 \u2192 1000"}};
    ASSERT_EQ(rows(list), listed);
    DiskFilesUnderLock otherFiles;
    testing::ScriptedDialogs otherDialogs;
    History other(otherFiles, historyFolder.path(), otherDialogs, [] { return std::string("2024-05-01 15:00:00"); });
    HistoryEntry copied = other.read("XRG").entries.at(0);
    copied.command = "Redo";
    other.record(copied);

    const HANDLE held = CreateFileW(history.fileOf("XRG").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    press(window.control(Role::ShowHistory));  // the list read anew
    const Rows whileHeld = rows(list);
    const std::string lineWhileHeld = wideText(historyWindow().line());
    CloseHandle(held);

    EXPECT_EQ(whileHeld, listed);
    EXPECT_EQ(lineWhileHeld, "The history file could not be read just now; the list shows it as it was last read.");

    press(window.control(Role::ShowHistory));

    EXPECT_EQ(rows(list), (Rows{{"2024-05-01 15:00:00", "Redo", "Weight 14.1 \u2192 1000"},
                                {"2024-05-01 14:03:01", "Apply", "Weight 14.1 \u2192 1000"}}));
    EXPECT_EQ(wideText(historyWindow().line()), "");
    EXPECT_TRUE(dialogs.messages.empty());
}

// The dialog keys, typed: Tab moves to the buttons, Enter presses the focused one, Escape closes the
// window it is typed in; Ctrl+Z there writes nothing into the game, although the main window offers it.
TEST_F(E2EHistory, TheWindowsTakeTheDialogKeysAndNeverCtrlZ) {
    startAppliedXRG();
    applyOnPage(kChassisPage, {{kWeight, "1000"}});
    const std::string applied = everythingWritable();
    ASSERT_EQ(wideText(window.hwnd()), "Morvaine S2 \u2014 Ctrl+Z undoes Apply");
    press(window.control(Role::ShowHistory));
    ASSERT_TRUE(historyWindow().isOpen());
    pumpLoop([&] { return GetForegroundWindow() == historyWindow().hwnd(); });
    ASSERT_EQ(GetFocus(), historyWindow().list());

    // The box that shows the selected entry's changes whole comes first, then the buttons.
    typeKey(VK_TAB, [&] { return GetFocus() != historyWindow().list(); });
    EXPECT_EQ(GetFocus(), historyWindow().details());
    typeKey(VK_TAB, [&] { return GetFocus() != historyWindow().details(); });
    EXPECT_EQ(GetFocus(), historyWindow().button(win::HistoryWindow::Compare));
    typeKey(VK_RETURN, [&] { return compare().isOpen(); });

    ASSERT_TRUE(compare().isOpen());
    EXPECT_EQ(wideText(compare().hwnd()), "Compare with 2024-05-01 14:03:01 Apply");
    EXPECT_EQ(wideText(compare().line()), "0 of 25 fields differ");
    pumpLoop([&] { return GetForegroundWindow() == compare().hwnd(); });
    typeKey(VK_ESCAPE, [&] { return !compare().isOpen(); });
    EXPECT_FALSE(compare().isOpen());
    EXPECT_TRUE(historyWindow().isOpen());

    SetForegroundWindow(historyWindow().hwnd());
    SetFocus(historyWindow().list());
    pumpLoop([&] { return GetForegroundWindow() == historyWindow().hwnd(); });
    keys({{VK_CONTROL, true}, {'Z', true}, {'Z', false}, {VK_CONTROL, false}});
    pumpLoop([] { return false; }, 20);
    EXPECT_EQ(everythingWritable(), applied);
    EXPECT_EQ(rows(historyWindow().list()).size(), 1u);

    typeKey(VK_ESCAPE, [&] { return !historyWindow().isOpen(); });
    EXPECT_FALSE(historyWindow().isOpen());
}

// What would change nothing is not offered: the history's Restore while the game holds the entry's values,
// and Compare's Load while no field differs, where the list says so.
TEST_F(E2EHistory, ARestoreOrALoadThatWouldChangeNothingIsNotOffered) {
    startAppliedXRG();
    applyOnPage(kChassisPage, {{kWeight, "1000"}});
    pressPage(kPresetsPage);
    press(window.control(Role::ShowHistory));
    HWND list = historyWindow().list();
    ASSERT_EQ(rows(list).size(), 1u);
    selectRow(list, 0);
    EXPECT_TRUE(IsWindowEnabled(historyWindow().button(win::HistoryWindow::Compare)));
    EXPECT_FALSE(IsWindowEnabled(historyWindow().button(win::HistoryWindow::Restore)));

    applyOnPage(kEnginePage, {{kBoost, "1.75"}});
    ASSERT_EQ(rows(list).size(), 2u);
    selectRow(list, 1);
    EXPECT_TRUE(IsWindowEnabled(historyWindow().button(win::HistoryWindow::Restore)));
    selectRow(list, 0);
    EXPECT_FALSE(IsWindowEnabled(historyWindow().button(win::HistoryWindow::Restore)));

    const std::string before = everythingWritable();
    const int writes = port.writes();
    press(historyWindow().button(win::HistoryWindow::Compare));
    ASSERT_TRUE(compare().isOpen());
    EXPECT_EQ(wideText(compare().line()), "0 of 25 fields differ");
    EXPECT_FALSE(shown(compare().list()));
    EXPECT_TRUE(shown(compare().note()));
    EXPECT_EQ(wideText(compare().note()), "No field differs");
    EXPECT_FALSE(IsWindowEnabled(compare().button(win::CompareWindow::Load)));
    EXPECT_EQ(port.writes(), writes);
    EXPECT_EQ(everythingWritable(), before);
}

// The game comes to hold the factory values after the window compared (another program wrote them): Load
// finds nothing to change, writes nothing and says so.
TEST_F(E2EHistory, CompareLoadsNothingWhenTheGameHasComeToHoldTheSourceMeanwhile) {
    startGame("XRG");
    tick();
    constexpr std::uint32_t kCarTypes = 0x568050, kCarTypesSize = 12 * 64;
    std::uint32_t first = fieldAddress(kCarXRG, 0), last = first;
    for (int field = 0; field < 25; ++field) {
        first = std::min(first, fieldAddress(kCarXRG, field));
        last = std::max(last, fieldAddress(kCarXRG, field) + 4);
    }
    const std::vector<std::uint8_t> factoryCar = game->readBytes(first, last - first);
    const std::vector<std::uint8_t> factoryTypes = game->readBytes(kCarTypes, kCarTypesSize);
    applyOnPage(kChassisPage, {{kWeight, "1000"}});
    pressPage(kPresetsPage);
    press(window.control(Role::CompareFactory));
    ASSERT_TRUE(compare().isOpen());
    ASSERT_FALSE(rows(compare().list()).empty());

    game->writeBytes(first, factoryCar);
    game->writeBytes(kCarTypes, factoryTypes);
    const int writes = port.writes();
    const std::size_t entries = history.read("XRG").entries.size();
    press(compare().button(win::CompareWindow::Load));

    EXPECT_EQ(port.writes(), writes);
    EXPECT_EQ(history.read("XRG").entries.size(), entries);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(wideText(compare().line()), "0 of 34 fields differ");
    EXPECT_EQ(wideText(compare().note()), "No field differs");
    EXPECT_FALSE(IsWindowEnabled(compare().button(win::CompareWindow::Load)));
}

// A held key presses a button once: its auto-repeats are not presses. Default Selected Car stays enabled
// after it has written, so every press it took would write the car again.
TEST_F(E2EHistory, AHeldEnterOrSpacePressesAButtonOnce) {
    startAppliedXRG();
    applyOnPage(kChassisPage, {{kWeight, "1000"}});
    pressPage(kDefaultPage);
    ShowWindow(window.hwnd(), SW_SHOW);
    SetForegroundWindow(window.hwnd());
    pumpLoop([&] { return GetForegroundWindow() == window.hwnd(); });
    HWND button = window.control(Role::DefaultCar);
    for (const WORD key : {WORD{VK_RETURN}, WORD{VK_SPACE}}) {
        SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Space");
        SetFocus(button);
        pumpLoop([&] { return GetFocus() == button; });
        ASSERT_EQ(GetFocus(), button);
        const int before = port.writes();
        keys({{key, true}, {key, false}});
        pumpLoop([&] { return port.writes() > before; });
        pumpLoop([] { return false; }, 10);
        const int once = port.writes() - before;
        ASSERT_GT(once, 0);

        const int held = port.writes();
        keys({{key, true}, {key, true}, {key, true}, {key, true}, {key, false}});
        pumpLoop([&] { return port.writes() > held; });
        pumpLoop([] { return false; }, 20);
        EXPECT_EQ(port.writes() - held, once);
    }
}

// The selected entry's changes are read whole in the box below the list, one a line; the columns need no
// sideways scrolling, in either window.
TEST_F(E2EHistory, TheSelectedEntrysChangesAreReadWholeAndNoListScrollsSideways) {
    startAppliedXRG();
    applyOnPage(kChassisPage, {{kWeight, "1000"}, {kMaxGears, "8"}});
    applyOnPage(kEnginePage, {{kBoost, "1.75"}, {kGeneralPower, "0.9"}, {kPowerCurve, "0.6"}, {kEnginePosX, "1.2"}});
    pressPage(kPresetsPage);
    press(window.control(Role::ShowHistory));
    press(window.control(Role::CompareFactory));
    ASSERT_TRUE(historyWindow().isOpen());
    ASSERT_TRUE(compare().isOpen());

    EXPECT_EQ(wideText(historyWindow().detailsLabel()), "Changes of the selected entry:");
    EXPECT_EQ(wideText(historyWindow().details()),
              "Boost 1 \u2192 1.75\r\nGeneral Power 0.8543 \u2192 0.9\r\nPowerCurve 0.5625 \u2192 0.6\r\n"
              "EnginePos  (F/R) 1.1714 \u2192 1.2");
    selectRow(historyWindow().list(), 1);
    EXPECT_EQ(wideText(historyWindow().details()), "Weight 14.1 \u2192 1000\r\nMaxGears 7 \u2192 8");

    for (HWND list : {historyWindow().list(), compare().list()}) {
        ASSERT_TRUE(shown(list));
        EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL, 0);
    }
}

// Each owned window draws with a font of its own: the main window's move to a monitor of another scale
// deletes none they use, and their own move lays them out at the new scale. The default GUI font is 8 pt:
// 11 pixels high at 96 dpi, 16 at 144, where the standard 75 x 23 button is 113 x 35.
TEST_F(E2EHistory, TheOwnedWindowsKeepTheirFontsAndFollowTheirOwnScale) {
    startAppliedXRG();
    applyOnPage(kChassisPage, {{kWeight, "1000"}});
    pressPage(kPresetsPage);
    press(window.control(Role::ShowHistory));
    press(window.control(Role::CompareFactory));
    ASSERT_TRUE(historyWindow().isOpen());
    ASSERT_TRUE(compare().isOpen());
    auto fontHeight = [](HWND h) {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
        LOGFONTW lf{};
        return font && GetObjectW(font, sizeof lf, &lf) ? lf.lfHeight : 0;
    };
    const win::CompanionWindow* owned[] = {&historyWindow(), &compare()};

    RECT mainSuggested{500, 100, 500 + 330, 100 + 620};
    SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&mainSuggested));
    pump();
    for (const win::CompanionWindow* w : owned) {
        for (HWND h : {w->list(), w->line(), w->note(), w->button(0), w->button(1)}) EXPECT_EQ(fontHeight(h), -11);
    }

    // Client areas of at least 8400 x 6300 and 6600 x 5100 twips (Wine draws every frame at the system's
    // scale, a little thinner than the one asked for), laid out from a margin of 8 pixels at 96 dpi.
    const SIZE clientAt144[] = {{840, 630}, {660, 510}};
    for (int i = 0; i < 2; ++i) {
        const win::CompanionWindow* w = owned[i];
        RECT suggested{20 + 40 * i, 30, 20 + 40 * i + 900, 30 + 700};
        SendMessageW(w->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        pump();
        EXPECT_EQ(w->dpi(), 144);
        for (HWND h : {w->list(), w->line(), w->button(0), w->button(1)}) EXPECT_EQ(fontHeight(h), -16);
        RECT client, outer, button;
        GetClientRect(w->hwnd(), &client);
        GetWindowRect(w->hwnd(), &outer);
        GetWindowRect(w->button(2), &button);  // "Close", of the standard width in both
        EXPECT_GE(client.right, clientAt144[i].cx);
        EXPECT_GE(client.bottom, clientAt144[i].cy);
        RECT list;
        GetWindowRect(w->list(), &list);
        MapWindowPoints(HWND_DESKTOP, w->hwnd(), reinterpret_cast<POINT*>(&list), 2);
        EXPECT_EQ(list.left, 12);
        EXPECT_EQ(list.right, client.right - 12);
        EXPECT_EQ(outer.left, suggested.left);
        EXPECT_EQ(outer.top, suggested.top);
        EXPECT_EQ(button.right - button.left, 113);
        EXPECT_EQ(button.bottom - button.top, 35);
    }
}

}  // namespace
}  // namespace morvaine
