// Benchmarks of the engine on a PostgreSQL server against raw libpq running
// the statement the engine wrote, prepared once on a connection of its own to
// the same database: a connection's start, a cached statement, fetching
// 100 000 rows, and 10 000 single-row inserts in one transaction (also with
// raw libpq's own savepoint per insert). Part of engine_bench; the server is
// a throw-away cluster (tests/pg_cluster.h), skipped where PostgreSQL is not
// installed. Figures: platform/engine/PERFORMANCE.md.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "impl.h"
#include "pg_cluster.h"
#include "plsql/bench/bench_loops.h"

namespace {

using engine::Connection;
using engine::Value;
using engine::ValueType;
using engine::testing::PgCluster;

// The cluster's conninfo for a database of `rows` rows in SYSTEM.T, made
// afresh, or "" (the benchmark is skipped) without PostgreSQL.
std::string ServerDatabase(benchmark::State& state, int rows) {
  std::string why;
  PgCluster* cluster = PgCluster::Shared(&why);
  if (!cluster) {
    state.SkipWithError(why.c_str());
    return "";
  }
  cluster->FreshDatabase("ost_bench");
  std::string conninfo = cluster->Conninfo("ost_bench");
  auto c = engine::Session::Default().OpenTrusted(conninfo, "SYSTEM");
  c->Execute("CREATE TABLE T (ID NUMBER PRIMARY KEY, NOME VARCHAR2(30), VALOR NUMBER)");
  PGconn* pg = PQconnectdb(conninfo.c_str());
  std::string fill =
      "INSERT INTO \"SYSTEM\".\"T\" SELECT g, 'nome ' || g, g * 1.5 FROM "
      "generate_series(1, " +
      std::to_string(rows) + ") AS g";
  PQclear(PQexec(pg, fill.c_str()));
  PQclear(PQexec(pg, "ANALYZE \"SYSTEM\".\"T\""));
  PQfinish(pg);
  return conninfo;
}

// The server SQL the engine runs for `sql` on `c` (run once first).
std::string Written(Connection& c, const std::string& sql) {
  // The translation for the binds the benchmark gives (each of a type), not
  // one made for binds of no type.
  const auto& translations = c.GetImpl().Parse(sql)->translations;
  for (const auto& [types, t] : translations) {
    bool typed = std::none_of(types.begin(), types.end(),
                              [](ValueType type) { return type == ValueType::kNull; });
    if (typed) return t->sql;
  }
  throw std::runtime_error("no translation of " + sql + " for typed binds");
}

struct Raw {
  PGconn* pg = nullptr;
  explicit Raw(const std::string& conninfo, const std::string& sql, int params)
      : pg(PQconnectdb(conninfo.c_str())) {
    std::vector<Oid> types(static_cast<std::size_t>(params), 0);
    PGresult* r = PQprepare(pg, "raw", sql.c_str(), params, types.data());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string error = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error("raw libpq cannot prepare " + sql + ": " + error);
  }
  ~Raw() { PQfinish(pg); }
  PGresult* Run(const std::vector<std::string>& values) {
    std::vector<const char*> v;
    for (const std::string& s : values) v.push_back(s.c_str());
    return PQexecPrepared(pg, "raw", static_cast<int>(v.size()), v.data(), nullptr, nullptr, 0);
  }
};

// A connection opened and closed: raw libpq's logon alone, against the
// engine's trusted open, which also sets the session up (its settings,
// LISTEN, the statement savepoint's prepares, the check of the engine's
// functions in the database).
void BM_ServerConnect_Raw(benchmark::State& state) {
  std::string conninfo = ServerDatabase(state, 1);
  if (conninfo.empty()) return;
  for (auto _ : state) {
    PGconn* pg = PQconnectdb(conninfo.c_str());
    bool ok = PQstatus(pg) == CONNECTION_OK;
    PQfinish(pg);
    if (!ok) {
      state.SkipWithError("raw libpq cannot connect");
      return;
    }
  }
}
BENCHMARK(BM_ServerConnect_Raw)->Unit(benchmark::kMillisecond);

void BM_ServerConnect_Engine(benchmark::State& state) {
  std::string conninfo = ServerDatabase(state, 1);
  if (conninfo.empty()) return;
  for (auto _ : state) {
    auto c = engine::Session::Default().OpenTrusted(conninfo, "SYSTEM");
    benchmark::DoNotOptimize(c.get());
  }
}
BENCHMARK(BM_ServerConnect_Engine)->Unit(benchmark::kMillisecond);

const char* kCached = "SELECT NOME, VALOR FROM T WHERE ID = :1";

void BM_ServerCachedStatement_Raw(benchmark::State& state) {
  std::string conninfo = ServerDatabase(state, 1000);
  if (conninfo.empty()) return;
  auto c = engine::Session::Default().OpenTrusted(conninfo, "SYSTEM");
  auto warm = c->Prepare(kCached);
  warm->Bind(1, Value::Integer(1));
  warm->Open();
  Raw raw(conninfo, Written(*c, kCached), 1);
  int id = 0;
  for (auto _ : state) {
    id = id % 1000 + 1;
    PGresult* r = raw.Run({std::to_string(id)});
    std::string name = PQgetvalue(r, 0, 0);
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(std::strtod(PQgetvalue(r, 0, 1), nullptr));
    PQclear(r);
  }
}
BENCHMARK(BM_ServerCachedStatement_Raw)->Unit(benchmark::kMicrosecond);

void BM_ServerCachedStatement_Engine(benchmark::State& state) {
  std::string conninfo = ServerDatabase(state, 1000);
  if (conninfo.empty()) return;
  auto c = engine::Session::Default().OpenTrusted(conninfo, "SYSTEM");
  int id = 0;
  for (auto _ : state) {
    id = id % 1000 + 1;
    auto st = c->Prepare(kCached);
    st->Bind(1, Value::Integer(id));
    auto cursor = st->Open();
    cursor->Next();
    benchmark::DoNotOptimize(cursor->Get(0));
    benchmark::DoNotOptimize(cursor->Get(1));
  }
}
BENCHMARK(BM_ServerCachedStatement_Engine)->Unit(benchmark::kMicrosecond);

const char* kFetch = "SELECT ID, NOME, VALOR FROM T";

void BM_ServerFetch100k_Raw(benchmark::State& state) {
  std::string conninfo = ServerDatabase(state, 100000);
  if (conninfo.empty()) return;
  auto c = engine::Session::Default().OpenTrusted(conninfo, "SYSTEM");
  c->Query(kFetch);
  Raw raw(conninfo, Written(*c, kFetch), 0);
  for (auto _ : state) {
    PGresult* r = raw.Run({});
    int rows = PQntuples(r);
    for (int i = 0; i < rows; ++i) {
      benchmark::DoNotOptimize(std::strtoll(PQgetvalue(r, i, 0), nullptr, 10));
      std::string name(PQgetvalue(r, i, 1), static_cast<std::size_t>(PQgetlength(r, i, 1)));
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(std::strtod(PQgetvalue(r, i, 2), nullptr));
    }
    PQclear(r);
    if (rows != 100000) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_ServerFetch100k_Raw)->Unit(benchmark::kMillisecond);

void BM_ServerFetch100k_Engine(benchmark::State& state) {
  std::string conninfo = ServerDatabase(state, 100000);
  if (conninfo.empty()) return;
  auto c = engine::Session::Default().OpenTrusted(conninfo, "SYSTEM");
  engine::bench::FetchRows(state, *c, kFetch, 100000);
}
BENCHMARK(BM_ServerFetch100k_Engine)->Unit(benchmark::kMillisecond);

const char* kInsert = "INSERT INTO T (ID, NOME, VALOR) VALUES (:1, :2, :3)";
// Between passes the table is emptied whole: rows deleted and not vacuumed
// would leave each key's dead versions for the next pass's unique checks to
// read, a cost that grows with the passes (and with the savepoints, whose
// rows each carry a transaction id of their own).
const char* kEmpty = "TRUNCATE \"SYSTEM\".\"T\"";

// 10 000 inserts by raw libpq in one transaction, `insert` sending each
// (its values as texts).
template <typename Insert>
void RawInserts(benchmark::State& state, Insert insert) {
  std::string conninfo = ServerDatabase(state, 0);
  if (conninfo.empty()) return;
  auto c = engine::Session::Default().OpenTrusted(conninfo, "SYSTEM");
  auto warm = c->Prepare(kInsert);
  warm->Bind(1, Value::Integer(0));
  warm->Bind(2, Value::Text("x"));
  warm->Bind(3, Value::Float(0.5));
  warm->Execute();
  c->Execute("DELETE FROM T");
  Raw raw(conninfo, Written(*c, kInsert), 3);
  PQclear(PQprepare(raw.pg, "sp", "SAVEPOINT s", 0, nullptr));
  PQclear(PQprepare(raw.pg, "rel", "RELEASE s", 0, nullptr));
  char value[32];
  for (auto _ : state) {
    PQclear(PQexec(raw.pg, "BEGIN"));
    for (int i = 1; i <= 10000; ++i) {
      std::snprintf(value, sizeof value, "%.17g", i * 1.5);
      insert(raw, std::to_string(i), value);
    }
    PQclear(PQexec(raw.pg, "COMMIT"));
    state.PauseTiming();
    PQclear(PQexec(raw.pg, kEmpty));
    state.ResumeTiming();
  }
}

void BM_ServerInsert10k_Raw(benchmark::State& state) {
  RawInserts(state, [](Raw& raw, const std::string& id, const char* value) {
    PQclear(raw.Run({id, "nome " + id, value}));
  });
}
BENCHMARK(BM_ServerInsert10k_Raw)->Unit(benchmark::kMillisecond);

// The same inserts, each under a savepoint of its own as the engine runs
// them (SAVEPOINT, INSERT and RELEASE in one round trip): what Oracle's
// statement-level rollback costs the server.
void BM_ServerInsert10k_RawSavepoints(benchmark::State& state) {
  RawInserts(state, [](Raw& raw, const std::string& id, const char* value) {
    std::string name = "nome " + id;
    const char* values[] = {id.c_str(), name.c_str(), value};
    PQenterPipelineMode(raw.pg);
    PQsendQueryPrepared(raw.pg, "sp", 0, nullptr, nullptr, nullptr, 0);
    PQsendQueryPrepared(raw.pg, "raw", 3, values, nullptr, nullptr, 0);
    PQsendQueryPrepared(raw.pg, "rel", 0, nullptr, nullptr, nullptr, 0);
    PQpipelineSync(raw.pg);
    // The three results (NULL after each), up to the pipeline's end.
    for (bool synced = false; !synced;) {
      PGresult* r = PQgetResult(raw.pg);
      if (!r) continue;
      synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
      if (!synced && PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
      PQclear(r);
    }
    PQexitPipelineMode(raw.pg);
  });
}
BENCHMARK(BM_ServerInsert10k_RawSavepoints)->Unit(benchmark::kMillisecond);

void BM_ServerInsert10k_Engine(benchmark::State& state) {
  std::string conninfo = ServerDatabase(state, 0);
  if (conninfo.empty()) return;
  auto c = engine::Session::Default().OpenTrusted(conninfo, "SYSTEM");
  PGconn* pg = PQconnectdb(conninfo.c_str());
  engine::bench::InsertRows(state, *c, kInsert, [&] { PQclear(PQexec(pg, kEmpty)); });
  PQfinish(pg);
}
BENCHMARK(BM_ServerInsert10k_Engine)->Unit(benchmark::kMillisecond);

// A stored function with an argument from the row over 1 000 rows: the
// server asks, the engine answers between runs (range(0): distinct
// argument tuples, 1 000 or 10).
void BM_ServerRowCall1k(benchmark::State& state) {
  std::string conninfo = ServerDatabase(state, 1000);
  if (conninfo.empty()) return;
  auto c = engine::Session::Default().OpenTrusted(conninfo, "SYSTEM");
  c->Execute("CREATE FUNCTION DOBRO(n NUMBER) RETURN NUMBER IS BEGIN RETURN n * 2; END;");
  std::string sql =
      "SELECT ID, DOBRO(MOD(ID, " + std::to_string(state.range(0)) + ")), VALOR FROM T";
  engine::bench::FetchRows(state, *c, sql.c_str(), 1000);
}
BENCHMARK(BM_ServerRowCall1k)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
