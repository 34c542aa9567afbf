#include "platform/win32_dialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

namespace morvaine {
namespace {

// The setup's texts are in the ANSI code page, like every text of the program.
std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

// Room for a long path; a choice that does not fit ends the dialog as if it was cancelled.
constexpr std::size_t kFileNameCapacity = 4096;

}  // namespace

void Win32Dialogs::message(std::string_view text, std::string_view title) {
    const std::string body(text);
    const std::string caption(title);
    MessageBoxA(owner_, body.c_str(), caption.c_str(), MB_OK);
}

std::optional<std::filesystem::path> Win32Dialogs::choosePresetFile(FileDialogMode mode, const FileDialogSetup& setup) {
    // The filter is a list of description / pattern pairs, each ended by a zero, the list by one more.
    std::wstring filter = widen(setup.filterName);
    filter.push_back(L'\0');
    filter += widen(setup.filterPattern);
    filter.push_back(L'\0');
    filter.push_back(L'\0');

    std::vector<wchar_t> fileName(kFileNameCapacity, L'\0');
    const std::wstring initialName = widen(setup.fileName);
    initialName.copy(fileName.data(), std::min(initialName.size(), fileName.size() - 1));
    const std::wstring initialFolder = setup.initialFolder.wstring();

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner_;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = fileName.data();
    ofn.nMaxFile = static_cast<DWORD>(fileName.size());
    ofn.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    // No default extension: a name typed without one is used as typed. No must-exist check either: the
    // preset code reports a missing file. Replacing an existing preset is asked first, as anywhere on Windows.
    ofn.Flags = OFN_NOCHANGEDIR;
    if (mode == FileDialogMode::Save) ofn.Flags |= OFN_OVERWRITEPROMPT;

    const BOOL chosen = mode == FileDialogMode::Save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!chosen) return std::nullopt;
    return std::filesystem::path(std::wstring(fileName.data()));
}

}  // namespace morvaine
