#include "rates/number_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rates/number_text_reference.h"
#include "rates/rate_lookup.h"
#include "trade_tables.h"

namespace coatwise {
namespace {

using testing::exactDecimal;

constexpr NumberFormat russian{',', '\xA0'};  // a no-break space: in none of the texts

struct Parsed {
    const char* name;
    std::string text;
    long double value;
};

TEST(ParseNumber, AcceptsNumbersWithADecimalComma) {
    const Parsed cases[] = {
        {"comma fraction", "0,5", 0.5L},
        {"trailing zero", "1,0", 1},
        {"ten with zero", "10,0", 10},
        {"nearest extended to 1.1", "1,1", 1.1L},
        {"blanks around", " 2,5 ", 2.5L},
        {"tab before", "\t70", 70},
        {"control bytes around", "\r\n 7\x01", 7},
        {"plus sign", "+3", 3},
        {"leading zeros", "007", 7},
        {"separator last", "5,", 5},
        {"separator first", ",5", 0.5L},
        {"exponent", "1e3", 1000},
        {"fraction and negative exponent", "1,5E-1", 0.15L},
        {"negative", "-2,5", -2.5L},
        {"ends at NUL", std::string("12\0abc", 6), 12},
        {"255 digits", std::string(255, '0'), 0},
        {"tiny quotient is zero", "1E-5000", 0},
        {"wrapped exponent", "1E4294967296", 1},
    };
    for (const Parsed& c : cases) {
        EXPECT_EQ(parseNumber(c.text, russian), c.value) << c.name;
    }
    EXPECT_TRUE(std::signbit(parseNumber("-0", russian))) << "negative zero";
    EXPECT_EQ(parseNumber("-0", russian), 0);
}

TEST(ParseNumber, RejectsTextsThatAreNotNumbers) {
    const std::string rejected[] = {
        "",
        "   ",
        "0.5",
        "1,2,3",
        "1 000",
        "1E",
        "E5",
        "+",
        ",",
        "-,",
        "NaN",
        "Inf",
        "$1A",
        "12a",
        "0x10",
        "1E+",
        "1 E5",
        "--1",
        std::string(256, '1'),
        "1\xA0"
        "000",
    };
    for (const std::string& text : rejected) {
        try {
            parseNumber(text, russian);
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(), "\"" + text + "\" is an invalid float");
        }
    }
}

TEST(ParseNumber, MessageShowsTheTextAsReceived) {
    try {
        parseNumber(" 0.5 ", russian);
        FAIL();
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "\" 0.5 \" is an invalid float");
    }
}

TEST(ParseNumber, RangeOfTheExtendedType) {
    const long double big = parseNumber("1E4932", russian);
    EXPECT_TRUE(std::isfinite(big));
    EXPECT_NEAR(static_cast<double>(big / 1e4932L), 1.0, 1e-15);
    for (const char* text : {"2E4932", "1E-9999", "0E9999", "-2E4932", "1E2147483647"}) {
        try {
            parseNumber(text, russian);
            ADD_FAILURE() << text << " did not overflow";
        } catch (const EOverflow& error) {
            EXPECT_STREQ(error.what(), "Floating point overflow");
        }
    }
    // An overflow leaves nothing behind for the next conversion.
    EXPECT_EQ(parseNumber("12,9", russian), 12.9L);
}

struct UnderFormat {
    const char* name;
    NumberFormat format;
    const char* text;
    bool accepted;
    long double value;
};

TEST(ParseNumber, FollowsTheSeparatorsItIsGiven) {
    const UnderFormat cases[] = {
        {"comma is the thousand separator", {'.', ','}, "0,5", false, 0},
        {"grouped thousands", {'.', ','}, "1,000", false, 0},
        {"plain integer", {'.', ','}, "12", true, 12},
        {"point fraction", {'.', ','}, "1.5", true, 1.5L},
        {"comma left over", {'.', ' '}, "0,5", false, 0},
        {"space grouping", {'.', ' '}, "1 000", false, 0},
        {"same byte for both", {',', ','}, "1,5", true, 1.5L},
        {"no thousand separator", {'.', '\0'}, "1 000", false, 0},
        {"no thousand separator, number", {'.', '\0'}, "2.5", true, 2.5L},
    };
    for (const UnderFormat& c : cases) {
        if (c.accepted) {
            EXPECT_EQ(parseNumber(c.text, c.format), c.value) << c.name;
        } else {
            EXPECT_THROW(parseNumber(c.text, c.format), EConvertError) << c.name;
        }
    }
}

// Up to 19 digits and a net power of ten up to 27 the result is the correctly
// rounded value of the decimal; the C library's reading is the oracle.
TEST(ParseNumber, ShortDecimalsAreCorrectlyRounded) {
    std::mt19937_64 random(20261215);
    for (int run = 0; run < 20000; ++run) {
        const int digitCount = 1 + static_cast<int>(random() % 19);
        std::string digits;
        for (int i = 0; i < digitCount; ++i) digits += static_cast<char>('0' + random() % 10);
        const int fraction = static_cast<int>(random() % static_cast<unsigned>(digitCount + 1));
        const int shift = static_cast<int>(random() % 55) - 27;
        const int exponent = shift + fraction;
        std::string text = digits.substr(0, digits.size() - fraction);
        if (fraction > 0) text += "." + digits.substr(digits.size() - fraction);
        text += "e" + std::to_string(exponent);
        if (random() % 2) text.insert(0, 1, '-');
        ASSERT_EQ(parseNumber(text, {'.', ','}), exactDecimal(text)) << text;
    }
}

// Powers are products of successive multiplications by ten.
TEST(ParseNumber, PowersOfTenAreSuccessiveProducts) {
    volatile long double power = 1;
    for (int n = 0; n <= 4930; ++n) {
        ASSERT_EQ(parseNumber("1E" + std::to_string(n), russian), power) << n;
        ASSERT_EQ(parseNumber("1E-" + std::to_string(n), russian), 1 / power) << n;
        power = power * 10;
    }
}

TEST(FormatNumber, Examples) {
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {3, "3"},
        {12.9L, "12,9"},
        {103.2L, "103,2"},
        {0.5L, "0,5"},
        {0.00001L, "0,00001"},
        {0.000001L, "1E-6"},
        {123456789012345, "123456789012345"},
        {1e15L, "1E15"},
        {1.5e20L, "1,5E20"},
        {-2.5L, "-2,5"},
        {1.0L / 3, "0,333333333333333"},
        {2.0L / 3, "0,666666666666667"},
        {-0.0L, "0"},
        {0, "0"},
        {999999999999999.5L, "1E15"},
        {0.0000099999999999999999L, "0,00001"},
        {-1e-7L, "-1E-7"},
        {1e100L, "1E100"},
        {LDBL_MAX, "1,18973149535723E4932"},
        {LDBL_MIN, "3,36210314311209E-4932"},
        {LDBL_TRUE_MIN, "3,64519953188247E-4951"},
        {NAN, "Nan"},
        {INFINITY, "+Inf"},
        {-INFINITY, "-Inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(c.value, russian), c.text);
        std::string withPoint = c.text;
        for (char& ch : withPoint) ch = ch == ',' ? '.' : ch;
        EXPECT_EQ(formatNumber(c.value, {'.', ','}), withPoint);
    }
}

// Bit patterns arithmetic never makes, as memory may hold them: the FPU reads
// a pseudo-denormal by its value and any other non-canonical pattern as a NaN.
struct NonCanonical {
    const char* name;
    std::uint16_t signAndExponent;
    std::uint64_t significand;
    const char* text;
};

class FormatNonCanonical : public ::testing::TestWithParam<NonCanonical> {};

TEST_P(FormatNonCanonical, IsWrittenAsTheFPUReadsIt) {
    long double value = 0;
    std::memcpy(&value, &GetParam().significand, 8);
    std::memcpy(reinterpret_cast<char*>(&value) + 8, &GetParam().signAndExponent, 2);
    EXPECT_EQ(formatNumber(value, russian), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    , FormatNonCanonical,
    ::testing::Values(NonCanonical{"pseudo_denormal_is_the_smallest_normal", 0, 0x8000000000000000u,
                                   "3,36210314311209E-4932"},
                      NonCanonical{"negative_pseudo_denormal", 0x8000, 0x8000000000000000u,
                                   "-3,36210314311209E-4932"},
                      NonCanonical{"pseudo_denormal_one_and_a_half", 0, 0xC000000000000000u,
                                   "5,04315471466814E-4932"},
                      NonCanonical{"pseudo_denormal_all_ones", 0, 0xFFFFFFFFFFFFFFFFu,
                                   "6,72420628622419E-4932"},
                      NonCanonical{"unnormal_is_nan", 16383, 0x4000000000000000u, "Nan"},
                      NonCanonical{"unnormal_zero_is_nan", 16383, 0, "Nan"},
                      NonCanonical{"pseudo_infinity_is_nan", 0x7FFF, 0, "Nan"},
                      NonCanonical{"negative_pseudo_infinity_is_nan", 0xFFFF, 0, "Nan"},
                      NonCanonical{"pseudo_nan_is_nan", 0x7FFF, 0x4000000000000001u, "Nan"}),
    [](const auto& row) { return std::string(row.param.name); });

// A 15-digit decimal survives the trip through the nearest extended value, at
// any magnitude the type holds.
TEST(FormatNumber, FifteenDigitDecimalsComeBack) {
    std::mt19937_64 random(4932);
    for (int run = 0; run < 20000; ++run) {
        std::string digits = std::to_string(1 + random() % 9);
        for (int i = 1; i < 15; ++i) digits += static_cast<char>('0' + random() % 10);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        const int exponent = static_cast<int>(random() % 9860) - 4930;
        std::string input = digits;
        input.insert(1, ".").append("e").append(std::to_string(exponent));
        std::string expected = digits.substr(0, 1);
        if (digits.size() > 1) expected.append(",").append(digits, 1);
        expected.append("E").append(std::to_string(exponent));
        const std::string text = formatNumber(exactDecimal(input), russian);
        if (exponent >= 15 || exponent <= -6) {
            ASSERT_EQ(text, expected) << input;
        } else {
            ASSERT_EQ(parseNumber(text, russian), exactDecimal(input)) << input << " -> " << text;
        }
    }
}

// The fast conversions against the step-by-step reference: numbers around
// the tables' magnitudes (where the fast ways work) and short texts.
TEST(FastPaths, AgreeWithTheReferenceBitForBit) {
    std::mt19937_64 random(1115);
    for (int run = 0; run < 100000; ++run) {
        const std::uint64_t significand = random() | std::uint64_t(1) << 63;
        const auto signAndExponent = static_cast<std::uint16_t>(
            (16383 + static_cast<int>(random() % 200) - 100) | (random() % 2 ? 0x8000 : 0));
        long double value = 0;
        std::memcpy(&value, &significand, 8);
        std::memcpy(reinterpret_cast<char*>(&value) + 8, &signAndExponent, 2);
        ASSERT_EQ(formatNumber(value, russian), reference::formatNumber(value, russian));

        std::string text = random() % 4 ? "" : " ";
        if (random() % 3 == 0) text += random() % 2 ? "-" : "+";
        const int digitCount = static_cast<int>(random() % 20);
        const int point = static_cast<int>(random() % static_cast<unsigned>(digitCount + 2));
        for (int i = 0; i < digitCount; ++i) {
            if (i == point) text += ',';
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 4 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        long double fast = 0;
        long double slow = 0;
        try {
            slow = reference::parseNumber(text, russian);
        } catch (const EConvertError&) {
            EXPECT_THAT([&] { parseNumber(text, russian); }, ::testing::Throws<EConvertError>())
                << text;
            continue;
        }
        fast = parseNumber(text, russian);
        ASSERT_EQ(std::memcmp(&fast, &slow, 10), 0) << text;
    }
}

TEST(NumberFormatSettings, OnlyASingleASCIIByteIsTaken) {
    const struct {
        const char* name;
        const char* decimal;
        const char* thousand;
        NumberFormat expected;
    } cases[] = {
        {"comma and UTF-8 no-break space", ",", "\xC2\xA0", {',', ','}},
        {"point and comma", ".", ",", {'.', ','}},
        {"queries failed", nullptr, nullptr, {'.', ','}},
        {"empty thousands", ".", "", {'.', '\0'}},
        {"several bytes", "abc", "xyz", {'.', ','}},
        {"four bytes", "abcd", "wxyz", {'.', ','}},
        {"arabic decimal and thousands", "\xD9\xAB", "\xD9\xAC", {'.', ','}},
        {"narrow no-break space", ",", "\xE2\x80\xAF", {',', ','}},
        {"right single quotation mark", ".", "\xE2\x80\x99", {'.', ','}},
        {"a single byte that is not ASCII", "\xAB", "\xA0", {'.', ','}},
    };
    for (const auto& c : cases) {
        const NumberFormat f = numberFormatFromSettings(c.decimal, c.thousand);
        EXPECT_EQ(f.decimalSeparator, c.expected.decimalSeparator) << c.name;
        EXPECT_EQ(f.thousandSeparator, c.expected.thousandSeparator) << c.name;
    }
}

class ReadNumberFormat : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
        readNumberFormat();
    }
    static bool generated(const char* name) {
        locale_t l = newlocale(LC_NUMERIC_MASK, name, locale_t{});
        if (l == locale_t{}) return false;
        freelocale(l);
        return true;
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ReadNumberFormat, RussianLocaleGivesTheComma) {
    if (!generated("ru_RU.UTF-8")) GTEST_SKIP() << "ru_RU.UTF-8 is not generated";
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    readNumberFormat();
    EXPECT_EQ(currentNumberFormat().decimalSeparator, ',');
    EXPECT_EQ(parseNumber("1,1", currentNumberFormat()), 1.1L);
}

struct LocaleRow {
    const char* name;  // for the test's name
    const char* locale;
    NumberFormat expected;
};

class LocaleSeparators : public ReadNumberFormat, public ::testing::WithParamInterface<LocaleRow> {
protected:
    void SetUp() override {
        ReadNumberFormat::SetUp();
        if (!generated(GetParam().locale)) GTEST_SKIP() << GetParam().locale << " is not generated";
        setenv("LC_ALL", GetParam().locale, 1);
        readNumberFormat();
    }
};

TEST_P(LocaleSeparators, GivesOneASCIIByteEach) {
    EXPECT_EQ(currentNumberFormat().decimalSeparator, GetParam().expected.decimalSeparator);
    EXPECT_EQ(currentNumberFormat().thousandSeparator, GetParam().expected.thousandSeparator);
}

// ASCII bytes only, so valid UTF-8 whatever the separators.
TEST_P(LocaleSeparators, EveryTextWrittenIsASCII) {
    std::vector<long double> values = {1.0L / 75, -2.5L, 1.5e20L, 0.000001L, LDBL_MAX, -0.0L};
    for (Metal metal : allMetals) {
        for (const RateEntry& entry : rateTable(metal).entries()) values.push_back(entry.rate);
    }
    for (long double value : values) {
        const std::string text = formatNumber(value, currentNumberFormat());
        for (char c : text) {
            ASSERT_LT(static_cast<unsigned char>(c), 0x80) << text;
        }
    }
}

// Cadmium's first list pair finds its rate where the decimal separator is a
// comma, and is the usual conversion error where it is a point.
TEST_P(LocaleSeparators, ListTextWithCommaFollowsTheDecimalSeparator) {
    const NumberFormat& format = currentNumberFormat();
    if (format.decimalSeparator == ',') {
        const auto rate = lookupRate(Metal::Cadmium, "0,5", "75", format);
        ASSERT_TRUE(rate);
        EXPECT_EQ(formatNumber(*rate, format), "9,1");
    } else {
        EXPECT_EQ(parseNumber("0.5", format), 0.5L);
        EXPECT_THROW(lookupRate(Metal::Cadmium, "0,5", "75", format), EConvertError);
    }
}

INSTANTIATE_TEST_SUITE_P(, LocaleSeparators,
                         ::testing::Values(
                             // U+202F thousands: the comma default equals the decimal comma.
                             LocaleRow{"russian_comma_and_narrow_space", "ru_RU.UTF-8", {',', ','}},
                             LocaleRow{
                                 "pashto_arabic_separators_fall_back", "ps_AF.UTF-8", {'.', ','}},
                             LocaleRow{"french_comma_and_narrow_space", "fr_FR.UTF-8", {',', ','}},
                             LocaleRow{"swiss_point_and_apostrophe", "de_CH.UTF-8", {'.', ','}},
                             LocaleRow{"english_point_and_comma", "en_US.UTF-8", {'.', ','}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ReadNumberFormat, VariablesAreTakenInOrder) {
    if (!generated("ru_RU.UTF-8") || !generated("en_US.UTF-8")) GTEST_SKIP() << "locales missing";
    setenv("LANG", "ru_RU.UTF-8", 1);
    readNumberFormat();
    EXPECT_EQ(currentNumberFormat().decimalSeparator, ',') << "LANG alone";
    setenv("LC_NUMERIC", "en_US.UTF-8", 1);
    readNumberFormat();
    EXPECT_EQ(currentNumberFormat().decimalSeparator, '.') << "LC_NUMERIC over LANG";
    EXPECT_EQ(currentNumberFormat().thousandSeparator, ',');
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    readNumberFormat();
    EXPECT_EQ(currentNumberFormat().decimalSeparator, ',') << "LC_ALL over both";
}

TEST_F(ReadNumberFormat, CLocaleAndUnknownLocale) {
    setenv("LC_ALL", "C", 1);
    readNumberFormat();
    EXPECT_EQ(currentNumberFormat().decimalSeparator, '.');
    EXPECT_EQ(currentNumberFormat().thousandSeparator, '\0') << "C has no grouping character";
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    readNumberFormat();
    EXPECT_EQ(currentNumberFormat().decimalSeparator, '.') << "failed query, default";
    EXPECT_EQ(currentNumberFormat().thousandSeparator, ',');
}

TEST_F(ReadNumberFormat, LeavesTheProcessLocaleAlone) {
    if (!generated("ru_RU.UTF-8")) GTEST_SKIP() << "ru_RU.UTF-8 is not generated";
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    const std::string before = setlocale(LC_NUMERIC, nullptr);
    readNumberFormat();
    EXPECT_EQ(setlocale(LC_NUMERIC, nullptr), before);
}

}  // namespace
}  // namespace coatwise
