/*
 * Gives every test a fresh database and the process a private directory named after its process
 * id. The suite setup writes the configuration file there. SetUp then recreates the database,
 * builds the schema as SYSTEM, opens `host` as NAVIR and creates the data module, in that order,
 * since each step needs the one before. The same SQL runs on the engine's file and on the server;
 * `path` holds a file name in the first case and a connection string in the second. TearDown
 * undoes this while `host` is still open.
 */
#include "bridge_fixture.h"

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "rtl/config.h"
#include "rtl/datetime.h"
#include "rtl/format_settings.h"

namespace framework::testing {

namespace {

// Run in array order, so an object stands before those that use it: users before their tables,
// LOG_TESTE and SEQ_LOG before LOGA, LOGA before the packages that call it. The user NAVIR must
// already exist for the role grant. The role's password is spelled out here and has to stay equal
// to kRolePassword, which goes into the configuration file. Tests can count on the seed rows:
// branches 101 and 2 both belong to company 1, company 2 has no branch, and the first NEXTVAL of
// SEQ_TESTE is 41.
const char* const kSchema[] = {
    "CREATE USER NAVIR_FIS IDENTIFIED BY x",
    "CREATE USER NAVIR_VEN IDENTIFIED BY x",
    "CREATE ROLE NAVIR_USER IDENTIFIED BY ROLE2024PASSWORDABCDEFGHIJKLM",
    "GRANT NAVIR_USER TO NAVIR",
    "CREATE GLOBAL TEMPORARY TABLE NAVIR.NAVIR_SESSION (NAME VARCHAR2(100), C_VALUE "
    "VARCHAR2(4000), N_VALUE NUMBER) ON COMMIT PRESERVE ROWS",
    "CREATE GLOBAL TEMPORARY TABLE NAVIR.CLAUSULA_IN (CHAVE NUMBER(10), NUMERO NUMBER, DATA DATE, "
    "CARACTER VARCHAR2(4000)) ON COMMIT PRESERVE ROWS",
    "CREATE TABLE NAVIR.CONFIG_NAVIR (CALCULO_FATURAMENTO NUMBER(1), NOME_SISTEMA VARCHAR2(60))",
    "CREATE TABLE NAVIR.LOG_TESTE (ID NUMBER, TEXTO VARCHAR2(4000))",
    "CREATE SEQUENCE NAVIR.SEQ_LOG",
    "CREATE SEQUENCE NAVIR.SEQ_TESTE START WITH 41",
    "CREATE TABLE NAVIR_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(6) PRIMARY KEY, RAZAO_SOCIAL "
    "VARCHAR2(100), LOGOTIPO BLOB)",
    "CREATE TABLE NAVIR_FIS.FILIAL (CODIGO_EMPRESA_FILIAL NUMBER(6), CODIGO_EMPRESA NUMBER(6))",
    "CREATE TABLE NAVIR_VEN.ENTIDADE (ID_ENTIDADE NUMBER(10), ATIVA NUMBER(1))",
    "CREATE TABLE NAVIR_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO NUMBER(10), ATIVA "
    "NUMBER(1))",
    "CREATE GLOBAL TEMPORARY TABLE NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA "
    "NUMBER(6), DATA DATE, CHAVE VARCHAR2(100), ESPECIE VARCHAR2(30), DOCUMENTO VARCHAR2(30), "
    "DESCRICAO_ERRO VARCHAR2(4000)) ON COMMIT PRESERVE ROWS",
    // What grava_inconsistencia records: the rows staged by a test.
    "CREATE TABLE NAVIR_FIS.INCONSISTENCIA_PENDENTE (CODIGO_EMPRESA NUMBER(6), DATA DATE, CHAVE "
    "VARCHAR2(100), ESPECIE VARCHAR2(30), DOCUMENTO VARCHAR2(30), DESCRICAO_ERRO VARCHAR2(4000))",
    "CREATE OR REPLACE PROCEDURE NAVIR.LOGA(p_texto VARCHAR2) IS BEGIN INSERT INTO NAVIR.LOG_TESTE "
    "(ID, TEXTO) VALUES (NAVIR.SEQ_LOG.NEXTVAL, p_texto); END;",
    "CREATE OR REPLACE PACKAGE NAVIR.PKG_NAVIR IS v_empresa NUMBER; PROCEDURE "
    "SET_EMPRESA(p_empresa "
    "NUMBER); FUNCTION GET_EMPRESA RETURN NUMBER; END PKG_NAVIR;",
    "CREATE OR REPLACE PACKAGE BODY NAVIR.PKG_NAVIR IS PROCEDURE SET_EMPRESA(p_empresa NUMBER) IS "
    "BEGIN v_empresa := p_empresa; NAVIR.LOGA('SET_EMPRESA ' || p_empresa); END; FUNCTION "
    "GET_EMPRESA RETURN NUMBER IS BEGIN RETURN v_empresa; END; END PKG_NAVIR;",
    "CREATE OR REPLACE PROCEDURE NAVIR.SET_NLS_PARAMETERS IS BEGIN "
    "NAVIR.LOGA('SET_NLS_PARAMETERS'); "
    "END;",
    "CREATE OR REPLACE PACKAGE NAVIR.PKG_ERRO IS FUNCTION MENSAGEM_ERRO(p_mensagem VARCHAR2) "
    "RETURN "
    "VARCHAR2; END PKG_ERRO;",
    "CREATE OR REPLACE PACKAGE BODY NAVIR.PKG_ERRO IS FUNCTION MENSAGEM_ERRO(p_mensagem VARCHAR2) "
    "RETURN VARCHAR2 IS BEGIN RETURN 'Traduzido: ' || p_mensagem; END; END PKG_ERRO;",
    "CREATE OR REPLACE PACKAGE NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL IS PROCEDURE "
    "GRAVA_INCONSISTENCIA; PROCEDURE ZERA_INCONSISTENCIA; END PKG_INCONSISTENCIA_CONTABIL;",
    "CREATE OR REPLACE PACKAGE BODY NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL IS PROCEDURE "
    "GRAVA_INCONSISTENCIA IS BEGIN INSERT INTO NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO SELECT * "
    "FROM "
    "NAVIR_FIS.INCONSISTENCIA_PENDENTE; NAVIR.LOGA('grava_inconsistencia'); END; PROCEDURE "
    "ZERA_INCONSISTENCIA IS BEGIN NAVIR.LOGA('zera_inconsistencia'); END; END "
    "PKG_INCONSISTENCIA_CONTABIL;",
    "INSERT INTO NAVIR_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico Sul "
    "Ltda')",
    "INSERT INTO NAVIR_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Carnes do Norte')",
    "INSERT INTO NAVIR_FIS.FILIAL (CODIGO_EMPRESA_FILIAL, CODIGO_EMPRESA) VALUES (101, 1)",
    "INSERT INTO NAVIR_FIS.FILIAL (CODIGO_EMPRESA_FILIAL, CODIGO_EMPRESA) VALUES (2, 1)",
    "INSERT INTO NAVIR_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (7, 1)",
    "INSERT INTO NAVIR_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, ATIVA) VALUES (1, 1)",
    "INSERT INTO NAVIR_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, ATIVA) VALUES (2, 0)",
    "INSERT INTO NAVIR.CONFIG_NAVIR (CALCULO_FATURAMENTO, NOME_SISTEMA) VALUES (2, 'Navir')",
};

}  // namespace

namespace {
// The database of the tests on the test cluster (OSTRIVEL_TEST_BACKEND=postgresql).
constexpr const char* kServerDatabase = "ost_fw";

// The server checks the rights of a user who logs on with a password (the
// data module's own connection), where the engine checks none: every user
// gets the rights of the engine's users over the schemas the fixture made,
// and over what a trusted connection makes there later, as the reference
// database's build gives them.
void GrantTheUsersRights(const std::string& conninfo) {
  // A failed connection needs no check of its own: PQexec then returns null, which PQresultStatus
  // reports as a fatal error and PQclear accepts.
  PGconn* pg = PQconnectdb(conninfo.c_str());
  PGresult* r = PQexec(
      pg,
      "DO $$ DECLARE s text; BEGIN FOR s IN SELECT nspname FROM pg_namespace WHERE nspname "
      "LIKE 'NAVIR%' LOOP "
      "EXECUTE format('GRANT USAGE ON SCHEMA %I TO PUBLIC', s); "
      "EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO "
      "PUBLIC', s); "
      "EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO PUBLIC', s); "
      "EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, "
      "DELETE ON TABLES TO PUBLIC', s); "
      "EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT, UPDATE ON "
      "SEQUENCES TO PUBLIC', s); "
      "END LOOP; END $$; GRANT USAGE ON SCHEMA ost TO PUBLIC; "
      "GRANT SELECT ON ALL TABLES IN SCHEMA ost TO PUBLIC");
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  // The message is copied before PQfinish, because its text belongs to the connection.
  const std::string why = ok ? "" : PQerrorMessage(pg);
  PQclear(r);
  PQfinish(pg);
  if (!ok) throw std::runtime_error("cannot grant the users' rights on the test cluster: " + why);
}
}  // namespace

// Runs once per suite; a later suite in the same process gets the same directory name and rewrites
// the file.
void BridgeTest::SetUpTestSuite() {
  dir_ = std::filesystem::temp_directory_path() / ("ost_fw_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir_);
  std::string why;
  // A null cluster_ does not fail here. SetUp asks for the backend again to tell "engine backend"
  // from "server wanted but not available", and skips the test in the second case.
  cluster_ =
      engine::testing::TestBackendIsServer() ? engine::testing::PgCluster::Shared(&why) : nullptr;
  const std::string config = (dir_ / "ostrivel.conf").string();
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // mode is changed and its path published.
  std::ofstream(config) << "[databases]\nTESTDB = "
                        << (cluster_ ? cluster_->ServerConninfo(kServerDatabase)
                                     : (dir_ / "test.db").string())
                        << "\n[Ostrivel]\nrole_password = " << kRolePassword << "\n";
  ::chmod(config.c_str(), 0600);
  ::setenv("OSTRIVEL_CONFIG", config.c_str(), 1);
  // Comes after the file and OSTRIVEL_CONFIG are in place, so a configuration loaded from here on
  // finds both.
  rtl::Configuration::Reset();
}

void BridgeTest::TearDownTestSuite() {
  std::filesystem::remove_all(dir_);
  rtl::Configuration::Reset();
}

void BridgeTest::SetUp() {
  VclTest::SetUp();
  // Default settings for each test, so separators or date formats changed by one test do not reach
  // the next.
  rtl::SetFormatSettings(rtl::TFormatSettings());
  // GTEST_SKIP returns from this function; GoogleTest then leaves out the test body but still
  // calls TearDown, which meets a null `host`.
  if (engine::testing::TestBackendIsServer() && !cluster_) {
    GTEST_SKIP() << "PostgreSQL is not installed here";
  }
  std::string path = (dir_ / "test.db").string();
  // The empty suffix stands for the database itself, the others for files beside it that would
  // otherwise carry state into the new one. Removing a missing file is no error, so the first test
  // passes here too.
  for (const char* suffix : {"", "-wal", "-shm", "-seq"}) std::filesystem::remove(path + suffix);
  if (cluster_) {
    cluster_->FreshDatabase(kServerDatabase);
    path = cluster_->Conninfo(kServerDatabase);
  }
  {
    // The block closes the SYSTEM session before the grants and the host's connection. NAVIR is
    // created ahead of kSchema, which grants it a role.
    auto system = engine::Session::Default().OpenTrusted(path, "SYSTEM");
    system->Execute(std::string("CREATE USER NAVIR IDENTIFIED BY \"") + kUserPassword + "\"");
    for (const char* sql : kSchema) system->Execute(sql);
  }
  // Must follow the schema: a grant on all tables of a schema reaches just the tables that exist
  // at that moment.
  if (cluster_) GrantTheUsersRights(path);
  host = engine::Session::Default().OpenTrusted(path, "NAVIR");
  // FirstValue formats with the connection's NLS settings, so texts expected from HostValue follow
  // these two: 1234.5 has a decimal comma, and dates read day first.
  Exec("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.'");
  Exec("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY HH24:MI:SS'");
  DataModule_Library = vcl::Create<TDataModule_Library>(vcl::Application(), "DataModule_Library");
}

// The base's TearDown comes first because Attach may have given Database1 the raw pointer to
// `host`; releasing the connection earlier would leave that pointer dangling. The last two calls
// drop a server time or clock set by the test.
void BridgeTest::TearDown() {
  VclTest::TearDown();
  DataModule_Library = nullptr;
  host.reset();
  engine::ResetServerTime();
  rtl::SetClock({});
}

void BridgeTest::Exec(const std::string& sql) { host->Execute(sql); }

std::string FirstValue(engine::Connection& connection, const std::string& sql) {
  auto cursor = connection.Query(sql);
  if (!cursor->Next()) return "<none>";
  return engine::ValueToText(cursor->Get(0), connection.Nls());
}

std::string BridgeTest::HostValue(const std::string& sql) { return FirstValue(*host, sql); }

// Lends the raw pointer; `host` stays the owner and has to outlive its use by Database1.
void BridgeTest::Attach() { DataModule_Library->Database1->SetHandle(host.get()); }

// Just fills in parameters. TESTDB must match the alias in the configuration file, and the user
// and password those created in SetUp.
void BridgeTest::UseOwnConnection() {
  rtl::TStringList& params = DataModule_Library->Database1->Params();
  params.SetValues("SERVER NAME", "TESTDB");
  params.SetValues("USER NAME", "NAVIR");
  params.SetValues("PASSWORD", kUserPassword);
}

}  // namespace framework::testing
