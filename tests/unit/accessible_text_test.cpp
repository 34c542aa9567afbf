/*
 * Checks the exact wording built for the two lamps and for a field's tooltip and description. The
 * functions are called with plain values, so no game or view is needed. The field cases come from
 * one table in which each row holds the inputs and both expected texts, so tooltip and description
 * are checked against the same facts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/accessible_text.h"

namespace morvaine {
namespace {

TEST(AccessibleText, LampsAreNamedByWhatTheyShow) {
    EXPECT_EQ(gameLampName(true), "Game found");
    EXPECT_EQ(gameLampName(false), "Game not found");
    EXPECT_EQ(carLampName(true, "XR GT"), "Car found: XR GT");
    EXPECT_EQ(carLampName(true, "XR GT Turbo"), "Car found: XR GT Turbo");
    EXPECT_EQ(carLampName(true, ""), "Car found");
    // An off lamp names no car, whatever name is still about.
    EXPECT_EQ(carLampName(false, "XR GT"), "No car");
}

// `mark` may be empty or hold a FactoryMark that reports no difference; the rows expect neither to
// add any words.
struct MarkCase {
    const char* tip;
    std::optional<FactoryMark> mark;
    bool bad;
    const char* tooltip;
    const char* description;
};

// The tooltip puts each part on its own line, and the tip loses its trailing blank only when
// something follows. The description joins sentences instead: "(cc)" gains a full stop, while
// "0.10). " loses its blank and gets no second stop. The order is tip, factory value, bad text.
TEST(AccessibleText, AChangedFieldAndABadTextAreSaidInWordsInTheTipAndTheDescription) {
    const FactoryMark changed{true, "1298.392"};
    // Carries a value although nothing differs, so a function that showed the value without
    // testing the flag would fail.
    const FactoryMark same{false, "185"};
    const MarkCase cases[] = {
        // Nothing to say: the tip as the layout has it, trailing blank and all.
        {"Use small changes (ex: add/sub 0.10). ", std::nullopt, false, "Use small changes (ex: add/sub 0.10). ",
         "Use small changes (ex: add/sub 0.10)."},
        {"Width of tire in millimeters (mm).", same, false, "Width of tire in millimeters (mm).",
         "Width of tire in millimeters (mm)."},
        {"", std::nullopt, false, "", ""},
        {"", same, false, "", ""},
        // Differs from the factory car.
        {"Enter value in cubic centimeter (cc)", changed, false, "Enter value in cubic centimeter (cc)\r\nFactory: 1298.392",
         "Enter value in cubic centimeter (cc). Differs from factory value 1298.392."},
        {"Use small changes (ex: add/sub 0.10). ", changed, false, "Use small changes (ex: add/sub 0.10).\r\nFactory: 1298.392",
         "Use small changes (ex: add/sub 0.10). Differs from factory value 1298.392."},
        {"", changed, false, "Factory: 1298.392", "Differs from factory value 1298.392."},
        // A text Apply cannot take, with and without a difference.
        {"Rim diameter in inches.", same, true, "Rim diameter in inches.\r\nApply cannot take this text.",
         "Rim diameter in inches. Apply cannot take this text."},
        {"", std::nullopt, true, "Apply cannot take this text.", "Apply cannot take this text."},
        {"Rim diameter in inches.", changed, true, "Rim diameter in inches.\r\nFactory: 1298.392\r\nApply cannot take this text.",
         "Rim diameter in inches. Differs from factory value 1298.392. Apply cannot take this text."},
    };
    for (const MarkCase& c : cases) {
        // All rows share the two checks below, so the trace tells which row failed.
        SCOPED_TRACE(std::string("tip \"") + c.tip + "\", bad " + (c.bad ? "yes" : "no"));
        EXPECT_EQ(fieldTooltip(c.tip, c.mark, c.bad), c.tooltip);
        EXPECT_EQ(fieldDescription(c.tip, c.mark, c.bad), c.description);
    }
}

}  // namespace
}  // namespace morvaine
