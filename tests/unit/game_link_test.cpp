/*
 * Checks, against a fake game held in memory, how typed values are read from and written to
 * another process's memory, down to the exact bytes, the opens and closes, and the messages shown.
 * The fixture shares one fake game, one dialog recorder and one link, while most table tests build
 * their own three for each row, so that counters start afresh. A write goes through only when the
 * link already holds the process id and start time of the running game, so a test either reads
 * first or sets both by hand.
 */
#include "game/game_link.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_game.h"

namespace morvaine {
namespace {

using testing::FakeGame;
using testing::floatBytes;
using testing::ScriptedDialogs;
using Bytes = std::vector<std::uint8_t>;
using Writes = std::vector<FakeGame::Write>;

constexpr std::int32_t kAddr = 0x5500E4;
// Highest address the signed parameter can hold. A value of several bytes that starts here has no
// address for its second byte.
constexpr std::int32_t kLastAddress = std::numeric_limits<std::int32_t>::max();

// The quotes keep an empty or blank text visible in a failure message.
std::string describe(const Value& v) {
    std::string text = "'";
    text += toText(v, NumberFormat{});
    text += "'";
    return text;
}

class GameLinkTest : public ::testing::Test {
protected:
    // Must stay above the link: members are built in the order they are declared, and the link is
    // built from the game and the dialogs.
    FakeGame game;
    ScriptedDialogs dialogs;
    GameLink link{game, dialogs, NumberFormat{'.'}};

    // Fills the fake's memory directly, so no open, read or write is counted. The address is made
    // unsigned before the index is added, so bytes can run past kLastAddress.
    void put(std::int32_t address, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) game.memory[static_cast<std::uint32_t>(address) + i] = bytes[i];
    }
    // As after a load: the last read found the game.
    void gameFound() {
        // Both values are needed: a write is refused when either the id or the start time differs
        // from the running process.
        link.LFSpid = game.pid;
        link.LFSstart = game.started;
    }
};

TEST_F(GameLinkTest, ReadTurnsTheBytesIntoTheCodesValue) {
    struct Case { std::int16_t type; Bytes memory; Value expected; };
    // Codes 2 and 3 take the low byte first, so 34 12 becomes 0x1234, while codes 8 and 9 spell
    // the bytes in memory order, so 12 34 becomes "1234". Code 1 ignores the 0x99 after its byte.
    // Code 6 takes two characters and keeps a zero, which is why that expected text is built with
    // its length.
    const std::vector<Case> cases = {
        {1, {0xFF}, Value(std::uint8_t{255})},
        {1, {0x07, 0x99}, Value(std::uint8_t{7})},
        {2, {0x34, 0x12}, Value(std::int16_t{0x1234})},
        {2, {0xFE, 0xFF}, Value(std::int16_t{-2})},
        {3, {0x78, 0x56, 0x34, 0x12}, Value(std::int32_t{0x12345678})},
        {3, {0xFF, 0xFF, 0xFF, 0xFF}, Value(std::int32_t{-1})},
        {4, floatBytes(1298.3925f), Value(1298.3925f)},
        {4, floatBytes(-0.205f), Value(-0.205f)},
        {6, {'X', 'F', 'G'}, Value("XF")},
        {6, {'A', 0x00}, Value(std::string("A\0", 2))},
        {7, {0x0A}, Value("0A")},
        {7, {0xFF}, Value("FF")},
        {8, {0x12, 0x34}, Value("1234")},
        {9, {0x12, 0x34, 0x56, 0x78}, Value("12345678")},
        {9, {0x00, 0xAB, 0x0C, 0xF0}, Value("00AB0CF0")},
    };
    for (const auto& c : cases) {
        FakeGame fresh;
        ScriptedDialogs quiet;
        GameLink l{fresh, quiet, NumberFormat{}};
        for (std::size_t i = 0; i < c.memory.size(); ++i) fresh.memory[kAddr + i] = c.memory[i];
        // Starts as a text that no row expects, so a read that leaves the value alone cannot pass.
        Value v("previous");
        ReadANY(l, kAddr, v, c.type);
        EXPECT_EQ(v, c.expected) << "code " << c.type << " gave " << describe(v);
        EXPECT_EQ(l.LFShwnd, FakeGame::kWindow);
        EXPECT_EQ(l.LFSpid, fresh.pid);
        EXPECT_EQ(fresh.opens, 1);
        EXPECT_EQ(fresh.openHandles, 0);
        EXPECT_TRUE(quiet.messages.empty());
    }
}

TEST_F(GameLinkTest, ReadWithoutTheGameGivesZerosAndKeepsTheProcessId) {
    struct Case { std::int16_t type; Value expected; };
    // The zeros keep the type and width of the code: code 7 gives one byte as "00", code 9 four
    // bytes as "00000000", and code 6 two zero characters rather than an empty text.
    const std::vector<Case> cases = {
        {1, Value(std::uint8_t{0})}, {2, Value(std::int16_t{0})}, {3, Value(std::int32_t{0})}, {4, Value(0.0f)},
        {6, Value(std::string(2, '\0'))}, {7, Value("00")}, {8, Value("0000")}, {9, Value("00000000")},
    };
    // Non-zero bytes, so that zeros in the result cannot have come from memory.
    put(kAddr, {0x11, 0x22, 0x33, 0x44});
    game.windowPresent = false;
    for (const auto& c : cases) {
        // Marker values: a read that finds no window must clear the window but leave the process
        // id as it was.
        link.LFShwnd = 99;
        link.LFSpid = 4242;
        Value v("previous");
        ReadANY(link, kAddr, v, c.type);
        EXPECT_EQ(v, c.expected) << "code " << c.type << " gave " << describe(v);
        EXPECT_EQ(link.LFShwnd, 0u);
        EXPECT_EQ(link.LFSpid, 4242u);
    }
    EXPECT_EQ(game.opens, 0);
    EXPECT_EQ(game.reads, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(GameLinkTest, ReadOfAProcessThatCannotBeOpenedGivesZeros) {
    put(kAddr, {0x11, 0x22, 0x33, 0x44});
    game.openFails = true;
    Value v("previous");
    ReadANY(link, kAddr, v, 9);
    EXPECT_EQ(v, Value("00000000"));
    // The value still holds the text of the read before, so this also shows that a failed open
    // replaces both content and type.
    ReadANY(link, kAddr, v, 3);
    EXPECT_EQ(v, Value(std::int32_t{0}));
    // A failed open gives no handle, so there is nothing to close.
    EXPECT_EQ(game.closes, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(GameLinkTest, ReadOfAnUnsupportedCodeLeavesTheValueButStillOpensAndCloses) {
    put(kAddr, {0x11, 0x22, 0x33});
    for (std::int16_t type : {0, 5, 10, -1}) {
        Value v(2.5);
        ReadANY(link, kAddr, v, type);
        EXPECT_EQ(v, Value(2.5)) << "code " << type;
    }
    // One open and one close for each of the four codes: an unknown code is passed over only after
    // the process has been opened, and the handle must still be released.
    EXPECT_EQ(game.opens, 4);
    EXPECT_EQ(game.closes, 4);
    EXPECT_EQ(game.reads, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(GameLinkTest, ReadPastTheLastAddressStopsWithTheMessageAndKeepsWhatItRead) {
    struct Case { std::int16_t type; Value kept; };
    // The single byte 0x41 is the letter A for code 6 and the digits "41" for codes 8 and 9.
    const std::vector<Case> cases = {{6, Value("A")}, {8, Value("41")}, {9, Value("41")}};
    put(kLastAddress, {0x41});
    for (const auto& c : cases) {
        dialogs.messages.clear();
        // The fake is shared by all rows and its counter keeps growing, so each row measures the
        // difference.
        const int readsBefore = game.reads;
        Value v;
        ReadANY(link, kLastAddress, v, c.type);
        EXPECT_EQ(v, c.kept) << "code " << c.type;
        // These codes read byte by byte: the first byte is read, and the step to the next address
        // fails before a second read is made.
        EXPECT_EQ(game.reads - readsBefore, 1);
        EXPECT_EQ(dialogs.messages, (std::vector<ScriptedDialogs::Message>{{"Error: LFSapi.ReadANY", "Morvaine"}}));
        EXPECT_EQ(game.openHandles, 0);
    }
}

TEST_F(GameLinkTest, WriteConvertsByTheCodeAndWritesLittleEndian) {
    struct Case { Value value; std::int16_t type; Writes expected; };
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Code 6 makes one write
    // of two bytes for each character, the character and a zero, and none for an empty text. Code
    // 7 writes only the low byte, so "1ff" gives FF. Codes 8 and 9 fill a short text with zero
    // bytes at the end, so "AB" gives AB 00.
    const std::vector<Case> cases = {
        {Value(2.5), 1, {{kAddr, {2}}}},
        {Value(3.5), 1, {{kAddr, {4}}}},
        {Value(std::int16_t{255}), 1, {{kAddr, {255}}}},
        {Value("12"), 1, {{kAddr, {12}}}},
        {Value(-2.0), 2, {{kAddr, {0xFE, 0xFF}}}},
        {Value(std::int32_t{0x12345678}), 3, {{kAddr, {0x78, 0x56, 0x34, 0x12}}}},
        {Value(1298.3925), 4, {{kAddr, floatBytes(1298.3925f)}}},
        {Value(std::int16_t{1800}), 4, {{kAddr, floatBytes(1800.0f)}}},
        {Value("0.205"), 4, {{kAddr, floatBytes(0.205f)}}},
        {Value("ABC"), 6, {{kAddr, {'A', 0}}, {kAddr + 1, {'B', 0}}, {kAddr + 2, {'C', 0}}}},
        {Value(""), 6, {}},
        {Value("0A"), 7, {{kAddr, {0x0A}}}},
        {Value("1ff"), 7, {{kAddr, {0xFF}}}},
        {Value("1234"), 8, {{kAddr, {0x12, 0x34}}}},
        {Value("AB"), 8, {{kAddr, {0xAB, 0x00}}}},
        {Value("12345678"), 9, {{kAddr, {0x12, 0x34, 0x56, 0x78}}}},
        {Value("ABCD"), 9, {{kAddr, {0xAB, 0xCD, 0x00, 0x00}}}},
    };
    for (const auto& c : cases) {
        FakeGame fresh;
        ScriptedDialogs quiet;
        GameLink l{fresh, quiet, NumberFormat{}};
        // Stands in for an earlier read: without the id and the start time the write would be
        // refused and nothing recorded.
        l.LFSpid = fresh.pid;
        l.LFSstart = fresh.started;
        WriteANY(l, kAddr, c.value, c.type);
        EXPECT_EQ(fresh.writes, c.expected) << "code " << c.type << " with " << describe(c.value);
        EXPECT_TRUE(quiet.messages.empty()) << "code " << c.type << " with " << describe(c.value);
        EXPECT_EQ(fresh.openHandles, 0);
    }
}

TEST_F(GameLinkTest, TextWritesOverlapLeavingTheTextAndOneZero) {
    gameFound();
    put(kAddr, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    // Each character's zero is overwritten by the next character, so X 0, R 0 and T 0 end as X R T
    // 0. The fifth byte keeps its 0xEE, which shows that nothing is written beyond the last zero.
    WriteANY(link, kAddr, Value("XRT"), 6);
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(game.byteAt(kAddr + i), (Bytes{'X', 'R', 'T', 0, 0xEE}[i])) << i;
}

TEST_F(GameLinkTest, HexTextsReadBackAsTheyWereWritten) {
    gameFound();
    // The round trip is exact because each text has the full width of its code and upper-case
    // digits. A shorter text would come back with zeros added.
    for (auto [text, type] : {std::pair{"C4", 7}, {"1234", 8}, {"DEADBEEF", 9}}) {
        WriteANY(link, kAddr, Value(text), static_cast<std::int16_t>(type));
        Value back;
        ReadANY(link, kAddr, back, static_cast<std::int16_t>(type));
        EXPECT_EQ(back, Value(text));
    }
}

TEST_F(GameLinkTest, WriteOfAValueThatDoesNotConvertShowsTheMessageAndWritesNothing) {
    struct Case { Value value; std::int16_t type; };
    // The limits are met after rounding: 255.5 rounds to 256 and no longer fits a byte. 32768,
    // 2147483648 and 1e39 lie beyond 16 bits, 32 bits and a float. Code 7 refuses nine hex digits
    // although it accepts "1ff", and the empty text that code 6 accepts is an error for codes 1, 7
    // and 8.
    const std::vector<Case> cases = {
        {Value(256.0), 1},         {Value(-1.0), 1},           {Value(255.5), 1},       {Value("abc"), 1},
        {Value(""), 1},            {Value(32768.0), 2},        {Value(2147483648.0), 3}, {Value("abc"), 4},
        {Value("1e39"), 4},        {Value(std::numeric_limits<float>::quiet_NaN()), 1},
        {Value("G1"), 7},          {Value(""), 7},             {Value("123456789"), 7}, {Value("XY"), 8},
        {Value(""), 8},            {Value("12 4"), 9},
    };
    for (const auto& c : cases) {
        FakeGame fresh;
        ScriptedDialogs answers;
        GameLink l{fresh, answers, NumberFormat{}};
        l.LFSpid = fresh.pid;
        l.LFSstart = fresh.started;
        WriteANY(l, kAddr, c.value, c.type);
        EXPECT_TRUE(fresh.writes.empty()) << "code " << c.type << " with " << describe(c.value);
        EXPECT_EQ(answers.messages, (std::vector<ScriptedDialogs::Message>{{"Error: LFSapi.WriteANY", "Morvaine"}}))
            << "code " << c.type << " with " << describe(c.value);
        EXPECT_EQ(fresh.openHandles, 0);
        // The failure comes after the process was opened, so the error path has to close the
        // handle too.
        EXPECT_EQ(fresh.closes, 1);
    }
}

TEST_F(GameLinkTest, TextWritePastTheLastAddressStopsAfterTheLastByteThatFits) {
    gameFound();
    WriteANY(link, kLastAddress, Value("AB"), 6);
    // Only the start of each write has to fit: A goes to the last address with its zero one byte
    // beyond, and the message comes when the address for B cannot be formed.
    EXPECT_EQ(game.writes, (Writes{{static_cast<std::uint32_t>(kLastAddress), {'A', 0}}}));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"});
    EXPECT_EQ(game.openHandles, 0);
}

TEST_F(GameLinkTest, WriteOfAnUnsupportedCodeWritesNothingButStillOpensAndCloses) {
    gameFound();
    for (std::int16_t type : {0, 5, 10}) WriteANY(link, kAddr, Value("abc"), type);
    EXPECT_TRUE(game.writes.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game.opens, 3);
    EXPECT_EQ(game.closes, 3);
}

TEST_F(GameLinkTest, WriteGoesOnlyToTheProcessThatStillOwnsTheGameWindow) {
    struct Case { const char* what; bool window; ProcessId lastFound; ProcessStart startFound; };
    // In the third row the id matches and only the start time is off, which shows that the id
    // alone does not identify the game.
    const std::vector<Case> cases = {
        {"game closed", false, 4242, 1000},
        {"id now belongs to another process", true, 5151, 1000},
        {"game restarted under the same id", true, 4242, 999},
        {"game never found", true, 0, 0},
    };
    for (const auto& c : cases) {
        FakeGame fresh;
        ScriptedDialogs answers;
        GameLink l{fresh, answers, NumberFormat{}};
        fresh.windowPresent = c.window;
        l.LFSpid = c.lastFound;
        l.LFSstart = c.startFound;
        WriteANY(l, kAddr, Value(3.0), 1);
        // The refusal comes before any open, so the other process is not even touched.
        EXPECT_EQ(fresh.opens, 0) << c.what;
        EXPECT_TRUE(fresh.writes.empty()) << c.what;
        EXPECT_TRUE(answers.messages.empty()) << c.what;
        // A refused write does not adopt the process it met; otherwise the next write would go
        // through.
        EXPECT_EQ(l.LFSpid, c.lastFound) << c.what;
        // Refused writes are counted, not shown one by one; the command that made them tells the user once.
        WriteANY(l, kAddr, Value(256.0), 1);
        // 256 does not fit a byte and would normally bring up the message at once. The refusal
        // comes before the conversion, so this write is only counted.
        EXPECT_TRUE(answers.messages.empty()) << c.what;
        EXPECT_EQ(l.refusedWrites, 2) << c.what;
        EXPECT_TRUE(reportRefusedWrites(l)) << c.what;
        // The first report uses up the count, so the second has nothing to tell and shows no
        // further message.
        EXPECT_FALSE(reportRefusedWrites(l)) << c.what;
        EXPECT_EQ(answers.texts(), std::vector<std::string>{"Error: LFSapi.WriteANY"}) << c.what;
    }
}

TEST_F(GameLinkTest, WriteToAProcessThatCannotBeOpenedIsSilent) {
    gameFound();
    game.openFails = true;
    WriteANY(link, kAddr, Value(3.0), 1);
    EXPECT_EQ(game.opens, 1);
    EXPECT_TRUE(game.writes.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game.closes, 0);
}

TEST_F(GameLinkTest, ReadsAskOnlyForReadAccessAndWritesOnlyForWriteAccess) {
    std::uint8_t b = 0;
    Value v;
    // Has to come first: this read stores the id and start time that let the write below through.
    // The byte read would not do, since it leaves the link alone.
    ReadANY(link, kAddr, v, 4);
    ReadBYTE(link, kAddr, b);
    WriteANY(link, kAddr, Value(1.0), 4);
    EXPECT_EQ(game.openAccess, (std::vector<ProcessAccess>{ProcessAccess::Read, ProcessAccess::Read, ProcessAccess::Write}));
    EXPECT_EQ(game.openHandles, 0);
}

TEST_F(GameLinkTest, ReadByteFillsTheTargetOnlyWhenTheGameIsThere) {
    put(kAddr, {0x5A});
    std::uint8_t target = 0x11;
    ReadBYTE(link, kAddr, target);
    EXPECT_EQ(target, 0x5A);
    EXPECT_EQ(link.LFShwnd, 0u);  // the byte read leaves the link's window alone
    EXPECT_EQ(link.LFSpid, 0u);
    EXPECT_EQ(game.openHandles, 0);

    target = 0x11;
    game.openFails = true;
    ReadBYTE(link, kAddr, target);
    EXPECT_EQ(target, 0x11);

    game.openFails = false;
    game.windowPresent = false;
    ReadBYTE(link, kAddr, target);
    EXPECT_EQ(target, 0x11);
    // The good read and the failed open make two; without a window no open is tried.
    EXPECT_EQ(game.opens, 2);
}

// A copy of the game's memory answers a read only where every byte was read; a later read or write of
// the same bytes replaces them, and an update leaves out what the copy never held.
TEST(GameMemoryCopy, AnswersOnlyWhatItHoldsAndTheNewestBytesWin) {
    GameMemoryCopy copy;
    // Later pieces win where they overlap: 15 to 19 change from 6..10 to 50..54, and the copy now
    // reaches from 10 to 22 without a gap.
    copy.add(10, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});       // [10, 20)
    copy.add(15, std::vector<std::uint8_t>{50, 51, 52, 53, 54, 55, 56, 57});      // [15, 23): 15..19 newer
    // The bytes for 8 and 9 are dropped rather than added, so 92 lands on 10 and 93 on 11.
    copy.update(8, std::vector<std::uint8_t>{90, 91, 92, 93});                    // 10 and 11 only
    copy.update(22, std::vector<std::uint8_t>{99, 98});                           // 22 only
    struct Case {
        std::uint32_t address;
        std::size_t count;
        std::vector<std::uint8_t> expected;  // empty: not answered
    };
    const std::vector<Case> cases = {
        {10, 4, {92, 93, 3, 4}},
        {13, 4, {4, 5, 50, 51}},          // across the two pieces
        {18, 5, {53, 54, 55, 56, 99}},
        {9, 2, {}},                      // 9 was never read
        {22, 2, {}},                     // 23 was never read
        {8, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The filler shows that a read which cannot be answered in full leaves the buffer
        // untouched, even where part of the range is held.
        std::vector<std::uint8_t> buffer(c.count, 0xEE);
        const bool answered = copy.read(c.address, buffer.data(), c.count);
        EXPECT_EQ(answered, !c.expected.empty());
        EXPECT_EQ(buffer, c.expected.empty() ? std::vector<std::uint8_t>(c.count, 0xEE) : c.expected);
    }
}

// Places near each other are read in one call; where that fails, page by page, then place by place.
TEST(GameLink, PlacesAreReadInOneCallUnlessAPageBetweenCannotBeRead) {
    FakeGame game;
    game.putBytes(0x1FFE, {1, 2, 3, 4});  // a place across the page boundary at 0x2000
    game.putBytes(0x2800, {7});
    const std::vector<GamePlace> places = {{0x1FFE, 4}, {0x2800, 1}, {0x3100, 2}};
    // The test opens the handle and closes it at the end; both calls of readPlaces use the same
    // one.
    const ProcessHandle handle = game.openProcess(game.pid, ProcessAccess::Read);

    GameMemoryCopy whole = readPlaces(game, handle, places);
    // One range from the first place to the end of the last: 0x3100 plus 2 bytes ends at 0x3102.
    EXPECT_EQ(game.readRanges, (std::vector<std::pair<std::uint32_t, std::size_t>>{{0x1FFE, 0x3102 - 0x1FFE}}));
    EXPECT_TRUE(whole.holds({0x1FFE, 4}) && whole.holds({0x2800, 1}) && whole.holds({0x3100, 2}));

    // The page at 0x3000 cannot be read: the first two places are still got, the third is not.
    game.unreadable = {{0x3000, 0x4000}};
    // Drops the range of the first call, so that the list below holds only the attempts of the
    // second.
    game.readRanges.clear();
    GameMemoryCopy partly = readPlaces(game, handle, places);
    std::uint8_t across[4] = {};
    // This place is put together from two page reads, two bytes before 0x2000 and two from it on.
    EXPECT_TRUE(partly.read(0x1FFE, across, 4));
    EXPECT_EQ(std::vector<std::uint8_t>(across, across + 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(partly.holds({0x2800, 1}));
    EXPECT_FALSE(partly.holds({0x3100, 2}));
    // The whole range fails first. It is then cut at page boundaries: 2 bytes up to 0x2000, the
    // full page there, and 0x102 bytes from 0x3000, which fail. Only the place still lacking,
    // 0x3100, is then tried by itself.
    EXPECT_EQ(game.readRanges, (std::vector<std::pair<std::uint32_t, std::size_t>>{
                                   {0x1FFE, 0x3102 - 0x1FFE}, {0x1FFE, 2}, {0x2000, 0x1000}, {0x3000, 0x102}, {0x3100, 2}}));
    game.closeProcess(handle);
}

}  // namespace
}  // namespace morvaine
