// The counter-marks tab of the order detail: the counter-mark dataset and
// its update object, the grid grouped by counter-mark, the tab's buttons
// and the checks a counter-mark's save runs over the items the dialog
// (U_OrdemVendaExportacaoDetalheContraMarca) lists. A destination market
// that controls counter-marks limits the boxes and the kilograms one
// counter-mark may hold; produced labels of the order freeze them all.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <string>

#include "Grades.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalheContraMarca.h"
#include "detail/comum.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

namespace {

using ordem::Consulta;
using ordem::EmEdicao;

// The texts of the tab, letter for letter (with their trailing blanks).
namespace texto {
const char* const kProduzidos = "Atenção! Ordem de Venda possui itens produzidos! ";
const char* const kProduzidosExclusao = "Atenção! Ordem de Venda, possui itens produzidos! ";
const char* const kQuantidade = "Atenção! É Necessário informar a quantidade!";
std::string Programada(const std::string& ordens) {
  return "Atenção! A Quantidade da Contra Marca não pode ser menor que a programada na Ordem de "
         "Produção (" +
         ordens + ") ! ";
}
std::string PesoProgramado(const std::string& contra_marca, const std::string& codigo,
                           const std::string& descricao) {
  return "Atenção! Peso programado nas contra marcas (" + contra_marca +
         "), é maior que o informado para o item da O.V, produto (" + codigo + " - " + descricao +
         ")! ";
}
// The market's maximum exceeded: `inicio`, the market, the maximum as
// `mascara` and its unit.
std::string Maximo(const char* inicio, const std::string& mercado, const char* mascara,
                   double maximo, const char* unidade) {
  return std::string(inicio) + mercado + ", " + rtl::FormatFloat(mascara, maximo) + unidade;
}
const char* const kPesoMaximo =
    "Atenção! A soma do Peso dos Itens da Contra Marca é maior que o máximo permitido no mercado "
    "de destino ";
const char* const kVolumeMaximo =
    "Atenção! A soma do valume dos Itens da Contra Marca é maior que o máximo permitido no "
    "mercado de destino ";
}  // namespace texto

// One row per counter-mark item of the order, the counter-marks without
// items included.
const std::string kContraMarcaSQL =
    "SELECT /*PRG #7313*/ CM.ID_ORDEM_VENDA_CONTRA_MARCA, CM.ID_ORDEM_VENDA, CM.CONTRA_MARCA,\n"
    "       CM.QUANTIDADE_MAXIMA_VOLUME, CM.QUANTIDADE_MAXIMA_PESO,\n"
    "       P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO,\n"
    "       " +
    std::string(kVolumePesoContraMarcaSQL) +
    ",\n"
    "       CM.ID_ORDEM_VENDA_CONTRA_MARCA || ' - ' || CM.CONTRA_MARCA desc_contra_marca,\n"
    "       CMI.ID_OV_CONTRA_MARCA_ITEM\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA CM, NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM CMI,\n"
    "       NAVIR_VEN.ORDEM_VENDA_ITEM I, NAVIR_VEN.PRODUTO P\n"
    " WHERE CM.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND CMI.ID_ORDEM_VENDA_CONTRA_MARCA(+) = CM.ID_ORDEM_VENDA_CONTRA_MARCA\n"
    "   AND I.ID_ORDEM_VENDA_ITEM(+) = CMI.ID_ORDEM_VENDA_ITEM\n"
    "   AND P.SEQUENCIAL_PRODUTO(+) = I.SEQUENCIAL_PRODUTO\n"
    " ORDER BY CM.ID_ORDEM_VENDA_CONTRA_MARCA";

const char* const kColunasContraMarca[] = {
    "ID_ORDEM_VENDA_CONTRA_MARCA", "ID_ORDEM_VENDA",         "CONTRA_MARCA",
    "QUANTIDADE_MAXIMA_VOLUME",    "QUANTIDADE_MAXIMA_PESO",
};

// The labels produced for the order: boxes of a production order made for
// it, of the product the production item makes.
const char* const kProduzidosSQL =
    "SELECT /*PRG #8214*/ COUNT(*) QUANTIDADE, NVL(SUM(LE.PESO), 0) PESO\n"
    "  FROM NAVIR_PCP.LOTE_ENTRADA LE, NAVIR_PCP.ITEM_TABELA_PCP IT, NAVIR_VEN.PRODUTO P\n"
    " WHERE IT.ID_TABELA_PCP = LE.ID_TABELA_PCP\n"
    "   AND LE.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
    "   AND IT.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
    "   AND IT.ID_ORDEM_VENDA = :id_ordem_venda";

// What production orders plan of a counter-mark item, and which they are.
const char* const kProgramadoSQL =
    "SELECT /*PRG #7313*/ NVL(SUM(QUANTIDADE_PRODUZIR), 0) QUANTIDADE,\n"
    "       SUBSTR(WM_CONCAT('OP ' || ID_TABELA_PCP), 1, 100) ORDENS\n"
    "  FROM NAVIR_PCP.ITEM_TABELA_PCP\n"
    " WHERE ID_OV_CONTRA_MARCA_ITEM = :id_ov_contra_marca_item";

void Recusa(const std::string& mensagem) {
  vcl::MessageDlg(mensagem, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  rtl::Abort();
}

}  // namespace

void TF_OrdemVendaExportacaoDetalhe::CriaContraMarca() {
  Q_ContraMarca = Consulta("Q_ContraMarca", kContraMarcaSQL);
  Q_ContraMarca->SetCachedUpdates(true);
  upd_ContraMarca = std::make_unique<db::TUpdateSQL>();
  upd_ContraMarca->SetName("upd_ContraMarca");
  ordem::MontaUpd(*upd_ContraMarca, {"/*PRG #7313*/", "NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA",
                                     "ID_ORDEM_VENDA_CONTRA_MARCA", kColunasContraMarca});
  Q_ContraMarca->SetUpdateObject(upd_ContraMarca.get());
  dsContraMarca = std::make_unique<db::TDataSource>();
  dsContraMarca->SetDataSet(Q_ContraMarca.get());
  Q_ContraMarca->AfterOpen = [](db::TDataSet& ds) {
    // The item's columns come through outer joins.
    for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetRequired(false);
    ds.FieldByName("VOLUME").SetDisplayFormat(",0");
    ds.FieldByName("PESO").SetDisplayFormat(",0.00");
  };
  Q_ContraMarca->AfterInsert = [this](db::TDataSet& ds) { Q_ContraMarcaAfterInsert(ds); };
  Q_ContraMarca->BeforePost = [this](db::TDataSet& ds) { Q_ContraMarcaBeforePost(ds); };
  Q_ContraMarca->AfterPost = [this](db::TDataSet& ds) { Q_ContraMarcaAfterPost(ds); };

  auto* barra = vcl::Create<vcl::TPanel>(*this, "pnlContraMarca");
  barra->SetParent(tbContraMarca);
  barra->SetAlign(vcl::TAlign::alTop);
  auto botao = [&](const char* nome, const char* dica,
                   void (TF_OrdemVendaExportacaoDetalhe::*acao)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(barra);
    b->SetHint(dica);
    b->SetShowHint(true);
    b->OnClick = [this, acao](vcl::TObject* s) { (this->*acao)(s); };
    return b;
  };
  AddContraMarca = botao("AddContraMarca", ordem::texto::kIncluiItem,
                         &TF_OrdemVendaExportacaoDetalhe::AddContraMarcaClick);
  AltContraMarca = botao("AltContraMarca", ordem::texto::kAlteraItem,
                         &TF_OrdemVendaExportacaoDetalhe::AltContraMarcaClick);
  ExclContraMarca = botao("ExclContraMarca", ordem::texto::kExcluiItem,
                          &TF_OrdemVendaExportacaoDetalhe::ExclContraMarcaClick);

  // Grouped by counter-mark, the groups always shown expanded; the sums
  // of volume and weight per group and in the footer.
  auto lida = [](const char* campo, const char* legenda, int banda) {
    return framework::ColunaDeGrade{
        .campo = campo, .legenda = legenda, .edita = false, .banda = banda};
  };
  auto soma = [](const char* campo, const char* formato) {
    return framework::SomaDeGrade{.campo = campo, .formato = formato, .grupo = true};
  };
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGridContraMarca",
               .lugar = "tbContraMarca",
               .nome = "grdContraMarca",
               .fonte = dsContraMarca.get(),
               .tipo = framework::TipoVista::Bandas,
               .bandas = {"", "Quantidade"},
               .colunas = {{.campo = "DESC_CONTRA_MARCA",
                            .legenda = "Contra Marca",
                            .edita = false,
                            .visivel = false,
                            .grupo = 0},
                           lida("CODIGO_PRODUTO", "Produto", 0),
                           lida("DESCRICAO_PRODUTO", "Descrição", 0),
                           lida("DESC_TIPO_UNIDADE", "Tipo", 1),
                           lida("VOLUME", "Volume", 1),
                           lida("PESO", "Peso Líquido/Caixas", 1)},
               .somas = {soma("VOLUME", "#,###,##0"), soma("PESO", "#,###,##0.00")},
               .leitura = true,
               .rodape = true,
               .expandida = true}});
  g.Liga(cxGridContraMarca, "cxGridContraMarca");
  g.Liga(grdContraMarca, "grdContraMarca");
  grdContraMarca->OnDblClick = [this](vcl::TObject* s) { AltContraMarcaClick(s); };
}

void TF_OrdemVendaExportacaoDetalhe::CarregaContraMarca() {
  Q_ContraMarca->Close();
  Q_ContraMarca->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_ContraMarca->Open();
  grdContraMarca->FullExpand();
}

void TF_OrdemVendaExportacaoDetalhe::VerificaItensProduzidos(const char* mensagem) {
  auto q = Consulta("Q_ItensProduzidos", kProduzidosSQL);
  q->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  q->Open();
  if (q->FieldByName("QUANTIDADE").AsFloat() > 0) Recusa(mensagem);
}

namespace {

// The dialog's new-record or edit-record operation on the counter-marks,
// after the order row is posted to its cache (its checks run) and edited
// again, its products loaded and its labels checked; then the list again.
void AbreContraMarca(TF_OrdemVendaExportacaoDetalhe& d, bool novo) {
  db::TQuery& ordem = *d.Lista.MainTable;
  if (EmEdicao(ordem)) ordem.Post();
  ordem.Edit();
  if (!d.abriuProdutosInvoice) d.CarregaProdutos();
  d.VerificaItensProduzidos(texto::kProduzidos);
  auto& dialogo = *d.dlgContraMarca.Get();
  if (novo) {
    dialogo.NovoRegistro(*d.Q_ContraMarca);
  } else {
    dialogo.AlteraRegistro(*d.Q_ContraMarca);
  }
  d.CarregaContraMarca();
}

}  // namespace

void TF_OrdemVendaExportacaoDetalhe::AddContraMarcaClick(vcl::TObject*) {
  AbreContraMarca(*this, true);
}

void TF_OrdemVendaExportacaoDetalhe::AltContraMarcaClick(vcl::TObject*) {
  if (!Q_ContraMarca->Active() || Q_ContraMarca->IsEmpty()) return;
  AbreContraMarca(*this, false);
}

void TF_OrdemVendaExportacaoDetalhe::ExclContraMarcaClick(vcl::TObject*) {
  if (!Q_ContraMarca->Active() || Q_ContraMarca->IsEmpty()) return;
  VerificaItensProduzidos(texto::kProduzidosExclusao);
  dlgContraMarca.Get()->ExcluiRegistro(*Q_ContraMarca, true, 0);
  // The counter-mark's other item rows went with it.
  CarregaContraMarca();
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContraMarcaAfterInsert(db::TDataSet& ds) {
  ds.FieldByName("ID_ORDEM_VENDA_CONTRA_MARCA")
      .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_ORDEM_VENDA_CONTRA_MARCA"));
  ds.FieldByName("QUANTIDADE_MAXIMA_VOLUME").SetValue(F("QUANTIDADE_MAXIMA_VOLUME").Value());
  ds.FieldByName("QUANTIDADE_MAXIMA_PESO").SetValue(F("QUANTIDADE_MAXIMA_PESO").Value());
  ds.FieldByName("ID_ORDEM_VENDA").SetValue(F("ID_ORDEM_VENDA").Value());
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContraMarcaBeforePost(db::TDataSet& ds) {
  auto* dialogo = dlgContraMarca.Get();
  if (dialogo == nullptr || !dialogo->Q_ContraMarcaItem->Active()) return;
  db::TQuery& itens = *dialogo->Q_ContraMarcaItem;
  db::TQuery& produto = *Q_Produto;
  auto programado = Consulta("Q_ProgramadoContraMarca", kProgramadoSQL);
  double total = 0;
  itens.First();
  while (!itens.Eof()) {
    if (itens.FieldByName("SELECIONADO").AsFloat() == 0) {
      // The delete leaves the cursor on the row that follows.
      itens.Delete();
      continue;
    }
    const double quantidade = itens.FieldByName("QUANTIDADE").AsFloat();
    if (quantidade <= 0) Recusa(texto::kQuantidade);
    const rtl::Variant chave = itens.FieldByName("ID_OV_CONTRA_MARCA_ITEM").Value();
    programado->Close();
    programado->ParamByName("id_ov_contra_marca_item").SetValue(chave);
    programado->Open();
    if (quantidade < programado->FieldByName("QUANTIDADE").AsFloat()) {
      Recusa(texto::Programada(programado->FieldByName("ORDENS").AsString()));
    }
    const rtl::Variant codigo = itens.FieldByName("CODIGO_PRODUTO").Value();
    produto.Locate("CODIGO_PRODUTO", codigo);
    if (dialogo->QuantidadeEmContraMarcas(codigo, chave) + quantidade >
        produto.FieldByName("QUANTIDADE").AsFloat()) {
      Recusa(texto::PesoProgramado(ds.FieldByName("CONTRA_MARCA").AsString(), codigo.AsString(),
                                   produto.FieldByName("DESC_PRODUTO").AsString()));
    }
    total += quantidade;
    itens.Next();
  }
  // The unit of the product last positioned decides which maximum applies.
  const std::string unidade = produto.FieldByName("DESCRICAO_TIPO_UNIDADE").AsString();
  const std::string mercado =
      F("ID_DESTINO_ABATE").AsString() + " - " + F("DESCRICAO_DESTINO_ABATE").AsString();
  const double peso = ds.FieldByName("QUANTIDADE_MAXIMA_PESO").AsFloat();
  if (total > peso && unidade == "Peso") {
    Recusa(texto::Maximo(texto::kPesoMaximo, mercado, "#,##0", peso, " Kg! "));
  }
  const double volume = ds.FieldByName("QUANTIDADE_MAXIMA_VOLUME").AsFloat();
  if (total > volume && unidade == "Unidade") {
    Recusa(texto::Maximo(texto::kVolumeMaximo, mercado, "##0", volume, " Caixas! "));
  }
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContraMarcaAfterPost(db::TDataSet&) {
  auto* dialogo = dlgContraMarca.Get();
  db::TQuery* itens = dialogo != nullptr && dialogo->Q_ContraMarcaItem->Active()
                          ? dialogo->Q_ContraMarcaItem.get()
                          : nullptr;
  // Both inside the save's transaction, the counter-mark before its items.
  // The caches are settled only once both are written, so a failed item
  // leaves both pending for the save's rollback; the save's own apply then
  // finds nothing left to write twice.
  Q_ContraMarca->ApplyUpdates();
  if (itens != nullptr) itens->ApplyUpdates();
  Q_ContraMarca->CommitUpdates();
  if (itens != nullptr) itens->CommitUpdates();
}
