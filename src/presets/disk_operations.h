// The whole-file operations the preset saves and the history need beyond reading and writing a file, one
// implementation per system: POSIX calls (disk_operations_posix.cpp) or Win32 calls
// (platform/win32_disk_operations.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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
// The file, or only its last `limit` bytes when it is longer; nothing when it cannot be opened or read.
std::optional<std::string> readTail(const FilePath& path, std::size_t limit);

}  // namespace morvaine::disk
