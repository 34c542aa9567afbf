// Arbitrary bytes as the content of a preset file, loaded for each editable car under both decimal
// separators, the apply that ends a load included.
//
// Beyond "no crash", every load must leave things a user can trust:
// - at most one message, and after any message nothing at all was written to the game;
// - after a load without a message, each of the car's fields was written exactly once, in field order,
//   in its stored form, and nothing else was written (no car-type record, no address outside the car);
// - whatever happened, the editor ends showing what the game holds: the same texts, list positions and
//   tyre boxes as a fresh load of the car from the game, and Apply disabled; no half of a preset is left
//   in the editor or in the game.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "cardata/transfer.h"
#include "presets/factory_values.h"
#include "presets/preset_file.h"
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

[[noreturn]] void fail(const char* what, std::int16_t car, char separator) {
    std::fprintf(stderr, "preset oracle failed: %s (car %d, separator '%c')\n", what, car, separator);
    std::abort();
}

std::uint32_t addressOf(std::int16_t car, int field) {
    const FieldInfo& f = kFields[static_cast<std::size_t>(field)];
    return static_cast<std::uint32_t>(car == kCarXFG ? f.xfg.value() : car == kCarXRG ? f.xrg : f.xrt);
}

// The game with the car's factory values, as the stand-in starts.
void putFactoryCar(FakeGame& game, std::int16_t car) {
    const char* code = car == kCarXFG ? "XFG" : car == kCarXRG ? "XRG" : "XRT";
    game.loadCar(code);
    for (int i = 0; i < fieldCountOf(car); ++i) {
        const double entry = car == kCarXFG ? kXfgFactory[i] : car == kCarXRG ? kXrgFactory[i] : kXrtFactory[i];
        if (kFields[static_cast<std::size_t>(i)].type == kTypeByte)
            game.memory[addressOf(car, i)] = static_cast<std::uint8_t>(entry);
        else
            game.putFloat(addressOf(car, i), static_cast<float>(entry));
    }
}

void identify(EditorState& s, std::int16_t car) {
    TABLESinit(s);
    s.car.CARindex = car;
    s.car.CARcode = car == kCarXFG ? "XFG" : car == kCarXRG ? "XRG" : "XRT";
    s.car.CARname = s.car.CARnames[static_cast<std::size_t>(car)];
}

// The boxes of the car's fields show alike. The XFG's hidden boxes of fields 21..24 (the front tyres) are
// the user's business of no car load; an Apply only ever takes them into slots the XFG never writes.
bool sameDisplays(const RecordingView& a, const RecordingView& b, std::int16_t car) {
    const int fields = fieldCountOf(car);
    for (int i = 0; i < fields; ++i)
        if (a.fieldTexts[static_cast<std::size_t>(i)] != b.fieldTexts[static_cast<std::size_t>(i)]) return false;
    for (std::size_t k = 0; k < kListCount; ++k)
        if (kLists[k].field < fields && a.lists[k] != b.lists[k]) return false;
    for (std::size_t k = 0; k < a.tyres.size(); ++k) {
        const int field = k < 3 ? 21 + static_cast<int>(k) : 14 + static_cast<int>(k);  // front, then rear
        if (field < fields && a.tyres[k] != b.tyres[k]) return false;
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
        putFactoryCar(game, car);
        ScriptedDialogs dialogs;
        EditorState s(game, dialogs, NumberFormat{separator});
        identify(s, car);
        slot.emplace();
        dataLOAD(s, *slot);
        if (!dialogs.messages.empty() || !game.writes.empty()) fail("the factory car does not load cleanly", car, separator);
    }
    return *slot;
}

void loadOnce(const std::string& content, std::int16_t car, char separator) {
    const NumberFormat fmt{separator};
    FakeGame game;
    putFactoryCar(game, car);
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
        const int count = fieldCountOf(car);
        if (game.writes.size() != static_cast<std::size_t>(count)) fail("a clean load did not write every field once", car, separator);
        for (int i = 0; i < count; ++i) {
            const auto& w = game.writes[static_cast<std::size_t>(i)];
            const std::size_t size = kFields[static_cast<std::size_t>(i)].type == kTypeByte ? 1 : 4;
            if (w.address != addressOf(car, i) || w.bytes.size() != size)
                fail("a clean load wrote outside the car's fields or in the wrong form", car, separator);
        }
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
