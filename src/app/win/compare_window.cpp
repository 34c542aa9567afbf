#include "app/win/compare_window.h"

#include <array>
#include <vector>

#include "platform/text_conversion.h"
#include "presets/preset_file.h"
#include "sharing/shared_setup.h"

namespace morvaine::win {

namespace {

constexpr auto kColumns = std::to_array<std::string_view>({"Field", "Game", "<source>"});
constexpr auto kButtons = std::to_array<std::string_view>({"Save as preset...", "Load", "Close"});
constexpr int kSourceColumn = 2;
// In the list's place when there is no row to show.
constexpr std::string_view kNothingDiffers = "No field differs";
constexpr std::string_view kNothingCompared = "Nothing was compared.";

}  // namespace

std::string sourceName(const CompareSource& source) {
    switch (source.kind) {
    case CompareSource::Kind::Preset: return fileNameText(source.path);
    case CompareSource::Kind::Factory: return std::string(kFactorySourceName);
    case CompareSource::Kind::Entry: return source.entry.time + " " + source.entry.command;
    case CompareSource::Kind::Shared: return source.fileName.empty() ? std::string(kPastedSourceName) : source.fileName;
    }
    return {};
}

std::string comparisonHeader(const Comparison& comparison) {
    // The core's messages are in the code page (a preset's car name, a file's name); the window's texts UTF-8.
    if (!comparison.done()) return toUtf8(fromAnsi(comparison.problem));
    return std::to_string(comparison.rows.size()) + " of " + std::to_string(comparison.compared) + " fields differ";
}

bool CompareWindow::show(const CompanionLook& look, CompareSource source, const Comparison& comparison) {
    // Loading is the window's own action; Ctrl+Z in the main window takes it back.
    const Frame frame{"Compare", kColumns, kButtons, Load, true, 6600, 5100};
    if (!open(look, frame)) return false;
    source_ = std::move(source);
    const std::string name = sourceName(source_);
    setTitle("Compare with " + name);
    setColumnTitle(kSourceColumn, name);
    update(comparison);
    return true;
}

void CompareWindow::update(const Comparison& comparison) {
    if (!isOpen()) return;
    setLine(comparison.done() && !source_.note.empty() ? comparisonHeader(comparison) + ". " + source_.note
                                                       : comparisonHeader(comparison));
    std::vector<std::vector<std::string>> rows;
    for (const ComparisonRow& row : comparison.rows)
        rows.push_back({std::string(row.name), row.gameText, row.sourceText});
    setRows(rows, !rows.empty() ? std::string_view() : comparison.done() ? kNothingDiffers : kNothingCompared);
    // A load that would change nothing is nothing to offer.
    enableButton(Load, comparison.done() && !comparison.rows.empty());
    enableButton(SaveAsPreset, comparison.done() && source_.kind == CompareSource::Kind::Shared);
}

void CompareWindow::onButton(std::size_t index) {
    if (index == Close) {
        close();
        return;
    }
    // A copy: the load may compare again, or the user may close the window while its message is open.
    const CompareSource source = source_;
    if (index == Load && onLoad) onLoad(source);
    if (index == SaveAsPreset && onSaveAsPreset) onSaveAsPreset(source);
}

}  // namespace morvaine::win
