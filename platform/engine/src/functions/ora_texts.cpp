// Oracle's error texts for the errors the function library raises. Every
// text lives in this table so that each is written (and tested) once.
#include <algorithm>
#include <iterator>
#include <string>

#include "internal.h"

namespace engine::detail {
namespace {

struct OraText {
  int code;
  const char* text;
};

constexpr OraText kTexts[] = {
    {1424, "missing or illegal character following the escape character"},
    {1425, "escape character must be character string of length 1"},
    {1426, "numeric overflow"},
    {1428, "argument is out of range"},
    {1476, "divisor is equal to zero"},
    {1481, "invalid number format model"},
    {1489, "result of string concatenation is too long"},
    {1722, "invalid number"},
    {1810, "format code appears twice"},
    {1818, "'HH24' precludes use of meridian indicator"},
    {1820, "format code cannot appear in date input format"},
    {1821, "date format not recognized"},
    {1830, "date format picture ends before converting entire input string"},
    {1839, "date not valid for month specified"},
    {1840, "input value not long enough for date format"},
    {1841, "(full) year must be between -4713 and +9999, and not be 0"},
    {1843, "not a valid month"},
    {1846, "not a valid day of the week"},
    {1847, "day of month must be between 1 and last day of month"},
    {1848, "day of year must be between 1 and 365 (366 for leap year)"},
    {1849, "hour must be between 1 and 12"},
    {1850, "hour must be between 0 and 23"},
    {1851, "minutes must be between 0 and 59"},
    {1852, "seconds must be between 0 and 59"},
    {1853, "seconds in day must be between 0 and 86399"},
    {1854, "julian date must be between 1 and 5373484"},
    {1855, "AM/A.M. or PM/P.M. required"},
    {1858, "a non-numeric character was found where a numeric was expected"},
    {1861, "literal does not match format string"},
    {1862, "the numeric value does not match the length of the format item"},
    {1899, "bad precision specifier"},
    {2248, "invalid option for ALTER SESSION"},
    {12702, "invalid NLS parameter string used in SQL function"},
    {12705, "Cannot access NLS data files or invalid environment specified"},
    {30001, "trim set should have only one character"},
};

}  // namespace

void ThrowOra(int code) {
  auto it = std::find_if(std::begin(kTexts), std::end(kTexts),
                         [code](const OraText& t) { return t.code == code; });
  // A code missing from the table is a fault of this library, not of the
  // caller's input; it still reaches the user as an Oracle-style error.
  throw OraError(code, it == std::end(kTexts) ? "internal error" : it->text);
}

void ThrowInconsistentTypes(std::string_view expected, std::string_view got) {
  throw OraError(932, "inconsistent datatypes: expected " + std::string(expected) + " got " +
                          std::string(got));
}

void ThrowValueTooLarge(std::string_view column, std::int64_t actual, std::int64_t maximum) {
  std::string quoted;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = column.find('.', start);
    if (!quoted.empty()) quoted += '.';
    quoted += '"' + std::string(column.substr(start, dot - start)) + '"';
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  throw OraError(12899, "value too large for column " + quoted + " (actual: " +
                            std::to_string(actual) + ", maximum: " + std::to_string(maximum) + ")");
}

}  // namespace engine::detail
