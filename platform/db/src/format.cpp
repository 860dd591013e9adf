// Text forms of numbers and dates under the layer's fixed format settings.
#include "db/detail/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "db/errors.h"

namespace db::detail {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Days from 01/01/1970 for a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// 30/12/1899 counted from 01/01/1970.
constexpr std::int64_t kEpochShift = -25569;

bool DaysInMonthOk(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  int limit = kDays[month - 1];
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) limit = 29;
  return day <= limit;
}

std::string Pad2(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Reads an unsigned decimal number at `pos`; false when there is none.
bool ReadNumber(std::string_view text, std::size_t& pos, int& out) {
  std::size_t start = pos;
  int value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 5) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  out = value;
  return pos > start;
}

}  // namespace

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string text = buf;
  std::string out;
  std::size_t e = text.find('E');
  std::string mantissa = e == std::string::npos ? text : text.substr(0, e);
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  for (char& c : mantissa) {
    if (c == '.') c = kDecimalSeparator;
  }
  out = mantissa;
  if (e != std::string::npos) {
    // "1E+20" -> "1E20", "1E-07" -> "1E-7".
    std::string exponent = text.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    std::size_t i = (exponent[0] == '+' || exponent[0] == '-') ? 1 : 0;
    while (i + 1 < exponent.size() && exponent[i] == '0') ++i;
    out += 'E';
    if (negative) out += '-';
    out += exponent.substr(i);
  }
  if (out == "-0") out = "0";
  return out;
}

double StrToFloat(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  std::string normal(t);
  bool ok = !normal.empty();
  int separators = 0;
  for (char& c : normal) {
    if (c == ',' || c == '.') {
      c = '.';
      ++separators;
    } else if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E')) {
      ok = false;
    }
  }
  if (separators > 1) ok = false;
  double value = 0;
  if (ok) {
    char* end = nullptr;
    value = std::strtod(normal.c_str(), &end);
    ok = end != nullptr && *end == '\0' && end != normal.c_str();
  }
  if (!ok) throw errors::InvalidFloat(text);
  return value;
}

std::int64_t StrToInt(std::string_view text) {
  std::string normal(TrimBlanks(text));
  bool ok = !normal.empty();
  for (std::size_t i = 0; i < normal.size() && ok; ++i) {
    char c = normal[i];
    ok = (c >= '0' && c <= '9') || (i == 0 && (c == '+' || c == '-'));
  }
  std::int64_t value = 0;
  if (ok) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(normal.c_str(), &end, 10);
    ok = errno == 0 && end != nullptr && *end == '\0' && end != normal.c_str() + 0 &&
         !(normal.size() == 1 && (normal[0] == '+' || normal[0] == '-'));
  }
  if (!ok) throw errors::InvalidInteger(text);
  return value;
}

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  std::int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochShift;
  return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

DateParts DecodeDateTime(double date_time) {
  double whole = std::floor(date_time);
  std::int64_t seconds = std::llround((date_time - whole) * 86400.0);
  std::int64_t days = static_cast<std::int64_t>(whole);
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  DateParts p{};
  CivilFromDays(days + kEpochShift, p.year, p.month, p.day);
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

std::string DateTimeToStr(double date_time) {
  DateParts p = DecodeDateTime(date_time);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
  std::string out = buf;
  if (p.hour != 0 || p.minute != 0 || p.second != 0) {
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", p.hour, p.minute, p.second);
    out += buf;
  }
  return out;
}

double StrToDateTime(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  std::size_t pos = 0;
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  bool ok = ReadNumber(t, pos, day) && pos < t.size() && t[pos++] == '/' &&
            ReadNumber(t, pos, month) && pos < t.size() && t[pos++] == '/';
  std::size_t year_start = pos;
  ok = ok && ReadNumber(t, pos, year);
  if (ok && pos - year_start <= 2) year += year < 50 ? 2000 : 1900;
  ok = ok && DaysInMonthOk(year, month, day);
  bool has_time = false;
  if (ok && pos < t.size()) {
    has_time = true;
    while (pos < t.size() && t[pos] == ' ') ++pos;
    ok =
        ReadNumber(t, pos, hour) && pos < t.size() && t[pos++] == ':' && ReadNumber(t, pos, minute);
    if (ok && pos < t.size()) ok = t[pos++] == ':' && ReadNumber(t, pos, second);
    ok = ok && pos == t.size() && hour < 24 && minute < 60 && second < 60;
  }
  if (!ok) throw errors::InvalidDateTime(text, has_time);
  return EncodeDateTime(year, month, day, hour, minute, second);
}

namespace {

// One section of a float format, parsed.
struct FloatSection {
  std::string prefix, suffix;  // literal text around the digit pattern
  int min_int = 0;             // '0' places before the point
  int min_frac = 0;            // '0' places after the point
  int max_frac = 0;            // all places after the point
  bool thousands = false;
  bool any_digit = false;
};

FloatSection ParseSection(std::string_view s) {
  FloatSection f;
  bool in_digits = false, after_point = false, done_digits = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"' || c == '\'') {
      std::size_t end = s.find(c, i + 1);
      std::string lit(s.substr(i + 1, end == std::string_view::npos ? s.npos : end - i - 1));
      (in_digits || done_digits ? f.suffix : f.prefix) += lit;
      if (in_digits) done_digits = true, in_digits = false;
      i = end == std::string_view::npos ? s.size() : end;
      continue;
    }
    bool digit_char = !done_digits && (c == '0' || c == '#' || c == '.' || c == ',');
    if (digit_char) {
      in_digits = true;
      f.any_digit = true;
      if (c == '.') {
        after_point = true;
      } else if (c == ',') {
        if (!after_point) f.thousands = true;
      } else if (after_point) {
        ++f.max_frac;
        if (c == '0') f.min_frac = f.max_frac;
      } else if (c == '0') {
        ++f.min_int;
      }
      continue;
    }
    if (in_digits) {
      in_digits = false;
      done_digits = true;
    }
    (done_digits ? f.suffix : f.prefix) += c;
  }
  return f;
}

std::vector<std::string_view> SplitSections(std::string_view format) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(format.substr(start));
  return out;
}

}  // namespace

std::string FormatFloat(std::string_view format, double value) {
  if (format.empty()) return FloatToStr(value);
  std::vector<std::string_view> sections = SplitSections(format);
  std::string_view chosen = sections[0];
  bool negative = value < 0;
  bool use_sign = true;
  if (negative && sections.size() >= 2 && !sections[1].empty()) {
    chosen = sections[1];
    use_sign = false;
  }
  FloatSection f = ParseSection(chosen);
  if (!f.any_digit) return f.prefix + f.suffix;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", f.max_frac, std::fabs(value));
  std::string digits = buf;
  std::string int_part = digits.substr(0, digits.find('.'));
  std::string frac_part =
      digits.find('.') == std::string::npos ? "" : digits.substr(digits.find('.') + 1);
  bool is_zero = int_part.find_first_not_of('0') == std::string::npos &&
                 frac_part.find_first_not_of('0') == std::string::npos;
  if (is_zero && sections.size() >= 3 && !sections[2].empty()) {
    FloatSection z = ParseSection(sections[2]);
    if (!z.any_digit) return z.prefix + z.suffix;
    f = z;
    use_sign = false;
    negative = false;
  }
  if (is_zero) negative = false;
  while (static_cast<int>(frac_part.size()) > f.min_frac && !frac_part.empty() &&
         frac_part.back() == '0') {
    frac_part.pop_back();
  }
  std::size_t first = int_part.find_first_not_of('0');
  int_part = first == std::string::npos ? "" : int_part.substr(first);
  while (static_cast<int>(int_part.size()) < f.min_int) int_part.insert(0, "0");
  if (f.thousands) {
    std::string grouped;
    int count = 0;
    for (auto it = int_part.rbegin(); it != int_part.rend(); ++it) {
      if (count > 0 && count % 3 == 0) grouped.insert(0, 1, '.');
      grouped.insert(0, 1, *it);
      ++count;
    }
    int_part = grouped;
  }
  std::string out = f.prefix;
  if (negative && use_sign) out.insert(0, "-");
  out += int_part;
  if (!frac_part.empty()) out += kDecimalSeparator + frac_part;
  out += f.suffix;
  return out;
}

std::string FormatDateTime(std::string_view format, double date_time) {
  DateParts p = DecodeDateTime(date_time);
  std::string out;
  std::size_t i = 0;
  auto run = [&](char c) {
    std::size_t n = 0;
    while (i + n < format.size() &&
           (format[i + n] == c || format[i + n] == c - 32 || format[i + n] == c + 32)) {
      ++n;
    }
    return n;
  };
  while (i < format.size()) {
    char c = static_cast<char>(format[i] | 0x20);
    if (format[i] == '"' || format[i] == '\'') {
      std::size_t end = format.find(format[i], i + 1);
      out += format.substr(i + 1, end == std::string_view::npos ? format.npos : end - i - 1);
      i = end == std::string_view::npos ? format.size() : end + 1;
      continue;
    }
    std::size_t n =
        (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's') ? run(c) : 0;
    if (n == 0) {
      out += format[i++];
      continue;
    }
    i += n;
    switch (c) {
      case 'd':
        out += n >= 2 ? Pad2(p.day) : std::to_string(p.day);
        break;
      case 'm':
        out += n >= 2 ? Pad2(p.month) : std::to_string(p.month);
        break;
      case 'y':
        out += n >= 3 ? std::to_string(p.year) : Pad2(p.year % 100);
        break;
      case 'h':
        out += n >= 2 ? Pad2(p.hour) : std::to_string(p.hour);
        break;
      case 'n':
        out += n >= 2 ? Pad2(p.minute) : std::to_string(p.minute);
        break;
      case 's':
        out += n >= 2 ? Pad2(p.second) : std::to_string(p.second);
        break;
    }
  }
  return out;
}

}  // namespace db::detail
