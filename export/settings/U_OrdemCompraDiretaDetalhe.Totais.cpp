// The purchase-order detail's totals: the items reread with the order's
// freight, discount and surcharge, and the payment conditions and
// instalments the commercial conditions show.
#include "U_OrdemCompraDiretaDetalhe.h"

#include "U_OrdemCompraDireta.h"
#include "detail/compra_detalhe.h"

namespace {

// Reopens the items with the order's freight and the discount and
// surcharge values given.
void AbreItens(db::TFDQuery& itens, db::TFDQuery& ordem, double desconto, double acrescimo) {
  itens.Close();
  itens.ParamByName("ANO_ORDEM_COMPRA").SetValue(ordem.FieldByName("ANO_ORDEM_COMPRA").Value());
  itens.ParamByName("NUMERO_ORDEM_COMPRA")
      .SetValue(ordem.FieldByName("NUMERO_ORDEM_COMPRA").Value());
  itens.ParamByName("VALOR_FRETE").SetAsFloat(ordem.FieldByName("FRETE").AsFloat());
  itens.ParamByName("DESCONTO_COMERCIAL").SetAsFloat(desconto);
  itens.ParamByName("ACRESCIMO_COMERCIAL").SetAsFloat(acrescimo);
  itens.Open();
}

}  // namespace

void TF_OrdemCompraDiretaDetalhe::AtualizaTotais() {
  db::TFDQuery& ordem = *lista_.MainTable;
  db::TFDQuery& itens = *Q_ItemCompra;
  AbreItens(itens, ordem, 0, 0);
  if (itens.IsEmpty()) return;
  const double t = itens.FieldByName("VALOR_TOTAL_ITEM").AsFloat();
  const double desconto = ordem.FieldByName("DESCONTO").AsFloat();
  const double desconto_prazo = ordem.FieldByName("DESCONTO2").AsFloat();
  const bool desconto_percentual = ordem.FieldByName("TIPO_DESCONTO").AsString() == "P";
  // The items' total T of 0 gives no discount.
  double p = 0;
  if (t != 0) {
    if (desconto_prazo <= 0) {
      p = desconto_percentual ? desconto : desconto * 100 / t;
    } else if (desconto <= 0) {
      p = desconto_prazo;
    } else {
      const double d1 = desconto_percentual ? desconto / 100 * t : desconto;
      const double d2 = desconto_prazo / 100 * (t - d1);
      p = (d1 + d2) * 100 / t;
    }
  }
  const double d = compra::Arredonda(t * p / 100, 2);
  const double acrescimos = ordem.FieldByName("ACRESCIMOS").AsFloat();
  const double s = ordem.FieldByName("TIPO_ACRESCIMO").AsString() == "P"
                       ? compra::Arredonda(acrescimos * t / 100, 2)
                       : acrescimos;
  AbreItens(itens, ordem, d, s);
  if (!permiteAlteracao || !TabelaEmEdicao()) return;
  ordem.FieldByName("VALOR_TOTAL").SetAsFloat(itens.FieldByName("TOTAL_GERAL").AsFloat());
  // The discount, surcharge and IPI values go with the order, for the
  // document sent to the supplier.
  ordem.FieldByName("VALOR_DESCONTOS").SetAsFloat(d);
  ordem.FieldByName("VALOR_ACRESCIMOS").SetAsFloat(s);
  ordem.FieldByName("IPI").SetAsFloat(itens.FieldByName("TOTAL_IPI").AsFloat());
}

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
