// Text files that running copies of the program share: the history's files and the settings. Each is
// guarded by a lock file beside it (never renamed, so that it can be held while the file it guards is
// replaced); a copy holds the lock across every read that a write depends on, and across the write.
//
// A file is written in one of two ways: an append of one piece, flushed (the history's entries); or whole,
// read, changed and written beside it under a name of its own, flushed and renamed over it (a history trim,
// a change of the settings). A file written whole is changed as it is at that moment, never from what was
// read earlier, so that what another copy wrote in between is kept; and the change keeps every line it does
// not understand as it stood (files/line_edits.h), since another version of the program or the user may
// have written it. A file that cannot be read is never taken for an empty one, and a lock another copy
// keeps is told as busy, never as a failure of the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_path.h"
#include "files/disk_operations.h"

namespace morvaine {

using disk::FileIdentity;
using disk::FileText;

// How long a copy waits for another one to let go of a lock: attempts a pause apart, well under a second
// in all (an append, or a rewrite of a file of a few hundred kilobytes, takes a few milliseconds).
inline constexpr int kLockAttempts = 20;
inline constexpr int kLockPauseMs = 25;

// A folder of files under locks: the folder, the lock, read, append, replace, and which file is there now.
class FilesUnderLock {
public:
    // Holds a lock for as long as it lives.
    class Lock {
    public:
        virtual ~Lock() = default;
    };

    virtual ~FilesUnderLock() = default;
    // The folder, made when missing; true when it is there afterwards.
    virtual bool makeFolder(const FilePath& folder) = 0;
    // The lock that running copies share, on `lockFile` (made when missing): waits a bounded while for
    // another copy to let go of it. Not held when another copy kept it (busy) or the file cannot be made.
    struct Locking {
        std::unique_ptr<Lock> held;
        bool busy = false;
    };
    virtual Locking lock(const FilePath& lockFile) = 0;
    // The file, or its last `limit` bytes; or that there is no such file, or one that cannot be read.
    virtual FileText readTail(const FilePath& path, std::size_t limit) = 0;
    // `piece` at the end of the file in one write, flushed; makes the file when missing.
    virtual bool append(const FilePath& path, std::string_view piece) = 0;
    // The whole file anew: written beside it under a name of its own, flushed, and moved over it only when
    // complete.
    virtual bool replace(const FilePath& path, const std::string& content) = 0;
    // The file's size and identity; nothing when it is missing or cannot be asked.
    virtual std::optional<FileIdentity> identify(const FilePath& path) = 0;
};

// The eight hexadecimal digits of a temporary name "<file>.~xxxxxxxx.tmp": one call per attempt. A name
// that is taken already is never opened; the writer asks for the next suffix, 64 times at most, and then
// fails.
using TemporarySuffixes = std::function<std::uint32_t()>;
TemporarySuffixes clockTemporarySuffixes();
inline constexpr unsigned kTemporaryNameAttempts = 64;
// "race.mrv" -> "race.mrv.~1f3a09c2.tmp": a name of its own beside the file.
FilePath temporaryNameBeside(const FilePath& path, std::uint32_t unique);

// The real files.
class DiskFilesUnderLock final : public FilesUnderLock {
public:
    DiskFilesUnderLock() : DiskFilesUnderLock(clockTemporarySuffixes()) {}
    explicit DiskFilesUnderLock(TemporarySuffixes suffixes) : suffixes_(std::move(suffixes)) {}

    bool makeFolder(const FilePath& folder) override;
    Locking lock(const FilePath& lockFile) override;
    FileText readTail(const FilePath& path, std::size_t limit) override;
    bool append(const FilePath& path, std::string_view piece) override;
    bool replace(const FilePath& path, const std::string& content) override;
    std::optional<FileIdentity> identify(const FilePath& path) override;

private:
    TemporarySuffixes suffixes_;
};

// A file written whole, changed as it is now under its lock. `change` gets the file's text (empty for a
// missing file) and gives the text to write, or nothing when it cannot be changed (it would grow past what
// the reader reads). A file that cannot be read, or one longer than `maxRead` (of which only the end could
// be read: writing that back would lose its beginning), is not written.
enum class Rewrite { Written, Busy, Failed, TooLarge };
struct Rewritten {
    Rewrite outcome = Rewrite::Failed;
    bool read = false;   // the file was read under the lock (a missing one reads as empty)
    std::string before;  // what was read: the text the change was made to, or the end of a file too long
    std::string after;   // the text written
    // The file as the rewrite left it (asked under the lock), when it was read: the file written, or the one
    // that was not.
    std::optional<FileIdentity> identity;
};
Rewritten rewriteUnderLock(FilesUnderLock& files, const FilePath& file, const FilePath& lockFile, std::size_t maxRead,
                           const std::function<std::optional<std::string>(std::string_view text)>& change);

}  // namespace morvaine
