// The purchase-order detail's totals: the items reread with the order's
// freight, discount and surcharge, and the payment conditions and
// instalments of the commercial conditions (generated, regenerated and
// edited one by one).
#include "U_OrdemCompraDiretaDetalhe.h"

#include "U_Global_Library.h"
#include "U_OrdemCompraDireta.h"
#include "detail/compra_detalhe.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"

namespace {

namespace texto = compra::texto;

// Reopens the items with the order's freight and the discount and
// surcharge values given.
void AbreItens(db::TFDQuery& itens, db::TFDQuery& ordem, double desconto, double acrescimo) {
  // The parameters change only while the query is closed, and the new opening makes the statement
  // compute its totals with them. Q_ItemCompraAfterOpen follows each opening.
  itens.Close();
  itens.ParamByName("ANO_ORDEM_COMPRA").SetValue(ordem.FieldByName("ANO_ORDEM_COMPRA").Value());
  itens.ParamByName("NUMERO_ORDEM_COMPRA")
      .SetValue(ordem.FieldByName("NUMERO_ORDEM_COMPRA").Value());
  // Taken from the order's current row, so a freight typed but not yet posted already counts.
  itens.ParamByName("VALOR_FRETE").SetAsFloat(ordem.FieldByName("FRETE").AsFloat());
  itens.ParamByName("DESCONTO_COMERCIAL").SetAsFloat(desconto);
  itens.ParamByName("ACRESCIMO_COMERCIAL").SetAsFloat(acrescimo);
  itens.Open();
}

bool Pergunta(const char* pergunta) {
  return vcl::MessageDlg(pergunta, vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNo) == vcl::mrYes;
}

// Runs `escreve` in a transaction of `q`'s connection (joined when one is
// open); on an error it is rolled back and the error raised again.
void EmTransacao(db::TFDQuery& q, const std::function<void()>& escreve) {
  db::TFDConnection& conexao = *q.GetConnection();
  // Only the call that started the transaction may end it. When joined to an open one, commit and
  // rollback are left to whoever opened it, and the error is just passed on.
  const bool propria = !conexao.InTransaction();
  if (propria) conexao.StartTransaction();
  try {
    escreve();
  } catch (...) {
    // Asks again because the failure itself may already have ended the transaction.
    if (propria && conexao.InTransaction()) conexao.Rollback();
    throw;
  }
  if (propria) conexao.Commit();
}

// The commercial discount D and the surcharge S of an order whose items
// total `t` (their values with IPI and ST).
struct Comerciais {
  // An amount of money, not a percentage, rounded to 2 places.
  double desconto;
  // Also an amount; it is rounded only when it was computed from a percentage.
  double acrescimo;
};

// Turns the order's discounts into one percentage p of t and then into an amount. With t = 1000,
// DESCONTO = 10 of type "P" and DESCONTO2 = 5, d1 is 100, d2 is 5% of the remaining 900, that is
// 45, p is 14.5 and the discount 145.00. The surcharge is worked out on its own from the full t,
// not from t less the discount.
Comerciais CalculaComerciais(db::TFDQuery& ordem, double t) {
  const double desconto = ordem.FieldByName("DESCONTO").AsFloat();
  const double desconto_prazo = ordem.FieldByName("DESCONTO2").AsFloat();
  const bool desconto_percentual = ordem.FieldByName("TIPO_DESCONTO").AsString() == "P";
  // The items' total T of 0 gives no discount.
  double p = 0;
  // Guards the divisions by t below; a fixed discount has no percentage of a zero total.
  if (t != 0) {
    if (desconto_prazo <= 0) {
      // A fixed discount becomes a percentage here: 50 on a total of 200 gives 25.
      p = desconto_percentual ? desconto : desconto * 100 / t;
    } else if (desconto <= 0) {
      // DESCONTO2 is taken as a percentage whatever TIPO_DESCONTO says.
      p = desconto_prazo;
    } else {
      const double d1 = desconto_percentual ? desconto / 100 * t : desconto;
      // The second discount applies to what the first one left, so 10% and 5% make 14.5%, not 15%.
      const double d2 = desconto_prazo / 100 * (t - d1);
      p = (d1 + d2) * 100 / t;
    }
  }
  const double d = compra::Arredonda(t * p / 100, 2);
  const double acrescimos = ordem.FieldByName("ACRESCIMOS").AsFloat();
  // As a percentage, 3 on a total of 1000 gives 30.00; for any other type ACRESCIMOS is itself the
  // amount.
  const double s = ordem.FieldByName("TIPO_ACRESCIMO").AsString() == "P"
                       ? compra::Arredonda(acrescimos * t / 100, 2)
                       : acrescimos;
  return {d, s};
}

// The order-wide sums of the items, as the item statement gives them.
constexpr const char* kSomaItensSQL =
    "SELECT COUNT(*) ITENS, NVL(SUM(NVL(VALOR_TOTAL, 0)), 0) SUBTOTAL,\n"
    "       NVL(SUM(NVL(VALOR_TOTAL, 0) + NVL(VALOR_IPI, 0) + NVL(VALOR_ICMS_ST, 0)), 0)\n"
    "         VALOR_TOTAL_ITEM,\n"
    "       NVL(SUM(NVL(VALOR_ICMS_ST, 0)), 0) TOTAL_ST, NVL(SUM(NVL(VALOR_IPI, 0)), 0) TOTAL_IPI\n"
    "  FROM NAVIR_MAT.ITEM_COMPRA\n"
    " WHERE ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA";

constexpr const char* kGravaTotaisSQL =
    "UPDATE NAVIR_MAT.ORDEM_COMPRA\n"
    "   SET VALOR_TOTAL = :VALOR_TOTAL, VALOR_DESCONTOS = :VALOR_DESCONTOS,\n"
    "       VALOR_ACRESCIMOS = :VALOR_ACRESCIMOS, IPI = :IPI\n"
    " WHERE ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA";

}  // namespace

// Needs two openings because the discount depends on the items' own total. The first, with both
// values at 0, yields VALOR_TOTAL_ITEM; the second feeds the computed amounts back so that
// TOTAL_GERAL includes them.
void TF_OrdemCompraDiretaDetalhe::AtualizaTotais() {
  db::TFDQuery& ordem = *lista_.MainTable;
  db::TFDQuery& itens = *Q_ItemCompra;
  AbreItens(itens, ordem, 0, 0);
  // Without items the order keeps the totals it has.
  if (itens.IsEmpty()) return;
  const auto [d, s] = CalculaComerciais(ordem, itens.FieldByName("VALOR_TOTAL_ITEM").AsFloat());
  AbreItens(itens, ordem, d, s);
  // The items on screen are fresh by now in any case. The order row is written only if it may be
  // changed and is already in edit mode, so a mere reread never puts it into editing.
  if (!permiteAlteracao || !TabelaEmEdicao()) return;
  ordem.FieldByName("VALOR_TOTAL").SetAsFloat(itens.FieldByName("TOTAL_GERAL").AsFloat());
  // The discount, surcharge and IPI values go with the order, for the
  // document sent to the supplier.
  ordem.FieldByName("VALOR_DESCONTOS").SetAsFloat(d);
  ordem.FieldByName("VALOR_ACRESCIMOS").SetAsFloat(s);
  ordem.FieldByName("IPI").SetAsFloat(itens.FieldByName("TOTAL_IPI").AsFloat());
}

// Computes the totals from the stored items and updates the order in the database directly, past
// MainTable: its post events don't run and its loaded row keeps the old values until it is read
// again. The formula has to agree with TOTAL_GERAL of the item query, or the two ways of totalling
// would drift apart.
void TF_OrdemCompraDiretaDetalhe::GravaTotaisDosItens() {
  if (!permiteAlteracao) return;
  db::TFDQuery& ordem = *lista_.MainTable;
  auto soma = framework::detail::NovaConsultaXE({kSomaItensSQL});
  soma->ParamByName("ANO_ORDEM_COMPRA").SetValue(ordem.FieldByName("ANO_ORDEM_COMPRA").Value());
  soma->ParamByName("NUMERO_ORDEM_COMPRA")
      .SetValue(ordem.FieldByName("NUMERO_ORDEM_COMPRA").Value());
  soma->Open();
  // The aggregate returns one row even for an order without items, so the count is what tells that
  // case; the stored totals are then left alone.
  if (soma->FieldByName("ITENS").AsInteger() == 0) return;
  // The base includes IPI and ST but not the freight, as in AtualizaTotais.
  const auto [d, s] = CalculaComerciais(ordem, soma->FieldByName("VALOR_TOTAL_ITEM").AsFloat());
  const double ipi = soma->FieldByName("TOTAL_IPI").AsFloat();
  // With SUBTOTAL 1000, IPI 50, ST 20, freight 30 and a discount of 10%, the base is 1070, d is
  // 107.00 and the total is 1000 + 30 - 107 + 50 + 20 = 993.
  const double total = soma->FieldByName("SUBTOTAL").AsFloat() +
                       ordem.FieldByName("FRETE").AsFloat() - d + s + ipi +
                       soma->FieldByName("TOTAL_ST").AsFloat();
  auto grava = framework::detail::NovaConsultaXE({kGravaTotaisSQL});
  grava->ParamByName("VALOR_TOTAL").SetAsFloat(total);
  grava->ParamByName("VALOR_DESCONTOS").SetAsFloat(d);
  grava->ParamByName("VALOR_ACRESCIMOS").SetAsFloat(s);
  grava->ParamByName("IPI").SetAsFloat(ipi);
  grava->ParamByName("ANO_ORDEM_COMPRA").SetValue(ordem.FieldByName("ANO_ORDEM_COMPRA").Value());
  grava->ParamByName("NUMERO_ORDEM_COMPRA")
      .SetValue(ordem.FieldByName("NUMERO_ORDEM_COMPRA").Value());
  grava->ExecSQL();
}

// Opens both queries for the current order: the conditions by its supplier, the instalments by its
// year and number. GeraParcelas looks up the discount in the first one, so it has to be opened
// again when the supplier changes.
void TF_OrdemCompraDiretaDetalhe::AbreCondicoesPagamento() {
  db::TFDQuery& ordem = *lista_.MainTable;
  Q_ListaCondicaoPagamento->Close();
  Q_ListaCondicaoPagamento->ParamByName("CODIGO_FORNECEDOR")
      .SetValue(ordem.FieldByName("CODIGO_FORNECEDOR").Value());
  Q_ListaCondicaoPagamento->Open();
  Q_CondicaoPagamento->Close();
  Q_CondicaoPagamento->ParamByName("ANO_ORDEM_COMPRA")
      .SetValue(ordem.FieldByName("ANO_ORDEM_COMPRA").Value());
  Q_CondicaoPagamento->ParamByName("NUMERO_ORDEM_COMPRA")
      .SetValue(ordem.FieldByName("NUMERO_ORDEM_COMPRA").Value());
  Q_CondicaoPagamento->Open();
}

void TF_OrdemCompraDiretaDetalhe::Q_CondicaoPagamentoAfterOpen(db::TDataSet& DataSet) {
  SetFlagKey(DataSet, {"ID_PAGAMENTO_ORDEM"});
  SetFlagField(DataSet, {"DIAS", "MEDIA", "TOTAL_PARCELAS"}, {});
  DataSet.FieldByName("TOTAL_PARCELAS").SetDisplayFormat(compra::kFormatoValor);
  DataSet.FieldByName("VALOR_PARCELA").SetDisplayFormat(compra::kFormatoValor);
}

// Posting only changes the cached row; ApplyUpdates is what sends it to the database.
// CommitUpdates then clears the change log and must come last: if the transaction fails it isn't
// reached, and the change stays pending.
void TF_OrdemCompraDiretaDetalhe::Q_CondicaoPagamentoAfterPost(db::TDataSet&) {
  db::TFDQuery& parcelas = *Q_CondicaoPagamento;
  EmTransacao(parcelas, [&] { parcelas.ApplyUpdates(); });
  parcelas.CommitUpdates();
  // Ends the editing that btnAlteraParcelaClick switched on, so each click opens the grid for one
  // post.
  cxGridParcelasDBTV->OptionsData().editing = false;
}

// Keeps the condition held on entering the box; cmbPrazoPagamentoCloseUp needs it to detect a
// change and to restore the value after a no.
void TF_OrdemCompraDiretaDetalhe::cmbPrazoPagamentoEnter(vcl::TObject*) {
  condicaoPagamentoCompraOld = F("ID_CONDICAO_PAGAMENTO_COMPRA").AsFloat();
}

void TF_OrdemCompraDiretaDetalhe::cmbPrazoPagamentoCloseUp(vcl::TObject*) {
  // Errors end the change quietly; GeraParcelas' own messages have shown.
  try {
    const double nova = F("ID_CONDICAO_PAGAMENTO_COMPRA").AsFloat();
    if (nova == condicaoPagamentoCompraOld) return;
    if (Pergunta(texto::kRegerarMudanca)) {
      GeraParcelas();
      // Moved on only once GeraParcelas has succeeded. After a failure the old value stays, so
      // closing the list again on the same condition asks once more.
      condicaoPagamentoCompraOld = nova;
    } else {
      F("ID_CONDICAO_PAGAMENTO_COMPRA").SetAsFloat(condicaoPagamentoCompraOld);
    }
  } catch (...) {
  }
}

// Saves the order with the condition's discount first and then lets a database block replace the
// instalments. That order matters because the block receives VALOR_TOTAL and the other values as
// they stand after Grava and Altera. Whether it succeeds or fails, the instalments are reopened.
void TF_OrdemCompraDiretaDetalhe::GeraParcelas() {
  db::TFDQuery& parcelas = *Q_CondicaoPagamento;
  try {
    if (TabelaEmEdicao()) {
      db::TFDQuery& lista = *Q_ListaCondicaoPagamento;
      // If the list is closed or doesn't hold the condition, DESCONTO2 keeps its previous value.
      if (lista.Active() &&
          lista.Locate("ID_CONDICAO_PAGAMENTO_COMPRA", F("ID_CONDICAO_PAGAMENTO_COMPRA").Value())) {
        F("DESCONTO2").SetValue(lista.FieldByName("DESCONTO").Value());
      }
      Grava();
      Altera();
    }
    // Sits inside the try, so a refusal also passes through the reopening below. By then Grava has
    // already run, and the new DESCONTO2 is not taken back.
    if (!(F("PREVISAO_ENTREGA").AsFloat() > 0)) compra::Recusa(texto::kSemPrazoParcelas);
    auto bloco = framework::detail::NovaConsultaXE({compra::kGeraParcelasSQL});
    bloco->ParamByName("ID_CONDICAO_PAGAMENTO_COMPRA")
        .SetValue(F("ID_CONDICAO_PAGAMENTO_COMPRA").Value());
    bloco->ParamByName("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
    bloco->ParamByName("PREVISAO_ENTREGA").SetAsDate(F("PREVISAO_ENTREGA").AsFloat());
    bloco->ParamByName("VALOR_TOTAL").SetValue(F("VALOR_TOTAL").Value());
    bloco->ParamByName("ANO_ORDEM_COMPRA").SetValue(F("ANO_ORDEM_COMPRA").Value());
    bloco->ParamByName("NUMERO_ORDEM_COMPRA").SetValue(F("NUMERO_ORDEM_COMPRA").Value());
    // The delete and the inserts stand or fall together.
    EmTransacao(parcelas, [&] { bloco->ExecSQL(); });
  } catch (...) {
    // Shows the instalments that the database still holds before the error goes on to the caller.
    parcelas.Close();
    parcelas.Open();
    throw;
  }
  parcelas.Close();
  parcelas.Open();
}

void TF_OrdemCompraDiretaDetalhe::btnGeraParcelasClick(vcl::TObject*) {
  db::TFDQuery& parcelas = *Q_CondicaoPagamento;
  // IsEmpty below needs an open query to tell whether instalments exist.
  if (!parcelas.Active()) parcelas.Open();
  // The first generation runs without asking; the question comes only when existing instalments
  // would be replaced.
  if (parcelas.IsEmpty() || Pergunta(texto::kRegerar)) GeraParcelas();
}

void TF_OrdemCompraDiretaDetalhe::btnAlteraParcelaClick(vcl::TObject*) {
  db::TFDQuery& parcelas = *Q_CondicaoPagamento;
  // A second click during an edit is ignored, so the change under way is not disturbed.
  if (parcelas.State() == db::dsEdit || parcelas.State() == db::dsInsert) return;
  // The grid is opened for editing here, and Q_CondicaoPagamentoAfterPost closes it again.
  cxGridParcelasDBTV->OptionsData().editing = true;
  parcelas.Edit();
}
