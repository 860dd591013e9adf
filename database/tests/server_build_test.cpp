// The reference database built on a server database (a throw-away cluster):
// a database that holds objects is refused, or emptied when replaced, and a
// build that fails leaves the database empty, never half made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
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

TEST(ServerBuild, RefusesADatabaseThatHoldsObjectsUnlessReplacing) {
  std::string why;
  PgCluster* cluster = PgCluster::Shared(&why);
  if (!cluster) GTEST_SKIP() << why;
  cluster->FreshDatabase("dbbuild");
  const std::string db = cluster->Conninfo("dbbuild");
  database::BuildSettings settings =
      database::SettingsFrom(database::DemoConfiguration("unused.db"));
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
