#pragma once
// The program's one number type: an x87 80-bit extended value (sign, 15-bit
// exponent biased by 16383, 64-bit significand with its explicit integer bit),
// with the arithmetic the conversions use, rounded to nearest (ties to even)
// at 64 bits, exactly as the x87 rounds it.
//
// Where the compiler's long double is the x87 type (GCC and Clang on x86 and
// x86-64, MinGW-w64) the FPU does the arithmetic; everywhere else, and where
// COATWISE_SOFTWARE_EXTENDED is defined to 1, integer code does it
// (rates/extended_software.h). The two give the same bits for every operand.

#include <bit>
#include <compare>
#include <cstdint>
#include <string_view>
#include <type_traits>

// Whether this compiler offers the x87 as long double.
#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__) && __LDBL_MANT_DIG__ == 64 && \
    __LDBL_MAX_EXP__ == 16384
#define COATWISE_X87_AVAILABLE 1
#else
#define COATWISE_X87_AVAILABLE 0
#endif

// Whether the program's numbers use it.
#if COATWISE_X87_AVAILABLE && !(defined(COATWISE_SOFTWARE_EXTENDED) && COATWISE_SOFTWARE_EXTENDED)
#define COATWISE_EXTENDED_X87 1
#else
#define COATWISE_EXTENDED_X87 0
#endif

namespace coatwise {

class Extended {
public:
    constexpr Extended() = default;  // +0
    constexpr Extended(int value);   // exact
    // Exact: every 64-bit integer has an 80-bit form.
    static constexpr Extended fromUnsigned(std::uint64_t value);

    // Any bit pattern, canonical or not, named independently of byte order.
    static constexpr Extended fromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
        Extended x;
        x.signAndExponent_ = signAndExponent;
        x.significand_ = significand;
        return x;
    }
    constexpr std::uint16_t signAndExponent() const { return signAndExponent_; }
    constexpr std::uint64_t significand() const { return significand_; }

    constexpr bool isNegative() const { return (signAndExponent_ & 0x8000u) != 0; }
    constexpr int biasedExponent() const { return signAndExponent_ & 0x7FFF; }
    constexpr bool isZero() const { return biasedExponent() == 0 && significand_ == 0; }
    constexpr bool isInfinite() const {
        return biasedExponent() == 0x7FFF && significand_ == std::uint64_t(1) << 63;
    }
    // A NaN, or a pattern the x87 rejects as an operand and reads as one
    // (an unnormal, a pseudo-infinity or a pseudo-NaN: integer bit clear
    // under a non-zero exponent).
    constexpr bool isNaN() const {
        return (biasedExponent() != 0 && (significand_ >> 63) == 0) ||
               (biasedExponent() == 0x7FFF && !isInfinite());
    }
    constexpr bool isFinite() const { return biasedExponent() != 0x7FFF && !isNaN(); }
    // A normal number in its one canonical form: the integer bit set under an
    // exponent that is neither all zeros nor all ones.
    constexpr bool isNormal() const {
        return biasedExponent() != 0 && biasedExponent() != 0x7FFF && (significand_ >> 63) != 0;
    }

    constexpr Extended operator-() const {
        return fromBits(static_cast<std::uint16_t>(signAndExponent_ ^ 0x8000u), significand_);
    }
    constexpr Extended magnitude() const {
        return fromBits(static_cast<std::uint16_t>(signAndExponent_ & 0x7FFFu), significand_);
    }

    friend constexpr Extended operator+(Extended a, Extended b);
    friend constexpr Extended operator-(Extended a, Extended b);
    friend constexpr Extended operator*(Extended a, Extended b);
    friend constexpr Extended operator/(Extended a, Extended b);
    // By value: +0 equals -0, a NaN equals nothing, a pseudo-denormal equals
    // the normal number it stands for.
    friend constexpr bool operator==(Extended a, Extended b);
    friend constexpr std::partial_ordering operator<=>(Extended a, Extended b);

private:
    std::uint64_t significand_ = 0;
    std::uint16_t signAndExponent_ = 0;
};

// "x87" or "software": which arithmetic this build's numbers use.
inline constexpr std::string_view extendedArithmetic = COATWISE_EXTENDED_X87 ? "x87" : "software";

// The software arithmetic, on every platform.
namespace software {
constexpr Extended add(Extended a, Extended b);
constexpr Extended multiply(Extended a, Extended b);
constexpr Extended divide(Extended a, Extended b);
constexpr std::partial_ordering compare(Extended a, Extended b);
}  // namespace software

#if COATWISE_X87_AVAILABLE
// The FPU's, where there is one.
namespace x87 {
inline Extended add(Extended a, Extended b);
inline Extended multiply(Extended a, Extended b);
inline Extended divide(Extended a, Extended b);
inline std::partial_ordering compare(Extended a, Extended b);
}  // namespace x87
#endif

// The nearest 80-bit value to a decimal literal of the source, worked out by
// the compiler: 12.9_ext. At most 19 significant digits.
consteval Extended operator""_ext(const char* literal);

}  // namespace coatwise

#include "rates/extended_software.h"

namespace coatwise {

#if COATWISE_X87_AVAILABLE
namespace x87 {
// The x87 keeps the same ten bytes in memory, significand first.
inline long double load(Extended x) {
    long double value = 0;
    const std::uint64_t significand = x.significand();
    const std::uint16_t signAndExponent = x.signAndExponent();
    __builtin_memcpy(&value, &significand, 8);
    __builtin_memcpy(reinterpret_cast<char*>(&value) + 8, &signAndExponent, 2);
    return value;
}
inline Extended store(long double value) {
    // Stored into ten bytes of their own and read back as the eight and two
    // that were stored. From a long double's padded slot the compiler reads
    // the sign and exponent together with padding the FPU never wrote, a load
    // the processor cannot serve from the pending store: it waits for the
    // store to reach the cache, on every result.
    unsigned char bytes[10];
    asm("fstpt %0" : "=m"(bytes) : "t"(value) : "st");
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    __builtin_memcpy(&significand, bytes, 8);
    __builtin_memcpy(&signAndExponent, bytes + 8, 2);
    return Extended::fromBits(signAndExponent, significand);
}
inline Extended add(Extended a, Extended b) { return store(load(a) + load(b)); }
inline Extended multiply(Extended a, Extended b) { return store(load(a) * load(b)); }
inline Extended divide(Extended a, Extended b) { return store(load(a) / load(b)); }
inline std::partial_ordering compare(Extended a, Extended b) { return load(a) <=> load(b); }
}  // namespace x87
#endif

#if COATWISE_EXTENDED_X87
namespace chosen = x87;
#else
namespace chosen = software;
#endif

// The compiler evaluates constants with the software arithmetic; the two agree.
constexpr Extended operator+(Extended a, Extended b) {
    if (std::is_constant_evaluated()) return software::add(a, b);
    return chosen::add(a, b);
}
constexpr Extended operator-(Extended a, Extended b) { return a + -b; }
constexpr Extended operator*(Extended a, Extended b) {
    if (std::is_constant_evaluated()) return software::multiply(a, b);
    return chosen::multiply(a, b);
}
constexpr Extended operator/(Extended a, Extended b) {
    if (std::is_constant_evaluated()) return software::divide(a, b);
    return chosen::divide(a, b);
}
constexpr std::partial_ordering operator<=>(Extended a, Extended b) {
    if (std::is_constant_evaluated()) return software::compare(a, b);
    return chosen::compare(a, b);
}
constexpr bool operator==(Extended a, Extended b) {
    // Two normal numbers are equal exactly when their bits are, answered
    // without the FPU. Zeros, subnormals, pseudo-denormals, infinities and
    // NaNs take the full comparison.
    if (a.isNormal() && b.isNormal()) {
        return a.signAndExponent_ == b.signAndExponent_ && a.significand_ == b.significand_;
    }
    return (a <=> b) == 0;
}

constexpr Extended::Extended(int value) {
    *this = fromUnsigned(value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                   : static_cast<std::uint64_t>(value));
    if (value < 0) *this = -*this;
}

constexpr Extended Extended::fromUnsigned(std::uint64_t value) {
    if (value == 0) return {};
    const int shift = std::countl_zero(value);
    return fromBits(static_cast<std::uint16_t>(16383 + 63 - shift), value << shift);
}

consteval Extended operator""_ext(const char* literal) {
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = 0;
    bool point = false;
    for (const char* p = literal; *p != '\0'; ++p) {
        if (*p == '.') {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            fraction += point;
            if ((count += digits != 0) > 19) throw "more digits than 64 bits hold";
        } else {
            throw "only plain decimals: digits and one point";
        }
    }
    Extended power = 1;
    for (int i = 0; i < fraction; ++i) power = power * 10;  // exact up to 10^27
    return Extended::fromUnsigned(digits) / power;
}

}  // namespace coatwise
