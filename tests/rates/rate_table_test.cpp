/*
 * Checks the stored rate tables directly, without the lookup. A table is seen in two ways: value()
 * numbers its values from 1 in the order density, efficiency, rate, and entries() gives the same
 * data as structs. The suites pin the counts and ends, the zinc positions around a row seam, and
 * then every entry of every metal against the decimals in tradeTable. Comparisons are exact, so
 * they depend on exactDecimal and the _ext literals giving the nearest 80-bit number.
 */
#include "rates/rate_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "rates/number_text.h"
#include "trade_tables.h"

namespace coatwise::test {
namespace {

std::string nameOf(const ::testing::TestParamInfo<Metal>& row) { return metalName(row.param); }

// The counts are written out separately so they check each other: valueCount is rows times 3 times
// entriesPerRow, for zinc 10 * 3 * 7 = 210. The ends are decimal texts with a point, converted by
// exactDecimal.
struct Shape {
    Metal metal;
    int rows, entriesPerRow, valueCount;
    const char* first;
    const char* last;
};

class RateTableShape : public ::testing::TestWithParam<Shape> {};

TEST_P(RateTableShape, CountsAndEnds) {
    const Shape& s = GetParam();
    const RateTable& table = rateTable(s.metal);
    EXPECT_EQ(table.rowCount(), s.rows);
    EXPECT_EQ(table.entriesPerRow(), s.entriesPerRow);
    EXPECT_EQ(table.valuesPerRow(), 3 * s.entriesPerRow);
    EXPECT_EQ(table.valueCount(), s.valueCount);
    EXPECT_EQ(table.value(1), exactDecimal(s.first));
    // Positions run from 1 to valueCount inclusive, so the last one is the rate of the last entry.
    EXPECT_EQ(table.value(table.valueCount()), exactDecimal(s.last));
}

INSTANTIATE_TEST_SUITE_P(, RateTableShape,
                         ::testing::Values(Shape{Metal::Zinc, 10, 7, 210, "1", "172"},
                                           Shape{Metal::Cadmium, 10, 6, 180, "0.5", "242"},
                                           Shape{Metal::Copper, 7, 6, 126, "1", "265"},
                                           Shape{Metal::Nickel, 7, 6, 126, "0.5", "118"},
                                           Shape{Metal::Iron, 7, 6, 126, "1", "655"},
                                           Shape{Metal::Tin, 6, 6, 108, "0.5", "100"},
                                           Shape{Metal::Chromium, 7, 5, 105, "10", "104"},
                                           Shape{Metal::Silver, 6, 6, 108, "0.1", "38.2"}),
                         [](const auto& row) { return std::string(metalName(row.param.metal)); });

struct FlatPosition {
    const char* name;
    int position;
    // Whole numbers convert exactly, but a fraction needs the _ext suffix: a plain 12.9 would be
    // rounded to double first and would not equal the stored value.
    Extended value;
};

class ZincFlatPosition : public ::testing::TestWithParam<FlatPosition> {};

TEST_P(ZincFlatPosition, HoldsItsValue) {
    EXPECT_EQ(rateTable(Metal::Zinc).value(GetParam().position), GetParam().value);
}

// With row r and column c counted from 0, a zinc density sits at 21r + 3c + 1, followed by its
// efficiency and rate. Row 0, column 6 gives 19, row 1, column 0 gives 22, and row 9, column 6
// gives 208.
INSTANTIATE_TEST_SUITE_P(
    , ZincFlatPosition,
    ::testing::Values(
        FlatPosition{"first_density", 1, 1}, FlatPosition{"first_efficiency", 2, 70},
        FlatPosition{"first_rate", 3, 12}, FlatPosition{"second_density", 4, 1},
        FlatPosition{"second_efficiency", 5, 75}, FlatPosition{"second_rate", 6, 12.9_ext},
        // across the row seam
        FlatPosition{"row_end_density", 19, 1}, FlatPosition{"row_end_efficiency", 20, 100},
        FlatPosition{"row_end_rate", 21, 17.2_ext}, FlatPosition{"next_row_density", 22, 2},
        FlatPosition{"next_row_efficiency", 23, 70}, FlatPosition{"next_row_rate", 24, 24},
        // the last entry
        FlatPosition{"last_density", 208, 10}, FlatPosition{"last_efficiency", 209, 100},
        FlatPosition{"last_rate", 210, 172}),
    [](const auto& row) { return std::string(row.param.name); });

class EveryMetal : public ::testing::TestWithParam<Metal> {};

// Every value must be the nearest 80-bit number to its decimal, not a double
// widened: only then does a typed "12,9" equal the stored 12.9.
TEST_P(EveryMetal, EveryValueIsTheNearestExtendedToItsDecimal) {
    const auto& trade = tradeTable(GetParam());
    const RateTable& table = rateTable(trade.metal);
    ASSERT_EQ(table.rowCount(), trade.rows);
    // Both sizes must agree before the loop, because one index reads both sequences; their order
    // must match too.
    ASSERT_EQ(table.entries().size(), trade.entries.size());
    for (std::size_t i = 0; i < trade.entries.size(); ++i) {
        const RateEntry& entry = table.entries()[i];
        const auto& expected = trade.entries[i];
        EXPECT_EQ(entry.currentDensity, exactDecimal(expected.density)) << "entry " << i;
        EXPECT_EQ(entry.efficiency, exactDecimal(expected.efficiency)) << "entry " << i;
        EXPECT_EQ(entry.rate, exactDecimal(expected.rate)) << "entry " << i;
    }
}

// Formatting must give the shortest decimal back, so the stored 12.9 becomes "12,9" with no
// trailing digits from its binary rounding.
TEST_P(EveryMetal, EveryRateFormatsBackToItsDecimal) {
    for (const NumberFormat format : {NumberFormat{',', ' '}, NumberFormat{'.', ','}}) {
        const auto& trade = tradeTable(GetParam());
        const RateTable& table = rateTable(trade.metal);
        for (std::size_t i = 0; i < trade.entries.size(); ++i) {
            std::string expected = trade.entries[i].rate;
            // The expected decimals are written with a point, which is swapped for the format's
            // own separator in a copy.
            for (char& c : expected) c = c == '.' ? format.decimalSeparator : c;
            EXPECT_EQ(formatNumber(table.entries()[i].rate, format), expected) << "entry " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, EveryMetal, ::testing::ValuesIn(allMetals), nameOf);

struct Bits {
    std::uint16_t exponent;
    std::uint64_t significand;
};

// The first field holds the sign bit above the 15-bit exponent, so for a positive value it equals
// the biased exponent.
Bits bitsOf(Extended value) { return {value.signAndExponent(), value.significand()}; }

// The exponent bias is 16383. 12.9 is 1.6125 * 2^3, hence 16386, and 1.1 lies between 1 and 2,
// hence 16383. The repeating digits show the rounding: for 12.9 the next hex digit would be 6, so
// it rounds down, while for 1.1 it would be C, so the last digit goes up to D.
TEST(RateTable, StoredBitsOf12Point9And1Point1) {
    const Bits zinc = bitsOf(rateTable(Metal::Zinc).value(6));  // 12.9
    EXPECT_EQ(zinc.exponent, 16386);
    EXPECT_EQ(zinc.significand, 0xCE66666666666666u);
    // A nickel row has 6 entries of 3 values, so position 19 is the density that opens the second
    // row.
    const Bits nickel = bitsOf(rateTable(Metal::Nickel).value(19));  // the 1.1 A/dm² row
    EXPECT_EQ(nickel.exponent, 16383);
    EXPECT_EQ(nickel.significand, 0x8CCCCCCCCCCCCCCDu);
}

struct Off {
    const char* name;
    Metal metal;
    Extended density, efficiency, rate;
};

class EntryOffTheProgression : public ::testing::TestWithParam<Off> {};

// Scans the whole table instead of stopping at the first match, so a duplicated entry fails the
// count as a missing one does.
TEST_P(EntryOffTheProgression, IsStoredOnceWithItsRate) {
    const Off& off = GetParam();
    int found = 0;
    for (const RateEntry& e : rateTable(off.metal).entries()) {
        if (e.currentDensity == off.density && e.efficiency == off.efficiency) {
            EXPECT_EQ(e.rate, off.rate);
            ++found;
        }
    }
    EXPECT_EQ(found, 1);
}

INSTANTIATE_TEST_SUITE_P(
    , EntryOffTheProgression,
    ::testing::Values(Off{"zinc_4_at_85", Metal::Zinc, 4, 85, 56.4_ext},
                      Off{"zinc_6_at_75", Metal::Zinc, 6, 75, 72.4_ext},
                      Off{"zinc_8_at_85", Metal::Zinc, 8, 85, 112.8_ext},
                      Off{"nickel_1_1_own_efficiency_50_6", Metal::Nickel, 1.1_ext, 50.6_ext, 3},
                      Off{"nickel_3_own_efficiency_100", Metal::Nickel, 3, 100, 35.4_ext},
                      Off{"tin_0_5_at_85", Metal::Tin, 0.5_ext, 85, 2.8_ext},
                      Off{"silver_0_1_at_98", Metal::Silver, 0.1_ext, 98, 3.6_ext}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace coatwise::test
