/*
 * Turns a Handover into lines of text and back, and makes and checks the names of the files that
 * carry that text. Writer and reader keep to one spelling: handoverText escapes each value so that
 * it stays on one line, and readHandover splits at LF before it unescapes. The reader fills a
 * local Handover and gives it out only after the last line has passed, so a caller never sees a
 * half-filled one. Paths are judged on their characters alone, without touching the disk;
 * readHandedOver gets its bytes through the HandedOverFile it is given.
 */
#include "handover/handover_file.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvaine {

namespace {

constexpr std::string_view kHeader = "Morvaine hand-over 1";
// A 64-bit serial gives at most 16 digits, so every name from handoverFileName fits this bound.
constexpr std::size_t kMaxHexDigits = 32;

// The backslash has to be escaped as well: a typed backslash followed by "n" would otherwise come
// back as a line feed.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') return std::nullopt;  // written escaped, never as it is
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the value is malformed.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

template <typename Number>
std::optional<Number> numberOf(std::string_view text) {
    Number n{};
    // One spelling per number: no leading zero, no "+", no "-0".
    const std::string_view digits = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0') || (digits != text && digits == "0"))
        return std::nullopt;
    const char* end = text.data() + text.size();
    // from_chars reports a value too large for Number as an error and stops at the first character
    // that is no digit, so "12x" ends before `end` and is refused. For the unsigned types it takes
    // no minus sign, which refuses "-5" as a process id.
    const auto [at, error] = std::from_chars(text.data(), end, n);
    if (error != std::errc() || at != end) return std::nullopt;
    return n;
}

// "word rest": the word and what follows the single space after it (the rest may be empty or hold spaces).
std::pair<std::string_view, std::string_view> splitWord(std::string_view line) {
    const std::size_t space = line.find(' ');
    // Without a space the word is the whole line; readHandover compares lengths to tell this from
    // an empty rest.
    if (space == std::string_view::npos) return {line, {}};
    return {line.substr(0, space), line.substr(space + 1)};
}

// An index the file gives is checked against both ends before it picks an entry; the entry is then picked
// with at(), so that a bound got wrong here throws instead of reaching past a table.
bool within(int index, int count) { return index >= 0 && index < count; }

// The file names a text box by its field index, while Handover::fields is ordered as
// kHandedFieldBoxes; this turns the one into the other, and -1 means a field that is not handed
// over.
int handedFieldSlot(int field) {
    for (std::size_t i = 0; i < kHandedFieldBoxes.size(); ++i)
        if (kHandedFieldBoxes[i] == field) return static_cast<int>(i);
    return -1;
}

bool isLowerHex(FilePathChar c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

FilePathChar asciiLower(FilePathChar c) { return c >= 'A' && c <= 'Z' ? static_cast<FilePathChar>(c - 'A' + 'a') : c; }

bool isSeparator(FilePathChar c) { return c == kFolderSeparator || c == FilePathChar('/'); }

bool nameMatches(const FilePath& name) {
    const std::size_t prefix = kHandoverNamePrefix.size();
    const std::size_t suffix = kHandoverNameSuffix.size();
    // With a prefix of 18 characters and a suffix of 4, names of 23 to 54 characters pass. This
    // must come first: the loops below index by these lengths, and a shorter name would make the
    // subtraction wrap around.
    if (name.size() <= prefix + suffix || name.size() > prefix + kMaxHexDigits + suffix) return false;
    for (std::size_t i = 0; i < prefix; ++i)
        if (name[i] != FilePathChar(kHandoverNamePrefix[i])) return false;
    for (std::size_t i = 0; i < suffix; ++i)
        if (name[name.size() - suffix + i] != FilePathChar(kHandoverNameSuffix[i])) return false;
    // Hexadecimal digits alone also rule out separators and dots here, so the name cannot lead
    // into another folder.
    for (std::size_t i = prefix; i < name.size() - suffix; ++i)
        if (!isLowerHex(name[i])) return false;
    return true;
}

}  // namespace

std::string handoverText(const Handover& h) {
    std::string text(kHeader);
    text += '\n';
    // The key goes in unescaped, an index being part of it ("list 2"). The space is written even
    // before an empty value, because readHandover refuses a line without it.
    auto line = [&text](std::string_view key, std::string_view value) {
        text += key;
        text += ' ';
        text += escaped(value);
        text += '\n';
    };
    line("car", h.carCode);
    line("game", std::to_string(h.game.id) + " " + std::to_string(h.game.start));
    line("page", std::to_string(h.page));
    for (std::size_t i = 0; i < kHandedFieldBoxes.size(); ++i)
        line("text " + std::to_string(kHandedFieldBoxes[i]), h.fields[i]);
    for (std::size_t k = 0; k < h.lists.size(); ++k) line("list " + std::to_string(k), h.lists[k]);
    for (std::size_t k = 0; k < h.tyres.size(); ++k) line("tyre " + std::to_string(k), h.tyres[k]);
    line("comment", h.comment);
    return text;
}

// Every entry exactly once, nothing unknown: a file that lacks a line, repeats one or was cut short is
// damaged and hands over nothing.
std::optional<Handover> readHandover(std::string_view text) {
    // The final LF is required here so that each find in the loop below succeeds; `end + 1` relies
    // on that.
    if (text.size() > kHandoverMaxBytes || text.empty() || text.back() != '\n') return std::nullopt;
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || lines.front() != kHeader) return std::nullopt;

    Handover h;
    bool car = false, game = false, page = false, comment = false;
    std::array<bool, kHandedFieldBoxes.size()> fields{};
    std::array<bool, kListCount> lists{};
    std::array<bool, kTyreBoxCount> tyres{};
    // True only the first time it is asked about a flag, which it sets as it answers; a repeated
    // entry therefore fails.
    auto once = [](bool& seen) { return !std::exchange(seen, true); };

    for (std::size_t n = 1; n < lines.size(); ++n) {
        const auto [key, rest] = splitWord(lines[n]);
        if (key.size() == lines[n].size()) return std::nullopt;  // every line is "key value"
        if (key == "text" || key == "list" || key == "tyre") {
            const auto [indexText, valueText] = splitWord(rest);
            const std::optional<int> index = numberOf<int>(indexText);
            const std::optional<std::string> value = unescaped(valueText);
            // The second space must be there too: "list 2" is refused, while "list 2 " hands over
            // an empty text.
            if (!index || !value || rest.find(' ') == std::string_view::npos) return std::nullopt;
            if (key == "text") {
                const int slot = handedFieldSlot(*index);
                if (slot < 0 || !once(fields[static_cast<std::size_t>(slot)])) return std::nullopt;
                h.fields[static_cast<std::size_t>(slot)] = *value;
            } else if (key == "list") {
                // The range check stands before at(), so a bad index in the file gives nullopt and
                // not an exception.
                if (!within(*index, kListCount) || !once(lists.at(static_cast<std::size_t>(*index)))) return std::nullopt;
                h.lists.at(static_cast<std::size_t>(*index)) = *value;
            } else {
                if (!within(*index, kTyreBoxCount) || !once(tyres.at(static_cast<std::size_t>(*index)))) return std::nullopt;
                h.tyres.at(static_cast<std::size_t>(*index)) = *value;
            }
            continue;
        }
        const std::optional<std::string> value = unescaped(rest);
        if (!value) return std::nullopt;
        if (key == "car") {
            // The length is counted after unescaping, so a code byte written as an escape still
            // counts as one.
            if (!once(car) || value->size() != 3) return std::nullopt;
            h.carCode = *value;
        } else if (key == "game") {
            const auto [idText, startText] = splitWord(*value);
            const std::optional<ProcessId> id = numberOf<ProcessId>(idText);
            const std::optional<ProcessStart> start = numberOf<ProcessStart>(startText);
            // A missing start leaves startText empty and a third word leaves a space in it;
            // numberOf refuses both. Id 0 stands for no process, so it is refused, but a start of
            // 0 passes.
            if (!once(game) || !id || !start || *id == 0) return std::nullopt;
            h.game = {*id, *start};
        } else if (key == "page") {
            const std::optional<int> p = numberOf<int>(*value);
            if (!once(page) || !p || *p < -1 || *p > kLastHandedPage) return std::nullopt;
            h.page = *p;
        } else if (key == "comment") {
            if (!once(comment)) return std::nullopt;
            h.comment = *value;
        } else {
            return std::nullopt;
        }
    }
    auto all = [](const auto& seen) {
        for (bool s : seen)
            if (!s) return false;
        return true;
    };
    if (!car || !game || !page || !comment || !all(fields) || !all(lists) || !all(tyres)) return std::nullopt;
    return h;
}

// For the folder "/Tmp/" and the path "/tmp/morvaine-handover-1f.txt", the folder is cut to 4
// characters, the path has its separator at index 4, and the name is checked from index 5.
bool handoverPathAccepted(const FilePath& path, const FilePath& temporaryFolder) {
    FilePath folder = temporaryFolder;
    while (!folder.empty() && isSeparator(folder.back())) folder.pop_back();
    // The length test comes before path[folder.size()] and keeps the loop below inside the path.
    if (folder.empty() || path.size() <= folder.size() + 1 || !isSeparator(path[folder.size()])) return false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        // Either separator matches the other, but a separator never matches a letter.
        if (isSeparator(folder[i]) ? !isSeparator(path[i]) : asciiLower(folder[i]) != asciiLower(path[i])) return false;
    }
    return nameMatches(path.substr(folder.size() + 1));
}

FilePath handoverFileName(std::uint64_t serial) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Takes the lowest four bits first and puts each digit in front: 31 gives "f", then "1f". The
    // body runs once even for 0, which gives "0", since nameMatches needs at least one digit.
    do {
        hex.insert(hex.begin(), kDigits[serial & 0xF]);
        serial >>= 4;
    } while (serial != 0);
    return withSuffix(withSuffix(withSuffix(FilePath(), kHandoverNamePrefix), hex), kHandoverNameSuffix);
}

// A file that could not be read and one whose text is refused both give nullopt; the caller cannot
// tell them apart.
std::optional<Handover> readHandedOver(HandedOverFile& file) {
    const std::optional<std::string> content = file.read();
    return content ? readHandover(*content) : std::nullopt;
}

}  // namespace morvaine
