/*
 * Splits a text into views that together cover every byte, then joins them again with the edits
 * applied, so untouched lines come out exactly as they went in.
 */
#include "files/line_edits.h"

namespace morvaine {

std::vector<TextLine> splitLines(std::string_view text) {
    std::vector<TextLine> lines;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        const std::size_t size = feed == std::string_view::npos ? text.size() : feed;
        std::size_t length = size;
        // For "ab\r\n" the LF is at 3 and length drops to 2, leaving "\r\n" as the end; the length
        // check covers a line that is only an LF.
        if (length > 0 && text[length - 1] == '\r') --length;
        const std::size_t taken = feed == std::string_view::npos ? text.size() : feed + 1;
        // Both views point into the caller's text, which must outlive the returned lines.
        lines.push_back({text.substr(0, length), text.substr(length, taken - length)});
        text.remove_prefix(taken);
    }
    return lines;
}

std::string editLines(std::string_view text, std::span<const LineEdit> edits, std::span<const std::string> appended,
                      std::string_view lineEnd) {
    const std::vector<TextLine> lines = splitLines(text);
    std::vector<const LineEdit*> editOf(lines.size(), nullptr);
    for (const LineEdit& edit : edits)
        if (edit.line < lines.size()) editOf[edit.line] = &edit;

    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An edit without text matches neither branch, which drops the line and its end.
        if (!editOf[i]) {
            out += lines[i].text;
            out += lines[i].end;
        } else if (editOf[i]->text) {
            out += *editOf[i]->text;
            out += lineEnd;
        }
    }
    // With nothing to append, a kept last line without an end stays so.
    if (appended.empty()) return out;
    // A CR alone at the very end is already the start of a CR LF.
    if (!out.empty() && out.back() != '\n') out += out.back() == '\r' ? std::string_view("\n") : lineEnd;
    for (const std::string& line : appended) {
        out += line;
        out += lineEnd;
    }
    return out;
}

}  // namespace morvaine
