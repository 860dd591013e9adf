// A container line added through ostrivel-host and Ostrivel.so on a copy of
// the demo database, played from a UI script: order 3401, its sea invoice,
// the empty container MSKU3552001 opened in the container dialog and a line
// of product 1010 added in the item dialog, whose code fills the order
// item's prices (the price edits are closed); the stored line is read back
// through ostrivel-sql.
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

TEST(ContainerProdutoHostRun, ALineAddedToAContainerIsStoredWithItsSequence) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  const std::string script = std::string(kContainersDaSegundaOrdem) +
                             "pick cxGrid1 \"DTVContainer row 7\"\n"
                             "click b_modifica\n"
                             "click B_Sair\n"
                             "form F_OrdemVendaExportacaoDetalheContainer\n"
                             "pick PageControl1 \"Produtos\"\n"
                             "click b_adiciona\n"
                             "click B_Sair\n"
                             "form F_OrdemVendaExportacaoDetalheContainerProduto\n"
                             "type dbCodProduto \"1010\"\n"
                             "type dbQtd \"120\"\n"
                             "click B_Grava\n";
  host_testing::HostRun run = host_testing::RunHost(
      fs::path(database::testing::TestDirectory()), "container_produto", config,
      OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  // The invoice's billing company on loading sequence 1; product 101 may be
  // loaded with the day's production.
  EXPECT_EQ(Sql(db,
                "SELECT CODIGO_EMPRESA, SEQUENCIA_EMBARQUE, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR,"
                " TIPO_UNIDADE, LOCAL_EXPEDICAO, PERMITE_CARREGAR_PRODUCAO_DIA P"
                " FROM NAVIR_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 3552"),
            "CODIGO_EMPRESA\tSEQUENCIA_EMBARQUE\tSEQUENCIAL_PRODUTO\tQUANTIDADE\tVALOR\t"
            "TIPO_UNIDADE\tLOCAL_EXPEDICAO\tP\n"
            "1\t1\t101\t120\t5.5\tP\tL\t1\n");
}

}  // namespace
