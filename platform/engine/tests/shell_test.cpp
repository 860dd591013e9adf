// The SQL shell: how scripts are cut into statements, how results are
// written, and runs of ostrivel-sql: a script that builds a schema,
// transactions, its commands, a refused logon, piped input and a terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "shell/script.h"

namespace {

namespace fs = std::filesystem;
using engine::shell::SplitScript;

TEST(ShellScript, CutsStatements) {
  struct Case {
    const char* script;
    std::vector<std::pair<int, std::string>> statements;
  };
  const Case cases[] = {
      {"SELECT 1 FROM DUAL;\nSELECT 2\nFROM DUAL;\n",
       {{1, "SELECT 1 FROM DUAL"}, {2, "SELECT 2\nFROM DUAL"}}},
      // A ';' inside quotes or comments, or not last on its line, ends nothing.
      {"SELECT 'a;' FROM DUAL -- x;\n WHERE 1 = 1;\n",
       {{1, "SELECT 'a;' FROM DUAL -- x;\n WHERE 1 = 1"}}},
      {"SELECT 'a;\nb' X FROM DUAL;", {{1, "SELECT 'a;\nb' X FROM DUAL"}}},
      {"SELECT 1; SELECT 2 FROM DUAL\n;\n", {{1, "SELECT 1; SELECT 2 FROM DUAL\n"}}},
      // q'...' strings: quotes and ';' inside end nothing.
      {"SELECT q'[it's;\n;]' X FROM DUAL;\nSELECT Q'!a'!' FROM DUAL;\n",
       {{1, "SELECT q'[it's;\n;]' X FROM DUAL"}, {3, "SELECT Q'!a'!' FROM DUAL"}}},
      // Comment and blank lines between statements belong to none.
      {"\n-- head\n/* block\n ; */\nCOMMIT;\n", {{5, "COMMIT"}}},
      // Blocks end at a '/' line only.
      {"BEGIN\n  NULL;\nEND;\n/\nSELECT 1 FROM DUAL;",
       {{1, "BEGIN\n  NULL;\nEND;"}, {5, "SELECT 1 FROM DUAL"}}},
      {"create or replace package body P is\nx number;\nend;\n  /  \n",
       {{1, "create or replace package body P is\nx number;\nend;"}}},
      {"CREATE TABLE T (A NUMBER);\n/\n", {{1, "CREATE TABLE T (A NUMBER)"}}},
      // Text open at the end runs as if ended.
      {"SELECT 1 FROM DUAL", {{1, "SELECT 1 FROM DUAL"}}},
      {"DECLARE\n x NUMBER;\nBEGIN NULL; END;", {{1, "DECLARE\n x NUMBER;\nBEGIN NULL; END;"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, std::string>> got;
    for (const auto& st : SplitScript(c.script)) got.emplace_back(st.line, st.text);
    EXPECT_EQ(c.statements, got) << c.script;
  }
}

TEST(ShellScript, EscapesFields) {
  engine::NlsSettings nls;
  EXPECT_EQ("a\\tb\\nc\\rd\\\\e",
            engine::shell::FormatField(engine::Value::Text("a\tb\nc\rd\\e"), nls, ""));
  EXPECT_EQ("(null)", engine::shell::FormatField(engine::Value(), nls, "(null)"));
  EXPECT_EQ(".5", engine::shell::FormatField(engine::Value::Float(0.5), nls, ""));
  EXPECT_EQ("01/02/2024 13:14:15",
            engine::shell::FormatField(
                engine::Value::Date(engine::DateFromParts(2024, 2, 1, 13, 14, 15)), nls, ""));
}

struct ShellResult {
  int status = 0;
  std::string out, err;
};

ShellResult RunShell(const std::string& args) {
  fs::path dir = fs::temp_directory_path();
  std::string err_file = (dir / ("ost_shell_err_" + std::to_string(::getpid()))).string();
  std::string command = std::string(OST_SHELL_PATH) + " " + args + " 2>" + err_file;
  ShellResult r;
  FILE* p = ::popen(command.c_str(), "r");
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  r.status = WEXITSTATUS(::pclose(p));
  std::ifstream e(err_file);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  fs::remove(err_file);
  return r;
}

TEST(ShellRun, BuildsASchemaAndPrintsResults) {
  fs::path dir = fs::temp_directory_path() / ("ost_shell_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string script = (dir / "build.sql").string();
  std::ofstream(script) << "-- schema\n"
                           "CREATE USER NAVIR IDENTIFIED BY x;\n"
                           "CREATE TABLE NAVIR.T (ID NUMBER, NOME VARCHAR2(20), DATA DATE);\n"
                           "INSERT INTO NAVIR.T VALUES (1, 'a\tb', SYSDATE);\n"
                           "INSERT INTO NAVIR.T VALUES (2.5, NULL, NULL);\n"
                           "SELECT ID, NOME, DATA \"Data\" FROM NAVIR.T ORDER BY ID;\n"
                           "SELECT * FROM NAVIR.T WHERE 1 = 0;\n"
                           "SELECT USER FROM DUAL;\n"
                           "SELECT * FROM NAVIR.NADA;\n"
                           "SELECT 'depois' FROM DUAL;\n";
  std::string db = (dir / "ref.db").string();
  ShellResult r = RunShell("--now '02/01/2024 03:04:05' --null '<null>' " + db + " " + script);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "ID\tNOME\tData\n1\ta\\tb\t02/01/2024 03:04:05\n2.5\t<null>\t<null>\n"
      "ID\tNOME\tDATA\n"
      "USER\nSYSTEM\n",
      r.out);
  EXPECT_EQ("0: created the new database " + db +
                "\n9: ORA-00942: table or view does not exist\n"
                "9: the run stops at this error; its uncommitted work is rolled back\n",
            r.err);

  ShellResult c = RunShell("--continue --user NAVIR " + db + " " + script);
  EXPECT_EQ(1, c.status);
  EXPECT_NE(std::string::npos, c.out.find("'DEPOIS'\ndepois\n"));
  EXPECT_NE(std::string::npos, c.err.find("2: ORA-01920"));
  fs::remove_all(dir);
}

// A fresh directory for one test's database files, removed with them.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& name)
      : path(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string File(const std::string& name, const std::string& text = {}) const {
    std::string file = (path / name).string();
    if (!text.empty()) std::ofstream(file) << text;
    return file;
  }
};

// Work stays uncommitted until COMMIT; ROLLBACK undoes it but gives no
// sequence value back; DDL commits; EXIT ROLLBACK rolls back; a script that
// stops at an error leaves its uncommitted rows out.
TEST(ShellRun, TransactionsAsInSqlPlus) {
  TempDir dir("ost_shell_tx");
  std::string db = dir.File("tx.db");
  ShellResult r = RunShell(db + " " +
                           dir.File("a.sql",
                                    "CREATE SEQUENCE SQ;\n"
                                    "CREATE TABLE T (ID NUMBER);\n"
                                    "INSERT INTO T VALUES (SQ.NEXTVAL);\n"
                                    "ROLLBACK;\n"
                                    "SELECT COUNT(*) N FROM T;\n"
                                    "INSERT INTO T VALUES (SQ.NEXTVAL);\n"
                                    "COMMIT;\n"
                                    "INSERT INTO T VALUES (10);\n"
                                    "CREATE TABLE U (A NUMBER);\n"
                                    "INSERT INTO T VALUES (20);\n"));
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("N\n0\n", r.out);

  // Stopped by an error: the rows after the last commit (the DDL) are gone.
  r = RunShell(db + " " +
               dir.File("b.sql",
                        "INSERT INTO T VALUES (30);\n"
                        "SELECT * FROM NADA;\n"
                        "INSERT INTO T VALUES (40);\n"));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "2: ORA-00942: table or view does not exist\n"
      "2: the run stops at this error; its uncommitted work is rolled back\n",
      r.err);

  r = RunShell(db + " " + dir.File("c.sql", "INSERT INTO T VALUES (50);\nEXIT ROLLBACK\n"));
  EXPECT_EQ(0, r.status) << r.err;

  r = RunShell(db + " " + dir.File("d.sql", "SELECT ID FROM T ORDER BY ID;\n"));
  EXPECT_EQ("ID\n2\n10\n20\n", r.out);  // 1 was rolled back and never given again
}

// EXIT codes, DESCRIBE and the dictionary views, VARIABLE / EXEC / PRINT and
// binds, and the lines the shell does not run.
TEST(ShellRun, SqlPlusCommands) {
  TempDir dir("ost_shell_cmd");
  std::string db = dir.File("cmd.db");
  ShellResult r = RunShell(
      "--continue --null '-' " + db + " " +
      dir.File("a.sql",
               "CREATE TABLE PESSOA (ID NUMBER(6) NOT NULL, NOME VARCHAR2(20), V NUMBER(8,2));\n"
               "DESC pessoa\n"
               "describe SYSTEM.NADA;\n"
               "CREATE SEQUENCE SQ_P INCREMENT BY 5;\n"
               "SELECT OWNER, TABLE_NAME FROM ALL_TABLES WHERE TABLE_NAME = 'PESSOA';\n"
               "SELECT OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS ORDER BY 1;\n"
               "SELECT SEQUENCE_OWNER, SEQUENCE_NAME, INCREMENT_BY FROM ALL_SEQUENCES;\n"
               "SELECT SEQUENCE_NAME FROM USER_SEQUENCES;\n"
               "SELECT COLUMN_NAME, DATA_TYPE, NULLABLE FROM ALL_TAB_COLUMNS WHERE "
               "TABLE_NAME = 'PESSOA' ORDER BY COLUMN_ID;\n"
               "VARIABLE n NUMBER\n"
               "VAR s VARCHAR2(10)\n"
               "EXEC :n := 0.1 + 0.2\n"
               "PRINT n s\n"
               "SELECT :n * 10 X, CASE WHEN :n = 0.3 THEN 'exato' END E FROM DUAL;\n"
               "SELECT :nada FROM DUAL;\n"
               "SET ECHO ON\n"
               "SPOOL saida.txt\n"
               "SELEC 1 FROM DUAL;\n"
               "QUIT 3\n"
               "SELECT 'depois' FROM DUAL;\n"));
  EXPECT_EQ(3, r.status);
  EXPECT_EQ(
      "Name\tNull?\tType\n"
      "ID\tNOT NULL\tNUMBER(6)\nNOME\t\tVARCHAR2(20)\nV\t\tNUMBER(8,2)\n"
      "OWNER\tTABLE_NAME\nSYSTEM\tPESSOA\n"
      "OBJECT_NAME\tOBJECT_TYPE\nPESSOA\tTABLE\nSQ_P\tSEQUENCE\n"
      "SEQUENCE_OWNER\tSEQUENCE_NAME\tINCREMENT_BY\nSYSTEM\tSQ_P\t5\n"
      "SEQUENCE_NAME\nSQ_P\n"
      "COLUMN_NAME\tDATA_TYPE\tNULLABLE\nID\tNUMBER\tN\nNOME\tVARCHAR2\tY\nV\tNUMBER\tY\n"
      "N\n.3\nS\n-\n"
      "X\tE\n3\texato\n",
      r.out);
  EXPECT_EQ(
      "0: created the new database " + db +
          "\n"
          "3: ORA-04043: object SYSTEM.NADA does not exist\n"
          "15: SP2-0552: Bind variable \"NADA\" not declared.\n"
          "16: SET is a SQL*Plus command that ostrivel-sql does not offer; line ignored\n"
          "17: SPOOL is a SQL*Plus command that ostrivel-sql does not offer; line ignored\n"
          "18: SP2-0734: unknown command beginning \"SELEC 1 FR...\" - rest of line ignored.\n",
      r.err);
  EXPECT_FALSE(fs::exists(dir.path / "saida.txt"));
}

TEST(ShellRun, RefusedLogonLeavesNoFile) {
  TempDir dir("ost_shell_logon");
  std::string db = (dir.path / "mistyped.db").string();
  ShellResult r = RunShell("--user NAVIR " + db + " " + dir.File("a.sql", "SELECT 1 FROM DUAL;\n"));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("0: ORA-01017: invalid username/password; logon denied\n", r.err);
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    EXPECT_EQ("a.sql", entry.path().filename().string());
  }
}

// A child ostrivel-sql on a pseudo-terminal (as a person at a terminal) or
// on pipes (piped input), read as it writes.
class Child {
 public:
  Child(const std::string& db, bool terminal) {
    if (terminal) {
      pid_ = ::forkpty(&fd_, nullptr, nullptr, nullptr);
    } else {
      int in[2], out[2];
      if (::pipe(in) != 0 || ::pipe(out) != 0) return;
      pid_ = ::fork();
      if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(in[1]);
        ::close(out[0]);
      } else {
        ::close(in[0]);
        ::close(out[1]);
        fd_ = out[0];
        write_fd_ = in[1];
      }
    }
    if (pid_ == 0) {
      ::execl(OST_SHELL_PATH, "ostrivel-sql", db.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (write_fd_ < 0) write_fd_ = fd_;
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
    if (write_fd_ >= 0 && write_fd_ != fd_) ::close(write_fd_);
  }
  // Reads until `text` appears after what earlier waits consumed; false
  // after 20 s without it.
  bool WaitFor(const std::string& text) {
    for (int waited = 0; waited < 20000; waited += 10) {
      std::size_t at = seen_.find(text, consumed_);
      if (at != std::string::npos) {
        consumed_ = at + text.size();
        return true;
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        char buf[4096];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) seen_.append(buf, static_cast<std::size_t>(n));
        if (n <= 0 && !(p.revents & POLLIN)) return false;
      }
    }
    return false;
  }
  void Type(const std::string& text) {
    ASSERT_EQ(static_cast<ssize_t>(text.size()), ::write(write_fd_, text.data(), text.size()));
  }
  void CloseInput() {
    if (write_fd_ != fd_) {
      ::close(write_fd_);
      write_fd_ = -1;
    }
  }
  // The child's exit code; -1 when it was killed by a signal or had not
  // ended 20 s after being asked to (it is then killed, so a shell that
  // fails to end fails the test instead of hanging it).
  int Status() {
    int status = 0;
    for (int waited = 0; waited < 20000; waited += 10) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(10 * 1000);
    }
    return -1;  // the destructor kills and reaps it
  }
  const std::string& Seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  int write_fd_ = -1;
  bool reaped_ = false;
  std::string seen_;
  std::size_t consumed_ = 0;
};

// Piped input runs each statement as it is read: the answer to the first
// comes while the second is not written yet.
TEST(ShellRun, PipedInputRunsEachStatementAsRead) {
  TempDir dir("ost_shell_pipe");
  Child shell(dir.File("pipe.db"), false);
  shell.Type("SELECT 'um' A FROM DUAL;\n");
  EXPECT_TRUE(shell.WaitFor("A\num\n")) << shell.Seen();
  shell.Type("SELECT 'dois' B FROM DUAL;\n");
  EXPECT_TRUE(shell.WaitFor("B\ndois\n")) << shell.Seen();
  shell.CloseInput();
  EXPECT_EQ(0, shell.Status());
}

// At a terminal: the prompt, each statement run once it is complete (a
// block at its '/'), Ctrl-C cancelling a long cross join with the
// connection kept and doing no harm at the prompt, and Ctrl-D ending the run.
TEST(ShellTerminal, PromptsRunsAndSurvivesCtrlC) {
  TempDir dir("ost_shell_tty");
  Child shell(dir.File("tty.db"), true);
  ASSERT_TRUE(shell.WaitFor("SQL> ")) << shell.Seen();
  shell.Type("SELECT 'um' A FROM DUAL;\n");
  EXPECT_TRUE(shell.WaitFor("\num\r\n")) << shell.Seen();
  ASSERT_TRUE(shell.WaitFor("SQL> ")) << shell.Seen();
  shell.Type("CREATE TABLE N (X NUMBER);\n");
  ASSERT_TRUE(shell.WaitFor("SQL> ")) << shell.Seen();
  shell.Type("BEGIN\n");
  EXPECT_TRUE(shell.WaitFor("  2  ")) << shell.Seen();
  shell.Type("FOR i IN 1 .. 2000 LOOP INSERT INTO N VALUES (i); END LOOP;\nEND;\n/\n");
  ASSERT_TRUE(shell.WaitFor("SQL> ")) << shell.Seen();
  shell.Type("SELECT COUNT(*) FROM N A, N B, N C;\n");
  ASSERT_TRUE(shell.WaitFor("N C;\r\n")) << shell.Seen();
  ::usleep(300 * 1000);
  shell.Type("\x03");
  EXPECT_TRUE(shell.WaitFor("ORA-01013: user requested cancel of current operation"))
      << shell.Seen();
  ASSERT_TRUE(shell.WaitFor("SQL> ")) << shell.Seen();
  shell.Type("SELECT COUNT(*) C FROM N;\n");
  EXPECT_TRUE(shell.WaitFor("\n2000\r\n")) << shell.Seen();
  ASSERT_TRUE(shell.WaitFor("SQL> ")) << shell.Seen();
  // Ctrl-C at the prompt ends nothing; Ctrl-U clears the line typed.
  shell.Type("SELECT 1 FR");
  ASSERT_TRUE(shell.WaitFor("SELECT 1 FR")) << shell.Seen();
  shell.Type("\x03");
  ::usleep(100 * 1000);
  shell.Type("\x15SELECT 'dois' B FROM DUAL;\n");
  EXPECT_TRUE(shell.WaitFor("\ndois\r\n")) << shell.Seen();
  ASSERT_TRUE(shell.WaitFor("SQL> ")) << shell.Seen();
  shell.Type("\x04");
  EXPECT_EQ(0, shell.Status()) << shell.Seen();
}

}  // namespace
