// The stand-in's copy of the game's memory: the pages that hold the three cars' fields, the car-type
// records and the loaded car's code, placed at the game's own addresses so that the editor reaches them
// exactly as it reaches the game. What goes where comes from the stand-in's own table of the game
// (game_facts.h), never from the editor's maps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game_facts.h"

namespace morvaine::standin {

// Commits the pages at the game's addresses; on failure `error` says which range could not be had.
bool placeGameMemory(std::string& error);

// The three cars' factory values at their addresses and the car-type records' factory values.
void writeFactoryValues();

// A car as a player tunes it: each editable car's General Power and Redline a tenth above the factory's.
void writeTunedValues();

// The loaded car's code: three bytes, all 0 for "no car"; empty while its page cannot be read.
std::string carCodeInMemory();
void loadCar(std::string_view code);

// A value in memory, in its stored form (a byte or a 32-bit float), as text; "(no access)" while its page
// cannot be read.
std::string storedValueText(std::uint32_t address, bool isByte);
// A field's factory value as the game stores it, as text.
std::string factoryText(const facts::FieldFact& field);
std::string factoryText(const facts::CarTypeFact& field);

}  // namespace morvaine::standin
