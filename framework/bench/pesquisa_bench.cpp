// The search dialog over 100 000 rows: open, type a name, search (one row
// matches and confirms), beside the engine alone running the same two
// statements and reading their rows, and beside a query of the dataset
// layer opening them, so that the dialog's own share shows.
#include <benchmark/benchmark.h>

#include "U_PesquisaGlobal5.h"
#include "bench_database.h"
#include "db/database.h"
#include "db/query.h"
#include "engine/engine.h"
#include "vcl/script_driver.h"

namespace {

constexpr int kRows = 100000;
const char* const kSql = "SELECT CODIGO \"Código\", NOME \"Nome\" FROM PESSOA";

void FillPessoa(engine::Connection& connection) {
  connection.Execute("CREATE TABLE PESSOA (CODIGO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60))");
  connection.StartTransaction();
  auto insert = connection.Prepare("INSERT INTO PESSOA (CODIGO, NOME) VALUES (:C, :N)");
  for (int i = 1; i <= kRows; ++i) {
    insert->Bind(1, engine::Value::Integer(i));
    insert->Bind(2, engine::Value::Text("Nome " + std::to_string(i)));
    insert->Execute();
  }
  connection.Commit();
}

using db::bench::BenchDatabase;

BenchDatabase& Bench() {
  static BenchDatabase bench("Data_Base", FillPessoa);
  return bench;
}

void BM_SearchDialog(benchmark::State& state) {
  Bench();
  vcl::ScriptedDriver driver;
  vcl::ScopedUiDriver scoped(driver);
  auto* dialog = vcl::Create<TF_PesquisaGlobal5>(vcl::Application(), "F_PesquisaGlobal5");
  for (auto _ : state) {
    driver.ExpectForm("F_PesquisaGlobal5").Type("nome 54321").Key("Enter");
    rtl::Variant codigo = dialog->Open(kSql, 1, 2, 3, pgStyle::pgWordSearch, "");
    if (codigo.IsNull() || codigo.AsInteger() != 54321) state.SkipWithError("wrong row");
  }
  if (!driver.Verify().empty()) state.SkipWithError(driver.Verify().c_str());
  dialog->Free();
}
BENCHMARK(BM_SearchDialog)->Unit(benchmark::kMillisecond);

// The engine's own work for the same search: the wrapped statement, then
// the one with the condition, every row read.
void BM_EngineSameStatements(benchmark::State& state) {
  engine::Connection& c = *Bench().connection;
  const std::string todos = std::string("SELECT * FROM (\n") + kSql + "\n)\n";
  const std::string filtro = todos + "WHERE Upper(\"Nome\") LIKE '%NOME 54321%' \n";
  for (auto _ : state) {
    for (const std::string* sql : {&todos, &filtro}) {
      auto cursor = c.Query(*sql);
      while (cursor->Next()) benchmark::DoNotOptimize(cursor->Row().data());
    }
  }
}
BENCHMARK(BM_EngineSameStatements)->Unit(benchmark::kMillisecond);

// The dataset layer's share: a query opening the same two statements.
void BM_QuerySameStatements(benchmark::State& state) {
  Bench();
  db::TQuery query;
  query.SetDatabaseName("Data_Base");
  const std::string todos = std::string("SELECT * FROM (\n") + kSql + "\n)\n";
  const std::string filtro = todos + "WHERE Upper(\"Nome\") LIKE '%NOME 54321%' \n";
  for (auto _ : state) {
    for (const std::string* sql : {&todos, &filtro}) {
      query.SQL().SetText(*sql);
      query.Open();
      benchmark::DoNotOptimize(query.RecordCount());
      query.Close();
    }
  }
}
BENCHMARK(BM_QuerySameStatements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
