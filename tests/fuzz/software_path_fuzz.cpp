// The program's conversions on the x87 against the same conversions on the
// software arithmetic, for any text and any 80-bit pattern: the same number,
// bit for bit, or the same error with the same message; the same text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "rates/number_text.h"
#include "software_path.h"

#if !COATWISE_EXTENDED_X87
#error "compares the x87 build of rates/ with the software one: x86 and the x87 path only"
#endif

using namespace coatwise;

namespace {

const NumberFormat formats[] = {{'.', ','}, {',', '\xA0'}, {',', ','}, {'.', '\0'},
                                {',', '.'}, {'.', ' '},    {'.', '5'}, {' ', '.'}};

void checkFormat(Extended value) {
    for (char separator : {',', '.'}) {
        const software_path::Bits bits{value.signAndExponent(), value.significand()};
        if (software_path::formatNumber(bits, separator) != formatNumber(value, {separator, ','})) {
            std::abort();
        }
    }
}

void checkParse(std::string_view text, const NumberFormat& format) {
    const software_path::Parsed soft =
        software_path::parseNumber(text, format.decimalSeparator, format.thousandSeparator);
    try {
        const Extended value = parseNumber(text, format);
        if (!soft.value || soft.value->signAndExponent != value.signAndExponent() ||
            soft.value->significand != value.significand()) {
            std::abort();
        }
        checkFormat(value);
    } catch (const EConvertError& e) {
        if (soft.error != std::string("EConvertError ") + e.what()) std::abort();
    } catch (const EOverflow& e) {
        if (soft.error != std::string("EOverflow ") + e.what()) std::abort();
    }
}

}  // namespace

// A mode byte (0 a text, 1 a bit pattern), a format byte, then the text or
// the pattern's ten bytes (significand, then sign and exponent).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    if (data[0] % 2 == 0) {
        checkParse(rest, formats[data[1] % std::size(formats)]);
    } else if (rest.size() >= 10) {
        std::uint64_t significand;
        std::uint16_t signAndExponent;
        std::memcpy(&significand, rest.data(), 8);
        std::memcpy(&signAndExponent, rest.data() + 8, 2);
        checkFormat(Extended::fromBits(signAndExponent, significand));
    }
    return 0;
}
