// Helpers of the PL/SQL tests: a fresh database and the texts of what
// statements return or raise. With OSTRIVEL_TEST_BACKEND=postgresql the
// database is one of the test cluster (pg_cluster.h), made afresh.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "pg_cluster.h"

namespace plsql_test {

// A fresh database: `file` (a path, or ":memory:"), or on the server backend
// an empty database of the test cluster (the one before it is dropped).
// Empty when the cluster cannot start (the test is then skipped).
inline std::string FreshDatabase(const std::string& file) {
  if (!engine::testing::TestBackendIsServer()) return file;
  std::string why;
  engine::testing::PgCluster* cluster = engine::testing::PgCluster::Shared(&why);
  if (!cluster) return "";
  cluster->FreshDatabase("ost_plsql");
  return cluster->Conninfo("ost_plsql");
}

// A connection to a fresh database (an in-memory one on the file backend).
inline std::unique_ptr<engine::Connection> Memory() {
  std::string database = FreshDatabase(":memory:");
  if (database.empty()) return nullptr;
  return engine::Session::Default().OpenTrusted(database, "SYSTEM");
}

// Skips a test on the server backend where it cannot run there, saying why,
// or where the test cluster did not start.
#define PLSQL_SKIP_ON_SERVER(why) \
  if (engine::testing::TestBackendIsServer()) GTEST_SKIP() << (why)

// Every row of a query, its columns joined by '|', one row per line.
inline std::string Rows(engine::Connection& c, const std::string& sql) {
  auto cursor = c.Query(sql);
  std::string out;
  while (cursor->Next()) {
    for (std::size_t i = 0; i < cursor->Row().size(); ++i) {
      out += (i ? "|" : "") + engine::ValueToText(cursor->Get(i), c.Nls());
    }
    out += "\n";
  }
  return out;
}

// The error text of running `sql`, or "ok".
inline std::string ErrorOf(engine::Connection& c, const std::string& sql) {
  try {
    c.Execute(sql);
  } catch (const engine::OraError& e) {
    return e.Message();
  }
  return "ok";
}

// Runs a block whose result is the OUT bind :R; returns it as text.
inline std::string Result(engine::Connection& c, const std::string& block) {
  auto st = c.Prepare(block);
  st->Execute();
  return engine::ValueToText(st->BindValue("R"), c.Nls());
}

}  // namespace plsql_test
