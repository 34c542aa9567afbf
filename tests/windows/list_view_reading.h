// Reading what an owned window shows, as a screen reader or a user would: its texts in UTF-8 and the rows
// of its list view, column by column.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace morvaine::testing {

inline std::string utf8(const wchar_t* text) {
    // Length -1 makes the count include the closing zero: "XRG" gives 4, and the last resize cuts
    // the string back to 3.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // A failed conversion gives 0; one character is kept then, so that the resize below ends at an
    // empty string instead of going below zero.
    std::string s(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, s.data(), n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

// Text beyond 1023 characters is cut off; wideWindowText sizes its buffer to the window and has no
// such limit.
inline std::string wideText(HWND h) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(h, buffer, 1024);
    return utf8(buffer);
}

inline std::wstring wideWindowText(HWND h) {
    std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    // The length asked for beforehand may be larger than the text really is, so the string is cut
    // to the count that was copied, which leaves out the closing zero.
    s.resize(static_cast<std::size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

inline int columnCount(HWND list) {
    return static_cast<int>(SendMessageW(ListView_GetHeader(list), HDM_GETITEMCOUNT, 0, 0));
}

inline std::vector<std::string> columnTitles(HWND list) {
    std::vector<std::string> titles;
    for (int c = 0; c < columnCount(list); ++c) {
        wchar_t buffer[256] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = buffer;
        column.cchTextMax = 256;
        SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        titles.push_back(utf8(buffer));
    }
    return titles;
}

inline std::vector<std::vector<std::string>> rows(HWND list) {
    std::vector<std::vector<std::string>> all;
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < count; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < columnCount(list); ++c) {
            wchar_t buffer[1024] = {};
            // The row travels in the message's first parameter and the column in iSubItem; column
            // 0 is the item's own text.
            LVITEMW item{};
            item.iSubItem = c;
            item.pszText = buffer;
            item.cchTextMax = 1024;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
            row.push_back(utf8(buffer));
        }
        all.push_back(std::move(row));
    }
    return all;
}

inline void selectRow(HWND list, int row) {
    LVITEMW item{};
    // Only the bits in the mask change, so other item states stay. Focus moves with the selection,
    // as it does when a user clicks a row.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace morvaine::testing
