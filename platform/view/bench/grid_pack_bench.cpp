// A grid-pack grid over 40 011 orders through the desktop view: the window
// made, shown and painted, then a person's click on a cell of its second
// row (the view's click, the form's handling of it, the window synced and
// painted again). BM_GridPackOpen times the opening, BM_GridPackRowClick the
// click alone; both report the process's peak resident memory after their
// iterations (`peak_MiB`), so run each in a process of its own. The orders
// are an in-memory dataset of eight columns (number, client, country, port,
// dates, weight, value), made before the timed part.
// Needs a display (run it under xvfb-run).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QTableWidget>
#include <memory>
#include <string>
#include <vector>

#include "db/client_dataset.h"
#include "db/data_source.h"
#include "paint_watch.h"
#include "vcl/cxgrid.h"
#include "vcl/forms.h"
#include "vcl/ui_driver.h"
#include "view/view.h"

namespace {

using view::bench::PaintWatch;

constexpr int kOrders = 40011;

class OrdersForm : public vcl::TForm {
 public:
  OrdersForm() {
    SetCaption("Ordens");
    SetBounds(0, 0, 1000, 700);
    auto& defs = orders.FieldDefs();
    defs.Add("NUMERO", db::ftInteger, 0);
    defs.Add("CLIENTE", db::ftString, 40);
    defs.Add("PAIS", db::ftString, 30);
    defs.Add("PORTO", db::ftString, 30);
    defs.Add("EMISSAO", db::ftDateTime, 0);
    defs.Add("EMBARQUE", db::ftDateTime, 0);
    defs.Add("PESO", db::ftFloat, 0);
    defs.Add("VALOR", db::ftFloat, 0);
    orders.CreateDataSet();
    const char* clients[] = {"Frigorífico Alfa", "Carnes Beta", "Gama Foods", "Delta Meat"};
    const char* countries[] = {"Chile", "China", "Egito", "Rússia", "Arábia Saudita"};
    const char* ports[] = {"Santos", "Paranaguá", "Itajaí", "Rio Grande"};
    for (int i = 0; i < kOrders; ++i) {
      orders.Append();
      orders.FieldByName("NUMERO").SetAsInteger(100000 + i);
      orders.FieldByName("CLIENTE").SetAsString(clients[i % 4]);
      orders.FieldByName("PAIS").SetAsString(countries[i % 5]);
      orders.FieldByName("PORTO").SetAsString(ports[i % 4]);
      orders.FieldByName("EMISSAO").SetAsDateTime(46000 + i % 365);
      orders.FieldByName("EMBARQUE").SetAsDateTime(46030 + i % 365);
      orders.FieldByName("PESO").SetAsFloat(25000 + (i % 97) * 10.5);
      orders.FieldByName("VALOR").SetAsFloat(120000 + (i % 89) * 333.25);
      orders.Post();
    }
    orders.First();
    source.SetDataSet(&orders);
    auto* grid = Create<vcl::TcxGrid>(*this, "cxGrid1");
    grid->SetParent(this);
    grid->SetAlign(vcl::TAlign::alClient);
    View = Create<vcl::TcxGridDBTableView>(*this, "cxGridTV");
    View->SetDataSource(&source);
    for (const char* field :
         {"NUMERO", "CLIENTE", "PAIS", "PORTO", "EMISSAO", "EMBARQUE", "PESO", "VALOR"}) {
      vcl::TcxGridDBColumn* column = View->CreateColumn(std::string("col") + field);
      column->SetFieldName(field);
      column->SetEditing(false);
    }
    grid->Levels().Add().SetGridView(View);
  }
  db::TClientDataSet orders;
  db::TDataSource source;
  vcl::TcxGridDBTableView* View = nullptr;
};

OrdersForm& Form() {
  static auto* form = [] {
    auto* made = vcl::Create<OrdersForm>(vcl::Application(), "F_Ordens");
    made->Show();  // a person clicks a form on show
    return made;
  }();
  return *form;
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The form's window; its actions (the grid's clicks) wait in `pending`
// until Run runs them on the form and syncs the window, as the view's
// driver does.
struct Window {
  explicit Window(OrdersForm& form)
      : form(form), window(std::make_unique<view::FormWindow>(form, [this](vcl::UiAction action) {
          pending.push_back(std::move(action));
        })) {}
  void Run() {
    std::vector<vcl::UiAction> now;
    now.swap(pending);
    for (vcl::UiAction& action : now) {
      if (action.kind == vcl::UiAction::Kind::Run && action.code) action.code(form);
    }
    window->Sync();
  }
  OrdersForm& form;
  std::vector<vcl::UiAction> pending;
  std::unique_ptr<view::FormWindow> window;
};

bool Open(Window& w) {
  PaintWatch watch(w.window->Window());
  w.window->Show();
  return watch.WaitForPaint();
}

void BM_GridPackOpen(benchmark::State& state) {
  OrdersForm& form = Form();
  for (auto _ : state) {
    Window w(form);
    const bool painted = Open(w);
    state.PauseTiming();
    if (!painted) {
      state.SkipWithError("the window was not painted");
      break;
    }
    w.window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_GridPackOpen)->Unit(benchmark::kMillisecond);

void BM_GridPackRowClick(benchmark::State& state) {
  OrdersForm& form = Form();
  for (auto _ : state) {
    state.PauseTiming();
    form.View->SetFocusedRecordIndex(0);
    Window w(form);
    if (!Open(w)) {
      state.SkipWithError("the window was not painted");
      break;
    }
    auto* table = w.window->Window()->findChild<QTableWidget*>();
    PaintWatch watch(w.window->Window());
    state.ResumeTiming();
    emit table->cellClicked(1, 1);
    w.Run();
    const bool painted = watch.WaitForPaint();
    state.PauseTiming();
    if (!painted || form.View->FocusedRecordIndex() != 1) {
      state.SkipWithError("the click did not reach the second row");
      break;
    }
    w.window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_GridPackRowClick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
