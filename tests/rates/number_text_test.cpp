/*
 * Checks how numbers are read from text, how they are written with up to 15 significant digits and
 * how the locale gives the separators. Tables of rows cover chosen texts and bit patterns, while
 * random runs with fixed seeds compare the results with exactDecimal and the reference
 * conversions. The conversion tests pass a NumberFormat directly and so don't depend on the
 * environment. The locale tests change environment variables and call readNumberFormat before they
 * look at currentNumberFormat; their fixture puts the variables back and reads the format again.
 */
#include "rates/number_text.h"
#include "test_locale.h"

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

namespace coatwise::test {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr NumberFormat russian{',', '\xA0'};  // a no-break space: in none of the texts

// Works for any row type with a member called name. The names become parts of test names, so
// within one table they must be unique and made of letters, digits and underscores.
template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

struct Parsed {
    const char* name;
    // A std::string rather than a pointer, so that a row can hold a NUL byte inside its text.
    std::string text;
    Extended value;
};

class ParseAccepts : public ::testing::TestWithParam<Parsed> {};

TEST_P(ParseAccepts, GivesTheValue) {
    // This compares by value, for which -0 equals 0; the sign of a zero has its own test below.
    EXPECT_EQ(parseNumber(GetParam().text, russian), GetParam().value);
}

// The six bytes "12\0abc" are read as 12, since the number ends at the NUL. 255 digits are
// accepted, while 256 are rejected in ParseRejects. The exponent 4294967296 is 2^32, which wraps
// to 0 in 32 bits, so the text means 1 times 10^0. "1E-5000" gives zero, but "1E-9999" throws in
// ParseOverflows.
INSTANTIATE_TEST_SUITE_P(
    DecimalComma, ParseAccepts,
    ::testing::Values(Parsed{"comma_fraction", "0,5", 0.5_ext}, Parsed{"trailing_zero", "1,0", 1},
                      Parsed{"ten_with_zero", "10,0", 10},
                      Parsed{"nearest_extended_to_1_1", "1,1", 1.1_ext},
                      Parsed{"blanks_around", " 2,5 ", 2.5_ext}, Parsed{"tab_before", "\t70", 70},
                      Parsed{"control_bytes_around", "\r\n 7\x01", 7}, Parsed{"plus_sign", "+3", 3},
                      Parsed{"leading_zeros", "007", 7}, Parsed{"separator_last", "5,", 5},
                      Parsed{"separator_first", ",5", 0.5_ext}, Parsed{"exponent", "1e3", 1000},
                      Parsed{"fraction_and_negative_exponent", "1,5E-1", 0.15_ext},
                      Parsed{"negative", "-2,5", -2.5_ext},
                      Parsed{"ends_at_nul", std::string("12\0abc", 6), 12},
                      Parsed{"digits_255", std::string(255, '0'), 0},
                      Parsed{"tiny_quotient_is_zero", "1E-5000", 0},
                      Parsed{"wrapped_exponent", "1E4294967296", 1}),
    rowName<Parsed>);

// Equality can't tell the two zeros apart, so the sign is asked for on its own.
TEST(ParseNumber, MinusZeroIsANegativeZeroEqualToZero) {
    EXPECT_TRUE(parseNumber("-0", russian).isNegative());
    EXPECT_EQ(parseNumber("-0", russian), 0);
}

// Serves ParseRejects and ParseOverflows; the exception expected is fixed by the test, not by the
// row.
struct Rejected {
    const char* name;
    std::string text;
};

class ParseRejects : public ::testing::TestWithParam<Rejected> {};

// The message quotes the text as it was received.
TEST_P(ParseRejects, WithTheTextInTheMessage) {
    const std::string& text = GetParam().text;
    EXPECT_THAT([&] { parseNumber(text, russian); },
                ThrowsMessage<EConvertError>(StrEq("\"" + text + "\" is an invalid float")));
}

// The thousand separator isn't skipped: even the format's own byte between digits makes the text
// invalid. That row's literal is written in two pieces because a hexadecimal escape takes every
// hexadecimal digit after it, so "\xA0000" would be a single escape. In the last row the blanks
// must show up in the message, although they are ignored when a valid number is read.
INSTANTIATE_TEST_SUITE_P(
    DecimalComma, ParseRejects,
    ::testing::Values(Rejected{"empty", ""}, Rejected{"blank", "   "},
                      Rejected{"point_where_comma_is_decimal", "0.5"},
                      Rejected{"second_comma_left_over", "1,2,3"},
                      Rejected{"space_inside", "1 000"}, Rejected{"exponent_without_digits", "1E"},
                      Rejected{"exponent_without_number", "E5"}, Rejected{"lone_sign", "+"},
                      Rejected{"lone_separator", ","}, Rejected{"sign_and_separator", "-,"},
                      Rejected{"nan_word", "NaN"}, Rejected{"inf_word", "Inf"},
                      Rejected{"currency_and_letter", "$1A"}, Rejected{"trailing_letter", "12a"},
                      Rejected{"hexadecimal", "0x10"},
                      Rejected{"exponent_sign_without_digits", "1E+"},
                      Rejected{"space_before_exponent", "1 E5"}, Rejected{"two_signs", "--1"},
                      Rejected{"digits_256", std::string(256, '1')},
                      Rejected{"thousand_separator_inside",
                               "1\xA0"
                               "000"},
                      Rejected{"blanks_and_point_kept_in_message", " 0.5 "}),
    rowName<Rejected>);

// 10^4932 is reached by thousands of rounded multiplications, so its last bits may differ from the
// nearest value. The ratio therefore only has to be within 1E-15 of 1.
TEST(ParseNumber, LargestPowerIsInRange) {
    const Extended big = parseNumber("1E4932", russian);
    EXPECT_TRUE(big.isFinite());
    const Extended ratio = big / exactDecimal("1e4932");
    EXPECT_GT(ratio, 0.999999999999999_ext);
    EXPECT_LT(ratio, 1.000000000000001_ext);
}

class ParseOverflows : public ::testing::TestWithParam<Rejected> {};

// The second conversion shows that an overflow leaves no state that would disturb the next number.
TEST_P(ParseOverflows, AndLeavesNothingBehind) {
    EXPECT_THAT([&] { parseNumber(GetParam().text, russian); },
                ThrowsMessage<EOverflow>(StrEq("Floating point overflow")));
    EXPECT_EQ(parseNumber("12,9", russian), 12.9_ext) << "the next conversion";
}

// The largest value is about 1.19E4932, so "1E4932" fits and "2E4932" doesn't. The power of ten is
// worked out before it is used: past the range it throws even where the result would be zero, as
// in "0E9999", or tiny, as in "1E-9999". 2147483647 is the largest signed 32-bit exponent and
// doesn't wrap. The empty first argument leaves the suite without a prefix.
INSTANTIATE_TEST_SUITE_P(, ParseOverflows,
                         ::testing::Values(Rejected{"twice_the_largest", "2E4932"},
                                           Rejected{"power_past_range_for_tiny_quotient",
                                                    "1E-9999"},
                                           Rejected{"zero_times_power_past_range", "0E9999"},
                                           Rejected{"negative_past_range", "-2E4932"},
                                           Rejected{"largest_32_bit_exponent", "1E2147483647"}),
                         rowName<Rejected>);

struct UnderFormat {
    const char* name;
    NumberFormat format;
    const char* text;
    bool accepted;
    // Ignored where accepted is false; those rows carry 0.
    Extended value;
};

class ParseUnderFormat : public ::testing::TestWithParam<UnderFormat> {};

TEST_P(ParseUnderFormat, FollowsTheSeparatorsItIsGiven) {
    const UnderFormat& c = GetParam();
    if (c.accepted) {
        EXPECT_EQ(parseNumber(c.text, c.format), c.value);
    } else {
        EXPECT_THROW(parseNumber(c.text, c.format), EConvertError);
    }
}

// With {'.', ','} a comma is rejected even where it groups thousands correctly, as in "1,000". If
// both separators are the same byte it counts as the decimal one, so "1,5" is 1.5; a Russian
// locale gives just this format. A thousand separator of '\0' means there is none.
INSTANTIATE_TEST_SUITE_P(
    , ParseUnderFormat,
    ::testing::Values(UnderFormat{"comma_is_the_thousand_separator", {'.', ','}, "0,5", false, 0},
                      UnderFormat{"grouped_thousands", {'.', ','}, "1,000", false, 0},
                      UnderFormat{"plain_integer", {'.', ','}, "12", true, 12},
                      UnderFormat{"point_fraction", {'.', ','}, "1.5", true, 1.5_ext},
                      UnderFormat{"comma_left_over", {'.', ' '}, "0,5", false, 0},
                      UnderFormat{"space_grouping", {'.', ' '}, "1 000", false, 0},
                      UnderFormat{"same_byte_for_both", {',', ','}, "1,5", true, 1.5_ext},
                      UnderFormat{"no_thousand_separator", {'.', '\0'}, "1 000", false, 0},
                      UnderFormat{
                          "no_thousand_separator_number", {'.', '\0'}, "2.5", true, 2.5_ext}),
    rowName<UnderFormat>);

// Up to 19 digits and a net power of ten up to 27 the result is the correctly
// rounded value of the decimal; the C library's reading is the oracle.
TEST(ParseNumber, ShortDecimalsAreCorrectlyRounded) {
    // The seed is fixed, so that a failure comes back on the next run.
    std::mt19937_64 random(20261215);
    for (int run = 0; run < 20000; ++run) {
        const int digitCount = 1 + static_cast<int>(random() % 19);
        std::string digits;
        for (int i = 0; i < digitCount; ++i) digits += static_cast<char>('0' + random() % 10);
        const int fraction = static_cast<int>(random() % static_cast<unsigned>(digitCount + 1));
        // From -27 to 27, the net power of ten. Any 19 digits are below 2^64 and 10^27 is 2^27
        // times 5^27, with 5^27 also below 2^64, so both operands are exact in a 64-bit
        // significand. A single multiplication or division is left to round.
        const int shift = static_cast<int>(random() % 55) - 27;
        // Makes up for the digits moved behind the point. With digits "12345", fraction 2 and
        // shift -3 the exponent is -1, and "123.45e-1" is 12345 times 10^-3.
        const int exponent = shift + fraction;
        // If fraction equals digitCount nothing is left in front of the point, and the text starts
        // with it.
        std::string text = digits.substr(0, digits.size() - fraction);
        if (fraction > 0) text += "." + digits.substr(digits.size() - fraction);
        text += "e" + std::to_string(exponent);
        if (random() % 2) text.insert(0, 1, '-');
        ASSERT_EQ(parseNumber(text, {'.', ','}), exactDecimal(text)) << text;
    }
}

// Powers are products of successive multiplications by ten.
TEST(ParseNumber, PowersOfTenAreSuccessiveProducts) {
    // Must be multiplied step by step as parseNumber is expected to do: the comparison is exact,
    // and another order of multiplications could round differently.
    Extended power = 1;
    // Stops where both 10^n and its reciprocal are still normal numbers; the smallest normal is
    // about 3.36E-4932.
    for (int n = 0; n <= 4930; ++n) {
        ASSERT_EQ(parseNumber("1E" + std::to_string(n), russian), power) << n;
        // A negative exponent divides by the positive power; multiplying by a rounded 10^-n would
        // differ in the last bit for some n.
        ASSERT_EQ(parseNumber("1E-" + std::to_string(n), russian), Extended(1) / power) << n;
        power = power * 10;
    }
}

struct Formatted {
    const char* name;
    Extended value;
    const char* text;  // with a decimal comma
};

class FormatExample : public ::testing::TestWithParam<Formatted> {};

TEST_P(FormatExample, WithCommaAndWithPoint) {
    EXPECT_EQ(formatNumber(GetParam().value, russian), GetParam().text);
    std::string withPoint = GetParam().text;
    // The decimal comma is the only comma a text can hold, because thousands are written without
    // grouping.
    for (char& ch : withPoint) ch = ch == ',' ? '.' : ch;
    EXPECT_EQ(formatNumber(GetParam().value, {'.', ','}), withPoint);
}

// Plain digits are used from 0.00001 up to below 1E15, the exponent form outside that. The form is
// chosen after rounding to 15 digits: 999999999999999.5 becomes 1E15 and changes to the exponent
// form, while 0.0000099999999999999999 becomes 0.00001 and changes to plain digits. Trailing zeros
// are dropped, and a negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    , FormatExample,
    ::testing::Values(
        Formatted{"integer", 3, "3"}, Formatted{"rate", 12.9_ext, "12,9"},
        Formatted{"rate_above_100", 103.2_ext, "103,2"}, Formatted{"half", 0.5_ext, "0,5"},
        Formatted{"smallest_fixed", 0.00001_ext, "0,00001"},
        Formatted{"largest_exponent_form_below_one", 0.000001_ext, "1E-6"},
        Formatted{"fifteen_integer_digits", 123456789012345_ext, "123456789012345"},
        Formatted{"exponent_form_from_1E15", 1000000000000000_ext, "1E15"},
        Formatted{"exponent_form_with_fraction", exactDecimal("1.5e20"), "1,5E20"},
        Formatted{"negative", -2.5_ext, "-2,5"},
        Formatted{"third", Extended(1) / 3, "0,333333333333333"},
        Formatted{"two_thirds_round_up", Extended(2) / 3, "0,666666666666667"},
        Formatted{"negative_zero", -Extended(0), "0"}, Formatted{"zero", 0, "0"},
        Formatted{"carry_into_exponent_form", 999999999999999.5_ext, "1E15"},
        Formatted{"carry_into_fixed_form", exactDecimal("0.0000099999999999999999"), "0,00001"},
        Formatted{"negative_exponent_form", -0.0000001_ext, "-1E-7"},
        Formatted{"large_exponent", exactDecimal("1e100"), "1E100"},
        Formatted{"largest", Extended::fromBits(0x7FFE, ~std::uint64_t(0)),
                  "1,18973149535723E4932"},
        Formatted{"smallest_normal", Extended::fromBits(1, std::uint64_t(1) << 63),
                  "3,36210314311209E-4932"},
        Formatted{"smallest_subnormal", Extended::fromBits(0, 1), "3,64519953188247E-4951"},
        Formatted{"nan", Extended::fromBits(0x7FFF, 0xC000000000000000u), "Nan"},
        Formatted{"plus_infinity", Extended::fromBits(0x7FFF, 0x8000000000000000u), "+Inf"},
        Formatted{"minus_infinity", Extended::fromBits(0xFFFF, 0x8000000000000000u), "-Inf"}),
    rowName<Formatted>);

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
    // The value is put together from its bits, as no calculation would give these patterns.
    const Extended value = Extended::fromBits(GetParam().signAndExponent, GetParam().significand);
    EXPECT_EQ(formatNumber(value, russian), GetParam().text);
}

// Exponent 0 has the same scale as exponent 1. So significand 0x8000000000000000 under exponent 0
// is the smallest normal, 3.3621E-4932, and 0xC000000000000000 is one and a half times that,
// 5.0432E-4932. The "Nan" rows have the top bit of the significand clear under an exponent other
// than 0.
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
    rowName<NonCanonical>);

// A 15-digit decimal survives the trip through the nearest extended value, at
// any magnitude the type holds.
TEST(FormatNumber, FifteenDigitDecimalsComeBack) {
    std::mt19937_64 random(4932);
    for (int run = 0; run < 20000; ++run) {
        // The first digit is 1 to 9, so that the exponent below is the true decimal exponent.
        std::string digits = std::to_string(1 + random() % 9);
        for (int i = 1; i < 15; ++i) digits += static_cast<char>('0' + random() % 10);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        const int exponent = static_cast<int>(random() % 9860) - 4930;
        std::string input = digits;
        // Puts the point after the first digit: "15" with exponent 20 becomes "1.5e20", for which
        // "1,5E20" is expected.
        input.insert(1, ".").append("e").append(std::to_string(exponent));
        std::string expected = digits.substr(0, 1);
        // The trailing zeros are gone by now, as they would be from the written number; a single
        // digit gets no comma at all.
        if (digits.size() > 1) expected.append(",").append(digits, 1);
        expected.append("E").append(std::to_string(exponent));
        const std::string text = formatNumber(exactDecimal(input), russian);
        // Outside -5 to 14 the exponent form is certain and the text is compared as it stands. In
        // between the number is written in plain digits, unlike expected, so it is read back
        // instead; with 15 digits and such small powers parseNumber rounds correctly, and equality
        // can be asked for.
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
        // The top bit is set to make a canonical, normal number. The exponents below go from
        // 2^-100 to 2^99.
        const std::uint64_t significand = random() | std::uint64_t(1) << 63;
        const auto signAndExponent = static_cast<std::uint16_t>(
            (16383 + static_cast<int>(random() % 200) - 100) | (random() % 2 ? 0x8000 : 0));
        const Extended value = Extended::fromBits(signAndExponent, significand);
        ASSERT_EQ(formatNumber(value, russian), reference::formatNumber(value, russian));

        std::string text = random() % 4 ? "" : " ";
        if (random() % 3 == 0) text += random() % 2 ? "-" : "+";
        const int digitCount = static_cast<int>(random() % 20);
        // Runs from 0 to digitCount + 1, but the loop stops before digitCount, so the last two
        // values give a text without a comma. With no digits at all the text is blank, a sign or
        // an exponent alone, which covers rejected input too.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digitCount + 2));
        for (int i = 0; i < digitCount; ++i) {
            if (i == point) text += ',';
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 4 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        Extended fast;
        Extended slow;
        // The reference decides: where it rejects a text the fast way must throw the same type,
        // and there is no value to compare. Overflow isn't expected, since 19 digits and exponents
        // from -30 to 30 stay far inside the range.
        try {
            slow = reference::parseNumber(text, russian);
        } catch (const EConvertError&) {
            EXPECT_THAT([&] { parseNumber(text, russian); }, ::testing::Throws<EConvertError>())
                << text;
            continue;
        }
        // Outside the try block, so that an exception for a text the reference accepts fails the
        // test.
        fast = parseNumber(text, russian);
        // The bits are compared in two parts instead of by ==, which would take -0 for 0.
        ASSERT_EQ(fast.signAndExponent(), slow.signAndExponent()) << text;
        ASSERT_EQ(fast.significand(), slow.significand()) << text;
    }
}

struct Settings {
    const char* name;
    const char* decimal;  // nullptr: the query failed
    const char* thousand;
    NumberFormat expected;
};

class SettingsToFormat : public ::testing::TestWithParam<Settings> {};

// A setting that isn't exactly one ASCII byte falls back to the default, '.' for the decimal and
// ',' for the thousand separator. An empty thousand separator is different: it becomes '\0', no
// separator.
TEST_P(SettingsToFormat, TakesOnlyASingleASCIIByte) {
    const Settings& c = GetParam();
    const NumberFormat f = numberFormatFromSettings(c.decimal, c.thousand);
    EXPECT_EQ(f.decimalSeparator, c.expected.decimalSeparator);
    EXPECT_EQ(f.thousandSeparator, c.expected.thousandSeparator);
}

// The defaults are taken separately for each setting. "," with a two-byte no-break space keeps its
// decimal comma and gets the default comma for thousands, so both are ','. The last row shows that
// a single byte isn't enough if it is 0x80 or above.
INSTANTIATE_TEST_SUITE_P(
    , SettingsToFormat,
    ::testing::Values(Settings{"comma_and_utf8_no_break_space", ",", "\xC2\xA0", {',', ','}},
                      Settings{"point_and_comma", ".", ",", {'.', ','}},
                      Settings{"queries_failed", nullptr, nullptr, {'.', ','}},
                      Settings{"empty_thousands", ".", "", {'.', '\0'}},
                      Settings{"several_bytes", "abc", "xyz", {'.', ','}},
                      Settings{"four_bytes", "abcd", "wxyz", {'.', ','}},
                      Settings{"arabic_decimal_and_thousands", "\xD9\xAB", "\xD9\xAC", {'.', ','}},
                      Settings{"narrow_no_break_space", ",", "\xE2\x80\xAF", {',', ','}},
                      Settings{"right_single_quotation_mark", ".", "\xE2\x80\x99", {'.', ','}},
                      Settings{"a_single_byte_that_is_not_ascii", "\xAB", "\xA0", {'.', ','}}),
    rowName<Settings>);

// Starts each test with none of the three variables set and gives them back afterwards, so that
// the locale of the test run can't decide a result. TearDown also runs after a skip or a failed
// assertion.
class ReadNumberFormat : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, after which the pointer from getenv may no
            // longer be used. nullopt keeps a variable that wasn't set apart from one set to an
            // empty text.
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
        // The format is kept between calls, so it is read again from the restored variables;
        // otherwise the tests that follow would see this test's locale.
        readNumberFormat();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ReadNumberFormat, RussianLocaleGivesTheComma) {
    // The locale has to be installed, because a failed query would give the default point and not
    // the comma.
    COATWISE_SKIP_WITHOUT_LOCALE("ru_RU.UTF-8");
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    readNumberFormat();
    EXPECT_EQ(currentNumberFormat().decimalSeparator, ',');
    EXPECT_EQ(parseNumber("1,1", currentNumberFormat()), 1.1_ext);
}

struct LocaleRow {
    const char* name;  // for the test's name
    const char* locale;
    NumberFormat expected;
};
// The row's name in ctest's listing, in place of the bytes of its pointers,
// which would change from build to build.
void PrintTo(const LocaleRow& row, std::ostream* out) { *out << row.locale; }

class LocaleSeparators : public ReadNumberFormat, public ::testing::WithParamInterface<LocaleRow> {
protected:
    void SetUp() override {
        // Has to come first: it saves the variables before LC_ALL is changed below, and the
        // inherited TearDown can then undo the change.
        ReadNumberFormat::SetUp();
        COATWISE_SKIP_WITHOUT_LOCALE(GetParam().locale);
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
    // Covers the different shapes of text: a fraction with all 15 digits, a negative number, both
    // exponent forms, the largest value and negative zero. The rates of every metal's table
    // follow.
    std::vector<Extended> values = {Extended(1) / 75,
                                    -2.5_ext,
                                    exactDecimal("1.5e20"),
                                    0.000001_ext,
                                    Extended::fromBits(0x7FFE, ~std::uint64_t(0)),
                                    -Extended(0)};
    for (Metal metal : allMetals) {
        for (const RateEntry& entry : rateTable(metal).entries()) values.push_back(entry.rate);
    }
    for (Extended value : values) {
        const std::string text = formatNumber(value, currentNumberFormat());
        for (char c : text) {
            // Where plain char is signed, a byte such as 0xC2 is negative and would pass as less
            // than 0x80 without the cast.
            ASSERT_LT(static_cast<unsigned char>(c), 0x80) << text;
        }
    }
}

// Cadmium's first list pair finds its rate where the decimal separator is a
// comma, and is the usual conversion error where it is a point.
TEST_P(LocaleSeparators, ListTextWithCommaFollowsTheDecimalSeparator) {
    const NumberFormat& format = currentNumberFormat();
    // The same list text is tried under either separator. With a comma "0,5" and "75" lead to the
    // rate 9,1; with a point the text can't be read and lookupRate lets the conversion error
    // through.
    if (format.decimalSeparator == ',') {
        const auto rate = lookupRate(Metal::Cadmium, "0,5", "75", format);
        ASSERT_TRUE(rate);
        EXPECT_EQ(formatNumber(*rate, format), "9,1");
    } else {
        EXPECT_EQ(parseNumber("0.5", format), 0.5_ext);
        EXPECT_THROW(lookupRate(Metal::Cadmium, "0,5", "75", format), EConvertError);
    }
}

// The Pashto separators and the Swiss apostrophe take several bytes in UTF-8, so each falls back
// to its own default: '.' and ',' for Pashto, ',' for the Swiss thousands. Only the English row
// gets both separators from the locale itself.
INSTANTIATE_TEST_SUITE_P(, LocaleSeparators,
                         ::testing::Values(
                             // U+202F thousands: the comma default equals the decimal comma.
                             LocaleRow{"russian_comma_and_narrow_space", "ru_RU.UTF-8", {',', ','}},
                             LocaleRow{
                                 "pashto_arabic_separators_fall_back", "ps_AF.UTF-8", {'.', ','}},
                             LocaleRow{"french_comma_and_narrow_space", "fr_FR.UTF-8", {',', ','}},
                             LocaleRow{"swiss_point_and_apostrophe", "de_CH.UTF-8", {'.', ','}},
                             LocaleRow{"english_point_and_comma", "en_US.UTF-8", {'.', ','}}),
                         rowName<LocaleRow>);

// Variables are added one at a time and none is removed, and each step turns the separator over.
// The result can then only come from the variable just set: LC_NUMERIC wins over LANG, and LC_ALL
// over both.
TEST_F(ReadNumberFormat, VariablesAreTakenInOrder) {
    COATWISE_SKIP_WITHOUT_LOCALE("ru_RU.UTF-8");
    COATWISE_SKIP_WITHOUT_LOCALE("en_US.UTF-8");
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

// Both locales give a decimal point, so it is the thousand separator that tells them apart: the C
// locale answers with an empty text, which becomes '\0', while an unknown locale gives no answer
// and gets the default comma.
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
    COATWISE_SKIP_WITHOUT_LOCALE("ru_RU.UTF-8");
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    // Copied into a string, because a later setlocale call may overwrite the text behind the
    // returned pointer. With nullptr the call only asks for the current locale and changes
    // nothing.
    const std::string before = setlocale(LC_NUMERIC, nullptr);
    readNumberFormat();
    EXPECT_EQ(setlocale(LC_NUMERIC, nullptr), before);
}

}  // namespace
}  // namespace coatwise::test
