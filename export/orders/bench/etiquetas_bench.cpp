// The labels of an order opening among many boxes: 200 000 labelled boxes
// on a copy of the demo database, 20 000 of them destined to order 3701
// (5 000 through each of the four ways a box names an order) and the
// others to order 2401 or to production orders of no order. The order
// detail's Q_EtqOv is opened for 3701 with every row read, beside the
// engine alone running the same statement and reading its rows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "U_OrdemVendaExportacaoDetalhe.h"
#include "ambiente.h"
#include "engine/engine.h"

namespace {

constexpr int kCaixas = 200000;
constexpr int kDaOrdem = 20000;

// Boxes from key 1 000 000 on. Of the first kDaOrdem, by key modulo 4:
// through the production-order item 3702 (of production order 3702, of no
// order), through production order 3701, by the box's order with line 11,
// by the box's order without line. The others belong to order 2401 (line
// 21) or sit under production order 3703 (of no order) with no order.
void GeraCaixas(engine::Connection& c) {
  c.StartTransaction();
  auto caixa = c.Prepare(
      "INSERT INTO NAVIR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, PESO, ID_LINHA_PRODUCAO,"
      " DATA_PRODUCAO, ID_ORDEM_VENDA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO,"
      " NUMERO_CAIXA, QUANTIDADE, TARA_TOTAL, ID_ALMOXARIFADO)"
      " VALUES (:1, 20, :2, TRUNC(SYSDATE) - :3, :4, :5, :6, 101, :7, 10, :8, 3701)");
  for (int i = 0; i < kCaixas; ++i) {
    const int id = 1000000 + i;
    engine::Value linha = engine::Value::Integer(11), ordem = engine::Value::Null(),
                  tabela = engine::Value::Integer(3702), item = engine::Value::Null();
    if (i < kDaOrdem) {
      switch (i % 4) {
        case 0:
          item = engine::Value::Integer(3702);
          break;
        case 1:
          tabela = engine::Value::Integer(3701);
          linha = engine::Value::Integer(31);
          break;
        case 2:
          ordem = engine::Value::Integer(3701);
          break;
        default:
          ordem = engine::Value::Integer(3701);
          linha = engine::Value::Null();
      }
    } else if (i % 2 == 0) {
      ordem = engine::Value::Integer(2401);
      linha = engine::Value::Integer(21);
    } else {
      tabela = engine::Value::Integer(3703);
    }
    caixa->Bind(1, engine::Value::Integer(id));
    caixa->Bind(2, linha);
    caixa->Bind(3, engine::Value::Integer(i % 7));
    caixa->Bind(4, ordem);
    caixa->Bind(5, tabela);
    caixa->Bind(6, item);
    caixa->Bind(7, engine::Value::Text("CX" + std::to_string(id)));
    caixa->Bind(8, i % 2 == 0 ? engine::Value::Integer(1) : engine::Value::Null());
    caixa->Execute();
  }
  c.Commit();
}

using orders::bench::Ambiente;

// The labels dataset of the list's detail form.
db::TQuery& Etiquetas(const Ambiente& a) { return *a.lista->Detalhe()->Q_EtqOv; }

Ambiente& Bench() {
  static Ambiente ambiente(GeraCaixas);
  return ambiente;
}

void BM_EtiquetasDaOrdem(benchmark::State& state) {
  db::TQuery& q = Etiquetas(Bench());
  for (auto _ : state) {
    q.Close();
    q.ParamByName("id_ordem_venda").SetAsInteger(3701);
    q.Open();
    q.Last();
    benchmark::DoNotOptimize(q.RecordCount());
  }
  state.counters["caixas"] = static_cast<double>(q.RecordCount());
}
BENCHMARK(BM_EtiquetasDaOrdem)->Unit(benchmark::kMillisecond);

void BM_EtiquetasCursorDoMotor(benchmark::State& state) {
  Ambiente& a = Bench();
  const std::string sql = Etiquetas(a).SQL().Text();
  std::int64_t linhas = 0;
  for (auto _ : state) {
    auto st = a.host->Prepare(sql);
    st->Bind("id_ordem_venda", engine::Value::Integer(3701));
    auto cursor = st->Open();
    linhas = 0;
    while (cursor->Next()) {
      benchmark::DoNotOptimize(cursor->Row().data());
      ++linhas;
    }
  }
  state.counters["caixas"] = static_cast<double>(linhas);
}
BENCHMARK(BM_EtiquetasCursorDoMotor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
