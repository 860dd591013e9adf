// The REAL steps of NUMBER arithmetic (see Arithmetic in oracle_functions.h):
// a sum or difference rounded at the 15th significant digit of its larger
// operand, a product or quotient at its own 15th significant digit. Zero,
// infinities and NaN pass unchanged. Inline: they run for every row of a
// computed column, in the SQL functions of the arithmetic operators.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {
namespace detail {
namespace decimal_steps {

// 10^k for -23 <= k <= 23, each the double nearest to it (exact for k >= 0).
inline constexpr double kPow10[] = {
    1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12,
    1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,
    1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,
    1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23};
inline constexpr int kPow10Zero = 23;
inline constexpr int kMaxExactPower = 22;

inline double Pow10(int e) {
  if (e >= -kPow10Zero && e <= kPow10Zero) return kPow10[e + kPow10Zero];
  return std::pow(10.0, e);
}

// floor(log10(|x|)) for a finite, normal x: floor(e2 log10 2) from the binary
// exponent e2 (exact for |e2| < 1100 as (e2 * 78913) >> 18), then one
// comparison, since log10(x) lies in [e2 log10 2, (e2 + 1) log10 2).
inline int DecimalExponent(double x) {
  x = std::fabs(x);
  int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff) - 1023;
  int e = (e2 * 78913) >> 18;
  if (x >= Pow10(e + 1)) ++e;
  return e;
}

// The nearest integer to x, for |x| < 2^51 (halves to even: the values
// rounded here are near an integer).
inline double RoundSmall(double x) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  return x >= 0 ? (x + kShift) - kShift : -((-x + kShift) - kShift);
}

// `r` rounded to a multiple of 10^q: the double nearest to that decimal
// value, because the scaled integer is divided (or multiplied) by an exact
// power of ten once. Outside the exact powers, or where the scaled value is
// too large to round this way, `r` is left as it is.
inline double RoundToPower(double r, int q) {
  constexpr double kLimit = 2251799813685248.0;  // 2^51
  if (q < 0) {
    if (q < -kMaxExactPower) return r;
    double p = kPow10[kPow10Zero - q];
    double scaled = r * p;
    if (!(std::fabs(scaled) < kLimit)) return r;
    return RoundSmall(scaled) / p;
  }
  if (q > kMaxExactPower) return r;
  double p = kPow10[kPow10Zero + q];
  double scaled = r / p;
  if (!(std::fabs(scaled) < kLimit)) return r;
  return RoundSmall(scaled) * p;
}

// The significant digits a NUMBER result keeps in this engine.
inline constexpr int kDecimalDigits = 15;

inline bool IsNormal(double x) { return std::isnormal(x); }

}  // namespace decimal_steps

inline double DecimalSum(double a, double b) {
  double r = a + b;
  if (!decimal_steps::IsNormal(r)) return r;
  double larger = std::max(std::fabs(a), std::fabs(b));
  return decimal_steps::RoundToPower(
      r, decimal_steps::DecimalExponent(larger) - (decimal_steps::kDecimalDigits - 1));
}

inline double DecimalDifference(double a, double b) { return DecimalSum(a, -b); }

inline double DecimalProduct(double a, double b) {
  double r = a * b;
  if (!decimal_steps::IsNormal(r)) return r;
  return decimal_steps::RoundToPower(
      r, decimal_steps::DecimalExponent(r) - (decimal_steps::kDecimalDigits - 1));
}

inline double DecimalQuotient(double a, double b) {
  double r = a / b;
  if (!decimal_steps::IsNormal(r)) return r;
  return decimal_steps::RoundToPower(
      r, decimal_steps::DecimalExponent(r) - (decimal_steps::kDecimalDigits - 1));
}

}  // namespace detail
}  // namespace engine
