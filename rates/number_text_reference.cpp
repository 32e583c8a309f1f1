#include "rates/number_text_reference.h"

#include <bit>
#include <initializer_list>
#include <vector>

#include "rates/wide_integer.h"

#if COATWISE_EXTENDED_X87
#include <cfenv>
#endif

namespace coatwise::reference {
namespace {

// A trimmed text longer than 255 bytes is not a number: 255 is what a Pascal
// short string holds, the limit the program's Windows original has.
constexpr std::size_t maxNumberLength = 255;
// A power past 10^4930 is applied in two steps, 10^4930 first, as in the
// Windows original: two decades short of the type's largest power, 10^4932,
// so that the first step stays in range and quotients down to the smallest
// subnormal (about 1E-4951) are still reached.
constexpr std::uint32_t largestScalingStep = 4930;

[[noreturn]] void overflow() {
#if COATWISE_EXTENDED_X87
    // The conversion signals overflow by the error alone: the status flag the
    // FPU raised on the way must not linger for whoever looks next.
    std::feclearexcept(FE_OVERFLOW);
#endif
    throw EOverflow();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

const Extended& powerOfTen(std::uint32_t n) {
    static const std::vector<Extended> powers = [] {
        std::vector<Extended> all(maxPowerOfTen + 1);
        all[0] = 1;
        for (std::size_t i = 1; i < all.size(); ++i) all[i] = all[i - 1] * 10;
        return all;
    }();
    return powers[n];
}

Extended scaled(Extended value, bool up, std::uint32_t n) {
    if (n > maxPowerOfTen) overflow();
    const Extended result = up ? value * powerOfTen(n) : value / powerOfTen(n);
    if (result.isInfinite()) overflow();
    return result;
}

Extended parseNumber(std::string_view received, const NumberFormat& format) {
    const std::string_view text = received.substr(0, received.find('\0'));
    const char decimal = format.decimalSeparator;
    const char thousand = format.thousandSeparator;

    if (thousand != decimal && text.find(thousand) != std::string_view::npos) {
        throw EConvertError(text);
    }
    if (decimal != '.' && text.find('.') != std::string_view::npos) throw EConvertError(text);

    // The first decimal separator stands for the point; any later one is left
    // as it is and spoils the number.
    const std::size_t point = text.find(decimal);
    auto at = [&](std::size_t i) { return i == point ? '.' : text[i]; };

    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(at(begin))) ++begin;
    while (end > begin && isBlank(at(end - 1))) --end;
    if (end - begin > maxNumberLength) throw EConvertError(text);

    std::size_t i = begin;
    const bool negative = i < end && at(i) == '-';
    if (i < end && (at(i) == '+' || at(i) == '-')) ++i;

    Extended mantissa = 0;
    int digitCount = 0;
    std::uint32_t fractionDigits = 0;
    for (; i < end && isDigit(at(i)); ++i, ++digitCount) {
        mantissa = mantissa * 10 + Extended(at(i) - '0');
    }
    if (i < end && at(i) == '.') {
        for (++i; i < end && isDigit(at(i)); ++i, ++digitCount, ++fractionDigits) {
            mantissa = mantissa * 10 + Extended(at(i) - '0');
        }
    }
    if (digitCount == 0) throw EConvertError(text);

    // The exponent is a 32-bit integer that wraps on overflow rather than
    // stopping: unsigned arithmetic gives the wrap without undefined behaviour.
    std::uint32_t exponent = 0;
    if (i < end && (at(i) == 'E' || at(i) == 'e')) {
        ++i;
        const bool negativeExponent = i < end && at(i) == '-';
        if (i < end && (at(i) == '+' || at(i) == '-')) ++i;
        if (i == end || !isDigit(at(i))) throw EConvertError(text);
        for (; i < end && isDigit(at(i)); ++i) {
            exponent = exponent * 10u + static_cast<std::uint32_t>(at(i) - '0');
        }
        if (negativeExponent) exponent = 0u - exponent;
    }
    if (i != end) throw EConvertError(text);

    const auto shift = static_cast<std::int32_t>(exponent - fractionDigits);
    const bool up = shift > 0;
    std::uint32_t n =
        up ? static_cast<std::uint32_t>(shift) : 0u - static_cast<std::uint32_t>(shift);

    Extended value = negative ? -mantissa : mantissa;
    if (n > largestScalingStep) {
        value = scaled(value, up, largestScalingStep);
        n -= largestScalingStep;
    }
    return scaled(value, up, n);
}

namespace {

struct Decimal {
    std::uint64_t digits;  // 15 significant digits, 10^14 <= digits < 10^15 unless zero
    int exponent;          // value ≈ d1.d2…d15 × 10^exponent
};

constexpr std::uint64_t lowest15Digits = 100'000'000'000'000;
constexpr std::uint64_t past15Digits = 1'000'000'000'000'000;

// The whole part of a scaled magnitude, and whether the rest is half a unit
// or more.
struct Scaled {
    std::uint64_t whole;
    bool half;
};

// A positive number with a 128-bit significand and an exponent that cannot
// overflow: significand × 2^exponent, top bit set.
struct Wide {
    wide::UInt128 significand;
    std::int64_t exponent;
};

// a × b, rounded to nearest at 128 bits.
Wide product(const Wide& a, const Wide& b) {
    using wide::UInt128;
    const UInt128 hh = wide::multiply(a.significand.high, b.significand.high);
    const UInt128 hl = wide::multiply(a.significand.high, b.significand.low);
    const UInt128 lh = wide::multiply(a.significand.low, b.significand.high);
    const UInt128 ll = wide::multiply(a.significand.low, b.significand.low);
    // The 256-bit product's three upper words, lowest first; the lowest word
    // only ever decides a rounding beyond the 128 bits kept, and is left out.
    std::uint64_t carry = 0;
    auto sum = [&carry](std::initializer_list<std::uint64_t> terms) {
        std::uint64_t total = carry;
        carry = 0;
        for (std::uint64_t t : terms) {
            total += t;
            carry += total < t;
        }
        return total;
    };
    const std::uint64_t w1 = sum({ll.high, hl.low, lh.low});
    const std::uint64_t w2 = sum({hl.high, lh.high, hh.low});
    const std::uint64_t w3 = hh.high + carry;
    // Significands in [2^127, 2^128) make a product in [2^254, 2^256).
    std::int64_t exponent = a.exponent + b.exponent + 128;
    UInt128 high{w3, w2};
    std::uint64_t below = w1;
    if ((w3 >> 63) == 0) {
        high = wide::shiftLeft(high, 1);
        high.low |= w1 >> 63;
        below = w1 << 1;
        --exponent;
    }
    if ((below >> 63) != 0) {
        high = high + UInt128{0, 1};
        if (high.high == 0 && high.low == 0) {
            high = {std::uint64_t(1) << 63, 0};
            ++exponent;
        }
    }
    return {high, exponent};
}

// 10^(2^k) and 10^-(2^k), k = 0 … 12, each squared from the one before: at
// most a few units of the 128th bit off, far below what can move a 15th digit.
struct PowersOfTen {
    std::array<Wide, 13> up;
    std::array<Wide, 13> down;
};

const PowersOfTen& widePowersOfTen() {
    static const PowersOfTen powers = [] {
        PowersOfTen p{};
        p.up[0] = {{std::uint64_t(10) << 60, 0}, -124};  // 10 = 0xA × 2^0
        // 1/10 = (2^130 / 5) × 2^-131, the quotient taken to 128 bits and rounded.
        std::uint64_t rest = 0;
        const std::uint64_t high = wide::divide(4, 0, 5, rest);
        std::uint64_t low = wide::divide(rest, 0, 5, rest);
        if (2 * rest >= 5) ++low;
        p.down[0] = {{high, low}, -131};
        for (std::size_t k = 1; k < p.up.size(); ++k) {
            p.up[k] = product(p.up[k - 1], p.up[k - 1]);
            p.down[k] = product(p.down[k - 1], p.down[k - 1]);
        }
        return p;
    }();
    return powers;
}

// significand × 2^exponent × 10^shift for a shift far from 0, where a power
// of ten is no 80-bit number: 128 bits carry it, some fifty more than an
// 80-bit rounding would keep.
Scaled scaledWide(std::uint64_t significand, int exponent, int shift) {
    const PowersOfTen& powers = widePowersOfTen();
    Wide x{{significand, 0}, exponent - 64};
    const unsigned n = shift >= 0 ? static_cast<unsigned>(shift) : static_cast<unsigned>(-shift);
    for (std::size_t k = 0; k < powers.up.size(); ++k) {
        if ((n >> k) & 1u) x = product(x, shift >= 0 ? powers.up[k] : powers.down[k]);
    }
    // x lies between 10^13 and 10^16: some 50 whole bits, the rest fraction.
    const int fractionBits = static_cast<int>(-x.exponent);
    const wide::UInt128 whole = x.significand;
    const std::uint64_t wholePart =
        fractionBits >= 64 ? whole.high >> (fractionBits - 64)
                           : (whole.high << (64 - fractionBits)) | (whole.low >> fractionBits);
    const int halfBit = fractionBits - 1;
    const bool half = halfBit >= 64 ? ((whole.high >> (halfBit - 64)) & 1) != 0
                                    : ((whole.low >> halfBit) & 1) != 0;
    return {wholePart, half};
}

// |value| × 10^shift: near 1 as the FPU's one multiplication or division by
// an exact power rounds it, farther out in 128 bits.
Scaled scaledForDigits(Extended magnitude, std::uint64_t significand, int exponent, int shift) {
    if (shift < -exactPowers || shift > exactPowers) {
        return scaledWide(significand, exponent, shift);
    }
    const Extended x =
        shift >= 0 ? magnitude * exactPowersOfTen[shift] : magnitude / exactPowersOfTen[-shift];
    // x lies between 10^13 and 10^16: a whole part and at least ten bits of fraction.
    const int integerBits = x.biasedExponent() - 16383 + 1;
    return {x.significand() >> (64 - integerBits),
            ((x.significand() >> (63 - integerBits)) & 1) != 0};
}

Decimal roundTo15Digits(Extended magnitude) {
    if (magnitude.isZero()) return {0, 0};
    // magnitude = significand × 2^exponent, significand with its top bit set
    // (a subnormal or a pseudo-denormal read by its value).
    const int biased = magnitude.biasedExponent() == 0 ? 1 : magnitude.biasedExponent();
    const int normalizing = std::countl_zero(magnitude.significand());
    const std::uint64_t significand = magnitude.significand() << normalizing;
    const int binaryExponent = biased - 16383 - 63 - normalizing;
    // log10(2) × (e - 1), e the exponent of a fraction in [1/2, 1), lands on
    // the decimal exponent or one below it.
    const std::int64_t e = binaryExponent + 64;
    int exponent = static_cast<int>(((e - 1) * 1292913986) >> 32);
    Scaled x = scaledForDigits(magnitude, significand, binaryExponent, 14 - exponent);
    // One step up mends the estimate, one step down a scaling that rounded
    // onto 10^15; the bound keeps a scaling that went wrong from looping.
    for (int step = 0; step < 2 && x.whole >= past15Digits; ++step) {
        ++exponent;
        x = scaledForDigits(magnitude, significand, binaryExponent, 14 - exponent);
    }
    for (int step = 0; step < 2 && x.whole < lowest15Digits; ++step) {
        --exponent;
        x = scaledForDigits(magnitude, significand, binaryExponent, 14 - exponent);
    }
    std::uint64_t digits = x.whole;
    if (x.half) ++digits;  // half a unit rounds up
    if (digits == past15Digits) {
        digits = lowest15Digits;
        ++exponent;
    }
    return {digits, exponent};
}

}  // namespace

std::string formatNumber(Extended value, const NumberFormat& format) {
    // The x87 integer bit is explicit, so some bit patterns are none that
    // arithmetic makes. The FPU reads a pseudo-denormal (exponent 0, integer
    // bit set) by its value, as if its exponent were 1, and rejects the
    // others (integer bit clear under a non-zero exponent: unnormals,
    // pseudo-infinities, pseudo-NaNs) as invalid operands, giving a NaN.
    if (value.isNaN()) return "Nan";
    if (value.isInfinite()) return value.isNegative() ? "-Inf" : "+Inf";

    const Decimal decimal = roundTo15Digits(value.magnitude());
    char digits[15];
    std::uint64_t rest = decimal.digits;
    for (int i = 14; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    int significant = 15;
    while (significant > 1 && digits[significant - 1] == '0') --significant;

    std::string text;
    // Negative zero is not below zero, and prints as "0".
    if (value.isNegative() && !value.isZero()) text += '-';
    const int e = decimal.exponent;
    if (e >= 15 || e <= -6) {
        text += digits[0];
        if (significant > 1) {
            text += format.decimalSeparator;
            text.append(digits + 1, digits + significant);
        }
        text += 'E';
        if (e < 0) text += '-';
        text += std::to_string(e < 0 ? -e : e);
    } else if (e >= 0) {
        text.append(digits, digits + e + 1);
        if (significant > e + 1) {
            text += format.decimalSeparator;
            text.append(digits + e + 1, digits + significant);
        }
    } else {
        text += '0';
        text += format.decimalSeparator;
        text.append(static_cast<std::size_t>(-e - 1), '0');
        text.append(digits, digits + significant);
    }
    return text;
}

}  // namespace coatwise::reference
