// Sending purchase orders from the list shown modally, on the demo orders
// 2026/4701 and 4702 (supplier 4701 by e-mail, unsent), 2026/4704 (4701,
// sent before), 2026/4703 (4702, printed) and 2025/4701 (4702, printed): each
// 10 UN at 10.00 with 5 % IPI, freight 10.00, IPI 5.00, discounts 2.00 and
// surcharges 1.00, so a total of 114.00.
#include "U_OrdemCompraDiretaEnviar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "U_Preview.h"
#include "U_PreviewXE.h"
#include "compra_fixture.h"
#include "report/page_check.h"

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

namespace settings::testing {
namespace {

// Writes a file of `bytes` bytes.
void Arquivo(const fs::path& caminho, std::uintmax_t bytes) {
  std::ofstream(caminho, std::ios::binary).close();
  fs::resize_file(caminho, bytes);
}

TEST_F(CompraEnvioTest, TheAttachmentLimitIsInclusiveAndZeroAttachesNothing) {
  constexpr const char* kAviso =
      "ATENÇÃO: Cada arquivo anexado deverá ter no máximo 1 Mb.\rOs Arquivos abaixo não serão "
      "anexados.\rArquivo: grande.pdf Ordem Compra: 4701";
  Envia({4701}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    d.Q_Fornecedor->First();
    Arquivo(pasta_ / "exato.pdf", 1048576);
    Arquivo(pasta_ / "grande.pdf", 1048577);
    TEntidade entidade;
    entidade.idEntidade = rtl::Variant(4701.0);
    d.GeraNotificacao(entidade, (pasta_ / "exato.pdf").string());
    driver_.ExpectDialog(vcl::DialogKind::Warning, kAviso).Answer(vcl::mrOk);
    d.GeraNotificacao(entidade, (pasta_ / "grande.pdf").string());
    Exec(
        "UPDATE NAVIR_MAT.PARAMETRO_MATERIAIS SET TAMANHO_MAXIMO_ANEXO = 0 "
        "WHERE CODIGO_EMPRESA = 1");
    driver_
        .ExpectDialog(vcl::DialogKind::Warning,
                      "ATENÇÃO: Cada arquivo anexado deverá ter no máximo 0 Mb.\rOs Arquivos "
                      "abaixo não serão anexados.\rArquivo: exato.pdf Ordem Compra: 4701")
        .Answer(vcl::mrOk);
    d.GeraNotificacao(entidade, (pasta_ / "exato.pdf").string());
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // Three notifications queued, one attachment: the file of exactly 1 MB.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR.NOTIFICACAO"), "3");
  EXPECT_EQ(Linha("SELECT COUNT(*), MIN(NOME_ARQUIVO), MIN(DBMS_LOB.GETLENGTH(ANEXO)) "
                  "FROM NAVIR.NOTIFICACAO_ANEXO"),
            "1|exato.pdf|1048576|");
  EXPECT_EQ(compra_envio::LimiteAnexo(4096), std::int64_t{4294967296});
}

TEST_F(CompraEnvioTest, AMissingAutoTextOrSenderEndsTheSendAndLeavesTheOrderUnsent) {
  Envia({4701, 4702, 4703}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    // Company 2 has no order auto text.
    Exec(
        "UPDATE NAVIR_MAT.ORDEM_COMPRA SET CODIGO_EMPRESA = 2 "
        "WHERE ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA = 4701");
    d.Q_FornecedorGrid->Close();
    d.Q_FornecedorGrid->Open();
    driver_.ExpectDialog(vcl::DialogKind::Confirmation, kPergunta).Answer(vcl::mrYes);
    driver_
        .ExpectDialog(vcl::DialogKind::Error,
                      "ATENÇÃO! Não foi informado o Auto Texto do grupo Ordem Compra, aba "
                      "Compras nos Parâmetros Materiais. Por favor verifique.")
        .Answer(vcl::mrOk);
    // The abort ends the whole send: no later row, no preview.
    EXPECT_THROW(d.b_EnviarClick(&d), rtl::EAbort);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR.NOTIFICACAO"), "0");
    // No sender at all.
    Exec(
        "UPDATE NAVIR_MAT.ORDEM_COMPRA SET CODIGO_EMPRESA = 1 "
        "WHERE ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA = 4701");
    Exec("UPDATE NAVIR.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = NULL");
    d.Q_FornecedorGrid->Close();
    d.Q_FornecedorGrid->Open();
    d.FormShow(&d);
    driver_.ExpectDialog(vcl::DialogKind::Confirmation, kPergunta).Answer(vcl::mrYes);
    driver_
        .ExpectDialog(vcl::DialogKind::Error,
                      "ATENÇÃO! O Remetente não foi informado no cadastro de Processo "
                      "notificação. Por favor verifique.")
        .Answer(vcl::mrOk);
    EXPECT_THROW(d.b_EnviarClick(&d), rtl::EAbort);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR.NOTIFICACAO"), "0");
  EXPECT_EQ(Enviadas(), "2025/4701:0: 2026/4701:0: 2026/4702:0: 2026/4703:0: 2026/4704:1:|");
}

TEST_F(CompraEnvioTest, TickedOrdersOfTwoYearsWithEqualNumbersAreExactlyThosePrinted) {
  // 2025/4701 and 2026/4703 are printed; 2026/4701 has the same number but
  // was not ticked.
  Envia({4703}, {4701}, [&](TF_OrdemCompraDiretaEnviar& d) {
    EXPECT_EQ(Grade(d), "4702 Papelaria Centro Impresso 1;");
    EsperaPrevia([&](TCF_PreviewXE& p) {
      ASSERT_EQ(p.ppViewer1->PageCount(), 2);
      std::string ordens;
      for (int i = 1; i <= 2; ++i) {
        p.ppViewer1->GotoPage(i);
        ordens += p.ppViewer1->CurrentPage().FindText("ppDBTextOrdemCompra")->text + ";";
      }
      EXPECT_EQ(ordens, "2025/4701;2026/4703;");
    });
    d.b_Enviar->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Enviadas(),
            "2025/4701:1:10/01/2026 2026/4701:0: 2026/4702:0: 2026/4703:1:10/01/2026 "
            "2026/4704:1:|");
}

}  // namespace
}  // namespace settings::testing

namespace settings::testing {
namespace {

// The document's page model, checked by hand against the document's column
// rules and layout: one page group per order, the item count from 1, the
// item's IPI value (10 × 10.00 × 5 % = 5.00) and value (100.00 + 5.00), and
// the totals: sub total 100.00 + freight 10.00 + IPI 5.00 + ST 0.00 −
// discounts 2.00 + surcharges 1.00 = 114.00; one unit, so the total
// quantity 10,00 shows; no conditions, so the electronic approval block.
TEST_F(CompraEnvioTest, TheDocumentPrintsEachOrderOnItsPagesWithTotalsThatAddUp) {
  Envia({4701, 4702}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    auto q = framework::detail::NovaConsultaXE(
        {"INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) "
         "SELECT 9, NUMERO, CARACTER FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 20"});
    q->ExecSQL();
    // 2026/4701 gets a second, approved item of another unit.
    Exec(
        "UPDATE NAVIR_MAT.ITEM_COMPRA SET APROVADO = 1, QUANTIDADE = 1, VALOR_TOTAL = 10, "
        "CODIGO_UNIDADE_MEDIDA = 'CX' "
        "WHERE ID_ITEM_COMPRA = 4702");
    d.AbreRelatorio(2026, 0, 9);
    const report::TPageSet paginas = d.ppReport1->Report().Generate();
    ASSERT_EQ(paginas.pages.size(), 2u);
    auto texto = [&](int pagina, const char* nome) {
      const report::TPageText* t = paginas.pages[pagina].FindText(nome);
      return t == nullptr ? std::string("<none>") : t->text;
    };
    auto textos = [&](int pagina, const char* nome) {
      std::string out;
      for (const report::TPageText* t : paginas.pages[pagina].TextsOf(nome)) out += t->text + ";";
      return out;
    };
    EXPECT_EQ(texto(0, "ppDBTextOrdemCompra"), "2026/4701");
    EXPECT_EQ(texto(1, "ppDBTextOrdemCompra"), "2026/4702");
    EXPECT_EQ(textos(0, "ppDBCalcSequencia"), "1;2;");
    EXPECT_EQ(textos(1, "ppDBCalcSequencia"), "1;");
    EXPECT_EQ(texto(0, "ppDBTextFornecedor"), "4701 - Plásticos Sul Ltda");
    // Tax numbers stored without punctuation, shown through the masks.
    EXPECT_EQ(texto(0, "ppDBTextForCGC"), "12.345.678/0001-90");
    EXPECT_EQ(texto(0, "ppDBTextEmpCNPJ"), "01.234.567/0001-89");
    EXPECT_EQ(texto(0, "ppDBTextEmpIE"), "254.123.456.789");
    EXPECT_EQ(texto(0, "ppDBTextEmpMunicipio").substr(0, 12), "89800-000   ");
    EXPECT_EQ(texto(0, "ppDBTextTipoFrete"), "CIF");
    // The supplier's own name of the material; the other keeps its name.
    EXPECT_EQ(textos(0, "ppDBMemoMaterial"), "Filme stretch 500 mm;Detergente clorado;");
    EXPECT_EQ(texto(0, "ppDBTextTransportadora"),
              "Transportes Rodovia Ltda (CNPJ: 11.222.333/0001-44)");
    EXPECT_EQ(texto(0, "ppDBTextCIDADE_ENTREGA") + "/" + texto(0, "ppDBTextUF_ENTREGA"),
              "Chapecó/SC");
    EXPECT_EQ(texto(0, "ppDBTextCondicao"),
              Value("SELECT DESCRICAO FROM NAVIR_MAT.CONDICAO_PAGAMENTO_COMPRA "
                    "WHERE ID_CONDICAO_PAGAMENTO_COMPRA = 4501"));
    EXPECT_EQ(texto(0, "ppDBTextPrevisao"), "78 Dia(s)");
    EXPECT_EQ(textos(1, "ppDBTextValor"), "105,00;");
    EXPECT_EQ(textos(1, "ppDBTextValorUnitario"), "10,0000;");
    const char* totais[] = {"ppDBTextTOTAL_ITEM",       "ppDBTextFRETE",
                            "ppDBTextTOTAL_IPI",        "ppDBTextTOTAL_ST",
                            "ppDBTextVALOR_DESCONTO",   "ppDBTextVALOR_ACRESCIMO",
                            "ppDBTextVALOR_TOTAL_ORDEM"};
    std::string linha;
    for (const char* t : totais) linha += texto(1, t) + ";";
    EXPECT_EQ(linha, "100,00;10,00;5,00;0,00;2,00;1,00;114,00;");
    EXPECT_EQ(texto(1, "ppLabelTotal"), "Total:");
    // Two units on 2026/4701: no total quantity; one on 2026/4702.
    EXPECT_EQ(texto(0, "ppDBCalcTotalQuantidade"), "<none>");
    EXPECT_EQ(texto(1, "ppDBCalcTotalQuantidade"), "10,000");
    EXPECT_EQ(texto(0, "ppDBTextTotalUnidade"), "<none>");
    EXPECT_EQ(texto(1, "ppDBTextTotalUnidade"), "UN");
    EXPECT_EQ(texto(1, "ppLabelAprovado"), "Aprovado eletronicamente por:");
    EXPECT_EQ(texto(1, "ppLabelTituloFE"), "<none>");
    EXPECT_EQ(texto(1, "ppLabelSoftware"), "TOLVARIN Software");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace settings::testing

namespace settings::testing {
namespace {

// Language 2: the Spanish labels of the document's table (checked against
// the list of Spanish texts: the requisition's labels too, "Obj. Custo:"
// keeps its Portuguese text), the supplier's
// I.E. and Cep hidden; an order in "DOLAR" totals under "Total USD:".
TEST_F(CompraEnvioTest, InSpanishTheDocumentHasItsLabelsAndADollarOrderTotalsInUsd) {
  Exec(
      "INSERT INTO NAVIR_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (4701, 'DOLAR', "
      "'US$')");
  Exec(
      "UPDATE NAVIR_MAT.ORDEM_COMPRA SET CODIGO_INDICE = 4701 WHERE ANO_ORDEM_COMPRA = 2026 "
      "AND NUMERO_ORDEM_COMPRA = 4703");
  Envia({4703}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(2);
    EsperaPrevia([&](TCF_PreviewXE& p) {
      const report::TPage& pagina = p.ppViewer1->CurrentPage();
      auto texto = [&](const char* nome) {
        const report::TPageText* t = pagina.FindText(nome);
        return t == nullptr ? std::string("<none>") : t->text;
      };
      EXPECT_EQ(texto("ppLabelFornecedor"), "Proveedor:");
      EXPECT_EQ(texto("ppLabelForEndereco"), "Dirección:");
      EXPECT_EQ(texto("ppLabelOrdem"), "Orden de Compra N º");
      EXPECT_EQ(texto("ppLabelAprovado"), "Aprobado electrónicamente por:");
      EXPECT_EQ(texto("ppLabelSubTotal"), "Sub Total:");
      EXPECT_EQ(texto("ppLabelCondicao"), "Forma de Pago:");
      EXPECT_EQ(texto("ppLabelSolicitacao"), "Solicitud:");
      EXPECT_EQ(texto("ppLabelQuantidadeSolicitacao"), "Cantidad:");
      EXPECT_EQ(texto("ppLabelEmpenho"), "Compromiso:");
      EXPECT_EQ(texto("ppLabelObservacaoSolicitacao"), "Observación:");
      EXPECT_EQ(texto("ppLabelObjeto"), "Obj. Custo:");
      EXPECT_EQ(texto("ppLabelIE"), "<none>");
      EXPECT_EQ(texto("ppLabelCep"), "<none>");
      EXPECT_EQ(texto("ppLabelTotal"), "Total USD:");
      EXPECT_EQ(texto("ppDBTextMoeda"), "DOLAR");
    });
    d.b_Enviar->Click();
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(1);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace settings::testing

namespace settings::testing {
namespace {

// The condition blocks, checked against the document's rules: 2026/4705
// has an item under company 1's printing special authority (its two
// conditions, sorted, and the observation with its line feed as a blank),
// 2026/4706 the general conditions of company 2, 2026/4701 neither, so the
// electronic approval of its workflow history.
TEST_F(CompraEnvioTest, EachOrderPrintsItsSpecialOrGeneralConditionsOrItsApproval) {
  Envia({4701, 4705}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    Exec(
        "UPDATE NAVIR_MAT.ORDEM_COMPRA SET CODIGO_EMPRESA = 2 WHERE ANO_ORDEM_COMPRA = 2026 AND "
        "NUMERO_ORDEM_COMPRA = 4706");
    auto q = framework::detail::NovaConsultaXE(
        {"INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) "
         "SELECT 9, NUMERO, CARACTER FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 20 UNION ALL "
         "SELECT 9, 4706, '2026/4706' FROM DUAL"});
    q->ExecSQL();
    d.AbreRelatorio(2026, 0, 9);
    const report::TPageSet paginas = d.ppReport1->Report().Generate();
    ASSERT_EQ(paginas.pages.size(), 3u);
    auto textos = [&](int pagina, const char* nome) {
      std::string out;
      for (const report::TPageText* t : paginas.pages[pagina].TextsOf(nome)) out += t->text + ";";
      return out;
    };
    EXPECT_EQ(textos(0, "ppDBTextUsuarioAprovacao"),
              "Ana Aprovadora (APROVADOR01) - 04/11/2025 00:00;");
    EXPECT_EQ(textos(0, "ppLabelTituloFE") + textos(0, "ppLabelTituloF"),
              "LER COM ATENÇÃO AS CONDIÇÕES GERAIS DE FORNECIMENTO;");
    EXPECT_EQ(textos(0, "ppDBTextCondicaoF"), "");
    EXPECT_EQ(textos(1, "ppDBTextCondicaoFE"),
              "1 - Nota fiscal com o número da ordem;2 - Entrega em horário comercial;");
    EXPECT_EQ(textos(1, "ppDBTextObservacaoCondicaoFE"), "Entregar na portaria;");
    EXPECT_EQ(textos(1, "ppLabelAprovado") + textos(1, "ppLabelTituloF"), "");
    EXPECT_EQ(textos(2, "ppDBTextCondicaoF"), "1 - Condições gerais da filial;");
    EXPECT_EQ(textos(2, "ppLabelTituloFE") + textos(2, "ppLabelAprovado"), "");
    // The general conditions' vertical line spans the block's height from
    // 0.1667 below its top wherever that block shows (also without condition
    // lines); the special conditions draw none.
    auto linhas = [&](int pagina) {
      std::vector<report::TPageLine> out;
      for (const report::TPageItem& item : paginas.pages[pagina].items) {
        const auto* l = std::get_if<report::TPageLine>(&item);
        if (l != nullptr && l->source == "ppLineVerticalCondicaoF") out.push_back(*l);
      }
      return out;
    };
    EXPECT_TRUE(linhas(1).empty());
    for (int pagina : {0, 2}) {
      const std::vector<report::TPageLine> vertical = linhas(pagina);
      ASSERT_EQ(vertical.size(), 1u) << pagina;
      const double topo = paginas.pages[pagina].FindText("ppLabelTituloF")->top;
      EXPECT_DOUBLE_EQ(vertical[0].x1, vertical[0].x2);
      EXPECT_NEAR(vertical[0].y1 - topo, 0.1667, 1e-6);
      EXPECT_NEAR(vertical[0].y2 - vertical[0].y1,
                  d.ppReport1->Report().FindElement("ppRegionCondicaoF")->Height(), 1e-6);
    }
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace settings::testing

namespace settings::testing {
namespace {

// 2026/4703's item has two requisitions, printed in order of their number,
// the observation only under the one that has it; with the country code
// 5860 the items print without them.
TEST_F(CompraEnvioTest, AnItemPrintsItsRequisitionsUnlessTheCountryIs5860) {
  Envia({4703}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    auto q = framework::detail::NovaConsultaXE(
        {"INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) VALUES (9, 4703, '2026/4703')"});
    q->ExecSQL();
    auto gera = [&] {
      d.AbreRelatorio(2026, 0, 9);
      return d.ppReport1->Report().Generate();
    };
    auto textos = [](const report::TPageSet& p, const char* nome) {
      std::string out;
      for (const report::TPageText* t : p.pages[0].TextsOf(nome)) out += t->text + ";";
      return out;
    };
    report::TPageSet p = gera();
    EXPECT_EQ(textos(p, "ppDBTextSolicitacao"), "2025 / 11;2025 / 12;");
    EXPECT_EQ(textos(p, "ppDBTextQuantidadeSolicitacao"), "6,00;4,00;");
    EXPECT_EQ(textos(p, "ppDBTextObservacaoSolicitacao"), "Urgente;");
    EXPECT_EQ(textos(p, "ppLabelEmpenho"), "Empenho:;Empenho:;");
    Exec("UPDATE NAVIR.CONFIG_NAVIR SET CODIGO_PAIS_EMPRESA = 5860");
    p = gera();
    EXPECT_EQ(textos(p, "ppDBTextSolicitacao"), "");
    EXPECT_EQ(textos(p, "ppDBTextQuantidade"), "10,000;");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace settings::testing

namespace settings::testing {
namespace {

// The requisitions' account, each case checked by hand against the account
// rule: under the unified chart, a stock requisition (TIPO 1) of the
// material makes both requisitions print the ledger account (the group's
// 3301, or by family and group company 1's 1151, for the branch company 2
// its head office's 1151, without a company row the any-company 1159);
// otherwise the commitment account 3100.
TEST_F(CompraEnvioTest, ARequisitionPrintsItsLedgerAccountUnderTheUnifiedChart) {
  Exec("UPDATE NAVIR_MAT.SOLICITACAO_COMPRA SET CODIGO_EMPENHO = 3100 WHERE ID_ITEM_COMPRA = 4704");
  Envia({4703}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    auto q = framework::detail::NovaConsultaXE(
        {"INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) VALUES (9, 4703, '2026/4703')"});
    q->ExecSQL();
    struct Caso {
      const char* sql;
      const char* rotulos;
      const char* contas;
    };
    const Caso casos[] = {
        {"UPDATE NAVIR_MAT.SOLICITACAO_COMPRA SET TIPO = 1 WHERE ID_SOLICITACAO_COMPRA = 4702",
         "Empenho:;Empenho:;", "3100 - Despesas com Exportação;3100 - Despesas com Exportação;"},
        {"UPDATE NAVIR.CONFIG_NAVIR SET PLANO_CONTAS_UNIFICADO = 1",
         "Conta Contábil:;Conta Contábil:;",
         "3301 - Material de Consumo;3301 - Material de Consumo;"},
        {"UPDATE NAVIR_MAT.PARAMETRO_MATERIAIS SET UTILIZA_GRUPO_CONTAS = 1 WHERE CODIGO_EMPRESA = "
         "1",
         "Conta Contábil:;Conta Contábil:;",
         "1151 - Estoque de Embalagens;1151 - Estoque de Embalagens;"},
        {"UPDATE NAVIR_MAT.SOLICITACAO_COMPRA SET CODIGO_EMPRESA = 2 WHERE ID_SOLICITACAO_COMPRA = "
         "4701",
         "Conta Contábil:;Conta Contábil:;",
         "1151 - Estoque de Embalagens;1151 - Estoque de Embalagens;"},
        {"DELETE FROM NAVIR_MAT.GRUPO_CONTA_CONTABIL WHERE CODIGO_EMPRESA = 1",
         "Conta Contábil:;Conta Contábil:;", "1159 - Estoque Geral;1159 - Estoque Geral;"},
        {"UPDATE NAVIR_MAT.SOLICITACAO_COMPRA SET TIPO = 0", "Conta Contábil:;Conta Contábil:;",
         "3100 - Despesas com Exportação;3100 - Despesas com Exportação;"},
    };
    for (const Caso& c : casos) {
      Exec(c.sql);
      d.AbreRelatorio(2026, 0, 9);
      const report::TPageSet p = d.ppReport1->Report().Generate();
      auto textos = [&](const char* nome) {
        std::string out;
        for (const report::TPageText* t : p.pages[0].TextsOf(nome)) out += t->text + ";";
        return out;
      };
      EXPECT_EQ(textos("ppLabelEmpenho"), c.rotulos) << c.sql;
      EXPECT_EQ(textos("ppDBTextEmpenho"), c.contas) << c.sql;
    }
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace settings::testing

namespace settings::testing {
namespace {

// An order whose items are all unapproved prints no page, so no preview
// shows and it is not marked sent.
TEST_F(CompraEnvioTest, AnOrderWithoutApprovedItemsPrintsNothingAndStaysUnsent) {
  Exec("UPDATE NAVIR_MAT.ITEM_COMPRA SET APROVADO = 0 WHERE ID_ITEM_COMPRA = 4704");
  Envia({4703}, {}, [&](TF_OrdemCompraDiretaEnviar& d) { d.b_Enviar->Click(); });
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Enviadas(), "2025/4701:0: 2026/4701:0: 2026/4702:0: 2026/4703:0: 2026/4704:1:|");
}

}  // namespace
}  // namespace settings::testing

namespace settings::testing {
namespace {

// The document stretched as far as its columns let it: 2026/4705 (special
// conditions) and 2026/4706 (general conditions) with ten conditions each,
// twelve instalments on 4706, twenty items of a material whose name wraps,
// two requisitions behind the material, a delivery place and a long
// observation, and quantities of three decimals (2.125 prints 2,125). No
// text is printed over another or out of its band. Checked by hand on the
// PDF (pdftoppm, OST_REPORT_PDF_DIR set): the instalment frame grows round
// its twelve rows and the delivery block follows it, the requisitions start
// under the material's last line, the signature area ("/ /", "Data",
// "Gerente", "Aprovação") and the observation come under the tenth
// condition, and the footer stays clear.
TEST_F(CompraEnvioTest, AStretchedDocumentPrintsNoTextOverText) {
  Envia({4701}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    const std::string longa =
        "RPAD('Condition of supply that the supplier must read and accept before delivering; ', "
        "240, 'every delivery follows it, ')";
    // Companies 1 and 2 have 2 and 1 conditions: 10 each.
    for (int i = 2; i <= 10; ++i) {
      for (int empresa : {1, 2}) {
        if (empresa == 1 && i == 2) continue;
        Exec("INSERT INTO NAVIR_MAT.CONDICOES_COMPRA (CODIGO, CODIGO_EMPRESA, DESCRICAO) VALUES (" +
             std::to_string(i) + ", " + std::to_string(empresa) + ", " + longa + ")");
      }
    }
    Exec(
        "UPDATE NAVIR_MAT.ORDEM_COMPRA SET CODIGO_EMPRESA = 2, SEQUENCIAL_LOCAL_ENTREGA = 4401, "
        "OBSERVACAO = RPAD('Deliver at the gate; ', 300, 'call before, ') "
        "WHERE ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA = 4706");
    // The name as long as its column allows (100 characters).
    Exec(
        "UPDATE NAVIR_MAT.MATERIAL SET NOME = RPAD('Faca de desossa com lâmina curva de 15 cm, "
        "cabo de polipropileno azul ', 100, 'antideslizante ') WHERE CODIGO_MATERIAL = 4504");
    for (int i = 0; i < 12; ++i) {
      Exec(
          "INSERT INTO NAVIR_MAT.PAGAMENTO_ORDEM (ID_PAGAMENTO_ORDEM, ANO_ORDEM_COMPRA, "
          "NUMERO_ORDEM_COMPRA, CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL_PAGAMENTO, "
          "DATA_VENCIMENTO, VALOR_PARCELA) VALUES (" +
          std::to_string(4760 + i) +
          ", 2026, 4706, 4501, TO_DATE('08/01/2026', 'DD/MM/YYYY'), "
          "8.33, TO_DATE('08/01/2026', 'DD/MM/YYYY') + " +
          std::to_string(30 * (i + 1)) + ", 1234567.89)");
    }
    for (int i = 0; i < 19; ++i) {
      Exec(
          "INSERT INTO NAVIR_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, "
          "NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, "
          "VALOR_UNITARIO, PERCENTUAL_IPI, VALOR_IPI, VALOR_ICMS_ST, TIPO_IPI, TIPO_APLICACAO, "
          "VALOR_TOTAL, QUANTIDADE_GERADA, APROVADO, MARCA) VALUES (" +
          std::to_string(4760 + i) +
          ", 2026, 4706, 4504, 2.125, 'UN', 12345.6789, 10, 0, 0, 'P', 'E', 26234.57, 2.125, 1, "
          "'Marca de nome longo')");
    }
    Exec(
        "INSERT INTO NAVIR_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ANO_SOLICITACAO, "
        "NUMERO_SOLICITACAO, CODIGO_EMPRESA, ID_ITEM_COMPRA, QUANTIDADE, CODIGO_OBJETO_CUSTO, "
        "CODIGO_EMPENHO, TIPO, OBSERVACAO, CODIGO_FUNCIONARIO, USUARIO) "
        "SELECT 4760, 2025, 60, 1, 4708, 1, 1, NULL, 0, 'Troca das facas gastas', 4001, "
        "'COMPRAS01' FROM DUAL UNION ALL "
        "SELECT 4761, 2025, 61, 1, 4708, 1.125, 2, NULL, 0, NULL, 4001, 'COMPRAS01' FROM DUAL");
    auto q = framework::detail::NovaConsultaXE(
        {"INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) "
         "SELECT 9, 4705, '2026/4705' FROM DUAL UNION ALL SELECT 9, 4706, '2026/4706' FROM DUAL"});
    q->ExecSQL();
    d.AbreRelatorio(2026, 0, 9);
    const report::TPageSet paginas = d.ppReport1->Report().Generate();
    report::KeepPdfForReview(paginas, "ordem_compra");
    EXPECT_EQ(report::OverlapFaults(paginas), std::vector<std::string>{});
    std::map<std::string, int> contagem;
    std::vector<std::string> quantidades;
    for (const report::TPage& pagina : paginas.pages) {
      for (const report::TPageText* t : pagina.Texts()) ++contagem[t->source];
      for (const report::TPageText* t : pagina.TextsOf("ppDBTextQuantidade")) {
        quantidades.push_back(t->text);
      }
    }
    EXPECT_EQ(contagem["ppDBTextVencimento"], 12);
    EXPECT_EQ(contagem["ppDBTextCondicaoFE"], 10);
    EXPECT_EQ(contagem["ppDBTextCondicaoF"], 10);
    EXPECT_EQ(contagem["ppDBTextCodigoMaterial"], 21);
    EXPECT_EQ(contagem["ppLabelGerenteCondicaoF"], 1);
    ASSERT_FALSE(quantidades.empty());
    EXPECT_EQ(quantidades.back(), "2,125");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// An e-mailed order whose items are all unapproved has no page: it is
// neither queued nor marked sent, while its supplier's other order is.
TEST_F(CompraEnvioTest, AnEmailedOrderWithoutApprovedItemsIsNeitherQueuedNorMarkedSent) {
  Exec("UPDATE NAVIR_MAT.ITEM_COMPRA SET APROVADO = 0 WHERE ID_ITEM_COMPRA = 4703");
  Envia({4701, 4702}, {}, [&](TF_OrdemCompraDiretaEnviar& d) {
    driver_.ExpectDialog(vcl::DialogKind::Confirmation, kPergunta).Answer(vcl::mrYes);
    d.b_Enviar->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Enviadas(),
            "2025/4701:0: 2026/4701:1:10/01/2026 2026/4702:0: 2026/4703:0: 2026/4704:1:|");
  EXPECT_EQ(Linha("SELECT COUNT(*), MIN(CHAVE) FROM NAVIR.NOTIFICACAO"), "1|20264701|");
}

}  // namespace
}  // namespace settings::testing
