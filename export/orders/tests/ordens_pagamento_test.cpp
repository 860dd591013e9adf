// The payment orders of the demo order 4250 (keys 4250-4299, company 2) on
// their tab: payment order 4250, linked both by items and by a movement, is
// listed once, beside 4251 (a movement only); the summary captions carry the
// current payment order's CIFRA; the history summary shows "DEB" and "CRE";
// another payment order reloads its movements, invoices and contracts.
// Checked by hand against the demo rows: 4250 has account "12345" without
// check digit ("12345-0"), items 4250 'A' 2 000.00 (contract 2026/4250 for
// 2 000.00) and 4251 'S' 1 000.00, movements 100.00 (debit, bank movement on
// account 4250) and 40.00 (credit); 4251 one debit of 15.00.
#include <gtest/gtest.h>

#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using Lines = std::vector<std::string>;

class OrdensPagamentoTest : public OrdemTest {
 protected:
  static Lines Linhas(db::TQuery& q, std::initializer_list<const char*> campos) {
    Lines out;
    if (!q.Active()) return {"<closed>"};
    for (q.First(); !q.Eof(); q.Next()) {
      std::string linha;
      for (const char* c : campos)
        linha += (linha.empty() ? "" : "|") + q.FieldByName(c).DisplayText();
      out.push_back(linha);
    }
    q.First();
    return out;
  }
};

TEST_F(OrdensPagamentoTest, EachPaymentOrderOnceWithItsSummaryAndDetails) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET ATIVA_CONTROLE_FINANCEIRO_OP = 1"
      " WHERE CODIGO_EMPRESA = 2");
  Exec("UPDATE NAVIR_FIN.INDICE SET CIFRA = 'US$' WHERE CODIGO_INDICE = 2");
  Abre(4250, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // At show: the order's movements by history.
    EXPECT_EQ(
        Linhas(*d.qryResumoFinanceiroHistorico, {"DESC_HISTORICO", "DESC_TIPO_ESPECIE", "VALOR"}),
        (Lines{"Bonificação do banco|CRE|40,00", "Tarifa bancária|DEB|115,00"}));
    d.AtivaAba(d.tabOrdensPagamento);
    db::TQuery& ordens = *d.Q_OrdensPagamento;
    EXPECT_EQ(Linhas(ordens, {"NUMERO_ORDEM_PAGAMENTO", "CODIGO_BANCO", "DESCRICAO_BANCO",
                              "NUMERO_CONTA", "NOME_CONTA_CORRENTE", "VALOR", "ID_ORDEM_VENDA"}),
              (Lines{"OP-4250|2402|Banco Austral|12345-0|Conta movimento exportação|3.000,00|4250",
                     "OP-4251|2401|Banco do Comércio Exterior|||500,00|4250"}));
    EXPECT_TRUE(d.grdOrdemPagamento->GetColumnByFieldName("NUMERO_CONTA")->Visible());
    EXPECT_TRUE(d.pnlResumoFinanceiroOP->Visible());
    auto legenda = [&](const char* nome) {
      return vcl::FindRequired<vcl::TLabel>(d, nome)->Caption();
    };
    EXPECT_EQ(legenda("lblAdiantamentosOP"), "Adiantamentos (US$)");
    EXPECT_EQ(legenda("lblSaldoOP"), "Saldo (Balance) (US$)");
    EXPECT_EQ(legenda("lblMovDebitoOP"), "Movimentações Débito (US$)");
    EXPECT_EQ(legenda("lblMovCreditoOP"), "Movimentações Crédito (US$)");
    EXPECT_EQ(legenda("lblTotalLiquidoOP"), "Total Líquido (US$)");
    EXPECT_EQ(vcl::FindRequired<vcl::TDBText>(d, "dtTotalLiquidoOP")->Caption(), "2.925,00 ");
    // The first payment order's details.
    EXPECT_EQ(Linhas(*d.qryMovimentacaoFinanceira,
                     {"DESC_HISTORICO", "DESC_TIPO_ESPECIE", "NUMERO_CONTA", "VALOR"}),
              (Lines{"Bonificação do banco|CRE||40,00", "Tarifa bancária|DEB|12345-0|100,00"}));
    EXPECT_EQ(
        Linhas(*d.qryOPInvoice, {"NUMERO_INVOICE", "DESCRICAO_CLASSE", "VALOR_VINCULADO_INVOICE"}),
        (Lines{"FS-4250/26|Adiantamento|2.000,00", "FS-4250/26|Saldo|1.000,00"}));
    EXPECT_EQ(Linhas(*d.qryInvoiceContrato,
                     {"ID_ORDEM_PAGAMENTO_ITEM", "NUMERO_CONTRATO", "VALOR_VINCULADO_CONTRATO"}),
              (Lines{"4250|2026/4250|2.000,00"}));
    // Another payment order reloads them.
    ordens.Next();
    EXPECT_EQ(Linhas(*d.qryMovimentacaoFinanceira, {"DESC_HISTORICO", "VALOR"}),
              (Lines{"Tarifa bancária|15,00"}));
    EXPECT_EQ(Linhas(*d.qryOPInvoice, {"NUMERO_INVOICE"}), Lines{});
    EXPECT_EQ(Linhas(*d.qryInvoiceContrato, {"NUMERO_CONTRATO"}), Lines{});
  });
  EXPECT_EQ(errors_, Lines{});
}

TEST_F(OrdensPagamentoTest, WithoutThePaymentOrderControlTheAccountAndThePanelHide) {
  Abre(4250, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.tabOrdensPagamento);
    EXPECT_FALSE(d.grdOrdemPagamento->GetColumnByFieldName("NUMERO_CONTA")->Visible());
    EXPECT_FALSE(d.pnlResumoFinanceiroOP->Visible());
    EXPECT_EQ(d.Q_OrdensPagamento->RecordCount(), 2);
  });
  EXPECT_EQ(errors_, Lines{});
}

}  // namespace
}  // namespace orders::testing
