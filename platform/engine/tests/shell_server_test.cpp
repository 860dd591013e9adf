// ostrivel-sql against a server database: a key=value string or URI names
// it (no file is made or removed for it), and a name that carries a password
// is refused before anything connects, without the password in the message.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pg_cluster.h"
#include "shell/server_name.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::PgCluster;

struct ShellOutcome {
  int status = 0;
  std::string out, err;
};

// ostrivel-sql with `database` (quoted for the shell) and `script`'s text.
ShellOutcome Shell(const std::string& database, const std::string& script,
                   const std::string& options = "") {
  fs::path dir = fs::temp_directory_path() / ("ost_shell_server_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "s.sql") << script;
  std::string quoted;
  for (char ch : database) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  std::string command = std::string(OST_SHELL_PATH) + " " + options + " '" + quoted + "' " +
                        (dir / "s.sql").string() + " 2>" + (dir / "err").string();
  ShellOutcome r;
  FILE* p = ::popen(command.c_str(), "r");
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  r.status = WEXITSTATUS(::pclose(p));
  std::ifstream e(dir / "err");
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  fs::remove_all(dir);
  return r;
}

// libpq's password file (PGPASSFILE) with `line` while it lives.
struct PasswordFile {
  explicit PasswordFile(const std::string& line) {
    std::ofstream(path) << line << "\n";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("PGPASSFILE", path.c_str(), 1);
  }
  ~PasswordFile() {
    ::unsetenv("PGPASSFILE");
    fs::remove(path);
  }
  const fs::path path = fs::temp_directory_path() / ("ost_pgpass_" + std::to_string(::getpid()));
};

TEST(ShellServer, RunsScriptsOnAServerDatabase) {
  std::string why;
  PgCluster* cluster = PgCluster::Shared(&why);
  if (!cluster) GTEST_SKIP() << why;
  cluster->FreshDatabase("shell");
  std::string db = cluster->Conninfo("shell");
  ShellOutcome r = Shell(db,
                         "CREATE TABLE T (ID NUMBER, NOME VARCHAR2(10));\n"
                         "INSERT INTO T VALUES (1, 'um');\nCOMMIT;\n");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);  // no "created the new database": the server made it
  // A second run, another process, sees what the first committed.
  r = Shell(db, "SELECT ID, NOME FROM T;\n");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("ID\tNOME\n1\tum\n", r.out);
}

// Stored units live in the server: another process (another host) runs and
// describes what the first stored, and shows the errors it was stored with.
TEST(ShellServer, StoredUnitsAreTheServers) {
  std::string why;
  PgCluster* cluster = PgCluster::Shared(&why);
  if (!cluster) GTEST_SKIP() << why;
  cluster->FreshDatabase("shell_units");
  std::string db = cluster->Conninfo("shell_units");
  ShellOutcome r = Shell(db,
                         "CREATE PACKAGE PK IS\n"
                         "  PROCEDURE INICIA (N IN NUMBER DEFAULT 1, S OUT VARCHAR2);\n"
                         "  FUNCTION TOTAL RETURN NUMBER;\n"
                         "END;\n/\n"
                         "CREATE OR REPLACE PROCEDURE QUEBRADA IS\nBEGIN\n  NULL\nEND;\n/\n"
                         "CREATE FUNCTION DOBRO (X NUMBER) RETURN NUMBER IS BEGIN "
                         "RETURN 2 * X; END;\n/\n");
  EXPECT_EQ(0, r.status) << r.err;
  r = Shell(db, "DESC PK\nSHOW ERRORS PROCEDURE QUEBRADA\nSELECT DOBRO(21) D FROM DUAL;\n");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(
      "PROCEDURE INICIA\n"
      "Argument Name\tType\tIn/Out\tDefault?\nN\tNUMBER\tIN\tDEFAULT\nS\tVARCHAR2\tOUT\t\n"
      "FUNCTION TOTAL RETURNS NUMBER\n"
      "LINE/COL\tERROR\n4/1\tPLS-00103: Encountered the symbol \"END\"\n"
      "D\n42\n",
      r.out);
}

// --user is a logon as that user, which the server checks: without its
// password (the server's password file gives it) the shell is refused.
TEST(ShellServer, AUserNeedsWhatItsLogonNeeds) {
  std::string why;
  PgCluster* cluster = PgCluster::Shared(&why);
  if (!cluster) GTEST_SKIP() << why;
  cluster->FreshDatabase("shell_user");
  std::string db = cluster->Conninfo("shell_user");
  ShellOutcome r = Shell(db, "CREATE USER BALCAO IDENTIFIED BY Balcao77;\n");
  ASSERT_EQ(0, r.status) << r.err;
  r = Shell(db, "SELECT USER FROM DUAL;\n", "--user balcao");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("0: ORA-01017: invalid username/password; logon denied\n", r.err);
  {
    PasswordFile password("*:*:*:BALCAO:Balcao77");
    r = Shell(db, "SELECT USER FROM DUAL;\n", "--user balcao");
  }
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("USER\nBALCAO\n", r.out);
}

// A user's logon to a hot standby of the database: the shell reads, and
// each write is refused with ORA-16000 on its line, the run going on.
TEST(ShellServer, ALogonToAHotStandbyReadsAndRefusesWrites) {
  std::string why;
  PgCluster* cluster = PgCluster::Shared(&why);
  if (!cluster) GTEST_SKIP() << why;
  cluster->FreshDatabase("shell_standby");
  std::string db = cluster->Conninfo("shell_standby");
  ShellOutcome r = Shell(db,
                         "CREATE USER BALCAO IDENTIFIED BY Balcao77;\n"
                         "CREATE TABLE T (ID NUMBER);\nINSERT INTO T VALUES (7);\n"
                         "CREATE SEQUENCE S;\nCOMMIT;\n");
  ASSERT_EQ(0, r.status) << r.err;
  // The engine keeps no grant: the server's own, as the database's build
  // gives its clerks.
  PGconn* admin = PQconnectdb(db.c_str());
  PGresult* granted = PQexec(admin,
                             "GRANT USAGE ON SCHEMA \"SYSTEM\" TO \"BALCAO\"; GRANT SELECT, INSERT "
                             "ON \"SYSTEM\".\"T\" TO \"BALCAO\"; GRANT USAGE, SELECT ON "
                             "\"SYSTEM\".\"S\" TO \"BALCAO\"");
  EXPECT_EQ(PGRES_COMMAND_OK, PQresultStatus(granted)) << PQerrorMessage(admin);
  PQclear(granted);
  PQfinish(admin);
  PgCluster::Standby standby(*cluster);
  {
    PasswordFile password("*:*:*:BALCAO:Balcao77");
    r = Shell(standby.ServerConninfo("shell_standby"),
              "SELECT ID FROM SYSTEM.T;\nINSERT INTO SYSTEM.T VALUES (8);\n"
              "SELECT SYSTEM.S.NEXTVAL FROM DUAL;\nCREATE TABLE U (ID NUMBER);\n"
              "SELECT COUNT(*) AS N FROM SYSTEM.T;\n",
              "--user balcao --continue");
  }
  EXPECT_EQ(1, r.status) << r.err << standby.Log();
  EXPECT_EQ("ID\n7\nN\n1\n", r.out);
  EXPECT_EQ(
      "2: ORA-16000: database open for read-only access\n"
      "3: ORA-16000: database open for read-only access\n"
      "4: ORA-16000: database open for read-only access\n",
      r.err);
}

TEST(ShellServer, RefusesAPasswordInTheDatabaseName) {
  for (const std::string db : {"postgresql://navir:Segredo9@localhost/navir",
                               "host=/tmp dbname=navir user=navir password=Segredo9"}) {
    EXPECT_TRUE(engine::shell::HasPassword(db)) << db;
    EXPECT_EQ(std::string::npos, engine::shell::WithoutPassword(db).find("Segredo9"));
    ShellOutcome r = Shell(db, "SELECT 1 FROM DUAL;\n");
    EXPECT_EQ(1, r.status) << db;
    EXPECT_NE(std::string::npos, r.err.find("holds a password")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Segredo9")) << r.err;
  }
  for (const std::string db :
       {"postgresql://navir@localhost/navir", "host=/tmp dbname=navir", "/tmp/x.db", ":memory:"}) {
    EXPECT_FALSE(engine::shell::HasPassword(db)) << db;
    EXPECT_EQ(db, engine::shell::WithoutPassword(db));
  }
}

// A name that has the form of a key=value string but does not parse names
// no file: it is refused, naming the key and never a value, and no file is
// made.
TEST(ShellServer, RefusesAConnectionStringThatDoesNotParse) {
  struct Case {
    std::string db, why;
  };
  for (const Case& c : std::vector<Case>{
           {"PASSWORD=Segredo9 host=/tmp dbname=navir",
            "the key \"PASSWORD\" is not one the server knows"},
           {"host=/tmp passwd=Segredo9", "the key \"passwd\" is not one the server knows"},
           {"host=/tmp dbname='Segredo9", "the quoted value of the key \"dbname\" does not end"},
           {"host=/tmp Segredo9",
            "the text after the value of the key \"host\" is not a key=value pair"},
       }) {
    ShellOutcome r = Shell(c.db, "SELECT 1 FROM DUAL;\n");
    EXPECT_EQ(1, r.status) << c.db;
    EXPECT_EQ(r.err,
              "0: ostrivel-sql: the database name has the form of a server's connection "
              "string, and " +
                  c.why + " (a file of that name is never made)\n");
    EXPECT_EQ(std::string::npos, r.err.find("Segredo9")) << r.err;
    EXPECT_FALSE(fs::exists(c.db)) << c.db;
  }
  // A file name with "=" further on is a file name.
  EXPECT_FALSE(engine::shell::MalformedServerName("/tmp/a=b.db"));
  EXPECT_FALSE(engine::shell::MalformedServerName("host=/tmp dbname=navir"));
}

}  // namespace
