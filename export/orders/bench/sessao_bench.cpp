// A clerk's first look at the orders in a new host session, as a host run
// has it: each iteration opens the host's session on the demo database (a
// new connection, so nothing the engine keeps per connection is reused),
// binds the library to it, creates and shows the order list and searches it
// for the company, then frees the list and closes the session. The second
// benchmark also opens the first order's detail for change and leaves it.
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

// The list of a new session, searched for company 1; with `detalhe` its
// first order opened for change and left. Returns the orders listed.
int AbreLista(bool detalhe) {
  auto host = database::testing::OpenHostSession(Demo().path);
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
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

void Lista(benchmark::State& state, bool detalhe) {
  Demo();
  int ordens = 0;
  try {
    for (auto _ : state) ordens = AbreLista(detalhe);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.counters["ordens"] = ordens;
}

void BM_ListaNovaSessao(benchmark::State& state) { Lista(state, false); }
BENCHMARK(BM_ListaNovaSessao)->Unit(benchmark::kMillisecond);

void BM_ListaComDetalheNovaSessao(benchmark::State& state) { Lista(state, true); }
BENCHMARK(BM_ListaComDetalheNovaSessao)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
