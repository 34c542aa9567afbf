/*
 * Runs a copy of morvaine.exe in a temporary folder of its own and drives it from the test's
 * process through window messages. The constructor builds a twin window in this process, starts
 * the copy and waits for its main window; the later calls work on the process and window found
 * then. A control is found by asking the twin for its id and searching the program's window for
 * the same id. Messages are either posted or sent with a timeout, so a hung program cannot block a
 * test for good. A separate guard changes the user's decimal separator in the registry and
 * restores it when destroyed.
 */
#include "shipped_program.h"

#include <stdexcept>

#include "app/win/main_window.h"
#include "cardata/editor_state.h"
#include "platform/locale.h"
#include "platform/win32_process.h"
#include "presets/preset_file.h"
#include "support/fake_game.h"

namespace morvaine::testing {
namespace {

constexpr DWORD kPollMs = 20;
constexpr DWORD kExitTimeoutMs = 30000;
constexpr char kInternationalKey[] = "Control Panel\\International";

// EnumWindows passes its callback a single parameter, so the question and the answer travel
// together in one struct.
struct Search {
    DWORD pid;
    const wchar_t* className;
    HWND found;
};

// Returned as a string so that callers compare the characters of the class name, not two pointers.
std::wstring classOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A shown top-level window of the process with this class.
HWND topLevelWindowOf(DWORD pid, const wchar_t* className) {
    Search search{pid, className, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            // TRUE goes on to the next window, FALSE ends the search at the first match. A window
            // that exists but is not shown yet is passed over, so a caller that polls keeps
            // waiting for it.
            if (owner != s->pid || !IsWindowVisible(hwnd) || classOf(hwnd) != s->className) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct ChildSearch {
    int id;
    HWND found;
};

// EnumChildWindows also visits children of children, so a control nested in a panel is found. The
// first match wins, so an id must be unique in the whole window.
HWND descendantWithId(HWND parent, int id) {
    ChildSearch search{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<ChildSearch*>(param);
            if (GetDlgCtrlID(hwnd) != s->id) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string textByMessage(HWND control) {
    wchar_t buffer[1024] = {};
    DWORD_PTR copied = 0;
    // GetWindowText cannot fetch the text of a control in another process; a sent WM_GETTEXT can,
    // as the system carries the buffer across. A timeout gives a marker, which a test can tell
    // from a control that is really empty.
    if (!SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                             ShippedProgram::kAnswerTimeoutMs, &copied))
        return "<no answer>";
    char narrow[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, buffer, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

}  // namespace

// A window built from the same code as the program's, never shown and never polling; it only tells which
// id each control gets.
struct ShippedProgram::Twin {
    // The order of these members matters: the gate is built on the dialogs, the state on the game
    // and the gate, and the window on the state, the files and the gate. Destruction runs the
    // other way round.
    FakeGame game;
    ScriptedDialogs dialogs;
    CommandGate gate{dialogs};
    EditorState state{game, gate, NumberFormat{'.'}};
    DiskPresetFiles files;
    win::MainWindow window{state, files, {}, gate};
};

ShippedProgram::ShippedProgram(const std::function<void(const std::filesystem::path& folder)>& prepare)
    : twin_(std::make_unique<Twin>()) {
    if (!twin_->window.create(GetModuleHandleW(nullptr), false, false))
        throw std::runtime_error("cannot build the twin of the program's window");

    static int serial = 0;
    // Process id and serial keep apart test runs side by side and several programs in one run: the
    // second one started by process 4120 gets "morvaine-shipped-4120-2".
    folder_ = std::filesystem::temp_directory_path() /
              ("morvaine-shipped-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(presetsFolder());
    const auto program = folder_ / "morvaine.exe";
    std::filesystem::copy_file(std::filesystem::path(programFolder()) / "morvaine.exe", program);
    // Called once the program is copied but before it starts, so what it puts in the folder is
    // there from the program's first moment.
    if (prepare) prepare(folder_);

    // The quotes keep a path with spaces in one argument. The string is not const because
    // CreateProcessW may write to its command line buffer.
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Started from a folder other than its own, as from a shortcut: presets go beside the program anyway.
    // A program that does not come up leaves no folder behind.
    auto fail = [this](const std::string& why) {
        // A constructor that throws gets no destructor call, so the folder is removed here. The
        // error code keeps a failed removal from replacing the real reason.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw std::runtime_error(why);
    };
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        std::filesystem::temp_directory_path().c_str(), &startup, &info))
        fail("cannot start " + program.string() + " (error " + std::to_string(GetLastError()) + ")");
    process_.reset(info.hProcess);
    thread_.reset(info.hThread);
    pid_ = info.dwProcessId;

    const bool up = waitFor(
        [this] {
            // An ended process stops the wait as well, so a crash at startup is reported at once,
            // not after the full timeout. That is why window_ is tested again below even when the
            // wait succeeded.
            window_ = topLevelWindowOf(pid_, win::kMainWindowClass);
            return window_ != nullptr || !running();
        },
        kStartTimeoutMs);
    if (!up || !window_ || WaitForInputIdle(process_.get(), kStartTimeoutMs) != 0) {
        // The process has to end before fail() removes the folder: Windows does not delete the
        // file of a running program.
        if (running()) {
            TerminateProcess(process_.get(), 1);
            WaitForSingleObject(process_.get(), kExitTimeoutMs);
        }
        fail("morvaine.exe did not open its window");
    }
}

ShippedProgram::~ShippedProgram() {
    // Still running here means the test never closed it or failed before it could; after a
    // successful close() this is skipped.
    if (running()) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), kExitTimeoutMs);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// A timeout of 0 asks without waiting: a process handle is signalled once the process has ended. A
// wait that fails also counts as not running.
bool ShippedProgram::running() const { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

DWORD ShippedProgram::close() {
    // Posted, so the wait below is for the end of the process and not for the handling of the
    // message.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.get(), kExitTimeoutMs) != WAIT_OBJECT_0)
        throw std::runtime_error("morvaine.exe did not end after its window was closed");
    DWORD exitCode = 0;
    GetExitCodeProcess(process_.get(), &exitCode);
    return exitCode;
}

HWND ShippedProgram::control(win::Role role, int index) const {
    HWND twin = twin_->window.control(role, index);
    // The twin's handle belongs to this process and serves only for its id. The result is null if
    // either window lacks the control.
    return twin ? descendantWithId(window_, GetDlgCtrlID(twin)) : nullptr;
}

std::string ShippedProgram::text(HWND control) const { return control ? textByMessage(control) : "<no control>"; }

void ShippedProgram::setText(HWND control, std::string_view text) const {
    std::wstring wide;
    // Each byte becomes the character of the same number, so 0xE9 turns into U+00E9. Through a
    // signed char it would be sign-extended to 0xFFE9.
    for (unsigned char c : text) wide += static_cast<wchar_t>(c);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG,
                        kAnswerTimeoutMs, &ignored);
}

// A sent click would return only after its command had finished, and so would hang on a message
// box the command raises. Since this returns before the click is handled, a test has to wait for
// the effect.
void ShippedProgram::click(HWND button) const { PostMessageW(button, BM_CLICK, 0, 0); }

bool ShippedProgram::answers() const {
    DWORD_PTR ignored = 0;
    // WM_NULL does nothing, but the window's own thread must take it, so a reply shows that its
    // message loop is alive.
    return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &ignored) != 0;
}

HWND ShippedProgram::dialog() const { return topLevelWindowOf(pid_, L"#32770"); }

ShippedProgram::MessageBoxContent ShippedProgram::read(HWND box) {
    MessageBoxContent content{textByMessage(box), {}, {}};
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring cls = classOf(child);
        const std::string text = textByMessage(child);
        if (cls == L"Button") content.buttons.push_back(text);
        else if (cls == L"Static" && !text.empty()) content.text = text;
    }
    return content;
}

// The condition is tested before the first sleep and again once the limit is reached: with a limit
// of 50 it is asked at 0, 20, 40 and 60. Only the sleeps are counted, so a slow condition
// lengthens the wait.
bool ShippedProgram::waitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    for (DWORD waited = 0;; waited += kPollMs) {
        if (condition()) return true;
        if (waited >= timeoutMs) return false;
        Sleep(kPollMs);
    }
}

UserDecimalSeparator::UserDecimalSeparator(std::string_view separator) {
    char value[16] = {};
    DWORD size = sizeof value;
    // The old value must be read before it is overwritten; hadValue_ records whether there is one
    // to put back.
    hadValue_ = RegGetValueA(HKEY_CURRENT_USER, kInternationalKey, "sDecimal", RRF_RT_REG_SZ, nullptr, value, &size) ==
                ERROR_SUCCESS;
    if (hadValue_) previous_ = value;
    const std::string wanted(separator);
    if (RegSetKeyValueA(HKEY_CURRENT_USER, kInternationalKey, "sDecimal", REG_SZ, wanted.c_str(),
                        static_cast<DWORD>(wanted.size() + 1)) != ERROR_SUCCESS)
        throw std::runtime_error("cannot set the user's decimal separator");
}

UserDecimalSeparator::~UserDecimalSeparator() {
    if (hadValue_) {
        RegSetKeyValueA(HKEY_CURRENT_USER, kInternationalKey, "sDecimal", REG_SZ, previous_.c_str(),
                        static_cast<DWORD>(previous_.size() + 1));
    } else {
        // With no earlier value, deleting restores that state; writing an empty string would leave
        // a value behind.
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kInternationalKey, "sDecimal");
    }
}

}  // namespace morvaine::testing
