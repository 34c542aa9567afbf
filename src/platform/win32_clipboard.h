// The clipboard through the Win32 calls. A setup goes on it in two formats at once: a format registered
// for Morvaine holding the preset's text byte for byte (other programs ignore it; another Morvaine pastes
// it exactly), and CF_UNICODETEXT holding the listing, from the system's code page, for everything else.
// Pasting prefers the registered format and takes the Unicode text otherwise, back to the code page.
#pragma once

#include <windows.h>

#include "sharing/shared_setup.h"

namespace morvaine {

inline constexpr wchar_t kSetupClipboardFormat[] = L"Morvaine setup";

class Win32Clipboard final : public ClipboardPort {
public:
    // The clipboard is opened for this window (setting it is what makes a copy possible at all).
    void setOwner(HWND owner) { owner_ = owner; }

    bool putSetup(const SharedSetup& setup) override;
    Taken takeText(std::size_t limit) override;

private:
    HWND owner_ = nullptr;
};

}  // namespace morvaine
