#include "rates/rate_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "trade_tables.h"

namespace coatwise {
namespace {

using testing::exactDecimal;
using testing::tradeTables;

constexpr NumberFormat russian{',', '\xA0'};
constexpr NumberFormat english{'.', ','};

std::string withSeparator(std::string text, char separator) {
    for (char& c : text) c = c == ',' ? separator : c;
    return text;
}

// The window's own list texts, in every pair, find their matrix cell; the two
// nickel entries that hold their own efficiency are found only when typed.
TEST(LookupRate, EveryListPairFindsItsMatrixValue) {
    for (const NumberFormat format : {russian, english}) {
        int found = 0, none = 0;
        for (const auto& trade : tradeTables()) {
            const std::size_t columns = trade.efficiencyItems.size();
            for (std::size_t d = 0; d < trade.densityItems.size(); ++d) {
                for (std::size_t e = 0; e < columns; ++e) {
                    const std::string density =
                        withSeparator(trade.densityItems[d], format.decimalSeparator);
                    const std::string efficiency = trade.efficiencyItems[e];
                    const auto rate = lookupRate(trade.metal, density, efficiency, format);
                    const auto& cell = trade.entries[d * columns + e];
                    if (exactDecimal(cell.efficiency) != exactDecimal(efficiency)) {
                        EXPECT_FALSE(rate) << trade.name << " " << density << " / " << efficiency;
                        ++none;
                        continue;
                    }
                    ASSERT_TRUE(rate) << trade.name << " " << density << " / " << efficiency;
                    EXPECT_EQ(*rate, exactDecimal(cell.rate));
                    ++found;
                }
            }
        }
        EXPECT_EQ(none, 2) << "nickel 1,1 with 50 and 3 with 95";
        EXPECT_GT(found, 0);
    }
}

TEST(LookupRate, InitialSelectionsGiveTheInitialResults) {
    for (const auto& trade : tradeTables()) {
        const auto rate =
            lookupRate(trade.metal, trade.densityItems[0], trade.efficiencyItems[0], russian);
        ASSERT_TRUE(rate);
        EXPECT_EQ(formatNumber(*rate, russian), trade.initialResult) << trade.name;
    }
}

struct Case {
    const char* name;
    Metal metal;
    const char* density;
    const char* efficiency;
    std::optional<const char*> rate;  // as the result field shows it; none: no entry
};

TEST(LookupRate, Examples) {
    const Case cases[] = {
        {"zinc first entry", Metal::Zinc, "1", "70", "12"},
        {"zinc last entry", Metal::Zinc, "10", "100", "172"},
        {"cadmium written with a trailing zero", Metal::Cadmium, "10,0", "100", "242"},
        {"nickel typed own efficiency", Metal::Nickel, "1,1", "50,6", "3"},
        {"nickel typed 100", Metal::Nickel, "3", "100", "35,4"},
        {"nickel 1,1 with 60", Metal::Nickel, "1,1", "60", "7,4"},
        {"copper row not in the list", Metal::Copper, "20", "85", "224"},
        {"tin off the progression", Metal::Tin, "0,5", "85", "2,8"},
        {"silver off the progression", Metal::Silver, "0,1", "98", "3,6"},
        {"trailing zero typed", Metal::Zinc, "1,0", "70", "12"},
        {"leading zero typed", Metal::Zinc, "01", "70", "12"},
        {"blanks and exponent", Metal::Zinc, " 1e0\t", "7E1", "12"},
        {"no interpolation in Dk", Metal::Zinc, "1,5", "70", std::nullopt},
        {"no interpolation in efficiency", Metal::Zinc, "1", "71", std::nullopt},
        {"nickel list pair 1,1 / 50", Metal::Nickel, "1,1", "50", std::nullopt},
        {"nickel list pair 3 / 95", Metal::Nickel, "3", "95", std::nullopt},
        // Pairs that equal an efficiency and a rate, or straddle a row end,
        // are not entries.
        {"efficiency and rate are not an entry", Metal::Zinc, "75", "12,9", std::nullopt},
        {"pair across a row end", Metal::Zinc, "100", "17,2", std::nullopt},
        {"silver rate then Dk", Metal::Silver, "3,6", "0,1", std::nullopt},
        {"zinc rate then efficiency", Metal::Zinc, "51,6", "4", std::nullopt},
        {"tin rate then Dk", Metal::Tin, "72", "3", std::nullopt},
        {"past the last value", Metal::Zinc, "100", "172", std::nullopt},
        {"last value as Dk", Metal::Zinc, "172", "5", std::nullopt},
        {"negative zero is zero, no entry", Metal::Zinc, "-0", "70", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto rate = lookupRate(c.metal, c.density, c.efficiency, russian);
        if (c.rate) {
            ASSERT_TRUE(rate) << c.name;
            EXPECT_EQ(formatNumber(*rate, russian), *c.rate) << c.name;
        } else {
            EXPECT_FALSE(rate) << c.name << " gave " << formatNumber(*rate, russian);
        }
    }
}

// Both texts are always converted, the density first: a bad efficiency is
// reported whatever the density is.
TEST(LookupRate, ConversionFailures) {
    const struct {
        const char* density;
        const char* efficiency;
        const char* message;
    } cases[] = {
        {"", "70", "\"\" is an invalid float"},        {"abc", "x", "\"abc\" is an invalid float"},
        {"11", "x", "\"x\" is an invalid float"},      {"70", "", "\"\" is an invalid float"},
        {"172", "7 0", "\"7 0\" is an invalid float"}, {"1", "70.", "\"70.\" is an invalid float"},
    };
    for (const auto& c : cases) {
        try {
            lookupRate(Metal::Zinc, c.density, c.efficiency, russian);
            ADD_FAILURE() << c.density << " / " << c.efficiency;
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_THROW(lookupRate(Metal::Zinc, "1E5000", "70", russian), EOverflow);
    EXPECT_THROW(lookupRate(Metal::Zinc, "1", "1E-9999", russian), EOverflow);
    // The window's comma texts on a point locale.
    EXPECT_THROW(lookupRate(Metal::Cadmium, "0,5", "75", english), EConvertError);
}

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

    group.efficiency = "101";
    showRate(Metal::Cadmium, group, russian);
    EXPECT_EQ(group.result, "\u2014") << "no entry clears the old rate";

    group = {"2,0", "abc", "48,4"};
    EXPECT_THROW(showRate(Metal::Cadmium, group, russian), EConvertError);
    EXPECT_EQ(group.result, "48,4") << "a conversion error leaves the field";

    group = {"2.0", "100"};
    showRate(Metal::Cadmium, group, english);
    EXPECT_EQ(group.result, "48.4") << "written with the format's separator";
}

}  // namespace
}  // namespace coatwise
