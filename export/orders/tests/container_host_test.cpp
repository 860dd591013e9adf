// The containers of an order through ostrivel-host and Ostrivel.so on a copy
// of the demo database, played from a UI script: order 3401 (first of
// company 1's list), its sea invoice opened in the grid, the warehouse
// container MSKU3401002 changed and saved (its remittance note's items
// become its products), released for invoicing and the release undone;
// what was written is read back through ostrivel-sql.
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

TEST(ContainerHostRun, AWarehouseContainerIsSavedWithItsNotesItemsReleasedAndUndone) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  const std::string script =
      std::string(kContainersDaSegundaOrdem) +
      "pick cxGrid1 \"DTVContainer row 2\"\n"
      "pick cxGrid1 \"DTVContainer edit Lacre=LC-77\"\n"
      "pick cxGrid1 \"DTVContainer row 1\"\n"
      "pick cxGrid1 \"DTVContainer row 2\"\n"
      "click b_LiberarFaturamento\n"
      "click b_LiberarFaturamento\n"
      "click B_Sair\n"
      "dialog confirmation \"Deseja liberar para o faturamento o container MSKU3401002 ?\"\n"
      "answer Yes\n"
      "dialog information \"Liberado para o faturamento com sucesso !\"\n"
      "dialog confirmation \"Deseja cancelar a liberação do faturamento do container"
      " MSKU3401002 ?\"\n"
      "answer Yes\n"
      "dialog information \"Cancelado a liberação do faturamento com sucesso !\"\n";
  host_testing::HostRun run =
      host_testing::RunHost(fs::path(database::testing::TestDirectory()), "container", config,
                            OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  // The seal typed, the two note items as products (warehouse company 2,
  // loading sequence 1), the release undone.
  EXPECT_EQ(Sql(db,
                "SELECT LACRE, NVL(TO_CHAR(SEQUENCIAL_PEDIDO), '-') PEDIDO"
                " FROM NAVIR_VEN.CONTAINER WHERE ID_CONTAINER = 3402"),
            "LACRE\tPEDIDO\nLC-77\t-\n");
  EXPECT_EQ(Sql(db,
                "SELECT CODIGO_EMPRESA, SEQUENCIA_EMBARQUE, SEQUENCIAL_PRODUTO, QUANTIDADE"
                " FROM NAVIR_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 3402"
                " ORDER BY SEQUENCIAL_PRODUTO"),
            "CODIGO_EMPRESA\tSEQUENCIA_EMBARQUE\tSEQUENCIAL_PRODUTO\tQUANTIDADE\n"
            "2\t1\t101\t8000\n2\t1\t102\t50\n");
  // The sales order the release made is cancelled, its items unlinked.
  EXPECT_EQ(Sql(db,
                "SELECT SITUACAO, CODIGO_EMPRESA FROM NAVIR_VEN.PEDIDO"
                " WHERE SEQUENCIAL_PEDIDO >= 5000"),
            "SITUACAO\tCODIGO_EMPRESA\nC\t1\n");
  EXPECT_EQ(Sql(db,
                "SELECT COUNT(*) N FROM NAVIR_VEN.CONTAINER_PRODUTO"
                " WHERE ID_CONTAINER = 3402 AND SEQUENCIAL_ITEM_PEDIDO IS NOT NULL"),
            "N\n0\n");
  EXPECT_NE(run.log.find("-> Yes"), std::string::npos) << run.log;
}

}  // namespace
