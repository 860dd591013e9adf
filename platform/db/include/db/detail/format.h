// The fixed format settings of the dataset layer and the conversions that
// follow them: decimal separator ',', no thousands separator in plain text
// forms, short date "dd/mm/yyyy", long time "hh:nn:ss". Every text form of a
// number or a date made by this layer comes from here, so that the runtime's
// format settings can replace this file in one step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace db::detail {

inline constexpr char kDecimalSeparator = ',';

// FloatToStr: up to 15 significant digits, no trailing zeros, the decimal
// separator ','; exponent form ("1E20", "1,5E-7") beyond 15 digits.
std::string FloatToStr(double value);
// StrToFloat: accepts blanks around, a sign, digits with ',' (or '.') as the
// decimal separator and an exponent. EConvertError
// "'abc' is not a valid floating point value" otherwise.
double StrToFloat(std::string_view text);
// StrToInt: EConvertError "'abc' is not a valid integer value".
std::int64_t StrToInt(std::string_view text);

// DateTimeToStr: "dd/mm/yyyy", followed by " hh:nn:ss" when the time is not
// midnight.
std::string DateTimeToStr(double date_time);
// StrToDateTime: "d/m/yyyy" with an optional " h:n[:s]". Two-digit years are
// taken as 20yy below 50, 19yy otherwise. EConvertError
// "'x' is not a valid date and time" (or "... is not a valid date").
double StrToDateTime(std::string_view text);

// Days since 30/12/1899 from a calendar date and time, and back.
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
struct DateParts {
  int year, month, day, hour, minute, second;
};
DateParts DecodeDateTime(double date_time);

// FormatFloat with the class library's format strings: up to three sections
// split by ';' (positive, negative, zero), '0' and '#' digit places, '.' the
// decimal point, ',' thousands separators, quoted literals. The output uses
// the fixed separators ('.' for thousands, ',' for decimals).
std::string FormatFloat(std::string_view format, double value);
// FormatDateTime for the specifiers d, dd, m, mm, yy, yyyy, h, hh, n, nn, s,
// ss, '/' and ':' and quoted literals.
std::string FormatDateTime(std::string_view format, double date_time);

}  // namespace db::detail
