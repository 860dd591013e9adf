// The data-aware controls over a query of the in-memory database: edits and
// their field changing each other (AutoEdit, a pending text written by Post,
// leaving a control, formats and masks from the field), check box, radio
// group and lookup combo box values, and the navigator's buttons.
#include "vcl/dbctrls.h"

#include <gtest/gtest.h>

#include "db_test_support.h"
#include "vcl/cxeditors.h"
#include "vcl/errors.h"
#include "vcl/ui_driver.h"

namespace vcl {
namespace {

class ClienteForm : public testing::TestBaseForm {
 public:
  ClienteForm() {
    E_Nome = Add<TDBEdit>("E_Nome", "NOME");
    E_Valor = Add<TDBEdit>("E_Valor", "VALOR");
    E_Cep = Add<TDBEdit>("E_Cep", "CEP");
    M_Obs = Add<TDBMemo>("M_Obs", "OBS");
    CB_Ativo = Add<TDBCheckBox>("CB_Ativo", "ATIVO");
    CB_Ativo->SetValueChecked("S");
    CB_Ativo->SetValueUnchecked("N");
    RG_Tipo = Add<TDBRadioGroup>("RG_Tipo", "TIPO");
    RG_Tipo->Items().SetText("Local\nArmazem\n");
    RG_Tipo->Values().SetText("L\nT\n");
    LC_Empresa = Add<TDBLookupComboBox>("LC_Empresa", "CODIGO_EMPRESA");
    LC_Empresa->SetKeyField("CODIGO_EMPRESA");
    LC_Empresa->SetListField("RAZAO_SOCIAL");
    T_Nome = Add<TDBText>("T_Nome", "NOME");
  }
  template <class T>
  T* Add(const char* name, const char* field) {
    T* control = Create<T>(*this, name);
    control->SetParent(this);
    control->SetDataField(field);
    controls.push_back(control);
    return control;
  }
  void Bind(db::TDataSource* source) {
    for (TControl* c : controls) {
      if (auto* e = dynamic_cast<TDBEdit*>(c)) e->SetDataSource(source);
      if (auto* m = dynamic_cast<TDBMemo*>(c)) m->SetDataSource(source);
      if (auto* b = dynamic_cast<TDBCheckBox*>(c)) b->SetDataSource(source);
      if (auto* r = dynamic_cast<TDBRadioGroup*>(c)) r->SetDataSource(source);
      if (auto* l = dynamic_cast<TDBLookupComboBox*>(c)) l->SetDataSource(source);
      if (auto* t = dynamic_cast<TDBText*>(c)) t->SetDataSource(source);
    }
  }
  std::vector<TControl*> controls;
  TDBEdit *E_Nome, *E_Valor, *E_Cep;
  TDBMemo* M_Obs;
  TDBCheckBox* CB_Ativo;
  TDBRadioGroup* RG_Tipo;
  TDBLookupComboBox* LC_Empresa;
  TDBText* T_Nome;
};

class DataControls : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Exec(
        "CREATE TABLE NAVIR.CLIENTE (ID NUMBER PRIMARY KEY, NOME VARCHAR2(20), VALOR NUMBER, "
        "CEP VARCHAR2(9), OBS VARCHAR2(200), ATIVO CHAR(1), TIPO CHAR(1), CODIGO_EMPRESA NUMBER, "
        "DATA DATE, FOTO BLOB)");
    Exec(
        "INSERT INTO NAVIR.CLIENTE VALUES (1, 'Alfa', 1234.5, NULL, 'linha', 'S', 'T', 1, "
        "TO_DATE('01/02/2020', 'DD/MM/YYYY'), NULL)");
    Exec(
        "INSERT INTO NAVIR.CLIENTE VALUES (2, 'Beta', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL)");
    Exec("CREATE TABLE NAVIR.EMPRESA (CODIGO_EMPRESA NUMBER, RAZAO_SOCIAL VARCHAR2(40))");
    Exec("INSERT INTO NAVIR.EMPRESA VALUES (1, 'Alfa Ltda')");
    Exec("INSERT INTO NAVIR.EMPRESA VALUES (2, 'Beta S.A.')");
    clientes = &Query("SELECT * FROM NAVIR.CLIENTE ORDER BY ID", "NAVIR.CLIENTE");
    empresas = &Query("SELECT * FROM NAVIR.EMPRESA ORDER BY CODIGO_EMPRESA");
    clientes->Open();
    clientes->FieldByName("VALOR").SetDisplayFormat(",0.00");
    clientes->FieldByName("CEP").SetEditMask("00000\\-000;1;_");
    empresas->Open();
    source.SetDataSet(clientes);
    list_source.SetDataSet(empresas);
    form = Create<ClienteForm>(Application(), "F_Cliente");
    form->Bind(&source);
    form->LC_Empresa->SetListSource(&list_source);
    form->Show();
  }
  void Do(const UiAction& action) { Application().Perform(*form, action); }

  db::TQuery* clientes = nullptr;
  db::TQuery* empresas = nullptr;
  db::TDataSource source;
  db::TDataSource list_source;
  ClienteForm* form = nullptr;
};

TEST_F(DataControls, EditAndFieldChangeEachOtherAndPostWritesThePendingText) {
  db::TField& nome = clientes->FieldByName("NOME");
  EXPECT_EQ(form->ActiveControl(), form->E_Nome);
  EXPECT_EQ(form->E_Nome->Text(), "Alfa");
  EXPECT_EQ(form->E_Valor->Text(), "1.234,50");  // unfocused: the display format
  EXPECT_EQ(form->T_Nome->Caption(), "Alfa");
  EXPECT_EQ(form->M_Obs->Text(), "linha");

  Do(ui::Type("Gama"));  // AutoEdit puts the query into edit; the field waits
  EXPECT_EQ(clientes->State(), db::dsEdit);
  EXPECT_EQ(form->E_Nome->Text(), "Gama");
  EXPECT_EQ(nome.AsString(), "Alfa");
  clientes->Post();  // the focused control's text is written first
  EXPECT_EQ(nome.AsString(), "Gama");
  EXPECT_EQ(form->T_Nome->Caption(), "Gama");

  clientes->Edit();
  nome.SetAsString("Delta");  // a field change shows in the controls
  EXPECT_EQ(form->E_Nome->Text(), "Delta");
  EXPECT_EQ(form->T_Nome->Caption(), "Delta");

  Do(ui::Focus("E_Valor"));  // focused: the edit text
  EXPECT_EQ(form->E_Valor->Text(), "1234,5");
  Do(ui::Type("10"));
  Do(ui::Key("Tab"));  // leaving writes the field and shows the display text again
  EXPECT_EQ(clientes->FieldByName("VALOR").AsFloat(), 10);
  EXPECT_EQ(form->E_Valor->Text(), "10,00");

  clientes->Post();
  clientes->ApplyUpdates();
  clientes->CommitUpdates();
  EXPECT_EQ(Scalar("SELECT NOME || '/' || VALOR FROM NAVIR.CLIENTE WHERE ID = 1"), "Delta/10");

  clientes->Next();  // another record shows in every control
  EXPECT_EQ(form->E_Nome->Text(), "Beta");
  EXPECT_EQ(form->E_Valor->Text(), "");
}

TEST_F(DataControls, WithoutAutoEditTypingIsRefusedAndEscGivesTheFieldBack) {
  source.SetAutoEdit(false);
  int beeps = Application().BeepCount();
  Do(ui::Type("X"));
  EXPECT_EQ(form->E_Nome->Text(), "Alfa");
  EXPECT_EQ(clientes->State(), db::dsBrowse);
  EXPECT_GT(Application().BeepCount(), beeps);

  source.SetAutoEdit(true);
  Do(ui::Type("X"));
  EXPECT_EQ(form->E_Nome->Text(), "X");
  Do(ui::Key("Esc"));
  EXPECT_EQ(form->E_Nome->Text(), "Alfa");
  clientes->Post();
  EXPECT_EQ(clientes->FieldByName("NOME").AsString(), "Alfa");
}

TEST_F(DataControls, TheFieldsEditMaskShapesTheTextAndAnIncompleteTextKeepsTheFocus) {
  std::vector<std::string> errors;
  Application().OnException = [&](TObject*, const rtl::Exception& e) {
    errors.push_back(e.ClassName() + std::string(": ") + e.Message());
  };
  Do(ui::Focus("E_Cep"));
  EXPECT_EQ(form->E_Cep->Mask(), "00000\\-000;1;_");
  Do(ui::Type("123"));
  Do(ui::Key("Tab"));
  EXPECT_EQ(errors, std::vector<std::string>{"EDBEditError: " + text::MaskEditError()});
  EXPECT_EQ(form->ActiveControl(), form->E_Cep);
  EXPECT_TRUE(clientes->FieldByName("CEP").IsNull());

  Do(ui::Type("12345678"));  // the text was selected again: typing replaces it
  Do(ui::Key("Tab"));
  EXPECT_EQ(clientes->FieldByName("CEP").AsString(), "12345-678");
  EXPECT_EQ(form->E_Cep->Mask(), "");  // unfocused: no mask, the display text
  EXPECT_EQ(form->E_Cep->Text(), "12345-678");
}

TEST_F(DataControls, CheckBoxRadioGroupAndLookupStoreTheirValues) {
  EXPECT_TRUE(form->CB_Ativo->Checked());
  EXPECT_EQ(form->RG_Tipo->ItemIndex(), 1);
  EXPECT_EQ(form->LC_Empresa->Text(), "Alfa Ltda");
  EXPECT_EQ(form->LC_Empresa->ListItems(), (std::vector<std::string>{"Alfa Ltda", "Beta S.A."}));

  int closed = 0;
  form->LC_Empresa->OnCloseUp = [&](TObject*) { ++closed; };
  Do(ui::Pick("LC_Empresa", "Beta S.A."));  // the key reaches the field at once
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(clientes->State(), db::dsEdit);
  EXPECT_EQ(clientes->FieldByName("CODIGO_EMPRESA").AsInteger(), 2);
  EXPECT_EQ(form->LC_Empresa->Text(), "Beta S.A.");
  EXPECT_EQ(empresas->RecNo(), 2);

  Do(ui::Click("CB_Ativo"));
  Do(ui::Pick("RG_Tipo", "Local"));
  EXPECT_EQ(clientes->FieldByName("ATIVO").AsString(), "N");  // written when the box was left
  clientes->Post();
  EXPECT_EQ(clientes->FieldByName("TIPO").AsString(), "L");
  EXPECT_FALSE(form->CB_Ativo->Checked());

  // Without a data field the box only chooses a key (a search's company).
  auto* empresa = Create<TDBLookupComboBox>(*form, "DBLookupComboBox1");
  empresa->SetParent(form);
  empresa->SetListSource(&list_source);
  empresa->SetKeyField("CODIGO_EMPRESA");
  empresa->SetListField("RAZAO_SOCIAL");
  empresa->SetKeyValue(2);
  EXPECT_EQ(empresa->Text(), "Beta S.A.");
  Do(ui::Pick("DBLookupComboBox1", "Alfa Ltda"));
  EXPECT_EQ(empresa->KeyValue().AsInteger(), 1);

  clientes->Next();  // Null: grayed, no item, no key
  EXPECT_EQ(form->CB_Ativo->State(), TCheckBoxState::cbGrayed);
  EXPECT_EQ(form->RG_Tipo->ItemIndex(), -1);
  EXPECT_EQ(form->LC_Empresa->Text(), "");
}

TEST_F(DataControls, NavigatorButtonsFollowTheStateAndDeleteAsksFirst) {
  auto* nav = Create<TDBNavigator>(*form, "Nav");
  nav->SetParent(form);
  nav->SetDataSource(&source);
  nav->SetVisibleButtons({TNavigateBtn::nbInsert, TNavigateBtn::nbDelete});
  EXPECT_FALSE(nav->ButtonEnabled(TNavigateBtn::nbNext));
  EXPECT_THROW(Do(ui::Pick("Nav", "Next")), EUiError);

  driver_.ExpectDialog(DialogKind::Confirmation, "Delete record?").Answer(mrCancel);
  Do(ui::Pick("Nav", "Delete"));
  EXPECT_EQ(clientes->RecordCount(), 2);
  driver_.ExpectDialog(DialogKind::Confirmation, "Delete record?").Answer(mrOk);
  Do(ui::Pick("Nav", "nbDelete"));
  EXPECT_EQ(clientes->RecordCount(), 1);
  nav->SetConfirmDelete(false);
  Do(ui::Pick("Nav", "Delete"));
  EXPECT_EQ(clientes->RecordCount(), 0);
  EXPECT_FALSE(nav->ButtonEnabled(TNavigateBtn::nbDelete));

  Do(ui::Pick("Nav", "Insert"));
  EXPECT_EQ(clientes->State(), db::dsInsert);
  EXPECT_EQ(form->E_Nome->Text(), "");
}

TEST_F(DataControls, ThePacksDateEditAndRadioGroupStoreDatesAndItemValues) {
  auto* date = form->Add<TcxDBDateEdit>("E_Data", "DATA");
  date->SetDataSource(&source);
  auto* tipo = form->Add<TcxDBRadioGroup>("RG_Estufagem", "TIPO");
  tipo->AddItem("Local", "L");
  tipo->AddItem("Armazem", "T");
  tipo->AddItem("Ambos", "A");
  tipo->SetDataSource(&source);
  EXPECT_EQ(tipo->ItemIndex(), 1);
  EXPECT_EQ(date->Text(), "01/02/2020");

  std::vector<std::string> errors;
  Application().OnException = [&](TObject*, const rtl::Exception& e) {
    errors.push_back(e.Message());
  };
  Do(ui::Focus("E_Data"));
  EXPECT_EQ(date->EditText(), "01/02/2020");
  Do(ui::Type("31022021"));
  Do(ui::Key("Tab"));
  EXPECT_EQ(errors, std::vector<std::string>{"'31/02/2021' is not a valid date"});
  EXPECT_EQ(form->ActiveControl(), date);
  Do(ui::Type("15032021"));
  Do(ui::Key("Tab"));
  EXPECT_EQ(clientes->FieldByName("DATA").AsString(), "15/03/2021");
  Do(ui::Pick("RG_Estufagem", "Ambos"));
  Do(ui::Focus("E_Data"));
  Do(ui::Key("End"));
  for (int i = 0; i < 8; ++i) Do(ui::Key("BkSp"));  // a blanked date empties the field
  Do(ui::Key("Tab"));
  clientes->Post();
  EXPECT_TRUE(clientes->FieldByName("DATA").IsNull());
  EXPECT_EQ(clientes->FieldByName("TIPO").AsString(), "A");
}

TEST_F(DataControls, AnImageFieldThatIsNoPictureFailsWhereItIsShown) {
  auto* image = Create<TDBImage>(*form, "I_Foto");
  image->SetParent(form);
  image->SetDataSource(&source);
  image->SetDataField("FOTO");
  EXPECT_EQ(image->Picture().Graphic(), nullptr);  // Null: no picture
  clientes->Edit();
  EXPECT_THROW(clientes->FieldByName("FOTO").SetAsString("not a picture"), EInvalidGraphic);
}

}  // namespace
}  // namespace vcl

namespace vcl {
namespace {

// The grid pack's spin edit keeps an empty field empty, and its radio
// group's change event fires for every change of the chosen item: the
// user's pick and a value loaded from the field alike.
TEST_F(DataControls, GridPackSpinEditKeepsEmptyAndRadioGroupChangeFiresOnLoadsToo) {
  auto* ano = Create<TcxDBSpinEdit>(*form, "SE_Valor");
  ano->SetParent(form);
  ano->SetDataSource(&source);
  ano->SetDataField("VALOR");
  auto* tipo = Create<TcxDBRadioGroup>(*form, "RG_Pack");
  tipo->SetParent(form);
  tipo->AddItem("Local", "L");
  tipo->AddItem("Armazem", "T");
  std::vector<int> mudou;
  tipo->Properties().OnChange = [&](TObject*) { mudou.push_back(tipo->ItemIndex()); };
  tipo->SetDataSource(&source);
  tipo->SetDataField("TIPO");
  EXPECT_EQ(mudou, std::vector<int>{1});  // loaded from row 1 ('T')

  Do(ui::Focus("SE_Valor"));
  Do(ui::Key("Up"));
  EXPECT_EQ(clientes->FieldByName("VALOR").AsInteger(), 1235);
  ano->SetText("");
  Do(ui::Focus("E_Nome"));
  EXPECT_TRUE(clientes->FieldByName("VALOR").IsNull());
  EXPECT_EQ(ano->Text(), "");
  Do(ui::Focus("SE_Valor"));
  Do(ui::Type("20a24"));  // letters are not typed
  clientes->Post();
  EXPECT_EQ(clientes->FieldByName("VALOR").AsInteger(), 2024);

  Do(ui::Pick("RG_Pack", "Local"));
  clientes->Next();  // Null: no item
  EXPECT_EQ(mudou, (std::vector<int>{1, 0, -1}));
  EXPECT_EQ(ano->Text(), "");
}

TEST(TabSheets, OnShowFiresWhenTheSheetBecomesTheShownPage) {
  TForm form;
  auto* pages = Create<TPageControl>(form, "PageControl1");
  pages->SetParent(&form);
  std::vector<std::string> shown;
  for (const char* name : {"Tab1", "Tab2"}) {
    auto* sheet = Create<TTabSheet>(form, name);
    sheet->SetPageControl(pages);
    sheet->SetCaption(name);
    sheet->OnShow = [&shown, sheet](TObject*) { shown.push_back(sheet->Name()); };
  }
  EXPECT_EQ(pages->ActivePage()->Name(), "Tab1");  // shown before its handler was set
  pages->SetActivePageIndex(1);
  pages->SetActivePageIndex(1);  // already shown
  pages->UserPick("Tab1");
  EXPECT_EQ(shown, (std::vector<std::string>{"Tab2", "Tab1"}));
}

}  // namespace
}  // namespace vcl
