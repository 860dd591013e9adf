// NUMBER arithmetic as Oracle does it, on SQLite's INTEGER and REAL: the
// decimal view of a value (15 significant digits for a REAL), rounding half
// away from zero, exact division, MOD, POWER, and the text of a number
// without a format (TO_CHAR(n), n || '').
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "internal.h"

namespace engine {
namespace detail {
namespace {

void StripZeros(Decimal& d) {
  std::size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    d.digits.clear();
    d.exponent = 0;
    d.negative = false;
    return;
  }
  d.digits.erase(0, first);
  d.exponent -= static_cast<int>(first);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
}

// Number of digits kept when cutting `d` at `places` after the point.
long KeptDigits(const Decimal& d, int places) { return static_cast<long>(d.exponent) + places; }

}  // namespace

std::string Decimal::IntegerDigits() const {
  if (exponent <= 0) return {};
  std::string out = digits.substr(0, std::min<std::size_t>(digits.size(), exponent));
  out.append(exponent - out.size(), '0');
  return out;
}

std::string Decimal::FractionDigits(int count) const {
  std::string out;
  for (int i = 0; i < count; ++i) {
    long index = static_cast<long>(exponent) + i;
    out.push_back(index >= 0 && index < static_cast<long>(digits.size()) ? digits[index] : '0');
  }
  return out;
}

int Decimal::Scale() const {
  int scale = static_cast<int>(digits.size()) - exponent;
  return scale > 0 ? scale : 0;
}

Decimal MakeDecimal(bool negative, std::string_view digits, int exponent) {
  Decimal d{negative, std::string(digits), exponent};
  StripZeros(d);
  return d;
}

Decimal ToDecimal(const Number& n) {
  if (const auto* i = std::get_if<std::int64_t>(&n)) {
    std::uint64_t magnitude = *i < 0 ? 0 - static_cast<std::uint64_t>(*i) : *i;
    std::string digits = std::to_string(magnitude);
    return MakeDecimal(*i < 0, digits, static_cast<int>(digits.size()));
  }
  double v = std::get<double>(n);
  if (!std::isfinite(v)) ThrowOra(1426);
  if (v == 0) return {};
  // d.dddddddddddddde+XX, independent of the process locale.
  char buf[32];
  auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
  (void)ec;
  std::string digits;
  digits.push_back(buf[0]);
  digits.append(buf + 2, 14);
  int exponent = 0;
  const char* e = buf + 17;
  if (*e == '+') ++e;
  std::from_chars(e, end, exponent);
  return MakeDecimal(v < 0, digits, exponent + 1);
}

Number FromDecimal(const Decimal& d) {
  if (d.IsZero()) return std::int64_t{0};
  if (d.Scale() == 0 && d.exponent <= 19) {
    std::string text = d.IntegerDigits();
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    (void)end;
    std::uint64_t limit = d.negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (ec == std::errc() && magnitude <= limit) {
      return d.negative ? static_cast<std::int64_t>(0 - magnitude)
                        : static_cast<std::int64_t>(magnitude);
    }
  }
  std::string text = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    if (d.exponent > 0) ThrowOra(1426);
    return std::int64_t{0};
  }
  return value;
}

Decimal RoundDecimal(Decimal d, int places) {
  long keep = KeptDigits(d, places);
  if (keep >= static_cast<long>(d.digits.size())) return d;
  if (keep < 0) return {};
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    long i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  StripZeros(d);
  return d;
}

Decimal TruncDecimal(Decimal d, int places) {
  long keep = KeptDigits(d, places);
  if (keep >= static_cast<long>(d.digits.size())) return d;
  if (keep <= 0) return {};
  d.digits.resize(keep);
  StripZeros(d);
  return d;
}

Number NumberFromDouble(double value) {
  if (!std::isfinite(value)) ThrowOra(1426);
  if (value == std::trunc(value) && value >= -9223372036854775808.0 &&
      value < 9223372036854775808.0) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

double ToDouble(const Number& n) {
  if (const auto* i = std::get_if<std::int64_t>(&n)) return static_cast<double>(*i);
  return std::get<double>(n);
}

bool IsZero(const Number& n) { return ToDouble(n) == 0; }

Number RoundNumber(const Number& n, int places) {
  if (std::holds_alternative<std::int64_t>(n) && places >= 0) return n;
  return FromDecimal(RoundDecimal(ToDecimal(n), places));
}

Number TruncNumber(const Number& n, int places) {
  if (std::holds_alternative<std::int64_t>(n) && places >= 0) return n;
  return FromDecimal(TruncDecimal(ToDecimal(n), places));
}

Number Floor(const Number& n) {
  Decimal d = ToDecimal(n);
  Number whole = FromDecimal(TruncDecimal(d, 0));
  // A value with a fraction has at most 15 digits, so `whole` is an INTEGER.
  if (d.negative && d.Scale() > 0) return std::get<std::int64_t>(whole) - 1;
  return whole;
}

Number Ceil(const Number& n) {
  Decimal d = ToDecimal(n);
  Number whole = FromDecimal(TruncDecimal(d, 0));
  if (!d.negative && d.Scale() > 0) return std::get<std::int64_t>(whole) + 1;
  return whole;
}

Number Divide(const Number& a, const Number& b) {
  if (IsZero(b)) ThrowOra(1476);
  const auto* ia = std::get_if<std::int64_t>(&a);
  const auto* ib = std::get_if<std::int64_t>(&b);
  if (ia && ib && !(*ia == std::numeric_limits<std::int64_t>::min() && *ib == -1) &&
      *ia % *ib == 0) {
    return *ia / *ib;
  }
  return NumberFromDouble(DecimalQuotient(ToDouble(a), ToDouble(b)));
}

Number Mod(const Number& a, const Number& b) {
  if (IsZero(b)) return a;
  const auto* ia = std::get_if<std::int64_t>(&a);
  const auto* ib = std::get_if<std::int64_t>(&b);
  if (ia && ib) return *ib == -1 ? std::int64_t{0} : *ia % *ib;
  // On the decimal values scaled to integers, so that MOD(5.5, 1.1) is 0
  // and not a binary rounding rest.
  Decimal da = ToDecimal(a), db = ToDecimal(b);
  int scale = std::max(da.Scale(), db.Scale());
  auto scaled = [scale](Decimal d) -> std::optional<std::int64_t> {
    d.exponent += scale;
    if (d.exponent > 18) return std::nullopt;
    return std::get<std::int64_t>(FromDecimal(d));
  };
  std::optional<std::int64_t> sa = scaled(da), sb = scaled(db);
  if (sa && sb) {
    std::int64_t rest = *sa % *sb;
    std::string digits = std::to_string(rest < 0 ? -rest : rest);
    return FromDecimal(MakeDecimal(rest < 0, digits, static_cast<int>(digits.size()) - scale));
  }
  return NumberFromDouble(std::fmod(ToDouble(a), ToDouble(b)));
}

Number Power(const Number& a, const Number& b) {
  double base = ToDouble(a), exponent = ToDouble(b);
  if ((base < 0 && exponent != std::trunc(exponent)) || (base == 0 && exponent < 0)) {
    ThrowOra(1428);
  }
  const auto* ia = std::get_if<std::int64_t>(&a);
  const auto* ib = std::get_if<std::int64_t>(&b);
  if (ia && ib && *ib >= 0) {
    // Exact by squaring while the values fit 64 bits.
    std::int64_t result = 1, factor = *ia;
    std::uint64_t e = static_cast<std::uint64_t>(*ib);
    bool exact = true;
    while (e != 0 && exact) {
      if (e & 1) exact = !__builtin_mul_overflow(result, factor, &result);
      e >>= 1;
      if (e != 0 && exact) exact = !__builtin_mul_overflow(factor, factor, &factor);
    }
    if (exact) return result;
  }
  return NumberFromDouble(std::pow(base, exponent));
}

}  // namespace detail

Number Arithmetic(ArithOp op, const Number& a, const Number& b) {
  const auto* ia = std::get_if<std::int64_t>(&a);
  const auto* ib = std::get_if<std::int64_t>(&b);
  if (op == ArithOp::kDivide) return detail::Divide(a, b);
  if (ia && ib) {
    std::int64_t r;
    bool overflow = op == ArithOp::kAdd        ? __builtin_add_overflow(*ia, *ib, &r)
                    : op == ArithOp::kSubtract ? __builtin_sub_overflow(*ia, *ib, &r)
                                               : __builtin_mul_overflow(*ia, *ib, &r);
    if (!overflow) return r;
  }
  double x = detail::ToDouble(a), y = detail::ToDouble(b);
  double r = op == ArithOp::kAdd        ? detail::DecimalSum(x, y)
             : op == ArithOp::kSubtract ? detail::DecimalDifference(x, y)
                                        : detail::DecimalProduct(x, y);
  return detail::NumberFromDouble(r);
}

std::string NumberToText(const Number& n, const NlsSettings& nls) {
  if (const auto* i = std::get_if<std::int64_t>(&n)) return std::to_string(*i);
  detail::Decimal d = detail::ToDecimal(n);
  if (d.IsZero()) return "0";
  std::string out = d.negative ? "-" : "";
  int count = static_cast<int>(d.digits.size());
  if (d.exponent > 64 || d.exponent < -62) {
    // Beyond what the fixed form shows in 64 characters: scientific.
    out += d.digits.substr(0, 1);
    if (count > 1) out += nls.decimal_char + d.digits.substr(1);
    int e = d.exponent - 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    return out + buf;
  }
  if (d.exponent <= 0) {
    out += nls.decimal_char;
    out.append(-d.exponent, '0');
    out += d.digits;
  } else if (d.exponent >= count) {
    out += d.digits;
    out.append(d.exponent - count, '0');
  } else {
    out += d.digits.substr(0, d.exponent);
    out += nls.decimal_char;
    out += d.digits.substr(d.exponent);
  }
  return out;
}

}  // namespace engine
