// Numbers to text and back as the class library converts them, with the
// library's format settings (FormatSettings()) or settings passed in.
//
// FormatFloat takes the class library's whole mask grammar: up to three
// sections "positive;negative;zero" (an absent or empty section falls back
// to the first; the negative section prints no sign of its own), digit
// placeholders '0' (always a digit) and '#' (a digit only where the value
// has one), the first '.' as the decimal separator, ',' anywhere meaning
// thousands separators, "E+00" / "E-00" exponents, and literals in double or
// single quotes or as plain characters (" KG", " %"); an empty mask or
// first section means FloatToStr. Rounding is half away from zero on the
// value's 18 significant digits (see float_digits.h); a value that rounds to
// zero is written by the zero section (else the first), without a sign.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/format_settings.h"

namespace rtl {

// The class library's fixed-point money type: an integer count of 1/10000.
struct Currency {
  std::int64_t scaled = 0;
  // Rounds to four decimals: the product by 10000 in extended precision,
  // halves to even, as the class library's floating-point unit converts.
  static Currency FromDouble(double value);
  double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
  friend bool operator==(Currency a, Currency b) = default;
};

enum class TFloatFormat { General, Exponent, Fixed, Number };

// General: shortest text of at most `precision` significant digits, in
// scientific form when the exponent exceeds the precision or the value is
// below 0.00001 (`digits` = least exponent digits). Exponent: `precision`
// significant digits and a signed exponent of at least `digits` digits.
// Fixed / Number: `digits` decimals (Number with thousands separators); a
// value with more than `precision` integer digits falls back to General.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);

// General format with 15 digits: 2.5 -> "2,5", 3.0 -> "3", 1e20 -> "1E20".
std::string FloatToStr(double value, const TFormatSettings& settings);
std::string FloatToStr(double value);

std::string FormatFloat(std::string_view mask, double value, const TFormatSettings& settings);
std::string FormatFloat(std::string_view mask, double value);

std::string CurrToStr(Currency value, const TFormatSettings& settings);
std::string CurrToStr(Currency value);
// Currency in the Fixed or Number layout with `digits` decimals (at most 4),
// rounded half away from zero on its exact decimal digits; General as
// CurrToStr.
std::string CurrToStrF(Currency value, TFloatFormat format, int digits,
                       const TFormatSettings& settings);

std::string IntToStr(std::int64_t value);

// Reads optional blanks, a sign, digits with at most one decimal separator
// of the settings, an optional exponent and optional blanks. Anything else
// raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text, const TFormatSettings& settings);
double StrToFloat(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& settings);
std::optional<double> TryStrToFloat(std::string_view text);

// Leading blanks, a sign, then decimal digits or '$' / "0x" and hex digits,
// within the 32-bit range; else EConvertError "'<text>' is not a valid
// integer value".
int StrToInt(std::string_view text);
std::optional<int> TryStrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
std::optional<std::int64_t> TryStrToInt64(std::string_view text);

}  // namespace rtl
