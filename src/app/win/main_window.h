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
#include "app/handover.h"
#include "app/hotkeys.h"
#include "app/restart_elevated.h"
#include "app/status_poll.h"
#include "app/win/accessible_object.h"
#include "app/win/compare_window.h"
#include "app/win/control_builder.h"
#include "app/win/control_set.h"
#include "app/win/editor_pages.h"
#include "app/win/factory_marks_view.h"
#include "app/win/gdi_handles.h"
#include "app/win/history_window.h"
#include "app/win/layout.h"
#include "app/win/hotkeys_window.h"
#include "app/win/notice_window.h"
#include "app/win/panel_control.h"
#include "app/win/picture_control.h"
#include "app/win/status_strip_view.h"
#include "app/win/window_base.h"
#include "cardata/editor_state.h"
#include "cardata/editor_view.h"
#include "factory/factory_marks.h"
#include "history/history.h"
#include "platform/win32_hotkeys.h"
#include "presets/preset_file.h"
#include "settings/settings.h"

namespace morvaine::win {

inline constexpr wchar_t kMainWindowClass[] = L"MorvaineMain";
inline constexpr UINT_PTR kPollTimerId = 1;
// While a hand-over is on its way to the instance started as administrator: how often to look.
inline constexpr UINT_PTR kHandoverTimerId = 3;
inline constexpr UINT kHandoverLookMs = 100;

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
    void setHistory(History* history) { history_ = history; }
    // Running as administrator (main_window_elevation.cpp): whether this instance is (its title says so),
    // and how it starts an instance that is. Without a relaunch the offer's button does nothing.
    void setElevation(bool elevated, RelaunchPort* relaunch, HandoverFiles* files);
    // The texts an earlier instance handed over, read from `file` (which must outlive the window): put back
    // after the first load if it is their car and game, and the file taken once they stand in the boxes.
    void setHandover(Handover handover, HandedOverFile& file) { handover_ = PendingHandover{std::move(handover), &file}; }
    // The hand-over this instance waits for the new one to take, if any; how long it waits (tests shorten it).
    const std::optional<FilePath>& handoverOnItsWay() const { return handingOver_; }
    void setHandoverWait(int ms) { handoverWaitMs_ = ms; }

    // Hotkeys, their notice and the kept setups (main_window_hotkeys.cpp), from the settings file in
    // `programFolder` read through `settingsFiles`. Without it no key is bound; called after create, it
    // binds the keys at once.
    void setHotkeys(FilesUnderLock* settingsFiles, FilePath programFolder);
    const NoticeWindow& notice() const { return notice_; }
    // The actions whose keys another program holds: they stay off.
    const std::vector<int>& keysNotBound() const { return keysNotBound_; }

    // The owned windows, open or not.
    const CompareWindow& compareWindow() const { return compare_; }
    const HistoryWindow& historyWindow() const { return historyWindow_; }
    const HotkeysWindow& hotkeysWindow() const { return hotkeysWindow_; }

    // One tick of GetData_tmr.
    void poll();

    // What the message loop asks of every message before it dispatches it: Ctrl+Z (undo of the last write
    // into the game while no edit waits for Apply) and the dialog keys, of this window and of the compare
    // and history windows. True when the message was handled.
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
    void RestartElevated_btn_Click();
    void putHandoverBack();
    void watchHandedOver();
    // The window and its owned windows enabled or disabled together (while a hand-over waits).
    void enableWindows(bool enabled);

    // Hotkeys (main_window_hotkeys.cpp).
    // The settings as the file holds them now; a file that cannot be read leaves them as they were, and the
    // failure is told when `tellFailure`. False then.
    bool readSettings(bool tellFailure);
    void settingsNowKnown();
    // The keys the settings bind are held (registered) unless the key box has the focus, a hand-over waits
    // or the window closes for the new instance; they are taken again only while the gate is open (the end
    // of the command under way takes them).
    void holdKeysAsWanted();
    void rebindHotkeys();
    void releaseHotkeys();
    void onHotkey(WPARAM id);
    void keepSetup();
    void tell(const KeyOutcome& outcome);
    void KeepSetup_btn_Click();
    void Hotkeys_btn_Click();
    // The Presets page's line on the loaded car's kept setup, and its button to keep one or stop keeping it.
    void showKeptSetup();
    HotkeysWindow::Content hotkeysContent() const;
    void setHotkey(int action, const Hotkey& key);
    void chooseSlotPreset(int action);
    std::optional<std::string> choosePresetForSettings();
    void clearSlotPreset(int action);
    // The settings changed as `change` says, in the file and here (as the file then holds them); a failure is
    // told when `tellFailure`.
    SettingsSave changeSetting(const std::function<void(Settings&)>& change, bool tellFailure = true);
    // Where the window opens: where it was closed last, while that place is still on a screen; else the
    // program's own place. In pixels at dpi_.
    POINT startPlace() const;
    void rememberPlace();

    // The compare and history windows (main_window_companions.cpp).
    void ComparePreset_btn_Click();
    void CompareFactory_btn_Click();
    void ShowHistory_btn_Click();
    void showComparison(CompareSource source);
    Comparison compareWith(const CompareSource& source);
    void loadSource(const CompareSource& source);
    void restore(const HistoryEntry& entry);
    HistoryWindow::Content historyContent();
    CompanionLook companionLook() const;
    // After a poll or a command: the open windows show the car and game there are now, and what a write
    // changed.
    void refreshCompanions();

    void createBrushes();
    bool createControls(int page);
    void buildPage(int page);
    void buildNextPage();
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
    void giveAccessibleTexts();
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

    History* history_ = nullptr;
    bool elevated_ = false;
    RelaunchPort* relaunch_ = nullptr;
    HandoverFiles* handoverFiles_ = nullptr;
    std::optional<PendingHandover> handover_;  // until the first load
    // Handed over and not yet taken: the window is disabled and polls nothing meanwhile, so that the texts
    // stay as they were if the new instance does not take them.
    std::optional<FilePath> handingOver_;
    ULONGLONG handingOverSince_ = 0;
    int handoverWaitMs_ = kHandoverWaitMs;
    CompareWindow compare_;
    HistoryWindow historyWindow_;

    FilesUnderLock* settingsFiles_ = nullptr;
    bool settingsRead_ = false;         // the file has been read once (or found missing) since the start
    bool settingsFailureTold_ = false;  // its read failing has been said
    WindowPlace openedAt_;              // where the window opened: closed there, it never moved
    bool keysHeld_ = false;             // the keys the settings bind are registered (those the system took)
    bool closingForRestart_ = false;    // the new instance takes the keys: this one never takes them again
    FilePath programFolder_;
    Settings settings_;
    Win32HotkeyPort hotkeyPort_;
    HotkeyBindings bindings_;
    std::vector<int> keysNotBound_;
    NoticeWindow notice_;
    HotkeysWindow hotkeysWindow_;
    KeptSetups keptSetups_;
    // What the open windows were last filled for: the car, the game's process, the lamps.
    struct CompanionKey {
        std::int16_t car = 0;
        ProcessId pid = 0;
        ProcessStart start = 0;
        std::int16_t gameFound = 0;
        std::int16_t carFound = 0;
        bool operator==(const CompanionKey&) const = default;
    };
    CompanionKey companionKey_;
    // The write commands that had ended when the windows were filled: a command that only read (a poll, a
    // page button, opening a window) lets them be unless the car or the game changed.
    std::uint64_t companionWrites_ = 0;
};

}  // namespace morvaine::win
