// The catalog of Oracle's functions and aggregates, which the translator and
// the SQLite registration both read: every Oracle name runs through the
// engine at each count of arguments its entry allows, and a function is
// refused with ORA-00909 outside it; no name has two entries.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "error_of.h"
#include "oracle_functions.h"

namespace {

// NAME(a1, ..., an): NULLs, the first a date for the entry of DATE
// arguments.
std::string CallOf(const engine::SqlFunction& f, int count) {
  std::string call = std::string(f.oracle_name) + "(";
  for (int i = 0; i < count; ++i) {
    call += i == 0 ? (f.on_date ? "SYSDATE" : "NULL") : ", NULL";
  }
  return call + ")";
}

TEST(FunctionCatalog, EveryOracleFunctionRunsAtTheCountsItsEntryAllows) {
  auto c = engine::Session::Default().OpenTrusted(":memory:", "SYSTEM");
  int checked = 0;
  for (const engine::SqlFunction& f : engine::SqlFunctions()) {
    if (!f.oracle_name) continue;
    for (int n = f.min_args; n <= f.max_args; ++n) {
      std::string sql = "SELECT " + CallOf(f, n) + " FROM DUAL";
      EXPECT_EQ(ErrorOf([&] { c->Query(sql)->Next(); }), "no error") << sql;
      ++checked;
    }
    for (int n : {f.min_args - 1, f.max_args + 1}) {
      if (n < 1) continue;
      std::string sql = "SELECT " + CallOf(f, n) + " FROM DUAL";
      EXPECT_EQ(ErrorOf([&] { c->Query(sql)->Next(); }), "ORA-00909: invalid number of arguments")
          << sql;
    }
  }
  EXPECT_GT(checked, 0);
  for (const engine::SqlAggregate& g : engine::SqlAggregates()) {
    if (!g.oracle_name) continue;
    std::string sql = std::string("SELECT ") + g.oracle_name + "(" +
                      (g.distinct ? "DISTINCT " : "") + "1) FROM DUAL";
    EXPECT_EQ(ErrorOf([&] { c->Query(sql)->Next(); }), "no error") << sql;
  }
}

TEST(FunctionCatalog, OneEntryPerFunction) {
  std::set<std::pair<std::string, bool>> oracle;
  std::set<std::string> sqlite;
  for (const engine::SqlFunction& f : engine::SqlFunctions()) {
    EXPECT_TRUE(sqlite.insert(f.sqlite_name).second) << f.sqlite_name;
    if (f.oracle_name) {
      EXPECT_TRUE(oracle.insert({f.oracle_name, f.on_date}).second) << f.oracle_name;
    }
  }
  std::set<std::pair<std::string, bool>> aggregates;
  for (const engine::SqlAggregate& g : engine::SqlAggregates()) {
    EXPECT_TRUE(sqlite.insert(g.sqlite_name).second) << g.sqlite_name;
    if (g.oracle_name) {
      EXPECT_TRUE(aggregates.insert({g.oracle_name, g.distinct}).second) << g.oracle_name;
    }
  }
}

}  // namespace
