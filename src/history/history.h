// The history of every car the program wrote into the game: one file per car, History/<code>.txt beside
// the program, UTF-8 text, one entry appended at a time.
//
//   (an empty line)
//   Morvaine history entry
//   time 2024-05-01 14:03:22
//   command Load race.mrv
//   car XRG
//   value 0 0                         one line per field, 21 (XFG) or 25, in field order: the raw value
//   ...                               as a preset stores it ("Inf" and "-Inf" included), or a NaN by its
//   value 11 bits FFC00000            bits (history_entry.h); older files' "NaN" is read too
//   value 24 0.1778
//   change 4 Boost: 1.25 → 1.75       one line per changed field, in field order (display form)
//   end
//
// CR LF line ends (LF alone is read too). The empty line first keeps an entry whole even after one that a
// crash cut short in the middle of a line. An entry is written with one append-only write and flushed, so
// a crash loses at most the entry being written.
//
// An entry is, to the bound and to a trim, the block from its start line to the next start line, whether
// this copy can read it or not: another version may write a command or a value spelling this one does not
// know, or the user may have edited one. Past kHistoryLimit entries the oldest are dropped: the newest
// kHistoryLimit go to a new file as the very bytes they were (with the empty line before the oldest kept
// one), flushed, which replaces the old one only when complete. Text before the first start line (the rest
// of an entry that a read of a huge file's tail cut off, or stray text) is older than every entry: a trim
// drops it with the oldest entries, and it stays where it is while nothing is dropped.
//
// Two running copies share the files under one lock per car, on History/<code>.lock (never renamed),
// held across every append, trim and read: without it a trim would drop an entry the other copy appended
// between its read and its rename, after that copy was told it was saved. A copy that cannot have the
// lock within a bounded wait reports the entry unsaved; it never writes without the lock.
//
// A copy does not read a file back after each append: it keeps, per car, how many entries the file holds
// (start lines, read or not) and the file's size and identity as it last saw them (disk_operations.h,
// FileIdentity). When the file is still that one under the lock, the count decides whether a trim is due;
// when another copy has appended (another size) or trimmed (another file), or the count is not known, the
// file is read whole. A trim always works from the file as read under the lock, never from the count. The
// history window keeps its list the same way (HistoryListing): read whole when opened, then fed each entry
// as it is recorded, as the reader reads what went into the file.
//
// A read that fails (another program holds the file, it is a folder) is never taken for an empty file: the
// recorder does not trim then, and the count stays unknown until a read succeeds; a read says it failed;
// the window's list stays as it was last read, and says so. A file that is not there is an empty history.
//
// Whatever the writer writes, the reader reads: a control character or broken UTF-8 in a text (a preset's
// file name may hold DEL) is written as U+FFFD, and a line is never longer than the reader takes.
// Reading never trusts the file: an entry that is cut short, damaged or edited into something else is
// skipped and counted, the rest are read; only the last kHistoryMaxRead bytes of a huge file are read.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_path.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "cardata/history_entry.h"
#include "game/user_dialogs.h"
#include "files/files_under_lock.h"
#include "presets/preset_file.h"

namespace morvaine {

inline constexpr std::size_t kHistoryLimit = 1000;                  // entries per car
inline constexpr std::size_t kHistoryMaxRead = 8 * 1024 * 1024;     // several times what 1,000 entries take
inline constexpr std::size_t kHistoryMaxLineLength = 4096;
inline constexpr std::string_view kHistoryEntryStart = "Morvaine history entry";

inline constexpr std::string_view kRestoreOtherCar =
    "Nothing was restored: this entry is for another car than the one loaded in the game now.";
inline constexpr std::string_view kRestoreNoGame =
    "Nothing was restored: the game is not running, or has been restarted since its car was loaded.";

// The entry as its file holds it, from the empty line to "end" and its line end.
std::string formatHistoryEntry(const HistoryEntry& entry);

// The entries of a history file's text, newest first, and how many could not be read.
struct HistoryReading {
    std::vector<HistoryEntry> entries;
    std::size_t skipped = 0;
    // The file is there but could not be read: nothing is known of what it holds (History::read), or the
    // entries are the ones last read (HistoryListing).
    bool unreadable = false;
};
HistoryReading parseHistory(std::string_view text);

// How many entries a history file's text holds, read or not: its start lines.
std::size_t countHistoryEntries(std::string_view text);
// The text a trim keeps: its newest `limit` entries as the bytes they are, read or not, from the empty line
// before the oldest of them when there is one; the whole text when it holds no more than `limit`. Text
// before the first entry goes with the dropped ones.
std::string_view trimHistory(std::string_view text, std::size_t limit = kHistoryLimit);

// Whether the history knows this command: "Apply", "Load <file>", "Save <file>", "Keep <file>",
// "Default Selected Car", "Default All Cars", "Undo", "Redo", "Restore", "Paste", "Paste <file>".
bool isHistoryCommand(std::string_view command);

// The local time as an entry gives it, "2024-05-01 14:03:22".
using LocalClock = std::function<std::string()>;
LocalClock systemLocalClock();

// The program's history: records what the write commands leave (EditorState::history points here) and
// reads a car's entries back. A folder that cannot be written costs the history, never a write into the
// game, and is told once per run.
class History final : public HistoryRecorder {
public:
    History(FilesUnderLock& files, FilePath folder, UserDialogs& dialogs, LocalClock clock = systemLocalClock());

    // What an entry that went into its car's file left there, told to onRecorded once the lock is let go.
    struct Recorded {
        std::string_view carCode;
        // The entry as the reader reads what went into the file (a text with a control character in it
        // written otherwise, an empty time as "?", a text past its bound cut); nothing when the reader would
        // skip it.
        const HistoryEntry* entry;
        std::optional<FileIdentity> before;     // the file just before the append, as found under the lock
        std::optional<FileIdentity> after;      // and once the entry (and a trim) was done
        // The car's entries as the file now holds them, when the file had to be read to find out (another
        // copy had written it, its count was not known, or the bound was passed) and could be read;
        // otherwise nothing, and the file is the one `before` names with the entry appended.
        const HistoryReading* whole;
    };
    std::function<void(const Recorded&)> onRecorded;

    void record(HistoryEntry entry) override;
    // The car's entries, newest first, with the count of the ones that could not be read; no entry and
    // `unreadable` when the file is there but could not be read. Read under the lock; when another copy
    // keeps it past the wait, read without it (a read changes nothing, and the file is always whole but for
    // an entry being appended, which is then skipped).
    HistoryReading read(std::string_view carCode);
    // The same, with the file it was read from: nothing when it was read without the lock, could not be
    // read, or could not be told.
    HistoryReading read(std::string_view carCode, std::optional<FileIdentity>& identity);
    // Whether the car's file is still `identity`, asked under the lock; false when that cannot be told.
    bool unchanged(std::string_view carCode, const FileIdentity& identity);
    FilePath fileOf(std::string_view carCode) const;
    FilePath lockFileOf(std::string_view carCode) const;

private:
    // A car's file as this copy last saw it under the lock: which file, and how many entries it holds.
    struct Known {
        FileIdentity identity;
        std::size_t count = 0;
    };
    void remember(const std::string& carCode, const std::optional<FileIdentity>& identity, std::size_t count,
                  bool countKnown);

    FilesUnderLock& files_;
    FilePath folder_;
    UserDialogs& dialogs_;
    LocalClock clock_;
    bool told_ = false;
    std::map<std::string, Known, std::less<>> known_;
};

// One car's entries as the history window lists them, kept without reading the file after every write:
// read whole when first asked for a car, fed each entry this copy records (History::onRecorded), and read
// whole again only when the file is no longer the one it knows (another copy wrote it, or an entry it was
// not told of). It keeps one car's entries: another car's are read anew.
class HistoryListing {
public:
    // The car's entries, newest first: read whole unless they are known for this car and its file is still
    // the one they were known for (asked under the lock). When that read fails, the entries last listed for
    // this car stay (none for a car it did not list), marked `unreadable`, and the next ask reads again.
    const HistoryReading& of(History& history, std::string_view carCode);
    // Takes an entry this copy recorded: added at the top when the file was the one known (counted as
    // skipped when the reader would skip it), the whole reading when the recorder read it, otherwise
    // forgotten until next asked.
    void take(const History::Recorded& recorded);
    // Read whole the next time.
    void forget() { file_.reset(); }

private:
    std::string carCode_;
    HistoryReading reading_;
    std::optional<FileIdentity> file_;  // the file reading_ is of; nothing when not known
};

// The entry's raw values as a load takes them, in the slots of its car's fields (the other slots from
// `base`): a number or a preset's spelling in the user's form, a NaN's bits as that very float.
FieldValues entryRawValues(const HistoryEntry& entry, const FieldValues& base, NumberFormat fmt);

// Writes the entry's values into the game under a preset load's rules (preset_file.h, loadValues): only
// when the entry is for the car loaded in the editor and in the game, and the game is the process the
// editor loaded it from (checked now); inside a WriteCommand "Restore", which Ctrl+Z undoes and which is
// itself an entry. False, with one message, when nothing was written. An entry whose load would leave
// every stored byte as the game holds it is done at once: nothing is written, no entry is recorded, and
// Ctrl+Z keeps the command it had.
bool restoreEntry(EditorState& s, EditorView& view, const HistoryEntry& entry);

}  // namespace morvaine
