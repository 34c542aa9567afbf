// Files dragged from Explorer and dropped on a window (WM_DROPFILES), as their paths; the drop's own memory
// is freed here. A window takes drops once it has called DragAcceptFiles.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "base/file_path.h"

namespace morvaine::win {

std::vector<FilePath> droppedFiles(HDROP drop);

// A file's name as a message box names it: in the code page the core's messages are in.
std::string ansiFileName(const FilePath& path);

}  // namespace morvaine::win
