// Decimal digit strings of floating-point and currency values.
#include "float_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace rtl::detail {
namespace {

// Cuts `d` to `keep` significant digits, rounding half away from zero.
void RoundDigits(FloatDigits& d, int keep) {
  if (keep < 0) {
    d.digits.clear();
  } else if (keep < static_cast<int>(d.digits.size())) {
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
      int i = keep - 1;
      while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
        d.digits[static_cast<std::size_t>(i)] = '0';
        --i;
      }
      if (i < 0) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.exponent;
      } else {
        ++d.digits[static_cast<std::size_t>(i)];
      }
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

// The digits a cut to `keep` significant digits leaves, rounded, when the
// value's shortest decimal form (the fewest digits that read back as the
// same double) has no more than `keep` digits and `keep` is at most 15.
// The printed 18 digits then round to exactly that form: a double lies
// within half a unit in the last place of its shortest form, that is within
// 2^-53 of its size, which is less than 0.12 of a unit in the 15th
// significant digit; printing to 18 digits moves it by 0.0005 of that unit
// more, so the cut finds the shortest form followed by digits below a half
// or by nines that carry into it. (A double just below a power of ten no
// double holds, as 1E23, prints with one integer digit fewer, so its cut
// falls one digit earlier; that digit and those before it are nines and
// carry into the same power of ten.) False leaves `d` as it was.
bool ShortestDigits(double magnitude, int precision, int decimals, FloatDigits& d) {
  constexpr int kExactDigits = 15;
  char buf[32];
  int exponent = 0;
  std::size_t count = 0;
  if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
    // A whole number below 10^15 is held exactly: its digits are those of
    // the integer, trailing zeros left out.
    const auto printed =
        std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(magnitude));
    exponent = static_cast<int>(printed.ptr - buf);
    count = static_cast<std::size_t>(exponent);
    while (count > 1 && buf[count - 1] == '0') --count;
  } else {
    if (magnitude < std::numeric_limits<double>::min()) return false;  // subnormal
    // d[.ddd]e(+|-)xx
    const auto printed =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    if (printed.ec != std::errc()) return false;
    const char* mark = std::find(buf, printed.ptr, 'e');
    const char* sign = mark + 1;
    const auto parsed = std::from_chars(sign + 1, printed.ptr, exponent);
    if (parsed.ec != std::errc()) return false;
    exponent = (*sign == '-' ? -exponent : exponent) + 1;
    // The mantissa's digits without its point, moved to the front.
    count = 1;
    for (const char* p = buf + 2; p < mark; ++p) buf[count++] = *p;
  }
  precision = std::clamp(precision, 1, kMaxPrecision);
  const long long keep =
      std::min<long long>(precision, static_cast<long long>(exponent) + decimals);
  if (keep > kExactDigits || static_cast<long long>(count) > keep) return false;
  d.digits.assign(buf, count);
  d.exponent = exponent;
  return true;
}

}  // namespace

FloatDigits GeneralFloatToDecimal(double value, int precision, int decimals) {
  FloatDigits d;
  if (std::isnan(value)) {
    d.nan = true;
    return d;
  }
  d.negative = value < 0;
  if (std::isinf(value)) {
    d.infinite = true;
    return d;
  }
  if (value == 0) return d;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*e", kMaxPrecision - 1, std::fabs(value));
  d.digits.push_back(buf[0]);
  d.digits.append(buf + 2, static_cast<std::size_t>(kMaxPrecision - 1));
  d.exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;
  precision = std::clamp(precision, 1, kMaxPrecision);
  const long long by_decimals = static_cast<long long>(d.exponent) + decimals;
  RoundDigits(d, static_cast<int>(std::min<long long>(precision, by_decimals)));
  return d;
}

FloatDigits FloatToDecimal(double value, int precision, int decimals) {
  if (std::isfinite(value) && value != 0) {
    FloatDigits d;
    d.negative = value < 0;
    if (ShortestDigits(std::fabs(value), precision, decimals, d)) return d;
  }
  return GeneralFloatToDecimal(value, precision, decimals);
}

FloatDigits CurrencyToDecimal(long long scaled, int decimals) {
  FloatDigits d;
  d.negative = scaled < 0;
  unsigned long long magnitude = d.negative ? 0ULL - static_cast<unsigned long long>(scaled)
                                            : static_cast<unsigned long long>(scaled);
  if (magnitude == 0) return d;
  d.digits = std::to_string(magnitude);
  d.exponent = static_cast<int>(d.digits.size()) - 4;
  RoundDigits(d, d.exponent + std::min(decimals, 4));
  return d;
}

std::string SpecialText(const FloatDigits& d) {
  if (d.nan) return "NAN";
  return d.negative ? "-INF" : "INF";
}

}  // namespace rtl::detail
