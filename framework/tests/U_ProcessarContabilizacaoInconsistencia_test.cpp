// The accounting-inconsistency dialog's list: the rows of the session's
// inconsistencies in date and kind order under their captions, the count
// in the footer, no editing, and the print button's refusal.
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "bridge_fixture.h"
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

TEST_F(InconsistenciaTest, AnEmptyListCountsNothingAndPrintingIsNotAvailable) {
  form->Q_Inconsistencia->Open();
  EXPECT_EQ(view->RecordCount(), 0);
  EXPECT_EQ(view->FooterSummaryTexts(0), "Total:0");
  EXPECT_EQ(form->B_Imprime->Caption(), "&Imprime");
  EXPECT_EQ(form->B_Imprime->Hint(), "Imprimir o relatório");
  try {
    form->B_ImprimeClick(form->B_Imprime);
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(std::string(e.Message()), "The inconsistency report is not available in this build");
  }
}

}  // namespace
