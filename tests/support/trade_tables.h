#pragma once
// The rate tables and selector lists written out as text, as the trade tables
// print them, so that the tests check the program's constants against a copy
// made independently of them.

#include <ostream>
#include <string>
#include <vector>

#include "rates/extended.h"
#include "rates/rate_table.h"

namespace coatwise::test {

struct TradeEntry {
    std::string density, efficiency, rate;  // decimals with a point
};

struct TradeTable {
    Metal metal;
    const char* name;
    int rows;
    std::vector<TradeEntry> entries;        // in stored order
    std::vector<std::string> densityItems;  // the window's list texts, decimal comma
    std::vector<std::string> efficiencyItems;
    std::string initialResult;
};

const std::vector<TradeTable>& tradeTables();
const TradeTable& tradeTable(Metal metal);

// "zinc", "cadmium" …: for the names of test rows, usable before main.
const char* metalName(Metal metal);

// An exact reading of a decimal, made with the C library in the "C" locale:
// an oracle independent of the program's own parser. Where long double is
// wider than the 80-bit type (binary128 on arm64 and s390x) its reading is
// rounded once more, to 64 bits; the two roundings part only for a decimal
// within 2^-113 of a half-way point, which no test uses.
Extended exactDecimal(const std::string& text);

// The 80-bit value nearest to a long double of this platform.
Extended nearestExtended(long double value);

}  // namespace coatwise::test

namespace coatwise {
// For GoogleTest's messages: the bits and the value.
void PrintTo(Extended value, std::ostream* out);
}  // namespace coatwise
