// The record base on a list's query: saving in one transaction (joined
// when open, rolled back on error with the row back in edit), "&Novo"
// saving before the next row, the close question, the read-only mode and
// its restore, consulting, deleting, the commit hook, and the exit handler
// run once before a save.
#include <gtest/gtest.h>

#include "records_fixture.h"

namespace framework::testing {
namespace {

class DetailGridTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    Rights(0, 0, 0);
    lista = vcl::Create<TF_ListaTeste>(vcl::Application(), "F_Lista");
    lista->Show();
    registro =
        vcl::Create<TF_RegistroTeste>(vcl::Application(), "F_Registro", lista->DS_MainTable.get());
  }
  db::TQuery& T() { return *lista->MainTable; }
  void Vai(int id) { ASSERT_TRUE(T().Locate("ID", db::Variant(double(id)))); }
  void Muda(int id, const std::string& nome) {
    Vai(id);
    T().Edit();
    T().FieldByName("NOME").SetAsString(nome);
    T().Post();
  }
  bool EmTransacao() { return DataModule_Library->Database1->InTransaction(); }
  vcl::ScriptedDriver::Expectation& Registro() { return driver_.ExpectForm("F_Registro"); }

  TF_ListaTeste* lista = nullptr;
  TF_RegistroTeste* registro = nullptr;
};

TEST_F(DetailGridTest, NewRecordSavesRunsTheExitHandlerOnceAndCloses) {
  int saidas = 0;
  registro->E_NOME->OnExit = [&](vcl::TObject* sender) {
    EXPECT_EQ(sender, registro->E_NOME);
    ++saidas;
  };
  Registro().Type("E_ID", "3").Type("E_NOME", "Gama").Click("B_Grava");
  registro->NovoRegistro(T());
  EXPECT_EQ(saidas, 1);
  EXPECT_EQ(Rows(), "1:Alfa;2:Beta;3:Gama;");
  EXPECT_EQ(T().RecordCount(), 3);
  EXPECT_FALSE(T().UpdatesPending());
  EXPECT_EQ(T().State(), db::dsBrowse);
  EXPECT_FALSE(EmTransacao());
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DetailGridTest, AFailingApplyRollsBackEverythingAndLeavesTheRowInEdit) {
  Muda(2, "Beta2");  // a change of the caller's still in its cache
  Registro()
      .Type("E_ID", "1")
      .Type("E_NOME", "Dup")
      .Click("B_Grava")
      .Run([&](vcl::TCustomForm&) {
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("ORA-00001"), std::string::npos) << errors_[0];
        EXPECT_EQ(T().State(), db::dsEdit);
        EXPECT_EQ(Rows(), "1:Alfa;2:Beta;");
        EXPECT_FALSE(EmTransacao());
        T().FieldByName("ID").SetAsFloat(4);
      })
      .Click("B_Grava");
  registro->NovoRegistro(T());
  EXPECT_EQ(Rows(), "1:Alfa;2:Beta2;4:Dup;");
}

TEST_F(DetailGridTest, NovoSavesFirstAndInsertsNothingWhenTheSaveFails) {
  Registro()
      .Type("E_ID", "2")
      .Type("E_NOME", "Dup")
      .Click("B_Novo")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(errors_.size(), 1u);
        EXPECT_EQ(T().State(), db::dsEdit);
        EXPECT_EQ(T().FieldByName("NOME").AsString(), "Dup");
        EXPECT_EQ(T().RecordCount(), 3);  // the failed row, and no new one
        EXPECT_EQ(registro->shows, 1);
        T().FieldByName("ID").SetAsFloat(5);
      })
      .Click("B_Novo")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(Rows(), "1:Alfa;2:Beta;5:Dup;");
        EXPECT_EQ(T().State(), db::dsInsert);
        EXPECT_EQ(registro->shows, 2);  // the show step ran for the new row
      })
      .Key("Esc");  // the new row was not touched: no question
  registro->NovoRegistro(T());
  EXPECT_EQ(T().State(), db::dsBrowse);
  EXPECT_EQ(T().RecordCount(), 3);
  EXPECT_EQ(Rows(), "1:Alfa;2:Beta;5:Dup;");
}

TEST_F(DetailGridTest, CloseQuestionCancelKeepsNoDiscardsYesSaves) {
  Muda(2, "Beta2");
  const char* pergunta = "Dados alterados. Deseja gravar o registro?";
  Vai(1);
  Registro()
      .Type("E_NOME", "X")
      .Click("B_Sair")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(T().State(), db::dsEdit);
        EXPECT_EQ(registro->E_NOME->Text(), "X");
      })
      .Click("B_Sair");
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, pergunta).Answer(vcl::mrCancel);
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, pergunta).Answer(vcl::mrNo);
  registro->AlteraRegistro(T());
  EXPECT_EQ(driver_.Shown()[1].buttons, (std::vector<std::string>{"&Sim", "&Não", "Cancela"}));
  EXPECT_FALSE(T().UpdatesPending());  // every pending change of the caller went
  Vai(2);
  EXPECT_EQ(T().FieldByName("NOME").AsString(), "Beta");
  Vai(1);
  EXPECT_EQ(T().FieldByName("NOME").AsString(), "Alfa");

  Registro().Type("E_NOME", "Y").Key("Esc");
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, pergunta).Answer(vcl::mrYes);
  registro->AlteraRegistro(T());
  EXPECT_EQ(Rows(), "1:Y;2:Beta;");
}

TEST_F(DetailGridTest, WithoutTheUpdateRightTheFormIsReadOnlyThenRestored) {
  registro->Modifica1->SetEnabled(false);  // stays disabled after the restore
  Rights(0, 1, 0);
  Vai(1);
  Registro()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_FALSE(registro->B_Grava->Enabled());
        EXPECT_FALSE(registro->B_Novo->Enabled());
        EXPECT_TRUE(registro->B_Sair->Enabled());
        for (vcl::TMenuItem* item : {registro->Novo1, registro->Grava1, registro->Adiciona1,
                                     registro->Modifica1, registro->Exclui1}) {
          EXPECT_FALSE(item->Enabled()) << item->Name();
        }
        EXPECT_TRUE(registro->Sair1->Enabled());
        EXPECT_TRUE(registro->DBGrid1->ReadOnly());
        EXPECT_FALSE(registro->OnShow);
        // The show handler, two buttons, six menu items (the line too) and the grid.
        EXPECT_EQ(registro->SavedObjectsCount, 10);
      })
      .Type("E_NOME", "Z")
      .Key("Esc");  // no question
  registro->AlteraRegistro(T());
  EXPECT_EQ(T().State(), db::dsBrowse);
  EXPECT_FALSE(T().UpdatesPending());
  EXPECT_EQ(T().FieldByName("NOME").AsString(), "Alfa");

  Rights(0, 0, 0);
  Registro()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(registro->B_Grava->Enabled());
        EXPECT_TRUE(registro->Grava1->Enabled());
        EXPECT_FALSE(registro->Modifica1->Enabled());
        EXPECT_FALSE(registro->DBGrid1->ReadOnly());
        EXPECT_EQ(registro->shows, 2);  // the show handler is back
      })
      .Key("Esc");
  registro->AlteraRegistro(T());
}

TEST_F(DetailGridTest, SavingARowTheCallerAlreadyPostedAppliesIt) {
  Muda(2, "Beta2");
  registro->MainTable = &T();
  registro->Grava();
  EXPECT_EQ(Rows(), "1:Alfa;2:Beta2;");
  EXPECT_FALSE(T().UpdatesPending());
}

// A record form whose design-time active control is its second field.
class TF_RegistroFoco : public TF_RegistroTeste {
 public:
  explicit TF_RegistroFoco(db::TDataSource* source) : TF_RegistroTeste(source) {
    SetActiveControl(E_NOME);
  }
};

TEST_F(DetailGridTest, TheShowFocusesTheDesignTimeActiveControl) {
  auto* foco =
      vcl::Create<TF_RegistroFoco>(vcl::Application(), "F_Foco", lista->DS_MainTable.get());
  EXPECT_EQ(foco->FirstTabField, foco->E_NOME);
  driver_.ExpectForm("F_Foco")
      .Run([&](vcl::TCustomForm& f) { EXPECT_EQ(f.ActiveControl(), foco->E_NOME); })
      .Focus("E_ID")
      .Key("Esc");
  foco->NovoRegistro(T());
  driver_.ExpectForm("F_Foco")
      .Run([&](vcl::TCustomForm& f) { EXPECT_EQ(f.ActiveControl(), foco->E_NOME); })
      .Key("Esc");
  foco->NovoRegistro(T());
}

TEST_F(DetailGridTest, ConsultDisablesSavingForTheShowOnly) {
  registro->B_Novo->SetEnabled(false);
  Registro()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_FALSE(registro->B_Grava->Enabled());
        EXPECT_FALSE(registro->Grava1->Enabled());
        EXPECT_FALSE(registro->Novo1->Enabled());
        EXPECT_EQ(T().State(), db::dsBrowse);
      })
      .Key("Esc");
  registro->ConsultaRegistro(T());
  EXPECT_TRUE(registro->B_Grava->Enabled());
  EXPECT_TRUE(registro->Grava1->Enabled());
  EXPECT_TRUE(registro->Novo1->Enabled());
  EXPECT_FALSE(registro->B_Novo->Enabled());
}

TEST_F(DetailGridTest, DeleteAsksOrTakesTheCallersAnswer) {
  struct Case {
    bool pergunta;
    int retorno;
    std::optional<vcl::TModalResult> resposta;
    const char* rows;
  };
  const Case cases[] = {
      {false, vcl::mrNo, std::nullopt, "1:Alfa;2:Beta;"},
      {true, vcl::mrYes, vcl::mrNo, "1:Alfa;2:Beta;"},
      {false, vcl::mrYes, std::nullopt, "2:Beta;"},
      {true, vcl::mrNo, vcl::mrYes, ""},
  };
  for (const Case& c : cases) {
    if (c.resposta) {
      driver_.ExpectDialog(vcl::DialogKind::Confirmation, "Deseja excluir registro?")
          .Answer(*c.resposta);
    }
    T().First();
    registro->ExcluiRegistro(T(), c.pergunta, c.retorno);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_FALSE(T().UpdatesPending());
  }
}

TEST_F(DetailGridTest, AFailingDeleteRollsBackAndDiscardsTheCallersChanges) {
  lista->UPD_MainTable->DeleteSQL().SetText(
      "DELETE FROM NAVIR.TESTE_REGISTRO WHERE ID = :OLD_ID AND 1 = 0");
  Muda(2, "Beta2");
  Vai(1);
  EXPECT_THROW(registro->ExcluiRegistro(T(), false, vcl::mrYes), rtl::EDatabaseError);
  EXPECT_EQ(Rows(), "1:Alfa;2:Beta;");
  EXPECT_EQ(T().RecordCount(), 2);
  EXPECT_FALSE(T().UpdatesPending());
  EXPECT_FALSE(EmTransacao());
}

TEST_F(DetailGridTest, TheSaveJoinsAnOpenTransactionAndSurvivesACommitInTheHook) {
  std::vector<std::string> hook;
  registro->OnCommit = [&](int operacao) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(
        "BEGIN INSERT INTO NAVIR.LOG_TESTE (ID, TEXTO) VALUES (1, 'gancho'); COMMIT; END;");
    q->ExecSQL();
    hook.push_back(std::to_string(operacao) + (EmTransacao() ? " in transaction" : " alone"));
  };
  DataModule_Library->Database1->StartTransaction();
  Exec("INSERT INTO NAVIR.TESTE_REGISTRO (ID, NOME) VALUES (7, 'Antes')");
  Registro().Type("E_ID", "3").Type("E_NOME", "Gama").Click("B_Grava");
  registro->NovoRegistro(T());
  EXPECT_EQ(hook, std::vector<std::string>{"0 in transaction"});
  EXPECT_FALSE(EmTransacao());
  EXPECT_EQ(Rows(), "1:Alfa;2:Beta;3:Gama;7:Antes;");
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.LOG_TESTE WHERE TEXTO = 'gancho'"), "1");

  Vai(3);
  registro->ExcluiRegistro(T(), false, vcl::mrYes);
  EXPECT_EQ(hook.back(), "1 in transaction");
  EXPECT_EQ(Rows(), "1:Alfa;2:Beta;7:Antes;");
}

TEST_F(DetailGridTest, EnterMovesBetweenFieldsAndTextsFollowTheLanguage) {
  DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(2);
  EXPECT_EQ(registro->B_Novo->Caption(), "&Nuevo");
  EXPECT_EQ(registro->Sair1->Caption(), "&Salir");
  EXPECT_EQ(registro->Exclui1->Caption(), "&Borra");
  EXPECT_EQ(registro->Adiciona1->Caption(), "&Añade");
  EXPECT_EQ(registro->B_Grava->Caption(), "&Grava");
  EXPECT_EQ(registro->Modifica1->Caption(), "&Modifica");
  DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(3);
  EXPECT_EQ(registro->Adiciona1->Caption(), "&Adds");
  std::vector<std::string> focused;
  Registro()
      .Focus("E_ID")
      .Key("Enter")
      .Run([&](vcl::TCustomForm& f) { focused.push_back(f.ActiveControl()->Name()); })
      .Type("W")
      .Key("Esc");
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, "Do you save record?").Answer(vcl::mrNo);
  registro->NovoRegistro(T());
  EXPECT_EQ(focused, std::vector<std::string>{"E_NOME"});
  EXPECT_EQ(driver_.Shown().back().caption, "Confirm");
  EXPECT_EQ(driver_.Shown().back().buttons, (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
  EXPECT_EQ(T().RecordCount(), 2);
}

TEST_F(DetailGridTest, ReadOnlyModeRecordsAtMost512Controls) {
  std::vector<vcl::TSpeedButton*> botoes;
  for (int i = 0; i < 520; ++i) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*registro, "SB" + std::to_string(i));
    b->SetParent(registro->ToolBar1);
    botoes.push_back(b);
  }
  Rights(0, 1, 0);
  Registro()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(registro->SavedObjectsCount, 513);
        // Before them: B_Novo, B_Grava, six menu items and the grid.
        EXPECT_FALSE(botoes[512 - 9 - 1]->Enabled());
        EXPECT_TRUE(botoes[512 - 9]->Enabled());
        EXPECT_TRUE(botoes.back()->Enabled());
      })
      .Key("Esc");
  registro->AlteraRegistro(T());
  Rights(0, 0, 0);
  Registro().Run([&](vcl::TCustomForm&) { EXPECT_TRUE(botoes.front()->Enabled()); }).Key("Esc");
  registro->AlteraRegistro(T());
}

TEST_F(DetailGridTest, EnterInAMemoIsALineBreakOnTheRecordFormOnly) {
  auto memo_de = [](vcl::TForm& form) {
    auto* memo = vcl::Create<vcl::TMemo>(form, "MM");
    memo->SetParent(&form);
    auto* edit = vcl::Create<vcl::TEdit>(form, "ED");
    edit->SetParent(&form);
    return memo;
  };
  vcl::TMemo* no_registro = memo_de(*registro);
  vcl::TMemo* na_lista = memo_de(*lista);
  registro->Show();
  no_registro->SetFocus();
  registro->TypeChar(U'\r');
  EXPECT_EQ(registro->ActiveControl(), no_registro);
  registro->Hide();
  na_lista->SetFocus();
  lista->TypeChar(U'\r');
  EXPECT_EQ(lista->ActiveControl()->Name(), "ED");
}

}  // namespace
}  // namespace framework::testing
