// Runs the SQL behaviour scripts in tests/sql/*.test against the engine, one
// fresh database file per script. A script is a list of records separated
// by blank lines:
//
//   statement ok                      the statement runs without error
//   statement error ORA-00942: ...    it fails with exactly this text
//                                     (\n between the lines of a longer one)
//   query                             its result, as the shell prints it
//   SELECT ...                        (header line, then one line per row;
//   ----                               NULL printed as NULL)
//   ID	NOME
//   1	um
//   describe                          the column descriptions of a query:
//   SELECT ...                        name, type(size | precision,scale),
//   ----                               NULL / NOT NULL, origin
//   NOME	VARCHAR2(10)	NULL	NAVIR.T.NOME   (a RAW(4) column: BLOB(4))
//   now 15/12/2026 10:00:00           sets the server clock
//   connection NAME                   further records run on connection NAME
//                                     (opened on the same file when new)
// Lines starting with '#' are comments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/engine.h"
#include "pg_cluster.h"
#include "shell/script.h"

namespace {

namespace fs = std::filesystem;

std::string DescribeColumn(const engine::ColumnDesc& d) {
  std::string type = engine::OraTypeName(d.type);
  if (d.type == engine::OraType::kNumber) {
    if (d.precision > 0) {
      type += "(" + std::to_string(d.precision) + "," + std::to_string(d.scale) + ")";
    } else if (d.scale != -127) {
      type += "(*," + std::to_string(d.scale) + ")";
    }
  } else if (d.type == engine::OraType::kVarchar2 || d.type == engine::OraType::kChar ||
             (d.type == engine::OraType::kBlob && d.size != 4000)) {
    type += "(" + std::to_string(d.size) + ")";  // a RAW(n) is a BLOB of n bytes
  }
  std::string origin =
      d.column_name.empty() ? "-" : d.schema_name + "." + d.table_name + "." + d.column_name;
  return d.name + "\t" + type + "\t" + (d.nullable ? "NULL" : "NOT NULL") + "\t" + origin;
}

class MachineClock : public engine::Clock {
 public:
  double Now() const override { return engine::SystemNow(); }
};

struct Record {
  int line = 0;
  std::vector<std::string> lines;
};

std::vector<Record> ReadRecords(const std::string& path) {
  std::ifstream in(path);
  std::vector<Record> records;
  Record current;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line[0] == '#') continue;
    if (line.empty()) {
      if (!current.lines.empty()) records.push_back(current);
      current = Record();
      continue;
    }
    if (current.lines.empty()) current.line = n;
    current.lines.push_back(line);
  }
  if (!current.lines.empty()) records.push_back(current);
  return records;
}

class SqlLogicTest : public ::testing::TestWithParam<std::string> {};

// The scripts the server backend runs so far (OSTRIVEL_TEST_BACKEND=
// postgresql); the others are skipped there, naming why, unless
// OSTRIVEL_TEST_SERVER_ALL is set (to see how far the rest get).
const std::set<std::string>& ServerScripts() {
  static const std::set<std::string> scripts = {"accounts",
                                                "conversions",
                                                "query_shapes",
                                                "blocks",
                                                "checks",
                                                "date_variables",
                                                "dates",
                                                "ddl",
                                                "decimal",
                                                "describe",
                                                "dictionary",
                                                "keys_and_sequences",
                                                "literals",
                                                "nulls",
                                                "numbers",
                                                "oracle_checks",
                                                "plsql_records",
                                                "queries",
                                                "raw",
                                                "raw_plsql",
                                                "recursive_with",
                                                "recursive_with_plsql",
                                                "row_triggers",
                                                "statements",
                                                "stored_calls",
                                                "triggers"};
  return scripts;
}

TEST_P(SqlLogicTest, Script) {
  fs::path dir = fs::temp_directory_path() / ("ost_sqllogic_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string stem = fs::path(GetParam()).stem().string();
  std::string db_path = (dir / (stem + ".db")).string();
  fs::remove(db_path);
  fs::remove(db_path + "-seq");
  if (engine::testing::TestBackendIsServer()) {
    if (!ServerScripts().count(stem) && !std::getenv("OSTRIVEL_TEST_SERVER_ALL")) {
      GTEST_SKIP() << stem << ".test does not run on the server backend yet";
    }
    std::string why;
    engine::testing::PgCluster* cluster = engine::testing::PgCluster::Shared(&why);
    if (!cluster) GTEST_SKIP() << why;
    cluster->FreshDatabase("ost_" + stem);
    db_path = cluster->Conninfo("ost_" + stem);
  }
  std::map<std::string, std::unique_ptr<engine::Connection>> connections;
  connections["main"] = engine::Session::Default().OpenTrusted(db_path, "SYSTEM");
  engine::Connection* c = connections["main"].get();
  engine::ResetServerTime();

  for (const Record& r : ReadRecords(GetParam())) {
    std::string where = GetParam() + ":" + std::to_string(r.line);
    const std::string& head = r.lines[0];
    std::string sql;
    std::vector<std::string> expected;
    bool in_expected = false;
    for (std::size_t i = 1; i < r.lines.size(); ++i) {
      if (r.lines[i] == "----") {
        in_expected = true;
      } else if (in_expected) {
        expected.push_back(r.lines[i]);
      } else {
        sql += (sql.empty() ? "" : "\n") + r.lines[i];
      }
    }
    if (head.rfind("now ", 0) == 0) {
      MachineClock clock;
      engine::SetServerTime(
          engine::ParseDate(head.substr(4), engine::NlsSettings{}, clock, "DD/MM/YYYY HH24:MI:SS"));
      continue;
    }
    if (head.rfind("connection ", 0) == 0) {
      std::string name = head.substr(11);
      auto& slot = connections[name];
      if (!slot) slot = engine::Session::Default().OpenTrusted(db_path, "SYSTEM");
      c = slot.get();
      continue;
    }
    if (head == "statement ok") {
      try {
        c->Execute(sql);
      } catch (const std::exception& e) {
        ADD_FAILURE() << where << ": unexpected error " << e.what() << "\n" << sql;
      }
    } else if (head.rfind("statement error ", 0) == 0) {
      // A text of several lines is written with \n between them.
      std::string want = head.substr(16);
      for (std::size_t p = want.find("\\n"); p != std::string::npos; p = want.find("\\n", p)) {
        want.replace(p, 2, "\n");
      }
      try {
        c->Execute(sql);
        ADD_FAILURE() << where << ": no error, expected " << want << "\n" << sql;
      } catch (const std::exception& e) {
        EXPECT_EQ(want, e.what()) << where << "\n" << sql;
      }
    } else if (head == "query" || head == "describe") {
      std::string got;
      try {
        auto statement = c->Prepare(sql);
        if (head == "query") {
          auto cursor = statement->Open();
          std::ostringstream text;
          engine::shell::WriteQuery(*cursor, c->Nls(), "NULL", text);
          got = text.str();
        } else {
          for (const auto& d : statement->Describe()) got += DescribeColumn(d) + "\n";
        }
      } catch (const std::exception& e) {
        got = std::string("error: ") + e.what() + "\n";
      }
      std::string want;
      for (const std::string& l : expected) want += l + "\n";
      EXPECT_EQ(want, got) << where << "\n" << sql;
    } else {
      ADD_FAILURE() << where << ": unknown record " << head;
    }
  }
  connections.clear();
  fs::remove_all(dir);
}

std::vector<std::string> Scripts() {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(OST_SQL_TEST_DIR)) {
    if (entry.path().extension() == ".test") out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

INSTANTIATE_TEST_SUITE_P(Engine, SqlLogicTest, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = fs::path(info.param).stem().string();
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
