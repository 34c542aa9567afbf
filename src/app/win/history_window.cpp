#include "app/win/history_window.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace morvaine::win {

namespace {

constexpr auto kColumns = std::to_array<std::string_view>({"Time", "Command", "Changes"});
constexpr auto kButtons = std::to_array<std::string_view>({"Compare", "Restore", "Close"});

}  // namespace

std::string skippedText(std::size_t skipped) {
    if (skipped == 0) return {};
    if (skipped == 1) return "1 damaged entry was skipped.";
    return std::to_string(skipped) + " damaged entries were skipped.";
}

std::string historyLine(const HistoryReading& reading) {
    std::string line;
    if (reading.unreadable && !reading.entries.empty())
        line = "The history file could not be read just now; the list shows it as it was last read.";
    const std::string skipped = skippedText(reading.skipped);
    if (!line.empty() && !skipped.empty()) line += ' ';
    return line + skipped;
}

std::string changeLines(const HistoryEntry& entry) { return changesText(entry, "\n"); }

bool HistoryWindow::show(const CompanionLook& look, Content content) {
    // Comparing is the harmless choice for Enter; Restore writes into the game. The Changes column may end
    // cut at the list's edge: the box below shows the selected entry's changes whole.
    const Frame frame{"History", kColumns, kButtons, Compare, false, 8400, 6300, "Changes of the selected entry:", true};
    if (!open(look, frame)) return false;
    update(std::move(content));
    return true;
}

void HistoryWindow::update(Content content) {
    if (!isOpen()) return;
    // The entry the user chose stays chosen while it is listed (a Restore must act on it, whatever was
    // listed anew meanwhile); otherwise the newest is.
    std::optional<HistoryEntry> chosen;
    if (const HistoryEntry* selected = selectedEntry()) chosen = *selected;
    content_ = std::move(content);
    setTitle(content_.carCode.empty() ? std::string("History") : "History of the " + content_.carCode);
    std::vector<std::vector<std::string>> rows;
    for (const HistoryEntry& entry : content_.reading.entries)
        rows.push_back({entry.time, entry.command, changesText(entry)});
    setRows(rows, content_.note);
    setLine(historyLine(content_.reading));
    if (!rows.empty()) {
        const auto& entries = content_.reading.entries;
        const auto still = chosen ? std::find(entries.begin(), entries.end(), *chosen) : entries.end();
        selectRow(still != entries.end() ? static_cast<int>(still - entries.begin()) : 0);
    }
    onSelectionChanged();
}

const HistoryEntry* HistoryWindow::selectedEntry() const {
    const int row = selectedRow();
    if (!content_.note.empty() || row < 0 || static_cast<std::size_t>(row) >= content_.reading.entries.size())
        return nullptr;
    return &content_.reading.entries[static_cast<std::size_t>(row)];
}

void HistoryWindow::onSelectionChanged() {
    const HistoryEntry* chosen = selectedEntry();
    setDetails(chosen ? changeLines(*chosen) : std::string());
    enableButton(Compare, chosen != nullptr);
    bool restores = chosen != nullptr;
    if (chosen && compareEntry) {
        const Comparison comparison = compareEntry(*chosen);
        restores = comparison.done() && !comparison.rows.empty();
    }
    enableButton(Restore, restores);
}

void HistoryWindow::onButton(std::size_t index) {
    if (index == Close) {
        close();
        return;
    }
    const HistoryEntry* selected = selectedEntry();
    if (!selected) return;
    // A copy: the list is read anew once the restore has written.
    const HistoryEntry entry = *selected;
    if (index == Compare && onCompare) onCompare(entry);
    if (index == Restore && onRestore) onRestore(entry);
}

}  // namespace morvaine::win
