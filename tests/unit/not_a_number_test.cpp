// A value the game holds that is no number (a NaN, an infinity): shown by its spelling, written back bit for
// bit while its box still shows it, never in the way of an Apply of the other fields; a typed spelling is
// no number; and a preset saved from such a car loads back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "car_transfer_fixture.h"
#include "presets/preset_file.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::CarTransferTest;
using testing::factoryLike;

float fromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

class NotANumberTest : public CarTransferTest {
protected:
    std::uint32_t address(int field) const { return testing::fieldAddress(state.car.CARindex, field); }
    std::uint32_t bitsAt(int field) const {
        const std::uint32_t a = address(field);
        return static_cast<std::uint32_t>(game.byteAt(a)) | static_cast<std::uint32_t>(game.byteAt(a + 1)) << 8 |
               static_cast<std::uint32_t>(game.byteAt(a + 2)) << 16 | static_cast<std::uint32_t>(game.byteAt(a + 3)) << 24;
    }
    std::string shownIn(BoxRef box) {
        return box.kind == BoxKind::Text ? view.fieldTexts[static_cast<std::size_t>(box.index)]
                                         : view.tyres[static_cast<std::size_t>(box.index)];
    }
};

TEST_F(NotANumberTest, GoesBackBitForBitWhileItsBoxShowsItAndAnApplyOfTheOtherFieldsWrites) {
    struct Case {
        const char* what;
        int field;
        std::uint32_t bits;
        BoxRef box;
        const char* shown;
    };
    const Case cases[] = {
        {"Revtime, a signalling NaN with a payload", 9, 0x7F800001u, {BoxKind::Text, 9}, "NaN"},
        {"General Power (4 decimals), a negative quiet NaN", 5, 0xFFC12345u, {BoxKind::Text, 5}, "NaN"},
        {"Boost, plus infinity", 4, 0x7F800000u, {BoxKind::Text, 4}, "Inf"},
        {"rear width (mm), minus infinity", 17, 0xFF800000u, {BoxKind::Tyre, 3}, "-Inf"},
        {"rear profile (per cent), a NaN", 18, 0x7FA00000u, {BoxKind::Tyre, 4}, "NaN"},
        {"front rim (inches), a NaN", 23, 0x7FC00001u, {BoxKind::Tyre, 2}, "NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto raw = factoryLike(kCarXRG);
        raw[static_cast<std::size_t>(c.field)] = fromBits(c.bits);
        loadFromGame(kCarXRG, raw);
        ASSERT_EQ(shownIn(c.box), c.shown);
        EXPECT_TRUE(boxTakes(c.box, c.shown, state.fields.DataValue, state.format()));
        game.writes.clear();
        dialogs.messages.clear();
        view.fieldTexts[testing::kWeight] = "1000";

        Apply_btn_Click(state, view);

        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(game.floatAt(address(11)), 1000.0f);
        EXPECT_EQ(bitsAt(c.field), c.bits);
        EXPECT_EQ(shownIn(c.box), c.shown);
        // A rim width follows its tyre's width box; while that shows the game's own non-number, the rim
        // width keeps what the game held too.
        if (c.field == 17) {
            EXPECT_EQ(game.floatAt(address(20)), 0.19f);
        }
    }
}

TEST_F(NotANumberTest, ATypedSpellingIsNoNumberAndANumberTypedOverItIsWritten) {
    auto raw = factoryLike(kCarXRG);
    raw[9] = fromBits(0x7FC00000u);
    loadFromGame(kCarXRG, raw);
    game.writes.clear();

    // Redline holds a number: "NaN" typed there is no number, in the live check and in the Apply.
    EXPECT_FALSE(boxTakes({BoxKind::Text, 8}, "NaN", state.fields.DataValue, state.format()));
    EXPECT_FALSE(boxTakes({BoxKind::Tyre, 3}, "Inf", state.fields.DataValue, state.format()));
    view.fieldTexts[testing::kRedline] = "NaN";
    Apply_btn_Click(state, view);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: DataOUT.Format"});
    EXPECT_TRUE(game.writes.empty());
    EXPECT_EQ(view.focused, (BoxRef{BoxKind::Text, 8}));

    dialogs.messages.clear();
    view.fieldTexts[testing::kRedline] = "1";
    view.fieldTexts[testing::kRevtime] = "1.5";
    Apply_btn_Click(state, view);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game.floatAt(address(9)), 1.5f);
}

// Preset files in memory, as the dialog hands out one name.
class MemoryPresets final : public PresetFiles {
public:
    std::optional<std::string> content;
    std::optional<std::string> readFile(const FilePath&) override { return content; }
    bool writeFile(const FilePath&, const std::string& text) override {
        content = text;
        return true;
    }
};

TEST_F(NotANumberTest, APresetSavedFromSuchACarLoadsBack) {
    auto raw = factoryLike(kCarXRT);
    raw[9] = fromBits(0x7FC00000u);
    raw[4] = fromBits(0x7F800000u);
    loadFromGame(kCarXRT, raw);
    MemoryPresets files;
    dialogs.fileAnswers = {inFolder({}, "nan.mrv")};
    PresetSAVE(state, view, files, inFolder({}, "Presets"));
    ASSERT_TRUE(files.content);
    EXPECT_NE(files.content->find("\r\nNaN\r\n"), std::string::npos);
    EXPECT_NE(files.content->find("\r\nInf\r\n"), std::string::npos);

    // The game moves on; the preset puts the non-numbers back.
    game.putFloat(address(9), 1.0f);
    game.putFloat(address(4), 0.5f);
    loadFromGame(kCarXRT, factoryLike(kCarXRT));
    dialogs.messages.clear();
    dialogs.fileAnswers = {inFolder({}, "nan.mrv")};
    PresetLOAD(state, view, files, inFolder({}, "Presets"));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(std::isnan(game.floatAt(address(9))));
    EXPECT_EQ(bitsAt(4), 0x7F800000u);
    EXPECT_EQ(view.fieldTexts[testing::kRevtime], "NaN");
    EXPECT_EQ(view.fieldTexts[testing::kBoost], "Inf");
}

}  // namespace
}  // namespace morvaine
