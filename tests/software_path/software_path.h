#pragma once
// The conversions and the lookup of the software arithmetic, in the same
// program as those of the build's own (the x87's on x86). Plain types only:
// the software copy's Extended is another class.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace software_path {

struct Bits {
    std::uint16_t signAndExponent;
    std::uint64_t significand;
    friend bool operator==(const Bits&, const Bits&) = default;
};

// A number, or the error's class and message ("EConvertError …", "EOverflow …").
struct Parsed {
    std::optional<Bits> value;
    std::string error;
};

Parsed parseNumber(std::string_view text, char decimalSeparator, char thousandSeparator);
std::string formatNumber(Bits value, char decimalSeparator);
// Metal by its place in the window's order; the rate, or none.
std::optional<Bits> lookupRate(int metal, std::string_view density, std::string_view efficiency,
                               char decimalSeparator, char thousandSeparator);

}  // namespace software_path
