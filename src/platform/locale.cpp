#include "platform/locale.h"

#include <windows.h>

#include <string>

namespace morvaine {

NumberFormat userNumberFormat() {
    NumberFormat format;
    char separator[8] = {};
    // The result counts the terminating zero, so 2 or more means at least one character came back.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) >= 2)
        format.decimalSeparator = separator[0];
    return format;
}

FilePath programFolder() {
    // GetModuleFileNameW truncates silently; grow the buffer until the whole path fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            const std::size_t lastSeparator = buffer.find_last_of(L"\\/");
            return lastSeparator == std::wstring::npos ? FilePath() : buffer.substr(0, lastSeparator);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace morvaine
