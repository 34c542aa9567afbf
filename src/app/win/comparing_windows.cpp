#include "app/win/comparing_windows.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/win/dropped_files.h"
#include "factory/factory_values.h"
#include "game/car_catalogue.h"
#include "sharing/shared_setup.h"

namespace morvaine::win {

// "Compare...": the file as the Load button would choose it, from the same dialog and folder.
void ComparingWindows::comparePresetClicked() {
    FileDialogSetup setup;
    setup.initialFolder = host_.presetsFolder;
    const std::optional<FilePath> chosen = host_.state.dialogs().choosePresetFile(FileDialogMode::Open, setup);
    if (!chosen) return;
    CompareSource source;
    source.kind = CompareSource::Kind::Preset;
    source.path = *chosen;
    showComparison(std::move(source));
}

void ComparingWindows::compareFactoryClicked() {
    showComparison(CompareSource{});  // the factory values
}

void ComparingWindows::historyClicked() {
    historyWindow_.onCompare = [this](const HistoryEntry& entry) {
        command([&] {
            CompareSource source;
            source.kind = CompareSource::Kind::Entry;
            source.entry = entry;
            showComparison(std::move(source));
        });
    };
    historyWindow_.onRestore = [this](const HistoryEntry& entry) {
        command([&] { restoreEntry(host_.state, host_.view, entry); });
    };
    // Asked whenever an entry is chosen or the list is read anew: it only reads the game, and a message it
    // may raise keeps the gate closed while it is up.
    historyWindow_.compareEntry = [this](const HistoryEntry& entry) { return compareWithEntry(host_.state, entry); };
    // The file is read whole as the window opens; after that each entry this copy records is added to the
    // list as it is written, and the file is read again only once another copy has written it.
    historyWindow_.listing.forget();
    if (history_) {
        history_->onRecorded = [this](const History::Recorded& recorded) { historyWindow_.listing.take(recorded); };
    }
    historyWindow_.show(host_.look(), historyContent());
}

void ComparingWindows::compareShared(std::string text, std::string from, std::string fileName, std::string note) {
    CompareSource source;
    source.kind = CompareSource::Kind::Shared;
    source.text = std::move(text);
    source.from = std::move(from);
    source.fileName = std::move(fileName);
    source.note = std::move(note);
    showComparison(std::move(source));
}

// A source that cannot be compared gets the message its load would give, and no window.
void ComparingWindows::showComparison(CompareSource source) {
    const Comparison comparison = compareWith(source);
    if (!comparison.done()) {
        const std::string note = source.note.empty() ? std::string() : "\n\n" + source.note;
        host_.state.dialogs().message(comparison.problem + note, comparison.problemTitle);
        return;
    }
    compare_.onLoad = [this](const CompareSource& loaded) { command([&] { loadSource(loaded); }); };
    compare_.onSaveAsPreset = [this](const CompareSource& kept) { command([&] { saveAsPreset(kept); }); };
    compare_.show(host_.look(), std::move(source), comparison);
}

Comparison ComparingWindows::compareWith(const CompareSource& source) {
    switch (source.kind) {
    case CompareSource::Kind::Preset: return compareWithPreset(host_.state, host_.files, source.path);
    case CompareSource::Kind::Factory: return compareWithFactory(host_.state);
    case CompareSource::Kind::Entry: return compareWithEntry(host_.state, source.entry);
    case CompareSource::Kind::Shared: return compareWithShared(host_.state, source.text, source.from);
    }
    return {};
}

// The source's own load: the Load button's for a preset (without its file dialog), "Default Selected Car"
// for the factory values, a restore for a history entry. Each checks the car and the game again now.
void ComparingWindows::loadSource(const CompareSource& source) {
    // The game may have come to hold the source's values since the window last compared: then there is
    // nothing to load, and the window is told so.
    if (const Comparison now = compareWith(source); now.done() && now.rows.empty()) {
        compare_.update(now);
        return;
    }
    switch (source.kind) {
    case CompareSource::Kind::Preset: loadPresetFile(host_.state, host_.view, host_.files, source.path); break;
    case CompareSource::Kind::Factory: morvaine::DefCar_btn_Click(host_.state, host_.view); break;
    case CompareSource::Kind::Entry: restoreEntry(host_.state, host_.view, source.entry); break;
    case CompareSource::Kind::Shared:
        // Typed edits are the user's too: a pasted setup is no reason to lose them unasked.
        if (host_.editsWait && host_.editsWait()) {
            host_.state.dialogs().message("The setup was not loaded: edits wait for Apply. Apply them first, or "
                                          "press a page button to take the game's values again.");
            break;
        }
        loadSharedSetup(host_.state, host_.view, source.text, source.from, kPasteCommand,
                        source.fileName.empty() ? std::string(kPasteCommand)
                                                : std::string(kPasteCommand) + " " + source.fileName);
        break;
    }
}

// "Save as preset...": the setup as a preset file of the loaded car, in a file the user chooses (the
// Presets folder offered, the dropped file's name when it was one), without loading it.
void ComparingWindows::saveAsPreset(const CompareSource& source) {
    SetupReading reading;
    const std::optional<std::string> preset = sharedSetupAsPreset(host_.state, source.text, source.from, reading);
    if (!preset) {
        host_.state.dialogs().message(reading.failure, reading.failureTitle);
        return;
    }
    FileDialogSetup setup;
    setup.initialFolder = host_.presetsFolder;
    const std::string& name = source.fileName;
    const bool plainName = std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c < 0x7F; });
    if (plainName && name.size() > 4 && name.compare(name.size() - 4, 4, ".mrv") == 0) setup.fileName = name;
    const std::optional<FilePath> chosen = host_.state.dialogs().choosePresetFile(FileDialogMode::Save, setup);
    if (!chosen) return;
    bool saved = false;
    try {
        saved = host_.files.writeFile(*chosen, *preset);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) host_.state.dialogs().message("The setup was not saved: " + ansiFileName(*chosen) + " could not be written.");
}

HistoryWindow::Content ComparingWindows::historyContent() {
    HistoryWindow::Content content;
    const std::int16_t car = host_.state.car.CARindex;
    if (fieldCountOf(car) == 0) {
        content.note = "No car that can be edited is loaded.";
        return content;
    }
    content.carCode = std::string(kCatalogue[static_cast<std::size_t>(car)].code);
    if (history_) content.reading = historyWindow_.listing.of(*history_, content.carCode);
    // A file that could not be read is no empty history: the list keeps what was read before, if anything,
    // and the window's line says so (HistoryWindow).
    if (content.reading.entries.empty()) {
        content.note = content.reading.unreadable
                           ? "The history of the " + content.carCode + " could not be read just now."
                           : "Nothing has been written into the " + content.carCode + " yet.";
    }
    return content;
}

void ComparingWindows::afterCommand() {
    const EditorState& s = host_.state;
    const bool wrote = std::exchange(writesFilled_, s.writeCommands) != s.writeCommands;
    const Filled now{s.car.CARindex, s.link.LFSpid, s.link.LFSstart, s.car.LFSfound, s.car.CARfound};
    const bool changed = now != filled_;
    if ((wrote || changed) && compare_.isOpen()) compare_.update(compareWith(compare_.source()));
    if ((wrote || changed) && historyWindow_.isOpen()) {
        historyWindow_.update(historyContent());
    } else if (historyWindow_.isOpen() && historyWindow_.listsAnUnreadableFile()) {
        // A history file that could not be read is tried again after each command, every poll included; the
        // list changes only once it can be read.
        if (HistoryWindow::Content content = historyContent(); !content.reading.unreadable)
            historyWindow_.update(std::move(content));
    }
    filled_ = now;
}

void ComparingWindows::enable(bool enabled) {
    for (HWND owned : {compare_.hwnd(), historyWindow_.hwnd()})
        if (owned) EnableWindow(owned, enabled ? TRUE : FALSE);
}

}  // namespace morvaine::win
