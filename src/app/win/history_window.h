// The history window: the loaded car's history, newest first -- when, which command, what it changed --
// with the entry under the selection compared with the game or restored into it. The selected entry's
// changes are shown whole below the list, one a line. Restore is offered only while it would change the
// game: the window asks for the entry's comparison when an entry is chosen. The core reads, compares and
// restores (history/history.h, history/compare.h); this window lists what it reads, and what is recorded
// while it is open, without reading the file again. A file that cannot be read leaves the list as it was
// last read, and the line below it says so.
#pragma once

#include <functional>
#include <string>

#include "app/win/companion_window.h"
#include "history/compare.h"
#include "history/history.h"

namespace morvaine::win {

// "3 damaged entries were skipped.", "1 damaged entry was skipped.", "" when none was.
std::string skippedText(std::size_t skipped);

// The line below the list: that the file could not be read just now while the list shows entries read
// before (with no entry the note says it), then skippedText; "" when there is nothing to say.
std::string historyLine(const HistoryReading& reading);

// An entry's changes one a line ("Boost 1 → 1.75\nWeight 14.1 → 1000"), "no change" when it has none.
std::string changeLines(const HistoryEntry& entry);

class HistoryWindow final : public CompanionWindow {
public:
    enum Button : std::size_t { Compare, Restore, Close };

    // What the window lists: a car's history, or a note instead of the list.
    struct Content {
        std::string carCode;     // "" without a car
        HistoryReading reading;  // when `unreadable`, the entries last read: the file could not be read now
        std::string note;        // shown in the list's place when not empty
    };

    std::function<void(const HistoryEntry&)> onCompare;
    std::function<void(const HistoryEntry&)> onRestore;
    // The entry compared with the game now; without it Restore is offered for every entry.
    std::function<Comparison(const HistoryEntry&)> compareEntry;

    // What the window lists, kept between reads: the main window feeds it the entries this copy records,
    // so that a write costs no read of the file.
    HistoryListing listing;

    bool show(const CompanionLook& look, Content content);
    // The list anew; the entry selected stays selected while it is listed, otherwise the newest is.
    void update(Content content);
    // The file could not be read when the list was last filled: it is read again at the next poll.
    bool listsAnUnreadableFile() const { return content_.reading.unreadable; }

private:
    void onButton(std::size_t index) override;
    void onSelectionChanged() override;
    const HistoryEntry* selectedEntry() const;

    Content content_;
};

}  // namespace morvaine::win
