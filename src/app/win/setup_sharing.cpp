/*
 * Connects copy, paste, the paste shortcut and dropped files to the setup comparison. Clipboard
 * text and file contents take separate routes to the same call, which differs only in the name,
 * path and note passed along. The shortcut and drops go through the command gate here, while the
 * two click methods do not enter it themselves.
 */
#include "app/win/setup_sharing.h"

#include <string>
#include <utility>

#include "app/win/dropped_files.h"
#include "platform/text_conversion.h"
#include "version.h"

namespace morvaine::win {

namespace {

// A box the user types into: there Ctrl+V pastes text, as everywhere. A read-only box (the Compare window's
// details) takes no typing.
bool takesTyping(HWND h) {
    // A class name longer than the buffer is cut short, but it still cannot equal "Edit".
    wchar_t name[16] = {};
    if (!h || !GetClassNameW(h, name, 16) || lstrcmpiW(name, L"Edit") != 0) return false;
    return (GetWindowLongPtrW(h, GWL_STYLE) & ES_READONLY) == 0;
}

std::string othersLeft(std::size_t others) {
    if (others == 0) return {};
    if (others == 1) return "The other file dropped with it was left.";
    return "The " + std::to_string(others) + " other files dropped with it were left.";
}

}  // namespace

SetupSharing::SetupSharing(Host host) : host_(std::move(host)) {
    // The handler holds this object's address, so the object must stay in place for as long as a
    // drop can call it.
    host_.comparing.setDropHandler([this](std::vector<FilePath> files) { filesDropped(std::move(files)); });
}

void SetupSharing::copyClicked() {
    copySetup(host_.state, host_.view, host_.editsWait(), host_.clipboard, MORVAINE_VERSION_TEXT);
}

void SetupSharing::pasteClicked() {
    if (std::optional<std::string> text = pastedText(host_.state, host_.clipboard))
        host_.comparing.compareShared(std::move(*text), std::string(kFromClipboard));
}

bool SetupSharing::pasteShortcut(const MSG& msg, HWND mainWindow) {
    if (msg.message != WM_KEYDOWN || msg.wParam != 'V') return false;
    // Refusing Alt also leaves AltGr combinations alone, since Windows reports AltGr as Ctrl with
    // Alt.
    if (!(GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000) || (GetKeyState(VK_SHIFT) & 0x8000))
        return false;
    HWND compare = host_.comparing.compareWindow().hwnd();
    const bool ours = mainWindow && (msg.hwnd == mainWindow || IsChild(mainWindow, msg.hwnd));
    const bool compares = compare && (msg.hwnd == compare || IsChild(compare, msg.hwnd));
    if ((!ours && !compares) || takesTyping(msg.hwnd)) return false;
    // Bit 30 is set when the key was already down. A repeat is still reported as taken, so it goes
    // no further, but pastes nothing.
    const bool repeated = (msg.lParam & (LPARAM{1} << 30)) != 0;
    if (!repeated) host_.gate.run(CommandGate::Voice::Boxes, [this] { pasteClicked(); });
    return true;
}

void SetupSharing::filesDropped(std::vector<FilePath> files) {
    // Needed before front() and before size() - 1, which would wrap round for an empty list.
    if (files.empty()) return;
    // The lambda borrows files by reference, so it may only run before this method returns.
    host_.gate.run(CommandGate::Voice::Boxes, [&] {
        const std::string name = ansiFileName(files.front());
        // Three dropped files give 2 here, and the note speaks of "2 other files".
        const std::string note = othersLeft(files.size() - 1);
        std::optional<std::string> bytes;
        try {
            bytes = host_.files.readFile(files.front());
        } catch (const std::exception&) {
            // An exception ends up like an empty result, so both give the one message below.
            bytes.reset();
        }
        if (!bytes) {
            host_.state.dialogs().message(name + " could not be read: it may be a folder, held by another program, or too long to be a setup." +
                                          (note.empty() ? "" : "\n\n" + note));
            return;
        }
        // A listing saved by Notepad may be UTF-8 or UTF-16; the core reads the code page, as a paste gives it.
        host_.comparing.compareShared(textInCodePage(*bytes), name, fileNameText(files.front()), note);
    });
}

}  // namespace morvaine::win
