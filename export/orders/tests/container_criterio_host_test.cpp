// A shipping criterion added through ostrivel-host and Ostrivel.so on a copy
// of the demo database, played from a UI script: order 3610 (given a
// category and a proforma first, so that the list shows it), container
// 3601, the criteria of its line 3601 opened from the item dialog: the
// first criterion copied to line 3602 by its "Alterar" box, and a new one
// typed into the criteria grid, stored as the dialog closes; what was
// stored is read back through ostrivel-sql.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"
#include "roteiro_host.h"

namespace {

namespace fs = std::filesystem;

using orders::testing::kContainersDaSegundaOrdem;
using orders::testing::Sql;

TEST(ContainerCriterioHostRun, ACriterionTypedInTheGridIsStoredAndCopiedToAnotherLine) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  Sql(db,
      "INSERT INTO NAVIR_VEN.PROFORMA (ID_PROFORMA, CODIGO_EMPRESA, NUMERO_PROFORMA,"
      " CODIGO_IMPORTADOR, SITUACAO, SITUACAO_APROVACAO, REGULARIZADO, PAIS_DESTINO)"
      " VALUES (3610, 1, 'PF-3610/26', 2401, 'V', 'A', 'S', 1)");
  Sql(db,
      "UPDATE NAVIR_VEN.ORDEM_VENDA SET CATEGORIA = 'C', ID_PROFORMA = 3610"
      " WHERE ID_ORDEM_VENDA = 3610");
  const std::string script =
      std::string(kContainersDaSegundaOrdem) +
      "pick cxGrid1 \"DTVContainer row 2\"\n"
      "click b_modifica\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalheContainer\n"
      "pick PageControl1 \"Produtos\"\n"
      "pick cxGrid1 \"DBTVContainerProdutoDetalhe row 1\"\n"
      "click b_altera\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalheContainerProduto\n"
      "click B_Criterios\n"
      "click B_Grava\n"
      "form F_OrdemVendaExportacaoCriterioExpedicaoContainer\n"
      "pick cxGrid2 \"cxGrid2DBTableView1 row 1\"\n"
      "pick cxGrid2 \"cxGrid2DBTableView1 edit Alterar=1\"\n"
      "click b_adiciona\n"
      "pick cxGridCriterios \"cxGridCriteriosDBTableView1 edit Data Inicial=21/03/2026\"\n"
      "pick cxGridCriterios \"cxGridCriteriosDBTableView1 edit Data Final=21/03/2026\"\n"
      "pick cxGridCriterios \"cxGridCriteriosDBTableView1 edit Quantidade=300\"\n"
      "click B_Sair\n";
  host_testing::HostRun run = host_testing::RunHost(
      fs::path(database::testing::TestDirectory()), "container_criterio", config,
      OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db,
                "SELECT ID_CONTAINER_PRODUTO L, SEQUENCIAL_PRODUTO P,"
                " TO_CHAR(DATA_INICIAL, 'DD/MM') || '-' || TO_CHAR(DATA_FINAL, 'DD/MM') D,"
                " QUANTIDADE Q FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER"
                " WHERE ID_CONTAINER = 3601 ORDER BY ID_CONTAINER_PRODUTO, DATA_INICIAL"),
            "L\tP\tD\tQ\n"
            "3601\t101\t01/03-10/03\t400\n"
            "3601\t101\t11/03-20/03\t300\n"
            "3601\t101\t21/03-21/03\t300\n"
            "3602\t102\t01/03-10/03\t400\n")
      << run.log;
}

}  // namespace
