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
    if (press.busy) return kKeyBusy;
    if (press.editsWait) return kKeyEditsWait;
    if (fieldCountOf(s.car.CARindex) == 0 || s.car.CARfound == 0) return kKeyNoCar;
    if (!linkedToRunningGame(s.link)) return kKeyGameChanged;
    if (readCarCode(s.link) != s.car.CARcode) return kKeyOtherCar;
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& m : messages) out += (out.empty() ? "" : " ") + m;
    return out;
}

std::string fieldsChanged(int count) {
    if (count == 0) return "nothing changed";
    return std::to_string(count) + (count == 1 ? " field changed" : " fields changed");
}

// A preset loaded under the preset load's rules, as a write command named "<command> <file>", with
// every message collected for the notice: "XR GT: race.mrv loaded, 4 fields changed".
KeyOutcome loadQuietly(EditorState& s, EditorView& view, PresetFiles& files, QuietDialogs& dialogs,
                       const std::string& file, std::string_view command, std::string_view what) {
    const FilePath path = pathOfText(file);
    const std::string name = fileNameText(path);
    const QuietDialogs::Quiet quiet(dialogs);
    const FieldValues before = s.fields.DataValue;
    const PresetReading reading = readPreset(s, files, path);
    if (!reading.values) return refusal(name + ": " + reading.failure);
    const bool loaded = loadValues(s, view, *reading.values, "Load", std::string(command) + " " + name, reading.comment);
    int changed = 0;
    for (int i = 0; i < fieldCountOf(s.car.CARindex); ++i)
        if (!(before[static_cast<std::size_t>(i)] == s.fields.DataValue[static_cast<std::size_t>(i)])) ++changed;
    if (!loaded) return refusal(name + ": " + joined(quiet.collected()));
    KeyOutcome outcome{s.car.CARname + ": " + std::string(what) + name + " loaded, " + fieldsChanged(changed), false};
    if (!quiet.collected().empty()) {
        outcome.notice += ". " + joined(quiet.collected());
        outcome.refused = changed == 0;
    }
    return outcome;
}

KeyOutcome loadSlot(EditorState& s, EditorView& view, PresetFiles& files, const Settings& settings,
                    QuietDialogs& dialogs, int slot) {
    const int car = settingsCar(s.car.CARcode);
    const std::string file = car >= 0 ? settings.slots[static_cast<std::size_t>(car)][static_cast<std::size_t>(slot)]
                                      : std::string();
    if (file.empty()) return refusal(noPresetNotice(slot, s.car.CARname));
    return loadQuietly(s, view, files, dialogs, file, "Load", "");
}

KeyOutcome takeBack(EditorState& s, EditorView& view, QuietDialogs& dialogs, bool redoKey) {
    // As Ctrl+Z and Ctrl+Y: Ctrl+Z takes back the last write or brings back what it took back, Ctrl+Y only
    // brings it back.
    if (undoCaption(s).empty() || (redoKey && !s.undo->redo))
        return refusal(redoKey ? kKeyNothingToRedo : kKeyNothingToUndo);
    const bool redoing = s.undo->redo;
    std::string what = s.undo->what;
    if (what.rfind("Load ", 0) == 0) what.erase(0, 5);

    const QuietDialogs::Quiet quiet(dialogs);
    const std::optional<UndoRecord> before = s.undo;
    undoLastWrite(s, view);
    const bool wrote = s.undo && before && s.undo->redo != before->redo;
    if (!wrote) {
        const std::string why = joined(quiet.collected());
        return refusal(!why.empty() ? why : redoing ? "Nothing was redone" : "Nothing was undone");
    }
    KeyOutcome outcome{(redoing ? "Redone: " : "Undone: ") + what, false};
    if (!quiet.collected().empty()) outcome.notice += ". " + joined(quiet.collected());
    return outcome;
}

}  // namespace

void QuietDialogs::message(std::string_view text, std::string_view title) {
    if (quiet_) collected_.emplace_back(text);
    else shown_.message(text, title);
}

std::optional<FilePath> QuietDialogs::choosePresetFile(FileDialogMode mode, const FileDialogSetup& setup) {
    if (quiet_) return std::nullopt;
    return shown_.choosePresetFile(mode, setup);
}

std::optional<KeyOutcome> KeptSetups::carLoaded(EditorState& s, EditorView& view, PresetFiles& files,
                                                const Settings& settings, QuietDialogs& dialogs) {
    if (fieldCountOf(s.car.CARindex) == 0 || s.car.CARfound == 0 || s.link.LFSpid == 0) return std::nullopt;
    const int car = settingsCar(s.car.CARcode);
    if (car < 0) return std::nullopt;
    // Once per game process and car, whatever comes of it: a refused or failed keep is not tried again.
    const Tried now{s.link.LFSpid, s.link.LFSstart, car};
    if (std::find(tried_.begin(), tried_.end(), now) != tried_.end()) return std::nullopt;
    tried_.push_back(now);
    const std::string& kept = settings.kept[static_cast<std::size_t>(car)];
    if (kept.empty()) return std::nullopt;
    const std::string name = fileNameText(pathOfText(kept));
    const Comparison factory = [&] {
        const QuietDialogs::Quiet quiet(dialogs);
        return compareWithFactory(s);
    }();
    if (!factory.done() || !factory.rows.empty())
        return refusal(s.car.CARname + ": " + name + " was not loaded: the car holds other values than the factory's");
    return loadQuietly(s, view, files, dialogs, kept, "Keep", "kept setup ");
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

std::vector<int> HotkeyBindings::bind(HotkeyPort& port, const Settings& settings) {
    release(port);
    std::vector<int> refused;
    for (int action = 0; action < kHotkeyActions; ++action) {
        const Hotkey& key = settings.keys[static_cast<std::size_t>(action)];
        if (!key.bound()) continue;
        if (isHotkey(key) && port.registerKey(action, key)) held_[static_cast<std::size_t>(action)] = true;
        else refused.push_back(action);
    }
    return refused;
}

void HotkeyBindings::release(HotkeyPort& port) {
    for (int action = 0; action < kHotkeyActions; ++action) {
        if (std::exchange(held_[static_cast<std::size_t>(action)], false)) port.unregisterKey(action);
    }
}

std::string actionTitle(int action) {
    if (action == kUndoAction) return "Undo";
    if (action == kRedoAction) return "Redo";
    return "Slot " + std::to_string(action + 1);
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
        const std::vector<int> refused = bindings.bind(port, chosen);
        if (std::find(refused.begin(), refused.end(), action) != refused.end()) {
            bindings.bind(port, current);
            return {std::nullopt, text + " could not be registered: another program holds it. " + actionTitle(action) +
                                      " keeps the key it had."};
        }
        return {std::move(chosen), {}};
    }
    bindings.bind(port, chosen);
    return {std::move(chosen), {}};
}

namespace {
constexpr std::uint16_t kControlShift = 0x01, kControlCtrl = 0x02, kControlAlt = 0x04;
}  // namespace

Hotkey hotkeyOfControl(std::uint16_t value) {
    const std::uint16_t flags = value >> 8;
    std::uint32_t modifiers = 0;
    if (flags & kControlShift) modifiers |= kModShift;
    if (flags & kControlCtrl) modifiers |= kModControl;
    if (flags & kControlAlt) modifiers |= kModAlt;
    return Hotkey{modifiers, static_cast<std::uint32_t>(value & 0xFF)};
}

std::uint16_t controlValueOf(const Hotkey& key) {
    std::uint16_t flags = 0;
    if (key.modifiers & kModShift) flags |= kControlShift;
    if (key.modifiers & kModControl) flags |= kControlCtrl;
    if (key.modifiers & kModAlt) flags |= kControlAlt;
    return static_cast<std::uint16_t>((flags << 8) | (key.key & 0xFF));
}

std::string hotkeyText(const Hotkey& key, std::string_view keyName) {
    std::string text;
    if (key.modifiers & kModControl) text += "Ctrl+";
    if (key.modifiers & kModAlt) text += "Alt+";
    if (key.modifiers & kModShift) text += "Shift+";
    if (key.modifiers & kModWin) text += "Win+";
    return text + std::string(keyName);
}

std::string noPresetNotice(int slot, std::string_view carName) {
    return "No preset in slot " + std::to_string(slot + 1) + " for the " + std::string(carName);
}

KeyOutcome runHotkey(EditorState& s, EditorView& view, PresetFiles& files, const Settings& settings,
                     QuietDialogs& dialogs, const KeyPress& press) {
    if (const std::optional<std::string_view> why = refusalOf(s, press)) return refusal(*why);
    if (press.action >= 0 && press.action < kPresetSlots) return loadSlot(s, view, files, settings, dialogs, press.action);
    if (press.action == kUndoAction || press.action == kRedoAction)
        return takeBack(s, view, dialogs, press.action == kRedoAction);
    return refusal(kKeyNothingToUndo);
}

}  // namespace morvaine
