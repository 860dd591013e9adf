#include "NumEdit.h"

#include <gtest/gtest.h>

#include "rtl/format_settings.h"
#include "rtl/utf8.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl_test_support.h"

namespace {

using vcl::Application;

// A shown form with the numeric edit focused and a plain edit after it.
class NumEditTest : public vcl::testing::VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    form_ = vcl::Create<vcl::testing::TestBaseForm>(Application(), "F_Teste");
    num_ = vcl::Create<TNumEdit>(*form_, "NumEdit1");
    num_->SetParent(form_);
    other_ = vcl::Create<vcl::TEdit>(*form_, "E_Outro");
    other_->SetParent(form_);
    form_->Show();
    num_->SetFocus();
  }
  void TearDown() override {
    rtl::SetFormatSettings(rtl::TFormatSettings());
    VclTest::TearDown();
  }
  void Type(std::u32string_view keys) {
    for (char32_t key : keys) form_->TypeChar(key);
  }
  // Puts `text` into the edit with the caret at `caret` (nothing selected).
  void Edit(const std::string& text, int caret) {
    num_->SetText(text);
    num_->SetSelStart(caret);
  }
  int Beeps() const { return Application().BeepCount(); }

  vcl::testing::TestBaseForm* form_ = nullptr;
  TNumEdit* num_ = nullptr;
  vcl::TEdit* other_ = nullptr;
};

TEST_F(NumEditTest, DefaultsOfANewControl) {
  TNumEdit* fresh = vcl::Create<TNumEdit>(*form_, "NumEdit2");
  EXPECT_EQ(fresh->Alignment(), vcl::TAlignment::taRightJustify);
  EXPECT_EQ(fresh->Decimals(), 2);
  EXPECT_TRUE(fresh->ShowSeparator());
  EXPECT_EQ(fresh->MinValue(), 0);
  EXPECT_EQ(fresh->MaxValue(), 0);
  EXPECT_EQ(fresh->Value(), 0);
  EXPECT_EQ(fresh->DisplayText(), "0,00");
  EXPECT_STREQ(fresh->ClassName(), "TNumEdit");
}

TEST_F(NumEditTest, TextReadsByDigitsAndTheFirstSeparator) {
  struct Case {
    const char* decimal;
    const char* text;
    double value;
  };
  const Case cases[] = {
      {",", "1.234,56", 1234.56},
      {".", "1.234,56", 1.23456},
      {",", "-12,5", -12.5},
      {",", "12-3", 123},  // a minus after the start is ignored
      {",", "1,2,3", 1.23},
      {",", "R$ 7,5 kg", 7.5},
      {",", "", 0},
      {",", "-", 0},
      {",", "abc", 0},
      {",", ",5", 0.5},
      {",", "NumEdit1", 0},  // the control's name
  };
  for (const Case& c : cases) {
    rtl::TFormatSettings settings;
    settings.DecimalSeparator = c.decimal;
    settings.ThousandSeparator = std::string(c.decimal) == "," ? "." : ",";
    rtl::SetFormatSettings(settings);
    num_->SetText(c.text);
    EXPECT_DOUBLE_EQ(num_->Value(), c.value) << c.text << " with " << c.decimal;
  }
}

TEST_F(NumEditTest, ValueIsWrittenFixedAndShownFormattedWithoutTheFocus) {
  num_->SetValue(1234567.891);
  EXPECT_EQ(num_->Text(), "1234567,89");
  EXPECT_EQ(num_->SelLength(), 10);  // focused: all selected
  EXPECT_EQ(num_->DisplayText(), "1234567,89");

  other_->SetFocus();
  EXPECT_EQ(num_->DisplayText(), "1.234.567,89");
  num_->SetShowSeparator(false);
  EXPECT_EQ(num_->DisplayText(), "1234567,89");
  num_->SetShowSeparator(true);
  num_->SetValue(-1234.5);
  EXPECT_EQ(num_->DisplayText(), "-1.234,50");

  num_->SetDecimals(0);
  EXPECT_EQ(num_->Text(), "-1235");
  num_->SetValue(1234.5678);
  num_->SetDecimals(3);
  EXPECT_EQ(num_->Text(), "1235,000");  // rewritten from the rounded value
}

TEST_F(NumEditTest, EnteringRewritesTheTextAndSelectsAll) {
  other_->SetFocus();
  num_->SetText("1.234,5");
  form_->FocusControl(num_);
  EXPECT_EQ(num_->Text(), "1234,50");
  EXPECT_EQ(num_->SelStart(), 0);
  EXPECT_EQ(num_->SelLength(), 7);

  // A first click from elsewhere selects all; a click while focused does not.
  other_->SetFocus();
  num_->UserClick();
  EXPECT_TRUE(num_->Focused());
  EXPECT_EQ(num_->SelLength(), 7);
  num_->SetSelStart(2);
  num_->UserClick();
  EXPECT_EQ(num_->SelLength(), 0);
}

TEST_F(NumEditTest, DecimalsAreKeptWhileTyping) {
  num_->SetValue(0);  // "0,00", all selected
  int before = Beeps();
  Type(U"12,345");
  EXPECT_EQ(num_->Text(), "12,34");
  EXPECT_EQ(Beeps(), before + 1);
  EXPECT_DOUBLE_EQ(num_->Value(), 12.34);

  // With the decimals complete and the caret inside them, the last one goes.
  Edit("12,34", 3);
  Type(U"9");
  EXPECT_EQ(num_->Text(), "12,93");
  EXPECT_EQ(num_->SelStart(), 4);
  // Backspace at the end still works.
  num_->SetSelStart(5);
  Type(U"\b");
  EXPECT_EQ(num_->Text(), "12,9");
  // Digits in front of the separator are free.
  Edit("12,34", 1);
  Type(U"7");
  EXPECT_EQ(num_->Text(), "172,34");
}

TEST_F(NumEditTest, SeparatorKeys) {
  // "." is taken as the decimal separator.
  Edit("12", 2);
  Type(U".5");
  EXPECT_EQ(num_->Text(), "12,5");
  // A second separator moves the caret after the first one.
  Edit("12,5", 1);
  Type(U",");
  EXPECT_EQ(num_->Text(), "12,5");
  EXPECT_EQ(num_->SelStart(), 3);
  // Typed before more than Decimals characters, it cuts them to Decimals.
  Edit("12345", 2);
  Type(U",");
  EXPECT_EQ(num_->Text(), "12,34");
  EXPECT_EQ(num_->SelStart(), 3);
  // Over the whole text it replaces it.
  num_->SetText("12,5");
  num_->SelectAll();
  Type(U",");
  EXPECT_EQ(num_->Text(), ",");

  num_->SetDecimals(0);
  Edit("12", 2);
  int before = Beeps();
  Type(U",.");
  EXPECT_EQ(num_->Text(), "12");
  EXPECT_EQ(Beeps(), before + 2);
}

TEST_F(NumEditTest, SeparatorOfTheFormatSettings) {
  rtl::TFormatSettings settings;
  settings.DecimalSeparator = ".";
  settings.ThousandSeparator = ",";
  rtl::SetFormatSettings(settings);
  Edit("12", 2);
  Type(U",5");
  EXPECT_EQ(num_->Text(), "12.5");
  num_->SetValue(1234.5);
  EXPECT_EQ(num_->Text(), "1234.50");
  other_->SetFocus();
  EXPECT_EQ(num_->DisplayText(), "1,234.50");
}

TEST_F(NumEditTest, MinusTogglesTheSignAndKeepsTheCaretOnItsDigit) {
  Edit("1234,50", 2);
  Type(U"-");
  EXPECT_EQ(num_->Text(), "-1234,50");
  EXPECT_EQ(num_->SelStart(), 3);
  Type(U"-");
  EXPECT_EQ(num_->Text(), "1234,50");
  EXPECT_EQ(num_->SelStart(), 2);
  // A selection keeps its length.
  num_->SetSelStart(1);
  num_->SetSelLength(2);
  Type(U"-");
  EXPECT_EQ(num_->Text(), "-1234,50");
  EXPECT_EQ(num_->SelStart(), 2);
  EXPECT_EQ(num_->SelLength(), 2);
  // Zero stays as it is.
  Edit("0,00", 4);
  Type(U"-");
  EXPECT_EQ(num_->Text(), "0,00");
  // Over the whole text the minus is typed.
  num_->SetText("5,00");
  num_->SelectAll();
  Type(U"-7");
  EXPECT_EQ(num_->Text(), "-7");
  EXPECT_DOUBLE_EQ(num_->Value(), -7);
}

TEST_F(NumEditTest, RefusedKeysBeepAndChangeNothing) {
  struct Case {
    const char* text;
    int caret;
    char32_t key;
  };
  const Case cases[] = {
      {"12", 2, U'a'},  {"12", 2, U' '},    {"12", 2, U'+'},
      {"12", 1, U'e'},  {"-12", 0, U'5'},  // nothing goes in front of the minus
      {"-12", 0, U','}, {"12,34", 5, U'1'},
  };
  for (const Case& c : cases) {
    Edit(c.text, c.caret);
    int before = Beeps();
    form_->TypeChar(c.key);
    EXPECT_EQ(num_->Text(), c.text) << c.text << " key " << static_cast<int>(c.key);
    EXPECT_EQ(Beeps(), before + 1) << c.text << " key " << static_cast<int>(c.key);
  }
  // The control's own key-press event runs first and may change the key.
  num_->OnKeyPress = [](vcl::TObject*, char32_t& key) {
    if (key == U'k') key = U'0';
  };
  Edit("5", 1);
  Type(U"k");
  EXPECT_EQ(num_->Text(), "50");
}

// Enter and Esc that reach the control are refused like any other key; the
// base form takes Enter first (next control) and Tab moves on at the key-down.
TEST_F(NumEditTest, EnterAndEscThatReachTheControlBeep) {
  auto* plain = vcl::Create<vcl::TForm>(Application(), "F_Simples");
  auto* num = vcl::Create<TNumEdit>(*plain, "NumEdit1");
  num->SetParent(plain);
  auto* next = vcl::Create<vcl::TEdit>(*plain, "E_Depois");
  next->SetParent(plain);
  plain->Show();
  num->SetFocus();
  num->SetText("12");
  num->SetSelStart(2);
  for (char32_t key : {U'\r', char32_t{0x1B}}) {
    int before = Beeps();
    plain->TypeChar(key);
    EXPECT_EQ(num->Text(), "12") << static_cast<int>(key);
    EXPECT_EQ(Beeps(), before + 1) << static_cast<int>(key);
  }
  int before = Beeps();
  plain->TypeChar(U'\t');
  EXPECT_EQ(plain->ActiveControl(), next);
  EXPECT_EQ(Beeps(), before);

  before = Beeps();
  form_->TypeChar(U'\r');
  EXPECT_EQ(form_->ActiveControl(), other_);
  EXPECT_EQ(Beeps(), before);
  plain->Close();
}

TEST_F(NumEditTest, ReadOnlyRefusesTheSignToo) {
  num_->SetValue(5);
  num_->SetReadOnly(true);
  num_->SetSelStart(1);
  int before = Beeps();
  Type(U"-1,");
  EXPECT_EQ(num_->Text(), "5,00");
  EXPECT_EQ(Beeps(), before + 3);
}

TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocus) {
  int out_of_range = 0;
  int exits = 0;
  num_->OnOutOfRange = [&](vcl::TObject* sender) {
    EXPECT_EQ(sender, num_);
    ++out_of_range;
  };
  num_->OnExit = [&](vcl::TObject*) { ++exits; };
  num_->SetMinValue(1);
  num_->SetMaxValue(10);
  num_->SetValue(11);
  num_->SetSelStart(1);
  form_->PressKey(vcl::VK_RETURN);  // the form moves to the next control
  EXPECT_EQ(form_->ActiveControl(), num_);
  EXPECT_EQ(out_of_range, 1);
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(num_->SelLength(), 5);
  EXPECT_EQ(num_->SelText(), "11,00");

  // Without a handler it beeps.
  num_->OnOutOfRange = nullptr;
  int before = Beeps();
  other_->SetFocus();
  EXPECT_EQ(form_->ActiveControl(), num_);
  EXPECT_EQ(Beeps(), before + 1);

  // The bounds themselves are inside the range.
  for (double value : {1.0, 10.0}) {
    num_->SetValue(value);
    other_->SetFocus();
    EXPECT_EQ(form_->ActiveControl(), other_) << value;
    num_->SetFocus();
  }
  EXPECT_EQ(exits, 2);
}

TEST_F(NumEditTest, DigitsBeyondTheFloatingPointRange) {
  const std::string digits(400, '9');
  num_->SetText(digits);
  EXPECT_THROW(num_->Value(), rtl::EConvertError);
  // Leaving a ranged control reports the error and keeps the focus.
  num_->SetMaxValue(10);
  std::string error;
  Application().OnException = [&](vcl::TObject*, const rtl::Exception& e) { error = e.Message(); };
  Application().Dispatch(other_, [&] { other_->SetFocus(); });
  EXPECT_EQ(error, "'0" + digits + "' is not a valid floating point value");
  EXPECT_EQ(form_->ActiveControl(), num_);
  // Shown unfocused, the text stays as typed instead of failing.
  num_->SetMaxValue(0);
  other_->SetFocus();
  EXPECT_EQ(num_->DisplayText(), digits);
}

TEST_F(NumEditTest, NoRangeWhenBothBoundsAreZero) {
  for (double value : {-1e9, 0.0, 1e9}) {
    num_->SetValue(value);
    other_->SetFocus();
    EXPECT_EQ(form_->ActiveControl(), other_) << value;
    num_->SetFocus();
  }
}

// Whole key sequences typed over the selected value, as a user types them,
// with the text, the value, the beeps and whether the field may be left.
TEST_F(NumEditTest, KeySequencesAndTheirValues) {
  struct Case {
    const char* separator;
    std::uint8_t decimals;
    double min, max;
    std::u32string_view keys;
    const char* text;
    double value;
    int beeps;
    bool leaves;
  };
  const Case cases[] = {
      {",", 2, 0, 0, U"12,345", "12,34", 12.34, 1, true},
      {",", 2, 0, 0, U"1.5", "1,5", 1.5, 0, true},
      {",", 2, 0, 0, U"-12", "-12", -12, 0, true},
      {",", 2, 0, 0, U"12-", "-12", -12, 0, true},
      {",", 2, 0, 0, U"12--", "12", 12, 0, true},
      {",", 2, 0, 0, U"1,2,3", "1,32", 1.32, 0, true},
      {",", 2, 0, 0, U"x5+", "5", 5, 2, true},
      {",", 0, 0, 0, U"7,5", "75", 75, 1, true},
      {".", 3, 0, 0, U"1,2345", "1.234", 1.234, 1, true},
      {",", 2, 1, 10, U"11", "11", 11, 0, false},
      {",", 2, 1, 10, U"10", "10", 10, 0, true},
      {",", 2, 1, 10, U"0,5", "0,5", 0.5, 0, false},
      {",", 2, -5, 5, U"4-", "-4", -4, 0, true},
  };
  for (const Case& c : cases) {
    rtl::TFormatSettings settings;
    settings.DecimalSeparator = c.separator;
    settings.ThousandSeparator = std::string(c.separator) == "," ? "." : ",";
    rtl::SetFormatSettings(settings);
    num_->SetDecimals(c.decimals);
    num_->SetMinValue(c.min);
    num_->SetMaxValue(c.max);
    num_->SetValue(0);
    const int before = Beeps();
    Type(c.keys);
    const std::string keys = rtl::Utf8Encode(std::u32string(c.keys));
    EXPECT_EQ(num_->Text(), c.text) << keys;
    EXPECT_DOUBLE_EQ(num_->Value(), c.value) << keys;
    other_->SetFocus();
    EXPECT_EQ(form_->ActiveControl() == other_, c.leaves) << keys;
    EXPECT_EQ(Beeps() - before, c.beeps + (c.leaves ? 0 : 1)) << keys;
    // Back in the field within its range, for the next row.
    num_->SetMinValue(0);
    num_->SetMaxValue(0);
    num_->SetFocus();
  }
}

}  // namespace
