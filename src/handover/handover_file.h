// The hand-over file: what one instance of Morvaine hands to the copy of itself it starts as administrator: the editor's
// texts as they stand (Apply not pressed), the page, and the car and game process they were typed for.
//
// The hand-over travels as a small text file in the user's temporary folder, named on the new instance's
// command line. It is data only: texts of boxes by their index, nothing that is run or opened. The new
// instance reads only a file of its own naming pattern right inside the temporary folder, of a bounded
// size, and leaves it where it is. After its first load, when that load is of the same car in the same game
// process, it puts the texts back and only then takes the file (deletes it): the texts count as handed over
// once they stand in the new window, never earlier. A load of anything else drops the texts and leaves the
// file. The instance that wrote the file waits until it is gone, or withdraws it (deletes it itself) and
// stays with its texts; whichever of the two deletes the file holds the texts, never both.
//
// The file: a first line "Morvaine hand-over 1", then one line per entry, "key value" or
// "key index value", ended by LF. Values escape a backslash as "\\", LF as "\n", CR as "\r".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_path.h"
#include "cardata/fields.h"
#include "game/process_port.h"

namespace morvaine {

// Larger than any editor's texts a player types; a bigger file is refused unread.
inline constexpr std::size_t kHandoverMaxBytes = 8192;
// The file's name: this prefix, 1 to 32 lower-case hexadecimal digits, this suffix.
inline constexpr std::string_view kHandoverNamePrefix = "morvaine-handover-";
inline constexpr std::string_view kHandoverNameSuffix = ".txt";
// The new instance's command-line option that names the file (the program's own, not the user's).
inline constexpr std::string_view kHandoverOption = "--handover";

// The text boxes by field index (the hidden rim widths included), the lists and the tyre boxes.
inline constexpr std::array<int, 13> kHandedFieldBoxes{
    indexOf(FieldId::Displacement), indexOf(FieldId::Boost),       indexOf(FieldId::GeneralPower),
    indexOf(FieldId::PowerBandWidth), indexOf(FieldId::PowerCurve), indexOf(FieldId::Redline),
    indexOf(FieldId::Revtime),      indexOf(FieldId::Weight),      indexOf(FieldId::MaxGears),
    indexOf(FieldId::EnginePosFR),  indexOf(FieldId::EnginePosUD), indexOf(FieldId::RimWidthR),
    indexOf(FieldId::RimWidthF)};
inline constexpr int kTyreBoxCount = 6;
// Pages 0..4 can be in view; the sixth is never shown.
inline constexpr int kLastHandedPage = 4;

struct Handover {
    std::string carCode;      // the three code bytes of the car the texts were typed for
    ProcessIdentity game;     // the game process they are meant for
    int page = -1;            // the page whose button is marked, -1 for none
    std::array<std::string, kHandedFieldBoxes.size()> fields;  // in the order of kHandedFieldBoxes
    std::array<std::string, kListCount> lists;                  // as shown, a typed text included
    std::array<std::string, kTyreBoxCount> tyres;
    std::string comment;
    bool operator==(const Handover&) const = default;
};

std::string handoverText(const Handover& handover);
// nullopt for anything that is not a complete, well-formed hand-over within the size bound.
std::optional<Handover> readHandover(std::string_view text);

// Whether `path` names a hand-over file right inside `temporaryFolder` (as the system gives it, with or
// without its final separator): the folder compared without regard to ASCII case, the name by its pattern.
bool handoverPathAccepted(const FilePath& path, const FilePath& temporaryFolder);
// The file name for a serial number (the caller makes it unique).
FilePath handoverFileName(std::uint64_t serial);

// The new instance's side of the hand-over file named on its command line.
class HandedOverFile {
public:
    virtual ~HandedOverFile() = default;
    // The file's bytes, read as data and left in place; nullopt when it is no hand-over file of this program
    // right inside the temporary folder, no plain file, larger than kHandoverMaxBytes or cannot be read.
    virtual std::optional<std::string> read() = 0;
    // Takes the file when it is still the file `read` gave and holds what it gave: it is gone from its name
    // in one step that leaves a receipt beside it, by which the instance that wrote it tells a take from a
    // deletion by another program. True when this call took it. False when it is gone (the instance that
    // wrote it withdrew it) or another file stands under its name; the file is then left as it is.
    virtual bool take() = 0;
};

// At the new instance's start: the hand-over the file holds, the file left in place; nullopt for a file
// that holds no complete hand-over.
std::optional<Handover> readHandedOver(HandedOverFile& file);

// The ports the restart as administrator goes through (restart_elevated.h), which the platform implements.
// Starting this program again as administrator, with the hand-over file named on its command line (none
// when the path is empty); the system asks the user first.
enum class RelaunchResult { Started, Refused, Failed };
class RelaunchPort {
public:
    virtual ~RelaunchPort() = default;
    virtual RelaunchResult relaunchElevated(const FilePath& handoverFile) = 0;
};

// Where hand-over files are kept until the new instance takes them. The new instance deletes the file once
// the texts stand in its window; the file's absence is how this instance learns that the texts arrived.
class HandoverFiles {
public:
    virtual ~HandoverFiles() = default;
    // A new file of its own name holding `content`; nullopt when none could be made.
    virtual std::optional<FilePath> store(std::string_view content) = 0;
    virtual void discard(const FilePath& file) = 0;
    // Whether the new instance took the file (it is gone, and its receipt is there).
    virtual bool taken(const FilePath& file) = 0;
    // Deletes the file unless the new instance has it open or has taken it already: true when this call
    // deleted it, or found it gone without having been taken (another program deleted it), so that it can
    // never be taken now.
    virtual bool withdraw(const FilePath& file) = 0;
};

}  // namespace morvaine
