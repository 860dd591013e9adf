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
      // A '/' line ends a statement; one between statements (a run again
      // of the last, for the shell) is no statement of a script.
      {"CREATE TABLE T (A NUMBER);\n/\n", {{1, "CREATE TABLE T (A NUMBER)"}}},
      {"SELECT 1\nFROM DUAL\n /\nSELECT '/'\n||'x' FROM DUAL;",
       {{1, "SELECT 1\nFROM DUAL"}, {4, "SELECT '/'\n||'x' FROM DUAL"}}},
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

TEST(ShellScript, SlashBetweenStatementsRunsAgain) {
  engine::shell::ScriptReader reader;
  EXPECT_TRUE(reader.Feed("SELECT 1 FROM DUAL;").size() == 1);
  auto again = reader.Feed("/");
  ASSERT_EQ(1u, again.size());
  EXPECT_TRUE(again[0].Rerun());
  EXPECT_EQ(2, again[0].line);
}

// What the database build reports for a unit of its scripts that does not
// compile.
TEST(ShellScript, NamesTheCompileErrorsOfAUnit) {
  auto c = engine::Session::Default().OpenTrusted(":memory:", "SYSTEM");
  const std::string sql = "CREATE OR REPLACE PROCEDURE p IS\nBEGIN\nNULL\nEND;";
  try {
    c->Execute(sql);
    ADD_FAILURE() << "no error";
  } catch (const engine::OraError& e) {
    EXPECT_EQ(24344, e.Code());
  }
  EXPECT_EQ("PROCEDURE SYSTEM.P, line 4, column 1: PLS-00103: Encountered the symbol \"END\"",
            engine::shell::CompileErrors(*c, sql));
  EXPECT_EQ("", engine::shell::CompileErrors(*c, "CREATE TABLE T (A NUMBER)"));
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

// '/' on its own line ends the statement typed and runs it; between
// statements it runs the last one again (a block too); with nothing run yet
// it is SP2-0103.
TEST(ShellRun, SlashRunsTheBufferAgain) {
  TempDir dir("ost_shell_slash");
  std::string db = dir.File("s.db");
  ShellResult r = RunShell("--continue " + db + " " +
                           dir.File("a.sql",
                                    "CREATE TABLE T (ID NUMBER);\n"
                                    "/\n"
                                    "INSERT INTO T\n"
                                    "VALUES (1)\n"
                                    "/\n"
                                    "/\n"
                                    "BEGIN\n"
                                    "  INSERT INTO T VALUES (5);\n"
                                    "END;\n"
                                    "/\n"
                                    "DESC T\n"
                                    "/\n"
                                    "SELECT SUM(ID) S FROM T\n"
                                    "/\n"));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Name\tNull?\tType\nID\t\tNUMBER\nS\n12\n", r.out);
  EXPECT_EQ("0: created the new database " + db +
                "\n2: ORA-00955: name is already used by an existing object\n",
            r.err);
  r = RunShell(db + " " + dir.File("b.sql", "/\nSELECT 1 FROM DUAL;\n"));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "1: SP2-0103: Nothing in SQL buffer to run.\n"
      "1: the run stops at this error; its uncommitted work is rolled back\n",
      r.err);
}

// @, @@ and START run a script read relative to the script that names it
// (".sql" added to a name without one); its errors name the file; a script
// that cannot be read or nests too deep is an error.
TEST(ShellRun, ScriptsRunScripts) {
  TempDir dir("ost_shell_start");
  fs::create_directories(dir.path / "sub");
  std::string db = dir.File("s.db");
  dir.File("sub/a.sql", "CREATE TABLE A (X NUMBER);\n@@c\n");
  dir.File("sub/c.sql", "INSERT INTO A VALUES (3);\n");
  std::string b = dir.File("sub/b.sql", "SELECT X FROM A;\nSELECT * FROM NADA;\n");
  ShellResult r = RunShell(db + " " +
                           dir.File("main.sql",
                                    "@sub/a\n"
                                    "START sub/b.sql\n"
                                    "SELECT 'depois' F FROM DUAL;\n"));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("X\n3\n", r.out);
  EXPECT_EQ("0: created the new database " + db + "\n" + b +
                ":2: ORA-00942: table or view does not exist\n" + b +
                ":2: the run stops at this error; its uncommitted work is rolled back\n",
            r.err);

  r = RunShell("--continue " + db + " " +
               dir.File("more.sql", "@nada\n@ sub/c.sql\nSELECT COUNT(*) N FROM A;\n"));
  EXPECT_EQ("N\n1\n", r.out);  // the first insert was rolled back
  EXPECT_EQ("1: SP2-0310: unable to open file \"" + (dir.path / "nada.sql").string() + "\"\n",
            r.err);

  r = RunShell(db + " " + (dir.path / "sub").string());
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("0: cannot read " + (dir.path / "sub").string() + "\n", r.err);

  std::string self = dir.File("self.sql", "@self\n");
  r = RunShell(db + " " + self);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(0u, r.err.find(self + ":1: SP2-0309: SQL*Plus command procedures may only be nested "
                                  "to a depth of 20.\n"))
      << r.err;
}

// WHENEVER SQLERROR EXIT [code] [COMMIT | ROLLBACK] ends the run at an error
// with that status (FAILURE and ROLLBACK when not given); CONTINUE goes on
// and counts no failure; a later WHENEVER replaces an earlier one.
TEST(ShellRun, WheneverSqlError) {
  TempDir dir("ost_shell_whenever");
  std::string db = dir.File("w.db");
  ASSERT_EQ(0, RunShell(db + " " + dir.File("t.sql", "CREATE TABLE W (X NUMBER);\n")).status);
  struct Case {
    const char* script;
    int status;
    const char* count;  // rows of W after the run
  };
  const Case cases[] = {
      {"WHENEVER SQLERROR EXIT 7\nINSERT INTO W VALUES (1);\nSELECT * FROM NADA;\n"
       "INSERT INTO W VALUES (2);\n",
       7, "0"},
      {"WHENEVER SQLERROR EXIT\nINSERT INTO W VALUES (1);\nSELECT * FROM NADA;\n", 1, "0"},
      {"whenever sqlerror exit sql.sqlcode commit\nINSERT INTO W VALUES (1);\n"
       "SELECT * FROM NADA;\nINSERT INTO W VALUES (2);\n",
       942 & 0xff, "1"},
      {"WHENEVER SQLERROR CONTINUE\nDROP TABLE NADA;\nINSERT INTO W VALUES (5);\n", 0, "2"},
      {"WHENEVER SQLERROR CONTINUE ROLLBACK\nINSERT INTO W VALUES (6);\nDROP TABLE NADA;\n", 0,
       "2"},
      {"WHENEVER SQLERROR CONTINUE\nWHENEVER SQLERROR EXIT FAILURE COMMIT\n"
       "INSERT INTO W VALUES (7);\nDROP TABLE NADA;\nINSERT INTO W VALUES (8);\n",
       1, "3"},
  };
  int n = 0;
  for (const Case& c : cases) {
    ShellResult r = RunShell(db + " " + dir.File("c" + std::to_string(++n) + ".sql", c.script));
    EXPECT_EQ(c.status, r.status) << c.script << r.err;
    ShellResult count = RunShell(db + " " + dir.File("n.sql", "SELECT COUNT(*) N FROM W;\n"));
    EXPECT_EQ(std::string("N\n") + c.count + "\n", count.out) << c.script;
  }
  ShellResult bad = RunShell(db + " " + dir.File("bad.sql", "WHENEVER SQLERROR EXIT LATER\n"));
  EXPECT_EQ(0u, bad.err.find("1: SP2-0584: EXIT variable \"LATER\" was non-numeric\n")) << bad.err;
}

// EXIT SQL.SQLCODE gives the code of the last statement run: an error's
// (as WHENEVER SQLERROR EXIT SQL.SQLCODE does), 0 once a statement ran.
TEST(ShellRun, ExitSqlCodeGivesTheLastStatementsCode) {
  TempDir dir("ost_shell_sqlcode");
  const std::string db = dir.File("c.db");
  struct Case {
    const char* script;
    int status;
  };
  const Case cases[] = {
      {"SELECT * FROM NADA;\nEXIT SQL.SQLCODE\n", 942 & 0xff},
      {"SELECT * FROM NADA;\nSELECT 1 X FROM DUAL;\nEXIT SQL.SQLCODE\n", 0},
      {"SELECT 1 X FROM DUAL;\nEXIT SQL.SQLCODE\n", 0},
      {"SELECT 1 X FROM DUAL;\nINSERT INTO NADA VALUES (1);\nexit sql.sqlcode rollback\n",
       942 & 0xff},
  };
  int n = 0;
  for (const Case& c : cases) {
    ShellResult r =
        RunShell("--continue " + db + " " + dir.File("e" + std::to_string(++n) + ".sql", c.script));
    EXPECT_EQ(c.status, r.status) << c.script << r.err;
  }
}

// A line longer than the shell takes (here the endless line of /dev/zero
// behind a script's name) ends the run as an abnormal end: the message with
// its place, status 1 even under --continue and WHENEVER SQLERROR CONTINUE,
// and the work not committed rolled back.
TEST(ShellRun, AnEndlessInputLineEndsTheRunAndRollsBack) {
  TempDir dir("ost_shell_endless");
  const std::string db = dir.File("l.db");
  ASSERT_EQ(0, RunShell(db + " " + dir.File("t.sql", "CREATE TABLE L (X NUMBER);\n")).status);
  fs::create_symlink("/dev/zero", dir.path / "zero.sql");
  const std::string zero = (dir.path / "zero.sql").string();
  ShellResult r = RunShell("--continue " + db + " " +
                           dir.File("z.sql",
                                    "WHENEVER SQLERROR CONTINUE\nINSERT INTO L VALUES (1);\n@zero\n"
                                    "INSERT INTO L VALUES (2);\nCOMMIT;\n"));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(zero +
                ":1: input line longer than 4194304 bytes; the run ends and its uncommitted "
                "work is rolled back\n",
            r.err);
  EXPECT_EQ("N\n0\n", RunShell(db + " " + dir.File("n.sql", "SELECT COUNT(*) N FROM L;\n")).out);
}

// SET SERVEROUTPUT ON: after each statement the lines DBMS_OUTPUT holds are
// written to standard output, also those of a block that failed; OFF stops
// them.
TEST(ShellRun, ServerOutput) {
  TempDir dir("ost_shell_output");
  ShellResult r = RunShell("--continue " + dir.File("o.db") + " " +
                           dir.File("a.sql",
                                    "EXEC DBMS_OUTPUT.PUT_LINE('antes')\n"
                                    "SET SERVEROUTPUT ON\n"
                                    "BEGIN\n"
                                    "  DBMS_OUTPUT.PUT_LINE('linha 1');\n"
                                    "  DBMS_OUTPUT.PUT('meia ');\n"
                                    "  DBMS_OUTPUT.PUT_LINE('linha');\n"
                                    "END;\n"
                                    "/\n"
                                    "EXEC DBMS_OUTPUT.PUT_LINE(1 + 1)\n"
                                    "BEGIN DBMS_OUTPUT.PUT_LINE('antes do erro'); "
                                    "RAISE_APPLICATION_ERROR(-20001, 'falhou'); END;\n"
                                    "/\n"
                                    "SET SERVEROUTPUT OFF\n"
                                    "EXEC DBMS_OUTPUT.PUT_LINE('calado')\n"
                                    "SET SERVEROUTPUT ON SIZE 5000\n"
                                    "SELECT 'fim' F FROM DUAL;\n"
                                    "SET SERVEROUTPUT MAYBE\n"));
  EXPECT_EQ("linha 1\nmeia linha\n2\nantes do erro\nF\nfim\n", r.out);
  EXPECT_NE(std::string::npos, r.err.find("10: ORA-20001: falhou")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("16: SP2-0265: serveroutput must be set ON or OFF"))
      << r.err;
}

// A stored unit whose body does not compile is created with a warning (no
// failure); SHOW ERRORS lists its errors, or "No errors."; DESCRIBE of a
// package or a procedure lists each subprogram and its arguments; of an
// invalid one, ORA-24372.
TEST(ShellRun, ShowErrorsAndDescribeUnits) {
  TempDir dir("ost_shell_units");
  std::string db = dir.File("u.db");
  ShellResult r = RunShell(db + " " +
                           dir.File("a.sql",
                                    "CREATE OR REPLACE PROCEDURE QUEBRADA IS\n"
                                    "BEGIN\n"
                                    "  NULL\n"
                                    "END;\n"
                                    "/\n"
                                    "SHOW ERRORS\n"
                                    "CREATE PACKAGE PK IS\n"
                                    "  PROCEDURE INICIA (N IN NUMBER DEFAULT 1, S OUT VARCHAR2);\n"
                                    "  FUNCTION TOTAL RETURN NUMBER;\n"
                                    "  PROCEDURE NADA;\n"
                                    "END;\n"
                                    "/\n"
                                    "SHOW ERRORS\n"
                                    "CREATE PACKAGE BODY PK IS\n"
                                    "END;\n"
                                    "/\n"
                                    "DESC PK\n"
                                    "CREATE FUNCTION DOBRO (X NUMBER) RETURN NUMBER IS BEGIN "
                                    "RETURN 2 * X; END;\n"
                                    "/\n"
                                    "DESCRIBE dobro\n"
                                    "SHOW ERRORS PROCEDURE QUEBRADA\n"
                                    "SHOW ERRORS PACKAGE BODY PK\n"));
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(
      "LINE/COL\tERROR\n4/1\tPLS-00103: Encountered the symbol \"END\"\n"
      "No errors.\n"
      "PROCEDURE INICIA\n"
      "Argument Name\tType\tIn/Out\tDefault?\nN\tNUMBER\tIN\tDEFAULT\nS\tVARCHAR2\tOUT\t\n"
      "FUNCTION TOTAL RETURNS NUMBER\n"
      "PROCEDURE NADA\n"
      "FUNCTION DOBRO RETURNS NUMBER\n"
      "Argument Name\tType\tIn/Out\tDefault?\nX\tNUMBER\tIN\t\n"
      "LINE/COL\tERROR\n4/1\tPLS-00103: Encountered the symbol \"END\"\n"
      "LINE/COL\tERROR\n2/3\tPLS-00323: subprogram or cursor 'INICIA' is declared in a "
      "package specification and must be defined in the package body\n",
      r.out);
  EXPECT_EQ("0: created the new database " + db +
                "\n1: Warning: Procedure created with compilation errors.\n"
                "14: Warning: Package Body created with compilation errors.\n",
            r.err);
  r = RunShell(db + " " + dir.File("b.sql", "DESC QUEBRADA\n"));
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(0u, r.err.find("1: ORA-24372: invalid object for describe\n")) << r.err;
}

// A new database at a path where a deleted one left its side files: they
// are removed (and named) before the database is made, and its sequences
// start afresh.
TEST(ShellRun, NewDatabaseBesideStaleFiles) {
  TempDir dir("ost_shell_stale");
  std::string db = dir.File("d.db");
  std::string script =
      dir.File("a.sql", "CREATE SEQUENCE S NOCACHE;\nSELECT S.NEXTVAL N FROM DUAL;\n");
  ASSERT_EQ(0, RunShell(db + " " + script).status);
  ShellResult again = RunShell(db + " " + dir.File("b.sql", "SELECT S.NEXTVAL N FROM DUAL;\n"));
  ASSERT_EQ("N\n2\n", again.out);
  fs::remove(db);
  std::ofstream(db + "-journal") << "left over";
  ASSERT_TRUE(fs::exists(db + "-seq"));
  ShellResult r = RunShell(db + " " + script);
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("N\n1\n", r.out);
  EXPECT_EQ("0: removed " + db + "-journal, left by a database that is no longer there\n" +
                "0: removed " + db + "-seq, left by a database that is no longer there\n" +
                "0: created the new database " + db + "\n",
            r.err);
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

// At a terminal, as SQL*Plus: results in columns under their headings
// (numbers to the right), the feedback line of each statement ("n rows
// selected." from six rows on), DBMS_OUTPUT's lines before the block's
// feedback, and Ctrl-C at a continuation prompt dropping the statement begun.
TEST(ShellTerminal, LaysOutResultsAndFeedback) {
  TempDir dir("ost_shell_layout");
  Child shell(dir.File("l.db"), true);
  ASSERT_TRUE(shell.WaitFor("SQL> ")) << shell.Seen();
  struct Step {
    const char* typed;
    const char* shown;  // what follows the typed line's echo, up to the next prompt
  };
  const Step steps[] = {
      {"CREATE TABLE T (ID NUMBER(3), NOME VARCHAR2(10));", "\r\nTable created.\r\n\r\n"},
      {"INSERT INTO T VALUES (1, 'um');", "\r\n1 row created.\r\n\r\n"},
      {"INSERT INTO T SELECT 20, 'vinte' FROM DUAL;", "\r\n1 row created.\r\n\r\n"},
      {"SELECT ID, NOME FROM T ORDER BY ID;",
       "\r\nID NOME\r\n-- -----\r\n 1 um\r\n20 vinte\r\n\r\n"},
      {"SELECT * FROM T WHERE ID < 0;", "\r\nno rows selected\r\n\r\n"},
      {"UPDATE T SET NOME = NOME;", "\r\n2 rows updated.\r\n\r\n"},
      {"SET SERVEROUTPUT ON", ""},
      {"BEGIN FOR i IN 3 .. 6 LOOP INSERT INTO T VALUES (i, NULL); END LOOP; "
       "DBMS_OUTPUT.PUT_LINE('feito'); END;\n/",
       "feito\r\n\r\nPL/SQL procedure successfully completed.\r\n\r\n"},
      {"SELECT COUNT(*) FROM T;", "\r\nCOUNT(*)\r\n--------\r\n       6\r\n\r\n"},
      {"SELECT ID FROM T ORDER BY ID;",
       "\r\nID\r\n--\r\n 1\r\n 3\r\n 4\r\n 5\r\n 6\r\n20\r\n\r\n6 rows selected.\r\n\r\n"},
      {"COMMIT;", "\r\nCommit complete.\r\n\r\n"},
  };
  for (const Step& step : steps) {
    shell.Type(std::string(step.typed) + "\n");
    std::string last_line = step.typed;
    last_line = last_line.substr(last_line.rfind('\n') + 1);
    ASSERT_TRUE(shell.WaitFor(last_line + "\r\n")) << shell.Seen();
    EXPECT_TRUE(shell.WaitFor(std::string(step.shown) + "SQL> ")) << step.typed << shell.Seen();
  }
  shell.Type("SELECT NOME\n");
  ASSERT_TRUE(shell.WaitFor("  2  ")) << shell.Seen();
  shell.Type("\x03");
  ASSERT_TRUE(shell.WaitFor("SQL> ")) << shell.Seen();
  shell.Type("SELECT 'novo' X FROM DUAL;\n");
  EXPECT_TRUE(shell.WaitFor("\r\nX\r\n----\r\nnovo\r\n")) << shell.Seen();
  ASSERT_TRUE(shell.WaitFor("SQL> ")) << shell.Seen();
  shell.Type("\x04");
  EXPECT_EQ(0, shell.Status()) << shell.Seen();
}

}  // namespace
