// The DATE value (days since 30/12/1899, whole seconds) and Oracle's date
// functions on it: ADD_MONTHS, MONTHS_BETWEEN, LAST_DAY, TRUNC and ROUND with
// a unit, and the machine clock.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <string>

#include "internal.h"

namespace engine {
namespace detail {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Day number of 01/01/1970 counted from 30/12/1899.
constexpr std::int64_t kUnixEpochDay = 25569;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Monday of ISO week 1 of `year`.
std::int64_t IsoYearStart(int year) {
  std::int64_t jan4 = DaysFromCivil(year, 1, 4);
  int weekday = (DayOfWeek(jan4) + 5) % 7;  // 0 = Monday
  return jan4 - weekday;
}

// The start of the period of `unit` that holds `seconds`, and its length
// in seconds when the period has a fixed length (0 otherwise).
std::int64_t PeriodStart(std::int64_t seconds, DateUnit unit) {
  std::int64_t day = FloorDiv(seconds, kSecondsPerDay);
  int y, m, d;
  CivilFromDays(day, y, m, d);
  switch (unit) {
    case DateUnit::kCentury:
      return DaysFromCivil((y - 1) / 100 * 100 + 1, 1, 1) * kSecondsPerDay;
    case DateUnit::kYear:
      return DaysFromCivil(y, 1, 1) * kSecondsPerDay;
    case DateUnit::kIsoYear:
      return (day - (IsoWeek(day) - 1) * 7 - (DayOfWeek(day) + 5) % 7) * kSecondsPerDay;
    case DateUnit::kQuarter:
      return DaysFromCivil(y, (m - 1) / 3 * 3 + 1, 1) * kSecondsPerDay;
    case DateUnit::kMonth:
      return DaysFromCivil(y, m, 1) * kSecondsPerDay;
    case DateUnit::kWeek: {
      std::int64_t jan1 = DaysFromCivil(y, 1, 1);
      return (jan1 + (day - jan1) / 7 * 7) * kSecondsPerDay;
    }
    case DateUnit::kIsoWeek:
      return (day - (DayOfWeek(day) + 5) % 7) * kSecondsPerDay;
    case DateUnit::kMonthWeek: {
      std::int64_t first = DaysFromCivil(y, m, 1);
      return (first + (day - first) / 7 * 7) * kSecondsPerDay;
    }
    case DateUnit::kDay:
      return day * kSecondsPerDay;
    case DateUnit::kWeekStart:
      return (day - (DayOfWeek(day) - 1)) * kSecondsPerDay;
    case DateUnit::kHour:
      return FloorDiv(seconds, 3600) * 3600;
    case DateUnit::kMinute:
      return FloorDiv(seconds, 60) * 60;
  }
  return seconds;
}

// The start of the next period of `unit` after the one starting at `start`.
std::int64_t NextPeriod(std::int64_t start, DateUnit unit) {
  std::int64_t day = FloorDiv(start, kSecondsPerDay);
  int y, m, d;
  CivilFromDays(day, y, m, d);
  switch (unit) {
    case DateUnit::kCentury:
      return DaysFromCivil(y + 100, 1, 1) * kSecondsPerDay;
    case DateUnit::kYear:
      return DaysFromCivil(y + 1, 1, 1) * kSecondsPerDay;
    case DateUnit::kIsoYear:
      return IsoYearStart(y + 1 + (m == 12 ? 1 : 0)) * kSecondsPerDay;
    case DateUnit::kQuarter:
      return DateSeconds(AddMonths(DateFromSeconds(start), 3));
    case DateUnit::kMonth:
      return DateSeconds(AddMonths(DateFromSeconds(start), 1));
    case DateUnit::kWeek:
    case DateUnit::kIsoWeek:
    case DateUnit::kMonthWeek:
    case DateUnit::kWeekStart:
      return start + 7 * kSecondsPerDay;
    case DateUnit::kDay:
      return start + kSecondsPerDay;
    case DateUnit::kHour:
      return start + 3600;
    case DateUnit::kMinute:
      return start + 60;
  }
  return start;
}

}  // namespace

std::span<const DateUnitName> DateUnitNames() {
  static constexpr DateUnitName kNames[] = {
      {"CC", DateUnit::kCentury},    {"SCC", DateUnit::kCentury},  {"SYYYY", DateUnit::kYear},
      {"YYYY", DateUnit::kYear},     {"YEAR", DateUnit::kYear},    {"SYEAR", DateUnit::kYear},
      {"YYY", DateUnit::kYear},      {"YY", DateUnit::kYear},      {"Y", DateUnit::kYear},
      {"IYYY", DateUnit::kIsoYear},  {"IYY", DateUnit::kIsoYear},  {"IY", DateUnit::kIsoYear},
      {"I", DateUnit::kIsoYear},     {"Q", DateUnit::kQuarter},    {"MONTH", DateUnit::kMonth},
      {"MON", DateUnit::kMonth},     {"MM", DateUnit::kMonth},     {"RM", DateUnit::kMonth},
      {"WW", DateUnit::kWeek},       {"IW", DateUnit::kIsoWeek},   {"W", DateUnit::kMonthWeek},
      {"DDD", DateUnit::kDay},       {"DD", DateUnit::kDay},       {"J", DateUnit::kDay},
      {"DAY", DateUnit::kWeekStart}, {"DY", DateUnit::kWeekStart}, {"D", DateUnit::kWeekStart},
      {"HH", DateUnit::kHour},       {"HH12", DateUnit::kHour},    {"HH24", DateUnit::kHour},
      {"MI", DateUnit::kMinute},
  };
  return kNames;
}

DateUnit ParseDateUnit(std::string_view fmt) {
  std::string name;
  for (char c : fmt) name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  for (const DateUnitName& e : DateUnitNames()) {
    if (name == e.name) return e.unit;
  }
  ThrowOra(1899);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Proleptic Gregorian calendar (H. Hinnant's day algorithms).
std::int64_t DaysFromCivil(int year, int month, int day) {
  std::int64_t y = year - (month <= 2 ? 1 : 0);
  std::int64_t era = FloorDiv(y, 400);
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kUnixEpochDay;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  std::int64_t z = days - kUnixEpochDay + 719468;
  std::int64_t era = FloorDiv(z, 146097);
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

std::int64_t DateSeconds(double date) {
  // Days of the years 1 to 9999 (and NaN) only: anything else is no DATE.
  if (!(date > -693600.0 && date < 2958470.0)) ThrowOra(1841);
  return std::llround(date * kSecondsPerDay);
}

double DateFromSeconds(std::int64_t seconds) {
  return static_cast<double>(seconds) / kSecondsPerDay;
}

int DayOfWeek(std::int64_t days) { return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1; }

int IsoWeek(std::int64_t days) {
  int y, m, d;
  CivilFromDays(days, y, m, d);
  std::int64_t start = IsoYearStart(y + 1);
  if (days < start) start = IsoYearStart(y);
  if (days < start) start = IsoYearStart(y - 1);
  return static_cast<int>((days - start) / 7 + 1);
}

double AddMonths(double date, std::int64_t months) {
  DateParts p = PartsFromDate(date);
  std::int64_t index = static_cast<std::int64_t>(p.year) * 12 + (p.month - 1) + months;
  if (index < 12 || index >= 10000 * 12) ThrowOra(1841);
  int year = static_cast<int>(index / 12), month = static_cast<int>(index % 12) + 1;
  int last = DaysInMonth(year, month);
  // The last day of a month goes to the last day of the other month.
  int day = (p.day == DaysInMonth(p.year, p.month) || p.day > last) ? last : p.day;
  return DateFromParts(year, month, day, p.hour, p.minute, p.second);
}

double MonthsBetween(double later, double earlier) {
  DateParts a = PartsFromDate(later), b = PartsFromDate(earlier);
  double months = (a.year - b.year) * 12.0 + (a.month - b.month);
  bool a_last = a.day == DaysInMonth(a.year, a.month);
  bool b_last = b.day == DaysInMonth(b.year, b.month);
  if (a.day == b.day || (a_last && b_last)) return months;
  // The rest on a 31-day month, time of day included.
  double seconds_a = ((a.day * 24.0 + a.hour) * 60 + a.minute) * 60 + a.second;
  double seconds_b = ((b.day * 24.0 + b.hour) * 60 + b.minute) * 60 + b.second;
  return months + (seconds_a - seconds_b) / (31.0 * kSecondsPerDay);
}

double LastDay(double date) {
  DateParts p = PartsFromDate(date);
  return DateFromParts(p.year, p.month, DaysInMonth(p.year, p.month), p.hour, p.minute, p.second);
}

double TruncDate(double date, std::string_view fmt) {
  return DateFromSeconds(PeriodStart(DateSeconds(date), ParseDateUnit(fmt)));
}

double RoundDate(double date, std::string_view fmt) {
  DateUnit unit = ParseDateUnit(fmt);
  std::int64_t seconds = DateSeconds(date);
  std::int64_t start = PeriodStart(seconds, unit);
  std::int64_t next = NextPeriod(start, unit);
  int y, m, d;
  CivilFromDays(FloorDiv(start, kSecondsPerDay), y, m, d);
  // Where Oracle turns to the next period: the 16th for months, the 16th of
  // the quarter's second month, 1 July for years, mid-period otherwise.
  std::int64_t turn;
  switch (unit) {
    case DateUnit::kMonth:
      turn = DaysFromCivil(y, m, 16) * kSecondsPerDay;
      break;
    case DateUnit::kQuarter:
      turn = DaysFromCivil(y, m + 1, 16) * kSecondsPerDay;
      break;
    case DateUnit::kYear:
      turn = DaysFromCivil(y, 7, 1) * kSecondsPerDay;
      break;
    case DateUnit::kCentury:
      turn = DaysFromCivil(y + 50, 1, 1) * kSecondsPerDay;
      break;
    default:
      turn = start + (next - start + 1) / 2;
      break;
  }
  return DateFromSeconds(seconds >= turn ? next : start);
}

}  // namespace detail

double DateFromParts(int year, int month, int day, int hour, int minute, int second) {
  using detail::ThrowOra;
  if (year < 1 || year > 9999) ThrowOra(1841);
  if (month < 1 || month > 12) ThrowOra(1843);
  if (day < 1 || day > 31) ThrowOra(1847);
  if (day > detail::DaysInMonth(year, month)) ThrowOra(1839);
  if (hour < 0 || hour > 23) ThrowOra(1850);
  if (minute < 0 || minute > 59) ThrowOra(1851);
  if (second < 0 || second > 59) ThrowOra(1852);
  std::int64_t days = detail::DaysFromCivil(year, month, day);
  return detail::DateFromSeconds(days * detail::kSecondsPerDay + hour * 3600 + minute * 60 +
                                 second);
}

DateParts PartsFromDate(double date) {
  std::int64_t seconds = detail::DateSeconds(date);
  std::int64_t days = detail::FloorDiv(seconds, detail::kSecondsPerDay);
  std::int64_t rest = seconds - days * detail::kSecondsPerDay;
  DateParts p{};
  detail::CivilFromDays(days, p.year, p.month, p.day);
  p.hour = static_cast<int>(rest / 3600);
  p.minute = static_cast<int>(rest / 60 % 60);
  p.second = static_cast<int>(rest % 60);
  return p;
}

double SystemNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, std::min(local.tm_sec, 59));
}

}  // namespace engine
