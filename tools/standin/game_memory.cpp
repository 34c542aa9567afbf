#include "game_memory.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "base/numbers.h"
#include "cardata/car_types.h"
#include "cardata/fields.h"
#include "game/car_catalogue.h"
#include "presets/factory_values.h"

namespace morvaine::standin {
namespace {

constexpr std::int32_t kCarTypeCount = 12;  // records 0..11
constexpr std::uint32_t kPageSize = 0x1000;
constexpr NumberFormat kShownFormat{'.'};

std::size_t storedSize(std::int16_t type) { return type == kTypeByte ? 1 : 4; }

// The editor writes into these pages from its own process, so every access goes through volatile bytes.
volatile std::uint8_t* at(std::int32_t address) {
    return reinterpret_cast<volatile std::uint8_t*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(address)));
}

void readBytes(std::int32_t address, void* out, std::size_t count) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = at(address)[i];
}

void writeBytes(std::int32_t address, const void* in, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    for (std::size_t i = 0; i < count; ++i) at(address)[i] = bytes[i];
}

void writeStored(std::int32_t address, std::int16_t type, double value) {
    if (type == kTypeByte) {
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

// The ranges the game's addresses fall in, taken from the same tables the editor uses.
std::array<Range, 3> gameRanges() {
    Range fields{std::numeric_limits<std::uint32_t>::max(), 0};
    for (std::int16_t car = kCarXFG; car <= kCarXRT; ++car) {
        for (int i = 0; i < kFieldCount; ++i) {
            if (auto address = fieldAddress(car, i)) {
                const auto a = static_cast<std::uint32_t>(*address);
                fields.begin = std::min(fields.begin, a);
                fields.end = std::max(fields.end, a + static_cast<std::uint32_t>(storedSize(kFields[i].type)));
            }
        }
    }
    const auto types = static_cast<std::uint32_t>(kCarTypeTable);
    const auto code = static_cast<std::uint32_t>(kCarCodeAddress);
    return {fields, Range{types, types + kCarTypeCount * kCarTypeRecordSize}, Range{code, code + 3}};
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
    for (std::int16_t car = kCarXFG; car <= kCarXRT; ++car) {
        const auto factory = factoryTable(car);
        for (std::size_t i = 0; i < factory.size(); ++i) {
            if (auto address = fieldAddress(car, static_cast<int>(i))) writeStored(*address, kFields[i].type, factory[i]);
        }
    }
    for (const CarTypeWrite& w : kCarTypeWrites) writeStored(w.address, w.type, w.factoryValue);
}

void writeTunedValues() {
    constexpr int kGeneralPower = 5;
    constexpr int kRedline = 8;
    for (std::int16_t car = kCarXFG; car <= kCarXRT; ++car) {
        const auto factory = factoryTable(car);
        for (int field : {kGeneralPower, kRedline}) {
            if (auto address = fieldAddress(car, field))
                writeStored(*address, kFields[static_cast<std::size_t>(field)].type, factory[static_cast<std::size_t>(field)] * 1.1);
        }
    }
}

std::string carCodeInMemory() {
    std::string code(3, '\0');
    readBytes(kCarCodeAddress, code.data(), 3);
    return code;
}

void loadCar(std::string_view code) {
    std::array<char, 3> bytes{};
    std::copy_n(code.begin(), std::min<std::size_t>(code.size(), 3), bytes.begin());
    writeBytes(kCarCodeAddress, bytes.data(), 3);
}

std::optional<std::int32_t> fieldAddress(std::int16_t carIndex, int field) {
    if (field < 0 || field >= kFieldCount) return std::nullopt;
    const FieldInfo& f = kFields[static_cast<std::size_t>(field)];
    switch (carIndex) {
    case kCarXFG: return f.xfg;
    case kCarXRG: return f.xrg;
    case kCarXRT: return f.xrt;
    default: return std::nullopt;
    }
}

std::span<const double> factoryTable(std::int16_t carIndex) {
    switch (carIndex) {
    case kCarXFG: return kXfgFactory;
    case kCarXRG: return kXrgFactory;
    case kCarXRT: return kXrtFactory;
    default: return {};
    }
}

std::string storedValueText(std::int32_t address, std::int16_t type) {
    if (type == kTypeByte) {
        std::uint8_t b = 0;
        readBytes(address, &b, 1);
        return formatInteger(b);
    }
    float f = 0;
    readBytes(address, &f, 4);
    return formatSingle(f, kShownFormat);
}

std::string factoryText(double entry, std::int16_t type) {
    if (type == kTypeByte) return formatInteger(static_cast<std::uint8_t>(entry));
    return formatSingle(static_cast<float>(entry), kShownFormat);
}

}  // namespace morvaine::standin
