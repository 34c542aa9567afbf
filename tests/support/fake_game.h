// An in-memory game for the unit tests: a sparse address space, a window that can be there or not, a
// process id, and a record of every lookup, open, close and write in order.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/process_port.h"
#include "game/user_dialogs.h"

namespace morvaine::testing {

class FakeGame : public ProcessPort {
public:
    struct Write {
        std::uint32_t address;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Write&) const = default;
    };

    // What the game looks like.
    bool windowPresent = true;
    ProcessId pid = 4242;
    ProcessStart started = 1000;  // a restart under the same id gives a later start
    bool openFails = false;
    // Every open is refused for this reason (the game runs as administrator, or denies even an administrator).
    OpenRefusal refusal = OpenRefusal::None;
    bool readFails = false;  // the process opens, but its memory cannot be read
    bool writeFails = false;  // the process opens, but its memory takes no write
    // Ranges [first, end) that cannot be read (a page without access): a read that touches one fails whole.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> unreadable;
    std::function<void()> onWrite;  // called after every write, e.g. to restart the game half-way
    std::function<void()> afterStartQuery;  // called after processStart answers, e.g. to restart the game then
    std::map<std::uint32_t, std::uint8_t> memory;  // absent bytes read as 0

    // What was done to it.
    int lookups = 0;
    int opens = 0;
    int closes = 0;
    int reads = 0;
    std::vector<std::pair<std::uint32_t, std::size_t>> readRanges;  // every read asked for, in order
    std::vector<ProcessAccess> openAccess;
    std::vector<Write> writes;

    WindowHandle findWindow(std::string_view title) override {
        ++lookups;
        return windowPresent && title == "Live For Speed" ? kWindow : 0;
    }
    ProcessId windowProcessId(WindowHandle window) override {
        return window == kWindow && windowPresent ? pid : 0;
    }
    ProcessStart processStart(ProcessId id) override {
        const ProcessStart start = windowPresent && id == pid ? started : 0;
        if (afterStartQuery) afterStartQuery();
        return start;
    }
    // A handle stays with the process it opened: once the game has been restarted, it reaches nothing.
    ProcessStart startOf(ProcessHandle process) override { return process == kHandle ? openedStart : 0; }
    ProcessHandle openProcess(ProcessId id, ProcessAccess access) override {
        ++opens;
        openAccess.push_back(access);
        lastRefusal = OpenRefusal::None;
        if (refusal != OpenRefusal::None && id == pid && id != 0) {
            lastRefusal = refusal;
            return 0;
        }
        if (openFails || id != pid || id == 0) return 0;
        ++openHandles;
        openedPid = pid;
        openedStart = started;
        return kHandle;
    }
    OpenRefusal lastOpenRefusal() override { return lastRefusal; }
    bool readMemory(ProcessHandle process, std::uint32_t address, void* buffer, std::size_t count) override {
        ++reads;
        readRanges.push_back({address, count});
        if (process != kHandle || readFails || !openedProcessRuns()) return false;
        for (const auto& [first, end] : unreadable)
            if (address < end && first < address + count) return false;
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::size_t i = 0; i < count; ++i) out[i] = byteAt(address + static_cast<std::uint32_t>(i));
        return true;
    }
    bool writeMemory(ProcessHandle process, std::uint32_t address, const void* buffer, std::size_t count) override {
        if (process != kHandle || !openedProcessRuns() || writeFails) return false;
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        writes.push_back({address, std::vector<std::uint8_t>(in, in + count)});
        for (std::size_t i = 0; i < count; ++i) memory[address + static_cast<std::uint32_t>(i)] = in[i];
        if (onWrite) onWrite();
        return true;
    }
    void closeProcess(ProcessHandle process) override {
        ++closes;
        if (process == kHandle) --openHandles;
    }

    // Helpers for setting up and inspecting memory.
    std::uint8_t byteAt(std::uint32_t address) const {
        auto it = memory.find(address);
        return it == memory.end() ? 0 : it->second;
    }
    void putBytes(std::uint32_t address, std::initializer_list<std::uint8_t> bytes) {
        for (auto b : bytes) memory[address++] = b;
    }
    void putFloat(std::uint32_t address, float v) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        for (int i = 0; i < 4; ++i) memory[address + i] = b[i];
    }
    float floatAt(std::uint32_t address) const {
        std::uint8_t b[4];
        for (int i = 0; i < 4; ++i) b[i] = byteAt(address + i);
        float v;
        std::memcpy(&v, b, 4);
        return v;
    }
    void loadCar(std::string_view code) {
        for (std::size_t i = 0; i < 3; ++i) memory[0x60EC00 + i] = i < code.size() ? static_cast<std::uint8_t>(code[i]) : 0;
    }
    // The process the last open reached, known by its id and start.
    ProcessId openedPid = 0;
    ProcessStart openedStart = 0;
    bool openedProcessRuns() const { return openedPid == pid && openedStart == started; }
    // Handles opened and not yet closed: must be 0 after every call of the game link.
    int openHandles = 0;
    OpenRefusal lastRefusal = OpenRefusal::None;

    static constexpr WindowHandle kWindow = 0x1234;
    static constexpr ProcessHandle kHandle = 0x77;
};

// The four little-endian bytes the game stores for a 32-bit float.
inline std::vector<std::uint8_t> floatBytes(float v) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    return {b, b + 4};
}

// Answers the dialogs: records every message, and hands out the prepared file choices in turn.
class ScriptedDialogs : public UserDialogs {
public:
    struct Message {
        std::string text;
        std::string title;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;
    std::vector<std::optional<FilePath>> fileAnswers;  // consumed front first
    std::vector<std::pair<FileDialogMode, FileDialogSetup>> fileRequests;

    void message(std::string_view text, std::string_view title) override {
        messages.push_back({std::string(text), std::string(title)});
    }
    std::optional<FilePath> choosePresetFile(FileDialogMode mode, const FileDialogSetup& setup) override {
        fileRequests.emplace_back(mode, setup);
        if (fileAnswers.empty()) return std::nullopt;
        auto answer = fileAnswers.front();
        fileAnswers.erase(fileAnswers.begin());
        return answer;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& m : messages) t.push_back(m.text);
        return t;
    }
};

}  // namespace morvaine::testing
