// Ex_F_OrdemVendaExportacao through ostrivel-host and Ostrivel.so on a copy
// of the demo database, the user's part played from a UI script file: on
// company 2 a new order of type 'IE' is refused without description and
// without country, then saved, and the list shows it.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "host_testing/run.h"

namespace {

namespace fs = std::filesystem;

TEST(OrdemHostRun, ANewOrderOfCompanyTwoIsSavedOnceComplete) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  const std::string script =
      "form F_OrdemVendaExportacao\n"
      "pick DBLookupComboBox1 \"(02) Frigorífico Demonstração Ltda - Filial Sul\"\n"
      "click B_Novo\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalhe\n"
      "click B_Grava\n"
      "type DBEdit1 \"Pedido pelo anfitrião\"\n"
      "click B_Grava\n"
      "pick rdgTipo \"Exportação Indireta (Estoque)\"\n"
      "type DBEdit6 \"160\"\n"
      "click B_Grava\n"
      "dialog warning \"ATENÇÃO: É necessário informar o Descrição da Ordem de Venda.\"\n"
      "answer OK\n"
      "dialog warning \"ATENÇÃO: É necessário informar o País.\"\n"
      "answer OK\n";
  host_testing::HostRun run =
      host_testing::RunHost(fs::path(database::testing::TestDirectory()), "ordens", config,
                            OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  auto c = database::testing::OpenAs(db, "NAVIR");
  EXPECT_EQ(database::testing::QueryText(
                *c,
                "SELECT CODIGO_EMPRESA || '/' || TIPO || '/' || PAIS_DESTINO FROM "
                "NAVIR_VEN.ORDEM_VENDA WHERE DESCRICAO = 'Pedido pelo anfitrião'"),
            "2/IE/1");
  EXPECT_NE(run.log.find("form F_OrdemVendaExportacao TF_OrdemVendaExportacao \"Ordem Venda de "
                         "Exportação\""),
            std::string::npos)
      << run.log;
}

}  // namespace
