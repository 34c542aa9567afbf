// The dynamically typed value that moves between the game, the field tables, the editor and preset files.
//
// A value is empty or holds one of: an unsigned byte, a signed 16-bit or 32-bit integer, a 32-bit or
// 64-bit float, or a text. Texts are byte strings in the system's single-byte (ANSI) code page.
// Conversions between the kinds live in numbers.h; they throw ConversionError where a conversion fails.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

namespace morvaine {

enum class ValueKind { Empty, Byte, Int16, Int32, Single, Double, Text };

class Value {
public:
    using Storage = std::variant<std::monostate, std::uint8_t, std::int16_t, std::int32_t, float, double, std::string>;

    Value() = default;
    Value(std::uint8_t v) : v_(v) {}
    Value(std::int16_t v) : v_(v) {}
    Value(std::int32_t v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}

    ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
    bool isEmpty() const { return kind() == ValueKind::Empty; }
    bool isText() const { return kind() == ValueKind::Text; }

    template <class T> const T* getIf() const { return std::get_if<T>(&v_); }
    const Storage& storage() const { return v_; }

    // Same kind and same content (a float NaN is not equal to itself, as usual).
    bool operator==(const Value& other) const = default;

private:
    Storage v_;
};

// A value that cannot be converted to what was asked: not a number, out of range, not hexadecimal.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace morvaine
