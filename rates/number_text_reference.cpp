#include "rates/number_text_reference.h"

#include <cfenv>
#include <cmath>
#include <cstring>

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
    // The conversion signals overflow by the error alone: the status flag the
    // FPU raised on the way must not linger for whoever looks next.
    std::feclearexcept(FE_OVERFLOW);
    throw EOverflow();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

long double scaled(long double value, bool up, std::uint32_t n) {
    if (n > maxPowerOfTen) overflow();
    const long double result = up ? value * powersOfTen[n] : value / powersOfTen[n];
    if (std::isinf(result)) overflow();
    return result;
}

long double parseNumber(std::string_view received, const NumberFormat& format) {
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

    long double mantissa = 0;
    int digitCount = 0;
    std::uint32_t fractionDigits = 0;
    for (; i < end && isDigit(at(i)); ++i, ++digitCount) mantissa = mantissa * 10 + (at(i) - '0');
    if (i < end && at(i) == '.') {
        for (++i; i < end && isDigit(at(i)); ++i, ++digitCount, ++fractionDigits) {
            mantissa = mantissa * 10 + (at(i) - '0');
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

    long double value = negative ? -mantissa : mantissa;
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
constexpr int exactPowers = 27;

// |value| × 10^shift, rounded once: exact powers keep the error within half a
// unit of the 64-bit significand. Outside that range the scaling runs in
// binary128, whose 113-bit significand keeps the many roundings of a huge
// power far below what can move a 15th digit.
long double scaledForDigits(long double value, int shift) {
    if (shift >= -exactPowers && shift <= exactPowers) {
        return shift >= 0 ? value * powersOfTen[shift] : value / powersOfTen[-shift];
    }
    static const auto binaryPowers = [] {
        std::array<__float128, 13> powers{};  // 10^1, 10^2, 10^4, … 10^4096
        __float128 p = 10;
        for (auto& power : powers) {
            power = p;
            p *= p;
        }
        return powers;
    }();
    __float128 x = value;
    const bool up = shift > 0;
    const unsigned n = up ? static_cast<unsigned>(shift) : static_cast<unsigned>(-shift);
    // Largest factors first, so that a subnormal value climbs into range before
    // anything could overflow.
    for (int bit = static_cast<int>(binaryPowers.size()) - 1; bit >= 0; --bit) {
        if (n & (1u << bit)) x = up ? x * binaryPowers[bit] : x / binaryPowers[bit];
    }
    return static_cast<long double>(x);
}

Decimal roundTo15Digits(long double magnitude) {
    if (magnitude == 0) return {0, 0};
    int binaryExponent = 0;
    std::frexp(magnitude, &binaryExponent);
    // log10(2) × (e - 1) lands on the decimal exponent or one below it.
    int exponent = static_cast<int>(std::floor((binaryExponent - 1) * 0.30102999566398120L));
    long double x = scaledForDigits(magnitude, 14 - exponent);
    // One step up mends the estimate, one step down a scaling that rounded
    // onto 10^15; the bound keeps a scaling that went wrong from looping.
    for (int step = 0; step < 2 && x >= static_cast<long double>(past15Digits); ++step) {
        ++exponent;
        x = scaledForDigits(magnitude, 14 - exponent);
    }
    for (int step = 0; step < 2 && x < static_cast<long double>(lowest15Digits); ++step) {
        --exponent;
        x = scaledForDigits(magnitude, 14 - exponent);
    }
    std::uint64_t digits = static_cast<std::uint64_t>(x);
    if (x - static_cast<long double>(digits) >= 0.5L) ++digits;  // half a unit rounds up
    if (digits == past15Digits) {
        digits = lowest15Digits;
        ++exponent;
    }
    return {digits, exponent};
}

}  // namespace

std::string formatNumber(long double value, const NumberFormat& format) {
    // The x87 integer bit is explicit, so some bit patterns are none that
    // arithmetic makes. The FPU reads a pseudo-denormal (exponent 0, integer
    // bit set) by its value, as if its exponent were 1, and rejects the
    // others (integer bit clear under a non-zero exponent: unnormals,
    // pseudo-infinities, pseudo-NaNs) as invalid operands, giving a NaN.
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&value) + 8,
                sizeof signAndExponent);
    const unsigned biasedExponent = signAndExponent & 0x7FFFu;
    const bool integerBit = (significand >> 63) != 0;
    if (biasedExponent != 0 && !integerBit) return "Nan";
    if (biasedExponent == 0 && integerBit) {
        signAndExponent = static_cast<std::uint16_t>(signAndExponent | 1u);
        std::memcpy(reinterpret_cast<char*>(&value) + 8, &signAndExponent, sizeof signAndExponent);
    }
    if (std::isnan(value)) return "Nan";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";

    const Decimal decimal = roundTo15Digits(std::fabs(value));
    char digits[15];
    std::uint64_t rest = decimal.digits;
    for (int i = 14; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    int significant = 15;
    while (significant > 1 && digits[significant - 1] == '0') --significant;

    std::string text;
    if (value < 0) text += '-';  // negative zero is not below zero, and prints as "0"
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
