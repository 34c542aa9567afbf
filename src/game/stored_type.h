// How a value is stored in the game's memory, named by the 16-bit type code that the typed reads and
// writes (ReadANY, WriteANY) take.
#pragma once

#include <cstdint>

namespace morvaine {

// How a value is stored in the game, by the 16-bit type code the typed reads and writes take. The car
// fields and the car-type records use only Byte and Single.
enum class StoredType : std::int16_t {
    Byte = 1,      // unsigned 8-bit integer
    Int16 = 2,     // signed 16-bit integer
    Int32 = 3,     // signed 32-bit integer
    Single = 4,    // 32-bit IEEE float
    Nothing = 5,   // read and written as nothing: the value stays as it was
    Text = 6,      // two characters of the single-byte code page
    HexByte = 7,   // one byte as two hexadecimal digits
    Hex2Bytes = 8, // two bytes as hexadecimal digits, in memory order
    Hex4Bytes = 9, // four bytes as hexadecimal digits, in memory order
};

}  // namespace morvaine
