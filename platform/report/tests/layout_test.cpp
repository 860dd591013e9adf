// The layout engine on the page model: band order, page and column breaks,
// groups, stretching and shifting, events, sums and page numbers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "report/report.h"
#include "rtl/exceptions.h"
#include "text_layout.h"

namespace report {
namespace {

using testing::AddLabel;
using testing::AddText;
using testing::Dump;
using ::testing::ElementsAre;
using testing::ErrorOf;
using testing::Rows;
using testing::Values;

// A4 in millimetres, margins 10, page header and footer 10 high: detail
// bands of 10 fit 25 to a page (from 20 to 270; the footer starts at 277).
struct ListingReport {
  // Declared before the report, so it is destroyed after it and the pipelines outlive the report
  // that refers to them.
  TPipelineList pipelines;
  TReport report{"Listing"};
  // Borrowed: the pipeline belongs to the list above. Tests use it to read the current record from
  // their events.
  TMemoryPipeline* data = nullptr;

  explicit ListingReport(int rows, int groups_of = 0) {
    std::vector<std::vector<rtl::Variant>> values;
    for (int i = 1; i <= rows; ++i) {
      // With groups_of 30, rows 1 to 30 get "A" and row 31 gives 30 / 30 = 1, hence "B". Zero puts
      // all rows in "A" and avoids the division.
      std::string group = groups_of ? std::string(1, char('A' + (i - 1) / groups_of)) : "A";
      values.push_back({i, group, i * 1.5});
    }
    // The list takes the pipeline over and returns it as its base type; the cast holds because
    // Rows makes a TMemoryPipeline.
    data = static_cast<TMemoryPipeline*>(
        &pipelines.Add(Rows("Itens", {"N", "GRUPO", "VALOR"}, std::move(values))));
    report.SetPipelineOwner(&pipelines);
    report.SetMargins({10, 10, 10, 10});
    // Names are looked up in the pipeline owner while generating, so the report needs its owner
    // set by then.
    report.SetDataPipeline("Itens");
    TBand& header = report.Band(TBandKind::PageHeader);
    header.SetHeight(10);
    AddLabel(header, "Titulo", "Listagem de Itens", 0);
    TBand& detail = report.Band(TBandKind::Detail);
    detail.SetHeight(10);
    AddText(detail, "N", *data, "N", 0);
    TBand& footer = report.Band(TBandKind::PageFooter);
    footer.SetHeight(10);
    // No kind is set, so it prints the page number, its default; some tests change the kind later.
    TSystemVariable& page = footer.Add<TSystemVariable>("Pagina");
    page.SetBounds(0, 0, 40, 5);
  }
};

TEST(Layout, BandsComeInTheirOrder) {
  // Groups of one: each of the two rows has its own group header and footer.
  ListingReport r(2, 1);
  AddLabel(r.report.Band(TBandKind::Title), "Capa", "Relatório", 0).SetHeight(7);
  r.report.Band(TBandKind::Title).SetHeight(7);
  AddLabel(r.report.Band(TBandKind::ColumnHeader), "Colunas", "Número", 0);
  r.report.Band(TBandKind::ColumnHeader).SetHeight(5);
  TGroup& g = r.report.AddGroup("PorGrupo", "GRUPO");
  AddText(g.Header(), "Grupo", *r.data, "GRUPO", 0);
  g.Header().SetHeight(5);
  AddLabel(g.Footer(), "FimGrupo", "fim", 0);
  g.Footer().SetHeight(5);
  AddLabel(r.report.Band(TBandKind::Summary), "Resumo", "total", 0);
  r.report.Band(TBandKind::Summary).SetHeight(5);

  TPageSet set = r.report.Generate();
  ASSERT_EQ(set.pages.size(), 1u);
  // The page footer is drawn last, and the title comes after the page header but before the column
  // header.
  EXPECT_THAT(
      Dump(set.pages[0]),
      ElementsAre("Titulo=Listagem de Itens", "Capa=Relatório", "Colunas=Número", "Grupo=A", "N=1",
                  "FimGrupo=fim", "Grupo=B", "N=2", "FimGrupo=fim", "Resumo=total", "Pagina=1"));
  const TPage& page = set.pages[0];
  EXPECT_DOUBLE_EQ(page.FindText("Titulo")->top, 10);
  EXPECT_DOUBLE_EQ(page.FindText("Capa")->top, 20);
  EXPECT_DOUBLE_EQ(page.FindText("Colunas")->top, 27);
  EXPECT_DOUBLE_EQ(page.FindText("Grupo")->top, 32);
  EXPECT_DOUBLE_EQ(page.FindText("N")->top, 37);
  // Each group takes 5 + 10 + 5 = 20 mm, and the first starts at 32, so the summary lands at 72.
  EXPECT_DOUBLE_EQ(page.FindText("Resumo")->top, 32 + 2 * 20);
  // The footer is fixed to the bottom: 297 less the 10 mm margin and its own 10 mm height, however
  // little the page holds.
  EXPECT_DOUBLE_EQ(page.FindText("Pagina")->top, 277);
  EXPECT_DOUBLE_EQ(page.FindText("N")->left, 10);
}

TEST(Layout, DetailsBreakToNewPagesWithHeadersAndFooters) {
  ListingReport r(60);
  TPageSet set = r.report.Generate();
  ASSERT_EQ(set.pages.size(), 3u);  // 25 + 25 + 10
  for (size_t i = 0; i < 3; ++i) {
    const TPage& page = set.pages[i];
    EXPECT_EQ(page.absolute_number, int(i) + 1);
    EXPECT_EQ(page.FindText("Titulo")->text, "Listagem de Itens");
    EXPECT_EQ(page.FindText("Pagina")->text, std::to_string(i + 1));
    EXPECT_DOUBLE_EQ(page.FindText("N")->top, 20);
    EXPECT_DOUBLE_EQ(page.width, 210);
  }
  EXPECT_EQ(set.pages[1].FindText("N")->text, "26");
  // The last page holds the 10 rows left after two full ones.
  EXPECT_EQ(set.pages[2].TextsOf("N").size(), 10u);
  // Row 25 starts at 20 + 24 * 10 = 260. Another row would run from 270 to 280, past the footer's
  // top at 277.
  EXPECT_DOUBLE_EQ(set.pages[0].TextsOf("N").back()->top, 260);
}

TEST(Layout, GroupStartsNewPageAndRestartsPageNumbers) {
  ListingReport r(40, 30);  // group A: 30 rows (two pages), group B: 10
  TGroup& g = r.report.AddGroup("PorGrupo", "GRUPO");
  // The first group must not leave an empty page before it: the three pages expected below are two
  // for A and one for B.
  g.SetNewPage(true);
  g.SetResetPageNumber(true);
  AddText(g.Header(), "Grupo", *r.data, "GRUPO", 0);
  g.Header().SetHeight(10);
  TBand& footer = *r.report.FindBand(TBandKind::PageFooter);
  footer.Add<TSystemVariable>("DePaginas").SetVarType(TSystemVariableKind::PageSetDesc);
  r.report.Find<TSystemVariable>("DePaginas")->SetBounds(50, 0, 40, 5);
  int pages_seen_in_events = 0;
  // Pass() tells the counting pass from the final one, so the value kept is from the last footer
  // of pass 2: absolute page 3, although that page prints number 1.
  footer.BeforePrint = [&] {
    if (r.report.Pass() == 2) pages_seen_in_events = r.report.AbsolutePageNo();
  };

  TPageSet set = r.report.Generate();
  ASSERT_EQ(set.pages.size(), 3u);
  // Group A has its 10 mm header on page 1, so 24 rows fit there and 6 go to page 2. B then starts
  // a third page numbered 1 again.
  EXPECT_EQ(Values(set, "Pagina"), (std::vector<std::string>{"1", "2", "1"}));
  EXPECT_EQ(Values(set, "DePaginas"),
            (std::vector<std::string>{"Página 1 de 2", "Página 2 de 2", "Página 1 de 1"}));
  EXPECT_EQ(set.pages[2].FindText("Grupo")->text, "B");
  EXPECT_EQ(set.pages[2].FindText("N")->text, "31");
  // A group that runs on to another page does not repeat its header by default.
  EXPECT_EQ(set.pages[1].FindText("Grupo"), nullptr);
  // page_count belongs to the run of pages since the last restart, not to the whole set.
  EXPECT_EQ(set.pages[2].page_count, 1);
  EXPECT_EQ(pages_seen_in_events, 3);
  EXPECT_EQ(r.data->OpenCount(), 2);  // once per pass: read while generating
  EXPECT_FALSE(r.data->Active());     // it opened itself, so it closed itself
}

TEST(Layout, KeepTogetherGroupMovesToTheNextPageWhole) {
  ListingReport r(30, 20);  // A: 20 rows, B: 10 rows; B does not fit below A
  TGroup& g = r.report.AddGroup("PorGrupo", "GRUPO");
  // A ends at 20 + 10 + 200 = 230, leaving 47 mm. B needs 10 + 100 = 110 mm, so it moves whole,
  // although its header and three rows would have fitted.
  g.SetKeepTogether(true);
  AddText(g.Header(), "Grupo", *r.data, "GRUPO", 0);
  g.Header().SetHeight(10);
  TPageSet set = r.report.Generate();
  ASSERT_EQ(set.pages.size(), 2u);
  EXPECT_EQ(set.pages[0].TextsOf("N").size(), 20u);
  EXPECT_EQ(set.pages[1].FindText("Grupo")->text, "B");
  // The moved group starts right under the page header.
  EXPECT_DOUBLE_EQ(set.pages[1].FindText("Grupo")->top, 20);
}

TEST(Layout, StretchingMemoPushesWhatFollows) {
  ListingReport r(2);
  r.report.SetDataPipeline("");
  // With no height of its own the band is as tall as its contents, so the summary's place below
  // shows how far the memo pushed it.
  r.report.Band(TBandKind::Detail).SetHeight(0);
  TBand& detail = r.report.Band(TBandKind::Detail);
  detail.Remove("N");
  TMemo& memo = detail.Add<TMemo>("Obs");
  // The memo ends at 10 before stretching and the label below starts at 12, which makes the 2 mm
  // gap to be kept.
  memo.SetBounds(0, 5, 60, 5);
  memo.SetStretch(true);
  memo.SetText("primeira linha\nsegunda linha\nterceira linha");
  TLabel& below = AddLabel(detail, "Depois", "depois", 12);
  below.SetShiftRelativeTo(&memo);  // keeps its 2 mm gap
  // Not linked to the memo and placed beside it at 70, so it must stay at 20 + 12 = 32 however far
  // the memo grows.
  TLabel& fixed = AddLabel(detail, "Fixo", "fixo", 12, 5, 70);
  AddLabel(r.report.Band(TBandKind::Summary), "Resumo", "fim", 0);

  TPageSet set = r.report.Generate();
  const TPage& page = set.pages[0];
  // LineHeight works in points, while page positions are in the report's units, hence the
  // division.
  double line = detail::LineHeight(memo.Font()) / PointsPerUnit(TUnits::Millimeters);
  // A memo reaches the page model as one text per printed line, all under the memo's name.
  auto lines = page.TextsOf("Obs");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2]->text, "terceira linha");
  EXPECT_NEAR(lines[2]->top, 20 + 5 + 2 * line, 1e-9);
  EXPECT_NEAR(page.FindText("Depois")->top, 20 + 5 + 3 * line + 2, 1e-9);
  EXPECT_DOUBLE_EQ(page.FindText("Fixo")->top, 32);
  // The summary follows the lowest element, the pushed label: memo top 5, three lines, the 2 mm
  // gap and the label's own 5 mm.
  EXPECT_NEAR(page.FindText("Resumo")->top, 20 + 5 + 3 * line + 2 + 5, 1e-9);
  (void)fixed;

  // A long line wraps within the memo's width.
  memo.SetText(std::string(40, 'x') + " " + "palavras que não cabem numa linha só");
  // The same report can be generated again after its elements change.
  set = r.report.Generate();
  auto wrapped = set.pages[0].TextsOf("Obs");
  ASSERT_GT(wrapped.size(), 1u);
  for (const TPageText* t : wrapped) {
    // Measured in points, so the 60 mm width is converted; the 0.01 absorbs rounding.
    EXPECT_LE(detail::TextWidth(t->text, t->font), 60 * PointsPerUnit(TUnits::Millimeters) + 0.01);
  }
}

TEST(Layout, ShiftRelativePlacementChangedByAnEvent) {
  ListingReport r(2);
  TBand& detail = r.report.Band(TBandKind::Detail);
  TRegion& region = detail.Add<TRegion>("Regiao");
  // The region covers 5 to 15 in the band, and the label's own place at 20 is clear of it.
  region.SetBounds(0, 5, 100, 10);
  AddLabel(region, "DentroRegiao", "região", 0);
  TLabel& after = AddLabel(detail, "Depois", "depois", 20);
  // The first record hides the region and places the label right under it;
  // the second shows it and frees the label again.
  detail.BeforePrint = [&] {
    bool first = r.data->RecNo() == 1;
    // Settings made in an event last until changed, so the handler sets both states for each
    // record and never relies on the previous one.
    region.SetVisible(!first);
    // A null target removes the link, and the label goes back to its designed top.
    after.SetShiftRelativeTo(first ? &region : nullptr, TShiftMode::Below);
  };
  TPageSet set = r.report.Generate();
  auto tops = set.pages[0].TextsOf("Depois");
  ASSERT_EQ(tops.size(), 2u);
  // A hidden region takes no height, so the label rises from 20 to the region's top at 5.
  EXPECT_DOUBLE_EQ(tops[0]->top, 20 + 5);        // under the collapsed region
  // The first band keeps its 10 mm height because the raised label ends at exactly 10. The second
  // starts at 30 and its label prints at 30 + 20.
  EXPECT_DOUBLE_EQ(tops[1]->top, 20 + 10 + 20);  // back at its own place
  EXPECT_EQ(set.pages[0].TextsOf("DentroRegiao").size(), 1u);
}

TEST(Layout, BeforePrintHidesABand) {
  ListingReport r(6);
  TBand& detail = r.report.Band(TBandKind::Detail);
  int after_print = 0;
  // The event runs even while the band is hidden; otherwise hiding it for record 1 would keep it
  // hidden for good.
  detail.BeforePrint = [&] { detail.SetVisible(r.data->FieldValue("N").AsInteger() % 2 == 0); };
  detail.AfterPrint = [&] { ++after_print; };
  TPageSet set = r.report.Generate();
  EXPECT_EQ(Values(set, "N"), (std::vector<std::string>{"2", "4", "6"}));
  // Hidden bands take up no room: record 4 is the second printed and comes directly under record
  // 2.
  EXPECT_DOUBLE_EQ(set.pages[0].TextsOf("N")[1]->top, 30);
  // AfterPrint runs for the three printed bands and not for the hidden ones.
  EXPECT_EQ(after_print, 3);
}

TEST(Layout, NewspaperColumnsFillDownThenAcross) {
  ListingReport r(60);
  r.report.SetColumns(2);
  // The spacing is taken from the width between the margins, so (190 - 10) / 2 leaves 90 mm per
  // column.
  r.report.SetColumnSpacing(10);
  AddLabel(r.report.Band(TBandKind::ColumnHeader), "Cabecalho", "Nº", 0);
  r.report.Band(TBandKind::ColumnHeader).SetHeight(5);
  TPageSet set = r.report.Generate();
  // 25 rows under the 5 mm column header per column, 50 per page.
  ASSERT_EQ(set.pages.size(), 2u);
  auto first = set.pages[0].TextsOf("N");
  ASSERT_EQ(first.size(), 50u);
  EXPECT_DOUBLE_EQ(first[24]->left, 10);
  // Rows start at 25, under the column header, so the 25th is at 25 + 24 * 10 = 265 and ends at
  // 275, just above the footer.
  EXPECT_DOUBLE_EQ(first[24]->top, 265);
  EXPECT_EQ(first[25]->text, "26");
  // The second column starts after the left margin, one column and the spacing: 110.
  EXPECT_DOUBLE_EQ(first[25]->left, 10 + 90 + 10);  // (190 - 10) / 2 wide columns
  EXPECT_DOUBLE_EQ(first[25]->top, 25);
  // The column header is printed once over each column, while the page header spans the page.
  EXPECT_EQ(set.pages[0].TextsOf("Cabecalho").size(), 2u);
  EXPECT_EQ(set.pages[1].TextsOf("N").size(), 10u);
}

TEST(Layout, SumsAndCountsRestartPerGroup) {
  ListingReport r(5, 3);  // A: 1..3, B: 4..5
  TGroup& g = r.report.AddGroup("PorGrupo", "GRUPO");
  // No calc type is set, so it sums, the default.
  TDBCalc& sum = g.Footer().Add<TDBCalc>("SomaGrupo");
  sum.SetDataPipeline(*r.data);
  sum.SetDataField("VALOR");
  // Back to zero for each group: 1.5 + 3 + 4.5 = 9 for A, then 6 + 7.5 = 13.5 for B.
  sum.SetResetGroup(&g);
  sum.SetDisplayFormat("#,0.00");
  sum.SetBounds(0, 0, 30, 5);
  TDBCalc& count = g.Footer().Add<TDBCalc>("Quantos");
  // A count needs no pipeline or field here; it goes by the rows the report passes over.
  count.SetCalcType(TCalcType::Count);
  count.SetResetGroup(&g);
  count.SetBounds(40, 0, 30, 5);
  AddText(g.Footer(), "UltimoN", *r.data, "N", 0, 5, 80);
  g.Footer().SetHeight(5);
  // Without a reset group it runs over the whole report: 9 + 13.5 = 22.5.
  TDBCalc& total = r.report.Band(TBandKind::Summary).Add<TDBCalc>("Total");
  total.SetDataPipeline("Itens");
  total.SetDataField("VALOR");
  total.SetBounds(0, 0, 30, 5);
  TDBCalc& maximum = r.report.Band(TBandKind::Summary).Add<TDBCalc>("Maior");
  maximum.SetDataPipeline("Itens");
  maximum.SetDataField("N");
  maximum.SetCalcType(TCalcType::Maximum);
  maximum.SetBounds(40, 0, 30, 5);
  TPageSet set = r.report.Generate();
  EXPECT_EQ(Values(set, "SomaGrupo"), (std::vector<std::string>{"9,00", "13,50"}));
  EXPECT_EQ(Values(set, "Quantos"), (std::vector<std::string>{"3", "2"}));
  // The footer must show the group's last row, 3, even though the group's end is known only once
  // row 4 turns up with another value.
  EXPECT_EQ(Values(set, "UltimoN"), (std::vector<std::string>{"3", "5"}));  // the group's last
  // With no display format the number keeps its plain digits, but still with a decimal comma.
  EXPECT_EQ(Values(set, "Total"), (std::vector<std::string>{"22,5"}));
  EXPECT_EQ(Values(set, "Maior"), (std::vector<std::string>{"5"}));
}

TEST(Layout, PageOfPagesTakesASecondPass) {
  ListingReport r(60);
  TSystemVariable& v = *r.report.Find<TSystemVariable>("Pagina");
  v.SetVarType(TSystemVariableKind::PageSetDesc);
  std::vector<int> passes;
  // The report's own event fires once per pass, so the list records how many passes were made.
  r.report.BeforePrint = [&] { passes.push_back(r.report.Pass()); };
  TPageSet set = r.report.Generate();
  EXPECT_EQ(passes, (std::vector<int>{1, 2}));
  // The total is unknown until the last page is laid out, so the first pass counts and the second
  // prints.
  EXPECT_EQ(Values(set, "Pagina"),
            (std::vector<std::string>{"Página 1 de 3", "Página 2 de 3", "Página 3 de 3"}));
  // Zero means that no generation is running.
  EXPECT_EQ(r.report.Pass(), 0);
  // Only a page number: one pass.
  v.SetVarType(TSystemVariableKind::PageNumber);
  // The handler is still attached and keeps appending, so the passes of the first run are dropped.
  passes.clear();
  r.report.Generate();
  EXPECT_EQ(passes, (std::vector<int>{1}));
}

TEST(Layout, SystemVariablesAndFormats) {
  // A fixed clock makes the printed dates predictable; half a day added to the date is 12:00.
  rtl::SetClock([] { return rtl::EncodeDate(2024, 3, 9) + 0.5; });
  ListingReport r(1);
  TBand& detail = r.report.Band(TBandKind::Detail);
  struct Case {
    TSystemVariableKind kind;
    std::string format, expected;
  };
  const Case cases[] = {{TSystemVariableKind::PrintDate, "", "09/03/2024"},
                        {TSystemVariableKind::PrintDate, "dd \"de\" mmmm", "09 de março"},
                        {TSystemVariableKind::PrintTime, "", "12:00:00"},
                        {TSystemVariableKind::PrintDateTime, "", "09/03/2024 12:00:00"}};
  int i = 0;
  for (const Case& c : cases) {
    // Numbered names tie each variable to its case, which the loop after generating relies on.
    auto& v = detail.Add<TSystemVariable>("Var" + std::to_string(i++));
    v.SetVarType(c.kind);
    // An empty format falls back on a default for the kind: date, time, or both.
    v.SetDisplayFormat(c.format);
  }
  TPageSet set = r.report.Generate();
  // Put back right after generating, so that later tests do not see the fixed time.
  rtl::SetClock(nullptr);
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(set.pages[0].FindText("Var" + std::to_string(k))->text, cases[k].expected) << k;
  }

  // Display formats of data texts by the value's type.
  TMemoryPipeline values("rbpl_V", "V", {"X"});
  // Used without a report or band: FormatValue works from the element's format and the value
  // alone.
  TDBText text("Texto");
  struct FormatCase {
    rtl::Variant value;
    std::string format, expected;
  };
  // Formats are written with a comma for thousands and a point for decimals, but printed the
  // Brazilian way: 1234.5 gives 1.234,50. A second section takes negatives, so -3 prints in
  // brackets without its sign. Masks on strings fill in digits around fixed characters, a leading
  // > turns letters to capitals, and null prints as nothing.
  const FormatCase formats[] = {
      {1234.5, "#,0.00", "1.234,50"},
      {-3, "#,0.00;(#,0.00)", "(3,00)"},
      {rtl::EncodeDate(2024, 1, 31), "dd/mm/yyyy", "31/01/2024"},
      {"192168001001", "000.000.000.000;0;", "192.168.001.001"},
      {"12345678000190", "00.000.000/0000-00;0;_", "12.345.678/0001-90"},
      {"abc", ">LLL;0;", "ABC"},
      {rtl::Variant::Null(), "#,0.00", ""},
      {"sem formato", "", "sem formato"},
  };
  for (const FormatCase& f : formats) {
    text.SetDisplayFormat(f.format);
    EXPECT_EQ(text.FormatValue(f.value), f.expected) << f.format;
  }
}

TEST(Layout, CheckBoxesMarkTheirValue) {
  TPipelineList pipelines;
  // One record matches the checked value and the other does not, which separates the frame from
  // the tick.
  TPipeline& p = pipelines.Add(Rows("F", {"FRETE"}, {{"C"}, {"S"}}));
  TReport report;
  report.SetPipelineOwner(&pipelines);
  report.SetDataPipeline(p);
  TBand& detail = report.Band(TBandKind::Detail);
  detail.SetHeight(5);
  TDBCheckBox& box = detail.Add<TDBCheckBox>("Carne");
  box.SetDataPipeline(p);
  box.SetDataField("FRETE");
  box.SetCheckedValue("C");
  box.SetBounds(0, 0, 4, 4);
  TPageSet set = report.Generate();
  int lines = 0, frames = 0;
  for (const TPageItem& item : set.pages[0].items) {
    // Each test counts as 0 or 1, so this tallies the page items by kind.
    lines += std::holds_alternative<TPageLine>(item);
    frames += std::holds_alternative<TPageShape>(item);
  }
  // The frame is drawn for both records, ticked or not.
  EXPECT_EQ(frames, 2);
  // A tick is made of two strokes.
  EXPECT_EQ(lines, 2);  // one tick, on the first record only
}

// A group header's event reopens the data a subreport reads, as the
// technical sheet does per product; the subreport lays its rows out inside
// the band and what follows it moves down.
TEST(Layout, EventsReopenDataThatSubreportsRead) {
  TPipelineList pipelines;
  TPipeline& products = pipelines.Add(Rows("Produtos", {"CODIGO"}, {{1}, {2}}));
  auto& items = static_cast<TMemoryPipeline&>(pipelines.Add(Rows("Itens", {"NOME"}, {})));
  // Rows makes pipelines that open themselves; here the event alone decides when the data is open.
  items.SetOpensItself(false);
  TReport report;
  report.SetPipelineOwner(&pipelines);
  report.SetDataPipeline("Produtos");
  TGroup& g = report.AddGroup("PorProduto", "CODIGO");
  g.Header().SetHeight(10);
  AddText(g.Header(), "Codigo", products, "CODIGO", 0);
  TSubReport& sub = g.Header().Add<TSubReport>("SubItens");
  // Designed with no height: the subreport takes whatever its rows need and the header band grows
  // with it.
  sub.SetBounds(10, 5, 100, 0);
  sub.Body().SetDataPipeline("Itens");
  sub.Body().Band(TBandKind::Detail).SetHeight(4);
  AddText(sub.Body().Band(TBandKind::Detail), "Nome", items, "NOME", 0, 4);
  AddLabel(sub.Body().Band(TBandKind::Summary), "FimItens", "fim", 0, 3);
  sub.Body().Band(TBandKind::Summary).SetHeight(3);
  TLabel& after = AddLabel(g.Header(), "Depois", "depois", 6);
  // The label's designed top of 6 is 1 mm below the subreport's zero-height bottom at 5, and that
  // 1 mm is what is kept.
  after.SetShiftRelativeTo(&sub, TShiftMode::KeepGap);
  // Runs before the header is laid out, so the subreport in that same band already reads the new
  // rows.
  g.Header().BeforePrint = [&] {
    items.Close();
    items.ClearRows();
    int code = products.FieldValue("CODIGO").AsInteger();
    // Product 1 gets two rows and product 2 four, so the subreport's height differs between the
    // headers.
    for (int i = 0; i < code * 2; ++i)
      items.AddRow({"item " + std::to_string(code) + "." + std::to_string(i)});
    items.Open();
  };
  TPageSet set = report.Generate();
  EXPECT_EQ(Values(set, "Nome"), (std::vector<std::string>{"item 1.0", "item 1.1", "item 2.0",
                                                           "item 2.1", "item 2.2", "item 2.3"}));
  const TPage& page = set.pages[0];
  // No margins are set, so the default of 6.35 mm applies, and the subreport's offset is added to
  // it.
  EXPECT_DOUBLE_EQ(page.TextsOf("Nome")[1]->left, 6.35 + 10);
  EXPECT_DOUBLE_EQ(page.TextsOf("Nome")[1]->top, 6.35 + 5 + 4);
  // Two rows of 4 mm and the 3 mm summary make the 11 mm height of the first subreport.
  EXPECT_DOUBLE_EQ(page.TextsOf("Depois")[0]->top, 6.35 + 5 + 11 + 1);  // gap 1 kept
  // The label ends at 17 + 5 = 22, which stretches the first header from 10 to 22 mm; the second
  // header follows at once, as there is no detail band.
  EXPECT_DOUBLE_EQ(page.TextsOf("Codigo")[1]->top, 6.35 + 22);          // the band grew
}

TEST(Layout, MasterDetailSubreportSplitsAcrossPages) {
  TPipelineList pipelines;
  TPipeline& orders = pipelines.Add(Rows("Pedidos", {"ID"}, {{1}, {2}}));
  std::vector<std::vector<rtl::Variant>> rows;
  // Order 1 has far more lines than a page holds, and order 2 has a single one to show that the
  // link moves on.
  for (int i = 0; i < 80; ++i) rows.push_back({1, i});
  rows.push_back({2, 100});
  TPipeline& lines = pipelines.Add(Rows("Linhas", {"PEDIDO", "N"}, rows));
  // Links the lines to the current order by ID = PEDIDO, so each detail band's subreport prints
  // that order's lines and no others.
  lines.SetMaster(&orders, {{"ID", "PEDIDO"}});
  TReport report;
  report.SetPipelineOwner(&pipelines);
  report.SetMargins({10, 10, 10, 10});
  report.SetDataPipeline(orders);
  TBand& detail = report.Band(TBandKind::Detail);
  AddText(detail, "Pedido", orders, "ID", 0);
  TSubReport& sub = detail.Add<TSubReport>("Sub");
  sub.SetBounds(0, 5, 100, 0);
  sub.Body().SetDataPipeline(lines);
  sub.Body().Band(TBandKind::Detail).SetHeight(5);
  AddText(sub.Body().Band(TBandKind::Detail), "Linha", lines, "N", 0);
  TPageSet set = report.Generate();
  // 1 + 80 lines of 5 mm = 405 mm: page 1 holds the order and 54 lines.
  ASSERT_EQ(set.pages.size(), 2u);
  // The page is usable from 10 to 287. The order takes 5 mm and 54 lines take 270, ending at 285;
  // one more would end at 290.
  EXPECT_EQ(set.pages[0].TextsOf("Linha").size(), 54u);
  // The subreport carries on at the top margin, as there is no page header and the order's text is
  // not repeated.
  EXPECT_DOUBLE_EQ(set.pages[1].TextsOf("Linha")[0]->top, 10);
  EXPECT_EQ(Values(set, "Linha").back(), "100");
  // No line is lost or printed twice at the page break: 80 + 1.
  EXPECT_EQ(Values(set, "Linha").size(), 81u);
  EXPECT_EQ(Values(set, "Pedido"), (std::vector<std::string>{"1", "2"}));
}

TEST(Layout, SubreportColumnsFillRowsLeftToRight) {
  TPipelineList pipelines;
  TPipeline& lines = pipelines.Add(Rows("Despesas", {"D"}, {{"a"}, {"b"}, {"c"}, {"d"}}));
  TReport report;
  report.SetPipelineOwner(&pipelines);
  // The report itself has no data pipeline; its detail band still prints once, which the four rows
  // expected below confirm.
  TBand& detail = report.Band(TBandKind::Detail);
  AddLabel(detail, "Antes", "antes", 0);
  TSubReport& sub = detail.Add<TSubReport>("Sub");
  // Three columns share this width: 197.298 / 3 = 65.766 mm each.
  sub.SetBounds(0, 5, 197.298, 0);
  sub.Body().SetColumns(3);
  sub.Body().SetDataPipeline(lines);
  // The title spans the columns and takes 4 mm, so rows start at 6.35 + 5 + 4 = 15.35.
  AddLabel(sub.Body().Band(TBandKind::Title), "Titulo", "Despesas", 0, 4);
  sub.Body().Band(TBandKind::Detail).SetHeight(4);
  AddText(sub.Body().Band(TBandKind::Detail), "Linha", lines, "D", 0, 4, 0, 60);
  AddLabel(sub.Body().Band(TBandKind::Summary), "Fim", "fim", 0, 3);
  TLabel& depois = AddLabel(detail, "Depois", "depois", 6);
  // Below puts the label directly under the subreport and drops the designed 1 mm gap, unlike
  // KeepGap.
  depois.SetShiftRelativeTo(&sub, TShiftMode::Below);
  TPageSet set = report.Generate();
  ASSERT_EQ(set.pages.size(), 1u);
  const auto linhas = set.pages[0].TextsOf("Linha");
  ASSERT_EQ(linhas.size(), 4u);
  // The margins are 6.35 mm: columns of 65.766 mm at 6.35, 72.116, 137.882.
  const double lefts[] = {6.35, 72.116, 137.882, 6.35};
  const double tops[] = {15.35, 15.35, 15.35, 19.35};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(linhas[i]->left, lefts[i], 1e-9) << i;
    EXPECT_NEAR(linhas[i]->top, tops[i], 1e-9) << i;
  }
  // The summary takes the full width under the last row; what follows the
  // subreport comes under it.
  EXPECT_NEAR(set.pages[0].TextsOf("Fim")[0]->top, 23.35, 1e-9);
  EXPECT_NEAR(set.pages[0].TextsOf("Fim")[0]->left, 6.35, 1e-9);
  // The summary starts at 23.35 and is 3 mm high, so the label follows at 26.35.
  EXPECT_NEAR(set.pages[0].TextsOf("Depois")[0]->top, 26.35, 1e-9);
  // The column count is checked when it is set, before anything is generated.
  EXPECT_EQ(ErrorOf([&] { sub.Body().SetColumns(0); }), "A report needs at least one column");
}

TEST(Layout, LongMemoSplitsBetweenLinesAndKeptBandsMoveWhole) {
  ListingReport r(1);
  TBand& detail = r.report.Band(TBandKind::Detail);
  detail.Remove("N");
  TDBMemo& memo = detail.Add<TDBMemo>("Texto");
  memo.SetBounds(0, 0, 150, 5);
  memo.SetStretch(true);
  std::string text;
  // The text ends in a line break, which must not count as an extra empty line: exactly 100 are
  // expected.
  for (int i = 1; i <= 100; ++i) text += "linha " + std::to_string(i) + "\n";
  TMemoryPipeline notes("rbpl_Notas", "Notas", {"T"});
  notes.AddRow({text});
  notes.SetOpensItself(true);
  // AddReference makes the pipeline known to the list while it stays a local of this test, whereas
  // Add takes ownership.
  r.pipelines.AddReference(&notes);
  r.report.SetDataPipeline(notes);
  memo.SetDataPipeline(notes);
  memo.SetDataField("T");
  TPageSet set = r.report.Generate();
  double line = detail::LineHeight(memo.Font()) / PointsPerUnit(TUnits::Millimeters);
  ASSERT_GE(set.pages.size(), 2u);
  size_t lines = 0;
  for (const TPage& page : set.pages) {
    for (const TPageText* t : page.TextsOf("Texto")) {
      // The bottom of each line is checked, not just its top, so a line cut by the footer's edge
      // would fail.
      EXPECT_LE(t->top + line, 277 + 1e-9) << t->text;  // never into the footer
      ++lines;
    }
  }
  EXPECT_EQ(lines, 100u);
  EXPECT_DOUBLE_EQ(set.pages[1].TextsOf("Texto")[0]->top, 20);
  // The first page's count plus one must be the next line's number, so the split neither drops nor
  // repeats a line.
  EXPECT_EQ(set.pages[1].TextsOf("Texto")[0]->text,
            "linha " + std::to_string(set.pages[0].TextsOf("Texto").size() + 1));

  // A band that keeps together goes to the next page whole.
  ListingReport filler(24);  // 24 rows leave 17 mm on the first page
  // The rows end at 20 + 240 = 260 and the footer starts at 277, so this 30 mm band cannot fit in
  // the 17 mm left.
  TBand& keep = filler.report.Band(TBandKind::Summary);
  keep.SetHeight(30);
  keep.SetKeepTogether(true);
  AddLabel(keep, "Bloco", "bloco", 25);
  set = filler.report.Generate();
  ASSERT_EQ(set.pages.size(), 2u);
  // The label is 25 mm down in the band, so its place on page 2 shows that the band was not split.
  EXPECT_DOUBLE_EQ(set.pages[1].FindText("Bloco")->top, 20 + 25);
}

TEST(Layout, PicturesFitTheirBox) {
  struct Case {
    bool stretch, aspect, center;
    double left, top, width, height;
  };
  // A 96 x 48 pixel picture (25.4 x 12.7 mm) in a 40 x 40 mm box.
  const Case cases[] = {
      {false, false, false, 0, 0, 25.4, 12.7},      // natural size
      {true, false, false, 0, 0, 40, 40},           // stretched
      {true, true, false, 0, 0, 40, 20},            // stretched, aspect kept
      {true, true, true, 0, 10, 40, 20},            // and centred
      {false, true, true, 7.3, 13.65, 25.4, 12.7},  // aspect kept never enlarges
  };
  for (const Case& c : cases) {
    // Everything is made anew for each case, so no setting carries over from the one before.
    TPipelineList pipelines;
    TPipeline& photos = pipelines.Add(
        Rows("Fotos", {"ARQUIVO", "NOME_ARQUIVO"}, {{testing::SolidBmp(96, 48), "foto.BMP"}}));
    testing::PictureReport pictures(pipelines, photos);
    TDBImage& image = pictures.image;
    image.SetStretch(c.stretch);
    image.SetMaintainAspectRatio(c.aspect);
    image.SetCenter(c.center);
    TPageSet set = pictures.report.Generate();
    ASSERT_EQ(set.pages[0].items.size(), 1u);
    // std::get throws if the page's single item is not an image, which also fails the test.
    const auto& item = std::get<TPageImage>(set.pages[0].items[0]);
    // At 96 pixels to the inch the picture is 25.4 x 12.7 mm. Centring halves what is left of the
    // box: (40 - 20) / 2 = 10 for the stretched one, and (40 - 25.4) / 2 = 7.3 by (40 - 12.7) / 2
    // = 13.65 for the natural size.
    EXPECT_NEAR(item.left, c.left, 1e-9);
    EXPECT_NEAR(item.top, c.top, 1e-9);
    EXPECT_NEAR(item.width, c.width, 1e-9);
    EXPECT_NEAR(item.height, c.height, 1e-9);
    // Fitting changes the drawn size while the bitmap keeps its own pixels.
    EXPECT_EQ(item.bitmap->width, 96);
    // Set by the fixture's OnPrint from the extension in "foto.BMP", so this also shows that the
    // event ran.
    EXPECT_EQ(image.PictureType(), TPictureType::Bitmap);
  }
}

TEST(Layout, AnUnreadablePictureLeavesItsBoxEmptyWhenHandled) {
  TPipelineList pipelines;
  TPipeline& photos =
      pipelines.Add(Rows("Fotos", {"ARQUIVO", "DESCRICAO"},
                         {{std::string("II*\0", 4), "tiff"}, {testing::SolidBmp(4, 4), "bitmap"}}));
  TReport report;
  report.SetPipelineOwner(&pipelines);
  report.SetDataPipeline(photos);
  TBand& detail = report.Band(TBandKind::Detail);
  detail.SetHeight(20);
  TDBImage& image = detail.Add<TDBImage>("Foto");
  image.SetDataPipeline(photos);
  image.SetDataField("ARQUIVO");
  image.SetBounds(0, 0, 10, 10);
  // The type is fixed rather than detected, so the TIFF bytes reach the bitmap decoder and fail
  // with its message.
  image.SetPictureType(TPictureType::Bitmap);
  AddText(detail, "Descricao", photos, "DESCRICAO", 12);
  // Unhandled, the decoder's error ends the report.
  EXPECT_THROW(report.Generate(), rtl::Exception);
  std::vector<std::string> errors;
  // With a handler the error is passed on as text and the report goes on. The run that failed
  // above must not keep this one from starting.
  image.OnPictureError = [&](const std::string& reason) { errors.push_back(reason); };
  TPageSet set = report.Generate();
  EXPECT_EQ(errors, std::vector<std::string>{"Invalid picture: not a bitmap"});
  int images = 0;
  for (const TPageItem& item : set.pages[0].items)
    images += std::holds_alternative<TPageImage>(item);
  // The picture of the second record is still drawn after the first one failed.
  EXPECT_EQ(images, 1);
  ASSERT_EQ(set.pages[0].TextsOf("Descricao").size(), 2u);
  // The empty box does not shrink its band: the texts stay one full band height, 20 mm, apart.
  EXPECT_EQ(set.pages[0].TextsOf("Descricao")[1]->top - set.pages[0].TextsOf("Descricao")[0]->top,
            20);
}

TEST(Layout, UnitsAndOrientation) {
  TReport report;
  // Set first, so the margins and bounds that follow are given in inches.
  report.SetUnits(TUnits::Inches);
  report.SetPaperSize(TPaperSize::Letter);
  report.SetOrientation(TOrientation::Landscape);
  report.SetMargins({0.5, 0.25, 0.5, 0.25});
  AddLabel(report.Band(TBandKind::Title), "L", "x", 0.1, 0.2, 1, 2);
  TPageSet set = report.Generate();
  // Landscape swaps the sides of Letter paper, 8.5 x 11 inches.
  EXPECT_NEAR(set.pages[0].width, 11, 1e-9);
  EXPECT_NEAR(set.pages[0].height, 8.5, 1e-9);
  EXPECT_EQ(set.units, TUnits::Inches);
  // Left margin 0.5 plus the label's left of 1; below, the top margin 0.25 plus 0.1.
  EXPECT_DOUBLE_EQ(set.pages[0].FindText("L")->left, 1.5);
  EXPECT_DOUBLE_EQ(set.pages[0].FindText("L")->top, 0.35);
  report.SetUnits(TUnits::ScreenPixels);
  report.SetPaperSize(TPaperSize::A4);
  report.SetOrientation(TOrientation::Portrait);
  // 210 mm / 25.4 * 96 gives about 793.7 pixels.
  EXPECT_NEAR(report.PageWidth(), 793.7, 0.05);
}

TEST(Layout, ErrorsNameWhatIsMissing) {
  TPipelineList pipelines;
  auto& closed = static_cast<TMemoryPipeline&>(pipelines.Add(Rows("Fechado", {"A"}, {{1}})));
  // The report does not open such a pipeline by itself, so it has to find it open already.
  closed.SetOpensItself(false);
  struct Case {
    std::string pipeline, field, message;
  };
  const Case cases[] = {
      {"Nenhum", "A", "Pipeline 'Nenhum' not found (report 'R')"},
      {"Fechado", "A", "Pipeline 'rbpl_Fechado' is not open (report 'R')"},
  };
  for (const Case& c : cases) {
    TReport report("R");
    report.SetPipelineOwner(&pipelines);
    report.SetDataPipeline(c.pipeline);
    // The first message quotes the name asked for, the second the pipeline's own "rbpl_" name;
    // both add the report's name.
    EXPECT_EQ(ErrorOf([&] { report.Generate(); }), c.message);
  }
  // Opened so that generation gets past the check above and reaches the missing field.
  closed.Open();
  TReport report("R");
  report.SetPipelineOwner(&pipelines);
  report.SetDataPipeline("Fechado");
  AddText(report.Band(TBandKind::Detail), "T", closed, "B", 0);
  EXPECT_EQ(ErrorOf([&] { report.Generate(); }), "Field 'B' not found in pipeline 'rbpl_Fechado'");
  // A run ended by an error must also put the pass back to 0, the idle state.
  EXPECT_EQ(report.Pass(), 0);
}

}  // namespace
}  // namespace report
