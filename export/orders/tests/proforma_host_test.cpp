// The proforma link through ostrivel-host and Ostrivel.so on a copy of the
// demo database, played from a UI script: an open contract order of
// company 1 (2653, proforma PF-2660/26) takes the valid PF-2650/26 and its
// producing companies with the save. What was written is read back through
// ostrivel-sql.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"

namespace {

namespace fs = std::filesystem;

using orders::testing::Sql;

const char* const kLinhasProducao =
    "SELECT CODIGO_EMPRESA, NVL(ID_LINHA_PRODUCAO, 0) LINHA FROM "
    "NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO WHERE ID_ORDEM_VENDA = 2653";

const char* const kTroca =
    "O número do proforma foi alterado, essa alteração irá alterar os produtos conforme a nova "
    "Proforma, deseja continuar? ";

// The list opens order 2653 (the second row, under the containers' order
// 3401), the detail takes PF-2650/26 and leaves the edit; `fim` ends the
// detail's block.
std::string Roteiro(const std::string& fim) {
  return "form F_OrdemVendaExportacao\n"
         "pick grdOV \"row 3\"\n"
         "click B_Altera\n"
         "click B_Sair\n"
         "form F_OrdemVendaExportacaoDetalhe\n"
         "type edtProforma \"PF-2650/26\"\n"
         "focus DBEdit2\n" +
         fim;
}

host_testing::HostRun Roda(const std::string& nome, const std::string& roteiro) {
  const std::string config = database::testing::InstallTestConfiguration();
  return host_testing::RunHost(fs::path(database::testing::TestDirectory()), nome, config,
                               OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao",
                               roteiro);
}

// The producing companies the new proforma brings are written with the
// order's save (the next test): left without saving, the order keeps its
// own.
TEST(ProformaHostRun, TheProducingCompaniesStayAsTheyWereWhenTheOrderIsNotSaved) {
  const std::string db = database::testing::FreshDatabase();
  ASSERT_EQ(Sql(db, kLinhasProducao), "CODIGO_EMPRESA\tLINHA\n2\t0\n");
  // Left without saving.
  host_testing::HostRun run =
      Roda("proforma_sem_gravar", Roteiro("click B_Sair\n"
                                          "dialog confirmation \"Dados alterados. Deseja gravar o "
                                          "registro?\"\n"
                                          "answer No\n"));
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db, kLinhasProducao), "CODIGO_EMPRESA\tLINHA\n2\t0\n");
  EXPECT_EQ(Sql(db,
                "SELECT ID_PROFORMA, CODIGO_MOEDA FROM NAVIR_VEN.ORDEM_VENDA"
                " WHERE ID_ORDEM_VENDA = 2653"),
            "ID_PROFORMA\tCODIGO_MOEDA\n2660\t1\n");
}

TEST(ProformaHostRun, NoKeepsTheOldNumberWithTheNewHeaderData) {
  const std::string db = database::testing::FreshDatabase();
  host_testing::HostRun run = Roda("proforma_nao", Roteiro(std::string("click B_Grava\n"
                                                                       "dialog confirmation \"") +
                                                           kTroca + "\"\nanswer No\n"));
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db,
                "SELECT ID_PROFORMA, CODIGO_MOEDA, CODIGO_CLIENTE, PAIS_DESTINO, PORTO_DESTINO,"
                " ID_FORMA_PAGAMENTO_EXPORTACAO, ID_INCOTERMS, PRE_PAGAMENTO"
                " FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 2653"),
            "ID_PROFORMA\tCODIGO_MOEDA\tCODIGO_CLIENTE\tPAIS_DESTINO\tPORTO_DESTINO\t"
            "ID_FORMA_PAGAMENTO_EXPORTACAO\tID_INCOTERMS\tPRE_PAGAMENTO\n"
            "2660\t2\t2650\t1\t1\t2401\t2402\tF\n");
  EXPECT_EQ(Sql(db, kLinhasProducao), "CODIGO_EMPRESA\tLINHA\n1\t0\n");
}

TEST(ProformaHostRun, YesReplacesTheItemsByTheProformasInKilograms) {
  const std::string db = database::testing::FreshDatabase();
  Sql(db,
      "UPDATE NAVIR_VEN.PRODUTO SET ID_FICHA_TECNICA = 2650 WHERE SEQUENCIAL_PRODUTO = 101;\n"
      "COMMIT");
  // The currency is locked once the proforma is linked: what is typed into
  // it is not taken, and F3 in the country opens no search.
  host_testing::HostRun run = Roda("proforma_sim", Roteiro(std::string("type DBEdit11 \"1\"\n"
                                                                       "focus DBEdit6\n"
                                                                       "key F3\n"
                                                                       "focus DBEdit2\n"
                                                                       "click B_Grava\n"
                                                                       "dialog confirmation \"") +
                                                           kTroca + "\"\nanswer Yes\n"));
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  EXPECT_EQ(Sql(db,
                "SELECT ID_PROFORMA, CODIGO_MOEDA, CODIGO_CLIENTE FROM NAVIR_VEN.ORDEM_VENDA"
                " WHERE ID_ORDEM_VENDA = 2653"),
            "ID_PROFORMA\tCODIGO_MOEDA\tCODIGO_CLIENTE\n2650\t2\t2650\n");
  // The item of PF-2660/26's product 102 gave way to the new proforma's
  // items: 12.5 t at 5800 and 2 t at 3200 a tonne become 12 500 kg at 5.8
  // and 2 000 kg at 3.2 a kilogram; product 5, of no proforma, stays.
  EXPECT_EQ(Sql(db,
                "SELECT SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO,"
                " VALOR_UNITARIO_FOB, VALOR_FRETE, RESUMIDO, NOME, ID_FICHA_TECNICA,"
                " NVL(DESCRICAO_PRODUTO, '-') DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA_ITEM"
                " WHERE ID_ORDEM_VENDA = 2653 ORDER BY SEQUENCIAL_PRODUTO"),
            "SEQUENCIAL_PRODUTO\tTIPO_UNIDADE\tQUANTIDADE\tVALOR_UNITARIO\tVALOR_UNITARIO_FOB\t"
            "VALOR_FRETE\tRESUMIDO\tNOME\tID_FICHA_TECNICA\tDESCRICAO\n"
            "5\tP\t500\t4\t4\t0\t0\tCorte bovino congelado 05\t\t-\n"
            "101\tP\t12500\t5.8\t5.8\t0\t0\tPicanha congelada - cortes nobres\t2650\t-\n"
            "102\tP\t2000\t3.2\t3.2\t0\t0\tBucho bovino em caixas\t\t-\n");
}

}  // namespace
