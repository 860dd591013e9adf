// A counter-mark through ostrivel-host and Ostrivel.so on a copy of the
// demo database, played from a UI script: order 3801 of company 2 (the
// fifth row of its open contract orders, after 4250, 4050, 4020 and 3940), whose
// 600 boxes of product 102 counter-mark "CM-A" is made to hold too, takes a
// new counter-mark of the
// 12 000 KG of product 101 left. What was written is read back through
// ostrivel-sql.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"

namespace {

namespace fs = std::filesystem;

using orders::testing::Sql;

TEST(ContraMarcaHostRun, ANewCounterMarkTakesTheOnlyProductLeft) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  Sql(db,
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM (ID_OV_CONTRA_MARCA_ITEM,"
      " ID_ORDEM_VENDA_CONTRA_MARCA, ID_ORDEM_VENDA_ITEM, QUANTIDADE) VALUES (3802, 3801, 3802,"
      " 600);\nCOMMIT");
  const std::string script =
      "form F_OrdemVendaExportacao\n"
      "pick DBLookupComboBox1 \"(02) Frigorífico Demonstração Ltda - Filial Sul\"\n"
      "pick grdOV \"row 5\"\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalhe\n"
      "pick PageControl1 \"Contra Marca\"\n"
      "click AddContraMarca\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalheContraMarca\n"
      "type edtContraMarca \"CM-B\"\n"
      "click B_Grava\n"
      // Leaving the detail: the counter-mark posted the order into the
      // list's cache, which is discarded.
      "dialog confirmation \"Dados alterados. Deseja gravar o registro?\"\n"
      "answer No\n";
  host_testing::HostRun run =
      host_testing::RunHost(fs::path(database::testing::TestDirectory()), "contra_marca", config,
                            OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db,
                "SELECT CM.ID_ORDEM_VENDA, CM.QUANTIDADE_MAXIMA_VOLUME, CM.QUANTIDADE_MAXIMA_PESO,"
                " I.ID_ORDEM_VENDA_ITEM, I.QUANTIDADE"
                " FROM NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA CM,"
                " NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM I"
                " WHERE CM.CONTRA_MARCA = 'CM-B'"
                " AND I.ID_ORDEM_VENDA_CONTRA_MARCA = CM.ID_ORDEM_VENDA_CONTRA_MARCA"),
            "ID_ORDEM_VENDA\tQUANTIDADE_MAXIMA_VOLUME\tQUANTIDADE_MAXIMA_PESO\t"
            "ID_ORDEM_VENDA_ITEM\tQUANTIDADE\n"
            "3801\t1200\t25000\t3801\t12000\n");
}

}  // namespace
