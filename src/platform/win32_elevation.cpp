#include "platform/win32_elevation.h"

#include <string_view>
#include <vector>

#include "app/handover.h"
#include "platform/win32_handle.h"

namespace morvaine {

namespace {

constexpr int kNameAttempts = 16;

// CreateFileW gives INVALID_HANDLE_VALUE on failure.
struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle empty() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Handle h) noexcept { CloseHandle(h); }
};
using FileHandle = UniqueHandle<FileHandleTraits>;

std::wstring widenAscii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

// The program's own file, however long its path.
std::wstring ownPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

bool runsElevated() {
    static const bool elevated = [] {
        HANDLE opened = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return false;
        const KernelHandle token(opened);
        TOKEN_ELEVATION elevation{};
        DWORD size = 0;
        return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
               elevation.TokenIsElevated != 0;
    }();
    return elevated;
}

bool runsUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

FilePath temporaryFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return {};
    return FilePath(buffer, length);
}

RelaunchResult Win32Relaunch::relaunchElevated(const FilePath& handoverFile) {
    const std::wstring program = ownPath();
    if (program.empty()) return RelaunchResult::Failed;
    // The path is quoted; a temporary folder's name holds no quotes.
    std::wstring parameters;
    if (!handoverFile.empty()) parameters = widenAscii(kHandoverOption) + L" \"" + handoverFile + L"\"";

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner_;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    SetLastError(ERROR_SUCCESS);
    if (call_(&info)) return RelaunchResult::Started;
    return GetLastError() == ERROR_CANCELLED ? RelaunchResult::Refused : RelaunchResult::Failed;
}

std::optional<FilePath> Win32HandoverFiles::store(std::string_view content) {
    const FilePath folder = temporaryFolder();
    if (folder.empty()) return std::nullopt;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::uint64_t serial = (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^
                                     static_cast<std::uint64_t>(now.QuadPart) ^ static_cast<std::uint64_t>(attempt);
        const FilePath path = folder + handoverFileName(serial);
        // A new file or none: never one that is already there.
        FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (!file) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return std::nullopt;
        }
        DWORD written = 0;
        const bool complete = WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                              written == content.size();
        file.reset();
        if (complete) return path;
        DeleteFileW(path.c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

void Win32HandoverFiles::discard(const FilePath& file) { DeleteFileW(file.c_str()); }

bool Win32HandoverFiles::taken(const FilePath& file) {
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The new instance holds the file without sharing while it reads it, so a deletion here fails until it has
// either taken the file (deleted it) or left it.
bool Win32HandoverFiles::withdraw(const FilePath& file) { return DeleteFileW(file.c_str()) != FALSE; }

std::optional<Handover> takeHandover(const FilePath& path) {
    if (!handoverPathAccepted(path, temporaryFolder())) return std::nullopt;
    // The name itself, never what a link there points to; nobody else may open it meanwhile.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info) || GetFileType(file.get()) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        info.nFileSizeHigh != 0 || info.nFileSizeLow > kHandoverMaxBytes)
        return std::nullopt;
    std::string content(info.nFileSizeLow, '\0');
    DWORD read = 0;
    if (!content.empty() &&
        (!ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr) || read != content.size()))
        return std::nullopt;
    std::optional<Handover> handover = readHandover(content);
    if (!handover) return std::nullopt;
    // Deleted through the handle that read it: the texts count as taken only once the file is gone.
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition)) return std::nullopt;
    return handover;
}

std::optional<FilePath> handoverFileOnCommandLine() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return std::nullopt;
    std::optional<FilePath> path;
    const std::wstring option = widenAscii(kHandoverOption);
    for (int i = 1; i + 1 < count; ++i) {
        if (option == arguments[i]) {
            path = FilePath(arguments[i + 1]);
            break;
        }
    }
    LocalFree(arguments);
    return path;
}

}  // namespace morvaine
