// A second running copy of the program's history, for the test of the history's lock: waits for a named
// event, then records entries into a history folder one after another, each through a History of its own
// so that every entry that could not be saved is told, and writes down which were saved.
//
//   history_writer.exe <history folder> <first number> <count> <event name> <results file>
//
// Entry n is an XRG entry whose displacement is n. The results file has one line per entry, in order:
// "saved <n>" or "unsaved <n>". Exit code 0 when it ran, 2 on bad arguments or no event.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "history/history.h"

namespace {

using namespace morvaine;

class SilentDialogs final : public UserDialogs {
public:
    bool told = false;
    void message(std::string_view, std::string_view) override { told = true; }
    std::optional<FilePath> choosePresetFile(FileDialogMode, const FileDialogSetup&) override { return std::nullopt; }
};

HistoryEntry entryNumber(long n) {
    std::vector<std::string> values = {"0",    "4",    "1998",   "12",   "0",     "0.86", "0.55", "0.3",    "7000",
                                       "0.2",  "2",    "942",    "1",    "7",     "1.171429", "0.458", "4", "0.205",
                                       "0.55", "0.1905", "0.19", "0.195", "0.55", "0.1905", "0.18"};
    values[2] = std::to_string(n);
    return HistoryEntry{"", "Apply", "XRG", values, {{4, "0", "1.25"}}};
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 6) return 2;
    const FilePath folder = argv[1];
    const long first = std::wcstol(argv[2], nullptr, 10);
    const long count = std::wcstol(argv[3], nullptr, 10);
    const HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
    if (go == nullptr || WaitForSingleObject(go, 60000) != WAIT_OBJECT_0) return 2;
    CloseHandle(go);

    DiskFilesUnderLock files;
    std::string results;
    for (long n = first; n < first + count; ++n) {
        SilentDialogs dialogs;
        History history(files, folder, dialogs, [] { return std::string("2024-05-01 14:03:22"); });
        history.record(entryNumber(n));
        results += (dialogs.told ? "unsaved " : "saved ") + std::to_string(n) + "\n";
    }
    std::ofstream out(std::filesystem::path(argv[5]), std::ios::binary);
    out << results;
    LocalFree(argv);
    return out ? 0 : 2;
}
