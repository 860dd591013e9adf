// Benchmarks of the dataset layer against the engine it runs on:
//   - opening a query that fetches 100 000 rows, beside the engine's own
//     cursor reading the same rows;
//   - applying 10 000 cached edits through an update object in one
//     transaction, beside the same updates as one prepared engine statement.
// Both sides roll back, so every iteration sees the same database.
#include <benchmark/benchmark.h>

#include "bench_database.h"
#include "db/database.h"
#include "db/query.h"
#include "engine/engine.h"

namespace {

constexpr int kRows = 100000;
constexpr int kEdits = 10000;

// One database file with the table BENCH, shared by the benchmarks.
void FillBench(engine::Connection& connection) {
  connection.Execute(
      "CREATE TABLE BENCH (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(30), VALOR NUMBER(12,2), "
      "DATA DATE)");
  connection.StartTransaction();
  auto insert = connection.Prepare(
      "INSERT INTO BENCH (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)");
  for (int i = 1; i <= kRows; ++i) {
    insert->Bind(1, engine::Value::Integer(i));
    insert->Bind(2, engine::Value::Text("Nome " + std::to_string(i)));
    insert->Bind(3, engine::Value::Float(i * 0.25));
    insert->Bind(4, engine::Value::Date(44000 + i % 1000));
    insert->Execute();
  }
  connection.Commit();
}

using db::bench::BenchDatabase;

BenchDatabase& Bench() {
  static BenchDatabase bench("Bench", FillBench);
  return bench;
}

void BM_EngineCursorFetch(benchmark::State& state) {
  engine::Connection& c = *Bench().connection;
  for (auto _ : state) {
    auto cursor = c.Query("SELECT ID, NOME, VALOR, DATA FROM BENCH");
    std::int64_t rows = 0;
    while (cursor->Next()) {
      benchmark::DoNotOptimize(cursor->Row().data());
      ++rows;
    }
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EngineCursorFetch)->Unit(benchmark::kMillisecond);

void BM_QueryOpenFetch(benchmark::State& state) {
  Bench();
  db::TQuery query;
  query.SetDatabaseName("Bench");
  query.SQL().SetText("SELECT ID, NOME, VALOR, DATA FROM BENCH");
  for (auto _ : state) {
    query.Open();
    if (query.RecordCount() != kRows) state.SkipWithError("wrong row count");
    query.Close();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_QueryOpenFetch)->Unit(benchmark::kMillisecond);

void BM_EnginePreparedUpdates(benchmark::State& state) {
  engine::Connection& c = *Bench().connection;
  for (auto _ : state) {
    c.StartTransaction();
    auto update = c.Prepare("UPDATE BENCH SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID");
    for (int i = 1; i <= kEdits; ++i) {
      update->Bind(1, engine::Value::Text("Novo " + std::to_string(i)));
      update->Bind(2, engine::Value::Float(i * 0.5));
      update->Bind(3, engine::Value::Integer(i));
      if (update->Execute() != 1) state.SkipWithError("update missed");
    }
    c.Rollback();
  }
  state.SetItemsProcessed(state.iterations() * kEdits);
}
BENCHMARK(BM_EnginePreparedUpdates)->Unit(benchmark::kMillisecond);

void BM_CachedUpdatesApply(benchmark::State& state) {
  BenchDatabase& bench = Bench();
  db::TQuery query;
  db::TUpdateSQL update;
  query.SetDatabaseName("Bench");
  query.SQL().SetText("SELECT ID, NOME, VALOR FROM BENCH WHERE ID <= " + std::to_string(kEdits));
  update.ModifySQL().SetText("UPDATE BENCH SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID");
  query.SetCachedUpdates(true);
  query.SetUpdateObject(&update);
  query.Open();
  for (auto _ : state) {
    state.PauseTiming();
    query.CancelUpdates();
    for (query.First(); !query.Eof(); query.Next()) {
      query.Edit();
      query.FieldByName("NOME").SetAsString("Novo " + query.FieldByName("ID").AsString());
      query.FieldByName("VALOR").SetAsFloat(query.FieldByName("ID").AsFloat() * 0.5);
      query.Post();
    }
    state.ResumeTiming();
    bench.database.StartTransaction();
    query.ApplyUpdates();
    bench.database.Rollback();
  }
  state.SetItemsProcessed(state.iterations() * kEdits);
}
BENCHMARK(BM_CachedUpdatesApply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
