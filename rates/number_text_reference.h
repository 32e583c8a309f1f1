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

#include "rates/extended.h"
#include "rates/number_text.h"

namespace coatwise::reference {

// 10^0 … 10^27: exact, so the same whichever way they are built.
inline constexpr int exactPowers = 27;
inline constexpr auto exactPowersOfTen = [] {
    std::array<Extended, exactPowers + 1> powers{};
    powers[0] = 1;
    for (std::size_t n = 1; n < powers.size(); ++n) powers[n] = powers[n - 1] * 10;
    return powers;
}();

// 10^n for n = 0 … 4932, built from 1 by successive multiplications by ten in
// 80-bit arithmetic, as the conversion's rounding is defined; 10^4933 is past
// the type's range.
inline constexpr int maxPowerOfTen = 4932;
const Extended& powerOfTen(std::uint32_t n);

// value × 10^n where up, value / 10^n otherwise; EOverflow past the range.
Extended scaled(Extended value, bool up, std::uint32_t n);

Extended parseNumber(std::string_view text, const NumberFormat& format);
std::string formatNumber(Extended value, const NumberFormat& format);

}  // namespace coatwise::reference
