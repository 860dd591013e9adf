// The digits of FloatToDecimal against those printed to 18 digits
// (GeneralFloatToDecimal), which every number format of the runtime is
// written from: the shortcut for short values must give the same digits for
// every value and every cut the formats ask for.
#include "../src/float_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "rtl/format_settings.h"
#include "rtl/numbers.h"

namespace rtl::detail {
namespace {

// The (precision, decimals) pairs the formats pass: FloatToStr and the
// general and exponent formats (precision, 9999), the fixed formats and
// FormatFloat (18, decimals), and cuts that round short values too.
struct Cut {
  int precision;
  int decimals;
};
constexpr Cut kCuts[] = {{15, 9999}, {18, 9999}, {1, 9999}, {4, 9999}, {7, 9999}, {18, 0},
                         {18, 1},    {18, 2},    {18, 4},   {18, -2},  {15, 3},   {0, 9999}};

std::string Describe(const FloatDigits& d) {
  return std::string(d.negative ? "-" : "+") + (d.nan ? "nan " : "") + (d.infinite ? "inf " : "") +
         "0." + d.digits + "e" + std::to_string(d.exponent);
}

void ExpectSameDigits(double value) {
  for (const Cut& cut : kCuts) {
    const FloatDigits fast = FloatToDecimal(value, cut.precision, cut.decimals);
    const FloatDigits general = GeneralFloatToDecimal(value, cut.precision, cut.decimals);
    ASSERT_EQ(Describe(fast), Describe(general))
        << std::hexfloat << value << std::defaultfloat << " (" << value << ") precision "
        << cut.precision << " decimals " << cut.decimals;
  }
}

TEST(FloatDigits, ShortValuesTakeTheDigitsOfThePrintedForm) {
  const double cases[] = {// Whole numbers: keys, codes, counts, 15 and 16 digits, round ones.
                          1, 7, 10, 100000, 120009, 999999, 1000000, 123456789012345,
                          999999999999999, 1e15, 1234567890123456, 9007199254740993.0, 1e16, 1e17,
                          1e22, 1e23, 1e300, std::numeric_limits<double>::max(),
                          // Few decimals, and those stored just below or above a half.
                          0.5, 2.5, 1234.5, 1234.56, 80.75, 0.01, 0.1, 0.125, 1.005, 1.015, 2.675,
                          0.045, 1e-5, 1.5e-7, 0.000001, 123456.789, 99999.995,
                          // Many digits and extremes.
                          0.1 + 0.2, 1.0 / 3, 2.0 / 3, 1e-300, std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(), 4.9406564584124654e-320,
                          // Zeros and what is not a number.
                          0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
  for (const double value : cases) {
    ExpectSameDigits(value);
    ExpectSameDigits(-value);
  }
}

TEST(FloatDigits, PowersOfTenAndTheirNeighboursTakeTheDigitsOfThePrintedForm) {
  // A power of ten no double holds exactly prints one digit shorter when
  // its double lies just below it.
  for (int exponent = -30; exponent <= 30; ++exponent) {
    const double power = std::pow(10.0, exponent);
    ExpectSameDigits(power);
    ExpectSameDigits(std::nextafter(power, 0.0));
    ExpectSameDigits(std::nextafter(power, 2 * power));
    ExpectSameDigits(3 * power);
    ExpectSameDigits(9.5 * power);
  }
}

TEST(FloatDigits, RandomValuesTakeTheDigitsOfThePrintedForm) {
  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<std::int64_t> whole(0, 999999999999999);
  std::uniform_int_distribution<int> places(0, 8);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t n = whole(random);
    ExpectSameDigits(static_cast<double>(n));
    // An amount of a few decimals, as a division leaves it.
    ExpectSameDigits(static_cast<double>(n % 100000000) / std::pow(10.0, places(random)));
    // Any finite double.
    const double any = std::bit_cast<double>(bits(random));
    if (std::isfinite(any)) ExpectSameDigits(any);
  }
}

TEST(FloatDigits, TheTextsKeepTheSeparatorsOfTheSettings) {
  TFormatSettings point;
  point.DecimalSeparator = ".";
  point.ThousandSeparator = ",";
  const TFormatSettings comma;
  struct Case {
    double value;
    const char* comma;
    const char* point;
  };
  const Case cases[] = {
      {120009, "120009", "120009"},
      {-2.5, "-2,5", "-2.5"},
      {1234.56, "1234,56", "1234.56"},
      {0.05, "0,05", "0.05"},
      {-0.0, "0", "0"},
      {1e15, "1E15", "1E15"},
      {123456789012345, "123456789012345", "123456789012345"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToStr(c.value, comma), c.comma) << c.value;
    EXPECT_EQ(FloatToStr(c.value, point), c.point) << c.value;
  }
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.5, point), "1,234,567.50");
  EXPECT_EQ(FormatFloat("#,##0.00", -80, comma), "-80,00");
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::Number, 15, 2, comma), "1.234,50");
}

}  // namespace
}  // namespace rtl::detail
