// The history of every car the program wrote into the game: one file per car, History/<code>.txt beside
// the program, UTF-8 text, one entry appended at a time.
//
//   (an empty line)
//   Morvaine history entry
//   time 2024-05-01 14:03:22
//   command Load race.mrv
//   car XRG
//   value 0 0                         one line per field, 21 (XFG) or 25, in field order: the raw value
//   ...                               as a preset stores it, "NaN" and "Inf" included
//   value 24 0.1778
//   change 4 Boost: 1.25 → 1.75       one line per changed field, in field order (display form)
//   end
//
// CR LF line ends (LF alone is read too). The empty line first keeps an entry whole even after one that a
// crash cut short in the middle of a line. An entry is written with one append-only write and flushed, so
// two running copies never interleave theirs and a crash loses at most the entry being written. Past
// kHistoryLimit entries the oldest are dropped: the kept ones are written to a new file, which replaces the
// old one only when complete (as a preset save does).
//
// Reading never trusts the file: an entry that is cut short, damaged or edited into something else is
// skipped and counted, the rest are read; only the last kHistoryMaxRead bytes of a huge file are read.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_path.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "cardata/history_entry.h"
#include "game/user_dialogs.h"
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
};
HistoryReading parseHistory(std::string_view text);

// Whether the history knows this command: "Apply", "Load <file>", "Save <file>", "Default Selected Car",
// "Default All Cars", "Undo", "Redo", "Restore".
bool isHistoryCommand(std::string_view command);

// The files of the history: read, append, replace.
class HistoryFiles {
public:
    virtual ~HistoryFiles() = default;
    // The file, or its last `limit` bytes; nothing when it is missing or cannot be read.
    virtual std::optional<std::string> readTail(const FilePath& path, std::size_t limit) = 0;
    // The entry at the end of the file in one write, flushed; makes the folder and the file when missing.
    virtual bool append(const FilePath& folder, const FilePath& path, std::string_view entry) = 0;
    // The whole file anew: written beside it and moved over it only when complete.
    virtual bool replace(const FilePath& path, const std::string& content) = 0;
};

// The real files. Replacing goes through the preset save's exclusive temporary file and rename.
class DiskHistoryFiles final : public HistoryFiles {
public:
    DiskHistoryFiles() = default;
    explicit DiskHistoryFiles(TemporarySuffixes suffixes) : whole_(std::move(suffixes)) {}

    std::optional<std::string> readTail(const FilePath& path, std::size_t limit) override;
    bool append(const FilePath& folder, const FilePath& path, std::string_view entry) override;
    bool replace(const FilePath& path, const std::string& content) override;

private:
    DiskPresetFiles whole_;
};

// The local time as an entry gives it, "2024-05-01 14:03:22".
using LocalClock = std::function<std::string()>;
LocalClock systemLocalClock();

// The program's history: records what the write commands leave (EditorState::history points here) and
// reads a car's entries back. A folder that cannot be written costs the history, never a write into the
// game, and is told once per run.
class History final : public HistoryRecorder {
public:
    History(HistoryFiles& files, FilePath folder, UserDialogs& dialogs, LocalClock clock = systemLocalClock());

    void record(HistoryEntry entry) override;
    // The car's entries, newest first, with the count of the ones that could not be read.
    HistoryReading read(std::string_view carCode);
    FilePath fileOf(std::string_view carCode) const;

private:
    HistoryFiles& files_;
    FilePath folder_;
    UserDialogs& dialogs_;
    LocalClock clock_;
    bool told_ = false;
};

// Writes the entry's values into the game under a preset load's rules (preset_file.h, loadValues): only
// when the entry is for the car loaded in the editor and in the game, and the game is the process the
// editor loaded it from (checked now); inside a WriteCommand "Restore", which Ctrl+Z undoes and which is
// itself an entry. False, with one message, when nothing was written.
bool restoreEntry(EditorState& s, EditorView& view, const HistoryEntry& entry);

}  // namespace morvaine
