#include "U_OrdemCompraDiretaDetalheItem.h"

#include "C_PesquisaGlobalXE.h"
#include "Controles.h"
#include "U_NAVIR7.h"
#include "U_OrdemCompraDireta.h"
#include "U_OrdemCompraDiretaDetalhe.h"
#include "detail/compra_detalhe.h"

namespace {

using T = framework::TipoControle;

constexpr const char* kTitulo = "Detalhes Itens Compra Direta";
constexpr const char* kMaterialNaoLocalizado =
    "ATENÇÃO! Material não localizada. Por favor verifique.";

const framework::Controle kControles[] = {
    {.lugar = "pnlItem",
     .tipo = T::Radio,
     .nome = "rgAplicacao",
     .campo = "TIPO_APLICACAO",
     .legenda = "Aplicação",
     .itens = {{"Estoque", "E"}, {"Aplicação Direta", "A"}},
     .colunas = 2},
    {"pnlItem", T::Edit, "edtMaterial", "CODIGO_MATERIAL", "Material", "DESCRICAO_MATERIAL"},
    {"pnlItem", T::Text, "dtUnidade", "CODIGO_UNIDADE_MEDIDA"},
    {"pnlItem", T::Edit, "edtQuantidade", "QUANTIDADE", "Quantidade"},
    {"pnlItem", T::Edit, "edtValorUnitario", "VALOR_UNITARIO", "Valor Unitário"},
    {"pnlItem", T::Edit, "edtIPI", "IPI", "IPI"},
    {.lugar = "pnlItem",
     .tipo = T::Lookup,
     .nome = "cmbTipo",
     .campo = "TIPO_IPI",
     .lista = "DS_TipoAcrescimoDesconto",
     .chave = "TIPO",
     .mostra = "DESCRICAO"},
    {"pnlItem", T::Edit, "edtST", "VALOR_ICMS_ST", "ST"},
    {"pnlItem", T::Edit, "edtAcrescimo", "ACRESCIMO_VALOR", "Acréscimo"},
    {"pnlItem", T::Edit, "edtDesconto", "DESCONTO_VALOR", "Desconto"},
    {"pnlItem", T::Text, "dtValorTotal", "VALOR_TOTAL", "Valor Total"},
};

// The materials that may be bought, by family and group; for direct
// application only those bought so whose group the user may buy directly.
constexpr const char* kMaterialTabelas =
    "NAVIR_MAT.MATERIAL M, NAVIR_MAT.FAMILIA F, NAVIR_MAT.GRUPO G";
constexpr const char* kMaterialCondicao =
    "M.SITUACAO = 'D'\n"
    "   AND F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "   AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "   AND G.CODIGO_FAMILIA = F.CODIGO_FAMILIA";
constexpr const char* kAplicacaoDiretaCondicao =
    "\n   AND M.FORMA_COMPRA IN ('DI', 'AM')\n"
    "   AND EXISTS (SELECT 1 FROM NAVIR_MAT.GRUPO_USUARIO GU\n"
    "                WHERE GU.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "                  AND GU.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "                  AND GU.CODIGO_USUARIO = USER AND GU.PERMITE_COMPRA_DIRETA = 1)";

}  // namespace

TF_OrdemCompraDiretaDetalheItem::TF_OrdemCompraDiretaDetalheItem(
    TF_OrdemCompraDiretaDetalhe& detalhe)
    : detalhe_(detalhe) {
  SetCaption(kTitulo);
  pnlItem = vcl::Create<vcl::TPanel>(*this, "pnlItem");
  pnlItem->SetParent(this);
  pnlItem->SetAlign(vcl::TAlign::alTop);
  gbDistribuicao = vcl::Create<vcl::TGroupBox>(*this, "gbDistribuicao");
  gbDistribuicao->SetParent(this);
  gbDistribuicao->SetAlign(vcl::TAlign::alClient);
  gbDistribuicao->SetCaption("Distribuição Financeira");
  gbDistribuicao->SetHeight(200);
  SetHeight(420);

  const framework::Controles c = framework::CriaControles(
      *this, detalhe_.DS_ItemCompra.get(), kControles,
      {{"DS_TipoAcrescimoDesconto", detalhe_.DS_TipoAcrescimoDesconto.get()}});
  c.Liga(rgAplicacao, "rgAplicacao");
  c.Liga(edtMaterial, "edtMaterial");
  c.Liga(dtUnidade, "dtUnidade");
  c.Liga(edtQuantidade, "edtQuantidade");
  c.Liga(edtValorUnitario, "edtValorUnitario");
  c.Liga(edtIPI, "edtIPI");
  c.Liga(cmbTipo, "cmbTipo");
  c.Liga(edtST, "edtST");
  c.Liga(edtAcrescimo, "edtAcrescimo");
  c.Liga(edtDesconto, "edtDesconto");
  c.Liga(dtValorTotal, "dtValorTotal");
  // Disabled in the design; the show step enables it for category "A".
  rgAplicacao->SetEnabled(false);
  rgAplicacao->OnExit = [this](vcl::TObject* s) { rgAplicacaoExit(s); };
  cmbTipo->OnCloseUp = [this](vcl::TObject* s) { cmbTipoCloseUp(s); };
  cmbTipo->OnExit = [this](vcl::TObject* s) { cmbTipoCloseUp(s); };
  edtQuantidade->OnExit = [this](vcl::TObject* s) { edtQuantidadeExit(s); };
  edtValorUnitario->OnExit = [this](vcl::TObject* s) { edtValorUnitarioExit(s); };
  edtIPI->OnExit = [this](vcl::TObject* s) { edtIPIExit(s); };
  edtST->OnExit = [this](vcl::TObject* s) { edtSTExit(s); };
  edtAcrescimo->OnExit = [this](vcl::TObject* s) { edtAcrescimoExit(s); };
  edtDesconto->OnExit = [this](vcl::TObject* s) { edtDescontoExit(s); };

  buscas_.Cria(
      *this,
      {{.edit = "edtMaterial",
        .botao = "btnMaterial",
        .sql =
            [this] {
              std::string sql = std::string(
                                    "SELECT M.CODIGO_MATERIAL \"Código\", M.NOME "
                                    "\"Descrição\",\n       M.CODIGO_UNIDADE_MEDIDA "
                                    "\"Unidade Medida\"\n  FROM ") +
                                kMaterialTabelas + "\n WHERE " + kMaterialCondicao;
              if (Item().FieldByName("TIPO_APLICACAO").AsString() == "A") {
                sql += kAplicacaoDiretaCondicao;
              }
              return sql + "\n ORDER BY M.NOME";
            },
        .operador = 1,
        .pode = [this] { return btnMaterial->Enabled(); },
        .saida = [this](vcl::TObject* s) { edtMaterialExit(s); },
        .dialogo =
            [] { return static_cast<framework::detail::TPesquisaGlobal*>(F_PesquisaGlobalXE); }}});
  btnMaterial = buscas_.Botao("edtMaterial");

  OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
  OnClose = [this](vcl::TObject* s, vcl::TCloseAction& a) { TCF_DetailGridXE::FormClose(s, a); };
}

db::TDataSet& TF_OrdemCompraDiretaDetalheItem::Item() { return *detalhe_.Q_ItemCompra; }

bool TF_OrdemCompraDiretaDetalheItem::ItemEmEdicao() {
  return Item().State() == db::dsEdit || Item().State() == db::dsInsert;
}

void TF_OrdemCompraDiretaDetalheItem::FormCreate(vcl::TObject* Sender) {
  SetActiveControl(edtMaterial);
  TCF_DetailGridXE::FormCreate(Sender);
  tamanhoOriginalTela = Height();
  tamanhoOriginalGrupoDistribuicao = gbDistribuicao->Height();
}

void TF_OrdemCompraDiretaDetalheItem::FormShow(vcl::TObject* Sender) {
  TCF_DetailGridXE::FormShow(Sender);
  detalhe_.Q_TipoAcrescimoDesconto->Close();
  detalhe_.Q_TipoAcrescimoDesconto->Open();
  const std::string aplicacao =
      F_OrdemCompraDireta.Get()->MainTable->FieldByName("APLICACAO").AsString();
  if (aplicacao == "A") {
    rgAplicacao->SetEnabled(true);
  } else {
    rgAplicacao->SetEnabled(false);
    if (ItemEmEdicao()) {
      Item().FieldByName("TIPO_APLICACAO").SetAsString(aplicacao == "E" ? "E" : "A");
    }
  }
  MontaDistribuicao();
  HabilitaEdicaoItem();
}

void TF_OrdemCompraDiretaDetalheItem::MontaDistribuicao() {
  const bool direta = rgAplicacao->ItemIndex() == 1;
  gbDistribuicao->SetVisible(direta);
  SetHeight(direta ? tamanhoOriginalTela : tamanhoOriginalTela - tamanhoOriginalGrupoDistribuicao);
}

void TF_OrdemCompraDiretaDetalheItem::rgAplicacaoExit(vcl::TObject*) { MontaDistribuicao(); }

void TF_OrdemCompraDiretaDetalheItem::btnMaterialClick(vcl::TObject*) {
  buscas_.Pesquisa("edtMaterial");
}

void TF_OrdemCompraDiretaDetalheItem::edtMaterialExit(vcl::TObject*) {
  if (!btnMaterial->Enabled() || !ItemEmEdicao()) return;
  db::TDataSet& item = Item();
  const char* const campos[] = {"DESCRICAO_MATERIAL", "CODIGO_UNIDADE_MEDIDA",
                                "ID_TIPO_MATERIAL_BRC", "DESCRICAO_TIPO_MATERIAL_BRC"};
  auto limpa = [&] {
    for (const char* campo : campos) item.FieldByName(campo).Clear();
  };
  const db::TField& codigo = item.FieldByName("CODIGO_MATERIAL");
  if (codigo.IsNull() || codigo.AsFloat() == 0) {
    limpa();
    return;
  }
  std::string condicao = kMaterialCondicao;
  if (item.FieldByName("TIPO_APLICACAO").AsString() == "A") condicao += kAplicacaoDiretaCondicao;
  auto achado = BuscaRegistroXE(
      std::string(kMaterialTabelas) + ", NAVIR_MAT.BRC_TIPO_MATERIAL BRC",
      "M.NOME, M.CODIGO_UNIDADE_MEDIDA, NVL(M.ID_TIPO_MATERIAL_BRC, 0) ID_TIPO_MATERIAL_BRC, "
      "NVL(BRC.DESCRICAO, '-') DESCRICAO_TIPO_MATERIAL_BRC",
      "M.CODIGO_MATERIAL", codigo.Value(),
      condicao + "\n   AND BRC.ID_TIPO_MATERIAL_BRC(+) = M.ID_TIPO_MATERIAL_BRC");
  if (!achado) {
    limpa();
    compra::Recusa(kMaterialNaoLocalizado);
  }
  const char* const colunas[] = {"NOME", "CODIGO_UNIDADE_MEDIDA", "ID_TIPO_MATERIAL_BRC",
                                 "DESCRICAO_TIPO_MATERIAL_BRC"};
  for (int i = 0; i < 4; ++i) {
    item.FieldByName(campos[i]).SetAsString(achado->ParamByName(colunas[i]).AsString());
  }
}

void TF_OrdemCompraDiretaDetalheItem::CalculaValorItem() {
  if (!detalhe_.permiteAlteracao || !ItemEmEdicao()) return;
  db::TDataSet& item = Item();
  auto valor = [&](const char* campo) { return item.FieldByName(campo).AsFloat(); };
  const double base = compra::Arredonda(valor("QUANTIDADE") * valor("VALOR_UNITARIO"), 2);
  const double ipi = valor("IPI");
  if (item.FieldByName("TIPO_IPI").AsString() == "V") {
    // A value-type IPI on a base of 0 is no percentage.
    item.FieldByName("PERCENTUAL_IPI")
        .SetAsFloat(base == 0 ? 0 : compra::Arredonda(ipi / base * 100, 2));
    item.FieldByName("VALOR_IPI").SetAsFloat(ipi);
  } else {
    item.FieldByName("PERCENTUAL_IPI").SetAsFloat(ipi);
    item.FieldByName("VALOR_IPI").SetAsFloat(compra::Arredonda(ipi * base / 100, 2));
  }
  item.FieldByName("VALOR_TOTAL")
      .SetAsFloat(compra::Arredonda(base + valor("ACRESCIMO_VALOR") - valor("DESCONTO_VALOR"), 2));
}

void TF_OrdemCompraDiretaDetalheItem::cmbTipoCloseUp(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtQuantidadeExit(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtValorUnitarioExit(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtIPIExit(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtSTExit(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtAcrescimoExit(vcl::TObject*) { CalculaValorItem(); }
void TF_OrdemCompraDiretaDetalheItem::edtDescontoExit(vcl::TObject*) { CalculaValorItem(); }

void TF_OrdemCompraDiretaDetalheItem::HabilitaEdicaoItem() {
  const bool pode = detalhe_.permiteAlteracao;
  const vcl::TColor cor = pode ? vcl::clWindow : vcl::clBtnFace;
  auto edita = [&](auto* controle) {
    controle->SetReadOnly(!pode);
    controle->SetColor(cor);
  };
  edita(edtMaterial);
  edita(edtQuantidade);
  edita(edtValorUnitario);
  edita(edtIPI);
  edita(edtST);
  edita(cmbTipo);
  edita(edtAcrescimo);
  edita(edtDesconto);
  btnMaterial->SetEnabled(pode);
  B_Novo->SetEnabled(pode);
  B_Grava->SetEnabled(pode);
  if (!pode) rgAplicacao->SetEnabled(false);
}
