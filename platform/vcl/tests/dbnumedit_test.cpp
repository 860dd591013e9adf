// The data-aware numeric edit over a float field: the value shown with its
// decimals and thousands separators unfocused and in fixed notation while
// editing, the numeric key rules while typing into the field, an emptied
// edit storing Null and a text that is no number refused with the focus
// kept.
#include "vcl/dbnumedit.h"

#include <gtest/gtest.h>

#include "db_test_support.h"
#include "vcl/ui_driver.h"

namespace vcl {
namespace {

class CotacaoForm : public testing::TestBaseForm {
 public:
  CotacaoForm() {
    for (TDBNumEdit** edit : {&edtCotacao, &edtValor}) {
      *edit = Create<TDBNumEdit>(*this, edit == &edtCotacao ? "edtCotacao" : "edtValor");
      (*edit)->SetParent(this);
    }
    edtCotacao->SetDataField("TAXA");
    edtCotacao->SetDecimals(4);
    edtValor->SetDataField("VALOR");
  }
  TDBNumEdit* edtCotacao = nullptr;
  TDBNumEdit* edtValor = nullptr;
};

class DBNumEditTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Exec("CREATE TABLE NAVIR.MOVIMENTO (ID NUMBER PRIMARY KEY, TAXA NUMBER, VALOR NUMBER)");
    Exec("INSERT INTO NAVIR.MOVIMENTO VALUES (1, 5.2, 1234567.5)");
    movimentos = &Query("SELECT * FROM NAVIR.MOVIMENTO ORDER BY ID", "NAVIR.MOVIMENTO");
    movimentos->Open();
    source.SetDataSet(movimentos);
    form = Create<CotacaoForm>(Application(), "F_Cotacao");
    form->edtCotacao->SetDataSource(&source);
    form->edtValor->SetDataSource(&source);
    form->Show();
    Application().OnException = [this](TObject*, const rtl::Exception& e) {
      errors.push_back(e.Message());
    };
  }
  void Do(const UiAction& action) { Application().Perform(*form, action); }
  db::TField& Taxa() { return movimentos->FieldByName("TAXA"); }

  db::TQuery* movimentos = nullptr;
  db::TDataSource source;
  CotacaoForm* form = nullptr;
  std::vector<std::string> errors;
};

TEST_F(DBNumEditTest, ShowsTheValueWithItsDecimalsAndSeparatorsAndEditsItPlain) {
  EXPECT_EQ(form->ActiveControl(), form->edtCotacao);
  Do(ui::Focus("edtValor"));
  EXPECT_EQ(form->edtCotacao->Text(), "5,2000");
  EXPECT_EQ(form->edtValor->Text(), "1234567,50");
  Do(ui::Focus("edtCotacao"));
  EXPECT_EQ(form->edtValor->Text(), "1.234.567,50");
  EXPECT_EQ(form->edtCotacao->Text(), "5,2000");
  form->edtValor->SetShowSeparator(false);
  EXPECT_EQ(form->edtValor->Text(), "1234567,50");
  form->edtValor->SetDecimals(0);
  EXPECT_EQ(form->edtValor->Text(), "1234568");
}

TEST_F(DBNumEditTest, TypingFollowsTheNumericKeyRulesAndLeavingWritesTheField) {
  Do(ui::Focus("edtValor"));
  // All text selected on entering: typing replaces it; "." stands for the
  // separator and a third decimal at the end is refused.
  const int beeps = Application().BeepCount();
  Do(ui::Type("12.345"));
  EXPECT_EQ(form->edtValor->Text(), "12,34");
  EXPECT_EQ(Application().BeepCount(), beeps + 1);
  Do(ui::Type("x"));
  EXPECT_EQ(form->edtValor->Text(), "12,34");
  Do(ui::Type("-"));  // toggles the sign
  EXPECT_EQ(form->edtValor->Text(), "-12,34");
  EXPECT_EQ(movimentos->State(), db::dsEdit);
  Do(ui::Key("Tab"));
  EXPECT_DOUBLE_EQ(movimentos->FieldByName("VALOR").AsFloat(), -12.34);
  EXPECT_EQ(form->edtValor->Text(), "-12,34");

  Do(ui::Focus("edtValor"));
  Do(ui::Type("99"));
  Do(ui::Key("Esc"));  // the field's value back
  EXPECT_EQ(form->edtValor->Text(), "-12,34");
  EXPECT_EQ(errors, std::vector<std::string>{});
}

TEST_F(DBNumEditTest, AnEmptiedEditStoresNullAndANonNumberIsRefused) {
  Do(ui::Focus("edtCotacao"));
  Do(ui::Key("BkSp"));  // the selected text goes
  EXPECT_EQ(form->edtCotacao->Text(), "");
  Do(ui::Key("Tab"));
  EXPECT_TRUE(Taxa().IsNull());
  EXPECT_EQ(form->edtCotacao->Text(), "");
  movimentos->Post();
  movimentos->ApplyUpdates();
  movimentos->CommitUpdates();
  EXPECT_EQ(Scalar("SELECT NVL(TO_CHAR(TAXA), 'nulo') FROM NAVIR.MOVIMENTO"), "nulo");

  // A pasted text that is no number: the conversion's error, the focus and
  // the field's value stay.
  Do(ui::Focus("edtCotacao"));
  movimentos->Edit();
  Taxa().SetAsFloat(5.2);
  form->edtCotacao->SetText("5,2 US$");
  Do(ui::Key("Tab"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "'5,2 US$' is not a valid floating point value");
  EXPECT_EQ(form->ActiveControl(), form->edtCotacao);
  EXPECT_DOUBLE_EQ(Taxa().AsFloat(), 5.2);
}

}  // namespace
}  // namespace vcl
