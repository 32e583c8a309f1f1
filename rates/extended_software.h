#pragma once
// The 80-bit arithmetic in integers, as the x87 does it with every exception
// masked: round to nearest (ties to even) at 64 bits, gradual underflow to
// subnormals, overflow to infinity, the x87's rules for NaNs, and its reading
// of the non-canonical patterns. Included by rates/extended.h only.

#include "rates/wide_integer.h"

namespace coatwise::software {
namespace detail {

constexpr std::uint64_t integerBit = std::uint64_t(1) << 63;
constexpr std::uint64_t quietBit = std::uint64_t(1) << 62;

// The x87's answer to an invalid operation: the negative quiet NaN it calls
// indefinite.
constexpr Extended indefinite() { return Extended::fromBits(0xFFFF, integerBit | quietBit); }
constexpr Extended infinity(bool negative) {
    return Extended::fromBits(negative ? 0xFFFF : 0x7FFF, integerBit);
}
constexpr Extended zero(bool negative) { return Extended::fromBits(negative ? 0x8000 : 0, 0); }

// Patterns the x87 refuses as operands (an invalid operation): an integer bit
// clear under a non-zero exponent.
constexpr bool unsupported(Extended x) {
    return x.biasedExponent() != 0 && (x.significand() & integerBit) == 0;
}
constexpr bool isRealNaN(Extended x) {
    return x.biasedExponent() == 0x7FFF && (x.significand() & integerBit) != 0 &&
           (x.significand() & ~integerBit) != 0;
}
constexpr Extended quieted(Extended nan) {
    return Extended::fromBits(nan.signAndExponent(), nan.significand() | quietBit);
}

// Which NaN the x87 passes on when an operand is one.
constexpr Extended propagated(Extended a, Extended b) {
    const bool nanA = isRealNaN(a), nanB = isRealNaN(b);
    if (nanA && nanB) {
        const bool quietA = (a.significand() & quietBit) != 0;
        const bool quietB = (b.significand() & quietBit) != 0;
        if (quietA != quietB) return quietA ? a : b;
        const std::uint64_t sa = a.significand() & ~quietBit, sb = b.significand() & ~quietBit;
        if (sa != sb) return quieted(sa > sb ? a : b);
        return quieted(a.isNegative() ? b : a);
    }
    return quieted(nanA ? a : b);
}

// A finite non-zero value as significand × 2^exponent, significand with its
// top bit set. Subnormals and pseudo-denormals count with exponent 1.
struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

constexpr Unpacked unpack(Extended x) {
    const int biased = x.biasedExponent() == 0 ? 1 : x.biasedExponent();
    const int shift = std::countl_zero(x.significand());
    return {x.isNegative(), biased - 16383 - 63 - shift, x.significand() << shift};
}

// (n.high:n.low) × 2^exponent, n.high with its top bit set and every lost bit
// folded into n.low's lowest, rounded once to the 80-bit type.
constexpr Extended rounded(bool negative, wide::UInt128 n, int exponent) {
    const auto sign = static_cast<std::uint16_t>(negative ? 0x8000 : 0);
    int biased = exponent + 64 + 16383 + 63;
    if (biased >= 0x7FFF) return infinity(negative);
    if (biased < 1) {
        // Below the normal range the significand keeps its place and loses
        // bits at the bottom instead.
        n = wide::shiftRightSticky(n, 1 - biased);
        biased = 0;
    }
    std::uint64_t significand = n.high;
    const bool half = (n.low & integerBit) != 0;
    const bool beyondHalf = (n.low & ~integerBit) != 0;
    if (half && (beyondHalf || (significand & 1) != 0)) {
        if (++significand == 0) {
            significand = integerBit;
            ++biased;
            if (biased >= 0x7FFF) return infinity(negative);
        }
    }
    // A subnormal that rounded up into the normal range.
    if (biased == 0 && (significand & integerBit) != 0) biased = 1;
    return Extended::fromBits(static_cast<std::uint16_t>(sign | biased), significand);
}

}  // namespace detail

constexpr Extended multiply(Extended a, Extended b) {
    using namespace detail;
    if (unsupported(a) || unsupported(b)) return indefinite();
    if (isRealNaN(a) || isRealNaN(b)) return propagated(a, b);
    const bool negative = a.isNegative() != b.isNegative();
    if (a.isInfinite() || b.isInfinite()) {
        return a.isZero() || b.isZero() ? indefinite() : infinity(negative);
    }
    if (a.isZero() || b.isZero()) return zero(negative);
    const Unpacked x = unpack(a), y = unpack(b);
    wide::UInt128 product = wide::multiply(x.significand, y.significand);
    int exponent = x.exponent + y.exponent;
    if ((product.high & integerBit) == 0) {
        product = wide::shiftLeft(product, 1);
        --exponent;
    }
    return rounded(negative, product, exponent);
}

constexpr Extended divide(Extended a, Extended b) {
    using namespace detail;
    if (unsupported(a) || unsupported(b)) return indefinite();
    if (isRealNaN(a) || isRealNaN(b)) return propagated(a, b);
    const bool negative = a.isNegative() != b.isNegative();
    if (a.isInfinite()) return b.isInfinite() ? indefinite() : infinity(negative);
    if (b.isInfinite()) return zero(negative);
    if (b.isZero()) return a.isZero() ? indefinite() : infinity(negative);
    if (a.isZero()) return zero(negative);
    const Unpacked x = unpack(a), y = unpack(b);
    // 129 quotient bits and a remainder: more than the rounding needs.
    const bool top = x.significand >= y.significand;
    const std::uint64_t rest = top ? x.significand - y.significand : x.significand;
    std::uint64_t remainder = 0;
    const std::uint64_t middle = wide::divide(rest, 0, y.significand, remainder);
    const std::uint64_t low = wide::divide(remainder, 0, y.significand, remainder);
    const int exponent = x.exponent - y.exponent - 128;
    if (top) {
        const wide::UInt128 quotient{integerBit | (middle >> 1),
                                     (middle << 63) | (low >> 1) | (low & 1) | (remainder != 0)};
        return rounded(negative, quotient, exponent + 1);
    }
    return rounded(negative, {middle, low | (remainder != 0)}, exponent);
}

constexpr Extended add(Extended a, Extended b) {
    using namespace detail;
    if (unsupported(a) || unsupported(b)) return indefinite();
    if (isRealNaN(a) || isRealNaN(b)) return propagated(a, b);
    if (a.isInfinite() || b.isInfinite()) {
        if (a.isInfinite() && b.isInfinite() && a.isNegative() != b.isNegative()) {
            return indefinite();
        }
        return a.isInfinite() ? a : b;
    }
    if (a.isZero() && b.isZero()) return zero(a.isNegative() && b.isNegative());
    if (a.isZero())
        return rounded(b.isNegative(), {unpack(b).significand, 0}, unpack(b).exponent - 64);
    if (b.isZero())
        return rounded(a.isNegative(), {unpack(a).significand, 0}, unpack(a).exponent - 64);

    Unpacked x = unpack(a), y = unpack(b);
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
        const Unpacked larger = y;
        y = x;
        x = larger;
    }
    // Both as 128-bit numbers on the larger one's scale: 64 guard bits keep
    // every bit a rounding can need, and the rest is folded into the lowest.
    const wide::UInt128 big{x.significand, 0};
    const wide::UInt128 small = wide::shiftRightSticky({y.significand, 0}, x.exponent - y.exponent);
    const int exponent = x.exponent - 64;
    if (x.negative == y.negative) {
        wide::UInt128 sum = big + small;
        if (sum < big) {  // carried out of the top
            sum = wide::shiftRightSticky(sum, 1);
            sum.high |= integerBit;
            return rounded(x.negative, sum, exponent + 1);
        }
        return rounded(x.negative, sum, exponent);
    }
    const wide::UInt128 difference = big - small;
    if (difference.high == 0 && difference.low == 0) return zero(false);
    const int shift = 128 - wide::bitLength(difference);
    return rounded(x.negative, wide::shiftLeft(difference, shift), exponent - shift);
}

constexpr std::partial_ordering compare(Extended a, Extended b) {
    using namespace detail;
    if (a.isNaN() || b.isNaN()) return std::partial_ordering::unordered;
    if (a.isZero() && b.isZero()) return std::partial_ordering::equivalent;
    // Infinities sort beyond every finite exponent.
    auto key = [](Extended x) {
        if (x.isZero()) return Unpacked{x.isNegative(), -100000, 0};
        if (x.isInfinite()) return Unpacked{x.isNegative(), 100000, integerBit};
        return unpack(x);
    };
    const Unpacked x = key(a), y = key(b);
    if (x.negative != y.negative) {
        return x.negative ? std::partial_ordering::less : std::partial_ordering::greater;
    }
    std::partial_ordering magnitude = std::partial_ordering::equivalent;
    if (x.exponent != y.exponent) {
        magnitude =
            x.exponent < y.exponent ? std::partial_ordering::less : std::partial_ordering::greater;
    } else if (x.significand != y.significand) {
        magnitude = x.significand < y.significand ? std::partial_ordering::less
                                                  : std::partial_ordering::greater;
    }
    if (!x.negative) return magnitude;
    return magnitude == std::partial_ordering::less      ? std::partial_ordering::greater
           : magnitude == std::partial_ordering::greater ? std::partial_ordering::less
                                                         : magnitude;
}

}  // namespace coatwise::software
