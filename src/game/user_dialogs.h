// The user-facing dialogs the core needs: a message box with one OK button, and the preset file dialog.
// The Win32 adapter shows the real ones; tests answer them.
#pragma once

#include "base/file_path.h"
#include <optional>
#include <string>
#include <string_view>

namespace morvaine {

// The program's own title for message boxes that name none of their own.
inline constexpr std::string_view kProgramTitle = "Morvaine";

enum class FileDialogMode { Open, Save };

// Set up afresh before every use of the preset file dialog.
struct FileDialogSetup {
    std::string filterName = "Morvaine";   // the one filter entry: description ...
    std::string filterPattern = "*.mrv";   // ... and pattern
    std::string fileName = "*.mrv";        // shown in the name box
    FilePath initialFolder;                // the program's folder followed by "Presets"
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // A modal message box with a single OK button and no icon; returns when the user has pressed OK.
    virtual void message(std::string_view text, std::string_view title = kProgramTitle) = 0;
    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<FilePath> choosePresetFile(FileDialogMode mode, const FileDialogSetup& setup) = 0;
};

}  // namespace morvaine
