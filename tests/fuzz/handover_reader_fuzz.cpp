// Arbitrary bytes as a hand-over file, read as the administrator instance reads it at start-up.
//
// Beyond "no crash" and bounded time: a file is refused whole, or it is taken with every entry exactly once
// and nothing else -- its lines are, in some order, exactly the lines the same hand-over is written as --,
// the page within the pages that can be in view and the process named.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "handover/handover_file.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "hand-over oracle failed: %s\n", what);
    std::abort();
}

std::vector<std::string_view> sortedLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto handover = morvaine::readHandover(text);
    if (!handover) return 0;
    if (size > morvaine::kHandoverMaxBytes) fail("a file over the bound was taken");
    if (handover->carCode.size() != 3) fail("a car code that is not three bytes");
    if (handover->game.id == 0) fail("no process named");
    if (handover->page < -1 || handover->page > morvaine::kLastHandedPage) fail("a page that cannot be in view");
    const std::string written = morvaine::handoverText(*handover);
    if (sortedLines(written) != sortedLines(text)) fail("the file's lines are not each entry exactly once");
    const auto again = morvaine::readHandover(written);
    if (!again || *again != *handover) fail("what was taken does not read back");
    return 0;
}
