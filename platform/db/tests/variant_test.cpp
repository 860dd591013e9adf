// Text forms under the fixed format settings and Variant conversions.
#include "db/detail/variant.h"

#include <gtest/gtest.h>

#include <cmath>

#include "db/detail/format.h"
#include "db/errors.h"
#include "test_util.h"

namespace db {
namespace {

using detail::EncodeDateTime;

using testing::ErrorOf;

TEST(Format, ConversionErrorsCarryTheLibraryTexts) {
  EXPECT_EQ(ErrorOf([] { detail::StrToFloat("1,2,3"); }),
            "'1,2,3' is not a valid floating point value");
  EXPECT_EQ(ErrorOf([] { detail::StrToInt("12a"); }), "'12a' is not a valid integer value");
  EXPECT_EQ(ErrorOf([] { detail::StrToDateTime("31/02/2020"); }),
            "'31/02/2020' is not a valid date");
  EXPECT_EQ(ErrorOf([] { detail::StrToDateTime("01/02/2020 25:00"); }),
            "'01/02/2020 25:00' is not a valid date and time");
  EXPECT_EQ(ErrorOf([] { Variant("abc").AsFloat(); }),
            "Could not convert variant of type (String) into type (Double)");
}

TEST(Format, FloatToStr) {
  const std::pair<double, const char*> cases[] = {{1.5, "1,5"},
                                                  {100, "100"},
                                                  {0.1 + 0.2, "0,3"},
                                                  {-0.0, "0"},
                                                  {-2.25, "-2,25"},
                                                  {1e20, "1E20"},
                                                  {1.5e-7, "1,5E-7"},
                                                  {123456.789, "123456,789"},
                                                  {1.0 / 3, "0,333333333333333"}};
  for (auto [value, text] : cases) EXPECT_EQ(detail::FloatToStr(value), text) << value;
}

TEST(Format, DatesInTheShortDateFormatWithTheTimeOnlyWhenSet) {
  EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDateTime(2020, 2, 1), 43862);
  EXPECT_EQ(detail::DateTimeToStr(EncodeDateTime(2020, 2, 1)), "01/02/2020");
  EXPECT_EQ(detail::DateTimeToStr(EncodeDateTime(2020, 2, 1, 13, 5, 9)), "01/02/2020 13:05:09");
  EXPECT_EQ(detail::StrToDateTime("1/2/2020 13:05"), EncodeDateTime(2020, 2, 1, 13, 5));
  EXPECT_EQ(detail::StrToDateTime("29/02/24"), EncodeDateTime(2024, 2, 29));
  EXPECT_EQ(detail::FormatDateTime("dd/mm/yyyy hh:nn:ss", EncodeDateTime(2021, 3, 4, 5, 6, 7)),
            "04/03/2021 05:06:07");
  EXPECT_EQ(detail::FormatDateTime("d/m/yy", EncodeDateTime(2021, 3, 4)), "4/3/21");
}

TEST(Format, FormatFloatSections) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"###,###,##0.00", 1234567.891, "1.234.567,89"},
      {",0.00", 1234.5, "1.234,50"},
      {",0.00", -0.004, "0,00"},
      {"0.00;(0.00)", -1.5, "(1,50)"},
      {"0.##", 2.5, "2,5"},
      {"0.##", 2, "2"},
      {"#", 0, ""},
      {"0", 0, "0"},
      {"000", 7, "007"},
      {"0.00;-0.00;'zero'", 0, "zero"},
      {"R$ ,0.00", 10, "R$ 10,00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::FormatFloat(c.format, c.value), c.text) << c.format << " " << c.value;
  }
}

TEST(VariantTest, ConversionsBetweenKinds) {
  EXPECT_TRUE(Variant().IsEmpty());
  EXPECT_TRUE(Variant::Null().IsNull());
  EXPECT_EQ(Variant::Null().AsString(), "");
  EXPECT_EQ(Variant(1.5).AsString(), "1,5");
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant::Date(EncodeDateTime(2020, 2, 1)).AsString(), "01/02/2020");
  EXPECT_EQ(Variant("1,5").AsFloat(), 1.5);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // half to even, as Round
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant("42").AsInteger(), 42);
  EXPECT_TRUE(Variant("True").AsBoolean());
  EXPECT_EQ(Variant("01/02/2020").AsDateTime(), EncodeDateTime(2020, 2, 1));
  EXPECT_NE(Variant(1), Variant(1.0));
  EXPECT_EQ(Variant::Blob("ab").Bytes(), "ab");
}

}  // namespace
}  // namespace db
