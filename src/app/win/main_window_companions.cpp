// The main window's side of the compare and history windows: the buttons on the Presets page that open
// them, the loads and restores they ask for, and keeping them up to date with the game. The comparing,
// loading and restoring are the core's; each runs as a command of this window, as its own buttons do.
#include <windows.h>

#include <utility>

#include "app/win/main_window.h"
#include "game/car_catalogue.h"
#include "factory/factory_values.h"

namespace morvaine::win {

CompanionLook MainWindow::companionLook() const {
    return {hwnd_, instance_, dpi_};
}

// "Compare...": the file as the Load button would choose it, from the same dialog and folder.
void MainWindow::ComparePreset_btn_Click() {
    FileDialogSetup setup;
    setup.initialFolder = presetsFolder_;
    const std::optional<FilePath> chosen = state_.dialogs().choosePresetFile(FileDialogMode::Open, setup);
    if (!chosen) return;
    showComparison({CompareSource::Kind::Preset, *chosen, {}});
}

void MainWindow::CompareFactory_btn_Click() {
    showComparison({CompareSource::Kind::Factory, {}, {}});
}

void MainWindow::ShowHistory_btn_Click() {
    historyWindow_.onCompare = [this](const HistoryEntry& entry) {
        command([&] { showComparison({CompareSource::Kind::Entry, {}, entry}); });
    };
    historyWindow_.onRestore = [this](const HistoryEntry& entry) {
        command([&] { restore(entry); });
    };
    // Asked whenever an entry is chosen or the list is read anew: it only reads the game, and a message it
    // may raise keeps the gate closed while it is up.
    historyWindow_.compareEntry = [this](const HistoryEntry& entry) { return compareWithEntry(state_, entry); };
    // The file is read whole as the window opens; after that each entry this copy records is added to the
    // list as it is written, and the file is read again only once another copy has written it.
    historyWindow_.listing.forget();
    if (history_) {
        history_->onRecorded = [this](const History::Recorded& recorded) { historyWindow_.listing.take(recorded); };
    }
    historyWindow_.show(companionLook(), historyContent());
}

// A source that cannot be compared gets the message its load would give, and no window.
void MainWindow::showComparison(CompareSource source) {
    const Comparison comparison = compareWith(source);
    if (!comparison.done()) {
        state_.dialogs().message(comparison.problem, comparison.problemTitle);
        return;
    }
    compare_.onLoad = [this](const CompareSource& loaded) { command([&] { loadSource(loaded); }); };
    compare_.show(companionLook(), std::move(source), comparison);
}

Comparison MainWindow::compareWith(const CompareSource& source) {
    switch (source.kind) {
    case CompareSource::Kind::Preset: return compareWithPreset(state_, files_, source.path);
    case CompareSource::Kind::Factory: return compareWithFactory(state_);
    case CompareSource::Kind::Entry: return compareWithEntry(state_, source.entry);
    }
    return {};
}

// The source's own load: the Load button's for a preset (without its file dialog), "Default Selected Car"
// for the factory values, a restore for a history entry. Each checks the car and the game again now.
void MainWindow::loadSource(const CompareSource& source) {
    // The game may have come to hold the source's values since the window last compared: then there is
    // nothing to load, and the window is told so.
    if (const Comparison now = compareWith(source); now.done() && now.rows.empty()) {
        compare_.update(now);
        return;
    }
    switch (source.kind) {
    case CompareSource::Kind::Preset: loadPresetFile(state_, pages_, files_, source.path); break;
    case CompareSource::Kind::Factory: morvaine::DefCar_btn_Click(state_, pages_); break;
    case CompareSource::Kind::Entry: restoreEntry(state_, pages_, source.entry); break;
    }
}

void MainWindow::restore(const HistoryEntry& entry) {
    restoreEntry(state_, pages_, entry);
}

HistoryWindow::Content MainWindow::historyContent() {
    HistoryWindow::Content content;
    const std::int16_t car = state_.car.CARindex;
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

void MainWindow::refreshCompanions() {
    const bool wrote = std::exchange(companionWrites_, state_.writeCommands) != state_.writeCommands;
    auto keyNow = [this] {
        return CompanionKey{state_.car.CARindex, state_.link.LFSpid, state_.link.LFSstart, state_.car.LFSfound,
                            state_.car.CARfound};
    };
    const bool changed = keyNow() != companionKey_;
    if ((wrote || changed) && compare_.isOpen()) compare_.update(compareWith(compare_.source()));
    if ((wrote || changed) && historyWindow_.isOpen()) {
        historyWindow_.update(historyContent());
    } else if (historyWindow_.isOpen() && historyWindow_.listsAnUnreadableFile()) {
        // A history file that could not be read is tried again after each command, every poll included; the
        // list changes only once it can be read.
        if (HistoryWindow::Content content = historyContent(); !content.reading.unreadable)
            historyWindow_.update(std::move(content));
    }
    companionKey_ = keyNow();
}

}  // namespace morvaine::win
