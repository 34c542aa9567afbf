// Words of the program's own for a screen reader, where the ones the system finds would be wrong or missing:
// a control answers a screen reader's request for its object (WM_GETOBJECT, client area) with the system's
// standard object for it, wrapped so that its name and description come from the program and everything
// else from the standard object.
//
// oleacc.dll is loaded from the system folder when the first request arrives, so a run without a screen
// reader never loads it, and a copy beside the program is never taken. Texts are in the ANSI code page,
// like every text of the window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <unordered_map>

namespace morvaine::win {

// An empty text leaves the standard one.
struct AccessibleText {
    std::string name;
    std::string description;
};
// Asked at the moment a screen reader asks, on the window's thread.
using AccessibleTextSource = std::function<AccessibleText()>;

// The control answers with these texts from now on, as long as it lives. False when it already does (the
// first source stays) or cannot.
bool giveAccessibleText(HWND control, AccessibleTextSource source);

// What a screen reader reads of a live control (a lamp, the status) changes: it is told once per change,
// as EVENT_OBJECT_NAMECHANGE of the control's client object.
class NameAnnouncer {
public:
    // The name the control has from the start; saying it again is no change.
    void remember(HWND control, std::string name) { said_[control] = std::move(name); }
    // Tells screen readers when `name` differs from what the control said last.
    void say(HWND control, std::string name);
    // What the control said last ("" before it said anything).
    std::string said(HWND control) const;

private:
    std::unordered_map<HWND, std::string> said_;
};

}  // namespace morvaine::win
