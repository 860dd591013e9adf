#include "U_ParametroExportacaoDetalhe.h"

#include <array>
#include <string_view>

#include "U_NAVIR.h"

vcl::ComponentRef<TF_ParametroExportacaoDetalhe> F_ParametroExportacaoDetalhe;

namespace {

// Where a control sits: the top panel, one of the 13 tab sheets (in their
// order), the inner "Thomson Reuters" sheet or a group of the payment-order
// sheet.
enum Lugar : int {
  kPainel = -1,
  kGeral = 0,
  kFinanceiro,
  kFaturamento,
  kRemessa,
  kMascaras,
  kFechamento,
  kContainer,
  kProforma,
  kComissao,
  kInvoice,
  kContrato,
  kIntegracao,
  kOrdemPagamento,
  kThomsonReuters,
  kSaldo,
  kAdiantamento,
  kLugares
};

constexpr std::array<const char*, 13> kAbas = {"Geral",           "Financeiro",
                                               "Faturamento",     "Remessa Armazenagem",
                                               "Máscaras",        "Fechamento da Expedição",
                                               "Container",       "Proforma",
                                               "Comissão",        "Invoice",
                                               "Contrato Câmbio", "Integração",
                                               "Ordem Pagamento"};

enum class Tipo { Edit, Memo, Check, CxCheck };

// One data control: an edit (with its caption on a label beside it and, when
// given, the description field shown next to it), a memo or a check box
// (caption on the box; '1' checked, '0' unchecked).
struct Controle {
  int lugar;
  Tipo tipo;
  const char* nome;
  const char* campo;
  const char* legenda;
  const char* descricao = nullptr;
};

const Controle kControles[] = {
    {kPainel, Tipo::Edit, "DBEdit1", "CODIGO_EMPRESA", "Empresa", "RAZAO_SOCIAL_EMPRESA"},
    {kGeral, Tipo::Edit, "DBEdit15", "CODIGO_EQUIPE_VENDA", "Equipe de Venda",
     "DESCRICAO_EQUIPE_VENDA"},
    {kGeral, Tipo::Check, "cbUtilizaValorBaseFOB", "UTILIZA_VALOR_BASE_FOB",
     "Utiliza Valor na Base FOB"},
    {kGeral, Tipo::Check, "cbUtilizaEspecificacaoProduto", "UTILIZA_ESPECIFICACAO_PRODUTO",
     "Utiliza Especificação do Produto"},
    {kGeral, Tipo::Check, "cbDistribuiProducaoEncomendada", "DISTRIBUI_PRODUCAO_ENCOMENDADA",
     "Distribuição de Produção Encomendada"},
    {kGeral, Tipo::Check, "cbObrigaCompradorOrdemVenda", "OBRIGA_COMPRADOR_ORDEM_VENDA",
     "Obrigatório informar o Comprador na Ordem de Venda"},
    {kGeral, Tipo::Check, "cbInformarOrdemCompra", "INFORMAR_ORDEM_COMPRA",
     "Informar Ordem de Compra na Ordem de Venda"},
    {kFinanceiro, Tipo::Edit, "DBEdit2", "CODIGO_ESPECIE_TITULO", "Espécie",
     "DESCRICAO_ESPECIE_TITULO"},
    {kFinanceiro, Tipo::Edit, "DBEdit4", "CODIGO_OBJETO_CUSTO", "Objeto Custo",
     "DESCRICAO_OBJETO_CUSTO"},
    {kFinanceiro, Tipo::Edit, "DBEdit5", "CODIGO_EMPENHO", "Empenho", "DESCRICAO_EMPENHO"},
    {kFinanceiro, Tipo::Check, "cbValidaPrePagtoFaturamento", "VALIDA_PRE_PAGTO_FATURAMENTO",
     "Valida Pré-Pagamento na Produção ou Faturamento"},
    {kFinanceiro, Tipo::Edit, "edtPrevisaoSaida", "DIAS_PREVISAO_SAIDA", "Previsão Saída"},
    {kFinanceiro, Tipo::Edit, "edtGatilhoPagamento", "DIAS_GATILHO_PAGAMENTO", "Gatilho Pagamento"},
    {kFinanceiro, Tipo::Edit, "DBE_ProvisaoCC", "CONTA_PROVISAO", "Conta Contábil",
     "DESC_CC_PROVISAO"},
    {kFinanceiro, Tipo::Edit, "DBE_ProvisaoHistorico", "COD_HISTORICO_PROVISAO", "Histórico",
     "DESC_HISTORICO_PROVISAO"},
    {kFaturamento, Tipo::Edit, "DBEdit3", "INSTRUCAO_PRORROGACAO_BL",
     "Instr. Correção Venc. Baseado BL", "DESCRICAO_INSTRUCAO_COBRANCA"},
    {kFaturamento, Tipo::Edit, "DBEdit16", "INSTRUCAO_VENCIMENTO_ORIGINAL",
     "Instr. Correção Venc. Original Baseado BL", "DESC_INSTRUCAO_VENC_ORIGINAL"},
    {kFaturamento, Tipo::Edit, "DBEdit6", "INSTRUCAO_DESCONTO", "Instrução Desconto",
     "DESCRICAO_INSTRUCAO_DESCONTO"},
    {kFaturamento, Tipo::Memo, "DBMemo1", "MENSAGEM_NOTA_FISCAL", "Observação Nota Fiscal"},
    {kFaturamento, Tipo::Check, "cbUtilizaMoedaOrdemVenda", "UTILIZA_MOEDA_ORDEM_VENDA",
     "Utiliza Moeda da Ordem de Venda "},
    {kFaturamento, Tipo::Check, "cbImprimiValorFaturaDanfExp", "IMPRIMI_VALOR_FATURA_DANF_EXP",
     "Imprime dados da fatura no DANFE"},
    {kFaturamento, Tipo::Check, "cbAtivaVendaFinsExportacao", "ATIVA_VENDA_FINS_EXPORTACAO",
     "Ativar \"Venda para Fins de Exportação\" na Ordem de Venda"},
    {kRemessa, Tipo::Edit, "DBEdit7", "SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria Pedido",
     "DESCRICAO_CATEGORIA_PEDIDO"},
    {kRemessa, Tipo::Edit, "DBEdit8", "NUMERO_TABELA", "Tabela de Preço", "DESCRICAO_TABELA_PRECO"},
    {kRemessa, Tipo::Edit, "DBEdit9", "CODIGO_CONDICAO_PAGAMENTO", "Condição Pagamento",
     "DESCRICAO_CONDICAO_PAGAMENTO"},
    {kRemessa, Tipo::Edit, "DBEdit10", "ID_ESPECIE_COBRANCA", "Espécie de Cobrança",
     "DESCRICAO_ESPECIE_COBRANCA"},
    {kMascaras, Tipo::Edit, "DBEdit11", "MASCARA_CERTIFICADO_SANITARIO", "Certificado Sanitário"},
    {kMascaras, Tipo::Edit, "DBEdit12", "MASCARA_NUMERO_CONTAINER", "Número Container"},
    {kMascaras, Tipo::Edit, "DBEdit13", "MASCARA_REFERENCIA_FRIGORIFICO",
     "No. Referência Frigorífico"},
    {kMascaras, Tipo::Edit, "DBEdit14", "MASCARA_NUMERO_INVOICE", "Número Invoice"},
    {kMascaras, Tipo::Edit, "DBEdit17", "MASCARA_CONTRATO_CAMBIO", "Contrato de Câmbio"},
    {kMascaras, Tipo::Edit, "DBEdit18", "MASCARA_NUMERO_RE", "Número RE"},
    {kMascaras, Tipo::Edit, "DBEdit21", "MASCARA_NUMERO_SD", "Número SD"},
    {kFechamento, Tipo::Edit, "edtPercentTolerancia", "PERCENT_TOLERANCIA_EXPEDICAO", "%"},
    {kFechamento, Tipo::Edit, "edtPesoTolerancia", "PESO_TOLERANCIA_EXPEDICAO", "Kg"},
    {kContainer, Tipo::Check, "cbPermiteAlterarVlrContainer", "PERMITE_ALTERAR_VLR_CONTAINER",
     "Permite alterar o Valor dos Itens do Container"},
    {kContainer, Tipo::Edit, "DBEdit19", "OCORRENCIA_VENCIMENTO", "Frete Companhia",
     "DESC_OCORRENCIA_VENCIMENTO"},
    {kContainer, Tipo::Edit, "DBEdit20", "OCORRENCIA_VENCIMENTO_ORIGINAL", "Vencimento Original",
     "DESC_OCORRENCIA_VENC_ORIGINAL"},
    {kContainer, Tipo::Check, "cbIncluiValorContainerXML", "INCLUI_VALOR_CONTAINER_XML",
     "Inclui Valor do Seguro de Carga do Container no XML da Nota de Venda"},
    {kContainer, Tipo::Edit, "dbeValorCoberturaContainer", "VALOR_COBERTURA_CONTAINER",
     "Valor Cobertura Container"},
    {kProforma, Tipo::Check, "cbUtilizaProforma", "UTILIZA_PROFORMA",
     "Utiliza Proforma (A ativação desse campo torna obrigatório o uso da Proforma)"},
    {kProforma, Tipo::Check, "cbUtilizaWorkflowProforma", "UTILIZA_WORKFLOW_PROFORMA",
     "Utiliza Workflow para Aprovação da Proforma"},
    {kProforma, Tipo::Edit, "edtAutoTexto", "ID_AUTO_TEXTO", "Auto Texto", "DESC_AUTO_TEXTO"},
    {kProforma, Tipo::Edit, "dbeEmail", "EMAIL_PROFORMA", "E-Mail Destinatário"},
    {kProforma, Tipo::Check, "cbNumeracaoAutomaticaProforma", "NUMERACAO_AUTOMATICA_PROFORMA",
     "Numeração Automática Proforma"},
    {kProforma, Tipo::Edit, "edtPrefixoProforma", "PREFIXO_NUMERACAO_PROFORMA", "Prefixo"},
    {kProforma, Tipo::Edit, "edtUltimoNumeroProforma", "ULTIMO_NUMERO_PROFORMA", "Último número"},
    {kProforma, Tipo::Check, "cbUtilizaProcessoWebProforma", "UTILIZA_PROCESSO_WEB_PROFORMA",
     "Utiliza Processo Aceite WEB"},
    {kProforma, Tipo::Edit, "edtURLCriptograficaProforma", "URL_CRIPTOGRAFIA_PROFORMA",
     "URL Criptografica"},
    {kProforma, Tipo::Edit, "edtURLAplicacaoWEBProforma", "URL_PROCESSO_WEB_PROFORMA",
     "URL Aplicação WEB"},
    {kProforma, Tipo::Edit, "edtAutoTextoProcessoWEBProforma", "ID_AUTO_TEXTO_PROC_WEB_PROFOR",
     "Auto Texto", "DECR_AUTO_TEXTO_PROC_WEB_PRO"},
    {kComissao, Tipo::Edit, "DBEdit24", "CODIGO_AGENTE_PADRAO", "Agente Padrão", "RAZAO_SOCIAL"},
    {kInvoice, Tipo::Check, "cbNumeracaoAutomaticaInvoice", "NUMERACAO_AUTOMATICA_INVOICE",
     "Numeração Automática Invoice"},
    {kInvoice, Tipo::Edit, "edtUltimoNumeroInvoice", "ULTIMO_NUMERO_INVOICE", "Último número"},
    {kInvoice, Tipo::Edit, "edtSufixoInvoice", "SUFIXO_NUMERACAO_INVOICE", "Sufixo"},
    {kContrato, Tipo::Edit, "DBEEspecieTitulo", "COD_ESP_PAGAR", "Espécie Título Pagar",
     "DESC_ESP_PAGAR"},
    {kContrato, Tipo::Check, "cbGerarTitMoedaContrato", "GERAR_TIT_MOEDA_CONTRATO",
     "Gerar Título Pagar na Moeda de Contrato"},
    {kContrato, Tipo::Edit, "edtTipoBaixaInvoice", "TIPO_BAIXA_REC_CONTRATO_CAMBIO",
     "Recebimento Invoice", "DESC_BAIXA_REC_CONTRATO_CAMBIO"},
    {kContrato, Tipo::Edit, "edtContaRecAcrescimo", "CONTA_REC_ACRESCIMO", "Variação Cambial Ativa",
     "DESCRICAO_REC_ACRESCIMO"},
    {kContrato, Tipo::Edit, "edtContaRecDesconto", "CONTA_REC_DESCONTO", "Variação Cambial Passiva",
     "DESCRICAO_REC_DESCONTO"},
    {kContrato, Tipo::Edit, "edtTipoBaixaContratoCambio", "TIPO_BAIXA_PAG_CONTRATO_CAMBIO",
     "Pagamento Contrato Câmbio", "DESC_BAIXA_PAG_CONTRATO_CAMBIO"},
    {kContrato, Tipo::Edit, "edtContaPagAcrescimo", "CONTA_PAG_ACRESCIMO", "Variação Cambial Ativa",
     "DESCRICAO_PAG_ACRESCIMO"},
    {kContrato, Tipo::Edit, "edtContaPagDesconto", "CONTA_PAG_DESCONTO", "Variação Cambial Passiva",
     "DESCRICAO_PAG_DESCONTO"},
    {kContrato, Tipo::Check, "cbPermiteVincContratoInvoice", "PERMITE_VINC_CONTRATO_INVOICE",
     "Permitir Vincular Contrato Câmbio através do cadastro de Invoice"},
    {kContrato, Tipo::Check, "cbPermiteLiqContratoInvoice", "PERMITE_LIQ_CONTRATO_INVOICE",
     "Permitir Liquidar Contrato Câmbio através do cadastro de Invoice"},
    {kContrato, Tipo::Edit, "edtHistoricoPronto", "HISTORICO_LIBERACAO_PRONTO", " Contrato Pronto",
     "HISTORICO_DESC"},
    {kContrato, Tipo::Edit, "edtAcc", "HISTORICO_LIBERACAO_ACC", "Contrato ACC",
     "HISTORICO_ACC_DESC"},
    {kContrato, Tipo::Edit, "edtAce", "HISTORICO_LIBERACAO_ACE", "Contrato ACE",
     "HISTORICO_ACE_DESC"},
    {kThomsonReuters, Tipo::CxCheck, "cxUtilizaIntegracaoOSGT", "UTILIZA_INTEGRACAO_OSGT",
     "Utiliza Integração Sistema OSGT"},
    {kThomsonReuters, Tipo::Edit, "edtCodigoAPI", "INTEGRACAO_API_OSGT", "Cadastro API",
     "DESC_API"},
    {kThomsonReuters, Tipo::Edit, "edtCodigoParceiros", "ID_INTEGRACAO_RECURSO_PARCEIRO",
     "Recurso Integração Parceiros", "NOME_RECURSO"},
    {kThomsonReuters, Tipo::Check, "cbOSGTPermiteEditarInvoice", "OSGT_PERMITE_EDITAR_INVOICE",
     "Permite Editar Invoice"},
    {kThomsonReuters, Tipo::Check, "cbOSGTPermiteEditarContainer", "OSGT_PERMITE_EDITAR_CONTAINER",
     "Permite Editar Container"},
    {kThomsonReuters, Tipo::Check, "cbOSGTPermiteEditarContrato", "OSGT_PERMITE_EDITAR_CONTRATO",
     "Permite Editar Contrato Cambio"},
    {kOrdemPagamento, Tipo::Check, "cbAtivaControleFinanceiroOP", "ATIVA_CONTROLE_FINANCEIRO_OP",
     " Ativa Controle Financeiro na Ordem de Pagamento "},
    {kSaldo, Tipo::Edit, "dbeTipoBaixaInvoiceSaldo", "TIPO_BAIXA_INVOICE", "Tipo de Baixa",
     "DESC_BAIXA_OP"},
    {kSaldo, Tipo::Edit, "dbeHistoricoInvoiceSaldo", "CODIGO_HISTORICO_SALDO", "Histórico",
     "HISTORICO_DESC_OP_SALDO"},
    {kSaldo, Tipo::Edit, "dbeEspecieInvoiceSaldo", "ESPECIE_MOVIMENTO_SALDO", "Espécie"},
    {kAdiantamento, Tipo::Edit, "dbeHistoricoInvoiceAdiantamento", "CODIGO_HISTORICO_ADIANTAMENTO",
     "Histórico", "HISTORICO_DESC_OP_ADIANT"},
    {kAdiantamento, Tipo::Edit, "dbeEspecieInvoiceAdiantamento", "ESPECIE_MOVIMENTO_ADIANTAMENTO",
     "Espécie"},
};

// The radio groups: item i stores values[i].
struct Radio {
  int lugar;
  const char* nome;
  const char* campo;
  const char* legenda;
  std::array<const char*, 2> itens;
  std::array<const char*, 2> valores;
  int colunas = 1;
};

const Radio kRadios[] = {
    {kFaturamento,
     "rgTipoTransferencia",
     "TIPO_TRANSFERENCIA",
     "Tipo Transferência",
     {"Transfere entre Filiais", "Transfere para a Empresa da Invoice"},
     {"F", "I"}},
    {kFechamento,
     "rgComportamentoNumeroContainer",
     "COMPORTAMENTO_NUMERO_CONTAINER",
     "Número Container",
     {"Atualizar a Ordem Venda", "Conferir com a Ordem de Venda"},
     {"A", "C"},
     2},
    {kFechamento,
     "rgTipoToleranciaExpedicao",
     "TIPO_TOLERANCIA_EXPEDICAO",
     "Tolerância",
     {"Percentual", "Peso"},
     {"E", "P"}},
    {kThomsonReuters,
     "rgOSGTEnvioExpedicao",
     "OSGT_ENVIO_EXPEDICAO",
     "Tipo Processo",
     {"Síncrono", "Assíncrono"},
     {"S", "A"}},
    {kThomsonReuters,
     "rgOSGTEnvioExpedicaoPacote",
     "OSGT_ENVIO_EXPEDICAO_PACOTE",
     "Tamanho Pacote",
     {"Vários", "Único"},
     {"V", "U"}},
};

// Labels and edits of the payment-order groups that only show the species
// of the chosen history.
constexpr int kTagEspecie = 99;

}  // namespace

TF_ParametroExportacaoDetalhe::TF_ParametroExportacaoDetalhe(db::TDataSource* source) {
  SetCaption("Detalhes Parâmetro do Módulo Exportação");
  CriaControles(source);
  Q_ContaContabil = std::make_unique<db::TQuery>();
  Q_ContaContabil->SetName("Q_ContaContabil");
  Q_ContaContabil->SetDatabaseName("Data_Base");
  Q_ContaContabil->SQL().SetText(
      "SELECT /*PRG# 7307*/ A.CODIGO_EMPENHO, A.POSSUI_CENTRO_CUSTO, A.POSSUI_OBJETO_CUSTO,\n"
      "       A.CODIGO_OBJETO_CUSTO, A.CODIGO_CONTA_CONTABIL, A.CONTA, O.DESCRICAO\n"
      "  FROM (SELECT E.CODIGO_EMPENHO, C.POSSUI_CENTRO_CUSTO, C.CODIGO_CONTA_CONTABIL, C.CONTA,\n"
      "               (SELECT COUNT(*) FROM NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO X\n"
      "                 WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL)"
      " POSSUI_OBJETO_CUSTO,\n"
      "               (SELECT DECODE(COUNT(*), 1, MAX(X.CODIGO_OBJETO_CUSTO), NULL)\n"
      "                  FROM NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO X\n"
      "                 WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL)"
      " CODIGO_OBJETO_CUSTO\n"
      "          FROM NAVIR_GER.EMPENHO E, NAVIR_FIS.CONTA_CONTABIL C\n"
      "         WHERE E.CODIGO_EMPENHO = :codigo_empenho\n"
      "           AND C.CONTA = E.CODIGO_EMPENHO\n"
      "           AND (C.CODIGO_EMPRESA = :codigo_empresa\n"
      "                OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NAVIR_FIS.FILIAL F\n"
      "                                         WHERE F.CODIGO_EMPRESA_FILIAL ="
      " :codigo_empresa))) A,\n"
      "       NAVIR_GER.OBJETO_CUSTO O\n"
      " WHERE O.CODIGO_OBJETO_CUSTO(+) = A.CODIGO_OBJETO_CUSTO");
}

void TF_ParametroExportacaoDetalhe::CriaControles(db::TDataSource* source) {
  std::array<vcl::TWinControl*, kLugares> lugares{};
  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alTop);
  PageControl1 = vcl::Create<vcl::TPageControl>(*this, "PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetAlign(vcl::TAlign::alClient);
  for (std::size_t i = 0; i < kAbas.size(); ++i) {
    auto* aba = vcl::Create<vcl::TTabSheet>(*this, "TabSheet" + std::to_string(i + 1));
    aba->SetPageControl(PageControl1);
    aba->SetCaption(kAbas[i]);
    lugares[i] = aba;
  }
  PageControl2 = vcl::Create<vcl::TPageControl>(*this, "PageControl2");
  PageControl2->SetParent(lugares[kIntegracao]);
  PageControl2->SetAlign(vcl::TAlign::alClient);
  auto* thomson = vcl::Create<vcl::TTabSheet>(*this, "tsThomsonReuters");
  thomson->SetPageControl(PageControl2);
  thomson->SetCaption("Thomson Reuters");
  lugares[kThomsonReuters] = thomson;
  auto grupo = [&](const char* nome, const char* legenda) {
    auto* g = vcl::Create<vcl::TGroupBox>(*this, nome);
    g->SetParent(lugares[kOrdemPagamento]);
    g->SetCaption(legenda);
    return g;
  };
  lugares[kSaldo] = grupo("gbLiquidacaoSaldo", " Liquidação Invoices - Saldo ");
  lugares[kAdiantamento] =
      grupo("gbLiquidacaoAdiantamento", " Liquidação Invoices - Adiantamentos ");
  auto pai = [&](int lugar) -> vcl::TWinControl* {
    return lugar == kPainel ? Panel1 : lugares[static_cast<std::size_t>(lugar)];
  };

  for (const Controle& c : kControles) {
    vcl::TWinControl* parent = pai(c.lugar);
    const std::string nome = c.nome;
    if (c.tipo == Tipo::Check || c.tipo == Tipo::CxCheck) {
      vcl::TDBCheckBox* box = c.tipo == Tipo::CxCheck ? vcl::Create<vcl::TcxDBCheckBox>(*this, nome)
                                                      : vcl::Create<vcl::TDBCheckBox>(*this, nome);
      box->SetParent(parent);
      box->SetCaption(c.legenda);
      box->SetValueChecked("1");
      box->SetValueUnchecked("0");
      box->SetDataSource(source);
      box->SetDataField(c.campo);
      continue;
    }
    auto* label = vcl::Create<vcl::TLabel>(*this, "lb" + nome);
    label->SetParent(parent);
    label->SetCaption(c.legenda);
    if (c.tipo == Tipo::Memo) {
      auto* memo = vcl::Create<vcl::TDBMemo>(*this, nome);
      memo->SetParent(parent);
      memo->SetDataSource(source);
      memo->SetDataField(c.campo);
      continue;
    }
    auto* edit = vcl::Create<vcl::TDBEdit>(*this, nome);
    edit->SetParent(parent);
    edit->SetDataSource(source);
    edit->SetDataField(c.campo);
    if (c.descricao != nullptr) {
      auto* texto = vcl::Create<vcl::TDBText>(*this, "dt" + nome);
      texto->SetParent(parent);
      texto->SetDataSource(source);
      texto->SetDataField(c.descricao);
    }
  }
  for (const Radio& r : kRadios) {
    auto* radio = vcl::Create<vcl::TDBRadioGroup>(*this, r.nome);
    radio->SetParent(pai(r.lugar));
    radio->SetCaption(r.legenda);
    radio->SetColumns(r.colunas);
    for (std::size_t i = 0; i < r.itens.size(); ++i) {
      radio->Items().Add(r.itens[i]);
      radio->Values().Add(r.valores[i]);
    }
    radio->SetDataSource(source);
    radio->SetDataField(r.campo);
  }

  auto edit = [this](const char* nome) { return static_cast<vcl::TDBEdit*>(FindComponent(nome)); };
  DBEdit1 = edit("DBEdit1");
  DBEdit4 = edit("DBEdit4");
  DBEdit5 = edit("DBEdit5");
  DBEdit7 = edit("DBEdit7");
  DBMemo1 = static_cast<vcl::TDBMemo*>(FindComponent("DBMemo1"));
  dbeEmail = edit("dbeEmail");
  dbeValorCoberturaContainer = edit("dbeValorCoberturaContainer");
  edtURLCriptograficaProforma = edit("edtURLCriptograficaProforma");
  edtURLAplicacaoWEBProforma = edit("edtURLAplicacaoWEBProforma");
  edtAutoTextoProcessoWEBProforma = edit("edtAutoTextoProcessoWEBProforma");
  cxUtilizaIntegracaoOSGT =
      static_cast<vcl::TcxDBCheckBox*>(FindComponent("cxUtilizaIntegracaoOSGT"));
  edtCodigoAPI = edit("edtCodigoAPI");
  edtCodigoParceiros = edit("edtCodigoParceiros");
  dbeTipoBaixaInvoiceSaldo = edit("dbeTipoBaixaInvoiceSaldo");
  dbeHistoricoInvoiceSaldo = edit("dbeHistoricoInvoiceSaldo");
  dbeEspecieInvoiceSaldo = edit("dbeEspecieInvoiceSaldo");
  dbeHistoricoInvoiceAdiantamento = edit("dbeHistoricoInvoiceAdiantamento");
  dbeEspecieInvoiceAdiantamento = edit("dbeEspecieInvoiceAdiantamento");
  lbEmpenho = static_cast<vcl::TLabel*>(FindComponent("lbDBEdit5"));

  // The species follow the chosen history: read-only, their labels marked
  // and disabled.
  for (vcl::TDBEdit* especie : {dbeEspecieInvoiceSaldo, dbeEspecieInvoiceAdiantamento}) {
    especie->SetReadOnly(true);
    auto* label = static_cast<vcl::TLabel*>(FindComponent("lb" + especie->Name()));
    label->SetTag(kTagEspecie);
    label->SetEnabled(false);
  }
  static_cast<vcl::TDBRadioGroup*>(FindComponent("rgOSGTEnvioExpedicaoPacote"))->SetEnabled(false);
}

void TF_ParametroExportacaoDetalhe::FormCreate(vcl::TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  FirstTabField = DBEdit1;
}

void TF_ParametroExportacaoDetalhe::FormShow(vcl::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  const rtl::Variant plano = ValorConfiguracao("plano_contas_unificado");
  plano_contas_unificado = plano.IsNull() ? 0 : plano.AsInteger();
  if (MainTable != nullptr && MainTable->State() != db::dsInsert && plano_contas_unificado == 1) {
    verifica_conta_contabil(MainTable->FieldByName("CODIGO_EMPENHO").AsFloat());
  }
  lbEmpenho->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
  PageControl1->SetActivePageIndex(0);
}

void TF_ParametroExportacaoDetalhe::TravaObjetoCusto(bool trava) { DBEdit4->SetReadOnly(trava); }

void TF_ParametroExportacaoDetalhe::verifica_conta_contabil(double codigo_empenho) {
  Q_ContaContabil->Close();
  Q_ContaContabil->ParamByName("codigo_empenho").SetAsFloat(codigo_empenho);
  Q_ContaContabil->ParamByName("codigo_empresa")
      .SetAsFloat(MainTable->FieldByName("CODIGO_EMPRESA").AsFloat());
  Q_ContaContabil->Open();
  if (MainTable->State() != db::dsEdit && MainTable->State() != db::dsInsert) MainTable->Edit();
  const std::int64_t centro = Q_ContaContabil->FieldByName("POSSUI_CENTRO_CUSTO").AsInteger();
  const std::int64_t objetos = Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO").AsInteger();
  db::TField& objeto = MainTable->FieldByName("CODIGO_OBJETO_CUSTO");
  db::TField& descricao = MainTable->FieldByName("DESCRICAO_OBJETO_CUSTO");
  if (centro == 1 && objetos == 1) {
    objeto.SetValue(Q_ContaContabil->FieldByName("CODIGO_OBJETO_CUSTO").Value());
    descricao.SetValue(Q_ContaContabil->FieldByName("DESCRICAO").Value());
    TravaObjetoCusto(true);
    return;
  }
  if (centro != 0) {
    TravaObjetoCusto(false);
    return;
  }
  objeto.Clear();
  descricao.Clear();
  TravaObjetoCusto(true);
}
