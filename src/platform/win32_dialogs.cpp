#include "platform/win32_dialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_conversion.h"

namespace morvaine {
namespace {

// Room for a long path; a choice that does not fit ends the dialog as if it was cancelled.
constexpr std::size_t kFileNameCapacity = 4096;

// The file dialogs' library, and the shell libraries it brings with it, is loaded on the first use of a
// dialog rather than at every start: most runs never open one, and loading it costs a good part of the
// start-up under Wine. Only the system's own copy is taken.
using FileDialogCall = BOOL(WINAPI*)(LPOPENFILENAMEW);
FileDialogCall fileDialogCall(FileDialogMode mode) {
    static const HMODULE library = [] {
        if (HMODULE m = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return m;
        // Older systems without the search flags: the full path into the system folder.
        wchar_t folder[MAX_PATH];
        const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return HMODULE{};
        return LoadLibraryW((std::wstring(folder, length) + L"\\comdlg32.dll").c_str());
    }();
    if (!library) return nullptr;
    const char* name = mode == FileDialogMode::Save ? "GetSaveFileNameW" : "GetOpenFileNameW";
    return reinterpret_cast<FileDialogCall>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

void Win32Dialogs::message(std::string_view text, std::string_view title) {
    MessageBoxW(owner_, fromAnsi(text).c_str(), fromAnsi(title).c_str(), MB_OK);
}

std::optional<FilePath> Win32Dialogs::choosePresetFile(FileDialogMode mode, const FileDialogSetup& setup) {
    // The filter is a list of description / pattern pairs, each ended by a zero, the list by one more.
    std::wstring filter = fromAnsi(setup.filterName);
    filter.push_back(L'\0');
    filter += fromAnsi(setup.filterPattern);
    filter.push_back(L'\0');
    filter.push_back(L'\0');

    std::vector<wchar_t> fileName(kFileNameCapacity, L'\0');
    const std::wstring initialName = fromAnsi(setup.fileName);
    initialName.copy(fileName.data(), std::min(initialName.size(), fileName.size() - 1));
    const std::wstring& initialFolder = setup.initialFolder;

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

    const FileDialogCall show = fileDialogCall(mode);
    if (!show || !show(&ofn)) return std::nullopt;
    return FilePath(fileName.data());
}

}  // namespace morvaine
