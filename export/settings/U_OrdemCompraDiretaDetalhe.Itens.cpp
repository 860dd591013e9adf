// The purchase-order detail's items: the dataset's flags and formats, a new
// item's defaults, the BRC traceability rules before an item is posted and
// the three item buttons.
#include "U_OrdemCompraDiretaDetalhe.h"

#include <cctype>

#include "U_Global_Library.h"
#include "U_NAVIR7.h"
#include "U_OrdemCompraDireta.h"
#include "detail/compra_detalhe.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

namespace {

namespace texto = compra::texto;
using compra::Recusa;

// Joined or computed columns: never written, never required.
const std::vector<std::string> kSomenteExibicao = {"TOTAL_GERAL",
                                                   "ITENS_BRC_RASTREADO",
                                                   "IPI",
                                                   "TOTAL_ITEM",
                                                   "DESCRICAO_MATERIAL",
                                                   "SUBTOTAL",
                                                   "VALOR_TOTAL_ITEM",
                                                   "TOTAL_ST",
                                                   "TOTAL_FRETE",
                                                   "TOTAL_DESCONTO",
                                                   "TOTAL_ACRESCIMO",
                                                   "TOTAL_IPI",
                                                   "ID_TIPO_MATERIAL_BRC",
                                                   "DESCRICAO_TIPO_MATERIAL_BRC",
                                                   "CODIGO_FAMILIA",
                                                   "CODIGO_GRUPO"};

// Every name here is looked up in the item dataset each time it opens, so a column removed from
// the item query must leave this list too.
const char* const kColunasValor[] = {"SUBTOTAL",
                                     "VALOR_TOTAL_ITEM",
                                     "TOTAL_ST",
                                     "TOTAL_FRETE",
                                     "TOTAL_DESCONTO",
                                     "TOTAL_ACRESCIMO",
                                     "TOTAL_IPI",
                                     "TOTAL_GERAL",
                                     "VALOR_ICMS_ST",
                                     "VALOR_TOTAL",
                                     "PERCENTUAL_IPI",
                                     "VALOR_IPI",
                                     "DESCONTO_PERCENTUAL",
                                     "DESCONTO_VALOR",
                                     "DESCONTO_PROMOCIONAL",
                                     "DESCONTO_OUTROS",
                                     "ACRESCIMO_PERCENTUAL",
                                     "ACRESCIMO_VALOR",
                                     "TOTAL_ITEM"};

}  // namespace

// Runs on each opening of the items, which AtualizaTotais does twice when there are rows. Besides
// the formats it renews FItensRastreados, the value Q_ItemCompraBeforePost uses to keep traced and
// untraced materials apart.
void TF_OrdemCompraDiretaDetalhe::Q_ItemCompraAfterOpen(db::TDataSet& DataSet) {
  // Each line by its own key: two lines of one material stay apart.
  SetFlagKey(DataSet, {"ID_ITEM_COMPRA"});
  SetFlagField(DataSet, kSomenteExibicao, {});
  DataSet.FieldByName("VALOR_UNITARIO").SetDisplayFormat(compra::kFormatoUnitario);
  for (const char* campo : kColunasValor) {
    DataSet.FieldByName(campo).SetDisplayFormat(compra::kFormatoValor);
  }
  if (lista_.Q_Parametros->FieldByName("UTILIZA_NORMATIVA_BRC").AsInteger() != 1) {
    imgBRCFOOD->SetVisible(false);
    // A value of -1 means that no kind is fixed yet, and neither of the two mixing checks before
    // the post fires on it.
    FItensRastreados = -1;
    return;
  }
  const int rastreados =
      DataSet.IsEmpty() ? 0 : DataSet.FieldByName("ITENS_BRC_RASTREADO").AsInteger();
  imgBRCFOOD->SetVisible(rastreados > 0);
  // Three cases are kept apart: -1 for an order without items, 0 when items exist but none is
  // traced, and a positive count when some are. Merging -1 and 0 would refuse a traced material as
  // the first item of an order.
  FItensRastreados = DataSet.IsEmpty() ? -1 : rastreados;
}

// Gives a new line its own key from the sequence and ties it to the order by copying year and
// number from the order row, so that row must already carry both.
void TF_OrdemCompraDiretaDetalhe::Q_ItemCompraAfterInsert(db::TDataSet& DataSet) {
  auto campo = [&](const char* nome) -> db::TField& { return DataSet.FieldByName(nome); };
  campo("ID_ITEM_COMPRA").SetAsFloat(ProximoSequencialXE("NAVIR_MAT.SQ_ITEM_COMPRA"));
  campo("ANO_ORDEM_COMPRA").SetValue(F("ANO_ORDEM_COMPRA").Value());
  campo("NUMERO_ORDEM_COMPRA").SetValue(F("NUMERO_ORDEM_COMPRA").Value());
  campo("TIPO_IPI").SetAsString("P");
  const std::string aplicacao = F("APLICACAO").AsString();
  // The blank stands in for an empty APLICACAO, whose first character must not be read as data; it
  // leads to "E" below.
  const char inicial = aplicacao.empty() ? ' ' : aplicacao[0];
  // Only a capital A or D as the first letter gives "A". Everything else, lower case included,
  // gives "E".
  campo("TIPO_APLICACAO").SetAsString(inicial == 'A' || inicial == 'D' ? "A" : "E");
  // These start at 0 instead of null. QUANTIDADE_GERADA is only provisional, since the step before
  // the post overwrites it with QUANTIDADE.
  for (const char* zero :
       {"DESCONTO_PERCENTUAL", "DESCONTO_VALOR", "ACRESCIMO_PERCENTUAL", "ACRESCIMO_VALOR",
        "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "QUANTIDADE_GERADA", "VALOR_ICMS_ST",
        "PERCENTUAL_IPI", "VALOR_IPI", "IPI"}) {
    campo(zero).SetAsFloat(0);
  }
}

// Checks the line from the cheapest rule to the dearest: quantity and price for every company,
// then, only under the BRC parameter, the mix of materials, the supplier's homologation and the
// material type. Each Recusa is relied on to leave the method, which keeps the line from being
// posted.
void TF_OrdemCompraDiretaDetalhe::Q_ItemCompraBeforePost(db::TDataSet& DataSet) {
  DataSet.FieldByName("QUANTIDADE_GERADA").SetValue(DataSet.FieldByName("QUANTIDADE").Value());
  for (const auto& [campo, mensagem] :
       {std::pair{"QUANTIDADE", texto::kQuantidadeInvalida},
        std::pair{"VALOR_UNITARIO", texto::kValorUnitarioInvalido}}) {
    const db::TField& f = DataSet.FieldByName(campo);
    // A null value passes this test, while 0 and negative numbers are refused. The negated
    // comparison also refuses a value that is not a number.
    if (!f.IsNull() && !(f.AsFloat() > 0)) Recusa(mensagem);
  }
  if (lista_.Q_Parametros->FieldByName("UTILIZA_NORMATIVA_BRC").AsInteger() != 1) return;
  db::TFDQuery& homologacao = *Q_FornecedorHomologBRC;
  // Opened again for every post, because the supplier on the order row may have changed since the
  // last one.
  homologacao.Close();
  homologacao.ParamByName("codigo_fornecedor").SetValue(F("CODIGO_FORNECEDOR").Value());
  homologacao.Open();
  const double tipo = DataSet.FieldByName("ID_TIPO_MATERIAL_BRC").AsFloat();
  // An order holds either traced or untraced materials. With FItensRastreados at 2, a line of type
  // 0 is refused; with it at 0, a line of type 3 is refused by the next test. The count dates from
  // the last opening of the items and includes the line being edited, so editing the only item
  // from one kind to the other is refused as well.
  if (FItensRastreados > 0 && tipo <= 0) Recusa(texto::kRastreadoExiste);
  if (FItensRastreados == 0 && tipo > 0) Recusa(texto::kNaoRastreadoExiste);
  // Untraced materials need no homologation, so the supplier's state matters only for a type above
  // 0.
  if (tipo <= 0) return;
  // The first row is the latest homologation; none counts as not current.
  if (homologacao.IsEmpty() ||
      rtl::UpperCase(homologacao.FieldByName("DESCRICAO_SITUACAO").AsString()) != "VIGENTE") {
    Recusa(texto::kHomologacaoVencida);
  }
  db::TFDQuery& tipos = *Q_TipoMaterialHomologBRC;
  tipos.Close();
  // Bound to the homologation found above, so this must stay after the test for an empty result.
  // The material type has to be listed under that same homologation, not under an older one.
  tipos.ParamByName("id_homolog_fornecedor")
      .SetValue(homologacao.FieldByName("ID_HOMOLOG_FORNECEDOR").Value());
  tipos.ParamByName("id_tipo_material_brc").SetAsFloat(tipo);
  tipos.Open();
  if (tipos.IsEmpty()) {
    Recusa(texto::kTipoNaoHomologado + DataSet.FieldByName("ID_TIPO_MATERIAL_BRC").AsString() +
           " - " + DataSet.FieldByName("DESCRICAO_TIPO_MATERIAL_BRC").AsString() +
           texto::kTipoNaoHomologadoFim);
  }
}

// Shared frame of the three item buttons: GravaEAltera on the order, then the operation on the
// item form, then the totals. The totals are reread on success and on failure alike, since an
// operation that failed may still have left the items changed.
void TF_OrdemCompraDiretaDetalhe::OperaItem(
    const std::function<void(TCF_DetailGridXE&)>& operacao) {
  try {
    // Inside the try, so an order that can't be saved also gets its totals reread and the item
    // operation is never started.
    GravaEAltera();
    // The item form lives as long as this form (made in FormCreate).
    operacao(*F_OrdemCompraDiretaDetalheItem.Get());
  } catch (...) {
    AtualizaTotais();
    // Raises the original error again after the reread; an error inside AtualizaTotais itself
    // would take its place.
    throw;
  }
  AtualizaTotais();
}

void TF_OrdemCompraDiretaDetalhe::B_AdicionaClick(vcl::TObject*) {
  // A disabled button makes the handler do nothing, even when it is called from code; the other
  // two item buttons follow the same rule.
  if (!B_Adiciona->Enabled()) return;
  OperaItem([this](TCF_DetailGridXE& d) { d.NovoRegistro(*Q_ItemCompra); });
}

void TF_OrdemCompraDiretaDetalhe::B_AlteraClick(vcl::TObject*) {
  if (!B_Altera->Enabled()) return;
  OperaItem([this](TCF_DetailGridXE& d) { d.AlteraRegistro(*Q_ItemCompra); });
}

void TF_OrdemCompraDiretaDetalhe::B_ExcluiClick(vcl::TObject*) {
  if (!B_Exclui->Enabled()) return;
  OperaItem([this](TCF_DetailGridXE& d) { d.ExcluiRegistro(*Q_ItemCompra, true, 0); });
}
