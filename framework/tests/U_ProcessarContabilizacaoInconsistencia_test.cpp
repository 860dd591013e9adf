// The accounting-inconsistency dialog's list: the rows of the session's
// inconsistencies in date and kind order under their captions, the count
// in the footer, no editing, and the report printed on the printer.
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include <filesystem>
#include <fstream>

#include "bridge_fixture.h"
#include "report/page_check.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"

namespace {

using framework::testing::BridgeTest;

class InconsistenciaTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    Attach();
    Exec("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(1); END;");
    form = vcl::Create<TF_ProcessarContabilizacaoInconsistencia>(vcl::Application(),
                                                                 "F_Inconsistencia");
    view = form->cxGrid1DBTableView1;
  }
  void Inconsistencia(const std::string& valores) {
    Exec("INSERT INTO NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO VALUES (" + valores + ")");
  }
  // The view's rows, each as its cells' texts joined by "|".
  std::vector<std::string> Linhas() const {
    std::vector<std::string> linhas;
    for (int r = 0; r < view->RecordCount(); ++r) {
      std::string linha;
      for (int c = 0; c < view->ColumnCount(); ++c) {
        linha += (c > 0 ? "|" : "") + view->Records(r)->DisplayTexts(c);
      }
      linhas.push_back(linha);
    }
    return linhas;
  }

  TF_ProcessarContabilizacaoInconsistencia* form = nullptr;
  vcl::TcxGridDBTableView* view = nullptr;
};

TEST_F(InconsistenciaTest, ListsTheRowsUnderTheirCaptionsWithTheirCount) {
  Inconsistencia("1, TO_DATE('02/01/2024', 'DD/MM/YYYY'), 'K3', 'NF', '11', 'terceira'");
  Inconsistencia("2, TO_DATE('01/01/2024', 'DD/MM/YYYY'), 'K2', 'NFS', '10', 'segunda'");
  Inconsistencia("1, TO_DATE('01/01/2024', 'DD/MM/YYYY'), 'K1', 'NF', '9', '" +
                 std::string(260, 'x') + "'");
  form->Q_Inconsistencia->Open();

  EXPECT_EQ(form->cxGrid1->Levels().Items(0).GridView(), view);
  EXPECT_EQ(view->DataSet(), form->Q_Inconsistencia.get());
  std::vector<std::string> titulos;
  for (int c = 0; c < view->ColumnCount(); ++c) titulos.push_back(view->Columns(c)->Caption());
  EXPECT_EQ(titulos, (std::vector<std::string>{"Empresa", "Data", "Chave", "Espécie", "Documento",
                                               "Descrição"}));
  EXPECT_EQ(Linhas(), (std::vector<std::string>{
                          "1|01/01/2024|K1|NF|9|" + std::string(250, 'x'),
                          "2|01/01/2024|K2|NFS|10|segunda",
                          "1|02/01/2024|K3|NF|11|terceira",
                      }));
  EXPECT_TRUE(view->OptionsData().footer);
  EXPECT_EQ(view->FooterSummaryTexts(0), "Total:3");

  // The list is for reading: typing into a cell is refused.
  view->SetFocusedRecordIndex(0);
  EXPECT_FALSE(view->UserEditValue(view->Columns(2), "outra"));
  EXPECT_EQ(view->Records(0)->DisplayTexts(2), "K1");
}

TEST_F(InconsistenciaTest, AnEmptyListCountsNothing) {
  form->Q_Inconsistencia->Open();
  EXPECT_EQ(view->RecordCount(), 0);
  EXPECT_EQ(view->FooterSummaryTexts(0), "Total:0");
  EXPECT_EQ(form->B_Imprime->Caption(), "&Imprime");
  EXPECT_EQ(form->B_Imprime->Hint(), "Imprimir o relatório");
}

TEST_F(InconsistenciaTest, TheReportIsPrintedOnThePrinter) {
  engine::SetServerTime(45500.25);
  auto* impressao =
      vcl::Create<TF_ProcessarContabilizacaoInconsistencia>(vcl::Application(), "F_Impressao");
  Inconsistencia("1, TO_DATE('02/01/2024', 'DD/MM/YYYY'), 'K2', 'NFS', '10', 'segunda'");
  Inconsistencia("1, TO_DATE('01/01/2024', 'DD/MM/YYYY'), 'K1', 'NF', '9', '" +
                 std::string(300, 'x') + "'");
  impressao->Q_Inconsistencia->Open();
  report::TReport& relatorio = impressao->Relatorio->Report();

  const report::TPageSet paginas = relatorio.Generate();
  ASSERT_EQ(paginas.pages.size(), 1u);
  const report::TPage& pagina = paginas.pages[0];
  const std::string hoje = rtl::DateToStr(rtl::TDateTime(45500));
  EXPECT_EQ(pagina.FindText("ppTitulo")->text, "Relação Inconsistências Contabilização");
  EXPECT_EQ(pagina.FindText("pplbEmpresa")->text, "FRIGORÍFICO SUL LTDA");
  EXPECT_EQ(pagina.FindText("pplbPeriodo")->text, hoje + " a " + hoje);
  std::vector<std::string> titulos;
  for (const char* t : {"ppTituloCODIGO_EMPRESA", "ppTituloESPECIE", "ppTituloDOCUMENTO",
                        "ppTituloDESCRICAO_ERRO", "ppTituloDATA", "ppTituloCHAVE"})
    titulos.push_back(pagina.FindText(t)->text);
  EXPECT_EQ(titulos, (std::vector<std::string>{"Empresa", "Espécie", "Documento", "Descrição",
                                               "Data", "Chave"}));
  std::vector<std::string> chaves, datas;
  for (const report::TPageText* t : pagina.TextsOf("ppDBCHAVE")) chaves.push_back(t->text);
  for (const report::TPageText* t : pagina.TextsOf("ppDBDATA")) datas.push_back(t->text);
  EXPECT_EQ(chaves, (std::vector<std::string>{"K1", "K2"}));
  EXPECT_EQ(datas, (std::vector<std::string>{"01/01/2024", "02/01/2024"}));
  // The whole description, over as many lines as it needs; the next row
  // comes below it.
  const std::vector<const report::TPageText*> descricao = pagina.TextsOf("ppDBDESCRICAO_ERRO");
  ASSERT_GT(descricao.size(), 2u);
  std::string inteira;
  for (const report::TPageText* t : descricao) inteira += t->text;
  EXPECT_EQ(inteira, std::string(300, 'x') + "segunda");
  EXPECT_GT(pagina.TextsOf("ppDBCHAVE")[1]->top, descricao[descricao.size() - 2]->top);
  EXPECT_EQ(pagina.FindText("ppLabelPagina")->text, "Pag.:");
  EXPECT_EQ(pagina.FindText("ppPagina")->text, "1");
  EXPECT_EQ(pagina.FindText("ppLabelEmissao")->text, "Emissão:");

  // Printed on the printer device: with no queue configured it writes the
  // pages to the report's file.
  const std::string arquivo = (Dir() / "inconsistencias.pdf").string();
  relatorio.SetTextFileName(arquivo);
  driver_.ExpectDialog(vcl::DialogKind::Print, "").Answer(vcl::mrCancel);
  impressao->B_ImprimeClick(impressao->B_Imprime);
  EXPECT_FALSE(std::filesystem::exists(arquivo));
  driver_.ExpectDialog(vcl::DialogKind::Print, "").Answer(vcl::mrOk);
  impressao->B_ImprimeClick(impressao->B_Imprime);
  EXPECT_EQ(relatorio.DeviceType(), "Printer");
  std::ifstream pdf(arquivo, std::ios::binary);
  std::string inicio(5, '\0');
  pdf.read(inicio.data(), 5);
  EXPECT_EQ(inicio, "%PDF-");
}

// Sixty rows whose descriptions wrap over several lines (the longest, 2000
// characters, over many): the rows go on over pages under the page header,
// each row under the last line of the one before, and no text is printed
// over another or out of its band. Checked by hand on the PDF (pdftoppm,
// OST_REPORT_PDF_DIR set): the descriptions run down their column beside
// their row's cells, the next row starts below them, and the page footer
// with "Pag.:" stays clear on every page.
TEST_F(InconsistenciaTest, AStretchedListPrintsNoTextOverText) {
  for (int i = 0; i < 60; ++i) {
    const int tamanho = i == 59 ? 2000 : 40 + 7 * i;
    Inconsistencia("1, TO_DATE('01/01/2024', 'DD/MM/YYYY') + " + std::to_string(i) + ", 'K" +
                   std::to_string(i) + "', 'NFS', '" + std::to_string(1000 + i) +
                   "', RPAD('Conta sem histórico, ', " + std::to_string(tamanho) +
                   ", 'lançamento sem contrapartida ')");
  }
  form->Q_Inconsistencia->Open();
  const report::TPageSet paginas = form->Relatorio->Report().Generate();
  report::KeepPdfForReview(paginas, "inconsistencias");
  ASSERT_GE(paginas.pages.size(), 2u);
  std::size_t linhas = 0;
  for (const report::TPage& p : paginas.pages) linhas += p.TextsOf("ppDBCHAVE").size();
  EXPECT_EQ(linhas, 60u);
  EXPECT_EQ(report::OverlapFaults(paginas), std::vector<std::string>{});
}

}  // namespace
