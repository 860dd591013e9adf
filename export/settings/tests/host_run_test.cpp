// Ex_F_ParametroExportacao through ostrivel-host and Ostrivel.so on a copy
// of the demo database, the user's part played from a UI script file: the
// list opened modally adds company 3's row, and opened again lists it; a
// payment condition chosen with F3 on company 1's row is saved; not modal,
// the export returns with the list open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "host_testing/run.h"

namespace {

namespace fs = std::filesystem;

class HostRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { config_ = database::testing::InstallTestConfiguration(); }
  void SetUp() override {
    db_ = database::testing::FreshDatabase();
    dir_ = fs::path(database::testing::TestDirectory());
  }
  // Runs the host with `steps`, playing `script`; its exit status, output
  // and the log of what was shown.
  int Run(const std::string& steps, const std::string& script) {
    host_testing::HostRun run =
        host_testing::RunHost(dir_, "parametros", config_, OST_OSTRIVEL_MODULE, steps, script);
    out_ = std::move(run.out);
    log_ = std::move(run.log);
    return run.status;
  }
  std::string Empresas() {
    auto c = database::testing::OpenAs(db_, "NAVIR");
    return database::testing::QueryText(
        *c,
        "SELECT LISTAGG(CODIGO_EMPRESA, ',') WITHIN GROUP (ORDER BY CODIGO_EMPRESA) FROM "
        "NAVIR_VEN.PARAMETRO_EXPORTACAO");
  }

  static inline std::string config_;
  std::string db_;
  fs::path dir_;
  std::string out_, log_;
};

TEST_F(HostRunTest, ModalListAddsCompanyThreeAndListsItWhenOpenedAgain) {
  const std::string script =
      "# company 3 has no parameters: a new row with the defaults\n"
      "form F_ParametroExportacao\n"
      "click B_Novo\n"
      "click B_Sair\n"
      "form F_ParametroExportacaoDetalhe\n"
      "type DBEdit1 \"3\"\n"
      "click B_Grava\n"
      "# opened again: the third row is there to change\n"
      "form F_ParametroExportacao\n"
      "pick DBGrid1 \"row 3\"\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_ParametroExportacaoDetalhe\n"
      "click B_Sair\n";
  ASSERT_EQ(Run("dbsync open-modal ParametroExportacao open-modal ParametroExportacao", script), 0)
      << out_ << log_;
  const std::string lista =
      "form F_ParametroExportacao TF_ParametroExportacao \"Parâmetros do Módulo Exportação\"\n";
  const std::string detalhe =
      "form F_ParametroExportacaoDetalhe TF_ParametroExportacaoDetalhe \"Detalhes Parâmetro do "
      "Módulo Exportação\"\n";
  EXPECT_EQ(log_, lista + detalhe + lista + detalhe);
  EXPECT_EQ(Empresas(), "1,2,3");
}

TEST_F(HostRunTest, APaymentConditionChosenWithF3IsSaved) {
  const std::string script =
      "form F_ParametroExportacao\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_ParametroExportacaoDetalhe\n"
      "pick PageControl1 \"Remessa Armazenagem\"\n"
      "focus DBEdit9\n"
      "key F3\n"
      "click B_Grava\n"
      "# one condition matches: the search confirms it at once\n"
      "form F_PesquisaGlobal5\n"
      "type \"60\"\n"
      "key Enter\n";
  ASSERT_EQ(Run("dbsync open-modal ParametroExportacao", script), 0) << out_ << log_;
  auto c = database::testing::OpenAs(db_, "NAVIR");
  EXPECT_EQ(database::testing::QueryText(*c,
                                         "SELECT SEQUENCIAL_CONDICAO_PAGAMENTO FROM "
                                         "NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 1"),
            "2");
}

TEST_F(HostRunTest, NotModalTheExportReturnsWithTheListOpen) {
  ASSERT_EQ(Run("dbsync open ParametroExportacao", ""), 0) << out_ << log_;
  EXPECT_NE(out_.find("Form ParametroExportacao: closed\nLibExit: done\n"), std::string::npos)
      << out_;
  EXPECT_EQ(log_, "");
}

}  // namespace
