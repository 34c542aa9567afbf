// Attacks on reading a shared setup: texts people and other programs leave on the clipboard or in a dropped
// file, and what the program itself copied, read back in the same game.
#include <optional>
#include <string>
#include <vector>

#include "car_transfer_fixture.h"
#include "sharing/shared_setup.h"

namespace morvaine {
namespace {

using testing::fieldAddress;

// The XR GT Turbo's factory car as a player reads it (the game's facts, written out by hand).
const std::string kXrtHeader = "Morvaine setup for the XR GT Turbo (Morvaine 1.2.0)";
const std::string kXrtBody =
    "EngineType: inline\r\nCylinders: 4\r\nDisplacement: 2000\r\nTurbo: On\r\nBoost: 0.85\r\n"
    "General Power: 0.71\r\nPowerBand Width: 1.2\r\nPowerCurve: 0.5\r\nRedline: 1\r\nRevtime: 1\r\n"
    "CarType: 1- Touring\r\nWeight: 14.1\r\nDrivetrain: RWD\r\nMaxGears: 7\r\nEnginePos  (F/R): 1.1714\r\n"
    "EnginePos  (U/D): 0.458\r\nSpokeNum: 5\r\nRear tire width (mm): 245\r\nRear tire profile (%): 40\r\n"
    "Rear rim diameter (in): 17\r\nFront tire width (mm): 225\r\nFront tire profile (%): 45\r\n"
    "Front rim diameter (in): 17\r\n";
const std::string kXrtListing = kXrtHeader + "\r\n" + kXrtBody;

// The same car as a preset's text: header, name, index 3, a blank line, the 25 values.
const std::string kXrtPresetValues =
    "\r\n\r\n0\r\n4\r\n2000\r\n13\r\n0.85\r\n0.71\r\n1.2\r\n0.5\r\n1\r\n1\r\n1\r\n14.1\r\n1\r\n7\r\n1.1714\r\n0.458\r\n5\r\n"
    "0.245\r\n0.4\r\n0.2159\r\n0.23\r\n0.225\r\n0.45\r\n0.2159\r\n0.21\r\n";
std::string xrtPresetNamed(const std::string& name, const std::string& index) {
    return "Morvaine, LFS S2 0.5Q\r\n" + name + "\r\n" + index + kXrtPresetValues;
}

std::string withSpacesAs(std::string text, char blank) {
    for (char& c : text)
        if (c == ' ') c = blank;
    return text;
}

class AttackShareReading : public ::testing::Test {
public:
    void loadXrt() {
        state.link.format = NumberFormat{'.'};
        testing::putFactoryCar(game, kCarXRT);
        game.loadCar("XRT");
        TABLESinit(state);
        state.car.CARindex = kCarXRT;
        state.car.CARname = state.car.CARnames[static_cast<std::size_t>(kCarXRT)];
        dataLOAD(state, view);
        game.writes.clear();
        dialogs.messages.clear();
    }

    testing::FakeGame game;
    testing::ScriptedDialogs dialogs;
    EditorState state{game, dialogs, NumberFormat{}};
    testing::RecordingView view;
};

// The XR GT Turbo's setup is never refused as another car's while the XR GT Turbo is loaded: a header a chat
// or forum dressed up (bold, a full stop, a note after the version), or the car's name typed with its blanks
// doubled, still names the loaded car.
TEST_F(AttackShareReading, TheLoadedCarsSetupIsNeverToldAsAnotherCars) {
    loadXrt();
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"bold in a chat", "**" + kXrtHeader + "**\r\n" + kXrtBody},
        {"a full stop after it", kXrtHeader + ".\r\n" + kXrtBody},
        {"a note after the version", kXrtHeader + " (edited)\r\n" + kXrtBody},
        {"the name's blanks doubled", "Morvaine setup for the XR  GT  Turbo\r\n" + kXrtBody},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const SetupReading reading = readSharedSetup(state, text, kFromClipboard);
        EXPECT_NE(reading.failureTitle, "Wrong cartype") << reading.failure;
    }
}

// A preset's text whose name line says one car and whose index line another is for the car of its index: that
// is what a load goes by. The message must not call the loaded car's name another car.
TEST_F(AttackShareReading, APresetTextForAnotherCarNamesTheCarItsIndexGives) {
    loadXrt();
    const SetupReading reading = readSharedSetup(state, xrtPresetNamed("XR GT Turbo", "2"), kFromClipboard);
    EXPECT_FALSE(reading.values);
    EXPECT_EQ(reading.failure, "This setup is for the XR GT; the XR GT Turbo is loaded now.");
}

// A message box is no place for a paragraph: whatever a text holds where a car's name goes, the message
// that quotes it stays short (a line of the text quoted elsewhere is cut at 60 characters).
TEST_F(AttackShareReading, AMessageNeverQuotesAWholeHugeLine) {
    loadXrt();
    const std::string huge(200000, 'Z');
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a listing's header", "Morvaine setup for the " + huge + "\r\n" + kXrtBody},
        {"a preset text's name line", xrtPresetNamed(huge, "2")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const SetupReading reading = readSharedSetup(state, text, kFromClipboard);
        EXPECT_FALSE(reading.values);
        EXPECT_LT(reading.failure.size(), 400u);
        EXPECT_FALSE(loadSharedSetup(state, view, text, kFromClipboard, "Paste", "Paste"));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_LT(dialogs.messages.front().text.size(), 400u);
        dialogs.messages.clear();
        EXPECT_TRUE(game.writes.empty());
    }
}

// A setup passed through a forum or a chat: a line before it ("Bob wrote:"), its blanks turned into
// no-break spaces (0xA0 in the code page, as web pages copy them), a blank line before a preset's text. The
// text holds the XR GT Turbo's setup, so "holds no Morvaine setup" is not the answer; it reads as it was.
TEST_F(AttackShareReading, ASetupPassedThroughAForumIsNotToldAsNoSetup) {
    loadXrt();
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a line before the listing", "Bob wrote:\r\n" + kXrtListing},
        {"no-break spaces", withSpacesAs(kXrtListing, '\xA0')},
        {"a blank line before a preset's text", "\r\n" + xrtPresetNamed("XR GT Turbo", "3")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const SetupReading reading = readSharedSetup(state, text, kFromClipboard);
        EXPECT_NE(reading.failure, "The clipboard holds no Morvaine setup.");
        EXPECT_TRUE(reading.values) << reading.failure;
        if (reading.values) {
            EXPECT_EQ((*reading.values)[4], Value(0.85f));
        }
    }
}

// Copy is the program's own text: what it puts on the clipboard without a word must read back in the very
// game it came from. The game holds an engine type no item of its list stands for (the editor itself
// refuses to show it); Copy either says so or writes a setup that Paste takes.
TEST_F(AttackShareReading, WhatCopySilentlyPutsOnTheClipboardReadsBackInTheSameGame) {
    class Clipboard final : public ClipboardPort {
    public:
        std::optional<SharedSetup> put;
        bool putSetup(const SharedSetup& setup) override {
            put = setup;
            return true;
        }
        Taken takeText(std::size_t) override { return {}; }
    } clipboard;
    loadXrt();
    game.putBytes(fieldAddress(kCarXRT, 0), {10});
    dialogs.messages.clear();
    const bool copied = copySetup(state, view, false, clipboard, "1.2.0");
    if (!copied) {
        EXPECT_EQ(dialogs.messages.size(), 1u);
        return;
    }
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(clipboard.put);
    for (const std::string& text : {clipboard.put->presetText, clipboard.put->listing}) {
        const SetupReading reading = readSharedSetup(state, text, kFromClipboard);
        EXPECT_TRUE(reading.values) << reading.failure;
    }
}

}  // namespace
}  // namespace morvaine
