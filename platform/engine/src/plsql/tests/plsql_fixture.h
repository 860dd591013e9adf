// Helpers of the PL/SQL tests: a fresh in-memory database and the texts of
// what statements return or raise.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"

namespace plsql_test {

inline std::unique_ptr<engine::Connection> Memory() {
  return engine::Session::Default().OpenTrusted(":memory:", "SYSTEM");
}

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
