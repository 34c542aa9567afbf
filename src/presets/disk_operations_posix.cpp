/*
 * Wraps stat, rename and unlink for whole-file work; a path that stat cannot examine counts as no
 * folder, and removal reports nothing.
 */
#include "presets/disk_operations.h"

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace morvaine::disk {

bool isFolder(const FilePath& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool replaceWith(const FilePath& from, const FilePath& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

void removeFile(const FilePath& path) { ::unlink(path.c_str()); }

}  // namespace morvaine::disk
