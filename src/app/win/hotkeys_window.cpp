/*
 * Fills a window with one row per hotkey action, showing its key and its preset for the loaded
 * car, and hands the user's choices to callbacks. show() opens the window and update() stores the
 * content and rebuilds the rows; onSelectionChanged() then brings the key box, the buttons and the
 * details in line with the selected row. The buttons change no settings here: they call out with
 * the action, and the table shows the result once update() is given new content. The key box is
 * subclassed so that its gaining and losing focus can be reported as well.
 */
#include "app/win/hotkeys_window.h"

#include <commctrl.h>

#include <vector>

#include "game/car_catalogue.h"
#include "platform/win32_hotkeys.h"
#include "presets/preset_file.h"

namespace morvaine::win {

namespace {

// The third title is only a start: update() puts the car's name into it when the car has a place
// in the settings.
constexpr auto kColumns = std::to_array<std::string_view>({"Action", "Key", "Preset"});
constexpr auto kButtons = std::to_array<std::string_view>({"Set key", "Clear key", "Preset...", "Clear preset", "Close"});

std::string keyText(const Hotkey& key) { return hotkeyText(key, keyName(key.key)); }

// Settings cars count from 0 but sit one entry later in the catalogue, so car 0 reads
// kCatalogue[1].
std::string carNameOf(int car) { return std::string(kCatalogue[static_cast<std::size_t>(car + 1)].name); }

}  // namespace

bool HotkeysWindow::show(const CompanionLook& look, Content content) {
    // Enter sets the key typed into the box; Close is a button of its own and Escape.
    Frame frame{"Hotkeys", kColumns, kButtons, SetKey, true, 8400, 6300, "The selected action:"};
    frame.entryClass = HOTKEY_CLASSW;
    frame.entryLabel = "Key for the selected action:";
    frame.checkLabel = "Sound with each notice";
    if (!open(look, frame)) return false;
    // The box exists only after open(). The subclass holds a bare pointer to this object, which
    // must therefore live until the box is destroyed.
    if (entry()) SetWindowSubclass(entry(), keyBoxProc, 0, reinterpret_cast<DWORD_PTR>(this));
    update(std::move(content));
    return true;
}

void HotkeysWindow::update(Content content) {
    if (!isOpen()) return;
    content_ = std::move(content);
    setLine(content_.known ? kKeysTakenEverywhere : kSettingsNotKnownYet);
    // While the file could not be read, nothing is said to be unset.
    const std::string none = content_.known ? "None" : "Not known";
    // Negative for a car without preset slots; each use as an index below is guarded by car >= 0.
    const int car = settingsCar(content_.carCode);
    setColumnTitle(2, car >= 0 ? "Preset for the " + content_.carName : std::string("Preset"));
    std::vector<std::vector<std::string>> rows;
    for (int action = 0; action < kHotkeyActions; ++action) {
        const Hotkey& key = content_.settings.keys[static_cast<std::size_t>(action)];
        std::string keyCell = none;
        if (key.bound()) {
            keyCell = keyText(key);
            if (content_.off[static_cast<std::size_t>(action)]) keyCell += " (off: another program holds it)";
        }
        std::string presetCell;
        // Actions from kPresetSlots on, undo and redo among them, have no preset, so their cell
        // stays empty instead of saying "None".
        if (action < kPresetSlots && car >= 0) {
            const std::string& file =
                content_.settings.slots[static_cast<std::size_t>(car)][static_cast<std::size_t>(action)];
            presetCell = file.empty() ? none : fileNameText(pathOfText(file));
        }
        rows.push_back({actionTitle(action), keyCell, presetCell});
    }
    setCheck(content_.settings.sound);
    // Read before the rows are replaced. A row's number is its action's number, so choosing the
    // same row again keeps the same action.
    const int selected = selectedRow();
    setRows(rows);
    selectRow(selected >= 0 ? selected : 0);
    onSelectionChanged();
}

int HotkeysWindow::selectedAction() const {
    const int row = selectedRow();
    return row >= 0 && row < kHotkeyActions ? row : -1;
}

void HotkeysWindow::onSelectionChanged() {
    const int action = selectedAction();
    const int car = settingsCar(content_.carCode);
    const bool slot = action >= 0 && action < kPresetSlots;
    const Hotkey key = action >= 0 ? content_.settings.keys[static_cast<std::size_t>(action)] : Hotkey{};
    // A key the box cannot show (with Win) leaves it empty; the list and the details name it whole.
    given_ = controlValueOf(key);
    if (entry()) SendMessageW(entry(), HKM_SETHOTKEY, given_, 0);
    enableButton(SetKey, action >= 0);
    enableButton(ClearKey, key.bound());
    enableButton(ChoosePreset, slot && car >= 0);
    // The tests for slot and car come first because either index could otherwise be out of range.
    enableButton(ClearPreset, slot && car >= 0 &&
                                  !content_.settings.slots[static_cast<std::size_t>(car)][static_cast<std::size_t>(action)].empty());
    if (action < 0) {
        setDetails({});
        return;
    }
    std::string text;
    if (slot) text = actionTitle(action) + " loads its preset into the car the game has loaded, if Morvaine has it loaded too.";
    else if (action == kUndoAction) text = "Undo takes back the last write into the game, as Ctrl+Z does.";
    else text = "Redo brings back what Undo took back, as Ctrl+Y does.";
    text += "\nKey: " + (key.bound() ? keyText(key) : std::string("None"));
    if (key.bound() && content_.off[static_cast<std::size_t>(action)]) text += ", off: another program holds it";
    if (slot) {
        // Every settings car is listed, so this part of the details does not depend on which car
        // is loaded.
        for (int c = 0; c < kSettingsCars; ++c) {
            const std::string& file = content_.settings.slots[static_cast<std::size_t>(c)][static_cast<std::size_t>(action)];
            text += "\n" + carNameOf(c) + ": " + (file.empty() ? std::string("None") : file);
        }
    }
    setDetails(text);
}

LRESULT CALLBACK HotkeysWindow::keyBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self) {
    auto* window = reinterpret_cast<HotkeysWindow*>(self);
    if (msg == WM_SETFOCUS) window->keyBoxFocus(true);
    // Destruction counts as losing the focus, so a listener told of the focus is also told of its
    // end when the window closes.
    if (msg == WM_KILLFOCUS || msg == WM_DESTROY) window->keyBoxFocus(false);
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(h, keyBoxProc, id);
    return DefSubclassProc(h, msg, wParam, lParam);
}

void HotkeysWindow::keyBoxFocus(bool focused) {
    // Reports changes only: WM_KILLFOCUS followed by WM_DESTROY gives a single call with false.
    if (focused == keyBoxFocused_) return;
    keyBoxFocused_ = focused;
    if (onKeyBoxFocus) onKeyBoxFocus(focused);
}

void HotkeysWindow::onCheck(bool checked) {
    if (onSound) onSound(checked);
}

void HotkeysWindow::onButton(std::size_t index) {
    // Handled before the selection is looked at, so Close works with no action selected.
    if (index == Close) {
        close();
        return;
    }
    const int action = selectedAction();
    if (action < 0) return;
    switch (index) {
    case SetKey:
        if (onSetKey && entry()) {
            const auto inBox = static_cast<std::uint16_t>(SendMessageW(entry(), HKM_GETHOTKEY, 0, 0));
            // An empty box may mean no key or one the box cannot show, so the stored key and the
            // value first put into the box go along with what it holds now.
            onSetKey(action, keyToSet(content_.settings.keys[static_cast<std::size_t>(action)], given_, inBox));
        }
        break;
    case ClearKey:
        // A default Hotkey stands for no key, so clearing takes the same path as setting.
        if (onSetKey) onSetKey(action, Hotkey{});
        break;
    case ChoosePreset:
        if (onChoosePreset) onChoosePreset(action);
        break;
    case ClearPreset:
        if (onClearPreset) onClearPreset(action);
        break;
    default: break;
    }
}

}  // namespace morvaine::win
