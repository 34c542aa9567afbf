#include "app/win/history_window.h"

#include <array>
#include <cstdint>
#include <vector>

#include "cardata/field_names.h"
#include "game/car_catalogue.h"

namespace morvaine::win {

namespace {

constexpr auto kColumns = std::to_array<std::string_view>({"Time", "Command", "Changes"});
constexpr auto kButtons = std::to_array<std::string_view>({"Compare", "Restore", "Close"});
constexpr std::string_view kArrow = " \xE2\x86\x92 ";  // U+2192, as the Changes column writes it

}  // namespace

std::string skippedText(std::size_t skipped) {
    if (skipped == 0) return {};
    if (skipped == 1) return "1 damaged entry was skipped.";
    return std::to_string(skipped) + " damaged entries were skipped.";
}

std::string changeLines(const HistoryEntry& entry) {
    if (entry.changes.empty()) return "no change";
    const std::int16_t car = carOfCode(entry.carCode);  // the XFG's fields are named without "Rear"
    std::string text;
    for (const FieldChange& change : entry.changes) {
        if (!text.empty()) text += '\n';
        text += fieldDisplayName(change.field, car);
        text += ' ';
        text += change.before;
        text += kArrow;
        text += change.after;
    }
    return text;
}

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
    content_ = std::move(content);
    setTitle(content_.carCode.empty() ? std::string("History") : "History of the " + content_.carCode);
    std::vector<std::vector<std::string>> rows;
    for (const HistoryEntry& entry : content_.reading.entries)
        rows.push_back({entry.time, entry.command, changesText(entry)});
    setRows(rows, content_.note);
    setLine(skippedText(content_.reading.skipped));
    if (!rows.empty()) selectRow(0);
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
