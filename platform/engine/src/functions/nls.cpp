// NLS parameters: the date languages, the nlsparam argument of TO_CHAR /
// TO_DATE / TO_NUMBER, and ALTER SESSION SET of a connection's settings.
#include <cctype>
#include <string>

#include "date_format.h"
#include "internal.h"

namespace engine {
namespace detail {
namespace {

constexpr const char* kEnglishMonths[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                          "MAY",       "JUNE",     "JULY",     "AUGUST",
                                          "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
constexpr const char* kEnglishMonthAbbrs[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* kEnglishDays[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                        "THURSDAY", "FRIDAY", "SATURDAY"};
constexpr const char* kEnglishDayAbbrs[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr DateLanguage kEnglish = {kEnglishMonths, kEnglishMonthAbbrs, kEnglishDays,
                                   kEnglishDayAbbrs};

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Sets one parameter; false when the value is not acceptable.
bool Apply(NlsSettings& nls, const std::string& name, std::string_view value) {
  if (name == "NLS_NUMERIC_CHARACTERS") {
    if (value.size() != 2 || value[0] == value[1]) return false;
    for (char c : value) {
      if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '<' ||
          c == '>' || static_cast<unsigned char>(c) >= 0x80) {
        return false;
      }
    }
    nls.decimal_char = value[0];
    nls.group_char = value[1];
    return true;
  }
  if (name == "NLS_DATE_LANGUAGE") {
    FindDateLanguage(value);
    nls.date_language = UpperAscii(value);
    return true;
  }
  return false;
}

}  // namespace

const DateLanguage& FindDateLanguage(std::string_view name) {
  std::string upper = UpperAscii(TrimBlanks(name));
  if (upper == "AMERICAN" || upper == "ENGLISH") return kEnglish;
  ThrowOra(12705);
}

NlsSettings WithNlsParam(const NlsSettings& nls, std::string_view nlsparam) {
  NlsSettings out = nls;
  std::string_view rest = TrimBlanks(nlsparam);
  while (!rest.empty()) {
    std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) ThrowOra(12702);
    std::string name = UpperAscii(TrimBlanks(rest.substr(0, eq)));
    rest = TrimBlanks(rest.substr(eq + 1));
    std::string_view value;
    if (!rest.empty() && rest.front() == '\'') {
      std::size_t close = rest.find('\'', 1);
      if (close == std::string_view::npos) ThrowOra(12702);
      value = rest.substr(1, close - 1);
      rest = TrimBlanks(rest.substr(close + 1));
    } else {
      // An unquoted value ("AMERICAN", "BRAZILIAN PORTUGUESE") runs to the
      // next parameter name.
      std::string upper = UpperAscii(rest);
      std::size_t next = upper.find(" NLS_");
      value = TrimBlanks(rest.substr(0, next));
      rest = next == std::string::npos ? std::string_view{} : TrimBlanks(rest.substr(next));
    }
    if (name == "NLS_CURRENCY" || name == "NLS_ISO_CURRENCY") continue;  // no L, C or U here
    try {
      if (!Apply(out, name, value)) ThrowOra(12702);
    } catch (const OraError&) {
      ThrowOra(12702);
    }
  }
  return out;
}

}  // namespace detail

void SetNlsParameter(NlsSettings& nls, std::string_view name, std::string_view value) {
  std::string upper = detail::UpperAscii(detail::TrimBlanks(name));
  if (upper == "NLS_DATE_FORMAT") {
    detail::ParseDateFormat(value);  // ORA-01821 for a format Oracle refuses
    nls.date_format = std::string(value);
    return;
  }
  if (upper != "NLS_NUMERIC_CHARACTERS" && upper != "NLS_DATE_LANGUAGE") {
    detail::ThrowOra(2248);
  }
  NlsSettings changed = nls;
  if (!detail::Apply(changed, upper, value)) detail::ThrowOra(12705);
  nls = changed;
}

}  // namespace engine
