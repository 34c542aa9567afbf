// The game link through the real Win32 calls, against a running stand-in game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "cardata/fields.h"
#include "game/car_catalogue.h"
#include "game/game_link.h"
#include "platform/win32_process.h"
#include "standin_process.h"
#include "support/fake_game.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::kTypeByte;
using testing::kTypeSingle;

using morvaine::testing::ScriptedDialogs;
using morvaine::testing::StandinProcess;

// A few of the game's addresses (XFG and XRG fields, a car-type record).
constexpr std::int32_t kXfgDisplacement = 0x5500E4;
// The displacement is a four-byte float at 0x5500E4, so it ends right where this byte begins.
constexpr std::int32_t kXfgCylinders = 0x5500E8;
constexpr std::int32_t kXrgDisplacement = 0x551BEC;
constexpr std::int32_t kXrgCylinders = 0x551BF0;
// One byte past kXrgCylinders, which is why the write test can check that writing this byte leaves
// the one beside it alone.
constexpr std::int32_t kXrgEngineType = 0x551BF1;
constexpr std::int32_t kXrtTurbo = 0x553B38;
constexpr std::int32_t kSaloonRecordAt24 = 0x5680E8;
// Windows never maps the first 64 KiB of a process.
constexpr std::uint32_t kUnmapped = 0x10;

// A game process with an XFG loaded is started anew for each test, so a title, car or memory value
// that one test changes does not reach the next. The link is built from port and dialogs and must
// stay declared after them.
class GameLinkWin : public ::testing::Test {
protected:
    StandinProcess standin{"--car XFG"};
    Win32ProcessPort port;
    ScriptedDialogs dialogs;
    GameLink link{port, dialogs, NumberFormat{'.'}};

    // WriteANY writes to the process that the last ReadANY found.
    void findGame() {
        // The value read is thrown away; the read is made for its side effect on link.LFSpid. A
        // failed ASSERT here ends only this helper, not the test that called it.
        Value v;
        ReadANY(link, kXfgDisplacement, v, kTypeSingle);
        ASSERT_EQ(link.LFSpid, standin.pid());
    }
};

// The title has to match in full: the same words with a blank at the end find no window, which is
// reported as 0.
TEST_F(GameLinkWin, FindsTheGameWindowAndItsProcess) {
    const WindowHandle window = port.findWindow(kGameWindowTitle);
    EXPECT_EQ(window, reinterpret_cast<WindowHandle>(standin.window()));
    EXPECT_EQ(port.windowProcessId(window), standin.pid());
    EXPECT_EQ(port.findWindow("Live For Speed "), 0u);
}

// LFSfound tells that the game is there, CARfound that its car code is in the catalogue; -1 stands
// for yes and 0 for no. An unknown code is still handed back in CARcode, with index 0.
TEST_F(GameLinkWin, ProbeRecognisesTheCarInTheGamesMemory) {
    struct Case {
        std::string_view code;
        std::int16_t index;
        std::int16_t found;
    };
    // The comparison heeds case: "XFG" is entry 1, while "xfg" is treated like the unknown "ABC".
    const Case cases[] = {{"XFG", 1, -1}, {"XRT", 3, -1}, {"MRT", 8, -1}, {"ABC", 0, 0}, {"xfg", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        standin.setCar(c.code);
        // A fresh identity for each case, so that an index or flag left by the previous car cannot
        // pass for a new result.
        CarIdentity car;
        setCARlist(car);
        LFSprobe(link, car);
        EXPECT_EQ(car.LFSfound, -1);
        EXPECT_EQ(car.CARcode, c.code);
        EXPECT_EQ(car.CARindex, c.index);
        EXPECT_EQ(car.CARfound, c.found);
    }

    // With no car code in memory the game still counts as found and only the car is missing; that
    // is an ordinary state, so no message may appear.
    standin.setCar("");
    CarIdentity car;
    setCARlist(car);
    LFSprobe(link, car);
    EXPECT_EQ(car.LFSfound, -1);
    EXPECT_EQ(car.CARfound, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The type code decides how the bytes at an address are turned into a Value. At the car code's
// address, type 6 gives the first two characters as text, and type 9 gives four bytes as eight hex
// digits: X, F, G and zero are 58, 46, 47 and 00.
TEST_F(GameLinkWin, ReadANYReadsTheGamesStoredForms) {
    struct Case {
        std::int32_t address;
        std::int16_t type;
        Value expected;
    };
    const Case cases[] = {
        {kXfgDisplacement, kTypeSingle, Value(1298.3925f)},
        {kXrgDisplacement, kTypeSingle, Value(1800.0f)},
        {kXfgCylinders, kTypeByte, Value(std::uint8_t{4})},
        {kXrtTurbo, kTypeByte, Value(std::uint8_t{13})},
        {kSaloonRecordAt24, kTypeSingle, Value(2000.0f)},
        {kCarCodeAddress, 6, Value("XF")},
        {kCarCodeAddress, 9, Value("58464700")},  // "XFG" and the zero after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Value v;
        ReadANY(link, c.address, v, c.type);
        EXPECT_EQ(v, c.expected);
    }
    EXPECT_EQ(link.LFShwnd, reinterpret_cast<WindowHandle>(standin.window()));
    EXPECT_EQ(link.LFSpid, standin.pid());
    EXPECT_TRUE(dialogs.messages.empty());
}

// The values go in as a double and a 16-bit integer and must be stored as a four-byte float and a
// single byte. 2345.5 has an exact float form, so the comparisons need no tolerance.
TEST_F(GameLinkWin, WriteANYLandsInTheGamesMemory) {
    findGame();
    WriteANY(link, kXrgDisplacement, Value(2345.5), kTypeSingle);
    WriteANY(link, kXrgEngineType, Value(std::int16_t{2}), kTypeByte);

    EXPECT_EQ(standin.readFloat(kXrgDisplacement), 2345.5f);
    EXPECT_EQ(standin.readByte(kXrgEngineType), 2);
    EXPECT_EQ(standin.readByte(kXrgCylinders), 4);  // the byte beside it keeps its value
    Value back;
    ReadANY(link, kXrgDisplacement, back, kTypeSingle);
    EXPECT_EQ(back, Value(2345.5f));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(GameLinkWin, OnceTheGameHasEndedReadsGiveZerosSilently) {
    findGame();
    const ProcessId pid = link.LFSpid;
    ASSERT_EQ(standin.close(), 0u);

    // Both start with something other than zero, so the zeros expected below can only come from
    // the failed reads.
    Value single(7.0f);
    Value hex("FF");
    ReadANY(link, kXfgDisplacement, single, kTypeSingle);
    ReadANY(link, kCarCodeAddress, hex, 9);
    // ReadBYTE behaves differently from ReadANY when the game is gone: it leaves the caller's byte
    // as it was, hence a marker value that must survive.
    std::uint8_t target = 0x5A;
    ReadBYTE(link, kCarCodeAddress, target);

    EXPECT_EQ(single, Value(0.0f));
    EXPECT_EQ(hex, Value("00000000"));
    EXPECT_EQ(target, 0x5A);
    // The window handle is cleared while the process id keeps its last value, so a process id in
    // the link does not prove that the game still runs.
    EXPECT_EQ(link.LFShwnd, 0u);
    EXPECT_EQ(link.LFSpid, pid);
    EXPECT_TRUE(dialogs.messages.empty());
}

// A process that no longer shows the game's window is not written into, even though the id matches.
TEST_F(GameLinkWin, WriteANYWritesNothingOnceTheProcessHasNoGameWindow) {
    findGame();
    standin.setTitle("Some other program");
    ASSERT_EQ(port.findWindow(kGameWindowTitle), 0u);

    // The process is still alive and its memory could be written; the missing title alone has to
    // hold both writes back, and without a message.
    WriteANY(link, kXfgDisplacement, Value(5.0f), kTypeSingle);
    WriteANY(link, kXfgCylinders, Value(std::int16_t{6}), kTypeByte);
    EXPECT_EQ(standin.readFloat(kXfgDisplacement), 1298.3925f);
    EXPECT_EQ(standin.readByte(kXfgCylinders), 4);
    EXPECT_TRUE(dialogs.messages.empty());

    // With the title back, the same link writes again without another read first, because it still
    // holds the process id from findGame.
    standin.setTitle(kGameWindowTitle);
    WriteANY(link, kXfgCylinders, Value(std::int16_t{6}), kTypeByte);
    EXPECT_EQ(standin.readByte(kXfgCylinders), 6);
}

// The adapter alone: a process opened for reading cannot be written, and a failed read leaves the
// caller's bytes as they were.
TEST_F(GameLinkWin, PortOpensWithTheLeastAccessAndKeepsTheBufferOnAFailedRead) {
    const ProcessHandle reader = port.openProcess(standin.pid(), ProcessAccess::Read);
    ASSERT_NE(reader, 0u);
    const std::uint8_t six = 6;
    // The port reports nothing the test looks at here; that the write was refused shows in the
    // cylinders byte, which must still be 4 below.
    port.writeMemory(reader, kXfgCylinders, &six, 1);
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    port.readMemory(reader, kUnmapped, buffer, 4);
    port.closeProcess(reader);
    EXPECT_EQ(standin.readByte(kXfgCylinders), 4);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[3], 4);

    const ProcessHandle writer = port.openProcess(standin.pid(), ProcessAccess::Write);
    ASSERT_NE(writer, 0u);
    port.writeMemory(writer, kXfgCylinders, &six, 1);
    port.readMemory(writer, kXfgCylinders, buffer, 1);  // a write handle has no read right
    port.closeProcess(writer);
    // Memory now holds 6 while the buffer still holds 1, so the write handle did write and the
    // read through it brought nothing back.
    EXPECT_EQ(standin.readByte(kXfgCylinders), 6);
    EXPECT_EQ(buffer[0], 1);
}

}  // namespace
}  // namespace morvaine
