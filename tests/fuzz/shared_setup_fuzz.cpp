// A setup shared as text, both ways.
//
// Read: arbitrary bytes as pasted text (either form, any car, both separators). It must be refused whole
// -- no values, one message naming why, and a load of it writes nothing -- or give a setup whose every
// value a load takes through the editor, which a load then writes once per field of the car and nothing
// else.
//
// Written: the fuzzer's bytes as the values a game holds (any byte, any float bits: NaNs, infinities,
// numbers no box can show) with a comment. Unless Copy refuses them (and says why), its two forms, the
// preset's text and the listing, each pasted into such a game, both load, the same bytes into the same
// places, with the same comment.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cardata/transfer.h"
#include "reference.h"
#include "sharing/shared_setup.h"
#include "support/car_data.h"
#include "support/fake_game.h"
#include "support/recording_view.h"

namespace morvaine {
namespace {

using testing::FakeGame;
using testing::RecordingView;
using testing::ScriptedDialogs;

[[noreturn]] void fail(const char* what, std::int16_t car, char separator) {
    std::fprintf(stderr, "shared setup oracle failed: %s (car %d, separator '%c')\n", what, car, separator);
    std::abort();
}

// A game holding these bytes at the car's fields, the car loaded, and an editor that has read it.
struct Game {
    FakeGame game;
    ScriptedDialogs dialogs;
    RecordingView view;
    EditorState state{game, dialogs, NumberFormat{}};

    Game(std::int16_t car, char separator, const std::string& fieldBytes) {
        state.link.format = NumberFormat{separator};
        game.loadCar(fuzzref::carCode(car));
        testing::putFactoryCar(game, car);
        std::size_t at = 0;
        for (int i = 0; i < fuzzref::fieldCount(car); ++i) {
            const std::uint32_t address = testing::fieldAddress(car, i);
            const std::size_t size = fuzzref::isByteField(i) ? 1 : 4;
            for (std::size_t k = 0; k < size && at < fieldBytes.size(); ++k, ++at)
                game.putBytes(address + static_cast<std::uint32_t>(k), {static_cast<std::uint8_t>(fieldBytes[at])});
        }
        TABLESinit(state);
        state.car.CARindex = car;
        state.car.CARcode = fuzzref::carCode(car);
        state.car.CARname = state.car.CARnames[static_cast<std::size_t>(car)];
        dataLOAD(state, view);
        game.writes.clear();
        dialogs.messages.clear();
    }

    // Pasted and loaded; the writes it made.
    bool load(const std::string& text) {
        return loadSharedSetup(state, view, text, kFromClipboard, "Paste", "Paste");
    }
};

void checkRead(const std::string& text, std::int16_t car, char separator) {
    Game g(car, separator, {});
    const SetupReading reading = readSharedSetup(g.state, text, kFromClipboard);
    if (!g.dialogs.messages.empty() || !g.game.writes.empty()) fail("reading told or wrote something", car, separator);
    if (!reading.values) {
        if (reading.failure.empty()) fail("a refusal without a reason", car, separator);
        if (g.load(text) || g.dialogs.messages.size() != 1 || !g.game.writes.empty())
            fail("a refused text was loaded, or told other than once", car, separator);
        return;
    }
    if (checkRoundTrip(*reading.values, car, NumberFormat{separator}) != RoundTripFailure::None)
        fail("a setup was read whose values a load does not take", car, separator);
    if (!g.load(text) || !g.dialogs.messages.empty()) fail("a setup that was read did not load", car, separator);
    const int count = fuzzref::fieldCount(car);
    if (g.game.writes.size() != static_cast<std::size_t>(count)) fail("a load did not write each field once", car, separator);
    for (int i = 0; i < count; ++i) {
        const FakeGame::Write& w = g.game.writes[static_cast<std::size_t>(i)];
        if (w.address != testing::fieldAddress(car, i) || w.bytes.size() != (fuzzref::isByteField(i) ? 1u : 4u))
            fail("a load wrote outside the car's fields or in the wrong form", car, separator);
    }
}

void checkWritten(const std::string& fieldBytes, const std::string& comment, std::int16_t car, char separator) {
    Game source(car, separator, fieldBytes);
    const std::optional<FieldValues> values = gameValuesNow(source.state);
    if (!values) fail("the game's values could not be read", car, separator);
    // Copy says why it copies nothing (a value the editor cannot show); whatever it does copy must read back.
    const bool refused = notShareable(source.state, *values, comment).has_value();
    const SharedSetup shared = shareSetup(source.state, *values, comment, "1.2.0");

    Game asPreset(car, separator, fieldBytes);
    Game asListing(car, separator, fieldBytes);
    const bool presetLoaded = asPreset.load(shared.presetText);
    const bool listingLoaded = asListing.load(shared.listing);
    if (!refused && (!presetLoaded || !listingLoaded)) {
        std::fprintf(stderr, "%s\n---\n%s\n", shared.presetText.c_str(), shared.listing.c_str());
        fail("a setup Copy takes does not load back", car, separator);
    }
    if (!refused && asPreset.game.writes != asListing.game.writes) {
        std::fprintf(stderr, "%s\n---\n%s\n", shared.presetText.c_str(), shared.listing.c_str());
        fail("the listing loads other bytes than the preset's text", car, separator);
    }
    if (!refused && (asPreset.view.comment != asListing.view.comment || (!comment.empty() && asPreset.view.comment != comment)))
        fail("the forms carry other comments", car, separator);
}

}  // namespace
}  // namespace morvaine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvaine;
    if (size < 1) return 0;
    const std::int16_t car = static_cast<std::int16_t>(1 + data[0] % 3);
    const char separator = (data[0] & 0x80) ? ',' : '.';
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    checkRead(rest, car, separator);

    // The first 100 bytes as the game's fields, up to 40 more as a one-line comment.
    const std::string fieldBytes = rest.substr(0, 100);
    std::string comment = rest.size() > 100 ? rest.substr(100, 40) : std::string();
    for (char& c : comment)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    checkWritten(fieldBytes, comment, car, separator);
    return 0;
}
