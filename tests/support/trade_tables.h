#pragma once
// The rate tables and selector lists written out as text, as the trade tables
// print them, so that the tests check the program's constants against a copy
// made independently of them.

#include <string>
#include <vector>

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
// an oracle independent of the program's own parser.
long double exactDecimal(const std::string& text);

}  // namespace coatwise::test
