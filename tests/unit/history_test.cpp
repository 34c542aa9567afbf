// The history files: the entry format, a reader that survives any damage and reads whatever the writer
// writes, a NaN kept by its bits, the bound of 1,000 entries per car kept through a temporary file under a
// lock that running copies share, a folder that cannot be written told once, and Restore.
#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/status_poll.h"
#include "car_transfer_fixture.h"
#include "cardata/undo.h"
#include "files/disk_operations.h"
#include "history/history.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

namespace fs = std::filesystem;
using testing::fieldAddress;
using Texts = std::vector<std::string>;

const Texts kXrgValues = {"0",    "4",    "1998",   "12",   "0",     "0.86", "0.55", "0.3",    "7000",
                          "0.2",  "2",    "942",    "1",    "7",     "1.171429", "0.458", "4", "0.205",
                          "0.55", "0.1905", "0.19", "0.195", "0.55", "0.1905", "0.18"};

// Entry n of a run: its displacement says which.
HistoryEntry entryNumber(int n, std::string command = "Apply") {
    HistoryEntry entry{"2024-05-01 14:03:22", std::move(command), "XRG", kXrgValues, {{4, "0", "1.25"}}};
    entry.values[2] = std::to_string(n);
    return entry;
}

std::string entriesText(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n) text += formatHistoryEntry(entryNumber(n));
    return text;
}

// Entry n as a file may hold it with `from` changed into `to`: what another version of the program, or the
// user by hand, may have written.
std::string editedEntry(int n, const std::string& from, const std::string& to) {
    std::string text = formatHistoryEntry(entryNumber(n));
    const std::size_t at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "no \"" << from << "\" in entry " << n;
    else text.replace(at, from.size(), to);
    return text;
}

// Entries this copy cannot read, or reads and would write otherwise: a command of another version, a value
// spelled as it does not know, LF line ends, a change under another name than the table's.
std::string unknownCommandEntry(int n) { return editedEntry(n, "command Apply", "command Share race.mrv"); }
std::string unknownValueEntry(int n) { return editedEntry(n, "value 11 942\r\n", "value 11 942 kg\r\n"); }
std::string renamedChangeEntry(int n) { return editedEntry(n, "change 4 Boost:", "change 4 Turbo boost:"); }
std::string lineFeedEntry(int n) {
    std::string text = formatHistoryEntry(entryNumber(n));
    std::erase(text, '\r');
    return text;
}

// Two files' bytes, compared without printing (or diffing) a thousand entries when they differ.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto [at, _] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const std::size_t offset = static_cast<std::size_t>(at - actual.begin());
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected, first differing at " << offset << ": \""
                                         << actual.substr(offset, 80) << "\" against \""
                                         << expected.substr(offset, 80) << "\"";
}

std::vector<std::string> displacements(const HistoryReading& reading) {
    std::vector<std::string> out;
    for (const HistoryEntry& entry : reading.entries) out.push_back(entry.values.at(2));
    return out;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string busyMessage(const FilePath& folder) {
    return "The history could not be saved: another running copy of Morvaine kept " + fs::path(folder).string() + " busy.";
}

TEST(HistoryFormat, AnEntryIsItsLinesFromAnEmptyOneToEnd) {
    HistoryEntry entry{"2024-05-01 14:03:22", "Load race.mrv", "XFG",
                       {"0", "4", "1298.392", "12", "1,25", "NaN", "-Inf", "0.6", "1", "1", "2", "10.96", "2", "7",
                        "1.068452", "0.1071429", "6", "0.185", "0.5", "0.1905", "0.1778"},
                       {{4, "1", "1,25"}, {17, "185", "195"}}};

    EXPECT_EQ(formatHistoryEntry(entry),
              "\r\nMorvaine history entry\r\ntime 2024-05-01 14:03:22\r\ncommand Load race.mrv\r\ncar XFG\r\n"
              "value 0 0\r\nvalue 1 4\r\nvalue 2 1298.392\r\nvalue 3 12\r\nvalue 4 1,25\r\nvalue 5 NaN\r\n"
              "value 6 -Inf\r\nvalue 7 0.6\r\nvalue 8 1\r\nvalue 9 1\r\nvalue 10 2\r\nvalue 11 10.96\r\n"
              "value 12 2\r\nvalue 13 7\r\nvalue 14 1.068452\r\nvalue 15 0.1071429\r\nvalue 16 6\r\n"
              "value 17 0.185\r\nvalue 18 0.5\r\nvalue 19 0.1905\r\nvalue 20 0.1778\r\n"
              "change 4 Boost: 1 \xE2\x86\x92 1,25\r\nchange 17 Tire width (mm): 185 \xE2\x86\x92 195\r\nend\r\n");
    EXPECT_EQ(changesText(entry), "Boost 1 \xE2\x86\x92 1,25, Tire width (mm) 185 \xE2\x86\x92 195");

    const HistoryReading reading = parseHistory(formatHistoryEntry(entry));
    EXPECT_EQ(reading.entries, std::vector<HistoryEntry>{entry});
    EXPECT_EQ(reading.skipped, 0u);
}

TEST(HistoryFormat, EntriesComeNewestFirstWithEitherLineEnd) {
    std::string lf = entriesText(1, 3);
    std::erase(lf, '\r');
    for (const std::string& text : {entriesText(1, 3), lf}) {
        const HistoryReading reading = parseHistory(text);
        EXPECT_EQ(displacements(reading), (Texts{"3", "2", "1"}));
        EXPECT_EQ(reading.skipped, 0u);
    }
    EXPECT_TRUE(parseHistory("").entries.empty());
}

TEST(HistoryFormat, ADamagedEntryCostsItselfAndNoOther) {
    // Entries 1..3 with the second one's text changed; the first and third are read, one is skipped.
    struct Case { const char* what; std::string from; std::string to; };
    const std::vector<Case> cases = {
        {"no end", "end\r\n", ""},
        {"a value line missing", "value 24 0.18\r\n", ""},
        {"a value out of order", "value 3 12\r\nvalue 4 0", "value 4 0\r\nvalue 3 12"},
        {"a value that is no number", "value 11 942", "value 11 heavy"},
        {"bits in lower case", "value 11 942", "value 11 bits ffc00000"},
        {"bits of seven digits", "value 11 942", "value 11 bits FFC0000"},
        {"bits of nine digits", "value 11 942", "value 11 bits FFC000000"},
        {"bits without their blank", "value 11 942", "value 11 bitsFFC00000"},
        {"bits with a blank after", "value 11 942", "value 11 bits FFC00000 "},
        {"the bits of a number", "value 11 942", "value 11 bits 3F800000"},
        {"the bits of an infinity", "value 11 942", "value 11 bits 7F800000"},
        {"bits in a byte field", "value 12 1", "value 12 bits FFC00000"},
        {"an empty value", "value 11 942", "value 11 "},
        {"an unknown command", "command Apply", "command Format C:"},
        {"a bare Load", "command Apply", "command Load "},
        {"a car without fields", "car XRG", "car FZR"},
        {"no time", "time 2024-05-01 14:03:22", "time "},
        {"a change beyond the fields", "change 4 ", "change 25 "},
        {"a change without its arrow", "\xE2\x86\x92", "->"},
        {"a NUL in a change", "1.25\r\nend", std::string("1.2\0", 4) + "5\r\nend"},
        {"not UTF-8", "command Apply", "command Load r\xFF" "ce.mrv"},
        {"a line after its end", "end\r\n", "end\r\nmore\r\n"},
        {"a line far too long", "value 11 942", "value 11 942" + std::string(5000, '0')},
        {"cut in the middle of a line, the next appended", "value 12 1\r\nvalue 13 7\r\nvalue 14 1.171429\r\nvalue 15 0.458\r\nvalue 16 4\r\nvalue 17 0.205\r\nvalue 18 0.55\r\nvalue 19 0.1905\r\nvalue 20 0.19\r\nvalue 21 0.195\r\nvalue 22 0.55\r\nvalue 23 0.1905\r\nvalue 24 0.18\r\nchange 4 Boost: 0 \xE2\x86\x92 1.25\r\nend\r\n", "value 12 1\r\nval"},
    };
    const std::string first = formatHistoryEntry(entryNumber(1));
    const std::string second = formatHistoryEntry(entryNumber(2));
    const std::string third = formatHistoryEntry(entryNumber(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = second;
        const std::size_t at = damaged.find(c.from);
        ASSERT_NE(at, std::string::npos);
        damaged.replace(at, c.from.size(), c.to);

        const HistoryReading reading = parseHistory(first + damaged + third);

        EXPECT_EQ(displacements(reading), (Texts{"3", "1"}));
        EXPECT_EQ(reading.skipped, 1u);
    }
}

// Whatever the writer is given, its reader reads back: texts with control characters (Windows allows DEL
// in a file name) or broken UTF-8 are written with U+FFFD in their place, and no line outgrows the reader.
TEST(HistoryFormat, EveryCommandTheWriterWritesReadsBack) {
    const std::string longName(5000, 'a');
    struct Case { std::string command; std::string read; };
    const std::vector<Case> cases = {
        {"Apply", "Apply"},
        {"Default Selected Car", "Default Selected Car"},
        {"Default All Cars", "Default All Cars"},
        {"Undo", "Undo"},
        {"Redo", "Redo"},
        {"Restore", "Restore"},
        {"Load race.mrv", "Load race.mrv"},
        {"Keep xrg_race.mrv", "Keep xrg_race.mrv"},
        {"Keep ", "Keep \xEF\xBF\xBD"},
        {"Paste", "Paste"},
        {"Paste heavy.mrv", "Paste heavy.mrv"},
        {"Paste ", "Paste \xEF\xBF\xBD"},
        {"Save caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x8F\x81.mrv", "Save caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x8F\x81.mrv"},
        {"Load race\x7F.mrv", "Load race\xEF\xBF\xBD.mrv"},
        {"Save a\x01" "b\x1F.mrv", "Save a\xEF\xBF\xBD" "b\xEF\xBF\xBD.mrv"},
        {"Load tab\there.mrv", "Load tab\xEF\xBF\xBDhere.mrv"},
        {"Load cr\rlf\n.mrv", "Load cr\xEF\xBF\xBDlf\xEF\xBF\xBD.mrv"},
        {std::string("Load nul\0.mrv", 13), "Load nul\xEF\xBF\xBD.mrv"},
        {"Load r\xFF" "ce.mrv", "Load r\xEF\xBF\xBD" "ce.mrv"},
        {"Load cut\xC3", "Load cut\xEF\xBF\xBD"},
        {"Load ", "Load \xEF\xBF\xBD"},
        {"Save ", "Save \xEF\xBF\xBD"},
        // The line "command <text>" stays within the reader's 4,096 bytes.
        {"Save " + longName, "Save " + longName.substr(0, 4096 - 8 - 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read.substr(0, 40));
        HistoryEntry entry = entryNumber(7, c.command);

        const HistoryReading reading = parseHistory(formatHistoryEntry(entry));

        ASSERT_EQ(reading.entries.size(), 1u);
        EXPECT_EQ(reading.skipped, 0u);
        EXPECT_EQ(reading.entries[0].command, c.read);
        EXPECT_EQ(reading.entries[0].values, entry.values);
    }
}

TEST(HistoryFormat, TimesAndChangesReadBackToo) {
    struct Case { std::string time; std::string before; std::string read; std::string readBefore; };
    const std::vector<Case> cases = {
        {"2024-05-01 14:03:22", "0", "2024-05-01 14:03:22", "0"},
        {"", "", "?", ""},
        {"14:03\x7F", "1\x1B", "14:03\xEF\xBF\xBD", "1\xEF\xBF\xBD"},
        {std::string(100, '9'), "0", std::string(64, '9'), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        HistoryEntry entry = entryNumber(7);
        entry.time = c.time;
        entry.changes = {{4, c.before, "1.25"}};

        const HistoryReading reading = parseHistory(formatHistoryEntry(entry));

        ASSERT_EQ(reading.entries.size(), 1u);
        EXPECT_EQ(reading.entries[0].time, c.read);
        EXPECT_EQ(reading.entries[0].changes, (std::vector<FieldChange>{{4, c.readBefore, "1.25"}}));
    }
}

// A NaN's bits are a value line of their own; the older spelling "NaN" is still read.
TEST(HistoryFormat, ANotANumbersBitsAreAValueLine) {
    HistoryEntry entry = entryNumber(7);
    entry.values[11] = "bits FFC00000";
    entry.values[5] = "bits 7F800001";
    entry.values[6] = "NaN";
    entry.values[7] = "-Inf";

    const std::string text = formatHistoryEntry(entry);

    EXPECT_NE(text.find("\r\nvalue 11 bits FFC00000\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nvalue 5 bits 7F800001\r\n"), std::string::npos);
    const HistoryReading reading = parseHistory(text);
    EXPECT_EQ(reading.entries, std::vector<HistoryEntry>{entry});
    EXPECT_EQ(reading.skipped, 0u);
}

TEST(HistoryFormat, TextOutsideTheEntriesIsOneSkippedPieceEach) {
    struct Case { std::string text; Texts read; std::size_t skipped; };
    const std::vector<Case> cases = {
        {"the rest of a cut entry\r\nvalue 3 1\r\nend\r\n" + entriesText(1, 2), {"2", "1"}, 1},
        {"\r\n\r\n" + entriesText(1, 1) + "\r\n\r\n", {"1"}, 0},
        {std::string(100000, 'x'), {}, 1},
        {std::string(1000, '\n'), {}, 0},
        {"Morvaine history entry\r\nMorvaine history entry\r\n" + entriesText(5, 5), {"5"}, 2},
    };
    for (const Case& c : cases) {
        const HistoryReading reading = parseHistory(c.text);
        EXPECT_EQ(displacements(reading), c.read);
        EXPECT_EQ(reading.skipped, c.skipped);
    }
}

// A trim keeps the newest entries as the bytes they were, whether this copy reads them or not, with the empty
// line before the oldest kept one; what comes before the first entry goes with the oldest.
TEST(HistoryTrim, KeepsTheNewestEntriesAsTheBytesTheyWere) {
    const std::string one = formatHistoryEntry(entryNumber(1));
    const std::string command = unknownCommandEntry(2);
    const std::string value = unknownValueEntry(3);
    const std::string lineFeed = lineFeedEntry(4);
    const std::string renamed = renamedChangeEntry(5);
    const std::string cut = "value 24 0.18\r\nend\r\n";  // the rest of an entry whose start a tail read cut off
    const std::string bare = "\r\nMorvaine history entry\r\n";  // an entry that is its start line alone
    struct Case { const char* what; std::string text; std::size_t limit; std::string kept; };
    const std::vector<Case> cases = {
        {"the oldest two of five dropped", one + command + value + lineFeed + renamed, 3, value + lineFeed + renamed},
        {"the ones it cannot read count", one + command + value + lineFeed + renamed, 4,
         command + value + lineFeed + renamed},
        {"a start line alone counts", one + bare + value, 2, bare + value},
        {"text before the first entry goes with the oldest", cut + one + command + value, 2, command + value},
        {"at the bound nothing is dropped, nor the text before", cut + one + command, 2, cut + one + command},
        {"below it neither", "a note\r\n" + one, 2, "a note\r\n" + one},
        {"no entry at all", "a note\r\n", 1, "a note\r\n"},
        {"LF line ends stay", lineFeedEntry(1) + lineFeedEntry(2) + lineFeed, 2, lineFeedEntry(2) + lineFeed},
        {"no empty line before the start line", "Morvaine history entry\r\nx\r\nMorvaine history entry\r\ny\r\n", 1,
         "Morvaine history entry\r\ny\r\n"},
        {"a start line that ends the text", one + value + "\r\nMorvaine history entry", 1, "\r\nMorvaine history entry"},
        {"a start line with a blank is no start line", one + "\r\nMorvaine history entry \r\n" + value, 1, value},
        {"a thousand and one: the oldest goes", entriesText(1, 1001), 1000, entriesText(2, 1001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trimHistory(c.text, c.limit), c.kept);
    }
    EXPECT_EQ(countHistoryEntries(one + command + bare + cut), 3u);
    EXPECT_EQ(countHistoryEntries(cut), 0u);
}

// A history in a folder of its own, with a clock that counts.
class HistoryTest : public testing::CarTransferTest {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               ("morvaine-history-" + std::string(test->name()) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        folder = root / "History";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    History historyIn(const fs::path& where, FilesUnderLock& files) {
        return History(files, where.native(), dialogs, [this] { return "2024-05-01 14:00:" + std::to_string(++ticks); });
    }

    fs::path root;
    fs::path folder;
    int ticks = 0;
    DiskFilesUnderLock disk;
};

TEST_F(HistoryTest, EntriesAreAppendedToTheCarsFileInAFolderMadeWhenMissing) {
    History history = historyIn(folder, disk);
    for (int n = 1; n <= 3; ++n) history.record(entryNumber(n));
    HistoryEntry other = entryNumber(9);
    other.carCode = "XRT";
    history.record(other);

    const HistoryReading reading = history.read("XRG");
    EXPECT_EQ(displacements(reading), (Texts{"3", "2", "1"}));
    EXPECT_EQ(reading.entries[0].time, "2024-05-01 14:00:3");
    EXPECT_EQ(readBytes(folder / "XRG.txt"), [] {
        std::string text;
        for (int n = 1; n <= 3; ++n) {
            HistoryEntry entry = entryNumber(n);
            entry.time = "2024-05-01 14:00:" + std::to_string(n);
            text += formatHistoryEntry(entry);
        }
        return text;
    }());
    EXPECT_EQ(displacements(history.read("XRT")), Texts{"9"});
    EXPECT_TRUE(history.read("XFG").entries.empty());
    EXPECT_TRUE(history.read("../XRG").entries.empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HistoryTest, TwoRunningCopiesKeepEachOthersEntries) {
    DiskFilesUnderLock otherDisk;
    History one = historyIn(folder, disk);
    History two = historyIn(folder, otherDisk);
    for (int n = 1; n <= 6; ++n) (n % 2 ? one : two).record(entryNumber(n));
    EXPECT_EQ(displacements(one.read("XRG")), (Texts{"6", "5", "4", "3", "2", "1"}));
}

TEST_F(HistoryTest, TheThousandAndFirstEntryDropsTheOldestThroughATemporaryFile) {
    fs::create_directories(folder);
    writeBytes(folder / "XRG.txt", entriesText(1, 1000));
    std::vector<std::uint32_t> suffixes;
    DiskFilesUnderLock files([&suffixes] {
        suffixes.push_back(0x1f3a09c2u + static_cast<std::uint32_t>(suffixes.size()));
        return suffixes.back();
    });
    History history = historyIn(folder, files);

    history.record(entryNumber(1001));

    const HistoryReading reading = history.read("XRG");
    ASSERT_EQ(reading.entries.size(), 1000u);
    EXPECT_EQ(reading.entries.front().values[2], "1001");
    EXPECT_EQ(reading.entries.back().values[2], "2");
    EXPECT_EQ(reading.skipped, 0u);
    EXPECT_EQ(suffixes.size(), 1u);  // the new file was made under a temporary name first
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"XRG.lock", "XRG.txt"}));  // the lock's file stays
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HistoryTest, AReplacementThatFailsLeavesTheOldFileWhole) {
    fs::create_directories(folder);
    writeBytes(folder / "XRG.txt", entriesText(1, 1000));
    // Every temporary name the replacement may try is taken already.
    DiskFilesUnderLock files([] { return 0xABCDEF01u; });
    writeBytes(folder / "XRG.txt.~abcdef01.tmp", "someone else's");
    History history = historyIn(folder, files);

    history.record(entryNumber(1001));
    history.record(entryNumber(1002));

    const HistoryReading reading = history.read("XRG");
    EXPECT_EQ(reading.entries.size(), 1002u);
    EXPECT_EQ(reading.entries.back().values[2], "1");
    EXPECT_EQ(readBytes(folder / "XRG.txt.~abcdef01.tmp"), "someone else's");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// The real lock: while another holder has it, an entry is not written and the user is told once; once it
// is let go, entries are saved again.
TEST_F(HistoryTest, AnEntryWaitsForTheLockOnDiskAndIsUnsavedPastTheWait) {
    fs::create_directories(folder);
    writeBytes(folder / "XRG.txt", entriesText(1, 2));
    History history = historyIn(folder, disk);
    {
        const disk::ExclusiveLock other = disk::tryExclusiveLock((folder / "XRG.lock").native());
        ASSERT_TRUE(other.held());

        history.record(entryNumber(3));

        EXPECT_EQ(readBytes(folder / "XRG.txt"), entriesText(1, 2));
        EXPECT_EQ(dialogs.texts(), Texts{busyMessage(folder.native())});
    }
    history.record(entryNumber(4));

    EXPECT_EQ(displacements(history.read("XRG")), (Texts{"4", "2", "1"}));
}

TEST_F(HistoryTest, OnlyTheEndOfAHugeFileIsRead) {
    fs::create_directories(folder);
    writeBytes(folder / "XRG.txt", entriesText(1, 2) + std::string(kHistoryMaxRead, 'x') + entriesText(3, 4));
    History history = historyIn(folder, disk);

    const HistoryReading reading = history.read("XRG");

    EXPECT_EQ(displacements(reading), (Texts{"4", "3"}));
    EXPECT_EQ(reading.skipped, 1u);
}

// What tells a copy that another one wrote: an append changes the size and keeps the file, a replace makes
// another file even with the same bytes; a read or a lock changes neither.
TEST_F(HistoryTest, AFilesIdentityFollowsAppendsAndReplacesOnDisk) {
    fs::create_directories(folder);
    const FilePath file = (folder / "XRG.txt").native();
    EXPECT_FALSE(disk.identify(file));
    EXPECT_FALSE(disk.identify(folder.native()));  // a folder is no history file

    ASSERT_TRUE(disk.append(file, "12345"));
    const std::optional<FileIdentity> first = disk.identify(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 5u);

    ASSERT_TRUE(disk.readTail(file, kHistoryMaxRead).read());
    { const FilesUnderLock::Locking held = disk.lock((folder / "XRG.lock").native()); }
    EXPECT_EQ(disk.identify(file), first);

    ASSERT_TRUE(disk.append(file, "678"));
    const std::optional<FileIdentity> appended = disk.identify(file);
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->size, 8u);
    EXPECT_EQ(appended->volume, first->volume);
    EXPECT_EQ(appended->index, first->index);

    ASSERT_TRUE(disk.replace(file, "12345678"));
    const std::optional<FileIdentity> replaced = disk.identify(file);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size, 8u);
    EXPECT_NE(replaced->index, first->index);
}

TEST_F(HistoryTest, AFolderThatCannotBeWrittenCostsTheHistoryNotTheWriteAndIsToldOnce) {
    writeBytes(root / "History", "a file where the folder should be");
    History history = historyIn(folder, disk);
    putCar(game, kCarXRG, testing::factoryLike(kCarXRG));
    loadFromGame(kCarXRG);
    GetLFSstatus(state, view, view);
    state.history = &history;

    for (const char* weight : {"1000", "1100"}) {
        view.fieldTexts[testing::kWeight] = weight;
        Apply_btn_Click(state, view);
        EXPECT_EQ(game.floatAt(fieldAddress(kCarXRG, 11)), std::stof(weight));
    }

    EXPECT_EQ(dialogs.texts(),
              Texts{"The history could not be saved: " + folder.string() + " cannot be written."});
}

// The history's files in memory, with one lock that this copy or "another copy" may hold, and a way to
// act at the moment a copy reads the file. A file's identity is its size as written through append and
// replace, and a number that each replace renews: a test that edits `files` directly changes a file
// behind its identity's back, as a copy the others cannot see would.
class MemoryFilesUnderLock final : public FilesUnderLock {
public:
    std::map<FilePath, std::string> files;
    bool lockHeld = false;
    int unlockedWrites = 0;
    int unlockedLooks = 0;   // reads and identities asked for without the lock
    int reads = 0;           // whole reads of a file
    int replaces = 0;
    std::function<void()> onRead;  // called once, right after the next read: between a trim's read and its replace
    bool readsFail = false;        // a file that is there cannot be read (another program holds it)

    // The file as another copy would have left it, its identity along.
    void put(const FilePath& path, std::string content) {
        identities[path] = {content.size(), 7, ++lastIndex};
        files[path] = std::move(content);
    }

    bool makeFolder(const FilePath&) override { return true; }
    Locking lock(const FilePath&) override {
        if (lockHeld) return {nullptr, true};
        lockHeld = true;
        return {std::make_unique<Held>(lockHeld), false};
    }
    FileText readTail(const FilePath& path, std::size_t) override {
        ++reads;
        if (!lockHeld) ++unlockedLooks;
        const auto file = files.find(path);
        FileText content;
        if (file != files.end()) content = {readsFail ? FileText::Found::Unreadable : FileText::Found::Text,
                                            readsFail ? std::string() : file->second};
        if (auto act = std::exchange(onRead, nullptr)) act();
        return content;
    }
    bool append(const FilePath& path, std::string_view entry) override {
        if (!lockHeld) ++unlockedWrites;
        if (!identities.count(path)) identities[path] = {0, 7, ++lastIndex};
        identities[path].size += entry.size();
        files[path] += entry;
        return true;
    }
    bool replace(const FilePath& path, const std::string& content) override {
        if (!lockHeld) ++unlockedWrites;
        ++replaces;
        put(path, content);
        return true;
    }
    std::optional<FileIdentity> identify(const FilePath& path) override {
        if (!lockHeld) ++unlockedLooks;
        const auto identity = identities.find(path);
        if (identity == identities.end()) return std::nullopt;
        return identity->second;
    }

private:
    struct Held final : Lock {
        explicit Held(bool& flag) : flag(flag) {}
        ~Held() override { flag = false; }
        bool& flag;
    };
    std::map<FilePath, FileIdentity> identities;
    std::uint64_t lastIndex = 0;
};

TEST(HistoryLock, AnEntryIsNeverWrittenWithoutTheLockAndIsToldUnsaved) {
    MemoryFilesUnderLock files;
    const FilePath folder = fs::path("History").native();
    const FilePath file = inFolder(folder, "XRG.txt");
    files.put(file, entriesText(1, 3));
    files.lockHeld = true;  // another copy has it, and keeps it past the wait
    testing::ScriptedDialogs dialogs;
    History history(files, folder, dialogs, [] { return "2024-05-01 14:00:00"; });

    history.record(entryNumber(4));
    history.record(entryNumber(5));

    EXPECT_EQ(files.files[file], entriesText(1, 3));
    EXPECT_EQ(files.unlockedWrites, 0);
    EXPECT_EQ(dialogs.texts(), Texts{busyMessage(folder)});  // once per run
}

// The trim reads the file and writes the kept entries anew; an entry another copy appended in between
// would be lost after that copy was told it was saved. Under the lock the other copy waits (here: gives
// up and says so), and every entry reported saved is in the file.
TEST(HistoryLock, AnotherCopysAppendDuringATrimIsNeverLost) {
    MemoryFilesUnderLock files;
    const FilePath folder = fs::path("History").native();
    const FilePath file = inFolder(folder, "XRG.txt");
    files.put(file, entriesText(1, 1000));
    testing::ScriptedDialogs saidOne;
    testing::ScriptedDialogs saidTwo;
    History one(files, folder, saidOne, [] { return "2024-05-01 14:00:01"; });
    History two(files, folder, saidTwo, [] { return "2024-05-01 14:00:02"; });
    files.onRead = [&] { two.record(entryNumber(2000)); };

    one.record(entryNumber(1001));

    const HistoryReading reading = parseHistory(files.files[file]);
    EXPECT_EQ(reading.entries.size(), 1000u);
    EXPECT_EQ(reading.skipped, 0u);
    const std::vector<std::string> kept = displacements(reading);
    EXPECT_EQ(kept.front(), "1001");
    EXPECT_TRUE(saidOne.messages.empty());
    // The other copy's entry is in the file, or it was told that it was not saved.
    const bool twoKept = std::find(kept.begin(), kept.end(), "2000") != kept.end();
    EXPECT_TRUE(twoKept || saidTwo.texts() == Texts{busyMessage(folder)});
    EXPECT_EQ(files.unlockedWrites, 0);
}

// Entries n..m of a run as a reading lists them, newest first.
Texts newestFirst(int from, int to) {
    Texts out;
    for (int n = to; n >= from; --n) out.push_back(std::to_string(n));
    return out;
}

Texts operator+(Texts head, const Texts& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

struct HistoryCount : ::testing::Test {
    MemoryFilesUnderLock files;
    const FilePath folder = fs::path("History").native();
    const FilePath file = inFolder(folder, "XRG.txt");
    testing::ScriptedDialogs dialogs;
    History one{files, folder, dialogs, [] { return std::string("2024-05-01 14:03:22"); }};
    History two{files, folder, dialogs, [] { return std::string("2024-05-01 14:03:22"); }};
};

// A copy reads the file once, at its first append, and then counts: each entry it appends below the bound
// costs no read at all.
TEST_F(HistoryCount, AppendsBelowTheBoundReadTheFileOnlyOnce) {
    files.put(file, entriesText(1, 900));

    for (int n = 901; n <= 1000; ++n) one.record(entryNumber(n));

    EXPECT_EQ(files.reads, 1);
    EXPECT_EQ(files.replaces, 0);
    EXPECT_EQ(files.files[file], entriesText(1, 1000));
    EXPECT_EQ(files.unlockedLooks, 0);

    one.record(entryNumber(1001));  // the count says the bound is passed: read, and trim from what was read

    EXPECT_EQ(files.reads, 2);
    EXPECT_EQ(files.files[file], entriesText(2, 1001));
    one.record(entryNumber(1002));  // the trim's own file is known: counted again
    EXPECT_EQ(files.reads, 3);      // 1,001 again: the bound is passed once more
    EXPECT_EQ(files.files[file], entriesText(3, 1002));
    EXPECT_TRUE(dialogs.messages.empty());
}

// Another copy's append makes the file longer, its trim makes it another file (here one of the very same
// size): either way this copy's count no longer holds, and its next append reads the file.
TEST_F(HistoryCount, AnotherCopysAppendOrTrimMakesTheNextAppendReadTheFile) {
    struct Case {
        const char* what;
        std::function<void(HistoryCount&)> meanwhile;
        int reads;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"nothing", [](HistoryCount&) {}, 0, entriesText(1, 5) + entriesText(7, 7)},
        {"another copy appended", [](HistoryCount& t) { t.two.record(entryNumber(6)); }, 2, entriesText(1, 7)},
        {"another copy replaced it by the same bytes",
         [](HistoryCount& t) { t.files.replace(t.file, t.files.files[t.file]); }, 1,
         entriesText(1, 5) + entriesText(7, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.put(file, entriesText(1, 4));
        History copy(files, folder, dialogs, [] { return std::string("2024-05-01 14:03:22"); });
        copy.record(entryNumber(5));
        const int readsBefore = files.reads;

        c.meanwhile(*this);
        copy.record(entryNumber(7));

        EXPECT_EQ(files.reads - readsBefore, c.reads);  // the other copy's own first append reads too
        EXPECT_EQ(files.files[file], c.file);
        copy.record(entryNumber(8));  // known again
        EXPECT_EQ(files.reads - readsBefore, c.reads);
    }
}

// The count may be wrong when the file changed where its identity cannot show it: the trim still works
// from the file as read under the lock, never from the count.
TEST_F(HistoryCount, TheTrimKeepsTheNewestThousandWhateverTheCountSaid) {
    struct Case {
        const char* what;
        std::string meanwhile;  // what the file came to hold, unseen, while the count said 1,000
        Texts kept;
    };
    const std::vector<Case> cases = {
        {"three more than counted", entriesText(1, 1000) + entriesText(2001, 2003),
         Texts{"1001", "2003", "2002", "2001"} + newestFirst(5, 1000)},
        {"fewer than counted", entriesText(1, 500), Texts{"1001"} + newestFirst(1, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.put(file, entriesText(1, 999));
        History copy(files, folder, dialogs, [] { return std::string("2024-05-01 14:03:22"); });
        copy.record(entryNumber(1000));
        files.files[file] = c.meanwhile;

        copy.record(entryNumber(1001));

        const HistoryReading reading = parseHistory(files.files[file]);
        EXPECT_EQ(displacements(reading), c.kept);
        EXPECT_EQ(reading.skipped, 0u);
    }
    EXPECT_EQ(files.unlockedWrites, 0);
}

// The entries a trim keeps stay as they stood: one of another version's commands, a value spelled as this
// copy does not know, LF line ends and a change under another name are neither dropped nor written anew.
TEST_F(HistoryCount, ATrimKeepsWhatItCannotReadAsItStood) {
    const std::string oldest = formatHistoryEntry(entryNumber(1));
    const std::string kept = unknownCommandEntry(2) + unknownValueEntry(3) + lineFeedEntry(4) +
                             renamedChangeEntry(5) + entriesText(6, 1000);
    files.put(file, oldest + kept);

    one.record(entryNumber(1001));

    EXPECT_EQ(files.replaces, 1);
    EXPECT_TRUE(sameBytes(files.files[file], kept + formatHistoryEntry(entryNumber(1001))));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The bound counts every entry in the file, read or not, and so does the count a copy keeps between reads,
// whether it learnt it from its own append or from a read: here 998 entries it reads and one it does not,
// then two appends, the second of which passes the bound.
TEST_F(HistoryCount, TheBoundCountsTheEntriesThisCopyCannotRead) {
    struct Case { const char* what; bool readFirst; };
    for (const Case& c : {Case{"counted at the first append", false}, Case{"counted by a read", true}}) {
        SCOPED_TRACE(c.what);
        files.put(file, entriesText(1, 998) + unknownCommandEntry(999));
        History copy(files, folder, dialogs, [] { return std::string("2024-05-01 14:03:22"); });
        if (c.readFirst) {
            ASSERT_EQ(copy.read("XRG").entries.size(), 998u);
        }

        copy.record(entryNumber(1000));
        copy.record(entryNumber(1001));

        EXPECT_TRUE(sameBytes(files.files[file], entriesText(2, 998) + unknownCommandEntry(999) + entriesText(1000, 1001)));
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// A file that is there but cannot be read (another program holds it) is no empty file: the recorder appends
// but neither trims nor hands the window a reading, and trims at its next append that can read.
TEST_F(HistoryCount, TheRecorderNeitherTrimsNorListsAFileItCouldNotRead) {
    files.put(file, entriesText(1, 1000));
    std::vector<bool> handedWhole;
    one.onRecorded = [&](const History::Recorded& r) { handedWhole.push_back(r.whole != nullptr); };
    files.readsFail = true;

    one.record(entryNumber(1001));

    EXPECT_TRUE(sameBytes(files.files[file], entriesText(1, 1001)));
    EXPECT_EQ(files.replaces, 0);
    EXPECT_EQ(handedWhole, std::vector<bool>{false});
    EXPECT_TRUE(dialogs.messages.empty());  // the entry itself is saved

    files.readsFail = false;
    one.record(entryNumber(1002));

    EXPECT_TRUE(sameBytes(files.files[file], entriesText(3, 1002)));
    EXPECT_EQ(handedWhole, (std::vector<bool>{false, true}));
}

// The window's list: read whole when first shown, then fed what this copy records without a read, and
// read again once another copy has written the file or the car changes.
TEST_F(HistoryCount, TheListingTakesThisCopysEntriesWithoutReadingTheFile) {
    files.put(file, entriesText(1, 3));
    HistoryListing listing;
    one.onRecorded = [&](const History::Recorded& r) { listing.take(r); };
    EXPECT_EQ(displacements(listing.of(one, "XRG")), newestFirst(1, 3));
    EXPECT_EQ(files.reads, 1);

    for (int n = 4; n <= 6; ++n) one.record(entryNumber(n));
    HistoryEntry otherCar = entryNumber(50);
    otherCar.carCode = "XRT";
    one.record(otherCar);

    EXPECT_EQ(displacements(listing.of(one, "XRG")), newestFirst(1, 6));
    EXPECT_EQ(files.reads, 2);  // the first append's, which found the count unknown

    two.record(entryNumber(7));
    const int readsBefore = files.reads;
    EXPECT_EQ(displacements(listing.of(one, "XRG")), newestFirst(1, 7));
    EXPECT_EQ(files.reads - readsBefore, 1);

    // Another car is read, and so is this one when it comes back.
    EXPECT_EQ(displacements(listing.of(one, "XRT")), Texts{"50"});
    EXPECT_EQ(displacements(listing.of(one, "XRG")), newestFirst(1, 7));
    EXPECT_EQ(files.reads - readsBefore, 3);
    EXPECT_EQ(files.unlockedLooks, 0);
}

TEST_F(HistoryCount, TheListingTakesTheTrimAsTheRecorderReadIt) {
    files.put(file, entriesText(1, 1000));
    HistoryListing listing;
    one.onRecorded = [&](const History::Recorded& r) { listing.take(r); };
    ASSERT_EQ(listing.of(one, "XRG").entries.size(), 1000u);
    const int readsBefore = files.reads;

    one.record(entryNumber(1001));

    EXPECT_EQ(files.reads - readsBefore, 1);  // the trim's own read
    const HistoryReading& listed = listing.of(one, "XRG");
    EXPECT_EQ(files.reads - readsBefore, 1);
    EXPECT_EQ(displacements(listed), newestFirst(2, 1001));
    EXPECT_EQ(displacements(listed), displacements(parseHistory(files.files[file])));
}

// A read that fails keeps the list as it was, says so, and is made again at the next ask; a missing file
// is an empty history. Nothing of a failed read is taken for the file.
TEST_F(HistoryCount, TheListingKeepsWhatItListedWhenTheFileCannotBeRead) {
    files.put(file, entriesText(1, 3));
    HistoryListing listing;
    one.onRecorded = [&](const History::Recorded& r) { listing.take(r); };
    ASSERT_EQ(displacements(listing.of(one, "XRG")), newestFirst(1, 3));
    two.record(entryNumber(4));  // the file is no longer the one listed
    files.readsFail = true;

    const HistoryReading& kept = listing.of(one, "XRG");

    EXPECT_EQ(displacements(kept), newestFirst(1, 3));
    EXPECT_TRUE(kept.unreadable);
    int reads = files.reads;
    EXPECT_EQ(displacements(listing.of(one, "XRG")), newestFirst(1, 3));
    EXPECT_EQ(files.reads - reads, 1);  // asked again, read again

    // This copy's own append meanwhile is in the file, but not in a list it cannot vouch for.
    one.record(entryNumber(5));
    files.readsFail = false;
    reads = files.reads;

    const HistoryReading& now = listing.of(one, "XRG");

    EXPECT_EQ(displacements(now), newestFirst(1, 5));
    EXPECT_FALSE(now.unreadable);
    EXPECT_EQ(files.reads - reads, 1);

    // Another car: nothing listed for it to keep. A car without a file: an empty history that was read.
    HistoryEntry otherCar = entryNumber(50);
    otherCar.carCode = "XRT";
    one.record(otherCar);
    files.readsFail = true;
    const HistoryReading& unread = listing.of(one, "XRT");
    EXPECT_TRUE(unread.entries.empty());
    EXPECT_TRUE(unread.unreadable);
    const HistoryReading& none = listing.of(one, "XFG");
    EXPECT_TRUE(none.entries.empty());
    EXPECT_FALSE(none.unreadable);
    EXPECT_EQ(files.unlockedLooks, 0);
}

// The recorder's trim could not read the file: the listing, which knew the file the entry was appended to,
// takes the entry as it would have without the trim, and the file holds just that.
TEST_F(HistoryCount, TheListingKeepsItsEntriesWhenTheRecordersReadFails) {
    files.put(file, entriesText(1, 1000));
    HistoryListing listing;
    one.onRecorded = [&](const History::Recorded& r) { listing.take(r); };
    ASSERT_EQ(listing.of(one, "XRG").entries.size(), 1000u);
    files.readsFail = true;

    one.record(entryNumber(1001));

    const HistoryReading& listed = listing.of(one, "XRG");
    EXPECT_EQ(displacements(listed), newestFirst(1, 1001));
    EXPECT_FALSE(listed.unreadable);
    files.readsFail = false;
    EXPECT_EQ(displacements(parseHistory(files.files[file])), newestFirst(1, 1001));
}

// The open window lists an entry as the file holds it, as a window opened afterwards reads it: a control
// character in a text as U+FFFD, an empty time as "?", a change's side cut at 1,000 bytes, and an entry
// the reader would skip as skipped.
TEST_F(HistoryCount, TheListingTakesAnEntryAsItWasWritten) {
    files.put(file, entriesText(1, 2));
    History untimed{files, folder, dialogs, [] { return std::string(); }};
    HistoryListing listing;
    untimed.onRecorded = [&](const History::Recorded& r) { listing.take(r); };
    ASSERT_EQ(listing.of(untimed, "XRG").entries.size(), 2u);
    HistoryEntry entry = entryNumber(3, "Load race\x7F.mrv");
    entry.changes = {{4, "1\x1B", std::string(1500, '7')}};
    HistoryEntry fewValues = entryNumber(4);
    fewValues.values.resize(3);

    untimed.record(entry);
    untimed.record(fewValues);

    const HistoryReading& listed = listing.of(untimed, "XRG");
    EXPECT_EQ(files.reads, 1);  // taken as recorded, not read
    ASSERT_EQ(listed.entries.size(), 3u);
    EXPECT_EQ(listed.entries[0].time, "?");
    EXPECT_EQ(listed.entries[0].command, "Load race\xEF\xBF\xBD.mrv");
    EXPECT_EQ(listed.entries[0].changes, (std::vector<FieldChange>{{4, "1\xEF\xBF\xBD", std::string(1000, '7')}}));
    EXPECT_EQ(listed.skipped, 1u);

    HistoryListing reopened;
    const HistoryReading& read = reopened.of(untimed, "XRG");
    EXPECT_EQ(read.entries, listed.entries);
    EXPECT_EQ(read.skipped, listed.skipped);
}

// History::read tells a file that cannot be read from an empty one, and gives no file identity for it.
TEST_F(HistoryCount, AReadThatFailsSaysSoAndNamesNoFile) {
    files.put(file, entriesText(1, 3));
    files.readsFail = true;
    std::optional<FileIdentity> identity = FileIdentity{};

    const HistoryReading failed = one.read("XRG", identity);

    EXPECT_TRUE(failed.unreadable);
    EXPECT_TRUE(failed.entries.empty());
    EXPECT_FALSE(identity);

    const HistoryReading missing = one.read("XFG", identity);
    EXPECT_FALSE(missing.unreadable);
    EXPECT_TRUE(missing.entries.empty());

    files.readsFail = false;
    const HistoryReading read = one.read("XRG", identity);
    EXPECT_FALSE(read.unreadable);
    EXPECT_EQ(displacements(read), newestFirst(1, 3));
    EXPECT_TRUE(identity);
}

class RestoreTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        putCar(game, kCarXRG, testing::factoryLike(kCarXRG));
        loadFromGame(kCarXRG);
        GetLFSstatus(state, view, view);
        game.writes.clear();
        dialogs.messages.clear();
    }
};

TEST_F(RestoreTest, WritesTheEntrysValuesIntoTheCarUndoablyAndIsAnEntryItself) {
    History history = historyIn(folder, disk);
    state.history = &history;
    HistoryEntry entry = entryNumber(1850);
    entry.values[8] = "7500";
    entry.values[12] = "2";

    ASSERT_TRUE(restoreEntry(state, view, entry));

    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(game.writes.size(), 25u);  // the car's fields, in order, and nothing else
    for (int i = 0; i < 25; ++i) EXPECT_EQ(game.writes[static_cast<std::size_t>(i)].address, fieldAddress(kCarXRG, i));
    EXPECT_EQ(game.floatAt(fieldAddress(kCarXRG, 2)), 1850.0f);
    EXPECT_EQ(game.floatAt(fieldAddress(kCarXRG, 8)), 7500.0f);
    EXPECT_EQ(game.byteAt(fieldAddress(kCarXRG, 12)), 2);
    EXPECT_EQ(view.fieldTexts[testing::kDisplacement], "1850");
    EXPECT_EQ(undoCaption(state), "Ctrl+Z undoes Restore");
    const HistoryReading reading = history.read("XRG");
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].command, "Restore");
    EXPECT_EQ(reading.entries[0].values[2], "1850");

    undoLastWrite(state, view);
    EXPECT_EQ(game.floatAt(fieldAddress(kCarXRG, 2)), 1998.0f);
}

// An entry whose values the game holds byte for byte is restored at once: nothing written, no entry, and
// Ctrl+Z still undoes the command before. A NaN the entry keeps by its bits counts as the same bytes.
TEST_F(RestoreTest, AnEntryTheGameHoldsAlreadyWritesNothing) {
    struct Case { const char* what; std::uint32_t weightBits; };
    const std::vector<Case> cases = {
        {"as applied", std::bit_cast<std::uint32_t>(942.0f)},
        {"a NaN with its sign set in the weight", 0xFFC00000u},
        {"a signalling NaN in the weight", 0x7F800001u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        History history = historyIn(root / c.what, disk);
        state.history = &history;
        game.putFloat(fieldAddress(kCarXRG, 11), std::bit_cast<float>(c.weightBits));
        loadFromGame(kCarXRG, [&] {
            testing::Raw raw = testing::factoryLike(kCarXRG);
            raw[11] = std::bit_cast<float>(c.weightBits);
            return raw;
        }());
        view.fieldTexts[testing::kBoost] = "1.5";
        Apply_btn_Click(state, view);
        const HistoryReading recorded = history.read("XRG");
        ASSERT_EQ(recorded.entries.size(), 1u);
        game.writes.clear();
        view.calls.clear();

        EXPECT_TRUE(restoreEntry(state, view, recorded.entries[0]));

        EXPECT_TRUE(game.writes.empty());
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(history.read("XRG").entries.size(), 1u);
        EXPECT_EQ(undoCaption(state), "Ctrl+Z undoes Apply");
        EXPECT_EQ(std::bit_cast<std::uint32_t>(game.floatAt(fieldAddress(kCarXRG, 11))), c.weightBits);

        // Once the game holds something else, the restore writes the NaN back bit for bit.
        game.putFloat(fieldAddress(kCarXRG, 11), 500.0f);
        loadFromGame(kCarXRG, [] {
            testing::Raw raw = testing::factoryLike(kCarXRG);
            raw[11] = 500.0f;
            raw[4] = 1.5f;
            return raw;
        }());

        EXPECT_TRUE(restoreEntry(state, view, recorded.entries[0]));

        EXPECT_EQ(std::bit_cast<std::uint32_t>(game.floatAt(fieldAddress(kCarXRG, 11))), c.weightBits);
        EXPECT_EQ(undoCaption(state), "Ctrl+Z undoes Restore");
        state.undo.reset();
    }
}

TEST_F(RestoreTest, WritesNothingWhenTheEntryWouldNotLoadOrIsNotForTheGameNow) {
    struct Case {
        const char* what;
        void (*change)(testing::FakeGame&, HistoryEntry&);
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an entry of another car", [](testing::FakeGame&, HistoryEntry& e) { e.carCode = "XRT"; },
         std::string(kRestoreOtherCar)},
        {"another car in the game", [](testing::FakeGame& g, HistoryEntry&) { g.loadCar("XRT"); },
         std::string(kRestoreOtherCar)},
        {"the game closed", [](testing::FakeGame& g, HistoryEntry&) { g.windowPresent = false; },
         std::string(kRestoreNoGame)},
        {"the game restarted", [](testing::FakeGame& g, HistoryEntry&) { g.started = 2000; },
         std::string(kRestoreNoGame)},
        {"a byte of 256", [](testing::FakeGame&, HistoryEntry& e) { e.values[13] = "256"; }, "Error: LFSapi.WriteANY"},
        {"a list value beyond its items", [](testing::FakeGame&, HistoryEntry& e) { e.values[12] = "9"; },
         "Error: DataIN.Format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HistoryEntry entry = entryNumber(1850);
        c.change(game, entry);

        EXPECT_FALSE(restoreEntry(state, view, entry));

        EXPECT_EQ(dialogs.texts(), Texts{c.message});
        EXPECT_TRUE(game.writes.empty());
        EXPECT_EQ(game.floatAt(fieldAddress(kCarXRG, 2)), 1998.0f);
        game.loadCar("XRG");
        game.windowPresent = true;
        game.started = 1000;
        dialogs.messages.clear();
    }
}

}  // namespace
}  // namespace morvaine
