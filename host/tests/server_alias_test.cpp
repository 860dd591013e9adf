// The host with an alias that names a server database: the logon goes to
// the server with the [host] user and password, and neither the password
// the alias's URI may hold nor the clerk's shows in the host's output or
// its errors; on a demo database built there, the clerk's session is
// prepared as on the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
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
}

}  // namespace
