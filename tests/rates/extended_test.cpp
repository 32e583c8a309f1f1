// The software 80-bit arithmetic against the x87, bit for bit: on every value
// of the tables, the conversions' powers of ten, the patterns at the edges of
// the type and random operands; then the conversions and the lookup of both
// builds of rates/ on the same texts and numbers. Needs an x86 to compare
// with; elsewhere only the checks of the software arithmetic on its own run.
#include "rates/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rates/number_text.h"
#include "rates/number_text_reference.h"
#include "rates/rate_lookup.h"
#include "trade_tables.h"

#if COATWISE_EXTENDED_X87
#include "software_path.h"
#endif

namespace coatwise::test {
namespace {

constexpr std::uint64_t top = std::uint64_t(1) << 63;

// Worked out by the compiler, so with the software arithmetic on every platform.
constexpr Extended oneDotOne = 1.1_ext;
constexpr Extended twelveDotNine = 12.9_ext;
static_assert(oneDotOne.signAndExponent() == 16383 &&
              oneDotOne.significand() == 0x8CCCCCCCCCCCCCCD);
static_assert(twelveDotNine.signAndExponent() == 16386 &&
              twelveDotNine.significand() == 0xCE66666666666666);

bool sameBits(Extended a, Extended b) {
    return a.signAndExponent() == b.signAndExponent() && a.significand() == b.significand();
}

#if COATWISE_X87_AVAILABLE  // the comparisons with the FPU, and their operands

// Patterns at the edges: zeros, subnormals, the ends of the normal range,
// infinities, NaNs of both kinds, and the non-canonical patterns.
std::vector<Extended> edgeValues() {
    std::vector<Extended> values;
    for (int sign : {0, 0x8000}) {
        auto add = [&](int exponent, std::uint64_t significand) {
            values.push_back(
                Extended::fromBits(static_cast<std::uint16_t>(sign | exponent), significand));
        };
        add(0, 0);                  // zero
        add(0, 1);                  // smallest subnormal
        add(0, top - 1);            // largest subnormal
        add(0, 0x123456789ABCDEF);  // a subnormal
        add(0, top);                // pseudo-denormal
        add(0, ~std::uint64_t(0));  // pseudo-denormal
        add(1, top);                // smallest normal
        add(1, top | 1);
        add(2, top);
        add(0x7FFE, ~std::uint64_t(0));  // largest
        add(0x7FFE, top);
        add(0x7FFD, ~std::uint64_t(0));
        add(16383, top);                // 1
        add(16383, top | 1);            // 1 + ulp
        add(16383, ~std::uint64_t(0));  // 2 - ulp
        add(16383, top | top >> 1);     // 1.5
        add(16382, top);                // 1/2
        add(16383 - 64, top);           // half an ulp of 1
        add(16383 - 64, top | 1);
        add(16383 + 8191, top);           // squares overflow
        add(16383 - 8191, top);           // squares underflow
        add(0x7FFF, top);                 // infinity
        add(0x7FFF, top | top >> 1);      // indefinite / quiet NaN
        add(0x7FFF, top | 1);             // signalling NaN
        add(0x7FFF, top | top >> 1 | 5);  // quiet NaN with a payload
        add(0x7FFF, top | 5);             // signalling NaN with a payload
        add(0x7FFF, 0);                   // pseudo-infinity
        add(0x7FFF, 1);                   // pseudo-NaN
        add(16383, top >> 1);             // unnormal
        add(16383, 0);                    // unnormal zero
    }
    return values;
}

std::vector<Extended> tableValues() {
    std::vector<Extended> values;
    for (Metal metal : allMetals) {
        const RateTable& table = rateTable(metal);
        for (int p = 1; p <= table.valueCount(); ++p) values.push_back(table.value(p));
    }
    return values;
}

// Operands of every kind, with exponents that make sums, products and
// quotients cancel, underflow into subnormals and overflow.
Extended randomOperand(std::mt19937_64& random) {
    std::uint64_t significand = random();
    int exponent = 0;
    switch (random() % 9) {
        case 0:
            exponent = static_cast<int>(random() % 3);
            break;  // subnormal or pseudo-denormal
        case 1:
            exponent = 0x7FFE - static_cast<int>(random() % 3);
            significand |= top;
            break;
        case 2:
            exponent = 16383 + static_cast<int>(random() % 130) - 65;
            significand |= top;
            break;
        case 3:
            exponent = static_cast<int>(random() & 0x7FFF);
            break;  // any pattern
        case 4:
            exponent = 0x7FFF;
            break;
        case 5:  // few significant bits: exact results and ties
            exponent = 16383 + static_cast<int>(random() % 20);
            significand = (significand | top) & ~((std::uint64_t(1) << (random() % 64)) - 1);
            break;
        case 6:
            exponent = 8191 + static_cast<int>(random() % 80) - 40;
            significand |= top;
            break;
        case 7:
            exponent = 16383 + 8191 + static_cast<int>(random() % 80) - 40;
            significand |= top;
            break;
        default:
            exponent = static_cast<int>(random() % 0x7FFF);
            significand |= top;
    }
    if (random() % 2) exponent |= 0x8000;
    return Extended::fromBits(static_cast<std::uint16_t>(exponent), significand);
}

// Every operation of both, on one pair; the first difference is reported.
::testing::AssertionResult agree(Extended a, Extended b) {
    struct Operation {
        const char* name;
        Extended (*software)(Extended, Extended);
        Extended (*hardware)(Extended, Extended);
    };
    static const Operation operations[] = {
        {"+", software::add, x87::add},
        {"*", software::multiply, x87::multiply},
        {"/", software::divide, x87::divide},
    };
    for (const Operation& op : operations) {
        for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
            const Extended s = op.software(x, y);
            const Extended h = op.hardware(x, y);
            if (!sameBits(s, h)) {
                std::ostringstream out;
                PrintTo(x, &out);
                out << ' ' << op.name << ' ';
                PrintTo(y, &out);
                out << ": software ";
                PrintTo(s, &out);
                out << ", x87 ";
                PrintTo(h, &out);
                return ::testing::AssertionFailure() << out.str();
            }
        }
    }
    if (software::compare(a, b) != x87::compare(a, b)) {
        return ::testing::AssertionFailure() << "comparison differs";
    }
    return ::testing::AssertionSuccess();
}

TEST(SoftwareArithmetic, AgreesWithTheX87OnEveryPairOfTableValues) {
    const std::vector<Extended> all = tableValues();
    const std::set<std::pair<std::uint16_t, std::uint64_t>> distinct = [&] {
        std::set<std::pair<std::uint16_t, std::uint64_t>> bits;
        for (Extended x : all) bits.insert({x.signAndExponent(), x.significand()});
        return bits;
    }();
    for (const auto& [ea, sa] : distinct) {
        for (const auto& [eb, sb] : distinct) {
            ASSERT_TRUE(agree(Extended::fromBits(ea, sa), Extended::fromBits(eb, sb)));
        }
    }
}

// 10^0 … 10^4932 by successive products, their reciprocals, and every table
// value scaled by them both ways.
TEST(SoftwareArithmetic, AgreesWithTheX87OnThePowersOfTen) {
    Extended soft = 1;
    Extended hard = 1;
    const std::vector<Extended> values = tableValues();
    for (int n = 0; n <= reference::maxPowerOfTen; ++n) {
        ASSERT_TRUE(sameBits(soft, hard)) << "10^" << n;
        ASSERT_TRUE(sameBits(soft, reference::powerOfTen(static_cast<std::uint32_t>(n))));
        ASSERT_TRUE(agree(Extended(1), soft)) << "10^" << n;
        ASSERT_TRUE(agree(values[static_cast<std::size_t>(n) % values.size()], soft)) << "10^" << n;
        if (n <= 30) {
            for (Extended value : values) ASSERT_TRUE(agree(value, soft)) << "10^" << n;
        }
        soft = software::multiply(soft, 10);
        hard = x87::multiply(hard, 10);
    }
    EXPECT_TRUE(soft.isInfinite()) << "10^4933 is past the range";
    EXPECT_TRUE(hard.isInfinite());
}

TEST(SoftwareArithmetic, AgreesWithTheX87AtTheEdges) {
    const std::vector<Extended> edges = edgeValues();
    for (Extended a : edges) {
        for (Extended b : edges) ASSERT_TRUE(agree(a, b));
    }
}

// 1.5 times an odd significand needs 65 bits: always a tie.
TEST(SoftwareArithmetic, AgreesWithTheX87OnHalfwayCases) {
    std::mt19937_64 random(65);
    const Extended oneAndAHalf = Extended::fromBits(16383, top | top >> 1);
    for (int run = 0; run < 100000; ++run) {
        const auto exponent = static_cast<std::uint16_t>(1 + random() % 0x7FFD);
        const Extended odd = Extended::fromBits(exponent, random() | top | 1);
        ASSERT_TRUE(agree(oneAndAHalf, odd));
        // A sum whose lost bits are exactly half an ulp.
        const Extended half = Extended::fromBits(
            static_cast<std::uint16_t>(exponent > 64 ? exponent - 64 : 0), exponent > 64 ? top : 0);
        ASSERT_TRUE(agree(odd, half));
    }
}

TEST(SoftwareArithmetic, AgreesWithTheX87OnRandomOperands) {
    std::mt19937_64 random(80);
    for (int run = 0; run < 500'000; ++run) {
        ASSERT_TRUE(agree(randomOperand(random), randomOperand(random)));
    }
}

#endif  // COATWISE_X87_AVAILABLE

// On its own, wherever it runs: the rules the x87 follows.
TEST(SoftwareArithmetic, RoundsToNearestEvenAndOverflowsToInfinity) {
    const Extended one = 1;
    const Extended halfUlp = Extended::fromBits(16383 - 64, top);
    const Extended onePlusUlp = Extended::fromBits(16383, top | 1);
    EXPECT_TRUE(sameBits(software::add(one, halfUlp), one)) << "a tie goes to the even neighbour";
    EXPECT_TRUE(sameBits(software::add(onePlusUlp, halfUlp), Extended::fromBits(16383, top | 2)));
    const Extended largest = Extended::fromBits(0x7FFE, ~std::uint64_t(0));
    EXPECT_TRUE(software::multiply(largest, 2).isInfinite());
    EXPECT_TRUE(
        sameBits(software::divide(Extended::fromBits(1, top), 2), Extended::fromBits(0, top >> 1)))
        << "gradual underflow";
    EXPECT_TRUE(sameBits(software::divide(Extended::fromBits(0, 1), 2), Extended(0)))
        << "half the smallest subnormal is a tie with zero";
    EXPECT_TRUE(software::divide(0, 0).isNaN());
    EXPECT_TRUE(sameBits(software::divide(-1, 0), Extended::fromBits(0xFFFF, top)));
    EXPECT_TRUE(software::add(Extended::fromBits(16383, 0), 1).isNaN()) << "an unnormal is invalid";
    EXPECT_EQ(Extended::fromBits(0, top), Extended::fromBits(1, top))
        << "a pseudo-denormal by its value";
    EXPECT_EQ(Extended(0), -Extended(0));
}

TEST(SoftwareArithmetic, GivesTheConversionsTheirNumbers) {
    EXPECT_EQ(software::divide(129, 10), 12.9_ext);
    EXPECT_EQ(software::divide(11, 10), exactDecimal("1.1"));
    EXPECT_EQ(software::divide(2, 3), exactDecimal("0.66666666666666666666666666666667"));
    std::mt19937_64 random(7);
    for (int run = 0; run < 20000; ++run) {
        const std::uint64_t digits = random() % 10'000'000'000'000'000'000u;
        const int fraction = static_cast<int>(random() % 28);
        const std::string text = std::to_string(digits) + "e-" + std::to_string(fraction);
        ASSERT_TRUE(sameBits(
            software::divide(Extended::fromUnsigned(digits), reference::exactPowersOfTen[fraction]),
            exactDecimal(text)))
            << text;
    }
}

#if COATWISE_EXTENDED_X87

software_path::Bits bitsOf(Extended x) { return {x.signAndExponent(), x.significand()}; }

// The conversions of both builds of rates/ on the texts that matter: every
// list text, every table value written out, the powers of ten, and random
// decimals of every length and magnitude.
TEST(SoftwarePath, ParsesEveryTextAsTheX87Build) {
    std::vector<std::string> texts = {"",        "-0",           "1E4932",      "2E4932",
                                      "1E-5000", "1E-9999",      "0E9999",      "1,2,3",
                                      "  7 ",    "1E2147483647", "1E4294967296"};
    for (const TradeTable& table : tradeTables()) {
        texts.insert(texts.end(), table.densityItems.begin(), table.densityItems.end());
        texts.insert(texts.end(), table.efficiencyItems.begin(), table.efficiencyItems.end());
    }
    for (Extended value : tableValues()) texts.push_back(formatNumber(value, {',', '.'}));
    for (int n = 0; n <= 4960; n += 1) {
        texts.push_back("1E" + std::to_string(n));
        texts.push_back("7,5E-" + std::to_string(n));
    }
    std::mt19937_64 random(1993);
    for (int run = 0; run < 20000; ++run) {
        std::string text = random() % 2 ? "-" : "";
        const int digitCount = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < digitCount; ++i) text += static_cast<char>('0' + random() % 10);
        if (random() % 2)
            text.insert(text.size() - random() % static_cast<unsigned>(digitCount), ",");
        text += "E" + std::to_string(static_cast<int>(random() % 9900) - 4950);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const software_path::Parsed soft = software_path::parseNumber(text, ',', '.');
        try {
            const Extended x = parseNumber(text, {',', '.'});
            ASSERT_TRUE(soft.value) << text << ": " << soft.error;
            ASSERT_EQ(*soft.value, bitsOf(x)) << text;
        } catch (const EConvertError& e) {
            ASSERT_EQ(soft.error, std::string("EConvertError ") + e.what());
        } catch (const EOverflow& e) {
            ASSERT_EQ(soft.error, std::string("EOverflow ") + e.what());
        }
    }
}

TEST(SoftwarePath, FormatsEveryNumberAsTheX87Build) {
    std::vector<Extended> values = tableValues();
    const std::vector<Extended> edges = edgeValues();
    values.insert(values.end(), edges.begin(), edges.end());
    std::mt19937_64 random(15);
    for (int run = 0; run < 50000; ++run) values.push_back(randomOperand(random));
    for (Extended x : values) {
        ASSERT_EQ(software_path::formatNumber(bitsOf(x), ','), formatNumber(x, {',', '.'}))
            << x.signAndExponent() << ":" << x.significand();
    }
}

TEST(SoftwarePath, LooksUpEveryListPairAsTheX87Build) {
    for (const TradeTable& table : tradeTables()) {
        for (const std::string& density : table.densityItems) {
            for (const std::string& efficiency : table.efficiencyItems) {
                const auto hard = lookupRate(table.metal, density, efficiency, {',', '.'});
                const auto soft = software_path::lookupRate(static_cast<int>(table.metal), density,
                                                            efficiency, ',', '.');
                ASSERT_EQ(hard.has_value(), soft.has_value()) << density << " " << efficiency;
                if (hard) {
                    ASSERT_EQ(bitsOf(*hard), *soft);
                }
            }
        }
    }
}

#endif  // COATWISE_EXTENDED_X87

}  // namespace
}  // namespace coatwise::test
