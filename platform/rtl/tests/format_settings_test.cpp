#include "rtl/format_settings.h"

#include <gtest/gtest.h>

#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"

namespace rtl {
namespace {

class FormatSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFormatSettings(TFormatSettings{}); }
};

TEST_F(FormatSettingsTest, BuiltInSettingsAreThePlantsPortuguese) {
  const TFormatSettings s;
  EXPECT_EQ(s.ShortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(s.DecimalSeparator, ",");
  EXPECT_EQ(s.ThousandSeparator, ".");
  EXPECT_EQ(s.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(s.LongMonthNames[2], "março");
}

TEST_F(FormatSettingsTest, ConfigurationOverridesThem) {
  const Configuration config = Configuration::Parse(
      "[FormatSettings]\nDecimalSeparator = .\nThousandSeparator = ,\n"
      "ShortDateFormat = yyyy-mm-dd\nDateSeparator = -\n",
      "test");
  LoadFormatSettings(config);
  EXPECT_EQ(FormatFloat(",0.00", 1234.5), "1,234.50");
  EXPECT_EQ(DateToStr(EncodeDate(2024, 2, 29)), "2024-02-29");
  EXPECT_EQ(StrToDate("2024-02-29"), EncodeDate(2024, 2, 29));
  EXPECT_EQ(FormatSettings().LongTimeFormat, "hh:nn:ss");
}

TEST_F(FormatSettingsTest, BadValuesAreRefused) {
  try {
    FormatSettingsFrom(Configuration::Parse("[FormatSettings]\nDecimalSeparator = ,,\n", "t"));
    FAIL();
  } catch (const EConfigError& e) {
    EXPECT_EQ(e.Message(),
              "Configuration [FormatSettings] DecimalSeparator: a separator must be exactly one "
              "character");
  }
  EXPECT_THROW(
      FormatSettingsFrom(Configuration::Parse("[FormatSettings]\nLongTimeFormat =\n", "t")),
      EConfigError);
  EXPECT_EQ(FormatSettingsFrom(Configuration()).DecimalSeparator, ",");
}

}  // namespace
}  // namespace rtl
