// The host with an alias that names a server database: the logon goes to
// the server with the [host] user and password, and neither the password
// the alias's URI may hold nor the clerk's shows in the host's output or
// its errors; on a demo database built there, the clerk's session is
// prepared as on the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/reference.h"
#include "fixture.h"
#include "pg_cluster.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

struct HostRun {
  int status = 0;
  std::string out;
};

// ostrivel-host with the configuration `file` and the probe library.
HostRun Host(const fs::path& file, const std::string& command) {
  const fs::path out = file.parent_path() / "out.txt";
  const std::string run = std::string("'") + OST_HOST_PATH + "' --config '" + file.string() +
                          "' --library '" + OST_PROBE_LIBRARY + "' " + command + " >'" +
                          out.string() + "' 2>&1";
  const int raw = std::system(run.c_str());
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return {WEXITSTATUS(raw), text.str()};
}

fs::path Folder() {
  fs::path dir = fs::path(database::testing::TestDirectory()) / "server_alias";
  fs::create_directories(dir);
  return dir;
}

TEST(HostServerAlias, LogsOnToTheServerWithoutShowingAPassword) {
  std::string why;
  engine::testing::PgCluster* cluster = engine::testing::PgCluster::Shared(&why);
  if (!cluster) GTEST_SKIP() << why;
  cluster->FreshDatabase("host_alias");
  const fs::path dir = Folder();
  // The alias's URI holds a password of its own; the clerk's is in [host].
  rtl::Configuration config = database::DemoConfiguration("unused.db");
  config.Set(database::kDatabasesSection, database::kDemoAlias,
             cluster->ServerConninfo("host_alias") + " user=navir password=UriSegredo7");
  const std::string clerk_password = *config.Value(database::kHostSection, "password");
  const fs::path file = dir / "server.conf";
  config.SaveFile(file.string());

  for (const char* command : {"demo", "session"}) {
    HostRun run = Host(file, command);
    // No demo database on this server: the server refuses the clerk.
    EXPECT_NE(0, run.status) << command;
    EXPECT_THAT(run.out, HasSubstr("ORA-01017")) << command;
    EXPECT_THAT(run.out, Not(HasSubstr("UriSegredo7"))) << command;
    EXPECT_THAT(run.out, Not(HasSubstr(clerk_password))) << command;
  }
}

// The alias a key=value string without a user (the clerk's comes from
// [host]); the clerk reaches the host's packages and tables through the role.
TEST(HostServerAlias, PreparesTheClerksSessionOnADemoDatabaseBuiltThere) {
  std::string why;
  engine::testing::PgCluster* cluster = engine::testing::PgCluster::Shared(&why);
  if (!cluster) GTEST_SKIP() << why;
  cluster->FreshDatabase("host_demo");
  rtl::Configuration config = database::DemoConfiguration("unused.db");
  database::BuildDatabase(cluster->Conninfo("host_demo"), database::SettingsFrom(config));
  config.Set(database::kDatabasesSection, database::kDemoAlias,
             cluster->ServerConninfo("host_demo"));
  const fs::path file = Folder() / "demo.conf";
  config.SaveFile(file.string());

  HostRun run = Host(file, "demo");
  EXPECT_EQ(0, run.status) << run.out;
  EXPECT_THAT(run.out, HasSubstr("Session: user " + std::string(database::kDemoUser) +
                                 ", roles NAVIR_USER, company 1"));
  EXPECT_THAT(run.out, HasSubstr("DBSync: 22 session rows handed over, 0 left"));
  EXPECT_THAT(run.out, Not(HasSubstr(*config.Value(database::kHostSection, "password"))));

  // Marked as a build does until it ends (a build killed half way leaves
  // the mark): the host says the database is not completely built, and how
  // to build it.
  PGconn* admin = PQconnectdb(cluster->Conninfo("host_demo").c_str());
  PQclear(PQexec(admin,
                 "CREATE SCHEMA ost_build; CREATE TABLE ost_build.incomplete (started "
                 "timestamp(0) NOT NULL DEFAULT localtimestamp, salt text NOT NULL, settings "
                 "text NOT NULL); INSERT INTO ost_build.incomplete (salt, settings) VALUES "
                 "('s', 'x'); GRANT USAGE ON SCHEMA ost_build TO PUBLIC; GRANT SELECT (started) "
                 "ON ost_build.incomplete TO PUBLIC"));
  PQfinish(admin);
  run = Host(file, "demo");
  EXPECT_NE(0, run.status);
  EXPECT_THAT(run.out,
              HasSubstr("The database NAVIR_DEMO (" + cluster->ServerConninfo("host_demo") +
                        ") is not completely built"));
  EXPECT_THAT(run.out, HasSubstr("ostrivel-dbbuild --config"));
  EXPECT_THAT(run.out, Not(HasSubstr("DBSync")));
}

// An alias with the form of a key=value string that does not parse names no
// file: the host refuses it, naming the key, and builds nothing.
TEST(HostServerAlias, AConnectionStringThatDoesNotParseIsNoFile) {
  const fs::path dir = Folder() / "malformed";
  fs::create_directories(dir);
  rtl::Configuration config = database::DemoConfiguration("unused.db");
  const std::string alias = "passwd=Segredo9 dbname=navir";
  config.Set(database::kDatabasesSection, database::kDemoAlias, alias);
  const fs::path file = dir / "malformed.conf";
  config.SaveFile(file.string());
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  HostRun run = Host(file, "demo");
  fs::current_path(before);
  EXPECT_NE(0, run.status);
  EXPECT_THAT(run.out, HasSubstr("the key \"passwd\" is not one the server knows"));
  EXPECT_THAT(run.out, Not(HasSubstr("Segredo9")));
  EXPECT_FALSE(fs::exists(dir / alias));
}

}  // namespace
