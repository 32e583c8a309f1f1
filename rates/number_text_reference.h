#pragma once
// The two conversions exactly as their rules are written, step by step: slow
// and plainly right. parseNumber and formatNumber answer the common texts and
// numbers by faster ways and hand everything else to these; the fuzzer holds
// the two to the same result, bit for bit. For rates/ and its tests only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rates/number_text.h"

namespace coatwise::reference {

// 10^0 … 10^4932, each built from 1 by successive multiplications by ten in
// 80-bit arithmetic, as the conversion's rounding is defined; 10^4933 is past
// the type's range. Up to 10^27 every power is exact.
inline constexpr int maxPowerOfTen = 4932;
inline constexpr auto powersOfTen = [] {
    std::array<long double, maxPowerOfTen + 1> powers{};
    powers[0] = 1;
    for (std::size_t n = 1; n < powers.size(); ++n) powers[n] = powers[n - 1] * 10;
    return powers;
}();

// value × 10^n where up, value / 10^n otherwise; EOverflow past the range.
long double scaled(long double value, bool up, std::uint32_t n);

long double parseNumber(std::string_view text, const NumberFormat& format);
std::string formatNumber(long double value, const NumberFormat& format);

}  // namespace coatwise::reference
