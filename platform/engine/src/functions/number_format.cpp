// TO_CHAR(number, fmt) and TO_NUMBER(text [, fmt]): Oracle's number format
// models (9 0 . , D G FM S MI PR B $ TM) with the sign position, overflow as
// '#', group separators only among printed digits, and implicit text to
// number conversion under NLS_NUMERIC_CHARACTERS.
#include <cctype>

#include "internal.h"

namespace engine {
namespace detail {
namespace {

enum class Sign { kDefault, kLeadingS, kTrailingS, kMinus, kBrackets };

struct NumberModel {
  bool fill_mode = false;
  bool blank_zero = false;
  bool dollar = false;
  bool text_minimum = false;  // TM, TM9
  Sign sign = Sign::kDefault;
  std::string integer;   // '9', '0', 'G' (NLS group) or ',' (comma)
  std::string fraction;  // '9' or '0'
  bool has_point = false;
  bool nls_point = false;  // D rather than '.'
  bool nls_group = false;  // G rather than ','

  int IntegerPositions() const {
    int count = 0;
    for (char c : integer) count += c == '9' || c == '0';
    return count;
  }
  bool HasGroups() const { return integer.find_first_of("G,") != std::string::npos; }
  // Characters of the output without FM.
  int Width() const {
    int sign_width = sign == Sign::kBrackets ? 2 : 1;
    return static_cast<int>(integer.size() + fraction.size()) + (has_point ? 1 : 0) + sign_width +
           (dollar ? 1 : 0);
  }
};

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

[[noreturn]] void BadModel() { ThrowOra(1481); }

NumberModel ParseModel(std::string_view fmt) {
  std::string f = UpperAscii(fmt);
  NumberModel m;
  std::size_t i = 0;
  if (f.compare(0, 2, "FM") == 0) {
    m.fill_mode = true;
    i = 2;
  }
  if (f.substr(i) == "TM" || f.substr(i) == "TM9") {
    m.text_minimum = true;
    return m;
  }
  bool digits_seen = false, point_used = false, comma_used = false;
  for (; i < f.size(); ++i) {
    char c = f[i];
    bool last = i + 1 == f.size();
    switch (c) {
      case '9':
      case '0':
        (m.has_point ? m.fraction : m.integer).push_back(c);
        digits_seen = true;
        break;
      case ',':
      case 'G':
        if (m.has_point || !digits_seen) BadModel();
        if ((c == 'G' && (point_used || comma_used)) || (c == ',' && m.nls_group)) BadModel();
        m.integer.push_back(c);
        m.nls_group = m.nls_group || c == 'G';
        comma_used = comma_used || c == ',';
        break;
      case '.':
      case 'D':
        if (m.has_point) BadModel();
        if ((c == 'D' && comma_used) || (c == '.' && m.nls_group)) BadModel();
        m.has_point = true;
        m.nls_point = c == 'D';
        point_used = c == '.';
        break;
      case '$':
        if (m.dollar) BadModel();
        m.dollar = true;
        break;
      case 'B':
        if (m.blank_zero || digits_seen) BadModel();
        m.blank_zero = true;
        break;
      case 'S':
        if (m.sign != Sign::kDefault) BadModel();
        if (!digits_seen && !m.has_point) {
          m.sign = Sign::kLeadingS;
        } else if (last) {
          m.sign = Sign::kTrailingS;
        } else {
          BadModel();
        }
        break;
      case 'M':
      case 'P':
        if (m.sign != Sign::kDefault || i + 2 != f.size()) BadModel();
        if (f.compare(i, 2, c == 'M' ? "MI" : "PR") != 0) BadModel();
        m.sign = c == 'M' ? Sign::kMinus : Sign::kBrackets;
        ++i;
        break;
      default:
        // EEEE, V, X, L, C, U and RN are not supported by this engine.
        BadModel();
    }
  }
  if (!digits_seen) BadModel();
  return m;
}

// The integer part laid over the model's positions: digits right-aligned,
// zeros from the model's first '0', blanks before, and group separators
// only where a digit stands to their left.
std::string LayInteger(const NumberModel& m, const std::string& digits, char group) {
  std::string out(m.integer.size(), ' ');
  std::size_t first_zero = m.integer.find('0');
  int k = static_cast<int>(digits.size()) - 1;
  for (int p = static_cast<int>(m.integer.size()) - 1; p >= 0; --p) {
    char c = m.integer[p];
    if (c == 'G' || c == ',') continue;
    if (k >= 0) {
      out[p] = digits[k--];
    } else if (first_zero != std::string::npos && static_cast<std::size_t>(p) >= first_zero) {
      out[p] = '0';
    }
  }
  std::size_t leftmost = out.find_first_not_of(' ');
  for (std::size_t p = 0; p < m.integer.size(); ++p) {
    char c = m.integer[p];
    if ((c == 'G' || c == ',') && leftmost != std::string::npos && p > leftmost) {
      out[p] = c == 'G' ? group : ',';
    }
  }
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Decimal from a mantissa's digits (integer and fraction) and a power of ten.
Number BuildNumber(bool negative, const std::string& integer, const std::string& fraction,
                   long exponent) {
  Decimal d =
      MakeDecimal(negative, integer + fraction, static_cast<int>(integer.size() + exponent));
  // NUMBER's range: below 1E126, down to 1E-130.
  if (d.exponent > 126) ThrowOra(1426);
  if (d.exponent < -129) return std::int64_t{0};
  return FromDecimal(d);
}

// Text without a model: [blanks][+|-]digits[<decimal>digits][E[+|-]digits][blanks].
Number ParsePlain(std::string_view text, char decimal) {
  std::string_view s = TrimBlanks(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string integer, fraction;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) integer.push_back(s[i++]);
  if (i < s.size() && s[i] == decimal) {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      fraction.push_back(s[i++]);
    }
  }
  if (integer.empty() && fraction.empty()) ThrowOra(1722);
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative_exponent = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative_exponent = s[i++] == '-';
    if (i >= s.size()) ThrowOra(1722);
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (negative_exponent) exponent = -exponent;
  }
  if (i != s.size()) ThrowOra(1722);
  return BuildNumber(negative, integer, fraction, exponent);
}

Number ParseWithModel(std::string_view text, const NumberModel& m, const NlsSettings& nls) {
  std::string_view s = TrimBlanks(text);
  bool negative = false;
  auto strip_front = [&s](char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
  };
  auto strip_back = [&s](char c) {
    if (s.empty() || s.back() != c) return false;
    s.remove_suffix(1);
    return true;
  };
  switch (m.sign) {
    case Sign::kBrackets:
      if (strip_front('<')) {
        if (!strip_back('>')) ThrowOra(1722);
        negative = true;
      }
      break;
    case Sign::kMinus:
      negative = strip_back('-');
      break;
    case Sign::kTrailingS:
      negative = strip_back('-');
      if (!negative && !strip_back('+')) ThrowOra(1722);
      break;
    case Sign::kLeadingS:
      negative = strip_front('-');
      if (!negative && !strip_front('+')) ThrowOra(1722);
      break;
    case Sign::kDefault:
      negative = strip_front('-');
      if (!negative) strip_front('+');
      break;
  }
  if (m.dollar && !strip_front('$')) ThrowOra(1722);
  char point = m.nls_point ? nls.decimal_char : '.';
  char group = m.nls_group ? nls.group_char : ',';
  std::string integer, fraction;
  bool after_point = false;
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      (after_point ? fraction : integer).push_back(c);
    } else if (c == point && m.has_point && !after_point) {
      after_point = true;
    } else if (c == group && m.HasGroups() && !after_point && !integer.empty()) {
      continue;
    } else {
      ThrowOra(1722);
    }
  }
  if (integer.empty() && fraction.empty()) ThrowOra(1722);
  if (static_cast<int>(integer.size()) > m.IntegerPositions() ||
      fraction.size() > m.fraction.size()) {
    ThrowOra(1722);
  }
  return BuildNumber(negative, integer, fraction, 0);
}

}  // namespace
}  // namespace detail

std::string FormatNumber(const Number& n, std::string_view fmt, const NlsSettings& nls,
                         std::string_view nlsparam) {
  using detail::Sign;
  NlsSettings settings = detail::WithNlsParam(nls, nlsparam);
  if (fmt.empty()) return NumberToText(n, settings);
  detail::NumberModel m = detail::ParseModel(fmt);
  if (m.text_minimum) return NumberToText(n, settings);
  detail::Decimal d =
      detail::RoundDecimal(detail::ToDecimal(n), static_cast<int>(m.fraction.size()));
  std::string integer_digits = d.IntegerDigits();
  if (static_cast<int>(integer_digits.size()) > m.IntegerPositions()) {
    return std::string(m.Width(), '#');
  }
  if (m.blank_zero && d.IsZero()) return m.fill_mode ? std::string() : std::string(m.Width(), ' ');
  std::string fraction = d.FractionDigits(static_cast<int>(m.fraction.size()));
  if (m.fill_mode) {
    std::size_t keep = fraction.size();
    while (keep > 0 && m.fraction[keep - 1] == '9' && fraction[keep - 1] == '0') --keep;
    fraction.resize(keep);
  }
  std::string integer = detail::LayInteger(m, integer_digits, settings.group_char);
  if (fraction.empty() && integer.find_first_not_of(' ') == std::string::npos && !integer.empty()) {
    integer.back() = '0';  // a value with no digit shown prints as 0
  }
  std::string core = integer;
  if (m.has_point) core += m.nls_point ? settings.decimal_char : '.';
  core += fraction;
  std::size_t blanks = core.find_first_not_of(' ');
  if (blanks == std::string::npos) blanks = core.size();
  std::string lead(blanks, ' ');
  std::string body = (m.dollar ? "$" : "") + core.substr(blanks);
  bool negative = d.negative;
  std::string out;
  switch (m.sign) {
    case Sign::kDefault:
      out = lead + (negative ? "-" : " ") + body;
      break;
    case Sign::kLeadingS:
      out = lead + (negative ? "-" : "+") + body;
      break;
    case Sign::kTrailingS:
      out = lead + body + (negative ? "-" : "+");
      break;
    case Sign::kMinus:
      out = lead + body + (negative ? "-" : " ");
      break;
    case Sign::kBrackets:
      out = negative ? lead + "<" + body + ">" : lead + " " + body + " ";
      break;
  }
  if (m.fill_mode) {
    std::string_view trimmed = detail::TrimBlanks(out);
    out = std::string(trimmed);
  }
  return out;
}

Number ParseNumber(std::string_view text, const NlsSettings& nls, std::string_view fmt,
                   std::string_view nlsparam) {
  NlsSettings settings = detail::WithNlsParam(nls, nlsparam);
  if (fmt.empty()) return detail::ParsePlain(text, settings.decimal_char);
  detail::NumberModel m = detail::ParseModel(fmt);
  if (m.text_minimum) return detail::ParsePlain(text, settings.decimal_char);
  return detail::ParseWithModel(text, m, settings);
}

}  // namespace engine
