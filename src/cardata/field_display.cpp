#include "cardata/field_display.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cardata/editor_texts.h"
#include "cardata/transfer.h"

namespace morvaine {

namespace {

// The rim widths are shown in hidden text boxes of their own; every other field's box is found from the
// list table or the tyre boxes (0..2 front, 3..5 rear).
constexpr FieldId kTyreBoxFields[] = {FieldId::WheelsizeF, FieldId::TireProfileF, FieldId::RimDiameterF,
                                      FieldId::WheelsizeR, FieldId::TireProfileR, FieldId::RimDiameterR};

// The tyre boxes that show their field in another unit than the game stores it in, and how a box's number
// goes back (as an Apply takes it): widths in millimetres, profiles in per cent, rim radii as diameters in
// inches. Every other box shows the stored unit.
struct BoxUnit {
    FieldId field;
    double (*toBox)(double stored);
    double (*fromBox)(double shown);
};
constexpr BoxUnit kBoxUnits[] = {
    {FieldId::WheelsizeR, [](double v) { return v * 1000.0; }, [](double v) { return v / 1000.0; }},
    {FieldId::WheelsizeF, [](double v) { return v * 1000.0; }, [](double v) { return v / 1000.0; }},
    {FieldId::TireProfileR, [](double v) { return v * 100.0; }, [](double v) { return v / 100.0; }},
    {FieldId::TireProfileF, [](double v) { return v * 100.0; }, [](double v) { return v / 100.0; }},
    {FieldId::RimDiameterR, [](double v) { return v / 12.7 * 1000.0; }, [](double v) { return v * 12.7 / 1000.0; }},
    {FieldId::RimDiameterF, [](double v) { return v / 12.7 * 1000.0; }, [](double v) { return v * 12.7 / 1000.0; }},
};

std::uint32_t bitsOf(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The fewest significant digits, in the box's unit, that an Apply would take back to exactly these bytes:
// at least the 7 of the program's float texts, in their style (an exponent only where they have one).
std::string exactText(const std::vector<std::uint8_t>& bytes, int field, NumberFormat fmt) {
    if (kFields[static_cast<std::size_t>(field)].type == StoredType::Byte) return formatInteger(bytes.empty() ? 0 : bytes[0]);
    const float stored = std::get<float>(storedValue(bytes, StoredType::Single).storage());
    if (std::isnan(stored)) {
        char text[32];
        std::snprintf(text, sizeof text, "NaN (%08lX)", static_cast<unsigned long>(bitsOf(stored)));
        return text;
    }
    if (std::isinf(stored)) return formatSingle(stored, fmt);
    double (*toBox)(double) = [](double v) { return v; };
    double (*fromBox)(double) = [](double v) { return v; };
    for (const BoxUnit& unit : kBoxUnits) {
        if (indexOf(unit.field) == field) {
            toBox = unit.toBox;
            fromBox = unit.fromBox;
        }
    }
    const double shown = toBox(static_cast<double>(stored));
    std::string result;
    for (int digits = 7; digits <= 17; ++digits) {
        result = printedDigits(shown, 'g', digits);
        double back = 0;
        std::from_chars(result.data(), result.data() + result.size(), back);
        if (bitsOf(static_cast<float>(fromBox(back))) == bitsOf(stored)) break;
    }
    for (char& c : result) {
        if (c == '.') c = fmt.decimalSeparator;
        else if (c == 'e') c = 'E';
    }
    return result;
}

// Values every box can show, so that one field can be shown alone: the other slots never stop the steps.
FieldValues showableBase() {
    FieldValues base{};
    for (int i = 0; i < kFieldCount; ++i) base[static_cast<std::size_t>(i)] = Value(std::int16_t{0});
    for (const ListInfo& list : kLists) base[static_cast<std::size_t>(list.field)] = Value(list.offset);
    return base;
}

std::string shownText(EditorTexts& texts, int field) {
    for (int k = 0; k < kListCount; ++k) {
        const ListInfo& list = kLists[static_cast<std::size_t>(k)];
        if (list.field != field) continue;
        const int position = texts.listPosition(k);
        return position >= 0 ? std::string(list.items[static_cast<std::size_t>(position)]) : std::string();
    }
    for (int k = 0; k < 6; ++k)
        if (indexOf(kTyreBoxFields[k]) == field) return texts.tyreText(k);
    return texts.fieldText(field);
}

}  // namespace

std::string fieldDisplayText(const FieldValues& raw, int field, NumberFormat fmt) {
    static const FieldValues base = showableBase();
    FieldValues alone = base;
    const Value& value = raw[static_cast<std::size_t>(field)];
    alone[static_cast<std::size_t>(field)] = value;
    EditorTexts texts;
    if (!showValues(alone, texts, fmt)) return toText(value, fmt);
    return shownText(texts, field);
}

std::optional<int> fieldNotLoaded(const FieldValues& raw, std::int16_t carIndex, NumberFormat fmt) {
    static const FieldValues base = showableBase();
    for (int i = 0; i < fieldCountOf(carIndex); ++i) {
        FieldValues alone = base;
        alone[static_cast<std::size_t>(i)] = raw[static_cast<std::size_t>(i)];
        if (roundTrip(alone, carIndex, fmt).failure != RoundTripFailure::None) return i;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> storedBytes(const Value& value, StoredType type, NumberFormat fmt) {
    try {
        if (type == StoredType::Byte) return std::vector<std::uint8_t>{toByte(value, fmt)};
        const float single = toSingle(value, fmt);
        std::uint8_t bytes[4];
        std::memcpy(bytes, &single, sizeof bytes);  // the game and this program are little-endian alike
        return std::vector<std::uint8_t>(bytes, bytes + 4);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

Value storedValue(const std::vector<std::uint8_t>& bytes, StoredType type) {
    if (type == StoredType::Byte) return Value(bytes.empty() ? std::uint8_t{0} : bytes[0]);
    std::uint8_t raw[4] = {0, 0, 0, 0};
    std::memcpy(raw, bytes.data(), std::min<std::size_t>(bytes.size(), 4));
    float single;
    std::memcpy(&single, raw, sizeof single);
    return Value(single);
}

ShownChange shownChange(const FieldValues& before, const FieldValues& after, int field, NumberFormat fmt) {
    ShownChange shown{fieldDisplayText(before, field, fmt), fieldDisplayText(after, field, fmt)};
    if (shown.before != shown.after) return shown;
    const StoredType type = kFields[static_cast<std::size_t>(field)].type;
    const auto beforeBytes = storedBytes(before[static_cast<std::size_t>(field)], type, fmt);
    const auto afterBytes = storedBytes(after[static_cast<std::size_t>(field)], type, fmt);
    if (!beforeBytes || !afterBytes || *beforeBytes == *afterBytes) return shown;
    return {exactText(*beforeBytes, field, fmt), exactText(*afterBytes, field, fmt)};
}

std::optional<std::vector<std::vector<std::uint8_t>>> readLinkedGame(GameLink& link, std::span<const GamePlace> places) {
    if (!linkedToRunningGame(link)) return std::nullopt;
    // Opened by the id the link holds, never by whatever window has the game's title now.
    struct Opened {
        ProcessPort& port;
        ProcessHandle handle;
        ~Opened() {
            if (handle != 0) port.closeProcess(handle);
        }
    } game{link.process, link.process.openProcess(link.LFSpid, ProcessAccess::Read)};
    if (game.handle == 0) return std::nullopt;
    const GameMemoryCopy copy = readPlaces(link.process, game.handle, places);
    std::vector<std::vector<std::uint8_t>> bytes;
    bytes.reserve(places.size());
    for (const GamePlace& place : places) {
        bytes.emplace_back(place.size);
        if (!copy.read(static_cast<std::uint32_t>(place.address), bytes.back().data(), place.size)) return std::nullopt;
    }
    // A game restarted under the same id while it was read gave another process's bytes.
    if (!linkedToRunningGame(link)) return std::nullopt;
    return bytes;
}

}  // namespace morvaine
