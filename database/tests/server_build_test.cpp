// The reference database built on a server database (a throw-away cluster):
// a database that holds objects is refused, or emptied when replaced, and a
// build that fails leaves the database empty, never half made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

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

// The server's own statements on one database, as its administrator.
class Admin {
 public:
  explicit Admin(const std::string& conninfo) : pg_(PQconnectdb(conninfo.c_str())) {
    EXPECT_EQ(PQstatus(pg_), CONNECTION_OK) << PQerrorMessage(pg_);
  }
  ~Admin() { PQfinish(pg_); }
  Admin(const Admin&) = delete;
  Admin& operator=(const Admin&) = delete;
  // The first value of the result, or the server's error.
  std::string operator()(const std::string& sql) {
    PGresult* r = PQexec(pg_, sql.c_str());
    std::string v = PQntuples(r) > 0           ? PQgetvalue(r, 0, 0)
                    : *PQresultErrorMessage(r) ? PQresultErrorMessage(r)
                                               : "";
    PQclear(r);
    return v;
  }

 private:
  PGconn* pg_;
};

// Replacing a database refuses before it drops anything: a user the
// scripts make that owns objects in another database of the server cannot
// go, and the other owner's schema, the table in public and the login role
// stay as they were.
TEST_F(ServerBuildTest, AReplaceThatIsRefusedChangesNothing) {
  std::string why;
  PgCluster* cluster = PgCluster::Shared(&why);
  cluster->AnotherDatabase("dbbuild_outra");
  {
    Admin outra(cluster->Conninfo("dbbuild_outra"));
    outra("CREATE ROLE \"CONSULTA\" LOGIN");
    outra("CREATE TABLE alheia (id int)");
    outra("ALTER TABLE alheia OWNER TO \"CONSULTA\"");
  }
  Admin admin(db);
  admin("CREATE ROLE \"DONO\" LOGIN");
  admin("CREATE SCHEMA \"DONO\" AUTHORIZATION \"DONO\"");
  admin("CREATE TABLE \"DONO\".guardada (id int)");
  admin("CREATE TABLE public.publica (id int)");
  admin("INSERT INTO public.publica VALUES (7)");
  admin("CREATE SCHEMA \"CONSULTA\" AUTHORIZATION \"CONSULTA\"");

  EXPECT_THAT(ErrorOf([&] { database::BuildDatabase(db, settings, database::Existing::kReplace); }),
              HasSubstr("the user CONSULTA owns objects in another database of this server"));
  EXPECT_EQ(admin("SELECT count(*) FROM \"DONO\".guardada"), "0");
  EXPECT_EQ(admin("SELECT id FROM public.publica"), "7");
  EXPECT_EQ(admin("SELECT string_agg(rolname, ',' ORDER BY rolname) FROM pg_roles WHERE rolname "
                  "IN ('DONO', 'CONSULTA')"),
            "CONSULTA,DONO");
  EXPECT_EQ(admin("SELECT count(*) FROM pg_namespace WHERE nspname = 'CONSULTA'"), "1");
}

// A clerk's open transaction makes the emptying wait; the build says so, and
// whose session it waits for, and goes on once the clerk's work ended.
TEST_F(ServerBuildTest, AReplaceSaysWhoseSessionsItWaitsFor) {
  Admin admin(db);
  admin("CREATE ROLE \"BALCAO\" LOGIN PASSWORD 'Balcao77'");
  admin("CREATE TABLE public.pedido (id int)");
  admin("GRANT ALL ON public.pedido TO \"BALCAO\"");
  std::string clerk_info = db;
  clerk_info.replace(clerk_info.rfind("user="), std::string::npos, "user=BALCAO password=Balcao77");
  PGconn* clerk = PQconnectdb(clerk_info.c_str());
  ASSERT_EQ(PQstatus(clerk), CONNECTION_OK) << PQerrorMessage(clerk);
  PQclear(PQexec(clerk, "BEGIN"));
  PQclear(PQexec(clerk, "INSERT INTO public.pedido VALUES (1)"));

  std::mutex m;
  std::condition_variable told;
  std::vector<std::string> notes;
  std::string error;
  std::thread build([&] {
    error = ErrorOf([&] {
      database::BuildDatabase(db, settings, database::Existing::kReplace, [&](std::string_view n) {
        std::lock_guard<std::mutex> lock(m);
        notes.emplace_back(n);
        told.notify_all();
      });
    });
  });
  {
    std::unique_lock<std::mutex> lock(m);
    EXPECT_TRUE(told.wait_for(lock, std::chrono::seconds(60), [&] { return !notes.empty(); }));
    if (!notes.empty()) {
      EXPECT_THAT(notes[0], HasSubstr("Waiting for the sessions of BALCAO on"));
      EXPECT_THAT(notes[0], HasSubstr("to end their transactions"));
    }
  }
  PQclear(PQexec(clerk, "ROLLBACK"));
  PQfinish(clerk);
  build.join();
  EXPECT_EQ(error, "");
}

// A build killed half way leaves the database marked: a clerk's logon
// learns it was not completely built, a plain build of other settings is
// refused, and the next plain build of the same settings takes it over.
TEST_F(ServerBuildTest, ABuildKilledHalfWayIsTakenOverByItsOwnSettingsOnly) {
  const std::string config = "/tmp/ost_dbbuild_killed_" + std::to_string(::getpid()) + ".conf";
  const rtl::Configuration demo = database::DemoConfiguration(db);
  demo.SaveFile(config);
  const database::BuildSettings own = database::SettingsFrom(demo);
  std::string tool = OST_DBBUILD_PATH;
  std::string config_arg = "--config";
  char* args[] = {tool.data(), config_arg.data(), const_cast<char*>(config.c_str()), db.data(),
                  nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, args, environ), 0);
  Admin admin(db);
  bool half_way = false;
  for (int i = 0; i < 6000 && !half_way; ++i) {
    half_way = admin("SELECT count(*) FROM pg_tables WHERE schemaname = 'NAVIR_VEN'") != "0";
    if (!half_way) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::remove(config.c_str());
  ASSERT_TRUE(half_way);
  ASSERT_TRUE(WIFSIGNALED(status));

  std::string why;
  const std::string server = PgCluster::Shared(&why)->ServerConninfo("dbbuild");
  EXPECT_TRUE(database::UnfinishedServerBuild(server, own.host_user, own.host_password));
  EXPECT_THAT(ErrorOf([&] { database::BuildDatabase(db, settings); }),
              HasSubstr("holds a build of other settings that did not end"));
  std::vector<std::string> notes;
  EXPECT_EQ(ErrorOf([&] {
              database::BuildDatabase(db, own, database::Existing::kRefuse,
                                      [&](std::string_view n) { notes.emplace_back(n); });
            }),
            "");
  EXPECT_THAT(notes, ::testing::Contains(HasSubstr("that did not end")));
  EXPECT_FALSE(database::UnfinishedServerBuild(server, own.host_user, own.host_password));
  EXPECT_THAT(ErrorOf([&] { database::BuildDatabase(db, own); }),
              HasSubstr("already holds objects"));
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
