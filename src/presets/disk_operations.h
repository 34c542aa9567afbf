// The three whole-file operations a preset save needs beyond reading and writing a file, one
// implementation per system: POSIX calls (disk_operations_posix.cpp) or Win32 calls
// (platform/win32_disk_operations.cpp).
#pragma once

#include "base/file_path.h"

namespace morvaine::disk {

bool isFolder(const FilePath& path);
// Moves `from` onto `to` in one step, replacing a file of that name.
bool replaceWith(const FilePath& from, const FilePath& to);
void removeFile(const FilePath& path);

}  // namespace morvaine::disk
