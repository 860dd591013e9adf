// The search dialog over 100 000 rows: open, type a name, search (one row
// matches and confirms), beside the engine alone running the same two
// statements and reading their rows, and beside a query of the dataset
// layer opening them, so that the dialog's own share shows; and the second
// generation's dialog, which fetches the rows through a provider into a
// client dataset, through the same steps on its own connection.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "C_PesquisaGlobalXE.h"
#include "U_PesquisaGlobal5.h"
#include "bench_database.h"
#include "db/database.h"
#include "db/firedac.h"
#include "db/query.h"
#include "engine/engine.h"
#include "rtl/config.h"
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
  // The second generation logs on by itself, as a user that reads the table.
  connection.Execute("CREATE USER BENCH IDENTIFIED BY \"Bench#2024\"");
  connection.Execute("GRANT SELECT ON PESSOA TO BENCH");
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

// The same steps on the second generation's dialog, its query on a
// connection of its own (the alias of the bench database in a configuration
// of this process).
void BM_SearchDialogXE(benchmark::State& state) {
  BenchDatabase& bench = Bench();
  const std::string config = bench.path + ".conf";
  std::ofstream(config) << "[databases]\nBENCHDB = " << bench.path << "\n";
  ::chmod(config.c_str(), 0600);
  ::setenv("OSTRIVEL_CONFIG", config.c_str(), 1);
  rtl::Configuration::Reset();
  db::TFDConnection connection;
  connection.Params().Add("Database=BENCHDB");
  connection.Params().Add("User_Name=BENCH");
  connection.Params().Add("Password=Bench#2024");
  vcl::ScriptedDriver driver;
  vcl::ScopedUiDriver scoped(driver);
  auto* dialog = vcl::Create<TF_PesquisaGlobalXE>(vcl::Application(), "F_PesquisaGlobalXE");
  dialog->query->SetConnection(&connection);
  const std::string sql = "SELECT CODIGO \"Código\", NOME \"Nome\" FROM SYSTEM.PESSOA";
  for (auto _ : state) {
    driver.ExpectForm("F_PesquisaGlobalXE").Type("nome 54321").Key("Enter");
    rtl::Variant codigo = dialog->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, "");
    if (codigo.IsNull() || codigo.AsInteger() != 54321) state.SkipWithError("wrong row");
  }
  if (!driver.Verify().empty()) state.SkipWithError(driver.Verify().c_str());
  dialog->Free();
  std::remove(config.c_str());
}
BENCHMARK(BM_SearchDialogXE)->Unit(benchmark::kMillisecond);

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
