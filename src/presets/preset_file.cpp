// Saving and loading presets. Both end by applying the editor to the game, as the Save and Load buttons
// always have; a load that fails or names another car changes neither the editor nor the game.
#include "presets/preset_file.h"

#include <fstream>
#include <system_error>

#include "base/numbers.h"
#include "cardata/transfer.h"

namespace morvaine {

namespace {

// A failed save has always named the load routine in its message; the text stays as users know it.
constexpr std::string_view kSaveFailed = "Error: Preset.";
constexpr std::string_view kSaveFailedRoutine = "PresetLOAD";
constexpr std::string_view kLoadFailed = "PresetLOAD";
constexpr std::string_view kWrongCarTitle = "Wrong cartype";
constexpr std::string_view kLineEnd = "\r\n";

// A preset that cannot be read as one: missing lines, an overlong line, not text at all.
struct NotAPreset {};

FileDialogSetup presetDialogSetup(const std::filesystem::path& presetsFolder) {
    FileDialogSetup setup;
    setup.filterName = "Morvaine";
    setup.filterPattern = "*.mrv";
    setup.fileName = "*.mrv";
    setup.initialFolder = presetsFolder;
    return setup;
}

int valueLineCount(std::int16_t carIndex) { return carIndex == kCarXFG ? kXfgFieldCount : kFieldCount; }

// Lines ended by CR LF or by LF alone; a final line needs no end.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    std::optional<std::string> next() {
        if (rest_.empty()) return std::nullopt;
        const std::size_t end = rest_.find('\n');
        std::string_view line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kPresetMaxLineLength) throw NotAPreset{};
        return std::string(line);
    }

    std::string required() {
        std::optional<std::string> line = next();
        if (!line) throw NotAPreset{};
        return std::move(*line);
    }

private:
    std::string_view rest_;
};

// A preset written where the other decimal separator is used must still load with its values, so a line
// that is a number only with this user's separator is taken in this user's form. Anything else, text
// included, stays exactly as the file has it.
std::string inUserForm(std::string line, NumberFormat fmt) {
    if (parseNumber(line, fmt)) return line;
    std::string converted = line;
    bool changed = false;
    for (char& c : converted) {
        if ((c == '.' || c == ',') && c != fmt.decimalSeparator) {
            c = fmt.decimalSeparator;
            changed = true;
        }
    }
    return changed && parseNumber(converted, fmt) ? converted : line;
}

}  // namespace

std::string formatPreset(const EditorState& s, const std::string& comment) {
    std::string out;
    auto writeLine = [&out](std::string_view text) {
        out.append(text);
        out.append(kLineEnd);
    };
    writeLine(kPresetHeader);
    writeLine(s.car.CARname);
    writeLine(formatInteger(s.car.CARindex));
    writeLine("");
    for (int i = 0; i < valueLineCount(s.car.CARindex); ++i) writeLine(toText(s.fields.DataValue[i], s.format()));
    if (!comment.empty()) writeLine(comment);
    return out;
}

void PresetSAVE(EditorState& s, EditorView& view, PresetFiles& files, const std::filesystem::path& presetsFolder) {
    std::optional<std::filesystem::path> chosen =
        s.dialogs().choosePresetFile(FileDialogMode::Save, presetDialogSetup(presetsFolder));
    if (!chosen) return;

    bool saved = false;
    try {
        saved = files.writeFile(*chosen, formatPreset(s, view.presetComment()));
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) {
        s.dialogs().message(std::string(kSaveFailed) + std::string(kSaveFailedRoutine));
        return;
    }
    ApplyChanges(s, view);
}

void PresetLOAD(EditorState& s, EditorView& view, PresetFiles& files, const std::filesystem::path& presetsFolder) {
    std::optional<std::filesystem::path> chosen =
        s.dialogs().choosePresetFile(FileDialogMode::Open, presetDialogSetup(presetsFolder));
    if (!chosen) return;

    const NumberFormat fmt = s.format();
    std::optional<std::string> comment;
    try {
        const std::optional<std::string> content = files.readFile(*chosen);
        if (!content || content->size() > kPresetMaxFileSize || content->find('\0') != std::string::npos)
            throw NotAPreset{};

        LineReader lines(*content);
        lines.required();  // the header: any text will do
        const std::string carName = lines.required();
        const std::int16_t carIndex = toInt16(Value(inUserForm(lines.required(), fmt)), fmt);
        if (carIndex != s.car.CARindex) {
            s.dialogs().message("Could not load this preset. Select the " + carName + ", and try again.",
                                kWrongCarTitle);
            return;
        }
        lines.required();  // the empty separator line
        // Each slot takes its line as soon as it is read: a file that breaks off leaves the lines before.
        for (int i = 0; i < valueLineCount(s.car.CARindex); ++i)
            s.fields.DataValue[i] = Value(inUserForm(lines.required(), fmt));
        comment = lines.next();
    } catch (const NotAPreset&) {
        s.dialogs().message(kLoadFailed);
        return;
    } catch (const ConversionError&) {
        s.dialogs().message(kLoadFailed);
        return;
    }

    if (comment) view.setPresetComment(*comment);
    DataIN_format(s, view);
    ApplyChanges(s, view);
}

std::filesystem::path DiskPresetFiles::temporaryPath(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

std::optional<std::string> DiskPresetFiles::readFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;

    std::string content;
    char buffer[4096];
    // Read in pieces and stop early: a huge file is refused without being taken into memory.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (content.size() > kPresetMaxFileSize) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return content;
}

bool DiskPresetFiles::writeFile(const std::filesystem::path& path, const std::string& content) {
    const std::filesystem::path temporary = temporaryPath(path);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // Not created: whatever stands in the way (a folder of that name, a missing folder) is not ours to remove.
    if (!out) return false;
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();

    std::error_code ec;
    if (out) {
        // Replaces an existing file of that name in one step, on Windows as well.
        std::filesystem::rename(temporary, path, ec);
        if (!ec) return true;
    }
    std::filesystem::remove(temporary, ec);
    return false;
}

}  // namespace morvaine
