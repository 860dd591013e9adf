// The class library's date-time: a day count from 30/12/1899 with the time
// of day as the fraction (so 1.25 is 31/12/1899 06:00; before that day the
// whole part counts back and the fraction still counts forward). Encoding,
// decoding and calendar arithmetic, the process clock (Now, Date, Time) that
// tests can replace, and conversions to and from text with the library's
// format settings.
//
// FormatDateTime letters (case-insensitive): d dd ddd dddd ddddd (short
// date) dddddd (long date); m mm mmm mmmm (month; m and mm right after an h
// or hh are minutes); yy yyyy; h hh; n nn; s ss; z zzz; t (short time) tt
// (long time); c (short date, then the long time when the time is not zero);
// am/pm a/p ampm (12-hour clock for the hours before them); '/' and ':' the
// settings' separators; text in double or single quotes as it stands; any
// other character as it stands.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/format_settings.h"

namespace rtl {

class TDateTime {
 public:
  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double days) : days_(days) {}
  constexpr double Value() const { return days_; }

  friend constexpr auto operator<=>(TDateTime, TDateTime) = default;
  friend constexpr TDateTime operator+(TDateTime t, double days) {
    return TDateTime(t.days_ + days);
  }
  friend constexpr TDateTime operator-(TDateTime t, double days) {
    return TDateTime(t.days_ - days);
  }
  friend constexpr double operator-(TDateTime a, TDateTime b) { return a.days_ - b.days_; }
  TDateTime& operator+=(double days) {
    days_ += days;
    return *this;
  }

 private:
  double days_ = 0;
};

// Raises EConvertError "Invalid argument to date encode" for a day that does
// not exist (years 1 to 9999).
TDateTime EncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
// Raises EConvertError "Invalid argument to time encode" out of range.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond);

// Both round the value to the nearest millisecond first, as the class
// library does.
void DecodeDate(TDateTime value, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);
void DecodeTime(TDateTime value, std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                std::uint16_t& millisecond);

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Same day `months` later (earlier when negative), the day cut to the last
// of a shorter month, the time kept.
TDateTime IncMonth(TDateTime value, int months = 1);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// Whole days between the two moments, whichever comes first.
int DaysBetween(TDateTime a, TDateTime b);

// The local date and time from the process clock: the function SetClock
// gave, else the moment the environment variable kClockVariable names
// ("DD/MM/YYYY" or "DD/MM/YYYY HH:MM:SS", a clock that stands still; every
// module's copy of this layer reads it, so a host fixes the clock of the
// libraries it loads), else the system's local time. A malformed value
// raises EConvertError. The variable's name is the system's: its build gives
// it to this layer (cmake/system_names.cmake).
extern const char* const kClockVariable;
TDateTime Now();
// Now() without its time / without its date.
TDateTime Date();
TDateTime Time();
// Replaces the process clock (tests); an empty function restores the
// system's local time.
void SetClock(std::function<TDateTime()> clock);

std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings);
std::string FormatDateTime(std::string_view format, TDateTime value);
// The short date format.
std::string DateToStr(TDateTime value, const TFormatSettings& settings);
std::string DateToStr(TDateTime value);
// The long time format.
std::string TimeToStr(TDateTime value, const TFormatSettings& settings);
std::string TimeToStr(TDateTime value);
// The short date, then a blank and the long time when the time is not zero.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings);
std::string DateTimeToStr(TDateTime value);

// Reads numbers separated by the date separator in the order of the short
// date format (day, month, year here); blanks around them are allowed. Two
// numbers take the current year; a year of one or two digits falls in the
// settings' century window. Anything else raises EConvertError
// "'<text>' is not a valid date".
TDateTime StrToDate(std::string_view text, const TFormatSettings& settings);
TDateTime StrToDate(std::string_view text);
std::optional<TDateTime> TryStrToDate(std::string_view text, const TFormatSettings& settings);
std::optional<TDateTime> TryStrToDate(std::string_view text);
// hour:minute[:second[.millisecond]] with an optional AM/PM; EConvertError
// "'<text>' is not a valid time".
TDateTime StrToTime(std::string_view text, const TFormatSettings& settings);
TDateTime StrToTime(std::string_view text);
std::optional<TDateTime> TryStrToTime(std::string_view text, const TFormatSettings& settings);
// A date, a time, or a date followed by a time; EConvertError
// "'<text>' is not a valid date and time".
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings);
TDateTime StrToDateTime(std::string_view text);
std::optional<TDateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& settings);
std::optional<TDateTime> TryStrToDateTime(std::string_view text);

}  // namespace rtl
