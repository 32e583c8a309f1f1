/*
 * Exposes number parsing, formatting and rate lookup over the software build of Extended, using
 * plain types at the boundary. Values cross as raw sign, exponent and significand bits, so no
 * rounding happens on the way.
 */
#include "software_path.h"

#include "rates/number_text.h"
#include "rates/rate_lookup.h"

#if COATWISE_EXTENDED_X87
#error "the software copy of rates/ must be built with COATWISE_SOFTWARE_EXTENDED=1"
#endif

namespace software_path {

using coatwise::Extended;
using coatwise::NumberFormat;

// Turns both conversion exceptions into text that starts with the exception's name, so a caller
// can compare failures as well as values.
Parsed parseNumber(std::string_view text, char decimalSeparator, char thousandSeparator) {
    try {
        const Extended x = coatwise::parseNumber(text, {decimalSeparator, thousandSeparator});
        return {Bits{x.signAndExponent(), x.significand()}, {}};
    } catch (const coatwise::EConvertError& e) {
        return {std::nullopt, std::string("EConvertError ") + e.what()};
    } catch (const coatwise::EOverflow& e) {
        return {std::nullopt, std::string("EOverflow ") + e.what()};
    }
}

// The thousand separator is fixed to a comma here.
std::string formatNumber(Bits value, char decimalSeparator) {
    return coatwise::formatNumber(Extended::fromBits(value.signAndExponent, value.significand),
                                  {decimalSeparator, ','});
}

// Unlike parseNumber, this lets conversion exceptions through; an empty result means only that no
// entry matched.
std::optional<Bits> lookupRate(int metal, std::string_view density, std::string_view efficiency,
                               char decimalSeparator, char thousandSeparator) {
    const std::optional<Extended> rate =
        coatwise::lookupRate(static_cast<coatwise::Metal>(metal), density, efficiency,
                             {decimalSeparator, thousandSeparator});
    if (!rate) return std::nullopt;
    return Bits{rate->signAndExponent(), rate->significand()};
}

}  // namespace software_path
