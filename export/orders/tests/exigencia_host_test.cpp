// The requirement catalogue through ostrivel-host and Ostrivel.so on a copy
// of the demo database, played from a UI script: from order 2653's
// "Exigências" a text is added, changed and deleted after the base
// question, each run read back through ostrivel-sql.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"

namespace {

namespace fs = std::filesystem;

using orders::testing::Sql;

const char* const kCatalogo =
    "SELECT ID_ORDEM_VENDA_EXIGENCIA, OBSERVACAO FROM NAVIR_VEN.ORDEM_VENDA_EXIGENCIA"
    " ORDER BY ID_ORDEM_VENDA_EXIGENCIA";

// The list opens order 2653 (its second row), whose detail opens the
// catalogue from the requirements sub-tab and is then left; `catalogo` is
// what happens in the catalogue, which is then closed.
host_testing::HostRun Roda(const std::string& nome, const std::string& catalogo) {
  const std::string roteiro =
      "form F_OrdemVendaExportacao\n"
      "pick grdOV \"row 3\"\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalhe\n"
      "pick PageControl2 \"Exigências\"\n"
      "click btnAddObservacaoExigencia\n"
      "click B_Sair\n"
      "form F_OrdemVendaDetalheExigencia\n" +
      catalogo;
  const std::string config = database::testing::InstallTestConfiguration();
  return host_testing::RunHost(fs::path(database::testing::TestDirectory()), nome, config,
                               OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao",
                               roteiro);
}

TEST(ExigenciaHostRun, TheCatalogueAddsChangesAndDeletesATextWrittenAtOnce) {
  const std::string db = database::testing::FreshDatabase();
  const std::string demo = Sql(db, kCatalogo);
  ASSERT_EQ(
      demo.rfind("ID_ORDEM_VENDA_EXIGENCIA\tOBSERVACAO\n3850\tInspeção SIF antes do embarque\n"
                 "3851\tRequirements",
                 0),
      0u);

  host_testing::HostRun run = Roda("exigencia_nova",
                                   "click B_Novo\n"
                                   "click B_Sair\n"
                                   "form F_OrdemVendaDetalheExigenciaDetalhe\n"
                                   "type memObservacao \"Rotulagem em russo\"\n"
                                   "click B_Grava\n");
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  // The key is the first of NAVIR_VEN.SQ_PERMISSAO_PRODUTO.
  EXPECT_EQ(Sql(db, kCatalogo), demo + "5000\tRotulagem em russo\n");

  run = Roda("exigencia_alterada",
             // The new row is the third.
             "focus cxGrid1\nkey Down\nkey Down\n"
             "click B_Altera\n"
             "click B_Sair\n"
             "form F_OrdemVendaDetalheExigenciaDetalhe\n"
             "type memObservacao \"Urgente: \"\n"
             "click B_Grava\n");
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db, kCatalogo), demo + "5000\tUrgente: Rotulagem em russo\n");

  run = Roda("exigencia_excluida",
             // The new row is the third.
             "focus cxGrid1\nkey Down\nkey Down\n"
             "click B_Exclui\n"
             "click B_Sair\n"
             "dialog confirmation \"Deseja excluir registro?\"\n"
             "answer Yes\n");
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db, kCatalogo), demo);
}

}  // namespace
