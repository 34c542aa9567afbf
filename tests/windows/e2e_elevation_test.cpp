// A game that runs as administrator: the window says so, offers the restart, and the restart hands the
// user's texts to the new instance, which puts them back after its first load. The process port refuses
// opens as a game run as administrator does; the shell call is a fake that checks what would be started.
// Also: the shipped program imports no library that Windows would look for beside it.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_gate.h"
#include "app/handover.h"
#include "app/restart_elevated.h"
#include "app/status_poll.h"
#include "e2e_fixture.h"
#include "history/history.h"

#include <commctrl.h>
#include "platform/locale.h"
#include "platform/win32_elevation.h"

namespace morvaine {
namespace {

using win::Role;

// What the program asked the shell to start, and how the fake answers.
struct ShellCall {
    std::wstring verb;
    std::wstring file;
    std::wstring parameters;
    HWND owner = nullptr;
};
std::vector<ShellCall> shellCalls;
DWORD shellAnswer = ERROR_SUCCESS;

BOOL WINAPI fakeShellExecute(SHELLEXECUTEINFOW* info) {
    shellCalls.push_back({info->lpVerb ? info->lpVerb : L"", info->lpFile ? info->lpFile : L"",
                          info->lpParameters ? info->lpParameters : L"", info->hwnd});
    SetLastError(shellAnswer);
    return shellAnswer == ERROR_SUCCESS;
}

std::wstring ownProgram() {
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return std::wstring(path, length);
}

std::wstring title(HWND window) {
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

class E2EElevation : public testing::EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        shellCalls.clear();
        shellAnswer = ERROR_SUCCESS;
        relaunch.setOwner(window.hwnd());
        window.setElevation(false, &relaunch, &handoverFiles);
    }

    // The XR GT loaded, the Chassis page chosen, texts typed into a box of each kind.
    void typeAndRefuse() {
        startGame("XRG");
        tick();
        pressPage(1);
        type(window.Data_txt(11), "1234.5");
        type(window.Data_txt(2), "2100");
        typeKeys(window.Data_cmb(3), "not a car type");
        type(window.Data_WHL(3), "215");
        type(window.control(Role::Comment), "dry, 20 degrees");
        port.refusal = OpenRefusal::AccessDenied;
        tick();
    }

    // The hand-over path named in the parameters `--handover "<path>"`.
    static FilePath handoverPath(const std::wstring& parameters) {
        const std::wstring head = L"--handover \"";
        if (parameters.rfind(head, 0) != 0 || parameters.size() < head.size() + 1 || parameters.back() != L'"') return {};
        return parameters.substr(head.size(), parameters.size() - head.size() - 1);
    }

    // What an old instance hands over for the XR GT in the stand-in that runs: every box of its own, the
    // Wheels page.
    Handover handedOverSample() {
        Handover handover;
        handover.carCode = "XRG";
        handover.game = {game->pid(), port.processStart(game->pid())};
        handover.page = 2;
        for (std::size_t i = 0; i < kHandedFieldBoxes.size(); ++i) handover.fields[i] = std::to_string(100 + i);
        handover.lists = {"V", "8", "On", "not a car type", "FWD", "7"};
        handover.tyres = {"185", "60", "14", "225", "45", "17"};
        handover.comment = "handed over";
        return handover;
    }

    Win32Relaunch relaunch{fakeShellExecute};
    Win32HandoverFiles handoverFiles;
};

TEST_F(E2EElevation, AGameRunAsAdministratorIsSaidAndTheRestartOffered) {
    startGame("XRG");
    tick();
    ASSERT_EQ(carCode(), "XRG");
    EXPECT_FALSE(shown(window.control(Role::RestartElevated)));

    port.refusal = OpenRefusal::AccessDenied;
    for (int n = 0; n < 2; ++n) {
        tick();
        EXPECT_EQ(status(), "The game runs as administrator. Start Morvaine as administrator too.");
        EXPECT_TRUE(gameLampOn());
        EXPECT_TRUE(carLampOff());
        EXPECT_EQ(carCode(), "");
        EXPECT_EQ(shownPages(), std::vector<int>{});
        EXPECT_TRUE(shown(window.control(Role::StartPanel)));
        EXPECT_TRUE(shown(window.control(Role::RestartElevated)));
        EXPECT_EQ(text(window.control(Role::RestartElevated)), "Restart as administrator");
    }

    port.refusal = OpenRefusal::DeniedToAdministrator;
    tick();
    EXPECT_EQ(status(), "The game refuses to be read, even by Morvaine running as administrator.");
    EXPECT_FALSE(shown(window.control(Role::RestartElevated)));

    // Readable again: the car is there and the offer stays away.
    port.refusal.reset();
    tick();
    EXPECT_TRUE(carLampOn());
    EXPECT_FALSE(shown(window.control(Role::RestartElevated)));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(shellCalls.empty());
}

TEST_F(E2EElevation, ARefusedPromptLeavesEverythingAsItWas) {
    typeAndRefuse();
    const std::string before = status();
    shellAnswer = ERROR_CANCELLED;

    press(window.control(Role::RestartElevated));

    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].verb, L"runas");
    EXPECT_EQ(shellCalls[0].file, ownProgram());
    EXPECT_EQ(shellCalls[0].owner, window.hwnd());
    const FilePath handed = handoverPath(shellCalls[0].parameters);
    EXPECT_TRUE(handoverPathAccepted(handed, temporaryFolder())) << std::filesystem::path(shellCalls[0].parameters);
    EXPECT_FALSE(std::filesystem::exists(handed)) << "the hand-over file is left behind";

    ASSERT_NE(window.hwnd(), nullptr);
    EXPECT_EQ(status(), before);
    EXPECT_TRUE(shown(window.control(Role::RestartElevated)));
    EXPECT_EQ(text(window.Data_txt(11)), "1234.5");
    EXPECT_EQ(text(window.Data_txt(2)), "2100");
    EXPECT_EQ(text(window.Data_cmb(3)), "not a car type");
    EXPECT_EQ(text(window.Data_WHL(3)), "215");
    EXPECT_EQ(text(window.control(Role::Comment)), "dry, 20 degrees");
    EXPECT_EQ(window.pageButtonColour(1), win::kSelectedPageColour);
    EXPECT_TRUE(applyEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

// The window waits, disabled and polling nothing, until the new instance has taken the file; then it closes.
TEST_F(E2EElevation, TheRestartHandsTheTextsOverAndClosesOnceTheyAreTaken) {
    typeAndRefuse();

    press(window.control(Role::RestartElevated));
    pump();

    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].verb, L"runas");
    EXPECT_EQ(shellCalls[0].file, ownProgram());
    const FilePath path = handoverPath(shellCalls[0].parameters);
    ASSERT_TRUE(std::filesystem::exists(path)) << std::filesystem::path(shellCalls[0].parameters);
    ASSERT_NE(window.hwnd(), nullptr) << "the instance closes before the texts are taken";
    EXPECT_FALSE(IsWindowEnabled(window.hwnd())) << "the window takes input while it waits";
    Sleep(300);
    pumpLoop([] { return false; }, 3);
    ASSERT_NE(window.hwnd(), nullptr) << "the instance closes before the texts are taken";

    // The new instance reads the file at its start and leaves it: this one waits on.
    Win32HandedOverFile received(path);
    const std::optional<Handover> handover = readHandedOver(received);
    ASSERT_TRUE(handover);
    EXPECT_TRUE(std::filesystem::exists(path)) << "reading the file takes it";
    Sleep(300);
    pumpLoop([] { return false; }, 3);
    ASSERT_NE(window.hwnd(), nullptr) << "the instance closes before the texts stand in the new window";

    // Its first load put them back: it takes the file, and this instance closes.
    ASSERT_TRUE(received.take());
    EXPECT_FALSE(std::filesystem::exists(path)) << "the hand-over file is not deleted once taken";
    pumpLoop([this] { return window.hwnd() == nullptr; }, 100);
    EXPECT_EQ(window.hwnd(), nullptr) << "the instance stays open once the texts are taken";
    EXPECT_TRUE(dialogs.messages.empty());

    EXPECT_EQ(handover->carCode, "XRG");
    EXPECT_EQ(handover->game, (ProcessIdentity{game->pid(), port.processStart(game->pid())}));
    EXPECT_EQ(handover->page, 1);
    EXPECT_EQ(handover->fields[7], "1234.5");  // field 11
    EXPECT_EQ(handover->fields[0], "2100");
    EXPECT_EQ(handover->lists[3], "not a car type");
    EXPECT_EQ(handover->tyres[3], "215");
    EXPECT_EQ(handover->comment, "dry, 20 degrees");
}

// A new instance that does not take the texts (it runs for another account, whose temporary folder is
// another, or it refused the file): after the wait this one deletes the file, stays with its texts and says why.
TEST_F(E2EElevation, TextsThatAreNotTakenStayInThisWindow) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a file the new instance refuses" : "a file nobody reads");
        shellCalls.clear();
        dialogs.messages.clear();
        typeAndRefuse();
        window.setHandoverWait(400);
        press(window.control(Role::RestartElevated));
        ASSERT_EQ(shellCalls.size(), 1u);
        const FilePath path = handoverPath(shellCalls[0].parameters);
        if (damaged) {
            std::ofstream(std::filesystem::path(path), std::ios::app) << "list -1 0.9999\n";
            Win32HandedOverFile received(path);
            EXPECT_FALSE(readHandedOver(received));
            EXPECT_TRUE(std::filesystem::exists(path)) << "a refused file counts as taken";
        }
        pumpLoop([this] { return !window.handoverOnItsWay(); }, 200);
        Sleep(50);
        pump();

        ASSERT_NE(window.hwnd(), nullptr) << "the instance closes though the texts were not taken";
        EXPECT_TRUE(IsWindowEnabled(window.hwnd()));
        EXPECT_FALSE(std::filesystem::exists(path)) << "the file is left for a late instance to take";
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{std::string(kHandoverNotTaken)});
        EXPECT_EQ(text(window.Data_txt(11)), "1234.5");
        EXPECT_EQ(text(window.Data_cmb(3)), "not a car type");
        EXPECT_EQ(text(window.control(Role::Comment)), "dry, 20 degrees");
        port.refusal.reset();
        game.reset();
        tick();
    }
}

// Texts beyond what a hand-over can carry are refused before the system's prompt: nothing is started.
// While the texts wait to be taken, the new instance is to register the hotkeys: this one holds none, its
// owned windows are disabled with it, and nothing of theirs takes a key again -- not the key box losing the
// focus, not "Set key". Once the wait ends without the texts taken, the keys are this instance's again.
TEST_F(E2EElevation, NoKeyIsTakenAgainWhileAHandoverWaits) {
    std::ofstream(folder.path() / "settings.txt", std::ios::binary) << "Morvaine settings\r\nkey 1 6 118\r\n";
    DiskFilesUnderLock settingsFiles;
    window.setHotkeys(&settingsFiles, folder.path());
    constexpr UINT kCtrlShift = MOD_CONTROL | MOD_SHIFT;
    auto heldByAProgram = [](UINT key) {
        if (!RegisterHotKey(nullptr, 1, kCtrlShift, key)) return true;
        UnregisterHotKey(nullptr, 1);
        return false;
    };
    ASSERT_TRUE(heldByAProgram(VK_F7));
    typeAndRefuse();
    press(window.control(Role::ChooseHotkeys));
    const win::HotkeysWindow& hotkeys = window.hotkeysWindow();
    ASSERT_TRUE(hotkeys.isOpen());
    SetForegroundWindow(hotkeys.hwnd());
    SetFocus(hotkeys.entry());
    pump();
    ASSERT_TRUE(hotkeys.keyBoxFocused());
    EXPECT_FALSE(heldByAProgram(VK_F7));  // let go while the key box has the focus

    window.setHandoverWait(400);
    press(window.control(Role::RestartElevated));
    ASSERT_TRUE(window.handoverOnItsWay());
    EXPECT_FALSE(IsWindowEnabled(window.hwnd()));
    EXPECT_FALSE(IsWindowEnabled(hotkeys.hwnd()));
    SetFocus(hotkeys.list());
    SendMessageW(hotkeys.entry(), WM_KILLFOCUS, 0, 0);
    pump();
    EXPECT_FALSE(heldByAProgram(VK_F7));
    ListView_SetItemState(hotkeys.list(), 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageW(hotkeys.entry(), HKM_SETHOTKEY, ((HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8) | VK_F8, 0);
    SendMessageW(hotkeys.button(win::HotkeysWindow::SetKey), BM_CLICK, 0, 0);
    pump();
    EXPECT_FALSE(heldByAProgram(VK_F7));
    EXPECT_FALSE(heldByAProgram(VK_F8));

    pumpLoop([this] { return !window.handoverOnItsWay(); }, 200);
    ASSERT_FALSE(window.handoverOnItsWay());
    EXPECT_TRUE(IsWindowEnabled(hotkeys.hwnd()));
    EXPECT_TRUE(heldByAProgram(VK_F7));
    EXPECT_FALSE(heldByAProgram(VK_F8));
    std::ifstream in(folder.path() / "settings.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Morvaine settings\r\nkey 1 6 118\r\n");
}

// A hand-over file another program made read-only: a new instance takes it all the same (a take renames it),
// and when none does, this instance's withdrawal deletes it all the same, and its window comes back enabled
// with the texts once the wait is over.
TEST_F(E2EElevation, AHandoverFileMadeReadOnlyIsTakenOrWithdrawnAllTheSame) {
    typeAndRefuse();
    window.setHandoverWait(400);
    press(window.control(Role::RestartElevated));
    ASSERT_EQ(shellCalls.size(), 1u);
    const FilePath path = handoverPath(shellCalls[0].parameters);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    pumpLoop([this] { return !window.handoverOnItsWay(); }, 200);
    EXPECT_FALSE(window.handoverOnItsWay());
    EXPECT_TRUE(IsWindowEnabled(window.hwnd()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(text(window.Data_txt(11)), "1234.5");

    const std::optional<FilePath> stored = handoverFiles.store("Morvaine hand-over 1\n");
    ASSERT_TRUE(stored);
    ASSERT_TRUE(SetFileAttributesW(stored->c_str(), FILE_ATTRIBUTE_READONLY));
    Win32HandedOverFile received(*stored);
    ASSERT_TRUE(received.read());
    EXPECT_TRUE(received.take());
    EXPECT_TRUE(handoverFiles.taken(*stored));
    for (const FilePath& left : {*stored, *stored + L".taken"}) {
        SetFileAttributesW(left.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(left.c_str());
    }
}

// The file is deleted by something that is no copy of Morvaine (a cleaner of the temporary folder) before
// any new instance has read it: nobody took the texts, and this instance stays with them once its wait is
// over, instead of closing with them.
TEST_F(E2EElevation, AFileAnotherProgramDeletesIsNoTakeAndTheTextsStayHere) {
    typeAndRefuse();
    window.setHandoverWait(400);
    press(window.control(Role::RestartElevated));
    ASSERT_EQ(shellCalls.size(), 1u);
    const FilePath path = handoverPath(shellCalls[0].parameters);
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    pumpLoop([this] { return !window.handoverOnItsWay(); }, 200);
    pump();
    ASSERT_NE(window.hwnd(), nullptr) << "the instance closed: the typed texts stand in no window";
    EXPECT_TRUE(IsWindowEnabled(window.hwnd()));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{std::string(kHandoverNotTaken)});
    EXPECT_EQ(text(window.Data_txt(11)), "1234.5");
}

// The old instance loaded the XR GT, then the XF GTi, and nothing was typed: Apply is off. Its boxes that the
// XF GTi does not use (the front tyres, the front rim width) still hold the XR GT's texts, hidden. Handed
// over for the same game and car, they are no edits in the new instance: nothing waits for Apply there
// either (otherwise a slot's key would be refused and the kept setup wait, for texts nobody typed).
TEST_F(E2EElevation, HiddenTextsOfAnEarlierCarAreNoEditsInTheNewInstance) {
    struct Row {
        const char* what;
        std::vector<const char*> cars;  // loaded in this order; the last one is handed over
    };
    for (const Row& row : {Row{"the XF GTi alone", {"XFG"}}, Row{"the XR GT, then the XF GTi", {"XRG", "XFG"}}}) {
        SCOPED_TRACE(row.what);
        startGame(row.cars.front());
        tick();
        for (std::size_t n = 1; n < row.cars.size(); ++n) {
            game->setCar(row.cars[n]);
            tick();
        }
        ASSERT_EQ(carCode(), "XFG");
        ASSERT_FALSE(applyEnabled());
        const std::optional<Handover> handover =
            collectHandover(state, window.pages(), window.pages(), {game->pid(), port.processStart(game->pid())});
        ASSERT_TRUE(handover);
        const std::optional<FilePath> file = handoverFiles.store(handoverText(*handover));
        ASSERT_TRUE(file);
        Win32HandedOverFile received(*file);
        const std::optional<Handover> read = readHandedOver(received);
        ASSERT_TRUE(read);

        testing::OtherCopy newWindowCopy{port, dialogs, files, folder.path()};
        win::MainWindow& newWindow = newWindowCopy.window;
        newWindow.setHandover(*read, received);
        ASSERT_TRUE(newWindow.create(GetModuleHandleW(nullptr), false, false));
        newWindow.poll();
        pump();
        ASSERT_EQ(text(newWindow.control(Role::CarCode)), "XFG");
        EXPECT_FALSE(IsWindowEnabled(newWindow.control(Role::Apply)));
        handoverFiles.taken(*file);  // the receipt, as the old instance would read it
        game.reset();
        tick();
    }
}

TEST_F(E2EElevation, TextsTooLongToHandOverStartNothing) {
    typeAndRefuse();
    const std::string comment(9000, 'x');
    type(window.control(Role::Comment), comment);

    press(window.control(Role::RestartElevated));
    pump();

    EXPECT_TRUE(shellCalls.empty());
    ASSERT_NE(window.hwnd(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(window.hwnd()));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{std::string(kHandoverTooLong)});
    EXPECT_EQ(text(window.control(Role::Comment)), comment);
}

// The instance started as administrator: given the file, it puts the texts back after its first load,
// only for that car; its title says it runs as administrator. The file stays until the texts stand in the
// window: through the start and until the first load; it is taken then, and left for the old instance when
// the load is of another car.
TEST_F(E2EElevation, TheNewInstancePutsTheTextsBackForTheSameCarOnly) {
    for (const char* car : {"XRG", "XRT"}) {
        SCOPED_TRACE(car);
        startGame(car);
        const Handover handover = handedOverSample();
        const std::optional<FilePath> file = handoverFiles.store(handoverText(handover));
        ASSERT_TRUE(file);
        Win32HandedOverFile received(*file);
        const std::optional<Handover> read = readHandedOver(received);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, handover);
        EXPECT_TRUE(std::filesystem::exists(*file)) << "the file is taken at the start";

        testing::OtherCopy newWindowCopy{port, dialogs, files, folder.path()};
        win::MainWindow& newWindow = newWindowCopy.window;
        newWindow.setHandover(*read, received);
        ASSERT_TRUE(newWindow.create(GetModuleHandleW(nullptr), false, false));
        newWindow.setElevation(true, &relaunch, &handoverFiles);
        EXPECT_EQ(title(newWindow.hwnd()), L"Morvaine S2 (Administrator)");
        pump();
        EXPECT_TRUE(std::filesystem::exists(*file)) << "the file is taken before the first load";

        newWindow.poll();
        pump();

        const bool same = std::string_view(car) == "XRG";
        EXPECT_EQ(std::filesystem::exists(*file), !same);
        EXPECT_EQ(IsWindowEnabled(newWindow.control(Role::Apply)) != FALSE, same);
        for (std::size_t i = 0; i < kHandedFieldBoxes.size(); ++i) {
            if (same) {
                EXPECT_EQ(text(newWindow.Data_txt(kHandedFieldBoxes[i])), handover.fields[i]) << kHandedFieldBoxes[i];
            } else {
                EXPECT_NE(text(newWindow.Data_txt(kHandedFieldBoxes[i])), handover.fields[i]) << kHandedFieldBoxes[i];
            }
        }
        for (int k = 0; k < kListCount; ++k) {
            if (same) {
                EXPECT_EQ(text(newWindow.Data_cmb(k)), handover.lists[static_cast<std::size_t>(k)]) << k;
            }
        }
        EXPECT_EQ(SendMessageW(newWindow.Data_cmb(4), CB_GETCURSEL, 0, 0), same ? 1 : 0);
        for (int k = 0; k < kTyreBoxCount; ++k) {
            if (same) {
                EXPECT_EQ(text(newWindow.Data_WHL(k)), handover.tyres[static_cast<std::size_t>(k)]) << k;
            }
        }
        EXPECT_EQ(text(newWindow.control(Role::Comment)), same ? "handed over" : "");
        EXPECT_EQ(newWindow.pageButtonColour(2), same ? win::kSelectedPageColour : win::kPanelColour);
        // The load shows the Engine page; the hand-over brings the Wheels page into view alone.
        EXPECT_EQ(shown(newWindow.DATA_frame(2)), same);
        EXPECT_EQ(shown(newWindow.DATA_frame(0)), !same);
        EXPECT_EQ(title(newWindow.hwnd()).rfind(L"Morvaine S2 (Administrator)", 0), 0u);
        if (!same) {
            EXPECT_TRUE(handoverFiles.withdraw(*file));
        }
        game.reset();
        tick();
    }
}

// The old instance withdrew the file before the new one's first load (its wait was over), or another file
// stands under its name: the texts are not this window's to keep. It shows what the load showed, box for
// box, with no page marked beyond the load's and Apply off, and leaves whatever file is there alone.
TEST_F(E2EElevation, ANewInstanceWhoseFileIsWithdrawnShowsWhatTheLoadShowed) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another file under its name" : "withdrawn");
        startGame("XRG");
        const Handover handover = handedOverSample();
        const std::optional<FilePath> file = handoverFiles.store(handoverText(handover));
        ASSERT_TRUE(file);
        Win32HandedOverFile received(*file);
        const std::optional<Handover> read = readHandedOver(received);
        ASSERT_TRUE(read);

        // What the first load shows, in a window that was handed nothing.
        testing::OtherCopy plainCopy{port, dialogs, files, folder.path()};
        win::MainWindow& plain = plainCopy.window;
        ASSERT_TRUE(plain.create(GetModuleHandleW(nullptr), false, false));
        plain.poll();
        pump();

        testing::OtherCopy newWindowCopy{port, dialogs, files, folder.path()};
        win::MainWindow& newWindow = newWindowCopy.window;
        newWindow.setHandover(*read, received);
        ASSERT_TRUE(newWindow.create(GetModuleHandleW(nullptr), false, false));
        ASSERT_TRUE(handoverFiles.withdraw(*file));
        if (replaced) std::ofstream(std::filesystem::path(*file), std::ios::binary) << handoverText(handover) << "comment another\n";

        newWindow.poll();
        pump();

        EXPECT_EQ(std::filesystem::exists(*file), replaced);
        for (int field : kHandedFieldBoxes)
            EXPECT_EQ(text(newWindow.Data_txt(field)), text(plain.Data_txt(field))) << field;
        EXPECT_EQ(text(newWindow.Data_txt(2)), "1800");  // the XR GT's displacement as the game holds it
        for (int k = 0; k < kListCount; ++k) {
            EXPECT_EQ(text(newWindow.Data_cmb(k)), text(plain.Data_cmb(k))) << k;
            EXPECT_EQ(SendMessageW(newWindow.Data_cmb(k), CB_GETCURSEL, 0, 0), SendMessageW(plain.Data_cmb(k), CB_GETCURSEL, 0, 0)) << k;
        }
        for (int k = 0; k < kTyreBoxCount; ++k) EXPECT_EQ(text(newWindow.Data_WHL(k)), text(plain.Data_WHL(k))) << k;
        EXPECT_EQ(text(newWindow.control(Role::Comment)), "");
        for (int k = 0; k < win::kPageCount; ++k) {
            EXPECT_EQ(newWindow.pageButtonColour(k), plain.pageButtonColour(k)) << k;
            EXPECT_EQ(shown(newWindow.DATA_frame(k)), shown(plain.DATA_frame(k))) << k;
        }
        EXPECT_TRUE(shown(newWindow.DATA_frame(0)));
        EXPECT_FALSE(IsWindowEnabled(newWindow.control(Role::Apply)));
        if (replaced) DeleteFileW(file->c_str());
        game.reset();
        tick();
    }
}

// The old instance's withdrawal fails while the new one holds the file open (reading or taking it), and
// succeeds once it has let go: the old instance keeps its texts only after a withdrawal that succeeded.
TEST_F(E2EElevation, TheFileCannotBeWithdrawnWhileTheNewInstanceHoldsIt) {
    const std::optional<FilePath> file = handoverFiles.store("Morvaine hand-over 1\n");
    ASSERT_TRUE(file);
    HANDLE held = CreateFileW(file->c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(handoverFiles.withdraw(*file));
    EXPECT_FALSE(handoverFiles.taken(*file));
    EXPECT_EQ(watchHandover(handoverFiles, *file, 3 * kHandoverWaitMs), HandoverFate::Waiting);
    CloseHandle(held);
    EXPECT_TRUE(std::filesystem::exists(*file));
    EXPECT_EQ(watchHandover(handoverFiles, *file, 3 * kHandoverWaitMs), HandoverFate::NotTaken);
    EXPECT_FALSE(std::filesystem::exists(*file));
}

// --- The shipped program's static imports, read from its PE headers.

std::vector<std::string> importedLibraries(const std::filesystem::path& program) {
    std::ifstream in(program, std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto at = [&image](std::size_t offset, std::size_t size) -> const char* {
        if (offset > image.size() || size > image.size() - offset) throw std::runtime_error("truncated image");
        return image.data() + offset;
    };
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, at(0, sizeof dos), sizeof dos);
    IMAGE_NT_HEADERS64 nt;
    std::memcpy(&nt, at(static_cast<std::size_t>(dos.e_lfanew), sizeof nt), sizeof nt);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        throw std::runtime_error("not a 64-bit PE image");

    const std::size_t sections = static_cast<std::size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                 nt.FileHeader.SizeOfOptionalHeader;
    auto fileOffset = [&](DWORD rva) -> std::size_t {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER s;
            std::memcpy(&s, at(sections + i * sizeof s, sizeof s), sizeof s);
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        throw std::runtime_error("an address outside every section");
    };

    std::vector<std::string> names;
    auto readNames = [&](int directory, std::size_t descriptorSize, std::size_t nameField) {
        const IMAGE_DATA_DIRECTORY& d = nt.OptionalHeader.DataDirectory[directory];
        if (d.VirtualAddress == 0) return;
        for (std::size_t offset = fileOffset(d.VirtualAddress);; offset += descriptorSize) {
            DWORD nameRva;
            std::memcpy(&nameRva, at(offset + nameField, sizeof nameRva), sizeof nameRva);
            if (nameRva == 0) return;
            names.emplace_back(at(fileOffset(nameRva), 1));
            for (char& c : names.back()) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    };
    readNames(IMAGE_DIRECTORY_ENTRY_IMPORT, sizeof(IMAGE_IMPORT_DESCRIPTOR), offsetof(IMAGE_IMPORT_DESCRIPTOR, Name));
    readNames(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, 32, 4);  // a delay-load descriptor: attributes, then the name
    return names;
}

TEST(ShippedImports, OnlyLibrariesWindowsTakesFromItsOwnFolder) {
    // Windows' known DLLs, which are never looked for beside a program, and the common controls, which
    // the manifest binds to the system's side-by-side copy.
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll",   "advapi32.dll", "shell32.dll",
                                           "ole32.dll",    "oleaut32.dll", "comdlg32.dll", "msvcrt.dll", "comctl32.dll"};
    const std::vector<std::string> imported = importedLibraries(std::filesystem::path(programFolder()) / "morvaine.exe");
    EXPECT_NE(std::find(imported.begin(), imported.end(), "kernel32.dll"), imported.end());
    for (const std::string& name : imported) EXPECT_TRUE(allowed.count(name)) << name << " may be planted beside the program";
}

}  // namespace
}  // namespace morvaine
