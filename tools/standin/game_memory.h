// The stand-in's copy of the game's memory: the pages that hold the three cars' fields, the car-type
// records and the loaded car's code, placed at the game's own addresses so that the editor reaches them
// exactly as it reaches the game. The values come from the program's own tables, never from a copy.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvaine::standin {

// Commits the pages at the game's addresses; on failure `error` says which range could not be had.
bool placeGameMemory(std::string& error);

// The three cars' factory values at their address maps and the car-type records' factory values.
void writeFactoryValues();

// A car as a player tunes it: each editable car's General Power and Redline a tenth above the factory's.
void writeTunedValues();

// The loaded car's code: three bytes, all 0 for "no car".
std::string carCodeInMemory();
void loadCar(std::string_view code);

// Where a field of an editable car (catalogue index 1..3) lives, if that car has the field.
std::optional<std::int32_t> fieldAddress(std::int16_t carIndex, int field);
// The factory table of an editable car; empty for any other index.
std::span<const double> factoryTable(std::int16_t carIndex);

// A value in memory, in its stored form (type 1: a byte, type 4: a 32-bit float), as text.
std::string storedValueText(std::int32_t address, std::int16_t type);
// A factory entry as the game stores it, as text.
std::string factoryText(double entry, std::int16_t type);

}  // namespace morvaine::standin
