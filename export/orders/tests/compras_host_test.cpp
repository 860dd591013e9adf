// The export order's purchase orders through ostrivel-host and Ostrivel.so
// on a copy of the demo database, played from a UI script: from order
// 4801's "Ordem Compra" tab a new purchase order is made in the purchase
// detail, then read back through ostrivel-sql.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"
#include "roteiro_host.h"

namespace {

namespace fs = std::filesystem;

using orders::testing::Sql;

TEST(ComprasHostRun, ANewPurchaseOrderIsMadeFromTheExportOrder) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  const std::string script =
      std::string(orders::testing::kNovaCompraDaOrdem4801) + "click B_Grava\n";
  host_testing::HostRun run =
      host_testing::RunHost(fs::path(database::testing::TestDirectory()), "compras", config,
                            OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db,
                "SELECT CODIGO_FORNECEDOR, ID_ORDEM_VENDA, ORIGEM, CODIGO_EMPRESA"
                " FROM NAVIR_MAT.ORDEM_COMPRA WHERE ID_ORDEM_VENDA = 4801"
                " AND NUMERO_ORDEM_COMPRA NOT IN (4801, 4802)"),
            "CODIGO_FORNECEDOR\tID_ORDEM_VENDA\tORIGEM\tCODIGO_EMPRESA\n4501\t4801\tO\t1\n");
}

}  // namespace
