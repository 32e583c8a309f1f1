#include "rates/number_text_reference.h"

#include <bit>
#include <vector>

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

// A natural number in 32-bit limbs, lowest first: just what the exact
// scaling below needs.
class Natural {
public:
    explicit Natural(std::uint64_t n) : limbs_{static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n >> 32)} {
        trim();
    }
    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            carry += std::uint64_t(limb) * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    void multiplyByPowerOfFive(int n) {
        for (; n >= 13; n -= 13) multiply(1'220'703'125);  // 5^13
        std::uint32_t rest = 1;
        for (; n > 0; --n) rest *= 5;
        multiply(rest);
    }
    void shiftLeft(int bits) {
        if (bits <= 0) return;
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0);
        const int within = bits % 32;
        if (within == 0) return;
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint32_t next = limb >> (32 - within);
            limb = (limb << within) | carry;
            carry = next;
        }
        if (carry != 0) limbs_.push_back(carry);
    }
    void shiftRightOne() {
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const std::uint32_t next = i + 1 < limbs_.size() ? limbs_[i + 1] : 0;
            limbs_[i] = (limbs_[i] >> 1) | (next << 31);
        }
        trim();
    }
    void subtract(const Natural& smaller) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t d = std::int64_t(limbs_[i]) - borrow -
                             (i < smaller.limbs_.size() ? std::int64_t(smaller.limbs_[i]) : 0);
            borrow = d < 0;
            limbs_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
        }
        trim();
    }
    friend bool operator<(const Natural& a, const Natural& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size();
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i];
        }
        return false;
    }

private:
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

// significand × 2^exponent × 10^shift, exactly: far from 1 a power of ten is
// no 80-bit number, and every rounding on the way could move a 15th digit.
// The quotient is known to lie below 2^60.
Scaled scaledExactly(std::uint64_t significand, int exponent, int shift) {
    Natural numerator(significand);
    Natural denominator(1);
    if (shift >= 0) {
        numerator.multiplyByPowerOfFive(shift);
    } else {
        denominator.multiplyByPowerOfFive(-shift);
    }
    const int twos = exponent + shift;
    if (twos >= 0) {
        numerator.shiftLeft(twos);
    } else {
        denominator.shiftLeft(-twos);
    }
    std::uint64_t whole = 0;
    constexpr int quotientBits = 60;
    denominator.shiftLeft(quotientBits - 1);
    for (int bit = quotientBits - 1; bit >= 0; --bit) {
        if (!(numerator < denominator)) {
            numerator.subtract(denominator);
            whole |= std::uint64_t(1) << bit;
        }
        if (bit > 0) denominator.shiftRightOne();
    }
    numerator.shiftLeft(1);  // twice the rest, against the divisor
    return {whole, !(numerator < denominator)};
}

// |value| × 10^shift: near 1 as the FPU's one multiplication or division by
// an exact power rounds it, farther out exactly.
Scaled scaledForDigits(Extended magnitude, std::uint64_t significand, int exponent, int shift) {
    if (shift < -exactPowers || shift > exactPowers) {
        return scaledExactly(significand, exponent, shift);
    }
    const Extended x = shift >= 0 ? magnitude * exactPowersOfTen[shift]
                                  : magnitude / exactPowersOfTen[-shift];
    // x lies between 10^13 and 10^16: a whole part and at least ten bits of fraction.
    const int integerBits = x.biasedExponent() - 16383 + 1;
    return {x.significand() >> (64 - integerBits), ((x.significand() >> (63 - integerBits)) & 1) != 0};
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
