// The setup kept per car is loaded once, into a game process at the factory's values, when that process is
// first seen, and never again: not after a second running copy's player stopped keeping it, and not later
// into a game that a copy started as administrator first saw with handed-over texts in its boxes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/handover.h"
#include "e2e_fixture.h"
#include "platform/text_conversion.h"
#include "platform/win32_elevation.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::kChassisPage;
using testing::kEnginePage;
using testing::kWeight;
using win::Role;

class E2EKeptSetup : public testing::EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        // race.mrv: the XR GT with the weight 1100, saved by the program; the game back at the factory's
        // values. The settings keep it for the XR GT.
        startGame("XRG");
        tick();
        pressPage(kChassisPage);
        type(window.Data_txt(kWeight), "1100");
        pressApply();
        race = folder.path() / "race.mrv";
        dialogs.fileAnswers.push_back(race);
        press(window.control(Role::SavePreset));
        press(window.control(Role::DefaultCar));
        factoryWeight = gameFloat(kCarXRG, kWeight);
        ASSERT_NE(factoryWeight, 1100.0f);
        std::ofstream(folder.path() / "settings.txt", std::ios::binary)
            << "Morvaine settings\r\nkeep XRG " << reinterpret_cast<const char*>(race.u8string().c_str()) << "\r\n";
        dialogs.messages.clear();
    }

    std::string settingsText() const {
        std::ifstream in(folder.path() / "settings.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string noticeOf(const win::MainWindow& w) {
        return w.notice().shown() ? toUtf8(w.notice().text()) : "<none>";
    }

    DiskFilesUnderLock settingsFiles;
    std::filesystem::path race;
    float factoryWeight = 0;
};

// Two copies run with the same settings. In the second one the player clicks "Stop keeping": the file no
// longer keeps a setup for the XR GT. A new game then starts with the factory XR GT: the first copy must
// not load the setup the player has stopped keeping.
TEST_F(E2EKeptSetup, ASetupStoppedInAnotherRunningCopyIsNotLoadedIntoTheNextGame) {
    window.setHotkeys(&settingsFiles, folder.path());
    tick();  // this game gets the kept setup, as it should
    ASSERT_EQ(gameFloat(kCarXRG, kWeight), 1100.0f);

    {
        testing::OtherCopy otherCopy{port, dialogs, files, folder.path()};
        win::MainWindow& other = otherCopy.window;
        other.setHotkeys(&settingsFiles, folder.path());
        ASSERT_TRUE(other.create(GetModuleHandleW(nullptr), false, false));
        other.poll();
        pump();
        press(other.FRAME_cmd(testing::kPresetsPage));
        ASSERT_EQ(text(other.control(Role::KeepSetup)), "Stop keeping");
        press(other.control(Role::KeepSetup));
        ASSERT_EQ(text(other.control(Role::KeptLabel)), "No setup kept for the XR GT");
    }
    ASSERT_EQ(settingsText(), "Morvaine settings\r\n");

    game.reset();
    startGame("XRG");
    ASSERT_EQ(gameFloat(kCarXRG, kWeight), factoryWeight);
    tick();
    tick();
    EXPECT_EQ(gameFloat(kCarXRG, kWeight), factoryWeight)
        << "a setup no longer kept was loaded into the new game; notice: " << noticeOf(window);
}

// The copy started as administrator first sees a new game at the factory's values with the texts the old
// copy handed over in its boxes (Apply on): the kept setup is not loaded over them, as it should. That game
// has been seen then; what the player does next must not bring the kept setup in later: a page button
// (which reloads the car and drops the texts) must not lead to a write, and the player's own Apply must not
// be followed by a notice about the kept setup.
TEST_F(E2EKeptSetup, AGameFirstSeenUnderHandedOverTextsGetsNoKeptSetupLater) {
    struct Row {
        const char* action;
        bool apply;           // Apply, or a page button
        float weightAfter;    // what the game holds once the player's action is done
    };
    for (const Row& row : {Row{"a page button", false, 0.0f}, Row{"Apply", true, 1234.0f}}) {
        SCOPED_TRACE(row.action);
        // A new game process; the old copy (without settings) has typed a weight for it.
        game.reset();
        startGame("XRG");
        tick();
        ASSERT_EQ(gameFloat(kCarXRG, kWeight), factoryWeight);
        pressPage(kChassisPage);
        type(window.Data_txt(kWeight), "1234");
        const std::optional<Handover> handover =
            collectHandover(state, window.pages(), window.pages(), {game->pid(), port.processStart(game->pid())});
        ASSERT_TRUE(handover);
        Win32HandoverFiles handoverFiles;
        const std::optional<FilePath> file = handoverFiles.store(handoverText(*handover));
        ASSERT_TRUE(file);
        Win32HandedOverFile received(*file);
        const std::optional<Handover> read = readHandedOver(received);
        ASSERT_TRUE(read);

        testing::OtherCopy newWindowCopy{port, dialogs, files, folder.path()};
        win::MainWindow& newWindow = newWindowCopy.window;
        newWindow.setHotkeys(&settingsFiles, folder.path());
        newWindow.setHandover(*read, received);
        ASSERT_TRUE(newWindow.create(GetModuleHandleW(nullptr), false, false));
        newWindow.poll();
        pump();
        ASSERT_EQ(text(newWindow.Data_txt(kWeight)), "1234");
        ASSERT_TRUE(IsWindowEnabled(newWindow.control(Role::Apply)));
        ASSERT_EQ(gameFloat(kCarXRG, kWeight), factoryWeight) << "loaded over the handed-over texts";
        ASSERT_FALSE(std::filesystem::exists(*file));

        if (row.apply) press(newWindow.control(Role::Apply));
        else press(newWindow.FRAME_cmd(kEnginePage));
        if (HWND shown = newWindow.notice().hwnd()) ShowWindow(shown, SW_HIDE);
        newWindow.poll();
        pump();
        newWindow.poll();
        pump();

        const float expected = row.apply ? row.weightAfter : factoryWeight;
        EXPECT_EQ(gameFloat(kCarXRG, kWeight), expected)
            << "the kept setup was written after the player's " << row.action << "; notice: " << noticeOf(newWindow);
        EXPECT_EQ(noticeOf(newWindow), "<none>");
    }
}

}  // namespace
}  // namespace morvaine
