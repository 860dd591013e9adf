// libFuzzer target: any text run as a statement (a PL/SQL block, a stored
// unit, SQL) on a connection gives a result or an ORA- error other than
// ORA-00600; anything else (a crash, another exception, an internal error,
// which is the engine's fault and never the statement's) is a finding. The connection is in memory
// with one small table, and a small step budget ends runaway loops. Built by
// scripts/fuzz.sh with clang, outside the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "rtl/config.h"

namespace {

engine::Connection& TheConnection() {
  static std::unique_ptr<engine::Connection> connection = [] {
    rtl::Configuration::SetCurrent(
        rtl::Configuration::Parse("[engine]\nplsql_step_budget=20000\n", "fuzz"));
    auto c = engine::Session::Default().OpenTrusted(":memory:", "SYSTEM");
    c->Execute("CREATE TABLE T (ID NUMBER PRIMARY KEY, NOME VARCHAR2(20), DATA DATE)");
    c->Execute("INSERT INTO T VALUES (1, 'um', SYSDATE)");
    c->Execute("INSERT INTO T VALUES (2, 'dois', NULL)");
    return c;
  }();
  return *connection;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  engine::Connection& c = TheConnection();
  try {
    auto st = c.Prepare(text);
    for (std::size_t i = 1; i <= st->ParamNames().size(); ++i) {
      st->Bind(static_cast<int>(i), engine::Value::Integer(static_cast<std::int64_t>(i)));
    }
    st->Execute();
  } catch (const engine::OraError& e) {
    if (e.Code() == 600) {
      std::fprintf(stderr, "internal error for a statement: %s\n", e.what());
      std::abort();
    }
  }
  if (c.InTransaction()) c.Rollback();
  return 0;
}
