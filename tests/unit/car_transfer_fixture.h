// A game with a car in memory, an editor state and a recording view: the ground the loading, applying and
// polling tests stand on.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cardata/editor_state.h"
#include "cardata/fields.h"
#include "cardata/transfer.h"
#include "support/car_data.h"
#include "support/fake_game.h"
#include "support/recording_view.h"

namespace morvaine::testing {

using Raw = std::array<Value, kFieldCount>;

inline Value b(int v) { return Value(static_cast<std::uint8_t>(v)); }

// Values of the kind the game holds for its three editable cars (bytes and 32-bit floats by field type).
inline Raw factoryLike(std::int16_t car) {
    Raw r{b(0),      b(4),      1298.3925f, b(12),   0.0f,       0.86f,      0.55f,  0.3f,   7000.0f,
          0.2f,      b(2),      942.0f,     b(2),    b(7),       1.0684519f, 0.1071428955f,  b(4),
          0.185f,    0.6f,      0.1778f,    0.17f,   Value(),    Value(),    Value(), Value()};
    if (car == kCarXFG) return r;
    r[2] = 1998.0f;
    r[12] = b(1);
    r[14] = 1.1714288f;
    r[15] = 0.4580000043f;
    const float tyres[] = {0.205f, 0.55f, 0.1905f, 0.19f, 0.195f, 0.55f, 0.1905f, 0.18f};  // rear, front
    for (int i = 0; i < 8; ++i) r[static_cast<std::size_t>(17 + i)] = tyres[i];
    if (car == kCarXRT) {
        r[3] = b(13);
        r[4] = 0.45f;
        r[10] = b(1);
    }
    return r;
}

// Each field of the car at its address in the game (the game's own map, not the program's).
inline void putCar(FakeGame& game, std::int16_t car, const Raw& raw) {
    for (const facts::FieldFact& f : carFields(car)) {
        const Value& v = raw[static_cast<std::size_t>(f.field)];
        if (const auto* byte = v.getIf<std::uint8_t>()) game.putBytes(f.address, {*byte});
        else if (const auto* single = v.getIf<float>()) game.putFloat(f.address, *single);
    }
}

inline const char* carCode(std::int16_t car) { return car == kCarXFG ? "XFG" : car == kCarXRG ? "XRG" : "XRT"; }

// The game with the car's factory values and the car loaded, and an editor with this decimal separator that
// has read it; what that wrote and showed is forgotten.
inline void loadFactoryCar(FakeGame& game, EditorState& state, RecordingView& view, std::int16_t car, char separator) {
    state.link.format = NumberFormat{separator};
    putFactoryCar(game, car);
    game.loadCar(carCode(car));
    TABLESinit(state);
    state.car.CARindex = car;
    state.car.CARname = state.car.CARnames[static_cast<std::size_t>(car)];
    dataLOAD(state, view);
    view.calls.clear();
    game.writes.clear();
}

class CarTransferTest : public ::testing::Test {
protected:
    CarTransferTest() { TABLESinit(state); }

    // The game holds the car's values and has it loaded; the editor has read it.
    void loadFromGame(std::int16_t car, const Raw& raw) {
        putCar(game, car, raw);
        game.loadCar(carCode(car));
        state.car.CARindex = car;
        dataLOAD(state, view);
    }
    void loadFromGame(std::int16_t car) { loadFromGame(car, factoryLike(car)); }

    // The controls a run touched, in order ("txt 5", "cmb 2", "whl 3"), without the graph redraws.
    std::vector<std::string> touched() const {
        std::vector<std::string> out;
        for (const auto& call : view.calls)
            if (call.rfind("txt ", 0) == 0 || call.rfind("cmb ", 0) == 0 || call.rfind("whl ", 0) == 0)
                out.push_back(call.substr(0, call.find('=')));
        return out;
    }

    FakeGame game;
    ScriptedDialogs dialogs;
    EditorState state{game, dialogs, NumberFormat{}};
    RecordingView view;
};

// The controls DataIN_format fills, in its order.
inline const std::vector<std::string> kDataInOrder = {
    "txt 2",  "txt 4", "txt 5", "txt 6", "txt 7", "txt 8",  "txt 9", "txt 11", "txt 13", "txt 14",
    "txt 15", "cmb 0", "cmb 1", "cmb 2", "cmb 3", "cmb 4",  "cmb 5", "whl 0",  "whl 1",  "whl 2",
    "txt 24", "whl 3", "whl 4", "whl 5", "txt 20", "txt 5", "txt 7", "txt 14", "txt 15"};

inline std::vector<std::string> firstSteps(std::size_t n) {
    return {kDataInOrder.begin(), kDataInOrder.begin() + static_cast<std::ptrdiff_t>(n)};
}

}  // namespace morvaine::testing
