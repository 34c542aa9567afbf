#include "game/game_link.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace morvaine {

namespace {

// Game addresses are 32-bit signed; a byte-by-byte walk that leaves that range is a failure, not a wrap.
std::int32_t offsetAddress(std::int32_t address, std::int32_t offset) {
    const std::int64_t sum = static_cast<std::int64_t>(address) + offset;
    if (sum > std::numeric_limits<std::int32_t>::max() || sum < std::numeric_limits<std::int32_t>::min())
        throw ConversionError("address out of range");
    return static_cast<std::int32_t>(sum);
}

// Closes the process on every way out of a call, the failure path included. With a journal, every write
// first keeps the bytes it is about to overwrite.
class OpenedProcess {
public:
    enum class Owner { Call, Command };
    OpenedProcess(ProcessPort& port, ProcessHandle handle, WriteJournal* journal = nullptr, Owner owner = Owner::Call,
                  GameMemoryCopy* memory = nullptr)
        : port_(port), handle_(handle), journal_(journal), owner_(owner), memory_(memory) {}
    ~OpenedProcess() {
        if (handle_ != 0 && owner_ == Owner::Call) port_.closeProcess(handle_);
    }
    OpenedProcess(const OpenedProcess&) = delete;
    OpenedProcess& operator=(const OpenedProcess&) = delete;

    bool opened() const { return handle_ != 0; }
    ProcessHandle handle() const { return handle_; }
    int failed = 0;
    // A failed open or read is silent: the buffer keeps what it held.
    void read(std::int32_t address, void* buffer, std::size_t count) {
        if (handle_ != 0) port_.readMemory(handle_, static_cast<std::uint32_t>(address), buffer, count);
    }
    // Each write that did not reach every byte is counted in `failed`.
    void write(std::int32_t address, const void* buffer, std::size_t count) {
        if (handle_ == 0) return;
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        std::vector<std::uint8_t> there(count);
        const bool thereRead = journal_ && keepWhatIsThere(address, there);
        if (!port_.writeMemory(handle_, static_cast<std::uint32_t>(address), buffer, count)) {
            ++failed;
            return;
        }
        if (journal_) {
            // Only a write the game took can have changed it: compared with what it held right before.
            if (!thereRead || !std::equal(there.begin(), there.end(), bytes)) journal_->changed = true;
            placeOf(address, count).reached.assign(bytes, bytes + count);
        }
        // The copy holds what the game holds: the next write there compares with this one.
        if (memory_) memory_->update(static_cast<std::uint32_t>(address), {bytes, count});
    }

private:
    // What the game holds at the place right before a write, into `there`; false when it could not be read.
    // Only the first write to a place is journalled: what the game held before the command.
    bool keepWhatIsThere(std::int32_t address, std::vector<std::uint8_t>& there) {
        const std::size_t count = there.size();
        const auto at = static_cast<std::uint32_t>(address);
        const bool read = (memory_ && memory_->read(at, there.data(), count)) || port_.readMemory(handle_, at, there.data(), count);
        for (const JournalPlace& p : journal_->places)
            if (p.address == address && p.bytes.size() == count) return read;
        if (!read) journal_->complete = false;
        journal_->places.push_back({address, there, {}});
        return read;
    }
    JournalPlace& placeOf(std::int32_t address, std::size_t count) {
        for (JournalPlace& p : journal_->places)
            if (p.address == address && p.bytes.size() == count) return p;
        return journal_->places.back();  // never reached: every write journals its place first
    }

    ProcessPort& port_;
    ProcessHandle handle_;
    WriteJournal* journal_;
    Owner owner_;
    GameMemoryCopy* memory_;  // what the game held at the command's places, kept as it writes
};

std::uint32_t littleEndian(const std::uint8_t* bytes, int count) {
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | bytes[i];
    return v;
}

void putLittleEndian(std::uint32_t v, std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void appendHexByte(std::string& text, std::uint8_t b) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
}

// A hexadecimal number of one to eight digits, as the hex codes write it.
std::uint32_t parseHex(std::string_view text) {
    if (text.empty() || text.size() > 8) throw ConversionError("not a hexadecimal number of at most eight digits");
    std::uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else throw ConversionError("not a hexadecimal number");
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v;
}

// Two-character pieces of the text from the last named to the first, as far as the text reaches; this
// turns a hex text in memory order into a number whose little-endian bytes are that memory order.
std::string reversedPairs(const std::string& text, int pairs) {
    std::string joined;
    for (int p = pairs - 1; p >= 0; --p) {
        const std::size_t start = static_cast<std::size_t>(2 * p);
        if (start < text.size()) joined += text.substr(start, 2);
    }
    return joined;
}

// Bytes a number of this type takes in the game.
int numberSize(StoredType type) {
    switch (type) {
    case StoredType::Byte: return 1;
    case StoredType::Int16: return 2;
    default: return 4;
    }
}

// Bytes a text of this type is read from.
int textSize(StoredType type) {
    switch (type) {
    case StoredType::HexByte: return 1;
    case StoredType::Hex4Bytes: return 4;
    default: return 2;  // Text, Hex2Bytes
    }
}

// `Memory` is an opened process or a copy of the game's memory: anything that reads bytes and keeps the
// buffer as it was when it cannot.
template <class Memory>
void readValue(Memory& game, std::int32_t address, Value& value, StoredType type) {
    switch (type) {
    case StoredType::Byte: case StoredType::Int16: case StoredType::Int32: case StoredType::Single: {
        const int count = numberSize(type);
        std::uint8_t buffer[4] = {0, 0, 0, 0};
        game.read(address, buffer, static_cast<std::size_t>(count));
        const std::uint32_t raw = littleEndian(buffer, count);
        if (type == StoredType::Byte) value = Value(static_cast<std::uint8_t>(raw));
        else if (type == StoredType::Int16) value = Value(static_cast<std::int16_t>(static_cast<std::uint16_t>(raw)));
        else if (type == StoredType::Int32) value = Value(static_cast<std::int32_t>(raw));
        else {
            float f;
            std::memcpy(&f, &raw, sizeof f);
            value = Value(f);
        }
        return;
    }
    case StoredType::Text: case StoredType::HexByte: case StoredType::Hex2Bytes: case StoredType::Hex4Bytes: {
        const int count = textSize(type);
        std::uint8_t buffer = 0;  // one buffer for every pass: a failed read repeats the last byte
        std::string text;
        value = Value(text);
        for (int i = 0; i < count; ++i) {
            game.read(offsetAddress(address, i), &buffer, 1);
            if (type == StoredType::Text) text += static_cast<char>(buffer);
            else appendHexByte(text, buffer);
            value = Value(text);
        }
        return;
    }
    default:
        return;  // Nothing and unknown codes: the value stays as it was
    }
}

void writeValue(OpenedProcess& game, std::int32_t address, const Value& value, StoredType type, NumberFormat fmt) {
    std::uint8_t bytes[4];
    switch (type) {
    case StoredType::Byte:
        bytes[0] = toByte(value, fmt);
        game.write(address, bytes, 1);
        return;
    case StoredType::Int16:
        putLittleEndian(static_cast<std::uint16_t>(toInt16(value, fmt)), bytes, 2);
        game.write(address, bytes, 2);
        return;
    case StoredType::Int32:
        putLittleEndian(static_cast<std::uint32_t>(toInt32(value, fmt)), bytes, 4);
        game.write(address, bytes, 4);
        return;
    case StoredType::Single: {
        const float f = toSingle(value, fmt);
        std::uint32_t raw;
        std::memcpy(&raw, &f, sizeof raw);
        putLittleEndian(raw, bytes, 4);
        game.write(address, bytes, 4);
        return;
    }
    case StoredType::Text: {
        // Each character goes out as a 16-bit number; the writes overlap, leaving the text and one zero.
        const std::string text = toText(value, fmt);
        for (std::size_t p = 0; p < text.size(); ++p) {
            const std::int32_t at = offsetAddress(address, static_cast<std::int32_t>(p));
            bytes[0] = static_cast<std::uint8_t>(text[p]);
            bytes[1] = 0;
            game.write(at, bytes, 2);
        }
        return;
    }
    case StoredType::HexByte:
        bytes[0] = static_cast<std::uint8_t>(parseHex(toText(value, fmt)));
        game.write(address, bytes, 1);
        return;
    case StoredType::Hex2Bytes:
        putLittleEndian(parseHex(reversedPairs(toText(value, fmt), 2)), bytes, 2);
        game.write(address, bytes, 2);
        return;
    case StoredType::Hex4Bytes:
        putLittleEndian(parseHex(reversedPairs(toText(value, fmt), 4)), bytes, 4);
        game.write(address, bytes, 4);
        return;
    default:
        return;  // Nothing and unknown codes write nothing
    }
}

// LFSpid opened for writing, or 0 when it cannot be opened or the handle reaches another process than the
// one that started at LFSstart (a game restarted under the same id since the check).
ProcessHandle openLinkedProcess(GameLink& link, ProcessAccess access) {
    const ProcessHandle handle = link.process.openProcess(link.LFSpid, access);
    if (handle == 0 || link.process.startOf(handle) == link.LFSstart) return handle;
    link.process.closeProcess(handle);
    return 0;
}

OpenedProcess openForWriting(GameLink& link) {
    if (!link.journal) return OpenedProcess(link.process, openLinkedProcess(link, ProcessAccess::Write));
    if (link.commandProcess == 0) {
        link.commandProcess = openLinkedProcess(link, ProcessAccess::ReadWrite);
        if (link.commandProcess != 0) link.commandMemory = readPlaces(link.process, link.commandProcess, link.commandPlaces);
    }
    if (link.commandProcess != 0 && link.journal->places.empty()) {
        link.journal->process = link.LFSpid;
        link.journal->processStart = link.LFSstart;
    }
    return OpenedProcess(link.process, link.commandProcess, &*link.journal, OpenedProcess::Owner::Command,
                         &link.commandMemory);
}

// The game looked up and opened for reading, as every read does: the link follows the window's process.
ProcessHandle openGameForReading(GameLink& link) {
    link.LFShwnd = link.process.findWindow(kGameWindowTitle);
    ProcessHandle handle = 0;
    if (link.LFShwnd != 0) {
        link.LFSpid = link.process.windowProcessId(link.LFShwnd);
        link.LFSstart = link.process.processStart(link.LFSpid);
        handle = link.process.openProcess(link.LFSpid, ProcessAccess::Read);
    }
    link.readRefusal = link.LFShwnd != 0 && handle == 0 ? link.process.lastOpenRefusal() : OpenRefusal::None;
    return handle;
}

// A copy read as the game is: addresses as a process read takes them.
class CopyReader {
public:
    explicit CopyReader(const GameMemoryCopy& copy) : copy_(copy) {}
    void read(std::int32_t address, void* buffer, std::size_t count) {
        copy_.read(static_cast<std::uint32_t>(address), buffer, count);
    }

private:
    const GameMemoryCopy& copy_;
};

constexpr std::uint64_t kPageSize = 4096;

}  // namespace

void ReadANY(GameLink& link, std::int32_t address, Value& value, StoredType type) {
    OpenedProcess game(link.process, openGameForReading(link));
    try {
        readValue(game, address, value, type);
    } catch (const ConversionError&) {
        link.dialogs.message(kReadAnyFailure);
    }
}

std::size_t placeSize(StoredType type) {
    switch (type) {
    case StoredType::Byte: case StoredType::Int16: case StoredType::Int32: case StoredType::Single:
        return static_cast<std::size_t>(numberSize(type));
    case StoredType::Text: case StoredType::HexByte: case StoredType::Hex2Bytes: case StoredType::Hex4Bytes:
        return static_cast<std::size_t>(textSize(type));
    default:
        return 0;
    }
}

bool GameMemoryCopy::read(std::uint32_t address, void* buffer, std::size_t count) const {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t at = std::uint64_t{address} + i;
        auto piece = pieces_.upper_bound(at);
        if (piece == pieces_.begin()) return false;
        --piece;
        if (at - piece->first >= piece->second.size()) return false;
        bytes[i] = piece->second[static_cast<std::size_t>(at - piece->first)];
    }
    if (count > 0) std::memcpy(buffer, bytes.data(), count);
    return true;
}

bool GameMemoryCopy::holds(const GamePlace& place) const {
    std::vector<std::uint8_t> ignored(place.size);
    return read(static_cast<std::uint32_t>(place.address), ignored.data(), place.size);
}

void GameMemoryCopy::update(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    const std::uint64_t first = address;
    const std::uint64_t end = first + bytes.size();
    auto piece = pieces_.upper_bound(first);
    if (piece != pieces_.begin()) --piece;
    for (; piece != pieces_.end() && piece->first < end; ++piece) {
        const std::uint64_t from = std::max(first, piece->first);
        const std::uint64_t to = std::min(end, piece->first + piece->second.size());
        for (std::uint64_t at = from; at < to; ++at)
            piece->second[static_cast<std::size_t>(at - piece->first)] = bytes[static_cast<std::size_t>(at - first)];
    }
}

void GameMemoryCopy::add(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    update(address, bytes);
    // Then the stretches no piece held yet become pieces of their own.
    const std::uint64_t first = address;
    const std::uint64_t end = first + bytes.size();
    std::uint64_t at = first;
    auto piece = pieces_.upper_bound(first);
    if (piece != pieces_.begin() && std::prev(piece)->first + std::prev(piece)->second.size() > first)
        at = std::prev(piece)->first + std::prev(piece)->second.size();
    while (at < end) {
        const std::uint64_t gapEnd = piece != pieces_.end() ? std::min(end, piece->first) : end;
        if (gapEnd > at)
            pieces_.emplace(at, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at - first),
                                                          bytes.begin() + static_cast<std::ptrdiff_t>(gapEnd - first)));
        if (piece == pieces_.end()) break;
        at = std::max(at, piece->first + piece->second.size());
        ++piece;
    }
}

GameMemoryCopy readPlaces(ProcessPort& port, ProcessHandle process, std::span<const GamePlace> places) {
    GameMemoryCopy copy;
    if (process == 0) return copy;
    struct Span {
        std::uint64_t first, end;
    };
    std::vector<GamePlace> sorted(places.begin(), places.end());
    std::sort(sorted.begin(), sorted.end(), [](const GamePlace& a, const GamePlace& b) {
        return static_cast<std::uint32_t>(a.address) < static_cast<std::uint32_t>(b.address);
    });
    // Places less than a page apart are read together.
    std::vector<Span> spans;
    for (const GamePlace& place : sorted) {
        if (place.size == 0) continue;
        const std::uint64_t first = static_cast<std::uint32_t>(place.address);
        const std::uint64_t end = first + place.size;
        if (!spans.empty() && first <= spans.back().end + kPageSize) spans.back().end = std::max(spans.back().end, end);
        else spans.push_back({first, end});
    }
    const auto readRange = [&](std::uint64_t first, std::uint64_t end) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - first));
        if (!port.readMemory(process, static_cast<std::uint32_t>(first), bytes.data(), bytes.size())) return false;
        copy.add(static_cast<std::uint32_t>(first), bytes);
        return true;
    };
    for (const Span& span : spans) {
        if (readRange(span.first, span.end)) continue;
        for (std::uint64_t page = span.first; page < span.end;) {
            const std::uint64_t next = std::min(span.end, (page / kPageSize + 1) * kPageSize);
            readRange(page, next);
            page = next;
        }
    }
    for (const GamePlace& place : places) {
        if (place.size == 0 || copy.holds(place)) continue;
        const std::uint64_t first = static_cast<std::uint32_t>(place.address);
        readRange(first, first + place.size);
    }
    return copy;
}

void ReadANY(GameLink& link, std::span<const GameRead> reads) {
    OpenedProcess game(link.process, openGameForReading(link));
    std::vector<GamePlace> places;
    places.reserve(reads.size());
    for (const GameRead& read : reads) places.push_back({read.address, placeSize(read.type)});
    const GameMemoryCopy copy = game.opened() ? readPlaces(link.process, game.handle(), places) : GameMemoryCopy{};
    CopyReader memory(copy);
    for (const GameRead& read : reads) {
        try {
            readValue(memory, read.address, *read.value, read.type);
        } catch (const ConversionError&) {
            link.dialogs.message(kReadAnyFailure);
        }
    }
}

// Only the process that still owns the game window is written: a process id left over from a closed game
// may by now belong to something else, and a game restarted under the same id was not read.
namespace {

// The game window when its process is still the one the link read from; 0 otherwise.
WindowHandle linkedGameWindow(GameLink& link) {
    const WindowHandle window = link.process.findWindow(kGameWindowTitle);
    if (window == 0 || link.LFSpid == 0 || link.process.windowProcessId(window) != link.LFSpid) return 0;
    return link.process.processStart(link.LFSpid) == link.LFSstart ? window : 0;
}

}  // namespace

bool linkedToRunningGame(GameLink& link) { return linkedGameWindow(link) != 0; }

namespace {

// Before each write. The command's first write checks the process fully (its id owns the game window and
// started when the one read did) and then opens it, asking the handle itself when its process started; a
// later write of the same command goes through that handle, which can reach no other process, so it asks
// only whether the window found then still belongs to that id: a game closed in the middle of a command
// takes nothing more (its window is gone), and a write that its ended process no longer takes fails and is
// told as refused.
bool mayWrite(GameLink& link) {
    if (!link.journal || link.commandProcess == 0) {
        const WindowHandle window = linkedGameWindow(link);
        if (link.journal) link.commandWindow = window;
        return window != 0;
    }
    return link.commandWindow != 0 && link.process.windowProcessId(link.commandWindow) == link.LFSpid;
}

}  // namespace

namespace {

// A write the game did not take: told once at the command's end, and kept in the command's own record.
void refuseWrite(GameLink& link) {
    ++link.refusedWrites;
    if (link.journal) ++link.journal->refused;
}

}  // namespace

bool gameWindowThere(GameLink& link) { return link.process.findWindow(kGameWindowTitle) != 0; }

bool gameOpensForReading(GameLink& link) {
    const WindowHandle window = link.process.findWindow(kGameWindowTitle);
    const ProcessId pid = window != 0 ? link.process.windowProcessId(window) : 0;
    if (pid == 0) return false;
    const OpenedProcess game(link.process, link.process.openProcess(pid, ProcessAccess::Read));
    return game.opened();
}

void WriteANY(GameLink& link, std::int32_t address, const Value& value, StoredType type) {
    if (!mayWrite(link)) {
        refuseWrite(link);
        return;
    }
    OpenedProcess game = openForWriting(link);
    // A process that refuses to be opened took nothing: that is told as a refusal, never as success.
    if (!game.opened()) {
        refuseWrite(link);
        return;
    }
    try {
        writeValue(game, address, value, type, link.format);
    } catch (const ConversionError&) {
        link.dialogs.message(kWriteAnyFailure);
    }
    if (game.failed > 0) refuseWrite(link);
}

// A bare code names its StoredType; a code that names none reads and writes nothing, as Nothing does.
void ReadANY(GameLink& link, std::int32_t address, Value& value, std::int16_t type) {
    ReadANY(link, address, value, static_cast<StoredType>(type));
}

void WriteANY(GameLink& link, std::int32_t address, const Value& value, std::int16_t type) {
    WriteANY(link, address, value, static_cast<StoredType>(type));
}

void WriteBYTES(GameLink& link, std::int32_t address, std::span<const std::uint8_t> bytes) {
    if (!mayWrite(link)) {
        refuseWrite(link);
        return;
    }
    OpenedProcess game = openForWriting(link);
    if (!game.opened()) {
        refuseWrite(link);
        return;
    }
    game.write(address, bytes.data(), bytes.size());
    if (game.failed > 0) refuseWrite(link);
}

void beginWriteCommand(GameLink& link, std::vector<GamePlace> places) {
    link.refusedWrites = 0;
    link.journal.emplace();
    link.commandProcess = 0;
    link.commandWindow = 0;
    link.commandPlaces = std::move(places);
    link.commandMemory = {};
}

WriteJournal endWriteCommand(GameLink& link) {
    if (link.commandProcess != 0) link.process.closeProcess(link.commandProcess);
    link.commandProcess = 0;
    link.commandWindow = 0;
    link.commandPlaces.clear();
    link.commandMemory = {};
    WriteJournal journal = link.journal ? std::move(*link.journal) : WriteJournal{};
    link.journal.reset();
    return journal;
}

bool reportRefusedWrites(GameLink& link) {
    if (link.refusedWrites == 0) return false;
    link.refusedWrites = 0;
    link.dialogs.message(kWriteAnyFailure);
    return true;
}

void ReadBYTE(GameLink& link, std::int32_t address, std::uint8_t& target) { ReadBYTES(link, address, {&target, 1}); }

void ReadBYTES(GameLink& link, std::int32_t address, std::span<std::uint8_t> targets) {
    const WindowHandle window = link.process.findWindow(kGameWindowTitle);
    link.readRefusal = OpenRefusal::None;
    if (window == 0) return;
    const ProcessId pid = link.process.windowProcessId(window);
    const ProcessHandle handle = link.process.openProcess(pid, ProcessAccess::Read);
    if (handle == 0) link.readRefusal = link.process.lastOpenRefusal();
    OpenedProcess game(link.process, handle);
    if (!game.opened()) return;
    std::vector<GamePlace> places;
    for (std::size_t i = 0; i < targets.size(); ++i)
        places.push_back({offsetAddress(address, static_cast<std::int32_t>(i)), 1});
    const GameMemoryCopy copy = readPlaces(link.process, handle, places);
    for (std::size_t i = 0; i < targets.size(); ++i)
        copy.read(static_cast<std::uint32_t>(places[i].address), &targets[i], 1);
}

}  // namespace morvaine
