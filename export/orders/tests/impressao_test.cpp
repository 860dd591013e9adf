// The order's sales contract through "&Imprimir" and the print chooser on
// the demo order 4250 (keys 4250-4299, company 2): the pending change written
// first, the two layouts by the configuration value, the header rules, the
// totals, printing through the print dialog, and the products' technical
// sheets.
//
// What the expected page texts were checked against, by hand: the print
// dataset's column table (the "Contract Nº: " prefix, "BRASIL" printed
// "BRAZIL" in the country columns, the street "," number only for a number
// that is not blank, carriage returns and line feeds taken out of the
// observation, the advance as the items' total x the term's percentage,
// the sales person's employee name), the layouts' formats (quantities
// "#,0.000;-#,0.000", values "#,0.00;-#,0.00", in the session's Brazilian
// separators), layout B's differences (Letter, 215.9 x 279.4 mm, no Trader
// block, unit-price head "US$"), the header rule (a filled free-text
// address alone, an empty one gives the structured rows) and the demo rows
// of 90_demo.sql: items 1 000 kg x 6.50 and 500 kg x 4.25 = 8 625.00, 30 %
// advance = 2 587.50 (the order's stored 999 is not printed).
#include <gtest/gtest.h>

#include <filesystem>

#include "U_OrdemVendaImpressao.h"
#include "U_Preview.h"
#include "U_RFichaTecnica.h"
#include "fixture.h"
#include "ordem_fixture.h"
#include "previa_fixture.h"
#include "report/page_check.h"

namespace orders::testing {
namespace {

namespace fs = std::filesystem;
using vcl::DialogKind;
using Lines = std::vector<std::string>;
using Paginas = std::vector<report::TPage>;

class ImpressaoTest : public OrdemTest {
 protected:
  // The pages of the preview now expected.
  void Previa(Paginas& paginas) {
    driver_.ExpectForm("TF_Preview")
        .Run([&](vcl::TCustomForm& f) {
          paginas = ostrivel::testing::PaginasDaPrevia(static_cast<TF_Preview&>(f));
        })
        .Close(vcl::mrOk);
  }
  // "&Imprimir" on order `ordem`, then `escolha` in the chooser, which is
  // left through "&Sair".
  void Imprime(int ordem, const std::function<void(vcl::ScriptedDriver::Expectation&)>& escolha,
               const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& antes = {}) {
    Abre(ordem, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      if (antes) antes(d);
      auto& e = driver_.ExpectForm("TF_OrdemVendaImpressao");
      escolha(e);
      e.Click("B_Sair");
      d.B_Imprimir->Click();
    });
    EXPECT_EQ(driver_.Verify(), "");
  }
  // The preview of order `ordem` in the configured layout.
  Paginas Visualiza(int ordem = 4250) {
    Paginas paginas;
    Imprime(ordem, [&](vcl::ScriptedDriver::Expectation& e) {
      e.Run([&](vcl::TCustomForm&) { Previa(paginas); }).Click("B_Visualiza");
    });
    return paginas;
  }
  static Lines Textos(const Paginas& paginas, const std::string& elemento) {
    Lines out;
    for (const report::TPage& p : paginas) {
      for (const report::TPageText* t : p.TextsOf(elemento)) out.push_back(t->text);
    }
    return out;
  }
  static std::string Texto(const Paginas& paginas, const std::string& elemento) {
    Lines l = Textos(paginas, elemento);
    return l.empty() ? "<none>" : l[0];
  }
  void Layout(const char* valor) {
    Exec(std::string("UPDATE NAVIR.CONFIG_NAVIR SET LAYOUT_ORDEM_VENDA = ") + valor);
  }
};

TEST_F(ImpressaoTest, AnUnsavedChangeIsWrittenBeforeTheChooserOpens) {
  Imprime(
      4250,
      [&](vcl::ScriptedDriver::Expectation& e) {
        e.Run([&](vcl::TCustomForm& f) {
          EXPECT_EQ(f.Caption(), "Impressão Ordem Venda Exportação");
          EXPECT_EQ(
              Value("SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 4250"),
              "Contrato revisto");
          EXPECT_EQ(T().State(), db::dsEdit) << "the order is back in edit";
          auto& c = static_cast<TF_OrdemVendaImpressao&>(f);
          EXPECT_EQ(c.chkImpressaoFichaTecnica->Caption(), "Imprimir Ficha Técnica dos Produtos");
          EXPECT_FALSE(c.chkImpressaoFichaTecnica->Checked());
          // The two layouts are read from their definition for this print.
          EXPECT_NE(D().RB_Relatorio, nullptr);
          EXPECT_NE(D().ppRep_LayoutB, nullptr);
        });
      },
      [&](TF_OrdemVendaExportacaoDetalhe& d) {
        // Not before a print needs them.
        EXPECT_EQ(d.RB_Relatorio, nullptr);
        EXPECT_EQ(d.ppRep_LayoutB, nullptr);
        EXPECT_EQ(d.B_Imprimir->Caption(), "&Imprimir");
        EXPECT_EQ(d.B_Imprimir->Hint(), "Imprimir Ordem de Venda");
        F("DESCRICAO").SetAsString("Contrato revisto");
      });
  EXPECT_EQ(errors_, Lines{});
}

TEST_F(ImpressaoTest, LayoutAPrintsTheContractWithItsHeaderRulesAndTotals) {
  Layout("'A'");
  const Paginas p = Visualiza();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].width, 210, 0.01);
  EXPECT_NEAR(p[0].height, 297, 0.01);
  const std::pair<const char*, const char*> esperado[] = {
      {"ppDBTextNumberContract", "Contract Nº: FS-4250"},
      {"ppDBTextReference", "PO-4250"},
      {"ppDBTextExporterRuc", "12.345.678/0002-90"},
      {"ppDBTextExporterPais", "BRAZIL"},
      {"ppDBTextCabecalhoOrigin", "Rio Claro - BRAZIL"},
      // The buyer's free text alone: no structured row, no caption.
      {"ppDBTextImporterNome", "Pacific Rim Foods Co."},
      {"ppDBTextImporterEndereco", "<none>"},
      {"ppLabelImporterCidade", "<none>"},
      {"ppDBTextImporterEmail", "<none>"},
      // The consignee's registered rows.
      {"ppDBTextConsigneeEndereco", "Nanjing Road,88"},
      {"ppDBTextConsigneeBairro", "Huangpu"},
      {"ppDBTextConsigneePais", "China"},
      {"ppDBTextConsigneeEmail", "buy@pacificrim.example"},
      // The notify party's structured rows: a blank number adds nothing.
      {"ppDBTextNotifyNome", "Santos Notify Agency Ltda"},
      {"ppDBMemoEnderecoNotificado", "<none>"},
      {"ppDBTextNotifyEndereco", "Rua do Porto"},
      {"ppLabelNotifyCidade", "City"},
      {"ppDBTextNotifyCidade", "Santos"},
      {"ppDBTextNotifyPais", "BRAZIL"},
      {"ppDBTextNotifyFone", "+55 13 3333 0202"},
      {"ppDBTextTraderNome", "Meat Trade Partners Ltd"},
      {"ppDBTextTraderEndereco", "Queen's Road,12"},
      {"ppDBTextTraderPais", "Hong Kong"},
      {"ppLabelTraderFone", "Tel:"},
      {"ppDBTextSalesNome", "Helena Prado"},
      {"ppLabelUnitPrice", "UNIT PRICE US$"},
      {"ppDBCalcQuantidade", "1.500,000"},
      {"ppDBCalcValorTotal", "8.625,00"},
      {"ppDBTextValorAdiantamento", "2.587,50"},
      {"ppDBTextBrand", "Frigodemo Sul"},
      {"ppDBTextOrigin", "BRAZIL"},
      {"ppDBTextPaymentConditions", "30% advance, balance against documents"},
      {"ppDBTextShipSemanaInicio", "Week 23"},
      {"ppDBTextShipSemanaFinal", "Week 27"},
      {"ppDBMemoObservacaoCondicao", "Line oneline two"},
      {"ppDBTextExigencia", "YES"},
      {"ppDBTextRequerInspecao", "SGS"},
      {"ppDBTextSignatureBuyer", "Pacific Rim Foods Co."},
  };
  for (const auto& [elemento, texto] : esperado) EXPECT_EQ(Texto(p, elemento), texto) << elemento;
  EXPECT_EQ(Textos(p, "ppDBMemoEnderecoCliente"), (Lines{"Room 5, Pudong Tower", "Shanghai"}));
  EXPECT_EQ(Textos(p, "ppDBTextCodigoProduto"), (Lines{"2601", "2602"}));
  EXPECT_EQ(Textos(p, "ppDBTextQuantidade"), (Lines{"1.000,000", "500,000"}));
  EXPECT_EQ(Textos(p, "ppDBTextValorUnitario"), (Lines{"6,50", "4,25"}));
  EXPECT_EQ(Textos(p, "ppDBTextValorTotal"), (Lines{"6.500,00", "2.125,00"}));
  EXPECT_EQ(Textos(p, "ppDBTextDescricaoProduto"),
            (Lines{"FROZEN BONELESS BEEF CHUCK", "FROZEN BEEF LIVER"}));
  EXPECT_EQ(errors_, Lines{});
}

TEST_F(ImpressaoTest, AnyOtherLayoutValuePrintsLayoutBOnLetterWithoutTheTrader) {
  for (const char* valor : {"'B'", "NULL", "'X'"}) {
    Layout(valor);
    const Paginas p = Visualiza();
    ASSERT_EQ(p.size(), 1u) << valor;
    EXPECT_NEAR(p[0].width, 215.9, 0.01) << valor;
    EXPECT_NEAR(p[0].height, 279.4, 0.01) << valor;
    EXPECT_EQ(Texto(p, "ppLabelTrader"), "<none>") << valor;
    EXPECT_EQ(Texto(p, "ppDBTextTraderNome"), "<none>") << valor;
    EXPECT_EQ(Texto(p, "ppLabelUnitPrice"), "US$") << valor;
    // The same header rules and totals as layout A.
    EXPECT_EQ(Texto(p, "ppDBTextImporterEndereco"), "<none>") << valor;
    EXPECT_EQ(Texto(p, "ppDBTextNotifyPais"), "BRAZIL") << valor;
    EXPECT_EQ(Texto(p, "ppDBTextValorAdiantamento"), "2.587,50") << valor;
    EXPECT_EQ(Texto(p, "ppDBTextSalesNome"), "Helena Prado") << valor;
  }
  EXPECT_EQ(TF_OrdemVendaImpressao::Layout(rtl::Variant("a")), 'B');
  EXPECT_EQ(errors_, Lines{});
}

TEST_F(ImpressaoTest, ImprimeGoesThroughThePrintDialogToThePrinter) {
  // The test's folder: on a server the database's name is a conninfo, no path.
  const fs::path pdf = fs::path(database::testing::TestDirectory()) / "contrato.pdf";
  fs::remove(pdf);
  Imprime(4250, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Run([&](vcl::TCustomForm&) {
       driver_.ExpectDialog(DialogKind::Print, "").AnswerFile(pdf.string());
     }).Click("B_Imprime");
  });
  EXPECT_TRUE(fs::exists(pdf)) << "the contract went to the file chosen in the print dialog";
  EXPECT_EQ(errors_, Lines{});
}

TEST_F(ImpressaoTest, WithTheSheetOptionTheOrderThenOneExportSheetOfItsProducts) {
  Layout("'A'");
  Exec("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 101)");
  Paginas contrato, fichas;
  Imprime(4250, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Run([&](vcl::TCustomForm& f) {
       static_cast<TF_OrdemVendaImpressao&>(f).chkImpressaoFichaTecnica->SetChecked(true);
       Previa(contrato);
       Previa(fichas);
     }).Click("B_Visualiza");
  });
  EXPECT_EQ(Textos(contrato, "ppDBTextCodigoProduto"), (Lines{"2601", "2602"}));
  // One report, a page group per product, in the export layout (the
  // languages, no product region).
  EXPECT_EQ(Textos(fichas, "ppDBTextCodigoProduto"), (Lines{"2601", "2602"}));
  ASSERT_FALSE(fichas.empty());
  EXPECT_NE(fichas[0].FindText("ppDBTextNomeColuna"), nullptr);
  EXPECT_EQ(fichas[0].FindText("ppDBTextDescricao"), nullptr);
  EXPECT_EQ(Value("SELECT LISTAGG(NUMERO, ',') WITHIN GROUP (ORDER BY NUMERO)"
                  " FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 1"),
            "2601,2602");
  EXPECT_FALSE(F_Preview);
  EXPECT_EQ(errors_, Lines{});
}

TEST_F(ImpressaoTest, AnOrderWithoutItemsGetsTheSheetsWarning) {
  Paginas contrato;
  Imprime(3940, [&](vcl::ScriptedDriver::Expectation& e) {
    e.Run([&](vcl::TCustomForm& f) {
       static_cast<TF_OrdemVendaImpressao&>(f).chkImpressaoFichaTecnica->SetChecked(true);
       Previa(contrato);
       driver_.ExpectDialog(DialogKind::Warning, ficha_tecnica::kInformeProduto).Answer(vcl::mrOk);
     }).Click("B_Visualiza");
  });
  EXPECT_EQ(Textos(contrato, "ppDBTextCodigoProduto"), Lines{});
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 1"), "0");
  EXPECT_EQ(errors_, Lines{});
}

// SQL for a text of `n` lines (carriage return and line feed between them)
// whose first line is long enough to wrap in a party's column.
std::string Linhas(const std::string& nome, int n) {
  std::string sql = "'" + nome +
                    " 1205, Pudong Financial Tower, 88 Century Avenue, Lujiazui Finance and "
                    "Trade Zone, Pudong New Area'";
  for (int i = 2; i <= n; ++i) {
    sql += " || CHR(13) || CHR(10) || '" + nome + " line " + std::to_string(i) + "'";
  }
  return sql;
}

// On both layouts, with the consignee's registered rows (and its e-mail) or
// its own seven-line address: every memo line and every item printed, and
// no text over another or out of its band, on the pages of the stretched
// order. Checked by hand on their PDFs (pdftoppm, OST_REPORT_PDF_DIR set):
// the buyer's and the notify party's seven lines run down their columns,
// "Consignee" and the Trader follow them, the consignee's "eMail" row (or
// its address) ends above "INCLUDED PRODUCTS", the Trader's "Tel:" has one
// colon, the twenty items follow the column heads, the observation and the
// banks' memos wrap and push the banks' and the requirements' rows down, and
// the footer's signatures stay clear on every page.
TEST_F(ImpressaoTest, AStretchedContractPrintsNoTextOverText) {
  // Order 4250 stretched as far as its columns let it: seven-line free-text
  // addresses for the buyer and the notify party, a long observation,
  // seven-line bank memos, a long requirement note and twenty items.
  Exec("UPDATE NAVIR_VEN.ORDEM_VENDA SET ENDERECO_CLIENTE = " + Linhas("Buyer", 7) +
       ", ENDERECO_NOTIFICADO = " + Linhas("Notify", 7) + ", BANCO_BRASIL = " +
       Linhas("Banco do Brasil", 7) + ", BANCO_EXTERIOR = " + Linhas("Bank abroad", 7) +
       ", OBSERVACAO_CONDICAO = RPAD('Prices are FOB; ', 400, 'quality as agreed, ')"
       ", OBSERVACAO_EXIGENCIA = RPAD('Health certificate; ', 300, 'inspection at origin, ')"
       ", OUTRAS_INSTRUCOES = 'Labels in English and Chinese'"
       " WHERE ID_ORDEM_VENDA = 4250");
  for (int i = 0; i < 18; ++i) {
    Exec(
        "INSERT INTO NAVIR_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, "
        "SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO) VALUES (" +
        std::to_string(4260 + i) + ", 4250, " + (i % 2 ? "2601" : "2602") + ", 'P', " +
        std::to_string(100 + i) + ", 2.125)");
  }
  for (const bool consignatario : {false, true}) {
    if (consignatario) {
      Exec("UPDATE NAVIR_VEN.ORDEM_VENDA SET ENDERECO_CONSIGNATARIO = " + Linhas("Consignee", 7) +
           " WHERE ID_ORDEM_VENDA = 4250");
    }
    for (const char* layout : {"'A'", "'B'"}) {
      SCOPED_TRACE(std::string(layout) + (consignatario ? " consignee's address" : ""));
      Layout(layout);
      const Paginas p = Visualiza();
      report::TPageSet paginas;
      paginas.pages = p;
      report::KeepPdfForReview(
          paginas, std::string("contrato_") + layout[1] + (consignatario ? "_consignatario" : ""));
      EXPECT_EQ(report::OverlapFaults(paginas), Lines{});
      EXPECT_EQ(Textos(p, "ppDBTextCodigoProduto").size(), 20u);
      EXPECT_GE(Textos(p, "ppDBMemoEnderecoCliente").size() / p.size(), 8u);
      EXPECT_EQ(Texto(p, "ppDBTextConsigneeEmail"),
                consignatario ? "<none>" : "buy@pacificrim.example");
      EXPECT_EQ(Texto(p, "ppLabelTraderFoneDoisPontos"), "<none>");
      EXPECT_GE(Textos(p, "ppDBMemoBancoExterior").size(), 7u);
      EXPECT_EQ(errors_, Lines{});
    }
  }
}

}  // namespace
}  // namespace orders::testing
