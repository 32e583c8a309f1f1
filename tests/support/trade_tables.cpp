/*
 * Turns rate matrices written as text into lists of entries, and supplies exact decimal readings
 * to compare computed rates with. Each matrix is split into words, and each cell is paired with
 * its row's Dk and its column's efficiency. The tables are built on first use and then shared.
 * Decimals go through the C library as long double and are then rounded by integer steps to the
 * 80-bit format, so the bits do not depend on how wide long double is here, save for double
 * rounding.
 */
#include "trade_tables.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "rates/number_text.h"

namespace coatwise::test {
namespace {

// One matrix: a heading line of efficiencies, then one line per row led by
// its Dk. "50.6:3" is an entry that holds its own efficiency (50.6) and rate 3.
struct Matrix {
    Metal metal;
    const char* name;
    // Blank lines are skipped and columns are matched by word order, so the spacing is free, but a
    // row cannot leave out a cell in the middle.
    const char* text;
    // List texts with a decimal comma, passed on unchanged; they are not derived from the matrix,
    // whose numbers use a point.
    std::vector<std::string> densityItems, efficiencyItems;
    std::string initialResult;
};

const Matrix matrices[] = {
    {Metal::Zinc,
     "zinc",
     R"(
       70    75     80     85     90     95     100
    1  12    12.9   13.8   14.6   15.5   16.4   17.2
    2  24    25.8   27.6   29.2   31     32.6   34.4
    3  36    38.7   41.3   43.8   46.5   49.2   51.6
    4  48    51.6   55.2   56.4   62     65.6   68.8
    5  60    64.5   69     73     77.5   82     86
    6  72    72.4   82.6   87.8   93     98.1   103.2
    7  84    90.3   96.1   102.3  108.3  114.8  120.4
    8  96    103.2  110.4  112.8  124    131.2  137.6
    9  108   116.1  123.9  131.5  139.5  147.6  154.8
    10 120   129    138    146    155    164    172)",
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
     {"70", "75", "80", "85", "90", "95", "100"},
     "12"},
    {Metal::Cadmium,
     "cadmium",
     R"(
        75     80     85     90     95     100
    0.5 9.1    9.7    10.3   10.9   11.5   12.1
    1   18.2   19.4   20.6   21.8   23.1   24.2
    2   36.4   38.8   41.2   43.6   46.2   48.4
    3   54.6   58.3   61.8   65.4   69.3   72.6
    4   72.8   77.6   82.5   87.2   92.4   98.8
    5   91     97     103    109    115    121
    6   109.2  116    124    130.8  138.6  145.2
    7   127.4  136    144.6  152.6  161.7  169.4
    8   145.6  155.2  165    174.4  184.8  197.6
    10  182    194    206    218    231    242)",
     {"0,5", "1,0", "2,0", "3,0", "4,0", "5,0", "6,0", "7,0", "8,0", "10,0"},
     {"75", "80", "85", "90", "95", "100"},
     "9,1"},
    {Metal::Copper,
     "copper",
     R"(
        80     85     90     95     98     100
    1   10.5   11.2   11.9   12.5   12.9   13.2
    2   21     22.4   23.8   25     25.8   26.5
    3   31.5   33.6   35.7   37.5   38.4   39.7
    4   42     44.8   47.6   50     51.6   53
    5   52.5   56     59.5   62.5   64.5   66.2
    10  105    112    119    125    129    132
    20  210    224    238    250    258    265)",
     {"1", "2", "3", "4", "5", "10"},
     {"80", "85", "90", "95", "98", "100"},
     "10,5"},
    {Metal::Nickel,
     "nickel",
     R"(
        50      60     70     80     90     95
    0.5 3.1     3.7    4.4    5      5.6    5.9
    1.1 50.6:3  7.4    8.7    10     11.2   11.8
    2   12.5    14.9   17.6   20     22.4   23.6
    3   18.8    22.3   26.2   29.9   33.6   100:35.4
    4   25.1    29.8   34.9   39.9   44.8   47.2
    5   31.4    37.2   43.7   49.8   56     59
    10  62.8    74.4   87.3   99.7   112    118)",
     {"0,5", "1,1", "2", "3", "4", "5", "10"},
     {"50", "60", "70", "80", "90", "95"},
     "3,1"},
    {Metal::Iron,
     "iron",
     R"(
        80     85     90     92     95     98
    1   10.7   11.3   12     12.3   12.7   13.1
    3   32.1   33.9   36     36.9   38     39.3
    5   53.5   56.5   60     61.5   63.6   65.5
    10  107    113    120    123    127    131
    20  214    226    240    246    254    262
    30  321    339    360    369    380    393
    50  535    565    600    615    635    655)",
     {"1", "3", "5", "10", "20", "30", "50"},
     {"80", "85", "90", "92", "95", "98"},
     "10,7"},
    {Metal::Tin,
     "tin",
     R"(
        70     75     80     85     90     95
    0.5 10.6   11.4   12     2.8    13.7   14.4
    1   21.2   22.6   24     25.6   27.4   28.8
    2   42.4   45.2   48     51.4   55.8   57.6
    2.5 53     57     60     64     68     72
    3   63.6   67.8   72     77     83.2   86.4
    3.5 74.2   79.4   84     90     95     100)",
     {"0,5", "1,0", "2,0", "2,5", "3,0", "3,5"},
     {"70", "75", "80", "85", "90", "95"},
     "10,6"},
    {Metal::Chromium,
     "chromium",
     R"(
        13     15     18     20     22
    10  6.1    7      8.4    9.4    10.4
    15  9.1    10.5   12.6   14.1   15.6
    20  12.2   14     16.8   18.8   20.8
    30  18.3   21     25.2   28.2   31.2
    50  30.5   35     42     47     52
    80  48.8   56     67.3   75.2   83.2
    100 61     70     84     94     104)",
     {"10", "15", "20", "30", "50", "80", "100"},
     {"13", "15", "18", "20", "22"},
     "6,1"},
    {Metal::Silver,
     "silver",
     R"(
        90     92     94     96     98     100
    0.1 3.4    3.5    3.6    3.7    3.6    3.8
    0.2 6.8    7      7.2    7.4    7.6    7.7
    0.3 10.3   10.5   10.8   11     11.2   11.5
    0.4 13.8   14.1   14.4   14.7   15     15.3
    0.5 17.2   17.6   18     18.4   18.7   19.1
    1   34.3   35.5   35.9   36.7   37.5   38.2)",
     {"0,1", "0,2", "0,3", "0,4", "0,5", "1,0"},
     {"90", "92", "94", "96", "98", "100"},
     "3,4"},
};

// Entries come out row by row, left to right: zinc's row "2 24 25.8" begins with {2, 70, 24} and
// {2, 75, 25.8}. Numbers stay text, so nothing is rounded here.
TradeTable read(const Matrix& m) {
    TradeTable table{m.metal, m.name, 0, {}, m.densityItems, m.efficiencyItems, m.initialResult};
    std::istringstream lines(m.text);
    std::string line;
    std::vector<std::string> efficiencies;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> cells;
        for (std::string w; words >> w;) cells.push_back(w);
        // The raw strings open with a line break, so their first line is empty and must not be
        // taken for the heading.
        if (cells.empty()) continue;
        // The first line with words is the heading; it has no cell above the Dk column.
        if (efficiencies.empty()) {
            efficiencies = cells;
            continue;
        }
        ++table.rows;
        // Cell 0 is the Dk, so cell c belongs to heading c - 1. at() throws if a plain cell lies
        // beyond the heading.
        for (std::size_t c = 1; c < cells.size(); ++c) {
            const std::string& cell = cells[c];
            const auto colon = cell.find(':');
            if (colon == std::string::npos) {
                table.entries.push_back({cells[0], efficiencies.at(c - 1), cell});
            } else {
                // The entry's own efficiency replaces the heading's: nickel's "100:35.4" stands in
                // the 95 column but is stored as efficiency 100, rate 35.4.
                table.entries.push_back({cells[0], cell.substr(0, colon), cell.substr(colon + 1)});
            }
        }
    }
    return table;
}

}  // namespace

const std::vector<TradeTable>& tradeTables() {
    // Built once, at the first call, and kept until the program ends, so references to it and its
    // tables stay valid during the tests.
    static const std::vector<TradeTable> tables = [] {
        std::vector<TradeTable> all;
        for (const Matrix& m : matrices) all.push_back(read(m));
        return all;
    }();
    return tables;
}

const TradeTable& tradeTable(Metal metal) {
    for (const TradeTable& table : tradeTables()) {
        if (table.metal == metal) return table;
    }
    throw std::invalid_argument("no trade table");
}

const char* metalName(Metal metal) {
    // Indexed by the enum's value, so the order must follow Metal's. Being constexpr, the array
    // needs no initialization at run time.
    static constexpr const char* names[] = {"zinc", "cadmium", "copper",   "nickel",
                                            "iron", "tin",     "chromium", "silver"};
    return names[static_cast<int>(metal)];
}

Extended exactDecimal(const std::string& text) {
    // Created once and kept for the whole run. Passing it explicitly makes the point the decimal
    // sign even while a test has switched the global locale.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    char* end = nullptr;
    const long double value = strtold_l(text.c_str(), &end, c);
    // The whole text must be a number: "" has no digits, and "9,1" stops at the comma after 9, so
    // both throw.
    if (end == text.c_str() || *end != '\0') throw std::invalid_argument(text);
    return nearestExtended(value);
}

Extended nearestExtended(long double value) {
    // All NaNs become this one quiet pattern, without their sign or payload.
    if (std::isnan(value)) return Extended::fromBits(0x7FFF, 0xC000000000000000u);
    // signbit() also sees the sign of minus zero, which a comparison with 0 would miss.
    const bool negative = std::signbit(value);
    const auto sign = static_cast<std::uint16_t>(negative ? 0x8000 : 0);
    value = std::fabs(value);
    if (std::isinf(value)) return Extended::fromBits(sign | 0x7FFF, 0x8000000000000000u);
    if (value == 0) return Extended::fromBits(sign, 0);
    // value = n × 2^q with n rounded to an integer of at most 64 bits, q no
    // lower than the quantum of the 80-bit subnormals.
    int e = 0;
    // frexp() gives value = f × 2^e with f from 0.5 up to but not including 1. For 10.5, e is 4
    // and q is -60, so n becomes 10.5 × 2^60 = 0xA800000000000000 and the biased exponent -60 +
    // 16383 + 63 = 16386, or 0x4002.
    std::frexp(value, &e);
    // The lower limit is -16445. Above it the scaled value lies from 2^63 up to 2^64 and fills all
    // 64 bits; at the limit it may be smaller, and the result is subnormal.
    int q = std::max(e - 64, 1 - 16383 - 63);
    // Scaling by a power of two only shifts the exponent, so the remainder below is exact and the
    // rounding can be decided on it.
    const long double scaled = std::ldexp(value, -q);
    const long double whole = std::floor(scaled);
    auto n = static_cast<std::uint64_t>(whole);
    const long double rest = scaled - whole;
    // Rounds to nearest, ties to even: with exactly one half left, an odd n goes up and an even n
    // stays.
    if (rest > 0.5L || (rest == 0.5L && (n & 1) != 0)) {
        // Rounding up from 2^64 - 1 wraps to 0. The true result 2^64 is written as 2^63 with q one
        // higher.
        if (++n == 0) {
            n = std::uint64_t(1) << 63;
            ++q;
        }
    }
    // A set top bit marks a normal number; without it the exponent field is 0. A subnormal rounded
    // up to 2^63 has q = -16445 and gets exponent 1, the smallest normal.
    const int biased = (n >> 63) != 0 ? q + 16383 + 63 : 0;
    // Too large for the format, possibly only after rounding up: becomes infinity with the sign
    // kept.
    if (biased >= 0x7FFF) return Extended::fromBits(sign | 0x7FFF, 0x8000000000000000u);
    return Extended::fromBits(static_cast<std::uint16_t>(sign | biased), n);
}

}  // namespace coatwise::test

namespace coatwise {

// Shows sign and exponent as four hex digits and the significand as sixteen, so 1 starts with
// 3FFF:8000000000000000. Values that differ in the last bit can then be told apart even if their
// decimal texts agree.
void PrintTo(Extended value, std::ostream* out) {
    // Four digits, a colon, sixteen digits and the terminator take 22 of the 32 bytes.
    char bits[32];
    std::snprintf(bits, sizeof bits, "%04X:%016llX", value.signAndExponent(),
                  static_cast<unsigned long long>(value.significand()));
    *out << bits << " (" << formatNumber(value, {'.', ','}) << ")";
}

}  // namespace coatwise
