// The library's own format settings: separators, date and time formats and
// the month and day names that every conversion between numbers, dates and
// text uses. They are the library's, not the process locale's, and start as
// on the plants' Portuguese desktops (short date "dd/mm/yyyy", decimal ',',
// thousands '.', long time "hh:nn:ss"). The library's load step overlays them
// with the [FormatSettings] section of the configuration file
// (LoadFormatSettings); tests fix them with SetFormatSettings.
//
// Every conversion routine has a form that takes the settings explicitly and
// one that uses FormatSettings(), the one set of this copy of the runtime.
#pragma once

#include <array>
#include <string>

namespace rtl {

class Configuration;

struct TFormatSettings {
  // Each separator is exactly one character (UTF-8).
  std::string DecimalSeparator = ",";
  std::string ThousandSeparator = ".";
  std::string DateSeparator = "/";
  std::string TimeSeparator = ":";
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  // Two-digit years read as the century window below the current year + 50.
  int TwoDigitYearCenturyWindow = 50;
  std::array<std::string, 12> ShortMonthNames = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                 "jul", "ago", "set", "out", "nov", "dez"};
  std::array<std::string, 12> LongMonthNames = {"janeiro",  "fevereiro", "março",    "abril",
                                                "maio",     "junho",     "julho",    "agosto",
                                                "setembro", "outubro",   "novembro", "dezembro"};
  // Sunday first, as the class library indexes them.
  std::array<std::string, 7> ShortDayNames = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
  std::array<std::string, 7> LongDayNames = {"domingo",      "segunda-feira", "terça-feira",
                                             "quarta-feira", "quinta-feira",  "sexta-feira",
                                             "sábado"};
};

// The settings of this copy of the runtime.
const TFormatSettings& FormatSettings();
void SetFormatSettings(TFormatSettings settings);

// The built-in settings overlaid with the keys of section [FormatSettings] of
// `config` (DecimalSeparator, ThousandSeparator, DateSeparator, TimeSeparator,
// ShortDateFormat, LongDateFormat, ShortTimeFormat, LongTimeFormat). A
// separator that is not exactly one character raises EConfigError.
TFormatSettings FormatSettingsFrom(const Configuration& config);
// SetFormatSettings(FormatSettingsFrom(config)).
void LoadFormatSettings(const Configuration& config);

}  // namespace rtl
