/*
 * Builds the rate tables of eight metals while the program compiles and hands them out by metal.
 * The source writes each one as a grid of Dk rows and efficiency columns; Value and Cell turn its
 * literals into extended numbers, matrix() checks them and lays them out as one flat run of
 * entries, and tableOf() wraps that run as a RateTable. lookupRate gets a table from rateTable()
 * and scans it row by row, so it depends on the row order and the bit patterns settled here.
 * Nothing changes after compilation, so no set-up call is needed before the first lookup.
 */
#include "rates/rate_table.h"

#include <cassert>
#include <iterator>

namespace coatwise {
namespace {

// A number of a table as written in the source. A decimal fraction must carry
// the _ext suffix: without it the compiler would store the nearest double,
// which differs from the nearest extended value and would never equal a typed
// "12,9".
struct Value {
    consteval Value(Extended value) : v(value) {}
    consteval Value(int value) : v(value) {}
    // Deleted rather than left out: with no overload for double, an unsuffixed 12.9 could convert
    // to int and become 12.
    Value(double) = delete;
    Extended v;
};

// A cell of a matrix: the rate, and the entry's own efficiency where it is not
// the one its column is headed with.
struct Cell {
    consteval Cell(Value cellRate) : rate(cellRate.v) {}
    // The int and Extended overloads repeat what Value accepts because the language applies only
    // one user-defined conversion implicitly: a plain 12 in a grid could not go through Value to
    // Cell by itself.
    consteval Cell(int cellRate) : rate(cellRate) {}
    consteval Cell(Extended cellRate) : rate(cellRate) {}
    Cell(double) = delete;
    // Serves a cell written as a pair in braces, efficiency first. Nickel's {50.6_ext, 3} stands
    // in the 50 column, yet the lookup finds its rate 3 under 1.1 and 50.6, and finds nothing
    // under 1.1 and 50.
    consteval Cell(Value ownValue, Value cellRate)
        : ownEfficiency(true), efficiency(ownValue.v), rate(cellRate.v) {}
    bool ownEfficiency = false;
    // Read only where ownEfficiency is set. A 0 here could not serve as the mark instead, since
    // zero is a permitted table value.
    Extended efficiency = 0;
    Extended rate;
};

// One line of a grid. Cell has no default constructor, so a row with too few cells cannot be
// completed silently, and one with too many does not fit the array.
template <std::size_t Columns>
struct Row {
    Value density;
    Cell cells[Columns];
};

// A metal's entries, row by row, with their number of rows.
template <std::size_t Rows, std::size_t Columns>
struct Matrix {
    // Row after row, each entry repeating its row's Dk. The scan tests the Dk of a row's first
    // entry only and then skips or reads the whole row, so entries of different Dk must not mix
    // within a row.
    std::array<RateEntry, Rows * Columns> entries;
    static constexpr int rowCount = static_cast<int>(Rows);
};

// Lays a matrix (rows of Dk, columns of efficiency, cells of rate) out as the
// flat run of entries the lookup reads. Its rows and columns are counted from
// the matrix as written; a row short of a cell stops the compiler.

template <std::size_t Rows, std::size_t Columns>
consteval Matrix<Rows, Columns> matrix(const Value (&efficiencies)[Columns],
                                                       const Row<Columns> (&rows)[Rows]) {
    // The lookup compares a typed normal number with a table value by its bits,
    // which is exact only where the table value is canonical.
    auto canonical = [](Extended x) { return x.isNormal() || x.isZero(); };
    Matrix<Rows, Columns> laid{};
    auto& entries = laid.entries;
    for (std::size_t r = 0; r < Rows; ++r) {
        for (std::size_t c = 0; c < Columns; ++c) {
            const Cell& cell = rows[r].cells[c];
            // The heading's efficiency is copied into each entry, so an entry is complete by
            // itself and the headings are not needed after this.
            const RateEntry entry{rows[r].density.v,
                                  cell.ownEfficiency ? cell.efficiency : efficiencies[c].v,
                                  cell.rate};
            if (!canonical(entry.currentDensity) || !canonical(entry.efficiency) ||
                !canonical(entry.rate)) {
                // Never thrown at run time: a consteval function that reaches a throw is no
                // constant expression, so the build stops here.
                throw "a table value must be a normal number or zero";
            }
            // In zinc, with 7 columns, the cell for Dk 2 and 75 % has r = 1 and c = 1 and lands at
            // index 1 * 7 + 1 = 8.
            entries[r * Columns + c] = entry;
        }
    }
    return laid;
}

template <std::size_t Rows, std::size_t Columns>
constexpr RateTable tableOf(const Matrix<Rows, Columns>& laid) {
    // The row count has to travel along, as the flat run does not show its shape: copper's 42
    // entries could be 7 rows of 6 or 6 rows of 7.
    return RateTable(laid.entries, laid.rowCount);
}

// clang-format off
constexpr auto zinc = matrix(
    /* Dk \ %    70         75         80         85         90         95         100 */
    {            70,        75,        80,        85,        90,        95,        100},
    {{1,        {12,        12.9_ext,  13.8_ext,  14.6_ext,  15.5_ext,  16.4_ext,  17.2_ext}},
     {2,        {24,        25.8_ext,  27.6_ext,  29.2_ext,  31,        32.6_ext,  34.4_ext}},
     {3,        {36,        38.7_ext,  41.3_ext,  43.8_ext,  46.5_ext,  49.2_ext,  51.6_ext}},
     {4,        {48,        51.6_ext,  55.2_ext,  56.4_ext,  62,        65.6_ext,  68.8_ext}},
     {5,        {60,        64.5_ext,  69,        73,        77.5_ext,  82,        86}},
     {6,        {72,        72.4_ext,  82.6_ext,  87.8_ext,  93,        98.1_ext,  103.2_ext}},
     {7,        {84,        90.3_ext,  96.1_ext,  102.3_ext, 108.3_ext, 114.8_ext, 120.4_ext}},
     {8,        {96,        103.2_ext, 110.4_ext, 112.8_ext, 124,       131.2_ext, 137.6_ext}},
     {9,        {108,       116.1_ext, 123.9_ext, 131.5_ext, 139.5_ext, 147.6_ext, 154.8_ext}},
     {10,       {120,       129,       138,       146,       155,       164,       172}}});

// The rows go from 8 straight to 10, so a typed 9 has no rate. 0.5 is exact in binary but still
// needs its suffix, because doubles are refused whatever their value.
constexpr auto cadmium = matrix(
    /* Dk \ %    75         80         85         90         95         100 */
    {            75,        80,        85,        90,        95,        100},
    {{0.5_ext,  {9.1_ext,   9.7_ext,   10.3_ext,  10.9_ext,  11.5_ext,  12.1_ext}},
     {1,        {18.2_ext,  19.4_ext,  20.6_ext,  21.8_ext,  23.1_ext,  24.2_ext}},
     {2,        {36.4_ext,  38.8_ext,  41.2_ext,  43.6_ext,  46.2_ext,  48.4_ext}},
     {3,        {54.6_ext,  58.3_ext,  61.8_ext,  65.4_ext,  69.3_ext,  72.6_ext}},
     {4,        {72.8_ext,  77.6_ext,  82.5_ext,  87.2_ext,  92.4_ext,  98.8_ext}},
     {5,        {91,        97,        103,       109,       115,       121}},
     {6,        {109.2_ext, 116,       124,       130.8_ext, 138.6_ext, 145.2_ext}},
     {7,        {127.4_ext, 136,       144.6_ext, 152.6_ext, 161.7_ext, 169.4_ext}},
     {8,        {145.6_ext, 155.2_ext, 165,       174.4_ext, 184.8_ext, 197.6_ext}},
     {10,       {182,       194,       206,       218,       231,       242}}});

// Headings need not be evenly spaced: 98 stands between 95 and 100, and a typed 97 matches
// nothing.
constexpr auto copper = matrix(
    /* Dk \ %    80         85         90         95         98         100 */
    {            80,        85,        90,        95,        98,        100},
    {{1,        {10.5_ext,  11.2_ext,  11.9_ext,  12.5_ext,  12.9_ext,  13.2_ext}},
     {2,        {21,        22.4_ext,  23.8_ext,  25,        25.8_ext,  26.5_ext}},
     {3,        {31.5_ext,  33.6_ext,  35.7_ext,  37.5_ext,  38.4_ext,  39.7_ext}},
     {4,        {42,        44.8_ext,  47.6_ext,  50,        51.6_ext,  53}},
     {5,        {52.5_ext,  56,        59.5_ext,  62.5_ext,  64.5_ext,  66.2_ext}},
     {10,       {105,       112,       119,       125,       129,       132}},
     {20,       {210,       224,       238,       250,       258,       265}}});

// Two nickel entries hold their own efficiency: 50.6 % at 1.1 A/dm² and
// 100 % at 3 A/dm².
constexpr auto nickel = matrix(
    /* Dk \ %    50         60         70         80         90         95 */
    {            50,        60,        70,        80,        90,        95},
    {{0.5_ext,  {3.1_ext,   3.7_ext,   4.4_ext,   5,         5.6_ext,   5.9_ext}},
     {1.1_ext,  {{50.6_ext, 3}, 7.4_ext,  8.7_ext,   10,        11.2_ext,  11.8_ext}},
     {2,        {12.5_ext,  14.9_ext,  17.6_ext,  20,        22.4_ext,  23.6_ext}},
     {3,        {18.8_ext,  22.3_ext,  26.2_ext,  29.9_ext,  33.6_ext,  {100, 35.4_ext}}},
     {4,        {25.1_ext,  29.8_ext,  34.9_ext,  39.9_ext,  44.8_ext,  47.2_ext}},
     {5,        {31.4_ext,  37.2_ext,  43.7_ext,  49.8_ext,  56,        59}},
     {10,       {62.8_ext,  74.4_ext,  87.3_ext,  99.7_ext,  112,       118}}});

constexpr auto iron = matrix(
    /* Dk \ %    80         85         90         92         95         98 */
    {            80,        85,        90,        92,        95,        98},
    {{1,        {10.7_ext,  11.3_ext,  12,        12.3_ext,  12.7_ext,  13.1_ext}},
     {3,        {32.1_ext,  33.9_ext,  36,        36.9_ext,  38,        39.3_ext}},
     {5,        {53.5_ext,  56.5_ext,  60,        61.5_ext,  63.6_ext,  65.5_ext}},
     {10,       {107,       113,       120,       123,       127,       131}},
     {20,       {214,       226,       240,       246,       254,       262}},
     {30,       {321,       339,       360,       369,       380,       393}},
     {50,       {535,       565,       600,       615,       635,       655}}});

constexpr auto tin = matrix(
    /* Dk \ %    70         75         80         85         90         95 */
    {            70,        75,        80,        85,        90,        95},
    {{0.5_ext,  {10.6_ext,  11.4_ext,  12,        2.8_ext,   13.7_ext,  14.4_ext}},
     {1,        {21.2_ext,  22.6_ext,  24,        25.6_ext,  27.4_ext,  28.8_ext}},
     {2,        {42.4_ext,  45.2_ext,  48,        51.4_ext,  55.8_ext,  57.6_ext}},
     {2.5_ext,  {53,        57,        60,        64,        68,        72}},
     {3,        {63.6_ext,  67.8_ext,  72,        77,        83.2_ext,  86.4_ext}},
     {3.5_ext,  {74.2_ext,  79.4_ext,  84,        90,        95,        100}}});

// Five columns here against zinc's seven: the width is deduced from the heading line, and every
// row must then match it.
constexpr auto chromium = matrix(
    /* Dk \ %    13         15         18         20         22 */
    {            13,        15,        18,        20,        22},
    {{10,       {6.1_ext,   7,         8.4_ext,   9.4_ext,   10.4_ext}},
     {15,       {9.1_ext,   10.5_ext,  12.6_ext,  14.1_ext,  15.6_ext}},
     {20,       {12.2_ext,  14,        16.8_ext,  18.8_ext,  20.8_ext}},
     {30,       {18.3_ext,  21,        25.2_ext,  28.2_ext,  31.2_ext}},
     {50,       {30.5_ext,  35,        42,        47,        52}},
     {80,       {48.8_ext,  56,        67.3_ext,  75.2_ext,  83.2_ext}},
     {100,      {61,        70,        84,        94,        104}}});

// Fractions such as 0.1 have no exact binary form, so a typed "0.1" matches only if the suffix and
// parseNumber round to the same bits.
constexpr auto silver = matrix(
    /* Dk \ %    90         92         94         96         98         100 */
    {            90,        92,        94,        96,        98,        100},
    {{0.1_ext,  {3.4_ext,   3.5_ext,   3.6_ext,   3.7_ext,   3.6_ext,   3.8_ext}},
     {0.2_ext,  {6.8_ext,   7,         7.2_ext,   7.4_ext,   7.6_ext,   7.7_ext}},
     {0.3_ext,  {10.3_ext,  10.5_ext,  10.8_ext,  11,        11.2_ext,  11.5_ext}},
     {0.4_ext,  {13.8_ext,  14.1_ext,  14.4_ext,  14.7_ext,  15,        15.3_ext}},
     {0.5_ext,  {17.2_ext,  17.6_ext,  18,        18.4_ext,  18.7_ext,  19.1_ext}},
     {1,        {34.3_ext,  35.5_ext,  35.9_ext,  36.7_ext,  37.5_ext,  38.2_ext}}});
// clang-format on

// In Metal order.
constexpr RateTable tables[] = {
    tableOf(zinc), tableOf(cadmium), tableOf(copper),   tableOf(nickel),
    tableOf(iron), tableOf(tin),     tableOf(chromium), tableOf(silver),
};
// Compares the number of tables only. The order is for the maintainer to keep: two swapped tables
// would still compile, and each metal would show the other's rates.
static_assert(std::size(tables) == metalCount, "every metal of allMetals has its table, in order");

}  // namespace

// Numbers the values from 1, three to an entry: Dk, efficiency, rate. In zinc, positions 25 to 27
// all give entry 24 / 3 = 8 and read 2, 75 and 25.8. The assert vanishes under NDEBUG, so the
// caller must keep the position within 1 and valueCount().
Extended RateTable::value(int position) const {
    assert(position >= 1 && position <= valueCount());
    const RateEntry& entry = entries_[static_cast<std::size_t>(position - 1) / 3];
    switch ((position - 1) % 3) {
        case 0:
            return entry.currentDensity;
        case 1:
            return entry.efficiency;
        default:
            return entry.rate;
    }
}

// The enumerator's value is the index, with no range check, so metal must be a real enumerator.
// The tables are constants, which makes this usable even while other static objects are being
// initialized.
const RateTable& rateTable(Metal metal) { return tables[static_cast<int>(metal)]; }

}  // namespace coatwise
