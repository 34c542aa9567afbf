/*
 * Times the editor's real window in this process, each operation on it run in turn with the same
 * work done on plain controls, so that slow drift of the machine falls on both sides. One editor
 * and one set of bare pages last through all the sections of benchWindow, and each section relies
 * on the car and page the one before it left in view. A helper records the process calls of an
 * operation, and the bare Apply replays that record. The start-up profile instead builds a new
 * editor for each repetition, then makes the layout's controls on their own to split creation time
 * by kind. A run that did not do the expected work throws instead of giving a time.
 */
#include "window_bench.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/win/accessible_object.h"
#include "app/win/control_builder.h"
#include "app/win/layout.h"
#include "app/win/main_window.h"
#include "bare_pages.h"
#include "bench_common.h"
#include "cardata/car_types.h"
#include "cardata/editor_state.h"
#include "cardata/editor_texts.h"
#include "cardata/fields.h"
#include "game/game_link.h"
#include "platform/locale.h"
#include "platform/win32_process.h"
#include "factory/factory_marks.h"
#include "presets/preset_file.h"

namespace morvaine::bench {

namespace {

using win::MainWindow;
using win::Role;

// Index of a field in the game's field tables; the window's boxes, its page texts and the bare
// pages all take the same index.
constexpr int kBoostField = 4;
constexpr int kWeightField = 11;

// A message box would hold the run until someone closed it, so a message ends the benchmark with
// its text; the file chooser answers at once that nothing was chosen.
class FailingDialogs final : public UserDialogs {
public:
    void message(std::string_view text, std::string_view) override {
        throw std::runtime_error("the editor showed a message: " + std::string(text));
    }
    std::optional<FilePath> choosePresetFile(FileDialogMode, const FileDialogSetup&) override { return std::nullopt; }
};

// Reads find nothing and writes report failure, so no preset on this machine's disk can enter the
// times through this interface.
class NoFiles final : public PresetFiles {
public:
    std::optional<std::string> readFile(const FilePath&) override { return std::nullopt; }
    bool writeFile(const FilePath&, const std::string&) override { return false; }
};

// The program's own loop, until nothing waits.
void pumpOurs(MainWindow& w) {
    MSG msg;
    // PeekMessageW does not wait: it returns false once the queue is empty, which ends the loop.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The window sees each message first; one it has taken must not be dispatched a second
        // time.
        if (w.preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The counterpart of pumpOurs for the bare pages: IsDialogMessageW stands where preTranslate does,
// so both sides pay for keyboard handling before dispatch.
void pumpBare(HWND dialog) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (IsDialogMessageW(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Whatever waits to be painted, painted now.
void paint(HWND hwnd) {
    // Without RDW_INVALIDATE this paints just what is already marked as changed, so an operation
    // is charged for the areas it touched and not for the whole window.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // GDI may hold drawing calls back in a batch; flushing brings them inside the measured time.
    GdiFlush();
}

// The editor with its real window, adapter and the stand-in, as the program builds it (no timer: the
// benchmark ticks).
struct Editor {
    // The order of the members matters: each is built from ones above it, and destruction runs in
    // reverse, so the window goes before the state, the gate and the port it was given.
    Win32ProcessPort win32;
    // Sits between the state and the real adapter, and notes process calls while its trace pointer
    // is set.
    RecordingPort port{win32};
    FailingDialogs dialogs;
    CommandGate gate{dialogs};
    EditorState state{port, gate, userNumberFormat()};
    NoFiles files;
    MainWindow window{state, files, inFolder(programFolder(), "Presets"), gate};

    bool open() {
        if (!window.create(GetModuleHandleW(nullptr), false, false)) return false;
        // Shown without taking the activation from the window the user is in.
        ShowWindow(window.hwnd(), SW_SHOWNOACTIVATE);
        UpdateWindow(window.hwnd());
        pumpOurs(window);
        paint(window.hwnd());
        return true;
    }
    // Messages first, paint second: handling a message can mark more of the window as changed, and
    // that must be painted before the clock is read.
    void settle() {
        pumpOurs(window);
        paint(window.hwnd());
    }
};

// Walks the layout and files each text or list position under its row's index, in the array for
// its role. Rows of other roles are passed over, and a slot with no control keeps its default
// value.
CarTexts textsOf(MainWindow& w) {
    CarTexts texts;
    for (const win::ControlSpec& row : win::mainWindowLayout()) {
        const auto i = static_cast<std::size_t>(row.index);
        if (row.role == Role::Field) texts.fields[i] = w.pages().fieldText(row.index);
        else if (row.role == Role::List) texts.lists[i] = w.pages().listPosition(row.index);
        else if (row.role == Role::Tyre) texts.tyres[i] = w.pages().tyreText(row.index);
    }
    return texts;
}

// The span of the game's memory that holds a car's fields, and the one of the car-type records.
MemorySpan carSpan(std::int16_t car) {
    // The tables give an address and a type for each field; the span runs from the lowest address
    // to the end of the furthest field, gaps included. Fields of 4 bytes at 100 and 8 bytes at 120
    // give start 100 and length 28. The car must have at least one field, or the starting values
    // would remain.
    FieldTables map;
    setDataTypes(map);
    setCARaddr(map, car);
    std::uint32_t first = UINT32_MAX, end = 0;
    for (int i = 0; i < fieldCountOf(car); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const auto at = static_cast<std::uint32_t>(map.DataAddr[slot]);
        first = std::min(first, at);
        // The end lies just past the field, so the last byte of a wide field counts too.
        end = std::max(end, at + static_cast<std::uint32_t>(placeSize(map.DataType[slot])));
    }
    return {first, end - first};
}

// The same reckoning over the fixed table of car-type writes, which does not depend on the car
// loaded.
MemorySpan carTypeSpan() {
    std::uint32_t first = UINT32_MAX, end = 0;
    for (const CarTypeWrite& write : kCarTypeWrites) {
        const auto at = static_cast<std::uint32_t>(write.address);
        first = std::min(first, at);
        end = std::max(end, at + static_cast<std::uint32_t>(placeSize(write.type)));
    }
    return {first, end - first};
}

void caretToEnd(HWND box) {
    const auto length = static_cast<WPARAM>(GetWindowTextLengthW(box));
    // Equal start and end set the caret with nothing selected. With a selection a typed digit
    // would replace it, and with the caret at the front a backspace would have nothing to delete.
    SendMessageW(box, EM_SETSEL, length, static_cast<LPARAM>(length));
}

}  // namespace

// A null profile means times are printed. The sections must stay in this order: from (3) on they
// expect the XR GT in view, which the reload after (2) sees to.
void benchWindow(testing::StandinProcess& game, int repetitions, Sampler* profile) {
    // Profiled, the times are not printed: stopping the thread to sample it slows what it does.
    auto mark = [profile](const char* phase) {
        // An empty name is set before each bare run, so its samples do not fall under the window's
        // phase.
        if (profile) profile->phase(phase);
    };
    auto printPair = [profile](const char* what, const std::vector<double>& ours, const std::vector<double>& bare,
                               double goal, const char* unit, double scale) {
        // Qualified, because the lambda hides the function of the same name.
        if (!profile) bench::printPair(what, ours, bare, goal, unit, scale);
    };
    Editor editor;
    if (!editor.open()) throw std::runtime_error("the main window could not be created");
    MainWindow& w = editor.window;
    RECT ours;
    GetWindowRect(w.hwnd(), &ours);
    // Beside the editor's window, 20 pixels from its right edge and level with its top, so the two
    // do not overlap.
    BarePages bare(GetModuleHandleW(nullptr), ours.right + 20, ours.top);

    // Both cars once, for the texts a bare load sets.
    std::map<std::string, CarTexts> textsOfCar;
    // The XR GT comes last so that it is the car in view afterwards, as the check below requires.
    for (const char* car : {"XRT", "XRG"}) {
        game.setCar(car);
        w.poll();
        editor.settle();
        textsOfCar[car] = textsOf(w);
    }
    if (editor.state.car.CARindex != 2) throw std::runtime_error("the window did not load the stand-in's XR GT");

    std::vector<Call> trace;
    auto recorded = [&](const std::function<void()>& operation) {
        trace.clear();
        // Set for the one operation and taken away again, so edits, polls and clicks outside it
        // are not recorded. The trace is cleared each time and holds the latest operation alone.
        editor.port.trace = &trace;
        operation();
        editor.port.trace = nullptr;
    };

    // (2) A car load: the game changes car, the next poll loads it into the window, which paints it.
    {
        std::vector<double> oursMs, bareMs;
        std::size_t calls = 0;
        for (int i = 0; i < repetitions; ++i) {
            // The XR GT is in view at the start, so beginning with the XRT makes each repetition a
            // real change of car.
            const std::string car = i % 2 ? "XRG" : "XRT";
            game.setCar(car);
            const std::int16_t before = editor.state.car.CARindex;
            mark("car load");
            double t = nowMs();
            recorded([&] {
                w.poll();
                // Inside the recording, so process calls made while messages are handled are
                // counted as well.
                editor.settle();
            });
            oursMs.push_back(nowMs() - t);
            mark("");
            // A poll that found nothing to load would be quick and would pass for a fast load.
            if (editor.state.car.CARindex == before) throw std::runtime_error("a poll did not load the other car");
            calls = trace.size();
            t = nowMs();
            // Index 2 is the XR GT and 3 the XRT, so the bare read covers the car the window has
            // just loaded.
            bareLimitRead(carSpan(car == "XRG" ? 2 : 3));
            bare.load(textsOfCar[car]);
            bareMs.push_back(nowMs() - t);
        }
        if (!profile) std::printf("  (2) a load: %zu process calls; bare = the limit: one open, one read of the car's span,\n"
                    "      the same texts and list positions set into bare controls of the same classes and fonts,\n"
                    "      page shown, painted\n", calls);
        printPair("(2) car load into the window", oursMs, bareMs, 1.2, "ms", 1.0);
    }

    // The XR GT in view on its Engine page, and the bare pages showing the same.
    game.setCar("XRT");
    // Which car the loop ended on depends on the number of repetitions. Going through the XRT
    // makes the XR GT a change of car either way, so the second poll loads it.
    w.poll();
    game.setCar("XRG");
    w.poll();
    editor.settle();
    bare.load(textsOfCar["XRG"]);

    // (3) A keystroke in the Boost box until the box, its name's colour, the pale red and the title are
    // painted: a digit typed at the end, then taken back, in turn.
    {
        HWND box = w.Data_txt(kBoostField);
        HWND bareBox = bare.field(kBoostField);
        // Once is enough: a digit typed at the end and a backspace both leave the caret at the
        // end.
        caretToEnd(box);
        caretToEnd(bareBox);
        HWND bareName = bare.name(kBoostField);
        std::vector<double> oursMs, bareMs, bareNamedMs;
        for (int i = 0; i < repetitions; ++i) {
            // A box holding 0.5 becomes 0.57 on even repetitions and 0.5 again on odd ones.
            const WPARAM key = i % 2 ? '\b' : '7';
            mark("keystroke");
            double t = nowMs();
            // Posted, not sent, so that the key passes through the message loop and its
            // pre-translation like one from the keyboard.
            PostMessageW(box, WM_CHAR, key, 1);
            pumpOurs(w);
            paint(w.hwnd());
            oursMs.push_back(nowMs() - t);
            mark("");
            t = nowMs();
            PostMessageW(bareBox, WM_CHAR, key, 1);
            pumpBare(bare.hwnd());
            paint(bare.hwnd());
            bareMs.push_back(nowMs() - t);
            // The same with the name beside the box painted again, as the factory mark's change of colour
            // paints it (the digit typed and taken back changes the mark each time).
            t = nowMs();
            // The opposite key to the one just timed, so the bare box's text is as long after each
            // repetition as before it and does not grow over the run.
            PostMessageW(bareBox, WM_CHAR, key == '7' ? '\b' : '7', 1);
            pumpBare(bare.hwnd());
            // This only marks the name, background included; the paint that follows draws it in
            // the same pass as the box.
            InvalidateRect(bareName, nullptr, TRUE);
            paint(bare.hwnd());
            bareNamedMs.push_back(nowMs() - t);
        }
        printPair("(3) keystroke in Boost, painted", oursMs, bareMs, 1.5, "ms", 1.0);
        printPair("    the same, bare with its name painted", oursMs, bareNamedMs, 0, "ms", 1.0);
    }

    // (4) A page switch: a page button pressed (which reloads the car from the game, as the button does)
    // until the page is painted, against hiding one bare page and showing another.
    {
        std::vector<double> oursMs, bareMs;
        for (int i = 0; i < repetitions; ++i) {
            // Page 0 is in view at first, so the sequence 1, 0, 1 makes each click a real switch.
            const int page = i % 2 ? 0 : 1;
            mark("page switch");
            double t = nowMs();
            // A sent click returns after the button's handler has run, so what is left for settle
            // is the queued messages and the painting.
            SendMessageW(w.FRAME_cmd(page), BM_CLICK, 0, 0);
            editor.settle();
            oursMs.push_back(nowMs() - t);
            mark("");
            t = nowMs();
            bareLimitRead(carSpan(2));
            bare.load(textsOfCar["XRG"], page);
            bareMs.push_back(nowMs() - t);
        }
        if (!profile) std::printf("  (4) bare = one bare page hidden and another shown, with the limit load of the car\n");
        printPair("(4) page switch, painted", oursMs, bareMs, 1.5, "ms", 1.0);
    }

    // (5) Apply with the weight edited (in turn to 1234 and back), the Engine page in view: the click until
    // the reload is painted, against the limit of an Apply.
    SendMessageW(w.FRAME_cmd(0), BM_CLICK, 0, 0);
    editor.settle();
    // The last page switched to depends on the number of repetitions, so both windows are put on
    // page 0 before the Apply.
    bare.showOnly(0);
    {
        HWND weight = w.Data_txt(kWeightField);
        HWND apply = w.control(Role::Apply);
        // Kept as the box shows it, so that setting it back restores the very same text.
        const std::string original = w.pages().fieldText(kWeightField);
        std::vector<double> oursMs, bareMs;
        std::size_t calls = 0;
        for (int i = 0; i < repetitions; ++i) {
            // The weight goes to 1234, then back, then to 1234 again, so each edit differs from
            // what the last Apply wrote. The edit is made and painted before the clock starts.
            SetWindowTextA(weight, i % 2 ? original.c_str() : "1234");
            editor.settle();
            // Otherwise a click that applied nothing could be timed as an Apply.
            if (!IsWindowEnabled(apply)) throw std::runtime_error("Apply is not enabled after an edit");
            mark("apply");
            double t = nowMs();
            recorded([&] {
                SendMessageW(apply, BM_CLICK, 0, 0);
                editor.settle();
            });
            oursMs.push_back(nowMs() - t);
            mark("");
            calls = trace.size();
            t = nowMs();
            // The trace is that of the Apply just timed, so this has to run before the next
            // recording clears it.
            bareLimitApply(carSpan(2), carTypeSpan(), trace);
            bare.load(textsOfCar["XRG"]);
            bareMs.push_back(nowMs() - t);
        }
        // After an odd number of repetitions the weight stands at 1234; one more Apply, neither
        // timed nor recorded, puts the original back and leaves the trace as it was for the count
        // below.
        if (w.pages().fieldText(kWeightField) != original) {
            SetWindowTextA(weight, original.c_str());
            SendMessageW(apply, BM_CLICK, 0, 0);
        }
        if (!profile) std::printf("  (5) an Apply: %zu process calls (%zu writes); bare = the limit: one open, the journal's\n"
                    "      two reads, the same writes, then the limit load into the bare controls, painted\n",
                    calls, countOf(trace, Op::Write));
        printPair("(5) Apply through the window", oursMs, bareMs, 1.2, "ms", 1.0);
    }

    // The factory marks of one keystroke, with the window as the view (about 30 box texts read through
    // Win32) and with the texts held in memory (the core's work alone).
    {
        // Filled from the window before any timing, so both sides work on equal texts and the
        // copying is not measured.
        EditorTexts held;
        for (int i = 0; i < kTableSlots; ++i) held.setFieldText(i, w.pages().fieldText(i));
        for (int k = 0; k < kListCount; ++k) held.setListPosition(k, w.pages().listPosition(k));
        for (int k = 0; k < 6; ++k) held.setTyreText(k, w.pages().tyreText(k));
        std::vector<double> windowUs, heldUs;
        const NumberFormat fmt = editor.state.format();
        for (int i = 0; i < repetitions; ++i) {
            double t = nowMs();
            const FactoryMarks a = factoryMarks(editor.state.car.CARindex, w.pages(), fmt);
            windowUs.push_back(nowMs() - t);
            t = nowMs();
            const FactoryMarks b = factoryMarks(editor.state.car.CARindex, held, fmt);
            heldUs.push_back(nowMs() - t);
            // Compared outside both times; unequal marks would mean the two sides had not done the
            // same work.
            if (a != b) throw std::runtime_error("the marks differ between the window and the held texts");
        }
        // Times are taken in milliseconds, so the factor of 1000 goes with the unit: 0.02 ms is 20
        // us.
        printPair("    factory marks: window vs held", windowUs, heldUs, 0, "us", 1000.0);
    }

    // One box's text read as the window reads it (its length, then the text), ours against the same box
    // of the bare pages.
    {
        HWND box = w.Data_txt(kBoostField);
        HWND bareBox = bare.field(kBoostField);
        std::vector<double> oursUs, bareUs;
        char text[64];
        // One read is very short, so ten times as many samples are taken.
        for (int i = 0; i < repetitions * 10; ++i) {
            double t = nowMs();
            // The result is dropped because only the cost matters. Both calls send the box a
            // message, which passes through each subclass on it; the variants below measure that
            // extra path.
            GetWindowTextLengthA(box);
            GetWindowTextA(box, text, sizeof text);
            oursUs.push_back(nowMs() - t);
            t = nowMs();
            GetWindowTextLengthA(bareBox);
            GetWindowTextA(bareBox, text, sizeof text);
            bareUs.push_back(nowMs() - t);
        }
        printPair("    one box text read", oursUs, bareUs, 0, "us", 1000.0);

        // The same read from bare edit boxes that carry one of the window's additions each: a tooltip that
        // subclasses the box, the accessible texts' subclass, both.
        HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, bare.hwnd(), nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
        // The box is created without WS_VISIBLE, so it adds nothing to the painting of the bare
        // window that holds it.
        auto boxWith = [&](bool tip, bool accessible) {
            HWND h = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"0.5", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 60, 22,
                                     bare.hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
            if (tip) {
                char text[] = "tip";
                TTTOOLINFOA info{};
                // The V2 size leaves out the structure's last member; older common controls refuse
                // the full size.
                info.cbSize = TTTOOLINFOA_V2_SIZE;
                // The first flag says that uId is a window handle, the second has the tooltip
                // subclass that window to see its mouse messages.
                info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
                info.hwnd = bare.hwnd();
                info.uId = reinterpret_cast<UINT_PTR>(h);
                info.lpszText = text;
                SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
            }
            // An empty answer will do, since reading the box's text needs the subclass in place
            // and not what it would say.
            if (accessible) win::giveAccessibleText(h, [] { return win::AccessibleText{}; });
            return h;
        };
        const std::pair<const char*, HWND> variants[] = {{"    text read: bare + tooltip subclass", boxWith(true, false)},
                                                         {"    text read: bare + accessible subclass", boxWith(false, true)},
                                                         {"    text read: bare + both", boxWith(true, true)}};
        // The plain box is timed again beside each variant instead of once for all, so each pair
        // comes from the same stretch of time.
        for (const auto& [what, h] : variants) {
            std::vector<double> withUs, plainUs;
            for (int i = 0; i < repetitions * 10; ++i) {
                double t = nowMs();
                GetWindowTextLengthA(h);
                GetWindowTextA(h, text, sizeof text);
                withUs.push_back(nowMs() - t);
                t = nowMs();
                GetWindowTextLengthA(bareBox);
                GetWindowTextA(bareBox, text, sizeof text);
                plainUs.push_back(nowMs() - t);
            }
            printPair(what, withUs, plainUs, 0, "us", 1000.0);
        }
        // The boxes go first, while the tooltip that subclasses two of them still exists.
        for (const auto& variant : variants) DestroyWindow(variant.second);
        DestroyWindow(tooltip);
    }
}

void profileWindowStart(int repetitions, Sampler& sampler) {
    // The start-up in phases, as WinMain runs it, in this process (no process start, no DLL loading).
    {
        std::vector<double> createMs, showMs, idleMs, loadMs;
        for (int i = 0; i < repetitions; ++i) {
            // Built before the phase and the clock start, so constructing the state and the port
            // is left out of the creation time.
            auto editor = std::make_unique<Editor>();
            sampler.phase("start: create, hidden");
            double t = nowMs();
            if (!editor->window.create(GetModuleHandleW(nullptr), false, false))
                throw std::runtime_error("the main window could not be created");
            createMs.push_back(nowMs() - t);
            sampler.phase("start: show, first paint");
            t = nowMs();
            ShowWindow(editor->window.hwnd(), SW_SHOWNOACTIVATE);
            UpdateWindow(editor->window.hwnd());
            showMs.push_back(nowMs() - t);
            sampler.phase("start: to idle (pages built)");
            t = nowMs();
            // Work the window left in its queue while being created and shown is done here, and so
            // is timed apart from the first paint.
            editor->settle();
            idleMs.push_back(nowMs() - t);
            sampler.phase("start: first poll, car shown");
            t = nowMs();
            editor->window.poll();
            editor->settle();
            loadMs.push_back(nowMs() - t);
            sampler.phase("");
            if (editor->state.car.CARindex != 2) throw std::runtime_error("the first poll did not load the XR GT");
            // The window is destroyed before the queue is emptied, so messages it leaves behind
            // are not handled within the next repetition's times.
            editor.reset();
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
        printSingle("  start in-process: create (hidden)", createMs, "ms", 1.0);
        printSingle("  start in-process: show + first paint", showMs, "ms", 1.0);
        printSingle("  start in-process: to idle", idleMs, "ms", 1.0);
        printSingle("  start in-process: first poll + paint", loadMs, "ms", 1.0);
    }

    // The controls by kind: every row of the layout made as the window makes it, in a hidden window, the
    // time per kind summed over the layout; beside it, the drop-downs made bare (the same class, style,
    // items and font, without the measured fitting of their closed height), and the tooltip registrations.
    {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        win::registerPanelClass(instance);
        win::PictureControl::registerClass(instance);
        win::LayoutFonts fonts;
        // The fonts and the scale below are both for 96 dots per inch, the Windows setting of 100
        // percent, whatever the screen uses.
        fonts.build(96);
        // Shared by all repetitions, and so deleted only after the last window that may paint with
        // it is gone.
        HBRUSH panelBrush = CreateSolidBrush(win::kPanelColour);
        win::PanelLook look{win::kPanelColour, panelBrush, fonts.get(win::FontRole::Gui)};
        std::map<std::string, std::vector<double>> byKind;
        std::map<std::string, int> countOfKind;
        const win::Scale scale{96};
        for (int rep = 0; rep < repetitions; ++rep) {
            win::PictureControl picture;
            // Never shown, so the times are those of creation without painting.
            HWND top = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED | WS_CLIPCHILDREN, 0, 0, 300, 500, nullptr, nullptr,
                                       instance, nullptr);
            HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, top, nullptr,
                                           instance, nullptr);
            const win::ControlContext context{instance, fonts, look, picture};
            // Totals for one pass over the layout; each repetition adds one total per kind, so the
            // printed figures are for all controls of a kind together.
            std::map<std::string, double> sum;
            std::vector<std::pair<const win::ControlSpec*, HWND>> made;
            // Finds the host among the controls already made, so the layout has to list a panel
            // before the rows inside it; a row whose host is not found goes into the top window.
            auto parentOf = [&](const win::ControlSpec& row) -> HWND {
                if (row.host.role == Role::Form) return top;
                for (const auto& [r, h] : made)
                    if (r->role == row.host.role && r->index == row.host.index) return h;
                return top;
            };
            for (const win::ControlSpec& row : win::mainWindowLayout()) {
                // The first match decides, and whatever no test claims counts as a label or lamp.
                const char* kind = win::isPanel(row.role)      ? "panels"
                                   : win::isButton(row.role)   ? "owner-drawn buttons"
                                   : row.role == Role::List    ? "drop-down lists"
                                   : row.role == Role::Field || row.role == Role::Tyre || row.role == Role::Comment ||
                                           row.role == Role::CarCode || row.role == Role::CarName
                                       ? "edit boxes"
                                   : row.role == Role::Picture ? "graph"
                                                               : "labels and lamps";
                // Looked up before the clock starts, so the search is not charged to the control.
                HWND parent = parentOf(row);
                double t = nowMs();
                // The number of controls made so far gives each its own id: 3000, 3001 and so on.
                HWND h = win::createLayoutControl(row, parent, 3000 + static_cast<int>(made.size()), scale, context);
                sum[kind] += nowMs() - t;
                // The layout is the same in each repetition, so one pass is enough to count it.
                if (rep == 0) ++countOfKind[kind];
                made.emplace_back(&row, h);
                if (row.role == Role::List) {
                    const RECT r = scale.pixels(row.rect);
                    t = nowMs();
                    // The height given to a drop-down covers its opened list as well, hence the
                    // addition to the row's own height.
                    HWND plain = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL |
                                                     CBS_DROPDOWN | CBS_AUTOHSCROLL, r.left, r.top, r.right - r.left,
                                                 r.bottom - r.top + scale.px(3000), parent, nullptr, instance, nullptr);
                    for (std::string_view item : kLists.at(static_cast<std::size_t>(row.index)).items)
                        SendMessageA(plain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(item).c_str()));
                    SendMessageW(plain, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.get(row.font)), FALSE);
                    sum["drop-down lists, bare (no height fitting)"] += nowMs() - t;
                    if (rep == 0) ++countOfKind["drop-down lists, bare (no height fitting)"];
                    // Removed after its time is taken, so it does not stay in the parent beside
                    // the control it is compared with.
                    DestroyWindow(plain);
                }
                // Fields, lists and tyre boxes are registered even when their row has no tooltip
                // text; other rows need one.
                if (h && (row.role == Role::Field || row.role == Role::List || row.role == Role::Tyre || !row.tooltip.empty())) {
                    t = nowMs();
                    std::string text(row.tooltip);
                    auto add = [&](HWND tool) {
                        TTTOOLINFOA info{};
                        info.cbSize = TTTOOLINFOA_V2_SIZE;
                        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
                        // The parent differs between the two tools of a drop-down: for its inner
                        // edit box it is the drop-down itself.
                        info.hwnd = GetParent(tool);
                        info.uId = reinterpret_cast<UINT_PTR>(tool);
                        info.lpszText = text.data();
                        SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
                    };
                    add(h);
                    COMBOBOXINFO combo{};
                    combo.cbSize = sizeof combo;
                    // This succeeds for combo boxes only. The edit box inside one gets the mouse
                    // messages over it, so it must be registered as a tool of its own.
                    if (GetComboBoxInfo(h, &combo) && combo.hwndItem) add(combo.hwndItem);
                    sum["tooltip registrations"] += nowMs() - t;
                    // Counts rows, so a drop-down with its two tools adds one.
                    if (rep == 0) ++countOfKind["tooltip registrations"];
                }
            }
            for (const auto& [kind, ms] : sum) byKind[kind].push_back(ms);
            // Takes its child controls and the tooltip it owns along with it.
            DestroyWindow(top);
        }
        DeleteObject(panelBrush);
        for (const auto& [kind, ms] : byKind) {
            // The count goes into the label, so six controls of a kind called panels would print
            // as "controls: panels (6)".
            const std::string label = "  controls: " + kind + " (" + std::to_string(countOfKind[kind]) + ")";
            printSingle(label.c_str(), ms, "ms", 1.0);
        }
    }
}

}  // namespace morvaine::bench
