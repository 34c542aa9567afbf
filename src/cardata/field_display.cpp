#include "cardata/field_display.h"

#include <algorithm>
#include <cstring>

#include "cardata/editor_texts.h"
#include "cardata/transfer.h"

namespace morvaine {

namespace {

// The rim widths are shown in hidden text boxes of their own; every other field's box is found from the
// list table or the tyre boxes (0..2 front, 3..5 rear).
constexpr int kTyreBoxFields[] = {21, 22, 23, 17, 18, 19};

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
        if (kTyreBoxFields[k] == field) return texts.tyreText(k);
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

std::optional<std::vector<std::uint8_t>> storedBytes(const Value& value, std::int16_t type, NumberFormat fmt) {
    try {
        if (type == kTypeByte) return std::vector<std::uint8_t>{toByte(value, fmt)};
        const float single = toSingle(value, fmt);
        std::uint8_t bytes[4];
        std::memcpy(bytes, &single, sizeof bytes);  // the game and this program are little-endian alike
        return std::vector<std::uint8_t>(bytes, bytes + 4);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

Value storedValue(const std::vector<std::uint8_t>& bytes, std::int16_t type) {
    if (type == kTypeByte) return Value(bytes.empty() ? std::uint8_t{0} : bytes[0]);
    std::uint8_t raw[4] = {0, 0, 0, 0};
    std::memcpy(raw, bytes.data(), std::min<std::size_t>(bytes.size(), 4));
    float single;
    std::memcpy(&single, raw, sizeof single);
    return Value(single);
}

}  // namespace morvaine
