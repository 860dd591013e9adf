// A clerk's first look at the orders in a new host session, as a host run
// has it: each iteration opens the host's session on the demo database (a
// new connection, so nothing the engine keeps per connection is reused),
// binds the library to it, creates and shows the order list and searches it
// for the company, then frees the list and closes the session. The second
// benchmark also opens the first order's detail for change and leaves it.
// The two "MesmaSessao" do the same on one session opened before their
// first iteration: what a later opening of the list in a clerk's day costs.
//
// Run once on the database file and once with OSTRIVEL_TEST_BACKEND=
// postgresql on the engine's throw-away cluster, to set the server against
// the file in the same run of the same code.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Ostrivel.h"
#include "U_OrdemVendaExportacao.h"
#include "engine/engine.h"
#include "fixture.h"
#include "vcl/script_driver.h"

namespace {

struct Banco {
  Banco() {
    database::testing::InstallTestConfiguration();
    path = database::testing::FreshDatabase();
    Ostrivel::LoadBlock();
  }
  ~Banco() { Ostrivel::LibExit(); }
  std::string path;
};

Banco& Demo() {
  static Banco banco;
  return banco;
}

// The list on `host`'s session, searched for company 1; with `detalhe` its
// first order opened for change and left. Returns the orders listed.
int AbreLista(engine::Connection& host, bool detalhe) {
  Ostrivel::DBSync(nullptr, &host, nullptr);
  auto* lista = vcl::Create<TF_OrdemVendaExportacao>(vcl::Application(), "F_OrdemVendaExportacao");
  lista->Show();
  lista->DBLookupComboBox1->SetKeyValue(rtl::Variant(1));
  lista->RdBtnAmbas->SetChecked(true);
  lista->B_LocalizaClick(nullptr);
  const int ordens = lista->MainTable->RecordCount();
  if (detalhe && ordens > 0) {
    vcl::ScriptedDriver driver;
    vcl::Application().SetDriver(&driver);
    lista->MainTable->First();
    driver.ExpectForm("F_OrdemVendaExportacaoDetalhe").Click("B_Sair");
    vcl::Application().Perform(*lista, vcl::ui::Click("B_Altera"));
    vcl::Application().SetDriver(nullptr);
    const std::string faults = driver.Verify();
    if (!faults.empty()) throw std::runtime_error(faults);
  }
  lista->Free();
  return ordens;
}

// With `nova_sessao` each iteration opens its own session (and closes it);
// else one session, opened before the first, serves every iteration, as a
// clerk's host opens the list again later in the day.
void Lista(benchmark::State& state, bool detalhe, bool nova_sessao = true) {
  Demo();
  int ordens = 0;
  try {
    std::unique_ptr<engine::Connection> mantida;
    if (!nova_sessao) mantida = database::testing::OpenHostSession(Demo().path);
    for (auto _ : state) {
      if (!nova_sessao) {
        ordens = AbreLista(*mantida, detalhe);
        continue;
      }
      auto host = database::testing::OpenHostSession(Demo().path);
      ordens = AbreLista(*host, detalhe);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.counters["ordens"] = ordens;
}

void BM_ListaNovaSessao(benchmark::State& state) { Lista(state, false); }
BENCHMARK(BM_ListaNovaSessao)->Unit(benchmark::kMillisecond);

void BM_ListaComDetalheNovaSessao(benchmark::State& state) { Lista(state, true); }
BENCHMARK(BM_ListaComDetalheNovaSessao)->Unit(benchmark::kMillisecond);

void BM_ListaMesmaSessao(benchmark::State& state) { Lista(state, false, false); }
BENCHMARK(BM_ListaMesmaSessao)->Unit(benchmark::kMillisecond);

void BM_ListaComDetalheMesmaSessao(benchmark::State& state) { Lista(state, true, false); }
BENCHMARK(BM_ListaComDetalheMesmaSessao)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
