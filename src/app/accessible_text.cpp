#include "app/accessible_text.h"

namespace morvaine {

namespace {

constexpr std::string_view kBadInputSentence = "Apply cannot take this text.";

// Some tips carry a trailing blank of their own; a line or a sentence after them does not want it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

void append(std::string& text, std::string_view separator, std::string_view part) {
    if (!text.empty()) text += separator;
    text += part;
}

bool differs(const std::optional<FactoryMark>& mark) { return mark && mark->differs; }

}  // namespace

std::string gameLampName(bool on) { return on ? "Game found" : "Game not found"; }

std::string carLampName(bool on, std::string_view carName) {
    if (!on) return "No car";
    return carName.empty() ? std::string("Car found") : "Car found: " + std::string(carName);
}

std::string fieldTooltip(std::string_view tip, const std::optional<FactoryMark>& mark, bool badInput) {
    // A tip that gains nothing stays byte for byte as the layout wrote it.
    if (!differs(mark) && !badInput) return std::string(tip);
    std::string text(trimmed(tip));
    if (differs(mark)) append(text, "\r\n", "Factory: " + mark->factoryText);
    if (badInput) append(text, "\r\n", kBadInputSentence);
    return text;
}

std::string fieldDescription(std::string_view tip, const std::optional<FactoryMark>& mark, bool badInput) {
    std::string text(trimmed(tip));
    // The tips are written as hints, some without a full stop; read aloud they end as a sentence.
    if (!text.empty() && text.back() != '.') text += '.';
    if (differs(mark)) append(text, " ", "Differs from factory value " + mark->factoryText + ".");
    if (badInput) append(text, " ", kBadInputSentence);
    return text;
}

}  // namespace morvaine
