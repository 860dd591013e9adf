// Text forms of field values under the library's format settings: display
// and edit formats, AsString and SetAsString, and the conversion errors, all
// through the runtime's conversions.
#include <gtest/gtest.h>

#include "db/client_dataset.h"
#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/format_settings.h"
#include "test_util.h"

namespace db {
namespace {

using testing::ErrorOf;

// 05/03/2024 (a Tuesday) 14:30.
const double kTuesdayAfternoon =
    (rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(14, 30, 0, 0).Value()).Value();

class FieldTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Load("");
    ds.FieldDefs().Add("VALOR", ftFloat);
    ds.FieldDefs().Add("QTD", ftInteger);
    ds.FieldDefs().Add("DATA", ftDateTime);
    ds.FieldDefs().Add("NOME", ftString, 20);
    ds.CreateDataSet();
    ds.Append();
  }
  void TearDown() override { rtl::SetFormatSettings(rtl::TFormatSettings{}); }

  // The library's load step: the [FormatSettings] of the host's configuration.
  static void Load(const std::string& format_settings) {
    rtl::LoadFormatSettings(
        rtl::Configuration::Parse("[FormatSettings]\n" + format_settings, "ostrivel.conf"));
  }
  std::string Display(const char* field, const char* format, Variant value) {
    TField& f = ds.FieldByName(field);
    f.SetDisplayFormat(format);
    f.SetValue(value);
    return f.DisplayText();
  }

  TClientDataSet ds;
};

TEST_F(FieldTextTest, DisplayFormatsAnswerAsTheRuntime) {
  struct Case {
    const char* field;
    const char* format;
    Variant value;
    const char* text;
  };
  const Case cases[] = {
      {"VALOR", "0.00", 0.125, "0,13"},
      {"VALOR", "0", 2.5, "3"},
      {"VALOR", ",0.00", 1234.5, "1.234,50"},
      {"QTD", "000", 7, "007"},
      {"DATA", "dd/mmm/yyyy", rtl::TDateTime(kTuesdayAfternoon), "05/mar/2024"},
      {"DATA", "dddd", rtl::TDateTime(kTuesdayAfternoon), "terça-feira"},
      {"DATA", "c", rtl::TDateTime(kTuesdayAfternoon), "05/03/2024 14:30:00"},
      {"DATA", "am/pm", rtl::TDateTime(kTuesdayAfternoon), "pm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Display(c.field, c.format, c.value), c.text) << c.field << " '" << c.format << "'";
  }
}

TEST_F(FieldTextTest, TheHostsFormatSettingsReachTheFields) {
  Load(
      "DecimalSeparator = .\nThousandSeparator = ,\nDateSeparator = -\n"
      "ShortDateFormat = yyyy/mm/dd\n");
  EXPECT_EQ(Display("VALOR", ",0.00", 1234.5), "1,234.50");
  EXPECT_EQ(Display("DATA", "", rtl::TDateTime(kTuesdayAfternoon)), "2024-03-05 14:30:00");
  TField& valor = ds.FieldByName("VALOR");
  valor.SetDisplayFormat("");
  valor.SetAsString("2.5");
  EXPECT_EQ(valor.AsFloat(), 2.5);
  EXPECT_EQ(valor.AsString(), "2.5");
  ds.FieldByName("DATA").SetAsString("2024-12-31");
  EXPECT_EQ(ds.FieldByName("DATA").AsDateTime(), rtl::EncodeDate(2024, 12, 31).Value());
}

TEST_F(FieldTextTest, TextsThatDoNotConvertRaiseTheRuntimesErrors) {
  struct Case {
    const char* field;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"VALOR", "1,2,3", "'1,2,3' is not a valid floating point value"},
      {"VALOR", "1.5", "'1.5' is not a valid floating point value"},
      {"QTD", "12a", "'12a' is not a valid integer value"},
      {"DATA", "31/02/2020", "'31/02/2020' is not a valid date and time"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { ds.FieldByName(c.field).SetAsString(c.text); }), c.error) << c.text;
  }
  ds.FieldByName("NOME").SetAsString("abc");
  try {
    ds.FieldByName("NOME").Value().AsDouble();
    FAIL();
  } catch (const rtl::EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (UnicodeString) into type (Double)");
  }
}

TEST_F(FieldTextTest, ValuesKeepTheClassLibrarysTypes) {
  ds.FieldByName("QTD").SetAsString("42");
  EXPECT_EQ(ds.FieldByName("QTD").Value().Type(), rtl::varInteger);
  ds.FieldByName("DATA").SetAsString("01/02/2020 13:05");
  EXPECT_EQ(ds.FieldByName("DATA").Value().Type(), rtl::varDate);
  EXPECT_EQ(ds.FieldByName("DATA").AsString(), "01/02/2020 13:05:00");
  ds.FieldByName("NOME").Clear();
  EXPECT_TRUE(ds.FieldByName("NOME").Value().IsNull());
  EXPECT_EQ(ds.FieldByName("NOME").DisplayText(), "");
}

// A reader of many records takes the value and the display text from one
// reading of the record: what Value() and DisplayText() give, written over
// whatever the variables held (a long text, a number, Null).
TEST_F(FieldTextTest, ValueAndDisplayTextReadOnceAnswerAsValueAndDisplayText) {
  ds.FieldByName("VALOR").SetDisplayFormat(",0.00");
  ds.FieldByName("NOME").OnGetText = [&](TField&, std::string& text, bool) {
    text += "/" + ds.FieldByName("QTD").AsString();
  };
  struct Case {
    const char* field;
    Variant value;
  };
  const Case cases[] = {
      {"VALOR", 1234.5},
      {"VALOR", Variant::Null()},
      {"QTD", 7},
      {"QTD", Variant::Null()},
      {"DATA", rtl::TDateTime(kTuesdayAfternoon)},
      {"NOME", "um nome de mais de quinze letras"},
      {"NOME", Variant::Null()},
  };
  const Variant before[] = {Variant(std::string(40, 'x')), Variant(3.5), Variant::Null()};
  for (const Case& c : cases) {
    TField& field = ds.FieldByName(c.field);
    field.SetValue(c.value);
    for (const Variant& held : before) {
      Variant value = held;
      std::string text(40, 'y');
      field.GetValue(value);
      EXPECT_EQ(value, field.Value()) << c.field << " " << c.value.ToText();
      field.GetDisplayText(value, text);
      EXPECT_EQ(text, field.DisplayText()) << c.field << " " << c.value.ToText();
    }
  }
}

}  // namespace
}  // namespace db
