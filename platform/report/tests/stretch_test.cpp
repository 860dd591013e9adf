// Growing content on the page model: a stretching memo grows its band and
// pushes what is set to shift below it, on one page and across a page break
// (where the page header comes again); a subreport's rows push what follows
// it; the overlap check finds text printed over text or out of its band;
// definitions that cannot be laid out fail with a clear message.
//
// What was checked by hand, on the PDFs these reports give (pdftoppm -r 60,
// OST_REPORT_PDF_DIR set): the memo's lines run down the band without a gap,
// "abaixo do texto" and "assinatura" sit under its last line on the page
// where it ends, the page header repeats at the top of the second page and
// nothing reaches into the page footer; the thirty subreport rows run from
// under "antes" to the summary "total", which follows the last row.
#include <gtest/gtest.h>

#include "fixture.h"
#include "report/page_check.h"
#include "report/report.h"
#include "text_layout.h"

namespace report {
namespace {

using testing::AddLabel;
using testing::AddText;
using testing::ErrorOf;
using testing::Rows;

double LineOf(const TFont& font) {
  return detail::LineHeight(font) / PointsPerUnit(TUnits::Millimeters);
}

// A4 in millimetres, margins 10, page header and footer 10: the body runs
// from 20 to 277. The detail band (23 high) holds a caption, a stretching
// memo at 5 and, shifted below it, "Abaixo" (2 under the memo) and below
// that "Assinatura" (1 under "Abaixo"); "Lado" stays beside the memo.
struct MemoReport {
  TReport report{"Memo"};
  TMemo* memo = nullptr;

  explicit MemoReport(int lines, double filler = 0) {
    report.SetMargins({10, 10, 10, 10});
    TBand& header = report.Band(TBandKind::PageHeader);
    header.SetHeight(10);
    AddLabel(header, "Titulo", "Relatório de observações", 0);
    if (filler > 0) {
      TBand& title = report.Band(TBandKind::Title);
      title.SetHeight(filler);
      AddLabel(title, "Capa", "capa", 0);
    }
    TBand& detail = report.Band(TBandKind::Detail, "ppDetailBand1");
    detail.SetHeight(23);
    AddLabel(detail, "Rotulo", "Observações:", 0);
    memo = &detail.Add<TMemo>("Obs");
    memo->SetBounds(0, 5, 60, 5);
    memo->SetStretch(true);
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "linha " + std::to_string(i) + "\n";
    memo->SetText(text);
    AddLabel(detail, "Abaixo", "abaixo do texto", 12).SetShiftRelativeTo(memo);
    AddLabel(detail, "Assinatura", "assinatura", 18)
        .SetShiftRelativeTo(detail.FindElement("Abaixo"));
    AddLabel(detail, "Lado", "ao lado", 12, 5, 70);
    TBand& footer = report.Band(TBandKind::PageFooter);
    footer.SetHeight(10);
    AddLabel(footer, "Rodape", "rodapé", 0);
    AddLabel(report.Band(TBandKind::Summary), "Fim", "fim", 0);
  }
};

TEST(Stretch, AMemoGrowsItsBandAndMovesTheElementsShiftedBelowIt) {
  MemoReport r(6);
  TPageSet set = r.report.Generate();
  KeepPdfForReview(set, "stretch_one_page");
  ASSERT_EQ(set.pages.size(), 1u);
  const TPage& page = set.pages[0];
  const double line = LineOf(r.memo->Font());
  const double memo_bottom = 20 + 5 + 6 * line;
  ASSERT_EQ(page.TextsOf("Obs").size(), 6u);
  EXPECT_NEAR(page.FindText("Abaixo")->top, memo_bottom + 2, 1e-9);
  EXPECT_NEAR(page.FindText("Assinatura")->top, memo_bottom + 2 + 5 + 1, 1e-9);
  EXPECT_DOUBLE_EQ(page.FindText("Lado")->top, 20 + 12);  // not set to shift
  // The band grew to its lowest element; the summary follows it.
  EXPECT_NEAR(page.FindText("Fim")->top, memo_bottom + 2 + 5 + 1 + 5, 1e-9);
  const TPageBand& detail = page.bands[1];
  EXPECT_EQ(detail.name, "ppDetailBand1");
  EXPECT_NEAR(detail.top, 20, 1e-9);
  EXPECT_NEAR(detail.height, memo_bottom + 13 - 20, 1e-9);
  EXPECT_EQ(OverlapFaults(set), std::vector<std::string>{});

  // A short memo leaves the band at its designed height.
  r.memo->SetText("uma linha");
  set = r.report.Generate();
  EXPECT_NEAR(set.pages[0].FindText("Abaixo")->top, 20 + 5 + line + 2, 1e-9);
  EXPECT_DOUBLE_EQ(set.pages[0].FindText("Fim")->top, 43);
}

TEST(Stretch, ABandThatNoLongerFitsGoesOnUnderTheNextPagesHeader) {
  // Cases: the memo itself runs over; the memo ends on the first page and
  // only the shifted elements move to the next one.
  struct Case {
    int lines;
    double filler;
  };
  for (const Case c : {Case{80, 0}, Case{10, 210}}) {
    SCOPED_TRACE(c.lines);
    MemoReport r(c.lines, c.filler);
    TPageSet set = r.report.Generate();
    KeepPdfForReview(set, "stretch_break_" + std::to_string(c.lines));
    ASSERT_EQ(set.pages.size(), 2u);
    const double line = LineOf(r.memo->Font());
    size_t printed = 0;
    for (const TPage& page : set.pages) {
      EXPECT_NE(page.FindText("Titulo"), nullptr);
      EXPECT_DOUBLE_EQ(page.FindText("Rodape")->top, 277);
      for (const TPageText* t : page.TextsOf("Obs")) {
        EXPECT_LE(t->top + line, 277 + 1e-9) << t->text;
        ++printed;
      }
    }
    EXPECT_EQ(printed, size_t(c.lines));
    const TPage& second = set.pages[1];
    const auto rest = second.TextsOf("Obs");
    const double memo_bottom = rest.empty() ? 20 - 2 : rest.back()->top + line;
    ASSERT_NE(second.FindText("Abaixo"), nullptr);
    if (!rest.empty()) {
      EXPECT_DOUBLE_EQ(rest.front()->top, 20);
    }
    EXPECT_NEAR(second.FindText("Abaixo")->top, memo_bottom + 2, 1e-9);
    EXPECT_NEAR(second.FindText("Assinatura")->top, memo_bottom + 2 + 6, 1e-9);
    EXPECT_NEAR(second.FindText("Fim")->top, memo_bottom + 2 + 6 + 5, 1e-9);
    EXPECT_EQ(OverlapFaults(set), std::vector<std::string>{});
  }
}

TEST(Stretch, ASubreportsRowsPushTheSummary) {
  // 30 rows of 8 mm fit under "antes" on one page; of 9 mm they go on to
  // the second, under its page header.
  for (const double row : {8.0, 9.0}) {
    SCOPED_TRACE(row);
    TPipelineList pipelines;
    std::vector<std::vector<rtl::Variant>> rows;
    for (int i = 1; i <= 30; ++i) rows.push_back({i});
    TPipeline& lines = pipelines.Add(Rows("Linhas", {"N"}, rows));
    TReport report("Sub");
    report.SetPipelineOwner(&pipelines);
    report.SetMargins({10, 10, 10, 10});
    report.Band(TBandKind::PageHeader).SetHeight(10);
    AddLabel(report.Band(TBandKind::PageHeader), "Titulo", "linhas", 0);
    TBand& title = report.Band(TBandKind::Title);
    title.SetHeight(10);
    AddLabel(title, "Antes", "antes", 0);
    TSubReport& sub = title.Add<TSubReport>("Itens");
    sub.SetBounds(0, 5, 100, 5);
    sub.Body().SetDataPipeline(lines);
    sub.Body().Band(TBandKind::Detail).SetHeight(row);
    AddText(sub.Body().Band(TBandKind::Detail), "Linha", lines, "N", 0);
    AddLabel(title, "Depois", "depois", 12).SetShiftRelativeTo(&sub);  // 2 under the subreport
    AddLabel(report.Band(TBandKind::Summary), "Total", "total", 0);
    report.Band(TBandKind::PageFooter).SetHeight(10);
    TPageSet set = report.Generate();
    KeepPdfForReview(set, "subreport_" + std::to_string(int(row)));
    const double end = 20 + 5 + 30 * row;
    if (end <= 277) {
      ASSERT_EQ(set.pages.size(), 1u);
      EXPECT_DOUBLE_EQ(set.pages[0].FindText("Depois")->top, end + 2);
      EXPECT_DOUBLE_EQ(set.pages[0].FindText("Total")->top, end + 2 + 5);
    } else {
      ASSERT_EQ(set.pages.size(), 2u);
      const auto first = set.pages[0].TextsOf("Linha");
      const auto second = set.pages[1].TextsOf("Linha");
      EXPECT_EQ(first.size() + second.size(), 30u);
      EXPECT_DOUBLE_EQ(second.front()->top, 20);
      const double bottom = second.back()->top + row;
      EXPECT_DOUBLE_EQ(set.pages[1].FindText("Depois")->top, bottom + 2);
      EXPECT_DOUBLE_EQ(set.pages[1].FindText("Total")->top, bottom + 2 + 5);
    }
    EXPECT_EQ(OverlapFaults(set), std::vector<std::string>{});
  }
}

TEST(Stretch, TheOverlapCheckFindsTextOverTextAndOutsideItsBand) {
  MemoReport r(4);
  TBand& detail = r.report.Band(TBandKind::Detail);
  // Left where it was designed, under a memo that grew over it.
  AddLabel(detail, "Preso", "fixo sob o texto", 10);
  // Bigger than the band: its ink reaches under the band's bottom.
  TLabel& big = AddLabel(r.report.Band(TBandKind::Summary), "Grande", "grande", 0, 3, 50);
  big.Font().size = 20;
  r.report.Band(TBandKind::Summary).SetHeight(3);
  r.report.Band(TBandKind::Summary).SetPrintHeight(TPrintHeight::Dynamic);
  const std::vector<std::string> faults = OverlapFaults(r.report.Generate());
  ASSERT_EQ(faults.size(), 3u) << ::testing::PrintToString(faults);
  // The memo's second and third lines (from 25 + 3.94 mm) both cross it.
  EXPECT_EQ(faults[0].rfind("page 1: 'Obs' \"linha 2\" (10.00, 28.94 to ", 0), 0u) << faults[0];
  EXPECT_NE(faults[0].find(" overlaps 'Preso' \"fixo sob o texto\" (10.00, 30.00 to "),
            std::string::npos)
      << faults[0];
  EXPECT_NE(faults[1].find(" overlaps 'Obs' \"linha 3\""), std::string::npos) << faults[1];
  EXPECT_NE(faults[2].find("'Grande' \"grande\" (60.00, "), std::string::npos) << faults[2];
  EXPECT_NE(faults[2].find(" leaves its band 'Summary' (10.00, "), std::string::npos) << faults[2];
}

TEST(Stretch, ADefinitionThatCannotBeLaidOutFailsLoudly) {
  // One element higher than an empty page's body, even in a band kept
  // together; and a page footer whose memo grows.
  MemoReport tall(1);
  TBand& summary = tall.report.Band(TBandKind::Summary);
  summary.SetKeepTogether(true);
  summary.SetName("ppSummaryBand1");
  AddLabel(summary, "Alto", "alto", 0, 300);
  EXPECT_EQ(ErrorOf([&] { tall.report.Generate(); }),
            "Report 'Memo': an element of band 'ppSummaryBand1' is higher than the room an "
            "empty page leaves for it (257.00)");

  MemoReport grows(1);
  TBand& footer = grows.report.Band(TBandKind::PageFooter);
  footer.SetName("ppFooterBand1");
  TMemo& notes = footer.Add<TMemo>("Notas");
  notes.SetBounds(0, 5, 60, 5);
  notes.SetStretch(true);
  notes.SetText("um\ndois\ntrês\nquatro");
  EXPECT_EQ(
      ErrorOf([&] { grows.report.Generate(); })
          .rfind("Report 'Memo': the page footer 'ppFooterBand1' is 10.00 high but its contents "
                 "need ",
                 0),
      0u);
}

}  // namespace
}  // namespace report
