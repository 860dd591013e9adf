/*
 * Edits one counter-mark of an export order: its name, and how much of each product it takes. The
 * constructor builds the controls and leaves the item query closed. Each show then binds the
 * counter-mark's key, opens the query, merges the order's products into the stored rows and
 * decides whether the name can be edited. The products, the counter-mark row and the order key are
 * read from the detail form's datasets, so that form must outlive this one.
 */
#include "U_OrdemVendaExportacaoDetalheContraMarca.h"

#include <string>
#include <vector>

#include "Controles.h"
#include "Grades.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "detail/comum.h"
#include "vcl/forms.h"

namespace {

using ordem::Consulta;

// The counter-mark's stored items with their product; the selection column
// starts at 0 and the form sets it.
const std::string kItemSQL =
    "SELECT /*PRG #7313*/ CMI.ID_OV_CONTRA_MARCA_ITEM, CMI.ID_ORDEM_VENDA_CONTRA_MARCA,\n"
    "       CMI.ID_ORDEM_VENDA_ITEM, CMI.QUANTIDADE, P.CODIGO_PRODUTO, I.SEQUENCIAL_PRODUTO,\n"
    "       P.DESCRICAO DESCRICAO_PRODUTO,\n"
    "       " +
    std::string(kVolumePesoContraMarcaSQL) +
    ",\n"
    "       0 SELECIONADO\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM CMI, NAVIR_VEN.ORDEM_VENDA_ITEM I,\n"
    "       NAVIR_VEN.PRODUTO P\n"
    " WHERE CMI.ID_ORDEM_VENDA_CONTRA_MARCA = :id_ordem_venda_contra_marca\n"
    "   AND I.ID_ORDEM_VENDA_ITEM(+) = CMI.ID_ORDEM_VENDA_ITEM\n"
    "   AND P.SEQUENCIAL_PRODUTO(+) = I.SEQUENCIAL_PRODUTO\n"
    " ORDER BY P.CODIGO_PRODUTO";

// These columns alone go back to the database; product code, description, volume and tick serve
// the grid.
const char* const kColunasItem[] = {
    "ID_OV_CONTRA_MARCA_ITEM",
    "ID_ORDEM_VENDA_CONTRA_MARCA",
    "ID_ORDEM_VENDA_ITEM",
    "QUANTIDADE",
};

// What the order's counter-marks hold of one product code.
const char* const kReservadoSQL =
    "SELECT /*PRG #7313*/ NVL(SUM(CMI.QUANTIDADE), 0)\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM CMI, NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA CM,\n"
    "       NAVIR_VEN.ORDEM_VENDA_ITEM I, NAVIR_VEN.PRODUTO P\n"
    " WHERE CM.ID_ORDEM_VENDA_CONTRA_MARCA = CMI.ID_ORDEM_VENDA_CONTRA_MARCA\n"
    "   AND CM.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND I.ID_ORDEM_VENDA_ITEM = CMI.ID_ORDEM_VENDA_ITEM\n"
    "   AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "   AND P.CODIGO_PRODUTO = :codigo_produto\n"
    "   AND CMI.ID_OV_CONTRA_MARCA_ITEM <> NVL(:id_ov_contra_marca_item, 0)";

using T = framework::TipoControle;
const framework::Controle kNome[] = {
    {"", T::Edit, "edtContraMarca", "CONTRA_MARCA", "Contra Marca"},
};

}  // namespace

TF_OrdemVendaExportacaoDetalheContraMarca::TF_OrdemVendaExportacaoDetalheContraMarca(
    TF_OrdemVendaExportacaoDetalhe& detalhe)
    : Detalhe(detalhe) {
  SetCaption("Detalhes Contra Marca");
  Q_ContraMarcaItem = Consulta("Q_ContraMarcaItem", kItemSQL);
  // CarregaItens posts a row for each product it offers, ticked or not; caching keeps those posts
  // from reaching the table at once.
  Q_ContraMarcaItem->SetCachedUpdates(true);
  upd_ContraMarcaItem = std::make_unique<db::TUpdateSQL>();
  upd_ContraMarcaItem->SetName("upd_ContraMarcaItem");
  ordem::MontaUpd(*upd_ContraMarcaItem, {"/*PRG #7313*/", "NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM",
                                         "ID_OV_CONTRA_MARCA_ITEM", kColunasItem});
  Q_ContraMarcaItem->SetUpdateObject(upd_ContraMarcaItem.get());
  dsContraMarcaItem = std::make_unique<db::TDataSource>();
  dsContraMarcaItem->SetDataSet(Q_ContraMarcaItem.get());
  Q_ContraMarcaItem->AfterOpen = [this](db::TDataSet& ds) {
    // CarregaItens fills only some columns of an appended row (PESO, for one, stays empty), so a
    // required field could make its Post fail.
    for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetRequired(false);
    // Kilograms with decimals, boxes without, after the detail's current
    // item.
    db::TQuery& produto = *Detalhe.Q_Produto;
    // Open runs this before CarregaItens moves the product cursor, so the row current at that
    // moment decides. A closed or empty product query falls back to the whole-number format.
    const bool peso = produto.Active() && !produto.IsEmpty() &&
                      produto.FieldByName("DESCRICAO_TIPO_UNIDADE").AsString() == "Peso";
    ds.FieldByName("QUANTIDADE").SetDisplayFormat(peso ? ",0.00" : ",0");
  };

  framework::CriaControles(*this, Detalhe.dsContraMarca.get(), kNome)
      .Liga(edtContraMarca, "edtContraMarca");
  gbItens = vcl::Create<vcl::TGroupBox>(*this, "gbItens");
  gbItens->SetParent(this);
  gbItens->SetCaption("Itens");
  gbItens->SetAlign(vcl::TAlign::alClient);
  // The boxes the remainder makes are summed, not shown per row.
  auto lida = [](const char* campo, const char* legenda) {
    return framework::ColunaDeGrade{.campo = campo, .legenda = legenda, .edita = false};
  };
  const framework::Grades g = framework::CriaGrades(
      *this,
      {{.grade = "cxGridItens",
        .lugar = "gbItens",
        .nome = "grdContraMarca",
        .fonte = dsContraMarcaItem.get(),
        .colunas = {{.campo = "SELECIONADO",
                     .legenda = "Habilitar",
                     .tipo = framework::TipoCelula::Check,
                     .posta = true},
                    lida("CODIGO_PRODUTO", "Produto"),
                    lida("DESCRICAO_PRODUTO", "Descrição"),
                    lida("DESC_TIPO_UNIDADE", "Tipo"),
                    {"QUANTIDADE", "Volume"},
                    {.campo = "VOLUME", .legenda = "Volume", .edita = false, .visivel = false}},
        .somas = {{"VOLUME", "#,##0.00"}},
        .insere = false,
        .exclui = false,
        .rodape = true}});
  g.Liga(cxGridItens, "cxGridItens");
  g.Liga(grdContraMarca, "grdContraMarca");
  vcl::TcxColumnProperties& habilitar =
      grdContraMarca->GetColumnByFieldName("SELECIONADO")->Properties();
  habilitar.OnChange = [this](vcl::TObject*) { HabilitaContraMarca(); };
  FirstTabField = edtContraMarca;
}

// Goes by the state of the detail's dataset, so the answer turns false once that row is posted; a
// row in dsEdit counts as not new.
bool TF_OrdemVendaExportacaoDetalheContraMarca::NovaContraMarca() const {
  return Detalhe.Q_ContraMarca->State() == db::dsInsert;
}

void TF_OrdemVendaExportacaoDetalheContraMarca::FormShow(vcl::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  // Reopening drops the rows an earlier show appended. The open must come before CarregaItens,
  // which searches and extends the result, and the name rule last, as it reads the ticks set
  // there.
  Q_ContraMarcaItem->Close();
  Q_ContraMarcaItem->ParamByName("id_ordem_venda_contra_marca")
      .SetValue(Detalhe.Q_ContraMarca->FieldByName("ID_ORDEM_VENDA_CONTRA_MARCA").Value());
  Q_ContraMarcaItem->Open();
  CarregaItens();
  HabilitaContraMarca();
}

double TF_OrdemVendaExportacaoDetalheContraMarca::QuantidadeEmContraMarcas(
    const rtl::Variant& codigo, const rtl::Variant& exceto) const {
  // Sums straight from the tables, so quantities still cached in this form are not counted.
  auto q = Consulta("Q_QuantidadeContraMarcas", kReservadoSQL);
  q->ParamByName("id_ordem_venda")
      .SetValue(Detalhe.Lista.MainTable->FieldByName("ID_ORDEM_VENDA").Value());
  q->ParamByName("codigo_produto").SetValue(codigo);
  // NVL in the statement turns a Null key into 0. A plain comparison with Null would be true for
  // no row, and the sum would come out as 0 for each product.
  q->ParamByName("id_ov_contra_marca_item").SetValue(exceto);
  q->Open();
  return q->Fields(0).AsFloat();
}

// Walks the order's products with the detail's own cursor and brings the item rows in line with
// them. Say the order has 100 of a product and QuantidadeEmContraMarcas finds 60: the remainder is
// 40, and a product without a stored item gets a row of 40, ticked for a new counter-mark and
// unticked for an existing one. With 100 found the remainder is 0: a new counter-mark drops the
// row, an existing one keeps it.
void TF_OrdemVendaExportacaoDetalheContraMarca::CarregaItens() {
  db::TQuery& produto = *Detalhe.Q_Produto;
  db::TQuery& itens = *Q_ContraMarcaItem;
  db::TQuery& contra_marca = *Detalhe.Q_ContraMarca;
  const bool nova = NovaContraMarca();
  const rtl::Variant chave = contra_marca.FieldByName("ID_ORDEM_VENDA_CONTRA_MARCA").Value();
  const rtl::Variant exceto = contra_marca.FieldByName("ID_OV_CONTRA_MARCA_ITEM").Value();
  vcl::TcxGridDBColumn* quantidade_coluna = grdContraMarca->GetColumnByFieldName("QUANTIDADE");
  produto.First();
  while (!produto.Eof()) {
    // The last product's unit type stays as the caption.
    quantidade_coluna->SetCaption(produto.FieldByName("DESCRICAO_TIPO_UNIDADE").AsString());
    const rtl::Variant codigo = produto.FieldByName("CODIGO_PRODUTO").Value();
    const double restante =
        produto.FieldByName("QUANTIDADE").AsFloat() - QuantidadeEmContraMarcas(codigo, exceto);
    // A hit moves the item cursor to that row, which Edit then opens. Its QUANTIDADE is left as
    // stored; only appended rows take the remainder.
    if (itens.Locate("CODIGO_PRODUTO;ID_ORDEM_VENDA_CONTRA_MARCA",
                     std::vector<rtl::Variant>{codigo, chave})) {
      itens.Edit();
      itens.FieldByName("SELECIONADO").SetAsFloat(1);
    } else {
      itens.Append();
      itens.FieldByName("ID_OV_CONTRA_MARCA_ITEM")
          .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_OV_CONTRA_MARCA_ITEM"));
      itens.FieldByName("ID_ORDEM_VENDA_CONTRA_MARCA").SetValue(chave);
      itens.FieldByName("SELECIONADO").SetAsFloat(nova ? 1 : 0);
      itens.FieldByName("QUANTIDADE").SetAsFloat(restante);
      // A new counter-mark offers only what is left of a product.
      if (nova && restante == 0) {
        // Cancel discards the appended row before it is posted. The product must be advanced here
        // too, because continue skips the Next at the foot of the loop, which would then never
        // end.
        itens.Cancel();
        produto.Next();
        continue;
      }
    }
    itens.FieldByName("CODIGO_PRODUTO").SetValue(codigo);
    itens.FieldByName("ID_ORDEM_VENDA_ITEM")
        .SetValue(produto.FieldByName("ID_ORDEM_VENDA_ITEM").Value());
    itens.FieldByName("SEQUENCIAL_PRODUTO")
        .SetValue(produto.FieldByName("SEQUENCIAL_PRODUTO").Value());
    itens.FieldByName("DESCRICAO_PRODUTO").SetValue(produto.FieldByName("DESC_PRODUTO").Value());
    itens.FieldByName("DESC_TIPO_UNIDADE")
        .SetValue(produto.FieldByName("DESCRICAO_TIPO_UNIDADE").Value());
    itens.FieldByName("VOLUME").SetAsFloat(restante);
    itens.Post();
    produto.Next();
  }
}

// For ticks 0, 1, 0 on a stored counter-mark the scan stops at the second row and the name is
// locked; with no rows or no ticks it stays open. A new counter-mark skips the scan.
void TF_OrdemVendaExportacaoDetalheContraMarca::HabilitaContraMarca() {
  bool habilitado = false;
  if (!NovaContraMarca()) {
    // Each row read in place: a check box just ticked is still in edit.
    db::TQuery& itens = *Q_ContraMarcaItem;
    for (int i = 0; i < itens.RecordCount() && !habilitado; ++i) {
      itens.SetDisplayRecord(i);
      habilitado = itens.FieldByName("SELECIONADO").AsFloat() == 1;
    }
    itens.SetDisplayRecord(-1);
  }
  edtContraMarca->SetReadOnly(habilitado);
  edtContraMarca->SetColor(habilitado ? vcl::clBtnFace : vcl::clWindow);
}
