// Sending purchase orders from the list shown modally, on the demo orders
// 2026/4701 and 4702 (supplier 4701 by e-mail, unsent), 2026/4704 (4701,
// sent before), 2026/4703 (4702, printed) and 2025/4701 (4702, printed): each
// 10 UN at 10.00 with 5 % IPI, freight 10.00, IPI 5.00, discounts 2.00 and
// surcharges 1.00, so a total of 114.00.
#include "U_OrdemCompraDiretaEnviar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "U_Preview.h"
#include "U_PreviewXE.h"
#include "compra_fixture.h"

namespace settings::testing {
namespace {

namespace fs = std::filesystem;

class CompraEnvioTest : public CompraDiretaTest {
 protected:
  void SetUp() override {
    CompraDiretaTest::SetUp();
    antes_ = fs::current_path();
    pasta_ = fs::temp_directory_path() / ("envio_oc_" + std::to_string(::getpid()));
    fs::create_directories(pasta_);
    fs::current_path(pasta_);
  }
  void TearDown() override {
    fs::current_path(antes_);
    std::error_code e;
    fs::remove_all(pasta_, e);
    CompraDiretaTest::TearDown();
  }
  // The list from 01/11/2025 shown modally, `numeros` of 2026 (and `de2025`
  // of 2025) ticked in its grid and the first current, then its send
  // button; `no_dialogo` runs in the sending dialog.
  void Envia(std::initializer_list<int> numeros, std::initializer_list<int> de2025,
             const std::function<void(TF_OrdemCompraDiretaEnviar&)>& no_dialogo) {
    TF_OrdemCompraDireta& l = Lista("C");
    NaJanela([&] {
      l.edtDateInicial->SetDate(rtl::EncodeDate(2025, 11, 1).Value());
      l.B_LocalizaClick(&l);
      for (int n : numeros) Marca(2026, n);
      for (int n : de2025) Marca(2025, n);
      Vai(2026, *numeros.begin());
      driver_.ExpectForm("TF_OrdemCompraDiretaEnviar")
          .Run([&](vcl::TCustomForm& f) {
            no_dialogo(dynamic_cast<TF_OrdemCompraDiretaEnviar&>(f));
          })
          .Close(vcl::mrCancel);
      vcl::Application().Perform(*lista_, vcl::ui::Click("btnEnviarOrdemCompra"));
    });
  }
  // Ticks an order in the list's grid.
  void Marca(int ano, int numero) {
    vcl::TcxGridDBTableView& v = *lista_->cxGridPrincipalDBTV;
    const int n = v.GetColumnByFieldName("NUMERO_ORDEM_COMPRA")->Index();
    const int a = v.GetColumnByFieldName("ANO_ORDEM_COMPRA")->Index();
    for (int i = 0; i < v.RecordCount(); ++i) {
      if (v.Records(i)->Values(n).ToText() == std::to_string(numero) &&
          v.Records(i)->Values(a).ToText() == std::to_string(ano)) {
        v.UserToggleCheck(i, lista_->cxGridPrincipalDBTVSELECIONADO);
        return;
      }
    }
    ADD_FAILURE() << "no row " << ano << "/" << numero;
  }
  // The dialog's grid rows: "code name form tick;".
  static std::string Grade(TF_OrdemCompraDiretaEnviar& d) {
    std::string out;
    db::TFDQuery& g = *d.Q_FornecedorGrid;
    for (g.First(); !g.Eof(); g.Next()) {
      out += g.FieldByName("CODIGO_FORNECEDOR").AsString() + " " +
             g.FieldByName("RAZAO_SOCIAL_FORNECEDOR").AsString() + " " +
             g.FieldByName("FORMA_ENVIO").AsString() + " " +
             g.FieldByName("ENVIAR_ORDEM").AsString() + ";";
    }
    return out;
  }
  std::string Enviadas() {
    return Linha(
        "SELECT LISTAGG(ANO_ORDEM_COMPRA || '/' || NUMERO_ORDEM_COMPRA || ':' || NVL(ENVIADA, 0) "
        "|| ':' || TO_CHAR(DATA_ENVIO, 'DD/MM/YYYY'), ' ') WITHIN GROUP (ORDER BY "
        "ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) FROM NAVIR_MAT.ORDEM_COMPRA WHERE "
        "NUMERO_ORDEM_COMPRA BETWEEN 4701 AND 4704");
  }
  std::string Notificacoes() {
    std::string out;
    const std::string n = Value("SELECT COUNT(*) FROM NAVIR.NOTIFICACAO");
    out += n + ";";
    return out;
  }
  // Expects the preview of the printed orders and hands its pages to `paginas`.
  void EsperaPrevia(const std::function<void(TCF_PreviewXE&)>& paginas) {
    driver_.ExpectForm("TCF_PreviewXE")
        .Run([paginas](vcl::TCustomForm& f) { paginas(dynamic_cast<TCF_PreviewXE&>(f)); })
        .Key("Esc");
  }

  fs::path antes_, pasta_;
};

constexpr const char* kPergunta =
    "Deseja enviar o E-Mail para todos os fornecedores selecionados ?";

TEST_F(CompraEnvioTest, EmailedOrdersAreQueuedWithTheirPdfAndThePrintedOneIsPreviewed) {
  Envia({4701, 4702, 4703}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    // One row per supplier; 4701's orders are not all sent, so it is ticked.
    EXPECT_EQ(Grade(d), "4701 PlastSul E-Mail 1;4702 Papelaria Centro Impresso 1;");
    EXPECT_EQ(d.cmbRemetente->Text(), "compras@frigorifico.example");
    driver_.ExpectDialog(vcl::DialogKind::Confirmation, kPergunta).Answer(vcl::mrYes);
    EsperaPrevia([&](TCF_PreviewXE& p) {
      EXPECT_EQ(p.ppViewer1->PageCount(), 1);
      EXPECT_EQ(p.ppViewer1->CurrentPage().FindText("ppDBTextOrdemCompra")->text, "2026/4703");
    });
    d.b_Enviar->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Enviadas(),
            "2025/4701:0: 2026/4701:1:10/01/2026 2026/4702:1:10/01/2026 2026/4703:1:10/01/2026 "
            "2026/4704:1:|");
  EXPECT_EQ(
      Linha("SELECT COUNT(*), MIN(DESTINATARIO), MIN(REMETENTE), MIN(ID_PROCESSO_NOTIFICACAO), "
            "MIN(TABELA) FROM NAVIR.NOTIFICACAO"),
      "2|vendas@embsul.example;pedidos@embsul.example;gerencia@embsul.example|"
      "compras@frigorifico.example|2|NAVIR_MAT.ORDEM_COMPRA|");
  EXPECT_EQ(Linha("SELECT CHAVE, ASSUNTO FROM NAVIR.NOTIFICACAO ORDER BY CHAVE"),
            "20264701|Ordem de Compra 2026/4701 - " +
                Value("SELECT RAZAO_SOCIAL FROM NAVIR_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1") + "|");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR.NOTIFICACAO WHERE MENSAGEM LIKE "
                  "'Prezado(a) Marta, segue a ordem 2026/470_ (ORDEM_COMPRA.PDF).%'"),
            "2");
  EXPECT_EQ(Linha("SELECT COUNT(*), MIN(NOME_ARQUIVO), MIN(DBMS_LOB.GETLENGTH(ANEXO)) "
                  "FROM NAVIR.NOTIFICACAO_ANEXO")
                .substr(0, 19),
            "2|ORDEM_COMPRA.PDF|");
  EXPECT_TRUE(fs::exists(pasta_ / "ORDEM_COMPRA.PDF"));
}

TEST_F(CompraEnvioTest, NoQueuesNothingAndOnlyPrintedAsksNothing) {
  Envia({4704, 4703}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    // Every ticked order of 4701 was sent: it starts unticked; ticking it
    // sends them again.
    EXPECT_EQ(Grade(d), "4701 PlastSul E-Mail 0;4702 Papelaria Centro Impresso 1;");
    d.b_SelecionarTodos->Click();
    driver_.ExpectDialog(vcl::DialogKind::Confirmation, kPergunta).Answer(vcl::mrNo);
    EsperaPrevia([](TCF_PreviewXE&) {});
    d.b_Enviar->Click();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR.NOTIFICACAO"), "0");
    // Unticking the e-mail supplier: only the preview, no question.
    d.Q_FornecedorGrid->First();
    d.DBTVFornecedor->UserToggleCheck(0, d.DBTVFornecedorENVIAR_ORDEM);
    EsperaPrevia([](TCF_PreviewXE&) {});
    d.b_Enviar->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Enviadas(),
            "2025/4701:0: 2026/4701:0: 2026/4702:0: 2026/4703:1:10/01/2026 2026/4704:1:|");
}

}  // namespace
}  // namespace settings::testing
