// Building blocks shared by the units of the Oracle function library: the
// decimal view of a NUMBER, the calendar, NLS parameter strings, the date
// functions and the text functions in plain C++. The SQLite bindings
// (sqlite_functions.cpp) only convert values and call these. Nothing here
// is visible outside the library.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "decimal_steps.h"
#include "engine/errors.h"
#include "ora_errors.h"
#include "oracle_functions.h"

namespace engine::detail {

// The errors of the library, their texts the engine's (ora_errors.h).
[[noreturn]] inline void ThrowOra(int code) { throw ora::ByCode(code); }
// ORA-00932: inconsistent datatypes: expected NUMBER got BLOB
[[noreturn]] inline void ThrowInconsistentTypes(std::string_view expected, std::string_view got) {
  throw ora::InconsistentTypes(expected, got);
}
// ORA-12899 for `column` given as "SCHEMA.TABLE.COLUMN".
[[noreturn]] inline void ThrowValueTooLarge(std::string_view column, std::int64_t actual,
                                            std::int64_t maximum) {
  throw ora::ValueTooLarge(column, actual, maximum);
}

// A NUMBER as a decimal: value = 0.d1d2d3... x 10^exponent. `digits` has no
// leading or trailing zeros; zero has no digits. A REAL is seen through its
// 15 significant digits, so 2.675 rounds to 2.68 as Oracle's decimal would.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;

  bool IsZero() const { return digits.empty(); }
  // Digits before the decimal point ("" when |value| < 1).
  std::string IntegerDigits() const;
  // The first `count` digits after the decimal point, zero-padded.
  std::string FractionDigits(int count) const;
  // Digits after the decimal point that are not zero (0 for integers).
  int Scale() const;
};

Decimal ToDecimal(const Number& n);
// From digit text: `digits` any decimal digits, value = 0.digits x 10^exponent.
Decimal MakeDecimal(bool negative, std::string_view digits, int exponent);
Number FromDecimal(const Decimal& d);
// Half away from zero / toward zero at `places` after the point (negative:
// before it).
Decimal RoundDecimal(Decimal d, int places);
Decimal TruncDecimal(Decimal d, int places);

// An integral double as INTEGER when it fits, else the double (ORA-01426
// for infinities and NaN).
Number NumberFromDouble(double value);
double ToDouble(const Number& n);
bool IsZero(const Number& n);

Number RoundNumber(const Number& n, int places);
Number TruncNumber(const Number& n, int places);
Number Ceil(const Number& n);
Number Floor(const Number& n);
Number Divide(const Number& a, const Number& b);  // ORA-01476 for b = 0
// DecimalSum, DecimalDifference, DecimalProduct, DecimalQuotient: the REAL
// steps of NUMBER arithmetic, in decimal_steps.h.
Number Mod(const Number& a, const Number& b);  // sign of a; MOD(a, 0) = a
Number Power(const Number& a, const Number& b);

// Calendar. Day numbers count from 30/12/1899 (day 0, a Saturday).
std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// Seconds since 30/12/1899 00:00:00 of a DATE value.
std::int64_t DateSeconds(double date);
double DateFromSeconds(std::int64_t seconds);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(std::int64_t days);
// ISO 8601 week of the year (1..53) of a day number.
int IsoWeek(std::int64_t days);

double AddMonths(double date, std::int64_t months);
double MonthsBetween(double later, double earlier);
double LastDay(double date);
// The periods TRUNC and ROUND of a date take, and the names of their format
// models (either case); ORA-01899 for a name that is none.
enum class DateUnit {
  kCentury,
  kYear,
  kIsoYear,
  kQuarter,
  kMonth,
  kWeek,
  kIsoWeek,
  kMonthWeek,
  kDay,
  kWeekStart,
  kHour,
  kMinute
};
struct DateUnitName {
  const char* name;
  DateUnit unit;
};
std::span<const DateUnitName> DateUnitNames();  // those of one unit next to each other
DateUnit ParseDateUnit(std::string_view fmt);
// TRUNC(date, fmt) and ROUND(date, fmt); ORA-01899 for an unknown unit.
double TruncDate(double date, std::string_view fmt);
double RoundDate(double date, std::string_view fmt);

// Month and day names of a date language (AMERICAN, ENGLISH).
struct DateLanguage {
  const char* const* months;       // 12 full names, upper case
  const char* const* month_abbrs;  // 12
  const char* const* days;         // 7 from Sunday
  const char* const* day_abbrs;    // 7
};
const DateLanguage& FindDateLanguage(std::string_view name);  // ORA-12705

// The NLS settings in force for one call: the session's, overridden by the
// function's nlsparam argument ("NLS_NUMERIC_CHARACTERS = ',.'",
// "NLS_DATE_LANGUAGE = AMERICAN"); ORA-12702 for anything else.
NlsSettings WithNlsParam(const NlsSettings& nls, std::string_view nlsparam);

// Text functions over UTF-8. nullopt stands for NULL (Oracle's '').
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
std::string InitCap(std::string_view s);
std::optional<std::string> Substr(std::string_view s, std::int64_t start,
                                  std::optional<std::int64_t> length);
std::int64_t Instr(std::string_view s, std::string_view sub, std::int64_t position,
                   std::int64_t occurrence);
enum class PadSide { kLeft, kRight };
std::optional<std::string> Pad(std::string_view s, std::int64_t length, std::string_view pad,
                               PadSide side);
enum class TrimSide { kLeading, kTrailing, kBoth };
std::string TrimSet(std::string_view s, std::string_view set, TrimSide side);
std::string Replace(std::string_view s, std::string_view from, std::string_view to);
std::string Translate(std::string_view s, std::string_view from, std::string_view to);
std::string Chr(std::int64_t code);
std::int64_t Ascii(std::string_view s);
// RAW values as hex digits: HEXTORAW (an odd count has a leading 0 added;
// ORA-01465 for anything but hex digits) and RAWTOHEX (upper case).
std::string HexToBytes(std::string_view hex);
std::string BytesToHex(std::string_view bytes);
// LIKE with % and _ over characters; `escape` empty for none.
bool Like(std::string_view s, std::string_view pattern, std::string_view escape);

}  // namespace engine::detail
