#include "presets/disk_operations.h"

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

}  // namespace morvaine::disk
