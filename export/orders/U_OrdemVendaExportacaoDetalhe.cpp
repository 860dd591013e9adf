/*
 * Builds the detail form of an export sales order and runs its opening, tab switching, saving and
 * checks. The order's fields belong to the list form's MainTable and are reached through F, so the
 * form edits the list's current row. The constructor makes containers before the controls placed
 * in them; FormShow then loads the company's parameters, from which, with the category and type,
 * the visible tabs follow. PageControl1Change loads most tabs at their first showing, remembered
 * by the abriu flags. VigiaAbasOrdem records what row changes would have done to the tabs, and
 * Retoma replays it on the form.
 */
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <sys/stat.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "Controles.h"
#include "TiposComissao.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoComplemento.h"
#include "U_OrdemVendaExportacaoCopia.h"
#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "U_OrdemVendaExportacaoDetalheContraMarca.h"
#include "U_OrdemVendaExportacaoDetalheCopiarContainer.h"
#include "U_OrdemVendaExportacaoDetalheDesconto.h"
#include "U_OrdemVendaExportacaoDetalheDocsAnexos.h"
#include "U_OrdemVendaExportacaoDetalheInvoice.h"
#include "U_OrdemVendaExportacaoDetalheMoverContainer.h"
#include "U_OrdemVendaExportacaoDetalheProduto.h"
#include "detail/comum.h"
#include "os/system.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

vcl::ComponentRef<TF_OrdemVendaExportacaoDetalhe> F_OrdemVendaExportacaoDetalhe;

namespace {

using ordem::Consulta;
using ordem::EmEdicao;

using T = framework::TipoControle;

// The header panel's texts and the category and type groups; rdgTipo sits
// on pnlTipo, made between the two.
const framework::Controle kCabecalho[] = {
    {.lugar = "Panel1",
     .tipo = T::Text,
     .nome = "dtEmpresa",
     .campo = "RAZAO_SOCIAL",
     .legenda = "Empresa",
     .fonte = "DS_Empresa"},
    {"Panel1", T::Text, "dtOrdemVenda", "ID_ORDEM_VENDA", "Ordem Venda"},
    {"Panel1", T::Text, "dtUsuario", "USUARIO_CRIACAO", "Usuário Digitação"},
    {.lugar = "Panel1",
     .tipo = T::CxRadio,
     .nome = "rgCategoria",
     .campo = "CATEGORIA",
     .legenda = "Categoria",
     .itens = {{"Com Contrato", "C"}, {"Sem Contrato", "S"}},
     .colunas = 2},
};
// The order of these items is part of the logic: rdgTipoClick, Retoma and ItemDoGrupo work with
// positions, where 0 is ED and 2 is IC. Inserting or moving an item means changing those tests as
// well.
const framework::Controle kTipo[] = {
    {.lugar = "pnlTipo",
     .tipo = T::CxRadio,
     .nome = "rdgTipo",
     .campo = "TIPO",
     .legenda = "Tipo",
     .itens = {{"Exportação Direta", "ED"},
               {"Exportação Indireta (Estoque)", "IE"},
               {"Exportação Indireta (Compra)", "IC"},
               {"Venda Fins Exportação", "FE"}},
     .colunas = 4},
};

// The data controls of the panel, the sale tab and its four sub-tabs, the
// commission box and the Incoterms box, in their tab order.
const framework::Controle kControles[] = {
    {"Panel1", T::Edit, "DBEdit1", "DESCRICAO", "Descrição"},
    {"TabDados", T::Edit, "DBEdit2", "NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico"},
    {"TabDados", T::Edit, "DBEdit3", "NUMERO_REFERENCIA_CLIENTE", "No. Referência Cliente"},
    {"TabDados", T::Edit, "DBEdit6", "CODIGO_PAIS", "País", "DESCRICAO_PAIS"},
    {"TabDados", T::Edit, "DBEdit11", "CODIGO_MOEDA", "Moeda", "DESCRICAO_MOEDA"},
    {"TabDados", T::Edit, "dbedtDestinoAbate", "ID_DESTINO_ABATE", "Mercado Destino",
     "DESCRICAO_DESTINO_ABATE"},
    {"TabDados", T::Edit, "edtIdioma", "ID_IDIOMA", "Idioma", "DESCRICAO_IDIOMA"},
    {"tabNegociacao", T::Edit, "DBEdit4", "CODIGO_CLIENTE", "Importador", "RAZAO_SOCIAL_CLIENTE"},
    {"tabNegociacao", T::Edit, "DBEdit5", "CODIGO_CONSIGNATARIO", "Consignatário",
     "RAZAO_SOCIAL_CONSIGNATARIO"},
    {"tabNegociacao", T::Edit, "DBEdit15", "CODIGO_NOTIFICADO", "Notificado",
     "RAZAO_SOCIAL_NOTIFICADO"},
    {"tabNegociacao", T::Edit, "DBEdit14", "CODIGO_DESPACHANTE", "Despachante Padrão",
     "RAZAO_SOCIAL_DESPACHANTE"},
    {"tabNegociacao", T::Edit, "dbeComprador", "CODIGO_COMPRADOR", "Comprador", "NOME_COMPRADOR"},
    {"tabNegociacao", T::Memo, "DBMemo7", "SHIPPER_BL", "Shipper"},
    {"tabNegociacao", T::UpperEdit, "dbeMarca", "MARCA", "Marca"},
    {"GroupBoxComissao", T::Edit, "DBEdit12", "CODIGO_AGENTE", "Agente", "RAZAO_SOCIAL_AGENTE"},
    {"GroupBoxComissao", T::Edit, "DBEdit13", "PERCENTUAL_COMISSAO", "Percentual"},
    {"GroupBoxComissao", T::Memo, "DBMemo1", "DADOS_BANCO", "Dados Bancários"},
    {"tabCondicao", T::Edit, "DBEdit9", "SHIPPING_MARKS", "Shiping Marks"},
    {"tabCondicao", T::Edit, "DBEdit10", "CODIGO_FORMA_PAGAMENTO", "Forma Pagamento",
     "DESCRICAO_FORMA_PAGAMENTO"},
    {"tabCondicao", T::Edit, "edtPortoDestino", "PORTO_DESTINO", "Porto Destino",
     "DESCRICAO_PORTO"},
    {"tabCondicao", T::Memo, "memValidity", "VALIDITY", "Validity"},
    {"tabCondicao", T::Memo, "memTemperature", "TEMPERATURE", "Temperature"},
    {"tabCondicao", T::Memo, "memPacking", "PACKING", "Packing"},
    {"tabCondicao", T::Memo, "memInsurance", "INSURANCE", "Insurance"},
    {"tabCondicao", T::Memo, "memObservacaoCondicao", "OBSERVACAO_CONDICAO", "Observação"},
    {"gbIncoterms", T::Edit, "DBEdit8", "CODIGO_INCOTERMS", "Código", "DESCRICAO_INCOTERMS"},
    {"gbIncoterms", T::Memo, "memObservacaoIncoterms", "OBSERVACAO_INCOTERMS", "Observações"},
    {"tabCondicao", T::Spin, "edtShipAnoInicial", "SHIP_ANO_INICIO", "Shipments Date"},
    {.lugar = "tabCondicao",
     .tipo = T::Lookup,
     .nome = "cmbShipSemanaInicial",
     .campo = "SHIP_SEMANA_INICIO",
     .lista = "dsSemanas",
     .chave = "NUMERO_SEMANA",
     .mostra = "SEMANA"},
    {"tabCondicao", T::Spin, "edtShipSemanaFinal", "SHIP_ANO_FINAL", "Shipments Date Finish"},
    {.lugar = "tabCondicao",
     .tipo = T::Lookup,
     .nome = "cmbShipSemanaFinal",
     .campo = "SHIP_SEMANA_FINAL",
     .lista = "dsSemanas",
     .chave = "NUMERO_SEMANA",
     .mostra = "SEMANA"},
    {"tabDadosBancarios", T::Edit, "DBEdit16", "CODIGO_BANCO", "Banco Beneficiário", "NOME_BANCO"},
    {"tabDadosBancarios", T::Memo, "DBMemo2", "BANCO_BRASIL", "", nullptr, nullptr, 500},
    {"tabDadosBancarios", T::Memo, "DBMemo3", "BANCO_EXTERIOR", "Banco do Cliente", nullptr,
     nullptr, 500},
    {"tabDadosBancarios", T::Memo, "DBMemo4", "BANCO_CO_RESPONSAVEL", "Banco Co-responsável",
     nullptr, nullptr, 500},
    {"tabExigencias", T::CxCheck, "cbExigencia", "EXIGENCIA", "Possui Exigências"},
    {"tabExigencias", T::Edit, "edtRequerInspecao", "REQUER_INSPECAO", "Requer Inspeção"},
    {"tabExigencias", T::Edit, "edtInspetor", "INSPETOR", "Inspetor"},
    {"tabExigencias", T::Edit, "edtLicencaImportacao", "LICENCA_IMPORTACAO", "Licença Importação"},
    {"tabExigencias", T::Edit, "edtOutrasInstrucoes", "OUTRAS_INSTRUCOES", "Outras Instruções"},
    {"tabExigencias", T::Memo, "memObservacaoExigencia", "OBSERVACAO_EXIGENCIA", "Observação",
     nullptr, nullptr, 500},
    {.lugar = "tabNegociacao",
     .tipo = T::CxRadio,
     .nome = "VexlorDBRadioGroup1",
     .campo = "TIPO_CONSIGNATARIO",
     .itens = {{"Normal", "N"}, {"Ao Portador", "P"}, {"A Ordem de", "O"}},
     .colunas = 3},
    {.lugar = "GroupBoxComissao",
     .tipo = T::CxRadio,
     .nome = "VexlorDBRadioGroup2",
     .campo = "TIPO_COMISSAO",
     .legenda = "Tipo",
     .itens = embarque::kTiposComissao,
     .colunas = 4},
    {.lugar = "tabCondicao",
     .tipo = T::CxRadio,
     .nome = "rgPrePagamento",
     .campo = "PRE_PAGAMENTO",
     .legenda = "Pré-Pagamento",
     .itens = {{"Produção", "P"}, {"Faturamento", "F"}},
     .colunas = 2},
};

// The company's trade name on the conditions sub-tab, beside its label.
const framework::Controle kMarca[] = {
    {"tabCondicao", T::Text, "dtBrand", "NOME_FANTASIA"},
};

// The ten tabs in their order: name and caption.
constexpr std::pair<const char*, const char*> kAbas[] = {
    {"TabDados", "Venda"},
    {"TabProdutos", "Produtos"},
    {"tbContraMarca", "Contra Marca"},
    {"TabLinhaProducao", "Produção"},
    {"tabOrdemCompra", "Ordem Compra"},
    {"TabInvoices", "Invoices"},
    {"TabFinanceiro", "Financeiro"},
    {"TabDocumento", "Documentos"},
    {"TabDocsAnexos", "Documentos Anexos"},
    {"tabOrdensPagamento", "Ordens Pagamento"},
};

// The export parameters of the order's company that the order's dialogs
// read: the two contract flags and the sale-for-export flag empty as 0, the
// three masks with ";0" appended when set.
const char* const kParametroSQL =
    "SELECT /*PROG# 7313*/ CODIGO_EMPRESA, UTILIZA_VALOR_BASE_FOB, UTILIZA_ESPECIFICACAO_PRODUTO,\n"
    "       MASCARA_CERTIFICADO_SANITARIO, MASCARA_NUMERO_CONTAINER, MASCARA_NUMERO_INVOICE,\n"
    "       PERMITE_ALTERAR_VLR_CONTAINER, DISTRIBUI_PRODUCAO_ENCOMENDADA, TIPO_TRANSFERENCIA,\n"
    "       NUMERACAO_AUTOMATICA_PROFORMA, PREFIXO_NUMERACAO_PROFORMA, ULTIMO_NUMERO_PROFORMA,\n"
    "       NUMERACAO_AUTOMATICA_INVOICE, ULTIMO_NUMERO_INVOICE, SUFIXO_NUMERACAO_INVOICE,\n"
    "       UTILIZA_PROFORMA, UTILIZA_INTEGRACAO_OSGT,\n"
    "       NVL(PERMITE_VINC_CONTRATO_INVOICE, 0) PERMITE_VINC_CONTRATO_INVOICE,\n"
    "       NVL(PERMITE_LIQ_CONTRATO_INVOICE, 0) PERMITE_LIQ_CONTRATO_INVOICE,\n"
    "       DECODE(MASCARA_CONTRATO_CAMBIO, NULL, NULL, MASCARA_CONTRATO_CAMBIO || ';0')"
    " MASCARA_CONTRATO_CAMBIO,\n"
    "       DECODE(MASCARA_NUMERO_RE, NULL, NULL, MASCARA_NUMERO_RE || ';0') MASCARA_NUMERO_RE,\n"
    "       DECODE(MASCARA_NUMERO_SD, NULL, NULL, MASCARA_NUMERO_SD || ';0') MASCARA_NUMERO_SD,\n"
    "       OSGT_PERMITE_EDITAR_INVOICE, OSGT_PERMITE_EDITAR_CONTAINER,"
    " OSGT_PERMITE_EDITAR_CONTRATO,\n"
    "       NVL(ATIVA_VENDA_FINS_EXPORTACAO, 0) ATIVA_VENDA_FINS_EXPORTACAO, "
    "INFORMAR_ORDEM_COMPRA\n"
    "  FROM NAVIR_VEN.PARAMETRO_EXPORTACAO\n"
    " WHERE CODIGO_EMPRESA = :codigo_empresa";

// The head office's numbering parameters (for a branch's invoices and
// proformas).
const char* const kParametroMatrizSQL =
    "SELECT /*PROG# 7313*/ MASCARA_NUMERO_INVOICE, PREFIXO_NUMERACAO_PROFORMA,\n"
    "       ULTIMO_NUMERO_PROFORMA, ULTIMO_NUMERO_INVOICE, SUFIXO_NUMERACAO_INVOICE\n"
    "  FROM NAVIR_VEN.PARAMETRO_EXPORTACAO\n"
    " WHERE CODIGO_EMPRESA = :codigo_empresa_matriz";

// Does nothing for a dataset with no row being changed, so the save steps can call it without
// looking at the state first.
void PostaPendente(db::TDataSet& ds) {
  if (EmEdicao(ds)) ds.Post();
}

}  // namespace

// The order of the steps matters: the tabs come before the controls placed on them. The two
// parameter queries are only created here, and CarregaParametros opens them once a company is
// known.
TF_OrdemVendaExportacaoDetalhe::TF_OrdemVendaExportacaoDetalhe(TF_OrdemVendaExportacao& lista)
    : Lista(lista) {
  SetCaption("Detalhes Ordem Venda de Exportação");
  CriaCabecalho();
  CriaAbas();
  CriaControles();
  CriaPesquisas();
  Q_ParametroExportacao = Consulta("Q_ParametroExportacao", kParametroSQL);
  Q_ParametroMatriz = Consulta("Q_ParametroMatriz", kParametroMatrizSQL);
  CriaProforma();
  CriaInvoices();
  CriaContainers();
  CriaDescontos();
  CriaProdutos();
  CriaIntegracao();
  CriaDocumentos();
  // Labels of the order and shipping conclusion.
  CriaEtiquetas();
  // Address complements, bank observations, requirements and item copy.
  CriaObservacoes();
  // Counter-marks.
  CriaContraMarca();
  // Purchase orders and producing companies.
  CriaCompras();
  // Order printing.
  CriaImpressao();
  // The order's money on the financial tab.
  CriaResumoFinanceiro();
  // The payment orders of the order.
  CriaOrdensPagamento();
  // Ties the form's destruction to FormDestroy, which frees the dialogs that the form does not
  // own.
  OnDestroy = [this](vcl::TObject* sender) { FormDestroy(sender); };
}

void TF_OrdemVendaExportacaoDetalhe::CriaCabecalho() {
  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alTop);
  const framework::Fontes fontes = {{"DS_Empresa", Lista.DS_Empresa.get()}};
  const framework::Controles c =
      framework::CriaControles(*this, Lista.DS_MainTable.get(), kCabecalho, fontes);
  // The type group sits on a panel of its own so that rgCategoriaClick can hide or disable it as a
  // whole. The panel has to exist before the second CriaControles call, which places rdgTipo on
  // it.
  pnlTipo = vcl::Create<vcl::TPanel>(*this, "pnlTipo");
  pnlTipo->SetParent(Panel1);
  framework::CriaControles(*this, Lista.DS_MainTable.get(), kTipo);
  // The links wait until both calls have run, because rdgTipo comes from the second one.
  c.Liga(dtEmpresa, "dtEmpresa");
  c.Liga(dtOrdemVenda, "dtOrdemVenda");
  c.Liga(dtUsuario, "dtUsuario");
  c.Liga(rgCategoria, "rgCategoria");
  c.Liga(rdgTipo, "rdgTipo");
  // A change in either group goes through the same handler, which sets the tabs by category and
  // reloads the company's parameters.
  for (vcl::TcxDBRadioGroup* g : {rgCategoria, rdgTipo}) {
    g->Properties().OnChange = [this](vcl::TObject* s) { rgCategoriaPropertiesChange(s); };
  }
  rgCategoria->OnClick = [this](vcl::TObject* s) { rgCategoriaClick(s); };
  // Entering and leaving the group run the click handler too, so the type panel is brought in line
  // with the category even without a click.
  rgCategoria->OnEnter = rgCategoria->OnClick;
  rgCategoria->OnExit = rgCategoria->OnClick;
  // As with the category, click, entry and exit share one handler, here for the production and
  // purchase-order tabs.
  rdgTipo->OnClick = [this](vcl::TObject* s) { rdgTipoClick(s); };
  rdgTipo->OnEnter = rdgTipo->OnClick;
  rdgTipo->OnExit = rdgTipo->OnClick;
}

void TF_OrdemVendaExportacaoDetalhe::CriaAbas() {
  PageControl1 = vcl::Create<vcl::TPageControl>(*this, "PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetAlign(vcl::TAlign::alClient);
  // The array takes its size from kAbas, so a tab added there is created without a change here; it
  // still needs a member below if other code refers to it.
  std::array<vcl::TTabSheet*, std::size(kAbas)> abas{};
  for (std::size_t i = 0; i < std::size(kAbas); ++i) {
    abas[i] = vcl::Create<vcl::TTabSheet>(*this, kAbas[i].first);
    abas[i]->SetPageControl(PageControl1);
    abas[i]->SetCaption(kAbas[i].second);
  }
  // The members are taken by position, so this list and kAbas have to keep the same order. A tab
  // moved in one alone would put the wrong data under a caption.
  TabDados = abas[0];
  TabProdutos = abas[1];
  tbContraMarca = abas[2];
  TabLinhaProducao = abas[3];
  tabOrdemCompra = abas[4];
  TabInvoices = abas[5];
  TabFinanceiro = abas[6];
  TabDocumento = abas[7];
  TabDocsAnexos = abas[8];
  tabOrdensPagamento = abas[9];
  PageControl1->OnChange = [this](vcl::TObject* s) { PageControl1Change(s); };
  TabDados->OnShow = [this](vcl::TObject* s) { TabDadosShow(s); };

  PageControl2 = vcl::Create<vcl::TPageControl>(*this, "PageControl2");
  PageControl2->SetParent(TabDados);
  PageControl2->SetAlign(vcl::TAlign::alBottom);
  // The new sheet is returned so that it can be kept in a member; the four sheets appear in the
  // order of the calls below.
  auto subaba = [&](const char* nome, const char* legenda) {
    auto* aba = vcl::Create<vcl::TTabSheet>(*this, nome);
    aba->SetPageControl(PageControl2);
    aba->SetCaption(legenda);
    return aba;
  };
  tabNegociacao = subaba("tabNegociacao", "Negociação");
  tabCondicao = subaba("tabCondicao", "Condições");
  tabDadosBancarios = subaba("tabDadosBancarios", "Dados Bancários");
  tabExigencias = subaba("tabExigencias", "Exigências");
  GroupBoxComissao = vcl::Create<vcl::TGroupBox>(*this, "GroupBoxComissao");
  GroupBoxComissao->SetParent(tabNegociacao);
  GroupBoxComissao->SetCaption("Comissão");
  // No member keeps this box. The controls table finds it by the name gbIncoterms, so the name has
  // to match the one used there.
  auto* incoterms = vcl::Create<vcl::TGroupBox>(*this, "gbIncoterms");
  incoterms->SetParent(tabCondicao);
  incoterms->SetCaption("Incoterms");
  auto* brand = vcl::Create<vcl::TLabel>(*this, "lbBrand");
  brand->SetParent(tabCondicao);
  brand->SetCaption("Brand");
  framework::CriaControles(*this, Lista.DS_MainTable.get(), kMarca);
}

// Needs the tabs and boxes made by CriaAbas, as the table names them as places. The weeks' source
// is passed by name for the two week lookups, which take their rows from it and store the chosen
// week in the order.
void TF_OrdemVendaExportacaoDetalhe::CriaControles() {
  const framework::Controles c = framework::CriaControles(
      *this, Lista.DS_MainTable.get(), kControles, {{"dsSemanas", Lista.dsSemanas.get()}});
  // Links the controls that have a member in the form. Those without one, such as DBMemo2 and
  // DBMemo4, work through their data binding alone.
  c.Liga(DBEdit1, "DBEdit1");
  c.Liga(DBEdit2, "DBEdit2");
  c.Liga(DBEdit3, "DBEdit3");
  c.Liga(DBEdit4, "DBEdit4");
  c.Liga(DBEdit5, "DBEdit5");
  c.Liga(DBEdit6, "DBEdit6");
  c.Liga(DBEdit8, "DBEdit8");
  c.Liga(DBEdit9, "DBEdit9");
  c.Liga(DBEdit10, "DBEdit10");
  c.Liga(DBEdit11, "DBEdit11");
  c.Liga(DBEdit12, "DBEdit12");
  c.Liga(DBEdit13, "DBEdit13");
  c.Liga(DBEdit14, "DBEdit14");
  c.Liga(DBEdit15, "DBEdit15");
  c.Liga(DBEdit16, "DBEdit16");
  c.Liga(dbedtDestinoAbate, "dbedtDestinoAbate");
  c.Liga(edtIdioma, "edtIdioma");
  c.Liga(dbeComprador, "dbeComprador");
  c.Liga(dbeMarca, "dbeMarca");
  c.Liga(edtPortoDestino, "edtPortoDestino");
  c.Liga(DBMemo1, "DBMemo1");
  c.Liga(DBMemo3, "DBMemo3");
  c.Liga(DBMemo7, "DBMemo7");
  c.Liga(edtShipAnoInicial, "edtShipAnoInicial");
  c.Liga(edtShipSemanaFinal, "edtShipSemanaFinal");
  c.Liga(cmbShipSemanaInicial, "cmbShipSemanaInicial");
  c.Liga(cmbShipSemanaFinal, "cmbShipSemanaFinal");
  c.Liga(cbExigencia, "cbExigencia");
  c.Liga(VexlorDBRadioGroup1, "VexlorDBRadioGroup1");
  c.Liga(VexlorDBRadioGroup2, "VexlorDBRadioGroup2");
  c.Liga(rgPrePagamento, "rgPrePagamento");
  // Typing starts in the description, the same control that the save, new and exit buttons give
  // the focus to.
  SetActiveControl(DBEdit1);
}

// Returns the live field of the list's current row, not a copy: a value set through it changes the
// order itself, and the answer changes when the list moves to another row.
db::TField& TF_OrdemVendaExportacaoDetalhe::F(const char* nome) const {
  return Lista.MainTable->FieldByName(nome);
}

// True while the order is a new row that has not been posted yet. FormShow and B_NovoClick use it
// to decide whether category and type may still be chosen.
bool TF_OrdemVendaExportacaoDetalhe::Inserindo() const {
  return Lista.MainTable->State() == db::dsInsert;
}

// The base class sets itself up first; then come the commit hook and the dialogs. FormDestroy is
// the counterpart that frees the dialogs.
void TF_OrdemVendaExportacaoDetalhe::FormCreate(vcl::TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  // A save writes what waits for the order inside its transaction.
  OnCommit = [this](int operacao) {
    // Operation 0 alone writes the producing companies; other operation codes pass through without
    // effect.
    if (operacao == 0) GravaEmpresasProducao();
  };
  // Moving and copying containers.
  CriaDialogosMoverCopiar();
  // The application owns the dialog, and component names have to be unique within an owner. The
  // first form's dialog takes the name; one made while that name is in use gets an empty name
  // instead of failing on the duplicate.
  dlgProduto = vcl::Create<TF_OrdemVendaExportacaoDetalheProduto>(
      vcl::Application(),
      vcl::Application().FindComponent("F_OrdemVendaExportacaoDetalheProduto") == nullptr
          ? "F_OrdemVendaExportacaoDetalheProduto"
          : "",
      *this);
  // The address complement form and the item copy dialog.
  CriaDialogosObservacoes();
  // Counter-marks.
  dlgContraMarca = vcl::Create<TF_OrdemVendaExportacaoDetalheContraMarca>(
      vcl::Application(),
      vcl::Application().FindComponent("F_OrdemVendaExportacaoDetalheContraMarca") == nullptr
          ? "F_OrdemVendaExportacaoDetalheContraMarca"
          : "",
      *this);
}

// Dialogs owned by the application would outlive this form while still referring to it. The
// reference is asked first, so a dialog that was not made, or is already gone, is skipped.
void TF_OrdemVendaExportacaoDetalhe::FormDestroy(vcl::TObject*) {
  const auto libera = [](auto& dialogo) {
    if (vcl::TCustomForm* form = dialogo.Get()) form->Free();
  };
  libera(dlgInvoice);
  libera(dlgContainer);
  libera(dlgDesconto);
  libera(dlgMoverContainer);
  libera(dlgCopiarContainer);
  libera(dlgProduto);
  libera(dlgComplemento);
  libera(dlgDocsAnexos);
  libera(dlgCopia);
  libera(dlgContraMarca);
}

// Forgets which tabs were loaded, so that each flagged tab reads its data again for the order now
// shown. Without it, a tab opened for one order would keep its rows when the form shows another.
void TF_OrdemVendaExportacaoDetalhe::reiniciaControlesTela() {
  abriuProdutosInvoice = false;
  abriuProducao = false;
  abriuInvoice = false;
  abriuFinanceiro = false;
  abriuRemessaArmazem = false;
  abriuDocumentos = false;
  abriuDocsAnexos = false;
}

// Loads by the company of the current order, and does nothing while the list is closed, when there
// is no row to take a company from.
void TF_OrdemVendaExportacaoDetalhe::buscaParametrosExp() {
  if (!Lista.MainTable->Active()) return;
  CarregaParametros(F("CODIGO_EMPRESA").Value());
}

// Reads the export parameters of a company and applies the proforma rules that depend on them. The
// flag limpa is passed on to those rules; Retoma gives false while the order is being edited, to
// keep its proforma. The company comes as an argument, not from the row, so that Retoma can load
// companies other than the current one.
void TF_OrdemVendaExportacaoDetalhe::CarregaParametros(const rtl::Variant& empresa, bool limpa) {
  Q_ParametroExportacao->Close();
  Q_ParametroExportacao->ParamByName("codigo_empresa").SetValue(empresa);
  Q_ParametroExportacao->Open();
  RegrasProforma(limpa);
  // EmpresaDaFilial gives the head office of a company. If company 12 yields 1, it is a branch and
  // the head office's numbering is loaded as well; if it yields 12 the second query is not
  // touched. A null company skips the lookup and the second query.
  const int matriz = empresa.IsNull() ? 0 : EmpresaDaFilial(empresa.AsDouble());
  if (!empresa.IsNull() && matriz != static_cast<int>(empresa.AsDouble())) {
    Q_ParametroMatriz->Close();
    Q_ParametroMatriz->ParamByName("codigo_empresa_matriz").SetAsFloat(matriz);
    Q_ParametroMatriz->Open();
  }
}

// Item 0 is the sale with contract. Any other answer, including -1 when nothing is chosen, hides
// these tabs.
void TF_OrdemVendaExportacaoDetalhe::MostraAbasCategoria() {
  const bool contrato = rgCategoria->ItemIndex() == 0;
  TabInvoices->SetTabVisible(contrato);
  TabDocumento->SetTabVisible(contrato);
  TabDocsAnexos->SetTabVisible(contrato);
  tabOrdensPagamento->SetTabVisible(contrato);
  // When the payment orders hold the financial control, this tab stays hidden even with a
  // contract. The flag is read in FormShow, which has to set it before calling here.
  TabFinanceiro->SetTabVisible(contrato && !vAtivaControleFinanceiroNaOrdemPagamento);
}

// Joins the two halves that Retoma needs apart: it shows the tabs once but may load the parameters
// of several companies.
void TF_OrdemVendaExportacaoDetalhe::ConfiguraAbasCategoria() {
  MostraAbasCategoria();
  buscaParametrosExp();
}

void TF_OrdemVendaExportacaoDetalhe::rgCategoriaPropertiesChange(vcl::TObject*) {
  ConfiguraAbasCategoria();
}

// The type has a meaning only for a sale with contract, so its panel is both disabled and hidden
// without one.
void TF_OrdemVendaExportacaoDetalhe::rgCategoriaClick(vcl::TObject*) {
  const bool contrato = rgCategoria->ItemIndex() == 0;
  pnlTipo->SetEnabled(contrato);
  pnlTipo->SetVisible(contrato);
}

// Without a contract this returns at once and leaves both tabs as they are. The answer depends on
// the company's parameters too, so they have to be loaded before the call.
void TF_OrdemVendaExportacaoDetalhe::rdgTipoClick(vcl::TObject*) {
  if (rgCategoria->ItemIndex() != 0) return;
  const int tipo = rdgTipo->ItemIndex();
  TabLinhaProducao->SetTabVisible(tipo == 0);
  // The purchase-order tab shows for the indirect export by purchase, or for any type when the
  // company's parameter asks for purchase orders.
  tabOrdemCompra->SetTabVisible(tipo == 2 || InformaOrdemCompra());
}

// Answers false until the parameters are open and when the company has no parameter row, so
// callers need not test for either.
bool TF_OrdemVendaExportacaoDetalhe::InformaOrdemCompra() const {
  return Q_ParametroExportacao->Active() && !Q_ParametroExportacao->IsEmpty() &&
         Q_ParametroExportacao->FieldByName("INFORMAR_ORDEM_COMPRA").AsFloat() == 1;
}

namespace {

// The item a group bound to `c`'s field shows for the field's text, as the
// group finds it (-1: none).
int ItemDoGrupo(const framework::Controle& c, const db::TField* campo) {
  // Compares the field's text with the items' stored values, not their captions: for kTipo, "IC"
  // gives 2. A missing field counts as empty text, which matches none of the values in the
  // category and type groups and so gives -1.
  const std::string texto = campo != nullptr ? campo->Text() : std::string();
  for (std::size_t i = 0; i < c.itens.size(); ++i) {
    if (texto == c.itens[i].valor) return static_cast<int>(i);
  }
  return -1;
}

// Searches by name because the header table also holds text controls, and a fixed position would
// break when one is added.
const framework::Controle& GrupoCategoria() {
  for (const framework::Controle& c : kCabecalho) {
    if (std::string_view(c.nome) == "rgCategoria") return c;
  }
  // Reached only if the table loses the group. A reference has to be returned, so there is no
  // empty answer to give.
  throw rtl::Exception("rgCategoria is not among the header's controls");
}

// Two nulls count as the same company and a null differs from any number. Other values are
// compared as numbers, so the numeric type they are stored in makes no difference.
bool MesmaEmpresa(const rtl::Variant& a, const rtl::Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return a.AsDouble() == b.AsDouble();
}

}  // namespace

// The groups' links come in the order of the groups' own (the category's
// first), so a row's change reaches them as it reached the groups.
VigiaAbasOrdem::VigiaAbasOrdem(db::TDataSource& fonte) {
  // The callbacks hold this object's address, so it has to stay where it was built while the links
  // are attached.
  categoria_.OnDataChange = [this] {
    Categoria(ItemDoGrupo(GrupoCategoria(), categoria_.Field()));
  };
  tipo_.OnDataChange = [this] { Tipo(ItemDoGrupo(kTipo[0], tipo_.Field())); };
  categoria_.SetFieldName("CATEGORIA");
  tipo_.SetFieldName("TIPO");
  // The source is attached last, when handlers and field names are in place, so the change that
  // attaching brings about already finds them.
  categoria_.SetDataSource(&fonte);
  tipo_.SetDataSource(&fonte);
}

// Records which company's parameters the form would have loaded, without running the query. Retoma
// does the real loading.
void VigiaAbasOrdem::CarregouParametros() {
  // ConfiguraAbasCategoria: the parameters of the row's company, when the
  // list is open.
  db::TDataSet* lista = categoria_.DataSet();
  if (lista == nullptr || !lista->Active()) return;
  const rtl::Variant empresa = lista->FieldByName("CODIGO_EMPRESA").Value();
  // An earlier entry of the same company is removed before it is added at the end, so the list
  // holds no repeats and runs in order of last load. Loads for 1, 2 and 1 leave 2, 1, and Retoma
  // ends on company 1, as the form itself would have.
  std::erase_if(empresas_, [&](const rtl::Variant& e) { return MesmaEmpresa(e, empresa); });
  empresas_.push_back(empresa);
}

// Stands in for the category group's change handler. An unchanged position is ignored, so moving
// between rows of the same category records no load, even if their companies differ.
void VigiaAbasOrdem::Categoria(int indice) {
  if (indice == indice_categoria_) return;
  indice_categoria_ = indice;
  mudou_ = true;
  categoria_mudou_ = true;
  CarregouParametros();
}

// Stands in for the type group's change and click handlers together. The parameter load is noted
// first because the purchase-order tab is judged by the parameters loaded at that moment.
void VigiaAbasOrdem::Tipo(int indice) {
  if (indice == indice_tipo_) return;
  indice_tipo_ = indice;
  mudou_ = true;
  CarregouParametros();
  // rdgTipoClick.
  if (indice_categoria_ != 0) return;
  // Keeps the last type seen under a contract together with the company whose parameters were then
  // in force. A later category change can load another company, which must not alter what this
  // type decided about the tabs.
  tipo_abas_ = indice;
  parametros_abas_ = !empresas_.empty();
  if (parametros_abas_) empresa_abas_ = empresas_.back();
}

// Brings the form to the state it would have reached had its groups followed the row changes. It
// loads each recorded company once, sets the tabs once, and leaves the form untouched when nothing
// changed.
void TF_OrdemVendaExportacaoDetalhe::Retoma(const VigiaAbasOrdem& vigia) {
  if (!vigia.mudou_) return;
  // An order being edited keeps its proforma: the groups' changes that
  // cleared it would have come while it was edited, and none came.
  const bool limpa = !EmEdicao(*Lista.MainTable);
  bool informar = false;
  // The companies are loaded in their recorded order, because the last one stays open in
  // Q_ParametroExportacao for the rest of the form.
  for (const rtl::Variant& empresa : vigia.empresas_) {
    CarregaParametros(empresa, limpa);
    // The purchase-order setting has to be read while this company's row is open, as the next pass
    // replaces it. With companies 5 and 7 recorded and the tabs decided under 5, the answer comes
    // from 5 though 7 remains loaded.
    if (vigia.parametros_abas_ && MesmaEmpresa(empresa, vigia.empresa_abas_)) {
      informar = InformaOrdemCompra();
    }
  }
  // Calls the tab half alone: going through ConfiguraAbasCategoria would load the parameters again
  // with their default handling of the proforma.
  MostraAbasCategoria();
  if (vigia.categoria_mudou_) rgCategoriaClick(rgCategoria);
  // Repeats the tests of rdgTipoClick with the recorded type. With type 2, production is hidden
  // and purchase orders shown, whatever informar says. A negative value means there is no type to
  // apply.
  if (vigia.tipo_abas_ >= 0) {
    TabLinhaProducao->SetTabVisible(vigia.tipo_abas_ == 0);
    tabOrdemCompra->SetTabVisible(vigia.tipo_abas_ == 2 || informar);
  }
}

// Loads the invoices of the current order, with no single invoice named. The parameters have to be
// loaded first, since the price basis is passed to the query.
void TF_OrdemVendaExportacaoDetalhe::CarregaInvoices() {
  Q_Invoice->Close();
  Q_Invoice->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_Invoice->ParamByName("id_invoice").Clear();
  // Without a parameter row the FOB basis counts as 0, so the query still gets a value.
  Q_Invoice->ParamByName("utiliza_valor_base_fob")
      .SetValue(Q_ParametroExportacao->Active() && !Q_ParametroExportacao->IsEmpty()
                    ? Q_ParametroExportacao->FieldByName("UTILIZA_VALOR_BASE_FOB").Value()
                    : rtl::Variant(0));
  Q_Invoice->Open();
}

// Also called directly by FormShow. The invoices are read although another tab shows them, because
// the commission fields are set up according to whether the order has any.
void TF_OrdemVendaExportacaoDetalhe::TabDadosShow(vcl::TObject*) {
  if (Lista.MainTable->Active()) {
    // Comes before the invoices, which take the FOB setting from these parameters.
    buscaParametrosExp();
    CarregaInvoices();
    ConfiguraCamposComissao(Q_Invoice->IsEmpty());
  }
  PageControl2->SetActivePage(tabNegociacao);
  vcl::Application().ProcessMessages();
}

// Setting the active page from code does not raise the page control's change event, so the handler
// is called by hand. Without that the tab would come up without its data.
void TF_OrdemVendaExportacaoDetalhe::AtivaAba(vcl::TTabSheet* aba) {
  PageControl1->SetActivePage(aba);
  PageControl1Change(PageControl1);
}

// Prepares the form for the list's current order. The steps depend on each other: flags are
// cleared before tabs load, parameters come before what reads them, and the category is applied
// before the type.
void TF_OrdemVendaExportacaoDetalhe::FormShow(vcl::TObject* Sender) {
  // Nothing of an earlier record waits for this one's save (a proforma
  // linked while it shows does).
  empresasProducaoProforma = rtl::Variant();
  TF_DetailGrid5::FormShow(Sender);
  // The proforma number is kept as it was on opening, since the field itself follows the user's
  // edits.
  numeroProformaOld = F("NUMERO_PROFORMA").AsString();
  empresaMatriz = EmpresaDaFilial(F("CODIGO_EMPRESA").AsFloat());
  // Shipping conclusion.
  AjustaEncerramentoExpedicao();
  reiniciaControlesTela();
  // Sets the page without AtivaAba, as the first tab's data is loaded by the TabDadosShow call
  // further down.
  PageControl1->SetActivePage(TabDados);
  buscaParametrosExp();
  ReabreIntegracao();
  // Hidden for the time being; ConfiguraAbasCategoria below decides whether it shows.
  TabDocumento->SetTabVisible(false);
  AjustaLegendaValores();
  HabilitaImprimeDocumento();
  // The attachment folder under the user's temporary folder, else under
  // the platform's (both the user's own, os/private_files.h).
  const std::optional<std::string> temp = os::TempPath();
  // TempDir stays empty when the user has no temporary folder, while the attachment folder falls
  // back to the platform's.
  TempDir = temp.value_or("");
  PastaAnexos = (temp ? *temp : os::SystemTempPath()) + "NAVIR/";
  // The user's alone, as the folder it is in (a failure shows when a file
  // is written there).
  ::mkdir(PastaAnexos.c_str(), 0700);
  TabDadosShow(TabDados);
  HabilitaMoeda(F("ID_ORDEM_VENDA").Value());
  DBEdit6Exit(DBEdit6);
  HabilitaPrePagamento();
  BloqueiaCamposProforma();
  // Category and type can be chosen while the order is new; for an existing order both groups are
  // locked. B_NovoClick unlocks them when a new order is started from here.
  rgCategoria->SetEnabled(Inserindo());
  rdgTipo->SetEnabled(Inserindo());
  // Read for the order's company on its own, since the parameter query does not return this
  // column. A null, as for a company without parameters, counts as off.
  const rtl::Variant financeiro =
      BuscaValor("NAVIR_VEN.PARAMETRO_EXPORTACAO", "NVL(ATIVA_CONTROLE_FINANCEIRO_OP, 0)",
                 "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value());
  vAtivaControleFinanceiroNaOrdemPagamento = !financeiro.IsNull() && financeiro.AsDouble() == 1;
  // The summary the payment-order panel shows, the account column.
  if (vAtivaControleFinanceiroNaOrdemPagamento) AbreResumoFinanceiro();
  ControlesFinanceiroOrdemPagamento();
  // Comes after the financial flag is set, because the visibility of the financial tab depends on
  // it.
  ConfiguraAbasCategoria();
  // A new order starts with the company's trade name as its brand, and the user can still change
  // it.
  if (Inserindo()) F("MARCA").SetValue(Lista.Q_Empresa->FieldByName("NOME_FANTASIA").Value());
  ControlesIntegracao();
  // The handlers are called by hand because showing the form is no click. The type follows the
  // category and the parameters, both of which are settled by now.
  rgCategoriaClick(rgCategoria);
  rdgTipoClick(rdgTipo);
  // Purchase orders and producing companies.
  AjustaComprasProducao();
  AjustaColunasProduto();
  // FOB pricing shows the products' FOB values and freight, the container's
  // freight otherwise.
  const bool fob = UtilizaValorBaseFob();
  // VALOR is in the list but stays visible either way. With FOB pricing all four columns show;
  // without it VALOR remains alone and the freight appears on the container instead.
  for (const char* campo : {"VALOR_UNITARIO_FOB", "VALOR_TOTAL_FOB", "VALOR", "VALOR_FRETE"}) {
    DTVContainerProduto->GetColumnByFieldName(campo)->SetVisible(fob ||
                                                                 std::string(campo) == "VALOR");
  }
  DTVContainer->GetColumnByFieldName("VALOR_FRETE")->SetVisible(!fob);
  // The counter-mark tab is for orders whose own field asks for that control, whatever their
  // category or type.
  tbContraMarca->SetTabVisible(F("EXIGE_CONTROLE_CONTRA_MARCA").AsFloat() == 1);
  // Counter-marks.
  CarregaContraMarca();
  // Purchase orders and producing companies.
  AbreOrdensCompra();
  // The payment orders' summary by history.
  AbreResumoHistorico();
}

// Activation comes again when the user returns from another window, so the purchase orders are
// read anew then. The list may be closed at that time, hence the test.
void TF_OrdemVendaExportacaoDetalhe::FormActivate(vcl::TObject* Sender) {
  TF_DetailGrid5::FormActivate(Sender);
  // Purchase orders and producing companies.
  if (Lista.MainTable->Active()) AbreOrdensCompra();
}

// Gathers what is still pending on the form before the base class saves. Skipping a step would
// leave the last edited row of that grid out of the save.
void TF_OrdemVendaExportacaoDetalhe::B_GravaClick(vcl::TObject* Sender) {
  // Moving the focus makes the control being edited hand its text to the dataset, so the posts
  // below include it.
  FocaControle(DBEdit1);
  PostaPendente(*Q_Invoice);
  PostaPendente(*Q_Container);
  PostaPendente(*Q_ContainerProduto);
  PostaPendente(*Q_Desconto);
  // Purchase orders and producing companies.
  PostaLinhasProducao();
  // Has to follow the posts, so that the rows just posted are taken into account.
  FilaAtualizacao();
  TF_DetailGrid5::B_GravaClick(Sender);
}

// The current order goes through the same posting as in a save before the base class starts
// another one.
void TF_OrdemVendaExportacaoDetalhe::B_NovoClick(vcl::TObject* Sender) {
  FocaControle(DBEdit1);
  PostaPendente(*Q_Invoice);
  PostaPendente(*Q_Container);
  PostaPendente(*Q_ContainerProduto);
  PostaPendente(*Q_Desconto);
  FilaAtualizacao();
  TF_DetailGrid5::B_NovoClick(Sender);
  // The state is tested because the base class may not have begun a new row; the groups then stay
  // locked for the existing order.
  if (Inserindo()) {
    rgCategoria->SetEnabled(true);
    rdgTipo->SetEnabled(true);
  }
  // The panel and the tabs still reflect the previous order, so both handlers run for the row now
  // current.
  rgCategoriaClick(rgCategoria);
  rdgTipoClick(rdgTipo);
}

// The focus moves first so that text still in a control reaches the dataset before the base class
// handles the exit.
void TF_OrdemVendaExportacaoDetalhe::B_SairClick(vcl::TObject* Sender) {
  FocaControle(DBEdit1);
  TF_DetailGrid5::B_SairClick(Sender);
}

// The base class goes first because it can change the action, and the datasets are closed only if
// the form really closes.
void TF_OrdemVendaExportacaoDetalhe::FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) {
  TF_DetailGrid5::FormClose(Sender, Action);
  // Cancel keeps the form open with its datasets as they are.
  if (Action == vcl::TCloseAction::caNone) return;
  // The datasets are closed from the container's products up to the invoices, the reverse of the
  // order in which a save posts them.
  Q_ContainerProduto->Close();
  Q_Container->Close();
  Q_Invoice->Close();
  for (db::TQuery* q : {Q_Anexos.get(), Q_OrdemVendaDocumento.get(), qryDocsAnexos.get()}) {
    q->Close();
  }
}

// Loads a tab's data when it is first shown. Most flags are set after the load, so a load that
// fails with an exception leaves its flag clear and the next visit tries again.
// reiniciaControlesTela clears the flags for another order.
void TF_OrdemVendaExportacaoDetalhe::PageControl1Change(vcl::TObject*) {
  vcl::TTabSheet* aba = PageControl1->ActivePage();
  if (aba == TabProdutos) {
    db::TQuery& ordem = *Lista.MainTable;
    // Posting and editing again puts the order's pending changes into its row before the products
    // are worked on, and leaves the order open for editing.
    if (EmEdicao(ordem)) {
      ordem.Post();
      ordem.Edit();
    }
    if (!abriuProdutosInvoice) CarregaProdutos();
    abriuProdutosInvoice = true;
  } else if (aba == TabLinhaProducao) {
    // Labels of the order.
    if (!abriuProducao) AbreEtiquetasOrdem();
    // Producing companies.
    if (!abriuProducao) AbreLinhasProducao();
    abriuProducao = true;
  } else if (aba == TabInvoices) {
    if (!abriuInvoice) {
      CarregaInvoices();
      CarregaContainers();
      AjustaColunasTransporte();
      const rtl::Variant osgt = ParametroExp("UTILIZA_INTEGRACAO_OSGT");
      const rtl::Variant editar = ParametroExp("OSGT_PERMITE_EDITAR_INVOICE");
      // Applies when the integration is on and editing invoices is expressly set to 0: the modify
      // button then works only if there are invoices. A null in either parameter leaves the button
      // as it was.
      if (!osgt.IsNull() && osgt.AsDouble() == 1 && !editar.IsNull() && editar.AsDouble() == 0) {
        b_modifica->SetEnabled(!Q_Invoice->IsEmpty());
      }
    }
    abriuInvoice = true;
  } else if (aba == TabFinanceiro) {
    // The flag is set after both loads, so the two tests of it see the same value. The same holds
    // for the two loads of the production tab.
    if (!abriuFinanceiro) CarregaDescontos();
    // The exchange contracts, the balance and the summary.
    if (!abriuFinanceiro) CarregaFinanceiro();
    abriuFinanceiro = true;
  } else if (aba == TabDocumento) {
    if (!abriuDocumentos) CarregaDocumentos();
    abriuDocumentos = true;
  } else if (aba == tabOrdensPagamento) {
    // The payment orders, at each activation.
    CarregaOrdensPagamento();
  } else if (aba == TabDocsAnexos) {
    if (!abriuDocsAnexos) CarregaDocsAnexos();
    abriuDocsAnexos = true;
  }
}

// Removes the whole production distribution of an order within one company. The result is true
// even when no row matched; a failing statement shows as an exception, not as false.
bool TF_OrdemVendaExportacaoDetalhe::ExcluiDistribuicaoProducao(double IdOrdemVenda,
                                                                double CodigoEmpresa) {
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "DELETE /*PRG #7313*/ FROM NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO\n"
      " WHERE CODIGO_EMPRESA = :codigo_empresa AND ID_ORDEM_VENDA = :id_ordem_venda");
  q.ParamByName("codigo_empresa").SetAsFloat(CodigoEmpresa);
  q.ParamByName("id_ordem_venda").SetAsFloat(IdOrdemVenda);
  q.ExecSQL();
  return true;
}

// Keeps an item from being reduced below what was already produced for the order. It returns true
// when the edit may go on, and on refusal warns the user and drops the edit.
bool TF_OrdemVendaExportacaoDetalhe::ValidaQuantidadeProduzida(db::TDataSet& Item) {
  // A new item has no stored quantity to reduce, so nothing but an edit is checked.
  if (Item.State() != db::dsEdit) return true;
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "SELECT /*PRG #8214*/ COUNT(*) QUANTIDADE, NVL(SUM(LE.PESO), 0) PESO\n"
      "  FROM NAVIR_PCP.LOTE_ENTRADA LE, NAVIR_PCP.ITEM_TABELA_PCP IT, NAVIR_VEN.PRODUTO P\n"
      " WHERE IT.ID_TABELA_PCP = LE.ID_TABELA_PCP\n"
      "   AND P.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
      "   AND IT.ID_ORDEM_VENDA = :id_ordem_venda\n"
      "   AND P.CODIGO_PRODUTO = :codigo_produto");
  q.ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  // The product's old code is used because production was recorded under it, even if the user has
  // just changed the code.
  q.ParamByName("codigo_produto")
      .SetAsString(Item.FieldByName("CODIGO_PRODUTO").OldValue().AsString());
  q.Open();
  const db::TField& quantidade = Item.FieldByName("QUANTIDADE");
  // Other fields of the item can be changed freely, even if the stored quantity is already below
  // the produced one.
  if (quantidade.Value() == quantidade.OldValue()) return true;
  // Unit "U" is checked against the number of lots, any other against their weight. With three
  // lots weighing 300.5 together, a weight of 300 is refused, while a quantity of 3 in "U" passes,
  // since an equal amount is accepted.
  const bool por_peso = Item.FieldByName("TIPO_UNIDADE").AsString() != "U";
  const db::TField& produzido = q.FieldByName(por_peso ? "PESO" : "QUANTIDADE");
  if (quantidade.AsFloat() < produzido.AsFloat()) {
    vcl::MessageDlg(
        "Operação não Permitida! A Quantidade da Ordem de Venda não pode ser menor que a "
        "produzida(" +
            produzido.AsString() + ")",
        vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    // Cancelling undoes all the changes made to the item in this edit, not just the quantity.
    Item.Cancel();
    return false;
  }
  return true;
}

// The outer join keeps an agent without a commission type in the result with a null type. False
// therefore covers an unknown agent, a null code and an agent with no type.
bool TF_OrdemVendaExportacaoDetalhe::AgentePossuiTipoComissao(const rtl::Variant& CodigoAgente) {
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "SELECT /*PRG# 7313*/ R.RAZAO_SOCIAL, T.ID_TIPO_COMISSAO\n"
      "  FROM NAVIR_FIN.REPRESENTANTE R, NAVIR_FIN.TIPO_COMISSAO T\n"
      " WHERE R.CODIGO_REPRESENTANTE = :codigo_representante\n"
      "   AND T.ID_TIPO_COMISSAO(+) = R.ID_TIPO_COMISSAO");
  q.ParamByName("codigo_representante").SetValue(CodigoAgente);
  q.Open();
  return !q.IsEmpty() && !q.FieldByName("ID_TIPO_COMISSAO").IsNull();
}

// The proforma may change as long as no item of the order is in a production table; a single one
// blocks it.
bool TF_OrdemVendaExportacaoDetalhe::permiteAlterarProforma() {
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "SELECT /*PRG# 7313*/ COUNT(*) FROM NAVIR_PCP.ITEM_TABELA_PCP\n"
      " WHERE ID_ORDEM_VENDA = :id_ordem_venda");
  q.ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  q.Open();
  // COUNT returns one row even when nothing matches, so the field can be read without an emptiness
  // test. An order that has no key yet matches nothing and is allowed.
  return q.Fields(0).AsInteger() == 0;
}
