// frmMain, the program's one window: the status strip, the page buttons, the stacked pages with the
// field controls, the engine-position graph and "Apply". It builds them, dispatches their messages and
// runs the user's commands; the parts the core speaks to are classes of their own: the editor pages
// (editor_pages.h, the editor view), the status strip (status_strip_view.h) and the factory marks
// (factory_marks_view.h), over one set of controls (control_set.h). Everything runs on the thread that
// created it.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/command_gate.h"
#include "app/status_poll.h"
#include "app/win/accessible_object.h"
#include "app/win/administrator_restart.h"
#include "app/win/comparing_windows.h"
#include "app/win/control_builder.h"
#include "app/win/control_set.h"
#include "app/win/editor_pages.h"
#include "app/win/factory_marks_view.h"
#include "app/win/gdi_handles.h"
#include "app/win/layout.h"
#include "app/win/in_game_controls.h"
#include "app/win/panel_control.h"
#include "app/win/picture_control.h"
#include "app/win/setup_sharing.h"
#include "app/win/status_strip_view.h"
#include "app/win/window_base.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "factory/factory_marks.h"
#include "history/history.h"
#include "platform/win32_clipboard.h"
#include "presets/preset_file.h"

namespace morvaine::win {

inline constexpr wchar_t kMainWindowClass[] = L"MorvaineMain";
inline constexpr UINT_PTR kPollTimerId = 1;
// Builds the pages' controls a slice per tick once the window is up.
inline constexpr UINT_PTR kBuildPagesTimerId = 2;

class MainWindow final : public TopLevelWindow<MainWindow> {
public:
    // `gate` must be the dialogs `state` was made with: every command of the window runs through it.
    MainWindow(EditorState& state, PresetFiles& files, FilePath presetsFolder, CommandGate& gate);
    ~MainWindow();

    // Creates the window and runs its start-up; the window stays hidden until shown. Without the timer
    // nothing polls on its own (tests drive poll() themselves). Closing the window ends the message
    // loop only when quitOnClose is set.
    bool create(HINSTANCE instance, bool startTimer = true, bool quitOnClose = true);
    // The window is built at the DPI of the monitor it opens on. This builds it at another one instead, as
    // if it opened on a monitor of that scale; call it before create (tests compare a window moved to a
    // monitor with one started there).
    void startAtDpi(int dpi) { startDpi_ = dpi; }
    int dpi() const { return dpi_; }
    // The history the History window reads (the one EditorState::history records into); without one it
    // lists nothing.
    void setHistory(History* history) { comparing_.setHistory(history); }
    // Running as administrator (administrator_restart.h): whether this instance is (its title says so), and
    // how it starts an instance that is. Without a relaunch the offer's button does nothing.
    void setElevation(bool elevated, RelaunchPort* relaunch, HandoverFiles* files) {
        restart_.setElevation(elevated, relaunch, files);
        updateTitle();
    }
    // The texts an earlier instance handed over, read from `file` (which must outlive the window): put back
    // after the first load if it is their car and game, and the file taken once they stand in the boxes.
    void setHandover(Handover handover, HandedOverFile& file) { restart_.setHandover(std::move(handover), file); }
    // The hand-over this instance waits for the new one to take, if any; how long it waits (tests shorten it).
    const std::optional<FilePath>& handoverOnItsWay() const { return restart_.onItsWay(); }
    void setHandoverWait(int ms) { restart_.setWait(ms); }

    // Hotkeys, their notice and the kept setups (in_game_controls.h), from the settings file in
    // `programFolder` read through `settingsFiles`. Without it no key is bound; called after create, it
    // binds the keys at once.
    void setHotkeys(FilesUnderLock* settingsFiles, FilePath programFolder) {
        inGame_.setSettings(settingsFiles, std::move(programFolder));
    }
    const NoticeWindow& notice() const { return inGame_.notice(); }
    // The actions whose keys another program holds: they stay off.
    const std::vector<int>& keysNotBound() const { return inGame_.keysNotBound(); }

    // The owned windows, open or not.
    const CompareWindow& compareWindow() const { return comparing_.compareWindow(); }
    const HistoryWindow& historyWindow() const { return comparing_.historyWindow(); }
    const HotkeysWindow& hotkeysWindow() const { return inGame_.hotkeysWindow(); }

    // One tick of GetData_tmr.
    void poll();
    // The longest a slice of the pages' building goes on (tests set 0: one control per slice).
    void setBuildSlice(double ms) { sliceMs_ = ms; }

    // What the message loop asks of every message before it dispatches it: Ctrl+Z (undo of the last write
    // into the game while no edit waits for Apply), Ctrl+V (a setup from the clipboard) and the dialog keys,
    // of this window and of the compare and history windows. True when the message was handled.
    bool preTranslate(MSG& msg);

    // The controls, by role and index (nullptr for a control that does not exist). A page's control not made
    // yet is made with its page; through a const window, only what is made is found.
    HWND control(Role role, int index = 0) { return controls_.control(role, index); }
    HWND control(Role role, int index = 0) const { return controls_.built(role, index); }
    HWND Data_txt(int i) { return control(Role::Field, i); }
    HWND Data_txt(int i) const { return control(Role::Field, i); }
    HWND Data_cmb(int k) { return control(Role::List, k); }
    HWND Data_cmb(int k) const { return control(Role::List, k); }
    HWND Data_WHL(int k) { return control(Role::Tyre, k); }
    HWND Data_WHL(int k) const { return control(Role::Tyre, k); }
    HWND FRAME_cmd(int k) { return control(Role::PageButton, k); }
    HWND FRAME_cmd(int k) const { return control(Role::PageButton, k); }
    HWND DATA_frame(int k) { return control(Role::Page, k); }
    HWND DATA_frame(int k) const { return control(Role::Page, k); }

    COLORREF gameLampColour() const { return lampColour(strip_.gameLampOn()); }
    COLORREF carLampColour() const { return lampColour(strip_.carLampOn()); }
    COLORREF pageButtonColour(int k) const { return pages_.pageButtonColour(k); }
    // The tooltip of a control, "" when it has none.
    std::string tooltipText(HWND control) const;
    // The graph as it would be painted now.
    PictureSnapshot graphSnapshot() {
        control(Role::Picture);  // built by now
        return picture_.snapshot();
    }

    // The editor pages, as the core sees them.
    EditorPages& pages() { return pages_; }

private:
    friend class WindowBase<MainWindow>;
    friend class TopLevelWindow<MainWindow>;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void windowGone();

    // A command of this window's, through the gate, its messages in message boxes; false when the gate was
    // closed and nothing ran. The marks, the title, the owned windows and the keys catch up once it ends.
    template <class Command>
    bool command(Command&& run) {
        return gate_.run(CommandGate::Voice::Boxes, std::forward<Command>(run));
    }

    struct ButtonCommand {
        Role role;
        void (MainWindow::*click)();
    };
    static std::span<const ButtonCommand> buttonCommands();

    bool onCreate();
    void onDestroy();
    void onCommand(HWND from, int code);
    bool onDrawItem(const DRAWITEMSTRUCT& item);
    LRESULT onCtlColor(UINT msg, HDC dc, HWND from);
    void onEraseBackground(HDC dc);
    void onActivate(bool active);
    void onTimer(UINT_PTR id);

    // The window's own events.
    void Form_Load();
    void FormSETUP();
    void FRAME_cmd_Click(int k);
    void GetData_tmr_Timer();
    void Apply_btn_Click();
    void SavePreset_btn_Click();
    void LoadPreset_btn_Click();
    void DefCar_btn_Click();
    void DefAll_btn_Click();
    void RestartElevated_btn_Click() { restart_.restartClicked(hwnd_); }
    // The window and its owned windows enabled or disabled together (while a hand-over waits).
    void enableWindows(bool enabled) {
        EnableWindow(hwnd_, enabled ? TRUE : FALSE);
        comparing_.enable(enabled);
        if (HWND hotkeys = inGame_.hotkeysWindow().hwnd()) EnableWindow(hotkeys, enabled ? TRUE : FALSE);
    }

    // The Presets page's buttons on playing without leaving the game.
    void KeepSetup_btn_Click() { inGame_.keepClicked(); }
    void Hotkeys_btn_Click() { inGame_.hotkeysClicked(); }
    bool editsWait() const {
        HWND apply = controls_.built(Role::Apply);
        return apply && IsWindowEnabled(apply);
    }

    // The Presets page's buttons of the Compare and History windows (comparing_windows.h).
    void ComparePreset_btn_Click() { comparing_.comparePresetClicked(); }
    void CompareFactory_btn_Click() { comparing_.compareFactoryClicked(); }
    void ShowHistory_btn_Click() { comparing_.historyClicked(); }
    // The Presets page's buttons that share a setup (setup_sharing.h).
    void CopySetup_btn_Click() { sharing_.copyClicked(); }
    void PasteSetup_btn_Click() { sharing_.pasteClicked(); }
    // What an owned window takes from this one.
    CompanionLook companionLook() const { return {hwnd_, instance_, dpi_}; }

    void createBrushes();
    bool createControls(int page, bool slice = false);
    void buildPage(int page);
    void buildNextSlice();
    void addTooltip(HWND control, std::string_view text);
    void setZOrder();

    // Catching up after a command or a keystroke (main_window_marks.cpp): the factory marks (marks_), the
    // title that tells what Ctrl+Z does, the owned windows and the keys.
    void afterCommand();
    void marksMayHaveChanged(std::optional<BoxRef> box);
    void refreshMarks();
    void updateTitle();
    bool undoShortcut(const MSG& msg);
    void relayTooltipMouse(const MSG& msg);

    // What the controls say to a screen reader (accessible_names.cpp).
    void giveAccessibleTexts(std::size_t firstSlot = 0);
    AccessibleText accessibleTextOf(HWND h);

    // A move to a monitor of another scale (main_window_dpi.cpp): fonts made for the new DPI and every
    // control laid out again at it; the window then takes the size its layout needs there.
    void takeDpi(int dpi);
    RECT outerRectAt(int dpi, int left, int top) const;

    Scale scale() const { return {dpi_}; }
    int px(int twips) const { return scale().px(twips); }
    RECT pixels(const TwipRect& r) const { return scale().pixels(r); }
    HFONT font(FontRole role) const { return fonts_.get(role); }
    const Slot* slotOf(HWND hwnd) const { return controls_.slotOf(hwnd); }
    static COLORREF lampColour(bool on) { return on ? kLampOnColour : kLampOffColour; }

    EditorState& state_;
    PresetFiles& files_;
    FilePath presetsFolder_;
    CommandGate& gate_;

    HINSTANCE instance_ = nullptr;
    bool quitOnClose_ = true;
    bool ready_ = false;  // change notifications count only once start-up is done
    // A slice of the pages' building ends after this long, or sooner when the user or another program
    // waits for an answer.
    double sliceMs_ = 20.0;

    int startDpi_ = 0;   // see startAtDpi
    LayoutFonts fonts_;
    Brush windowBrush_, panelBrush_, actionBrush_, carBoxBrush_, lampOffBrush_, lampOnBrush_, selectedBrush_;
    PanelLook panelLook_{};
    ControlSet controls_{[this](int page) { buildPage(page); }};
    HWND tooltip_ = nullptr;
    PictureControl picture_;

    FactoryMarksView marks_{controls_, state_};
    bool marksStale_ = false;
    std::string titleCaption_;
    NameAnnouncer announcer_;  // the lamps' and the status's names, as last announced
    StatusStripView strip_{controls_, state_, announcer_};
    EditorPages pages_{controls_, picture_, announcer_, state_, [this](std::optional<BoxRef> box) { marksMayHaveChanged(box); }};

    ComparingWindows comparing_{{state_, pages_, files_, presetsFolder_, gate_, [this] { return companionLook(); },
                                 [this] { return editsWait(); }}};
    Win32Clipboard clipboard_;
    SetupSharing sharing_{{state_, pages_, files_, clipboard_, comparing_, gate_, [this] { return editsWait(); }}};
    InGameControls inGame_{{state_, pages_, files_, presetsFolder_, gate_, controls_, [this] { return companionLook(); },
                            [this] { return editsWait(); }}};
    AdministratorRestart restart_{{state_, pages_, pages_, strip_, gate_, [this](bool on) { enableWindows(on); },
                                   [this] { inGame_.letKeysGo(); }, [this] { inGame_.neverTakeKeysAgain(); }}};
};

}  // namespace morvaine::win
