// The direct purchase-order list reloading on many orders: 20 000 orders of
// company 1 emitted in the last 30 days and all held by export order 2403,
// on a copy of the demo database, each with one item and every tenth with a
// delivery. B_LocalizaClick reloads the list (MainTable opened, every row
// and its situation read) for origin "O" (the export order, as its tab
// opens it) and "C" (the company's period), beside the engine alone running
// the same statement with the same values and reading its rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "Ostrivel.h"
#include "U_DataModule_Library.h"
#include "U_Global_Library.h"
#include "U_NAVIR7.h"
#include "U_OrdemCompraDireta.h"
#include "engine/engine.h"
#include "fixture.h"
#include "rtl/datetime.h"
#include "sessao_fixture.h"

namespace {

constexpr int kOrdens = 20000;

// Orders 100 000 on of 2026, emitted on 02/01/2026 to 09/01/2026, in the
// situations of the demo's orders by turn.
void GeraOrdens(engine::Connection& c) {
  c.StartTransaction();
  auto ordem = c.Prepare(
      "INSERT INTO NAVIR_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA,"
      " SEQUENCIAL_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR, ID_ORDEM_VENDA,"
      " ORIGEM, DIRETA, WORKFLOW, APROVADO, ENVIADA, DATA_EMISSAO, PREVISAO_ENTREGA,"
      " ID_CATEGORIA_COMPRA_DIRETA, CODIGO_INDICE, SEQUENCIAL_LOCAL_ENTREGA, FRETE, VALOR_TOTAL)"
      " VALUES (:1, 2026, :1, '2026/' || :1, 1, 1, 2403, 'O', 1, :2, :3, :4,"
      " TO_DATE('02/01/2026', 'DD/MM/YYYY') + MOD(:1, 8),"
      " TO_DATE('20/01/2026', 'DD/MM/YYYY'), 2, 1, 4401, 10, 100)");
  auto item = c.Prepare(
      "INSERT INTO NAVIR_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
      " CODIGO_MATERIAL, QUANTIDADE, VALOR_TOTAL, QUANTIDADE_RECEBIDA)"
      " VALUES (:1, 2026, :1, 100, 50, 100, :2)");
  auto entrega = c.Prepare(
      "INSERT INTO NAVIR_MAT.ORDEM_COMPRA_ENTREGUE (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA,"
      " SEQUENCIAL_NOTA_ENTRADA) VALUES (:1, 2026, 4401)");
  for (int i = 0; i < kOrdens; ++i) {
    const engine::Value id = engine::Value::Integer(100000 + i);
    const int tipo = i % 4;  // sent, approved, waiting for approval, pending
    ordem->Bind(1, id);
    ordem->Bind(2, engine::Value::Integer(tipo == 2 ? 1 : 0));
    ordem->Bind(3, tipo <= 1 ? engine::Value::Text("S") : engine::Value::Null());
    ordem->Bind(4, engine::Value::Integer(tipo == 0 ? 1 : 0));
    ordem->Execute();
    item->Bind(1, id);
    item->Bind(2, engine::Value::Integer(i % 10 == 0 ? 20 : 0));
    item->Execute();
    if (i % 10 == 0) {
      entrega->Bind(1, id);
      entrega->Execute();
    }
  }
  c.Commit();
}

// The library in the host's session on the generated database, with one
// list made by the connection constructor (never shown).
struct Ambiente {
  Ambiente() {
    database::testing::InstallTestConfiguration();
    const std::string path = database::testing::FreshDatabase();
    host = database::testing::OpenHostSession(path);
    auto dono = database::testing::OpenAs(path, "SYSTEM");
    GeraOrdens(*dono);
    engine::SetServerTime(
        (rtl::EncodeDate(2026, 1, 10) + rtl::EncodeTime(12, 0, 0, 0).Value()).Value());
    ostrivel::testing::EscreveParametrosDoHost(*host);
    Ostrivel::LoadBlock();
    Ostrivel::DBSync(nullptr, host.get(), nullptr);
    const rtl::TStringList& p = DataModule_Library->Database1->Params();
    lista = vcl::Create<TF_OrdemCompraDireta>(vcl::Application(), "F_OrdemCompraDireta",
                                              p.Values("SERVER NAME"), p.Values("USER NAME"),
                                              p.Values("PASSWORD"), p.Values("DEFAULT COMPANY"));
  }
  // The list on one origin, its show step run as the export order runs it.
  TF_OrdemCompraDireta& Lista(const char* origem) {
    lista->OrigemOrdemCompra = origem;
    lista->IdOrdemVenda = 2403;
    lista->vCodEmpresa = 1;
    lista->FormShow(lista);
    return *lista;
  }
  std::unique_ptr<engine::Connection> host;
  TF_OrdemCompraDireta* lista = nullptr;
};

std::unique_ptr<Ambiente> g_ambiente;

Ambiente& Bench() {
  if (!g_ambiente) g_ambiente = std::make_unique<Ambiente>();
  return *g_ambiente;
}

const char* Origem(const benchmark::State& state) { return state.range(0) == 0 ? "O" : "C"; }

void B_LocalizaClick(benchmark::State& state) {
  TF_OrdemCompraDireta& lista = Bench().Lista(Origem(state));
  for (auto _ : state) {
    lista.B_LocalizaClick(nullptr);
    benchmark::DoNotOptimize(lista.MainTable->RecordCount());
  }
  state.SetLabel(Origem(state));
  state.counters["ordens"] = static_cast<double>(lista.MainTable->RecordCount());
}
BENCHMARK(B_LocalizaClick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The engine's cursor over the list's statement, on the list's connection.
void CursorDoMotor(benchmark::State& state) {
  TF_OrdemCompraDireta& lista = Bench().Lista(Origem(state));
  engine::Connection& conexao = *Global_Library->DBXConnection->Handle();
  const std::string sql = lista.MainTable->SQL().Text();
  const double hoje = std::floor(DataServidorXE().Value());
  std::int64_t linhas = 0;
  for (auto _ : state) {
    auto st = conexao.Prepare(sql);
    st->Bind("CODIGO_EMPRESA", engine::Value::Float(1));
    st->Bind("DATA_INICIAL", engine::Value::Date(hoje - 30));
    st->Bind("DATA_FINAL", engine::Value::Date(hoje));
    st->Bind("ORIGEM", engine::Value::Text(Origem(state)));
    st->Bind("ID_ORDEM_VENDA", engine::Value::Float(2403));
    auto cursor = st->Open();
    linhas = 0;
    while (cursor->Next()) {
      benchmark::DoNotOptimize(cursor->Row().data());
      ++linhas;
    }
  }
  state.SetLabel(Origem(state));
  state.counters["ordens"] = static_cast<double>(linhas);
}
BENCHMARK(CursorDoMotor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The list, the holder and the library go before the host's connection and
// the application.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_ambiente) {
    g_ambiente->lista->Free();
    Ostrivel::LibExit();
    g_ambiente.reset();
  }
  return 0;
}
