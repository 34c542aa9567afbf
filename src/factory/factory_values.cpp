/*
 * Holds the factory tables and copies them into DataValue, entry i to slot i, so the order of the
 * literals is the field order.
 */
#include "factory/factory_values.h"

#include <cmath>

namespace morvaine {

// The literals are the shortest decimals of the stored values: 0.19049999 is not 0.1905.
const std::array<double, kXfgFieldCount> kXfgFactory = {
    0, 4, 1298.3925, 12, 1, 0.86, 1, 0.6, 1, 1, 2, 10.96, 2, 7, 1.0684519, 0.1071428955, 6,
    0.185, 0.5, 0.19049999, 0.1778,
};

const std::array<double, kFieldCount> kXrgFactory = {
    0, 4, 1800, 12, 1, 0.8543475, 1, 0.5625002, 1, 1, 2, 14.1, 1, 7, 1.1714288, 0.4580000043, 7,
    0.22, 0.5, 0.2032, 0.1905, 0.185, 0.55, 0.2032, 0.1778,
};

const std::array<double, kFieldCount> kXrtFactory = {
    0, 4, 2000, 13, 0.85, 0.71, 1.2, 0.5, 1, 1, 1, 14.1, 1, 7, 1.1714288, 0.4580000043, 5,
    0.24499999, 0.4, 0.2159, 0.2286, 0.225, 0.45000002, 0.2159, 0.2032,
};

Value factoryValue(double entry) {
    // An entry equal to its truncation becomes an integer: 4 is stored as 16 bits, 0.86 stays a
    // double. Whole entries must therefore fit into 16 signed bits.
    if (std::trunc(entry) == entry) return Value(static_cast<std::int16_t>(entry));
    return Value(entry);
}

namespace {

template <std::size_t N>
void fill(FieldTables& t, const std::array<double, N>& table) {
    // Only the table's own length is written: the XFG's 21 entries leave the later slots as they
    // were.
    for (std::size_t i = 0; i < N; ++i) t.DataValue[i] = factoryValue(table[i]);
}

}  // namespace

void XFGdefault(FieldTables& t) { fill(t, kXfgFactory); }
void XRGdefault(FieldTables& t) { fill(t, kXrgFactory); }
void XRTdefault(FieldTables& t) { fill(t, kXrtFactory); }

}  // namespace morvaine
