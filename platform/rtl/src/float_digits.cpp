// Decimal digit strings of floating-point and currency values.
#include "float_digits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

FloatDigits FloatToDecimal(double value, int precision, int decimals) {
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
