/*
 * Pins down how a text is cut into lines and how edits of single lines are written back. linesOf
 * copies what splitLines finds into owning Line values, so a whole result can be compared with one
 * ==. The editLines tests compare the complete output, so a byte changed outside the edited lines
 * fails a case. Edits name lines from 0, and an empty optional removes the line.
 */
#include "files/line_edits.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morvaine {
namespace {

struct Line {
    std::string text;
    std::string end;
    bool operator==(const Line&) const = default;
};
// GoogleTest finds this through the namespace of Line and prints a failed line as [text|end].
void PrintTo(const Line& line, std::ostream* out) { *out << '[' << line.text << '|' << line.end << ']'; }

// The pieces are copied into strings, so the result does not depend on how long the storage behind
// text lives.
std::vector<Line> linesOf(std::string_view text) {
    std::vector<Line> out;
    for (const TextLine& line : splitLines(text)) out.push_back({std::string(line.text), std::string(line.end)});
    return out;
}

TEST(LineEdits, SplitsAsTheReadersDoWithEachLinesOwnEnd) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"mixed ends", "a\r\nb\nc", {{"a", "\r\n"}, {"b", "\n"}, {"c", ""}}},
        {"empty lines", "\n\r\n", {{"", "\n"}, {"", "\r\n"}}},
        {"a CR alone at the end", "a\r", {{"a", "\r"}}},
        {"only the CR before the LF is the end", "a\r\r\n", {{"a\r", "\r\n"}}},
        {"a CR inside a line", "x\ry\n", {{"x\ry", "\n"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(linesOf(c.text), c.lines) << c.name;
}

TEST(LineEdits, ChangesOnlyTheLinesItIsToldToAndKeepsTheRestByteForByte) {
    using Edits = std::vector<LineEdit>;
    using Appended = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string text;
        Edits edits;
        Appended appended;
        std::string expected;
    };
    const std::string text = "first\r\nsecond\nthird \t\r\nlast";
    const Case cases[] = {
        {"nothing to do", text, {}, {}, text},
        {"a replaced line takes the writer's end in its place", text, {{1, "2nd"}}, {},
         "first\r\n2nd\r\nthird \t\r\nlast"},
        {"a removed line leaves its neighbours as they were", text, {{0, std::nullopt}, {2, std::nullopt}}, {},
         "second\nlast"},
        {"the last line without an end keeps none", text, {{0, "1st"}}, {}, "1st\r\nsecond\nthird \t\r\nlast"},
        {"a replaced last line gets an end", text, {{3, "end"}}, {}, "first\r\nsecond\nthird \t\r\nend\r\n"},
        {"an end is added before appending", text, {}, {"new", "newer"},
         "first\r\nsecond\nthird \t\r\nlast\r\nnew\r\nnewer\r\n"},
        {"a CR alone at the end becomes a CR LF", "a\r", {}, {"b"}, "a\r\nb\r\n"},
        {"appended after a removed last line", text, {{3, std::nullopt}}, {"x"}, "first\r\nsecond\nthird \t\r\nx\r\n"},
        {"into an empty text", "", {}, {"only"}, "only\r\n"},
        {"every line removed", "a\nb\n", {{0, std::nullopt}, {1, std::nullopt}}, {}, ""},
        {"an edit beyond the lines is none", text, {{4, "x"}, {99, std::nullopt}}, {}, text},
        {"the later of two edits of a line counts", text, {{1, "one"}, {1, "two"}}, {},
         "first\r\ntwo\r\nthird \t\r\nlast"},
        {"an edit named out of order", text, {{2, "c"}, {0, "a"}}, {}, "a\r\nsecond\nc\r\nlast"},
    };
    for (const Case& c : cases) EXPECT_EQ(editLines(c.text, c.edits, c.appended, "\r\n"), c.expected) << c.name;
}

TEST(LineEdits, WritesTheLineEndItIsGiven) {
    const std::vector<LineEdit> edits{{0, "A"}};
    const std::vector<std::string> appended{"C"};
    EXPECT_EQ(editLines("a\r\nb", edits, appended, "\n"), "A\nb\nC\n");
}

}  // namespace
}  // namespace morvaine
