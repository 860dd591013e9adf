// The engine's side of the fetch and insert benchmarks, shared by the file's
// (engine_bench.cpp) and the server's (backend/bench/server_bench.cpp).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace engine::bench {

// Reads every row of `sql` on each pass; the count must be `rows`.
inline void FetchRows(benchmark::State& state, Connection& c, const char* sql, std::int64_t rows) {
  for (auto _ : state) {
    auto cursor = c.Query(sql);
    std::int64_t read = 0;
    while (cursor->Next()) {
      benchmark::DoNotOptimize(cursor->Get(0));
      benchmark::DoNotOptimize(cursor->Get(1));
      benchmark::DoNotOptimize(cursor->Get(2));
      ++read;
    }
    if (read != rows) state.SkipWithError("wrong row count");
  }
}

// 10 000 rows (id, "nome id", id * 1.5) through `insert` in one transaction
// on each pass, removed by `clear()` outside the timing.
template <typename Clear>
void InsertRows(benchmark::State& state, Connection& c, const char* insert_sql, Clear clear) {
  auto insert = c.Prepare(insert_sql);
  for (auto _ : state) {
    c.StartTransaction();
    for (int i = 1; i <= 10000; ++i) {
      insert->Bind(1, Value::Integer(i));
      insert->Bind(2, Value::Text("nome " + std::to_string(i)));
      insert->Bind(3, Value::Float(i * 1.5));
      insert->Execute();
    }
    c.Commit();
    state.PauseTiming();
    clear();
    state.ResumeTiming();
  }
}

// The same, deleted by the statement `clear`.
inline void InsertRows(benchmark::State& state, Connection& c, const char* insert_sql,
                       const char* clear) {
  InsertRows(state, c, insert_sql, [&] { c.Execute(clear); });
}

}  // namespace engine::bench
