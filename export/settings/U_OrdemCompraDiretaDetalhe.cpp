// The purchase-order detail's construction, show and close steps, its
// header lookups, its editing state and its divergences tab.
#include "U_OrdemCompraDiretaDetalhe.h"

#include "C_PesquisaGlobalXE.h"
#include "Controles.h"
#include "Grades.h"
#include "U_Global_Library.h"
#include "U_NAVIR7.h"
#include "U_OrdemCompraDireta.h"
#include "U_OrdemCompraDiretaDetalheItem.h"
#include "detail/compra_detalhe.h"
#include "rtl/exceptions.h"
#include "vcl/cxeditors.h"
#include "vcl/dialogs.h"

// Builds the form that shows and edits one purchase order, whose header record lives in the list
// form's main table. The constructor makes the datasets, then the panels and tabs, then the grids
// and bound controls that need both; FormCreate gives the queries their connection, and FormShow
// fits the form to the current order. The order's situation decides permiteAlteracao, which
// HabilitaEdicao spreads over the controls. The header lookups share SaiCodigo, which reads a code
// from the order and fills the order's descriptive fields. Items and instalments are held in this
// form's own queries with cached updates.
vcl::ComponentRef<TF_OrdemCompraDiretaDetalhe> F_OrdemCompraDiretaDetalhe;

namespace {

using T = framework::TipoControle;
namespace texto = compra::texto;

// The header, delivery and justification rows, in tab order; the places
// are made before them.
const framework::Controle kControles[] = {
    {"pnlCabecalho", T::Text, "dtEmpresa", "DESCRICAO_EMPRESA", "Empresa"},
    {"pnlCabecalho", T::Edit, "edtFornecedor", "CODIGO_FORNECEDOR", "Fornecedor",
     "RAZAO_SOCIAL_FORNECEDOR"},
    {"pnlCabecalho", T::Edit, "edtCategoria", "CODIGO_CATEGORIA", "Categoria",
     "DESCRICAO_CATEGORIA"},
    {"pnlCabecalho", T::Edit, "edtMoeda", "CODIGO_INDICE", "Moeda", "DESCRICAO_MOEDA_CIFRA"},
    {"pnlCabecalho", T::Date, "edtDataEmissao", "DATA_EMISSAO", "Emissão"},
    {"pnlCabecalho", T::Date, "edtDataFaturamento", "DATA_FATURAMENTO", "Faturamento"},
    {"pnlCabecalho", T::Text, "dtValorTotal", "VALOR_TOTAL", "Total"},
    {"pnlCabecalho", T::Check, "DBCkB_Redespacho", "REDESPACHO", "Redespacho"},
    {.lugar = "pnlCabecalho",
     .tipo = T::Text,
     .nome = "dtDestino",
     .campo = "RAZAO_SOCIAL",
     .legenda = "Destino",
     .fonte = "dsEmpresa"},
    {"pnlCabecalho", T::Text, "dtNumeroOrdem", "NUMERO_ORDEM", "Ordem Compra"},
    {"pnlCabecalho", T::Text, "dtSituacao", "SITUACAO_COMPRA", "Situação"},
    {"pnlCabecalho", T::Text, "dtOrigem", "ORIGEM_DESCRICAO", "Origem"},
    {"pnlCabecalho", T::Text, "dtOrdemVenda", "ID_ORDEM_VENDA", "Ordem Venda"},
    {.lugar = "tabCondicoes",
     .tipo = T::Lookup,
     .nome = "cmbPrazoPagamento",
     .campo = "ID_CONDICAO_PAGAMENTO_COMPRA",
     .legenda = "Prazo Pagamento",
     .lista = "DS_ListaCondicaoPagamento",
     .chave = "ID_CONDICAO_PAGAMENTO_COMPRA",
     .mostra = "DESCRICAO_CONDICAO_PAGAMENTO"},
    {.lugar = "tabCondicoes",
     .tipo = T::Number,
     .nome = "edtDesconto",
     .campo = "DESCONTO",
     .legenda = "Desconto",
     .decimais = 2},
    {.lugar = "tabCondicoes",
     .tipo = T::Lookup,
     .nome = "cmbTipoDesconto",
     .campo = "TIPO_DESCONTO",
     .lista = "DS_TipoAcrescimoDesconto",
     .chave = "TIPO",
     .mostra = "DESCRICAO"},
    {.lugar = "tabCondicoes",
     .tipo = T::Number,
     .nome = "edtAcrescimo",
     .campo = "ACRESCIMOS",
     .legenda = "Acréscimo",
     .decimais = 2},
    {.lugar = "tabCondicoes",
     .tipo = T::Lookup,
     .nome = "cmbTipoAcrescimo",
     .campo = "TIPO_ACRESCIMO",
     .lista = "DS_TipoAcrescimoDesconto",
     .chave = "TIPO",
     .mostra = "DESCRICAO"},
    {"tabCondicoes", T::Text, "dtDesconto2", "DESCONTO2", "Desconto Prazo Pagamento"},
    {"tabCondicoes", T::Date, "edtPrevisaoEntrega", "PREVISAO_ENTREGA", "Previsão de Entrega"},
    {"tabEntrega", T::Edit, "edtLocalEntrega", "SEQUENCIAL_LOCAL_ENTREGA", "Local de Entrega",
     "LOCAL_ENTREGA"},
    {"tabEntrega", T::Edit, "edtTransportadora", "SEQUENCIAL_TRANSPORTADORA", "Transportadora",
     "RAZAO_SOCIAL_TRANSPORTADORA"},
    {.lugar = "tabEntrega",
     .tipo = T::Radio,
     .nome = "rgTipoFrete",
     .campo = "TIPO_FRETE",
     .legenda = "Frete por Conta",
     .itens = {{"Emitente", "C"}, {"Destinatário", "F"}, {"A Retirar", "R"}},
     .colunas = 3},
    {.lugar = "tabEntrega",
     .tipo = T::Number,
     .nome = "edtFrete",
     .campo = "FRETE",
     .legenda = "Valor Frete",
     .decimais = 2},
    {"gbJustificativa", T::Memo, "mmoJustificativa", "OBSERVACAO"},
};

// The totals panel under the items, over DS_ItemCompra; the additions are
// marked "(+)" and the discount "(-)".
struct Total {
  // Names the value control, and is also the tail of its labels' names, so it has to be unique
  // within the form.
  const char* nome;
  const char* campo;
  const char* legenda;
  // Null for a line that takes no sign, in which case CriaItens makes no mark label at all.
  const char* marca;
};
// Listed from the subtotal down to the grand total; CriaItens makes the controls in this order.
constexpr Total kTotais[] = {
    {"dtSubTotal", "SUBTOTAL", "SubTotal", nullptr},
    {"dtTotalFrete", "TOTAL_FRETE", "Valor Frete", "(+)"},
    {"dtTotalDesconto", "TOTAL_DESCONTO", "Desconto", "(-)"},
    {"dtTotalAcrescimo", "TOTAL_ACRESCIMO", "Acréscimo", "(+)"},
    {"dtTotalIPI", "TOTAL_IPI", "IPI", "(+)"},
    {"dtTotalST", "TOTAL_ST", "ST", "(+)"},
    {"dtTotalGeral", "TOTAL_GERAL", "Total Compra", nullptr},
};

// Every grid of the form reads; a column names its field and caption, and
// the occurrences' its band and group.
framework::ColunaDeGrade Lida(const char* campo, const char* legenda, int banda = 0,
                              int grupo = -1) {
  // With the defaults a column falls in the first band and is not grouped.
  // Lida("SITUACAO_OCORRENCIA", "Situação Ocorrência", 0, 1) puts it in the first band too, but as
  // the second grouping level, under the occurrence number at level 0.
  return framework::ColunaDeGrade{
      .campo = campo, .legenda = legenda, .edita = false, .banda = banda, .grupo = grupo};
}

}  // namespace

// The order of the steps matters: the grids and controls take raw data source pointers, so the
// datasets come first, and they name their panels and tabs as places, so CriaCabecalho runs before
// the items, conditions and divergences, and CriaControles after all of them.
TF_OrdemCompraDiretaDetalhe::TF_OrdemCompraDiretaDetalhe(TF_OrdemCompraDireta& lista)
    : lista_(lista) {
  SetCaption(texto::kTitulo);
  CriaDatasets();
  CriaCabecalho();
  CriaItens();
  CriaCondicoes();
  CriaDivergencias();

  // Rows without a source of their own bind to the list's main table. The names in this map
  // resolve the texts used in the rows: "dsEmpresa" feeds dtDestino, and the two DS_ entries feed
  // the lookup lists. A row naming another source needs an entry here.
  const framework::Controles c =
      framework::CriaControles(*this, lista_.dsMainTable.get(), kControles,
                               {{"dsEmpresa", lista_.dsEmpresa.get()},
                                {"DS_ListaCondicaoPagamento", DS_ListaCondicaoPagamento.get()},
                                {"DS_TipoAcrescimoDesconto", DS_TipoAcrescimoDesconto.get()}});
  c.Liga(dtEmpresa, "dtEmpresa");
  c.Liga(edtFornecedor, "edtFornecedor");
  c.Liga(edtCategoria, "edtCategoria");
  c.Liga(edtMoeda, "edtMoeda");
  c.Liga(edtDataEmissao, "edtDataEmissao");
  c.Liga(edtDataFaturamento, "edtDataFaturamento");
  c.Liga(dtValorTotal, "dtValorTotal");
  c.Liga(DBCkB_Redespacho, "DBCkB_Redespacho");
  c.Liga(dtDestino, "dtDestino");
  // The caption is kept apart from its value because DBCkB_RedespachoClick has to hide and show
  // both together; lblOrdemVenda is kept for the same reason in FormShow.
  lblDestino = c.Legenda("dtDestino");
  c.Liga(dtNumeroOrdem, "dtNumeroOrdem");
  c.Liga(dtSituacao, "dtSituacao");
  c.Liga(dtOrigem, "dtOrigem");
  c.Liga(dtOrdemVenda, "dtOrdemVenda");
  lblOrdemVenda = c.Legenda("dtOrdemVenda");
  c.Liga(cmbPrazoPagamento, "cmbPrazoPagamento");
  c.Liga(edtDesconto, "edtDesconto");
  c.Liga(cmbTipoDesconto, "cmbTipoDesconto");
  c.Liga(edtAcrescimo, "edtAcrescimo");
  c.Liga(cmbTipoAcrescimo, "cmbTipoAcrescimo");
  c.Liga(edtPrevisaoEntrega, "edtPrevisaoEntrega");
  c.Liga(edtLocalEntrega, "edtLocalEntrega");
  c.Liga(edtTransportadora, "edtTransportadora");
  c.Liga(rgTipoFrete, "rgTipoFrete");
  c.Liga(edtFrete, "edtFrete");
  c.Liga(mmoJustificativa, "mmoJustificativa");
  DBCkB_Redespacho->OnClick = [this](vcl::TObject* s) { DBCkB_RedespachoClick(s); };
  // Both amounts and both of their type choices enter the totals, so leaving any of the four
  // recalculates them.
  edtDesconto->OnExit = [this](vcl::TObject* s) { edtDescontoExit(s); };
  edtAcrescimo->OnExit = [this](vcl::TObject* s) { edtAcrescimoExit(s); };
  cmbTipoDesconto->OnExit = [this](vcl::TObject* s) { cmbTipoDescontoExit(s); };
  cmbTipoAcrescimo->OnExit = [this](vcl::TObject* s) { cmbTipoAcrescimoExit(s); };
  cmbPrazoPagamento->OnEnter = [this](vcl::TObject* s) { cmbPrazoPagamentoEnter(s); };
  cmbPrazoPagamento->OnCloseUp = [this](vcl::TObject* s) { cmbPrazoPagamentoCloseUp(s); };

  // The five lookups: the second generation's dialog, "Iniciado", the
  // first column back.
  auto busca = [this](const char* edit, const char* botao, const char* sql,
                      void (TF_OrdemCompraDiretaDetalhe::*saida)(vcl::TObject*)) {
    // The permission is asked when the search is used, not when it is set up, and it reads the
    // button's enabled state. HabilitaEdicao therefore closes a search just by disabling its
    // button. The button is fetched by the edit's name because the btn members are filled only
    // after Cria returns.
    return framework::Busca{.edit = edit,
                            .botao = botao,
                            .sql = [sql] { return std::string(sql); },
                            .operador = 1,
                            .pode = [this, edit] { return buscas_.Botao(edit)->Enabled(); },
                            .saida = [this, saida](vcl::TObject* s) { (this->*saida)(s); },
                            .dialogo = compra::DialogoXE};
  };
  // Each entry ties an edit to its button, its search SQL and the exit method that resolves the
  // code, so a code picked in the dialog and one typed by hand go through the same lookup.
  buscas_.Cria(*this,
               {busca("edtFornecedor", "btnFornecedor", compra::kBuscaFornecedorSQL,
                      &TF_OrdemCompraDiretaDetalhe::edtFornecedorExit),
                busca("edtCategoria", "btnCategoria", compra::kBuscaCategoriaSQL,
                      &TF_OrdemCompraDiretaDetalhe::edtCategoriaExit),
                busca("edtMoeda", "btnMoeda", compra::kBuscaMoedaSQL,
                      &TF_OrdemCompraDiretaDetalhe::edtMoedaExit),
                busca("edtLocalEntrega", "btnLocalEntrega", compra::kBuscaLocalSQL,
                      &TF_OrdemCompraDiretaDetalhe::edtLocalEntregaExit),
                busca("edtTransportadora", "btnTransportadora", compra::kBuscaTransportadoraSQL,
                      &TF_OrdemCompraDiretaDetalhe::edtTransportadoraExit)});
  // The buttons exist only once Cria has run. These members are what HabilitaEdicao enables and
  // disables.
  btnFornecedor = buscas_.Botao("edtFornecedor");
  btnCategoria = buscas_.Botao("edtCategoria");
  btnMoeda = buscas_.Botao("edtMoeda");
  btnLocalEntrega = buscas_.Botao("edtLocalEntrega");
  btnTransportadora = buscas_.Botao("edtTransportadora");

  // The caption given here is only a start: FormShow sets it again from the order's situation, and
  // reads it back to decide whether the order may be altered.
  B_FecharReabrir = framework::detail::CriaBotao(
      *this, ToolBar1, "B_FecharReabrir", texto::kFechar, texto::kFecharReabrirDica,
      [this](vcl::TObject* s) { B_FecharReabrirClick(s); });

  // Connecting the queries is left to FormCreate and anything that depends on the current order to
  // FormShow, so nothing here reads the order's data.
  OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
  OnDestroy = [this](vcl::TObject* s) { FormDestroy(s); };
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
  OnClose = [this](vcl::TObject* s, vcl::TCloseAction& a) { FormClose(s, a); };
  ::F_OrdemCompraDiretaDetalhe = this;
}

TF_OrdemCompraDiretaDetalhe::~TF_OrdemCompraDiretaDetalhe() = default;

// Makes the places that the control rows and grids refer to by name: pnlCabecalho, the five tabs
// and gbJustificativa. Renaming one here means renaming it in kControles and in the grid
// definitions as well.
void TF_OrdemCompraDiretaDetalhe::CriaCabecalho() {
  pnlCabecalho = vcl::Create<vcl::TPanel>(*this, "pnlCabecalho");
  pnlCabecalho->SetParent(this);
  pnlCabecalho->SetAlign(vcl::TAlign::alTop);
  imgBRCFOOD = vcl::Create<vcl::TImage>(*this, "imgBRCFOOD");
  imgBRCFOOD->SetParent(pnlCabecalho);
  // Starts hidden; nothing in the steps of construction or show below turns it on.
  imgBRCFOOD->SetVisible(false);

  PageControl1 = vcl::Create<vcl::TPageControl>(*this, "PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetAlign(vcl::TAlign::alClient);
  PageControl1->OnChange = [this](vcl::TObject* s) { PageControl1Change(s); };
  // A sheet joins the page control as it is made, so the calls below also fix the order of the
  // tabs.
  auto aba = [this](const char* nome, const char* legenda) {
    auto* tab = vcl::Create<vcl::TTabSheet>(*this, nome);
    tab->SetPageControl(PageControl1);
    tab->SetCaption(legenda);
    return tab;
  };
  tabItens = aba("tabItens", "Itens Comprados");
  tabCondicoes = aba("tabCondicoes", "Condições Comerciais");
  tabEntrega = aba("tabEntrega", "Entrega");
  tabObservacao = aba("tabObservacao", "Observação");
  tabDivergencias = aba("tabDivergencias", "Ocorrências de Divergências");
  gbJustificativa = vcl::Create<vcl::TGroupBox>(*this, "gbJustificativa");
  gbJustificativa->SetParent(tabObservacao);
  gbJustificativa->SetAlign(vcl::TAlign::alClient);
  gbJustificativa->SetCaption("Justificativa");
}

// Fills the items tab from top to bottom: the buttons, the read-only grid and the totals panel.
// The grid and the totals share DS_ItemCompra, so both follow the same item query.
void TF_OrdemCompraDiretaDetalhe::CriaItens() {
  pnlBotoesItens = vcl::Create<vcl::TPanel>(*this, "pnlBotoesItens");
  pnlBotoesItens->SetParent(tabItens);
  pnlBotoesItens->SetAlign(vcl::TAlign::alTop);
  // Takes the handler as a member pointer and wraps it with this form, so that the three buttons
  // differ only in name, hint and method.
  auto botao = [this](const char* nome, const char* dica,
                      void (TF_OrdemCompraDiretaDetalhe::*clique)(vcl::TObject*)) {
    return compra::Botao(*this, pnlBotoesItens, nome, dica,
                         [this, clique](vcl::TObject* s) { (this->*clique)(s); });
  };
  B_Adiciona =
      botao("B_Adiciona", "Inclui Itens Compra", &TF_OrdemCompraDiretaDetalhe::B_AdicionaClick);
  B_Altera = botao("B_Altera", "Altera Itens Compra", &TF_OrdemCompraDiretaDetalhe::B_AlteraClick);
  B_Exclui = botao("B_Exclui", "Exclui Itens Compra", &TF_OrdemCompraDiretaDetalhe::B_ExcluiClick);

  const framework::Grades itens = framework::CriaGrades(
      *this, {{.grade = "cxGridItens",
               .lugar = "tabItens",
               .nome = "cxGridItensDBTV",
               .fonte = DS_ItemCompra.get(),
               .colunas = {Lida("CODIGO_MATERIAL", "Material"),
                           Lida("DESCRICAO_MATERIAL", "Descrição"), Lida("MARCA", "Marca"),
                           Lida("QUANTIDADE", "Qtde"), Lida("CODIGO_UNIDADE_MEDIDA", "Und"),
                           Lida("VALOR_UNITARIO", "Vlr. Unit."), Lida("PERCENTUAL_IPI", "% IPI"),
                           Lida("VALOR_ICMS_ST", "ST"), Lida("TOTAL_ITEM", "Valor Total")},
               .leitura = true}});
  itens.Liga(cxGridItens, "cxGridItens");
  itens.Liga(cxGridItensDBTV, "cxGridItensDBTV");
  // A double click does what the alter button does, and respects its enabled state. HabilitaEdicao
  // leaves that button on even for an order that may not be altered, so the item can still be
  // opened from here.
  cxGridItensDBTV->OnDblClick = [this](vcl::TObject* s) {
    if (B_Altera->Enabled()) B_AlteraClick(s);
  };

  pnlTotais = vcl::Create<vcl::TPanel>(*this, "pnlTotais");
  pnlTotais->SetParent(tabItens);
  pnlTotais->SetAlign(vcl::TAlign::alBottom);
  // Each total becomes a caption, an optional sign and a bound value. For "dtTotalFrete" the names
  // are lbdtTotalFrete, lbMarcadtTotalFrete and dtTotalFrete; "dtSubTotal" has no mark, so it gets
  // only two controls.
  for (const Total& t : kTotais) {
    auto* legenda = vcl::Create<vcl::TLabel>(*this, std::string("lb") + t.nome);
    legenda->SetParent(pnlTotais);
    legenda->SetCaption(t.legenda);
    if (t.marca != nullptr) {
      auto* marca = vcl::Create<vcl::TLabel>(*this, std::string("lbMarca") + t.nome);
      marca->SetParent(pnlTotais);
      marca->SetCaption(t.marca);
    }
    auto* valor = vcl::Create<vcl::TDBText>(*this, t.nome);
    valor->SetParent(pnlTotais);
    valor->SetDataSource(DS_ItemCompra.get());
    valor->SetDataField(t.campo);
  }
}

// Adds what the control rows cannot describe to the conditions tab: the percent sign and the
// instalments box with its buttons, grid and popup menu.
void TF_OrdemCompraDiretaDetalhe::CriaCondicoes() {
  auto* porcento = vcl::Create<vcl::TLabel>(*this, "lbPorcentoDesconto2");
  porcento->SetParent(tabCondicoes);
  porcento->SetCaption("%");
  gbParcelas = vcl::Create<vcl::TGroupBox>(*this, "gbParcelas");
  gbParcelas->SetParent(tabCondicoes);
  gbParcelas->SetCaption("Parcelas");
  // These two are made without a click handler; theirs are assigned further down, next to the menu
  // entries that share them.
  btnAlteraParcela = compra::Botao(*this, gbParcelas, "btnAlteraParcela", "Altera Parcela");
  btnGeraParcelas = compra::Botao(*this, gbParcelas, "btnGeraParcelas", "Regerar Parcelas");
  // The view reads; its cells are open to the alteration's editing.
  const framework::Grades parcelas = framework::CriaGrades(
      *this,
      {{.grade = "cxGridParcelas",
        .lugar = "gbParcelas",
        .alinha = vcl::TAlign::alNone,
        .nome = "cxGridParcelasDBTV",
        .fonte = DS_CondicaoPagamento.get(),
        .colunas = {{"DATA_VENCIMENTO", "Data Pagamento"}, {"VALOR_PARCELA", "Valor Parcela"}},
        .edita = false,
        .insere = false,
        .exclui = false}});
  parcelas.Liga(cxGridParcelas, "cxGridParcelas");
  parcelas.Liga(cxGridParcelasDBTV, "cxGridParcelasDBTV");
  btnAlteraParcela->OnClick = [this](vcl::TObject* s) { btnAlteraParcelaClick(s); };
  btnGeraParcelas->OnClick = [this](vcl::TObject* s) { btnGeraParcelasClick(s); };
  // The menu's delete stays hidden: one instalment fewer would leave the
  // order's total unpaid, which the save check refuses.
  pmParcelas = vcl::Create<vcl::TPopupMenu>(*this, "pmParcelas");
  // The menu repeats the two buttons: adding goes to the same handler as regenerating the
  // instalments, and modifying to the same one as altering. A change in either handler is
  // therefore felt in both places.
  mnuAdicionaParcela =
      vcl::NewMenuItem(*this, "mnuAdicionaParcela", pmParcelas->Items(), "&Adiciona", "Ins");
  mnuModificaParcela =
      vcl::NewMenuItem(*this, "mnuModificaParcela", pmParcelas->Items(), "&Modifica", "Enter");
  mnuExcluiParcela =
      vcl::NewMenuItem(*this, "mnuExcluiParcela", pmParcelas->Items(), "&Exclui", "Ctrl+Del");
  mnuExcluiParcela->SetVisible(false);
  mnuAdicionaParcela->OnClick = [this](vcl::TObject* s) { btnGeraParcelasClick(s); };
  mnuModificaParcela->OnClick = [this](vcl::TObject* s) { btnAlteraParcelaClick(s); };
  cxGridParcelas->SetPopupMenu(pmParcelas);
  // The footer must be on for the sum to appear. The sum is tied to the column object, which is
  // found by field name, so this has to come after the grid has been made. Instalments of 100.00,
  // 100.00 and 50.00 show 250.00, to be compared with the order's total.
  cxGridParcelasDBTV->OptionsData().footer = true;
  cxGridParcelasDBTV->FooterSummaryItems().push_back(
      {cxGridParcelasDBTV->GetColumnByFieldName("VALOR_PARCELA"), vcl::TcxSummaryKind::skSum,
       compra::kFormatoValor});
}

// The band number passed to Lida is a position in the grid's own list of bands: 1 means
// "Ocorrência de Resolução" in the first grid but "Estação de Trabalho" in the second. Inserting a
// band shifts the numbers of the columns after it. Both grids are read-only and stay empty until
// PageControl1Change opens their queries.
void TF_OrdemCompraDiretaDetalhe::CriaDivergencias() {
  // The occurrence items by occurrence and its situation, under four
  // bands; their history under two.
  const framework::Grades g = framework::CriaGrades(
      *this,
      {{.grade = "cxGridOcorrencias",
        .lugar = "tabDivergencias",
        .alinha = vcl::TAlign::alNone,
        .nome = "cxGridOcorrenciasDBBTV",
        .fonte = DS_ItensOcorencias.get(),
        .tipo = framework::TipoVista::Bandas,
        .bandas = {"Divergência", "Ocorrência de Resolução", "Criação", "Aprovação"},
        .colunas =
            {Lida("ID_NOTA_ENTRADA_OCORRENCIA", "Ocorrência", 0, 0),
             Lida("SITUACAO_OCORRENCIA", "Situação Ocorrência", 0, 1),
             Lida("DESCRICAO_TIPO_DIVERGENCIA", "Tipo"),
             Lida("DESCRICAO_DIVERGENCIA", "Divergência"), Lida("CODIGO_MATERIAL", "Material"),
             Lida("DESCRICAO_OCORRENCIA_COMPRAS", "Ocorrência", 1), Lida("OPERACAO", "Operação", 1),
             Lida("NECESSITA_JUSTIFICATIVA", "Necessita Justificativa", 1),
             Lida("NECESSITA_APROVACAO", "Necessita Aprovação", 1),
             Lida("JUSTIFICATIVA", "Justificativa", 1), Lida("DATA_CRIACAO", "Data", 2),
             Lida("USUARIO_CRIACAO", "Usuário", 2), Lida("DESCRICAO_SITUACAO", "Situação", 3),
             Lida("DATA_APROVACAO", "Data", 3), Lida("USUARIO_APROVACAO", "Usuário", 3)},
        .leitura = true},
       {.grade = "cxGridHistorico",
        .lugar = "tabDivergencias",
        .alinha = vcl::TAlign::alNone,
        .nome = "cxGridHistoricoDBBTV",
        .fonte = DS_Historico.get(),
        .tipo = framework::TipoVista::Bandas,
        .bandas = {"Ocorrência", "Estação de Trabalho"},
        .colunas = {Lida("ID_NOTA_ENTRADA_OCORRENCIA", "Ocorrência", 0, 0),
                    Lida("SITUACAO_OCORRENCIA", "Situação Ocorrência", 0, 1), Lida("DATA", "Data"),
                    Lida("USUARIO", "Usuário"), Lida("DESCRICAO", "Descrição"),
                    Lida("NOME_TERMINAL", "Terminal", 1)},
        .leitura = true}});
  g.Liga(cxGridOcorrencias, "cxGridOcorrencias");
  g.Liga(cxGridOcorrenciasDBBTV, "cxGridOcorrenciasDBBTV");
  g.Liga(cxGridHistorico, "cxGridHistorico");
  g.Liga(cxGridHistoricoDBBTV, "cxGridHistoricoDBBTV");
}

// Creates the form's queries with their SQL and events, but opens none: they have no connection
// until FormCreate. Each data source points at a query owned by a member of this form, so the
// query has to be created before its source.
void TF_OrdemCompraDiretaDetalhe::CriaDatasets() {
  auto consulta = [](const char* nome, const char* sql) {
    auto q = std::make_unique<db::TFDQuery>();
    q->SetName(nome);
    q->SQL().SetText(sql);
    return q;
  };
  // For queries that only feed lists, checks and history; marking them read-only keeps a bound
  // control from putting them into editing.
  auto somente_leitura = [&](const char* nome, const char* sql) {
    auto q = consulta(nome, sql);
    q->UpdateOptions().ReadOnly = true;
    return q;
  };
  Q_ItemCompra = consulta("Q_ItemCompra", compra::kItemCompraSQL);
  // Posting an item changes only the local cache, and the database sees it when the updates are
  // applied. The user can thus alter several items and still give them up.
  Q_ItemCompra->SetCachedUpdates(true);
  // Names the one table that the cached changes are written to, since the query's own SELECT need
  // not map to a single table.
  Q_ItemCompra->UpdateOptions().UpdateTableName = "NAVIR_MAT.ITEM_COMPRA";
  // The events of the item query go to this form's methods, so every opening, insertion and
  // posting of an item passes through them, whichever form started it.
  Q_ItemCompra->AfterOpen = [this](db::TDataSet& ds) { Q_ItemCompraAfterOpen(ds); };
  Q_ItemCompra->AfterInsert = [this](db::TDataSet& ds) { Q_ItemCompraAfterInsert(ds); };
  Q_ItemCompra->BeforePost = [this](db::TDataSet& ds) { Q_ItemCompraBeforePost(ds); };
  DS_ItemCompra = std::make_unique<db::TDataSource>(Q_ItemCompra.get());
  Q_FornecedorHomologBRC = somente_leitura("Q_FornecedorHomologBRC", compra::kHomologacaoSQL);
  Q_TipoMaterialHomologBRC =
      somente_leitura("Q_TipoMaterialHomologBRC", compra::kTipoHomologadoSQL);
  Q_ItensOcorencias = somente_leitura("Q_ItensOcorencias", compra::kItensOcorrenciasSQL);
  DS_ItensOcorencias = std::make_unique<db::TDataSource>(Q_ItensOcorencias.get());
  Q_Historico = somente_leitura("Q_Historico", compra::kHistoricoSQL);
  DS_Historico = std::make_unique<db::TDataSource>(Q_Historico.get());
  Q_CondicaoPagamento = consulta("Q_CondicaoPagamento", compra::kCondicaoPagamentoSQL);
  // Cached like the items, so that altered or regenerated instalments stay local until they are
  // applied.
  Q_CondicaoPagamento->SetCachedUpdates(true);
  Q_CondicaoPagamento->UpdateOptions().UpdateTableName = "NAVIR_MAT.PAGAMENTO_ORDEM";
  Q_CondicaoPagamento->AfterOpen = [this](db::TDataSet& ds) { Q_CondicaoPagamentoAfterOpen(ds); };
  Q_CondicaoPagamento->AfterPost = [this](db::TDataSet& ds) { Q_CondicaoPagamentoAfterPost(ds); };
  DS_CondicaoPagamento = std::make_unique<db::TDataSource>(Q_CondicaoPagamento.get());
  Q_ListaCondicaoPagamento =
      somente_leitura("Q_ListaCondicaoPagamento", compra::kListaCondicaoPagamentoSQL);
  DS_ListaCondicaoPagamento = std::make_unique<db::TDataSource>(Q_ListaCondicaoPagamento.get());
  Q_TipoAcrescimoDesconto =
      somente_leitura("Q_TipoAcrescimoDesconto", compra::kTipoAcrescimoDescontoSQL);
  DS_TipoAcrescimoDesconto = std::make_unique<db::TDataSource>(Q_TipoAcrescimoDesconto.get());
}

// Completes the setup that needs the base form and the shared connection. The supplier edit is
// made the active control before the base step runs.
void TF_OrdemCompraDiretaDetalhe::FormCreate(vcl::TObject* Sender) {
  SetActiveControl(edtFornecedor);
  TCF_DetailGridXE::FormCreate(Sender);
  db::TFDConnection* conexao = GlobalLibrary().DBXConnection.get();
  // Every query made in CriaDatasets is listed here, and a new one must be added too, or it would
  // be opened without a connection.
  for (db::TFDQuery* q :
       {Q_ItemCompra.get(), Q_FornecedorHomologBRC.get(), Q_TipoMaterialHomologBRC.get(),
        Q_ItensOcorencias.get(), Q_Historico.get(), Q_CondicaoPagamento.get(),
        Q_ListaCondicaoPagamento.get(), Q_TipoAcrescimoDesconto.get()}) {
    q->SetConnection(conexao);
  }
  // The item form is made once, along with this one, and receives this form by reference, so it
  // must not outlive it; FormDestroy frees it.
  F_OrdemCompraDiretaDetalheItem =
      vcl::Create<TF_OrdemCompraDiretaDetalheItem>(*this, "F_OrdemCompraDiretaDetalheItem", *this);
}

// The item form is freed first, while the form it refers to still exists; it may already be gone,
// hence the null test.
void TF_OrdemCompraDiretaDetalhe::FormDestroy(vcl::TObject*) {
  if (TCF_DetailGridXE* item = F_OrdemCompraDiretaDetalheItem.Get()) item->Free();
  // The global is cleared only if it still names this instance, so that destroying an older form
  // does not wipe the reference to a newer one.
  if (::F_OrdemCompraDiretaDetalhe.Get() == this) ::F_OrdemCompraDiretaDetalhe = nullptr;
}

// Shortcut to a field of the order's header. The record belongs to the list's main table, so what
// is written through it changes the very record the list holds.
db::TField& TF_OrdemCompraDiretaDetalhe::F(const char* campo) {
  return lista_.MainTable->FieldByName(campo);
}

// Fits the form to the current order each time it is shown. The steps depend on one another: the
// parameters are read before the divergences tab uses them, and the situation sets the button's
// caption, which sets permiteAlteracao, which HabilitaEdicao then applies.
void TF_OrdemCompraDiretaDetalhe::FormShow(vcl::TObject* Sender) {
  TCF_DetailGridXE::FormShow(Sender);
  db::TFDQuery& parametros = *lista_.Q_Parametros;
  // Closed and opened again because the company may differ from that of the last show, and a
  // parameter takes effect only on a new opening.
  parametros.Close();
  parametros.ParamByName("CODIGO_EMPRESA")
      .SetValue(lista_.qryEmpresa->FieldByName("CODIGO_EMPRESA").Value());
  parametros.Open();
  // Put back to its starting value so that nothing from the previously shown order carries over.
  FItensRastreados = -1;
  PageControl1->SetActivePage(tabItens);
  AtualizaTotais();
  AbreCondicoesPagamento();
  // The sales order's number and caption are shown only for orders whose origin is "O".
  const bool da_ordem_venda = F("ORIGEM").AsString() == "O";
  lblOrdemVenda->SetVisible(da_ordem_venda);
  dtOrdemVenda->SetVisible(da_ordem_venda);
  // Remembers the payment condition the order came with, for a later comparison with the one
  // chosen.
  condicaoPagamentoCompraOld = F("ID_CONDICAO_PAGAMENTO_COMPRA").AsFloat();
  CorSituacao();
  // Runs the category's exit by hand, so that its lookup happens without the user entering the
  // edit. It can end in a refusal, just as when the edit is left.
  edtCategoriaExit(edtCategoria);
  Q_TipoAcrescimoDesconto->Close();
  Q_TipoAcrescimoDesconto->Open();
  const std::string situacao = F("SITUACAO_COMPRA").AsString();
  // The button works in these four situations only. In any other, such as kReprovado, the order
  // can be neither closed nor reopened from here.
  B_FecharReabrir->SetEnabled(situacao == texto::kPendente || situacao == texto::kLiberado ||
                              situacao == texto::kAguardando || situacao == texto::kEmAtraso);
  B_FecharReabrir->SetCaption(situacao == texto::kPendente ? texto::kFechar : texto::kReabrir);
  // Only a pending order may be altered, since the caption reads kFechar in that case alone. A
  // released order gets kReabrir with the button enabled, so it is locked until reopened. The
  // caption has to be set before this line.
  permiteAlteracao = B_FecharReabrir->Caption() == texto::kFechar;
  HabilitaEdicao();
  tabDivergencias->SetTabVisible(
      parametros.FieldByName("UTILIZA_CONSOLE_DIVERGENCIA").AsInteger() == 1);
  // Brings the destination's visibility in line with the order's box, as no click happens on show.
  DBCkB_RedespachoClick(DBCkB_Redespacho);
}

// The base closing routine receives two functions: one tells whether the record was changed, the
// other asks the user and returns the answer.
void TF_OrdemCompraDiretaDetalhe::FormClose(vcl::TObject*, vcl::TCloseAction& Action) {
  PerguntaAoFechar(
      Action, [this] { return RegistroAlteradoXE(MainTable); },
      [this] {
        // The save check runs only after Yes. If it fails, the answer is turned into Cancel, so
        // the order is not saved; No and Cancel are returned as given, without a check.
        const int resposta =
            vcl::MessageDlg(kPerguntaGravaXE, vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNoCancel);
        // Yes saves only an order that passes the save check.
        if (resposta == vcl::mrYes && !ValidaGravacao()) return static_cast<int>(vcl::mrCancel);
        return resposta;
      });
}

// The focused edit's exit step runs before the check, so that the check
// sees what was typed there.
void TF_OrdemCompraDiretaDetalhe::B_NovoClick(vcl::TObject* Sender) {
  // When the check fails the base step is skipped, so no new order is started and the current one
  // stays as it is.
  ExecutaOnExit();
  if (ValidaGravacao()) TCF_DetailGridXE::B_NovoClick(Sender);
}

void TF_OrdemCompraDiretaDetalhe::B_GravaClick(vcl::TObject* Sender) {
  ExecutaOnExit();
  if (ValidaGravacao()) TCF_DetailGridXE::B_GravaClick(Sender);
}

// Saves the order and goes straight back to altering it, for steps that need the record stored but
// must not end the user's editing. It does nothing when no editing is in progress.
void TF_OrdemCompraDiretaDetalhe::GravaEAltera() {
  if (!TabelaEmEdicao()) return;
  Grava();
  Altera();
}

// Refreshes a tab as it is entered: the totals on the items tab, both queries on the divergences
// tab. The other tabs need nothing.
void TF_OrdemCompraDiretaDetalhe::PageControl1Change(vcl::TObject*) {
  vcl::TTabSheet* aba = PageControl1->ActivePage();
  if (aba == tabItens) {
    AtualizaTotais();
  } else if (aba == tabDivergencias) {
    // The year and the number together identify the order, so both queries take both. Closing
    // first makes them read again on each visit, showing occurrences recorded since the last one.
    for (db::TFDQuery* q : {Q_ItensOcorencias.get(), Q_Historico.get()}) {
      q->Close();
      q->ParamByName("ANO_ORDEM_COMPRA").SetValue(F("ANO_ORDEM_COMPRA").Value());
      q->ParamByName("NUMERO_ORDEM_COMPRA").SetValue(F("NUMERO_ORDEM_COMPRA").Value());
      q->Open();
    }
    // Expanding comes after opening, because the groups are formed from the rows just read.
    cxGridOcorrenciasDBBTV->FullExpand();
    cxGridHistoricoDBBTV->FullExpand();
  }
}

void TF_OrdemCompraDiretaDetalhe::DBCkB_RedespachoClick(vcl::TObject*) {
  // FormShow also calls this directly, so the table's state is checked before the box is read.
  if (!lista_.MainTable->Active()) return;
  // What the box shows: its field takes a click only when the box is left.
  const bool marcado = DBCkB_Redespacho->Checked();
  lblDestino->SetVisible(marcado);
  dtDestino->SetVisible(marcado);
}

// Applies permiteAlteracao to the whole form. An input added to the header, conditions or delivery
// tab has to be listed here, or it would stay open on an order that may not be altered.
void TF_OrdemCompraDiretaDetalhe::HabilitaEdicao() {
  const bool pode = permiteAlteracao;
  // A generic lambda, because the edits, dates, lookups, radio group and memo are of different
  // types.
  auto edita = [&](auto* controle) { compra::Editavel(*controle, pode); };
  edita(edtFornecedor);
  edita(edtCategoria);
  edita(edtMoeda);
  edita(edtDataEmissao);
  edita(edtDataFaturamento);
  edita(cmbPrazoPagamento);
  edita(edtDesconto);
  edita(cmbTipoDesconto);
  edita(edtAcrescimo);
  edita(cmbTipoAcrescimo);
  edita(edtPrevisaoEntrega);
  edita(edtLocalEntrega);
  edita(edtTransportadora);
  edita(rgTipoFrete);
  edita(edtFrete);
  edita(mmoJustificativa);
  rgTipoFrete->SetEnabled(pode);
  // Reverses, for an order that may be altered, the edita = false the grid was made with.
  cxGridParcelasDBTV->OptionsData().editing = pode;
  // Disabling the five search buttons also blocks the searches themselves, since each search asks
  // its button for permission.
  for (vcl::TSpeedButton* b :
       {btnFornecedor, btnCategoria, btnMoeda, btnLocalEntrega, btnTransportadora, btnAlteraParcela,
        btnGeraParcelas, B_Adiciona, B_Exclui}) {
    b->SetEnabled(pode);
  }
  DBCkB_Redespacho->SetEnabled(pode);
  // Stays on whatever permiteAlteracao says, so that an item's details can be opened on a closed
  // order too; the grid's double click depends on it.
  B_Altera->SetEnabled(true);
}

// Red marks a pending or rejected order; any other situation is navy.
void TF_OrdemCompraDiretaDetalhe::CorSituacao() {
  const std::string situacao = F("SITUACAO_COMPRA").AsString();
  dtSituacao->SetFontColor(
      situacao == texto::kPendente || situacao == texto::kReprovado ? vcl::clRed : vcl::clNavy);
}

// The header lookups' exits.

struct TF_OrdemCompraDiretaDetalhe::Consulta {
  // The order's code field.
  const char* campo;
  // Given with its schema, since the carriers and the currencies are kept in schemas other than
  // the suppliers'.
  const char* tabela;
  // The select list as SQL text. It may hold an expression, but then needs an alias, because
  // preenche refers to columns by name.
  const char* campos;
  // The column of the table that is compared with the code. It may be named differently from the
  // order's field: CODIGO_CATEGORIA in the order is matched against CODIGO.
  const char* chave;
  // The order's fields the found columns fill.
  std::vector<std::pair<const char*, const char*>> preenche;
  // Shown when the code is filled in but matches no record.
  const char* nao_localizado;
};

// Resolves the code in the order and copies the found columns into it. It returns true when the
// record was found, or when the edit is disabled and nothing was looked up, and false when the
// code is blank. An unknown code ends in a refusal. Callers that act on true therefore test
// Enabled again.
bool TF_OrdemCompraDiretaDetalhe::SaiCodigo(const Consulta& consulta, vcl::TWinControl& edit) {
  if (!edit.Enabled()) return true;
  db::TFDQuery& t = *lista_.MainTable;
  // Outside editing or insertion the lookup still runs and may refuse, but the order's fields are
  // left untouched, as writing to them would fail.
  const bool editando = t.State() == db::dsEdit || t.State() == db::dsInsert;
  // Clears the descriptive fields only. The code itself stays, so the user can see and correct
  // what was typed.
  auto limpa = [&] {
    if (!editando) return;
    for (const auto& [campo, coluna] : consulta.preenche) t.FieldByName(campo).Clear();
  };
  const db::TField& codigo = t.FieldByName(consulta.campo);
  // Zero counts as blank, like null: the descriptions are cleared and no message is given, which
  // lets the user leave an optional code empty.
  if (codigo.IsNull() || codigo.AsFloat() == 0) {
    limpa();
    return false;
  }
  auto achado = BuscaRegistroXE(consulta.tabela, consulta.campos, consulta.chave, codigo.Value());
  if (!achado) {
    // Cleared before the refusal, so that the previous record's description does not remain beside
    // an unknown code. Recusa must not return here, because achado is dereferenced further down.
    limpa();
    compra::Recusa(consulta.nao_localizado);
  }
  if (editando) {
    // In each pair the first name is the order's field and the second the found column, as in
    // LOCAL_ENTREGA filled from DESCRICAO_LOCAL.
    for (const auto& [campo, coluna] : consulta.preenche) {
      // Values travel as text whatever the column's type. An empty one becomes null in the order,
      // since empty text could not be stored in a numeric field such as
      // ID_CATEGORIA_COMPRA_DIRETA.
      const std::string valor = achado->ParamByName(coluna).AsString();
      if (valor.empty()) {
        t.FieldByName(campo).Clear();
      } else {
        t.FieldByName(campo).SetAsString(valor);
      }
    }
  }
  return true;
}

// The five search clicks only name their edit; buscas_ finds the SQL, dialog and exit registered
// under that name in the constructor, so the texts must match.
void TF_OrdemCompraDiretaDetalhe::btnFornecedorClick(vcl::TObject*) {
  buscas_.Pesquisa("edtFornecedor");
}
void TF_OrdemCompraDiretaDetalhe::btnCategoriaClick(vcl::TObject*) {
  buscas_.Pesquisa("edtCategoria");
}
void TF_OrdemCompraDiretaDetalhe::btnMoedaClick(vcl::TObject*) { buscas_.Pesquisa("edtMoeda"); }
void TF_OrdemCompraDiretaDetalhe::btnLocalEntregaClick(vcl::TObject*) {
  buscas_.Pesquisa("edtLocalEntrega");
}
void TF_OrdemCompraDiretaDetalhe::btnTransportadoraClick(vcl::TObject*) {
  buscas_.Pesquisa("edtTransportadora");
}

// A blank supplier stops here, before the payment conditions are touched.
void TF_OrdemCompraDiretaDetalhe::edtFornecedorExit(vcl::TObject*) {
  if (!SaiCodigo({"CODIGO_FORNECEDOR",
                  "NAVIR_MAT.FORNECEDOR",
                  "RAZAO_SOCIAL",
                  "CODIGO_FORNECEDOR",
                  {{"RAZAO_SOCIAL_FORNECEDOR", "RAZAO_SOCIAL"}},
                  texto::kFornecedorNaoLocalizado},
                 *edtFornecedor)) {
    return;
  }
  // The test is repeated because SaiCodigo also returns true for a disabled edit, where no
  // supplier was looked up and the conditions need no reopening.
  if (edtFornecedor->Enabled()) AbreCondicoesPagamento();
}

void TF_OrdemCompraDiretaDetalhe::edtCategoriaExit(vcl::TObject*) {
  // Kept in a variable, unlike the other lookups, because its list of filled fields is used a
  // second time to undo the filling.
  const Consulta categoria{
      "CODIGO_CATEGORIA",
      "NAVIR_MAT.CATEGORIA_COMPRA_DIRETA",
      "ID_CATEGORIA_COMPRA_DIRETA, DESCRICAO, SOLICITA_JUSTIFICATIVA, APLICACAO",
      "CODIGO",
      {{"ID_CATEGORIA_COMPRA_DIRETA", "ID_CATEGORIA_COMPRA_DIRETA"},
       {"DESCRICAO_CATEGORIA", "DESCRICAO"},
       {"SOLICITA_JUSTIFICATIVA", "SOLICITA_JUSTIFICATIVA"},
       {"APLICACAO", "APLICACAO"}},
      texto::kCategoriaNaoLocalizada};
  if (!SaiCodigo(categoria, *edtCategoria)) return;
  // The category whose internal id is 1 is not accepted. The test is on the id, not on the typed
  // code: a category with code 25 and id 1 would be refused, while one with code 1 and id 7 would
  // pass.
  if (!edtCategoria->Enabled() || F("ID_CATEGORIA_COMPRA_DIRETA").AsFloat() != 1) return;
  // Built before the clearing below, which empties DESCRICAO_CATEGORIA and would leave the message
  // without its description.
  const std::string mensagem = texto::kCategoriaNaoPermitida + F("CODIGO_CATEGORIA").AsString() +
                               " - " + F("DESCRICAO_CATEGORIA").AsString() +
                               texto::kCategoriaNaoPermitidaFim;
  db::TFDQuery& t = *lista_.MainTable;
  if (t.State() == db::dsEdit || t.State() == db::dsInsert) {
    // Undoes what SaiCodigo has just filled, so that the refused category's id, description and
    // flags do not stay in the order.
    for (const auto& [campo, coluna] : categoria.preenche) t.FieldByName(campo).Clear();
  }
  compra::Recusa(mensagem);
}

// The description is composed by the database: a CIFRA of "R$" and a DESCRICAO of "Real" give
// "(R$) Real". The alias in the select list is the name preenche looks for.
void TF_OrdemCompraDiretaDetalhe::edtMoedaExit(vcl::TObject*) {
  SaiCodigo({"CODIGO_INDICE",
             "NAVIR_FIN.INDICE",
             "'(' || CIFRA || ') ' || DESCRICAO DESCRICAO_MOEDA_CIFRA",
             "CODIGO_INDICE",
             {{"DESCRICAO_MOEDA_CIFRA", "DESCRICAO_MOEDA_CIFRA"}},
             texto::kMoedaNaoLocalizada},
            *edtMoeda);
}

// The result of SaiCodigo is not needed here, nor for the currency and the carrier: nothing else
// depends on these codes being found.
void TF_OrdemCompraDiretaDetalhe::edtLocalEntregaExit(vcl::TObject*) {
  SaiCodigo({"SEQUENCIAL_LOCAL_ENTREGA",
             "NAVIR_MAT.LOCAL_ENTREGA",
             "DESCRICAO_LOCAL",
             "SEQUENCIAL_LOCAL_ENTREGA",
             {{"LOCAL_ENTREGA", "DESCRICAO_LOCAL"}},
             texto::kLocalNaoLocalizado},
            *edtLocalEntrega);
}

// The carrier's name is stored under RAZAO_SOCIAL_TRANSPORTADORA, apart from the supplier's,
// although both come from a column called RAZAO_SOCIAL.
void TF_OrdemCompraDiretaDetalhe::edtTransportadoraExit(vcl::TObject*) {
  SaiCodigo({"SEQUENCIAL_TRANSPORTADORA",
             "NAVIR_VEN.TRANSPORTADORA",
             "RAZAO_SOCIAL",
             "SEQUENCIAL_TRANSPORTADORA",
             {{"RAZAO_SOCIAL_TRANSPORTADORA", "RAZAO_SOCIAL"}},
             texto::kTransportadoraNaoLocalizada},
            *edtTransportadora);
}

// The totals are recalculated when the control is left, not at each key, so a half-typed amount
// does not enter them.
void TF_OrdemCompraDiretaDetalhe::edtDescontoExit(vcl::TObject*) { AtualizaTotais(); }
void TF_OrdemCompraDiretaDetalhe::edtAcrescimoExit(vcl::TObject*) { AtualizaTotais(); }
void TF_OrdemCompraDiretaDetalhe::cmbTipoDescontoExit(vcl::TObject*) { AtualizaTotais(); }
void TF_OrdemCompraDiretaDetalhe::cmbTipoAcrescimoExit(vcl::TObject*) { AtualizaTotais(); }
