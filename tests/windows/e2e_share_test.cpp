// Sharing a setup against the stand-in game, through the real clipboard and real drops: Copy setup puts the
// game's setup there as a preset's text in Morvaine's own format and as readable Unicode text; Paste setup,
// Ctrl+V and a dropped file open the Compare window, and nothing reaches the game before its Load, which is a
// write command like any other (undo, history). What cannot be pasted says why and writes nothing.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/win/compare_window.h"
#include "cardata/undo.h"
#include "e2e_fixture.h"
#include "list_view_reading.h"
#include "platform/text_conversion.h"
#include "support/field_indices.h"
#include "version.h"

namespace morvaine {
namespace {

using win::Role;
using Rows = std::vector<std::vector<std::string>>;
using testing::kBoost;
using testing::kPresetsPage;
using testing::kWeight;

// The XR GT as startAppliedXRG leaves it in the game (its factory values from the game's facts, with the
// digits the editor shows and the rim widths that follow the tyres), with a comment typed.
const std::string kAppliedXrgPreset =
    "Morvaine, LFS S2 0.5Q\r\nXR GT\r\n2\r\n\r\n"
    "0\r\n4\r\n1800\r\n12\r\n1\r\n0.8543\r\n1\r\n0.5625\r\n1\r\n1\r\n2\r\n14.1\r\n1\r\n7\r\n1.1714\r\n0.458\r\n7\r\n"
    "0.22\r\n0.5\r\n0.2032\r\n0.205\r\n0.185\r\n0.55\r\n0.2032\r\n0.17\r\n"
    "dry, 20 degrees\r\n";

std::string appliedXrgListing(const std::string& version) {
    return "Morvaine setup for the XR GT (Morvaine " + version + ")\r\n" +
           "EngineType: inline\r\nCylinders: 4\r\nDisplacement: 1800\r\nTurbo: Off\r\nBoost: 1\r\n"
           "General Power: 0.8543\r\nPowerBand Width: 1\r\nPowerCurve: 0.5625\r\nRedline: 1\r\nRevtime: 1\r\n"
           "CarType: 2- Saloon\r\nWeight: 14.1\r\nDrivetrain: RWD\r\nMaxGears: 7\r\nEnginePos  (F/R): 1.1714\r\n"
           "EnginePos  (U/D): 0.458\r\nSpokeNum: 7\r\nRear tire width (mm): 220\r\nRear tire profile (%): 50\r\n"
           "Rear rim diameter (in): 16\r\nFront tire width (mm): 185\r\nFront tire profile (%): 55\r\n"
           "Front rim diameter (in): 16\r\nComment: dry, 20 degrees\r\n";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// --- The clipboard as other programs see it and fill it.

UINT setupFormat() { return RegisterClipboardFormatW(L"Morvaine setup"); }

struct OpenClipboardFor {
    explicit OpenClipboardFor(HWND owner) { open = OpenClipboard(owner) != FALSE; }
    ~OpenClipboardFor() {
        if (open) CloseClipboard();
    }
    bool open;
};

void putBlock(UINT format, const void* data, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    SetClipboardData(format, block);
}

// What another program leaves there: its text alone, or nothing, or Morvaine's format beside a text.
void putOnClipboard(HWND owner, const std::wstring* text, const std::string* ours = nullptr) {
    OpenClipboardFor clipboard(owner);
    ASSERT_TRUE(clipboard.open);
    EmptyClipboard();
    if (text) putBlock(CF_UNICODETEXT, text->c_str(), (text->size() + 1) * sizeof(wchar_t));
    if (ours) putBlock(setupFormat(), ours->c_str(), ours->size() + 1);
}

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::optional<std::string> clipboardBytes(HWND owner, UINT format) {
    OpenClipboardFor clipboard(owner);
    HANDLE block = clipboard.open ? GetClipboardData(format) : nullptr;
    if (!block) return std::nullopt;
    const char* data = static_cast<const char*>(GlobalLock(block));
    std::string bytes(data, strnlen(data, GlobalSize(block)));
    GlobalUnlock(block);
    return bytes;
}

std::optional<std::wstring> clipboardText(HWND owner) {
    OpenClipboardFor clipboard(owner);
    HANDLE block = clipboard.open ? GetClipboardData(CF_UNICODETEXT) : nullptr;
    if (!block) return std::nullopt;
    std::wstring text(static_cast<const wchar_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    return text;
}

// Another program holding the clipboard open, from a thread of its own, until it is let go.
class ClipboardHolder {
public:
    ClipboardHolder() {
        thread_ = std::thread([this] {
            held_ = OpenClipboard(nullptr) != FALSE;
            ready_ = true;
            while (!release_) Sleep(5);
            if (held_) CloseClipboard();
        });
        while (!ready_) Sleep(5);
    }
    ~ClipboardHolder() {
        release_ = true;
        thread_.join();
    }
    bool held() const { return held_; }

private:
    std::thread thread_;
    std::atomic<bool> ready_{false}, release_{false}, held_{false};
};

// A drop from Explorer: the files' paths in the memory a WM_DROPFILES hands over, which the window frees.
HDROP dropOf(const std::vector<std::filesystem::path>& files) {
    std::wstring names;
    for (const auto& f : files) names += f.wstring() + L'\0';
    names += L'\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    return static_cast<HDROP>(block);
}

class E2EShare : public testing::EndToEndWithHistory {
protected:
    void SetUp() override {
        EndToEndWithHistory::SetUp();
        startGame("XRG");
        game->writeFloat(fieldAddress(kCarXRG, testing::kGeneralPower), 0.8543f);
        game->writeFloat(fieldAddress(kCarXRG, testing::kPowerCurve), 0.5625f);
        game->writeFloat(fieldAddress(kCarXRG, testing::kEnginePosX), 1.1714f);
        game->writeFloat(fieldAddress(kCarXRG, testing::kRimWidthR), 0.205f);
        game->writeFloat(fieldAddress(kCarXRG, testing::kRimWidthF), 0.17f);
        tick();
        ASSERT_EQ(carCode(), "XRG");
        pressPage(kPresetsPage);
        type(window.control(Role::Comment), "dry, 20 degrees");
        before = everythingWritable();
    }

    const win::CompareWindow& compare() const { return window.compareWindow(); }
    std::string line() const { return testing::wideText(compare().line()); }
    Rows rows() const { return testing::rows(compare().list()); }
    void dropOn(HWND target, const std::vector<std::filesystem::path>& files) {
        SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf(files)), 0);
        pump();
    }
    std::filesystem::path fileWith(const std::string& name, const std::string& content) {
        return wideFileWith(std::wstring(name.begin(), name.end()), content);
    }
    std::filesystem::path wideFileWith(const std::wstring& name, const std::string& content) {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // The messages as the message box shows them: the dialogs take their texts in the system's code page.
    std::vector<std::wstring> shownMessages() const {
        std::vector<std::wstring> out;
        for (const std::string& t : dialogs.texts()) out.push_back(fromAnsi(t));
        return out;
    }
    // A listing as a player saves it from a chat, its weight raised so that a Load has something to do.
    const std::string weightOf15 = replaced(appliedXrgListing("1.2.0"), "Weight: 14.1", "Weight: 15");

    std::string before;  // every byte the editor may write, as the test began
};

TEST_F(E2EShare, CopyPutsThePresetsTextAndAListingAnyoneCanReadOnTheClipboard) {
    putOnClipboard(window.hwnd(), nullptr);
    press(window.control(Role::CopySetup));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(clipboardBytes(window.hwnd(), setupFormat()), kAppliedXrgPreset);
    EXPECT_EQ(clipboardText(window.hwnd()), wide(appliedXrgListing(MORVAINE_VERSION_TEXT)));
    EXPECT_EQ(everythingWritable(), before);

    // Edits waiting for Apply are no part of a setup: the button says so and the clipboard keeps what it had.
    pressPage(testing::kEnginePage);
    type(window.Data_txt(kBoost), "1.5");
    putOnClipboard(window.hwnd(), nullptr);
    press(window.control(Role::CopySetup));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The setup was not copied: edits wait for Apply. Apply them "
                                                        "first, or press a page button to take the game's values again."});
    EXPECT_EQ(clipboardText(window.hwnd()), std::nullopt);
}

TEST_F(E2EShare, APastedListingIsComparedAndOnlyLoadWritesItAsAnUndoablePasteInTheHistory) {
    const std::string listing = replaced(replaced(appliedXrgListing("1.0.0"), "Boost: 1\r\n", "Boost: 1,5\r\n"),
                                         "Weight: 14.1", "Weight: 1000");
    const std::wstring text = wide(listing);
    putOnClipboard(window.hwnd(), &text);

    press(window.control(Role::PasteSetup));

    ASSERT_TRUE(compare().isOpen());
    EXPECT_EQ(testing::wideText(compare().hwnd()), "Compare with Pasted setup");
    EXPECT_EQ(line(), "2 of 25 fields differ");
    EXPECT_EQ(rows(), (Rows{{"Boost", "1", "1.5"}, {"Weight", "14.1", "1000"}}));
    EXPECT_TRUE(IsWindowEnabled(compare().button(win::CompareWindow::Load)));
    EXPECT_TRUE(IsWindowEnabled(compare().button(win::CompareWindow::SaveAsPreset)));
    EXPECT_EQ(everythingWritable(), before);

    // The clipboard changes meanwhile: Load writes what was compared.
    const std::wstring other = L"lap times: 1:32.4";
    putOnClipboard(window.hwnd(), &other);
    press(compare().button(win::CompareWindow::Load));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game->readFloat(fieldAddress(kCarXRG, kBoost)), 1.5f);
    EXPECT_EQ(game->readFloat(fieldAddress(kCarXRG, kWeight)), 1000.0f);
    EXPECT_EQ(line(), "0 of 25 fields differ");
    ASSERT_TRUE(state.undo);
    EXPECT_EQ(state.undo->command, "Paste");
    const HistoryReading entries = history.read("XRG");
    ASSERT_FALSE(entries.entries.empty());
    EXPECT_EQ(entries.entries.front().command, "Paste");

    // Undone, the game holds what it held before the paste.
    undoLastWrite(state, window.pages());
    EXPECT_EQ(everythingWritable(), before);
}

TEST_F(E2EShare, MorvainesOwnFormatWinsAndSaveAsPresetKeepsItWithoutWritingToTheGame) {
    const std::string preset = replaced(kAppliedXrgPreset, "\r\n14.1\r\n", "\r\n900\r\n");
    const std::wstring chat = L"Morvaine setup for the XR GT\r\nWeight: 5";
    putOnClipboard(window.hwnd(), &chat, &preset);

    press(window.control(Role::PasteSetup));
    ASSERT_TRUE(compare().isOpen());
    EXPECT_EQ(rows(), (Rows{{"Weight", "14.1", "900"}}));

    const auto kept = folder.path() / "from chat.mrv";
    dialogs.fileAnswers.push_back(kept);
    press(compare().button(win::CompareWindow::SaveAsPreset));

    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].first, FileDialogMode::Save);
    std::ifstream file(kept, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), preset);
    EXPECT_EQ(everythingWritable(), before);
    EXPECT_FALSE(state.undo);
}

TEST_F(E2EShare, WhatCannotBePastedSaysWhyOpensNothingAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    const std::wstring xrt = wide(replaced(appliedXrgListing("1.2.0"), "for the XR GT (", "for the XR GT Turbo ("));
    const std::wstring chat = L"see you on the server at 8";
    const std::wstring huge(2 * 1024 * 1024, L'x');
    const std::wstring cut = wide(appliedXrgListing("1.2.0").substr(0, 289));
    std::optional<ClipboardHolder> holder;
    const std::vector<Case> cases = {
        {"the XR GT Turbo's setup while the XR GT is loaded", [&] { putOnClipboard(window.hwnd(), &xrt); },
         "This setup is for the XR GT Turbo; the XR GT is loaded now."},
        {"text from another program", [&] { putOnClipboard(window.hwnd(), &chat); },
         "The clipboard holds no Morvaine setup."},
        {"a listing cut off by a chat", [&] { putOnClipboard(window.hwnd(), &cut); },
         "Line 16 could not be read: \"EnginePos  (F/R\" is no \"name: value\" line."},
        {"a huge clipboard", [&] { putOnClipboard(window.hwnd(), &huge); },
         "The text on the clipboard is too long to be a Morvaine setup."},
        {"an empty clipboard", [&] { putOnClipboard(window.hwnd(), nullptr); },
         "The clipboard holds no text. Copy a setup first, then paste it here."},
        {"a clipboard another program holds",
         [&] {
             holder.emplace();
             ASSERT_TRUE(holder->held());
         },
         "The clipboard could not be read: another program holds it. Try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        c.arrange();
        press(window.control(Role::PasteSetup));
        holder.reset();
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(compare().isOpen());
        EXPECT_EQ(everythingWritable(), before);
    }
}

TEST_F(E2EShare, CtrlVPastesWhereNoTextBoxHasTheFocusAndIsTheBoxsOwnInOne) {
    const std::wstring text = wide(replaced(appliedXrgListing("1.2.0"), "Boost: 1\r\n", "Boost: 2\r\n"));
    putOnClipboard(window.hwnd(), &text);
    ShowWindow(window.hwnd(), SW_SHOW);
    SetForegroundWindow(window.hwnd());

    // In the comment box, Ctrl+V pastes text there, as in any box.
    HWND comment = window.control(Role::Comment);
    SetFocus(comment);
    SendMessageW(comment, EM_SETSEL, 0, -1);
    keys({{VK_CONTROL, true}, {'V', true}, {'V', false}, {VK_CONTROL, false}});
    // A one-line box takes the first line.
    pumpLoop([&] { return testing::wideText(comment) != "dry, 20 degrees"; });
    EXPECT_FALSE(compare().isOpen());
    EXPECT_EQ(testing::wideText(comment).rfind("Morvaine setup for the XR GT", 0), 0u) << testing::wideText(comment);

    // On a button, Ctrl+V pastes a setup.
    SetFocus(window.control(Role::PasteSetup));
    keys({{VK_CONTROL, true}, {'V', true}, {'V', false}, {VK_CONTROL, false}});
    pumpLoop([&] { return compare().isOpen(); });
    ASSERT_TRUE(compare().isOpen());
    EXPECT_EQ(rows(), (Rows{{"Boost", "1", "2"}}));
    EXPECT_EQ(everythingWritable(), before);
}

TEST_F(E2EShare, ADroppedFileIsComparedLikeAPasteAndNeverLoadedOverTypedEditsOrUnderAMessage) {
    const auto first = fileWith("heavy.mrv", replaced(kAppliedXrgPreset, "\r\n14.1\r\n", "\r\n1200\r\n"));
    const auto second = fileWith("light.mrv", kAppliedXrgPreset);

    // Dropped while a message box is up: nothing happens.
    dialogs.whileOpen = [&] { dropOn(window.hwnd(), {first}); };
    pressPage(testing::kChassisPage);
    type(window.Data_txt(kWeight), "heavy");
    pressApply();
    dialogs.whileOpen = nullptr;
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Error: DataOUT.Format"});
    EXPECT_FALSE(compare().isOpen());

    // Dropped while an edit waits: compared, but Load leaves the typed text and the game alone.
    dialogs.messages.clear();
    type(window.Data_txt(kWeight), "950");
    dropOn(window.hwnd(), {first, second});
    ASSERT_TRUE(compare().isOpen());
    EXPECT_EQ(testing::wideText(compare().hwnd()), "Compare with heavy.mrv");
    EXPECT_EQ(line(), "1 of 25 fields differ. The other file dropped with it was left.");
    EXPECT_EQ(rows(), (Rows{{"Weight", "14.1", "1200"}}));
    press(compare().button(win::CompareWindow::Load));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The setup was not loaded: edits wait for Apply. Apply them "
                                                        "first, or press a page button to take the game's values again."});
    EXPECT_EQ(text(window.Data_txt(kWeight)), "950");
    EXPECT_EQ(everythingWritable(), before);

    // Dropped on the Compare window, with no edit waiting: its Load writes it as a paste of the file.
    pressPage(testing::kChassisPage);
    dialogs.messages.clear();
    dropOn(compare().hwnd(), {second});
    EXPECT_EQ(testing::wideText(compare().hwnd()), "Compare with light.mrv");
    dropOn(compare().hwnd(), {first});
    press(compare().button(win::CompareWindow::Load));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(game->readFloat(fieldAddress(kCarXRG, kWeight)), 1200.0f);
    EXPECT_EQ(history.read("XRG").entries.front().command, "Paste heavy.mrv");

    // The game loads another car: the open window says the setup is not for it, and offers no Load.
    game->setCar("XRT");
    tick();
    EXPECT_EQ(line(), "This setup is for the XR GT; the XR GT Turbo is loaded now.");
    EXPECT_FALSE(IsWindowEnabled(compare().button(win::CompareWindow::Load)));
    EXPECT_FALSE(IsWindowEnabled(compare().button(win::CompareWindow::SaveAsPreset)));
}

// "Réglage.mrv" and "Été.txt" are names any French player gives a file; the message box shows them as
// Explorer does, not as the bytes of another encoding ("RÃ©glage.mrv").
TEST_F(E2EShare, AMessageNamesADroppedFileAsExplorerShowsIt) {
    struct Case {
        std::wstring name;
        std::string content;
        std::wstring message;
    };
    const std::vector<Case> cases = {
        {L"R\u00e9glage.mrv", "Lap 3: 1:32.456\r\nthanks!\r\n", L"R\u00e9glage.mrv holds no Morvaine setup."},
        {L"\u00c9t\u00e9.txt", replaced(weightOf15, "Weight: 15", std::string("Weight: 1\0" "5", 11)), L"\u00c9t\u00e9.txt holds no Morvaine setup."},
        {L"F\u00f6hn.mrv", std::string(2 * 1024 * 1024, 'x'),
         L"F\u00f6hn.mrv could not be read: it may be a folder, held by another program, or too long to be a setup."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toAnsi(c.name));
        dialogs.messages.clear();
        dropOn(window.hwnd(), {wideFileWith(c.name, c.content)});
        EXPECT_EQ(shownMessages(), std::vector<std::wstring>{c.message});
        EXPECT_FALSE(compare().isOpen());
    }
}

// Notepad saves a listing as UTF-8 (with or without its byte order mark) or as "Unicode" (UTF-16). Dropped,
// it is the same setup with the same comment as the same text pasted from the clipboard: the comment box
// shows "Nürburgring, wet" after Load, and a UTF-16 file is no reason to say the file holds no setup.
TEST_F(E2EShare, AListingSavedByNotepadLoadsWithTheCommentAsTyped) {
    const std::wstring comment = L"N\u00fcrburgring, wet";
    const std::string utf8Listing = replaced(weightOf15, "Comment: dry, 20 degrees", "Comment: N\xC3\xBC" "rburgring, wet");
    std::string utf16Listing = "\xFF\xFE";
    for (wchar_t c : fromUtf8(utf8Listing)) {
        utf16Listing += static_cast<char>(c & 0xFF);
        utf16Listing += static_cast<char>(c >> 8);
    }
    struct Case {
        const char* name;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"UTF-8", utf8Listing},
        {"UTF-8 with its byte order mark", "\xEF\xBB\xBF" + utf8Listing},
        {"UTF-16", utf16Listing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        type(window.control(Role::Comment), "");
        dropOn(window.hwnd(), {wideFileWith(L"setup.txt", c.content)});
        EXPECT_EQ(shownMessages(), std::vector<std::wstring>{});
        if (!compare().isOpen()) {
            ADD_FAILURE() << "the Compare window did not open";
            continue;
        }
        press(compare().button(win::CompareWindow::Load));
        EXPECT_EQ(shownMessages(), std::vector<std::wstring>{});
        EXPECT_EQ(game->readFloat(fieldAddress(kCarXRG, testing::kWeight)), 15.0f);
        EXPECT_EQ(testing::wideWindowText(window.control(Role::Comment)), comment);
        game->writeFloat(fieldAddress(kCarXRG, testing::kWeight), 14.1f);
        SendMessageW(compare().hwnd(), WM_CLOSE, 0, 0);
        pump();
        tick();
    }
}

// A file is named by its name wherever a dropped setup is named, whatever that name is: a file called "The
// clipboard" (no extension, as a player may save a text) is not the clipboard, in the window's title or in
// the history entry its Load leaves.
TEST_F(E2EShare, ADroppedFileIsNeverTakenForTheClipboard) {
    dropOn(window.hwnd(), {wideFileWith(L"The clipboard", weightOf15)});
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{});
    ASSERT_TRUE(compare().isOpen());
    EXPECT_EQ(testing::wideWindowText(compare().hwnd()), L"Compare with The clipboard");
    press(compare().button(win::CompareWindow::Load));
    EXPECT_EQ(game->readFloat(fieldAddress(kCarXRG, testing::kWeight)), 15.0f);
    ASSERT_FALSE(history.read("XRG").entries.empty());
    EXPECT_EQ(history.read("XRG").entries.front().command, "Paste The clipboard");
}

}  // namespace
}  // namespace morvaine
