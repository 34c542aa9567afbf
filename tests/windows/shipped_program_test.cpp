// The shipped program as a user starts it, beside the stand-in game: its own poll timer finds the car, its
// boxes show the car's values, a preset saved through the real Save dialog lands in the Presets folder
// beside it, its real message box says what went wrong, and it follows the user's decimal separator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cardata/fields.h"
#include "platform/win32_elevation.h"
#include "keyboard_input.h"
#include "shipped_program.h"
#include "standin/game_facts.h"
#include "standin_process.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using testing::ShippedProgram;
using testing::StandinProcess;
using win::Role;

// A bound on the first poll's 333 ms and the load after it, generous for a loaded machine.
constexpr DWORD kFindsTheCarWithinMs = 10000;
using testing::kChassisPage;
using testing::kPresetsPage;
using testing::kWeight;
// The common file dialogs' file name box: an editable list in the newer dialog, an edit box in the older.
constexpr int kFileNameList = 0x47C;
constexpr int kFileNameEdit = 0x480;

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(all, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void showPage(const ShippedProgram& program, int k) {
    program.click(program.control(Role::PageButton, k));
    ASSERT_TRUE(ShippedProgram::waitFor([&] { return IsWindowVisible(program.control(Role::Page, k)) != FALSE; }))
        << "page " << k << " did not open";
}

void waitForCar(const ShippedProgram& program, const char* code) {
    ASSERT_TRUE(ShippedProgram::waitFor([&] { return program.text(program.control(Role::CarCode)) == code; },
                                        kFindsTheCarWithinMs))
        << "the program shows \"" << program.text(program.control(Role::CarCode)) << "\", not " << code;
}

HWND waitForDialog(const ShippedProgram& program) {
    HWND dialog = nullptr;
    ShippedProgram::waitFor([&] { return (dialog = program.dialog()) != nullptr; });
    return dialog;
}

// Presses the one button a message box has, after reading it. The box's window can be found before its
// text and buttons are in it (Wine 10 shows this), so the reading waits for them.
ShippedProgram::MessageBoxContent answerMessageBox(const ShippedProgram& program) {
    HWND box = waitForDialog(program);
    if (!box) return {"<no message box>", {}, {}};
    ShippedProgram::MessageBoxContent content;
    ShippedProgram::waitFor([&] {
        content = ShippedProgram::read(box);
        return !content.text.empty() && !content.buttons.empty();
    });
    program.click(GetDlgItem(box, IDOK));
    ShippedProgram::waitFor([&] { return !IsWindow(box); });
    return content;
}

// Saves through the real Save dialog, typing only a file name; the lines of the file it wrote.
std::vector<std::string> savePreset(const ShippedProgram& program, const std::string& name) {
    showPage(program, kPresetsPage);
    if (::testing::Test::HasFatalFailure()) return {};
    program.setText(program.control(Role::Comment), "saved by the shipped program");
    program.click(program.control(Role::SavePreset));
    HWND dialog = waitForDialog(program);
    if (!dialog) {
        ADD_FAILURE() << "no Save dialog";
        return {};
    }
    EXPECT_EQ(ShippedProgram::read(dialog).title, "Save As");
    HWND nameBox = GetDlgItem(dialog, kFileNameList);
    if (!nameBox) nameBox = GetDlgItem(dialog, kFileNameEdit);
    if (!nameBox) {
        ADD_FAILURE() << "the Save dialog has no file name box";
        return {};
    }
    EXPECT_EQ(program.text(nameBox), "*.mrv");
    program.setText(nameBox, name);
    program.click(GetDlgItem(dialog, IDOK));

    const auto file = program.presetsFolder() / name;
    const bool saved = ShippedProgram::waitFor([&] {
        return !IsWindow(dialog) && std::filesystem::exists(file);
    });
    if (!saved) {
        ADD_FAILURE() << "nothing saved as " << file.string();
        return {};
    }
    EXPECT_TRUE(program.answers());  // once it answers, the save and its Apply have ended
    return linesOf(file);
}

TEST(ShippedProgram, FindsTheCarByItselfShowsItsValuesAndSavesAPresetBesideItself) {
    StandinProcess game("--car XRT");
    ShippedProgram program;
    ASSERT_NO_FATAL_FAILURE(waitForCar(program, "XRT"));
    EXPECT_EQ(program.text(program.control(Role::CarName)), "XR GT Turbo");
    // Wine gives every process an elevated token: the title does not claim administrator there.
    ASSERT_TRUE(runsUnderWine());
    wchar_t title[256] = {};
    GetWindowTextW(program.window(), title, 256);
    EXPECT_EQ(std::wstring(title).find(L"Administrator"), std::wstring::npos) << std::filesystem::path(title);

    // Its timer goes on polling: another car loaded in the game shows by itself.
    game.setCar("XRG");
    ASSERT_NO_FATAL_FAILURE(waitForCar(program, "XRG"));
    EXPECT_EQ(program.text(program.control(Role::CarName)), "XR GT");
    struct Shown {
        HWND control;
        const char* text;
    };
    const Shown shown[] = {
        {program.control(Role::Field, 2), "1800"},   {program.control(Role::Field, 5), "0.8543"},
        {program.control(Role::Field, 11), "14.1"},  {program.control(Role::Field, 14), "1.1714"},
        {program.control(Role::Tyre, 0), "185"},     {program.control(Role::Tyre, 3), "220"},
    };
    for (const Shown& s : shown) EXPECT_EQ(program.text(s.control), s.text);
    EXPECT_FALSE(program.enabled(program.control(Role::Apply)));

    const std::vector<std::string> lines = savePreset(program, "shipped.mrv");
    ASSERT_EQ(lines.size(), 4u + kFieldCount + 1u);
    EXPECT_EQ(lines[0], "Morvaine, LFS S2 0.5Q");
    EXPECT_EQ(lines[1], "XR GT");
    EXPECT_EQ(lines[2], "2");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4 + 2], "1800");
    EXPECT_EQ(lines[4 + kWeight], "14.1");
    EXPECT_EQ(lines.back(), "saved by the shipped program");

    // A box that is no number: the real message box, under the program's title, with one OK button.
    ASSERT_NO_FATAL_FAILURE(showPage(program, kChassisPage));
    HWND weight = program.control(Role::Field, kWeight);
    program.setText(weight, "14.1.1");
    ASSERT_TRUE(ShippedProgram::waitFor([&] { return program.enabled(program.control(Role::Apply)); }));
    program.click(program.control(Role::Apply));
    const ShippedProgram::MessageBoxContent box = answerMessageBox(program);
    EXPECT_EQ(box.title, "Morvaine");
    EXPECT_EQ(box.text, "Error: DataOUT.Format");
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(program.text(weight), "14.1.1");
    EXPECT_EQ(game.readFloat(facts::fieldAddress(facts::kXRG, kWeight)), 14.1f);

    EXPECT_TRUE(program.answers());
    EXPECT_EQ(program.close(), 0u);
}

TEST(ShippedProgram, FollowsTheUsersDecimalSeparator) {
    testing::UserDecimalSeparator comma(",");
    StandinProcess game("--car XRG");
    ShippedProgram program;
    ASSERT_NO_FATAL_FAILURE(waitForCar(program, "XRG"));
    EXPECT_EQ(program.text(program.control(Role::Field, 5)), "0,8543");
    EXPECT_EQ(program.text(program.control(Role::Field, kWeight)), "14,1");
    EXPECT_EQ(program.text(program.control(Role::Field, 14)), "1,1714");

    ASSERT_NO_FATAL_FAILURE(showPage(program, kChassisPage));
    HWND weight = program.control(Role::Field, kWeight);
    HWND apply = program.control(Role::Apply);
    const std::uint32_t weightAddress = facts::fieldAddress(facts::kXRG, kWeight);

    // With a comma for the separator, a point is no part of a number.
    program.setText(weight, "14.5");
    ASSERT_TRUE(ShippedProgram::waitFor([&] { return program.enabled(apply); }));
    program.click(apply);
    EXPECT_EQ(answerMessageBox(program).text, "Error: DataOUT.Format");
    EXPECT_EQ(game.readFloat(weightAddress), 14.1f);

    program.setText(weight, "14,5");
    program.click(apply);
    ASSERT_TRUE(ShippedProgram::waitFor([&] { return !program.enabled(apply); })) << "the Apply did not end";
    EXPECT_EQ(game.readFloat(weightAddress), 14.5f);
    EXPECT_EQ(program.text(weight), "14,5");

    const std::vector<std::string> lines = savePreset(program, "comma.mrv");
    ASSERT_EQ(lines.size(), 4u + kFieldCount + 1u);
    EXPECT_EQ(lines[4 + kWeight], "14,5");
    EXPECT_EQ(program.close(), 0u);
}

}  // namespace
// A player racing: a key bound to a preset slot, pressed while the game has the focus, loads the slot's
// preset into the game; the notice shows over the game, and the game keeps the focus.
TEST(ShippedProgram, AHotkeyLoadsTheSlotsPresetWhileTheGameKeepsTheFocus) {
    StandinProcess game("--car XRG");
    std::vector<std::string> preset;
    {
        ShippedProgram first;
        ASSERT_NO_FATAL_FAILURE(waitForCar(first, "XRG"));
        preset = savePreset(first, "race.mrv");
        ASSERT_EQ(preset.size(), 4u + kFieldCount + 1u);
        EXPECT_EQ(first.close(), 0u);
    }
    preset[4 + kWeight] = "15.5";
    // Ctrl+Shift+F9 (modifiers Ctrl 2 + Shift 4, virtual key 0x78) for slot 1, which holds race.mrv on the XR GT.
    ShippedProgram program([&](const std::filesystem::path& folder) {
        std::ofstream out(folder / "Presets" / "race.mrv", std::ios::binary);
        for (const std::string& line : preset) out << line << "\r\n";
        std::ofstream settings(folder / "settings.txt", std::ios::binary);
        settings << "Morvaine settings\r\nkey 1 6 120\r\nslot 1 XRG "
                 << reinterpret_cast<const char*>((folder / "Presets" / "race.mrv").u8string().c_str()) << "\r\n";
    });
    ASSERT_NO_FATAL_FAILURE(waitForCar(program, "XRG"));

    SetForegroundWindow(game.window());
    ASSERT_TRUE(ShippedProgram::waitFor([&] { return GetForegroundWindow() == game.window(); }));
    testing::sendKeys({{VK_CONTROL, true}, {VK_SHIFT, true}, {VK_F9, true}, {VK_F9, false}, {VK_SHIFT, false},
                       {VK_CONTROL, false}});

    const std::uint32_t weight = facts::fieldAddress(facts::kXRG, kWeight);
    EXPECT_TRUE(ShippedProgram::waitFor([&] { return game.readFloat(weight) == 15.5f; }))
        << game.readFloat(weight);
    HWND notice = nullptr;
    EXPECT_TRUE(ShippedProgram::waitFor([&] {
        notice = FindWindowW(L"MorvaineNotice", nullptr);
        return notice && IsWindowVisible(notice);
    }));
    wchar_t said[256] = {};
    if (notice) GetWindowTextW(notice, said, 256);
    EXPECT_EQ(std::wstring(said).rfind(L"XR GT: race.mrv loaded, ", 0), 0u) << std::filesystem::path(said);
    EXPECT_EQ(GetForegroundWindow(), game.window());
    EXPECT_EQ(program.dialog(), nullptr);  // no message box came up
    EXPECT_EQ(program.close(), 0u);
}

}  // namespace morvaine

namespace morvaine {
namespace {

RECT windowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The window opens where it was closed last; the rest of the settings file, a line it cannot read
// included, comes through the write of the new place as it stood.
TEST(ShippedProgram, OpensWhereItWasClosedLastWhileThatPlaceIsOnAScreen) {
    std::filesystem::path kept = std::filesystem::temp_directory_path() / "morvaine_kept_settings.txt";
    {
        ShippedProgram program([](const std::filesystem::path& folder) {
            std::ofstream out(folder / "settings.txt", std::ios::binary);
            out << "Morvaine settings\r\nwindow 300 200\r\ncolour blue\r\nsound on\r\n";
        });
        const RECT opened = windowRect(program.window());
        EXPECT_EQ(opened.left, 300);
        EXPECT_EQ(opened.top, 200);
        SetWindowPos(program.window(), nullptr, 340, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(program.close(), 0u);
        EXPECT_EQ(linesOf(program.folder() / "settings.txt"),
                  (std::vector<std::string>{"Morvaine settings", "window 340 260", "colour blue", "sound on"}));
        std::filesystem::copy_file(program.folder() / "settings.txt", kept,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    {
        ShippedProgram program([&](const std::filesystem::path& folder) {
            std::filesystem::copy_file(kept, folder / "settings.txt");
        });
        const RECT opened = windowRect(program.window());
        EXPECT_EQ(opened.left, 340);
        EXPECT_EQ(opened.top, 260);
        EXPECT_EQ(program.close(), 0u);
    }
    std::filesystem::remove(kept);
    {
        // A monitor that is gone: the window opens at the program's own place, 100 and 150 twips from the
        // corner (7 and 10 pixels at 96 DPI), on the screen.
        ShippedProgram program([](const std::filesystem::path& folder) {
            std::ofstream out(folder / "settings.txt", std::ios::binary);
            out << "Morvaine settings\r\nwindow -30000 -30000\r\n";
        });
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        const RECT opened = windowRect(program.window());
        EXPECT_EQ(opened.left, MulDiv(100, dpi, 1440));
        EXPECT_EQ(opened.top, MulDiv(150, dpi, 1440));
        EXPECT_NE(MonitorFromWindow(program.window(), MONITOR_DEFAULTTONULL), nullptr);
        EXPECT_EQ(program.close(), 0u);
    }
}

}  // namespace
}  // namespace morvaine
