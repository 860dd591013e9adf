// Ex_F_OrdemVendaExportacao through ostrivel-host and Ostrivel.so on a copy
// of the demo database, the user's part played from a UI script file: on
// company 2 a new order of type 'IE' is refused without description and
// without country, then saved, and the list shows it; a list whose first
// search is refused says so in the error form; a run on a hot standby of
// the database logs on and stops at its first write with ORA-16000.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <filesystem>

#include "fixture.h"
#include "host_testing/run.h"
#include "pg_cluster.h"
#include "rtl/config.h"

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

// The clerk's role without the SELECT right on a table of the list's first
// search (on the server; on the file, which keeps no grants, the table is
// gone): opening the list, modal or not, shows the error in the error form,
// the list closes and the run goes on to its end.
TEST(OrdemHostRun, AListWhoseFirstSearchIsRefusedSaysSoInTheErrorForm) {
  const std::string config = database::testing::InstallTestConfiguration();
  const std::string db = database::testing::FreshDatabase();
  std::string erro;
  if (database::testing::OnServer()) {
    PGconn* admin = PQconnectdb(db.c_str());
    PGresult* r = PQexec(admin,
                         "REVOKE SELECT ON \"NAVIR_VEN\".\"INTEGRACAO_OSGT\" FROM "
                         "\"NAVIR_USER\"");
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(admin);
    PQclear(r);
    PQfinish(admin);
    erro = "ORA-01031: insufficient privileges";
  } else {
    database::testing::OpenAs(db, "SYSTEM")
        ->Execute("DROP TABLE NAVIR_VEN.INTEGRACAO_OSGT CASCADE CONSTRAINTS");
    erro = "ORA-00942: table or view does not exist";
  }
  const std::string script =
      "form F_Erro\n"
      "click SpeedButton1\n"
      "form F_Erro\n"
      "click SpeedButton1\n";
  host_testing::HostRun run = host_testing::RunHost(
      fs::path(database::testing::TestDirectory()), "recusada", config, OST_OSTRIVEL_MODULE,
      "dbsync open OrdemVendaExportacao open-modal OrdemVendaExportacao", script);
  ASSERT_EQ(run.status, 0) << run.out << run.log;
  // Each error form says the refusal; the list never came to the screen.
  auto vezes = [](const std::string& texto, const std::string& trecho) {
    std::size_t n = 0;
    for (std::size_t at = texto.find(trecho); at != std::string::npos;
         at = texto.find(trecho, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(vezes(run.log, "form F_Erro"), 2u) << run.log;
  EXPECT_EQ(vezes(run.log, "technical text \"" + erro + "\""), 2u) << run.log;
  EXPECT_EQ(run.log.find("form F_OrdemVendaExportacao"), std::string::npos) << run.log;
  EXPECT_EQ(vezes(run.out, "Form OrdemVendaExportacao: closed"), 2u) << run.out;
  EXPECT_NE(run.out.find("LibExit: done"), std::string::npos) << run.out;
}

// A hot standby of the database (a replica in recovery, read-only as
// Oracle's standby is): the host logs on and prepares the clerk's session,
// which only reads; its first write, the session rows, is refused with
// ORA-16000 (the same for the library's own DBSync, whose session table is
// a temporary table the standby cannot make), and the run ends cleanly,
// the library told and unloaded.
TEST(OrdemHostRun, OnAHotStandbyTheLogonReadsAndTheFirstWriteIsRefused) {
  if (!database::testing::OnServer()) {
    GTEST_SKIP() << "a hot standby is a server's: this runs with OSTRIVEL_TEST_BACKEND=postgresql";
  }
  const std::string config = database::testing::InstallTestConfiguration();
  database::testing::FreshDatabase();
  std::string why;
  engine::testing::PgCluster* cluster = engine::testing::PgCluster::Shared(&why);
  ASSERT_TRUE(cluster) << why;
  engine::testing::PgCluster::Standby standby(*cluster);
  // The test configuration with its alias naming the standby's copy.
  rtl::Configuration on_standby = rtl::Configuration::LoadFile(config);
  const std::string primary =
      on_standby.Value("databases", database::testing::kTestAlias).value_or("");
  on_standby.Set("databases", database::testing::kTestAlias,
                 standby.ServerConninfo(primary.substr(primary.rfind("dbname=") + 7)));
  const std::string standby_config =
      (fs::path(database::testing::TestDirectory()) / "standby.conf").string();
  on_standby.SaveFile(standby_config);
  for (const char* steps :
       {"dbsync open-modal OrdemVendaExportacao", "dbsync-stale open-modal OrdemVendaExportacao"}) {
    host_testing::HostRun run =
        host_testing::RunHost(fs::path(database::testing::TestDirectory()), "standby",
                              standby_config, OST_OSTRIVEL_MODULE, steps, "");
    EXPECT_EQ(run.status, 1) << steps << "\n" << run.out;
    EXPECT_EQ(run.out,
              "Session: user OPERADOR, roles NAVIR_USER, company 1, dates DD/MM/YYYY "
              "HH24:MI:SS, decimal ','\n"
              "Library: loaded " OST_OSTRIVEL_MODULE
              "\n"
              "ostrivel-host: ORA-16000: database open for read-only access\n"
              "LibExit: done\nLibrary: unloaded\n")
        << steps << "\n"
        << standby.Log();
  }
}

}  // namespace
