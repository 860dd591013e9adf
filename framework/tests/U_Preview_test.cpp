// The preview: generation when the page field first gets the focus, the
// page buttons, the page field and its keys, the zoom list, the status
// text, printing from the preview, and closing; the navigation on both
// generations' previews.
#include "U_Preview.h"

#include "C_Print_Form5.h"
#include "U_PreviewXE.h"
#include "print_test_support.h"

namespace {

using namespace print_testing;

// Drives the preview forms over a four-page report and counts its generations through BeforePrint.
// The navigation test runs once for each form type, notes the state after each step and compares
// the notes when Execute returns. The printing test goes through the print form instead and checks
// the output file, the report's device and that no preview stays behind. Scripts and dialog
// answers are queued before the call that shows the form.
class Preview : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    report_ = Relatorio(owner_, 100);  // 4 pages
    report_->BeforePrint = [this] { ++generations_; };
  }
  // Declared before report_, which is built with it, so it is destroyed after the report.
  report::TPipelineList owner_;
  std::unique_ptr<report::TReport> report_;
  int generations_ = 0;
};

// T is not used in the body; it only lets the typed suite run the same test for both preview
// classes.
template <class T>
class AnyPreview : public Preview {};
using Previews = ::testing::Types<TF_Preview, TCF_PreviewXE>;
TYPED_TEST_SUITE(AnyPreview, Previews);

TYPED_TEST(AnyPreview, NavigatesByButtonsPageFieldKeysAndZoom) {
  auto preview = vcl::Make<TypeParam>();
  // The base class depends on the template parameter, so its members are reachable only through
  // this->.
  auto& driver_ = this->driver_;
  auto& report_ = this->report_;
  auto& generations_ = this->generations_;
  EXPECT_EQ(preview->Caption(), "Visualização");
  EXPECT_EQ(preview->L_Status->Caption(), "...");
  EXPECT_EQ(preview->VexlorComboBox1->Items().Text(),
            "Largura da Página\nPágina Inteira\nTamanho Normal\n10%\n25%\n50%\n75%\n100%\n150%\n");
  struct Seen {
    int page;
    std::string field, status;
  };
  std::vector<Seen> seen;
  // Captures by reference and runs inside Execute; seen and preview are locals that outlive that
  // call.
  auto note = [&](vcl::TCustomForm&) {
    seen.push_back({preview->ppViewer1->AbsolutePageNo(), preview->NumEdit1->Text(),
                    preview->L_Status->Caption()});
  };
  auto viewer = [&] { return preview->ppViewer1; };
  driver_.ExpectForm(preview->ClassName())
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(preview->Executed);
        EXPECT_EQ(preview->ActiveControl(), preview->NumEdit1);
        EXPECT_EQ(preview->VexlorComboBox1->Text(), "Largura da Página");
      })
      .Run(note)
      .Click("SpeedButton5")
      .Run(note)
      .Click("SpeedButton6")
      .Run(note)
      .Click("SpeedButton4")
      .Run(note)
      .Click("SpeedButton3")
      .Run(note)
      .Focus("NumEdit1")
      .Type("3")
      .Key("Enter")
      .Run(note)
      .Key("Ctrl+End")
      .Run(note)
      .Key("Ctrl+Home")
      .Run(note)
      // Page Down scrolls ten steps, at the bottom it turns the page.
      .Run([&](vcl::TCustomForm&) { viewer()->SetZoomPercentage(100); })
      .Key("PgDn")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(viewer()->ScrollTop(), 100); })
      .Key("End")
      .Key("PgDn")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(viewer()->AbsolutePageNo(), 2);
        EXPECT_EQ(viewer()->ScrollTop(), 0);
      })
      .Key("PgUp")
      .Run([&](vcl::TCustomForm&) {
        // Turning back lands at the bottom of the previous page, so reading continues upwards
        // without a jump.
        EXPECT_EQ(viewer()->AbsolutePageNo(), 1);
        EXPECT_EQ(viewer()->ScrollTop(), viewer()->MaxScrollTop());
      })
      .Key("Down")
      .Key("Home")
      .Key("Right")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(viewer()->ScrollTop(), 0);
        EXPECT_EQ(viewer()->ScrollLeft(), 10);  // one step: 100 % is wider than the viewer
      })
      .Pick("VexlorComboBox1", "Página Inteira")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(viewer()->ZoomSetting(), report::TZoomSetting::WholePage);
        // The focus returns to the page field after a choice in the list.
        EXPECT_EQ(preview->ActiveControl(), preview->NumEdit1);
      })
      .Pick("VexlorComboBox1", "Tamanho Normal")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(viewer()->ZoomPercentage(), 100); })
      .Pick("VexlorComboBox1", "25%")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(viewer()->ZoomPercentage(), 25); })
      .Key("Ctrl+Z")
      .Run(
          [&](vcl::TCustomForm&) { EXPECT_EQ(preview->ActiveControl(), preview->VexlorComboBox1); })
      .Key("Ctrl+G")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(preview->ActiveControl(), preview->NumEdit1); })
      .Key("Esc");
  preview->Execute(*report_);
  // The page field gets the focus again several times in the script, yet the count stays at 1.
  EXPECT_EQ(generations_, 1);  // generated once, on the first focus of the page field
  // One pair for each note: the opening state, buttons 5, 6, 4 and 3, the typed 3, Ctrl+End and
  // Ctrl+Home.
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "Página 1 de 4"}, {2, "Página 2 de 4"}, {4, "Página 4 de 4"}, {3, "Página 3 de 4"},
      {1, "Página 1 de 4"}, {3, "Página 3 de 4"}, {4, "Página 4 de 4"}, {1, "Página 1 de 4"}};
  // An ASSERT, because the loop indexes expected by the position in seen and must not run past its
  // end.
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].page, expected[i].first) << i;
    EXPECT_EQ(seen[i].status, expected[i].second) << i;
  }
  EXPECT_EQ(seen[1].field, "2");
}

TEST_F(Preview, PrintsThroughTheViewerAndThePrintBaseReleasesIt) {
  fs::path out = dir_ / "impresso.pdf";
  report_->SetTextFileName(out.string());
  TF_Print_Form5* form = vcl::Create<TF_Print_Form5>(vcl::Application(), "F_Print");
  driver_.ExpectForm("TF_Preview").Click("B_Imprime").Key("Ctrl+P").Click("B_Sair");
  // The answers are used in order: B_Imprime gets the cancel and Ctrl+P the OK. The cancel leaves
  // the preview open for the next key.
  driver_.ExpectDialog(vcl::DialogKind::Print, "").Answer(vcl::mrCancel);
  driver_.ExpectDialog(vcl::DialogKind::Print, "").Answer(vcl::mrOk);
  form->Preview(form, *report_);
  EXPECT_TRUE(fs::exists(out));
  // After the print the report is back on the screen device.
  EXPECT_EQ(report_->DeviceType(), "Screen");
  for (int i = 0; i < vcl::Application().ComponentCount(); ++i) {
    // Compares the characters of the class names, not the pointers.
    EXPECT_STRNE(vcl::Application().Components(i)->ClassName(), "TF_Preview");
  }
}

}  // namespace
