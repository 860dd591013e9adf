// Decimal digits of a floating-point value as the class library produces
// them before any layout: the value is first written with 18 significant
// digits (the precision of the class library's extended conversion), and
// that digit string is then cut to the precision and number of decimals a
// format asks for, rounding half away from zero. So 0.125 rounds to 0.13
// while 1.005, stored as 1.00499999999999989..., rounds to 1.00.
#pragma once

#include <string>

namespace rtl::detail {

inline constexpr int kMaxPrecision = 18;

struct FloatDigits {
  bool negative = false;
  bool nan = false;
  bool infinite = false;
  // Significant digits without leading or trailing zeros; empty for zero.
  std::string digits;
  // Position of the decimal point: value = 0.digits x 10^exponent.
  int exponent = 0;
};

// At most `precision` significant digits and at most `decimals` digits after
// the decimal point. A value whose shortest decimal form already fits a cut
// of at most 15 digits (the whole numbers and the few-decimal amounts a
// form shows) takes that form without printing; the digits are those of
// GeneralFloatToDecimal.
FloatDigits FloatToDecimal(double value, int precision, int decimals);

// The same digits, always through the 18 printed digits.
FloatDigits GeneralFloatToDecimal(double value, int precision, int decimals);

// The digits of a currency amount (an integer count of 1/10000).
FloatDigits CurrencyToDecimal(long long scaled, int decimals);

// "NAN", "INF" or "-INF" for a value that is not finite.
std::string SpecialText(const FloatDigits& d);

}  // namespace rtl::detail
