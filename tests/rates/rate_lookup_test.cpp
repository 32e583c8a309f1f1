/*
 * Checks the path from two typed texts to a rate: the texts are converted under a number format,
 * matched by value against a metal's entries, and the rate is returned, formatted or written to a
 * result field. Expected values come from tradeTable, whose decimals exactDecimal turns into
 * numbers, and from literal cases. Three outcomes are kept apart throughout: a rate, an empty
 * optional for no entry, and an exception for text that does not convert. The parameterized suites
 * cover lookupRate, and the last test drives showRate through a small struct.
 */
#include "rates/rate_lookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "trade_tables.h"

namespace coatwise::test {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// The comma is the decimal mark here but the thousand separator in the next format, so "0,5"
// converts under one and throws EConvertError under the other.
constexpr NumberFormat russian{',', '\xA0'};
constexpr NumberFormat english{'.', ','};

// Takes the text by value, so the shared table text stays as it is; with a comma as separator the
// text comes back unchanged.
std::string withSeparator(std::string text, char separator) {
    for (char& c : text) c = c == ',' ? separator : c;
    return text;
}

class ListPairs : public ::testing::TestWithParam<std::tuple<Metal, NumberFormat>> {};

// The window's own list texts, in every pair, find their matrix cell; the two
// nickel entries that hold their own efficiency are found only when typed.
TEST_P(ListPairs, EveryPairFindsItsMatrixValue) {
    // The efficiency texts go unchanged into both formats and into exactDecimal, so they must be
    // written without a decimal separator; the density texts do carry commas and are rewritten for
    // the format.
    const auto& [metal, format] = GetParam();
    const auto& trade = tradeTable(metal);
    int found = 0, none = 0;
    const std::size_t columns = trade.efficiencyItems.size();
    for (std::size_t d = 0; d < trade.densityItems.size(); ++d) {
        for (std::size_t e = 0; e < columns; ++e) {
            const std::string density =
                withSeparator(trade.densityItems[d], format.decimalSeparator);
            const std::string efficiency = trade.efficiencyItems[e];
            const auto rate = lookupRate(trade.metal, density, efficiency, format);
            // Entries lie row by row, one row per density, so with 7 columns d = 1 and e = 2 give
            // entry 9. This holds only while the listed densities are the leading rows, in the
            // same order.
            const auto& cell = trade.entries[d * columns + e];
            // The cell's own efficiency differs from the list text, as with 50.6 where the list
            // offers 50. The lookup must then give nothing, not the nearest entry.
            if (exactDecimal(cell.efficiency) != exactDecimal(efficiency)) {
                EXPECT_FALSE(rate) << density << " / " << efficiency;
                ++none;
                continue;
            }
            // An ASSERT leaves the test here, so the next line does not dereference an empty
            // optional.
            ASSERT_TRUE(rate) << density << " / " << efficiency;
            EXPECT_EQ(*rate, exactDecimal(cell.rate));
            ++found;
        }
    }
    // The exact count makes a further mismatch between list and table fail, though the loop itself
    // accepts each one it meets.
    EXPECT_EQ(none, metal == Metal::Nickel ? 2 : 0) << "nickel 1,1 with 50 and 3 with 95";
    // Keeps the test from passing on empty lists, where the loops would check nothing.
    EXPECT_GT(found, 0);
}

INSTANTIATE_TEST_SUITE_P(, ListPairs,
                         ::testing::Combine(::testing::ValuesIn(allMetals),
                                            ::testing::Values(russian, english)),
                         [](const auto& row) {
                             // Each metal runs under two formats, so its name alone would repeat.
                             // The suffix spells the separator out because test names may hold
                             // only letters, digits and underscores.
                             return std::string(metalName(std::get<0>(row.param))) +
                                    (std::get<1>(row.param).decimalSeparator == ','
                                         ? "_decimal_comma"
                                         : "_decimal_point");
                         });

class InitialSelection : public ::testing::TestWithParam<Metal> {};

// Looks up the first item of both lists. The format must be the comma one, since the density texts
// carry decimal commas.
TEST_P(InitialSelection, GivesTheInitialResult) {
    const auto& trade = tradeTable(GetParam());
    const auto rate =
        lookupRate(trade.metal, trade.densityItems[0], trade.efficiencyItems[0], russian);
    ASSERT_TRUE(rate);
    EXPECT_EQ(formatNumber(*rate, russian), trade.initialResult);
}

INSTANTIATE_TEST_SUITE_P(, InitialSelection, ::testing::ValuesIn(allMetals),
                         [](const auto& row) { return std::string(metalName(row.param)); });

struct Case {
    const char* name;
    Metal metal;
    const char* density;
    const char* efficiency;
    std::optional<const char*> rate;  // as the result field shows it; none: no entry
};

class Lookup : public ::testing::TestWithParam<Case> {};

TEST_P(Lookup, FindsTheRateOrNoEntry) {
    const Case& c = GetParam();
    const auto rate = lookupRate(c.metal, c.density, c.efficiency, russian);
    if (c.rate) {
        ASSERT_TRUE(rate);
        EXPECT_EQ(formatNumber(*rate, russian), *c.rate);
    } else {
        // The message is evaluated only when the expectation fails, which means rate holds a
        // value, so an empty optional is not dereferenced.
        EXPECT_FALSE(rate) << "gave " << formatNumber(*rate, russian);
    }
}

// Rates are given as formatted text, with a decimal comma. The misaligned pairs guard the step
// through the values: zinc starts 1, 70, 12, 1, 75, 12.9, so 75 and 12,9 are neighbours, yet they
// are an efficiency and a rate and must not match as density and efficiency.
INSTANTIATE_TEST_SUITE_P(
    , Lookup,
    ::testing::Values(
        Case{"zinc_first_entry", Metal::Zinc, "1", "70", "12"},
        Case{"zinc_last_entry", Metal::Zinc, "10", "100", "172"},
        Case{"cadmium_written_with_a_trailing_zero", Metal::Cadmium, "10,0", "100", "242"},
        Case{"nickel_typed_own_efficiency", Metal::Nickel, "1,1", "50,6", "3"},
        Case{"nickel_typed_100", Metal::Nickel, "3", "100", "35,4"},
        Case{"nickel_1_1_with_60", Metal::Nickel, "1,1", "60", "7,4"},
        Case{"copper_row_not_in_the_list", Metal::Copper, "20", "85", "224"},
        Case{"tin_off_the_progression", Metal::Tin, "0,5", "85", "2,8"},
        Case{"silver_off_the_progression", Metal::Silver, "0,1", "98", "3,6"},
        Case{"trailing_zero_typed", Metal::Zinc, "1,0", "70", "12"},
        Case{"leading_zero_typed", Metal::Zinc, "01", "70", "12"},
        Case{"blanks_and_exponent", Metal::Zinc, " 1e0\t", "7E1", "12"},
        Case{"no_interpolation_in_dk", Metal::Zinc, "1,5", "70", std::nullopt},
        Case{"no_interpolation_in_efficiency", Metal::Zinc, "1", "71", std::nullopt},
        Case{"nickel_list_pair_1_1_with_50", Metal::Nickel, "1,1", "50", std::nullopt},
        Case{"nickel_list_pair_3_with_95", Metal::Nickel, "3", "95", std::nullopt},
        // Pairs that equal an efficiency and a rate, or straddle a row end,
        // are not entries.
        Case{"efficiency_and_rate_are_not_an_entry", Metal::Zinc, "75", "12,9", std::nullopt},
        Case{"pair_across_a_row_end", Metal::Zinc, "100", "17,2", std::nullopt},
        Case{"silver_rate_then_dk", Metal::Silver, "3,6", "0,1", std::nullopt},
        Case{"zinc_rate_then_efficiency", Metal::Zinc, "51,6", "4", std::nullopt},
        Case{"tin_rate_then_dk", Metal::Tin, "72", "3", std::nullopt},
        Case{"past_the_last_value", Metal::Zinc, "100", "172", std::nullopt},
        Case{"last_value_as_dk", Metal::Zinc, "172", "5", std::nullopt},
        Case{"negative_zero_is_zero_no_entry", Metal::Zinc, "-0", "70", std::nullopt},
        // Compared by value, not by bits: a zero and a subnormal.
        Case{"zero_efficiency_no_entry", Metal::Zinc, "1", "0", std::nullopt},
        Case{"subnormal_dk_no_entry", Metal::Zinc, "1e-4940", "70", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

struct Failure {
    const char* name;
    const char* density;
    const char* efficiency;
    const char* message;
};

class LookupFailure : public ::testing::TestWithParam<Failure> {};

// Both texts are always converted, the density first: a bad efficiency is
// reported whatever the density is.
TEST_P(LookupFailure, ReportsTheTextThatIsNotANumber) {
    const Failure& c = GetParam();
    // The matcher calls the lambda itself and checks both the exception type and the whole
    // message, so the quoted text shows which input was rejected.
    EXPECT_THAT([&] { lookupRate(Metal::Zinc, c.density, c.efficiency, russian); },
                ThrowsMessage<EConvertError>(StrEq(c.message)));
}

// Density 11 has no zinc row, but the bad efficiency beside it must still throw instead of ending
// as no entry.
INSTANTIATE_TEST_SUITE_P(
    , LookupFailure,
    ::testing::Values(
        Failure{"empty_density", "", "70", "\"\" is an invalid float"},
        Failure{"density_first", "abc", "x", "\"abc\" is an invalid float"},
        Failure{"efficiency_after_a_dk_in_no_entry", "11", "x", "\"x\" is an invalid float"},
        Failure{"empty_efficiency", "70", "", "\"\" is an invalid float"},
        Failure{"space_inside_efficiency", "172", "7 0", "\"7 0\" is an invalid float"},
        Failure{"point_where_comma_is_decimal", "1", "70.", "\"70.\" is an invalid float"}),
    [](const auto& row) { return std::string(row.param.name); });

// 1E5000 is above the 80-bit range and 1E-9999 is below its smallest subnormal; both raise
// EOverflow. By contrast 1e-4940 is still a subnormal, so the Lookup cases expect no entry for it.
TEST(LookupRate, OverflowAndTheWindowsCommaTextsOnAPointLocale) {
    EXPECT_THROW(lookupRate(Metal::Zinc, "1E5000", "70", russian), EOverflow);
    EXPECT_THROW(lookupRate(Metal::Zinc, "1", "1E-9999", russian), EOverflow);
    EXPECT_THROW(lookupRate(Metal::Cadmium, "0,5", "75", english), EConvertError);
}

// Has just the three methods showRate is exercised with. The default result is a marker: if
// showRate writes nothing, "previous" remains and the comparison fails.
struct TextGroup {
    std::string density, efficiency, result = "previous";
    std::string densityText() const { return density; }
    std::string efficiencyText() const { return efficiency; }
    void setResultText(const std::string& text) { result = text; }
};

TEST(ShowRate, WritesTheRateTheDashOrNothing) {
    TextGroup group{"2,0", "100"};
    showRate(Metal::Cadmium, group, russian);
    EXPECT_EQ(group.result, "48,4");

    // The field still holds 48,4 from the call above, so the dash proves that an old rate is
    // replaced.
    group.efficiency = "101";
    showRate(Metal::Cadmium, group, russian);
    EXPECT_EQ(group.result, "\u2014") << "no entry clears the old rate";

    // Here the result is set by hand, so an unchanged field can be told from a cleared one after
    // the exception.
    group = {"2,0", "abc", "48,4"};
    EXPECT_THROW(showRate(Metal::Cadmium, group, russian), EConvertError);
    EXPECT_EQ(group.result, "48,4") << "a conversion error leaves the field";

    // Assigning only two members puts result back to "previous", so the 48.4 below must come from
    // this call.
    group = {"2.0", "100"};
    showRate(Metal::Cadmium, group, english);
    EXPECT_EQ(group.result, "48.4") << "written with the format's separator";
}

}  // namespace
}  // namespace coatwise::test
