// Preset files and factory values: saved from the game, written back into it, and the game restored.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "factory/factory_values.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using win::Role;

using testing::kDisplacement;
using testing::kWeight;
using testing::kEnginePosX;
using testing::kRimWidthR;

using testing::kPresetsPage;
using testing::kDefaultPage;

// The tests work the window's own controls, then compare three places that may rightly differ: the
// game's memory, the preset file on disk and the editor's boxes. A restore, for one, changes the
// memory and leaves the boxes as they were.
class E2EPresets : public testing::EndToEnd {
protected:
    std::filesystem::path presetPath(const char* name) const { return folder.path() / name; }

    // Has to be called before the button that opens the dialog is pressed, since the answer is
    // taken from this queue during the press.
    void answerFileDialog(const std::filesystem::path& path) { dialogs.fileAnswers.push_back(path); }

    // Binary mode keeps the "\r\n" line ends, which text mode on Windows would turn into "\n". A
    // file that cannot be opened gives an empty string.
    static std::string fileContent(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void expectCarTypeFactoryValues() const { expectCarTypeValues(false); }
};

TEST_F(E2EPresets, SavesAnAppliedCarRestoresTheFactoryCarAndLoadsThePresetBack) {
    startGame("XFG");
    tick();
    pressPage(1);
    type(window.Data_txt(kWeight), "12.5");
    pressApply();
    ASSERT_EQ(gameFloat(kCarXFG, kWeight), 12.5f);
    // A weight that is not the XR GT's factory one, so that a restore reaching beyond the loaded
    // XF GTi would show.
    game->writeFloat(fieldAddress(kCarXRG, kWeight), 20.0f);

    pressPage(kPresetsPage);
    type(window.control(Role::Comment), " light, one ");
    const auto preset = presetPath("light.mrv");
    answerFileDialog(preset);
    press(window.control(Role::SavePreset));

    // The requests pile up over the whole test: one after the save, two after the load. The size
    // is asserted because the next line indexes the list.
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].first, FileDialogMode::Save);
    // What the game held after the Apply: every field as the editor had shown it.
    EXPECT_EQ(fileContent(preset),
              "Morvaine, LFS S2 0.5Q\r\n"
              "XF GTi\r\n"
              "1\r\n"
              "\r\n"
              "0\r\n4\r\n1298.392\r\n12\r\n1\r\n0.86\r\n1\r\n0.6\r\n1\r\n1\r\n2\r\n12.5\r\n2\r\n7\r\n"
              "1.0685\r\n0.1071\r\n6\r\n0.185\r\n0.5\r\n0.1905\r\n0.17\r\n"
              " light, one \r\n");
    EXPECT_EQ(gameFloat(kCarXFG, kWeight), 12.5f);
    // The file is built beside its final name and then takes it; nothing else is left behind.
    const std::filesystem::directory_iterator entries(folder.path());
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1);

    pressPage(kDefaultPage);
    press(window.control(Role::DefaultCar));
    EXPECT_EQ(gameFloat(kCarXFG, kWeight), 10.96f);
    // The factory float and the preset's text differ slightly, which tells the two sources apart:
    // 1298.3925 here, but 1298.392 once the file has been loaded.
    EXPECT_EQ(gameFloat(kCarXFG, kDisplacement), 1298.3925f);
    EXPECT_EQ(gameFloat(kCarXFG, kEnginePosX), 1.0684519f);
    EXPECT_EQ(gameFloat(kCarXFG, kRimWidthR), 0.1778f);
    expectCarTypeFactoryValues();
    EXPECT_EQ(gameFloat(kCarXRG, kWeight), 20.0f) << "only the loaded car is restored";
    // The editor is not reloaded by a restore.
    EXPECT_EQ(text(window.Data_txt(kWeight)), "12.5");

    pressPage(kPresetsPage);
    // Emptied first, so that the text found after the load can only have come from the file.
    type(window.control(Role::Comment), "");
    answerFileDialog(preset);
    press(window.control(Role::LoadPreset));

    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[1].first, FileDialogMode::Open);
    EXPECT_EQ(gameFloat(kCarXFG, kWeight), 12.5f);
    EXPECT_EQ(gameFloat(kCarXFG, kDisplacement), 1298.392f);
    EXPECT_EQ(gameFloat(kCarXFG, kEnginePosX), 1.0685f);
    EXPECT_EQ(gameFloat(kCarXFG, kRimWidthR), 0.17f);
    expectCarTypeFactoryValues();  // a preset carries no car-type values
    EXPECT_EQ(text(window.Data_txt(kWeight)), "12.5");
    EXPECT_EQ(text(window.control(Role::Comment)), " light, one ");
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(E2EPresets, DefaultAllCarsRestoresTheThreeCarsAndTheCarTypeValues) {
    startGame("XRG");
    tick();
    pressPage(kDefaultPage);
    // Everything the restore touches, spoilt.
    for (std::int16_t car = kCarXFG; car <= kCarXRT; ++car) {
        for (const facts::FieldFact& f : testing::carFields(car)) {
            // The width matters: a float written to a byte field would also overwrite the three
            // bytes after it.
            if (f.isByte)
                game->writeByte(f.address, 99);
            else
                game->writeFloat(f.address, 9.5f);
        }
    }
    for (const testing::CarTypeValue& t : testing::kCarTypeValues) {
        if (t.isByte)
            game->writeByte(t.address, 99);
        else
            game->writeFloat(t.address, 9.5f);
    }

    // Only the XR GT is loaded, yet the other two cars must be restored as well.
    press(window.control(Role::DefaultAll));

    for (std::int16_t car = kCarXFG; car <= kCarXRT; ++car) {
        for (const facts::FieldFact& f : testing::carFields(car)) {
            // The leading colons reach GoogleTest; plain "testing" here means the project's own
            // namespace.
            SCOPED_TRACE(::testing::Message() << "car " << car << ", field " << f.field);
            if (f.isByte)
                EXPECT_EQ(game->readByte(f.address), f.storedByte());
            else
                EXPECT_EQ(game->readFloat(f.address), f.storedFloat());
        }
    }
    // A few of them, as the game ships them.
    EXPECT_EQ(gameFloat(kCarXFG, kDisplacement), 1298.3925f);
    EXPECT_EQ(gameFloat(kCarXRG, kDisplacement), 1800.0f);
    EXPECT_EQ(gameByte(kCarXRT, 3), 13);
    // Not the same float as 0.45f, which is the next one below, so the shorter literal would fail
    // this exact comparison.
    EXPECT_EQ(gameFloat(kCarXRT, 22), 0.45000002f);
    expectCarTypeFactoryValues();
    EXPECT_TRUE(dialogs.messages.empty());
}

// The second case has as many value lines as the loaded car takes, so only the car check stands
// between the file and the game.
TEST_F(E2EPresets, RefusesAPresetOfAnotherCarAndChangesNothing) {
    struct Case {
        std::string savedWith;
        std::string loadedWith;
        std::string message;
        std::string displacementShown;
    };
    // The message names the car the file was saved with, while the displacement is that of the car
    // loaded now: an XF GTi file under the XR GT asks for the XF GTi and leaves 1800 in the box.
    const Case cases[] = {
        {"XFG", "XRG", "Could not load this preset. Select the XF GTi, and try again.", "1800"},
        {"XRG", "XRT", "Could not load this preset. Select the XR GT, and try again.", "2000"},
    };
    startGame("none");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedWith + " preset with the " + c.loadedWith);
        dialogs.messages.clear();
        game->setCar(c.savedWith);
        tick();
        pressPage(kPresetsPage);
        // Both rows use this one name, so the second save replaces the first row's file; the XR GT
        // in the second message confirms it.
        const auto preset = presetPath("saved.mrv");
        answerFileDialog(preset);
        press(window.control(Role::SavePreset));
        ASSERT_TRUE(std::filesystem::exists(preset));

        game->setCar(c.loadedWith);
        tick();
        ASSERT_EQ(carCode(), c.loadedWith);
        type(window.control(Role::Comment), "keep me");
        // Taken after the car change and right before the load, so that any difference found later
        // is the load's doing.
        const auto before = everythingWritable();

        answerFileDialog(preset);
        press(window.control(Role::LoadPreset));

        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{c.message});
        // A failed EXPECT does not end the test, so an empty list has to be kept from being
        // indexed.
        if (!dialogs.messages.empty()) {
            EXPECT_EQ(dialogs.messages[0].title, "Wrong cartype");
        }
        EXPECT_EQ(everythingWritable(), before);
        EXPECT_EQ(text(window.Data_txt(kDisplacement)), c.displacementShown);
        EXPECT_EQ(text(window.control(Role::Comment)), "keep me");
        EXPECT_FALSE(applyEnabled());
    }
}

}  // namespace
}  // namespace morvaine
