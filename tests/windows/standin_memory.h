// The stand-in's data block as one image: every committed page in the range of the game's addresses,
// byte for byte, so that two images show every byte anything wrote there in between.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "standin_process.h"

namespace morvaine::testing {

struct MemoryImage {
    struct Block {
        std::uint32_t base;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Block&) const = default;
    };
    std::vector<Block> blocks;

    // Whether the image holds the byte at `address`.
    bool holds(std::uint32_t address) const;
    std::size_t size() const;
};

MemoryImage dataBlockOf(const StandinProcess& game);

// The bytes that differ between two images of one process, except at the addresses allowed to change,
// one per line ("0x551BEC: 00 -> 12"); "" when none does. Blocks that appeared, went or moved count too.
std::string changesOutside(const MemoryImage& before, const MemoryImage& after,
                           const std::set<std::uint32_t>& allowed = {});

}  // namespace morvaine::testing
