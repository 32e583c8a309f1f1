// The fast conversions against the reference ones: for any text and any
// format the same number, bit for bit, or the same error with the same
// message; for any 80-bit pattern the same text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "rates/number_text.h"
#include "rates/number_text_reference.h"

using namespace coatwise;

namespace {

const NumberFormat formats[] = {{'.', ','}, {',', '\xA0'}, {',', ','}, {'.', '\0'},
                                {',', '.'}, {'.', ' '},    {'.', '5'}, {' ', '.'}};

struct Outcome {
    std::optional<Extended> value;
    std::string error;  // class and message
};

template <class Parse>
Outcome outcomeOf(Parse parse) {
    try {
        return {parse(), {}};
    } catch (const EConvertError& e) {
        return {std::nullopt, std::string("EConvertError ") + e.what()};
    } catch (const EOverflow& e) {
        return {std::nullopt, std::string("EOverflow ") + e.what()};
    }
}

bool sameBits(Extended a, Extended b) {
    return a.signAndExponent() == b.signAndExponent() && a.significand() == b.significand();
}

void checkParse(std::string_view text, const NumberFormat& format) {
    const Outcome fast = outcomeOf([&] { return parseNumber(text, format); });
    const Outcome slow = outcomeOf([&] { return reference::parseNumber(text, format); });
    if (fast.error != slow.error || fast.value.has_value() != slow.value.has_value()) std::abort();
    if (fast.value && !sameBits(*fast.value, *slow.value)) std::abort();
    if (fast.value) {
        for (const NumberFormat& f : formats) {
            if (formatNumber(*fast.value, f) != reference::formatNumber(*fast.value, f)) {
                std::abort();
            }
        }
    }
}

void checkFormat(Extended value, const NumberFormat& format) {
    if (formatNumber(value, format) != reference::formatNumber(value, format)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const NumberFormat& format = formats[data[1] % std::size(formats)];
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    switch (data[0] % 3) {
        case 0:  // a text
            checkParse(rest, format);
            break;
        case 1:  // any bit pattern: significand, then sign and exponent
        case 2:  // one near the magnitudes of the tables, where the fast path works
            if (rest.size() >= 10) {
                std::uint64_t significand;
                std::uint16_t signAndExponent;
                std::memcpy(&significand, rest.data(), 8);
                std::memcpy(&signAndExponent, rest.data() + 8, 2);
                if (data[0] % 3 == 2) {
                    const int offset = static_cast<std::int8_t>(signAndExponent & 0xFF) % 100;
                    signAndExponent =
                        static_cast<std::uint16_t>((signAndExponent & 0x8000) | (16383 + offset));
                    significand |= std::uint64_t(1) << 63;
                }
                checkFormat(Extended::fromBits(signAndExponent, significand), format);
            }
            break;
    }
    return 0;
}
