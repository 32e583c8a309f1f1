#pragma once
// 128-bit unsigned arithmetic from 64-bit halves, for the software 80-bit
// arithmetic and the conversions' exact paths. Not every compiler has a
// 128-bit integer type, so none is used.

#include <bit>
#include <cstdint>

namespace coatwise::wide {

struct UInt128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

constexpr UInt128 multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

// (high:low) / divisor where high < divisor, so that the quotient fits 64
// bits; the long division of two 32-bit digits at a time.
constexpr std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                               std::uint64_t& remainder) {
    constexpr std::uint64_t base = std::uint64_t(1) << 32;
    const int shift = std::countl_zero(divisor);
    divisor <<= shift;
    const std::uint64_t d1 = divisor >> 32, d0 = divisor & 0xFFFFFFFFu;
    const std::uint64_t n32 = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    const std::uint64_t n10 = low << shift;
    const std::uint64_t n1 = n10 >> 32, n0 = n10 & 0xFFFFFFFFu;

    std::uint64_t q1 = n32 / d1;
    std::uint64_t rest = n32 - q1 * d1;
    while (q1 >= base || q1 * d0 > base * rest + n1) {
        --q1;
        rest += d1;
        if (rest >= base) break;
    }
    const std::uint64_t n21 = n32 * base + n1 - q1 * divisor;
    std::uint64_t q0 = n21 / d1;
    rest = n21 - q0 * d1;
    while (q0 >= base || q0 * d0 > base * rest + n0) {
        --q0;
        rest += d1;
        if (rest >= base) break;
    }
    remainder = (n21 * base + n0 - q0 * divisor) >> shift;
    return q1 * base + q0;
}

// Shifted right by `count` bits; whatever falls off sets the lowest bit, so
// that a later rounding still sees that the value lay above.
constexpr UInt128 shiftRightSticky(UInt128 n, int count) {
    if (count <= 0) return n;
    if (count < 64) {
        const bool lost = (n.low << (64 - count)) != 0;
        return {n.high >> count, (n.high << (64 - count)) | (n.low >> count) | lost};
    }
    if (count == 64) return {0, n.high | (n.low != 0)};
    if (count < 128) {
        const bool lost = ((n.high << (128 - count)) | n.low) != 0;
        return {0, (n.high >> (count - 64)) | lost};
    }
    return {0, (n.high | n.low) != 0};
}

constexpr UInt128 shiftLeft(UInt128 n, int count) {
    if (count <= 0) return n;
    if (count >= 128) return {};
    if (count >= 64) return {n.low << (count - 64), 0};
    return {(n.high << count) | (n.low >> (64 - count)), n.low << count};
}

constexpr int bitLength(UInt128 n) {
    return n.high != 0 ? 128 - std::countl_zero(n.high) : 64 - std::countl_zero(n.low);
}

constexpr bool operator<(UInt128 a, UInt128 b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

constexpr UInt128 operator+(UInt128 a, UInt128 b) {
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low), low};
}

constexpr UInt128 operator-(UInt128 a, UInt128 b) {
    return {a.high - b.high - (a.low < b.low), a.low - b.low};
}

}  // namespace coatwise::wide
