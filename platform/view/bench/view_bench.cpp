// How long a form of 500 controls takes to open in its window, against the
// time the headless form takes to build: BM_BuildHeadless builds the form;
// BM_BuildWidgets also makes its widgets (laid out and synced, not shown);
// BM_OpenWindow builds it and opens its window (shown, first paint done).
// The target is a window within twice the headless time.
// Needs a display (run it under xvfb-run, or QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "view/view.h"

namespace {

// 500 controls: 50 panels of 4 labelled edits and a button (10 each).
vcl::TForm* BuildForm() {
  auto* form = vcl::Create<vcl::TForm>(vcl::Application(), "");
  form->SetCaption("Quinhentos");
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

// The widgets made, laid out and synced, without showing the window.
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

void BM_OpenWindow(benchmark::State& state) {
  for (auto _ : state) {
    vcl::TForm* form = BuildForm();
    auto window = std::make_unique<view::FormWindow>(*form, [](vcl::UiAction) {});
    window->Show();
    QApplication::processEvents();
    state.PauseTiming();
    if (window->MappedCount() < 500) state.SkipWithError("fewer widgets than controls");
    window.reset();
    form->Free();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
