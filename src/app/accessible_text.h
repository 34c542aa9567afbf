// What the window says in words where it otherwise speaks in colour: the names a screen reader reads for
// the lamps and the car boxes, and the sentences that tell that a field differs from the factory car or
// holds a text an Apply cannot take, in its tooltip and its accessible description.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "factory/factory_marks.h"

namespace morvaine {

inline constexpr std::string_view kCarCodeName = "Car code";
inline constexpr std::string_view kCarNameName = "Car name";

// "Game found" or "Game not found".
std::string gameLampName(bool on);
// "Car found: XR GT" with the loaded car's name, or "No car".
std::string carLampName(bool on, std::string_view carName);

// A field box's tooltip: its own tip, then "Factory: <value>" while it differs from the factory car, then
// a line that says Apply cannot take its text.
std::string fieldTooltip(std::string_view tip, const std::optional<FactoryMark>& mark, bool badInput);
// The same in sentences for a screen reader, after the name: the tip, "Differs from factory value
// <value>.", "Apply cannot take this text." Empty when there is nothing to say.
std::string fieldDescription(std::string_view tip, const std::optional<FactoryMark>& mark, bool badInput);

}  // namespace morvaine
