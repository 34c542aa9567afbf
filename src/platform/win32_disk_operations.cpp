#include "files/disk_operations.h"

#include <windows.h>

namespace morvaine::disk {

bool isFolder(const FilePath& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool replaceWith(const FilePath& from, const FilePath& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void removeFile(const FilePath& path) { DeleteFileW(path.c_str()); }

bool makeFolder(const FilePath& path) {
    return CreateDirectoryW(path.c_str(), nullptr) != 0 || (GetLastError() == ERROR_ALREADY_EXISTS && isFolder(path));
}

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

bool writeAll(HANDLE file, std::string_view data) {
    while (!data.empty()) {
        const DWORD piece = static_cast<DWORD>(data.size() < (1u << 30) ? data.size() : (1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, data.data(), piece, &written, nullptr) || written == 0) return false;
        data.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool appendWhole(const FilePath& path, std::string_view data) {
    // With FILE_APPEND_DATA alone every write lands at the end of the file as one piece, whoever else
    // appends at the same moment; the others may read, append and replace the file meanwhile.
    FileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    return writeAll(file.get(), data) && FlushFileBuffers(file.get()) != 0;
}

NewFile writeNewFile(const FilePath& path, std::string_view data) {
    bool written;
    {
        // No sharing: nobody opens the new file before it is complete and renamed.
        FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NewFile::NameTaken : NewFile::Failed;
        }
        written = writeAll(file.get(), data) && FlushFileBuffers(file.get()) != 0;
    }
    if (written) return NewFile::Written;
    DeleteFileW(path.c_str());
    return NewFile::Failed;
}

std::optional<FileIdentity> identify(const FilePath& path) {
    // Asking for the attributes only: opens even while another program reads, appends or replaces it.
    FileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    auto wide = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
    return FileIdentity{wide(info.nFileSizeHigh, info.nFileSizeLow), info.dwVolumeSerialNumber,
                        wide(info.nFileIndexHigh, info.nFileIndexLow)};
}

ExclusiveLock::~ExclusiveLock() {
    // Closing the handle lets go of the lock taken through it.
    if (held()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

ExclusiveLock tryExclusiveLock(const FilePath& path, bool* busy) {
    if (busy) *busy = false;
    // Shared for everything: the lock is the byte range below, never the opening of the file.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ExclusiveLock();
    OVERLAPPED first{};  // the range starts at offset 0; a lock may lie beyond the end of the file
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
        if (busy) *busy = true;
        CloseHandle(file);
        return ExclusiveLock();
    }
    return ExclusiveLock(reinterpret_cast<std::intptr_t>(file));
}

FileText readTail(const FilePath& path, std::size_t limit) {
    FileText result{FileText::Found::Unreadable, {}};
    if (isFolder(path)) return result;
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        // Held open by another program without sharing is a file that is there, not a missing one.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) result.found = FileText::Found::Missing;
        return result;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return result;
    if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        LARGE_INTEGER start{};
        start.QuadPart = size.QuadPart - static_cast<LONGLONG>(limit);
        if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return result;
    }
    std::string content;
    char buffer[65536];
    // Never more than the limit, even when the file grows while it is read.
    while (content.size() < limit) {
        const std::size_t want = limit - content.size() < sizeof buffer ? limit - content.size() : sizeof buffer;
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, static_cast<DWORD>(want), &got, nullptr)) return result;
        if (got == 0) break;
        content.append(buffer, got);
    }
    return {FileText::Found::Text, std::move(content)};
}

}  // namespace morvaine::disk
