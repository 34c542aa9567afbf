// Sharing a setup as text: Copy puts the game's setup on the clipboard as a preset's text and as a listing
// people can read; Paste and a dropped file read either form under a preset load's rules, refusing whole
// what is not the loaded car's setup, with the line, field or car in the message; nothing is written but
// by a load.
#include <optional>
#include <string>
#include <vector>

#include "app/status_poll.h"
#include "car_transfer_fixture.h"
#include "sharing/shared_setup.h"

namespace morvaine {

void PrintTo(const ComparisonRow& row, std::ostream* out);

namespace {

using testing::fieldAddress;

class FakeClipboard final : public ClipboardPort {
public:
    std::optional<SharedSetup> put;
    bool busy = false;
    Taken held;
    bool putSetup(const SharedSetup& setup) override {
        if (busy) return false;
        put = setup;
        return true;
    }
    Taken takeText(std::size_t limit) override {
        if (busy) return {Taken::Kind::Busy, {}};
        if (held.text.size() > limit) return {Taken::Kind::TooLong, {}};
        return held;
    }
};

// The XR GT Turbo's factory car as the game holds it (the game's facts), with the comment typed.
const std::string kXrtFactoryPreset =
    "Morvaine, LFS S2 0.5Q\r\nXR GT Turbo\r\n3\r\n\r\n"
    "0\r\n4\r\n2000\r\n13\r\n0.85\r\n0.71\r\n1.2\r\n0.5\r\n1\r\n1\r\n1\r\n14.1\r\n1\r\n7\r\n1.171429\r\n0.458\r\n5\r\n"
    "0.245\r\n0.4\r\n0.2159\r\n0.2286\r\n0.225\r\n0.45\r\n0.2159\r\n0.2032\r\n"
    "dry, 20 degrees\r\n";

// The same as a player reads it: lists by their items, tyres in millimetres, per cent and inches, the engine
// position to four decimals as the editor shows it; no rim widths.
const std::string kXrtFactoryListing =
    "Morvaine setup for the XR GT Turbo (Morvaine 9.8.7)\r\n"
    "EngineType: inline\r\n"
    "Cylinders: 4\r\n"
    "Displacement: 2000\r\n"
    "Turbo: On\r\n"
    "Boost: 0.85\r\n"
    "General Power: 0.71\r\n"
    "PowerBand Width: 1.2\r\n"
    "PowerCurve: 0.5\r\n"
    "Redline: 1\r\n"
    "Revtime: 1\r\n"
    "CarType: 1- Touring\r\n"
    "Weight: 14.1\r\n"
    "Drivetrain: RWD\r\n"
    "MaxGears: 7\r\n"
    "EnginePos  (F/R): 1.1714\r\n"
    "EnginePos  (U/D): 0.458\r\n"
    "SpokeNum: 5\r\n"
    "Rear tire width (mm): 245\r\n"
    "Rear tire profile (%): 40\r\n"
    "Rear rim diameter (in): 17\r\n"
    "Front tire width (mm): 225\r\n"
    "Front tire profile (%): 45\r\n"
    "Front rim diameter (in): 17\r\n"
    "Comment: dry, 20 degrees\r\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Every CR LF a CR alone, as some editors and chats leave them.
std::string withCrAlone(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at + 1, 1);
    return text;
}

class SharedSetupTest : public ::testing::Test {
public:
    void loadCar(std::int16_t car, char separator = '.') {
        testing::loadFactoryCar(game, state, view, car, separator);
        ASSERT_TRUE(dialogs.messages.empty());
    }

    // The XR GT Turbo's factory car as a load of its preset leaves it in the game: the engine position as the
    // editor shows it, the tyres in the units of their boxes and back, the rim widths 15 mm narrower than the
    // tyres. Against it, a comparison lists only what a setup changes.
    void holdTheLoadedFactoryCar() {
        game.putFloat(fieldAddress(kCarXRT, 14), 1.1714f);
        game.putFloat(fieldAddress(kCarXRT, 17), 0.245f);
        game.putFloat(fieldAddress(kCarXRT, 20), 0.23f);
        game.putFloat(fieldAddress(kCarXRT, 22), 0.45f);
        game.putFloat(fieldAddress(kCarXRT, 24), 0.21f);
    }

    std::vector<ComparisonRow> rowsOf(const std::string& text) {
        const Comparison c = compareWithShared(state, text, kFromClipboard);
        EXPECT_TRUE(c.done()) << c.problem;
        return c.rows;
    }

    testing::FakeGame game;
    testing::ScriptedDialogs dialogs;
    EditorState state{game, dialogs, NumberFormat{}};
    testing::RecordingView view;
    FakeClipboard clipboard;
};

TEST_F(SharedSetupTest, CopyPutsTheGamesSetupOnTheClipboardAsAPresetAndAsAListing) {
    loadCar(kCarXRT);
    view.comment = "dry, 20 degrees";
    ASSERT_TRUE(copySetup(state, view, false, clipboard, "9.8.7"));
    ASSERT_TRUE(clipboard.put);
    EXPECT_EQ(clipboard.put->presetText, kXrtFactoryPreset);
    EXPECT_EQ(clipboard.put->listing, kXrtFactoryListing);
    EXPECT_TRUE(game.writes.empty());
    EXPECT_TRUE(dialogs.messages.empty());

    // What the game holds now, not what the editor read: another program changed the boost and the rear
    // tyre since. Without a comment there is no comment line in either form.
    game.putFloat(fieldAddress(kCarXRT, 4), 1.25f);
    game.putFloat(fieldAddress(kCarXRT, 17), 0.255f);
    view.comment.clear();
    ASSERT_TRUE(copySetup(state, view, false, clipboard, "9.8.7"));
    std::string preset = replaced(kXrtFactoryPreset, "\r\n0.85\r\n", "\r\n1.25\r\n");
    preset = replaced(preset, "0.245", "0.255");
    EXPECT_EQ(clipboard.put->presetText, replaced(preset, "dry, 20 degrees\r\n", ""));
    std::string listing = replaced(kXrtFactoryListing, "Boost: 0.85", "Boost: 1.25");
    listing = replaced(listing, "Rear tire width (mm): 245", "Rear tire width (mm): 255");
    EXPECT_EQ(clipboard.put->listing, replaced(listing, "Comment: dry, 20 degrees\r\n", ""));
}

TEST_F(SharedSetupTest, CopyRefusesWhatIsNotTheGamesSetupAndSaysWhy) {
    struct Case {
        const char* name;
        void (*arrange)(SharedSetupTest&);
        bool editsWait;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"edits wait for Apply", [](SharedSetupTest&) {}, true,
         "The setup was not copied: edits wait for Apply. Apply them first, or press a page button to take the "
         "game's values again."},
        {"the game has gone", [](SharedSetupTest& t) { t.game.windowPresent = false; }, false,
         "There is nothing to copy: the game is not running, or another car is loaded in it than the editor shows."},
        {"another car was loaded in the game", [](SharedSetupTest& t) { t.game.loadCar("XRG"); }, false,
         "There is nothing to copy: the game is not running, or another car is loaded in it than the editor shows."},
        {"no car that can be edited", [](SharedSetupTest& t) { t.state.car.CARindex = 5; }, false,
         "There is nothing to copy: no car that can be edited is loaded."},
        {"another program holds the clipboard", [](SharedSetupTest& t) { t.clipboard.busy = true; }, false,
         "The setup could not be put on the clipboard: another program holds it. Try again."},
        {"a comment a preset could not keep", [](SharedSetupTest& t) { t.view.comment = std::string(4097, 'c'); }, false,
         "The setup was not copied: its comment is longer than a preset can keep (4096 characters)."},
        // A setup nobody could load: the engine type's byte stands for no item of its list.
        {"a value the editor cannot show", [](SharedSetupTest& t) { t.game.putBytes(fieldAddress(kCarXRT, 0), {10}); },
         false, "The setup was not copied: the game holds 10 for EngineType, which the editor cannot show."},
        // A list whose byte lies just below its items shows nothing: a listing could not carry the byte.
        {"a list that shows nothing", [](SharedSetupTest& t) { t.game.putBytes(fieldAddress(kCarXRT, 1), {0}); },
         false, "The setup was not copied: the game holds 0 for Cylinders, which the editor cannot show."},
        // A preset keeps a comment's lone CR (its lines end at LF); a chat would split the listing's line there.
        {"a comment with a line break", [](SharedSetupTest& t) { t.view.comment = "dry\rwet"; }, false,
         "The setup was not copied: its comment holds a line break; a setup's comment is one line."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = testing::FakeGame();
        dialogs.messages.clear();
        clipboard = FakeClipboard();
        view.comment.clear();
        loadCar(kCarXRT);
        c.arrange(*this);
        EXPECT_FALSE(copySetup(state, view, c.editsWait, clipboard, "1"));
        EXPECT_FALSE(clipboard.put);
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(game.writes.empty());
    }
}

TEST_F(SharedSetupTest, PasteComparesEitherFormWithTheGameAndWritesNothing) {
    loadCar(kCarXRT);
    holdTheLoadedFactoryCar();
    // The game has moved on since the setup was copied.
    game.putFloat(fieldAddress(kCarXRT, 4), 1.25f);
    game.putBytes(fieldAddress(kCarXRT, 3), {12});
    game.putFloat(fieldAddress(kCarXRT, 21), 0.235f);
    const std::vector<ComparisonRow> expected = {{3, "Turbo", "Off", "On"},
                                                 {4, "Boost", "1.25", "0.85"},
                                                 {21, "Front tire width (mm)", "235", "225"}};
    for (const std::string& text : {kXrtFactoryListing, kXrtFactoryPreset}) {
        EXPECT_EQ(rowsOf(text), expected);
        EXPECT_TRUE(game.writes.empty());
        EXPECT_TRUE(dialogs.messages.empty());
    }
    const SetupReading listing = readSharedSetup(state, kXrtFactoryListing, kFromClipboard);
    EXPECT_EQ(listing.comment, "dry, 20 degrees");
}

TEST_F(SharedSetupTest, AListingEditedByHandOrPassedThroughAChatIsReadAsThePlayerMeantIt) {
    loadCar(kCarXRT);
    holdTheLoadedFactoryCar();
    struct Case {
        const char* name;
        std::string text;
        std::vector<ComparisonRow> rows;
    };
    std::string reordered = "Morvaine setup for the XR GT Turbo\n";
    {
        // Every line in the opposite order, LF alone between them.
        std::vector<std::string> lines;
        std::string rest = kXrtFactoryListing.substr(kXrtFactoryListing.find("\r\n") + 2);
        for (std::size_t at; (at = rest.find("\r\n")) != std::string::npos; rest.erase(0, at + 2))
            lines.push_back(rest.substr(0, at));
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) reordered += *it + "\n";
    }
    const std::vector<Case> cases = {
        {"a decimal comma", replaced(kXrtFactoryListing, "Boost: 0.85", "Boost: 1,25"), {{4, "Boost", "0.85", "1.25"}}},
        {"units typed after numbers",
         replaced(replaced(kXrtFactoryListing, "(mm): 245", "(mm): 255 mm"), "(%): 45", "(%): 50%"),
         // The rim follows the tyre, 15 mm narrower, as every load has it.
         {{17, "Rear tire width (mm)", "245", "255"}, {20, "Rear rim width (m)", "0.23", "0.24"},
          {22, "Front tire profile (%)", "45", "50"}}},
        {"names and items in another case, blanks around",
         replaced(replaced(kXrtFactoryListing, "EnginePos  (F/R): 1.1714", "  enginepos (f/r) :  1.2 "),
                  "Turbo: On", "TURBO: off"),
         {{3, "Turbo", "On", "Off"}, {14, "EnginePos  (F/R)", "1.1714", "1.2"}}},
        {"the listing as it was written", kXrtFactoryListing, {}},
        {"lines in another order", reordered, {}},
        {"a forum around it: a line before it, markup and a full stop after the car, no-break spaces",
         "Bob wrote:\r\n**Morvaine\xA0setup for the XR  GT\xA0Turbo (Morvaine 1.0).**\r\n" +
             replaced(kXrtFactoryListing.substr(kXrtFactoryListing.find("\r\n") + 2), "CarType: 1- Touring",
                      "CarType:\xA0""1-\xA0Touring"),
         {}},
        {"a preset's text with a CR alone ending its lines", withCrAlone(kXrtFactoryPreset), {}},
        {"a chat line before it that speaks of it",
         "[20:15] Bob: here is my Morvaine setup for the XR GT Turbo:\r\n" + kXrtFactoryListing, {}},
        {"chat around it: a prefix before the first line, a note after it, blank lines, CR alone",
         "\r\n[20:15] Bob: Morvaine setup for the XR GT Turbo (Morvaine 1.0) (edited)\r\r" +
             replaced(kXrtFactoryListing.substr(kXrtFactoryListing.find("\r\n") + 2), "Weight: 14.1\r\n", "\rWeight: 15\r"),
         {{11, "Weight", "14.1", "15"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(c.text), c.rows);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(game.writes.empty());
    }
}

// A comment may speak of a setup, another car's too, on whichever line it stands: it stays the comment.
TEST_F(SharedSetupTest, ACommentThatNamesASetupIsStillTheComment) {
    loadCar(kCarXRT);
    const std::string fieldLines = kXrtFactoryListing.substr(kXrtFactoryListing.find("\r\n") + 2,
                                                             kXrtFactoryListing.find("Comment:") - kXrtFactoryListing.find("\r\n") - 2);
    for (const std::string comment : {"Morvaine setup for the XR GT Turbo, wet", "softer than my Morvaine setup for the FZ50"}) {
        SCOPED_TRACE(comment);
        const SetupReading reading = readSharedSetup(
            state, "Morvaine setup for the XR GT Turbo (Morvaine 1.2.0)\r\nComment: " + comment + "\r\n" + fieldLines,
            kFromClipboard);
        EXPECT_TRUE(reading.values) << reading.failure;
        EXPECT_EQ(reading.comment, comment);
    }
}

TEST_F(SharedSetupTest, WhatIsNoSetupOfTheLoadedCarIsRefusedWholeWithTheLineFieldOrCar) {
    loadCar(kCarXRT);
    const std::string cutInAField = kXrtFactoryListing.substr(0, kXrtFactoryListing.find("Rear tire width") + 9);
    const std::string cutAtALine = kXrtFactoryListing.substr(0, kXrtFactoryListing.find("Front tire"));
    struct Case {
        const char* name;
        std::string text;
        std::string message;
        std::string title = "Morvaine";
    };
    const std::vector<Case> cases = {
        {"cut off by a chat in the middle of a line", cutInAField,
         "Line 19 could not be read: \"Rear tire\" is no \"name: value\" line."},
        {"cut off between lines", cutAtALine,
         "This setup has no line for Front tire width (mm): it may have been cut short."},
        {"a field deleted", replaced(kXrtFactoryListing, "Redline: 1\r\n", ""),
         "This setup has no line for Redline: it may have been cut short."},
        {"a field given twice", replaced(kXrtFactoryListing, "Redline: 1\r\n", "Redline: 1\r\nBoost: 2\r\n"),
         "Line 11 could not be read: Boost is given on line 6 already."},
        {"a unit that is not the field's", replaced(kXrtFactoryListing, "Weight: 14.1", "Weight: 1250 kg"),
         "Line 13 could not be read: \"1250 kg\" is no value for Weight."},
        {"a value its field cannot store", replaced(kXrtFactoryListing, "MaxGears: 7", "MaxGears: 256"),
         "Line 15 could not be read: \"256\" is no value for MaxGears."},
        {"an item the list does not have", replaced(kXrtFactoryListing, "Turbo: On", "Turbo: twin"),
         "Line 5 could not be read: \"twin\" is no value for Turbo."},
        {"a name that is no field", replaced(kXrtFactoryListing, "Redline: 1", "Rev limiter: 1"),
         "Line 10 could not be read: \"Rev limiter\" is no field of the XR GT Turbo."},
        {"the XR GT's setup while the XR GT Turbo is loaded",
         replaced(kXrtFactoryListing, "for the XR GT Turbo (", "for the XR GT ("),
         "This setup is for the XR GT; the XR GT Turbo is loaded now.", "Wrong cartype"},
        {"the XR GT's preset text, a blank line before it", "\r\n" + replaced(kXrtFactoryPreset, "\r\n3\r\n", "\r\n2\r\n"),
         // Named by its index, whatever its second line says.
         "This setup is for the XR GT; the XR GT Turbo is loaded now.", "Wrong cartype"},
        {"a car named shorter than any", replaced(kXrtFactoryListing, "XR GT Turbo (Morvaine 9.8.7)", "XR"),
         "This setup is for the XR; the XR GT Turbo is loaded now.", "Wrong cartype"},
        {"a car Morvaine does not know, its name a whole paragraph",
         replaced(kXrtFactoryListing, "XR GT Turbo (Morvaine 9.8.7)", std::string(500, 'Q')),
         "This setup is for the " + std::string(60, 'Q') + "...; the XR GT Turbo is loaded now.", "Wrong cartype"},
        {"a preset text with a value no box takes, after a blank line",
         "\r\n" + replaced(kXrtFactoryPreset, "\r\n0.85\r\n", "\r\nfast\r\n"),
         "Line 10 could not be read: \"fast\" is no value for Boost."},
        // A comment a preset file could not keep: its reader takes lines of up to 4096 characters.
        {"a comment longer than a preset's line", replaced(kXrtFactoryListing, "dry, 20 degrees", std::string(4097, 'w')),
         "Line 25 could not be read: the comment is longer than a preset can keep."},
        {"a line of a whole book", replaced(kXrtFactoryListing, "Redline: 1", "Redline: 1" + std::string(5000, ' ')),
         "Line 10 could not be read: it is longer than a setup's line can be."},
        {"a preset text cut short", kXrtFactoryPreset.substr(0, kXrtFactoryPreset.find("0.245")),
         "This setup has no line for Rear tire width (mm): it may have been cut short."},
        {"text from another program", "Lap 3: 1:32.456\r\nthanks!", "The clipboard holds no Morvaine setup."},
        {"a text far too long", kXrtFactoryListing + std::string(2 * 1024 * 1024, 'x'),
         "The clipboard is too long to be a Morvaine setup."},
        {"a NUL in the text", replaced(kXrtFactoryListing, "Comment: dry", std::string("Comment: d\0ry", 13)),
         "The clipboard holds no Morvaine setup."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Comparison compared = compareWithShared(state, c.text, kFromClipboard);
        EXPECT_EQ(compared.problem, c.message);
        EXPECT_EQ(compared.problemTitle, c.title);
        dialogs.messages.clear();
        EXPECT_FALSE(loadSharedSetup(state, view, c.text, kFromClipboard, "Paste", "Paste"));
        EXPECT_EQ(dialogs.messages, (std::vector<testing::ScriptedDialogs::Message>{{c.message, c.title}}));
        EXPECT_TRUE(game.writes.empty());
        EXPECT_FALSE(state.undo);
    }
}

TEST_F(SharedSetupTest, ALoadWritesWhatWasComparedAsAPasteAndSaveAsPresetWritesItsText) {
    loadCar(kCarXRT, ',');
    const std::string listing = replaced(kXrtFactoryListing, "Boost: 0.85", "Boost: 1.5");
    EXPECT_TRUE(loadSharedSetup(state, view, listing, kFromClipboard, "Paste", "Paste"));
    EXPECT_TRUE(dialogs.messages.empty());
    // The Boost changed, nothing else: the other fields were written with what the game held.
    EXPECT_EQ(game.floatAt(fieldAddress(kCarXRT, 4)), 1.5f);
    EXPECT_EQ(game.floatAt(fieldAddress(kCarXRT, 17)), 0.245f);
    ASSERT_TRUE(state.undo);
    EXPECT_EQ(state.undo->command, "Paste");
    EXPECT_EQ(view.comment, "dry, 20 degrees");

    // Under a decimal comma, a preset's text of the listing keeps the user's separator.
    SetupReading reading;
    const std::optional<std::string> preset = sharedSetupAsPreset(state, listing, kFromClipboard, reading);
    ASSERT_TRUE(preset);
    std::string expected = replaced(kXrtFactoryPreset, "\r\n0.85\r\n", "\r\n1,5\r\n");
    for (const char* line : {"0.71", "1.2", "0.5", "14.1", "0.458", "0.245", "0.4", "0.225", "0.45"})
        expected = replaced(expected, std::string("\r\n") + line + "\r\n", "\r\n" + replaced(line, ".", ",") + "\r\n");
    // A list is kept as its number, a tyre box as the metres it stands for, an engine position as shown, the
    // rim widths as the tyre widths give them.
    expected = replaced(expected, "1.171429", "1,1714");
    expected = replaced(expected, "0.2159\r\n0.2286", "0,2159\r\n0,23");
    expected = replaced(expected, "0.2159\r\n0.2032", "0,2159\r\n0,21");
    EXPECT_EQ(*preset, expected);
}

TEST_F(SharedSetupTest, PasteTellsWhyTheClipboardGaveNoText) {
    loadCar(kCarXRT);
    struct Case {
        ClipboardPort::Taken held;
        bool busy;
        std::optional<std::string> text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{ClipboardPort::Taken::Kind::Setup, "ours"}, false, "ours", ""},
        {{ClipboardPort::Taken::Kind::Text, "text"}, false, "text", ""},
        {{ClipboardPort::Taken::Kind::Empty, ""}, false, std::nullopt,
         "The clipboard holds no text. Copy a setup first, then paste it here."},
        {{ClipboardPort::Taken::Kind::Text, std::string(kSharedSetupMaxSize + 1, 'x')}, false, std::nullopt,
         "The text on the clipboard is too long to be a Morvaine setup."},
        {{}, true, std::nullopt, "The clipboard could not be read: another program holds it. Try again."},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        clipboard.held = c.held;
        clipboard.busy = c.busy;
        EXPECT_EQ(pastedText(state, clipboard), c.text);
        EXPECT_EQ(dialogs.texts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

}  // namespace
}  // namespace morvaine
