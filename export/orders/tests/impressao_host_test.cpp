// The order's print path through ostrivel-host and Ostrivel.so on a copy of
// the demo database, played from a UI script: company 2's first open
// contract order (4250) opened for change, "&Imprimir", the chooser's
// "&Visualiza" and the preview of the contract.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"

namespace {

namespace fs = std::filesystem;

TEST(ImpressaoHostRun, ImprimirPreviewsTheContractThroughTheChooser) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  const std::string script =
      "form F_OrdemVendaExportacao\n"
      "pick DBLookupComboBox1 \"(02) Frigorífico Demonstração Ltda - Filial Sul\"\n"
      "pick grdOV \"row 1\"\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalhe\n"
      "click B_Imprimir\n"
      "click B_Sair\n"
      "form TF_OrdemVendaImpressao\n"
      "click B_Visualiza\n"
      "click B_Sair\n"
      "form TF_Preview\n"
      "close OK\n";
  host_testing::HostRun run =
      host_testing::RunHost(fs::path(database::testing::TestDirectory()), "impressao", config,
                            OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_NE(run.log.find("TF_OrdemVendaImpressao \"Impressão Ordem Venda Exportação\""),
            std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("TF_Preview \"Visualização\""), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("fail"), std::string::npos) << run.log;
}

}  // namespace
