// The error dialog and the exception handler: the translated road, the
// accounting-inconsistency road, and the copy of the technical texts.
#include "U_Erro.h"

#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "bridge_fixture.h"
#include "os/clipboard.h"
#include "pg_cluster.h"

namespace {

using framework::testing::BridgeTest;

class TranslateTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    Attach();
    F_Erro = vcl::Create<TF_Erro>(vcl::Application(), "F_Erro");
    vcl::Application().OnException = [](vcl::TObject* sender, const rtl::Exception& e) {
      F_Erro->Translate(sender, e);
    };
  }
  void TearDown() override {
    BridgeTest::TearDown();
    F_Erro = nullptr;
  }
  void Raise(const std::string& message) {
    vcl::Application().Dispatch(nullptr, [&] { throw rtl::EDatabaseError(message); });
  }
  std::string Log() {
    return HostValue("SELECT LISTAGG(TEXTO, ';') WITHIN GROUP (ORDER BY ID) FROM NAVIR.LOG_TESTE");
  }
};

TEST_F(TranslateTest, ShowsTheDatabasesTextAndKeepsTheRawOne) {
  std::string shown;
  driver_.ExpectForm("F_Erro")
      .Run([&](vcl::TCustomForm&) { shown = F_Erro->Memo1->Text(); })
      .Click("SpeedButton1");
  Raise("ORA-00001: unique constraint (NAVIR.PK_X) violated");
  EXPECT_EQ(shown, "Traduzido: ORA-00001: unique constraint (NAVIR.PK_X) violated");
  EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-00001: unique constraint (NAVIR.PK_X) violated");
  EXPECT_EQ(driver_.Shown().at(0).caption, "Mensagem");

  // A second error overwrites both; Enter in the memo's menu closes too.
  driver_.ExpectForm("F_Erro").Key("Enter");
  Raise("segundo");
  EXPECT_EQ(F_Erro->Memo1->Text(), "Traduzido: segundo");
  EXPECT_EQ(F_Erro->sMensagemTecnica, "segundo");

  F_Erro->Copiarinformaestcnicas1Click(nullptr);
  EXPECT_EQ(os::Clipboard().AsText(),
            "****** Mensagem Exibida ******\nTraduzido: segundo\n\n"
            "****** Mensagem Técnica ******\nsegundo\n");
}

// A UI script that does not expect the error dialog logs what it says: the
// message shown and the technical text, not only its caption.
TEST_F(TranslateTest, AnUnexpectedErrorDialogIsLoggedWithItsTexts) {
  driver_.ExpectForm("F_Outro");
  verify_driver_ = false;  // the failure is the subject
  try {
    Raise("ORA-00001: unique constraint (NAVIR.PK_X) violated");
  } catch (const std::exception&) {
    // The script's failure ends the dispatch.
  }
  ASSERT_FALSE(driver_.Failures().empty());
  EXPECT_EQ(driver_.Failures().front(),
            "unexpected form F_Erro (TF_Erro) \"Mensagem\" saying \"Traduzido: ORA-00001: unique "
            "constraint (NAVIR.PK_X) violated\", technical text \"ORA-00001: unique constraint "
            "(NAVIR.PK_X) violated\"; expected form F_Outro");
}

TEST_F(TranslateTest, TheSilentAbortIsDroppedAndATranslationFailureLeavesTheHandler) {
  vcl::Application().Dispatch(nullptr, [] { rtl::Abort(); });
  EXPECT_TRUE(driver_.Shown().empty());
  Exec("DROP PACKAGE NAVIR.PKG_ERRO");
  try {
    F_Erro->Translate(nullptr, rtl::Exception("x"));
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(std::string(e.Message()).substr(0, 4), "ORA-") << e.Message();
  }
}

// With the connection lost nothing translates: the dialog says the error as
// it came (ORA-03113, then ORA-03114; ORA-12609 for a server given up), and
// the handler returns, so that the forms stay.
TEST_F(TranslateTest, ALostConnectionIsShownAsItCame) {
  // A connection is lost on a server only: the library's on the test
  // cluster, cut by a restart of the server.
  std::string why;
  engine::testing::PgCluster* cluster = engine::testing::PgCluster::Shared(&why);
  if (!cluster) GTEST_SKIP() << why;
  cluster->FreshDatabase("fw_erro");
  host = engine::Session::Default().OpenTrusted(cluster->Conninfo("fw_erro"), "SYSTEM");
  Attach();
  cluster->Restart();
  std::vector<std::string> shown;
  for (const char* error :
       {"ORA-03113: end-of-file on communication channel", "ORA-03114: not connected to ORACLE",
        "ORA-12609: TNS: Receive timeout occurred (dbname=fw_erro)"}) {
    driver_.ExpectForm("F_Erro")
        .Run([&](vcl::TCustomForm&) { shown.push_back(F_Erro->Memo1->Text()); })
        .Click("SpeedButton1");
    Raise(error);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "ORA-03113: end-of-file on communication channel",
                       "ORA-03114: not connected to ORACLE",
                       "ORA-12609: TNS: Receive timeout occurred (dbname=fw_erro)"}));
}

TEST_F(TranslateTest, AccountingErrorsAreListedThenCleared) {
  Exec(
      "INSERT INTO NAVIR_FIS.INCONSISTENCIA_PENDENTE VALUES (1, TO_DATE('02/01/2024', "
      "'DD/MM/YYYY'), 'K2', 'NF', '10', 'segunda')");
  Exec(
      "INSERT INTO NAVIR_FIS.INCONSISTENCIA_PENDENTE VALUES (1, TO_DATE('01/01/2024', "
      "'DD/MM/YYYY'), 'K1', 'NF', '9', '" +
      std::string(300, 'x') + "')");
  Exec("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(1); END;");
  engine::SetServerTime(45500.25);
  int rows = 0;
  std::string first_key, description, period, company;
  driver_.ExpectForm("TF_ProcessarContabilizacaoInconsistencia")
      .Run([&](vcl::TCustomForm& form) {
        auto& f = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(form);
        rows = f.Q_Inconsistencia->RecordCount();
        first_key = f.Q_Inconsistencia->FieldByName("CHAVE").AsString();
        description = f.Q_Inconsistencia->FieldByName("DESCRICAO").AsString();
        period = f.sPeriodoContabil;
        company = f.sEmpresaContabil;
        EXPECT_EQ(form.Caption(), "Inconsistências Contábeis");
      })
      .Key("Esc");
  Raise("ORA-20100: CTB_ONLINE: conta sem saldo");
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(first_key, "K1");
  EXPECT_EQ(description, std::string(250, 'x'));
  EXPECT_EQ(period, "27/07/2024 a 27/07/2024");
  EXPECT_EQ(company, "FRIGORÍFICO SUL LTDA");
  EXPECT_EQ(Log(), "SET_EMPRESA 1;grava_inconsistencia;zera_inconsistencia");
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
  // The raw error itself was not shown, and the dialog was released.
  EXPECT_EQ(driver_.Shown().size(), 1u);
  EXPECT_EQ(F_Erro->sMensagemTecnica, "");
  for (int i = 0; i < vcl::Application().ComponentCount(); ++i) {
    EXPECT_EQ(
        dynamic_cast<TF_ProcessarContabilizacaoInconsistencia*>(vcl::Application().Components(i)),
        nullptr);
  }
}

// A failure is never shown as nothing: with no inconsistency recorded the raw
// error takes the ordinary road, after the clearing block.
TEST_F(TranslateTest, AccountingErrorWithoutRowsIsShownAsAnyOtherAfterTheClearing) {
  std::string shown, log_when_shown;
  driver_.ExpectForm("F_Erro")
      .Run([&](vcl::TCustomForm&) {
        shown = F_Erro->Memo1->Text();
        log_when_shown = Log();
      })
      .Click("SpeedButton1");
  Raise("ORA-20100: CTB_ONLINE: conta sem saldo");
  EXPECT_EQ(shown, "Traduzido: ORA-20100: CTB_ONLINE: conta sem saldo");
  EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-20100: CTB_ONLINE: conta sem saldo");
  EXPECT_EQ(log_when_shown, "grava_inconsistencia;zera_inconsistencia");
  ASSERT_EQ(driver_.Shown().size(), 1u);
  EXPECT_EQ(driver_.Shown().at(0).caption, "Mensagem");
}

TEST_F(TranslateTest, TheClearingBlockRunsWhenListingFails) {
  Exec("INSERT INTO NAVIR_FIS.INCONSISTENCIA_PENDENTE (CODIGO_EMPRESA) VALUES (1)");
  // Without a driver answer the modal form fails to show.
  driver_.ExpectForm("TF_ProcessarContabilizacaoInconsistencia").Run([](vcl::TCustomForm&) {
    throw rtl::Exception("listagem falhou");
  });
  try {
    F_Erro->Translate(nullptr, rtl::Exception("CTB_ONLINE"));
  } catch (const std::exception&) {
  }
  EXPECT_EQ(Log(), "grava_inconsistencia;zera_inconsistencia");
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
  verify_driver_ = false;
}

}  // namespace
