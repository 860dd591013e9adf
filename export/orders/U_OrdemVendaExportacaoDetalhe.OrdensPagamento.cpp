// The payment orders that paid the order, on their own tab: the list, the
// summary of what they brought in by kind and by history, and the
// movements, invoices and contracts of the payment order chosen.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <string>

#include "U_OrdemVendaExportacao.h"
#include "detail/comum.h"

using C = framework::TipoCelula;

namespace {

using ordem::Consulta;

// Each payment order linked to the order by an item or by a movement, once.
const char* const kOrdensPagamentoSQL =
    "SELECT /*PRG# 7313*/ OP.DATA, OP.NUMERO_ORDEM_PAGAMENTO, OP.CODIGO_BANCO,\n"
    "       B.NOME DESCRICAO_BANCO, IX.CIFRA || ' - ' || IX.DESCRICAO DESCRICAO_MOEDA, OP.VALOR,\n"
    "       CASE WHEN CC.ID_CONTA_CORRENTE IS NULL THEN NULL\n"
    "            ELSE CC.NUMERO_CONTA || '-' || NVL(CC.DIGITO_CONTA, '0') END NUMERO_CONTA,\n"
    "       CC.NOME NOME_CONTA_CORRENTE, F.ID_ORDEM_VENDA, OP.ID_ORDEM_PAGAMENTO, IX.CIFRA\n"
    "  FROM NAVIR_FIN.ORDEM_PAGAMENTO OP, NAVIR_FIN.BANCO B, NAVIR_FIN.INDICE IX,\n"
    "       NAVIR_FIN.CONTA_CORRENTE CC, (SELECT :id_ordem_venda ID_ORDEM_VENDA FROM DUAL) F\n"
    " WHERE OP.ID_ORDEM_PAGAMENTO IN (\n"
    "         SELECT I.ID_ORDEM_PAGAMENTO FROM NAVIR_FIN.ORDEM_PAGAMENTO_ITEM I\n"
    "          WHERE I.ID_ORDEM_VENDA = F.ID_ORDEM_VENDA\n"
    "         UNION\n"
    "         SELECT M.ID_ORDEM_PAGAMENTO FROM NAVIR_FIN.ORDEM_PAGAMENTO_MOVIMENTO M\n"
    "          WHERE M.ID_ORDEM_VENDA = F.ID_ORDEM_VENDA)\n"
    "   AND B.CODIGO_BANCO(+) = OP.CODIGO_BANCO\n"
    "   AND IX.CODIGO_INDICE(+) = OP.CODIGO_INDICE\n"
    "   AND CC.ID_CONTA_CORRENTE(+) = OP.ID_CONTA_CORRENTE\n"
    " ORDER BY OP.DATA, OP.NUMERO_ORDEM_PAGAMENTO, OP.CODIGO_BANCO, B.NOME, 5, OP.VALOR, 7,"
    " CC.NOME";

// The movement kind as the grids show it.
const char* const kDescTipo = "DECODE(E.TIPO, 'D', 'DEB', 'C', 'CRE', NULL) DESC_TIPO_ESPECIE";

// The order's payment-order movements by history.
std::string HistoricoSQL() {
  // Adds the movements up by history over all the order's payment orders: two of 100.00 and 50.00
  // under one history give one row of 150.00. The outer joins keep a movement whose history or
  // kind is not found, with an empty description or kind. `kDescTipo` refers to the alias `E`, so
  // the kinds table must keep that alias here and in `MovimentacaoSQL`.
  return std::string(
             "SELECT /*PRG# 7313*/ H.CODIGO_HISTORICO_BANCARIO, M.CODIGO_HISTORICO,"
             " H.DESCRICAO DESC_HISTORICO,\n"
             "       E.TIPO, ") +
         kDescTipo +
         ", SUM(M.VALOR) VALOR\n"
         "  FROM NAVIR_FIN.ORDEM_PAGAMENTO_MOVIMENTO M, NAVIR_FIN.HISTORICO_BANCARIO H,\n"
         "       NAVIR_FIN.ESPECIE_MOVIMENTO E\n"
         " WHERE M.ID_ORDEM_VENDA = :id_ordem_venda\n"
         "   AND H.CODIGO_HISTORICO_BANCARIO(+) = M.CODIGO_HISTORICO\n"
         "   AND E.CODIGO_ESPECIE_MOVIMENTO(+) = H.CODIGO_ESPECIE_MOVIMENTO\n"
         " GROUP BY H.CODIGO_HISTORICO_BANCARIO, M.CODIGO_HISTORICO, H.DESCRICAO, E.TIPO\n"
         " ORDER BY H.DESCRICAO, E.TIPO";
}

// The movements of one payment order for the order, with the account of
// the bank movement each made.
std::string MovimentacaoSQL() {
  // The account is reached through the bank movement, and both joins are outer, so a movement that
  // made none is still listed, with no account. The CASE is needed for that: in Oracle a null
  // joined to text counts as empty, and the column would read "-0". An account 12345 without a
  // digit reads "12345-0".
  return std::string(
             "SELECT /*PRG# 7313*/ M.ID_ORDEM_PAGAMENTO, M.ID_ORDEM_VENDA, M.CODIGO_HISTORICO,\n"
             "       H.DESCRICAO DESC_HISTORICO, ") +
         kDescTipo +
         ", M.DATA,\n"
         "       CASE WHEN CC.ID_CONTA_CORRENTE IS NULL THEN NULL\n"
         "            ELSE CC.NUMERO_CONTA || '-' || NVL(CC.DIGITO_CONTA, '0') END NUMERO_CONTA,\n"
         "       M.VALOR, E.TIPO, M.ID_MOVIMENTO_BANCARIO\n"
         "  FROM NAVIR_FIN.ORDEM_PAGAMENTO_MOVIMENTO M, NAVIR_FIN.HISTORICO_BANCARIO H,\n"
         "       NAVIR_FIN.ESPECIE_MOVIMENTO E, NAVIR_FIN.MOVIMENTO_BANCARIO MB,\n"
         "       NAVIR_FIN.CONTA_CORRENTE CC\n"
         " WHERE M.ID_ORDEM_VENDA = :id_ordem_venda\n"
         "   AND M.ID_ORDEM_PAGAMENTO = :id_ordem_pagamento\n"
         "   AND H.CODIGO_HISTORICO_BANCARIO(+) = M.CODIGO_HISTORICO\n"
         "   AND E.CODIGO_ESPECIE_MOVIMENTO(+) = H.CODIGO_ESPECIE_MOVIMENTO\n"
         "   AND MB.ID_MOVIMENTO_BANCARIO(+) = M.ID_MOVIMENTO_BANCARIO\n"
         "   AND CC.ID_CONTA_CORRENTE(+) = MB.ID_CONTA_CORRENTE\n"
         " ORDER BY M.ID_ORDEM_PAGAMENTO, H.DESCRICAO, E.TIPO";
}

// The items of one payment order for the order, with their invoices.
const char* const kOPInvoiceSQL =
    "SELECT /*PRG# 7313*/ P.ID_ORDEM_PAGAMENTO_ITEM, P.ID_ORDEM_PAGAMENTO, P.ID_ORDEM_VENDA,\n"
    "       P.ID_INVOICE, I.NUMERO_INVOICE, P.TIPO, P.VALOR_VINCULADO VALOR_VINCULADO_INVOICE,\n"
    "       CASE WHEN P.TIPO = 'A' THEN 'Adiantamento' WHEN P.TIPO IS NOT NULL THEN 'Saldo'\n"
    "       END DESCRICAO_CLASSE\n"
    "  FROM NAVIR_FIN.ORDEM_PAGAMENTO_ITEM P, NAVIR_VEN.INVOICE I\n"
    " WHERE P.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND P.ID_ORDEM_PAGAMENTO = :id_ordem_pagamento\n"
    "   AND I.ID_INVOICE(+) = P.ID_INVOICE\n"
    " ORDER BY I.NUMERO_INVOICE, P.TIPO, P.VALOR_VINCULADO";

// The exchange contracts of those items.
const char* const kInvoiceContratoSQL =
    "SELECT /*PRG# 7313*/ OC.ID_ORDEM_PAGAMENTO_CONTRATO, OC.ID_ORDEM_PAGAMENTO_ITEM,\n"
    "       OC.ID_CONTRATO_CAMBIO, C.NUMERO_CONTRATO, OC.VALOR_VINCULADO VALOR_VINCULADO_CONTRATO\n"
    "  FROM NAVIR_FIN.ORDEM_PAGAMENTO_CONTRATO OC, NAVIR_FIN.ORDEM_PAGAMENTO_ITEM P,\n"
    "       NAVIR_FIN.CONTRATO_CAMBIO C\n"
    " WHERE P.ID_ORDEM_PAGAMENTO_ITEM = OC.ID_ORDEM_PAGAMENTO_ITEM\n"
    "   AND P.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND P.ID_ORDEM_PAGAMENTO = :id_ordem_pagamento\n"
    "   AND C.ID_CONTRATO_CAMBIO(+) = OC.ID_CONTRATO_CAMBIO\n"
    " ORDER BY OC.ID_ORDEM_PAGAMENTO_ITEM, C.NUMERO_CONTRATO";

// Gives the named fields thousands separators and two decimals, so 1234.5 shows as 1,234.50 under
// an English locale. The fields are looked up by name, so the dataset must be open and each name
// must match a column or alias of its SQL.
void Formato(db::TDataSet& ds, std::initializer_list<const char*> campos) {
  for (const char* c : campos) ds.FieldByName(c).SetDisplayFormat(",0.00");
}

// The summary rows of the payment-order panel: caption prefix, field.
struct TLinhaResumo {
  // Name of the caption label. It must begin with the three letters "lbl", which are cut off to
  // name the value beside it.
  const char* nome;
  // Ends in an open parenthesis; `CarregaOrdensPagamento` adds the currency and closes it.
  const char* prefixo;
  // Field of `DS_ResumoFinanceiro` that holds the amount.
  const char* campo;
};
// The order here is the order from top to bottom on the panel. `CriaOrdensPagamento` builds the
// labels from this table and `CarregaOrdensPagamento` finds them again by name, so a new row needs
// no other change than its field in the summary query.
constexpr TLinhaResumo kLinhasResumo[] = {
    {"lblAdiantamentosOP", "Adiantamentos (", "VALOR_ADTO_RECEBIDO"},
    {"lblSaldoOP", "Saldo (Balance) (", "VALOR_SLD_RECEBIDO"},
    {"lblMovDebitoOP", "Movimentações Débito (", "VALOR_MOV_DEBITO"},
    {"lblMovCreditoOP", "Movimentações Crédito (", "VALOR_MOV_CREDITO"},
    {"lblTotalLiquidoOP", "Total Líquido (", "VALOR_TOTAL_LIQUIDO_OP"},
};

}  // namespace

// Builds the queries first and then the controls bound to them, without opening any query.
// `tabOrdensPagamento` and `DS_ResumoFinanceiro` must exist beforehand, as both are used here.
// Afterwards `CarregaOrdensPagamento` fills the list and its details, and `AbreResumoHistorico`
// the summary by history.
void TF_OrdemVendaExportacaoDetalhe::CriaOrdensPagamento() {
  // `query` and `fonte` are references to the form's members, so the pair is stored there. The
  // data source gets a plain pointer to the query, which therefore has to stay alive as long as
  // the source is in use.
  auto consulta = [&](const char* nome, const std::string& sql, auto& query, auto& fonte) {
    query = Consulta(nome, sql);
    fonte = std::make_unique<db::TDataSource>(query.get());
  };
  consulta("Q_OrdensPagamento", kOrdensPagamentoSQL, Q_OrdensPagamento, DS_OrdensPagamento);
  // The format is set again after each open, when the fields are there to be found.
  Q_OrdensPagamento->AfterOpen = [](db::TDataSet& ds) { Formato(ds, {"VALOR"}); };
  consulta("qryResumoFinanceiroHistorico", HistoricoSQL(), qryResumoFinanceiroHistorico,
           dsResumoFinanceiroHistorico);
  // The order is bound at the moment of opening, so `AbreResumoHistorico` needs only to close and
  // open the query.
  qryResumoFinanceiroHistorico->BeforeOpen = [this](db::TDataSet&) {
    // With the list's table closed there is no order to read, and the parameter is left as it was.
    if (Lista.MainTable->Active())
      qryResumoFinanceiroHistorico->ParamByName("id_ordem_venda")
          .SetValue(F("ID_ORDEM_VENDA").Value());
  };
  qryResumoFinanceiroHistorico->AfterOpen = [](db::TDataSet& ds) { Formato(ds, {"VALOR"}); };
  consulta("qryMovimentacaoFinanceira", MovimentacaoSQL(), qryMovimentacaoFinanceira,
           dsMovimentacaoFinanceira);
  consulta("qryOPInvoice", kOPInvoiceSQL, qryOPInvoice, dsOPInvoice);
  consulta("qryInvoiceContrato", kInvoiceContratoSQL, qryInvoiceContrato, dsInvoiceContrato);
  // Each detail binds the order and the current payment order before it opens.
  for (db::TQuery* q :
       {qryMovimentacaoFinanceira.get(), qryOPInvoice.get(), qryInvoiceContrato.get()}) {
    // `q` is captured by value, as the loop variable is gone by the time the handler runs. `this`
    // gives access to the current order and payment order.
    q->BeforeOpen = [this, q](db::TDataSet&) {
      if (!Lista.MainTable->Active()) return;
      q->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
      // With no payment order the parameter becomes null, and in SQL a comparison with null
      // matches no row. The three details then open empty instead of keeping the rows of the
      // payment order chosen before.
      q->ParamByName("id_ordem_pagamento")
          .SetValue(Q_OrdensPagamento->Active() && !Q_OrdensPagamento->IsEmpty()
                        ? Q_OrdensPagamento->FieldByName("ID_ORDEM_PAGAMENTO").Value()
                        : rtl::Variant::Null());
    };
  }
  qryMovimentacaoFinanceira->AfterOpen = [](db::TDataSet& ds) { Formato(ds, {"VALOR"}); };
  qryOPInvoice->AfterOpen = [](db::TDataSet& ds) { Formato(ds, {"VALOR_VINCULADO_INVOICE"}); };
  qryInvoiceContrato->AfterOpen = [](db::TDataSet& ds) {
    Formato(ds, {"VALOR_VINCULADO_CONTRATO"});
  };

  // Makes a group box docked in `pai`. `tamanho` is its width when docked right and its height
  // when docked at the top or bottom; for `alClient` it is ignored, which is why the invoice box
  // passes 0.
  auto caixa = [&](const char* nome, const char* texto, vcl::TWinControl* pai, vcl::TAlign lado,
                   int tamanho) {
    auto* box = vcl::Create<vcl::TGroupBox>(*this, nome);
    box->SetParent(pai);
    box->SetCaption(texto);
    box->SetAlign(lado);
    if (lado == vcl::TAlign::alRight) box->SetWidth(tamanho);
    if (lado == vcl::TAlign::alTop || lado == vcl::TAlign::alBottom) box->SetHeight(tamanho);
    return box;
  };
  // A read-only view of the tab, its footer on, the focus and key
  // handlers of the detail's grids set.
  auto grade = [this](framework::VistaDeGrade v) {
    v.edita = false;
    v.rodape = true;
    // The name is copied before `v` is moved into the list for `CriaGrades`, because `Vista` needs
    // it afterwards.
    const std::string nome = v.nome;
    vcl::TcxGridDBTableView* view = framework::CriaGrades(*this, {std::move(v)}).Vista(nome);
    LigaTeclas(*view);
    return view;
  };

  auto* ordens =
      caixa("gbOrdemPagamento", "Ordem Pagamento", tabOrdensPagamento, vcl::TAlign::alTop, 160);
  // The box's name tells the grid where to sit. `ID_ORDEM_PAGAMENTO` is the key though it is not
  // among the columns; the details read it from the query itself.
  grdOrdemPagamento = grade({.grade = "cxGridOrdemPagamento",
                             .lugar = ordens->Name().c_str(),
                             .nome = "grdOrdemPagamento",
                             .fonte = DS_OrdensPagamento.get(),
                             .chave = "ID_ORDEM_PAGAMENTO",
                             .colunas = {{"DATA", "Data"},
                                         {"NUMERO_ORDEM_PAGAMENTO", "Número"},
                                         {"CODIGO_BANCO", "Banco Recebedor"},
                                         {"DESCRICAO_BANCO", "Nome"},
                                         {"NUMERO_CONTA", "Conta Corrente"},
                                         {"DESCRICAO_MOEDA", "Moeda"},
                                         {"VALOR", "Valor", C::Texto, ",0.00"}},
                             .somas = {{"VALOR", ",0.00"}}});
  // A click on a payment order, or another current one, reloads its details.
  grdOrdemPagamento->OnCellClick = [this](vcl::TcxGridDBTableView*, vcl::TcxCustomGridRecord*,
                                          vcl::TcxGridDBColumn*, vcl::TShiftState,
                                          bool&) { CarregaDetalhesOrdemPagamento(); };
  DS_OrdensPagamento->OnDataChange = [this](db::TDataSource&, db::TField* campo) {
    // A null field means that the record as a whole changed, as when the user moves to another
    // row. A change to a single field does not reload the details.
    if (campo == nullptr) CarregaDetalhesOrdemPagamento();
  };

  // Docked at the right of the tab. `ControlesFinanceiroOrdemPagamento` shows or hides it with
  // everything on it.
  pnlResumoFinanceiroOP = vcl::Create<vcl::TPanel>(*this, "pnlResumoFinanceiroOP");
  pnlResumoFinanceiroOP->SetParent(tabOrdensPagamento);
  pnlResumoFinanceiroOP->SetAlign(vcl::TAlign::alRight);
  pnlResumoFinanceiroOP->SetWidth(320);
  // The lines are 20 pixels apart, so the five rows start at 8, 28, 48, 68 and 88, and the last
  // ends at 104, above the history panel docked at the bottom.
  int topo = 8;
  for (const TLinhaResumo& l : kLinhasResumo) {
    // The label is left without a caption until `CarregaOrdensPagamento` knows the currency.
    auto* rotulo = vcl::Create<vcl::TLabel>(*this, l.nome);
    rotulo->SetParent(pnlResumoFinanceiroOP);
    rotulo->SetBounds(8, topo, 180, 16);
    // Adding 3 skips "lbl", so `lblSaldoOP` gives `dtSaldoOP`.
    auto* valor = vcl::Create<vcl::TDBText>(*this, std::string("dt") + (l.nome + 3));
    valor->SetParent(pnlResumoFinanceiroOP);
    valor->SetBounds(190, topo, 120, 16);
    // The amounts come from the form's financial summary and not from the queries made above, so
    // reloading the payment orders does not by itself refresh them.
    valor->SetDataSource(DS_ResumoFinanceiro.get());
    valor->SetDataField(l.campo);
    topo += 20;
  }
  auto* historico = vcl::Create<vcl::TPanel>(*this, "pnlResumoHistorico");
  // Being a child of the summary panel, the history grid is hidden along with it.
  historico->SetParent(pnlResumoFinanceiroOP);
  historico->SetAlign(vcl::TAlign::alBottom);
  historico->SetHeight(160);
  grdResumoHistorico = grade({.grade = "cxGridResumoHistorico",
                              .lugar = historico->Name().c_str(),
                              .nome = "grdResumoHistorico",
                              .fonte = dsResumoFinanceiroHistorico.get(),
                              .colunas = {{"DESC_HISTORICO", "Histórico"},
                                          {"DESC_TIPO_ESPECIE", "Tipo"},
                                          {"VALOR", "Valor", C::Texto, ",0.00"}}});

  auto* movimentos = caixa("gbMovimentacaoFinanceira", "Movimentações Financeiras",
                           tabOrdensPagamento, vcl::TAlign::alBottom, 140);
  // Shows the movements of the chosen payment order only, while `grdResumoHistorico` adds up those
  // of the whole order.
  grdMovimentacaoFinanceira = grade({.grade = "cxGridMovimentacaoFinanceira",
                                     .lugar = movimentos->Name().c_str(),
                                     .nome = "grdMovimentacaoFinanceira",
                                     .fonte = dsMovimentacaoFinanceira.get(),
                                     .colunas = {{"DESC_HISTORICO", "Histórico"},
                                                 {"DESC_TIPO_ESPECIE", "Tipo"},
                                                 {"DATA", "Data"},
                                                 {"NUMERO_CONTA", "Conta"},
                                                 {"VALOR", "Valor", C::Texto, ",0.00"}}});

  // The invoices with their contracts a level below; Left and Right
  // collapse and expand the recorded invoice as on the invoices tab.
  auto* invoices = caixa("gbInvoiceOP", "Invoice", tabOrdensPagamento, vcl::TAlign::alClient, 0);
  // The key is the payment order item and not the invoice, since one invoice may appear in several
  // items, for instance as an advance and as a balance. The contracts view below hangs on this
  // same key.
  grdInvoiceDBTableView1 = grade(
      {.grade = "cxGridInvoiceOP",
       .lugar = invoices->Name().c_str(),
       .nome = "grdInvoiceDBTableView1",
       .fonte = dsOPInvoice.get(),
       .chave = "ID_ORDEM_PAGAMENTO_ITEM",
       .colunas = {{"NUMERO_INVOICE", "Invoice"},
                   {"DESCRICAO_CLASSE", "Classe"},
                   {"VALOR_VINCULADO_INVOICE", "Valor Vinculado", C::Texto, ",0.00"}},
       .somas = {{.campo = "VALOR_VINCULADO_INVOICE", .formato = ",0.00", .rodape_grupo = true}}});
  // Remembers the record about to take the focus for the key handler below. The flag is left
  // untouched, so the focus is not refused. This and `OnKeyDown` are assigned after `grade` has
  // called `LigaTeclas`, so these are the handlers that remain.
  grdInvoiceDBTableView1->OnCanFocusRecord =
      [this](vcl::TcxGridDBTableView*, vcl::TcxCustomGridRecord* r, bool&) { RecordInvoiceOP = r; };
  grdInvoiceDBTableView1->OnKeyDown = [this](vcl::TObject*, vcl::Word& k, vcl::TShiftState) {
    try {
      // No record has been focused yet, so there is nothing to collapse or expand.
      if (RecordInvoiceOP == nullptr) return;
      if (k == vcl::VK_LEFT) RecordInvoiceOP->Collapse(false);
      if (k == vcl::VK_RIGHT) RecordInvoiceOP->Expand(true);
    } catch (...) {
      // A record gone since it was focused: the key does nothing.
    }
  };
  // It names the same grid as the invoices view and has no place of its own, since it is the level
  // below it. The query brings the contracts of all the payment order's items at once, and the
  // grid shares them out by `ID_ORDEM_PAGAMENTO_ITEM`. The SQL sorts by that key first, so the
  // contracts of one item come together. The invoices view must be created before this one, which
  // refers to it by name.
  grdInvoiceContrato =
      grade({.grade = "cxGridInvoiceOP",
             .lugar = nullptr,
             .nome = "grdInvoiceContrato",
             .fonte = dsInvoiceContrato.get(),
             .chave = "ID_ORDEM_PAGAMENTO_CONTRATO",
             .mestre = "grdInvoiceDBTableView1",
             .chave_mestre = "ID_ORDEM_PAGAMENTO_ITEM",
             .chave_detalhe = "ID_ORDEM_PAGAMENTO_ITEM",
             .colunas = {{"NUMERO_CONTRATO", "Número Contrato Câmbio"},
                         {"VALOR_VINCULADO_CONTRATO", "Valor Vinculado", C::Texto, ",0.00"}}});
}

// Reloads the three details for the current payment order, which their `BeforeOpen` handlers bind.
// It is reached from a click, from a change of record and from `CarregaOrdensPagamento`, so one
// choice may run it more than once, with the same outcome.
void TF_OrdemVendaExportacaoDetalhe::CarregaDetalhesOrdemPagamento() {
  for (db::TQuery* q :
       {qryMovimentacaoFinanceira.get(), qryOPInvoice.get(), qryInvoiceContrato.get()}) {
    // Opening a query that is already open does nothing, so without the close the old rows would
    // stay and the new parameters would not be used.
    q->Close();
    q->Open();
  }
}

// Loads the tab for the current order: the list, then its details, then the captions of the
// summary. The order is bound here because this query has no `BeforeOpen` handler. The summary by
// history is not touched; `AbreResumoHistorico` does that.
void TF_OrdemVendaExportacaoDetalhe::CarregaOrdensPagamento() {
  Q_OrdensPagamento->Close();
  Q_OrdensPagamento->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_OrdensPagamento->Open();
  // Called directly so that the details are also refreshed when the list comes back empty, which
  // leaves them empty too.
  CarregaDetalhesOrdemPagamento();
  // After opening, the current row is the first in the list's order, the one with the earliest
  // date, and its currency goes into the captions. With no payment order the text between the
  // parentheses is empty.
  const std::string cifra =
      Q_OrdensPagamento->IsEmpty() ? "" : Q_OrdensPagamento->FieldByName("CIFRA").AsString();
  for (const TLinhaResumo& l : kLinhasResumo) {
    // With the currency EUR, `lblSaldoOP` reads "Saldo (Balance) (EUR)". `FindRequired` relies on
    // `CriaOrdensPagamento` having created the labels.
    vcl::FindRequired<vcl::TLabel>(*this, l.nome)->SetCaption(l.prefixo + cifra + ")");
  }
}

// One flag governs both the account column and the summary panel, and the history grid goes with
// the panel. The other grids of the tab are unaffected. The controls must already have been
// created.
void TF_OrdemVendaExportacaoDetalhe::ControlesFinanceiroOrdemPagamento() {
  grdOrdemPagamento->GetColumnByFieldName("NUMERO_CONTA")
      ->SetVisible(vAtivaControleFinanceiroNaOrdemPagamento);
  pnlResumoFinanceiroOP->SetVisible(vAtivaControleFinanceiroNaOrdemPagamento);
}

// Reads the summary by history again for the current order, which the query's `BeforeOpen` binds.
// It does not depend on the payment order chosen, so moving through the list does not call for it.
void TF_OrdemVendaExportacaoDetalhe::AbreResumoHistorico() {
  qryResumoFinanceiroHistorico->Close();
  qryResumoFinanceiroHistorico->Open();
}
