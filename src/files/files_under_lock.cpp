#include "files/files_under_lock.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace morvaine {

namespace {

class DiskLock final : public FilesUnderLock::Lock {
public:
    explicit DiskLock(disk::ExclusiveLock lock) : lock_(std::move(lock)) {}

private:
    disk::ExclusiveLock lock_;
};

}  // namespace

TemporarySuffixes clockTemporarySuffixes() {
    // The clock's ticks, spread by a different step at every attempt, so that a taken name is not met again.
    return [attempt = 0ull]() mutable {
        const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        return static_cast<std::uint32_t>(ticks + ++attempt * 0x9E3779B97F4A7C15ull);
    };
}

FilePath temporaryNameBeside(const FilePath& path, std::uint32_t unique) {
    char suffix[32];
    const int length = std::snprintf(suffix, sizeof suffix, ".~%08lx.tmp", static_cast<unsigned long>(unique));
    return withSuffix(path, std::string_view(suffix, static_cast<std::size_t>(length)));
}

bool DiskFilesUnderLock::makeFolder(const FilePath& folder) { return disk::makeFolder(folder); }

FilesUnderLock::Locking DiskFilesUnderLock::lock(const FilePath& lockFile) {
    for (int attempt = 0;; ++attempt) {
        bool busy = false;
        disk::ExclusiveLock held = disk::tryExclusiveLock(lockFile, &busy);
        if (held.held()) return {std::make_unique<DiskLock>(std::move(held)), false};
        // A lock file that cannot be made will not be made by waiting.
        if (!busy || attempt + 1 >= kLockAttempts) return {nullptr, busy};
        std::this_thread::sleep_for(std::chrono::milliseconds(kLockPauseMs));
    }
}

FileText DiskFilesUnderLock::readTail(const FilePath& path, std::size_t limit) { return disk::readTail(path, limit); }

bool DiskFilesUnderLock::append(const FilePath& path, std::string_view piece) { return disk::appendWhole(path, piece); }

std::optional<FileIdentity> DiskFilesUnderLock::identify(const FilePath& path) { return disk::identify(path); }

bool DiskFilesUnderLock::replace(const FilePath& path, const std::string& content) {
    // The new file is made exclusively, so that no other file is ever overwritten but this one, and that only
    // by the rename of a complete, flushed file.
    for (unsigned attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const FilePath temporary = temporaryNameBeside(path, suffixes_());
        switch (disk::writeNewFile(temporary, content)) {
            case disk::NewFile::NameTaken: continue;
            case disk::NewFile::Failed: return false;
            case disk::NewFile::Written:
                if (disk::replaceWith(temporary, path)) return true;
                disk::removeFile(temporary);
                return false;
        }
    }
    return false;
}

Rewritten rewriteUnderLock(FilesUnderLock& files, const FilePath& file, const FilePath& lockFile, std::size_t maxRead,
                           const std::function<std::optional<std::string>(std::string_view text)>& change) {
    Rewritten rewritten;
    const FilesUnderLock::Locking locking = files.lock(lockFile);
    if (!locking.held) {
        rewritten.outcome = locking.busy ? Rewrite::Busy : Rewrite::Failed;
        return rewritten;
    }
    // One byte more than is read tells a file that is longer.
    const FileText read = files.readTail(file, maxRead + 1);
    if (read.unreadable()) return rewritten;
    const bool whole = read.text.size() <= maxRead;
    rewritten.read = true;
    rewritten.before = whole ? read.text : read.text.substr(read.text.size() - maxRead);
    std::optional<std::string> after = whole ? change(rewritten.before) : std::nullopt;
    if (!after) {
        rewritten.outcome = Rewrite::TooLarge;
        rewritten.identity = files.identify(file);
        return rewritten;
    }
    if (files.replace(file, *after)) {
        rewritten.outcome = Rewrite::Written;
        rewritten.after = std::move(*after);
    }
    rewritten.identity = files.identify(file);
    return rewritten;
}

}  // namespace morvaine
