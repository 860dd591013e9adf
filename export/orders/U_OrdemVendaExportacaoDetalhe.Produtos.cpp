// The products tab of the order detail: the item dataset and its update
// object, the unit-type list, the grid with its in-place editing, the
// defaults and checks of an item, its totals and the tab's toolbar. The
// product dialog (U_OrdemVendaExportacaoDetalheProduto) edits the same rows.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <string>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalheProduto.h"
#include "detail/comum.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

using C = framework::TipoCelula;

namespace {

// The texts of the tab, letter for letter (the toolbar's are shared:
// ordem::texto).
namespace texto {
const char* const kCopiaItens = "Copia Itens";
const char* const kPeso = "Peso";
const char* const kProdutoInvalido = "Produto inválido ou não cadastrado.";
const char* const kImagemInvalida = "Imagem não cadastrada ou não é do tipo produtos!";
const char* const kFichaInexistente = "Ficha técnica inexistente !";
const char* const kFichaProdutoAcabado = "A ficha técnica deve ser do tipo 'Produto Acabado' !";
}  // namespace texto

using ordem::Consulta;
using ordem::EmEdicao;

// The order's items with the descriptions of what they name, the item
// total, and the advance of the order's payment term over all the order's
// items. The description of the product is read whole: a save writes back
// what was read.
const char* const kProdutoSQL =
    "SELECT /*PRG #7313*/ I.ID_ORDEM_VENDA_ITEM, I.ID_ORDEM_VENDA, I.SEQUENCIAL_PRODUTO,\n"
    "       I.TIPO_UNIDADE, I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_UNITARIO_FOB,\n"
    "       I.VALOR_FRETE, I.RESUMIDO, I.NOME, I.EMBALAGEM_PRIMARIA, I.EMBALAGEM_SECUNDARIA,\n"
    "       I.ETIQUETA_INTERNA, I.ETIQUETA_EXTERNA, I.TESTEIRA, I.PADRAO_LIMPEZA, I.VALIDADE,\n"
    "       I.SIF_DIPOA, I.DESCRICAO_PRODUTO, I.QUANTIDADE_PECAS, I.TARA, I.PESO_PADRAO,\n"
    "       I.PREVISAO_INICIO_PRODUCAO, I.PREVISAO_EMBARQUE, I.NOME_ARQUIVO_ETIQUETA,\n"
    "       I.LAYOUT_TESTEIRA, I.LAYOUT_INTERNA, I.ID_IMAGEM_ETIQUETA, I.ID_FICHA_TECNICA,\n"
    "       P.CODIGO_PRODUTO, P.DESCRICAO DESC_PRODUTO,\n"
    "       LT.DESCRICAO DESCRICAO_LAYOUT_TESTEIRA, LI.DESCRICAO DESCRICAO_LAYOUT_INTERNA,\n"
    "       I.QUANTIDADE * I.VALOR_UNITARIO VALOR_TOTAL,\n"
    "       DECODE(I.TIPO_UNIDADE, 'P', 'Peso', 'Unidade') DESCRICAO_TIPO_UNIDADE,\n"
    "       NVL(I.NOME_ARQUIVO_ETIQUETA, '<nenhum>') ARQUIVO,\n"
    "       IE.DESCRICAO DESC_IMAGEM_ETIQUETA,\n"
    "       F.CODIGO_FICHA_TECNICA, F.DESCRICAO DESC_FICHA_TECNICA,\n"
    "       FP.PERCENTUAL_ADIANTAMENTO,\n"
    "       ROUND(SUM(I.QUANTIDADE * I.VALOR_UNITARIO) OVER () * FP.PERCENTUAL_ADIANTAMENTO"
    " / 100, 2) TOTAL_ADIANTAMENTO\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM I, NAVIR_VEN.PRODUTO P, NAVIR_VEN.LAYOUT_EXP LT,\n"
    "       NAVIR_VEN.LAYOUT_EXP LI, NAVIR_VEN.IMAGEM_ETIQUETA IE, NAVIR_PCP.FICHA_TECNICA F,\n"
    "       NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO FP\n"
    " WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND P.SEQUENCIAL_PRODUTO(+) = I.SEQUENCIAL_PRODUTO\n"
    "   AND LT.ID_LAYOUT_EXP(+) = I.LAYOUT_TESTEIRA\n"
    "   AND LI.ID_LAYOUT_EXP(+) = I.LAYOUT_INTERNA\n"
    "   AND IE.ID_IMAGEM_ETIQUETA(+) = I.ID_IMAGEM_ETIQUETA\n"
    "   AND F.ID_FICHA_TECNICA(+) = I.ID_FICHA_TECNICA\n"
    "   AND O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
    "   AND FP.ID_FORMA_PAGAMENTO_EXPORTACAO(+) = O.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
    " ORDER BY P.CODIGO_PRODUTO";

// The columns Upd_Produto writes, in table order; the label file's content
// is written by its own statements only. The two forecasts are dates
// without time.
const char* const kColunasProduto[] = {
    "ID_ORDEM_VENDA_ITEM",
    "ID_ORDEM_VENDA",
    "SEQUENCIAL_PRODUTO",
    "TIPO_UNIDADE",
    "QUANTIDADE",
    "VALOR_UNITARIO",
    "VALOR_UNITARIO_FOB",
    "VALOR_FRETE",
    "RESUMIDO",
    "NOME",
    "EMBALAGEM_PRIMARIA",
    "EMBALAGEM_SECUNDARIA",
    "ETIQUETA_INTERNA",
    "ETIQUETA_EXTERNA",
    "TESTEIRA",
    "PADRAO_LIMPEZA",
    "VALIDADE",
    "SIF_DIPOA",
    "DESCRICAO_PRODUTO",
    "QUANTIDADE_PECAS",
    "TARA",
    "PESO_PADRAO",
    "PREVISAO_INICIO_PRODUCAO",
    "PREVISAO_EMBARQUE",
    "NOME_ARQUIVO_ETIQUETA",
    "LAYOUT_TESTEIRA",
    "LAYOUT_INTERNA",
    "ID_IMAGEM_ETIQUETA",
    "ID_FICHA_TECNICA",
};

}  // namespace

// Builds the tab in dependency order: datasets and data sources come first, since the grid takes
// raw pointers to them, and menu items come before the buttons that dereference them. Nothing is
// opened here; CarregaProdutos does that once the order is known.
void TF_OrdemVendaExportacaoDetalhe::CriaProdutos() {
  // Two fixed rows, so the unit column can store the code and show its description. The codes must
  // agree with the DECODE in kProdutoSQL, which shows 'P' as Peso and whatever else is stored,
  // null included, as Unidade.
  Q_LookupProduto = Consulta("Q_LookupProduto",
                             "SELECT /*PRG #7313*/ 'U' CODIGO, 'Unidade' DESCRICAO FROM DUAL\n"
                             "UNION ALL\n"
                             "SELECT 'P', 'Peso' FROM DUAL");
  DS_LookupProduto = std::make_unique<db::TDataSource>();
  DS_LookupProduto->SetDataSet(Q_LookupProduto.get());

  Q_Produto = Consulta("Q_Produto", kProdutoSQL);
  // A post or delete changes only the dataset's cache at first. The AfterPost and AfterDelete
  // handlers then hand the change to GravaImediato, so dropping either handler would leave its
  // changes pending.
  Q_Produto->SetCachedUpdates(true);
  Upd_Produto = std::make_unique<db::TUpdateSQL>();
  Upd_Produto->SetName("Upd_Produto");
  // The two forecasts are written without time; the key is not updated.
  ordem::MontaUpd(*Upd_Produto,
                  {"/*PRG #7313*/", "NAVIR_VEN.ORDEM_VENDA_ITEM", "ID_ORDEM_VENDA_ITEM",
                   kColunasProduto, false, [](const std::string& nome) {
                     // PREVISAO_EMBARQUE becomes TRUNC(:PREVISAO_EMBARQUE), while QUANTIDADE
                     // becomes :QUANTIDADE. The test goes by prefix, so a new column whose name
                     // starts with PREVISAO_ would lose its time of day too.
                     return nome.starts_with("PREVISAO_") ? "TRUNC(:" + nome + ")" : ":" + nome;
                   }});
  Q_Produto->SetUpdateObject(Upd_Produto.get());
  DS_Produto = std::make_unique<db::TDataSource>();
  DS_Produto->SetDataSet(Q_Produto.get());
  // Runs after every open, so the settings are applied again each time CarregaProdutos closes and
  // reopens the query.
  Q_Produto->AfterOpen = [](db::TDataSet& ds) {
    // The descriptions come through outer joins and the product is found
    // before the post: only the keys are required.
    for (int i = 0; i < ds.FieldCount(); ++i) {
      db::TField& campo = ds.Fields(i);
      if (campo.FieldName() != "ID_ORDEM_VENDA_ITEM" && campo.FieldName() != "ID_ORDEM_VENDA") {
        // Without this, a post could be refused for an empty joined column, or for
        // SEQUENCIAL_PRODUTO, before the handlers here had their say.
        campo.SetRequired(false);
      }
    }
    for (const char* c : {"VALOR_FRETE", "VALOR_UNITARIO_FOB", "VALOR_UNITARIO", "VALOR_TOTAL"}) {
      // The formats change only what is shown. The calculations read the field values, so no
      // rounding to five decimals enters the totals.
      ds.FieldByName(c).SetDisplayFormat(",0.00000");
    }
    ds.FieldByName("TARA").SetDisplayFormat(",0.000");
    ds.FieldByName("PESO_PADRAO").SetDisplayFormat(",0.000");
    // The query computes this over all items and repeats it on each row: items of 1000 and 500
    // with an advance of 30 percent give 450.00 on both. The handlers here do not recalculate it
    // while a row is edited.
    ds.FieldByName("TOTAL_ADIANTAMENTO").SetDisplayFormat(",0.00");
  };
  // The rules hang on the dataset and not on the grid, so rows edited in the product dialog pass
  // through them as well. A new item goes through BeforeInsert, AfterInsert, BeforePost and
  // AfterPost, in that order.
  Q_Produto->BeforeInsert = [this](db::TDataSet& ds) { Q_ProdutoBeforeInsert(ds); };
  Q_Produto->AfterInsert = [this](db::TDataSet& ds) { Q_ProdutoAfterInsert(ds); };
  Q_Produto->BeforePost = [this](db::TDataSet& ds) { Q_ProdutoBeforePost(ds); };
  Q_Produto->AfterPost = [this](db::TDataSet& ds) { Q_ProdutoAfterPost(ds); };
  Q_Produto->AfterDelete = [this](db::TDataSet& ds) { Q_ProdutoAfterDelete(ds); };

  cxStyleAzul = vcl::Create<vcl::TcxStyle>(*this, "cxStyleAzul");
  cxStyleAzul->SetColor(vcl::RGB(196, 196, 255));

  pnlProdutos = vcl::Create<vcl::TPanel>(*this, "pnlProdutos");
  pnlProdutos->SetParent(TabProdutos);
  pnlProdutos->SetAlign(vcl::TAlign::alTop);
  PopupMenu4 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu4");
  // Creates a menu entry with its shortcut, puts it in PopupMenu4 and returns it, so that the
  // matching toolbar button can be tied to the same entry.
  auto item = [&](const char* nome, const char* atalho) {
    auto* m = vcl::Create<vcl::TMenuItem>(*this, nome);
    m->SetShortCut(vcl::TextToShortCut(atalho));
    PopupMenu4->Items().Add(m);
    return m;
  };
  Adiciona3 = item("Adiciona3", "Ins");
  Modifica3 = item("Modifica3", "Alt+Enter");
  Exclui3 = item("Exclui3", "Ctrl+Del");
  b_AdicionaProduto = BotaoDoMenu(pnlProdutos, "b_AdicionaProduto", ordem::texto::kIncluiItem,
                                  &TF_OrdemVendaExportacaoDetalhe::b_AdicionaProdutoClick,
                                  *Adiciona3, ordem::texto::kAdiciona);
  SpeedButton8 = BotaoDoMenu(pnlProdutos, "SpeedButton8", ordem::texto::kAlteraItem,
                             &TF_OrdemVendaExportacaoDetalhe::SpeedButton8Click, *Modifica3,
                             ordem::texto::kModifica);
  b_ExcluiProduto = BotaoDoMenu(pnlProdutos, "b_ExcluiProduto", ordem::texto::kExcluiItem,
                                &TF_OrdemVendaExportacaoDetalhe::b_ExcluiProdutoClick, *Exclui3,
                                ordem::texto::kExclui);
  btnCopiar = vcl::Create<vcl::TSpeedButton>(*this, "btnCopiar");
  btnCopiar->SetParent(pnlProdutos);
  btnCopiar->SetHint(texto::kCopiaItens);
  btnCopiar->SetShowHint(true);

  // The unit column writes CODIGO to the item and displays DESCRICAO from the lookup list.
  // Description and total are read-only because they are derived: one from the product code, the
  // other from quantity and price.
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGrid3",
               .lugar = "TabProdutos",
               .nome = "DTVProduto",
               .fonte = DS_Produto.get(),
               .chave = "ID_ORDEM_VENDA_ITEM",
               .colunas = {{"CODIGO_PRODUTO", "Produto", C::Busca},
                           {.campo = "DESC_PRODUTO", .legenda = "Descrição", .leitura = true},
                           {.campo = "TIPO_UNIDADE",
                            .legenda = "Tipo Und",
                            .tipo = C::Lookup,
                            .lista = DS_LookupProduto.get(),
                            .chave = "CODIGO",
                            .mostra = "DESCRICAO"},
                           {"QUANTIDADE", "Quantidade", C::Texto, ",0.000"},
                           {"VALOR_UNITARIO_FOB", "Unitário FOB", C::Texto, ",0.00000"},
                           {"VALOR_FRETE", "Frete", C::Texto, ",0.000"},
                           {"VALOR_UNITARIO", "Unitário Venda", C::Texto, ",0.00000"},
                           {.campo = "VALOR_TOTAL",
                            .legenda = "Valor Total",
                            .formato = ",0.00000",
                            .leitura = true}},
               .somas = {{"VALOR_TOTAL", ",0.00"}, {"QUANTIDADE", ",0.000"}},
               .rodape = true,
               .linha_nova = true,
               .texto_linha_nova = ordem::texto::kNovoRegistro,
               .enter_avanca = true}});
  // Fills the members from the created grid by name. The lines below dereference cxGrid3 and
  // DTVProduto, so both must be bound first.
  g.Liga(cxGrid3, "cxGrid3");
  g.Liga(DTVProduto, "DTVProduto");
  cxGrid3->SetPopupMenu(PopupMenu4);
  LigaTeclas(*DTVProduto);
  // The product's search (its button and F3) waits while the order comes
  // from a proforma; a chosen or typed code names its product at once.
  buscas_.Cria(*this, {{.edit = "CODIGO_PRODUTO",
                        .vista = "DTVProduto",
                        .sql =
                            [] {
                              return std::string(
                                  "SELECT /*PRG #7313*/ CODIGO_PRODUTO \"Código\","
                                  " DESCRICAO \"Descrição\"\n"
                                  "  FROM NAVIR_VEN.PRODUTO");
                            },
                        .pode =
                            [this] {
                              // Null and 0 both mean that the order has no proforma.
                              // BloqueiaCamposProforma locks the grid's editing for linked orders,
                              // and this keeps the search from changing a product by another way.
                              const rtl::Variant proforma = F("ID_PROFORMA").Value();
                              return proforma.IsNull() || proforma.AsDouble() == 0;
                            },
                        .saida = [this](vcl::TObject*) { DescreveProduto(); }}});
  for (const char* campo : {"QUANTIDADE", "VALOR_UNITARIO_FOB", "VALOR_FRETE", "VALOR_UNITARIO"}) {
    // Recalculates while the user is still typing, so price and total follow before the row is
    // posted. The unit price is included because it is typed by hand when the FOB base is off.
    DTVProduto->GetColumnByFieldName(campo)->Properties().OnChange = [this](vcl::TObject*) {
      CalculaTotalProdutoOrdem();
    };
  }
  DTVProduto->OnDblClick = [this](vcl::TObject*) {
    // Goes through the button so that a double click obeys its enabled state.
    // BloqueiaCamposProforma disables adding, deleting and copying but not this button, so items
    // of a linked order can still be opened in the dialog.
    if (SpeedButton8->Enabled()) SpeedButton8->Click();
  };
}

// Reloads the lists for the current order. The query is closed before its parameter changes,
// because an open dataset would keep showing the former order's items. An order without a key
// matches no rows.
void TF_OrdemVendaExportacaoDetalhe::CarregaProdutos() {
  Q_LookupProduto->Close();
  Q_LookupProduto->Open();
  Q_Produto->Close();
  Q_Produto->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_Produto->Open();
  CarregaAnexos();
}

// A missing parameter counts as off; only the value 1 turns the FOB base on. AjustaColunasProduto
// and CalculaTotalProdutoOrdem both ask here, so the lock on the price column and the calculation
// behind it stay in step.
bool TF_OrdemVendaExportacaoDetalhe::UtilizaValorBaseFob() const {
  const rtl::Variant fob = ParametroExp("UTILIZA_VALOR_BASE_FOB");
  return !fob.IsNull() && fob.AsDouble() == 1;
}

void TF_OrdemVendaExportacaoDetalhe::AjustaColunasProduto() {
  const bool fob = UtilizaValorBaseFob();
  DTVProduto->GetColumnByFieldName("VALOR_UNITARIO_FOB")->SetVisible(fob);
  DTVProduto->GetColumnByFieldName("VALOR_FRETE")->SetVisible(fob);
  // The sale price is computed from the FOB price and the freight (grey,
  // read-only) or typed (light blue).
  vcl::TcxGridDBColumn* unitario = DTVProduto->GetColumnByFieldName("VALOR_UNITARIO");
  // With the FOB base on, a typed price would be overwritten by the next run of
  // CalculaTotalProdutoOrdem, so the column must not accept one.
  unitario->Properties().SetReadOnly(fob);
  unitario->SetContentStyle(fob ? cxStyleCinza : cxStyleAzul);
}

// Derives the row's figures from what is typed. With the FOB base on, a FOB price of 2.50 and
// freight of 0.30 give a unit price of 2.80, and a quantity of 1000 gives a total of 2800. With it
// off, the typed unit price is left alone.
void TF_OrdemVendaExportacaoDetalhe::CalculaTotalProdutoOrdem() {
  db::TQuery& p = *Q_Produto;
  // A column's change event may arrive when the row is not being edited; the fields must not be
  // written then.
  if (!EmEdicao(p)) return;
  if (UtilizaValorBaseFob()) {
    // Has to come before the total, which reads the unit price set here.
    p.FieldByName("VALOR_UNITARIO")
        .SetAsFloat(p.FieldByName("VALOR_UNITARIO_FOB").AsFloat() +
                    p.FieldByName("VALOR_FRETE").AsFloat());
  }
  p.FieldByName("VALOR_TOTAL")
      .SetAsFloat(p.FieldByName("QUANTIDADE").AsFloat() *
                  p.FieldByName("VALOR_UNITARIO").AsFloat());
}

// Makes sure the order is saved before an item refers to it. An order that is already stored is
// left untouched, pending edits included.
void TF_OrdemVendaExportacaoDetalhe::GravaOrdemNova() {
  db::TQuery& ordem = *Lista.MainTable;
  // Two states count as new: dsInsert is an order still being typed, usInserted one already posted
  // but waiting in the cache. Testing the first alone would miss the second.
  if (ordem.State() == db::dsInsert || ordem.UpdateStatus() == db::usInserted) {
    Grava();
    // Returns the order to edit mode after the save, so the user can go on changing its header.
    ordem.Edit();
  }
}

void TF_OrdemVendaExportacaoDetalhe::Q_ProdutoBeforeInsert(db::TDataSet&) {
  // Also an order only posted into the list's cache: its item refers to it.
  GravaOrdemNova();
}

void TF_OrdemVendaExportacaoDetalhe::Q_ProdutoAfterInsert(db::TDataSet& ds) {
  auto c = [&ds](const char* nome) -> db::TField& { return ds.FieldByName(nome); };
  // The key is drawn when the insert begins, not at the post, so a cancelled item leaves a gap in
  // the sequence. Q_ProdutoAfterPost later needs this key to find the row for the label file.
  c("ID_ORDEM_VENDA_ITEM").SetAsFloat(ProximoSequencial("navir_ven.sq_ordem_venda_item"));
  // Read after Q_ProdutoBeforeInsert has run, so the order it names has already been saved.
  c("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
  c("TIPO_UNIDADE").SetAsString("P");
  // This text normally comes from the query's DECODE, which has not run for a new row, so it is
  // set by hand to match the code 'P'.
  c("DESCRICAO_TIPO_UNIDADE").SetAsString(texto::kPeso);
  for (const char* zero :
       {"QUANTIDADE", "VALOR_UNITARIO", "VALOR_UNITARIO_FOB", "VALOR_FRETE", "RESUMIDO"}) {
    c(zero).SetAsFloat(0);
  }
}

// The last gate for an item, from grid or dialog: it turns typed codes into the keys the table
// stores and refuses bad ones. Each refusal shows its message and then aborts, which stops the
// post without a second error and keeps the row from being written.
void TF_OrdemVendaExportacaoDetalhe::Q_ProdutoBeforePost(db::TDataSet& ds) {
  auto c = [&ds](const char* nome) -> db::TField& { return ds.FieldByName(nome); };
  // CODIGO_PRODUTO comes from the join and is not among the written columns. The stored link is
  // SEQUENCIAL_PRODUTO, so the typed code must be resolved on each post.
  const rtl::Variant produto = BuscaValor("NAVIR_VEN.PRODUTO", "SEQUENCIAL_PRODUTO",
                                          "CODIGO_PRODUTO", c("CODIGO_PRODUTO").Value());
  if (produto.IsNull()) {
    // An item must name a product: the table has no item without one.
    vcl::MessageDlg(texto::kProdutoInvalido, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    rtl::Abort();
  }
  c("SEQUENCIAL_PRODUTO").SetValue(produto);
  // Recomputed here because the grid's change events do not cover values set by other means. It
  // uses the unit price as it stands.
  c("VALOR_TOTAL").SetAsFloat(c("QUANTIDADE").AsFloat() * c("VALOR_UNITARIO").AsFloat());

  // The label image is optional, so an empty key skips the check.
  if (!c("ID_IMAGEM_ETIQUETA").IsNull()) {
    auto imagem = Consulta("Q_ImagemEtiqueta",
                           "SELECT /*PRG #7313*/ COUNT(*) FROM NAVIR_VEN.IMAGEM_ETIQUETA\n"
                           " WHERE ID_IMAGEM_ETIQUETA = :id_imagem_etiqueta AND TIPO = 'PR'");
    imagem->ParamByName("id_imagem_etiqueta").SetValue(c("ID_IMAGEM_ETIQUETA").Value());
    imagem->Open();
    // COUNT(*) returns one row even when nothing matches, so the field can be read without an
    // empty test. Zero covers both an unknown image and one whose TIPO is not 'PR'.
    if (imagem->Fields(0).AsInteger() == 0) {
      vcl::MessageDlg(texto::kImagemInvalida, vcl::TMsgDlgType::mtInformation,
                      {vcl::TMsgDlgBtn::mbOK});
      rtl::Abort();
    }
  }

  if (!c("CODIGO_FICHA_TECNICA").AsString().empty()) {
    auto ficha =
        Consulta("Q_FichaTecnica",
                 "SELECT /*PRG #7313*/ ID_FICHA_TECNICA, TIPO FROM NAVIR_PCP.FICHA_TECNICA\n"
                 " WHERE CODIGO_FICHA_TECNICA = :codigo_ficha_tecnica");
    ficha->ParamByName("codigo_ficha_tecnica").SetAsString(c("CODIGO_FICHA_TECNICA").AsString());
    ficha->Open();
    // Must precede the test of TIPO, which would otherwise read from an empty result and report
    // the wrong reason.
    if (ficha->IsEmpty()) {
      vcl::MessageDlg(texto::kFichaInexistente, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
      rtl::Abort();
    }
    if (ficha->FieldByName("TIPO").AsString() != "P") {
      vcl::MessageDlg(texto::kFichaProdutoAcabado, vcl::TMsgDlgType::mtError,
                      {vcl::TMsgDlgBtn::mbOK});
      rtl::Abort();
    }
    c("ID_FICHA_TECNICA").SetValue(ficha->FieldByName("ID_FICHA_TECNICA").Value());
  } else {
    // Erasing the code must also erase the key; otherwise the item would keep its former technical
    // sheet on saving.
    c("ID_FICHA_TECNICA").Clear();
  }

  // Kept last because a refusal cancels the edit: the steps above write to the row's fields, which
  // needs the row to be still in edit.
  permiteAlterarQuantidade = ValidaQuantidadeProduzida(ds);
  // The refused quantity cancelled the edit: nothing is left to post.
  if (!permiteAlterarQuantidade) rtl::Abort();
}

void TF_OrdemVendaExportacaoDetalhe::Q_ProdutoAfterPost(db::TDataSet& ds) {
  // Comes before the label file, whose UPDATE finds the item by key: for a new item it would match
  // no row if the item were not yet in the table.
  GravaImediato(*Q_Produto);
  // The template's file goes once into the item the dialog loaded it for;
  // posts from the grid leave the items' files alone.
  auto* dialogo = dlgProduto.Get();
  if (dialogo == nullptr || !dialogo->Visible() || !dialogo->gravaArquivoEtiqueta) return;
  // Cleared before the statement runs, so a later post does not write the file again, even if this
  // write fails.
  dialogo->gravaArquivoEtiqueta = false;
  db::TQuery& modelo = *dialogo->qryTemplateExp;
  auto grava = Consulta("Q_GravaArquivoEtiqueta",
                        "UPDATE /*PRG #7313*/ NAVIR_VEN.ORDEM_VENDA_ITEM\n"
                        "   SET ARQUIVO_ETIQUETA = :arquivo_etiqueta\n"
                        " WHERE ID_ORDEM_VENDA_ITEM = :id_ordem_venda_item");
  // A template query that is closed or has no row counts as having no file, and the item's stored
  // file is then emptied instead of kept.
  const rtl::Variant arquivo = modelo.Active() && !modelo.IsEmpty()
                                   ? modelo.FieldByName("ARQUIVO_ETIQUETA").Value()
                                   : rtl::Variant::Null();
  if (arquivo.IsNull()) {
    // A null value carries no type of its own, so the parameter is declared a blob before it is
    // cleared.
    grava->ParamByName("arquivo_etiqueta").SetDataType(db::ftBlob);
    grava->ParamByName("arquivo_etiqueta").Clear();
  } else {
    grava->ParamByName("arquivo_etiqueta").SetAsBlob(arquivo.AsString());
  }
  grava->ParamByName("id_ordem_venda_item").SetValue(ds.FieldByName("ID_ORDEM_VENDA_ITEM").Value());
  grava->ExecSQL();
}

void TF_OrdemVendaExportacaoDetalhe::Q_ProdutoAfterDelete(db::TDataSet&) {
  // The row has left only the dataset at this point. The Exclusao argument tells GravaImediato
  // that the pending change is a deletion.
  GravaImediato(*Q_Produto, Alteracao::Exclusao);
}

void TF_OrdemVendaExportacaoDetalhe::b_AdicionaProdutoClick(vcl::TObject*) {
  // The items may not have been loaded yet. The dialog receives Q_Produto itself, so the query has
  // to be open for the current order first.
  if (!Q_Produto->Active()) CarregaProdutos();
  dlgProduto.Get()->NovoRegistro(*Q_Produto);
}

void TF_OrdemVendaExportacaoDetalhe::SpeedButton8Click(vcl::TObject*) {
  if (!Q_Produto->Active() || Q_Produto->IsEmpty()) return;
  dlgProduto.Get()->AlteraRegistro(*Q_Produto);
}

// Asks once, then deletes the grid's selection, not just the current row. The query's AfterDelete
// handler carries the deletion on to the database.
void TF_OrdemVendaExportacaoDetalhe::b_ExcluiProdutoClick(vcl::TObject*) {
  if (vcl::MessageDlg(ordem::texto::kExcluiRegistro, vcl::TMsgDlgType::mtConfirmation,
                      {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) != vcl::mrYes) {
    return;
  }
  vcl::TcxGridDBTableView* view = cxGrid3->FocusedView();
  if (view == nullptr || !Q_Produto->Active() || Q_Produto->IsEmpty()) return;
  const bool confirma = view->OptionsData().deleting_confirmation;
  // The user has already confirmed, so the grid's own question is switched off for this deletion.
  // The former setting is restored on both ways out, since a failing delete would otherwise leave
  // the grid deleting without asking.
  view->OptionsData().deleting_confirmation = false;
  try {
    view->DeleteSelection();
  } catch (...) {
    view->OptionsData().deleting_confirmation = confirma;
    throw;
  }
  view->OptionsData().deleting_confirmation = confirma;
}

void TF_OrdemVendaExportacaoDetalhe::DTVProdutoCODIGO_PRODUTOPropertiesButtonClick(vcl::TObject*,
                                                                                   int) {
  // The key joins the view and column names given to buscas_.Cria, so renaming either there means
  // changing it here as well.
  buscas_.Pesquisa("DTVProduto.CODIGO_PRODUTO");
}

// Shows the description of the code just chosen or typed. An unknown code only leaves the
// description empty; refusing it, and setting the product key, is left to Q_ProdutoBeforePost.
void TF_OrdemVendaExportacaoDetalhe::DescreveProduto() {
  db::TQuery& p = *Q_Produto;
  if (!EmEdicao(p)) return;
  p.FieldByName("DESC_PRODUTO")
      .SetValue(BuscaValor("NAVIR_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO",
                           p.FieldByName("CODIGO_PRODUTO").Value()));
}
