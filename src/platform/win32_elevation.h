// Running as administrator: whether this program does, starting it again as administrator through the
// system's prompt, and the hand-over files in the user's temporary folder that carry the editor's texts to
// the new instance.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>
#include <utility>

#include "handover/handover_file.h"
#include "base/file_path.h"

namespace morvaine {

// Whether this process runs elevated (its token says so). Asked once; the answer cannot change.
bool runsElevated();
// Whether this process runs under Wine, told by the export wine_get_version of Wine's ntdll. Wine gives
// every process an elevated token, so there "administrator" tells the player nothing.
bool runsUnderWine();

// The user's temporary folder as the system names it (with its final separator), "" when unknown.
FilePath temporaryFolder();

// ShellExecuteExW with the "runas" verb, this program's own file and the hand-over option. The call itself
// can be replaced (tests check what would be started without starting anything).
using ShellExecuteCall = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
class Win32Relaunch final : public RelaunchPort {
public:
    explicit Win32Relaunch(ShellExecuteCall call = ShellExecuteExW) : call_(call) {}
    // The window that the system's prompt belongs to.
    void setOwner(HWND owner) { owner_ = owner; }
    RelaunchResult relaunchElevated(const FilePath& handoverFile) override;

private:
    ShellExecuteCall call_;
    HWND owner_ = nullptr;
};

// Hand-over files: created exclusively under a new name in the temporary folder.
class Win32HandoverFiles final : public HandoverFiles {
public:
    std::optional<FilePath> store(std::string_view content) override;
    void discard(const FilePath& file) override;
    bool taken(const FilePath& file) override;
    bool withdraw(const FilePath& file) override;
};

// The hand-over file named on the new instance's command line. Each read and the take open the file for
// that moment only, sharing it with nobody, so that the instance that wrote it cannot withdraw it halfway;
// in between the file stays where it is, for that instance to see or to withdraw. It opens the name
// itself, never what a link there points to.
class Win32HandedOverFile final : public HandedOverFile {
public:
    explicit Win32HandedOverFile(FilePath path) : path_(std::move(path)) {}
    std::optional<std::string> read() override;
    bool take() override;

private:
    FilePath path_;
    std::optional<BY_HANDLE_FILE_INFORMATION> readFrom_;  // the file `read` gave: its volume, index and times
    std::string content_;                                // what it gave
};

// The path after the hand-over option on this process's command line, if there is one.
std::optional<FilePath> handoverFileOnCommandLine();

}  // namespace morvaine
