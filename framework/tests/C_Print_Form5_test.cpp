// The print base: the click guard, its translations, the spreadsheet
// exports read back from the xlsx files, the PDF export and the export
// dialog.
#include "C_Print_Form5.h"

#include "U_Preview.h"
#include "U_RelatorioExportar.h"
#include "print_test_support.h"

namespace {

using namespace print_testing;
using vcl::DialogKind;

// A report screen as descendants write one: its own click handlers.
class TF_Teste : public TF_Print_Form5 {
 public:
  // The inherited click runs first, so a refused click leaves the handler before previews is
  // counted. The print handler has no check of its own: if prints stays 0, the click was stopped
  // before reaching it.
  TF_Teste() {
    B_Visualiza->OnClick = [this](vcl::TObject* s) {
      B_VisualizaClick(s);
      ++previews;
      if (during_preview) during_preview();
    };
    B_Imprime->OnClick = [this](vcl::TObject*) { ++prints; };
  }
  int previews = 0, prints = 0;
  std::function<void()> during_preview;
};

class PrintForm : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    form_ = vcl::Create<TF_Teste>(vcl::Application(), "F_Teste");
  }
  // The sheet as lines "A1 <type> <value>", then the sheet names and the
  // widths of the columns set (the file keeps the writer's 0.71 of padding
  // beside the characters).
  std::string Sheet(const fs::path& path) {
    // Printing the Python type beside the value tells a text 0042 from the number 42. Empty cells
    // are skipped, so a null field shows as a missing line.
    return Python(R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            print(c.coordinate, type(c.value).__name__, c.value)
print("sheets", wb.sheetnames)
for k, d in sorted(ws.column_dimensions.items()):
    if d.width: print("width", k, round(d.width, 2))
)",
                  path);
  }
  TF_Teste* form_ = nullptr;
};

TEST_F(PrintForm, ClickGuardIgnoresASecondClickOnEitherButton) {
  EXPECT_EQ(form_->Caption(), "Relatorio");
  EXPECT_FALSE(form_->B_Exportar->Visible());
  EXPECT_FALSE(form_->B_Envia->Visible());
  // A second click of either button while the preview runs: a silent abort.
  form_->during_preview = [&] {
    EXPECT_TRUE(form_->BotaoClicado);
    EXPECT_THROW(form_->B_Visualiza->Click(), rtl::EAbort);
    EXPECT_THROW(form_->B_Imprime->Click(), rtl::EAbort);
  };
  form_->B_Visualiza->Click();
  // One preview: the nested click was refused before it could count or call the hook again.
  EXPECT_EQ(form_->previews, 1);
  EXPECT_EQ(form_->prints, 0);
  EXPECT_FALSE(form_->BotaoClicado);
  // The flag is cleared also when the handler fails.
  form_->during_preview = [] { throw rtl::Exception("falhou"); };
  EXPECT_THROW(form_->B_Visualiza->Click(), rtl::Exception);
  EXPECT_FALSE(form_->BotaoClicado);
  // A flag left set by the failed preview would make this click abort and keep prints at 0.
  form_->B_Imprime->Click();
  EXPECT_EQ(form_->prints, 1);
}

TEST_F(PrintForm, ImprimeDuringTheOpenPreviewDoesNothing) {
  // Declared before the report, so it is destroyed after it.
  report::TPipelineList owner;
  auto r = Relatorio(owner, 3);
  // The hook opens a real preview, so the first click does not return until that preview is
  // closed.
  form_->during_preview = [&] { form_->Preview(form_, *r); };
  // The user double-clicks "&Visualiza" and presses "&Imprime" while the
  // preview is open: both run in the application's dispatch and are ignored.
  driver_.ExpectForm("F_Teste").Click("B_Visualiza").Close(vcl::mrCancel);
  // These clicks expect no exception, unlike the direct ones in the test above: the abort ends in
  // the dispatch and the open preview carries on until Esc.
  driver_.ExpectForm("TF_Preview")
      .Run([&](vcl::TCustomForm&) { form_->B_Visualiza->Click(); })
      .Run([&](vcl::TCustomForm&) { form_->B_Imprime->Click(); })
      .Key("Esc");
  form_->ShowModal();
  EXPECT_EQ(form_->previews, 1);
  EXPECT_EQ(form_->prints, 0);
}

TEST_F(PrintForm, TranslatedInThreeLanguages) {
  auto* dispatcher = vcl::Create<i18n::TsiLangDispatcher>(vcl::Application(), "siLangDispatcher");
  // Languages are numbered from 1 in this order, so 2 is Spanish and 3 is English.
  dispatcher->SetLangNames({"Portuguese", "Spanish", "English"});
  form_->siLang_F_Print_Form5->SetLangDispatcher(dispatcher);
  struct Case {
    int language;
    std::vector<std::string> texts;
  };
  // Portuguese comes last, so the original texts must come back after two other languages and not
  // merely be left untouched.
  const Case cases[] = {
      {2, {"Reporte", "&Ver", "&Imprime", "&Envia", "&Salir", "Vea el informe en video"}},
      {3, {"Report", "&View", "&Print", "&Send", "E&xit", "View the report on video"}},
      {1,
       {"Relatorio", "&Visualiza", "&Imprime", "&Envia", "&Sair", "Exibir o relatório em vídeo"}},
  };
  for (const Case& c : cases) {
    dispatcher->SetActiveLanguage(c.language);
    EXPECT_EQ((std::vector<std::string>{form_->Caption(), form_->B_Visualiza->Caption(),
                                        form_->B_Imprime->Caption(), form_->B_Envia->Caption(),
                                        form_->B_Sair->Caption(), form_->B_Visualiza->Hint()}),
              c.texts);
  }
}

TEST_F(PrintForm, Excel2WritesTypedCellsAndOffersToOpenTheFile) {
  auto dados = Dados();
  // Moves to the second record, so RecNo() must be 2 again after the export has walked through the
  // rows.
  dados->Next();  // the export walks from the first and leaves the record where it was
  fs::path file = dir_ / "clientes.xlsx";
  // Stands in for the system's opener and writes its arguments to a file, which shows later that
  // it was given the exported path and nothing else.
  FakeProgram("xdg-open", "echo \"$@\" > '" + (dir_ / "opened.txt").string() + "'");
  driver_.ExpectDialog(DialogKind::MessageBox, print_form5::kExportacaoConcluida)
      .Answer(vcl::IDYES);
  form_->exportar_excel2(*dados, file.string());
  EXPECT_EQ(driver_.Shown().back().caption, ".:: Processo Concluído ::.");
  EXPECT_EQ(dados->RecNo(), 2);
  // Cells keep the type of their field: CODIGO is text and stays 0042. The second client has
  // nulls, so row 3 holds just the name.
  EXPECT_EQ(Sheet(file),
            "A1 str Nome do Cliente\nB1 str VALOR\nC1 str QTD\nD1 str DATA\nE1 str EMISSAO\n"
            "F1 str CODIGO\n"
            "A2 str Frigorífico Ação\nB2 float 1234.5\nC2 int 7\nD2 datetime 2025-12-15 00:00:00\n"
            "E2 datetime 2025-12-15 18:00:00\nF2 str 0042\n"
            "A3 str Sem valores\n"
            "sheets ['Relatório', 'Sheet2']\n");
  EXPECT_EQ(ReadFile(dir_ / "opened.txt"), file.string() + "\n");
  EXPECT_EQ(Python(R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(ws["D2"].number_format, "|", ws["E2"].number_format)
)",
                   file),
            "dd/mm/yyyy | dd/mm/yyyy hh:mm:ss\n");

  // No rows: the header only; the user does not open it.
  auto vazio = Dados(false);
  // The question comes even when there are no rows, since a file with the header was still
  // written.
  driver_.ExpectDialog(DialogKind::MessageBox, print_form5::kExportacaoConcluida).Answer(vcl::IDNO);
  form_->exportar_excel2(*vazio, (dir_ / "vazio.xlsx").string());
  EXPECT_EQ(Sheet(dir_ / "vazio.xlsx"),
            "A1 str Nome do Cliente\nB1 str VALOR\nC1 str QTD\nD1 str DATA\nE1 str EMISSAO\n"
            "F1 str CODIGO\nsheets ['Relatório', 'Sheet2']\n");
}

TEST_F(PrintForm, Excel2ErrorsAndAFailingOpenGiveTheirMessages) {
  auto dados = Dados();
  driver_.ExpectDialog(DialogKind::Information, print_form5::kErroGerarArquivo);
  // The folder "nao" does not exist and the export does not create it, so writing the file fails.
  form_->exportar_excel2(*dados, (dir_ / "nao" / "existe.xlsx").string());
  EXPECT_FALSE(fs::exists(dir_ / "nao"));

  // The opener is found but ends with an error code, which gives a different message from not
  // finding one at all.
  FakeProgram("xdg-open", "exit 3");
  driver_.ExpectDialog(DialogKind::MessageBox, print_form5::kExportacaoConcluida)
      .Answer(vcl::IDYES);
  driver_.ExpectDialog(DialogKind::MessageBox,
                       "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                       "Verifique se algum destes softwares estão instalado!");
  form_->exportar_excel2(*dados, (dir_ / "a.xlsx").string());
  EXPECT_EQ(driver_.Shown().back().caption, ".:: Advertência ::.");

  // This changes PATH for the whole process, so the case that needs the fake program has to come
  // before it.
  setenv("PATH", (dir_ / "vazio").string().c_str(), 1);  // no xdg-open at all
  driver_.ExpectDialog(DialogKind::MessageBox, print_form5::kExportacaoConcluida)
      .Answer(vcl::IDYES);
  driver_.ExpectDialog(DialogKind::MessageBox, print_form5::kSemPlanilha);
  form_->exportar_excel2(*dados, (dir_ / "a.xlsx").string());
}

TEST_F(PrintForm, ExcelWritesWhatReadsAsNumberOrDateWithWidenedColumns) {
  auto dados = Dados();
  fs::path file = dir_ / "auto.xlsx";
  driver_.ExpectDialog(DialogKind::Custom, "Relatório exportado com sucesso");
  // The last argument limits the columns: 0 exports all six, and 2 below keeps the first two.
  form_->exportar_excel(*dados, file.string(), 0);
  // Here the text decides the type, so CODIGO 0042 becomes the number 42 and loses its zeros,
  // unlike in exportar_excel2. Column C has no width line because it was not widened.
  EXPECT_EQ(Sheet(file),
            "A1 str Nome do Cliente\nB1 str VALOR\nC1 str QTD\nD1 str DATA\nE1 str EMISSAO\n"
            "F1 str CODIGO\n"
            "A2 str Frigorífico Ação\nB2 float 1234.5\nC2 int 7\nD2 datetime 2025-12-15 00:00:00\n"
            "E2 datetime 2025-12-15 18:00:00\nF2 int 42\n"
            "A3 str Sem valores\n"
            "sheets ['Sheet1']\n"
            "width A 21.71\nwidth B 11.71\nwidth D 15.71\nwidth E 24.71\nwidth F 9.71\n");

  // An existing file: No leaves it; Yes writes the first two columns.
  std::string before = ReadFile(file);
  driver_.ExpectDialog(DialogKind::Warning, print_form5::kArquivoExiste).Answer(vcl::mrNo);
  form_->exportar_excel(*dados, file.string(), 2);
  // Comparing the whole content shows that No left the file as it was, not just that a file is
  // there.
  EXPECT_EQ(ReadFile(file), before);
  driver_.ExpectDialog(DialogKind::Warning, print_form5::kArquivoExiste).Answer(vcl::mrYes);
  driver_.ExpectDialog(DialogKind::Custom, "Relatório exportado com sucesso");
  form_->exportar_excel(*dados, file.string(), 2);
  // The file is replaced, not merged: columns C to F of the first export are gone, with their
  // widths.
  EXPECT_EQ(Sheet(file),
            "A1 str Nome do Cliente\nB1 str VALOR\nA2 str Frigorífico Ação\nB2 float 1234.5\n"
            "A3 str Sem valores\nsheets ['Sheet1']\nwidth A 21.71\nwidth B 11.71\n");
}

TEST_F(PrintForm, PdfExportAsksBeforeOverwriting) {
  report::TPipelineList owner;
  auto r = Relatorio(owner, 40);
  fs::path file = dir_ / "linhas.pdf";
  driver_.ExpectDialog(DialogKind::Information, "Relatório exportado com sucesso");
  // The file does not exist yet, so the export asks nothing before writing.
  form_->exportar_pdf(*r, file.string());
  EXPECT_EQ(r->DeviceType(), "PDFFile");
  std::string text = Python(R"(import subprocess, sys
print(subprocess.run(["pdftotext", sys.argv[1], "-"], capture_output=True, text=True).stdout)
)",
                            file);
  EXPECT_NE(text.find("Relação de Linhas"), std::string::npos);
  // The last of the 40 lines is looked for to show that the text runs to the end of the report.
  EXPECT_NE(text.find("Linha 40"), std::string::npos);

  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // export looks at the file.
  std::ofstream(file) << "antigo";
  driver_.ExpectDialog(DialogKind::Warning, print_form5::kArquivoExiste).Answer(vcl::mrNo);
  form_->exportar_pdf(*r, file.string());
  EXPECT_EQ(ReadFile(file), "antigo");
}

TEST_F(PrintForm, ExportDialogSavesInTheChosenFormat) {
  report::TPipelineList owner;
  auto r = Relatorio(owner, 2);
  auto dados = Dados();
  fs::path base = dir_ / "saida.pdf";
  // The first save has no path and gets a message, the second writes the PDF, and the third writes
  // the Excel file to the path chosen through b_arquivo. The dialogs below are listed in that
  // order.
  driver_.ExpectForm("TF_RelatorioExportar")
      .Run([](vcl::TCustomForm& f) {
        EXPECT_EQ(f.Caption(), "Exportar");
        auto& dialogo = dynamic_cast<TF_RelatorioExportar&>(f);
        EXPECT_EQ(dialogo.B_Localiza->Caption(), "&Salvar");
        EXPECT_FALSE(dialogo.b_detalhe->Visible());
        EXPECT_FALSE(dialogo.b_imprime->Visible());
      })
      .Click("B_Localiza")
      .Pick("cxComboFormaExportar", "PDF")
      .Type("caminho", base.string())
      .Click("B_Localiza")
      .Pick("cxComboFormaExportar", "Excel")
      .Click("b_arquivo")
      .Click("B_Localiza")
      .Click("B_Sair");
  driver_.ExpectDialog(DialogKind::Information, relatorio_exportar::kSemCaminho);
  driver_.ExpectDialog(DialogKind::Information, "Relatório exportado com sucesso");
  driver_.ExpectDialog(DialogKind::SaveFile, "").AnswerFile((dir_ / "dados.xlsx").string());
  driver_.ExpectDialog(DialogKind::MessageBox, print_form5::kExportacaoConcluida).Answer(vcl::IDNO);
  form_->exportar_relatorio(*dados, *r, 0);
  // A path already ending in ".pdf" gets ".pdf" once more.
  EXPECT_TRUE(fs::exists(base.string() + ".pdf"));
  EXPECT_FALSE(fs::exists(base));
  // The name chosen in the save dialog already ends in ".xlsx" and is used as it stands.
  EXPECT_TRUE(fs::exists(dir_ / "dados.xlsx"));
  EXPECT_EQ(F_Print_Form5, nullptr);  // the hidden print base went with the dialog
}

}  // namespace
