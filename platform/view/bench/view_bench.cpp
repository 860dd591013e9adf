// How long a form of 500 controls and a grid of 200 rows (with a detail level) takes to open in its
// window, against the time the headless form takes to build: BM_BuildHeadless builds the form;
// BM_BuildWidgets also makes its window (laid out and synced, not shown: the
// group boxes' controls wait until they come into view); BM_OpenWindow builds it and opens its
// window, until the window's first paint is done (BM_OpenNewWindow in a window made anew). The
// target is a window within twice the headless time. BM_OpenEmptyWindow and BM_OpenNewEmptyWindow
// show an empty window of the same size (what a window costs here, whatever it holds);
// BM_ScrollThrough opens the form and pages down to its end, so that every control gets its widget.
// Needs a display (run it under xvfb-run, or QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "db/client_dataset.h"
#include "db/data_source.h"
#include "paint_watch.h"
#include "vcl/cxgrid.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "view/view.h"

namespace {

using view::bench::PaintWatch;

// The form's data: 200 orders, two items each, for the grid at its top.
class BenchForm : public vcl::TForm {
 public:
  BenchForm() {
    for (auto* data : {&orders, &items}) {
      data->FieldDefs().Add("ID", db::ftInteger, 0);
      data->FieldDefs().Add("NOME", db::ftString, 20);
      data->CreateDataSet();
    }
    for (int i = 1; i <= 200; ++i) {
      orders.Append();
      orders.FieldByName("ID").SetAsInteger(i);
      orders.FieldByName("NOME").SetAsString("Cliente " + std::to_string(i));
      orders.Post();
      for (int k = 0; k < 2; ++k) {
        items.Append();
        items.FieldByName("ID").SetAsInteger(i);
        items.FieldByName("NOME").SetAsString("Item " + std::to_string(k));
        items.Post();
      }
    }
    orders.First();
    items.First();
    order_source.SetDataSet(&orders);
    item_source.SetDataSet(&items);
  }
  db::TClientDataSet orders, items;
  db::TDataSource order_source, item_source;
};

// 500 controls: a grid of 200 rows with a detail level over them, then 50
// panels of 4 labelled edits and a button (10 each).
vcl::TForm* BuildForm() {
  auto* form = vcl::Create<BenchForm>(vcl::Application(), "");
  form->SetCaption("Quinhentos");
  auto* grid = vcl::Create<vcl::TcxGrid>(*form, "");
  grid->SetParent(form);
  grid->SetAlign(vcl::TAlign::alTop);
  auto* orders = vcl::Create<vcl::TcxGridDBTableView>(*form, "");
  orders->SetDataSource(&form->order_source);
  auto* items = vcl::Create<vcl::TcxGridDBTableView>(*form, "");
  items->SetDataSource(&form->item_source);
  for (auto* view : {orders, items}) {
    for (const char* field : {"ID", "NOME"}) view->CreateColumn()->SetFieldName(field);
  }
  items->SetMasterKeyFieldNames("ID");
  items->SetDetailKeyFieldNames("ID");
  vcl::TcxGridLevel& level = grid->Levels().Add();
  level.SetGridView(orders);
  level.Add().SetGridView(items);
  orders->Records(0)->Expand(false);
  for (int p = 0; p < 50; ++p) {
    auto* panel = vcl::Create<vcl::TGroupBox>(*form, "");
    panel->SetParent(form);
    panel->SetCaption("Grupo " + std::to_string(p));
    for (int i = 0; i < 4; ++i) {
      auto* label = vcl::Create<vcl::TLabel>(*form, "");
      label->SetParent(panel);
      label->SetCaption("Campo " + std::to_string(i));
      auto* edit = vcl::Create<vcl::TEdit>(*form, "");
      edit->SetParent(panel);
      edit->SetText("valor " + std::to_string(i));
    }
    vcl::Create<vcl::TButton>(*form, "")->SetParent(panel);
  }
  return form;
}

void BM_BuildHeadless(benchmark::State& state) {
  for (auto _ : state) {
    vcl::TForm* form = BuildForm();
    benchmark::DoNotOptimize(form);
    state.PauseTiming();
    form->Free();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildHeadless)->Unit(benchmark::kMillisecond);

// The window made, laid out and synced, without showing it.
void BM_BuildWidgets(benchmark::State& state) {
  for (auto _ : state) {
    vcl::TForm* form = BuildForm();
    auto window = std::make_unique<view::FormWindow>(*form, [](vcl::UiAction) {});
    window->Sync();
    state.PauseTiming();
    window.reset();
    form->Free();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildWidgets)->Unit(benchmark::kMillisecond);

// The window shown and painted, the edits of its first panel made and
// showing their texts. The window is the one the last form closed left
// (as when a person opens one form after another), or with `fresh` one
// made anew (the first form of the process).
void OpenWindow(benchmark::State& state, bool fresh) {
  for (auto _ : state) {
    vcl::TForm* form = BuildForm();
    auto window = std::make_unique<view::FormWindow>(*form, [](vcl::UiAction) {});
    PaintWatch watch(window->Window());
    window->Show();
    const bool painted = watch.WaitForPaint();
    state.PauseTiming();
    auto* first = window->Window()->findChild<QLineEdit*>();
    if (!painted) state.SkipWithError("the window was not painted");
    if (first == nullptr || first->text() != "valor 0" || !first->isVisible())
      state.SkipWithError("the first panel's edits are not on show");
    window.reset();
    form->Free();
    if (fresh) view::ReleaseSpareWindows();
    QApplication::processEvents();
    if (painted) state.ResumeTiming();
  }
}
void BM_OpenWindow(benchmark::State& state) { OpenWindow(state, false); }
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);
void BM_OpenNewWindow(benchmark::State& state) { OpenWindow(state, true); }
BENCHMARK(BM_OpenNewWindow)->Unit(benchmark::kMillisecond);

// An empty window of the size the form's window takes, shown and painted:
// what a window costs here, whatever it holds. Made anew each time, or
// (`fresh` false) shown again after hiding.
void OpenEmptyWindow(benchmark::State& state, bool fresh) {
  QSize size;
  {
    vcl::TForm* form = BuildForm();
    view::FormWindow window(*form, [](vcl::UiAction) {});
    window.Show();
    size = window.Window()->size();
    form->Free();
  }
  view::ReleaseSpareWindows();
  QApplication::processEvents();
  std::unique_ptr<QWidget> window;
  for (auto _ : state) {
    if (window == nullptr) window = std::make_unique<QWidget>(nullptr, Qt::Window);
    PaintWatch watch(window.get());
    window->resize(size);
    window->show();
    const bool painted = watch.WaitForPaint();
    state.PauseTiming();
    if (!painted) state.SkipWithError("the window was not painted");
    window->hide();
    if (fresh) window.reset();
    QApplication::processEvents();
    if (painted) state.ResumeTiming();
  }
  state.counters["width"] = size.width();
  state.counters["height"] = size.height();
}
void BM_OpenEmptyWindow(benchmark::State& state) { OpenEmptyWindow(state, false); }
BENCHMARK(BM_OpenEmptyWindow)->Unit(benchmark::kMillisecond);
void BM_OpenNewEmptyWindow(benchmark::State& state) { OpenEmptyWindow(state, true); }
BENCHMARK(BM_OpenNewEmptyWindow)->Unit(benchmark::kMillisecond);

// The window opened, then paged down to the form's end, each page painted:
// every control has its widget by then.
void BM_ScrollThrough(benchmark::State& state) {
  for (auto _ : state) {
    vcl::TForm* form = BuildForm();
    auto window = std::make_unique<view::FormWindow>(*form, [](vcl::UiAction) {});
    window->Show();
    QApplication::processEvents();
    QScrollBar* bar = window->Window()->findChild<QScrollArea*>()->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
      bar->setValue(bar->value() + bar->pageStep());
      QApplication::processEvents();
    }
    state.PauseTiming();
    if (window->MappedCount() != 502) state.SkipWithError("controls left without a widget");
    window.reset();
    form->Free();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ScrollThrough)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
