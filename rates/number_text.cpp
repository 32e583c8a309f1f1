#include "rates/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

#include "rates/number_text_reference.h"
#include "rates/wide_integer.h"

namespace coatwise {
namespace {

NumberFormat current{'.', ','};

}  // namespace

const NumberFormat& currentNumberFormat() { return current; }

NumberFormat numberFormatFromSettings(const char* decimalSetting, const char* thousandSetting) {
    // The window's texts are UTF-8, and a separator is matched and written as
    // one byte: of a multi-byte character (U+066B, U+202F, U+2019) that byte
    // would be a fragment, found inside other characters and written as a
    // lone byte that spoils the text. Such a setting counts as a failed
    // query. A single ASCII byte always fits the platform's 4-byte buffer.
    auto firstByte = [](const char* setting, char fallback) {
        if (setting == nullptr) return fallback;
        const std::string_view text(setting);
        if (text.empty()) return '\0';
        if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) return text[0];
        return fallback;
    };
    return {firstByte(decimalSetting, '.'), firstByte(thousandSetting, ',')};
}

void readNumberFormat() {
#ifdef _WIN32
    static bool threadLocaleSet = false;
    if (!threadLocaleSet) {
        SetThreadLocale(GetUserDefaultLCID());
        threadLocaleSet = true;
    }
    char decimal[4];
    char thousand[4];
    const LCID locale = GetThreadLocale();
    const bool haveDecimal = GetLocaleInfoA(locale, LOCALE_SDECIMAL, decimal, 4) > 0;
    const bool haveThousand = GetLocaleInfoA(locale, LOCALE_STHOUSAND, thousand, 4) > 0;
    current = numberFormatFromSettings(haveDecimal ? decimal : nullptr,
                                       haveThousand ? thousand : nullptr);
#else
    // A locale object of its own: the process locale stays what the toolkit made it.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", locale_t{});
    if (locale == locale_t{}) {
        current = numberFormatFromSettings(nullptr, nullptr);
        return;
    }
    current =
        numberFormatFromSettings(nl_langinfo_l(RADIXCHAR, locale), nl_langinfo_l(THOUSEP, locale));
    freelocale(locale);
#endif
}

EConvertError::EConvertError(std::string_view text)
    : message_("\"" + std::string(text) + "\" is an invalid float") {}

namespace {

// The common cases, answered without the reference's loops: each result must
// be the reference's, bit for bit, so wherever a fast path cannot be sure of
// that it hands over.

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A text of the common form, taken apart: ±mantissa × 10^shift.
struct CommonText {
    std::uint64_t mantissa;
    int shift;
    bool negative;
};

// The texts people type and the lists hold: blanks, a sign, at most 19
// digits with one decimal separator, a short exponent. Their
// digits make an exact 64-bit integer, as the reference's long-double digit
// loop does. False for anything else, valid or not.
bool scanCommon(std::string_view text, const NumberFormat& format, CommonText& common) {
    const char decimal = format.decimalSeparator;
    const char thousand = format.thousandSeparator;
    if (decimal != '.' && decimal != ',') return false;
    // A thousand separator that a number could hold needs the rule's first
    // step; any other one is a byte this scan rejects anyway.
    if (thousand != decimal && thousand != '\0' &&
        (static_cast<unsigned char>(thousand) <= 32 || isDigit(thousand) || thousand == '+' ||
         thousand == '-' || thousand == 'e' || thousand == 'E')) {
        return false;
    }
    if (text.size() > 64) return false;

    // Digits and at most one separator, nothing else: most texts, taken in
    // one loop.
    if (text.size() <= 20) {
        std::uint64_t mantissa = 0;
        const char* point = nullptr;
        bool plain = true;
        for (const char& c : text) {
            const auto digit = static_cast<unsigned char>(c - '0');
            if (digit < 10) {
                mantissa = mantissa * 10 + digit;
            } else if (c == decimal && point == nullptr) {
                point = &c;
            } else {
                plain = false;
                break;
            }
        }
        const auto digits = static_cast<int>(text.size()) - (point != nullptr);
        if (plain && digits > 0 && digits <= 19) {
            const auto fraction =
                point != nullptr ? static_cast<int>(text.data() + text.size() - point - 1) : 0;
            common = {mantissa, -fraction, false};
            return true;
        }
    }

    auto isBlank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; };
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && isBlank(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    auto take = [&](char c) {
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        ++digits;
    };
    for (; p != end && isDigit(*p); ++p) take(*p);
    if (p != end && *p == decimal) {
        for (++p; p != end && isDigit(*p); ++p, ++fraction) take(*p);
    }
    if (digits == 0 || digits > 19) return false;

    int exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        int exponentDigits = 0;
        for (; p != end && isDigit(*p) && exponentDigits < 6; ++p, ++exponentDigits) {
            exponent = exponent * 10 + (*p - '0');
        }
        if (exponentDigits == 0) return false;
        if (negativeExponent) exponent = -exponent;
    }
    while (p != end && isBlank(*p)) ++p;
    if (p != end) return false;
    common = {mantissa, exponent - fraction, negative};
    return true;
}

constexpr std::uint64_t lowest15Digits = 100'000'000'000'000;
constexpr std::uint64_t past15Digits = 1'000'000'000'000'000;

struct Decimal {
    std::uint64_t digits;  // 15 significant digits, 10^14 <= digits < 10^15
    int exponent;          // value ≈ d1.d2…d15 × 10^exponent
};

// 5^0 … 5^27: with 2^n they make the exact powers of ten by which the
// reference scales in one rounding.
constexpr int exactPowers = reference::exactPowers;
constexpr auto powersOfFive = [] {
    std::array<std::uint64_t, exactPowers + 1> powers{};
    powers[0] = 1;
    for (std::size_t n = 1; n < powers.size(); ++n) powers[n] = powers[n - 1] * 5;
    return powers;
}();

// significand × 2^exponent
struct Binary {
    std::uint64_t significand;
    int exponent;
};

// n × 2^exponent, a little more where `above`, rounded to 64 significant bits
// to nearest with ties to even: the FPU's one rounding.
inline Binary roundedTo64Bits(wide::UInt128 n, int exponent, bool above) {
    const int drop = wide::bitLength(n) - 64;
    if (drop <= 0) return {n.low, exponent};
    auto kept = drop == 64 ? n.high : (n.high << (64 - drop)) | (n.low >> drop);
    const std::uint64_t rest = drop == 64 ? n.low : n.low & ((std::uint64_t(1) << drop) - 1);
    const std::uint64_t half = std::uint64_t(1) << (drop - 1);
    if (rest > half || (rest == half && (above || (kept & 1) != 0))) {
        if (++kept == 0) return {std::uint64_t(1) << 63, exponent + drop + 1};
    }
    return {kept, exponent + drop};
}

// significand × 2^exponent × 10^shift, |shift| <= 27, as the FPU's multiply
// or divide by the exact power rounds it: the exact product or quotient in
// integers, rounded once.
Binary scaledExactly(std::uint64_t significand, int exponent, int shift) {
    if (shift >= 0) {
        return roundedTo64Bits(
            wide::multiply(significand, powersOfFive[static_cast<std::size_t>(shift)]),
            exponent + shift, false);
    }
    // (significand × 2^64) / 5^-shift, a quotient of up to 128 bits.
    const std::uint64_t divisor = powersOfFive[static_cast<std::size_t>(-shift)];
    std::uint64_t remainder = 0;
    const std::uint64_t high = significand / divisor;
    const std::uint64_t low = wide::divide(significand % divisor, 0, divisor, remainder);
    return roundedTo64Bits({high, low}, exponent - 64 + shift, remainder != 0);
}

// The reference's one scaling of the text's exact mantissa by an exact power
// of ten, n <= 27: the usual text's whole conversion.
Extended scaledOnce(const CommonText& common, int n) {
#if COATWISE_EXTENDED_X87
    // Straight into the FPU: the mantissa by an integer load, the power from
    // a table in the FPU's own format. Built in general registers, as Extended
    // values are, each operand would reach the FPU by a ten-byte load of two
    // smaller stores just made, which the processor cannot serve until both
    // reach the cache.
    static constexpr auto powers = [] {
        std::array<long double, exactPowers + 1> all{};
        all[0] = 1;
        for (std::size_t i = 1; i < all.size(); ++i) all[i] = all[i - 1] * 10;  // exact
        return all;
    }();
    const auto m = static_cast<long double>(common.mantissa);  // exact
    const long double value = common.negative ? -m : m;
    const long double power = powers[static_cast<std::size_t>(n)];
    return x87::store(common.shift >= 0 ? value * power : value / power);
#else
    const Extended m = Extended::fromUnsigned(common.mantissa);
    const Extended value = common.negative ? -m : m;
    if (n == 0) return value;  // × 10^0 changes no bit
    const Extended power = reference::exactPowersOfTen[static_cast<std::size_t>(n)];
    return common.shift > 0 ? value * power : value / power;
#endif
}

// The reference's search for the 15 digits, step for step, on exact
// integers; false where the scaling would leave the exact powers.
bool roundTo15Digits(std::uint64_t significand, int binaryExponent, Decimal& decimal) {
    // frexp's exponent: significand × 2^(binaryExponent - 64). The integer
    // form of floor((e - 1) × log10 2) equals the reference's long-double one
    // over the whole range of the type.
    int exponent =
        static_cast<int>((static_cast<std::int64_t>(binaryExponent - 1) * 1292913986) >> 32);
    Binary x{};
    std::uint64_t whole = 0;
    auto scaleTo = [&](int e) {
        const int shift = 14 - e;
        if (shift < -exactPowers || shift > exactPowers) return false;
        x = scaledExactly(significand, binaryExponent - 64, shift);
        if (x.exponent >= 0 || x.exponent <= -64) return false;
        whole = x.significand >> -x.exponent;
        return true;
    };
    if (!scaleTo(exponent)) return false;
    for (int step = 0; step < 2 && whole >= past15Digits; ++step) {
        if (!scaleTo(++exponent)) return false;
    }
    for (int step = 0; step < 2 && whole < lowest15Digits; ++step) {
        if (!scaleTo(--exponent)) return false;
    }
    if (whole < lowest15Digits || whole >= past15Digits) return false;
    if ((x.significand >> (-x.exponent - 1)) & 1) ++whole;  // half a unit rounds up
    if (whole == past15Digits) {
        whole = lowest15Digits;
        ++exponent;
    }
    decimal = {whole, exponent};
    return true;
}

// Writes 0 <= n < 10^count as `count` digits, two at a time.
void writeDigits(std::uint32_t n, int count, char* out) {
    for (int i = count - 1; i > 0; i -= 2) {
        const std::uint32_t pair = n % 100;
        n /= 100;
        out[i] = static_cast<char>('0' + pair % 10);
        out[i - 1] = static_cast<char>('0' + pair / 10);
    }
    if (count % 2 != 0) out[0] = static_cast<char>('0' + n);
}

// The reference's layout of the digits, written into one buffer.
std::string textOf(bool negative, Decimal decimal, char separator) {
    // Two halves of 7 and 8 digits: a rate's lower half is mostly all zeros.
    char digits[15];
    const auto upper = static_cast<std::uint32_t>(decimal.digits / 100'000'000);
    const auto lower = static_cast<std::uint32_t>(decimal.digits % 100'000'000);
    writeDigits(upper, 7, digits);
    int significant = 15;
    if (lower == 0) {
        significant = 7;
    } else {
        writeDigits(lower, 8, digits + 7);
    }
    while (significant > 1 && digits[significant - 1] == '0') --significant;

    char text[32];
    char* out = text;
    if (negative) *out++ = '-';
    const int e = decimal.exponent;
    if (e >= 15 || e <= -6) {
        *out++ = digits[0];
        if (significant > 1) {
            *out++ = separator;
            out = std::copy(digits + 1, digits + significant, out);
        }
        *out++ = 'E';
        if (e < 0) *out++ = '-';
        char reversed[8];
        int count = 0;
        for (unsigned magnitude = static_cast<unsigned>(e < 0 ? -e : e); magnitude != 0;
             magnitude /= 10) {
            reversed[count++] = static_cast<char>('0' + magnitude % 10);
        }
        while (count > 0) *out++ = reversed[--count];
    } else if (e >= 0) {
        const int integerDigits = e + 1;
        if (significant < integerDigits)
            std::fill(digits + significant, digits + integerDigits, '0');
        out = std::copy(digits, digits + integerDigits, out);
        if (significant > integerDigits) {
            *out++ = separator;
            out = std::copy(digits + integerDigits, digits + significant, out);
        }
    } else {
        *out++ = '0';
        *out++ = separator;
        out = std::fill_n(out, -e - 1, '0');
        out = std::copy(digits, digits + significant, out);
    }
    return std::string(text, out);
}

}  // namespace

Extended parseNumber(std::string_view text, const NumberFormat& format) {
    CommonText common{};
    if (scanCommon(text, format, common)) {
        const int n = common.shift < 0 ? -common.shift : common.shift;
        if (n <= exactPowers) return scaledOnce(common, n);
        if (n <= 4930) {
            const Extended m = Extended::fromUnsigned(common.mantissa);
            return reference::scaled(common.negative ? -m : m, common.shift > 0,
                                     static_cast<std::uint32_t>(n));
        }
    }
    return reference::parseNumber(text, format);
}

std::string formatNumber(Extended value, const NumberFormat& format) {
    const std::uint64_t significand = value.significand();
    const std::uint16_t signAndExponent = value.signAndExponent();
    const int biasedExponent = signAndExponent & 0x7FFF;
    if (biasedExponent == 0 && significand == 0) return "0";  // negative zero too
    // Normal numbers only: subnormals, infinities, NaNs and the non-canonical
    // patterns are the reference's.
    if (biasedExponent != 0 && biasedExponent != 0x7FFF && (significand >> 63) != 0) {
        Decimal decimal{};
        if (roundTo15Digits(significand, biasedExponent - 16382, decimal)) {
            return textOf((signAndExponent >> 15) != 0, decimal, format.decimalSeparator);
        }
    }
    return reference::formatNumber(value, format);
}

}  // namespace coatwise
