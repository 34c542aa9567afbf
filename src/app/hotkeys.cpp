#include "app/hotkeys.h"

#include <algorithm>
#include <utility>

#include "cardata/fields.h"
#include "cardata/undo.h"
#include "game/car_catalogue.h"
#include "game/game_link.h"
#include "history/compare.h"

namespace morvaine {

namespace {

KeyOutcome refusal(std::string_view why) { return {std::string(why), true}; }

// Why the key may not write into the game now; nothing when it may.
std::optional<std::string_view> refusalOf(EditorState& s, const KeyPress& press) {
    if (press.editsWait) return kKeyEditsWait;
    if (fieldCountOf(s.car.CARindex) == 0 || s.car.CARfound == 0) return kKeyNoCar;
    if (!linkedToRunningGame(s.link)) return kKeyGameChanged;
    if (readCarCode(s.link) != s.car.CARcode) return kKeyOtherCar;
    return std::nullopt;
}

// The messages a key's command collected, but for the game's refusal of its writes when the notice says
// that already.
std::string joined(const std::vector<std::string>& messages, bool refusalTold = false) {
    std::string out;
    for (const std::string& m : messages) {
        if (refusalTold && m == kWriteAnyFailure) continue;
        out += (out.empty() ? "" : " ") + m;
    }
    return out;
}

std::string counted(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string fieldsChanged(int count) {
    if (count == 0) return "nothing changed";
    return counted(count, "field changed", "fields changed");
}

// What the write command's own record says reached the game: "loaded, 4 fields changed" when every write
// was taken; otherwise a refusal that says what did and did not reach it.
KeyOutcome toldFromRecord(const EditorState& s, const std::string& name, std::string_view what) {
    const WriteReport report = s.lastWrite.value_or(WriteReport{});
    const std::string head = s.car.CARname + ": " + std::string(what) + name;
    if (report.refused == 0) return {head + " loaded, " + fieldsChanged(report.changed), false};
    if (report.reached == 0) return {head + " was not loaded: the game refused every write", true};
    return {head + " was loaded only in part: the game refused " + counted(report.refused, "write", "writes") +
                ", " + fieldsChanged(report.changed),
            true};
}

// A preset loaded under the preset load's rules, as a write command named "<command> <file>", with
// every message collected for the notice: "XR GT: race.mrv loaded, 4 fields changed".
KeyOutcome loadQuietly(EditorState& s, EditorView& view, PresetFiles& files, CommandGate& gate,
                       const std::string& file, std::string_view command, std::string_view what) {
    const FilePath path = pathOfText(file);
    const std::string name = fileNameText(path);
    const PresetReading reading = readPreset(s, files, path);
    if (!reading.values) return refusal(name + ": " + reading.failure);
    s.lastWrite.reset();
    if (!loadValues(s, view, *reading.values, "Load", std::string(command) + " " + name, reading.comment))
        return refusal(name + ": " + joined(gate.collected()));
    KeyOutcome outcome = toldFromRecord(s, name, what);
    if (const std::string others = joined(gate.collected(), outcome.refused); !others.empty()) {
        outcome.notice += ". " + others;
        // Whatever was said beside a load that changed nothing is what the player must read.
        outcome.refused = outcome.refused || s.lastWrite.value_or(WriteReport{}).changed == 0;
    }
    return outcome;
}

KeyOutcome loadSlot(EditorState& s, EditorView& view, PresetFiles& files, const Settings& settings,
                    CommandGate& gate, int slot) {
    const int car = settingsCar(s.car.CARcode);
    const std::string file = car >= 0 ? settings.slots[static_cast<std::size_t>(car)][static_cast<std::size_t>(slot)]
                                      : std::string();
    if (file.empty()) return refusal(noPresetNotice(slot, s.car.CARname));
    return loadQuietly(s, view, files, gate, file, "Load", "");
}

KeyOutcome takeBack(EditorState& s, EditorView& view, CommandGate& gate, bool redoKey) {
    // As Ctrl+Z and Ctrl+Y: Ctrl+Z takes back the last write or brings back what it took back, Ctrl+Y only
    // brings it back.
    if (undoCaption(s).empty() || (redoKey && !s.undo->redo))
        return refusal(redoKey ? kKeyNothingToRedo : kKeyNothingToUndo);
    const bool redoing = s.undo->redo;
    std::string what = s.undo->what;
    if (what.rfind("Load ", 0) == 0) what.erase(0, 5);

    s.lastWrite.reset();
    undoLastWrite(s, view);
    const std::optional<WriteReport> report = s.lastWrite;
    const std::string done = redoing ? "Redone: " : "Undone: ";
    if (!report || report->reached == 0) {
        // Nothing reached the game: the game or the car changed (the collected message says which), or the
        // game refused every write.
        const bool refused = report && report->refused > 0;
        std::string why = joined(gate.collected(), refused);
        if (refused) why = "the game refused every write" + (why.empty() ? std::string() : ". " + why);
        return refusal(std::string(redoing ? "Nothing was redone" : "Nothing was undone") +
                       (why.empty() ? std::string() : ": " + why));
    }
    KeyOutcome outcome{done + what, false};
    if (report->refused > 0)
        outcome = {done + what + " only in part: the game refused " + counted(report->refused, "write", "writes"), true};
    if (const std::string others = joined(gate.collected(), report->refused > 0); !others.empty())
        outcome.notice += ". " + others;
    return outcome;
}

}  // namespace

std::optional<KeyOutcome> KeptSetups::carLoaded(EditorState& s, EditorView& view, PresetFiles& files,
                                                const Settings& settings, CommandGate& gate) {
    std::optional<KeyOutcome> outcome;
    // A closed gate leaves the game untried: the next poll comes back to it.
    gate.run(CommandGate::Voice::Notice, [&] {
        if (fieldCountOf(s.car.CARindex) == 0 || s.car.CARfound == 0 || s.link.LFSpid == 0) return;
        const int car = settingsCar(s.car.CARcode);
        if (car < 0) return;
        // Once per game process and car, whatever comes of it: a refused or failed keep is not tried again.
        const Tried now{s.link.LFSpid, s.link.LFSstart, car};
        if (std::find(tried_.begin(), tried_.end(), now) != tried_.end()) return;
        tried_.push_back(now);
        const std::string& kept = settings.kept[static_cast<std::size_t>(car)];
        if (kept.empty()) return;
        const std::string name = fileNameText(pathOfText(kept));
        const Comparison factory = compareWithFactory(s);
        if (!factory.done() || !factory.rows.empty()) {
            outcome = refusal(s.car.CARname + ": " + name + " was not loaded: the car holds other values than the factory's");
            return;
        }
        outcome = loadQuietly(s, view, files, gate, kept, "Keep", "kept setup ");
    });
    return outcome;
}

void KeptSetups::seen(const EditorState& s) {
    const int car = settingsCar(s.car.CARcode);
    if (car < 0 || s.link.LFSpid == 0) return;
    const Tried now{s.link.LFSpid, s.link.LFSstart, car};
    if (std::find(tried_.begin(), tried_.end(), now) == tried_.end()) tried_.push_back(now);
}

std::string keptSetupText(const Settings& settings, std::string_view carCode, std::string_view carName) {
    const int car = settingsCar(carCode);
    if (car < 0) return {};
    const std::string& kept = settings.kept[static_cast<std::size_t>(car)];
    if (kept.empty()) return "No setup kept for the " + std::string(carName);
    return "Kept for the " + std::string(carName) + ": " + fileNameText(pathOfText(kept));
}

SettingsPreset presetForSettings(const EditorState& s, PresetFiles& files, const FilePath& path) {
    const PresetReading reading = readPreset(s, files, path);
    if (!reading.values) return {{}, reading.failure, reading.failureTitle};
    std::string text = pathText(path);
    if (!isSettingsPath(text) || !(pathOfText(text) == path)) return {{}, std::string(kPathNotKept), std::string(kProgramTitle)};
    return {std::move(text), {}, {}};
}

KeyChoice chooseHotkey(const Settings& current, int action, const Hotkey& key, std::string_view keyName,
                       HotkeyPort& port, HotkeyBindings& bindings) {
    Settings chosen = current;
    chosen.keys[static_cast<std::size_t>(action)] = key;
    if (key.bound()) {
        const std::string text = hotkeyText(key, keyName);
        if (!isHotkey(key)) return {std::nullopt, text + " cannot be a hotkey."};
        for (int other = 0; other < kHotkeyActions; ++other) {
            if (other != action && current.keys[static_cast<std::size_t>(other)] == key)
                return {std::nullopt, text + " is the key of " + actionTitle(other) + " already."};
        }
        const std::vector<int> refused = bindings.bind(port, chosen.keys);
        if (std::find(refused.begin(), refused.end(), action) != refused.end()) {
            bindings.bind(port, current.keys);
            return {std::nullopt, text + " could not be registered: another program holds it. " + actionTitle(action) +
                                      " keeps the key it had."};
        }
        return {std::move(chosen), {}};
    }
    bindings.bind(port, chosen.keys);
    return {std::move(chosen), {}};
}

std::string noPresetNotice(int slot, std::string_view carName) {
    return "No preset in slot " + std::to_string(slot + 1) + " for the " + std::string(carName);
}

KeyOutcome runHotkey(EditorState& s, EditorView& view, PresetFiles& files, const Settings& settings,
                     CommandGate& gate, const KeyPress& press) {
    KeyOutcome outcome = refusal(kKeyBusy);
    gate.run(CommandGate::Voice::Notice, [&] {
        if (const std::optional<std::string_view> why = refusalOf(s, press)) outcome = refusal(*why);
        else if (press.action >= 0 && press.action < kPresetSlots)
            outcome = loadSlot(s, view, files, settings, gate, press.action);
        else if (press.action == kUndoAction || press.action == kRedoAction)
            outcome = takeBack(s, view, gate, press.action == kRedoAction);
        else
            outcome = refusal(kKeyNothingToUndo);
    });
    return outcome;
}

}  // namespace morvaine
