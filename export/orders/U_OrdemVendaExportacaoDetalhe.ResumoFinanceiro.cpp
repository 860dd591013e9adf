// The order's money on the financial tab: the exchange-contract movements of
// its invoices with the linked total and the balance, and the summary of
// what was planned against what was received.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <string>

#include "Controles.h"
#include "U_OrdemVendaExportacao.h"
#include "detail/comum.h"
#include "rtl/numbers.h"
#include "rtl/text.h"

using C = framework::TipoCelula;

namespace {

using ordem::Consulta;
using T = framework::TipoControle;

// The exchange-contract movements of the order's invoices, each with its
// contract, bank, invoice and settlement receipt.
const char* const kContratoCambioSQL =
    "SELECT --PRG# 7313\n"
    "       M.DATA_MOVIMENTO, I.NUMERO_INVOICE, M.ID_INVOICE, M.VALOR, M.ADIANTAMENTO,\n"
    "       C.NUMERO_CONTRATO, C.VALOR_CAMBIO VALOR_TAXA, M.VALOR * C.VALOR_CAMBIO VALOR_REAIS,\n"
    "       B.NOME NOME_BANCO, SUM(M.VALOR) OVER () VALOR_TOTAL_APLICADO, M.DATA_LIQUIDACAO,\n"
    "       DECODE(M.DATA_LIQUIDACAO, NULL, 0, M.VALOR) VALOR_LIQUIDACAO_MOV,\n"
    "       M.VALOR * C.VALOR_CAMBIO VALOR_ORIGINAL,\n"
    "       NAVIR_FIN.PKG_RECEBIMENTO_FATURA.VALOR_RECEBIMENTO_MOEDA("
    "R.SEQUENCIAL_RECEBIMENTO_FATURA)\n"
    "         VALOR_LIQUIDACAO_MOEDA,\n"
    "       ROUND(NAVIR_FIN.PKG_RECEBIMENTO_FATURA.VALOR_RECEBIMENTO_MOEDA("
    "R.SEQUENCIAL_RECEBIMENTO_FATURA)\n"
    "             - M.VALOR * C.VALOR_CAMBIO, 2) VARIACAO_CAMBIO\n"
    "  FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO M, NAVIR_FIN.CONTRATO_CAMBIO C, NAVIR_FIN.BANCO "
    "B,\n"
    "       NAVIR_VEN.INVOICE I, NAVIR_FIN.RECEBIMENTO_FATURA R\n"
    " WHERE I.ID_ORDEM_VENDA = :id_ordem_Venda\n"
    "   AND M.ID_INVOICE = I.ID_INVOICE\n"
    "   AND C.ID_CONTRATO_CAMBIO = M.ID_CONTRATO_CAMBIO\n"
    "   AND B.CODIGO_BANCO = C.CODIGO_BANCO\n"
    "   AND R.ID_MOVIMENTO_CONTRATO_CAMBIO(+) = M.ID_MOVIMENTO_CONTRATO_CAMBIO\n"
    " ORDER BY I.NUMERO_INVOICE, M.DATA_MOVIMENTO";

// The sum of the order's payment-order movements whose history's kind is
// of TIPO `tipo`.
std::string Movimentos(char tipo, const char* coluna) {
  // The movement reaches its kind through the history code: M to H to E. The kind letter and the
  // column name are joined into the text rather than bound, so callers pass literals:
  // Movimentos('D', "VALOR_MOV_DEBITO") ends in E.TIPO = 'D') VALOR_MOV_DEBITO. The key stays a
  // parameter.
  return std::string(
             "         (SELECT NVL(SUM(M.VALOR), 0)\n"
             "            FROM NAVIR_FIN.ORDEM_PAGAMENTO_MOVIMENTO M, NAVIR_FIN.HISTORICO_BANCARIO "
             "H,\n"
             "                 NAVIR_FIN.ESPECIE_MOVIMENTO E\n"
             "           WHERE M.ID_ORDEM_VENDA = :id_ordem_venda\n"
             "             AND H.CODIGO_HISTORICO_BANCARIO = M.CODIGO_HISTORICO\n"
             "             AND E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
             "             AND E.TIPO = '") +
         tipo + "') " + coluna;
}

// The sum of VALOR_VINCULADO of the order's payment-order items of TIPO
// `tipo` (an empty TIPO counts as 'A').
std::string Itens(char tipo, const char* coluna) {
  // A SUM without GROUP BY yields one row even when the order has no items, and NVL turns its null
  // into 0. The outer query can therefore add and subtract the column without a null spreading
  // through the totals. The text has no trailing comma; the caller puts the separators in.
  return std::string(
             "         (SELECT NVL(SUM(P.VALOR_VINCULADO), 0) FROM NAVIR_FIN.ORDEM_PAGAMENTO_ITEM "
             "P\n"
             "           WHERE P.ID_ORDEM_VENDA = :id_ordem_venda AND NVL(P.TIPO, 'A') = '") +
         tipo + "') " + coluna;
}

// Planned against received: the items' value and its advance, the payment
// orders' advances and balances, their debit and credit movements (the
// order's key six times).
std::string ResumoFinanceiroSQL() {
  // The inner SELECT from DUAL yields one row of sums, and the outer one combines them by alias,
  // which SQL does not allow within the same list. For items of 1000 with a 30% advance, the
  // planned advance is 300 and the planned balance 700. With 300 received as 'A', 500 as 'S',
  // debits of 20 and credits of 5, the received balance is 1000 - 300 - 500 = 200,
  // VALOR_TOTAL_LIQUIDO is 300 + 700 - 20 + 5 = 985 and VALOR_TOTAL_LIQUIDO_OP is 800 - 20 + 5 =
  // 785. An order without a payment form has a null percentage, so its planned advance becomes 0.
  return "SELECT /*PRG# 7313*/ X.*,\n"
         "       X.VALOR_ESTIMADO_PREVISTO - X.VALOR_ADTO_PREVISTO VALOR_SALDO_PREVISTO,\n"
         "       X.VALOR_ESTIMADO_PREVISTO - X.VALOR_ADTO_RECEBIDO - X.VALOR_SLD_RECEBIDO"
         " VALOR_SALDO_RECEBIDO,\n"
         "       X.VALOR_ADTO_RECEBIDO + (X.VALOR_ESTIMADO_PREVISTO - X.VALOR_ADTO_RECEBIDO)\n"
         "         - X.VALOR_MOV_DEBITO + X.VALOR_MOV_CREDITO VALOR_TOTAL_LIQUIDO,\n"
         "       (X.VALOR_ADTO_RECEBIDO + X.VALOR_SLD_RECEBIDO) - X.VALOR_MOV_DEBITO"
         " + X.VALOR_MOV_CREDITO\n"
         "         VALOR_TOTAL_LIQUIDO_OP\n"
         "  FROM (SELECT\n"
         "         (SELECT NVL(SUM(I.QUANTIDADE * I.VALOR_UNITARIO), 0)\n"
         "            FROM NAVIR_VEN.ORDEM_VENDA_ITEM I\n"
         "           WHERE I.ID_ORDEM_VENDA = :id_ordem_venda) VALOR_ESTIMADO_PREVISTO,\n"
         "         (SELECT NVL(ROUND(SUM(I.QUANTIDADE * I.VALOR_UNITARIO)"
         " * MAX(F.PERCENTUAL_ADIANTAMENTO) / 100, 2), 0)\n"
         "            FROM NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.ORDEM_VENDA_ITEM I,\n"
         "                 NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO F\n"
         "           WHERE O.ID_ORDEM_VENDA = :id_ordem_venda\n"
         "             AND I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA\n"
         "             AND F.ID_FORMA_PAGAMENTO_EXPORTACAO(+) = O.ID_FORMA_PAGAMENTO_EXPORTACAO)"
         " VALOR_ADTO_PREVISTO,\n" +
         Itens('A', "VALOR_ADTO_RECEBIDO") + ",\n" + Itens('S', "VALOR_SLD_RECEBIDO") + ",\n" +
         Movimentos('D', "VALOR_MOV_DEBITO") + ",\n" + Movimentos('C', "VALOR_MOV_CREDITO") +
         "\n          FROM DUAL) X";
}

// A figure of the summary box, in its sub-box, on the summary's source.
framework::Controle Figura(const char* lugar, const char* nome, const char* campo,
                           const char* legenda) {
  // The source is given by name, and CriaResumoFinanceiro hands CriaControles a map with the same
  // key. The two strings have to stay equal for the figure to read the summary and not the order's
  // row.
  return {.lugar = lugar,
          .tipo = T::Text,
          .nome = nome,
          .campo = campo,
          .legenda = legenda,
          .fonte = "DS_ResumoFinanceiro"};
}

}  // namespace

// Builds the queries and the controls but opens nothing: CarregaFinanceiro and
// AbreResumoFinanceiro supply the order's key and open them later. The tab is the parent of what
// is made here, so CriaAbas has to run first, as it does in the constructor.
void TF_OrdemVendaExportacaoDetalhe::CriaResumoFinanceiro() {
  Q_ContratoCambio = Consulta("Q_ContratoCambio", kContratoCambioSQL);
  DS_ContratoCambio = std::make_unique<db::TDataSource>(Q_ContratoCambio.get());
  // The formats are set at each opening, since the query has not run when this method is called.
  // CarregaFinanceiro relies on it: it shows the linked total by the field's DisplayText, which
  // takes the format given here.
  Q_ContratoCambio->AfterOpen = [this](db::TDataSet& ds) {
    for (const char* campo : {"VALOR", "VALOR_TOTAL_APLICADO", "VALOR_REAIS"})
      ds.FieldByName(campo).SetDisplayFormat(",0.00");
    // The exchange rate keeps four decimals where the amounts have two.
    ds.FieldByName("VALOR_TAXA").SetDisplayFormat(",0.0000");
    // The mask comes from the company's export parameters, read anew at each opening, so the
    // parameters have to be loaded before this query opens.
    ds.FieldByName("NUMERO_CONTRATO")
        .SetEditMask(rtl::Trim(ParametroExp("MASCARA_CONTRATO_CAMBIO").ToText()));
  };
  Q_ResumoFinanceiro = Consulta("Q_ResumoFinanceiro", ResumoFinanceiroSQL());
  DS_ResumoFinanceiro = std::make_unique<db::TDataSource>(Q_ResumoFinanceiro.get());
  DS_ResumoFinanceiro->SetName("DS_ResumoFinanceiro");
  // The item dataset's before-open step: the product lookup opens too.
  Q_ResumoFinanceiro->BeforeOpen = [this](db::TDataSet&) {
    // The lookup is left alone when already open, so reopening the summary for another order does
    // not run it again.
    if (!Q_LookupProduto->Active()) Q_LookupProduto->Open();
  };
  Q_ResumoFinanceiro->AfterOpen = [](db::TDataSet& ds) {
    // One format can go to all the columns because the summary query returns nothing but amounts.
    // The blank at the end of the format is part of the text shown.
    for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetDisplayFormat(",0.00 ");
    // The box's texts were drawn when the rows came: again in the format.
    ds.DataEvent(db::deDataSetChange);
  };

  auto* contratos = vcl::Create<vcl::TGroupBox>(*this, "gbContratoCambio");
  contratos->SetParent(TabFinanceiro);
  contratos->SetCaption("Contratos de Câmbio Vinculados");
  contratos->SetAlign(vcl::TAlign::alTop);
  contratos->SetHeight(200);
  // "Valor Liquidação" and "Variação Cambio" show the query's settlement
  // value and exchange variation.
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGridContratoCambio",
               .lugar = contratos->Name().c_str(),
               .nome = "DTV_ContratoCambio",
               .fonte = DS_ContratoCambio.get(),
               .colunas = {{"NUMERO_INVOICE", "Invoice"},
                           {"NOME_BANCO", "Banco"},
                           {"NUMERO_CONTRATO", "Contrato Câmbio"},
                           {"DATA_MOVIMENTO", "Data Vinculação"},
                           {"VALOR", "Valor", C::Texto, ",0.00"},
                           {"ADIANTAMENTO", "Adiantamento"},
                           {"DATA_LIQUIDACAO", "Data Liquidação"},
                           {"VALOR_LIQUIDACAO_MOV", "Valor Liquidação", C::Texto, ",0.00"},
                           {"VALOR_ORIGINAL", "Valor Original (R$)", C::Texto, ",0.00"},
                           {"VALOR_LIQUIDACAO_MOEDA", "Valor Liquidação (R$)", C::Texto, ",0.00"},
                           {"VARIACAO_CAMBIO", "Variação Cambio", C::Texto, ",0.00"}},
               .somas = {{"VALOR", ",0.00"}, {"VALOR_LIQUIDACAO_MOV", ",0.00"}},
               .edita = false,
               .rodape = true}});
  // The links follow CriaGrades because the grid and its view exist under these names only after
  // that call.
  g.Liga(cxGridContratoCambio, "cxGridContratoCambio");
  g.Liga(DTV_ContratoCambio, "DTV_ContratoCambio");
  LigaTeclas(*DTV_ContratoCambio);

  auto* saldos = vcl::Create<vcl::TPanel>(*this, "pnlSaldoContrato");
  saldos->SetParent(TabFinanceiro);
  saldos->SetAlign(vcl::TAlign::alTop);
  saldos->SetHeight(28);
  // Makes a label of the balance strip at a given left position and returns it. The two titles are
  // fixed, so their pointers are dropped; the two value labels are kept in members, and
  // CarregaFinanceiro fills them.
  auto rotulo = [&](const char* nome, const char* texto, int left) {
    auto* l = vcl::Create<vcl::TLabel>(*this, nome);
    l->SetParent(saldos);
    l->SetCaption(texto);
    l->SetLeft(left);
    return l;
  };
  rotulo("lblTituloTotalVinculado", "Total Vinculado", 8);
  lblTotalVinculado = rotulo("lblTotalVinculado", "", 100);
  rotulo("lblTituloSaldo", "Saldo", 220);
  lblSaldo = rotulo("lblSaldo", "", 270);

  gbResumoFinanceiro = vcl::Create<vcl::TGroupBox>(*this, "gbResumoFinanceiro");
  gbResumoFinanceiro->SetParent(TabFinanceiro);
  gbResumoFinanceiro->SetCaption("Resumo Financeiro");
  gbResumoFinanceiro->SetAlign(vcl::TAlign::alRight);
  gbResumoFinanceiro->SetWidth(300);
  // The names of these two boxes are the places that the figures below refer to, so both boxes
  // have to exist before CriaControles runs.
  for (const auto& [nome, texto] :
       {std::pair{"gbPrevisto", "PREVISTO"}, {"gbRecebido", "RECEBIDO"}}) {
    auto* box = vcl::Create<vcl::TGroupBox>(*this, nome);
    box->SetParent(gbResumoFinanceiro);
    box->SetCaption(texto);
    box->SetAlign(vcl::TAlign::alTop);
    box->SetHeight(90);
  }
  // The captions keep their trailing blanks.
  const framework::Controle figuras[] = {
      Figura("gbPrevisto", "dtValorEstimadoPrevisto", "VALOR_ESTIMADO_PREVISTO", "Valor Estimado "),
      Figura("gbPrevisto", "dtValorAdtoPrevisto", "VALOR_ADTO_PREVISTO", "Adiantamento "),
      Figura("gbPrevisto", "dtValorSaldoPrevisto", "VALOR_SALDO_PREVISTO", "Saldo "),
      Figura("gbRecebido", "dtValorAdtoRecebido", "VALOR_ADTO_RECEBIDO", "Adiantamento "),
      Figura("gbRecebido", "dtValorSaldoRecebido", "VALOR_SALDO_RECEBIDO", "Saldo "),
  };
  // The order's source is the default one, and the map adds the summary's source under the name
  // that Figura writes into the figures.
  framework::CriaControles(*this, Lista.DS_MainTable.get(), figuras,
                           {{"DS_ResumoFinanceiro", DS_ResumoFinanceiro.get()}});
}

// Closing first makes the query run again for the current order. CarregaFinanceiro calls this, and
// so does FormShow when the payment orders hold the financial control: the financial tab is then
// hidden and would not load the summary itself.
void TF_OrdemVendaExportacaoDetalhe::AbreResumoFinanceiro() {
  Q_ResumoFinanceiro->Close();
  Q_ResumoFinanceiro->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_ResumoFinanceiro->Open();
}

double TF_OrdemVendaExportacaoDetalhe::SomaValorInvoices() {
  // The invoice grid's footer sum, computed from the invoices themselves
  // so it is right also before the invoices tab was opened.
  db::TQuery& invoices = *Q_Invoice;
  // With no invoices the sum is 0, so the balance shown by CarregaFinanceiro becomes the linked
  // total with its sign turned.
  if (!invoices.Active() || invoices.IsEmpty()) return 0;
  try {
    const db::TBookmark marca = invoices.GetBookmark();
    // The scan moves the dataset's own cursor. With the controls disabled the bound grid does not
    // follow it row by row.
    invoices.DisableControls();
    double soma = 0;
    for (invoices.First(); !invoices.Eof(); invoices.Next())
      soma += invoices.FieldByName("VALOR_MOEDA_VENDA").AsFloat();
    // The row the user was on is restored before the controls are enabled, so the grid redraws at
    // its old place.
    invoices.GotoBookmark(marca);
    invoices.EnableControls();
    return soma;
  } catch (const std::exception&) {
    invoices.EnableControls();
    return 0;
  }
}

// Runs when the financial tab is first shown for an order. It needs Q_Invoice loaded, which
// TabDadosShow does when the form opens, since the balance starts from the invoices' sum.
void TF_OrdemVendaExportacaoDetalhe::CarregaFinanceiro() {
  Q_ContratoCambio->Close();
  Q_ContratoCambio->ParamByName("id_ordem_Venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_ContratoCambio->Open();
  // The query's SUM OVER () repeats the total of all the movements on each row, so the first row
  // is enough. Without movements there is no row to read, hence the test.
  const double aplicado = Q_ContratoCambio->IsEmpty()
                              ? 0
                              : Q_ContratoCambio->FieldByName("VALOR_TOTAL_APLICADO").AsFloat();
  // An order without linked contracts shows a blank here rather than 0.00.
  lblTotalVinculado->SetCaption(
      Q_ContratoCambio->IsEmpty()
          ? ""
          : Q_ContratoCambio->FieldByName("VALOR_TOTAL_APLICADO").DisplayText());
  // Invoices of 1000 and 500 with 1200 linked leave a balance of 300.00. It is negative when more
  // is linked than invoiced.
  lblSaldo->SetCaption(rtl::FormatFloat(",0.00", SomaValorInvoices() - aplicado));
  AbreResumoFinanceiro();
}
