// The report on forms: labels translated by the form's translator, the print
// dialog before printing, and the viewer's pages, zoom and scrolling.
#include "report/vcl_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "i18n/translator.h"
#include "vcl_test_support.h"

namespace report {
namespace {

using testing::ErrorOf;
namespace fs = std::filesystem;

// Sets up a form that holds a report component with a label, a memo and 120 data rows, so that
// each test starts from the same untranslated, ungenerated report.
class ReportOnForms : public vcl::testing::VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    form_ = vcl::Create<vcl::testing::TestBaseForm>(vcl::Application(), "F_Relatorio");
    holder_ = vcl::Create<TReportComponent>(*form_, "ppRelatorio");
    TReport& r = holder_->Report();
    r.SetName("Pedido");
    TBand& title = r.Band(TBandKind::Title);
    title.SetHeight(10);
    testing::AddLabel(title, "ppLabel1", "Fornecedor:", 0);
    TMemo& memo = title.Add<TMemo>("ppMemo1");
    memo.SetText("Leia com atenção");
    memo.SetBounds(50, 0, 60, 5);
    auto rows = testing::Rows("Itens", {"N"}, {});
    // At 10 mm each the rows need 1200 mm, more than four A4 pages of 297 mm, which gives the
    // viewer test pages to turn.
    for (int i = 1; i <= 120; ++i) rows->AddRow({i});
    TBand& detail = r.Band(TBandKind::Detail);
    detail.SetHeight(10);
    testing::AddText(detail, "N", *rows, "N", 0);
    r.SetDataPipeline(*rows);
    // This comes after the uses of `*rows`, because the move leaves `rows` empty. The references
    // taken above stay good, since the pipeline itself does not move.
    pipelines_.Add(std::move(rows));
    r.SetPipelineOwner(&pipelines_);
  }
  // The report's detail band and text refer to a pipeline kept here, so the list has to be there
  // whenever a test generates.
  TPipelineList pipelines_;
  // Form and component are created with an owner (the application and the form), so the fixture
  // keeps plain pointers and deletes neither.
  vcl::testing::TestBaseForm* form_ = nullptr;
  TReportComponent* holder_ = nullptr;
};

TEST_F(ReportOnForms, FormTranslatorTranslatesReportTexts) {
  auto* dispatcher = vcl::Create<i18n::TsiLangDispatcher>(vcl::Application(), "siLangDispatcher");
  dispatcher->SetLangNames({"Português", "Español", "English"});
  // Puts a component on the form for each label and memo, under the same name; these are what the
  // translator's "ppLabel1" and "ppMemo1" entries refer to.
  holder_->PublishTexts();
  auto* lang = vcl::Create<i18n::TsiLang>(*form_, "siLang_F_Relatorio");
  lang->AddProperty("ppLabel1", "Caption", {"Fornecedor:", "Proveedor:", "Supplier:"});
  // A memo's text is reached as "Caption" too. The third language is left out on purpose for the
  // last check below.
  lang->AddProperty("ppMemo1", "Caption", {"Leia com atenção", "Lea con atención"});
  lang->SetLangDispatcher(dispatcher);
  EXPECT_EQ(holder_->Report().Generate().pages[0].FindText("ppLabel1")->text, "Fornecedor:");
  // Languages count from 1, so 2 is "Español".
  dispatcher->SetActiveLanguage(2);
  TPageSet pages = holder_->Report().Generate();
  EXPECT_EQ(pages.pages[0].FindText("ppLabel1")->text, "Proveedor:");
  EXPECT_EQ(pages.pages[0].FindText("ppMemo1")->text, "Lea con atención");
  dispatcher->SetActiveLanguage(3);
  // Read from the report without generating: the translation is written into the definition
  // itself.
  EXPECT_EQ(holder_->Report().Find<TLabel>("ppLabel1")->Caption(), "Supplier:");
  // The memo has no third text, so it goes back to the first language instead of keeping the
  // Spanish one.
  EXPECT_EQ(holder_->Report().Find<TMemo>("ppMemo1")->Text(), "Leia com atenção");
}

TEST_F(ReportOnForms, TextLinksFollowTheReportAndClashesAreRefused) {
  holder_->PublishTexts();
  ASSERT_NE(form_->FindComponent("ppLabel1"), nullptr);
  // A new report replaces the links; the old names go.
  auto other = std::make_unique<TReport>("Outro");
  testing::AddLabel(other->Band(TBandKind::Title), "ppLabel9", "Nove", 0);
  // No second PublishTexts is needed: once texts are published, setting another report publishes
  // its texts as well.
  holder_->SetReport(std::move(other));
  EXPECT_EQ(form_->FindComponent("ppLabel1"), nullptr);
  auto* link = dynamic_cast<vcl::TControl*>(form_->FindComponent("ppLabel9"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Caption(), "Nove");
  // Removing the label leaves its link on the form. The link finds its label by name when used, so
  // setting the caption then fails with a message and not on a stale pointer.
  holder_->Report().Band(TBandKind::Title).Remove("ppLabel9");
  EXPECT_EQ(ErrorOf([&] { link->SetCaption("x"); }),
            "Report 'Outro' has no label or memo 'ppLabel9'");
  // Freeing the component takes its links off the form; `holder_` must not be used after this.
  holder_->Free();
  EXPECT_EQ(form_->FindComponent("ppLabel9"), nullptr);

  auto* second = vcl::Create<TReportComponent>(*form_, "ppRelatorio2");
  // The label has the name of the component itself, which the form already holds, so its link
  // cannot be added.
  testing::AddLabel(second->Report().Band(TBandKind::Title), "ppRelatorio2", "x", 0);
  EXPECT_THROW(second->PublishTexts(), std::exception);
}

TEST_F(ReportOnForms, PrintDialogRunsBeforeThePrinterDevice) {
  // The process id keeps test runs going on at the same time from sharing a file.
  fs::path out = fs::temp_directory_path() / ("ost_print_dialog_" + std::to_string(::getpid()));
  TReport& r = holder_->Report();
  r.SetDeviceType("Printer");
  r.SetTextFileName(out.string() + ".pdf");
  // The answer is set up before Print, because the dialog runs inside that call.
  driver_.ExpectDialog(vcl::DialogKind::Print, "").Answer(vcl::mrCancel);
  r.Print();
  EXPECT_FALSE(fs::exists(out.string() + ".pdf"));
  driver_.ExpectDialog(vcl::DialogKind::Print, "").Answer(vcl::mrOk);
  r.Print();
  EXPECT_TRUE(fs::exists(out.string() + ".pdf"));
  // The file has to go, or the next check would find this one and pass without a new print.
  fs::remove(out.string() + ".pdf");
  r.SetShowPrintDialog(false);  // no dialog expected now
  r.Print();
  EXPECT_TRUE(fs::exists(out.string() + ".pdf"));
  fs::remove(out.string() + ".pdf");
}

TEST_F(ReportOnForms, ThePrintDialogPrintsToAPdfFileWhenAllowed) {
  fs::path out = fs::temp_directory_path() / ("ost_print_file_" + std::to_string(::getpid()));
  TReport& r = holder_->Report();
  r.SetDeviceType("Printer");
  r.SetTextFileName(out.string() + ".printer.pdf");  // where the Printer device writes
  EXPECT_EQ(r.DefaultFileDeviceType(), "PDF");
  EXPECT_THROW(r.SetDefaultFileDeviceType("XLS"), rtl::Exception);
  // Not allowed: a file named in the answer is not taken.
  driver_.ExpectDialog(vcl::DialogKind::Print, "").AnswerFile(out.string() + ".pdf");
  r.Print();
  EXPECT_FALSE(fs::exists(out.string() + ".pdf"));
  // fs::remove gives true only if there was a file, so this line both checks that the printer
  // device wrote and cleans up.
  EXPECT_TRUE(fs::remove(out.string() + ".printer.pdf"));

  r.SetAllowPrintToFile(true);
  driver_.ExpectDialog(vcl::DialogKind::Print, "").AnswerFile(out.string() + ".pdf");
  r.Print();
  ASSERT_TRUE(fs::exists(out.string() + ".pdf"));
  std::ifstream pdf(out.string() + ".pdf", std::ios::binary);
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_FALSE(fs::exists(out.string() + ".printer.pdf"));
  // The file chosen in the dialog serves for one print only, which is why the next one goes to the
  // printer device again.
  EXPECT_EQ(r.PrintToFileName(), "");
  fs::remove(out.string() + ".pdf");
  // Answered without a file: the printer as before.
  driver_.ExpectDialog(vcl::DialogKind::Print, "").Answer(vcl::mrOk);
  r.Print();
  EXPECT_TRUE(fs::remove(out.string() + ".printer.pdf"));
  EXPECT_EQ(driver_.Verify(), "");
}

TEST_F(ReportOnForms, ViewerPagesZoomAndScrolling) {
  auto* viewer = vcl::Create<TReportViewer>(*form_, "ppViewer1");
  // The width is chosen so that 794 pixels remain between the two margins of 30, which puts an A4
  // page at 100 %.
  viewer->SetBounds(0, 0, 854, 600);
  std::vector<std::string> log;
  viewer->OnPageChange = [&](vcl::TObject*) {
    log.push_back("page " + std::to_string(viewer->AbsolutePageNo()));
  };
  viewer->OnStatusChange = [&](vcl::TObject*) { log.push_back(viewer->Status()); };
  EXPECT_EQ(viewer->AbsolutePageNo(), 0);
  EXPECT_EQ(ErrorOf([&] { viewer->NextPage(); }), "The viewer 'ppViewer1' has no report");
  viewer->SetReport(&holder_->Report());
  EXPECT_FALSE(viewer->Generated());
  const int count = viewer->PageCount();  // generates
  EXPECT_GT(count, 3);
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
  viewer->NextPage();
  viewer->LastPage();
  viewer->NextPage();  // stays on the last page
  // Page 0 is brought up to page 1, as the log below shows.
  viewer->GotoPage(0);
  viewer->GotoPage(2);
  viewer->PriorPage();
  const std::string n = std::to_string(count);
  // Each real change of page logs the page first and then the status. The NextPage on the last
  // page adds no entry, and the generating status comes before any page.
  EXPECT_EQ(log,
            (std::vector<std::string>{"Gerando o relatório...", "page 1", "Página 1 de " + n,
                                      "page 2", "Página 2 de " + n, "page " + n,
                                      "Página " + n + " de " + n, "page 1", "Página 1 de " + n,
                                      "page 2", "Página 2 de " + n, "page 1", "Página 1 de " + n}));
  EXPECT_EQ(viewer->CurrentPage().absolute_number, 1);

  // A4 is 793.7 pixels wide at 100 %: the page width fills 854 - 2 x 30.
  EXPECT_EQ(viewer->ZoomSetting(), TZoomSetting::PageWidth);
  EXPECT_EQ(viewer->ZoomPercentage(), 100);
  viewer->SetZoomSetting(TZoomSetting::WholePage);  // 1122.5 high into 540
  // 540 / 1122.5 is 0.481, so 48. The page is then about 539 pixels high and with its margins fits
  // into 600, which leaves nothing to scroll.
  EXPECT_EQ(viewer->ZoomPercentage(), 48);
  EXPECT_EQ(viewer->MaxScrollTop(), 0);
  viewer->SetZoomPercentage(150);
  EXPECT_EQ(viewer->ZoomPercentage(), 150);
  EXPECT_EQ(ErrorOf([&] { viewer->SetZoomPercentage(0); }), "A zoom of 0% is not valid");
  viewer->ScrollBy(0, 10);
  // One scroll step is 10 pixels, so 10 steps down give 100; the 20 steps back up would give -100
  // and stop at 0.
  EXPECT_EQ(viewer->ScrollTop(), 100);
  viewer->ScrollBy(1, -20);
  EXPECT_EQ(viewer->ScrollTop(), 0);
  EXPECT_EQ(viewer->ScrollLeft(), 10);
  viewer->ScrollToBottom();
  EXPECT_EQ(viewer->ScrollTop(), viewer->MaxScrollTop());
  // The page at 150 % (1122.5 x 1.5, rounded to 1684) plus both margins, less the viewer's height:
  // 1144.
  EXPECT_EQ(viewer->MaxScrollTop(), 1684 + 60 - 600);
  // A scrollbar's position, kept within the limits.
  viewer->ScrollTo(7, 333);
  EXPECT_EQ(std::make_pair(viewer->ScrollLeft(), viewer->ScrollTop()), std::make_pair(7, 333));
  viewer->ScrollTo(-5, 99999);
  EXPECT_EQ(std::make_pair(viewer->ScrollLeft(), viewer->ScrollTop()),
            std::make_pair(0, viewer->MaxScrollTop()));

  // The pages stay until asked for again.
  int runs = 0;
  // BeforePrint runs once for each generation, so the count tells whether the viewer reused its
  // pages or made them again.
  holder_->Report().BeforePrint = [&] { ++runs; };
  viewer->LastPage();
  EXPECT_EQ(runs, 0);
  viewer->Regenerate();
  EXPECT_EQ(runs, 1);
  // Regenerating goes back to the first page, though the last one was shown.
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
}

}  // namespace
}  // namespace report
