// Any bytes: parseNumber gives a finite number or one of its two errors, and
// where the text is a short decimal the number is the correctly rounded one.
#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rates/number_text.h"

using namespace coatwise;

namespace {

const NumberFormat formats[] = {{'.', ','}, {',', '\xA0'}, {',', '\xE2'}, {'.', ' '},
                                {',', ','}, {'.', '\0'},   {' ', '.'}};

// The C library in the "C" locale as the oracle, for texts in the plain
// point form with at most 19 digits and a net power of ten up to 27.
void checkCorrectRounding(const std::string& text, Extended value) {
    std::size_t begin = text.find_first_not_of(std::string(" \t\r\n\v\f", 6));
    std::size_t end = text.find_last_not_of(std::string(" \t\r\n\v\f", 6));
    if (begin == std::string::npos) return;
    const std::string number = text.substr(begin, end - begin + 1);
    if (number.find_first_not_of("0123456789.eE+-") != std::string::npos) return;
    int digits = 0, fraction = 0;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        if (number[i] == '.') afterPoint = true;
        if (number[i] >= '0' && number[i] <= '9') {
            ++digits;
            if (afterPoint) ++fraction;
        }
    }
    long long exponent = 0;
    if (i < number.size()) {
        const std::string e = number.substr(i + 1);
        if (e.size() > 6) return;
        exponent = std::atoll(e.c_str());
    }
    if (digits > 19 || std::llabs(exponent - fraction) > 27) return;
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    const long double expected = strtold_l(number.c_str(), nullptr, c);
#if COATWISE_X87_AVAILABLE
    if (x87::load(value) != expected) std::abort();
#else
    (void)expected;  // the oracle is the x87's own reading
    (void)value;
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const NumberFormat& format = formats[data[0] % std::size(formats)];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const Extended value = parseNumber(text, format);
        if (!value.isFinite()) std::abort();
        (void)formatNumber(value, format);
        if (format.decimalSeparator == '.')
            checkCorrectRounding(text.substr(0, text.find('\0')), value);
    } catch (const EConvertError& error) {
        if (std::string(error.what()).find("is an invalid float") == std::string::npos)
            std::abort();
    } catch (const EOverflow&) {
    }
    return 0;
}
