// Typed reads and writes of the game's memory.
//
// Every call looks the game up (or, for a write, uses the process id that the last read found), opens
// the game's process with the least access it needs, moves its bytes, and closes the process again before
// it returns. Many values read at once (a car's fields) share one lookup and one opening, and the bytes of
// places close together come in one call. The writes of a user command open the game once, at the
// command's first write, read what the command's places hold then (for its undo journal), and go through
// that one handle until the command ends. A handle is written through only when the process it reaches
// started when the editor's process did (asked of that very handle), so a game restarted under the same id
// between the check and the open is never written. Failed reads are silent: a failed read leaves zeros. A
// write the process does not take counts as refused. A value that cannot be converted shows
// "Error: LFSapi.ReadANY" or "Error: LFSapi.WriteANY" and ends the call at once.
//
// Type codes (StoredType below): 1 unsigned byte, 2 signed 16-bit, 3 signed 32-bit, 4 32-bit float,
// 6 two-character text, 7/8/9 one/two/four bytes as upper-case hexadecimal text in memory order. Code 5 is
// unsupported.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/numbers.h"
#include "base/value.h"
#include "game/process_port.h"
#include "game/stored_type.h"
#include "game/user_dialogs.h"

namespace morvaine {

// The game's main window is found by this exact title.
inline constexpr std::string_view kGameWindowTitle = "Live For Speed";
inline constexpr std::string_view kReadAnyFailure = "Error: LFSapi.ReadANY";
inline constexpr std::string_view kWriteAnyFailure = "Error: LFSapi.WriteANY";

// What the game held at each place a user command wrote, read from the game just before the command's
// first write there: enough to put every byte it may have changed back.
struct JournalPlace {
    std::int32_t address;
    std::vector<std::uint8_t> bytes;    // what the game held before the command's first write here
    std::vector<std::uint8_t> reached{};  // what the command's last write the game took put here; empty for none
    bool operator==(const JournalPlace&) const = default;
};
struct WriteJournal {
    ProcessId process = 0;             // the process the writes went to,
    ProcessStart processStart = 0;     // known by its id and its start
    std::vector<JournalPlace> places;  // in the order of the first write to each
    bool complete = true;              // false when a place could not be read before it was written
    // Whether any write the game took put other bytes than it held there at that moment (or than could be
    // read): a command that only wrote what was there already, or whose writes were all refused, changed
    // nothing.
    bool changed = false;
    // Writes the game did not take: refused before they were made (the game closed or restarted), or made
    // and failed.
    int refused = 0;
};

// A place in the game's memory: where, and how many bytes.
struct GamePlace {
    std::int32_t address;
    std::size_t size;
};
// The bytes a value of this type is read from (a text type's characters one by one).
std::size_t placeSize(StoredType type);

// Bytes of the game's memory as they were read, answering a read of any range that was read whole.
class GameMemoryCopy {
public:
    // Copies [address, address + count) when every byte of it was read; otherwise the buffer keeps what it
    // held, as after a failed read of the game.
    bool read(std::uint32_t address, void* buffer, std::size_t count) const;
    bool holds(const GamePlace& place) const;
    // Bytes as read (or written) at `address`: what is newer replaces what the copy held there.
    void add(std::uint32_t address, std::span<const std::uint8_t> bytes);
    // The same for the bytes the copy holds already, leaving the rest out.
    void update(std::uint32_t address, std::span<const std::uint8_t> bytes);

private:
    std::map<std::uint64_t, std::vector<std::uint8_t>> pieces_;  // by first address; they never overlap
};

struct GameLink {
    GameLink(ProcessPort& p, UserDialogs& d, NumberFormat f) : process(p), dialogs(d), format(f) {}

    ProcessPort& process;
    UserDialogs& dialogs;
    NumberFormat format;

    WindowHandle LFShwnd = 0;  // the game window as last looked up by ReadANY or the probe
    ProcessId LFSpid = 0;      // the game's process id as last found by ReadANY; kept when a lookup fails
    ProcessStart LFSstart = 0; // when that process started: a game restarted under the same id is another
    // Writes that WriteANY refused because LFSpid no longer owns the game window (the game was closed or
    // restarted since it was read). A user command clears it first and tells the user once at its end.
    int refusedWrites = 0;
    // While a user command runs, every write first keeps what it overwrites here.
    std::optional<WriteJournal> journal;
    // While a user command runs: the game's process as its first write opened it (0 until then), for
    // reading and writing; endWriteCommand closes it.
    ProcessHandle commandProcess = 0;
    // The game window that its first write found owned by the process; a later write asks only whether
    // that window still belongs to it.
    WindowHandle commandWindow = 0;
    // The places a user command is about to write (the loaded car's fields and the car-type records), read
    // in one go when it opens the game: its journal takes what they held from this copy instead of reading
    // each place before its write. Places outside it are read before their write, as ever.
    std::vector<GamePlace> commandPlaces;
    GameMemoryCopy commandMemory;
    // Why the last read that found the game window could not open its process; None when it could (or
    // when there was no window). A game that refuses to be read is told apart from one without a car.
    OpenRefusal readRefusal = OpenRefusal::None;
    // The game process that the user has been offered a restart as administrator for, while the offer
    // stands: it is made once per process.
    std::optional<ProcessIdentity> restartOffered;
};

void ReadANY(GameLink& link, std::int32_t address, Value& value, StoredType type);
// The same by the bare type code; a code of no StoredType reads nothing.
void ReadANY(GameLink& link, std::int32_t address, Value& value, std::int16_t type);

// Reads the places through an opened process in as few calls as its memory allows: places that lie close
// together as one span; a span that cannot be read whole (a page in it is not readable) page by page; then
// each place still missing on its own. Every place that a read of its own would get is got.
GameMemoryCopy readPlaces(ProcessPort& port, ProcessHandle process, std::span<const GamePlace> places);

// Many values read as ReadANY reads each, but with one lookup of the game and one open of its process for
// all of them, their places read by readPlaces: what could not be read reads as zeros.
struct GameRead {
    std::int32_t address;
    StoredType type;
    Value* value;
};
void ReadANY(GameLink& link, std::span<const GameRead> reads);
// A user command's writes: journalled from here on, through one handle to the game; the end closes it.
// `places`: where it is about to write, read in one go when it opens the game.
void beginWriteCommand(GameLink& link, std::vector<GamePlace> places = {});
WriteJournal endWriteCommand(GameLink& link);
// Writes only into the process LFSpid that started at LFSstart, and only while it still owns the game
// window; otherwise nothing is written and the refusal is counted in refusedWrites.
void WriteANY(GameLink& link, std::int32_t address, const Value& value, StoredType type);
// The same by the bare type code; a code of no StoredType writes nothing.
void WriteANY(GameLink& link, std::int32_t address, const Value& value, std::int16_t type);
// Bytes as they are, under the same rules as WriteANY: only into LFSpid while it owns the game window, and
// kept in the journal first. Ctrl+Z puts a journal's bytes back with it.
void WriteBYTES(GameLink& link, std::int32_t address, std::span<const std::uint8_t> bytes);
// The user's command that wrote is told once that the game refused its writes, and the count starts
// again. True when there was something to tell.
bool reportRefusedWrites(GameLink& link);
// Whether the game's window is there and belongs to the process the link last read from (LFSpid, started
// at LFSstart): the only process the program writes into.
bool linkedToRunningGame(GameLink& link);
// Whether any game window is there at all.
bool gameWindowThere(GameLink& link);
// Whether the game window is there and its process opens for reading. Only such a game is loaded afresh: a
// failed read would leave zeros, so a game that is closed or refuses to be read (it runs as administrator)
// replaces no box, and the editor keeps what the user typed.
bool gameOpensForReading(GameLink& link);
// One byte into `target`; `target` keeps its content when the game cannot be reached.
void ReadBYTE(GameLink& link, std::int32_t address, std::uint8_t& target);
// The bytes from `address` on into `targets`, with one lookup and one opening of the game, as ReadBYTE reads
// each: a byte that cannot be read keeps what its target held.
void ReadBYTES(GameLink& link, std::int32_t address, std::span<std::uint8_t> targets);

}  // namespace morvaine
