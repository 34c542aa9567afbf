/*
 * Whole-file operations on plain POSIX calls, each reporting failure through its result except
 * removeFile. The writers share writeAll and report success only after the flush and the close
 * have succeeded too. The lock is a flock tied to an open descriptor, which ExclusiveLock owns and
 * closes.
 */
#include "files/disk_operations.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvaine::disk {

bool isFolder(const FilePath& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// rename works only within one file system, so both names must lie on the same one.
bool replaceWith(const FilePath& from, const FilePath& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

void removeFile(const FilePath& path) { ::unlink(path.c_str()); }

// An existing name is accepted only when it is a folder, since a plain file gives EEXIST as well.
// Missing parent folders are not made.
bool makeFolder(const FilePath& path) { return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isFolder(path)); }

namespace {

// write may take only part of the data, so the rest is offered again. A signal is retried, while a
// count of zero is a failure, as it could otherwise loop forever.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count <= 0) {
            if (count < 0 && errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace

bool appendWhole(const FilePath& path, std::string_view data) {
    // O_APPEND moves to the end and writes in one step, so two programs' entries never interleave.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool written = writeAll(fd, data);
    // fsync and, below, close stand first in their conditions so that they run even after a failed
    // write; otherwise the descriptor would leak.
    written = ::fsync(fd) == 0 && written;
    return ::close(fd) == 0 && written;
}

NewFile writeNewFile(const FilePath& path, std::string_view data) {
    // O_EXCL makes the check and the creation one step, so the unlink after a failed write can
    // only follow a file created by this call.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? NewFile::NameTaken : NewFile::Failed;
    bool written = writeAll(fd, data);
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (written) return NewFile::Written;
    ::unlink(path.c_str());
    return NewFile::Failed;
}

std::optional<FileIdentity> identify(const FilePath& path) {
    struct stat info {};
    // Folders and devices get no identity, only regular files.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_size), static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

ExclusiveLock::~ExclusiveLock() {
    // A moved-from lock holds kNone and closes nothing.
    if (held()) ::close(static_cast<int>(handle_));  // closing the descriptor lets go of its flock
}

ExclusiveLock tryExclusiveLock(const FilePath& path, bool* busy) {
    if (busy) *busy = false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return ExclusiveLock();
    // flock belongs to the open file, not to the process: two holders in one process exclude each other
    // as two processes do.
    int result;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is read before close, which may change it.
        if (busy) *busy = errno == EWOULDBLOCK;
        ::close(fd);
        return ExclusiveLock();
    }
    return ExclusiveLock(fd);
}

FileText readTail(const FilePath& path, std::size_t limit) {
    // Starts as unreadable, so each early exit and failed call below reports that unless it says
    // otherwise.
    FileText result{FileText::Found::Unreadable, {}};
    // Opening a folder for reading can succeed, so it is turned away beforehand.
    if (isFolder(path)) return result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a part of the path is not a folder, so no such file can exist.
        if (errno == ENOENT || errno == ENOTDIR) result.found = FileText::Found::Missing;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        // With 100 bytes and a limit of 40 the read starts at offset 60; a file within the limit
        // is read from its beginning.
        if (size <= limit || ::lseek(fd, static_cast<off_t>(size - limit), SEEK_SET) >= 0) {
            std::string content;
            bool failed = false;
            char buffer[65536];
            // Never more than the limit, even when the file grows while it is read.
            while (content.size() < limit) {
                const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - content.size()));
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) {
                    failed = true;
                    break;
                }
                if (got == 0) break;
                content.append(buffer, static_cast<std::size_t>(got));
            }
            // A read that fails midway drops what it had, so a partial text is never passed off as
            // the file's.
            if (!failed) result = {FileText::Found::Text, std::move(content)};
        }
    }
    ::close(fd);
    return result;
}

}  // namespace morvaine::disk
