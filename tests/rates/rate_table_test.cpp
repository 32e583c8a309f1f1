#include "rates/rate_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "rates/number_text.h"
#include "trade_tables.h"

namespace coatwise {
namespace {

using testing::exactDecimal;
using testing::tradeTables;

struct Shape {
    Metal metal;
    int rows, entriesPerRow, valueCount;
    const char* first;
    const char* last;
};

TEST(RateTable, ShapesAndEnds) {
    const Shape shapes[] = {
        {Metal::Zinc, 10, 7, 210, "1", "172"},     {Metal::Cadmium, 10, 6, 180, "0.5", "242"},
        {Metal::Copper, 7, 6, 126, "1", "265"},    {Metal::Nickel, 7, 6, 126, "0.5", "118"},
        {Metal::Iron, 7, 6, 126, "1", "655"},      {Metal::Tin, 6, 6, 108, "0.5", "100"},
        {Metal::Chromium, 7, 5, 105, "10", "104"}, {Metal::Silver, 6, 6, 108, "0.1", "38.2"},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(static_cast<int>(s.metal));
        const RateTable& table = rateTable(s.metal);
        EXPECT_EQ(table.rowCount(), s.rows);
        EXPECT_EQ(table.entriesPerRow(), s.entriesPerRow);
        EXPECT_EQ(table.valuesPerRow(), 3 * s.entriesPerRow);
        EXPECT_EQ(table.valueCount(), s.valueCount);
        EXPECT_EQ(table.value(1), exactDecimal(s.first));
        EXPECT_EQ(table.value(table.valueCount()), exactDecimal(s.last));
    }
}

TEST(RateTable, FlatPositionsOfZinc) {
    const RateTable& zinc = rateTable(Metal::Zinc);
    const long double expected[][2] = {
        {1, 1},    {2, 70},    {3, 12},     {4, 1},  {5, 75},  {6, 12.9L},  // first entries
        {19, 1},   {20, 100},  {21, 17.2L}, {22, 2}, {23, 70}, {24, 24},    // across the row seam
        {208, 10}, {209, 100}, {210, 172},                                  // the last entry
    };
    for (const auto& [position, value] : expected) {
        EXPECT_EQ(zinc.value(static_cast<int>(position)), value) << "position " << position;
    }
}

// Every value must be the nearest 80-bit number to its decimal, not a double
// widened: only then does a typed "12,9" equal the stored 12.9.
TEST(RateTable, EveryValueIsTheNearestExtendedToItsDecimal) {
    for (const auto& trade : tradeTables()) {
        SCOPED_TRACE(trade.name);
        const RateTable& table = rateTable(trade.metal);
        ASSERT_EQ(table.rowCount(), trade.rows);
        ASSERT_EQ(table.entries().size(), trade.entries.size());
        for (std::size_t i = 0; i < trade.entries.size(); ++i) {
            const RateEntry& entry = table.entries()[i];
            const auto& expected = trade.entries[i];
            EXPECT_EQ(entry.currentDensity, exactDecimal(expected.density)) << "entry " << i;
            EXPECT_EQ(entry.efficiency, exactDecimal(expected.efficiency)) << "entry " << i;
            EXPECT_EQ(entry.rate, exactDecimal(expected.rate)) << "entry " << i;
        }
    }
}

TEST(RateTable, EveryRateFormatsBackToItsDecimal) {
    for (const NumberFormat format : {NumberFormat{',', ' '}, NumberFormat{'.', ','}}) {
        for (const auto& trade : tradeTables()) {
            const RateTable& table = rateTable(trade.metal);
            for (std::size_t i = 0; i < trade.entries.size(); ++i) {
                std::string expected = trade.entries[i].rate;
                for (char& c : expected) c = c == '.' ? format.decimalSeparator : c;
                EXPECT_EQ(formatNumber(table.entries()[i].rate, format), expected)
                    << trade.name << " entry " << i;
            }
        }
    }
}

struct Bits {
    std::uint16_t exponent;
    std::uint64_t significand;
};

Bits bitsOf(long double value) {
    Bits bits{};
    std::memcpy(&bits.significand, &value, 8);
    std::memcpy(&bits.exponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return bits;
}

TEST(RateTable, StoredBitsOf12Point9And1Point1) {
    const Bits zinc = bitsOf(rateTable(Metal::Zinc).value(6));  // 12.9
    EXPECT_EQ(zinc.exponent, 16386);
    EXPECT_EQ(zinc.significand, 0xCE66666666666666u);
    const Bits nickel = bitsOf(rateTable(Metal::Nickel).value(19));  // the 1.1 A/dm² row
    EXPECT_EQ(nickel.exponent, 16383);
    EXPECT_EQ(nickel.significand, 0x8CCCCCCCCCCCCCCDu);
}

TEST(RateTable, EntriesOffTheProgression) {
    struct Off {
        Metal metal;
        long double density, efficiency, rate;
    };
    const Off offs[] = {
        {Metal::Zinc, 4, 85, 56.4L},     {Metal::Zinc, 6, 75, 72.4L},
        {Metal::Zinc, 8, 85, 112.8L},    {Metal::Nickel, 1.1L, 50.6L, 3},
        {Metal::Nickel, 3, 100, 35.4L},  {Metal::Tin, 0.5L, 85, 2.8L},
        {Metal::Silver, 0.1L, 98, 3.6L},
    };
    for (const Off& off : offs) {
        int found = 0;
        for (const RateEntry& e : rateTable(off.metal).entries()) {
            if (e.currentDensity == off.density && e.efficiency == off.efficiency) {
                EXPECT_EQ(e.rate, off.rate);
                ++found;
            }
        }
        EXPECT_EQ(found, 1) << static_cast<int>(off.metal) << " " << static_cast<double>(off.rate);
    }
}

}  // namespace
}  // namespace coatwise
