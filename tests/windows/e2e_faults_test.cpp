// Faults and bad input against the stand-in game, with the real window and real message boxes: a game
// restarted behind the editor's back, a box an Apply cannot take, a preset that cannot be applied whole,
// a save beside the user's own files, and a list item typed rather than chosen.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "message_box_watcher.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::MessageBoxWatcher;
using win::Role;
using Box = MessageBoxWatcher::Box;

using testing::kCylindersList;
using testing::kCylinders;
using testing::kWeight;
using testing::kRearProfileBox;
using testing::kWheelsPage;
using testing::kPresetsPage;

class E2EFaults : public testing::EndToEnd {
protected:
    // Messages from here on appear in real message boxes, which the watcher answers.
    void showRealMessages() { dialogs.showReal = true; }

    static Box messageBox(const char* text) { return {"Morvaine", text, {"OK"}}; }

    int inView() const {
        const std::vector<int> pages = shownPages();
        return pages.empty() ? -1 : pages.back();
    }

    static void writeFile(const std::filesystem::path& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    static std::string fileContent(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::set<std::string> filesInFolder() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(E2EFaults, AGameRestartedWithTheSameCarReceivesNothingItWasNotReadFrom) {
    startGame("XRG");
    tick();
    ASSERT_EQ(carCode(), "XRG");
    pressPage(1);
    type(window.Data_txt(kWeight), "99");

    // Closed and started again between two ticks, with a weight of its own.
    startGame("XRG");
    game->writeFloat(fieldAddress(kCarXRG, kWeight), 21.5f);
    const std::string fresh = everythingWritable();
    MessageBoxWatcher boxes;
    showRealMessages();

    pressApply();

    EXPECT_EQ(boxes.boxes(), std::vector<Box>{messageBox("Error: LFSapi.WriteANY")});  // once, not per field
    EXPECT_EQ(everythingWritable(), fresh);
    EXPECT_EQ(text(window.Data_txt(kWeight)), "21.5");
    EXPECT_FALSE(applyEnabled());

    // Restarted once more: the next tick loads it as a new car, although its code is the same.
    startGame("XRG");
    game->writeFloat(fieldAddress(kCarXRG, kWeight), 23.5f);
    tick();
    EXPECT_EQ(text(window.Data_txt(kWeight)), "23.5");
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

// Nothing to reload from: the user hears once that nothing was written, and keeps what was typed.
TEST_F(E2EFaults, WithTheGameClosedApplyTellsOnceAndKeepsTheTypedTexts) {
    startGame("XRG");
    tick();
    pressPage(1);
    type(window.Data_txt(kWeight), "99");
    game->close();
    MessageBoxWatcher boxes;
    showRealMessages();

    pressApply();

    EXPECT_EQ(boxes.boxes(), std::vector<Box>{messageBox("Error: LFSapi.WriteANY")});
    EXPECT_EQ(text(window.Data_txt(kWeight)), "99");
    EXPECT_TRUE(applyEnabled());
}

// A number its field cannot store (beyond the float range, a byte above 255) is refused before anything
// is written, with the message a failed write gives, and its box gets the focus.
TEST_F(E2EFaults, ANumberItsFieldCannotStoreIsRefusedBeforeAnyWrite) {
    startGame("XRG");
    tick();
    ShowWindow(window.hwnd(), SW_SHOW);
    SetForegroundWindow(window.hwnd());
    using testing::kBoost;
    using testing::kMaxGears;
    struct Case { int field; const char* text; };
    for (const Case& c : {Case{kBoost, "1E+39"}, Case{kMaxGears, "256"}}) {
        SCOPED_TRACE(c.text);
        pressPage(c.field == kBoost ? 0 : 1);
        type(window.Data_txt(c.field), c.text);
        type(window.Data_txt(kWeight), "99");
        const std::string before = everythingWritable();
        MessageBoxWatcher boxes;
        showRealMessages();

        pressApply();

        EXPECT_EQ(boxes.boxes(), std::vector<Box>{messageBox("Error: LFSapi.WriteANY")});
        EXPECT_EQ(everythingWritable(), before);
        EXPECT_EQ(text(window.Data_txt(c.field)), c.text);
        EXPECT_TRUE(applyEnabled());
        EXPECT_EQ(GetFocus(), window.Data_txt(c.field));
        dialogs.showReal = false;
    }
}

// A NaN the game holds (here a signalling one, whose bits a float conversion would change) shows as such,
// stops no Apply of the other fields, and goes back bit for bit.
TEST_F(E2EFaults, ANaNInTheGameStopsNothingAndGoesBackAsItCame) {
    using testing::kRevtime;
    const std::vector<std::uint8_t> nan = {0x01, 0x00, 0x80, 0x7F};
    startGame("XRG");
    game->writeBytes(fieldAddress(kCarXRG, kRevtime), nan);
    tick();
    ASSERT_EQ(text(window.Data_txt(kRevtime)), "NaN");
    pressPage(1);
    type(window.Data_txt(kWeight), "99");
    MessageBoxWatcher boxes;
    showRealMessages();

    pressApply();

    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(gameFloat(kCarXRG, kWeight), 99.0f);
    EXPECT_EQ(game->readBytes(fieldAddress(kCarXRG, kRevtime), 4), nan);
    EXPECT_EQ(text(window.Data_txt(kRevtime)), "NaN");
    EXPECT_FALSE(applyEnabled());
}

TEST_F(E2EFaults, ABoxAnApplyCannotTakeStopsEveryWriteAndGetsTheFocus) {
    startGame("XFG");
    tick();
    ShowWindow(window.hwnd(), SW_SHOW);
    SetForegroundWindow(window.hwnd());
    pressPage(1);
    type(window.Data_txt(kWeight), "12");
    type(window.Data_WHL(kRearProfileBox), "5O");  // a letter O for a zero, on a page not in view
    const std::string before = everythingWritable();
    MessageBoxWatcher boxes;
    showRealMessages();

    pressApply();

    EXPECT_EQ(boxes.boxes(), std::vector<Box>{messageBox("Error: DataOUT.Format")});
    EXPECT_EQ(everythingWritable(), before);
    EXPECT_EQ(text(window.Data_txt(kWeight)), "12");
    EXPECT_EQ(text(window.Data_WHL(kRearProfileBox)), "5O");
    EXPECT_TRUE(applyEnabled());
    EXPECT_EQ(inView(), kWheelsPage);
    EXPECT_EQ(window.pageButtonColour(kWheelsPage), win::kSelectedPageColour);
    EXPECT_EQ(GetFocus(), window.Data_WHL(kRearProfileBox));
    DWORD from = 1, to = 0;
    SendMessageW(window.Data_WHL(kRearProfileBox), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 2u);
}

TEST_F(E2EFaults, APresetThatCannotBeAppliedWholeWritesNothingAndShowsTheGameAgain) {
    startGame("XFG");
    tick();
    pressPage(kPresetsPage);
    const auto preset = folder.path() / "empty.mrv";
    std::string content = "Morvaine, LFS S2 0.5Q\r\nXF GTi\r\n1\r\n\r\n";
    for (int i = 0; i < 21; ++i) content += "\r\n";  // every value line empty
    writeFile(preset, content);
    type(window.Data_txt(kWeight), "12");  // not applied: the failed load shows the game again
    const std::string before = everythingWritable();
    dialogs.fileAnswers.push_back(preset);
    MessageBoxWatcher boxes;
    showRealMessages();

    press(window.control(Role::LoadPreset));

    EXPECT_EQ(boxes.boxes(), std::vector<Box>{messageBox("Error: DataIN.Format")});
    EXPECT_EQ(everythingWritable(), before);
    EXPECT_EQ(text(window.Data_txt(kWeight)), "10.96");
    EXPECT_FALSE(applyEnabled());
}

TEST_F(E2EFaults, ASaveReplacesTheChosenPresetAndNoOtherFileOfTheUsers) {
    startGame("XFG");
    tick();
    pressPage(kPresetsPage);
    const std::vector<std::string> others = {"race.mrv.tmp", "race.mrv.~00000000.tmp", "race.tmp"};
    for (const std::string& name : others) writeFile(folder.path() / name, "the user's own " + name);
    writeFile(folder.path() / "race.mrv", "the old preset\r\n");
    dialogs.fileAnswers.push_back(folder.path() / "race.mrv");

    press(window.control(Role::SavePreset));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(fileContent(folder.path() / "race.mrv").rfind("Morvaine, LFS S2 0.5Q\r\nXF GTi\r\n1\r\n\r\n0\r\n4\r\n", 0), 0u);
    for (const std::string& name : others) EXPECT_EQ(fileContent(folder.path() / name), "the user's own " + name);
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert("race.mrv");
    EXPECT_EQ(filesInFolder(), expected);
}

TEST_F(E2EFaults, TypingAnItemsTextIntoAListIsChoosingIt) {
    startGame("XFG");
    tick();
    ASSERT_FALSE(applyEnabled());

    typeKeys(window.Data_cmb(kCylindersList), "x");
    EXPECT_FALSE(applyEnabled()) << "a text that is no item is no choice";
    typeKeys(window.Data_cmb(kCylindersList), "6");
    EXPECT_TRUE(applyEnabled());

    pressApply();

    EXPECT_EQ(gameByte(kCarXFG, kCylinders), 6);
    EXPECT_EQ(selection(window.Data_cmb(kCylindersList)), 5);
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace morvaine
