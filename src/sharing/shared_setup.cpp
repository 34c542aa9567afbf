#include "sharing/shared_setup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <utility>
#include <vector>

#include "cardata/editor_texts.h"
#include "cardata/field_display.h"
#include "cardata/field_names.h"
#include "cardata/fields.h"
#include "cardata/transfer.h"
#include "cardata/undo.h"
#include "factory/factory_marks.h"
#include "game/car_catalogue.h"
#include "presets/preset_file.h"

namespace morvaine {

SetupReading::SetupReading() = default;
SetupReading::~SetupReading() = default;
SetupReading::SetupReading(SetupReading&&) noexcept = default;
SetupReading& SetupReading::operator=(SetupReading&&) noexcept = default;

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kWrongCarTitle = "Wrong cartype";
constexpr std::size_t kCarCodeLength = 3;
// A line quoted in a message is cut here: a message box is no place for a paragraph.
constexpr std::size_t kQuotedLength = 60;
// Longer than any field's name and the blanks around it.
constexpr std::size_t kMaxNameLength = 64;

bool isRimWidth(int field) { return field == indexOf(FieldId::RimWidthR) || field == indexOf(FieldId::RimWidthF); }

// A blank as chats and web pages leave it: a space, a tab, a no-break space (0xA0 in the code page).
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && sameIgnoringCase(text.substr(text.size() - end.size()), end);
}

// Where `part` begins in `text`, its case and its kind of blanks aside.
std::size_t findIgnoringCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < part.size() && same; ++k)
            same = part[k] == ' ' ? isBlank(text[i + k]) : lower(text[i + k]) == lower(part[k]);
        if (same) return i;
    }
    return std::string_view::npos;
}

// A name as typed matches a field's whatever its case and however many blanks stand between its words.
std::string nameKey(std::string_view name) {
    std::string key;
    bool blank = false;
    for (char c : trimmed(name)) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !key.empty()) key += ' ';
        blank = false;
        key += lower(c);
    }
    return key;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    out.append(text.substr(0, kQuotedLength));
    if (text.size() > kQuotedLength) out.append("...");
    out.append("\"");
    return out;
}

// Lines ended by CR LF, LF or CR alone, as chats and editors leave them.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
    return lines;
}

SetupReading failed(std::string message, std::string_view title = kProgramTitle) {
    SetupReading reading;
    reading.failure = std::move(message);
    reading.failureTitle = std::string(title);
    return reading;
}

// The fields' names as a typed name is matched with them, for the XFG's one set of tyres and the others'
// two: worked out once, since a long text asks for them on every line.
const std::string& fieldKey(int field, std::int16_t car) {
    static const auto keys = [] {
        std::array<std::array<std::string, kFieldCount>, 2> all;
        for (int i = 0; i < kFieldCount; ++i) {
            all[0][static_cast<std::size_t>(i)] = nameKey(fieldDisplayName(i, kCarXFG));
            all[1][static_cast<std::size_t>(i)] = nameKey(fieldDisplayName(i, kCarXRG));
        }
        return all;
    }();
    return keys[car == kCarXFG ? 0 : 1][static_cast<std::size_t>(field)];
}

// Whether a line is "name: value" for a field of a car that can be edited.
bool isFieldLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon > kMaxNameLength) return false;
    const std::string key = nameKey(line.substr(0, colon));
    for (std::int16_t car : {kCarXFG, kCarXRG})
        for (int i = 0; i < fieldCountOf(car); ++i)
            if (fieldKey(i, car) == key) return true;
    return false;
}

bool isCommentLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    return colon != std::string_view::npos && nameKey(line.substr(0, colon)) == nameKey(kListingComment);
}

// A car's name as a message gives it: the catalogue's for a car it knows, else the text as it came, cut.
SetupReading wrongCar(const EditorState& s, std::int16_t car, std::string_view name) {
    std::string named = car > 0 && car <= kCatalogueSize ? std::string(kCatalogue[static_cast<std::size_t>(car)].name)
                                                          : std::string(name.substr(0, kQuotedLength));
    if (car <= 0 && name.size() > kQuotedLength) named += "...";
    return failed("This setup is for the " + named + "; the " + s.car.CARname + " is loaded now.", kWrongCarTitle);
}

// The car a listing's first line names after "Morvaine setup for the": the longest catalogued name its text
// begins with, whatever follows that (the version, a full stop, a chat's markup); 0 for a car Morvaine does
// not know, with the text up to the version as its name.
std::pair<std::int16_t, std::string_view> carNamed(std::string_view rest) {
    const std::string key = nameKey(rest);
    std::int16_t found = 0;
    std::size_t foundLength = 0;
    for (std::int16_t car = 1; car <= kCatalogueSize; ++car) {
        const std::string name = nameKey(kCatalogue[static_cast<std::size_t>(car)].name);
        if (key.size() < name.size() || key.compare(0, name.size(), name) != 0) continue;
        const bool ends = key.size() == name.size() || !std::isalnum(static_cast<unsigned char>(key[name.size()]));
        if (ends && name.size() > foundLength) {
            found = car;
            foundLength = name.size();
        }
    }
    std::string_view name = trimmed(rest);
    if (const std::size_t version = name.rfind(" ("); version != std::string_view::npos) name = trimmed(name.substr(0, version));
    return {found, name};
}

SetupReading lineNotRead(int number, std::string_view why) {
    return failed("Line " + std::to_string(number) + " could not be read: " + std::string(why));
}

// The unit a field's name gives in brackets ("mm" of "Rear tire width (mm)"), or nothing.
std::string_view unitOf(std::string_view name) {
    const std::size_t open = name.rfind('(');
    if (open == std::string_view::npos || name.back() != ')') return {};
    return name.substr(open + 1, name.size() - open - 2);
}

// A value as typed, in the form its box takes: a number with "," or "." as the user's separator, without
// the unit of its name after it.
std::string boxText(std::string_view typed, std::string_view fieldName, NumberFormat fmt) {
    std::string_view value = trimmed(typed);
    const std::string_view unit = unitOf(fieldName);
    if (!unit.empty() && unit != "F/R" && unit != "U/D" && value.size() > unit.size() && endsWithIgnoringCase(value, unit))
        value = trimmed(value.substr(0, value.size() - unit.size()));
    return presetLineInUserForm(std::string(value), fmt);
}

// What an Apply keeps for the loaded car besides the boxes, as a preset of the editor's values would hold
// it: the slots of the fields the car does not have, a rim width beside a tyre width that is no number.
FieldValues keptByTheEditor(const EditorState& s, NumberFormat fmt) {
    FieldValues kept = s.fields.DataValue;
    for (int i = 0; i < fieldCountOf(s.car.CARindex); ++i) {
        Value& slot = kept[static_cast<std::size_t>(i)];
        slot = Value(toText(slot, fmt));
    }
    return kept;
}

// The same with a NaN or an infinity wherever a box spells one, as a preset's line of it would.
FieldValues previousFor(const EditorState& s, const FieldValues& kept, EditorTexts& texts, NumberFormat fmt) {
    FieldValues previous = kept;
    const std::string spelled[] = {formatSingle(std::numeric_limits<float>::quiet_NaN(), fmt),
                                   formatSingle(std::numeric_limits<float>::infinity(), fmt),
                                   formatSingle(-std::numeric_limits<float>::infinity(), fmt)};
    for (int i = 0; i < fieldCountOf(s.car.CARindex); ++i) {
        const std::optional<BoxRef> box = boxOfField(i);
        if (!box || box->kind == BoxKind::List) continue;
        const std::string text = box->kind == BoxKind::Text ? texts.fieldText(box->index) : texts.tyreText(box->index);
        if (std::find(std::begin(spelled), std::end(spelled), text) != std::end(spelled))
            previous[static_cast<std::size_t>(i)] = Value(text);
    }
    return previous;
}

SetupReading readListing(const EditorState& s, const std::vector<std::string_view>& lines, std::size_t header) {
    const std::int16_t car = s.car.CARindex;
    const NumberFormat fmt = s.format();

    // "Morvaine setup for the XR GT (Morvaine 1.2.0)": the car's name, then the version in brackets.
    const auto [named, name] =
        carNamed(lines[header].substr(findIgnoringCase(lines[header], kListingHeader) + kListingHeader.size()));
    if (named != car) return wrongCar(s, named, name);

    EditorTexts texts;
    const FieldValues kept = keptByTheEditor(s, fmt);
    std::vector<int> givenOn(kFieldCount, 0);
    int commentOn = 0;
    std::optional<std::string> comment;
    for (std::size_t k = header + 1; k < lines.size(); ++k) {
        const int number = static_cast<int>(k + 1);
        const std::string_view line = trimmed(lines[k]);
        if (line.empty()) continue;
        // A value or a comment as long as a preset's line may be, so that a preset saved of it reads back.
        if (lines[k].size() > kPresetMaxLineLength + kMaxNameLength)
            return lineNotRead(number, "it is longer than a setup's line can be.");
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return lineNotRead(number, quoted(line) + " is no \"name: value\" line.");
        const std::string key = nameKey(line.substr(0, colon));
        const std::string_view typed = line.substr(colon + 1);

        if (key == nameKey(kListingComment)) {
            if (commentOn) return lineNotRead(number, "the comment is given on line " + std::to_string(commentOn) + " already.");
            commentOn = number;
            // As typed after the blank that follows the colon, blanks at its end included.
            std::string_view text = lines[k].substr(lines[k].find(':') + 1);
            if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
            if (text.size() > kPresetMaxLineLength) return lineNotRead(number, "the comment is longer than a preset can keep.");
            comment = std::string(text);
            continue;
        }
        int field = -1;
        for (int i = 0; i < fieldCountOf(car) && field < 0; ++i)
            if (!isRimWidth(i) && fieldKey(i, car) == key) field = i;
        if (field < 0)
            return lineNotRead(number, quoted(trimmed(line.substr(0, colon))) + " is no field of the " + s.car.CARname + ".");
        const std::string_view fieldName = fieldDisplayName(field, car);
        std::size_t slot = static_cast<std::size_t>(field);
        if (givenOn[slot])
            return lineNotRead(number, std::string(fieldName) + " is given on line " + std::to_string(givenOn[slot]) + " already.");
        givenOn[slot] = number;

        const BoxRef box = *boxOfField(field);
        const std::string_view value = trimmed(typed);
        const std::string notAValue = quoted(value) + " is no value for " + std::string(fieldName) + ".";
        if (box.kind == BoxKind::List) {
            const ListInfo& list = kLists[static_cast<std::size_t>(box.index)];
            const auto item = std::find_if(list.items.begin(), list.items.end(),
                                           [&](std::string_view it) { return nameKey(it) == nameKey(value); });
            if (item == list.items.end()) return lineNotRead(number, notAValue);
            texts.setListPosition(box.index, static_cast<int>(item - list.items.begin()));
            continue;
        }
        const std::string text = boxText(typed, fieldName, fmt);
        if (text.size() > kPresetMaxLineLength) return lineNotRead(number, quoted(text) + " is no value for " + std::string(fieldName) + ".");
        if (box.kind == BoxKind::Text) texts.setFieldText(box.index, text);
        else texts.setTyreText(box.index, text);
        if (!boxTakes(box, text, previousFor(s, kept, texts, fmt), fmt)) return lineNotRead(number, notAValue);
    }
    for (int i = 0; i < fieldCountOf(car); ++i) {
        if (!isRimWidth(i) && !givenOn[static_cast<std::size_t>(i)])
            return failed("This setup has no line for " + std::string(fieldDisplayName(i, car)) +
                          ": it may have been cut short.");
    }
    const RoundTrip taken = takeTexts(texts, previousFor(s, kept, texts, fmt), car, fmt);
    if (taken.failure != RoundTripFailure::None) return failed(std::string(roundTripMessage(taken.failure)));
    // Whatever the texts were, the values must come through a load as every value of a preset must.
    if (const RoundTripFailure failure = checkRoundTrip(taken.values, car, fmt); failure != RoundTripFailure::None)
        return failed(std::string(roundTripMessage(failure)));
    SetupReading reading;
    reading.values = taken.values;
    reading.comment = std::move(comment);
    return reading;
}

// `text` begins on line `firstLine` + 1 of what was pasted.
SetupReading readPresetForm(const EditorState& s, std::string_view text, std::string_view from, std::size_t firstLine) {
    PresetText read = readPresetText(s, text);
    if (!read.carIndex) return failed(std::string(from) + " holds no Morvaine setup.");
    if (*read.carIndex != s.car.CARindex) return wrongCar(s, *read.carIndex, read.carName);
    if (!read.values)
        return failed("This setup has no line for " + std::string(fieldDisplayName(read.valuesRead, s.car.CARindex)) +
                      ": it may have been cut short.");
    if (const std::optional<int> field = fieldNotLoaded(*read.values, s.car.CARindex, s.format())) {
        const std::string value = toText((*read.values)[static_cast<std::size_t>(*field)], s.format());
        return lineNotRead(static_cast<int>(firstLine) + 5 + *field, quoted(value) + " is no value for " +
                                           std::string(fieldDisplayName(*field, s.car.CARindex)) + ".");
    }
    if (const RoundTripFailure failure = checkRoundTrip(*read.values, s.car.CARindex, s.format());
        failure != RoundTripFailure::None)
        return failed(std::string(roundTripMessage(failure)));
    SetupReading reading;
    reading.values = std::move(read.values);
    reading.comment = std::move(read.comment);
    return reading;
}

}  // namespace

std::optional<FieldValues> gameValuesNow(EditorState& s) {
    const std::int16_t car = s.car.CARindex;
    const int count = fieldCountOf(car);
    if (count == 0) return std::nullopt;
    FieldTables map = s.fields;
    setDataTypes(map);
    setCARaddr(map, car);
    std::vector<GamePlace> places{{kCarCodeAddress, kCarCodeLength}};
    for (int i = 0; i < count; ++i)
        places.push_back(fieldPlace(map.DataAddr[static_cast<std::size_t>(i)], map.DataType[static_cast<std::size_t>(i)]));
    const auto read = readLinkedGame(s.link, places);
    const std::string_view code = kCatalogue[static_cast<std::size_t>(car)].code;
    if (!read || std::string_view(reinterpret_cast<const char*>((*read)[0].data()), (*read)[0].size()) != code)
        return std::nullopt;
    FieldValues values = s.fields.DataValue;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        values[slot] = storedValue((*read)[slot + 1], map.DataType[slot]);
    }
    return values;
}

SharedSetup shareSetup(const EditorState& s, const FieldValues& values, std::string_view comment,
                       std::string_view version) {
    const std::int16_t car = s.car.CARindex;
    const NumberFormat fmt = s.format();
    SharedSetup shared;
    shared.presetText = formatPresetValues(s.car.CARname, car, values, fmt, comment);
    // The listing shows what loading that preset text would show, so that both read back alike.
    const PresetText read = readPresetText(s, shared.presetText);
    const FieldValues& shown = read.values ? *read.values : values;
    std::string& out = shared.listing;
    out.append(kListingHeader).append(s.car.CARname).append(" (Morvaine ").append(version).append(")").append(kLineEnd);
    for (int i = 0; i < fieldCountOf(car); ++i) {
        if (isRimWidth(i)) continue;
        out.append(fieldDisplayName(i, car)).append(": ").append(fieldDisplayText(shown, i, fmt)).append(kLineEnd);
    }
    if (!comment.empty()) out.append(kListingComment).append(": ").append(comment).append(kLineEnd);
    return shared;
}

SetupReading readSharedSetup(const EditorState& s, std::string_view text, std::string_view from) {
    if (fieldCountOf(s.car.CARindex) == 0) return failed(std::string(kCompareNoCar));
    if (text.size() > kSharedSetupMaxSize) return failed(std::string(from) + " is too long to be a Morvaine setup.");
    if (text.find('\0') != std::string_view::npos) return failed(std::string(from) + " holds no Morvaine setup.");
    const std::vector<std::string_view> lines = linesOf(text);
    std::size_t first = 0;
    while (first < lines.size() && trimmed(lines[first]).empty()) ++first;
    // A preset's text is told by its lines 3 and 4 (a car index, an empty line); a listing by its first line,
    // wherever it stands: a chat or a forum may have put a line before it.
    std::string_view fromFirst = first < lines.size() ? text.substr(static_cast<std::size_t>(lines[first].data() - text.data())) : text;
    // Lines ended by a CR alone (as some editors and chats leave them) end the preset's lines as well.
    std::string unified;
    if (fromFirst.find('\r') != std::string_view::npos) {
        for (std::size_t i = 0; i < fromFirst.size(); ++i) {
            const bool loneCr = fromFirst[i] == '\r' && (i + 1 == fromFirst.size() || fromFirst[i + 1] != '\n');
            unified += loneCr ? '\n' : fromFirst[i];
        }
        fromFirst = unified;
    }
    if (readPresetText(s, fromFirst).carIndex) return readPresetForm(s, fromFirst, from, first);
    // A chat line may speak of the setup ("here is my Morvaine setup for the XR GT:"): the first line is the
    // last that holds those words before the field lines start.
    std::optional<std::size_t> header;
    for (std::size_t k = first; k < lines.size(); ++k) {
        if (isFieldLine(lines[k]) || isCommentLine(lines[k])) {
            if (header) break;
        } else if (findIgnoringCase(lines[k], kListingHeader) != std::string_view::npos) {
            header = k;
        }
    }
    if (header) return readListing(s, lines, *header);
    return failed(std::string(from) + " holds no Morvaine setup.");
}

Comparison compareWithShared(EditorState& s, std::string_view text, std::string_view from) {
    const SetupReading reading = readSharedSetup(s, text, from);
    if (!reading.values) {
        Comparison refused;
        refused.problem = reading.failure;
        refused.problemTitle = reading.failureTitle;
        return refused;
    }
    return compareWithValues(s, *reading.values);
}

bool loadSharedSetup(EditorState& s, EditorView& view, std::string_view text, std::string_view from,
                     std::string_view command, std::string_view historyName) {
    const SetupReading reading = readSharedSetup(s, text, from);
    if (!reading.values) {
        s.dialogs().message(reading.failure, reading.failureTitle);
        return false;
    }
    return loadValues(s, view, *reading.values, command, historyName, reading.comment);
}

std::optional<std::string> notShareable(const EditorState& s, const FieldValues& values, std::string_view comment) {
    const NumberFormat fmt = s.format();
    if (comment.size() > kPresetMaxLineLength)
        return "The setup was not copied: its comment is longer than a preset can keep (" +
               std::to_string(kPresetMaxLineLength) + " characters).";
    if (comment.find_first_of("\r\n") != std::string_view::npos)
        return std::string("The setup was not copied: its comment holds a line break; a setup's comment is one line.");
    // A setup nobody could load is no setup to share: a byte no list item stands for, say.
    for (int i = 0; i < fieldCountOf(s.car.CARindex); ++i) {
        const bool list = boxOfField(i) && boxOfField(i)->kind == BoxKind::List;
        const bool shown = fieldNotLoaded(values, s.car.CARindex, fmt) != i && (!list || !fieldDisplayText(values, i, fmt).empty());
        if (!shown)
            return "The setup was not copied: the game holds " + toText(values[static_cast<std::size_t>(i)], fmt) +
                   " for " + std::string(fieldDisplayName(i, s.car.CARindex)) + ", which the editor cannot show.";
    }
    return std::nullopt;
}

bool copySetup(EditorState& s, EditorView& view, bool editsWait, ClipboardPort& clipboard, std::string_view version) {
    if (fieldCountOf(s.car.CARindex) == 0) {
        s.dialogs().message("There is nothing to copy: no car that can be edited is loaded.");
        return false;
    }
    if (editsWait) {
        s.dialogs().message("The setup was not copied: edits wait for Apply. Apply them first, or press a page "
                            "button to take the game's values again.");
        return false;
    }
    const std::optional<FieldValues> game = gameValuesNow(s);
    if (!game) {
        s.dialogs().message("There is nothing to copy: the game is not running, or another car is loaded in it "
                            "than the editor shows.");
        return false;
    }
    const std::string comment = view.presetComment();
    if (const std::optional<std::string> refusal = notShareable(s, *game, comment)) {
        s.dialogs().message(*refusal);
        return false;
    }
    if (!clipboard.putSetup(shareSetup(s, *game, comment, version))) {
        s.dialogs().message("The setup could not be put on the clipboard: another program holds it. Try again.");
        return false;
    }
    return true;
}

std::optional<std::string> pastedText(EditorState& s, ClipboardPort& clipboard) {
    ClipboardPort::Taken taken = clipboard.takeText(kSharedSetupMaxSize);
    switch (taken.kind) {
    case ClipboardPort::Taken::Kind::Setup:
    case ClipboardPort::Taken::Kind::Text: return std::move(taken.text);
    case ClipboardPort::Taken::Kind::Empty:
        s.dialogs().message("The clipboard holds no text. Copy a setup first, then paste it here.");
        break;
    case ClipboardPort::Taken::Kind::TooLong:
        s.dialogs().message("The text on the clipboard is too long to be a Morvaine setup.");
        break;
    case ClipboardPort::Taken::Kind::Busy:
        s.dialogs().message("The clipboard could not be read: another program holds it. Try again.");
        break;
    }
    return std::nullopt;
}

std::optional<std::string> sharedSetupAsPreset(const EditorState& s, std::string_view text, std::string_view from,
                                               SetupReading& reading) {
    reading = readSharedSetup(s, text, from);
    if (!reading.values) return std::nullopt;
    return formatPresetValues(s.car.CARname, s.car.CARindex, *reading.values, s.format(), reading.comment.value_or(""));
}

}  // namespace morvaine
