#include "platform/text_conversion.h"

#include <algorithm>

namespace morvaine {

namespace {

std::wstring toWide(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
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

std::string toUtf8(std::wstring_view utf16) { return toNarrow(CP_UTF8, utf16); }

}  // namespace morvaine
