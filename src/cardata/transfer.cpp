// Loading and applying a car's fields.
//
// Raw values become displays in DataIN_format and displays become raw values in DataOUT_format; both are
// written as step tables. The order of DataIN's steps decides what a failure leaves behind: the first step
// that fails ends it and every later control keeps what it held. DataOUT takes every box before anything
// is kept, so a failure leaves DataValue as it was; its order decides which box is reported.
//
// Arithmetic on raw values follows the value's kind. A 32-bit float read from the game is scaled in
// 32-bit float and shown with 7 digits, so that 0.205f shows "205" rather than "204.999998211861".
// Every other kind is scaled in 64-bit float: texts (as a preset leaves them) are parsed first, an empty
// slot counts as 0, and the integer kinds are exact there (a byte or a 32-bit integer times 1000 stays far
// below 2^53), so they multiply as the exact numbers they are.
#include "cardata/transfer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "cardata/car_types.h"
#include "cardata/editor_texts.h"
#include "cardata/fields.h"
#include "cardata/undo.h"

namespace morvaine {

namespace {

constexpr std::string_view kUnsupportedCar = "Unsupported car !";
constexpr std::string_view kCaptionSingleTyreSet = "Tire";
constexpr std::string_view kCaptionRearTyreSet = "Tire Rear";

// Metres to millimetres, fraction to per cent, and the rim's radius in metres against its diameter in
// inches (radius / 12.7 * 1000 = diameter in inches).
constexpr float kMillimetresPerMetre = 1000.0f;
constexpr float kPercent = 100.0f;
constexpr double kRimFactor = 12.7;
constexpr double kRimScale = 1000.0;
constexpr double kWidthScale = 1000.0;
constexpr double kProfileScale = 100.0;
constexpr double kRimWidthInset = 15.0;  // the rim is 15 mm narrower than its tyre

// How a field is shown also says where: texts in Data_txt, positions in Data_cmb, the tyre units in
// Data_WHL.
enum class Shown {
    AsText,     // the raw value's own text form
    Rounded4,   // 4 decimals
    Position,   // list position = raw - the list's offset
    Times1000,  // metres to millimetres
    Times100,   // fraction to per cent
    RimInches,  // rim radius in metres to diameter in inches, 2 decimals
};

using F = FieldId;

struct InStep {
    int index;  // Data_txt field index, Data_cmb list index or Data_WHL box index
    FieldId field;
    Shown shown;
};

// General Power, PowerCurve and the engine position are first shown in full and then overwritten with
// their rounded form, so their change reactions (the graph) fire twice, as the window's always have.
constexpr std::array<InStep, 29> kDataInSteps{{
    {2, F::Displacement, Shown::AsText},
    {4, F::Boost, Shown::AsText},
    {5, F::GeneralPower, Shown::AsText},
    {6, F::PowerBandWidth, Shown::AsText},
    {7, F::PowerCurve, Shown::AsText},
    {8, F::Redline, Shown::AsText},
    {9, F::Revtime, Shown::AsText},
    {11, F::Weight, Shown::AsText},
    {13, F::MaxGears, Shown::AsText},
    {14, F::EnginePosFR, Shown::AsText},
    {15, F::EnginePosUD, Shown::AsText},
    {0, F::EngineType, Shown::Position},
    {1, F::Cylinders, Shown::Position},
    {2, F::Turbo, Shown::Position},
    {3, F::CarType, Shown::Position},
    {4, F::Drivetrain, Shown::Position},
    {5, F::SpokeNum, Shown::Position},
    {0, F::WheelsizeF, Shown::Times1000},
    {1, F::TireProfileF, Shown::Times100},
    {2, F::RimDiameterF, Shown::RimInches},
    {24, F::RimWidthF, Shown::AsText},
    {3, F::WheelsizeR, Shown::Times1000},
    {4, F::TireProfileR, Shown::Times100},
    {5, F::RimDiameterR, Shown::RimInches},
    {20, F::RimWidthR, Shown::AsText},
    {5, F::GeneralPower, Shown::Rounded4},
    {7, F::PowerCurve, Shown::Rounded4},
    {14, F::EnginePosFR, Shown::Rounded4},
    {15, F::EnginePosUD, Shown::Rounded4},
}};

enum class Taken {
    Text,      // the box's text, unconverted
    Position,  // list position + the list's offset
    Width,     // w / 1000
    Profile,   // p / 100
    Rim,       // d * 12.7 / 1000
    RimWidth,  // (w - 15) / 1000
};

struct OutStep {
    int index;  // as for InStep
    FieldId field;
    Taken taken;
};

// The rim widths are recomputed from the tyre widths; their own (hidden) boxes are never read back.
constexpr std::array<OutStep, 25> kDataOutSteps{{
    {2, F::Displacement, Taken::Text},
    {4, F::Boost, Taken::Text},
    {5, F::GeneralPower, Taken::Text},
    {6, F::PowerBandWidth, Taken::Text},
    {7, F::PowerCurve, Taken::Text},
    {8, F::Redline, Taken::Text},
    {9, F::Revtime, Taken::Text},
    {11, F::Weight, Taken::Text},
    {13, F::MaxGears, Taken::Text},
    {14, F::EnginePosFR, Taken::Text},
    {15, F::EnginePosUD, Taken::Text},
    {0, F::EngineType, Taken::Position},
    {1, F::Cylinders, Taken::Position},
    {2, F::Turbo, Taken::Position},
    {3, F::CarType, Taken::Position},
    {4, F::Drivetrain, Taken::Position},
    {5, F::SpokeNum, Taken::Position},
    {0, F::WheelsizeF, Taken::Width},
    {1, F::TireProfileF, Taken::Profile},
    {2, F::RimDiameterF, Taken::Rim},
    {0, F::RimWidthF, Taken::RimWidth},
    {3, F::WheelsizeR, Taken::Width},
    {4, F::TireProfileR, Taken::Profile},
    {5, F::RimDiameterR, Taken::Rim},
    {3, F::RimWidthR, Taken::RimWidth},
}};

std::int16_t checkedInt16(std::int32_t v) {
    if (v < INT16_MIN || v > INT16_MAX) throw ConversionError("16-bit overflow");
    return static_cast<std::int16_t>(v);
}

double finite(double v) {
    if (!std::isfinite(v)) throw ConversionError("arithmetic overflow");
    return v;
}

std::string scaledText(const Value& raw, float factor, NumberFormat fmt) {
    if (const float* single = raw.getIf<float>()) {
        const float product = *single * factor;
        // From about 3.4E35 up the product leaves the float range; it is shown with the same 7 digits from
        // a double, so that the box reads back to the value the game holds instead of "Inf".
        if (std::isinf(product) && std::isfinite(*single))
            return formatDoubleAsSingle(static_cast<double>(*single) * static_cast<double>(factor), fmt);
        return formatSingle(product, fmt);
    }
    return formatDouble(toDouble(raw, fmt) * static_cast<double>(factor), fmt);
}

// The number minus the list's offset, rounded half to even only then: a preset's "3.5" for Cylinders is
// position 2.5, so 2.
int listPositionOf(const Value& raw, int list, NumberFormat fmt) {
    const ListInfo& info = kLists[static_cast<std::size_t>(list)];
    const std::int16_t position = toInt16(Value(toDouble(raw, fmt) - info.offset), fmt);
    if (position < -1 || position >= static_cast<int>(info.items.size())) throw ConversionError("no such list entry");
    return position;
}

// A raw value that is no number: a NaN or an infinity the game holds, or its spelling on a preset's line
// (a preset saved from such a value). Every box that shows a number shows it by that spelling.
std::optional<float> notANumber(const Value& raw) {
    if (const float* single = raw.getIf<float>()) return std::isfinite(*single) ? std::nullopt : std::optional(*single);
    if (const double* wide = raw.getIf<double>())
        return std::isfinite(*wide) ? std::nullopt : std::optional(static_cast<float>(*wide));
    if (const std::string* text = raw.getIf<std::string>()) {
        if (*text == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (*text == "Inf") return std::numeric_limits<float>::infinity();
        if (*text == "-Inf") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

void show(EditorView& view, const InStep& step, const Value& raw, NumberFormat fmt) {
    if (step.shown != Shown::Position) {
        if (const std::optional<float> nan = notANumber(raw)) {
            const std::string spelled = formatSingle(*nan, fmt);
            if (step.shown == Shown::AsText || step.shown == Shown::Rounded4) return view.setFieldText(step.index, spelled);
            return view.setTyreText(step.index, spelled);
        }
    }
    switch (step.shown) {
        case Shown::AsText:
            return view.setFieldText(step.index, toText(raw, fmt));
        case Shown::Rounded4:
            return view.setFieldText(step.index, formatDouble(roundSevenDigitsHalfEven(toDouble(raw, fmt), 4), fmt));
        case Shown::Position:
            return view.setListPosition(step.index, listPositionOf(raw, step.index, fmt));
        case Shown::Times1000:
            return view.setTyreText(step.index, scaledText(raw, kMillimetresPerMetre, fmt));
        case Shown::Times100:
            return view.setTyreText(step.index, scaledText(raw, kPercent, fmt));
        case Shown::RimInches:
            return view.setTyreText(
                step.index, formatDouble(roundHalfEven(toDouble(raw, fmt) / kRimFactor * kRimScale, 2), fmt));
    }
}

bool showAll(const FieldValues& raw, EditorView& view, NumberFormat fmt) {
    try {
        for (const InStep& step : kDataInSteps) show(view, step, raw[slotOf(step.field)], fmt);
    } catch (const ConversionError&) {
        return false;
    }
    return true;
}

BoxRef boxOf(const OutStep& step) {
    switch (step.taken) {
        case Taken::Text: return {BoxKind::Text, step.index};
        case Taken::Position: return {BoxKind::List, step.index};
        default: return {BoxKind::Tyre, step.index};
    }
}

// A tyre box's text in the game's unit, by the step that takes it.
double tyreRaw(Taken taken, std::string_view text, NumberFormat fmt) {
    const std::optional<double> parsed = parseNumber(text, fmt);
    if (!parsed) throw ConversionError("tyre box is not a number");
    const double v = finite(*parsed);
    switch (taken) {
        case Taken::Width: return finite(v / kWidthScale);
        case Taken::Profile: return finite(v / kProfileScale);
        case Taken::Rim: return finite(finite(v * kRimFactor) / kRimScale);
        case Taken::RimWidth: return finite(finite(v - kRimWidthInset) / kWidthScale);
        default: throw ConversionError("not a tyre step");
    }
}

// The field whose box a step reads: a rim width is taken from its tyre's width box.
FieldId shownFieldOf(const OutStep& step) {
    if (step.taken != Taken::RimWidth) return step.field;
    for (const OutStep& width : kDataOutSteps)
        if (width.taken == Taken::Width && width.index == step.index) return width.field;
    return step.field;
}

std::string boxText(EditorView& view, const OutStep& step) {
    return step.taken == Taken::Text ? view.fieldText(step.index) : view.tyreText(step.index);
}

// A NaN or an infinity the game holds goes back as it came while its box still shows it: the box's text
// is that value's spelling. (A typed "NaN" in a box whose field held a number is no number.)
bool keepsNotANumber(EditorView& view, const OutStep& step, const FieldValues& loaded, NumberFormat fmt) {
    if (step.taken == Taken::Position) return false;
    const std::optional<float> nan = notANumber(loaded[slotOf(shownFieldOf(step))]);
    return nan && boxText(view, step) == formatSingle(*nan, fmt);
}

// What a kept slot goes back as: the game's own float as it is, a preset's spelling as that float.
Value keptValue(const Value& slot) {
    if (const std::optional<float> nan = notANumber(slot)) {
        if (const float* single = slot.getIf<float>()) return Value(*single);
        return Value(*nan);
    }
    return slot;
}

// The value in its field's stored form, as WriteANY stores it: a byte or a 32-bit float; nothing when it
// does not fit (a byte of 256, a number beyond the float range).
std::optional<Value> storedForm(const Value& number, FieldId field, NumberFormat fmt) {
    try {
        if (kFields[slotOf(field)].type == StoredType::Byte) return Value(toByte(number, fmt));
        return Value(toSingle(number, fmt));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// A box as an Apply takes it: what DataValue keeps of it (a text box's own text, which has to be a
// number, or the Apply would send the game half of what the user typed) and the number that stands for,
// read from the text once. A list's and a tyre box's value is its number.
struct TakenBox {
    Value kept;
    Value number;
};

TakenBox taken(EditorView& view, const OutStep& step, NumberFormat fmt, const Value& previous) {
    switch (step.taken) {
        case Taken::Text: {
            std::string text = view.fieldText(step.index);
            const std::optional<double> parsed = parseNumber(text, fmt);
            if (!parsed) throw ConversionError("text box is not a number");
            return {Value(std::move(text)), Value(*parsed)};
        }
        case Taken::Position: {
            const int position = view.listPosition(step.index);
            // A typed text that is no item selects nothing; the game then keeps its own value rather
            // than receiving the bare offset.
            if (position == -1) return {previous, previous};
            const std::int32_t offset = kLists[static_cast<std::size_t>(step.index)].offset;
            const Value raw(checkedInt16(std::int32_t{checkedInt16(position)} + offset));
            return {raw, raw};
        }
        default: {
            const Value raw(tyreRaw(step.taken, view.tyreText(step.index), fmt));
            return {raw, raw};
        }
    }
}

enum class TakeFailure { None, NotANumber, DoesNotFit };
struct TakenValues {
    FieldValues values;  // as DataValue keeps them
    FieldValues stored;  // the counted fields in their stored form, as they are written
    TakeFailure failure = TakeFailure::None;
    std::optional<BoxRef> failed;  // the first counted box that could not be taken, or whose value does not fit
};

// Every box, in the order of the steps; `previous` holds what the editor last loaded. Fields from
// `counted` on are not written for the car: a box of theirs that cannot be taken leaves the slot as it
// was and stops nothing. Every box is a number before any is checked against its stored form, so a box
// that is no number is reported before one whose number does not fit.
TakenValues takeValues(EditorView& view, const FieldValues& previous, int counted, NumberFormat fmt) {
    TakenValues result{previous, {}, TakeFailure::None, std::nullopt};
    FieldValues numbers = previous;
    for (const OutStep& step : kDataOutSteps) {
        Value& slot = result.values[slotOf(step.field)];
        if (keepsNotANumber(view, step, previous, fmt)) {
            slot = keptValue(slot);
            numbers[slotOf(step.field)] = slot;
            continue;
        }
        try {
            TakenBox box = taken(view, step, fmt, slot);
            slot = std::move(box.kept);
            numbers[slotOf(step.field)] = std::move(box.number);
        } catch (const ConversionError&) {
            if (indexOf(step.field) < counted) {
                result.failure = TakeFailure::NotANumber;
                result.failed = boxOf(step);
                return result;
            }
        }
    }
    for (const OutStep& step : kDataOutSteps) {
        if (indexOf(step.field) >= counted) continue;
        std::optional<Value> stored = storedForm(numbers[slotOf(step.field)], step.field, fmt);
        if (!stored) {
            result.failure = TakeFailure::DoesNotFit;
            result.failed = boxOf(step);
            return result;
        }
        result.stored[slotOf(step.field)] = std::move(*stored);
    }
    return result;
}

// The car's fields lie within a few kilobytes of each other: they are read with one opening of the game,
// in one call where the memory allows, each as its own read would have read it.
void readFields(EditorState& s, EditorView& view, int count) {
    std::vector<GameRead> reads;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        reads.push_back({s.fields.DataAddr[slot], s.fields.DataType[slot], &s.fields.DataValue[slot]});
    }
    ReadANY(s.link, reads);
    DataIN_format(s, view);
}

void writeFields(EditorState& s, const FieldValues& values, int count) {
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        WriteANY(s.link, s.fields.DataAddr[slot], values[slot], s.fields.DataType[slot]);
    }
}

// Every box into DataValue, and the counted fields in their stored form; nothing (and the failure told)
// when a counted box cannot be taken.
std::optional<FieldValues> takeBoxes(EditorState& s, EditorView& view) {
    TakenValues taken = takeValues(view, s.fields.DataValue, fieldCountOf(s.car.CARindex), s.format());
    if (taken.failed) {
        // A number that its field cannot store (a byte of 256, beyond the float range) is what WriteANY
        // would have refused; it is refused here, before anything is written, with WriteANY's message.
        s.dialogs().message(taken.failure == TakeFailure::DoesNotFit ? kWriteAnyFailure : kDataOutFailure);
        view.focusBox(*taken.failed);
        return std::nullopt;
    }
    s.fields.DataValue = std::move(taken.values);
    return std::move(taken.stored);
}

void prepareXRpages(EditorView& view) {
    view.showPage(0);
    view.setFrontTyresVisible(true);
    view.setRearTyreCaption(kCaptionRearTyreSet);
    view.setCarPicture(kPictureXR);
}

}  // namespace

void dataLOAD(EditorState& s, EditorView& view) {
    const ViewLoad load(view);
    const std::int16_t car = s.car.CARindex;
    if (car == kCarXFG) {
        view.showPage(0);
        view.setFrontTyresVisible(false);
        view.setRearTyreCaption(kCaptionSingleTyreSet);
        view.setCarPicture(kPictureXFG);
        setXFGaddr(s.fields);
        getXFdata(s, view);
    } else if (car == kCarXRG) {
        prepareXRpages(view);
        setXRGaddr(s.fields);
        getXRdata(s, view);
    } else if (car == kCarXRT) {
        prepareXRpages(view);
        setXRTaddr(s.fields);
        getXRdata(s, view);
    } else if (car > kCarXRT) {
        view.FramesHIDE();
        view.setStatusText(kUnsupportedCar);
    }
    // Right after a load there is nothing to apply.
    view.setApplyEnabled(false);
    view.EngineGRAPH();
}

bool reloadUnlessRefused(EditorState& s, EditorView& view) {
    if (gameWindowThere(s.link) && !gameOpensForReading(s.link)) return false;
    dataLOAD(s, view);
    return true;
}

void getXFdata(EditorState& s, EditorView& view) { readFields(s, view, kXfgFieldCount); }

void getXRdata(EditorState& s, EditorView& view) { readFields(s, view, kFieldCount); }

void DataIN_format(EditorState& s, EditorView& view) {
    if (!showAll(s.fields.DataValue, view, s.format())) s.dialogs().message(kDataInFailure);
}

void Apply_btn_Click(EditorState& s, EditorView& view) {
    WriteCommand command(s, "Apply");
    ApplyChanges(s, view, CarTypeValues::Write);
}

bool ApplyChanges(EditorState& s, EditorView& view, CarTypeValues carTypes) {
    // Each box is read once, into its stored form; the writes take those values as they are.
    const std::optional<FieldValues> stored = takeBoxes(s, view);
    if (!stored) return false;
    if (carTypes == CarTypeValues::Write) TYPEwrite(s.link);
    if (setCARaddr(s.fields, s.car.CARindex)) writeFields(s, *stored, fieldCountOf(s.car.CARindex));
    // A game that went away or was restarted meanwhile took none of it: say so once, then show what a
    // game that can be read holds now. With no game, or one that refuses to be read, nothing is reloaded:
    // the user's texts stay as typed and Apply stays enabled for when the game can be reached.
    if (reportRefusedWrites(s.link) && !gameOpensForReading(s.link)) {
        view.setApplyEnabled(true);
        return true;
    }
    dataLOAD(s, view);
    return true;
}

bool DataOUT_format(EditorState& s, EditorView& view) { return takeBoxes(s, view).has_value(); }

void WriteXFdata(EditorState& s) { writeFields(s, s.fields.DataValue, kXfgFieldCount); }

void WriteXRdata(EditorState& s) { writeFields(s, s.fields.DataValue, kFieldCount); }

void TYPEwrite(GameLink& link) {
    for (const CarTypeWrite& w : kCarTypeWrites) WriteANY(link, w.address, Value(w.applyValue), w.type);
}

bool showValues(const FieldValues& raw, EditorView& view, NumberFormat fmt) { return showAll(raw, view, fmt); }

bool boxCounts(BoxRef box, std::int16_t carIndex) {
    for (const OutStep& step : kDataOutSteps)
        if (boxOf(step) == box && static_cast<int>(slotOf(step.field)) < fieldCountOf(carIndex)) return true;
    return false;
}

bool boxTakes(BoxRef box, std::string_view text, const FieldValues& loaded, NumberFormat fmt) {
    if (box.kind == BoxKind::List) {
        for (std::string_view item : kLists.at(static_cast<std::size_t>(box.index)).items)
            if (item == text) return true;
        return false;
    }
    // The box alone, taken as an Apply takes it: every step that reads it must give a number that fits.
    EditorTexts alone;
    if (box.kind == BoxKind::Text) alone.setFieldText(box.index, text);
    else alone.setTyreText(box.index, text);
    for (const OutStep& step : kDataOutSteps) {
        if (boxOf(step) != box || keepsNotANumber(alone, step, loaded, fmt)) continue;
        try {
            if (!storedForm(taken(alone, step, fmt, loaded[slotOf(step.field)]).number, step.field, fmt))
                return false;
        } catch (const ConversionError&) {
            return false;
        }
    }
    return true;
}

RoundTripFailure checkRoundTrip(const FieldValues& raw, std::int16_t carIndex, NumberFormat fmt) {
    return roundTrip(raw, carIndex, fmt).failure;
}

RoundTrip roundTrip(const FieldValues& raw, std::int16_t carIndex, NumberFormat fmt) {
    EditorTexts texts;
    if (!showAll(raw, texts, fmt)) return {RoundTripFailure::NotShown, {}};
    return takeTexts(texts, raw, carIndex, fmt);
}

RoundTrip takeTexts(EditorView& texts, const FieldValues& previous, std::int16_t carIndex, NumberFormat fmt) {
    TakenValues taken = takeValues(texts, previous, fieldCountOf(carIndex), fmt);
    if (taken.failed) return {RoundTripFailure::NotStored, {}};
    return {RoundTripFailure::None, std::move(taken.values)};
}

}  // namespace morvaine
