#include "vcl/mask.h"

#include <gtest/gtest.h>

#include "vcl/errors.h"
#include "vcl_test_support.h"

namespace vcl {
namespace {

class Masks : public testing::VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    form = Create<TForm>(Application(), "F_Mask");
    edit = Create<TMaskEdit>(*form, "MaskEdit1");
    edit->SetParent(form);
    other = Create<TEdit>(*form, "Edit1");
    other->SetParent(form);
    form->Show();
  }
  void Type(const std::string& text) {
    Application().Perform(*form, ui::TypeInto("MaskEdit1", text));
  }
  TForm* form = nullptr;
  TMaskEdit* edit = nullptr;
  TEdit* other = nullptr;
};

TEST_F(Masks, TheSecondFieldDecidesWhetherLiteralsAreKept) {
  struct Case {
    const char* mask;
    const char* typed;
    const char* edit_text;
    const char* text;
  };
  const Case cases[] = {
      {"000.000.000.000;0;", "123456789012", "123.456.789.012", "123456789012"},
      {"000.000.000.000;1;_", "123456789012", "123.456.789.012", "123.456.789.012"},
      {"99/99/9999;0;_", "3101", "31/01/____", "3101    "},
      {">LL-0000;0;_", "ab1234", "AB-1234", "AB1234"},
      {"\\(00\\) 0000-0000;1;_", "1133", "(11) 33__-____", "(11) 33  -    "},
      {"!>cc;1;*", "xy", "XY", "XY"},
  };
  for (const Case& c : cases) {
    edit->SetMask(c.mask);
    edit->SetText("");
    Type(c.typed);
    EXPECT_EQ(edit->EditText(), c.edit_text) << c.mask;
    EXPECT_EQ(edit->Text(), c.text) << c.mask;
  }
}

TEST_F(Masks, TypedCharactersMustFitTheirPosition) {
  edit->SetMask("LL-00;0;_");
  int beeps = Application().BeepCount();
  Type("1a2b");  // '1' refused at a letter, 'a' taken, '2' refused, 'b' taken
  EXPECT_EQ(edit->EditText(), "ab-__");
  Type("345");
  EXPECT_EQ(edit->EditText(), "ab-34");
  EXPECT_EQ(Application().BeepCount(), beeps + 3);
  Application().Perform(*form, ui::Key("BkSp"));
  Application().Perform(*form, ui::Key("BkSp"));
  EXPECT_EQ(edit->EditText(), "ab-__");
  edit->SetText("zz99");  // without literals: the characters fill the blanks
  EXPECT_EQ(edit->EditText(), "zz-99");
}

TEST_F(Masks, BackspaceAndDeleteBlankTheWholeSelection) {
  edit->SetMask("00/00/0000;1;_");
  for (const char* key : {"BkSp", "Del"}) {
    edit->SetText("15/12/2026");
    edit->SetSelStart(1);
    edit->SetSelLength(5);  // "5/12/"
    Application().Perform(*form, ui::Key(key));
    EXPECT_EQ(edit->EditText(), "1_/__/2026") << key;  // literals stay
    EXPECT_EQ(edit->SelStart(), 1) << key;
    EXPECT_EQ(edit->SelLength(), 0) << key;
  }
}

TEST_F(Masks, LeavingAnIncompleteEditRaisesThePlatformError) {
  edit->SetMask("00000-000;0;_");
  Type("123");
  try {
    form->SetActiveControl(other);
    FAIL();
  } catch (const EDBEditError& e) {
    EXPECT_EQ(e.Message(), "Invalid input value.  Use escape key to abandon changes");
  }
  EXPECT_EQ(form->ActiveControl(), edit);
  Type("45678");
  form->SetActiveControl(other);
  EXPECT_EQ(edit->Text(), "12345678");
  // Untouched, an empty masked edit leaves freely.
  edit->SetText("");
  form->SetActiveControl(edit);
  form->SetActiveControl(other);
}

}  // namespace
}  // namespace vcl
