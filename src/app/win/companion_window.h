// The frame the compare, history and hotkeys windows share: a window of its own, owned by the main window,
// with one line of text, a report-view list, optionally a control of the window's own under its label and a
// box that shows the selected row in full, and a row of push buttons, optionally with a check box at its
// left end. It owns the font it draws with and
// follows its own DPI: it opens at its owner's (or at its monitor's, when that differs) and, moved to a
// monitor of another scale, lays itself out again from its twips with a font made for the new DPI, exactly
// as a window opened there. It takes the dialog keys through
// preTranslate (the main window's message loop calls it): Tab moves, Enter presses the focused button or
// else the default one, Escape closes, and a held key presses a button once. Its texts are UTF-8. Nothing
// here knows what the rows mean; a window built on it fills them and reacts to its buttons.
#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/win/gdi_handles.h"
#include "app/win/window_base.h"
#include "base/file_path.h"

namespace morvaine::win {

// What an owned window takes from the main window.
struct CompanionLook {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    int dpi = 96;  // the owner's
};

// A key held down presses a button once: true for an auto-repeat of Enter (which presses the focused or the
// default button) aimed at `window` or a control in it, and of Space on a button. The message loop swallows
// it; typing keeps its repeats (Space in a box).
bool isHeldButtonKey(HWND window, const MSG& msg);

class CompanionWindow : public TopLevelWindow<CompanionWindow> {
public:
    CompanionWindow() = default;
    virtual ~CompanionWindow();

    bool isOpen() const { return hwnd_ != nullptr; }
    int dpi() const { return dpi_; }
    HWND list() const { return list_; }
    // The line of text, and the note that stands in the list's place while there is nothing to list.
    HWND line() const { return line_; }
    HWND note() const { return note_; }
    // The read-only box that shows the selected row in full, and its label; nullptr in a window without.
    HWND details() const { return details_; }
    HWND detailsLabel() const { return detailsLabel_; }
    // The control below the list and its label; nullptr in a window without.
    HWND entry() const { return entry_; }
    HWND entryLabel() const { return entryLabel_; }
    // The check box left of the buttons, or nullptr.
    HWND check() const { return check_; }
    // The buttons in their order, or nullptr.
    HWND button(std::size_t index) const { return index < buttons_.size() ? buttons_[index] : nullptr; }

    // Files dropped on the window; a window without it takes no drops.
    std::function<void(std::vector<FilePath>)> onFilesDropped;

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
        // The label of the details box below the list; none without one.
        std::string_view detailsLabel = {};
        // The last column may end at the list's edge, cut, instead of making the list scroll sideways: the
        // details box shows the whole text.
        bool lastColumnMayBeCut = false;
        // A control of the window's own below the list (a hot-key control), under its label; none without a
        // class.
        const wchar_t* entryClass = nullptr;
        std::string_view entryLabel = {};
        // A check box at the left end of the button row; none without a label.
        std::string_view checkLabel = {};
    };

    // Creates the window and shows it, or brings the open one to the front. False when it cannot be made.
    bool open(const CompanionLook& look, const Frame& frame);
    void setTitle(std::string_view text);
    void setLine(std::string_view text);
    void setColumnTitle(int column, std::string_view text);
    // The rows, one text per column; the columns are then sized to their texts and the list's width. A note
    // that is not empty stands in the list's place instead.
    void setRows(const std::vector<std::vector<std::string>>& rows, std::string_view note = {});
    void setDetails(std::string_view text);
    // The selected row, or -1.
    int selectedRow() const;
    void selectRow(int row);
    void enableButton(std::size_t index, bool enabled);

    virtual void onButton(std::size_t index) = 0;
    virtual void onSelectionChanged() {}
    // The check box was ticked or cleared by the user.
    virtual void onCheck(bool) {}
    void setCheck(bool checked);

private:
    friend class WindowBase<CompanionWindow>;
    friend class TopLevelWindow<CompanionWindow>;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void windowGone();
    void layout();
    void fitColumns();
    void rememberSize();
    void useFont(Font font);
    void takeDpi(int dpi);
    // The outer rectangle of the window at this DPI with its top-left corner at (left, top).
    RECT outerRectAt(int dpi, int left, int top) const;
    void pressDefault();
    int px(int twips) const { return MulDiv(twips, dpi_, 1440); }
    int columnTitleWidth(int column) const;
    // The width of a control's caption in the window's font.
    int captionWidth(HWND control) const;

    HWND list_ = nullptr;
    HWND line_ = nullptr;
    HWND note_ = nullptr;
    HWND detailsLabel_ = nullptr;
    HWND details_ = nullptr;
    HWND entryLabel_ = nullptr;
    HWND entry_ = nullptr;
    HWND check_ = nullptr;
    std::vector<HWND> buttons_;
    std::size_t defaultButton_ = 0;
    bool lineAtTop_ = true;
    bool lineEmpty_ = false;
    bool lastColumnMayBeCut_ = false;
    int columnCount_ = 0;
    std::vector<std::wstring> columnTitles_;
    CompanionLook look_;
    Font font_;
    // The client area in twips: what the frame asks for, or what the user sized it to. A new DPI makes the
    // same twips, so a window moved to a monitor looks like one opened there.
    SIZE clientTwips_{};
};

}  // namespace morvaine::win
