#include "rtl/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "rtl/exceptions.h"

namespace rtl {
namespace {

class Numbers : public ::testing::Test {
 protected:
  void SetUp() override { SetFormatSettings(TFormatSettings{}); }
};

TEST_F(Numbers, FormatFloatMasks) {
  struct Case {
    const char* mask;
    double value;
    const char* expected;
  };
  const Case cases[] = {
      // At most two decimals, no forced digit: zero gives nothing at all.
      {"#.##", 1536.0 / 1024, "1,5"},
      {"#.##", 2.0, "2"},
      {"#.##", 0.5, ",5"},
      {"#.##", 0, ""},
      {"#.##", 1.999, "2"},
      // Thousands from a ',' anywhere; halves round away from zero on the
      // decimal digits, but 1.005 and 2.675 are stored just below the half.
      {",0.00", 1234567.891, "1.234.567,89"},
      {",0.00", 0.125, "0,13"},
      {",0.00", 1.005, "1,00"},
      {",0.00", 2.675, "2,67"},
      {",0.00", -0.125, "-0,13"},
      {",0.00", 999.995, "1.000,00"},
      {",0.000", 1234.5, "1.234,500"},
      {",0.00 ", 5, "5,00 "},
      {"###,###,##0.00", 0, "0,00"},
      {"###,###,##0.00", 123456789.125, "123.456.789,13"},
      {"###,###,##0.00", -5.5, "-5,50"},
      // Negative section with its own sign and literal; rounding to zero
      // takes the zero form without a sign.
      {"#,0.00 KG;-#,0.00 KG", 1234.567, "1.234,57 KG"},
      {"#,0.00 KG;-#,0.00 KG", -1234.567, "-1.234,57 KG"},
      {"#,0.00 KG;-#,0.00 KG", -0.001, "0,00 KG"},
      {",0.00;(,0.00)", -12.5, "(12,50)"},
      {"0.00;-0.00;zero", 0, "zero"},
      {"0.00;-0.00;zero", 0.001, "zero"},
      {"0.00;;zero", -3, "-3,00"},
      {"0.00 %", 12.5, "12,50 %"},
      {"0.00 %", -7, "-7,00 %"},
      // Integer masks, forced digits and more digits than placeholders.
      {"00", 7, "07"},
      {"00", 123, "123"},
      {"##0", 0.4, "0"},
      {"##0", 2.5, "3"},
      {"#,##0", 1234567, "1.234.567"},
      {"000", 0, "000"},
      {"Total:,0", 1234, "Total:1.234"},
      {"\"R$ \"#,##0.00", 1234.5, "R$ 1.234,50"},
      {"'#'0", 5, "#5"},
      // Scientific.
      {"0.00E+00", 1234.5, "1,23E+03"},
      {"0.00E+00", 0.000125, "1,25E-04"},
      {"0.0E-0", 1234.5, "1,2E3"},
      // An empty mask is the general format.
      {"", 2.5, "2,5"},
      {";(0)", 2.5, "2,5"},
      {";(0)", -2.5, "-2,5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << c.mask << " " << c.value;
  }
}

TEST_F(Numbers, FormatFloatUsesTheSettingsSeparators) {
  TFormatSettings us;
  us.DecimalSeparator = ".";
  us.ThousandSeparator = ",";
  EXPECT_EQ(FormatFloat(",0.00", 1234567.891, us), "1,234,567.89");
  us.ThousandSeparator = "’";
  EXPECT_EQ(FormatFloat("#,##0", 1234567, us), "1’234’567");
}

TEST_F(Numbers, FloatToStrIsTheGeneralFormat) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {3.0, "3"},
      {-2.5, "-2,5"},
      {0.1 + 0.2, "0,3"},
      {1.0 / 3, "0,333333333333333"},
      {1234567.5, "1234567,5"},
      {0.0001, "0,0001"},
      {0.00001, "0,00001"},
      {0.000001, "1E-6"},
      {1.5e-7, "1,5E-7"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {123456789012345678.0, "1,23456789012346E17"},
      {0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
}

// Whole numbers, the keys and codes a grid shows most, around the limits
// of the precision: no more digits than the precision gives the integer's
// digits, one more rounds and takes an exponent.
TEST_F(Numbers, FloatToStrOfWholeNumbersAroundThePrecision) {
  struct Case {
    double value;
    int precision;
    const char* expected;
  };
  const Case cases[] = {
      {1, 15, "1"},
      {-1, 15, "-1"},
      {-0.0, 15, "0"},
      {120009, 15, "120009"},
      {-120009, 15, "-120009"},
      {999999999999999, 15, "999999999999999"},
      {-999999999999999, 15, "-999999999999999"},
      {1e15, 15, "1E15"},
      {-1e15, 15, "-1E15"},
      {1234567890123456, 15, "1,23456789012346E15"},
      {9007199254740992, 15, "9,00719925474099E15"},
      {1e20, 15, "1E20"},
      // Not whole: rounded to the precision, carrying into the next power.
      {999999999999999.5, 15, "1E15"},
      {120009.5, 15, "120009,5"},
      {-0.5, 15, "-0,5"},
      {9999, 4, "9999"},
      {-9999, 4, "-9999"},
      {10000, 4, "1E4"},
      {12345, 4, "1,235E4"},
      {-12345, 4, "-1,235E4"},
      {99995, 4, "1E5"},
      {7, 1, "7"},
      {10, 1, "1E1"},
      {1234567890123456, 16, "1234567890123456"},
      {123456789012345678.0, 18, "123456789012345680"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToStrF(c.value, TFloatFormat::General, c.precision, 0), c.expected)
        << c.value << " precision " << c.precision;
  }
  // Random whole numbers below 10^15: the digits printf gives, and an
  // exponent once the precision is one digit short.
  std::mt19937_64 random(20261217);
  std::uniform_int_distribution<std::int64_t> whole(-999999999999999, 999999999999999);
  for (int i = 0; i < 20000; ++i) {
    const auto value = static_cast<double>(whole(random) >> (i % 48));
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.0f", value);
    ASSERT_EQ(FloatToStr(value), printed);
    const int digits = static_cast<int>(std::strlen(printed)) - (value < 0 ? 1 : 0);
    ASSERT_EQ(FloatToStrF(value, TFloatFormat::General, digits, 0), printed);
    if (digits > 1) {
      ASSERT_NE(FloatToStrF(value, TFloatFormat::General, digits - 1, 0).find('E'),
                std::string::npos)
          << printed;
    }
  }
}

TEST_F(Numbers, FloatToStrFFixedAndExponent) {
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::Fixed, 15, 2), "1234,50");
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::Number, 15, 1), "1.234,5");
  EXPECT_EQ(FloatToStrF(-0.004, TFloatFormat::Fixed, 15, 2), "0,00");
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::Exponent, 4, 2), "1,235E+03");
  EXPECT_EQ(FloatToStrF(1e20, TFloatFormat::Fixed, 15, 2), "1E20");
}

TEST_F(Numbers, CurrencyIsExact) {
  // 0.00035 is stored just below a half and 0.00025 just above one; the
  // extended product keeps that, where a double product would give exact
  // halves (and 4 and 2).
  EXPECT_EQ(Currency::FromDouble(0.00035).scaled, 3);
  EXPECT_EQ(Currency::FromDouble(0.00025).scaled, 3);
  EXPECT_EQ(Currency::FromDouble(1.23455).scaled, 12346);
  EXPECT_EQ(Currency::FromDouble(-2.5).scaled, -25000);
  EXPECT_EQ(CurrToStrF(Currency{10050}, TFloatFormat::Fixed, 2, TFormatSettings{}), "1,01");
  EXPECT_EQ(CurrToStrF(Currency{-12345678}, TFloatFormat::Number, 2, TFormatSettings{}),
            "-1.234,57");
  EXPECT_EQ(CurrToStr(Currency{12345678}), "1234,5678");
  EXPECT_EQ(CurrToStr(Currency{-25000}), "-2,5");
  EXPECT_EQ(CurrToStr(Currency{0}), "0");
}

TEST_F(Numbers, StrToFloatRejectsWhatTheLibraryRejects) {
  for (const char* bad : {"", " ", "1.5", "1,5,0", "1.234,5", "abc", "1,5x", "e5", "1e", "--1"}) {
    EXPECT_FALSE(TryStrToFloat(bad)) << bad;
  }
  try {
    StrToFloat("1.5");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'1.5' is not a valid floating point value");
  }
}

TEST_F(Numbers, StrToFloatReadsTheLibraryForm) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{"1,5", 1.5}, {" -2,25 ", -2.25}, {"+3", 3},      {",5", 0.5},
                        {"7,", 7},    {"1,5E3", 1500},    {"2e-2", 0.02}, {"0", 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value) << c.text;
  TFormatSettings dot;
  dot.DecimalSeparator = ".";
  EXPECT_DOUBLE_EQ(StrToFloat("1.5", dot), 1.5);
}

TEST_F(Numbers, StrToIntAndRange) {
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt("  -17"), -17);
  EXPECT_EQ(StrToInt("$FF"), 255);
  EXPECT_EQ(StrToInt("0x10"), 16);
  EXPECT_EQ(StrToInt("-2147483648"), std::numeric_limits<int>::min());
  for (const char* bad : {"", "12 ", "1,5", "2147483648", "abc", "- 1"}) {
    EXPECT_FALSE(TryStrToInt(bad)) << bad;
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  try {
    StrToInt("12a");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
  }
  EXPECT_EQ(IntToStr(-9876543210), "-9876543210");
}

}  // namespace
}  // namespace rtl
