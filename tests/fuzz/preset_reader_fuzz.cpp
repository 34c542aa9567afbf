// Arbitrary bytes as the content of a preset file, loaded for each editable car under both decimal
// separators, the apply that ends a load included.
//
// Beyond "no crash", every load must leave things a user can trust:
// - at most one message, and after any message nothing at all was written to the game;
// - after a load without a message, each of the car's fields was written exactly once, in field order,
//   in its stored form, and nothing else was written (no car-type record, no address outside the car);
// - and each field holds its own value line's value, worked out here from the line's text (reference.h):
//   the line is a number with '.' or ',' as the separator, read by strtod. A field shown in a text box
//   gets the float nearest to that double ((float) of strtod, not strtof: a line is a 64-bit number, as
//   every text is, before a float field takes it), MaxGears the number rounded half to even. A list shows
//   the number less the list's offset, rounded half to even, and writes that position plus the offset
//   (no position, -1: the number itself as a byte). General Power, PowerCurve and the engine positions are
//   shown as their 7 significant digits rounded half to even to 4 decimals (in decimal), with 15 digits,
//   and that text is what goes back. A tyre width is shown as
//   the number * 1000, a profile * 100 (15 digits), and goes back / 1000 or / 100; a rim diameter is
//   shown as number / 12.7 * 1000 rounded to 2 decimals and goes back * 12.7 / 1000; the rim widths are
//   (shown width - 15) / 1000, whatever their own lines say. A rounding to decimals that falls so near a
//   tie that the double's scaling may tip it either way accepts both neighbours. A line spelled "NaN",
//   "Inf" or "-Inf" (as a preset saved from such a game value has it) writes a NaN or that infinity into a
//   float field. Any other line that is no number, or a number its field cannot hold, must not load;
// - whatever happened, the editor ends showing what the game holds: the same texts, list positions and
//   tyre boxes as a fresh load of the car from the game, and Apply disabled; no half of a preset is left
//   in the editor or in the game.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cardata/transfer.h"
#include "presets/preset_file.h"
#include "reference.h"
#include "support/car_data.h"
#include "support/fake_game.h"
#include "support/recording_view.h"

namespace morvaine {
namespace {

using testing::FakeGame;
using testing::RecordingView;
using testing::ScriptedDialogs;

// The file the dialog hands out holds the fuzzer's bytes; nothing is ever written to disk.
class InMemoryPresetFiles final : public PresetFiles {
public:
    explicit InMemoryPresetFiles(std::string content) : content_(std::move(content)) {}
    std::optional<std::string> readFile(const FilePath&) override { return content_; }
    bool writeFile(const FilePath&, const std::string&) override { return false; }

private:
    std::string content_;
};

[[noreturn]] void fail(const char* what, std::int16_t car, char separator, int field = -1) {
    std::fprintf(stderr, "preset oracle failed: %s (car %d, separator '%c', field %d)\n", what, car, separator, field);
    std::abort();
}

// The game with the car's factory values, as the stand-in starts.
void putGameWithFactoryCar(FakeGame& game, std::int16_t car) {
    game.loadCar(fuzzref::carCode(car));
    testing::putFactoryCar(game, car);
}

void identify(EditorState& s, std::int16_t car) {
    TABLESinit(s);
    s.car.CARindex = car;
    s.car.CARcode = fuzzref::carCode(car);
    s.car.CARname = s.car.CARnames[static_cast<std::size_t>(car)];
}

// The boxes of the car's fields show alike. The XFG's hidden boxes of fields 21..24 (the front tyres) are
// the user's business of no car load; an Apply only ever takes them into slots the XFG never writes.
bool sameDisplays(const RecordingView& a, const RecordingView& b, std::int16_t car) {
    const int fields = fuzzref::fieldCount(car);
    for (int i = 0; i < fields; ++i)
        if (a.fieldTexts[static_cast<std::size_t>(i)] != b.fieldTexts[static_cast<std::size_t>(i)]) return false;
    if (a.lists != b.lists) return false;  // every list shows a field of every car
    for (std::size_t k = 0; k < a.tyres.size(); ++k) {
        if (fuzzref::kTyreBoxFields[k] < fields && a.tyres[k] != b.tyres[k]) return false;
    }
    return true;
}

// What a load of the car from the game shows when the game holds its factory values; computed once per
// car and separator, since a load that wrote nothing must leave exactly this on show.
const RecordingView& factoryDisplays(std::int16_t car, char separator) {
    static std::optional<RecordingView> cache[4][2];
    std::optional<RecordingView>& slot = cache[car][separator == ',' ? 1 : 0];
    if (!slot) {
        FakeGame game;
        putGameWithFactoryCar(game, car);
        ScriptedDialogs dialogs;
        EditorState s(game, dialogs, NumberFormat{separator});
        identify(s, car);
        slot.emplace();
        dataLOAD(s, *slot);
        if (!dialogs.messages.empty() || !game.writes.empty()) fail("the factory car does not load cleanly", car, separator);
    }
    return *slot;
}

// The file's lines as a reader takes them: ended by LF, one CR before it dropped.
std::vector<std::string> linesOf(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// A value line's number, written with either separator.
std::optional<double> lineNumber(const std::string& line) {
    if (std::optional<double> n = fuzzref::readNumber(line, '.')) return n;
    return fuzzref::readNumber(line, ',');
}

// What a field may hold after a clean load. Floats: the acceptable bit patterns (none: the line must not
// load). Unknown: the line decides nothing here (a rim width beside a width that is no number).
struct Expected {
    enum Kind { Byte, Floats, AnyNaN, Unknown } kind = Floats;
    std::optional<std::uint8_t> byte;
    std::vector<std::uint32_t> floats;
};

Expected byteOf(std::optional<std::uint8_t> b) { return {Expected::Byte, b, {}}; }

void addFloat(Expected& e, double v) {
    if (const std::optional<float> f = fuzzref::nearestFloat(v)) e.floats.push_back(fuzzref::bitsOf(*f));
}

// A 64-bit float shown with 15 digits as a box shows it (zero without a sign) and read back.
double shown15(double v) { return v == 0 ? 0.0 : fuzzref::through15Digits(v); }

// x as its 7 significant digits read (printf's %.6e), rounded half to even to 4 decimals in decimal: the
// digits as a whole number, the ones beyond the fourth decimal dropped, a tie going to the even last digit.
double sevenDigitsTo4Decimals(double x) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6e", std::fabs(x));
    long long digits = 0;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits = digits * 10 + (*p - '0');
    const int exponent = std::atoi(p + 1);
    const int dropped = 6 - exponent - 4;
    double v;
    if (dropped <= 0) {
        v = std::strtod(text, nullptr);
    } else {
        long long unit = 1;
        for (int i = 0; i < dropped && i < 18; ++i) unit *= 10;
        long long kept = dropped > 7 ? 0 : digits / unit;
        const long long rest = dropped > 7 ? digits : digits % unit;
        if (dropped <= 7 && (2 * rest > unit || (2 * rest == unit && kept % 2 != 0))) ++kept;
        std::snprintf(text, sizeof text, "%llde-4", kept);
        v = std::strtod(text, nullptr);
    }
    return x < 0 ? -v : v;
}

// x rounded half to even to `decimals` decimals, as the nearest doubles: both neighbours when x * 10^decimals
// lies so near a tie that its rounding to a double may land on either side, and x itself as well where
// that scaled value is beyond 2^52 (already whole there).
std::vector<double> roundedCandidates(double x, int decimals) {
    std::vector<double> out;
    if (!std::isfinite(x)) return out;
    const long double scale = decimals == 4 ? 1e4L : 1e2L;
    const long double scaled = static_cast<long double>(x) * scale;
    if (std::fabs(scaled) >= 0x1p52L) out.push_back(x);
    if (std::fabs(scaled) >= 0x1p62L) return out;
    const long double lower = std::floor(scaled);
    const long double fraction = scaled - lower;
    const double near = static_cast<double>(scaled);
    const long double tolerance = std::nextafter(std::fabs(near), INFINITY) - std::fabs(near);
    std::vector<long long> whole;
    if (std::fabs(fraction - 0.5L) <= tolerance) {
        whole = {static_cast<long long>(lower), static_cast<long long>(lower) + 1};
    } else {
        whole = {static_cast<long long>(fraction < 0.5L ? lower : lower + 1)};
    }
    for (long long n : whole) {
        char text[48];
        std::snprintf(text, sizeof text, "%llde-%d", n, decimals);
        out.push_back(std::strtod(text, nullptr));
    }
    return out;
}

Expected expectedFor(const std::vector<std::string>& values, int field) {
    Expected e;
    if (field == 20 || field == 24) {
        // The rim width is the tyre width less 15 mm, from the width's line; its own line is not read.
        const std::optional<double> width = lineNumber(values[static_cast<std::size_t>(field == 20 ? 17 : 21)]);
        if (!width) return {Expected::Unknown, std::nullopt, {}};
        addFloat(e, (shown15(*width * 1000.0) - 15.0) / 1000.0);
        return e;
    }
    const std::string& line = values[static_cast<std::size_t>(field)];
    const std::optional<double> x = lineNumber(line);
    if (!x && !fuzzref::isByteField(field)) {
        // A game's NaN or infinity as a preset saved from it spells it.
        if (line == "NaN") return {Expected::AnyNaN, std::nullopt, {}};
        if (line == "Inf" || line == "-Inf") {
            e.floats.push_back(fuzzref::bitsOf(line == "Inf" ? INFINITY : -INFINITY));
            return e;
        }
    }
    for (const fuzzref::ListFact& list : fuzzref::kListFacts) {
        if (list.field != field) continue;
        if (!x) return byteOf(std::nullopt);
        const double position = std::nearbyint(*x - list.offset);
        if (position < -1 || position >= list.items) return byteOf(std::nullopt);
        if (position == -1) return byteOf(fuzzref::nearestByte(*x));
        return byteOf(static_cast<std::uint8_t>(position + list.offset));
    }
    switch (field) {
        case 13:
            return byteOf(x ? fuzzref::nearestByte(*x) : std::nullopt);
        case 5: case 7: case 14: case 15:
            if (x && std::isfinite(*x)) addFloat(e, shown15(sevenDigitsTo4Decimals(*x)));
            return e;
        case 17: case 21:
            if (x) addFloat(e, shown15(*x * 1000.0) / 1000.0);
            return e;
        case 18: case 22:
            if (x) addFloat(e, shown15(*x * 100.0) / 100.0);
            return e;
        case 19: case 23:
            if (x)
                for (double v : roundedCandidates(*x / 12.7 * 1000.0, 2)) addFloat(e, shown15(v) * 12.7 / 1000.0);
            return e;
        default:
            if (x) addFloat(e, *x);
            return e;
    }
}

// After a clean load, each field holds what its value line says.
void checkValues(const std::string& content, std::int16_t car, char separator, const FakeGame& game) {
    const std::vector<std::string> lines = linesOf(content);
    const int count = fuzzref::fieldCount(car);
    if (lines.size() < static_cast<std::size_t>(4 + count)) fail("a file without all its value lines loaded", car, separator);
    const std::vector<std::string> values(lines.begin() + 4, lines.begin() + 4 + count);
    for (int i = 0; i < count; ++i) {
        const Expected e = expectedFor(values, i);
        const std::vector<std::uint8_t>& bytes = game.writes[static_cast<std::size_t>(i)].bytes;
        if (e.kind == Expected::Unknown) continue;
        if (e.kind == Expected::Byte) {
            if (!e.byte) fail("a line that is no byte of its field loaded", car, separator, i);
            if (bytes[0] != *e.byte) fail("a byte field does not hold its line's value", car, separator, i);
            continue;
        }
        std::uint32_t bits = 0;
        for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(k)]) << (8 * k);
        if (e.kind == Expected::AnyNaN) {
            if (!std::isnan(fuzzref::floatOfBits(bits))) fail("a NaN line wrote no NaN", car, separator, i);
            continue;
        }
        if (e.floats.empty()) fail("a line that is no float of its field loaded", car, separator, i);
        bool found = false;
        for (std::uint32_t candidate : e.floats) found = found || candidate == bits;
        if (!found) fail("a float field does not hold its line's value", car, separator, i);
    }
}

void loadOnce(const std::string& content, std::int16_t car, char separator) {
    const NumberFormat fmt{separator};
    FakeGame game;
    putGameWithFactoryCar(game, car);
    ScriptedDialogs dialogs;
    RecordingView view;
    EditorState s(game, dialogs, fmt);
    identify(s, car);
    dataLOAD(s, view);  // the Presets page has just been opened

    InMemoryPresetFiles files(content);
    dialogs.fileAnswers.push_back(FilePath("fuzz.mrv"));
    PresetLOAD(s, view, files, "Presets");

    if (dialogs.messages.size() > 1) fail("more than one message for one load", car, separator);
    if (!dialogs.messages.empty() && !game.writes.empty()) fail("a load that reported a failure wrote", car, separator);
    if (dialogs.messages.empty()) {
        const int count = fuzzref::fieldCount(car);
        if (game.writes.size() != static_cast<std::size_t>(count)) fail("a clean load did not write every field once", car, separator);
        for (int i = 0; i < count; ++i) {
            const auto& w = game.writes[static_cast<std::size_t>(i)];
            const std::size_t size = fuzzref::isByteField(i) ? 1 : 4;
            if (w.address != testing::fieldAddress(car, i) || w.bytes.size() != size)
                fail("a clean load wrote outside the car's fields or in the wrong form", car, separator, i);
        }
        checkValues(content, car, separator, game);
    }
    if (view.applyEnabled) fail("Apply left enabled after a load", car, separator);

    // What the game holds now, as a fresh load from it shows it.
    if (game.writes.empty()) {
        if (!sameDisplays(view, factoryDisplays(car, separator), car))
            fail("the editor does not show what the game holds", car, separator);
        return;
    }
    ScriptedDialogs freshDialogs;
    RecordingView fresh;
    EditorState again(game, freshDialogs, fmt);
    identify(again, car);
    dataLOAD(again, fresh);
    if (!freshDialogs.messages.empty()) fail("the game holds values the editor cannot show", car, separator);
    if (!sameDisplays(view, fresh, car)) fail("the editor does not show what the game holds", car, separator);
}

}  // namespace
}  // namespace morvaine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    for (std::int16_t car : {morvaine::kCarXFG, morvaine::kCarXRG, morvaine::kCarXRT})
        for (char separator : {'.', ','}) morvaine::loadOnce(content, car, separator);
    return 0;
}
