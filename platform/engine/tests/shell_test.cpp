// The SQL shell: how scripts are cut into statements, how results are
// written, and a whole run of ostrivel-sql over a script that builds a schema.
#include <gtest/gtest.h>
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
  EXPECT_EQ("9: ORA-00942: table or view does not exist\n", r.err);

  ShellResult c = RunShell("--continue --user NAVIR " + db + " " + script);
  EXPECT_EQ(1, c.status);
  EXPECT_NE(std::string::npos, c.out.find("'DEPOIS'\ndepois\n"));
  EXPECT_NE(std::string::npos, c.err.find("2: ORA-01920"));
  fs::remove_all(dir);
}

}  // namespace
