#include "rtl/format.h"

#include <gtest/gtest.h>

#include "rtl/exceptions.h"

namespace rtl {
namespace {

class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFormatSettings(TFormatSettings{}); }
};

TEST_F(FormatTest, ErrorsNameTheFormat) {
  try {
    Format("%d kg", {2.5});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Format '%d kg' invalid or incompatible with argument");
  }
  try {
    Format("%s e %s", {"a"});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "No argument for format '%s e %s'");
  }
  EXPECT_THROW(Format("%s", {5}), EConvertError);
  EXPECT_THROW(Format("%.2f", {"1,5"}), EConvertError);
  EXPECT_THROW(Format("%", {5}), EConvertError);
  EXPECT_THROW(Format("%m", {2.5}), EConvertError);
}

TEST_F(FormatTest, Specifiers) {
  struct Case {
    const char* format;
    Variant arg;
    const char* expected;
  };
  const Case cases[] = {
      {"%d", 42, "42"},
      {"%.2d", 5, "05"},
      {"%.2d", -5, "-05"},
      {"%.2d", 123, "123"},
      {"%4d|", 7, "   7|"},
      {"%-4d|", 7, "7   |"},
      {"%u", -1, "4294967295"},
      {"%x", 255, "FF"},
      {"%.4x", 255, "00FF"},
      {"%s", "ação", "ação"},
      {"%.2s", "ação", "aç"},
      {"%6s|", "ação", "  ação|"},
      {"%.2f", 1234.5, "1234,50"},
      {"%.2f", 0.125, "0,13"},
      {"%f", 2.0, "2,00"},
      {"%.0f", 2.5, "3"},
      {"%.2n", 1234567.891, "1.234.567,89"},
      {"%e", 1234.5, "1,23450000000000E+003"},
      {"%.3e", -0.00012345, "-1,23E-004"},
      {"%g", 0.5, "0,5"},
      {"%.2f", Currency{12345}, "1,23"},
      {"%.2f", Currency{10050}, "1,01"},
      {"%.2f", 1.005, "1,00"},
      {"100%%", 0, "100%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.format, {c.arg}), c.expected) << c.format;
  }
}

TEST_F(FormatTest, IndexesAndStars) {
  EXPECT_EQ(Format("%1:s-%0:s-%s", {"a", "b"}), "b-a-b");
  EXPECT_EQ(Format("%*d|%.*f", {5, 42, 1, 2.25}), "   42|2,3");
  EXPECT_EQ(Format("Pedido %d de %s: %.2f", {12, "Joao", 10.0}), "Pedido 12 de Joao: 10,00");
}

}  // namespace
}  // namespace rtl
