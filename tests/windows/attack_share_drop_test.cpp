// Attacks on dropping a setup's file on the window: files named in the user's own language, and a listing
// saved by Notepad in the encodings it offers. A message names the file as Explorer shows it, and a dropped
// listing carries the same comment as the same text pasted from the clipboard.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/win/compare_window.h"
#include "e2e_fixture.h"
#include "platform/text_conversion.h"
#include "support/field_indices.h"

namespace morvaine {
namespace {

using win::Role;
using testing::kPresetsPage;

// The XR GT as the stand-in holds it after the set-up below, as a player reads it, with the weight raised so
// that Load has something to do.
const std::string kXrgListingBody =
    "EngineType: inline\r\nCylinders: 4\r\nDisplacement: 1800\r\nTurbo: Off\r\nBoost: 1\r\n"
    "General Power: 0.8543\r\nPowerBand Width: 1\r\nPowerCurve: 0.5625\r\nRedline: 1\r\nRevtime: 1\r\n"
    "CarType: 2- Saloon\r\nWeight: 15\r\nDrivetrain: RWD\r\nMaxGears: 7\r\nEnginePos  (F/R): 1.1714\r\n"
    "EnginePos  (U/D): 0.458\r\nSpokeNum: 7\r\nRear tire width (mm): 220\r\nRear tire profile (%): 50\r\n"
    "Rear rim diameter (in): 16\r\nFront tire width (mm): 185\r\nFront tire profile (%): 55\r\n"
    "Front rim diameter (in): 16\r\n";
const std::string kXrgHeader = "Morvaine setup for the XR GT (Morvaine 1.2.0)\r\n";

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

std::wstring windowText(HWND h) {
    std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

class AttackShareDrop : public testing::EndToEndWithHistory {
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
    }

    const win::CompareWindow& compare() const { return window.compareWindow(); }
    void dropOn(HWND target, const std::vector<std::filesystem::path>& files) {
        SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf(files)), 0);
        pump();
    }
    std::filesystem::path fileWith(const std::wstring& name, const std::string& content) {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // The messages as the message box shows them: Win32Dialogs takes its text in the system's code page.
    std::vector<std::wstring> shownMessages() const {
        std::vector<std::wstring> out;
        for (const std::string& t : dialogs.texts()) out.push_back(fromAnsi(t));
        return out;
    }
};

// "Réglage.mrv" and "Été.txt" are names any French player gives a file; the message box shows them as
// Explorer does, not as the bytes of another encoding ("RÃ©glage.mrv").
TEST_F(AttackShareDrop, AMessageNamesADroppedFileAsExplorerShowsIt) {
    std::printf("system code page %u\n", GetACP());
    struct Case {
        std::wstring name;
        std::string content;
        std::wstring message;
    };
    const std::vector<Case> cases = {
        {L"R\u00e9glage.mrv", "Lap 3: 1:32.456\r\nthanks!\r\n", L"R\u00e9glage.mrv holds no Morvaine setup."},
        {L"\u00c9t\u00e9.txt", kXrgHeader + std::string("Weight: 1\0" "5\r\n", 13), L"\u00c9t\u00e9.txt holds no Morvaine setup."},
        {L"F\u00f6hn.mrv", std::string(2 * 1024 * 1024, 'x'),
         L"F\u00f6hn.mrv could not be read: it may be a folder, held by another program, or too long to be a setup."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toAnsi(c.name));
        dialogs.messages.clear();
        dropOn(window.hwnd(), {fileWith(c.name, c.content)});
        EXPECT_EQ(shownMessages(), std::vector<std::wstring>{c.message});
        EXPECT_FALSE(compare().isOpen());
    }
}

// Notepad saves a listing as UTF-8 (with or without its byte order mark) or as "Unicode" (UTF-16). Dropped,
// it is the same setup with the same comment as the same text pasted from the clipboard: the comment box
// shows "Nürburgring, wet" after Load, and a UTF-16 file is no reason to say the file holds no setup.
TEST_F(AttackShareDrop, AListingSavedByNotepadLoadsWithTheCommentAsTyped) {
    const std::wstring comment = L"N\u00fcrburgring, wet";
    const std::string utf8Listing = kXrgHeader + kXrgListingBody + "Comment: N\xC3\xBC" "rburgring, wet\r\n";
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
        dropOn(window.hwnd(), {fileWith(L"setup.txt", c.content)});
        EXPECT_EQ(shownMessages(), std::vector<std::wstring>{});
        if (!compare().isOpen()) {
            ADD_FAILURE() << "the Compare window did not open";
            continue;
        }
        press(compare().button(win::CompareWindow::Load));
        EXPECT_EQ(shownMessages(), std::vector<std::wstring>{});
        EXPECT_EQ(game->readFloat(fieldAddress(kCarXRG, testing::kWeight)), 15.0f);
        EXPECT_EQ(windowText(window.control(Role::Comment)), comment);
        game->writeFloat(fieldAddress(kCarXRG, testing::kWeight), 14.1f);
        SendMessageW(compare().hwnd(), WM_CLOSE, 0, 0);
        pump();
        tick();
    }
}

}  // namespace
}  // namespace morvaine
