/*
 * Converts texts between the ANSI code page, UTF-8 and UTF-16, with UTF-16 as the middle step
 * between the other two. The named conversions only pick a code page for toWide or toNarrow;
 * textInCodePage first works out a file's encoding, then chains them.
 */
#include "platform/text_conversion.h"

#include <algorithm>

namespace morvaine {

namespace {

std::wstring toWide(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // The first call only measures. The explicit size keeps a terminating zero out of the count,
    // and a failed call gives 0, hence an empty result.
    const int n = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), n);
    return wide;
}

std::string toNarrow(UINT codePage, std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0) WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
    return text;
}

}  // namespace

std::wstring fromAnsi(std::string_view text) { return toWide(CP_ACP, text); }

std::string toAnsi(std::wstring_view wide) { return toNarrow(CP_ACP, wide); }

std::wstring fromUtf8(std::string_view utf8) { return toWide(CP_UTF8, utf8); }

std::string textInCodePage(std::string_view bytes) {
    const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        const bool little = starts("\xFF\xFE");
        std::wstring wide;
        // FF FE 41 00 and FE FF 00 41 both give 0x0041; an odd last byte is dropped.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
            wide += static_cast<wchar_t>(little ? first | (second << 8) : (first << 8) | second);
        }
        return toAnsi(wide);
    }
    if (starts("\xEF\xBB\xBF")) return toAnsi(fromUtf8(bytes.substr(3)));
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Unlike toWide, this call is strict: a lone E9 makes it return 0, so such bytes are kept as
    // code page text.
    const bool utf8 = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                          nullptr, 0) > 0;
    return !ascii && utf8 ? toAnsi(fromUtf8(bytes)) : std::string(bytes);
}

std::string toUtf8(std::wstring_view utf16) { return toNarrow(CP_UTF8, utf16); }

}  // namespace morvaine
