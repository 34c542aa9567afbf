// A setup shared as text: what Copy setup puts on the clipboard, and what Paste setup or a dropped file reads.
//
// One setup in two forms. The preset text is exactly what a preset file of it holds (preset_file.h). The
// listing is for people, in a chat or a forum post:
//
//   Morvaine setup for the XR GT (Morvaine 1.2.0)
//   EngineType: inline
//   ...
//   Rear tire width (mm): 225
//   Comment: dry, 20 degrees
//
// a line naming the program, the car and the version, then one line per field the editor shows, named as
// the editor names it, with the value as loading the preset text would show it (a list by its item, a
// tyre in its box's unit), then the comment when there is one. The rim widths, which no box shows and
// every load works out from the tyre widths, have no line.
//
// Reading takes either form under a preset load's rules: the loaded car's setup, every value one its box
// takes, a size bound, nothing written. A listing may have been edited by hand or passed through a chat:
// its lines may come in any order, blank lines between them, a name in any case and with its blanks as
// typed, "," or "." as the decimal separator, the unit of the name after a number, text before the first
// line's "Morvaine setup for the". Every field must be there once; anything else is refused whole, and
// the message names the line, the field or the car.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cardata/editor_state.h"
#include "history/compare.h"

namespace morvaine {

inline constexpr std::string_view kListingHeader = "Morvaine setup for the ";
inline constexpr std::string_view kListingComment = "Comment";
// A setup is a few hundred bytes; a text far longer is no setup and is not read.
inline constexpr std::size_t kSharedSetupMaxSize = kPresetMaxFileSize;

struct SharedSetup {
    std::string presetText;
    std::string listing;
};

// The loaded car's fields as the game holds them now, as a load reads them (a byte or a 32-bit float per
// field), read from the linked process without moving the link; nothing when no car that can be edited
// is loaded or the game has gone or holds another car.
std::optional<FieldValues> gameValuesNow(EditorState& s);

// Both forms of these raw values of the loaded car, with the comment ("" for none); `version` is the
// program's, for the listing's first line.
SharedSetup shareSetup(const EditorState& s, const FieldValues& values, std::string_view comment,
                       std::string_view version);

// A setup read for the loaded car: its raw values as a preset load takes them, or the message a load shows
// instead (its title too). `from` names the text's origin in a message: "The clipboard", "race.txt".
struct SetupReading {
    std::optional<FieldValues> values;
    std::optional<std::string> comment;
    std::string failure;
    std::string failureTitle;
    // Made and unmade in one place: thirty values inlined at every return would cost the program's size.
    SetupReading();
    ~SetupReading();
    SetupReading(SetupReading&&) noexcept;
    SetupReading& operator=(SetupReading&&) noexcept;
};
SetupReading readSharedSetup(const EditorState& s, std::string_view text, std::string_view from);

// What loading the text would change in the game (compare.h), or why nothing was compared.
Comparison compareWithShared(EditorState& s, std::string_view text, std::string_view from);

// Loads the text into the game under a preset load's rules, inside a write command of this name ("Paste").
// A text that cannot be read is told and writes nothing. False when nothing was written for a failure.
bool loadSharedSetup(EditorState& s, EditorView& view, std::string_view text, std::string_view from,
                     std::string_view command, std::string_view historyName);

// The system's clipboard as sharing uses it. The Win32 adapter keeps the preset text in a format registered
// for it and the listing as Unicode text, converting from and to the system's code page; tests fake it.
class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;
    // Both forms at once, in place of what the clipboard held; false when the clipboard could not be had.
    virtual bool putSetup(const SharedSetup& setup) = 0;
    // Our format when the clipboard has it, else its text. Busy: another program holds the clipboard; TooLong:
    // more than `limit` bytes, left unread.
    struct Taken {
        enum class Kind { Setup, Text, Empty, TooLong, Busy };
        Kind kind = Kind::Empty;
        std::string text;
    };
    virtual Taken takeText(std::size_t limit) = 0;
};

// Why these raw values of the loaded car and this comment are no setup to share, or nothing: a comment a
// preset could not keep (a line break, more than a preset's line), a value the editor cannot show (a list
// showing nothing included: a listing could not carry it).
std::optional<std::string> notShareable(const EditorState& s, const FieldValues& values, std::string_view comment);

// Copy setup: the loaded car's setup as the game holds it now, both forms, onto the clipboard, with the
// comment typed in the comment box. Edits waiting for Apply are no part of it: while any wait, nothing is
// copied and the message says so. False when nothing was copied (the reason told).
bool copySetup(EditorState& s, EditorView& view, bool editsWait, ClipboardPort& clipboard, std::string_view version);

// Paste setup's text: the clipboard's setup, or nothing after its reason was told.
std::optional<std::string> pastedText(EditorState& s, ClipboardPort& clipboard);
inline constexpr std::string_view kFromClipboard = "The clipboard";
// The write command of a pasted or dropped setup's load, and its history entry's name for the clipboard.
inline constexpr std::string_view kPasteCommand = "Paste";

// The text as a preset file of the loaded car, for "Save as preset...": nothing (and the reading's message
// in `reading`) when it cannot be read.
std::optional<std::string> sharedSetupAsPreset(const EditorState& s, std::string_view text, std::string_view from,
                                               SetupReading& reading);

}  // namespace morvaine
