// Calendar arithmetic on the day count, the process clock, FormatDateTime and
// the date and time scanners.
#include "rtl/datetime.h"

#include <sys/time.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "conversion_error.h"
#include "rtl/exceptions.h"

namespace rtl {
namespace {

constexpr std::int64_t kMSecsPerDay = 86400000;
// Days from 1/1/0001 to 30/12/1899; 1/1/0001 is day 1 and a Monday.
constexpr std::int64_t kDateDelta = 693594;

// Days from 1/1/0001 (day 1) of a valid date.
std::int64_t DaysFromCivil(int year, int month, int day) {
  static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const std::int64_t y = year - 1;
  std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kBefore[month - 1] + day;
  if (month > 2 && IsLeapYear(year)) ++days;
  return days;
}

// The moment split as the class library splits it: days from 1/1/0001 and
// milliseconds into the day, after rounding to the millisecond.
struct TimeStamp {
  std::int64_t date;
  std::int64_t time;
};

TimeStamp ToTimeStamp(TDateTime value) {
  const auto ms = static_cast<std::int64_t>(std::nearbyint(value.Value() * kMSecsPerDay));
  return {kDateDelta + ms / kMSecsPerDay, std::llabs(ms) % kMSecsPerDay};
}

std::int64_t ToMilliseconds(TDateTime value) {
  TimeStamp ts = ToTimeStamp(value);
  return ts.date * kMSecsPerDay + ts.time;
}

struct Parts {
  std::uint16_t year, month, day, hour, minute, second, msec;
  int day_of_week;
};

Parts Decode(TDateTime value) {
  Parts p{};
  DecodeDate(value, p.year, p.month, p.day);
  DecodeTime(value, p.hour, p.minute, p.second, p.msec);
  p.day_of_week = DayOfWeek(value);
  return p;
}

std::function<TDateTime()>& ClockSlot() {
  static std::function<TDateTime()> clock;
  return clock;
}

TDateTime SystemNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm local{};
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &local);
  return TDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).Value() +
                   EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                              static_cast<int>(tv.tv_usec / 1000))
                       .Value());
}

// ---- FormatDateTime -------------------------------------------------------

void AppendNumber(std::string& out, int value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", digits, value);
  out += buf;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  }
  return true;
}

// True when an am/pm marker follows in the rest of the format.
bool HasAmPmAfter(std::string_view format, std::size_t from) {
  for (std::size_t i = from; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '"' || c == '\'') {
      std::size_t close = format.find(c, i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (StartsWithNoCase(format, i, "AM/PM") || StartsWithNoCase(format, i, "A/P") ||
               StartsWithNoCase(format, i, "AMPM")) {
      return true;
    }
  }
  return false;
}

class DateTimeFormatter {
 public:
  DateTimeFormatter(const Parts& parts, const TFormatSettings& s) : p_(parts), s_(s) {}

  void Append(std::string_view format, int level) {
    char last_token = ' ';
    std::size_t i = 0;
    while (i < format.size()) {
      const char starter = format[i];
      std::size_t count = 1;
      while (i + count < format.size() && format[i + count] == starter) ++count;
      char token = static_cast<char>(std::toupper(static_cast<unsigned char>(starter)));
      const bool letter = token >= 'A' && token <= 'Z';
      if (letter) {
        if (token == 'M' && last_token == 'H') token = 'N';
        last_token = token;
      }
      switch (letter ? token : starter) {
        case 'Y':
          if (count <= 2)
            AppendNumber(out_, p_.year % 100, 2);
          else
            AppendNumber(out_, p_.year, 4);
          break;
        case 'M':
          if (count <= 2)
            AppendNumber(out_, p_.month, static_cast<int>(count));
          else if (count == 3)
            out_ += s_.ShortMonthNames[p_.month - 1];
          else
            out_ += s_.LongMonthNames[p_.month - 1];
          break;
        case 'D':
          if (count <= 2)
            AppendNumber(out_, p_.day, static_cast<int>(count));
          else if (count == 3)
            out_ += s_.ShortDayNames[p_.day_of_week - 1];
          else if (count == 4)
            out_ += s_.LongDayNames[p_.day_of_week - 1];
          else
            Nested(count == 5 ? s_.ShortDateFormat : s_.LongDateFormat, level);
          break;
        case 'H': {
          int hour = p_.hour;
          if (HasAmPmAfter(format, i + count)) {
            if (hour == 0)
              hour = 12;
            else if (hour > 12)
              hour -= 12;
          }
          AppendNumber(out_, hour, count >= 2 ? 2 : 1);
          break;
        }
        case 'N':
          AppendNumber(out_, p_.minute, count >= 2 ? 2 : 1);
          break;
        case 'S':
          AppendNumber(out_, p_.second, count >= 2 ? 2 : 1);
          break;
        case 'Z':
          AppendNumber(out_, p_.msec, count >= 3 ? 3 : 1);
          break;
        case 'T':
          Nested(count == 1 ? s_.ShortTimeFormat : s_.LongTimeFormat, level);
          break;
        case 'C':
          Nested(s_.ShortDateFormat, level);
          if (p_.hour != 0 || p_.minute != 0 || p_.second != 0 || p_.msec != 0) {
            out_ += ' ';
            Nested(s_.LongTimeFormat, level);
          }
          break;
        case 'A':
          count = AmPm(format, i);
          break;
        case '/':
          out_ += s_.DateSeparator;
          count = 1;
          break;
        case ':':
          out_ += s_.TimeSeparator;
          count = 1;
          break;
        case '"':
        case '\'': {
          std::size_t close = format.find(starter, i + 1);
          std::size_t stop = close == std::string_view::npos ? format.size() : close;
          out_.append(format.substr(i + 1, stop - i - 1));
          count = (close == std::string_view::npos ? format.size() : close + 1) - i;
          break;
        }
        default:
          out_.append(format.substr(i, count));
          break;
      }
      i += count;
    }
  }

  std::string Result() { return std::move(out_); }

 private:
  void Nested(std::string_view format, int level) {
    if (level < 2) Append(format, level + 1);
  }

  // Writes the am/pm marker at `i`; returns the characters it took.
  std::size_t AmPm(std::string_view format, std::size_t i) {
    const bool pm = p_.hour >= 12;
    auto cased = [&](std::size_t at, std::string_view upper, std::string_view lower) {
      return std::islower(static_cast<unsigned char>(format[at])) ? std::string(lower)
                                                                  : std::string(upper);
    };
    if (StartsWithNoCase(format, i, "AM/PM")) {
      out_ += pm ? cased(i + 3, "PM", "pm") : cased(i, "AM", "am");
      return 5;
    }
    if (StartsWithNoCase(format, i, "A/P")) {
      out_ += pm ? cased(i + 2, "P", "p") : cased(i, "A", "a");
      return 3;
    }
    if (StartsWithNoCase(format, i, "AMPM")) {
      out_ += pm ? s_.TimePMString : s_.TimeAMString;
      return 4;
    }
    out_.push_back(format[i]);
    return 1;
  }

  const Parts p_;
  const TFormatSettings& s_;
  std::string out_;
};

// ---- scanning ---------------------------------------------------------------

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ == text_.size();
  }
  bool Char(std::string_view c) {
    SkipBlanks();
    if (c.empty() || text_.substr(pos_, c.size()) != c) return false;
    pos_ += c.size();
    return true;
  }
  // Reads up to `max_digits` decimal digits; `length` is how many.
  bool Number(int& value, int& length, int max_digits = 9) {
    SkipBlanks();
    value = 0;
    length = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) &&
           length < max_digits) {
      value = value * 10 + (text_[pos_++] - '0');
      ++length;
    }
    return length > 0;
  }
  bool Word(std::string_view upper_word) {
    SkipBlanks();
    if (!StartsWithNoCase(text_, pos_, upper_word)) return false;
    pos_ += upper_word.size();
    return true;
  }
  std::size_t Position() const { return pos_; }
  void Rewind(std::size_t pos) { pos_ = pos; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

enum class DateOrder { DMY, MDY, YMD };

DateOrder OrderOf(std::string_view short_date_format) {
  for (char c : short_date_format) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'Y':
        return DateOrder::YMD;
      case 'M':
        return DateOrder::MDY;
      case 'D':
        return DateOrder::DMY;
      default:
        break;
    }
  }
  return DateOrder::DMY;
}

std::optional<TDateTime> ScanDate(Scanner& in, const TFormatSettings& s) {
  int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
  if (!in.Number(n1, l1, 4) || !in.Char(s.DateSeparator) || !in.Number(n2, l2, 4)) {
    return std::nullopt;
  }
  const bool three = in.Char(s.DateSeparator);
  if (three && !in.Number(n3, l3, 4)) return std::nullopt;
  std::uint16_t current_year = 0, m = 0, d = 0;
  DecodeDate(Now(), current_year, m, d);
  int year = current_year, month = 0, day = 0, year_length = 4;
  switch (OrderOf(s.ShortDateFormat)) {
    case DateOrder::DMY:
      day = n1, month = n2;
      if (three) year = n3, year_length = l3;
      break;
    case DateOrder::MDY:
      month = n1, day = n2;
      if (three) year = n3, year_length = l3;
      break;
    case DateOrder::YMD:
      if (three)
        year = n1, year_length = l1, month = n2, day = n3;
      else
        month = n1, day = n2;
      break;
  }
  if (year_length <= 2) {
    const int century_base = current_year - s.TwoDigitYearCenturyWindow;
    year += century_base / 100 * 100;
    if (s.TwoDigitYearCenturyWindow > 0 && year < century_base) year += 100;
  }
  return TryEncodeDate(year, month, day);
}

std::optional<TDateTime> ScanTime(Scanner& in, const TFormatSettings& s) {
  int hour = 0, minute = 0, second = 0, msec = 0, length = 0;
  if (!in.Number(hour, length, 2) || !in.Char(s.TimeSeparator) || !in.Number(minute, length, 2)) {
    return std::nullopt;
  }
  if (in.Char(s.TimeSeparator)) {
    if (!in.Number(second, length, 2)) return std::nullopt;
    if (in.Char(".") || in.Char(s.DecimalSeparator)) {
      if (!in.Number(msec, length, 3)) return std::nullopt;
    }
  }
  auto marker = [&in](std::string_view fixed, const std::string& local) {
    return in.Word(fixed) || (!local.empty() && in.Word(local));
  };
  const bool am = marker("AM", s.TimeAMString);
  const bool pm = !am && marker("PM", s.TimePMString);
  if (am || pm) {
    if (hour < 1 || hour > 12) return std::nullopt;
    if (am && hour == 12) hour = 0;
    if (pm && hour < 12) hour += 12;
  }
  return TryEncodeTime(hour, minute, second, msec);
}

template <typename Scan>
std::optional<TDateTime> ScanWhole(std::string_view text, const TFormatSettings& s, Scan scan) {
  Scanner in(text);
  auto value = scan(in, s);
  if (!value || !in.AtEnd()) return std::nullopt;
  return value;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInAMonth(year, month)) {
    return std::nullopt;
  }
  return TDateTime(static_cast<double>(DaysFromCivil(year, month, day) - kDateDelta));
}

TDateTime EncodeDate(int year, int month, int day) {
  if (auto v = TryEncodeDate(year, month, day)) return *v;
  throw EConvertError("Invalid argument to date encode");
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    return std::nullopt;
  }
  const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return TDateTime(static_cast<double>(ms) / kMSecsPerDay);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (auto v = TryEncodeTime(hour, minute, second, millisecond)) return *v;
  throw EConvertError("Invalid argument to time encode");
}

void DecodeDate(TDateTime value, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day) {
  const std::int64_t days = ToTimeStamp(value).date;
  if (days <= 0) {
    year = month = day = 0;
    return;
  }
  // Civil date from a day count (days since 1/3/0000 in 400-year eras).
  const std::int64_t z = days + 305;
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  year = static_cast<std::uint16_t>(y);
  month = static_cast<std::uint16_t>(m);
  day = static_cast<std::uint16_t>(d);
}

void DecodeTime(TDateTime value, std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                std::uint16_t& millisecond) {
  std::int64_t ms = ToTimeStamp(value).time;
  millisecond = static_cast<std::uint16_t>(ms % 1000);
  ms /= 1000;
  second = static_cast<std::uint16_t>(ms % 60);
  ms /= 60;
  minute = static_cast<std::uint16_t>(ms % 60);
  hour = static_cast<std::uint16_t>(ms / 60);
}

TDateTime IncMonth(TDateTime value, int months) {
  std::uint16_t y = 0, m = 0, d = 0;
  DecodeDate(value, y, m, d);
  const int total = y * 12 + (m - 1) + months;
  const int year = total / 12;
  const int month = total % 12 + 1;
  const int day = std::min<int>(d, DaysInAMonth(year, month));
  const double date = EncodeDate(year, month, day).Value();
  const double time = std::fabs(value.Value() - std::trunc(value.Value()));
  return TDateTime(date >= 0 ? date + time : date - time);
}

int DayOfWeek(TDateTime value) { return static_cast<int>(ToTimeStamp(value).date % 7) + 1; }

int DaysBetween(TDateTime a, TDateTime b) {
  return static_cast<int>(std::llabs(ToMilliseconds(a) - ToMilliseconds(b)) / kMSecsPerDay);
}

const char* const kClockVariable = OST_CLOCK_VARIABLE;

namespace {

// The moment kClockVariable names, when it is set and not empty.
std::optional<TDateTime> FixedNow() {
  const char* fixed = std::getenv(kClockVariable);
  if (fixed == nullptr || *fixed == 0) return std::nullopt;
  int d = 0, m = 0, y = 0, h = 0, mi = 0, s = 0, used = 0;
  const int fields =
      std::sscanf(fixed, "%d/%d/%d %n%d:%d:%d%n", &d, &m, &y, &used, &h, &mi, &s, &used);
  const std::optional<TDateTime> date = fields >= 3 ? TryEncodeDate(y, m, d) : std::nullopt;
  const std::optional<TDateTime> time = TryEncodeTime(h, mi, s, 0);
  if (!date || !time || (fields != 3 && fields != 6) || fixed[used] != 0) {
    throw EConvertError(std::string(kClockVariable) + " '" + fixed +
                        "' is not a moment DD/MM/YYYY [HH:MM:SS]");
  }
  return TDateTime(date->Value() + time->Value());
}

}  // namespace

TDateTime Now() {
  const auto& clock = ClockSlot();
  if (clock) return clock();
  if (std::optional<TDateTime> fixed = FixedNow()) return *fixed;
  return SystemNow();
}

TDateTime Date() { return TDateTime(std::trunc(Now().Value())); }

TDateTime Time() {
  const double now = Now().Value();
  return TDateTime(now - std::trunc(now));
}

void SetClock(std::function<TDateTime()> clock) { ClockSlot() = std::move(clock); }

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& s) {
  DateTimeFormatter f(Decode(value), s);
  f.Append(format.empty() ? std::string_view("c") : format, 0);
  return f.Result();
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings());
}

std::string DateToStr(TDateTime value, const TFormatSettings& s) {
  return FormatDateTime("ddddd", value, s);
}
std::string DateToStr(TDateTime value) { return DateToStr(value, FormatSettings()); }

std::string TimeToStr(TDateTime value, const TFormatSettings& s) {
  return FormatDateTime("tt", value, s);
}
std::string TimeToStr(TDateTime value) { return TimeToStr(value, FormatSettings()); }

std::string DateTimeToStr(TDateTime value, const TFormatSettings& s) {
  return FormatDateTime("c", value, s);
}
std::string DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings()); }

std::optional<TDateTime> TryStrToDate(std::string_view text, const TFormatSettings& s) {
  return ScanWhole(text, s, ScanDate);
}
std::optional<TDateTime> TryStrToDate(std::string_view text) {
  return TryStrToDate(text, FormatSettings());
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& s) {
  return detail::ValueOrConvertError(TryStrToDate(text, s), text, "date");
}
TDateTime StrToDate(std::string_view text) { return StrToDate(text, FormatSettings()); }

std::optional<TDateTime> TryStrToTime(std::string_view text, const TFormatSettings& s) {
  return ScanWhole(text, s, ScanTime);
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& s) {
  return detail::ValueOrConvertError(TryStrToTime(text, s), text, "time");
}
TDateTime StrToTime(std::string_view text) { return StrToTime(text, FormatSettings()); }

std::optional<TDateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& s) {
  Scanner in(text);
  std::optional<TDateTime> date = ScanDate(in, s);
  if (!date) {
    in.Rewind(0);
    auto time = ScanTime(in, s);
    if (!time || !in.AtEnd()) return std::nullopt;
    return time;
  }
  if (in.AtEnd()) return date;
  auto time = ScanTime(in, s);
  if (!time || !in.AtEnd()) return std::nullopt;
  const double d = date->Value();
  return TDateTime(d >= 0 ? d + time->Value() : d - time->Value());
}
std::optional<TDateTime> TryStrToDateTime(std::string_view text) {
  return TryStrToDateTime(text, FormatSettings());
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& s) {
  return detail::ValueOrConvertError(TryStrToDateTime(text, s), text, "date and time");
}
TDateTime StrToDateTime(std::string_view text) { return StrToDateTime(text, FormatSettings()); }

}  // namespace rtl
