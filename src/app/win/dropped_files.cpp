/*
 * Turns a drop handle into a list of paths, and cuts a path down to its file name in the ANSI code
 * page.
 */
#include "app/win/dropped_files.h"

#include "platform/text_conversion.h"

namespace morvaine::win {

std::vector<FilePath> droppedFiles(HDROP drop) {
    std::vector<FilePath> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        FilePath path(length + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
        if (!path.empty()) paths.push_back(std::move(path));
    }
    // Ends the handle's life, so it must follow the last query, and the caller cannot use `drop`
    // afterwards.
    DragFinish(drop);
    return paths;
}

std::string ansiFileName(const FilePath& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return toAnsi(slash == FilePath::npos ? path : path.substr(slash + 1));
}

}  // namespace morvaine::win
