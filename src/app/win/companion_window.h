// The frame the compare and the history windows share: a window of its own, owned by the main window, with
// one line of text, a report-view list and a row of push buttons, in the main window's GUI font and scaled
// by its DPI. It takes the dialog keys through preTranslate (the main window's message loop calls it):
// Tab moves, Enter presses the focused button or else the default one, Escape closes. Its texts are UTF-8.
// Nothing here knows what the rows mean; a window built on it fills them and reacts to its buttons.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvaine::win {

// What an owned window takes from the main window.
struct CompanionLook {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    int dpi = 96;
    HFONT font = nullptr;  // the main window's GUI font, built for its DPI
};

// UTF-8 to UTF-16 and back; an invalid sequence becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

class CompanionWindow {
public:
    CompanionWindow() = default;
    virtual ~CompanionWindow();
    CompanionWindow(const CompanionWindow&) = delete;
    CompanionWindow& operator=(const CompanionWindow&) = delete;

    bool isOpen() const { return hwnd_ != nullptr; }
    HWND hwnd() const { return hwnd_; }
    HWND list() const { return list_; }
    // The line of text, and the note that stands in the list's place while there is nothing to list.
    HWND line() const { return line_; }
    HWND note() const { return note_; }
    // The buttons in their order, or nullptr.
    HWND button(std::size_t index) const { return index < buttons_.size() ? buttons_[index] : nullptr; }

    // The dialog keys for this window; true when the message was one and has been handled.
    bool preTranslate(MSG& msg);
    void close();

protected:
    struct Frame {
        std::string_view title;
        std::span<const std::string_view> columns;
        std::span<const std::string_view> buttons;
        std::size_t defaultButton;
        bool lineAtTop;
        int width;   // of the client area, in twips
        int height;
    };

    // Creates the window and shows it, or brings the open one to the front. False when it cannot be made.
    bool open(const CompanionLook& look, const Frame& frame);
    void setTitle(std::string_view text);
    void setLine(std::string_view text);
    void setColumnTitle(int column, std::string_view text);
    // The rows, one text per column, each column then as wide as its texts or its title. A note that is not
    // empty stands in the list's place instead.
    void setRows(const std::vector<std::vector<std::string>>& rows, std::string_view note = {});
    // The selected row, or -1.
    int selectedRow() const;
    void selectRow(int row);
    void enableButton(std::size_t index, bool enabled);

    virtual void onButton(std::size_t index) = 0;
    virtual void onSelectionChanged() {}

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void layout();
    void pressDefault();
    int px(int twips) const { return MulDiv(twips, look_.dpi, 1440); }

    HWND hwnd_ = nullptr;
    HWND list_ = nullptr;
    HWND line_ = nullptr;
    HWND note_ = nullptr;
    std::vector<HWND> buttons_;
    std::size_t defaultButton_ = 0;
    bool lineAtTop_ = true;
    bool lineEmpty_ = false;
    int columnCount_ = 0;
    std::vector<std::wstring> columnTitles_;
    CompanionLook look_;
    HWND focusBeforeDeactivation_ = nullptr;
};

}  // namespace morvaine::win
