// The whole program against the stand-in game: the real main window (created hidden, without its
// timer, so that a test decides when a tick happens), the real process access, preset files on disk in
// a folder of the test's own, and dialogs that the test answers. Buttons are pressed, boxes typed into
// and list entries chosen through the controls themselves, so every change handler fires as for a user.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/win/layout.h"
#include "app/win/main_window.h"
#include "cardata/car_types.h"
#include "cardata/editor_state.h"
#include "cardata/fields.h"
#include "game/car_catalogue.h"
#include "history/history.h"
#include "platform/win32_dialogs.h"
#include "platform/win32_process.h"
#include "hooked_process_port.h"
#include "keyboard_input.h"
#include "presets/preset_file.h"
#include "standin_process.h"
#include "support/car_data.h"
#include "support/fake_game.h"

namespace morvaine::testing {

// A folder under the system's temporary folder that lives as long as the test.
class TemporaryFolder {
public:
    TemporaryFolder() {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("morvaine-e2e-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The test's answers to the dialogs; a test that asks for it sees each message in a real message box too
// (answered by a MessageBoxWatcher).
class EndToEndDialogs : public ScriptedDialogs {
public:
    bool showReal = false;
    Win32Dialogs real;
    // Called while a message is up, as a user's click or drop would arrive under its box.
    std::function<void()> whileOpen;

    void message(std::string_view text, std::string_view title) override {
        ScriptedDialogs::message(text, title);
        if (whileOpen) whileOpen();
        if (showReal) real.message(text, title);
    }
};

// Another running copy of the program on the same game, files and folder: a gate, an editor state and a
// main window of its own (to be created as a test's window is: hidden, without its timer).
struct OtherCopy {
    OtherCopy(ProcessPort& port, UserDialogs& dialogs, PresetFiles& files, const std::filesystem::path& folder)
        : gate(dialogs), state(port, gate, NumberFormat{'.'}), window(state, files, folder, gate) {}
    CommandGate gate;
    EditorState state;
    win::MainWindow window;
};

class EndToEnd : public ::testing::Test {
protected:
    // The expectations are written with '.' as the decimal separator.
    HookedProcessPort port;  // the real one; a test may step in after a write
    EndToEndDialogs dialogs;
    CommandGate gate{dialogs};
    EditorState state{port, gate, NumberFormat{'.'}};
    DiskPresetFiles files;
    TemporaryFolder folder;
    win::MainWindow window{state, files, folder.path(), gate};
    std::optional<StandinProcess> game;

    void SetUp() override {
        ASSERT_TRUE(window.create(GetModuleHandleW(nullptr), false, false));
        dialogs.real.setOwner(window.hwnd());
    }

    // The stand-in game with `car` loaded ("none" for no car). The editor finds the game by its window
    // title across the whole system, so the window found must be this stand-in's, not another run's.
    void startGame(std::string_view car) {
        game.emplace("--car " + std::string(car));
        DWORD found = 0;
        GetWindowThreadProcessId(FindWindowA(nullptr, "Live For Speed"), &found);
        ASSERT_EQ(found, game->pid()) << "another game window answers to the title";
    }

    // One tick of the poll timer. Whatever process the poll found is the stand-in this test started.
    void tick() {
        window.poll();
        pump();
        if (game && game->running() && state.link.LFSpid != 0) {
            EXPECT_EQ(state.link.LFSpid, game->pid()) << "the editor found a game this test did not start";
        }
    }

    // Whatever the window posted to itself meanwhile (repaints, mostly).
    static void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // --- The user's hands.

    // Only an enabled button can be pressed.
    void press(HWND button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(IsWindowEnabled(button)) << "the button \"" << text(button) << "\" is disabled";
        SendMessageW(button, BM_CLICK, 0, 0);
        pump();
    }
    void pressPage(int k) { press(window.FRAME_cmd(k)); }
    void pressApply() { press(window.control(win::Role::Apply)); }

    void type(HWND box, std::string_view newText) {
        ASSERT_NE(box, nullptr);
        SetWindowTextA(box, std::string(newText).c_str());
        pump();
    }

    // The edit part of a drop-down list, which holds the typed text.
    static HWND editOf(HWND list) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        return list && GetComboBoxInfo(list, &info) ? info.hwndItem : nullptr;
    }
    // Keys typed into a drop-down list's text part, replacing what it shows.
    void typeKeys(HWND list, std::string_view keys) {
        HWND edit = editOf(list);
        ASSERT_NE(edit, nullptr);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (char c : keys) SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
        pump();
    }

    // The program's own message loop, a bounded number of rounds until `done` holds: every message passes
    // the window's shortcuts and dialog keys (and those of its owned windows) first.
    void pumpLoop(const std::function<bool()>& done, int rounds = 200) {
        for (int round = 0; round < rounds; ++round) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (window.preTranslate(msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (done()) return;
            Sleep(10);
        }
    }

    // Keys pressed (true) and let go (false), in order, as real keyboard input.
    static void keys(std::span<const std::pair<WORD, bool>> strokes) { sendKeys(strokes); }
    static void keys(std::initializer_list<std::pair<WORD, bool>> strokes) { sendKeys(strokes); }

    // Choosing an entry with the mouse or the arrow keys, in the order Windows tells it: the selection
    // moves, and the list tells its parent while its edit part still shows the previous entry; the new one
    // reaches the edit part only afterwards (Wine puts it there sooner, which would hide a reader of the
    // edit part).
    void choose(HWND list, int position) {
        notifyChoice(list, position);
        // Setting the text here notifies a change of the edit part, which Windows does not: whatever reads
        // the list must have read it right during the choice's own notification (notifyChoice alone shows it).
        SetWindowTextA(editOf(list), std::string(itemText(list, position)).c_str());
        pump();
    }
    // The moment Windows tells the choice: selection moved, the edit part still showing the previous entry.
    void notifyChoice(HWND list, int position) {
        ASSERT_NE(list, nullptr);
        const std::string previous = text(editOf(list));
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
        SetWindowTextA(editOf(list), previous.c_str());
        SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
        pump();
    }
    static std::string itemText(HWND list, int position) {
        std::string item(static_cast<std::size_t>(SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0)) + 1,
                         '\0');
        const auto n = SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(item.data()));
        item.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return item;
    }

    // --- What the user sees.

    static std::string text(HWND control) {
        if (!control) return "<no control>";
        std::string s(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
        s.resize(static_cast<std::size_t>(GetWindowTextA(control, s.data(), static_cast<int>(s.size()))));
        return s;
    }
    // Shown in its container (the window itself stays hidden in these tests).
    static bool shown(HWND control) {
        return control && (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
    }
    static int selection(HWND list) { return static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0)); }

    std::string status() const { return text(window.control(win::Role::StatusLabel)); }
    std::string carCode() const { return text(window.control(win::Role::CarCode)); }
    std::string carName() const { return text(window.control(win::Role::CarName)); }
    bool applyEnabled() const { return IsWindowEnabled(window.control(win::Role::Apply)) != FALSE; }
    bool gameLampOn() const { return window.gameLampColour() == win::kLampOnColour; }
    bool gameLampOff() const { return window.gameLampColour() == win::kLampOffColour; }
    bool carLampOn() const { return window.carLampColour() == win::kLampOnColour; }
    bool carLampOff() const { return window.carLampColour() == win::kLampOffColour; }

    // The pages 0..5 that are shown, in order.
    std::vector<int> shownPages() const {
        std::vector<int> pages;
        for (int k = 0; k < win::kPageCount; ++k)
            if (shown(window.DATA_frame(k))) pages.push_back(k);
        return pages;
    }

    // --- The game's memory.

    static std::uint32_t fieldAddress(std::int16_t car, int field) { return testing::fieldAddress(car, field); }
    float gameFloat(std::int16_t car, int field) const { return game->readFloat(fieldAddress(car, field)); }
    int gameByte(std::int16_t car, int field) const { return game->readByte(fieldAddress(car, field)); }

    // The nine car-type record fields hold what Apply writes, or the game's own values.
    void expectCarTypeValues(bool applied) const {
        for (const CarTypeValue& t : kCarTypeValues) {
            SCOPED_TRACE(::testing::Message() << "car-type field at 0x" << std::hex << t.address);
            const float expected = applied ? t.applied : t.factory;
            if (t.isByte)
                EXPECT_EQ(static_cast<float>(game->readByte(t.address)), expected);
            else
                EXPECT_EQ(game->readFloat(t.address), expected);
        }
    }

    // Every field of the car as the editor shows the factory car, control by control.
    void expectFactoryShown(std::int16_t car) const {
        for (const ShownField& f : factoryShown(car)) {
            SCOPED_TRACE(::testing::Message() << "field " << f.field);
            switch (f.kind) {
            case Shown::Text: EXPECT_EQ(text(window.Data_txt(f.index)), f.text); break;
            case Shown::Tyre: EXPECT_EQ(text(window.Data_WHL(f.index)), f.text); break;
            case Shown::List:
                EXPECT_EQ(text(window.Data_cmb(f.index)), f.text);
                EXPECT_EQ(selection(window.Data_cmb(f.index)), f.position);
                break;
            }
        }
    }

    // Every byte the editor may write, one line per field and per car-type record, e.g.
    // "XRG 2 @551BEC: 00 00 E1 44", so that a comparison shows which ones changed.
    std::string everythingWritable() const {
        std::string all;
        auto addLine = [&](const std::string& label, std::uint32_t address, std::size_t size) {
            char head[32];
            std::snprintf(head, sizeof head, " @%06X:", static_cast<unsigned>(address));
            all += label + head;
            for (std::uint8_t b : game->readBytes(address, size)) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", b);
                all += hex;
            }
            all += '\n';
        };
        for (std::int16_t car = kCarXFG; car <= kCarXRT; ++car) {
            for (const facts::FieldFact& f : carFields(car)) {
                addLine(std::string(facts::carCode(car)) + " " + std::to_string(f.field), f.address, f.size());
            }
        }
        for (int n = 0; n < facts::kCarTypeCount; ++n) {
            addLine("car type " + std::to_string(n),
                    facts::kCarTypeTable + static_cast<std::uint32_t>(n) * facts::kCarTypeRecordSize,
                    facts::kCarTypeRecordSize);
        }
        return all;
    }
};

// The same with a history in a temporary folder, every entry one second after the one before:
// 14:03:01, 14:03:02, ...
class EndToEndWithHistory : public EndToEnd {
protected:
    DiskFilesUnderLock historyFiles;
    TemporaryFolder historyFolder;
    int seconds = 0;
    History history{historyFiles, historyFolder.path(), dialogs, [this] {
                        char time[32];
                        std::snprintf(time, sizeof time, "2024-05-01 14:03:%02d", ++seconds);
                        return std::string(time);
                    }};

    void SetUp() override {
        EndToEnd::SetUp();
        state.history = &history;
        window.setHistory(&history);
    }
};

}  // namespace morvaine::testing
