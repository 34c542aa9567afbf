// The compare window: what loading a source -- a preset file, the factory values, a history entry, a setup
// pasted or dropped as text -- would change in the loaded car, one row per field that would change, both
// sides as the editor shows them. The core compares (history/compare.h, sharing/shared_setup.h); this window
// shows the answer and offers the source's own load, and for a shared setup its keeping as a preset.
#pragma once

#include <functional>
#include <string>

#include "app/win/companion_window.h"
#include "base/file_path.h"
#include "cardata/history_entry.h"
#include "history/compare.h"

namespace morvaine::win {

inline constexpr std::string_view kFactorySourceName = "Factory values";

struct CompareSource {
    enum class Kind { Preset, Factory, Entry, Shared };
    Kind kind = Kind::Factory;
    FilePath path;       // a preset's file
    HistoryEntry entry;  // a history entry
    // A shared setup: its text as it was pasted or read from the dropped file (a load takes this, never the
    // clipboard again); where it came from as the core's messages name it, in the code page ("The
    // clipboard", "race.mrv"); the dropped file's name in UTF-8 as the window and the history give it (empty
    // for the clipboard); and a note the window's line adds (the other files of a drop that were left).
    std::string text;
    std::string from;
    std::string fileName;
    std::string note;
};
inline constexpr std::string_view kPastedSourceName = "Pasted setup";

// How the window names the source: "race.mrv", "Factory values", "2024-05-01 14:03:22 Apply".
std::string sourceName(const CompareSource& source);

// "3 of 25 fields differ", or why nothing was compared.
std::string comparisonHeader(const Comparison& comparison);

class CompareWindow final : public CompanionWindow {
public:
    // The buttons, in their order.
    enum Button : std::size_t { SaveAsPreset, Load, Close };

    // Pressing "Load" asks for the source to be loaded, "Save as preset..." (a shared setup's only) for it to
    // be kept in a preset file; the window stays open.
    std::function<void(const CompareSource&)> onLoad;
    std::function<void(const CompareSource&)> onSaveAsPreset;

    // Opens the window on this comparison, or brings the open one to the front with it.
    bool show(const CompanionLook& look, CompareSource source, const Comparison& comparison);
    // The same source compared again.
    void update(const Comparison& comparison);
    const CompareSource& source() const { return source_; }

private:
    void onButton(std::size_t index) override;

    CompareSource source_;
};

}  // namespace morvaine::win
