// The whole-file operations the preset saves and the history need beyond reading and writing a file, one
// implementation per system: POSIX calls (disk_operations_posix.cpp) or Win32 calls
// (platform/win32_disk_operations.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/file_path.h"

namespace morvaine::disk {

bool isFolder(const FilePath& path);
// Moves `from` onto `to` in one step, replacing a file of that name.
bool replaceWith(const FilePath& from, const FilePath& to);
void removeFile(const FilePath& path);

// The folder, made when it is not there yet; true when it is there afterwards.
bool makeFolder(const FilePath& path);
// `data` at the end of the file (made when missing) in one write, as one piece even when another program
// appends to the same file at the same moment, flushed to the disk before it returns.
bool appendWhole(const FilePath& path, std::string_view data);
// What a read of a file found: its text, no file of that name, or a file that is there but could not be
// opened or read (another program holds it, it is a folder). A file that cannot be read is never taken for
// an empty one: what it holds would be lost with the next write.
struct FileText {
    enum class Found { Text, Missing, Unreadable };
    Found found = Found::Missing;
    std::string text;
    bool read() const { return found == Found::Text; }
    bool unreadable() const { return found == Found::Unreadable; }
};
// The file, or only its last `limit` bytes when it is longer.
FileText readTail(const FilePath& path, std::size_t limit);

// A file's size and which file it is: its volume and its number there (Windows: the volume serial and the
// file index; POSIX: st_dev and st_ino). An append changes the size, a replace by rename the file. A
// last-write time is no help: it may stand still while another program holds the file open.
struct FileIdentity {
    std::uint64_t size = 0;
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Nothing when the file is missing or cannot be asked.
std::optional<FileIdentity> identify(const FilePath& path);

// `data` as the whole of a new file, made only when no file of that name exists, and flushed to the disk
// before it returns; a file that could not be written whole is removed again.
enum class NewFile { Written, NameTaken, Failed };
NewFile writeNewFile(const FilePath& path, std::string_view data);

// An exclusive lock that running copies of the program take in turn, on a file of its own that is made
// when missing and never renamed or removed: the file it guards may be replaced, and on Windows a lock is
// mandatory, so a lock on the guarded file itself would make the other copies' reads of it fail. Held for
// as long as the object lives; a process that ends lets go of it too.
class ExclusiveLock {
public:
    ExclusiveLock() = default;
    ~ExclusiveLock();
    ExclusiveLock(ExclusiveLock&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
    ExclusiveLock& operator=(ExclusiveLock&& other) noexcept {
        std::swap(handle_, other.handle_);  // what this held goes with `other`
        return *this;
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    bool held() const { return handle_ != kNone; }

private:
    friend ExclusiveLock tryExclusiveLock(const FilePath& path, bool* busy);
    static constexpr std::intptr_t kNone = -1;  // neither a file descriptor nor a Windows file handle
    explicit ExclusiveLock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = kNone;
};

// One attempt that never waits. Not held when another holder has the lock (then `busy` is set) or when the
// lock's file cannot be opened or made (`busy` cleared).
ExclusiveLock tryExclusiveLock(const FilePath& path, bool* busy = nullptr);

}  // namespace morvaine::disk
