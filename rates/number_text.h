#pragma once
// Numbers <-> texts under the user's decimal and thousand separators. Both
// directions are ours, byte by byte: the C library's conversions follow the
// process locale, which the widget toolkit changes behind our back.

#include <exception>
#include <string>
#include <string_view>

#include "rates/extended.h"

namespace coatwise {

struct NumberFormat {
    char decimalSeparator;
    char thousandSeparator;  // a text holding it is never a number
};

// The format every conversion of the program uses. Only readNumberFormat()
// changes it; before the first reading it is {'.', ','}.
const NumberFormat& currentNumberFormat();

// Reads the separators from the user's regional settings (on POSIX the
// LC_NUMERIC locale of the environment: LC_ALL, LC_NUMERIC, LANG) into the
// current format, without touching the process's own locale.
void readNumberFormat();

// The rule that turns the two raw settings into a format, as they come from
// the platform: nullptr where the query failed. A setting that is not a single
// ASCII byte counts as failed (the field's default applies); an empty setting
// gives the NUL byte.
NumberFormat numberFormatFromSettings(const char* decimalSetting, const char* thousandSetting);

// A text that is not a number.
class EConvertError : public std::exception {
public:
    explicit EConvertError(std::string_view text);
    const char* what() const noexcept override { return message_.c_str(); }
    static constexpr const char* className() noexcept { return "EConvertError"; }

private:
    std::string message_;
};

// A number beyond the range of the 80-bit type.
class EOverflow : public std::exception {
public:
    const char* what() const noexcept override { return "Floating point overflow"; }
    static constexpr const char* className() noexcept { return "EOverflow"; }
};

// Blanks around the number are ignored; sign, digits, one decimal separator
// and an E exponent are allowed. Throws EConvertError or EOverflow; never
// returns a NaN or an infinity.
Extended parseNumber(std::string_view text, const NumberFormat& format);

// At most 15 significant digits, trailing zeros dropped, exponent form from
// 1E15 up and 1E-6 down; never a thousand separator.
std::string formatNumber(Extended value, const NumberFormat& format);

}  // namespace coatwise
