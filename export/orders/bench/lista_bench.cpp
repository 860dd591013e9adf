// The order list opening on many orders: 20 000 orders of company 1 and
// 40 000 of company 2 on a copy of the demo database, each with two items,
// an invoice with a container and two queue rows; the list is searched for
// the company (MainTable opened with every row read), beside the engine
// alone running the same statement and reading its rows, so that the
// dataset layer's and the form's share shows. Twice the orders should take
// about twice as long.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

// Under callgrind with --instr-atstart=no the benchmarks count only their
// own iterations, not the making of the orders before them.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#endif
// Ends a benchmark's counted part: its instructions dumped apart (a file of
// their own, named by the benchmark), the counting stopped.
#define FIM_DA_CONTAGEM(name)    \
  CALLGRIND_DUMP_STATS_AT(name); \
  CALLGRIND_STOP_INSTRUMENTATION

#include <sqlite3.h>

#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "U_OrdemVendaLocalizaInvoice.h"
#include "ambiente.h"
#include "engine/engine.h"
#include "impl.h"
#include "vcl/script_driver.h"
#include "vcl/ui_driver.h"

namespace {

// Orders of company 1 (20 000) and 2 (40 000), keys from 100 000 on.
void GeraOrdens(engine::Connection& c) {
  c.StartTransaction();
  auto ordem = c.Prepare(
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO,"
      " CODIGO_CLIENTE, PAIS_DESTINO, PORTO_DESTINO, CODIGO_MOEDA, CODIGO_AGENTE, CATEGORIA,"
      " TIPO, TIPO_CONSIGNATARIO, TIPO_COMISSAO, USUARIO_CRIACAO)"
      " VALUES (:1, :2, :3, 1, 1, 1, 2, 1, 'C', 'ED', 'N', 'G', 'VENDAS01')");
  auto item = c.Prepare(
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA,"
      " SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO)"
      " VALUES (:1, :2, :3, 'P', 1000, 5)");
  auto invoice = c.Prepare(
      "INSERT INTO NAVIR_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE)"
      " VALUES (:1, :2, :3)");
  auto container = c.Prepare(
      "INSERT INTO NAVIR_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, VALOR_FRETE) VALUES (:1, :2, "
      "100)");
  auto fila = c.Prepare(
      "INSERT INTO NAVIR_VEN.INTEGRACAO_OSGT (ID_INTEGRACAO_OSGT, CHAVE, DATA_TRANSACAO, TABELA,"
      " TIPO_TRANSACAO, STATUS_INTEGRACAO, CODIGO_EMPRESA, USUARIO)"
      " VALUES (:1, :2, SYSDATE - :3, 'ORDEM_VENDA', 'I', :4, :5, 'VENDAS01')");
  int chave = 100000, fila_chave = 100000;
  for (const auto& [empresa, quantas] : {std::pair{1, 20000}, std::pair{2, 40000}}) {
    for (int i = 0; i < quantas; ++i, ++chave) {
      const engine::Value id = engine::Value::Integer(chave);
      ordem->Bind(1, id);
      ordem->Bind(2, engine::Value::Integer(empresa));
      ordem->Bind(3, engine::Value::Text("Ordem " + std::to_string(chave)));
      ordem->Execute();
      for (int produto : {101, 102}) {
        item->Bind(1, engine::Value::Integer(chave * 1000 + produto));
        item->Bind(2, id);
        item->Bind(3, engine::Value::Integer(produto));
        item->Execute();
      }
      invoice->Bind(1, id);
      invoice->Bind(2, id);
      invoice->Bind(3, engine::Value::Text("INV-" + std::to_string(chave)));
      invoice->Execute();
      container->Bind(1, id);
      container->Bind(2, id);
      container->Execute();
      for (int dias : {2, 1}) {
        fila->Bind(1, engine::Value::Integer(fila_chave++));
        fila->Bind(2, id);
        fila->Bind(3, engine::Value::Integer(dias));
        fila->Bind(4, engine::Value::Text(dias == 2 ? "I" : "P"));
        fila->Bind(5, engine::Value::Integer(empresa));
        fila->Execute();
      }
    }
  }
  c.Commit();
}

// The process's peak resident memory from the reset on: the kernel's
// high-water mark (VmHWM) set back to what is resident now, read after
// the iterations.
void ZeraPico() {
  if (FILE* f = ::fopen("/proc/self/clear_refs", "w")) {
    ::fputs("5", f);
    ::fclose(f);
  }
}

// A line of /proc/self/status in MiB ("VmHWM:", "VmRSS:").
double StatusMiB(const char* campo) {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha)) {
    if (linha.rfind(campo, 0) == 0) return std::stod(linha.substr(6)) / 1024.0;
  }
  return 0;
}

double PicoMiB() { return StatusMiB("VmHWM:"); }

using orders::bench::Ambiente;

// One list created (not shown) whose statement the engine runs alone.
Ambiente& Bench() {
  static Ambiente ambiente(GeraOrdens);
  return ambiente;
}

void BM_ListaAbreNaEmpresa(benchmark::State& state) {
  TF_OrdemVendaExportacao& lista = *Bench().lista;
  const int empresa = static_cast<int>(state.range(0));
  ZeraPico();
  // What the process holds before the list opens: the peak's floor.
  const double antes = StatusMiB("VmRSS:");
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    lista.DBLookupComboBox1->SetKeyValue(rtl::Variant(empresa));
    lista.B_LocalizaClick(nullptr);
    benchmark::DoNotOptimize(lista.MainTable->RecordCount());
  }
  FIM_DA_CONTAGEM("BM_ListaAbreNaEmpresa");
  state.counters["ordens"] = static_cast<double>(lista.MainTable->RecordCount());
  state.counters["pico_MiB"] = PicoMiB();
  state.counters["antes_MiB"] = antes;
}
BENCHMARK(BM_ListaAbreNaEmpresa)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CursorDoMotor(benchmark::State& state) {
  Ambiente& a = Bench();
  const std::string sql = a.lista->MainTable->SQL().Text();
  std::int64_t linhas = 0;
  ZeraPico();
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    auto st = a.host->Prepare(sql);
    st->Bind("codigo_empresa", engine::Value::Integer(state.range(0)));
    st->Bind("CHAVE", engine::Value::Integer(0));
    st->Bind("CATEGORIA", engine::Value::Text("C"));
    st->Bind("Situacao", engine::Value::Text("A"));
    auto cursor = st->Open();
    linhas = 0;
    while (cursor->Next()) {
      benchmark::DoNotOptimize(cursor->Row().data());
      ++linhas;
    }
  }
  FIM_DA_CONTAGEM("BM_CursorDoMotor");
  state.counters["ordens"] = static_cast<double>(linhas);
  state.counters["pico_MiB"] = PicoMiB();
}
BENCHMARK(BM_CursorDoMotor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The list's statement run by SQLite itself: the text the engine
// translated it to for the cursor's bind types, prepared on the engine's own
// database handle (its functions registered there), bound and stepped, each
// column's value read as the engine's row loop reads it.
void BM_SQLiteCru(benchmark::State& state) {
  Ambiente& a = Bench();
  const std::string sql = a.lista->MainTable->SQL().Text();
  const engine::Value binds[] = {engine::Value::Integer(state.range(0)), engine::Value::Integer(0),
                                 engine::Value::Text("C"), engine::Value::Text("A")};
  const char* nomes[] = {"codigo_empresa", "CHAVE", "CATEGORIA", "Situacao"};
  auto st = a.host->Prepare(sql);
  for (int i = 0; i < 4; ++i) st->Bind(nomes[i], binds[i]);
  st->Open()->Close();
  // SQLite's parameter p is the bind of the same number, or of the index
  // the translation lists for it.
  const std::vector<std::string>& ordem = st->ParamNames();
  auto valor = [&](int bind) -> const engine::Value& {
    const std::string& nome = ordem[static_cast<std::size_t>(bind - 1)];
    for (int i = 0; i < 4; ++i)
      if (strcasecmp(nomes[i], nome.c_str()) == 0) return binds[i];
    throw std::runtime_error("no bind " + nome);
  };
  std::vector<engine::ValueType> tipos;
  for (int b = 1; b <= static_cast<int>(ordem.size()); ++b) tipos.push_back(valor(b).Type());
  const auto& cache = a.host->GetImpl().cache;
  const auto parse = cache.find(sql);
  if (parse == cache.end()) {
    state.SkipWithError("the list's statement is not in the parse cache");
    return;
  }
  const auto traducao = parse->second->translations.find(tipos);
  if (traducao == parse->second->translations.end()) {
    state.SkipWithError("the list's statement has no translation for its binds");
    return;
  }
  const engine::internal::Translation& t = *traducao->second;
  sqlite3* db = a.host->GetImpl().db;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, t.sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db));
    return;
  }
  std::int64_t linhas = 0;
  ZeraPico();
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    sqlite3_reset(raw);
    for (int p = 1; p <= sqlite3_bind_parameter_count(raw); ++p) {
      const engine::Value& v =
          valor(t.parameter_binds.empty() ? p : t.parameter_binds[static_cast<std::size_t>(p - 1)]);
      if (v.Type() == engine::ValueType::kText) {
        sqlite3_bind_text(raw, p, v.AsText().c_str(), -1, SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_int64(raw, p, v.AsInteger());
      }
    }
    linhas = 0;
    const int colunas = sqlite3_column_count(raw);
    while (sqlite3_step(raw) == SQLITE_ROW) {
      for (int c = 0; c < colunas; ++c) {
        switch (sqlite3_column_type(raw, c)) {
          case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(raw, c));
            break;
          case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(raw, c));
            break;
          case SQLITE_TEXT:
            benchmark::DoNotOptimize(sqlite3_column_text(raw, c));
            benchmark::DoNotOptimize(sqlite3_column_bytes(raw, c));
            break;
          default:
            break;
        }
      }
      ++linhas;
    }
  }
  FIM_DA_CONTAGEM("BM_SQLiteCru");
  sqlite3_finalize(raw);
  state.counters["ordens"] = static_cast<double>(linhas);
  state.counters["pico_MiB"] = PicoMiB();
}
BENCHMARK(BM_SQLiteCru)->Arg(2)->Unit(benchmark::kMillisecond);

// A click on the list's second row after the list opened for company 2:
// the grid lists its rows and moves the dataset; the peak is the process's
// over the opening and the click.
void BM_ListaCliqueNaLinha(benchmark::State& state) {
  TF_OrdemVendaExportacao& lista = *Bench().lista;
  ZeraPico();
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    lista.DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
    lista.B_LocalizaClick(nullptr);
    vcl::Application().Perform(lista, vcl::ui::Pick("grdOV", "row 2"));
    benchmark::DoNotOptimize(lista.grdOV->CurrentRow());
  }
  FIM_DA_CONTAGEM("BM_ListaCliqueNaLinha");
  state.counters["ordens"] = static_cast<double>(lista.MainTable->RecordCount());
  state.counters["pico_MiB"] = PicoMiB();
}
BENCHMARK(BM_ListaCliqueNaLinha)->Unit(benchmark::kMillisecond);

// The list made and shown (its first search lists the 20 009 open orders
// of the current company, 1), then freed: what opening the list costs,
// with the detail form made or not as the list makes it.
void BM_ListaCriaEMostra(benchmark::State& state) {
  Bench();
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    auto* lista = vcl::Create<TF_OrdemVendaExportacao>(vcl::Application(), "");
    lista->Show();
    benchmark::DoNotOptimize(lista->MainTable->RecordCount());
    lista->Free();
  }
  FIM_DA_CONTAGEM("BM_ListaCriaEMostra");
}
BENCHMARK(BM_ListaCriaEMostra)->Unit(benchmark::kMillisecond);

// The order detail form made for the bench's list and freed: what the list
// made with it before it made it on first use.
void BM_DetalheCria(benchmark::State& state) {
  TF_OrdemVendaExportacao& lista = *Bench().lista;
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    auto* detalhe = vcl::Create<TF_OrdemVendaExportacaoDetalhe>(vcl::Application(), "", lista);
    benchmark::DoNotOptimize(detalhe);
    detalhe->Free();
  }
  FIM_DA_CONTAGEM("BM_DetalheCria");
}
BENCHMARK(BM_DetalheCria)->Unit(benchmark::kMillisecond);

// ---- advanced search: the locator's search on the 20 000 invoices of
// company 1, beside the engine alone running the invoice template ----
struct Localizador {
  Localizador() {
    // The preference goes to a folder of the run's own.
    const std::string pasta = "/tmp/ost_localiza_bench_" + std::to_string(::getpid());
    ::setenv("XDG_CONFIG_HOME", pasta.c_str(), 1);
    Bench();
    localiza = vcl::Create<TF_OrdemVendaLocalizaInvoice>(vcl::Application(), "", std::string("AB"),
                                                         rtl::Variant(1));
  }
  ~Localizador() { localiza->Free(); }
  TF_OrdemVendaLocalizaInvoice* localiza = nullptr;
};

Localizador& Localiza() {
  static Localizador l;
  return l;
}

void BM_LocalizaMontaPesquisa(benchmark::State& state) {
  TF_OrdemVendaLocalizaInvoice& l = *Localiza().localiza;
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    l.MontaPesquisa();
    benchmark::DoNotOptimize(l.Q_Pesquisa->RecordCount());
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  state.counters["invoices"] = static_cast<double>(l.Q_Pesquisa->RecordCount());
}
BENCHMARK(BM_LocalizaMontaPesquisa)->Unit(benchmark::kMillisecond);

void BM_LocalizaCursorDoMotor(benchmark::State& state) {
  const std::string sql = Localiza().localiza->Q_Invoice->SQL().Text();
  std::int64_t linhas = 0;
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    auto st = Bench().host->Prepare(sql);
    st->Bind("codigo_empresa", engine::Value::Integer(1));
    st->Bind("Situacao", engine::Value::Text("AB"));
    auto cursor = st->Open();
    linhas = 0;
    while (cursor->Next()) {
      benchmark::DoNotOptimize(cursor->Row().data());
      ++linhas;
    }
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  state.counters["invoices"] = static_cast<double>(linhas);
}
BENCHMARK(BM_LocalizaCursorDoMotor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
