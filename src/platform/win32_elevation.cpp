#include "platform/win32_elevation.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "handover/handover_file.h"
#include "platform/win32_handle.h"

namespace morvaine {

namespace {

constexpr int kNameAttempts = 16;
// How often, and how far apart, a hand-over file held open elsewhere for a moment is tried again.
constexpr int kOpenAttempts = 5;
constexpr DWORD kOpenRetryMs = 20;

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

namespace {

// The new instance takes the file by renaming it to this name beside it: a file that is gone without it
// was deleted by another program (a cleaner of the temporary folder), and its texts reached no window.
FilePath receiptOf(const FilePath& file) { return file + L".taken"; }

bool missing(const FilePath& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool Win32HandoverFiles::taken(const FilePath& file) {
    if (!missing(file) || missing(receiptOf(file))) return false;
    DeleteFileW(receiptOf(file).c_str());  // read: nobody needs it any more
    return true;
}

// The new instance holds the file without sharing for the moment it reads or takes it, so a deletion here
// fails while it does; once this call has deleted the file, the new instance's take finds it gone. A file
// another program made read-only is this instance's own to delete all the same (the new instance could not
// take it, since it could not delete it either).
bool Win32HandoverFiles::withdraw(const FilePath& file) {
    if (DeleteFileW(file.c_str())) return true;
    // Gone without having been taken (the rename that takes it leaves the receipt in the same step): nobody
    // can take it now either.
    if (missing(file)) return missing(receiptOf(file));
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return false;
    if (!SetFileAttributesW(file.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) return false;
    return DeleteFileW(file.c_str()) != FALSE;
}

namespace {

// A hand-over file opened without sharing and read whole.
struct OpenedHandover {
    FileHandle file;
    BY_HANDLE_FILE_INFORMATION info{};
    std::string content;
};

// The name itself, never what a link there points to; a plain file within the size bound, or nothing. A
// moment's sharing violation (a scanner looking at the new file, the other instance's look) is waited out.
std::optional<OpenedHandover> openHandover(const FilePath& path, DWORD access) {
    OpenedHandover opened;
    for (int attempt = 0;; ++attempt) {
        opened.file.reset(CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (opened.file || GetLastError() != ERROR_SHARING_VIOLATION || attempt + 1 == kOpenAttempts) break;
        Sleep(kOpenRetryMs);
    }
    if (!opened.file) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION& info = opened.info;
    if (!GetFileInformationByHandle(opened.file.get(), &info) || GetFileType(opened.file.get()) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        info.nFileSizeHigh != 0 || info.nFileSizeLow > kHandoverMaxBytes)
        return std::nullopt;
    opened.content.assign(info.nFileSizeLow, '\0');
    DWORD read = 0;
    if (!opened.content.empty() && (!ReadFile(opened.file.get(), opened.content.data(),
                                              static_cast<DWORD>(opened.content.size()), &read, nullptr) ||
                                    read != opened.content.size()))
        return std::nullopt;
    return opened;
}

bool sameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The same file, not another written under its name since: the same volume, index and times.
bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow && sameTime(a.ftCreationTime, b.ftCreationTime) &&
           sameTime(a.ftLastWriteTime, b.ftLastWriteTime);
}

}  // namespace

std::optional<std::string> Win32HandedOverFile::read() {
    readFrom_.reset();
    content_.clear();
    if (!handoverPathAccepted(path_, temporaryFolder())) return std::nullopt;
    std::optional<OpenedHandover> opened = openHandover(path_, GENERIC_READ);
    if (!opened) return std::nullopt;
    readFrom_ = opened->info;
    content_ = std::move(opened->content);
    return content_;
}

bool Win32HandedOverFile::take() {
    if (!readFrom_) return false;
    const std::optional<OpenedHandover> opened = openHandover(path_, GENERIC_READ | DELETE);
    if (!opened || !sameFile(opened->info, *readFrom_) || opened->content != content_) return false;
    // Renamed to its receipt through the handle that checked it, so that nothing else can come under the name
    // in between: the file is gone, and the instance that wrote it can tell it was taken.
    const std::wstring receipt = receiptOf(path_);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + receipt.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(receipt.size() * sizeof(wchar_t));
    std::copy(receipt.begin(), receipt.end(), rename->FileName);
    return SetFileInformationByHandle(opened->file.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) !=
           FALSE;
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
