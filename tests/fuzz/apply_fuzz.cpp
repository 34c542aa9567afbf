// Arbitrary texts in the editor's boxes, applied to a game that holds an editable car's factory values.
//
// The input: byte 0 picks the car (XFG, XRG, XRT); byte 1 the decimal separator (bit 0: ',') and whether
// the game holds a NaN or an infinity in one of the car's float fields (bit 1), bytes 2..5 which field and
// which bit pattern (sign, exponent all ones, the 23 fraction bits; fraction 0 is an infinity). The rest are
// lines; a line's first byte picks one of the 25 boxes the Apply reads or loads (the 13 text boxes, the 6
// tyre boxes, the 6 lists) and the rest of the line is typed into it. A list takes a typed text, or with
// '#' and a byte a selected position (or none). Boxes no line names keep what the load showed.
//
// What an Apply must do with any of it:
// - no crash; at most one message; a message means nothing at all was written to the game, and an Apply
//   that wrote anything showed no message; the boxes it reads, as the load left them, are never refused
//   (whatever the boxes it does not read for the car hold);
// - without a message: the nine car-type values and each of the car's fields written once, each field with
//   its box's value: a text box the float nearest to its number (a byte box: rounded half to even), a tyre
//   box its number / 1000 (width), / 100 (profile) or * 12.7 / 1000 (rim), the rim width (width - 15) / 1000,
//   a list its position plus the list's offset (no selection: the game's byte unchanged), and a NaN or an
//   infinity that the box still shows as loaded, the game's own bytes;
// - no NaN or infinity is written into a float field unless the game held exactly those bytes there.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardata/transfer.h"
#include "reference.h"
#include "support/car_data.h"
#include "support/fake_game.h"
#include "support/recording_view.h"

namespace morvaine {
namespace {

using testing::FakeGame;
using testing::RecordingView;
using testing::ScriptedDialogs;
using namespace fuzzref;

struct Input {
    std::int16_t car = 1;
    char separator = '.';
    std::optional<int> nonFiniteField;
    std::uint32_t nonFiniteBits = 0;
    std::vector<std::string> lines;
};

Input decode(const std::uint8_t* data, std::size_t size) {
    auto at = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };
    Input in;
    in.car = static_cast<std::int16_t>(1 + at(0) % 3);
    in.separator = (at(1) & 1) ? ',' : '.';
    if (at(1) & 2) {
        std::vector<int> floats;
        for (int i = 0; i < fieldCount(in.car); ++i)
            if (!isByteField(i)) floats.push_back(i);
        in.nonFiniteField = floats[at(2) % floats.size()];
        in.nonFiniteBits = (static_cast<std::uint32_t>(at(3) & 0x80) << 24) | 0x7F800000u |
                         (static_cast<std::uint32_t>(at(3) & 0x7F) << 16) | (static_cast<std::uint32_t>(at(4)) << 8) |
                         at(5);
    }
    std::size_t start = 6;
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n') ++end;
        in.lines.emplace_back(reinterpret_cast<const char*>(data + start), end - start);
        start = end + 1;
    }
    return in;
}

[[noreturn]] void fail(const char* what, const Input& in, int field = -1) {
    std::fprintf(stderr, "apply oracle failed: %s (car %s, separator '%c', field %d", what, carCode(in.car),
                 in.separator, field);
    if (in.nonFiniteField) std::fprintf(stderr, ", game holds 0x%08X in field %d", in.nonFiniteBits, *in.nonFiniteField);
    std::fprintf(stderr, ")\n");
    std::abort();
}

// The 13 text boxes by field index (the Apply reads 11 of them; 20 and 24 are the rim widths' hidden boxes).
constexpr int kTextBoxes[13] = {2, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 20, 24};

void typeInto(RecordingView& view, const std::string& line) {
    if (line.empty()) return;
    const int box = static_cast<std::uint8_t>(line[0]) % 25;
    const std::string text = line.substr(1);
    if (box < 13) {
        view.fieldTexts[static_cast<std::size_t>(kTextBoxes[box])] = text;
    } else if (box < 19) {
        view.tyres[static_cast<std::size_t>(box - 13)] = text;
    } else {
        const auto list = static_cast<std::size_t>(box - 19);
        if (text.size() >= 2 && text[0] == '#') {
            // A chosen item, or none (-1); a list's position is always one of its items or -1.
            view.lists[list] = static_cast<std::uint8_t>(text[1]) % (kListFacts[list].items + 1) - 1;
            view.listTyped[list].clear();
        } else {
            view.lists[list] = -1;
            view.listTyped[list] = text;
        }
    }
}

struct BoxShown {
    std::string now;     // as the Apply finds it
    std::string loaded;  // as the load showed it
};

// What a clean Apply must have written into a float field whose box shows `box`: the game's own bytes for
// a NaN or an infinity the box still shows as loaded, else the float nearest to what `scale` makes of the
// box's number. Nothing when the box holds no number the field can store (a clean Apply is then wrong).
std::optional<std::uint32_t> expectedFloat(const BoxShown& box, std::uint32_t held, char separator,
                                           double (*scale)(double)) {
    if (const std::optional<double> n = readNumber(box.now, separator)) {
        const std::optional<float> f = nearestFloat(scale(*n));
        if (!f) return std::nullopt;
        return bitsOf(*f);
    }
    if (box.now == box.loaded && !std::isfinite(floatOfBits(held))) return held;
    return std::nullopt;
}

double asIs(double x) { return x; }
double widthScale(double w) { return w / 1000.0; }
double profileScale(double p) { return p / 100.0; }
double rimScale(double d) { return d * 12.7 / 1000.0; }
double rimWidthScale(double w) { return (w - 15.0) / 1000.0; }

void applyOnce(const Input& in) {
    const NumberFormat fmt{in.separator};
    const std::int16_t car = in.car;
    const int count = fieldCount(car);

    FakeGame game;
    testing::putFactoryCar(game, car);
    game.loadCar(carCode(car));
    if (in.nonFiniteField) game.putFloat(testing::fieldAddress(car, *in.nonFiniteField), floatOfBits(in.nonFiniteBits));
    ScriptedDialogs dialogs;
    RecordingView view;
    EditorState s(game, dialogs, fmt);
    TABLESinit(s);
    s.car.CARindex = car;
    s.car.CARcode = carCode(car);
    s.car.CARname = s.car.CARnames[static_cast<std::size_t>(car)];
    dataLOAD(s, view);
    if (!dialogs.messages.empty()) fail("the game's car does not load without a message", in);
    if (!game.writes.empty()) fail("a load wrote into the game", in);
    const RecordingView loaded = view;
    const auto before = game.memory;

    for (const std::string& line : in.lines) typeInto(view, line);
    const RecordingView typed = view;
    std::array<int, 6> positions{};
    for (int k = 0; k < 6; ++k) positions[static_cast<std::size_t>(k)] = view.listPosition(k);

    Apply_btn_Click(s, view);

    if (dialogs.messages.size() > 1) fail("more than one message for one Apply", in);
    if (!dialogs.messages.empty()) {
        if (!game.writes.empty()) fail("an Apply that showed a message wrote into the game", in);
        // What a load shows, a NaN or an infinity included, always goes back; boxes the Apply does not read
        // for this car (the rim widths' hidden boxes, the XFG's front tyres) stop nothing.
        bool asLoaded = typed.lists == loaded.lists && typed.listTyped == loaded.listTyped;
        for (int field : kTextBoxFields)
            asLoaded = asLoaded && typed.fieldTexts[static_cast<std::size_t>(field)] == loaded.fieldTexts[static_cast<std::size_t>(field)];
        for (std::size_t k = 0; k < 6; ++k)
            asLoaded = asLoaded && (kTyreBoxFields[k] >= count || typed.tyres[k] == loaded.tyres[k]);
        if (asLoaded) fail("an Apply of the boxes it reads, as loaded, was refused", in);
        return;
    }

    // Nothing may turn into a NaN or an infinity on the way: those bytes only go back where they were.
    for (const auto& w : game.writes) {
        if (w.bytes.size() != 4) continue;
        std::uint32_t bits = 0;
        for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(w.bytes[static_cast<std::size_t>(k)]) << (8 * k);
        if (std::isfinite(floatOfBits(bits))) continue;
        for (int k = 0; k < 4; ++k) {
            const auto it = before.find(w.address + static_cast<std::uint32_t>(k));
            if (it == before.end() || it->second != w.bytes[static_cast<std::size_t>(k)])
                fail("a NaN or an infinity written where the game held none", in);
        }
    }

    if (game.writes.size() != static_cast<std::size_t>(9 + count)) fail("a clean Apply did not write every field", in);
    std::map<std::uint32_t, std::vector<std::uint8_t>> written;
    for (const auto& w : game.writes)
        if (!written.emplace(w.address, w.bytes).second) fail("a clean Apply wrote one place twice", in);

    auto heldByte = [&](std::uint32_t address) {
        const auto it = before.find(address);
        return it == before.end() ? std::uint8_t{0} : it->second;
    };
    auto heldFloat = [&](std::uint32_t address) {
        std::uint32_t bits = 0;
        for (std::uint32_t k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(heldByte(address + k)) << (8 * k);
        return bits;
    };
    auto checkFloat = [&](int field, const std::optional<std::uint32_t>& expected) {
        const std::uint32_t address = testing::fieldAddress(car, field);
        const auto it = written.find(address);
        if (it == written.end() || it->second.size() != 4) fail("a float field not written in four bytes", in, field);
        if (!expected) fail("a clean Apply took a box whose number the field cannot hold", in, field);
        if (it->second != testing::floatBytes(floatOfBits(*expected)))
            fail("a float field does not hold its box's value", in, field);
    };
    auto checkByte = [&](int field, std::optional<std::uint8_t> expected) {
        const auto it = written.find(testing::fieldAddress(car, field));
        if (it == written.end() || it->second.size() != 1) fail("a byte field not written in one byte", in, field);
        if (!expected) fail("a clean Apply took a box whose number the byte cannot hold", in, field);
        if (it->second[0] != *expected) fail("a byte field does not hold its box's value", in, field);
    };

    for (int field : kTextBoxFields) {
        const BoxShown box{typed.fieldTexts[static_cast<std::size_t>(field)], loaded.fieldTexts[static_cast<std::size_t>(field)]};
        const std::uint32_t address = testing::fieldAddress(car, field);
        if (isByteField(field)) {
            const std::optional<double> n = readNumber(box.now, in.separator);
            checkByte(field, n ? nearestByte(*n) : std::nullopt);
        } else {
            checkFloat(field, expectedFloat(box, heldFloat(address), in.separator, asIs));
        }
    }
    for (int k = 0; k < 6; ++k) {
        const ListFact& list = kListFacts[k];
        const int position = positions[static_cast<std::size_t>(k)];
        const std::uint32_t address = testing::fieldAddress(car, list.field);
        checkByte(list.field, position >= 0 ? static_cast<std::uint8_t>(position + list.offset) : heldByte(address));
    }
    double (*const scales[3])(double) = {widthScale, profileScale, rimScale};
    for (int k = 0; k < 6; ++k) {
        const int field = kTyreBoxFields[k];
        if (field >= count) continue;
        const BoxShown box{typed.tyres[static_cast<std::size_t>(k)], loaded.tyres[static_cast<std::size_t>(k)]};
        checkFloat(field, expectedFloat(box, heldFloat(testing::fieldAddress(car, field)), in.separator, scales[k % 3]));
    }
    // The rim widths come from the tyre widths; a width box that still shows the game's NaN has no number.
    for (int k : {0, 3}) {
        const int field = k == 0 ? 24 : 20;
        if (field >= count) continue;
        if (const std::optional<double> w = readNumber(typed.tyres[static_cast<std::size_t>(k)], in.separator)) {
            const std::optional<float> f = nearestFloat(rimWidthScale(*w));
            checkFloat(field, f ? std::optional<std::uint32_t>(bitsOf(*f)) : std::nullopt);
        }
    }
}

}  // namespace
}  // namespace morvaine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // the boxes hold short texts; longer inputs only slow the search
    morvaine::applyOnce(morvaine::decode(data, size));
    return 0;
}
