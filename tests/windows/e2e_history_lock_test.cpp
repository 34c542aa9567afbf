// Two running copies writing one car's history at once, as two real processes: past the bound of 1,000
// entries every append of one copy may meet the other's trim (a read, a new file, a rename). Every entry a
// copy reported saved must be in the file, unless it was dropped as one of the oldest; none reported
// unsaved may be there; and the file keeps to the bound.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/locale.h"
#include "platform/win32_handle.h"
#include "history/history.h"

namespace morvaine {
namespace {

namespace fs = std::filesystem;

// Bounds, not expectations: Wine may start a process slowly on a busy machine.
constexpr DWORD kWriterTimeoutMs = 240000;
constexpr long kInitial = 990;  // entries in the file before the copies start
constexpr long kPerCopy = 30;   // entries each copy records: together past the bound by 50

HistoryEntry entryNumber(long n) {
    std::vector<std::string> values = {"0",    "4",    "1998",   "12",   "0",     "0.86", "0.55", "0.3",    "7000",
                                       "0.2",  "2",    "942",    "1",    "7",     "1.171429", "0.458", "4", "0.205",
                                       "0.55", "0.1905", "0.19", "0.195", "0.55", "0.1905", "0.18"};
    values[2] = std::to_string(n);
    return HistoryEntry{"2024-05-01 14:03:22", "Apply", "XRG", values, {{4, "0", "1.25"}}};
}

struct Writer {
    long first;
    fs::path results;
    KernelHandle process;
    KernelHandle thread;
};

void start(Writer& writer, const fs::path& folder, const std::wstring& event) {
    const fs::path program = fs::path(programFolder()) / "history_writer.exe";
    std::wstring commandLine = L"\"" + program.wstring() + L"\" \"" + folder.wstring() + L"\" " +
                               std::to_wstring(writer.first) + L" " + std::to_wstring(kPerCopy) + L" " + event +
                               L" \"" + writer.results.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info))
        << "cannot start history_writer.exe, error " << GetLastError();
    writer.process.reset(info.hProcess);
    writer.thread.reset(info.hThread);
}

// The numbers a copy reported saved and unsaved, in the order it recorded them.
void readResults(const fs::path& file, std::vector<long>& saved, std::vector<long>& unsaved) {
    std::ifstream in(file);
    std::string word;
    long n = 0;
    while (in >> word >> n) (word == "saved" ? saved : unsaved).push_back(n);
}

class HistoryLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("morvaine-history-lock-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root);
        folder = root / "History";
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    fs::path folder;
};

TEST_F(HistoryLockTest, EveryEntryReportedSavedIsKeptOrWasTrimmedAsOneOfTheOldest) {
    {
        std::ofstream out(folder / "XRG.txt", std::ios::binary);
        for (long n = 1; n <= kInitial; ++n) out << formatHistoryEntry(entryNumber(n));
    }
    const std::wstring event = L"MorvaineHistoryLockTest-" + std::to_wstring(GetCurrentProcessId());
    KernelHandle go(CreateEventW(nullptr, TRUE, FALSE, event.c_str()));
    ASSERT_TRUE(go.get() != nullptr);
    std::vector<Writer> writers(2);
    writers[0].first = 10001;
    writers[1].first = 20001;
    for (Writer& writer : writers) {
        writer.results = root / ("results-" + std::to_string(writer.first) + ".txt");
        start(writer, folder, event);
        if (::testing::Test::HasFatalFailure()) return;
    }

    SetEvent(go.get());  // both start recording at once

    for (Writer& writer : writers) {
        ASSERT_EQ(WaitForSingleObject(writer.process.get(), kWriterTimeoutMs), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        GetExitCodeProcess(writer.process.get(), &exitCode);
        ASSERT_EQ(exitCode, 0u);
    }

    // Each source of entries in the order it recorded them: the file's own, then each copy's.
    std::vector<std::vector<long>> saved(3);
    std::vector<long> unsaved;
    for (long n = 1; n <= kInitial; ++n) saved[0].push_back(n);
    readResults(writers[0].results, saved[1], unsaved);
    readResults(writers[1].results, saved[2], unsaved);
    ASSERT_EQ(saved[1].size() + saved[2].size() + unsaved.size(), 2u * kPerCopy);
    // The lock's wait is long enough for the other copy's append and trim: both copies saved entries,
    // and together enough to cross the bound.
    EXPECT_FALSE(saved[1].empty());
    EXPECT_FALSE(saved[2].empty());
    const long savedTotal = static_cast<long>(saved[0].size() + saved[1].size() + saved[2].size());
    EXPECT_GT(savedTotal, 1000);

    std::ifstream in(folder / "XRG.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const HistoryReading reading = parseHistory(text);
    EXPECT_EQ(reading.skipped, 0u);
    EXPECT_EQ(static_cast<long>(reading.entries.size()), std::min(savedTotal, 1000L));
    std::set<long> kept;
    for (const HistoryEntry& entry : reading.entries) kept.insert(std::stol(entry.values.at(2)));
    EXPECT_EQ(kept.size(), reading.entries.size());  // no entry twice

    for (long n : unsaved) EXPECT_EQ(kept.count(n), 0u) << "entry " << n << " was reported unsaved but is there";
    // What a source lost are its oldest entries: once one of its entries is kept, all its later ones are.
    for (const std::vector<long>& source : saved) {
        bool keptYet = false;
        for (long n : source) {
            if (kept.count(n)) keptYet = true;
            else EXPECT_FALSE(keptYet) << "entry " << n << " was reported saved and is lost, while an older one is kept";
        }
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"XRG.lock", "XRG.txt"}));  // no temporary file left behind
}

}  // namespace
}  // namespace morvaine
