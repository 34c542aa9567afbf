/*
 * Checks how file paths are put together: inFolder joins a folder and an entry with one separator,
 * and withSuffix appends text to a name without changing it. The helpers build paths in the
 * system's own character type, so the same cases hold on each platform.
 */
#include "base/file_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace morvaine {
namespace {

// Appending to an empty path turns plain ASCII into the system's path characters.
FilePath native(const char* ascii) { return withSuffix({}, ascii); }

// '|' stands for the system's own separator.
FilePath withSeparators(const char* ascii) {
    FilePath path;
    for (const char* p = ascii; *p; ++p) path.push_back(*p == '|' ? kFolderSeparator : static_cast<FilePathChar>(*p));
    return path;
}

TEST(FilePathTest, EntryInFolderGetsExactlyOneSeparator) {
    struct Case { const char* folder; const char* expected; };
    const Case cases[] = {
        {"games|lfs", "games|lfs|Presets"},
        {"games|lfs|", "games|lfs|Presets"},
        {"games/lfs/", "games/lfs/Presets"},  // '/' ends a folder on Windows too
        {"", "Presets"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inFolder(withSeparators(c.folder), "Presets"), withSeparators(c.expected)) << c.folder;
}

TEST(FilePathTest, SuffixIsAppendedAsIsAndTheStandardPathReadsTheSameName) {
    const FilePath name = withSuffix(native("race.mrv"), ".~0000beef.tmp");
    EXPECT_EQ(name, native("race.mrv.~0000beef.tmp"));
    // extension() starts at the last dot, so the earlier ".mrv" and ".~0000beef" count as part of
    // the stem.
    EXPECT_EQ(std::filesystem::path(name).filename().extension(), std::filesystem::path(native(".tmp")));
}

}  // namespace
}  // namespace morvaine
