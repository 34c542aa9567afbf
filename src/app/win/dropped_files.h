// Files dragged from Explorer and dropped on a window (WM_DROPFILES), as their paths; the drop's own memory
// is freed here. A window takes drops once it has called DragAcceptFiles.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "base/file_path.h"

namespace morvaine::win {

std::vector<FilePath> droppedFiles(HDROP drop);

}  // namespace morvaine::win
