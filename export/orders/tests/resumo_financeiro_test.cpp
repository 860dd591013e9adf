// The order's money on the financial tab, on the demo order 4250 (keys
// 4250-4299, company 2): the exchange-contract movements of its invoice with
// their national-currency values and exchange variation, the linked total,
// the balance whichever tab was opened first, and the planned-against-
// received summary.
//
// Expected figures, worked out by hand from the demo rows: invoice 4250 is
// worth 6 500.00 (1 000 kg shipped x 6.50); movements 4250 (2 000.00,
// settled; 2 000 x 5.10 = 10 200.00 against the receipt's 2 000 x 5.25 =
// 10 500.00: +300.00) and 4251 (1 500.00 x 5.10 = 7 650.00, open): 3 500.00
// linked, balance 3 000.00. Summary: items 8 625.00, 30 % advance 2 587.50,
// planned balance 6 037.50; received advance 2 000.00 and balance 1 000.00,
// so 5 625.00 still to receive; debits 100.00 + 15.00 (two payment
// orders), credits 40.00: net 8 550.00, net of the payment orders 2 925.00.
#include <gtest/gtest.h>

#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using Lines = std::vector<std::string>;

class ResumoFinanceiroTest : public OrdemTest {
 protected:
  // Each movement row: invoice|date|value|rate|reais|settled|in reais|variation.
  static Lines Contratos(db::TQuery& q) {
    Lines out;
    for (q.First(); !q.Eof(); q.Next()) {
      std::string linha;
      for (const char* c :
           {"NUMERO_INVOICE", "DATA_MOVIMENTO", "VALOR", "VALOR_TAXA", "VALOR_REAIS",
            "VALOR_LIQUIDACAO_MOV", "VALOR_LIQUIDACAO_MOEDA", "VARIACAO_CAMBIO"})
        linha += (linha.empty() ? "" : "|") + q.FieldByName(c).DisplayText();
      out.push_back(linha);
    }
    return out;
  }
};

TEST_F(ResumoFinanceiroTest, TheMovementsTheLinkedTotalTheBalanceAndTheSummary) {
  for (bool invoices_primeiro : {false, true}) {
    Abre(4250, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      if (invoices_primeiro) d.AtivaAba(d.TabInvoices);
      d.AtivaAba(d.TabFinanceiro);
      EXPECT_EQ(Contratos(*d.Q_ContratoCambio),
                (Lines{"FS-4250/26|05/06/2026|2.000,00|5,1000|10.200,00|2000|10500|300",
                       "FS-4250/26|10/06/2026|1.500,00|5,1000|7.650,00|0||"}));
      EXPECT_EQ(d.lblTotalVinculado->Caption(), "3.500,00");
      EXPECT_EQ(d.lblSaldo->Caption(), "3.000,00") << "invoices first: " << invoices_primeiro;
      db::TQuery& r = *d.Q_ResumoFinanceiro;
      const std::pair<const char*, const char*> figuras[] = {
          {"VALOR_ESTIMADO_PREVISTO", "8.625,00 "}, {"VALOR_ADTO_PREVISTO", "2.587,50 "},
          {"VALOR_SALDO_PREVISTO", "6.037,50 "},    {"VALOR_ADTO_RECEBIDO", "2.000,00 "},
          {"VALOR_SLD_RECEBIDO", "1.000,00 "},      {"VALOR_SALDO_RECEBIDO", "5.625,00 "},
          {"VALOR_MOV_DEBITO", "115,00 "},          {"VALOR_MOV_CREDITO", "40,00 "},
          {"VALOR_TOTAL_LIQUIDO", "8.550,00 "},     {"VALOR_TOTAL_LIQUIDO_OP", "2.925,00 "},
      };
      for (const auto& [campo, texto] : figuras)
        EXPECT_EQ(r.FieldByName(campo).DisplayText(), texto) << campo;
      EXPECT_TRUE(d.Q_LookupProduto->Active()) << "the product lookup opens with the summary";
      auto texto = [&](const char* nome) {
        return vcl::FindRequired<vcl::TDBText>(d, nome)->Caption();
      };
      EXPECT_EQ(texto("dtValorEstimadoPrevisto"), "8.625,00 ");
      EXPECT_EQ(texto("dtValorSaldoRecebido"), "5.625,00 ");
    });
  }
  EXPECT_EQ(errors_, Lines{});
}

TEST_F(ResumoFinanceiroTest, WithThePaymentOrderControlTheSummaryOpensAtShow) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET ATIVA_CONTROLE_FINANCEIRO_OP = 1"
      " WHERE CODIGO_EMPRESA = 2");
  Abre(4250, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_FALSE(d.TabFinanceiro->TabVisible());
    ASSERT_TRUE(d.Q_ResumoFinanceiro->Active());
    EXPECT_EQ(d.Q_ResumoFinanceiro->FieldByName("VALOR_TOTAL_LIQUIDO_OP").DisplayText(),
              "2.925,00 ");
  });
  EXPECT_EQ(errors_, Lines{});
}

}  // namespace
}  // namespace orders::testing
