#include "platform/win32_clipboard.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/text_conversion.h"

namespace morvaine {

namespace {

// Another program may hold the clipboard for a moment (a clipboard manager reads every change): a few
// short tries before it counts as busy.
constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenRetryMs = 10;

class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) {
        for (int attempt = 0; attempt < kOpenAttempts && !open_; ++attempt) {
            if (attempt > 0) Sleep(kOpenRetryMs);
            open_ = OpenClipboard(owner) != FALSE;
        }
    }
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    explicit operator bool() const { return open_; }

private:
    bool open_ = false;
};

UINT setupFormat() {
    static const UINT format = RegisterClipboardFormatW(kSetupClipboardFormat);
    return format;
}

// A movable block holding these bytes; the clipboard owns it once SetClipboardData took it.
bool putBlock(UINT format, const void* data, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return false;
    void* target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(target, data, size);
    GlobalUnlock(block);
    if (SetClipboardData(format, block)) return true;
    GlobalFree(block);
    return false;
}

// The block's characters up to its first NUL, or nothing when the block holds more than `limit` of them
// (read no further than that).
template <class Char>
std::optional<std::basic_string<Char>> blockText(HANDLE block, std::size_t limit) {
    const std::size_t size = GlobalSize(block) / sizeof(Char);
    const auto* chars = static_cast<const Char*>(GlobalLock(block));
    if (!chars) return std::basic_string<Char>();
    std::size_t length = 0;
    while (length < size && length <= limit && chars[length] != Char(0)) ++length;
    std::optional<std::basic_string<Char>> text;
    if (length <= limit) text.emplace(chars, length);
    GlobalUnlock(block);
    return text;
}

}  // namespace

bool Win32Clipboard::putSetup(const SharedSetup& setup) {
    const UINT format = setupFormat();
    if (!owner_ || format == 0) return false;
    OpenedClipboard clipboard(owner_);
    if (!clipboard || !EmptyClipboard()) return false;
    const std::wstring listing = fromAnsi(setup.listing);
    // Each with its NUL, as text on the clipboard ends.
    return putBlock(format, setup.presetText.c_str(), setup.presetText.size() + 1) &&
           putBlock(CF_UNICODETEXT, listing.c_str(), (listing.size() + 1) * sizeof(wchar_t));
}

ClipboardPort::Taken Win32Clipboard::takeText(std::size_t limit) {
    OpenedClipboard clipboard(owner_);
    if (!clipboard) return {Taken::Kind::Busy, {}};
    const UINT format = setupFormat();
    if (format != 0 && IsClipboardFormatAvailable(format)) {
        if (HANDLE block = GetClipboardData(format)) {
            std::optional<std::string> text = blockText<char>(block, limit);
            if (!text) return {Taken::Kind::TooLong, {}};
            return {Taken::Kind::Setup, std::move(*text)};
        }
    }
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
            std::optional<std::wstring> text = blockText<wchar_t>(block, limit);
            if (!text) return {Taken::Kind::TooLong, {}};
            std::string ansi = toAnsi(*text);
            if (ansi.size() > limit) return {Taken::Kind::TooLong, {}};
            return {Taken::Kind::Text, std::move(ansi)};
        }
    }
    return {Taken::Kind::Empty, {}};
}

}  // namespace morvaine
