#include "U_OrdemVendaExportacaoDetalhe.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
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

// Where a control sits: the top panel, the sale tab or one of its four
// sub-tabs, the commission box or the Incoterms box.
enum Lugar : int {
  kPainel,
  kVenda,
  kNegociacao,
  kCondicao,
  kDadosBancarios,
  kExigencias,
  kComissao,
  kIncoterms,
  kLugares
};

enum class Tipo { Edit, UpperEdit, Memo, Memo500, Spin, Semana, Check };

// One data control with its caption (on a label beside it) and, when given,
// the description field shown next to it.
struct Controle {
  int lugar;
  Tipo tipo;
  const char* nome;
  const char* campo;
  const char* legenda;
  const char* descricao = nullptr;
};

const Controle kControles[] = {
    {kPainel, Tipo::Edit, "DBEdit1", "DESCRICAO", "Descrição"},
    {kVenda, Tipo::Edit, "DBEdit2", "NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico"},
    {kVenda, Tipo::Edit, "DBEdit3", "NUMERO_REFERENCIA_CLIENTE", "No. Referência Cliente"},
    {kVenda, Tipo::Edit, "DBEdit6", "CODIGO_PAIS", "País", "DESCRICAO_PAIS"},
    {kVenda, Tipo::Edit, "DBEdit11", "CODIGO_MOEDA", "Moeda", "DESCRICAO_MOEDA"},
    {kVenda, Tipo::Edit, "dbedtDestinoAbate", "ID_DESTINO_ABATE", "Mercado Destino",
     "DESCRICAO_DESTINO_ABATE"},
    {kVenda, Tipo::Edit, "edtIdioma", "ID_IDIOMA", "Idioma", "DESCRICAO_IDIOMA"},
    {kNegociacao, Tipo::Edit, "DBEdit4", "CODIGO_CLIENTE", "Importador", "RAZAO_SOCIAL_CLIENTE"},
    {kNegociacao, Tipo::Edit, "DBEdit5", "CODIGO_CONSIGNATARIO", "Consignatário",
     "RAZAO_SOCIAL_CONSIGNATARIO"},
    {kNegociacao, Tipo::Edit, "DBEdit15", "CODIGO_NOTIFICADO", "Notificado",
     "RAZAO_SOCIAL_NOTIFICADO"},
    {kNegociacao, Tipo::Edit, "DBEdit14", "CODIGO_DESPACHANTE", "Despachante Padrão",
     "RAZAO_SOCIAL_DESPACHANTE"},
    {kNegociacao, Tipo::Edit, "dbeComprador", "CODIGO_COMPRADOR", "Comprador", "NOME_COMPRADOR"},
    {kNegociacao, Tipo::Memo, "DBMemo7", "SHIPPER_BL", "Shipper"},
    {kNegociacao, Tipo::UpperEdit, "dbeMarca", "MARCA", "Marca"},
    {kComissao, Tipo::Edit, "DBEdit12", "CODIGO_AGENTE", "Agente", "RAZAO_SOCIAL_AGENTE"},
    {kComissao, Tipo::Edit, "DBEdit13", "PERCENTUAL_COMISSAO", "Percentual"},
    {kComissao, Tipo::Memo, "DBMemo1", "DADOS_BANCO", "Dados Bancários"},
    {kCondicao, Tipo::Edit, "DBEdit9", "SHIPPING_MARKS", "Shiping Marks"},
    {kCondicao, Tipo::Edit, "DBEdit10", "CODIGO_FORMA_PAGAMENTO", "Forma Pagamento",
     "DESCRICAO_FORMA_PAGAMENTO"},
    {kCondicao, Tipo::Edit, "edtPortoDestino", "PORTO_DESTINO", "Porto Destino", "DESCRICAO_PORTO"},
    {kCondicao, Tipo::Memo, "memValidity", "VALIDITY", "Validity"},
    {kCondicao, Tipo::Memo, "memTemperature", "TEMPERATURE", "Temperature"},
    {kCondicao, Tipo::Memo, "memPacking", "PACKING", "Packing"},
    {kCondicao, Tipo::Memo, "memInsurance", "INSURANCE", "Insurance"},
    {kCondicao, Tipo::Memo, "memObservacaoCondicao", "OBSERVACAO_CONDICAO", "Observação"},
    {kIncoterms, Tipo::Edit, "DBEdit8", "CODIGO_INCOTERMS", "Código", "DESCRICAO_INCOTERMS"},
    {kIncoterms, Tipo::Memo, "memObservacaoIncoterms", "OBSERVACAO_INCOTERMS", "Observações"},
    {kCondicao, Tipo::Spin, "edtShipAnoInicial", "SHIP_ANO_INICIO", "Shipments Date"},
    {kCondicao, Tipo::Semana, "cmbShipSemanaInicial", "SHIP_SEMANA_INICIO", ""},
    {kCondicao, Tipo::Spin, "edtShipSemanaFinal", "SHIP_ANO_FINAL", "Shipments Date Finish"},
    {kCondicao, Tipo::Semana, "cmbShipSemanaFinal", "SHIP_SEMANA_FINAL", ""},
    {kDadosBancarios, Tipo::Edit, "DBEdit16", "CODIGO_BANCO", "Banco Beneficiário", "NOME_BANCO"},
    {kDadosBancarios, Tipo::Memo500, "DBMemo2", "BANCO_BRASIL", ""},
    {kDadosBancarios, Tipo::Memo500, "DBMemo3", "BANCO_EXTERIOR", "Banco do Cliente"},
    {kDadosBancarios, Tipo::Memo500, "DBMemo4", "BANCO_CO_RESPONSAVEL", "Banco Co-responsável"},
    {kExigencias, Tipo::Check, "cbExigencia", "EXIGENCIA", "Possui Exigências"},
    {kExigencias, Tipo::Edit, "edtRequerInspecao", "REQUER_INSPECAO", "Requer Inspeção"},
    {kExigencias, Tipo::Edit, "edtInspetor", "INSPETOR", "Inspetor"},
    {kExigencias, Tipo::Edit, "edtLicencaImportacao", "LICENCA_IMPORTACAO", "Licença Importação"},
    {kExigencias, Tipo::Edit, "edtOutrasInstrucoes", "OUTRAS_INSTRUCOES", "Outras Instruções"},
    {kExigencias, Tipo::Memo500, "memObservacaoExigencia", "OBSERVACAO_EXIGENCIA", "Observação"},
};

// A radio group: item i stands for values[i].
struct Radio {
  int lugar;
  const char* nome;
  const char* campo;
  const char* legenda;
  std::vector<std::pair<const char*, const char*>> itens;
  int colunas;
};

const Radio kRadios[] = {
    {kNegociacao,
     "VexlorDBRadioGroup1",
     "TIPO_CONSIGNATARIO",
     "",
     {{"Normal", "N"}, {"Ao Portador", "P"}, {"A Ordem de", "O"}},
     3},
    {kComissao,
     "VexlorDBRadioGroup2",
     "TIPO_COMISSAO",
     "Tipo",
     {{"Conta Gráfica", "G"},
      {"Remeter", "R"},
      {"Sem Comissão", "S"},
      {"Pago em Território Nacional", "P"},
      {"Deduzido da Fatura", "D"}},
     4},
    {kCondicao,
     "rgPrePagamento",
     "PRE_PAGAMENTO",
     "Pré-Pagamento",
     {{"Produção", "P"}, {"Faturamento", "F"}},
     2},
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

void PostaPendente(db::TDataSet& ds) {
  if (EmEdicao(ds)) ds.Post();
}

}  // namespace

TF_OrdemVendaExportacaoDetalhe::TF_OrdemVendaExportacaoDetalhe(TF_OrdemVendaExportacao& lista)
    : Lista(lista) {
  SetCaption("Detalhes Ordem Venda de Exportação");
  CriaControles();
  CriaPesquisas();
  Q_ParametroExportacao = Consulta("Q_ParametroExportacao", kParametroSQL);
  Q_ParametroMatriz =
      Consulta("Q_ParametroMatriz",
               "SELECT /*PROG# 7313*/ MASCARA_NUMERO_INVOICE, PREFIXO_NUMERACAO_PROFORMA,\n"
               "       ULTIMO_NUMERO_PROFORMA, ULTIMO_NUMERO_INVOICE, SUFIXO_NUMERACAO_INVOICE\n"
               "  FROM NAVIR_VEN.PARAMETRO_EXPORTACAO\n"
               " WHERE CODIGO_EMPRESA = :codigo_empresa_matriz");
  CriaProforma();
  CriaInvoices();
  CriaDescontos();
  CriaProdutos();
  OnDestroy = [this](vcl::TObject* sender) { FormDestroy(sender); };
}

void TF_OrdemVendaExportacaoDetalhe::CriaControles() {
  db::TDataSource* fonte = Lista.DS_MainTable.get();
  std::array<vcl::TWinControl*, kLugares> lugares{};
  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alTop);
  lugares[kPainel] = Panel1;
  auto texto = [&](const char* nome, const char* legenda, db::TDataSource* origem,
                   const char* campo) {
    auto* label = vcl::Create<vcl::TLabel>(*this, std::string("lb") + nome);
    label->SetParent(Panel1);
    label->SetCaption(legenda);
    return vcl::CreateBound<vcl::TDBText>(*this, nome, Panel1, origem, campo);
  };
  dtEmpresa = texto("dtEmpresa", "Empresa", Lista.DS_Empresa.get(), "RAZAO_SOCIAL");
  dtOrdemVenda = texto("dtOrdemVenda", "Ordem Venda", fonte, "ID_ORDEM_VENDA");
  dtUsuario = texto("dtUsuario", "Usuário Digitação", fonte, "USUARIO_CRIACAO");

  rgCategoria = vcl::Create<vcl::TcxDBRadioGroup>(*this, "rgCategoria");
  rgCategoria->SetParent(Panel1);
  rgCategoria->SetCaption("Categoria");
  rgCategoria->SetColumns(2);
  rgCategoria->AddItem("Com Contrato", "C");
  rgCategoria->AddItem("Sem Contrato", "S");
  pnlTipo = vcl::Create<vcl::TPanel>(*this, "pnlTipo");
  pnlTipo->SetParent(Panel1);
  rdgTipo = vcl::Create<vcl::TcxDBRadioGroup>(*this, "rdgTipo");
  rdgTipo->SetParent(pnlTipo);
  rdgTipo->SetCaption("Tipo");
  rdgTipo->SetColumns(4);
  rdgTipo->AddItem("Exportação Direta", "ED");
  rdgTipo->AddItem("Exportação Indireta (Estoque)", "IE");
  rdgTipo->AddItem("Exportação Indireta (Compra)", "IC");
  rdgTipo->AddItem("Venda Fins Exportação", "FE");
  for (vcl::TcxDBRadioGroup* g : {rgCategoria, rdgTipo}) {
    g->SetDataSource(fonte);
    g->Properties().OnChange = [this](vcl::TObject* s) { rgCategoriaPropertiesChange(s); };
  }
  rgCategoria->SetDataField("CATEGORIA");
  rdgTipo->SetDataField("TIPO");
  rgCategoria->OnClick = [this](vcl::TObject* s) { rgCategoriaClick(s); };
  rgCategoria->OnEnter = rgCategoria->OnClick;
  rgCategoria->OnExit = rgCategoria->OnClick;
  rdgTipo->OnClick = [this](vcl::TObject* s) { rdgTipoClick(s); };
  rdgTipo->OnEnter = rdgTipo->OnClick;
  rdgTipo->OnExit = rdgTipo->OnClick;

  PageControl1 = vcl::Create<vcl::TPageControl>(*this, "PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetAlign(vcl::TAlign::alClient);
  std::array<vcl::TTabSheet*, std::size(kAbas)> abas{};
  for (std::size_t i = 0; i < std::size(kAbas); ++i) {
    abas[i] = vcl::Create<vcl::TTabSheet>(*this, kAbas[i].first);
    abas[i]->SetPageControl(PageControl1);
    abas[i]->SetCaption(kAbas[i].second);
  }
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
  lugares[kVenda] = TabDados;

  PageControl2 = vcl::Create<vcl::TPageControl>(*this, "PageControl2");
  PageControl2->SetParent(TabDados);
  PageControl2->SetAlign(vcl::TAlign::alBottom);
  auto subaba = [&](const char* nome, const char* legenda) {
    auto* aba = vcl::Create<vcl::TTabSheet>(*this, nome);
    aba->SetPageControl(PageControl2);
    aba->SetCaption(legenda);
    return aba;
  };
  lugares[kNegociacao] = tabNegociacao = subaba("tabNegociacao", "Negociação");
  lugares[kCondicao] = tabCondicao = subaba("tabCondicao", "Condições");
  lugares[kDadosBancarios] = tabDadosBancarios = subaba("tabDadosBancarios", "Dados Bancários");
  lugares[kExigencias] = tabExigencias = subaba("tabExigencias", "Exigências");
  GroupBoxComissao = vcl::Create<vcl::TGroupBox>(*this, "GroupBoxComissao");
  GroupBoxComissao->SetParent(tabNegociacao);
  GroupBoxComissao->SetCaption("Comissão");
  lugares[kComissao] = GroupBoxComissao;
  auto* incoterms = vcl::Create<vcl::TGroupBox>(*this, "gbIncoterms");
  incoterms->SetParent(tabCondicao);
  incoterms->SetCaption("Incoterms");
  lugares[kIncoterms] = incoterms;
  // The company's trade name on the conditions sub-tab.
  auto* brand = vcl::Create<vcl::TLabel>(*this, "lbBrand");
  brand->SetParent(tabCondicao);
  brand->SetCaption("Brand");
  vcl::CreateBound<vcl::TDBText>(*this, "dtBrand", tabCondicao, fonte, "NOME_FANTASIA");

  for (const Controle& c : kControles) {
    vcl::TWinControl* pai = lugares[static_cast<std::size_t>(c.lugar)];
    const std::string nome = c.nome;
    if (c.tipo == Tipo::Check) {
      auto* box = vcl::Create<vcl::TcxDBCheckBox>(*this, nome);
      box->SetParent(pai);
      box->SetCaption(c.legenda);
      box->SetValueChecked("1");
      box->SetValueUnchecked("0");
      box->SetDataSource(fonte);
      box->SetDataField(c.campo);
      continue;
    }
    if (*c.legenda != '\0') {
      auto* label = vcl::Create<vcl::TLabel>(*this, "lb" + nome);
      label->SetParent(pai);
      label->SetCaption(c.legenda);
    }
    if (c.tipo == Tipo::Memo || c.tipo == Tipo::Memo500) {
      auto* memo = vcl::Create<vcl::TDBMemo>(*this, nome);
      memo->SetParent(pai);
      if (c.tipo == Tipo::Memo500) memo->SetMaxLength(500);
      memo->SetDataSource(fonte);
      memo->SetDataField(c.campo);
      continue;
    }
    if (c.tipo == Tipo::Semana) {
      auto* semana = vcl::Create<vcl::TDBLookupComboBox>(*this, nome);
      semana->SetParent(pai);
      semana->SetListSource(Lista.dsSemanas.get());
      semana->SetKeyField("NUMERO_SEMANA");
      semana->SetListField("SEMANA");
      semana->SetDataSource(fonte);
      semana->SetDataField(c.campo);
      continue;
    }
    vcl::TDBEdit* edit = c.tipo == Tipo::Spin ? vcl::Create<vcl::TcxDBSpinEdit>(*this, nome)
                                              : vcl::Create<vcl::TDBEdit>(*this, nome);
    edit->SetParent(pai);
    if (c.tipo == Tipo::UpperEdit) edit->SetCharCase(vcl::TEditCharCase::ecUpperCase);
    edit->SetDataSource(fonte);
    edit->SetDataField(c.campo);
    if (c.descricao != nullptr) {
      vcl::CreateBound<vcl::TDBText>(*this, "dt" + nome, pai, fonte, c.descricao);
    }
  }
  for (const Radio& r : kRadios) {
    auto* radio = vcl::Create<vcl::TcxDBRadioGroup>(*this, r.nome);
    radio->SetParent(lugares[static_cast<std::size_t>(r.lugar)]);
    radio->SetCaption(r.legenda);
    radio->SetColumns(r.colunas);
    for (const auto& [legenda, valor] : r.itens) radio->AddItem(legenda, valor);
    radio->SetDataSource(fonte);
    radio->SetDataField(r.campo);
  }

  auto edit = [this](const char* nome) { return static_cast<vcl::TDBEdit*>(FindComponent(nome)); };
  DBEdit1 = edit("DBEdit1");
  DBEdit2 = edit("DBEdit2");
  DBEdit3 = edit("DBEdit3");
  DBEdit4 = edit("DBEdit4");
  DBEdit5 = edit("DBEdit5");
  DBEdit6 = edit("DBEdit6");
  DBEdit8 = edit("DBEdit8");
  DBEdit9 = edit("DBEdit9");
  DBEdit10 = edit("DBEdit10");
  DBEdit11 = edit("DBEdit11");
  DBEdit12 = edit("DBEdit12");
  DBEdit13 = edit("DBEdit13");
  DBEdit14 = edit("DBEdit14");
  DBEdit15 = edit("DBEdit15");
  DBEdit16 = edit("DBEdit16");
  dbedtDestinoAbate = edit("dbedtDestinoAbate");
  edtIdioma = edit("edtIdioma");
  dbeComprador = edit("dbeComprador");
  dbeMarca = edit("dbeMarca");
  edtPortoDestino = edit("edtPortoDestino");
  DBMemo1 = static_cast<vcl::TDBMemo*>(FindComponent("DBMemo1"));
  DBMemo3 = static_cast<vcl::TDBMemo*>(FindComponent("DBMemo3"));
  DBMemo7 = static_cast<vcl::TDBMemo*>(FindComponent("DBMemo7"));
  edtShipAnoInicial = static_cast<vcl::TcxDBSpinEdit*>(FindComponent("edtShipAnoInicial"));
  edtShipSemanaFinal = static_cast<vcl::TcxDBSpinEdit*>(FindComponent("edtShipSemanaFinal"));
  cmbShipSemanaInicial =
      static_cast<vcl::TDBLookupComboBox*>(FindComponent("cmbShipSemanaInicial"));
  cmbShipSemanaFinal = static_cast<vcl::TDBLookupComboBox*>(FindComponent("cmbShipSemanaFinal"));
  cbExigencia = static_cast<vcl::TcxDBCheckBox*>(FindComponent("cbExigencia"));
  VexlorDBRadioGroup1 = static_cast<vcl::TcxDBRadioGroup*>(FindComponent("VexlorDBRadioGroup1"));
  VexlorDBRadioGroup2 = static_cast<vcl::TcxDBRadioGroup*>(FindComponent("VexlorDBRadioGroup2"));
  rgPrePagamento = static_cast<vcl::TcxDBRadioGroup*>(FindComponent("rgPrePagamento"));
  SetActiveControl(DBEdit1);
}

db::TField& TF_OrdemVendaExportacaoDetalhe::F(const char* nome) const {
  return Lista.MainTable->FieldByName(nome);
}

bool TF_OrdemVendaExportacaoDetalhe::Inserindo() const {
  return Lista.MainTable->State() == db::dsInsert;
}

void TF_OrdemVendaExportacaoDetalhe::FormCreate(vcl::TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  Dialogos[kProduto] = vcl::Create<TF_OrdemVendaExportacaoDetalheProduto>(
      vcl::Application(),
      vcl::Application().FindComponent("F_OrdemVendaExportacaoDetalheProduto") == nullptr
          ? "F_OrdemVendaExportacaoDetalheProduto"
          : "",
      *this);
}

void TF_OrdemVendaExportacaoDetalhe::FormDestroy(vcl::TObject*) {
  for (auto& dialogo : Dialogos) {
    if (vcl::TCustomForm* form = dialogo.Get()) form->Free();
  }
}

void TF_OrdemVendaExportacaoDetalhe::reiniciaControlesTela() {
  abriuProdutosInvoice = false;
  abriuProducao = false;
  abriuInvoice = false;
  abriuFinanceiro = false;
  abriuRemessaArmazem = false;
  abriuDocumentos = false;
  abriuDocsAnexos = false;
}

void TF_OrdemVendaExportacaoDetalhe::buscaParametrosExp() {
  if (!Lista.MainTable->Active()) return;
  const rtl::Variant empresa = F("CODIGO_EMPRESA").Value();
  Q_ParametroExportacao->Close();
  Q_ParametroExportacao->ParamByName("codigo_empresa").SetValue(empresa);
  Q_ParametroExportacao->Open();
  RegrasProforma();
  const int matriz = empresa.IsNull() ? 0 : EmpresaDaFilial(empresa.AsDouble());
  if (!empresa.IsNull() && matriz != static_cast<int>(empresa.AsDouble())) {
    Q_ParametroMatriz->Close();
    Q_ParametroMatriz->ParamByName("codigo_empresa_matriz").SetAsFloat(matriz);
    Q_ParametroMatriz->Open();
  }
}

void TF_OrdemVendaExportacaoDetalhe::ConfiguraAbasCategoria() {
  const bool contrato = rgCategoria->ItemIndex() == 0;
  TabInvoices->SetTabVisible(contrato);
  TabDocumento->SetTabVisible(contrato);
  TabDocsAnexos->SetTabVisible(contrato);
  tabOrdensPagamento->SetTabVisible(contrato);
  TabFinanceiro->SetTabVisible(contrato && !vAtivaControleFinanceiroNaOrdemPagamento);
  buscaParametrosExp();
}

void TF_OrdemVendaExportacaoDetalhe::rgCategoriaPropertiesChange(vcl::TObject*) {
  ConfiguraAbasCategoria();
}

void TF_OrdemVendaExportacaoDetalhe::rgCategoriaClick(vcl::TObject*) {
  const bool contrato = rgCategoria->ItemIndex() == 0;
  pnlTipo->SetEnabled(contrato);
  pnlTipo->SetVisible(contrato);
}

void TF_OrdemVendaExportacaoDetalhe::rdgTipoClick(vcl::TObject*) {
  if (rgCategoria->ItemIndex() != 0) return;
  const int tipo = rdgTipo->ItemIndex();
  const bool informar_compra =
      Q_ParametroExportacao->Active() && !Q_ParametroExportacao->IsEmpty() &&
      Q_ParametroExportacao->FieldByName("INFORMAR_ORDEM_COMPRA").AsFloat() == 1;
  TabLinhaProducao->SetTabVisible(tipo == 0);
  tabOrdemCompra->SetTabVisible(tipo == 2 || informar_compra);
}

void TF_OrdemVendaExportacaoDetalhe::CarregaInvoices() {
  Q_Invoice->Close();
  Q_Invoice->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_Invoice->ParamByName("id_invoice").Clear();
  Q_Invoice->ParamByName("utiliza_valor_base_fob")
      .SetValue(Q_ParametroExportacao->Active() && !Q_ParametroExportacao->IsEmpty()
                    ? Q_ParametroExportacao->FieldByName("UTILIZA_VALOR_BASE_FOB").Value()
                    : rtl::Variant(0));
  Q_Invoice->Open();
}

void TF_OrdemVendaExportacaoDetalhe::TabDadosShow(vcl::TObject*) {
  if (Lista.MainTable->Active()) {
    buscaParametrosExp();
    CarregaInvoices();
    ConfiguraCamposComissao(Q_Invoice->IsEmpty());
  }
  PageControl2->SetActivePage(tabNegociacao);
  vcl::Application().ProcessMessages();
}

void TF_OrdemVendaExportacaoDetalhe::AtivaAba(vcl::TTabSheet* aba) {
  PageControl1->SetActivePage(aba);
  PageControl1Change(PageControl1);
}

void TF_OrdemVendaExportacaoDetalhe::FormShow(vcl::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  numeroProformaOld = F("NUMERO_PROFORMA").AsString();
  empresaMatriz = EmpresaDaFilial(F("CODIGO_EMPRESA").AsFloat());
  reiniciaControlesTela();
  PageControl1->SetActivePage(TabDados);
  buscaParametrosExp();
  TabDocumento->SetTabVisible(false);
  AjustaLegendaValores();
  // The attachment folder under the user's temporary folder, else under
  // the platform's.
  const std::optional<std::string> temp = os::TempPath();
  TempDir = temp.value_or("");
  PastaAnexos = (temp ? *temp : std::string("/tmp/")) + "NAVIR/";
  std::error_code erro;
  std::filesystem::create_directories(PastaAnexos, erro);
  TabDadosShow(TabDados);
  HabilitaMoeda(F("ID_ORDEM_VENDA").Value());
  DBEdit6Exit(DBEdit6);
  HabilitaPrePagamento();
  BloqueiaCamposProforma();
  rgCategoria->SetEnabled(Inserindo());
  rdgTipo->SetEnabled(Inserindo());
  const rtl::Variant financeiro =
      BuscaValor("NAVIR_VEN.PARAMETRO_EXPORTACAO", "NVL(ATIVA_CONTROLE_FINANCEIRO_OP, 0)",
                 "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value());
  vAtivaControleFinanceiroNaOrdemPagamento = !financeiro.IsNull() && financeiro.AsDouble() == 1;
  ConfiguraAbasCategoria();
  if (Inserindo()) F("MARCA").SetValue(Lista.Q_Empresa->FieldByName("NOME_FANTASIA").Value());
  rgCategoriaClick(rgCategoria);
  rdgTipoClick(rdgTipo);
  AjustaColunasProduto();
  tbContraMarca->SetTabVisible(F("EXIGE_CONTROLE_CONTRA_MARCA").AsFloat() == 1);
}

void TF_OrdemVendaExportacaoDetalhe::FormActivate(vcl::TObject* Sender) {
  TF_DetailGrid5::FormActivate(Sender);
}

void TF_OrdemVendaExportacaoDetalhe::B_GravaClick(vcl::TObject* Sender) {
  FocaControle(DBEdit1);
  PostaPendente(*Q_Invoice);
  PostaPendente(*Q_Desconto);
  TF_DetailGrid5::B_GravaClick(Sender);
}

void TF_OrdemVendaExportacaoDetalhe::B_NovoClick(vcl::TObject* Sender) {
  FocaControle(DBEdit1);
  PostaPendente(*Q_Invoice);
  PostaPendente(*Q_Desconto);
  TF_DetailGrid5::B_NovoClick(Sender);
  if (Inserindo()) {
    rgCategoria->SetEnabled(true);
    rdgTipo->SetEnabled(true);
  }
  rgCategoriaClick(rgCategoria);
  rdgTipoClick(rdgTipo);
}

void TF_OrdemVendaExportacaoDetalhe::B_SairClick(vcl::TObject* Sender) {
  FocaControle(DBEdit1);
  TF_DetailGrid5::B_SairClick(Sender);
}

void TF_OrdemVendaExportacaoDetalhe::FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) {
  TF_DetailGrid5::FormClose(Sender, Action);
  // Cancel keeps the form open with its datasets as they are.
  if (Action == vcl::TCloseAction::caNone) return;
  Q_Invoice->Close();
}

void TF_OrdemVendaExportacaoDetalhe::PageControl1Change(vcl::TObject*) {
  vcl::TTabSheet* aba = PageControl1->ActivePage();
  if (aba == TabProdutos) {
    db::TQuery& ordem = *Lista.MainTable;
    if (EmEdicao(ordem)) {
      ordem.Post();
      ordem.Edit();
    }
    if (!abriuProdutosInvoice) CarregaProdutos();
    abriuProdutosInvoice = true;
  } else if (aba == TabLinhaProducao) {
    abriuProducao = true;
  } else if (aba == TabInvoices) {
    if (!abriuInvoice) {
      CarregaInvoices();
      AjustaColunasTransporte();
      const rtl::Variant osgt = ParametroExp("UTILIZA_INTEGRACAO_OSGT");
      const rtl::Variant editar = ParametroExp("OSGT_PERMITE_EDITAR_INVOICE");
      if (!osgt.IsNull() && osgt.AsDouble() == 1 && !editar.IsNull() && editar.AsDouble() == 0) {
        b_modifica->SetEnabled(!Q_Invoice->IsEmpty());
      }
    }
    abriuInvoice = true;
  } else if (aba == TabFinanceiro) {
    if (!abriuFinanceiro) CarregaDescontos();
    abriuFinanceiro = true;
  } else if (aba == TabDocumento) {
    abriuDocumentos = true;
  } else if (aba == TabDocsAnexos) {
    abriuDocsAnexos = true;
  }
}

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

bool TF_OrdemVendaExportacaoDetalhe::ValidaQuantidadeProduzida(db::TDataSet& Item) {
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
  q.ParamByName("codigo_produto")
      .SetAsString(Item.FieldByName("CODIGO_PRODUTO").OldValue().AsString());
  q.Open();
  const db::TField& quantidade = Item.FieldByName("QUANTIDADE");
  if (quantidade.Value() == quantidade.OldValue()) return true;
  const bool por_peso = Item.FieldByName("TIPO_UNIDADE").AsString() != "U";
  const db::TField& produzido = q.FieldByName(por_peso ? "PESO" : "QUANTIDADE");
  if (quantidade.AsFloat() < produzido.AsFloat()) {
    vcl::MessageDlg(
        "Operação não Permitida! A Quantidade da Ordem de Venda não pode ser menor que a "
        "produzida(" +
            produzido.AsString() + ")",
        vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    Item.Cancel();
    return false;
  }
  return true;
}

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

bool TF_OrdemVendaExportacaoDetalhe::permiteAlterarProforma() {
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(
      "SELECT /*PRG# 7313*/ COUNT(*) FROM NAVIR_PCP.ITEM_TABELA_PCP\n"
      " WHERE ID_ORDEM_VENDA = :id_ordem_venda");
  q.ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  q.Open();
  return q.Fields(0).AsInteger() == 0;
}
