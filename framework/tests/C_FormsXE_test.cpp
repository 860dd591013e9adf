// The second generation's base forms on a table with a two-column key and a
// joined column: the list's rights read once at creation and its buttons,
// the provider-flag helpers, the record form's save, delete, read-only mode
// and close question, the Enter key in memos, and the single form.
#include <optional>

#include "C_DetailGridXE.h"
#include "C_EntryGridXE.h"
#include "C_Single_FormXE.h"
#include "U_Global_Library.h"
#include "U_Preview.h"
#include "records_fixture.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/stdctrls.h"

namespace {

using framework::testing::ErrorOf;

// A list over NAVIR.ITEM_XE (key ANO, NUMERO) with the company's name joined.
class TF_ListaXE : public TCF_EntryGridXE {
 public:
  TF_ListaXE() {
    MainTable->SQL().SetText(
        "SELECT I.ANO, I.NUMERO, I.NOME, I.OBS, I.CODIGO_EMPRESA, E.RAZAO_SOCIAL\n"
        "  FROM NAVIR.ITEM_XE I, NAVIR_FIS.EMPRESA E\n"
        " WHERE E.CODIGO_EMPRESA(+) = I.CODIGO_EMPRESA\n"
        " ORDER BY I.ANO, I.NUMERO");
    // With cached updates a Post stays in memory until it is applied, which lets a test hold a
    // pending change and see it discarded.
    MainTable->SetCachedUpdates(true);
    // The statement reads two tables, so the one that takes the writes has to be named.
    MainTable->UpdateOptions().UpdateTableName = "NAVIR.ITEM_XE";
    // The handler calls the base's MainTableAfterOpen itself and then sets the flags, which belong
    // to the fields of the open dataset. A list that is closed and opened again gets them again.
    MainTable->AfterOpen = [this](db::TDataSet& ds) {
      MainTableAfterOpen(ds);
      SetFlagKey(ds, {"ANO", "NUMERO"});
      // An empty flag set keeps the joined column out of both the written values and the search
      // for the row.
      SetFlagField(ds, {"RAZAO_SOCIAL"}, {});
    };
    // Memo1 is created before Edit1 because the Enter test expects the focus to go from the memo
    // to the edit.
    Memo1 = vcl::Create<vcl::TMemo>(*this, "Memo1");
    Memo1->SetParent(this);
    Edit1 = vcl::Create<vcl::TEdit>(*this, "Edit1");
    Edit1->SetParent(this);
  }
  const char* ClassName() const override { return "TF_ListaXE"; }
  vcl::TMemo* Memo1;
  vcl::TEdit* Edit1;
};

// A record form with the descendant's own creation, show and close steps.
class TF_RegistroXE : public TCF_DetailGridXE {
 public:
  explicit TF_RegistroXE(db::TDataSource* source) {
    E_NOME = vcl::Create<vcl::TDBEdit>(*this, "E_NOME");
    E_NOME->SetParent(this);
    E_NOME->SetDataSource(source);
    E_NOME->SetDataField("NOME");
    M_OBS = vcl::Create<vcl::TDBMemo>(*this, "M_OBS");
    M_OBS->SetParent(this);
    M_OBS->SetDataSource(source);
    M_OBS->SetDataField("OBS");
    DBGrid1 = vcl::Create<vcl::TDBGrid>(*this, "DBGrid1");
    DBGrid1->SetParent(this);
    SetActiveControl(E_NOME);
    // The three handlers run inherited steps. OnClose hands its action on by reference, so
    // FormClose can still change whether the form closes.
    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnShow = [this](vcl::TObject* s) { FormShow(s); };
    OnClose = [this](vcl::TObject* s, vcl::TCloseAction& a) { FormClose(s, a); };
  }
  const char* ClassName() const override { return "TF_RegistroXE"; }
  vcl::TDBEdit* E_NOME;
  vcl::TDBMemo* M_OBS;
  vcl::TDBGrid* DBGrid1;
};

class FormsXETest : public framework::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // NUMERO repeats between years (2025/1 and 2026/1), so neither key column finds a row alone; a
    // save that used just one of them would show up in Itens().
    Exec(
        "CREATE TABLE NAVIR.ITEM_XE (ANO NUMBER(4), NUMERO NUMBER(6), NOME VARCHAR2(10) NOT "
        "NULL, OBS VARCHAR2(200), CODIGO_EMPRESA NUMBER(6), PRIMARY KEY (ANO, NUMERO))");
    Exec("INSERT INTO NAVIR.ITEM_XE VALUES (2025, 1, 'Um', 'obs um', 1)");
    Exec("INSERT INTO NAVIR.ITEM_XE VALUES (2025, 2, 'Dois', NULL, 2)");
    Exec("INSERT INTO NAVIR.ITEM_XE VALUES (2026, 1, 'Tres', NULL, 1)");
    UseOwnConnection();
    // The holder that ConectaGlobal_Library sets up lives with this form: freeing dono takes it
    // away, and no list can be made after that.
    dono = vcl::Create<vcl::TForm>(vcl::Application(), "Dono");
    ConectaGlobal_Library(*dono);
  }
  // Made on first use, because the list reads its rights while it is created: a test that needs
  // other rights must call Rights before the first Lista(), T() or Vai().
  TF_ListaXE& Lista() {
    if (lista == nullptr) lista = vcl::Create<TF_ListaXE>(vcl::Application(), "F_ListaXE");
    return *lista;
  }
  // Shares the list's data source, so the record form edits the very row the list stands on.
  // Asking for it creates the list as well.
  TF_RegistroXE& Registro() {
    if (registro == nullptr) {
      registro =
          vcl::Create<TF_RegistroXE>(vcl::Application(), "F_RegistroXE", Lista().dsMainTable.get());
    }
    return *registro;
  }
  // Opens the query when it is closed and otherwise leaves it alone, so repeated calls keep the
  // current row and any pending edit.
  db::TFDQuery& T() {
    db::TFDQuery& t = *Lista().MainTable;
    if (!t.Active()) t.Open();
    return t;
  }
  // A failed ASSERT leaves this helper but not the calling test, which would go on from whatever
  // row is current; the message names the key that was not found.
  void Vai(int ano, int numero) {
    ASSERT_TRUE(T().Locate("ANO;NUMERO", {ano, numero})) << ano << "/" << numero;
  }
  // Reads the table with a query of its own instead of MainTable, so cached changes do not show.
  // Each row becomes ANO/NUMERO/NOME and a semicolon, as in "2025/1/Um;".
  std::string Itens() {
    auto cursor = host->Query("SELECT ANO, NUMERO, NOME FROM NAVIR.ITEM_XE ORDER BY ANO, NUMERO");
    std::string out;
    while (cursor->Next()) {
      for (int i = 0; i < 3; ++i) {
        out += engine::ValueToText(cursor->Get(i), host->Nls()) + (i < 2 ? "/" : ";");
      }
    }
    return out;
  }
  vcl::TForm* dono = nullptr;
  TF_ListaXE* lista = nullptr;
  TF_RegistroXE* registro = nullptr;
};

TEST_F(FormsXETest, TheListReadsItsRightsOnceWhenCreated) {
  struct Caso {
    std::optional<int> no_insert, no_delete;
    bool novo, exclui;
  };
  // A 1 takes the right away, while 0 and null both leave it: {1, 0} gives new off and delete on,
  // and {null, 1} gives new on and delete off.
  const Caso casos[] = {{1, 0, false, true}, {0, 1, true, false}, {std::nullopt, 1, true, false}};
  for (const Caso& c : casos) {
    Rights(c.no_insert, 0, c.no_delete);
    auto* l = vcl::Create<TF_ListaXE>(vcl::Application(), "");
    // Read once: changing them afterwards changes nothing.
    Rights(0, 0, 0);
    l->MainTable->Open();
    EXPECT_EQ(l->btnNovo->Enabled(), c.novo);
    EXPECT_EQ(l->Novo1->Enabled(), c.novo);
    EXPECT_TRUE(l->btnAltera->Enabled());
    EXPECT_EQ(l->btnExclui->Enabled(), c.exclui);
    EXPECT_EQ(l->Exclui1->Enabled(), c.exclui);
    // No rows: change, delete and print go off; new follows the right only.
    l->MainTable->Close();
    // Goes in before ORDER BY and makes the condition false for every row. The query is closed
    // first and reopened after, since the buttons are set again on opening.
    l->MainTable->SQL().Insert(3, "   AND 1 = 0");
    l->MainTable->Open();
    EXPECT_EQ(l->btnNovo->Enabled(), c.novo);
    EXPECT_FALSE(l->btnAltera->Enabled());
    EXPECT_FALSE(l->btnExclui->Enabled());
    EXPECT_FALSE(l->Imprime1->Enabled());
    l->Free();
  }
  // A hidden button keeps its state; the base attaches no menu, and hides the
  // search items.
  TF_ListaXE& l = Lista();
  // Three rows would normally enable the print button on opening. It is hidden and disabled before
  // T() opens the list, so staying disabled shows that opening passes it over.
  l.btnImprime->SetVisible(false);
  l.btnImprime->SetEnabled(false);
  T();
  EXPECT_FALSE(l.btnImprime->Enabled());
  EXPECT_EQ(l.PopupMenu(), nullptr);
  EXPECT_FALSE(l.Localizar->Visible());
  EXPECT_FALSE(l.LimparFiltro->Visible());
  EXPECT_EQ(l.qryEmpresa->GetConnection(), Global_Library->DBXConnection.get());

  // Without the holder the list cannot be made.
  dono->Free();
  dono = nullptr;
  // The first 28 characters are compared, which cuts the message inside its last word.
  EXPECT_EQ(ErrorOf([] { vcl::Create<TF_ListaXE>(vcl::Application(), ""); }).substr(0, 28),
            "Global_Library does not exis");
}

TEST_F(FormsXETest, TheFlagHelpersMarkKeysAndDisplayOnlyColumns) {
  TF_ListaXE& l = Lista();
  db::TFDQuery& t = T();
  for (int i = 0; i < t.FieldCount(); ++i) {
    const db::TField& f = t.Fields(i);
    const bool chave = f.FieldName() == "ANO" || f.FieldName() == "NUMERO";
    EXPECT_EQ(f.ProviderFlags().Contains(db::pfInWhere), chave) << f.FieldName();
    EXPECT_EQ(f.ProviderFlags().Contains(db::pfInKey), chave) << f.FieldName();
  }
  EXPECT_TRUE(t.FieldByName("RAZAO_SOCIAL").ProviderFlags().Empty());
  // Exact names only.
  l.SetFlagKey(t, {"ano"});
  EXPECT_FALSE(t.FieldByName("ANO").ProviderFlags().Contains(db::pfInWhere));
  // A missing name raises after the names before it took effect.
  t.FieldByName("OBS").SetRequired(true);
  // Both columns start as required so that the effect can be seen. OBS, before the bad name, loses
  // the mark; NOME, after it, keeps it.
  t.FieldByName("NOME").SetRequired(true);
  EXPECT_EQ(ErrorOf([&] {
              l.SetFlagField(t, {"OBS", "NADA", "NOME"}, {db::pfInUpdate});
            }),
            "MainTable: Field 'NADA' not found");
  EXPECT_FALSE(t.FieldByName("OBS").Required());
  EXPECT_EQ(t.FieldByName("OBS").ProviderFlags(), db::TProviderFlags{db::pfInUpdate});
  EXPECT_TRUE(t.FieldByName("NOME").Required());
}

TEST_F(FormsXETest, ASaveFindsTheRowByItsKeyAloneAndSkipsTheJoinedColumn) {
  Vai(2025, 2);
  // Another session changes a column the form does not touch.
  Exec("UPDATE NAVIR.ITEM_XE SET OBS = 'de fora' WHERE ANO = 2025 AND NUMERO = 2");
  // The steps are queued before AlteraRegistro, because that call shows the form and returns after
  // it is closed.
  driver_.ExpectForm("F_RegistroXE")
      .Run([&](vcl::TCustomForm&) { T().FieldByName("RAZAO_SOCIAL").SetAsString("não é gravada"); })
      .Type("E_NOME", "Dez")
      .Click("B_Grava");
  // The commit hook is never called.
  Registro().OnCommit = [](int) { ADD_FAILURE() << "OnCommit called"; };
  Registro().AlteraRegistro(T());
  EXPECT_EQ(Itens(), "2025/1/Um;2025/2/Dez;2026/1/Tres;");
  EXPECT_EQ(HostValue("SELECT OBS FROM NAVIR.ITEM_XE WHERE ANO = 2025 AND NUMERO = 2"), "de fora");
  EXPECT_FALSE(T().UpdatesPending());
}

TEST_F(FormsXETest, AFailingSaveLeavesTheTableAndTheRowInEditAFailingDeleteDiscardsTheCache) {
  TF_RegistroXE& r = Registro();
  Vai(2025, 1);
  // Grava is called directly here, without AlteraRegistro, so the form must be told which table it
  // works on.
  r.MainTable = &T();
  T().Edit();
  // The key of another row: the database refuses the update.
  T().FieldByName("NUMERO").SetAsInteger(2);
  T().FieldByName("NOME").SetAsString("Outro");
  EXPECT_EQ(ErrorOf([&] { r.Grava(); }).substr(0, 9), "ORA-00001");
  // The typed values survive the failure, so the user can correct them and save again, and no
  // transaction is left open.
  EXPECT_EQ(T().State(), db::dsEdit);
  EXPECT_EQ(T().FieldByName("NOME").AsString(), "Outro");
  EXPECT_FALSE(Global_Library->DBXConnection->InTransaction());
  EXPECT_EQ(Itens(), "2025/1/Um;2025/2/Dois;2026/1/Tres;");
  // Cancel leaves the edit and CancelUpdates empties the cache, so the next part starts from the
  // rows as they were read.
  T().Cancel();
  T().CancelUpdates();

  // A pending change and a delete whose row went meanwhile: both discarded.
  Vai(2025, 1);
  T().Edit();
  T().FieldByName("NOME").SetAsString("Mudou");
  T().Post();
  // The dataset was read earlier and still shows 2026/1, so the next Vai finds a row that the
  // database no longer has.
  Exec("DELETE FROM NAVIR.ITEM_XE WHERE ANO = 2026");
  Vai(2026, 1);
  // With false there is no question and the third argument serves as the answer. The calls below
  // pass true and get theirs from the dialog.
  EXPECT_NE(ErrorOf([&] { r.ExcluiRegistro(T(), false, vcl::mrYes); }), "<no error>");
  EXPECT_FALSE(T().UpdatesPending());
  // Three rows although the database has two: discarding the cache brings the deleted row back in
  // memory without reading the table again.
  EXPECT_EQ(T().RecordCount(), 3);
  Vai(2025, 1);
  EXPECT_EQ(T().FieldByName("NOME").AsString(), "Um");
  EXPECT_EQ(Itens(), "2025/1/Um;2025/2/Dois;");

  // Asked, No does nothing; Yes deletes.
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrNo);
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, "Deseja excluir registro?")
      .Answer(vcl::mrYes);
  // The current row is 2025/1. The first call takes the No and leaves it; the second takes the Yes
  // and deletes it.
  r.ExcluiRegistro(T(), true, 0);
  r.ExcluiRegistro(T(), true, 0);
  EXPECT_EQ(Itens(), "2025/2/Dois;");
}

TEST_F(FormsXETest, WithoutTheUpdateRightTheRecordOpensReadOnlyAndAsksNothing) {
  // The second value is the update right. Unlike the list, the record form takes it up at every
  // opening, as the second half of the test shows with the same form object.
  Rights(0, 1, 0);
  Vai(2025, 1);
  driver_.ExpectForm("F_RegistroXE")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_FALSE(registro->B_Grava->Enabled());
        EXPECT_FALSE(registro->B_Novo->Enabled());
        EXPECT_TRUE(registro->B_Sair->Enabled());
        EXPECT_FALSE(registro->Grava1->Enabled());
        EXPECT_FALSE(registro->Adiciona1->Enabled());
        EXPECT_TRUE(registro->Sair1->Enabled());
        EXPECT_TRUE(registro->DBGrid1->ReadOnly());
      })
      .Type("E_NOME", "X")
      .Click("B_Sair");
  Registro().AlteraRegistro(T());
  // Typing into the read-only form did not start an edit, so B_Sair had nothing to ask and no
  // dialog is expected.
  EXPECT_EQ(T().State(), db::dsBrowse);
  EXPECT_EQ(Itens(), "2025/1/Um;2025/2/Dois;2026/1/Tres;");

  // The next opening with the right gives everything back.
  Rights(0, 0, 0);
  driver_.ExpectForm("F_RegistroXE")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(registro->B_Grava->Enabled());
        EXPECT_FALSE(registro->DBGrid1->ReadOnly());
      })
      .Click("B_Sair");
  Registro().AlteraRegistro(T());
}

TEST_F(FormsXETest, CancelAtTheCloseQuestionKeepsTheChangesThenYesSaves) {
  Vai(2025, 1);
  const char* pergunta = "Dados alterados. Deseja gravar o registro?";
  // The first B_Sair meets Cancel and the form stays open for the checks; the second meets Yes,
  // which saves and closes.
  driver_.ExpectForm("F_RegistroXE")
      .Type("E_NOME", "Novo")
      .Click("B_Sair")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(registro->E_NOME->Text(), "Novo");
        EXPECT_EQ(T().State(), db::dsEdit);
        // The menu's Sair has no handler in the base.
        EXPECT_FALSE(registro->Sair1->OnClick);
      })
      .Click("B_Sair");
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, pergunta).Answer(vcl::mrCancel);
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, pergunta).Answer(vcl::mrYes);
  Registro().AlteraRegistro(T());
  EXPECT_EQ(Itens(), "2025/1/Novo;2025/2/Dois;2026/1/Tres;");
}

TEST_F(FormsXETest, EnterBreaksTheLineInARecordFormsMemoAndMovesOnElsewhere) {
  Vai(2025, 1);
  driver_.ExpectForm("F_RegistroXE")
      .Focus("M_OBS")
      .Key("Enter")
      .Run([&](vcl::TCustomForm& f) { EXPECT_EQ(f.ActiveControl(), registro->M_OBS); })
      .Focus("E_NOME")
      .Key("Enter")
      .Run([&](vcl::TCustomForm& f) { EXPECT_NE(f.ActiveControl(), registro->E_NOME); })
      .Click("B_Sair");
  // The line break changed the memo.
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
      .Answer(vcl::mrNo);
  Registro().AlteraRegistro(T());

  TF_ListaXE& l = Lista();
  driver_.ExpectForm("F_ListaXE")
      .Focus("Memo1")
      .Key("Enter")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_EQ(f.ActiveControl(), l.Edit1);
        // In the list the key is swallowed as well as moving the focus, so no empty line is left
        // in the memo.
        EXPECT_EQ(l.Memo1->Text(), "");
      })
      .Click("btnSair");
  l.ShowModal();

  auto* single = vcl::Create<TCF_Single_FormXE>(vcl::Application(), "F_Single");
  auto* memo = vcl::Create<vcl::TMemo>(*single, "Memo1");
  memo->SetParent(single);
  auto* edit = vcl::Create<vcl::TEdit>(*single, "Edit1");
  edit->SetParent(single);
  EXPECT_EQ(single->Caption(), "<coloque um título aqui>");
  EXPECT_FALSE(single->Localizar->Visible());
  EXPECT_FALSE(single->LimparFiltro->Visible());
  driver_.ExpectForm("F_Single")
      .Focus("Memo1")
      .Key("Enter")
      .Run([&](vcl::TCustomForm& f) { EXPECT_EQ(f.ActiveControl(), edit); })
      .Key("Ctrl+F4");
  // Esc or a button is not needed here: Ctrl+F4 ends the modal loop and lets the call return.
  single->ShowModal();
}

TEST_F(FormsXETest, PrintGridPreviewsTheGridsRowsMaximized) {
  TF_ListaXE& l = Lista();
  auto* grade = vcl::Create<vcl::TDBGrid>(l, "cxGrid1");
  grade->SetParent(&l);
  grade->SetDataSource(l.dsMainTable.get());
  T();
  driver_.ExpectForm("TF_Preview")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_EQ(f.WindowState(), vcl::TWindowState::wsMaximized);
        // The cast is unchecked and relies on the expected form name, TF_Preview.
        const report::TPage& pagina = static_cast<TF_Preview&>(f).ppViewer1->CurrentPage();
        EXPECT_EQ(pagina.FindText("QRLabel1")->text, "Itens");
        std::vector<std::string> nomes;
        // The grid has no columns of its own, so they follow the query: ANO, NUMERO, then NOME as
        // the third.
        for (const report::TPageText* t : pagina.TextsOf("QRDBTextColuna3")) {
          nomes.push_back(t->text);
        }
        EXPECT_EQ(nomes, (std::vector<std::string>{"Um", "Dois", "Tres"}));
      })
      .Key("Esc");
  l.PrintGrid->Preview(*grade, "Itens");
}

}  // namespace
