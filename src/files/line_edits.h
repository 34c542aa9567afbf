// A text file written whole that keeps what it does not understand. Another version of the program, or the
// user by hand, may have written lines this copy cannot read; a rewrite changes only the lines it was asked
// to and passes every other line through as it stood, byte for byte, its own line end included (CR LF, LF
// alone, or none at the end of the file). Nothing here knows what a line means: the caller reads the lines,
// decides which of them a change replaces or removes and which new lines go at the end.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvaine {

// One line of a text as it stands: its text, and its line end. Split as the program's readers split a
// file: at each LF, with a CR right before it counted as part of the line end. The last line's end may be
// nothing, or a CR alone (which the readers drop too).
struct TextLine {
    std::string_view text;
    std::string_view end;
};
// A text that ends with a line end has no empty line after it; an empty text has no lines.
std::vector<TextLine> splitLines(std::string_view text);

// What becomes of one line: replaced by `text` followed by the writer's line end, or removed.
struct LineEdit {
    std::size_t line = 0;             // its place in splitLines' lines
    std::optional<std::string> text;  // nothing removes the line; a text holds no LF
};

// `text` with `edits` made and `appended` at its end, each with `lineEnd`; every line no edit names stays
// as it stood. A last line without a complete line end gets one before anything is appended after it, so
// that it stays a line of its own. An edit for a line the text does not have is no edit; of two edits of
// one line the later one counts.
std::string editLines(std::string_view text, std::span<const LineEdit> edits, std::span<const std::string> appended,
                      std::string_view lineEnd);

}  // namespace morvaine
