// The product dialog's technical-sheet link through ostrivel-host and
// Ostrivel.so on a copy of the demo database, played from a UI script: on
// order 2401 (row 8 of company 1's list) the first item's dialog shows the
// link (its panel needs the product's technical data and the supply register),
// the pointer goes over it, a click previews the export sheet and the
// pointer leaves; leaving the order discards what its products tab cached.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"

namespace {

namespace fs = std::filesystem;

using orders::testing::Sql;

TEST(FichaTecnicaHostRun, TheLinkPreviewsTheItemsExportSheet) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  Sql(db,
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_VALOR_BASE_FOB = 0,"
      " UTILIZA_ESPECIFICACAO_PRODUTO = 1 WHERE CODIGO_EMPRESA = 1;\n"
      "UPDATE NAVIR.CONFIG_NAVIR SET ATIVA_CAD_PRODUTO_SUPRIMENTO = 1;\nCOMMIT");
  const std::string script =
      "form F_OrdemVendaExportacao\n"
      "pick grdOV \"row 8\"\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalhe\n"
      "pick PageControl1 \"Produtos\"\n"
      "click SpeedButton8\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalheProduto\n"
      "hover lblNomeDocumento\n"
      "click lblNomeDocumento\n"
      "leave lblNomeDocumento\n"
      "click B_Sair\n"
      "form TF_Preview\n"
      "close OK\n"
      "dialog confirmation \"Dados alterados. Deseja gravar o registro?\"\n"
      "answer No\n";
  host_testing::HostRun run =
      host_testing::RunHost(fs::path(database::testing::TestDirectory()), "ficha_tecnica", config,
                            OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_NE(run.log.find("form F_OrdemVendaExportacaoDetalheProduto"), std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("TF_Preview \"Visualização\""), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("fail"), std::string::npos) << run.log;
}

}  // namespace
