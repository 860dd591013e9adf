// Number formatting (FloatToStrF, FormatFloat and friends) and number
// parsing with the library's format settings.
#include "rtl/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "conversion_error.h"
#include "float_digits.h"
#include "rtl/exceptions.h"

namespace rtl {
namespace {

using detail::FloatDigits;

// The digit at 0-based position `i` of `d`'s digit string, '0' outside it.
char DigitAt(const FloatDigits& d, int i) {
  if (i < 0 || i >= static_cast<int>(d.digits.size())) return '0';
  return d.digits[static_cast<std::size_t>(i)];
}

// The integer digits of `d` ("" for a value below 1).
std::string IntegerDigits(const FloatDigits& d) {
  std::string out;
  for (int i = 0; i < d.exponent; ++i) out.push_back(DigitAt(d, i));
  return out;
}

std::string Grouped(const std::string& digits, const std::string& separator) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(digits[i]);
    const std::size_t left = n - i - 1;
    if (left > 0 && left % 3 == 0) out += separator;
  }
  return out;
}

std::string ExponentText(int exponent, bool plus_sign, int min_digits) {
  std::string out = exponent < 0 ? "-" : (plus_sign ? "+" : "");
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < min_digits) {
    digits.insert(0, static_cast<std::size_t>(min_digits) - digits.size(), '0');
  }
  return out + digits;
}

// Fixed layout of already rounded digits: integer part ("0" when empty), then
// exactly `decimals` decimals, or only the significant ones when `decimals`
// is negative.
std::string FixedText(const FloatDigits& d, int decimals, bool thousands,
                      const TFormatSettings& s) {
  std::string integer = IntegerDigits(d);
  if (integer.empty()) integer = "0";
  std::string out = thousands ? Grouped(integer, s.ThousandSeparator) : integer;
  int count = decimals;
  if (count < 0) count = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
  if (count > 0) {
    out += s.DecimalSeparator;
    for (int q = 0; q < count; ++q) out.push_back(DigitAt(d, d.exponent + q));
  }
  return out;
}

std::string SignedText(const FloatDigits& d, std::string body) {
  return d.negative && !d.digits.empty() ? "-" + body : body;
}

// The general text of a whole number of at most `precision` digits (and
// at most 15, held exactly) written at `out`: its integer's digits, signed,
// since such a value is neither rounded nor written with an exponent. The
// text's end, or nullptr for any other value (a fraction, more digits, not
// finite).
char* WholeGeneralText(double value, int precision, char (&out)[24]) {
  static constexpr double kLimits[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (!(std::fabs(value) < kLimits[std::clamp(precision, 0, 15)])) return nullptr;
  const auto whole = static_cast<std::int64_t>(value);
  if (static_cast<double>(whole) != value) return nullptr;
  return std::to_chars(out, out + sizeof out, whole).ptr;
}

std::string GeneralText(const FloatDigits& d, int precision, int exponent_digits,
                        const TFormatSettings& s) {
  if (d.digits.empty()) return "0";
  // Fixed while the value is at least 0.00001 (0.1 x 10^-4) and its integer
  // digits fit the precision.
  if (d.exponent > precision || d.exponent < -4) {
    std::string body(1, d.digits[0]);
    if (d.digits.size() > 1) body += s.DecimalSeparator + d.digits.substr(1);
    body += "E" + ExponentText(d.exponent - 1, false, exponent_digits);
    return SignedText(d, body);
  }
  return SignedText(d, FixedText(d, -1, false, s));
}

// ---- FormatFloat -------------------------------------------------------

// What a mask section asks for, as the class library's scanner counts it.
struct SectionInfo {
  int digit_count = 0;    // '0' and '#' placeholders (not exponent digits)
  int decimal_index = 0;  // placeholders before the first '.'
  int first_digit = 0;    // integer digits that are always written
  int last_digit = 0;     // decimals that are always written
  bool thousands = false;
  bool scientific = false;
};

// Index just past the quoted literal that starts at `i`.
std::size_t SkipQuoted(std::string_view mask, std::size_t i) {
  const char quote = mask[i];
  std::size_t end = mask.find(quote, i + 1);
  return end == std::string_view::npos ? mask.size() : end + 1;
}

bool IsExponentMark(std::string_view mask, std::size_t i) {
  return (mask[i] == 'E' || mask[i] == 'e') && i + 1 < mask.size() &&
         (mask[i + 1] == '+' || mask[i + 1] == '-');
}

std::vector<std::string_view> SplitSections(std::string_view mask) {
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < mask.size()) {
    if (mask[i] == '"' || mask[i] == '\'') {
      i = SkipQuoted(mask, i);
    } else if (mask[i] == ';') {
      sections.push_back(mask.substr(start, i - start));
      start = ++i;
    } else {
      ++i;
    }
  }
  sections.push_back(mask.substr(start));
  return sections;
}

SectionInfo ScanSection(std::string_view section) {
  SectionInfo info;
  int decimal_index = -1;
  int first_zero = std::numeric_limits<int>::max();
  int last_zero = 0;
  std::size_t i = 0;
  while (i < section.size()) {
    const char c = section[i];
    if (c == '"' || c == '\'') {
      i = SkipQuoted(section, i);
      continue;
    }
    if (IsExponentMark(section, i)) {
      info.scientific = true;
      i += 2;
      while (i < section.size() && section[i] == '0') ++i;
      continue;
    }
    if (c == '#') {
      ++info.digit_count;
    } else if (c == '0') {
      first_zero = std::min(first_zero, info.digit_count);
      ++info.digit_count;
      last_zero = info.digit_count;
    } else if (c == '.') {
      if (decimal_index < 0) decimal_index = info.digit_count;
    } else if (c == ',') {
      info.thousands = true;
    }
    ++i;
  }
  info.decimal_index = decimal_index < 0 ? info.digit_count : decimal_index;
  info.last_digit = std::max(0, last_zero - info.decimal_index);
  info.first_digit = first_zero == std::numeric_limits<int>::max()
                         ? 0
                         : std::max(0, info.decimal_index - first_zero);
  return info;
}

// Writes one section for the rounded digits `d` (sign handled by the caller).
class SectionWriter {
 public:
  SectionWriter(const SectionInfo& info, const FloatDigits& d, const TFormatSettings& s)
      : info_(info), d_(d), s_(s) {
    if (info.scientific) {
      for (int i = 0; i < info.decimal_index; ++i) integer_.push_back(DigitAt(d, i));
      base_ = info.decimal_index;
      exponent_ = d.digits.empty() ? 0 : d.exponent - info.decimal_index;
    } else {
      integer_ = IntegerDigits(d);
      base_ = d.exponent;
    }
    const int available = std::max(0, static_cast<int>(d.digits.size()) - base_);
    significant_decimals_ = std::min(available, info.digit_count - info.decimal_index);
    has_decimals_ = info.last_digit > 0 || significant_decimals_ > 0;
  }

  std::string Write(std::string_view section) {
    std::size_t i = 0;
    while (i < section.size()) {
      const char c = section[i];
      if (c == '"' || c == '\'') {
        const std::size_t close = section.find(c, i + 1);
        const std::size_t stop = close == std::string_view::npos ? section.size() : close;
        out_.append(section.substr(i + 1, stop - i - 1));
        i = close == std::string_view::npos ? section.size() : close + 1;
        continue;
      }
      if (IsExponentMark(section, i)) {
        i = WriteExponent(section, i);
        continue;
      }
      if (c == '0' || c == '#') {
        Placeholder();
      } else if (c == '.') {
        if (!dot_seen_) {
          dot_seen_ = true;
          FlushInteger();
          if (has_decimals_) out_ += s_.DecimalSeparator;
        }
      } else if (c != ',') {
        out_.push_back(c);
      }
      ++i;
    }
    FlushInteger();
    return out_;
  }

 private:
  int IntegerLength() const { return static_cast<int>(integer_.size()); }

  // Writes the integer digit at `position` (1 = units) and a separator after it.
  void IntegerDigit(int position) {
    const int len = IntegerLength();
    out_.push_back(position <= len ? integer_[static_cast<std::size_t>(len - position)] : '0');
    if (info_.thousands && position > 1 && (position - 1) % 3 == 0) out_ += s_.ThousandSeparator;
  }

  void FlushInteger() {
    if (integer_done_) return;
    integer_done_ = true;
    for (int p = IntegerLength(); p >= 1; --p) IntegerDigit(p);
  }

  void Placeholder() {
    const int k = placeholder_++;
    if (k < info_.decimal_index) {
      const int position = info_.decimal_index - k;
      if (!integer_done_) {
        integer_done_ = true;
        for (int p = IntegerLength(); p > position; --p) IntegerDigit(p);
      }
      if (position <= IntegerLength() || position <= info_.first_digit) IntegerDigit(position);
      return;
    }
    FlushInteger();
    const int q = k - info_.decimal_index + 1;
    if (q <= info_.last_digit || q <= significant_decimals_)
      out_.push_back(DigitAt(d_, base_ + q - 1));
  }

  std::size_t WriteExponent(std::string_view section, std::size_t i) {
    FlushInteger();
    out_.push_back(section[i]);
    const bool plus = section[i + 1] == '+';
    i += 2;
    int zeros = 0;
    while (i < section.size() && section[i] == '0') {
      ++zeros;
      ++i;
    }
    out_ += ExponentText(exponent_, plus, std::min(zeros, 4));
    return i;
  }

  const SectionInfo& info_;
  const FloatDigits& d_;
  const TFormatSettings& s_;
  std::string integer_;
  int base_ = 0;
  int exponent_ = 0;
  int significant_decimals_ = 0;
  bool has_decimals_ = false;
  int placeholder_ = 0;
  bool integer_done_ = false;
  bool dot_seen_ = false;
  std::string out_;
};

// ---- parsing -------------------------------------------------------------

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view StripSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t lo, std::int64_t hi) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  std::string_view digits = text.substr(i);
  if (digits.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  const std::uint64_t limit =
      negative ? static_cast<std::uint64_t>(-(lo + 1)) + 1 : static_cast<std::uint64_t>(hi);
  if (magnitude > limit) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

Currency Currency::FromDouble(double value) {
  const long double scaled = static_cast<long double>(value) * 10000.0L;
  return Currency{static_cast<std::int64_t>(std::nearbyintl(scaled))};
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& s) {
  precision = std::clamp(precision, 1, detail::kMaxPrecision);
  switch (format) {
    case TFloatFormat::General: {
      char whole[24];
      if (char* end = WholeGeneralText(value, precision, whole)) return std::string(whole, end);
      FloatDigits d = detail::FloatToDecimal(value, precision, 9999);
      if (d.nan || d.infinite) return detail::SpecialText(d);
      return GeneralText(d, precision, std::clamp(digits, 0, 4), s);
    }
    case TFloatFormat::Exponent: {
      FloatDigits d = detail::FloatToDecimal(value, precision, 9999);
      if (d.nan || d.infinite) return detail::SpecialText(d);
      std::string body(1, DigitAt(d, 0));
      if (precision > 1) {
        body += s.DecimalSeparator;
        for (int i = 1; i < precision; ++i) body.push_back(DigitAt(d, i));
      }
      const int exponent = d.digits.empty() ? 0 : d.exponent - 1;
      body += "E" + ExponentText(exponent, true, std::clamp(digits, 0, 4));
      return SignedText(d, body);
    }
    case TFloatFormat::Fixed:
    case TFloatFormat::Number: {
      digits = std::clamp(digits, 0, detail::kMaxPrecision);
      FloatDigits d = detail::FloatToDecimal(value, detail::kMaxPrecision, digits);
      if (d.nan || d.infinite) return detail::SpecialText(d);
      if (d.exponent > precision) return FloatToStrF(value, TFloatFormat::General, precision, 0, s);
      return SignedText(d, FixedText(d, digits, format == TFloatFormat::Number, s));
    }
  }
  return {};
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
  return FloatToStrF(value, TFloatFormat::General, 15, 0, settings);
}

std::string FloatToStr(double value) {
  // A whole number's text needs no settings.
  char whole[24];
  if (char* end = WholeGeneralText(value, 15, whole)) return std::string(whole, end);
  return FloatToStr(value, FormatSettings());
}

std::string FormatFloat(std::string_view mask, double value, const TFormatSettings& s) {
  if (std::isnan(value) || std::isinf(value)) {
    return detail::SpecialText(detail::FloatToDecimal(value, 1, 0));
  }
  const std::vector<std::string_view> sections = SplitSections(mask);
  auto usable = [&](std::size_t index) {
    return index < sections.size() && !sections[index].empty() ? index : 0;
  };
  auto round_for = [&](const SectionInfo& info) {
    return info.scientific ? detail::FloatToDecimal(value, std::max(info.digit_count, 1), 9999)
                           : detail::FloatToDecimal(value, detail::kMaxPrecision,
                                                    info.digit_count - info.decimal_index);
  };
  // An empty first section means the general format, as an empty mask does.
  if (sections[0].empty()) return FloatToStr(value, s);
  std::size_t index = usable(value == 0 ? 2 : (value < 0 ? 1 : 0));
  SectionInfo info = ScanSection(sections[index]);
  FloatDigits d = round_for(info);
  // A value that rounds to zero is written as zero: by the zero section when
  // there is one, else by the first, never with a minus sign.
  if (d.digits.empty() && index != 2 && value != 0) {
    index = usable(2);
    info = ScanSection(sections[index]);
    d = round_for(info);
  }
  if (!info.scientific && d.exponent > detail::kMaxPrecision) return FloatToStr(value, s);
  std::string out = SectionWriter(info, d, s).Write(sections[index]);
  return index == 0 && d.negative && !d.digits.empty() ? "-" + out : out;
}

std::string FormatFloat(std::string_view mask, double value) {
  return FormatFloat(mask, value, FormatSettings());
}

std::string CurrToStr(Currency value, const TFormatSettings& s) {
  FloatDigits d = detail::CurrencyToDecimal(value.scaled, 4);
  return d.digits.empty() ? "0" : SignedText(d, FixedText(d, -1, false, s));
}

std::string CurrToStr(Currency value) { return CurrToStr(value, FormatSettings()); }

std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& s) {
  if (format != TFloatFormat::Fixed && format != TFloatFormat::Number) return CurrToStr(value, s);
  digits = std::clamp(digits, 0, 4);
  FloatDigits d = detail::CurrencyToDecimal(value.scaled, digits);
  return SignedText(d, FixedText(d, digits, format == TFloatFormat::Number, s));
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& s) {
  std::string_view t = StripSpaces(text);
  std::string ascii;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ascii.push_back(t[i++]);
  int mantissa_digits = 0;
  while (i < t.size() && IsDigit(t[i])) {
    ascii.push_back(t[i++]);
    ++mantissa_digits;
  }
  const std::string& sep = s.DecimalSeparator;
  if (!sep.empty() && t.substr(i, sep.size()) == sep) {
    ascii.push_back('.');
    i += sep.size();
    while (i < t.size() && IsDigit(t[i])) {
      ascii.push_back(t[i++]);
      ++mantissa_digits;
    }
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ascii.push_back('e');
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ascii.push_back(t[i++]);
    int exponent_digits = 0;
    while (i < t.size() && IsDigit(t[i])) {
      ascii.push_back(t[i++]);
      ++exponent_digits;
    }
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  const char* begin = ascii.data() + (ascii[0] == '+' ? 1 : 0);
  double value = 0;
  auto [end, ec] = std::from_chars(begin, ascii.data() + ascii.size(), value);
  if (ec != std::errc() || end != ascii.data() + ascii.size() || std::isinf(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> TryStrToFloat(std::string_view text) {
  return TryStrToFloat(text, FormatSettings());
}

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
  return detail::ValueOrConvertError(TryStrToFloat(text, settings), text, "floating point value");
}

double StrToFloat(std::string_view text) { return StrToFloat(text, FormatSettings()); }

std::optional<int> TryStrToInt(std::string_view text) {
  auto v = ParseInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  if (!v) return std::nullopt;
  return static_cast<int>(*v);
}

int StrToInt(std::string_view text) {
  return detail::ValueOrConvertError(TryStrToInt(text), text, "integer value");
}

std::optional<std::int64_t> TryStrToInt64(std::string_view text) {
  return ParseInteger(text, std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max());
}

std::int64_t StrToInt64(std::string_view text) {
  return detail::ValueOrConvertError(TryStrToInt64(text), text, "integer value");
}

}  // namespace rtl
