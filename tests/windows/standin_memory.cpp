#include "standin_memory.h"

#include <windows.h>

#include <cstdio>

namespace morvaine::testing {
namespace {

// The range that holds the game's addresses: the cars' fields, the car-type records and the car code.
constexpr std::uintptr_t kRangeBegin = 0x550000;
constexpr std::uintptr_t kRangeEnd = 0x611000;

std::string hexByte(std::uint8_t b) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", b);
    return text;
}

std::string hexAddress(std::uintptr_t a) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%06llX", static_cast<unsigned long long>(a));
    return text;
}

}  // namespace

bool MemoryImage::holds(std::uint32_t address) const {
    // The first test keeps the subtraction from wrapping. With base 0x550000 and 0x1000 bytes,
    // 0x550FFF is held and 0x551000 is not.
    for (const Block& b : blocks)
        if (address >= b.base && address - b.base < b.bytes.size()) return true;
    return false;
}

std::size_t MemoryImage::size() const {
    std::size_t n = 0;
    for (const Block& b : blocks) n += b.bytes.size();
    return n;
}

MemoryImage dataBlockOf(const StandinProcess& game) {
    MemoryImage image;
    for (std::uintptr_t at = kRangeBegin; at < kRangeEnd;) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQueryEx(game.process(), reinterpret_cast<const void*>(at), &info, sizeof info) == 0) break;
        const auto regionBegin = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
        const std::uintptr_t begin = regionBegin < at ? at : regionBegin;
        std::uintptr_t end = regionBegin + info.RegionSize;
        // A region from 0x60F000 to 0x620000 gives bytes only up to 0x611000.
        if (end > kRangeEnd) end = kRangeEnd;
        if (info.State == MEM_COMMIT && end > begin) {
            const auto base = static_cast<std::uint32_t>(begin);
            // Regions are split where page attributes differ, so neighbouring pages with different
            // protection become separate blocks.
            image.blocks.push_back({base, game.readBytes(base, end - begin)});
        }
        // Steps over free and reserved regions whole.
        at = end;
    }
    return image;
}

std::string changesOutside(const MemoryImage& before, const MemoryImage& after, const std::set<std::uint32_t>& allowed) {
    std::string changes;
    if (before.blocks.size() != after.blocks.size()) changes += "the number of blocks changed\n";
    // Blocks are paired by index, so one that appears early shifts the later pairs, which are then
    // reported as moved.
    for (std::size_t k = 0; k < before.blocks.size() && k < after.blocks.size(); ++k) {
        const auto& a = before.blocks[k];
        const auto& b = after.blocks[k];
        if (a.base != b.base || a.bytes.size() != b.bytes.size()) {
            changes += "the block at " + hexAddress(a.base) + " moved or changed size\n";
            continue;
        }
        for (std::size_t i = 0; i < a.bytes.size(); ++i) {
            const auto address = static_cast<std::uint32_t>(a.base + i);
            if (a.bytes[i] != b.bytes[i] && !allowed.contains(address))
                changes += hexAddress(address) + ": " + hexByte(a.bytes[i]) + " -> " + hexByte(b.bytes[i]) + "\n";
        }
    }
    return changes;
}

}  // namespace morvaine::testing
