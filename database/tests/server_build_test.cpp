// The reference database built on a server database (a throw-away cluster):
// a database that holds objects is refused, or emptied when replaced, and a
// build that fails leaves the database empty, never half made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>

#include <cstdio>

#include "database/reference.h"
#include "fixture.h"
#include "pg_cluster.h"

namespace {

using engine::testing::PgCluster;
using ::testing::HasSubstr;

std::string ErrorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// An empty database "dbbuild" of the test cluster and the demo's settings.
class ServerBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    PgCluster* cluster = PgCluster::Shared(&why);
    if (!cluster) GTEST_SKIP() << why;
    cluster->FreshDatabase("dbbuild");
    db = cluster->Conninfo("dbbuild");
  }
  std::string db;
  database::BuildSettings settings =
      database::SettingsFrom(database::DemoConfiguration("unused.db"));
};

TEST_F(ServerBuildTest, RefusesADatabaseThatHoldsObjectsUnlessReplacing) {
  {
    auto c = engine::Session::Default().OpenTrusted(db, "SYSTEM");
    c->Execute("CREATE TABLE SYSTEM.ALHEIA (ID NUMBER)");
    c->Execute("INSERT INTO SYSTEM.ALHEIA VALUES (7)");
    c->Commit();
  }
  EXPECT_THAT(ErrorOf([&] { database::BuildDatabase(db, settings); }),
              HasSubstr("already holds objects"));
  EXPECT_FALSE(database::BuildDatabase(db, settings, database::Existing::kKeep));
  auto c = engine::Session::Default().OpenTrusted(db, "SYSTEM");
  EXPECT_EQ(database::testing::QueryText(*c, "SELECT ID FROM SYSTEM.ALHEIA"), "7");
  c.reset();

  // Replacing empties the database first. Where the server does not run a
  // statement of the scripts yet, the build names the script and its line
  // and leaves the database empty (a plain build is not refused then).
  std::string replaced =
      ErrorOf([&] { database::BuildDatabase(db, settings, database::Existing::kReplace); });
  c = engine::Session::Default().OpenTrusted(db, "SYSTEM");
  EXPECT_THAT(ErrorOf([&] { c->Query("SELECT ID FROM SYSTEM.ALHEIA"); }), HasSubstr("ORA-00942"));
  if (replaced.empty()) {
    EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM NAVIR_FIS.EMPRESA"), "6");
  } else {
    EXPECT_THAT(replaced, ::testing::ContainsRegex("^[0-9]+_[a-z_]+\\.sql, line [0-9]+: ORA-"));
    c.reset();
    EXPECT_THAT(ErrorOf([&] { database::BuildDatabase(db, settings); }),
                ::testing::Not(HasSubstr("already holds objects")));
  }
}

// A build that fails takes away the users and roles it made (the role
// NAVIR_USER, which owns no schema, among them), so the next build of that
// server makes them anew; a role that was there before it stays. Replacing
// takes a build's users and roles away as well.
TEST_F(ServerBuildTest, AFailedBuildLeavesNothingThatStopsTheNextOne) {
  // The server's own statements: a role of the server takes a name the
  // scripts make after the role and the host's user.
  PGconn* pg = PQconnectdb(db.c_str());
  ASSERT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
  auto value = [&](const std::string& sql) {
    PGresult* r = PQexec(pg, sql.c_str());
    std::string v = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : PQresultErrorMessage(r);
    PQclear(r);
    return v;
  };
  PQclear(PQexec(pg, "CREATE ROLE \"CONSULTA\" LOGIN"));
  const std::string made =
      "SELECT string_agg(rolname, ',' ORDER BY rolname) FROM pg_roles WHERE "
      "rolname IN ('NAVIR', 'NAVIR_USER', 'CONSULTA', '" +
      settings.host_user + "')";

  EXPECT_THAT(ErrorOf([&] { database::BuildDatabase(db, settings); }),
              HasSubstr("00_users.sql, line 32: ORA-01920"));
  EXPECT_EQ(value(made), "CONSULTA");

  PQclear(PQexec(pg, "DROP ROLE \"CONSULTA\""));
  PQfinish(pg);
  EXPECT_EQ(ErrorOf([&] { database::BuildDatabase(db, settings); }), "");
  // Replacing a whole build takes its role away too before it builds anew.
  EXPECT_EQ(ErrorOf([&] { database::BuildDatabase(db, settings, database::Existing::kReplace); }),
            "");
}

// A password in the database name would show on the command line: the tool
// refuses it before connecting, without repeating it.
TEST(ServerBuild, ToolRefusesAPasswordInTheDatabaseName) {
  std::string command =
      std::string(OST_DBBUILD_PATH) + " 'postgresql://system:Segredo9@localhost/navir' 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  std::string out;
  char buf[512];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = ::pclose(p);
  EXPECT_EQ(1, WEXITSTATUS(status));
  EXPECT_THAT(out, HasSubstr("holds a password"));
  EXPECT_THAT(out, ::testing::Not(HasSubstr("Segredo9")));
}

}  // namespace
