#include "game_memory.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "base/numbers.h"

namespace morvaine::standin {
namespace {

constexpr std::uint32_t kPageSize = 0x1000;
constexpr NumberFormat kShownFormat{'.'};
constexpr const char* kUnreadable = "(no access)";

// The editor writes into these pages from its own process, so every access goes through volatile bytes.
volatile std::uint8_t* at(std::uint32_t address) {
    return reinterpret_cast<volatile std::uint8_t*>(static_cast<std::uintptr_t>(address));
}

// A test may take a page's access away while this window repaints its values, so reads go through
// ReadProcessMemory, which fails on such a page where a plain read would fault.
bool readBytes(std::uint32_t address, void* out, std::size_t count) {
    SIZE_T got = 0;
    return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(address)),
                             out, count, &got) &&
           got == count;
}

void writeBytes(std::uint32_t address, const void* in, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    for (std::size_t i = 0; i < count; ++i) at(address)[i] = bytes[i];
}

void writeStored(std::uint32_t address, bool isByte, double value) {
    if (isByte) {
        const auto b = static_cast<std::uint8_t>(value);
        writeBytes(address, &b, 1);
    } else {
        const auto f = static_cast<float>(value);
        writeBytes(address, &f, 4);
    }
}

struct Range {
    std::uint32_t begin;
    std::uint32_t end;
};

// The ranges the game's addresses fall in: the three cars' fields, the car-type records, the car code.
std::array<Range, 3> gameRanges() {
    Range fields{std::numeric_limits<std::uint32_t>::max(), 0};
    for (int car : {facts::kXFG, facts::kXRG, facts::kXRT}) {
        for (const facts::FieldFact& f : facts::carFields(car)) {
            fields.begin = std::min(fields.begin, f.address);
            fields.end = std::max(fields.end, f.address + f.size());
        }
    }
    const std::uint32_t types = facts::kCarTypeTable;
    const std::uint32_t code = facts::kCarCodeAddress;
    return {fields, Range{types, types + facts::kCarTypeCount * facts::kCarTypeRecordSize}, Range{code, code + 3}};
}

bool isCommitted(std::uint32_t begin, std::uint32_t end) {
    MEMORY_BASIC_INFORMATION info{};
    auto* p = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(begin));
    if (VirtualQuery(p, &info, sizeof info) == 0) return false;
    const auto regionEnd = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
    return info.State == MEM_COMMIT && info.Protect == PAGE_READWRITE && regionEnd >= end;
}

// 0 when the range is committed and writable, else the error that stopped it.
DWORD place(Range r) {
    const std::uint32_t begin = r.begin / kPageSize * kPageSize;
    const std::uint32_t end = (r.end + kPageSize - 1) / kPageSize * kPageSize;
    void* want = reinterpret_cast<void*>(static_cast<std::uintptr_t>(begin));
    // On Windows the range is normally free; inside a 64-bit Wine process it is already reserved, so
    // reserving fails there (error 487) and committing alone is what works.
    if (!VirtualAlloc(want, end - begin, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) &&
        !VirtualAlloc(want, end - begin, MEM_COMMIT, PAGE_READWRITE))
        return GetLastError();
    return isCommitted(begin, end) ? 0 : ERROR_INVALID_ADDRESS;
}

std::string hex(std::uint32_t v) {
    char text[16];
    wsprintfA(text, "0x%06X", v);
    return text;
}

}  // namespace

bool placeGameMemory(std::string& error) {
    for (const Range& r : gameRanges()) {
        if (const DWORD failure = place(r)) {
            error = "cannot place memory at " + hex(r.begin) + ".." + hex(r.end) + " (error " +
                    std::to_string(failure) + ")";
            return false;
        }
    }
    return true;
}

void writeFactoryValues() {
    for (int car : {facts::kXFG, facts::kXRG, facts::kXRT})
        for (const facts::FieldFact& f : facts::carFields(car)) writeStored(f.address, f.isByte, f.factory);
    for (const facts::CarTypeFact& t : facts::kCarTypeFields) writeStored(t.address, t.isByte, t.factory);
}

void writeTunedValues() {
    constexpr int kGeneralPower = 5;
    constexpr int kRedline = 8;
    for (int car : {facts::kXFG, facts::kXRG, facts::kXRT}) {
        for (int field : {kGeneralPower, kRedline}) {
            const facts::FieldFact& f = *facts::findField(car, field);
            writeStored(f.address, f.isByte, f.factory * 1.1);
        }
    }
}

std::string carCodeInMemory() {
    std::string code(3, '\0');
    if (!readBytes(facts::kCarCodeAddress, code.data(), 3)) return {};
    return code;
}

void loadCar(std::string_view code) {
    std::array<char, 3> bytes{};
    std::copy_n(code.begin(), std::min<std::size_t>(code.size(), 3), bytes.begin());
    writeBytes(facts::kCarCodeAddress, bytes.data(), 3);
}

std::string storedValueText(std::uint32_t address, bool isByte) {
    if (isByte) {
        std::uint8_t b = 0;
        if (!readBytes(address, &b, 1)) return kUnreadable;
        return formatInteger(b);
    }
    float f = 0;
    if (!readBytes(address, &f, 4)) return kUnreadable;
    return formatSingle(f, kShownFormat);
}

std::string factoryText(const facts::FieldFact& field) {
    return field.isByte ? formatInteger(field.storedByte()) : formatSingle(field.storedFloat(), kShownFormat);
}

std::string factoryText(const facts::CarTypeFact& field) {
    return field.isByte ? formatInteger(static_cast<std::uint8_t>(field.factory))
                        : formatSingle(static_cast<float>(field.factory), kShownFormat);
}

}  // namespace morvaine::standin
