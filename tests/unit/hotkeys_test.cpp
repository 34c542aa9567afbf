// The hotkeys' commands: a slot's preset loaded into the car the editor and the game have, Ctrl+Z and
// Ctrl+Y from the game, every refusal told in the notice and never in a message box.
#include "app/hotkeys.h"

#include <functional>
#include <string>
#include <vector>

#include "app/status_poll.h"
#include "car_transfer_fixture.h"
#include "cardata/undo.h"
#include "factory/factory_values.h"
#include "history/history.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::factoryLike;

// The cars' places in the settings.
const std::size_t xrg = static_cast<std::size_t>(settingsCar("XRG"));
const std::size_t xrt = static_cast<std::size_t>(settingsCar("XRT"));

// Modifier bits as RegisterHotKey numbers them, written out here.
constexpr std::uint32_t kAlt = 1, kCtrl = 2, kShift = 4;
using testing::putCar;

// The XR GT the game holds here (factoryLike() with EnginePos F/R 1.1714, as the editor shows it) with
// Weight 1100 instead of 942, as a preset file holds it.
const std::string kHeavierXrg =
    "Morvaine, LFS S2 0.5Q\r\nXR GT\r\n2\r\n\r\n"
    "0\r\n4\r\n1998\r\n12\r\n0\r\n0.86\r\n0.55\r\n0.3\r\n7000\r\n0.2\r\n2\r\n1100\r\n1\r\n7\r\n1.1714\r\n"
    "0.458\r\n4\r\n0.205\r\n0.55\r\n0.1905\r\n0.19\r\n0.195\r\n0.55\r\n0.1905\r\n0.18\r\n";
// An XR GT Turbo preset: another car than the one loaded.
const std::string kXrtPreset =
    "Morvaine, LFS S2 0.5Q\r\nXR GT TURBO\r\n3\r\n\r\n"
    "0\r\n4\r\n1998\r\n12\r\n0\r\n0.86\r\n0.55\r\n0.3\r\n7000\r\n0.2\r\n2\r\n1100\r\n1\r\n7\r\n1.171429\r\n"
    "0.458\r\n4\r\n0.205\r\n0.55\r\n0.1905\r\n0.19\r\n0.195\r\n0.55\r\n0.1905\r\n0.18\r\n";

class PresetsByName final : public PresetFiles {
public:
    std::map<FilePath, std::string> files;
    std::optional<std::string> readFile(const FilePath& path) override {
        const auto f = files.find(path);
        return f != files.end() ? std::optional<std::string>(f->second) : std::nullopt;
    }
    bool writeFile(const FilePath& path, const std::string& text) override {
        files[path] = text;
        return true;
    }
};

class HotkeysTest : public ::testing::Test {
protected:
    HotkeysTest() { TABLESinit(state); }

    void SetUp() override {
        for (std::int16_t car : {kCarXFG, kCarXRT}) putCar(game, car, factoryLike(car));
        testing::Raw xrgValues = factoryLike(kCarXRG);
        xrgValues[testing::kEnginePosX] = 1.1714f;
        putCar(game, kCarXRG, xrgValues);
        game.loadCar("XRG");
        state.car.CARindex = kCarXRG;
        dataLOAD(state, view);
        GetLFSstatus(state, view, view);
        presets.files[pathOfText("race.mrv")] = kHeavierXrg;
        presets.files[pathOfText("turbo.mrv")] = kXrtPreset;
        settings.slots[xrg][0] = "race.mrv";
        settings.slots[xrg][1] = "turbo.mrv";
        settings.slots[xrg][3] = "missing.mrv";
        settings.slots[xrt][2] = "turbo.mrv";
        game.writes.clear();
    }

    // The key pressed; `busy`: while another command runs (its message box up, whose loop delivers keys).
    KeyOutcome press(int action, bool busy = false, bool editsWait = false) {
        KeyOutcome outcome;
        auto key = [&] { outcome = runHotkey(state, view, presets, settings, gate, KeyPress{action, editsWait}); };
        if (busy) gate.run(CommandGate::Voice::Boxes, key);
        else key();
        return outcome;
    }
    float weight() { return game.floatAt(testing::fieldAddress(kCarXRG, testing::kWeight)); }

    testing::FakeGame game;
    testing::ScriptedDialogs boxes;
    CommandGate gate{boxes};
    EditorState state{game, gate, NumberFormat{}};
    testing::RecordingView view;
    PresetsByName presets;
    Settings settings;
};

TEST_F(HotkeysTest, ASlotsKeyLoadsItsPresetForTheLoadedCarAndTheUndoKeysTakeItBackAndBringItBack) {
    const float factoryWeight = weight();
    ASSERT_NE(factoryWeight, 1100.0f);

    KeyOutcome outcome = press(0);
    EXPECT_EQ(outcome.notice, "XR GT: race.mrv loaded, 1 field changed");
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(weight(), 1100.0f);
    EXPECT_EQ(undoCaption(state), "Ctrl+Z undoes Load");
    EXPECT_EQ(view.fieldTexts[testing::kWeight], "1100");

    EXPECT_EQ(press(kUndoAction).notice, "Undone: race.mrv");
    EXPECT_EQ(weight(), factoryWeight);
    EXPECT_EQ(press(kRedoAction).notice, "Redone: race.mrv");
    EXPECT_EQ(weight(), 1100.0f);
    outcome = press(kRedoAction);
    EXPECT_EQ(outcome.notice, "Nothing to redo");
    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(weight(), 1100.0f);

    // The same preset again changes nothing, and says so.
    EXPECT_EQ(press(0).notice, "XR GT: race.mrv loaded, nothing changed");
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

// Whatever stops a key writes nothing and says why in the notice; no message box is raised.
TEST_F(HotkeysTest, AKeyThatMayNotWriteSaysWhyAndWritesNothing) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int action;
        bool busy;
        bool editsWait;
        std::string notice;
    };
    const std::vector<Case> cases = {
        {"another command under way", [] {}, 0, true, false, "Morvaine is busy: the key was not taken"},
        {"edits waiting for Apply", [] {}, 0, false, true, "Edits wait for Apply in Morvaine"},
        {"an empty slot", [] {}, 2, false, false, "No preset in slot 3 for the XR GT"},
        {"a slot with a preset for another car only", [this] { settings.slots[xrg] = {}; }, 2, false, false,
         "No preset in slot 3 for the XR GT"},
        {"the game restarted", [this] { game.started = 2000; }, 0, false, false,
         "The game has been closed or restarted since Morvaine loaded its car"},
        {"the game closed", [this] { game.windowPresent = false; }, 0, false, false,
         "The game has been closed or restarted since Morvaine loaded its car"},
        {"another car in the game since the last poll", [this] { game.loadCar("XRT"); }, 0, false, false,
         "The game has another car loaded than Morvaine"},
        {"nothing written yet to undo", [] {}, kUndoAction, false, false, "Nothing to undo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare();
        const auto before = game.memory;
        const KeyOutcome outcome = press(c.action, c.busy, c.editsWait);
        EXPECT_EQ(outcome.notice, c.notice);
        EXPECT_TRUE(outcome.refused);
        EXPECT_TRUE(game.writes.empty());
        EXPECT_EQ(game.memory, before);
        EXPECT_TRUE(boxes.messages.empty());
        game.started = 1000;
        game.windowPresent = true;
    }
}

// A preset that the load refuses (another car's, a file that is not there) is told in the notice with the
// load's own message, and writes nothing.
TEST_F(HotkeysTest, APresetTheLoadRefusesIsToldInTheNotice) {
    const auto before = game.memory;
    KeyOutcome outcome = press(1);  // the XR GT Turbo's preset
    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.notice.rfind("turbo.mrv: ", 0), 0u) << outcome.notice;
    EXPECT_GT(outcome.notice.size(), std::string("turbo.mrv: ").size());

    outcome = press(3);  // a file that is not there
    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.notice.rfind("missing.mrv: ", 0), 0u) << outcome.notice;

    EXPECT_TRUE(game.writes.empty());
    EXPECT_EQ(game.memory, before);
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_EQ(undoCaption(state), "");
}

// What a key did is told from what reached the game, never from the editor's values: a game that takes
// none of the load's writes, or only the first ones, is told as a refusal, with what did reach it.
TEST_F(HotkeysTest, ALoadTheGameRefusesIsToldAsARefusalWithWhatReachedIt) {
    const float factoryWeight = weight();

    game.writeFails = true;
    KeyOutcome outcome = press(0);
    EXPECT_EQ(outcome.notice, "XR GT: race.mrv was not loaded: the game refused every write");
    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(weight(), factoryWeight);
    EXPECT_EQ(undoCaption(state), "");

    // The game's window goes with the load's first write: that write reached it, the other 24 did not,
    // and the field it wrote held that value already.
    game.writeFails = false;
    game.onWrite = [this] { game.windowPresent = false; };
    outcome = press(0);
    EXPECT_EQ(outcome.notice,
              "XR GT: race.mrv was loaded only in part: the game refused 24 writes, nothing changed");
    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(game.writes.size(), 1u);
    EXPECT_EQ(weight(), factoryWeight);
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(HotkeysTest, AnUndoTheGameRefusesIsToldAsARefusal) {
    ASSERT_FALSE(press(0).refused);
    game.writeFails = true;
    const KeyOutcome outcome = press(kUndoAction);
    EXPECT_EQ(outcome.notice, "Nothing was undone: the game refused every write");
    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(weight(), 1100.0f);
    // What Ctrl+Z would undo is still the load.
    EXPECT_EQ(undoCaption(state), "Ctrl+Z undoes Load");
}

// Outside a key's command the dialogs are the real ones.
TEST_F(HotkeysTest, MessagesOutsideAKeysCommandAreShownAsBoxes) {
    press(1);
    gate.message("Shown", "Title");
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, "Shown");
}

// The system's hotkeys as a fake: the keys another program holds cannot be registered.
class FakeHotkeys final : public HotkeyPort {
public:
    std::vector<Hotkey> heldElsewhere;
    std::map<int, Hotkey> registered;
    bool registerKey(int action, const Hotkey& key) override {
        for (const Hotkey& other : heldElsewhere)
            if (other == key) return false;
        for (const auto& [a, k] : registered)
            if (k == key) return false;
        registered[action] = key;
        return true;
    }
    void unregisterKey(int action) override { registered.erase(action); }
};

TEST(HotkeyBindings, AKeyAnotherProgramHoldsStaysOffAndEveryKeyIsLetGoAndTakenAgain) {
    Settings settings;
    settings.keys[0] = {kCtrl | kAlt, '1'};
    settings.keys[2] = {kCtrl | kAlt, '3'};
    settings.keys[kUndoAction] = {kCtrl | kShift, 'Z'};
    FakeHotkeys port;
    port.heldElsewhere.push_back({kCtrl | kAlt, '3'});
    HotkeyBindings bindings;

    EXPECT_EQ(bindings.bind(port, settings.keys), std::vector<int>{2});
    EXPECT_EQ(port.registered.size(), 2u);
    EXPECT_TRUE(bindings.holds(0));
    EXPECT_FALSE(bindings.holds(2));
    EXPECT_TRUE(bindings.holds(kUndoAction));

    // Before a restart as administrator: every key let go, so that the new instance can take them.
    bindings.release(port);
    EXPECT_TRUE(port.registered.empty());
    EXPECT_FALSE(bindings.holds(0));
    // The restart did not happen: taken again. A binding changed meanwhile is bound anew, not twice.
    settings.keys[0] = {kCtrl | kAlt, '9'};
    port.heldElsewhere.clear();
    EXPECT_TRUE(bindings.bind(port, settings.keys).empty());
    EXPECT_EQ(port.registered.size(), 3u);
    EXPECT_EQ(port.registered[0], (Hotkey{kCtrl | kAlt, '9'}));
    EXPECT_TRUE(bindings.bind(port, settings.keys).empty());
    EXPECT_EQ(port.registered.size(), 3u);
}

TEST(HotkeyBindings, AKeyChosenInTheWindowIsBoundOnlyWhenItIsFreeEverywhere) {
    Settings settings;
    settings.keys[0] = {kCtrl | kAlt, '1'};
    settings.keys[kUndoAction] = {kCtrl | kShift, 'Z'};
    FakeHotkeys port;
    port.heldElsewhere.push_back({kCtrl, 0x70});
    HotkeyBindings bindings;
    bindings.bind(port, settings.keys);

    // Another program's key: refused, and every key registered as it was.
    KeyChoice choice = chooseHotkey(settings, 0, {kCtrl, 0x70}, "F1", port, bindings);
    EXPECT_FALSE(choice.settings);
    EXPECT_EQ(choice.message, "Ctrl+F1 could not be registered: another program holds it. Slot 1 keeps the key it had.");
    EXPECT_EQ(port.registered[0], (Hotkey{kCtrl | kAlt, '1'}));
    EXPECT_EQ(port.registered.size(), 2u);

    // Another action's key.
    choice = chooseHotkey(settings, 4, {kCtrl | kShift, 'Z'}, "Z", port, bindings);
    EXPECT_FALSE(choice.settings);
    EXPECT_EQ(choice.message, "Ctrl+Shift+Z is the key of Undo already.");

    // A free key: registered, and the settings to write hold it.
    choice = chooseHotkey(settings, kRedoAction, {kCtrl | kShift, 'Y'}, "Y", port, bindings);
    ASSERT_TRUE(choice.settings);
    EXPECT_EQ(choice.settings->keys[kRedoAction], (Hotkey{kCtrl | kShift, 'Y'}));
    EXPECT_EQ(port.registered[kRedoAction], (Hotkey{kCtrl | kShift, 'Y'}));
    EXPECT_TRUE(bindings.holds(kRedoAction));

    // No key: the binding cleared and the key let go.
    choice = chooseHotkey(*choice.settings, 0, {}, "", port, bindings);
    ASSERT_TRUE(choice.settings);
    EXPECT_FALSE(choice.settings->keys[0].bound());
    EXPECT_EQ(port.registered.count(0), 0u);
    EXPECT_TRUE(bindings.holds(kRedoAction));
}

// The hot-key control numbers Shift 0x01 and Alt 0x04 in its high byte; RegisterHotKey Alt 1 and Shift 4.
TEST(HotkeyBindings, TheHotKeyControlsShiftAndAltAreRegisterHotKeysAltAndShift) {
    struct Case { std::uint16_t control; Hotkey key; };
    const Case cases[] = {
        {0x0170, {kShift, 0x70}},                  // Shift+F1
        {0x0441, {kAlt, 'A'}},                     // Alt+A
        {0x0631, {kCtrl | kAlt, '1'}},             // Ctrl+Alt+1
        {0x0759, {kCtrl | kAlt | kShift, 'Y'}},    // Ctrl+Alt+Shift+Y
        {0x0031, {0, '1'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hotkeyOfControl(c.control), c.key) << std::hex << c.control;
        EXPECT_EQ(controlValueOf(c.key), c.control) << std::hex << c.control;
    }
    // An extended key (the arrows, Insert, ...) is the same key to RegisterHotKey, and goes into the box with
    // the extended flag, so that the box names it and not the number pad's key of the same scan code.
    EXPECT_EQ(hotkeyOfControl(0x0A25), (Hotkey{kCtrl, 0x25}));  // Ctrl+Left
    EXPECT_EQ(controlValueOf({kCtrl, 0x25}), 0x0A25);
    EXPECT_EQ(controlValueOf({kAlt, 0x2E}), 0x0C2E);             // Alt+Delete
    EXPECT_EQ(controlValueOf({kShift, 0x6F}), 0x096F);           // Shift+pad's divide
    EXPECT_EQ(controlValueOf({kShift, 0x64}), 0x0164);           // Shift+pad's 4: not extended
}

// A key the settings bind survives the Hotkeys window exactly: "Set key" with the box as it was given keeps
// the key as it is, Win and all, where the box could not show it (it is given an empty box).
TEST(HotkeyBindings, SetKeyWithTheBoxAsItWasGivenKeepsTheKeyExactly) {
    constexpr std::uint32_t kWin = 8;
    const Hotkey winKey{kWin | kCtrl, 0x74};  // Win+Ctrl+F5
    EXPECT_FALSE(controlShows(winKey));
    EXPECT_EQ(controlValueOf(winKey), 0);
    EXPECT_EQ(keyToSet(winKey, controlValueOf(winKey), 0), winKey);
    // A key typed into the box instead is the key typed.
    EXPECT_EQ(keyToSet(winKey, controlValueOf(winKey), 0x0275), (Hotkey{kCtrl, 0x75}));
    const Hotkey extended{kCtrl | kShift, 0x27};  // Ctrl+Shift+Right
    EXPECT_EQ(keyToSet(extended, controlValueOf(extended), controlValueOf(extended)), extended);
    // The box emptied by the player, for a key it could show: no key.
    EXPECT_EQ(keyToSet(extended, controlValueOf(extended), 0), Hotkey{});
}

TEST(HotkeyBindings, AKeyReadsAsAPlayerWritesIt) {
    EXPECT_EQ(hotkeyText({kCtrl | kShift, 0x70}, "F1"), "Ctrl+Shift+F1");
    EXPECT_EQ(hotkeyText({kAlt | kCtrl | kShift | 8, '1'}, "1"), "Ctrl+Alt+Shift+Win+1");
    EXPECT_EQ(hotkeyText({0, 0x7A}, "F11"), "F11");
}

class KeptEntries final : public HistoryRecorder {
public:
    std::vector<HistoryEntry> entries;
    void record(HistoryEntry entry) override { entries.push_back(std::move(entry)); }
};

// A game holding the factory XR GT (its fields and the car-type records as the game's facts give them).
class KeptSetupsTest : public HotkeysTest {
protected:
    void SetUp() override {
        testing::putFactoryCar(game, kCarXRG);
        for (const testing::CarTypeValue& record : testing::kCarTypeValues) {
            if (record.isByte) game.putBytes(record.address, {static_cast<std::uint8_t>(record.factory)});
            else game.putFloat(record.address, record.factory);
        }
        game.loadCar("XRG");
        state.car.CARindex = kCarXRG;
        dataLOAD(state, view);
        GetLFSstatus(state, view, view);
        state.history = &kept;
        presets.files[pathOfText("race.mrv")] = kHeavierXrg;
        settings.kept[xrg] = "race.mrv";
        game.writes.clear();
    }
    std::optional<KeyOutcome> carLoaded() { return keeps.carLoaded(state, view, presets, settings, gate); }

    KeptSetups keeps;
    KeptEntries kept;
};

TEST_F(KeptSetupsTest, AFactoryCarGetsItsKeptSetupOnceForEachGameProcess) {
    std::optional<KeyOutcome> outcome = carLoaded();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->refused);
    EXPECT_EQ(outcome->notice.rfind("XR GT: kept setup race.mrv loaded, ", 0), 0u) << outcome->notice;
    EXPECT_EQ(weight(), 1100.0f);
    ASSERT_EQ(kept.entries.size(), 1u);
    EXPECT_EQ(kept.entries[0].command, "Keep race.mrv");

    // The same game again (the next poll, or the factory values put back by hand): nothing more.
    DefCar_btn_Click(state, view);
    game.writes.clear();
    EXPECT_FALSE(carLoaded());
    EXPECT_TRUE(game.writes.empty());

    // The game started again, with its factory car: the setup is loaded into the new process.
    game.started = 2000;
    GetLFSstatus(state, view, view);
    outcome = carLoaded();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->refused);
    EXPECT_EQ(weight(), 1100.0f);
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(KeptSetupsTest, ACarThatHoldsOtherValuesIsLeftAloneAndNotTriedAgain) {
    game.putFloat(testing::fieldAddress(kCarXRG, testing::kWeight), 1000.0f);
    const auto before = game.memory;
    std::optional<KeyOutcome> outcome = carLoaded();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->refused);
    EXPECT_EQ(outcome->notice, "XR GT: race.mrv was not loaded: the car holds other values than the factory's");
    EXPECT_FALSE(carLoaded());
    EXPECT_TRUE(game.writes.empty());
    EXPECT_EQ(game.memory, before);
    EXPECT_TRUE(kept.entries.empty());

    // Nor is a car without a kept setup touched.
    settings.kept = {};
    game.started = 2000;
    GetLFSstatus(state, view, view);
    EXPECT_FALSE(carLoaded());
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(KeptSetupsTest, AKeptSetupTheGameRefusesIsToldAsARefusal) {
    const float factoryWeight = weight();
    game.writeFails = true;
    const std::optional<KeyOutcome> outcome = carLoaded();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->refused);
    EXPECT_EQ(outcome->notice, "XR GT: kept setup race.mrv was not loaded: the game refused every write");
    EXPECT_EQ(weight(), factoryWeight);
    EXPECT_TRUE(kept.entries.empty());
}

// A poll whose kept setup finds the gate closed (a command under way, its message box up) leaves the game
// untried: the next poll loads it.
TEST_F(KeptSetupsTest, AClosedGateLeavesTheGameForTheNextPoll) {
    gate.run(CommandGate::Voice::Boxes, [&] { EXPECT_FALSE(carLoaded()); });
    EXPECT_TRUE(game.writes.empty());
    const std::optional<KeyOutcome> outcome = carLoaded();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->refused);
    EXPECT_EQ(weight(), 1100.0f);
}

TEST_F(KeptSetupsTest, ASetupKeptWhileTheGameRunsWaitsForTheNextGameProcess) {
    // Seen first with nothing kept: a setup kept afterwards is not loaded into this game.
    settings.kept = {};
    EXPECT_FALSE(carLoaded());
    settings.kept[xrg] = "race.mrv";
    EXPECT_FALSE(carLoaded());
    // Kept through the window, which marks the game running now as seen.
    game.started = 2000;
    GetLFSstatus(state, view, view);
    keeps.seen(state);
    EXPECT_FALSE(carLoaded());
    EXPECT_TRUE(game.writes.empty());

    game.started = 3000;
    GetLFSstatus(state, view, view);
    const std::optional<KeyOutcome> outcome = carLoaded();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->refused);
    EXPECT_EQ(weight(), 1100.0f);
}

TEST_F(HotkeysTest, ThePresetsPageNamesTheLoadedCarsKeptSetup) {
    settings.kept[xrg] = std::string("Presets") + static_cast<char>(kFolderSeparator) + "xrg_race.mrv";
    EXPECT_EQ(keptSetupText(settings, "XRG", "XR GT"), "Kept for the XR GT: xrg_race.mrv");
    EXPECT_EQ(keptSetupText(settings, "XRT", "XR GT TURBO"), "No setup kept for the XR GT TURBO");
    EXPECT_EQ(keptSetupText(settings, "FBM", "FORMULA BMW"), "");
}

TEST_F(HotkeysTest, OnlyAPresetForTheLoadedCarWhosePathALineCanHoldGoesIntoTheSettings) {
    presets.files[pathOfText("notes.txt")] = "shopping list\r\n";
    const std::string longName(5000, 'a');
    presets.files[pathOfText(longName)] = kHeavierXrg;

    EXPECT_EQ(presetForSettings(state, presets, pathOfText("race.mrv")).path, "race.mrv");
    struct Refused {
        const char* file;
        const char* message;
    };
    for (const Refused& r : {Refused{"turbo.mrv", "Could not load this preset. Select the XR GT TURBO, and try again."},
                             Refused{"notes.txt", "PresetLOAD"},
                             Refused{"missing.mrv", "PresetLOAD"}}) {
        const SettingsPreset chosen = presetForSettings(state, presets, pathOfText(r.file));
        EXPECT_EQ(chosen.path, "") << r.file;
        EXPECT_EQ(chosen.failure, r.message) << r.file;
    }
    const SettingsPreset tooLong = presetForSettings(state, presets, pathOfText(longName));
    EXPECT_EQ(tooLong.path, "");
    EXPECT_EQ(tooLong.failure, "This file's path cannot be kept in the settings.");
    EXPECT_TRUE(game.writes.empty());
}

}  // namespace
}  // namespace morvaine
