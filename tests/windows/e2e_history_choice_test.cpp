// The history window while its file cannot be read: another copy has written the file and a program (a
// scanner, a sync tool) holds it open without sharing for a while. The list stays as it was last read, and
// the entry the user picks stays picked through the polls: Restore writes that one.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <utility>

#include "app/win/history_window.h"
#include "e2e_fixture.h"
#include "history/history.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::kChassisPage;
using testing::kPresetsPage;
using testing::kWeight;
using win::Role;

class E2EHistoryChoice : public testing::EndToEndWithHistory {
protected:
    const win::HistoryWindow& historyWindow() const { return window.historyWindow(); }
    void applyWeight(const char* weight) {
        pressPage(kChassisPage);
        type(window.Data_txt(kWeight), weight);
        pressApply();
    }
    static int selected(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }
    static void selectRow(HWND list, int row) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        pump();
    }
    std::pair<bool, float> restoreTheOldestAfterAPoll(bool held);
};

// Two Applies (weight 1000, then 1200) listed; another copy then writes the game (weight 1500) and its
// entry, and -- unless `held` is false -- a program holds the file. The window is read anew (History...
// pressed again). The user picks the oldest entry (1000); one poll passes (a third of a second) before the
// click on Restore. What was selected after the poll, and the weight the game holds after the click.
std::pair<bool, float> E2EHistoryChoice::restoreTheOldestAfterAPoll(bool held) {
    startGame("XRG");
    tick();
    applyWeight("1000");
    applyWeight("1200");
    pressPage(kPresetsPage);
    press(window.control(Role::ShowHistory));
    EXPECT_TRUE(historyWindow().isOpen());
    HWND list = historyWindow().list();
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);

    // Another copy: the game's weight 1500, and its entry in the file.
    DiskFilesUnderLock otherFiles;
    testing::ScriptedDialogs otherDialogs;
    History other(otherFiles, historyFolder.path(), otherDialogs, [] { return std::string("2024-05-01 15:00:00"); });
    HistoryEntry entry = other.read("XRG").entries.at(0);
    game->writeFloat(fieldAddress(kCarXRG, kWeight), 1500.0f);
    other.record(entry);

    HANDLE holder = INVALID_HANDLE_VALUE;
    if (held) {
        holder = CreateFileW(history.fileOf("XRG").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(holder, INVALID_HANDLE_VALUE);
    }
    press(window.control(Role::ShowHistory));  // read anew: held, the list stays as it was
    const int oldest = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) - 1;
    selectRow(list, oldest);  // weight 1000
    EXPECT_EQ(selected(list), oldest);
    tick();
    const int afterPoll = selected(list);
    if (IsWindowEnabled(historyWindow().button(win::HistoryWindow::Restore)))
        press(historyWindow().button(win::HistoryWindow::Restore));
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    return {afterPoll == oldest, gameFloat(kCarXRG, kWeight)};
}

// A poll leaves the user's choice where it is, and Restore writes the chosen entry (1000), not the newest
// one (1200): with the file readable, and with the file held, when each poll tries to read it again.
TEST_F(E2EHistoryChoice, RestoreWritesTheChosenEntry) {
    const auto [stayed, weight] = restoreTheOldestAfterAPoll(false);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(weight, 1000.0f);
}

TEST_F(E2EHistoryChoice, APollWhileTheFileIsHeldLeavesTheChosenEntryChosen) {
    const auto [stayed, weight] = restoreTheOldestAfterAPoll(true);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(weight, 1000.0f);
}

}  // namespace
}  // namespace morvaine
