// Benchmarks of the engine against raw SQLite running the same translated
// statement on the same database handle: a cached statement, fetching 100 000
// rows, 10 000 single-row inserts in one transaction, and a PL/SQL block that
// loops over 10 000 rows updating each against the same updates sent one by
// one, decimal NUMBER arithmetic against SQLite's binary arithmetic, inserts
// into a table with a row trigger, and a recursive WITH against SQLite's own
// recursive CTE.
// Figures and the command that reproduces them: platform/engine/PERFORMANCE.md.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_loops.h"
#include "engine/engine.h"
#include "impl.h"

namespace {

using engine::Connection;
using engine::Value;

// A directory of its own for a database file, removed with what it holds.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "engine_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::unique_ptr<Connection> Database(int rows, const std::string& path = ":memory:") {
  auto c = engine::Session::Default().OpenTrusted(path, "SYSTEM");
  c->Execute("CREATE TABLE T (ID NUMBER PRIMARY KEY, NOME VARCHAR2(30), VALOR NUMBER)");
  c->StartTransaction();
  auto insert = c->Prepare("INSERT INTO T VALUES (:1, :2, :3)");
  for (int i = 1; i <= rows; ++i) {
    insert->Bind(1, Value::Integer(i));
    insert->Bind(2, Value::Text("nome " + std::to_string(i)));
    insert->Bind(3, Value::Float(i * 1.5));
    insert->Execute();
  }
  c->Commit();
  return c;
}

// The SQLite text the engine runs for `sql` (prepared once so it is cached).
std::string Translated(Connection& c, const std::string& sql) {
  c.Prepare(sql);
  auto& cache = c.GetImpl().cache;
  auto it = cache.find(sql);
  if (it == cache.end() || it->second->translations.empty()) {
    throw std::runtime_error("no translation of " + sql);
  }
  return it->second->translations.begin()->second->sql;
}

sqlite3_stmt* RawPrepare(Connection& c, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(c.GetImpl().db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(c.GetImpl().db));
  }
  return stmt;
}

const char* kLookup = "SELECT NOME FROM T WHERE ID = :ID";

// The lookup on a private in-memory database, or on a database file (WAL, as
// the engine opens files), which other connections could change.
[[gnu::noinline]] std::unique_ptr<Connection> LookupDatabase(bool file, const TempDir& dir) {
  return Database(1000, file ? dir.File("lookup.db") : ":memory:");
}

// The lookup run once with an INTEGER bind, as the loop runs it, and the
// SQLite text of that translation (a text prepared without binds translates
// the bind untyped, through a conversion function).
std::string LookupTranslated(Connection& c) {
  auto st = c.Prepare(kLookup);
  st->Bind("ID", Value::Integer(1));
  st->Open()->Next();
  auto& cache = c.GetImpl().cache;
  auto it = cache.find(kLookup);
  if (it == cache.end()) throw std::runtime_error("no parse of the lookup");
  auto t = it->second->translations.find({engine::ValueType::kInteger});
  if (t == it->second->translations.end()) throw std::runtime_error("no INTEGER translation");
  return t->second->sql;
}

// One pass of the cached statement on each side, out of line so that
// callgrind can count a pass alone (--toggle-collect on the function).
[[gnu::noinline]] void RawLookupPass(sqlite3_stmt* stmt, std::int64_t id) {
  sqlite3_bind_int64(stmt, 1, id);
  sqlite3_step(stmt);
  std::string name(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  benchmark::DoNotOptimize(name);
  sqlite3_reset(stmt);
}

[[gnu::noinline]] void EngineLookupPass(Connection& c, std::int64_t id) {
  auto st = c.Prepare(kLookup);
  st->Bind("ID", Value::Integer(id));
  auto cursor = st->Open();
  cursor->Next();
  benchmark::DoNotOptimize(cursor->Get(0));
}

// Out of line, so that callgrind's --toggle-collect finds them.
[[gnu::noinline]] void BM_CachedStatement_Raw(benchmark::State& state, bool file) {
  TempDir dir;
  auto c = LookupDatabase(file, dir);
  sqlite3_stmt* stmt = RawPrepare(*c, LookupTranslated(*c));
  std::int64_t id = 0;
  for (auto _ : state) RawLookupPass(stmt, id++ % 1000 + 1);
  sqlite3_finalize(stmt);
}
BENCHMARK_CAPTURE(BM_CachedStatement_Raw, memory, false);
BENCHMARK_CAPTURE(BM_CachedStatement_Raw, file, true);

// Prepare of a text already seen (the statement cache), bind, open, read.
[[gnu::noinline]] void BM_CachedStatement_Engine(benchmark::State& state, bool file) {
  TempDir dir;
  auto c = LookupDatabase(file, dir);
  LookupTranslated(*c);  // parsed and translated before the loop, as on the raw side
  std::int64_t id = 0;
  for (auto _ : state) EngineLookupPass(*c, id++ % 1000 + 1);
}
BENCHMARK_CAPTURE(BM_CachedStatement_Engine, memory, false);
BENCHMARK_CAPTURE(BM_CachedStatement_Engine, file, true);

const char* kFetch = "SELECT ID, NOME, VALOR FROM T";

void BM_Fetch100k_Raw(benchmark::State& state) {
  auto c = Database(100000);
  sqlite3_stmt* stmt = RawPrepare(*c, Translated(*c, kFetch));
  for (auto _ : state) {
    std::int64_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
      std::string name(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(sqlite3_column_double(stmt, 2));
      ++rows;
    }
    sqlite3_reset(stmt);
    if (rows != 100000) state.SkipWithError("wrong row count");
  }
  sqlite3_finalize(stmt);
}
BENCHMARK(BM_Fetch100k_Raw)->Unit(benchmark::kMillisecond);

void BM_Fetch100k_Engine(benchmark::State& state) {
  auto c = Database(100000);
  engine::bench::FetchRows(state, *c, kFetch, 100000);
}
BENCHMARK(BM_Fetch100k_Engine)->Unit(benchmark::kMillisecond);

const char* kInsert = "INSERT INTO T (ID, NOME, VALOR) VALUES (:1, :2, :3)";

void BM_Insert10k_Raw(benchmark::State& state) {
  auto c = Database(0);
  sqlite3* db = c->GetImpl().db;
  sqlite3_stmt* stmt = RawPrepare(*c, Translated(*c, kInsert));
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= 10000; ++i) {
      std::string name = "nome " + std::to_string(i);
      sqlite3_bind_int64(stmt, 1, i);
      sqlite3_bind_text(stmt, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(stmt, 3, i * 1.5);
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_exec(db, "DELETE FROM \"SYSTEM.T\"", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  sqlite3_finalize(stmt);
}
BENCHMARK(BM_Insert10k_Raw)->Unit(benchmark::kMillisecond);

void BM_Insert10k_Engine(benchmark::State& state) {
  auto c = Database(0);
  engine::bench::InsertRows(state, *c, kInsert, "DELETE FROM T");
}
BENCHMARK(BM_Insert10k_Engine)->Unit(benchmark::kMillisecond);

// The same inserts into a table with a BEFORE INSERT row trigger: one whose
// body is PL/SQL alone (a default and a computed value), and one that also
// runs SQL for each row (the key from a sequence, as stored data does).
const char* kTriggerAssign =
    "CREATE TRIGGER TRG_T BEFORE INSERT ON T FOR EACH ROW\n"
    "BEGIN\n"
    "  IF :NEW.VALOR IS NULL THEN :NEW.VALOR := 0; END IF;\n"
    "  :NEW.VALOR := :NEW.VALOR * 2;\n"
    "END;";
const char* kTriggerSequence =
    "CREATE TRIGGER TRG_T BEFORE INSERT ON T FOR EACH ROW\n"
    "BEGIN\n"
    "  SELECT SQ_T.NEXTVAL INTO :NEW.ID FROM DUAL;\n"
    "END;";

void BM_Insert10k_Trigger(benchmark::State& state, const char* trigger) {
  auto c = Database(0);
  c->Execute("CREATE SEQUENCE SQ_T CACHE 1000");
  c->Execute(trigger);
  auto insert = c->Prepare(kInsert);
  for (auto _ : state) {
    c->StartTransaction();
    for (int i = 1; i <= 10000; ++i) {
      insert->Bind(1, Value::Integer(i));
      insert->Bind(2, Value::Text("nome " + std::to_string(i)));
      insert->Bind(3, Value::Float(i * 1.5));
      insert->Execute();
    }
    c->Commit();
    state.PauseTiming();
    c->Execute("DELETE FROM T");
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_Insert10k_Trigger, assign, kTriggerAssign)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Insert10k_Trigger, sequence, kTriggerSequence)->Unit(benchmark::kMillisecond);

// A recursive WITH of depth 10 over 10 000 rows (1 000 chains of 10 items),
// every row read: Oracle's form through the engine (with its cycle check),
// and SQLite's own recursive CTE on the same table.
std::unique_ptr<Connection> TreeDatabase() {
  auto c = engine::Session::Default().OpenTrusted(":memory:", "SYSTEM");
  c->Execute("CREATE TABLE ITEM (ID NUMBER PRIMARY KEY, PAI NUMBER)");
  c->Execute("CREATE INDEX ITEM_PAI ON ITEM (PAI)");
  c->StartTransaction();
  auto insert = c->Prepare("INSERT INTO ITEM VALUES (:1, :2)");
  for (int i = 1; i <= 10000; ++i) {
    insert->Bind(1, Value::Integer(i));
    insert->Bind(2, i <= 1000 ? Value() : Value::Integer(i - 1000));
    insert->Execute();
  }
  c->Commit();
  return c;
}

const char* kTreeOracle =
    "WITH W (ID, NIVEL) AS (SELECT ID, 1 FROM ITEM WHERE PAI IS NULL UNION ALL "
    "SELECT I.ID, W.NIVEL + 1 FROM ITEM I, W WHERE I.PAI = W.ID) SELECT ID, NIVEL FROM W";
const char* kTreeSqlite =
    "WITH RECURSIVE w(id, nivel) AS (SELECT id, 1 FROM \"SYSTEM.ITEM\" WHERE pai IS NULL "
    "UNION ALL SELECT i.id, w.nivel + 1 FROM \"SYSTEM.ITEM\" AS i JOIN w ON i.pai = w.id) "
    "SELECT id, nivel FROM w";

void BM_RecursiveWith_Sqlite(benchmark::State& state) {
  auto c = TreeDatabase();
  sqlite3_stmt* stmt = RawPrepare(*c, kTreeSqlite);
  for (auto _ : state) {
    std::int64_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0) + sqlite3_column_int64(stmt, 1));
      ++rows;
    }
    sqlite3_reset(stmt);
    if (rows != 10000) state.SkipWithError("wrong row count");
  }
  sqlite3_finalize(stmt);
}
BENCHMARK(BM_RecursiveWith_Sqlite)->Unit(benchmark::kMillisecond);

void BM_RecursiveWith_Engine(benchmark::State& state) {
  auto c = TreeDatabase();
  auto query = c->Prepare(kTreeOracle);
  for (auto _ : state) {
    std::int64_t rows = 0;
    auto cursor = query->Open();
    while (cursor->Next()) {
      benchmark::DoNotOptimize(cursor->Get(0));
      ++rows;
    }
    if (rows != 10000) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_RecursiveWith_Engine)->Unit(benchmark::kMillisecond);

// Decimal NUMBER arithmetic: a SUM over 100 000 rows and a computed column
// read from each, by the engine, by raw SQLite running the engine's
// translation (ora_sum, ora_add, ora_mul: the cost of the decimal steps
// alone) and by raw SQLite with its own binary sum and operators.
const char* kSum = "SELECT SUM(VALOR) FROM T";
const char* kSumNative = "SELECT sum(VALOR) FROM \"SYSTEM.T\"";
const char* kArith = "SELECT VALOR * 2 + ID - 0.5 FROM T";
const char* kArithNative = "SELECT VALOR * 2 + ID - 0.5 FROM \"SYSTEM.T\"";

// One pass of each side, out of line so that callgrind can count a pass
// alone (--toggle-collect on the function): `stmt` stepped to its end, column
// 0 read as a double; `sql` queried through the engine, column 0 read.
[[gnu::noinline]] void RawDecimalPass(sqlite3_stmt* stmt) {
  while (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_double(stmt, 0));
  sqlite3_reset(stmt);
}

[[gnu::noinline]] void EngineDecimalPass(Connection& c, const char* sql) {
  auto cursor = c.Query(sql);
  while (cursor->Next()) benchmark::DoNotOptimize(cursor->Get(0));
}

// Steps `sql` to its end on `c`'s handle, reading column 0 as a double.
void RawRun(benchmark::State& state, Connection& c, const std::string& sql) {
  sqlite3_stmt* stmt = RawPrepare(c, sql);
  for (auto _ : state) RawDecimalPass(stmt);
  sqlite3_finalize(stmt);
}

void EngineRun(benchmark::State& state, Connection& c, const char* sql) {
  c.Query(sql);  // parsed and translated before the loop, as on the raw side
  for (auto _ : state) EngineDecimalPass(c, sql);
}

// Each over the same 100 000 rows: SQLite's own binary arithmetic, SQLite
// running the engine's translation, and the engine.
void BM_Decimal_Native(benchmark::State& state, const char* native) {
  auto c = Database(100000);
  RawRun(state, *c, native);
}
BENCHMARK_CAPTURE(BM_Decimal_Native, sum100k, kSumNative)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decimal_Native, arith100k, kArithNative)->Unit(benchmark::kMillisecond);

void BM_Decimal_Raw(benchmark::State& state, const char* sql) {
  auto c = Database(100000);
  RawRun(state, *c, Translated(*c, sql));
}
BENCHMARK_CAPTURE(BM_Decimal_Raw, sum100k, kSum)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decimal_Raw, arith100k, kArith)->Unit(benchmark::kMillisecond);

void BM_Decimal_Engine(benchmark::State& state, const char* sql) {
  auto c = Database(100000);
  EngineRun(state, *c, sql);
}
BENCHMARK_CAPTURE(BM_Decimal_Engine, sum100k, kSum)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decimal_Engine, arith100k, kArith)->Unit(benchmark::kMillisecond);

// A statement of 10 000 distinct binds, a new text each pass: parsed,
// translated and prepared, each bound by name, run. Each bind is found in
// constant time, and SQLite is given anonymous parameters (it numbers ?NNN
// in quadratic time).
void BM_ManyBinds10k(benchmark::State& state) {
  auto c = Database(0);
  constexpr int kBinds = 10000;
  std::string list;
  for (int i = 1; i <= kBinds; ++i) list += (i > 1 ? ", :B" : ":B") + std::to_string(i);
  int pass = 0;
  for (auto _ : state) {
    auto st = c->Prepare("SELECT COUNT(*) FROM DUAL WHERE " + std::to_string(++pass) +
                         " > 0 AND 1 IN (" + list + ")");
    for (int i = 1; i <= kBinds; ++i) st->Bind("B" + std::to_string(i), Value::Integer(i));
    auto cursor = st->Open();
    cursor->Next();
    benchmark::DoNotOptimize(cursor->Get(0));
  }
}
BENCHMARK(BM_ManyBinds10k)->Unit(benchmark::kMillisecond);

// The same 10 000 updates: sent one by one in a transaction, or by one block.
void BM_Update10k_OneByOne(benchmark::State& state) {
  auto c = Database(10000);
  auto update = c->Prepare("UPDATE T SET VALOR = VALOR + 1 WHERE ID = :ID");
  for (auto _ : state) {
    c->StartTransaction();
    auto ids = c->Query("SELECT ID FROM T");
    while (ids->Next()) {
      update->Bind("ID", ids->Get(0));
      update->Execute();
    }
    c->Commit();
  }
}
BENCHMARK(BM_Update10k_OneByOne)->Unit(benchmark::kMillisecond);

void BM_Update10k_Block(benchmark::State& state) {
  auto c = Database(10000);
  for (auto _ : state) {
    c->Execute(
        "BEGIN\n"
        "  FOR r IN (SELECT ID FROM T) LOOP\n"
        "    UPDATE T SET VALOR = VALOR + 1 WHERE ID = r.ID;\n"
        "  END LOOP;\n"
        "END;");
  }
}
BENCHMARK(BM_Update10k_Block)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
