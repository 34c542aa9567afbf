// Preset files: one car's raw field values, its name and catalogue index, and an optional comment.
//
//   line 1  "Morvaine, LFS S2 0.5Q" (read: skipped, any text)
//   line 2  the car's catalogue name (read: only for the wrong-car message)
//   line 3  the car index in decimal
//   line 4  empty
//   then    DataValue slots 0..20 (index 1) or 0..24 (any other index), one per line
//   then    the comment, only when it is not empty
// ANSI text, CR LF line ends; the reader also takes LF alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/file_path.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "cardata/transfer.h"
#include "files/files_under_lock.h"

namespace morvaine {

inline constexpr std::string_view kPresetHeader = "Morvaine, LFS S2 0.5Q";
// A preset is a few hundred bytes; anything far larger, or with a line this long, is not one of ours.
inline constexpr std::size_t kPresetMaxFileSize = 1024 * 1024;
inline constexpr std::size_t kPresetMaxLineLength = 4096;

// The text-file facility: whole files in and out. A save goes to a new file of its own in the same folder
// and replaces the chosen name only when complete, so a failed save leaves an existing file intact and no
// other file of the user's is ever touched.
class PresetFiles {
public:
    virtual ~PresetFiles() = default;
    // Nothing when the file cannot be opened or read, or is larger than kPresetMaxFileSize.
    virtual std::optional<std::string> readFile(const FilePath& path) = 0;
    virtual bool writeFile(const FilePath& path, const std::string& content) = 0;
};

// The real files, through the system's calls.
class DiskPresetFiles final : public PresetFiles {
public:
    // Temporary names from the clock, another one at every attempt.
    DiskPresetFiles() : DiskPresetFiles(clockTemporarySuffixes()) {}
    explicit DiskPresetFiles(TemporarySuffixes suffixes) : suffixes_(std::move(suffixes)) {}

    std::optional<std::string> readFile(const FilePath& path) override;
    bool writeFile(const FilePath& path, const std::string& content) override;

private:
    TemporarySuffixes suffixes_;
};

// The whole file for the current car, as PresetSAVE writes it; and for any values of a car.
std::string formatPreset(const EditorState& s, const std::string& comment);
std::string formatPresetValues(std::string_view carName, std::int16_t carIndex, const FieldValues& values,
                               NumberFormat fmt, std::string_view comment);

// Both name their write command after the file ("Save race.mrv", "Load race.mrv") in the history.
void PresetSAVE(EditorState& s, EditorView& view, PresetFiles& files, const FilePath& presetsFolder);
void PresetLOAD(EditorState& s, EditorView& view, PresetFiles& files, const FilePath& presetsFolder);
// The load of PresetLOAD for a file already chosen (the compare window's Load).
void loadPresetFile(EditorState& s, EditorView& view, PresetFiles& files, const FilePath& path);

// A preset's values for the loaded car, read as PresetLOAD reads them: the value lines in the user's
// form in the car's slots (the other slots as DataValue holds them) and the comment, or the message the
// load shows instead ("PresetLOAD" for a file that is no preset, the wrong-car message with its title).
struct PresetReading {
    std::optional<FieldValues> values;
    std::optional<std::string> comment;
    std::string failure;       // the message, when there are no values
    std::string failureTitle;  // its title
};
PresetReading readPreset(const EditorState& s, PresetFiles& files, const FilePath& path);

// A preset's text read for the loaded car: its car as lines 2 and 3 give it (nothing when the text is no
// preset), and its values and comment only when it is the loaded car's and whole; `valuesRead` tells how
// many value lines a text of the loaded car had before it ended or failed.
struct PresetText {
    std::optional<std::int16_t> carIndex;
    std::string carName;
    std::optional<FieldValues> values;
    std::optional<std::string> comment;
    int valuesRead = 0;
};
PresetText readPresetText(const EditorState& s, std::string_view content);

// The load's message for values that would not come back from the editor in their stored form ("" for
// None): "Error: DataIN.Format" or "Error: LFSapi.WriteANY".
std::string_view roundTripMessage(RoundTripFailure failure);

// Writes raw values into the loaded car under a preset load's rules: all or nothing (every value shows
// in the editor and comes back in a form its field stores, or the first failure's message is shown once,
// nothing is written and the editor shows the game again), the car's fields only, no car-type records,
// inside a WriteCommand of this name. The editor ends showing what the game holds. False when nothing was
// written for a failure.
bool loadValues(EditorState& s, EditorView& view, const FieldValues& values, std::string_view command,
                std::string_view historyName, const std::optional<std::string>& comment = std::nullopt);

// A value line in this user's form: a number with the other decimal separator takes this user's; anything
// else stays as it is.
std::string presetLineInUserForm(std::string line, NumberFormat fmt);

// A path in UTF-8, as messages and the history name it, and its last part alone.
std::string pathText(const FilePath& path);
std::string fileNameText(const FilePath& path);
// The path that pathText gave this text for (a file the settings name); a byte that starts no UTF-8
// character becomes U+FFFD.
FilePath pathOfText(std::string_view text);

}  // namespace morvaine
