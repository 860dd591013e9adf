// The host with an alias that names a server database: the logon goes to
// the server with the [host] user and password, and neither the password
// the alias's URI may hold nor the clerk's shows in the host's output or
// its errors.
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

TEST(HostServerAlias, LogsOnToTheServerWithoutShowingAPassword) {
  std::string why;
  engine::testing::PgCluster* cluster = engine::testing::PgCluster::Shared(&why);
  if (!cluster) GTEST_SKIP() << why;
  cluster->FreshDatabase("host_alias");
  fs::path dir = fs::path(database::testing::TestDirectory()) / "server_alias";
  fs::create_directories(dir);
  // The alias's URI holds a password of its own; the clerk's is in [host].
  rtl::Configuration config = database::DemoConfiguration("unused.db");
  config.Set(database::kDatabasesSection, database::kDemoAlias,
             cluster->ServerConninfo("host_alias") + " user=navir password=UriSegredo7");
  const std::string clerk_password = *config.Value(database::kHostSection, "password");
  const fs::path file = dir / "server.conf";
  config.SaveFile(file.string());

  for (const char* command : {"demo", "session"}) {
    const fs::path out = dir / "out.txt";
    const std::string run = std::string("'") + OST_HOST_PATH + "' --config '" + file.string() +
                            "' --library '" + OST_PROBE_LIBRARY + "' " + command + " >'" +
                            out.string() + "' 2>&1";
    const int raw = std::system(run.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // No demo database on this server: the server refuses the clerk.
    EXPECT_NE(0, WEXITSTATUS(raw)) << command;
    EXPECT_THAT(text.str(), HasSubstr("ORA-01017")) << command;
    EXPECT_THAT(text.str(), Not(HasSubstr("UriSegredo7"))) << command;
    EXPECT_THAT(text.str(), Not(HasSubstr(clerk_password))) << command;
  }
}

}  // namespace
