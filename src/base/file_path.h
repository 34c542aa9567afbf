// A file or folder name as the system takes it: UTF-16 on Windows, bytes elsewhere. A plain string, so
// that the program carries no path library it does not need; std::filesystem::path converts to and from
// it implicitly, which is all the tests need.
#pragma once

#include <string>
#include <string_view>

namespace morvaine {

#ifdef _WIN32
using FilePathChar = wchar_t;
inline constexpr FilePathChar kFolderSeparator = L'\\';
#else
using FilePathChar = char;
inline constexpr FilePathChar kFolderSeparator = '/';
#endif
using FilePath = std::basic_string<FilePathChar>;

// `path` followed by an ASCII `tail` (a suffix such as ".tmp"), widened character by character.
inline FilePath withSuffix(FilePath path, std::string_view asciiTail) {
    path.append(asciiTail.begin(), asciiTail.end());
    return path;
}

// The entry `asciiName` inside `folder`.
inline FilePath inFolder(FilePath folder, std::string_view asciiName) {
    if (!folder.empty() && folder.back() != kFolderSeparator && folder.back() != FilePathChar('/'))
        folder.push_back(kFolderSeparator);
    return withSuffix(std::move(folder), asciiName);
}

}  // namespace morvaine
