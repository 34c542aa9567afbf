// Saving and loading presets. Both end by applying the editor to the game, as the Save and Load buttons
// always have; a load that fails or names another car changes neither the editor nor the game.
#include "presets/preset_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "base/numbers.h"
#include "base/showable_text.h"
#include "cardata/transfer.h"
#include "cardata/undo.h"
#include "files/disk_operations.h"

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

FileDialogSetup presetDialogSetup(const FilePath& presetsFolder) {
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



// Files through their descriptors: an exclusive create is the one thing the streams cannot ask for.
#ifdef _WIN32
constexpr int kReadFlags = _O_RDONLY | _O_BINARY;
constexpr int kCreateNewFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
int openFile(const FilePath& path, int flags) { return _wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE); }
int readSome(int fd, char* buffer, unsigned size) { return _read(fd, buffer, size); }
int writeSome(int fd, const char* data, unsigned size) { return _write(fd, data, size); }
int closeFile(int fd) { return _close(fd); }
#else
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC;
constexpr int kCreateNewFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
int openFile(const FilePath& path, int flags) { return ::open(path.c_str(), flags, 0666); }
int readSome(int fd, char* buffer, unsigned size) { return static_cast<int>(::read(fd, buffer, size)); }
int writeSome(int fd, const char* data, unsigned size) { return static_cast<int>(::write(fd, data, size)); }
int closeFile(int fd) { return ::close(fd); }
#endif

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) closeFile(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool close() { return closeFile(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(data.size(), 1u << 20));
        const int written = writeSome(fd, data.data(), piece);
        if (written <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

// A preset written where the other decimal separator is used must still load with its values, so a line
// that is a number only with this user's separator is taken in this user's form. Anything else, text
// included, stays exactly as the file has it.
std::string presetLineInUserForm(std::string line, NumberFormat fmt) {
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

std::string formatPreset(const EditorState& s, const std::string& comment) {
    return formatPresetValues(s.car.CARname, s.car.CARindex, s.fields.DataValue, s.format(), comment);
}

std::string formatPresetValues(std::string_view carName, std::int16_t carIndex, const FieldValues& values,
                               NumberFormat fmt, std::string_view comment) {
    std::string out;
    auto writeLine = [&out](std::string_view text) {
        out.append(text);
        out.append(kLineEnd);
    };
    writeLine(kPresetHeader);
    writeLine(carName);
    writeLine(formatInteger(carIndex));
    writeLine("");
    for (int i = 0; i < valueLineCount(carIndex); ++i) writeLine(toText(values[static_cast<std::size_t>(i)], fmt));
    if (!comment.empty()) writeLine(comment);
    return out;
}

void PresetSAVE(EditorState& s, EditorView& view, PresetFiles& files, const FilePath& presetsFolder) {
    std::optional<FilePath> chosen =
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
    WriteCommand command(s, "Save");
    command.nameInHistory("Save " + fileNameText(*chosen));
    ApplyChanges(s, view);
}

PresetText readPresetText(const EditorState& s, std::string_view content) {
    const NumberFormat fmt = s.format();
    // The preset is read whole into a copy of the slots, so that no failure leaves half of it anywhere.
    PresetText read;
    FieldValues preset = s.fields.DataValue;
    try {
        if (content.size() > kPresetMaxFileSize || content.find('\0') != std::string_view::npos) throw NotAPreset{};
        LineReader lines(content);
        lines.required();  // the header: any text will do
        read.carName = lines.required();
        read.carIndex = toInt16(Value(presetLineInUserForm(lines.required(), fmt)), fmt);
        if (read.carIndex != s.car.CARindex) return read;
        lines.required();  // the empty separator line
        for (; read.valuesRead < valueLineCount(s.car.CARindex); ++read.valuesRead)
            preset[static_cast<std::size_t>(read.valuesRead)] = Value(presetLineInUserForm(lines.required(), fmt));
        read.comment = lines.next();
    } catch (const NotAPreset&) {
        // A text of the loaded car that ends or fails in its value lines keeps its car, without values.
        if (read.carIndex == s.car.CARindex) return {read.carIndex, read.carName, std::nullopt, std::nullopt, read.valuesRead};
        return {};
    } catch (const ConversionError&) {
        return {};
    }
    read.values = std::move(preset);
    return read;
}

PresetReading readPreset(const EditorState& s, PresetFiles& files, const FilePath& path) {
    PresetReading reading;
    const std::optional<std::string> content = files.readFile(path);
    PresetText read = content ? readPresetText(s, *content) : PresetText{};
    if (read.carIndex && *read.carIndex != s.car.CARindex) {
        reading.failure = "Could not load this preset. Select the " + read.carName + ", and try again.";
        reading.failureTitle = kWrongCarTitle;
    } else if (!read.values) {
        reading.failure = kLoadFailed;
        reading.failureTitle = kProgramTitle;
    } else {
        reading.values = std::move(read.values);
        reading.comment = std::move(read.comment);
    }
    return reading;
}

std::string_view roundTripMessage(RoundTripFailure failure) {
    switch (failure) {
        case RoundTripFailure::None: return {};
        case RoundTripFailure::NotShown: return kDataInFailure;
        case RoundTripFailure::NotStored: return kWriteAnyFailure;
    }
    return {};
}

bool loadValues(EditorState& s, EditorView& view, const FieldValues& values, std::string_view command,
                std::string_view historyName, const std::optional<std::string>& comment) {
    // Every value must show in the editor and come back from it in a form its field can store; the first
    // that does not is reported once, nothing is written, and the editor shows the game again.
    const RoundTripFailure failure = checkRoundTrip(values, s.car.CARindex, s.format());
    if (failure != RoundTripFailure::None) {
        s.dialogs().message(roundTripMessage(failure));
        reloadUnlessRefused(s, view);
        return false;
    }

    s.fields.DataValue = values;
    if (comment) view.setPresetComment(*comment);
    DataIN_format(s, view);
    WriteCommand write(s, command);
    write.nameInHistory(historyName);
    ApplyChanges(s, view);
    return true;
}

void PresetLOAD(EditorState& s, EditorView& view, PresetFiles& files, const FilePath& presetsFolder) {
    std::optional<FilePath> chosen =
        s.dialogs().choosePresetFile(FileDialogMode::Open, presetDialogSetup(presetsFolder));
    if (chosen) loadPresetFile(s, view, files, *chosen);
}

void loadPresetFile(EditorState& s, EditorView& view, PresetFiles& files, const FilePath& path) {
    const PresetReading reading = readPreset(s, files, path);
    if (!reading.values) {
        s.dialogs().message(reading.failure, reading.failureTitle);
        return;
    }
    loadValues(s, view, *reading.values, "Load", "Load " + fileNameText(path), reading.comment);
}

std::string pathText(const FilePath& path) {
#ifdef _WIN32
    // UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
    std::string text;
    for (std::size_t i = 0; i < path.size(); ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(path[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(path[++i]) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
#else
    return path;
#endif
}

FilePath pathOfText(std::string_view text) {
#ifdef _WIN32
    FilePath path;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = showableCharacter(text.substr(i));
        std::uint32_t c = 0xFFFD;
        if (length == 1) {
            c = static_cast<unsigned char>(text[i]);
        } else if (length > 1) {
            c = static_cast<unsigned char>(text[i]) & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (c >= 0x10000) {
            path += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            path += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            path += static_cast<wchar_t>(c);
        }
        i += length > 0 ? length : 1;
    }
    return path;
#else
    return FilePath(text);
#endif
}

std::string fileNameText(const FilePath& path) {
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != kFolderSeparator && path[start - 1] != FilePathChar('/')) --start;
    return pathText(path.substr(start));
}

std::optional<std::string> DiskPresetFiles::readFile(const FilePath& path) {
    if (disk::isFolder(path)) return std::nullopt;
    const int fd = openFile(path, kReadFlags);
    if (fd < 0) return std::nullopt;
    FileDescriptor file(fd);

    std::string content;
    char buffer[4096];
    // Read in pieces and stop early: a huge file is refused without being taken into memory.
    for (;;) {
        const int got = readSome(file.get(), buffer, sizeof buffer);
        if (got < 0) return std::nullopt;
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > kPresetMaxFileSize) return std::nullopt;
    }
}

bool DiskPresetFiles::writeFile(const FilePath& path, const std::string& content) {
    // The new file is built beside the chosen one under a name of its own, created exclusively, so that no
    // file of the user's is ever opened for writing but the chosen one, and that only by the final rename.
    FilePath temporary;
    int fd = -1;
    for (unsigned attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
        temporary = temporaryNameBeside(path, suffixes_());
        fd = openFile(temporary, kCreateNewFlags);
        if (fd < 0 && errno != EEXIST) return false;  // the folder is missing or not ours to write
    }
    if (fd < 0) return false;

    bool written;
    {
        FileDescriptor file(fd);
        written = writeAll(file.get(), content) && file.close();
    }
    // Replaces an existing file of that name in one step, on Windows as well.
    if (written && disk::replaceWith(temporary, path)) return true;
    disk::removeFile(temporary);
    return false;
}

}  // namespace morvaine
