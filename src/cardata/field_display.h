// One field at a time in the two forms the comparison and the history speak of: the text the editor shows
// for it (through the load's own display steps, never a second conversion) and the bytes the game stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "cardata/fields.h"
#include "game/game_link.h"

namespace morvaine {

// The field's box text as a load of these raw values would show it: a text box's text, a list's item text
// (not its position), a tyre box in millimetres, per cent or inches, a rim width as its hidden box holds
// it. A value its box cannot show (a list byte beyond the items) is given in its own text form.
std::string fieldDisplayText(const FieldValues& raw, int field, NumberFormat fmt);

// The first of the car's fields whose raw value a load could not take through the editor on its own (the
// box cannot show it, or shows it as nothing its field stores), or nothing when each can.
std::optional<int> fieldNotLoaded(const FieldValues& raw, std::int16_t carIndex, NumberFormat fmt);

// The bytes WriteANY would store for the value in a field of this type (Byte: one byte, Single: a 32-bit
// float, little-endian); nothing when the value does not convert.
std::optional<std::vector<std::uint8_t>> storedBytes(const Value& value, StoredType type, NumberFormat fmt);
// The value ReadANY gives for these stored bytes: a byte or a 32-bit float.
Value storedValue(const std::vector<std::uint8_t>& bytes, StoredType type);

// Both sides of a field that changed, as the editor shows them. Where the editor would show both alike
// although the stored bytes differ (a float with more digits than its box shows, two different NaNs),
// each side is instead the shortest text that stores exactly its bytes, in the unit its box shows ("1.2345601"
// and "1.2345999" for General Power; a tyre width in millimetres), and a NaN with its bits ("NaN (FFC00000)").
struct ShownChange {
    std::string before;
    std::string after;
    bool operator==(const ShownChange&) const = default;
};
ShownChange shownChange(const FieldValues& before, const FieldValues& after, int field, NumberFormat fmt);

// Reading the game without moving the link: the bytes at these places, read from the process the link is
// linked to (LFSpid, started at LFSstart) in one opening of it, and only while that process owns the game
// window, checked before and after the reads. Nothing when the game has gone or been restarted, or a read
// fails; LFShwnd, LFSpid and LFSstart stay as they are (following a restart is the poll's business).
std::optional<std::vector<std::vector<std::uint8_t>>> readLinkedGame(GameLink& link, std::span<const GamePlace> places);
// A field's place in the game by its address and type: one byte or a 32-bit float.
inline GamePlace fieldPlace(std::int32_t address, StoredType type) {
    return {address, type == StoredType::Byte ? std::size_t{1} : std::size_t{4}};
}

}  // namespace morvaine
