// The report model: pipelines (walking, look-up by name, master links),
// component names, placement links and page settings.
#include <gtest/gtest.h>

#include "fixture.h"
#include "report/report.h"
#include "rtl/exceptions.h"

namespace report {
namespace {

using testing::ErrorOf;
using testing::Rows;

// The rows are in place before Open, yet reading a field of a closed pipeline fails. Messages use
// the component name, 'rbpl_' plus the 'P' given to Rows.
TEST(Model, MemoryPipelineWalksAsADataset) {
  auto p = Rows("P", {"A", "B"}, {{1, "um"}, {2, "dois"}});
  EXPECT_EQ(ErrorOf([&] { p->FieldValue("A"); }), "Pipeline 'rbpl_P' is not open");
  p->Open();
  EXPECT_FALSE(p->Eof());
  EXPECT_EQ(p->FieldValue("b").AsString(), "um");  // field names ignore case
  p->Next();
  p->Next();  // past the last: Eof, still on the last record
  EXPECT_TRUE(p->Eof());
  EXPECT_EQ(p->FieldValue("A").AsInteger(), 2);
  // Eof is a state of the last record, not a position of its own: Prior clears it and moves from
  // record 2 straight to record 1.
  p->Prior();
  EXPECT_FALSE(p->Eof());
  EXPECT_EQ(p->FieldValue("A").AsInteger(), 1);
  EXPECT_EQ(ErrorOf([&] { p->FieldValue("C"); }), "Field 'C' not found in pipeline 'rbpl_P'");
  EXPECT_EQ(ErrorOf([&] { p->AddRow({1}); }), "Pipeline 'rbpl_P': a row needs 2 values");
  // The pipeline stays open without rows, so reading a known field gives Null instead of the "is
  // not open" error.
  p->ClearRows();
  p->First();
  EXPECT_TRUE(p->Eof());
  EXPECT_TRUE(p->FieldValue("A").IsNull());
}

// A pipeline answers to its user name in any case and to its 'rbpl_' name. The addresses are
// compared to show that the very object Add returned is found.
TEST(Model, PipelinesAreFoundByUserOrComponentName) {
  TPipelineList list;
  TPipeline& a = list.Add(Rows("Produto", {"X"}, {}));
  TPipeline& b = list.Add(Rows("Itens", {"X"}, {}));
  EXPECT_EQ(list.FindPipeline("PRODUTO"), &a);
  EXPECT_EQ(list.FindPipeline("rbpl_Itens"), &b);
  EXPECT_EQ(list.FindPipeline("Outro"), nullptr);
  EXPECT_EQ(ErrorOf([&] { list.Add(Rows("Produto", {"X"}, {})); }),
            "A pipeline named 'rbpl_Produto' already exists");
  b.SetMaster(&a, {{"X", "X"}});
  // `a` is already the master of `b`, so this would close a circle of two. It is refused even
  // though no linked fields are given.
  EXPECT_EQ(ErrorOf([&] { a.SetMaster(&b, {}); }),
            "Pipeline 'rbpl_Produto' cannot be its own master");
  // Removing a master frees its details, and the name can be used again.
  EXPECT_TRUE(list.Remove("rbpl_Produto"));
  EXPECT_EQ(b.Master(), nullptr);
  // A name that is no longer there gives false, not an exception.
  EXPECT_FALSE(list.Remove("rbpl_Produto"));
  list.Add(Rows("Produto", {"X"}, {}));
}

// The report, its groups, regions and subreport bodies share one set of names, so the elements are
// placed at different depths here to show that look-up and the duplicate check reach them all.
TEST(Model, NamesAreUniqueAndFoundAnywhere) {
  TReport report("R");
  TBand& detail = report.Band(TBandKind::Detail);
  TRegion& region = detail.Add<TRegion>("Regiao");
  region.Add<TLabel>("DentroDaRegiao");
  TSubReport& sub = detail.Add<TSubReport>("Sub");
  TGroup& inner = sub.Body().AddGroup("GrupoInterno", "X");
  inner.Header().Add<TLabel>("NoSubrelatorio");
  TGroup& g = report.AddGroup("Grupo", "X");
  EXPECT_NE(report.Find<TLabel>("dentrodaregiao"), nullptr);
  EXPECT_NE(report.Find<TLabel>("NoSubrelatorio"), nullptr);
  // The name exists but belongs to a label; asking for another type gives nullptr, just as for an
  // unknown name.
  EXPECT_EQ(report.Find<TMemo>("NoSubrelatorio"), nullptr);
  EXPECT_EQ(report.FindGroup("GrupoInterno"), &inner);
  EXPECT_EQ(report.FindBandByName("GrupoHeader"), &g.Header());
  // One name from each place: a region in the band, a label inside the subreport's group header, a
  // group, and the report itself.
  const char* taken[] = {"Regiao", "NoSubrelatorio", "Grupo", "R"};
  for (const char* name : taken) {
    EXPECT_EQ(ErrorOf([&] { detail.Add<TLabel>(name); }),
              std::string("A component named '") + name + "' already exists in report 'R'");
  }
  // The check also works the other way round: a group cannot take an element's name.
  EXPECT_EQ(ErrorOf([&] { report.AddGroup("Sub", "X"); }),
            "A component named 'Sub' already exists in report 'R'");
  EXPECT_EQ(ErrorOf([&] { report.Band(TBandKind::GroupHeader); }),
            "Group bands belong to their group (TGroup::Header, TGroup::Footer)");
  EXPECT_EQ(ErrorOf([&] { report.SetColumns(0); }), "A report needs at least one column");
  EXPECT_EQ(&report.Band(TBandKind::Detail), &detail);  // one band per kind
}

// With B following A and C following B, letting A follow C closes a circle of three, which shows
// only when the whole chain is followed.
TEST(Model, ShiftLinksStayInTheirBandAndNeverCircle) {
  TReport report("R");
  TBand& detail = report.Band(TBandKind::Detail);
  TLabel& a = detail.Add<TLabel>("A");
  TLabel& b = detail.Add<TLabel>("B");
  TLabel& c = detail.Add<TLabel>("C");
  TLabel& other = report.Band(TBandKind::Summary).Add<TLabel>("Outro");
  b.SetShiftRelativeTo(&a);
  c.SetShiftRelativeTo(&b, TShiftMode::Below);
  EXPECT_EQ(c.ShiftMode(), TShiftMode::Below);
  EXPECT_EQ(ErrorOf([&] { a.SetShiftRelativeTo(&c); }),
            "Element 'A' cannot shift relative to 'C': the placement would go round in a circle");
  EXPECT_EQ(ErrorOf([&] { a.SetShiftRelativeTo(&other); }),
            "Element 'A' can only shift relative to an element of its own band or region ('Outro'"
            " is not)");
  EXPECT_EQ(ErrorOf([&] { a.SetDataField("X"); }), "Element 'A' reads no data");
  // Removing an element frees what followed it.
  EXPECT_TRUE(detail.Remove("B"));
  // C followed B and B followed A, but C is not handed on to A: it loses its link and its mode
  // goes back to None.
  EXPECT_EQ(c.ShiftRelativeTo(), nullptr);
  EXPECT_EQ(c.ShiftMode(), TShiftMode::None);
  // Also inside a region of the band, freeing what followed it there.
  TRegion& region = detail.Add<TRegion>("Regiao");
  TLabel& inner = region.Add<TLabel>("Dentro");
  region.Add<TLabel>("Seguinte").SetShiftRelativeTo(&inner);
  EXPECT_TRUE(detail.Remove("Dentro"));
  EXPECT_EQ(report.FindElement("Dentro"), nullptr);
  EXPECT_EQ(report.FindElement("Seguinte")->ShiftRelativeTo(), nullptr);
  EXPECT_FALSE(detail.Remove("Dentro"));
}

// A change of units converts the stored sizes, so 20 mm of margin becomes about 0.787 inches.
TEST(Model, PaperAndMarginsKeepTheirSizeAcrossUnits) {
  TReport report;
  EXPECT_DOUBLE_EQ(report.PageWidth(), 210);
  report.SetMargins({10, 20, 10, 20});
  report.SetUnits(TUnits::Inches);
  EXPECT_NEAR(report.Margins().top, 20 / 25.4, 1e-12);
  EXPECT_NEAR(report.PageHeight(), 297 / 25.4, 1e-12);
  // The size is read in the units set at that moment, here inches; at 96 pixels per inch the width
  // of 4 becomes 384.
  report.SetCustomPaper(4, 6);
  report.SetUnits(TUnits::ScreenPixels);
  EXPECT_NEAR(report.PageWidth(), 384, 1e-9);
  EXPECT_EQ(report.PaperSize(), TPaperSize::Custom);
  EXPECT_DOUBLE_EQ(ConvertUnits(1, TUnits::Inches, TUnits::Millimeters), 25.4);
}

}  // namespace
}  // namespace report
