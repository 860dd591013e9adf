// A 1 000-row listing (about 25 pages of A4): layout alone, and layout plus
// the PDF document. Figures go to platform/report/PERFORMANCE.md.
#include <benchmark/benchmark.h>

#include "report/devices.h"
#include "report/report.h"
#include "rtl/datetime.h"

namespace report {
namespace {

struct Listing {
  TPipelineList pipelines;
  TReport report{"Listagem"};

  Listing() {
    auto data = std::make_unique<TMemoryPipeline>(
        "rbpl_Itens", "Itens",
        std::vector<std::string>{"CODIGO", "DESCRICAO", "QUANTIDADE", "VALOR", "DATA"});
    for (int i = 1; i <= 1000; ++i) {
      data->AddRow({i, "Corte bovino resfriado nº " + std::to_string(i), i % 37 * 12.5, i * 3.75,
                    rtl::EncodeDate(2024, 1, 1) + i % 300});
    }
    data->SetOpensItself(true);
    TPipeline& p = pipelines.Add(std::move(data));
    report.SetPipelineOwner(&pipelines);
    report.SetDataPipeline(p);
    report.SetMargins({10, 10, 10, 10});
    TBand& header = report.Band(TBandKind::PageHeader);
    header.SetHeight(18);
    TLabel& title = header.Add<TLabel>("Titulo");
    title.SetCaption("Relação de Itens");
    title.SetBounds(0, 0, 190, 8);
    title.Font().size = 14;
    title.Font().bold = true;
    const char* captions[] = {"Código", "Descrição", "Quantidade", "Valor", "Data"};
    const double lefts[] = {0, 20, 110, 140, 170};
    const double widths[] = {18, 88, 28, 28, 20};
    TBand& detail = report.Band(TBandKind::Detail);
    detail.SetHeight(6.3);
    const char* fields[] = {"CODIGO", "DESCRICAO", "QUANTIDADE", "VALOR", "DATA"};
    const char* formats[] = {"000000", "", "#,0.000", "#,0.00", "dd/mm/yyyy"};
    for (int c = 0; c < 5; ++c) {
      TLabel& h = header.Add<TLabel>(std::string("Cab") + fields[c]);
      h.SetCaption(captions[c]);
      h.SetBounds(lefts[c], 11, widths[c], 5);
      h.Font().bold = true;
      TDBText& t = detail.Add<TDBText>(fields[c]);
      t.SetDataPipeline(p);
      t.SetDataField(fields[c]);
      t.SetDisplayFormat(formats[c]);
      t.SetBounds(lefts[c], 0.5, widths[c], 5);
    }
    TLine& rule = header.Add<TLine>("Linha");
    rule.SetBounds(0, 17, 190, 1);
    TBand& footer = report.Band(TBandKind::PageFooter);
    footer.SetHeight(6);
    TSystemVariable& page = footer.Add<TSystemVariable>("Pagina");
    page.SetVarType(TSystemVariableKind::PageSetDesc);
    page.SetBounds(150, 1, 40, 5);
    TSystemVariable& when = footer.Add<TSystemVariable>("Emissao");
    when.SetVarType(TSystemVariableKind::PrintDateTime);
    when.SetBounds(0, 1, 60, 5);
  }
};

void BM_Layout(benchmark::State& state) {
  Listing listing;
  size_t pages = 0;
  for (auto _ : state) {
    TPageSet set = listing.report.Generate();
    pages = set.pages.size();
    benchmark::DoNotOptimize(set);
  }
  state.counters["pages"] = double(pages);
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);

void BM_LayoutAndPdf(benchmark::State& state) {
  Listing listing;
  size_t bytes = 0;
  for (auto _ : state) {
    std::string pdf = RenderPdf(listing.report.Generate());
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf);
  }
  state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_LayoutAndPdf)->Unit(benchmark::kMillisecond);

// The PDF document drawn from pages laid out once: the drawing alone, to
// set beside BM_Layout page for page.
void BM_Pdf(benchmark::State& state) {
  Listing listing;
  const TPageSet set = listing.report.Generate();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string pdf = RenderPdf(set);
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf);
  }
  state.counters["pages"] = double(set.pages.size());
  state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace report

BENCHMARK_MAIN();
