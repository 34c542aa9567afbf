// The user dialogs over the real Win32 ones: MessageBoxA and the standard open / save file dialogs.
// Both are modal to the owner window, which the main window sets once it exists.
#pragma once

#include <windows.h>

#include "game/user_dialogs.h"

namespace morvaine {

class Win32Dialogs final : public UserDialogs {
public:
    explicit Win32Dialogs(HWND owner = nullptr) : owner_(owner) {}

    void setOwner(HWND owner) { owner_ = owner; }
    HWND owner() const { return owner_; }

    void message(std::string_view text, std::string_view title = kProgramTitle) override;
    std::optional<FilePath> choosePresetFile(FileDialogMode mode, const FileDialogSetup& setup) override;

private:
    HWND owner_;
};

}  // namespace morvaine
