#include "rates/rate_table.h"

#include <cassert>

namespace coatwise {
namespace {

// A number of a table as written in the source. A decimal fraction must carry
// the L suffix: without it the compiler would store the nearest double, which
// differs from the nearest extended value and would never equal a typed "12,9".
struct Value {
    consteval Value(long double value) : v(value) {}
    consteval Value(int value) : v(value) {}
    Value(double) = delete;
    long double v;
};

// A cell of a matrix: the rate, and the entry's own efficiency where it is not
// the one its column is headed with.
struct Cell {
    consteval Cell(Value cellRate) : rate(cellRate.v) {}
    consteval Cell(int cellRate) : rate(cellRate) {}
    consteval Cell(long double cellRate) : rate(cellRate) {}
    Cell(double) = delete;
    consteval Cell(Value ownValue, Value cellRate)
        : ownEfficiency(true), efficiency(ownValue.v), rate(cellRate.v) {}
    bool ownEfficiency = false;
    long double efficiency = 0;
    long double rate;
};

template <std::size_t Columns>
struct Row {
    Value density;
    Cell cells[Columns];
};

// Lays a matrix (rows of Dk, columns of efficiency, cells of rate) out as the
// flat run of entries the lookup reads.
template <std::size_t Rows, std::size_t Columns>
consteval std::array<RateEntry, Rows * Columns> matrix(const Value (&efficiencies)[Columns],
                                                       const Row<Columns> (&rows)[Rows]) {
    std::array<RateEntry, Rows * Columns> entries{};
    for (std::size_t r = 0; r < Rows; ++r) {
        for (std::size_t c = 0; c < Columns; ++c) {
            const Cell& cell = rows[r].cells[c];
            entries[r * Columns + c] = {rows[r].density.v,
                                        cell.ownEfficiency ? cell.efficiency : efficiencies[c].v,
                                        cell.rate};
        }
    }
    return entries;
}

// clang-format off
constexpr auto zinc = matrix<10, 7>(
    /* Dk \ %     70      75       80       85       90       95       100 */
    {             70,     75,      80,      85,      90,      95,      100},
    {{1,        {12,     12.9L,   13.8L,   14.6L,   15.5L,   16.4L,   17.2L}},
     {2,        {24,     25.8L,   27.6L,   29.2L,   31,      32.6L,   34.4L}},
     {3,        {36,     38.7L,   41.3L,   43.8L,   46.5L,   49.2L,   51.6L}},
     {4,        {48,     51.6L,   55.2L,   56.4L,   62,      65.6L,   68.8L}},
     {5,        {60,     64.5L,   69,      73,      77.5L,   82,      86}},
     {6,        {72,     72.4L,   82.6L,   87.8L,   93,      98.1L,   103.2L}},
     {7,        {84,     90.3L,   96.1L,   102.3L,  108.3L,  114.8L,  120.4L}},
     {8,        {96,     103.2L,  110.4L,  112.8L,  124,     131.2L,  137.6L}},
     {9,        {108,    116.1L,  123.9L,  131.5L,  139.5L,  147.6L,  154.8L}},
     {10,       {120,    129,     138,     146,     155,     164,     172}}});

constexpr auto cadmium = matrix<10, 6>(
    /* Dk \ %     75      80       85       90       95       100 */
    {             75,     80,      85,      90,      95,      100},
    {{0.5L,     {9.1L,   9.7L,    10.3L,   10.9L,   11.5L,   12.1L}},
     {1,        {18.2L,  19.4L,   20.6L,   21.8L,   23.1L,   24.2L}},
     {2,        {36.4L,  38.8L,   41.2L,   43.6L,   46.2L,   48.4L}},
     {3,        {54.6L,  58.3L,   61.8L,   65.4L,   69.3L,   72.6L}},
     {4,        {72.8L,  77.6L,   82.5L,   87.2L,   92.4L,   98.8L}},
     {5,        {91,     97,      103,     109,     115,     121}},
     {6,        {109.2L, 116,     124,     130.8L,  138.6L,  145.2L}},
     {7,        {127.4L, 136,     144.6L,  152.6L,  161.7L,  169.4L}},
     {8,        {145.6L, 155.2L,  165,     174.4L,  184.8L,  197.6L}},
     {10,       {182,    194,     206,     218,     231,     242}}});

constexpr auto copper = matrix<7, 6>(
    /* Dk \ %     80      85       90       95       98       100 */
    {             80,     85,      90,      95,      98,      100},
    {{1,        {10.5L,  11.2L,   11.9L,   12.5L,   12.9L,   13.2L}},
     {2,        {21,     22.4L,   23.8L,   25,      25.8L,   26.5L}},
     {3,        {31.5L,  33.6L,   35.7L,   37.5L,   38.4L,   39.7L}},
     {4,        {42,     44.8L,   47.6L,   50,      51.6L,   53}},
     {5,        {52.5L,  56,      59.5L,   62.5L,   64.5L,   66.2L}},
     {10,       {105,    112,     119,     125,     129,     132}},
     {20,       {210,    224,     238,     250,     258,     265}}});

// Two nickel entries hold their own efficiency: 50.6 % at 1.1 A/dm² and
// 100 % at 3 A/dm².
constexpr auto nickel = matrix<7, 6>(
    /* Dk \ %     50            60       70       80       90       95 */
    {             50,           60,      70,      80,      90,      95},
    {{0.5L,     {3.1L,         3.7L,    4.4L,    5,       5.6L,    5.9L}},
     {1.1L,     {{50.6L, 3},   7.4L,    8.7L,    10,      11.2L,   11.8L}},
     {2,        {12.5L,        14.9L,   17.6L,   20,      22.4L,   23.6L}},
     {3,        {18.8L,        22.3L,   26.2L,   29.9L,   33.6L,   {100, 35.4L}}},
     {4,        {25.1L,        29.8L,   34.9L,   39.9L,   44.8L,   47.2L}},
     {5,        {31.4L,        37.2L,   43.7L,   49.8L,   56,      59}},
     {10,       {62.8L,        74.4L,   87.3L,   99.7L,   112,     118}}});

constexpr auto iron = matrix<7, 6>(
    /* Dk \ %     80      85       90       92       95       98 */
    {             80,     85,      90,      92,      95,      98},
    {{1,        {10.7L,  11.3L,   12,      12.3L,   12.7L,   13.1L}},
     {3,        {32.1L,  33.9L,   36,      36.9L,   38,      39.3L}},
     {5,        {53.5L,  56.5L,   60,      61.5L,   63.6L,   65.5L}},
     {10,       {107,    113,     120,     123,     127,     131}},
     {20,       {214,    226,     240,     246,     254,     262}},
     {30,       {321,    339,     360,     369,     380,     393}},
     {50,       {535,    565,     600,     615,     635,     655}}});

constexpr auto tin = matrix<6, 6>(
    /* Dk \ %     70      75       80       85       90       95 */
    {             70,     75,      80,      85,      90,      95},
    {{0.5L,     {10.6L,  11.4L,   12,      2.8L,    13.7L,   14.4L}},
     {1,        {21.2L,  22.6L,   24,      25.6L,   27.4L,   28.8L}},
     {2,        {42.4L,  45.2L,   48,      51.4L,   55.8L,   57.6L}},
     {2.5L,     {53,     57,      60,      64,      68,      72}},
     {3,        {63.6L,  67.8L,   72,      77,      83.2L,   86.4L}},
     {3.5L,     {74.2L,  79.4L,   84,      90,      95,      100}}});

constexpr auto chromium = matrix<7, 5>(
    /* Dk \ %     13      15       18       20       22 */
    {             13,     15,      18,      20,      22},
    {{10,       {6.1L,   7,       8.4L,    9.4L,    10.4L}},
     {15,       {9.1L,   10.5L,   12.6L,   14.1L,   15.6L}},
     {20,       {12.2L,  14,      16.8L,   18.8L,   20.8L}},
     {30,       {18.3L,  21,      25.2L,   28.2L,   31.2L}},
     {50,       {30.5L,  35,      42,      47,      52}},
     {80,       {48.8L,  56,      67.3L,   75.2L,   83.2L}},
     {100,      {61,     70,      84,      94,      104}}});

constexpr auto silver = matrix<6, 6>(
    /* Dk \ %     90      92       94       96       98       100 */
    {             90,     92,      94,      96,      98,      100},
    {{0.1L,     {3.4L,   3.5L,    3.6L,    3.7L,    3.6L,    3.8L}},
     {0.2L,     {6.8L,   7,       7.2L,    7.4L,    7.6L,    7.7L}},
     {0.3L,     {10.3L,  10.5L,   10.8L,   11,      11.2L,   11.5L}},
     {0.4L,     {13.8L,  14.1L,   14.4L,   14.7L,   15,      15.3L}},
     {0.5L,     {17.2L,  17.6L,   18,      18.4L,   18.7L,   19.1L}},
     {1,        {34.3L,  35.5L,   35.9L,   36.7L,   37.5L,   38.2L}}});
// clang-format on

constexpr RateTable tables[] = {
    {zinc, 10}, {cadmium, 10}, {copper, 7},   {nickel, 7},
    {iron, 7},  {tin, 6},      {chromium, 7}, {silver, 6},
};

}  // namespace

long double RateTable::value(int position) const {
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

const RateTable& rateTable(Metal metal) { return tables[static_cast<int>(metal)]; }

}  // namespace coatwise
