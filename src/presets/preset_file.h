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

// The eight hexadecimal digits of a save's temporary name "<chosen name>.~xxxxxxxx.tmp": one call per
// attempt. A name that is taken already is never opened; the save asks for the next suffix, 64 times at
// most, and then fails.
using TemporarySuffixes = std::function<std::uint32_t()>;
TemporarySuffixes clockTemporarySuffixes();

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

// The whole file for the current car, as PresetSAVE writes it.
std::string formatPreset(const EditorState& s, const std::string& comment);

void PresetSAVE(EditorState& s, EditorView& view, PresetFiles& files, const FilePath& presetsFolder);
void PresetLOAD(EditorState& s, EditorView& view, PresetFiles& files, const FilePath& presetsFolder);

}  // namespace morvaine
