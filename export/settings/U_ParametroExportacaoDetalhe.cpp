#include "U_ParametroExportacaoDetalhe.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "U_NAVIR.h"
#include "U_PesquisaGlobal5.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

vcl::ComponentRef<TF_ParametroExportacaoDetalhe> F_ParametroExportacaoDetalhe;

namespace {

// Where a control sits: the top panel, one of the 13 tab sheets (in their
// order), the inner "Thomson Reuters" sheet or a group box of a sheet.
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
  kGrupoProforma,
  kNumeracaoProforma,
  kNumeracaoInvoice,
  kGrupoThomson,
  kGrupoAdiantamento,
  kVencimentoTitulos,
  kProvisaoDespesas,
  kLiquidacaoInvoice,
  kLiquidacaoContrato,
  kLiberacaoCredito,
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
    {kGrupoAdiantamento, Tipo::Edit, "DBEdit2", "CODIGO_ESPECIE_TITULO", "Espécie",
     "DESCRICAO_ESPECIE_TITULO"},
    {kGrupoAdiantamento, Tipo::Edit, "DBEdit4", "CODIGO_OBJETO_CUSTO", "Objeto Custo",
     "DESCRICAO_OBJETO_CUSTO"},
    {kGrupoAdiantamento, Tipo::Edit, "DBEdit5", "CODIGO_EMPENHO", "Empenho", "DESCRICAO_EMPENHO"},
    {kFinanceiro, Tipo::Check, "cbValidaPrePagtoFaturamento", "VALIDA_PRE_PAGTO_FATURAMENTO",
     "Valida Pré-Pagamento na Produção ou Faturamento"},
    {kVencimentoTitulos, Tipo::Edit, "edtPrevisaoSaida", "DIAS_PREVISAO_SAIDA", "Previsão Saída"},
    {kVencimentoTitulos, Tipo::Edit, "edtGatilhoPagamento", "DIAS_GATILHO_PAGAMENTO",
     "Gatilho Pagamento"},
    {kProvisaoDespesas, Tipo::Edit, "DBE_ProvisaoCC", "CONTA_PROVISAO", "Conta Contábil",
     "DESC_CC_PROVISAO"},
    {kProvisaoDespesas, Tipo::Edit, "DBE_ProvisaoHistorico", "COD_HISTORICO_PROVISAO", "Histórico",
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
    {kGrupoProforma, Tipo::Check, "cbUtilizaWorkflowProforma", "UTILIZA_WORKFLOW_PROFORMA",
     "Utiliza Workflow para Aprovação da Proforma"},
    {kGrupoProforma, Tipo::Edit, "edtAutoTexto", "ID_AUTO_TEXTO", "Auto Texto", "DESC_AUTO_TEXTO"},
    {kGrupoProforma, Tipo::Edit, "dbeEmail", "EMAIL_PROFORMA", "E-Mail Destinatário"},
    {kGrupoProforma, Tipo::Check, "cbNumeracaoAutomaticaProforma", "NUMERACAO_AUTOMATICA_PROFORMA",
     "Numeração Automática Proforma"},
    {kNumeracaoProforma, Tipo::Edit, "edtPrefixoProforma", "PREFIXO_NUMERACAO_PROFORMA", "Prefixo"},
    {kNumeracaoProforma, Tipo::Edit, "edtUltimoNumeroProforma", "ULTIMO_NUMERO_PROFORMA",
     "Último número"},
    {kGrupoProforma, Tipo::Check, "cbUtilizaProcessoWebProforma", "UTILIZA_PROCESSO_WEB_PROFORMA",
     "Utiliza Processo Aceite WEB"},
    {kGrupoProforma, Tipo::Edit, "edtURLCriptograficaProforma", "URL_CRIPTOGRAFIA_PROFORMA",
     "URL Criptografica"},
    {kGrupoProforma, Tipo::Edit, "edtURLAplicacaoWEBProforma", "URL_PROCESSO_WEB_PROFORMA",
     "URL Aplicação WEB"},
    {kGrupoProforma, Tipo::Edit, "edtAutoTextoProcessoWEBProforma", "ID_AUTO_TEXTO_PROC_WEB_PROFOR",
     "Auto Texto", "DECR_AUTO_TEXTO_PROC_WEB_PRO"},
    {kComissao, Tipo::Edit, "DBEdit24", "CODIGO_AGENTE_PADRAO", "Agente Padrão", "RAZAO_SOCIAL"},
    {kInvoice, Tipo::Check, "cbNumeracaoAutomaticaInvoice", "NUMERACAO_AUTOMATICA_INVOICE",
     "Numeração Automática Invoice"},
    {kNumeracaoInvoice, Tipo::Edit, "edtUltimoNumeroInvoice", "ULTIMO_NUMERO_INVOICE",
     "Último número"},
    {kNumeracaoInvoice, Tipo::Edit, "edtSufixoInvoice", "SUFIXO_NUMERACAO_INVOICE", "Sufixo"},
    {kContrato, Tipo::Edit, "DBEEspecieTitulo", "COD_ESP_PAGAR", "Espécie Título Pagar",
     "DESC_ESP_PAGAR"},
    {kContrato, Tipo::Check, "cbGerarTitMoedaContrato", "GERAR_TIT_MOEDA_CONTRATO",
     "Gerar Título Pagar na Moeda de Contrato"},
    {kLiquidacaoInvoice, Tipo::Edit, "edtTipoBaixaInvoice", "TIPO_BAIXA_REC_CONTRATO_CAMBIO",
     "Recebimento Invoice", "DESC_BAIXA_REC_CONTRATO_CAMBIO"},
    {kLiquidacaoInvoice, Tipo::Edit, "edtContaRecAcrescimo", "CONTA_REC_ACRESCIMO",
     "Variação Cambial Ativa", "DESCRICAO_REC_ACRESCIMO"},
    {kLiquidacaoInvoice, Tipo::Edit, "edtContaRecDesconto", "CONTA_REC_DESCONTO",
     "Variação Cambial Passiva", "DESCRICAO_REC_DESCONTO"},
    {kLiquidacaoContrato, Tipo::Edit, "edtTipoBaixaContratoCambio",
     "TIPO_BAIXA_PAG_CONTRATO_CAMBIO", "Pagamento Contrato Câmbio",
     "DESC_BAIXA_PAG_CONTRATO_CAMBIO"},
    {kLiquidacaoContrato, Tipo::Edit, "edtContaPagAcrescimo", "CONTA_PAG_ACRESCIMO",
     "Variação Cambial Ativa", "DESCRICAO_PAG_ACRESCIMO"},
    {kLiquidacaoContrato, Tipo::Edit, "edtContaPagDesconto", "CONTA_PAG_DESCONTO",
     "Variação Cambial Passiva", "DESCRICAO_PAG_DESCONTO"},
    {kContrato, Tipo::Check, "cbPermiteVincContratoInvoice", "PERMITE_VINC_CONTRATO_INVOICE",
     "Permitir Vincular Contrato Câmbio através do cadastro de Invoice"},
    {kContrato, Tipo::Check, "cbPermiteLiqContratoInvoice", "PERMITE_LIQ_CONTRATO_INVOICE",
     "Permitir Liquidar Contrato Câmbio através do cadastro de Invoice"},
    {kLiberacaoCredito, Tipo::Edit, "edtHistoricoPronto", "HISTORICO_LIBERACAO_PRONTO",
     " Contrato Pronto", "HISTORICO_DESC"},
    {kLiberacaoCredito, Tipo::Edit, "edtAcc", "HISTORICO_LIBERACAO_ACC", "Contrato ACC",
     "HISTORICO_ACC_DESC"},
    {kLiberacaoCredito, Tipo::Edit, "edtAce", "HISTORICO_LIBERACAO_ACE", "Contrato ACE",
     "HISTORICO_ACE_DESC"},
    {kThomsonReuters, Tipo::CxCheck, "cxUtilizaIntegracaoOSGT", "UTILIZA_INTEGRACAO_OSGT",
     "Utiliza Integração Sistema OSGT"},
    {kGrupoThomson, Tipo::Edit, "edtCodigoAPI", "INTEGRACAO_API_OSGT", "Cadastro API", "DESC_API"},
    {kGrupoThomson, Tipo::Edit, "edtCodigoParceiros", "ID_INTEGRACAO_RECURSO_PARCEIRO",
     "Recurso Integração Parceiros", "NOME_RECURSO"},
    {kGrupoThomson, Tipo::Check, "cbOSGTPermiteEditarInvoice", "OSGT_PERMITE_EDITAR_INVOICE",
     "Permite Editar Invoice"},
    {kGrupoThomson, Tipo::Check, "cbOSGTPermiteEditarContainer", "OSGT_PERMITE_EDITAR_CONTAINER",
     "Permite Editar Container"},
    {kGrupoThomson, Tipo::Check, "cbOSGTPermiteEditarContrato", "OSGT_PERMITE_EDITAR_CONTRATO",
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
    {kGrupoThomson,
     "rgOSGTEnvioExpedicao",
     "OSGT_ENVIO_EXPEDICAO",
     "Tipo Processo",
     {"Síncrono", "Assíncrono"},
     {"S", "A"}},
    {kGrupoThomson,
     "rgOSGTEnvioExpedicaoPacote",
     "OSGT_ENVIO_EXPEDICAO_PACOTE",
     "Tamanho Pacote",
     {"Vários", "Único"},
     {"V", "U"}},
};

// Labels and edits of the payment-order groups that only show the species
// of the chosen history.
constexpr int kTagEspecie = 99;

// The texts of the lookups, letter for letter.
namespace texto {
const char* const kContaVariacao = "Conta não cadastrada para esta empresa!";
const char* const kContaNaoEncontrada = "Conta Contábil não encontrada. Por favor, verifique!";
const char* const kContaNaoLocalizada = "Conta Contábil não localizada. Por favor, verifique!";
const char* const kHistoricoProvisao = "Histórico não encontrado. Por favor, verifique!";
const char* const kCodigo = "Código não encontrado, por favor verifique!";
const char* const kAutoTexto = "ATENÇÃO! Auto Texto não localizado. Por favor verifique.";
const char* const kAPI = "ATENÇÃO! API não localizada. Por favor verifique.";
const char* const kRecurso = "ATENÇÃO! Integração não localizada. Por favor verifique.";
const char* const kSemAPI =
    "Atenção! É obrigatório informar a API para integração. Por favor verifique.";
}  // namespace texto

// A number written into a search statement: the value of a numeric field,
// never typed text (NULL for a null field, which matches nothing).
std::string Numero(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    return std::to_string(static_cast<std::int64_t>(v));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}
std::string Numero(const db::TField& f) { return f.IsNull() ? "NULL" : Numero(f.AsFloat()); }

// The company numbered `empresa` or the company it is a branch of, on alias C.
std::string EmpresaOuMatriz(const std::string& empresa) {
  return "(C.CODIGO_EMPRESA = " + empresa +
         " OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NAVIR_FIS.FILIAL F WHERE "
         "F.CODIGO_EMPRESA_FILIAL = " +
         empresa + "))";
}

// A value read from the database into a field (Null clears it).
void Poe(db::TField& f, const rtl::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) {
    f.Clear();
  } else if (v.IsText()) {
    f.SetAsString(v.AsString());
  } else {
    f.SetAsFloat(v.AsDouble());
  }
}

bool Vazio(const db::TField& f) { return rtl::Trim(f.AsString()).empty(); }
// The integration's API and resource: 0, what a new row holds, names none.
bool SemCodigo(const db::TField& f) { return Vazio(f) || f.AsFloat() == 0; }

// The substitution fields of the sales-note observation, in their order.
const char* const kVariaveisSQL =
    "SELECT /*PRG# 7307*/ \"Campo\", \"Significado\" FROM (\n"
    "SELECT 1 ORDEM, '<incoterms>' \"Campo\", 'Claúsula' \"Significado\" FROM DUAL UNION ALL\n"
    "SELECT 2, '<reserva>', 'Reserva' FROM DUAL UNION ALL\n"
    "SELECT 3, '<referencia>', 'Contrato' FROM DUAL UNION ALL\n"
    "SELECT 4, '<nome navio>', 'Navio' FROM DUAL UNION ALL\n"
    "SELECT 5, '<numero container>', 'Container' FROM DUAL UNION ALL\n"
    "SELECT 6, '<numero lacre agencia>', 'Lacre' FROM DUAL UNION ALL\n"
    "SELECT 7, '<numero invoice>', 'Invoice' FROM DUAL UNION ALL\n"
    "SELECT 8, '<taxa>', 'Indice' FROM DUAL) ORDER BY ORDEM";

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
  Q_Parametro = std::make_unique<db::TQuery>();
  Q_Parametro->SetName("Q_Parametro");
  Q_Parametro->SetDatabaseName("Data_Base");
  Q_Parametro->SQL().SetText(
      "SELECT /*PRG# 7307*/ TABELA_PRECO_DESCENTRALIZADA FROM NAVIR_VEN.PARAMETROS\n"
      "WHERE CODIGO_EMPRESA = :empresa");
  CriaBuscas();
  CriaUsuarios();
  LigaChaves();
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
  auto grupo = [&](int lugar, const char* nome, const char* legenda) {
    auto* g = vcl::Create<vcl::TGroupBox>(*this, nome);
    g->SetParent(lugares[static_cast<std::size_t>(lugar)]);
    g->SetCaption(legenda);
    return g;
  };
  lugares[kSaldo] = grupo(kOrdemPagamento, "gbLiquidacaoSaldo", " Liquidação Invoices - Saldo ");
  lugares[kAdiantamento] =
      grupo(kOrdemPagamento, "gbLiquidacaoAdiantamento", " Liquidação Invoices - Adiantamentos ");
  // The proforma settings that follow "Utiliza Proforma", the two numbering
  // groups and the integration settings that follow its switch.
  lugares[kGrupoProforma] = gbProforma = grupo(kProforma, "gbProforma", "");
  lugares[kNumeracaoProforma] = grupo(kGrupoProforma, "gbNumeracaoProforma", "");
  lugares[kNumeracaoInvoice] = grupo(kInvoice, "gbNumeracaoInvoice", "");
  lugares[kGrupoThomson] = gbThomsonReuters = grupo(kThomsonReuters, "gbThomsonReuters", "");
  lugares[kGrupoAdiantamento] = grupo(kFinanceiro, "gbAdiantamento", "Adiantamento");
  lugares[kVencimentoTitulos] =
      grupo(kFinanceiro, "gbVencimentoTitulos", "Vencimento de Títulos de Exportação");
  lugares[kProvisaoDespesas] = grupo(kFinanceiro, "gbProvisaoDespesas", "Provisão Despesas");
  lugares[kLiquidacaoInvoice] = grupo(kContrato, "gbLiquidacaoInvoice", "Liquidação Invoice");
  lugares[kLiquidacaoContrato] =
      grupo(kContrato, "gbLiquidacaoContratoCambio", "Liquidação Contrato Câmbio");
  lugares[kLiberacaoCredito] =
      grupo(kContrato, "gbHistoricoLiberacaoCredito", "Histórico Contábil - Liberação Crédito");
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
      vcl::CreateBound<vcl::TDBMemo>(*this, nome, parent, source, c.campo);
      continue;
    }
    vcl::CreateBound<vcl::TDBEdit>(*this, nome, parent, source, c.campo);
    if (c.descricao != nullptr) {
      vcl::CreateBound<vcl::TDBText>(*this, "dt" + nome, parent, source, c.descricao);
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

db::TField& TF_ParametroExportacaoDetalhe::F(const char* nome) const {
  return MainTable->FieldByName(nome);
}

bool TF_ParametroExportacaoDetalhe::EmEdicao() const {
  return MainTable != nullptr &&
         (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert);
}

namespace {

// Shows a lookup's failure, focuses the field when it can take the focus
// and aborts.
[[noreturn]] void Falha(const std::string& mensagem, vcl::TMsgDlgType tipo,
                        vcl::TWinControl* campo) {
  vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
  if (campo != nullptr && campo->CanFocus()) campo->SetFocus();
  rtl::Abort();
}

// A lookup on edit `edit` searched by button `botao`, with the dialog's
// result column, default column and operator; F3 and the focus as told.
TF_ParametroExportacaoDetalhe::Busca Nova(std::string edit, std::string botao, int resultado,
                                          int coluna, int operador, bool f3 = true,
                                          bool foca = true) {
  TF_ParametroExportacaoDetalhe::Busca b;
  b.edit = std::move(edit);
  b.botao = std::move(botao);
  b.resultado = resultado;
  b.coluna = coluna;
  b.operador = operador;
  b.f3 = f3;
  b.foca = foca;
  return b;
}

}  // namespace

void TF_ParametroExportacaoDetalhe::CriaBuscas() {
  auto edit = [this](const std::string& nome) {
    return static_cast<vcl::TDBEdit*>(FindComponent(nome));
  };
  // Leaving a field that shows descriptions: each destination column takes
  // the source column of `tabela` whose `chave` is the field's value (Null
  // when none). `so_preenchido`: a null field leaves them as they are.
  auto descreve = [this](const char* campo, std::string tabela, std::string chave,
                         std::vector<std::pair<const char*, const char*>> destinos,
                         std::function<std::string()> condicao = nullptr,
                         bool so_preenchido = false) {
    return [this, campo, tabela, chave, destinos, condicao, so_preenchido] {
      db::TField& f = F(campo);
      if (so_preenchido && f.IsNull()) return;
      const std::string c = condicao ? condicao() : std::string();
      for (const auto& [destino, origem] : destinos) {
        Poe(F(destino), f.IsNull()
                            ? rtl::Variant::Null()
                            : BuscaValor(tabela, origem, chave, rtl::Variant(f.AsString()), c));
      }
    };
  };
  auto fixo = [](std::string sql) { return [sql] { return sql; }; };
  const std::string tag = "/*PRG# 7307*/ ";
  auto instrucao = [&](const char* complemento, const char* modificacao, const char* operacao) {
    return fixo("SELECT " + tag +
                "descricao, codigo_instrucao_cobranca FROM NAVIR_FIN.INSTRUCAO_COBRANCA WHERE "
                "tipo_complemento = '" +
                complemento + "' AND campo_modificacao = '" + modificacao +
                "' AND tipo_modificacao = '" + operacao + "'");
  };
  auto ocorrencia = [&](const char* modificacao) {
    return fixo("SELECT " + tag +
                "descricao, id_ocorrencia_pagar FROM NAVIR_FIN.OCORRENCIA_PAGAR WHERE "
                "tipo_complemento = 'D' AND campo_modificacao = '" +
                modificacao + "' AND tipo_modificacao = 'U'");
  };
  auto empresa = [this] { return Numero(F("CODIGO_EMPRESA")); };
  const std::string historicos =
      "SELECT CODIGO_HISTORICO_BANCARIO \"Código\", DESCRICAO \"Descrição\" FROM "
      "NAVIR_FIN.HISTORICO_BANCARIO ORDER BY CODIGO_HISTORICO_BANCARIO";

  // The price table: central tables for every company, or the company's own
  // when its tables are decentralised.
  auto descentralizada = [this] {
    Q_Parametro->Close();
    Q_Parametro->ParamByName("empresa").SetAsFloat(F("CODIGO_EMPRESA").AsFloat());
    Q_Parametro->Open();
    return Q_Parametro->FieldByName("TABELA_PRECO_DESCENTRALIZADA").AsInteger() == 1;
  };
  auto tabela_da_empresa = [this, descentralizada] {
    return descentralizada() ? "CODIGO_EMPRESA = " + Numero(F("CODIGO_EMPRESA")) : std::string();
  };

  // The exchange-variation accounts: leaf accounts of the company group.
  auto variacao = [this, edit, tag, empresa](const char* campo, const char* descricao,
                                             const char* nome) {
    Busca b = Nova(nome, std::string("b_") + nome, 1, 1, 1);
    b.sql = [tag, empresa] {
      return "SELECT " + tag + "C.CONTA \"Conta Contábil\", C.DESCRICAO \"  Descrição\" FROM " +
             "NAVIR_FIS.CONTA_CONTABIL C WHERE " + EmpresaOuMatriz(empresa()) +
             " AND NAVIR_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0";
    };
    b.saida = [this, campo, descricao, empresa] {
      db::TField& f = F(campo);
      if (f.IsNull()) {
        F(descricao).Clear();
        return;
      }
      const rtl::Variant achada =
          BuscaValor("NAVIR_FIS.CONTA_CONTABIL C", "C.DESCRICAO", "C.CONTA",
                     rtl::Variant(f.AsString()), EmpresaOuMatriz(empresa()));
      Poe(F(descricao), achada);
      if (achada.IsNull()) {
        vcl::MessageDlg(texto::kContaVariacao, vcl::TMsgDlgType::mtWarning,
                        {vcl::TMsgDlgBtn::mbOK});
      }
    };
    return b;
  };

  // The automatic texts of notification process 4, searched only while
  // their field is enabled.
  auto auto_texto = [this, edit](const char* nome, const char* campo, const char* descricao,
                                 const char* marca) {
    Busca b = Nova(nome, std::string("b_") + nome, 1, 2, 2);
    b.sql = [marca] {
      return std::string("SELECT ") + marca +
             " ID_AUTO_TEXTO \"Código\", NOME \"Descrição\", ASSUNTO \"Assunto\" FROM "
             "NAVIR.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = 4 ORDER BY ID_AUTO_TEXTO";
    };
    b.pode = [edit, nome] { return edit(nome)->Enabled() && !edit(nome)->ReadOnly(); };
    b.saida = [this, edit, nome, campo, descricao] {
      db::TField& f = F(campo);
      if (Vazio(f)) {
        F(descricao).Clear();
        return;
      }
      const rtl::Variant achado =
          BuscaValor("NAVIR.AUTO_TEXTO", "NOME", "ID_AUTO_TEXTO", rtl::Variant(f.AsString()),
                     "ID_PROCESSO_NOTIFICACAO = 4");
      Poe(F(descricao), achado);
      if (achado.IsNull()) Falha(texto::kAutoTexto, vcl::TMsgDlgType::mtWarning, edit(nome));
    };
    return b;
  };

  // The payment order's histories of a credit species (advances also of an
  // undefined credit): the description and the history's species.
  auto historico_op = [this, edit, tag](const char* nome, const char* campo, const char* descricao,
                                        const char* especie, const char* adiantamento) {
    Busca b = Nova(nome, std::string("b_") + nome, 1, 2, 1);
    b.sql = [tag, adiantamento] {
      return "SELECT " + tag +
             "H.CODIGO_HISTORICO_BANCARIO \"Código\", H.DESCRICAO \"Descrição\", "
             "E.CODIGO_ESPECIE_MOVIMENTO \"Espécie\" FROM NAVIR_FIN.HISTORICO_BANCARIO H, "
             "NAVIR_FIN.ESPECIE_MOVIMENTO E WHERE E.CODIGO_ESPECIE_MOVIMENTO(+) = "
             "H.CODIGO_ESPECIE_MOVIMENTO AND E.TIPO = 'C'" +
             adiantamento + " ORDER BY H.CODIGO_HISTORICO_BANCARIO";
    };
    b.saida = [this, edit, nome, campo, descricao, especie, adiantamento] {
      db::TField& f = F(campo);
      if (Vazio(f)) {
        F(especie).Clear();
        return;
      }
      const std::string credito =
          std::string(
              "EXISTS (SELECT 1 FROM NAVIR_FIN.ESPECIE_MOVIMENTO M WHERE "
              "M.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO AND M.TIPO = 'C')") +
          adiantamento;
      const rtl::Variant achado =
          BuscaValor("NAVIR_FIN.HISTORICO_BANCARIO H", "H.DESCRICAO", "H.CODIGO_HISTORICO_BANCARIO",
                     rtl::Variant(f.AsString()), credito);
      if (achado.IsNull()) {
        f.Clear();
        F(especie).Clear();
        Falha(texto::kCodigo, vcl::TMsgDlgType::mtError, edit(nome));
      }
      Poe(F(descricao), achado);
      Poe(F(especie), BuscaValor("NAVIR_FIN.HISTORICO_BANCARIO H", "H.CODIGO_ESPECIE_MOVIMENTO",
                                 "H.CODIGO_HISTORICO_BANCARIO", rtl::Variant(f.AsString())));
    };
    return b;
  };

  // The payment order's species: read-only, filled from the history; the
  // search only writes the chosen code.
  auto especie_op = [this, edit, tag](const char* nome, const char* campo) {
    Busca b = Nova(nome, std::string("b_") + nome, 1, 2, 1, false);
    b.sql = [tag] {
      return "SELECT " + tag +
             "codigo_especie_movimento \"Código Espécie\", descricao \"Descrição\" FROM "
             "NAVIR_FIN.ESPECIE_MOVIMENTO WHERE tipo = 'C'";
    };
    b.escolha = [this, campo](const rtl::Variant& v) { Poe(F(campo), v); };
    b.saida = [this, edit, nome, campo] {
      db::TField& f = F(campo);
      if (Vazio(f)) {
        f.Clear();
        return;
      }
      if (BuscaValor("NAVIR_FIN.ESPECIE_MOVIMENTO", "CODIGO_ESPECIE_MOVIMENTO",
                     "CODIGO_ESPECIE_MOVIMENTO", rtl::Variant(f.AsString()), "TIPO = 'C'")
              .IsNull()) {
        Falha(texto::kCodigo, vcl::TMsgDlgType::mtWarning, edit(nome));
      }
    };
    return b;
  };

  auto simples = [&](const char* nome, const char* botao, std::function<std::string()> sql,
                     std::function<void()> saida) {
    Busca b = Nova(nome, botao, 2, 1, 3);
    b.sql = std::move(sql);
    b.saida = std::move(saida);
    return b;
  };
  auto codigo_primeiro = [](Busca b, bool f3 = true) {
    b.resultado = 1;
    b.coluna = 2;
    b.operador = 1;
    b.f3 = f3;
    return b;
  };

  buscas_ = {
      simples("DBEdit1", "b_empresa",
              fixo("SELECT " + tag +
                   "razao_social \"Razão Social\", codigo_empresa \"Código\" FROM "
                   "NAVIR_FIS.EMPRESA"),
              descreve("CODIGO_EMPRESA", "NAVIR_FIS.EMPRESA", "codigo_empresa",
                       {{"RAZAO_SOCIAL_EMPRESA", "razao_social"}})),
      simples("DBEdit15", "b_equipe_venda",
              fixo("SELECT " + tag +
                   "descricao \"Descrição\", codigo_equipe_venda \"Código\" FROM "
                   "NAVIR_VEN.EQUIPE_VENDA"),
              descreve("CODIGO_EQUIPE_VENDA", "NAVIR_VEN.EQUIPE_VENDA", "codigo_equipe_venda",
                       {{"DESCRICAO_EQUIPE_VENDA", "descricao"}})),
      simples("DBEdit2", "b_especie_titulo",
              fixo("SELECT " + tag + "descricao, codigo_especie FROM NAVIR_FIN.ESPECIE_TITULO"),
              descreve("CODIGO_ESPECIE_TITULO", "NAVIR_FIN.ESPECIE_TITULO", "codigo_especie",
                       {{"DESCRICAO_ESPECIE_TITULO", "descricao"}})),
      simples(
          "DBEdit5", "b_empenho",
          [this, tag, empresa] {
            const std::string valido =
                "E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.CODIGO_GRUPO_EMPENHO = "
                "E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')";
            if (plano_contas_unificado != 0) {
              return "SELECT " + tag +
                     "E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM "
                     "NAVIR_GER.EMPENHO E, NAVIR_GER.GRUPO_EMPENHO G WHERE " +
                     valido +
                     " AND E.CODIGO_EMPENHO IN (SELECT C.CONTA FROM NAVIR_FIS.CONTA_CONTABIL C "
                     "WHERE NAVIR_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = "
                     "0 AND " +
                     EmpresaOuMatriz(empresa()) + ")";
            }
            return "SELECT DISTINCT " + tag +
                   "E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM "
                   "NAVIR_GER.EMPENHO E, NAVIR_GER.GRUPO_EMPENHO G, NAVIR_GER.EMPENHO_CONTA EC "
                   "WHERE " +
                   valido +
                   " AND EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = " + empresa();
          },
          [this, descricao = descreve("CODIGO_EMPENHO", "NAVIR_GER.EMPENHO", "codigo_empenho",
                                      {{"DESCRICAO_EMPENHO", "descricao"}})] {
            if (F("CODIGO_EMPENHO").IsNull()) return;
            descricao();
            if (plano_contas_unificado == 1) {
              verifica_conta_contabil(F("CODIGO_EMPENHO").AsFloat());
            }
          }),
      simples(
          "DBEdit4", "b_objeto_custo",
          [this, tag, empresa] {
            const std::string ativos =
                "SELECT " + tag +
                "O.Descricao \"Descrição\", O.Codigo_Objeto_Custo \"Código\" FROM "
                "NAVIR_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1";
            if (plano_contas_unificado == 0) {
              return ativos +
                     " AND EXISTS (SELECT 1 FROM NAVIR_GER.EMPENHO_CONTA EC WHERE "
                     "EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND EC.CODIGO_EMPENHO = " +
                     Numero(F("CODIGO_EMPENHO")) + " AND EC.CODIGO_EMPRESA = " + empresa() + ")";
            }
            verifica_conta_contabil(F("CODIGO_EMPENHO").AsFloat());
            if (plano_contas_unificado == 1 &&
                Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO").AsInteger() > 1) {
              return ativos +
                     " AND O.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO FROM "
                     "NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE X.CODIGO_CONTA_CONTABIL = " +
                     Numero(Q_ContaContabil->FieldByName("CODIGO_CONTA_CONTABIL")) + ")";
            }
            return ativos;
          },
          descreve("CODIGO_OBJETO_CUSTO", "NAVIR_GER.OBJETO_CUSTO", "codigo_objeto_custo",
                   {{"DESCRICAO_OBJETO_CUSTO", "descricao"}})),
      simples(
          "DBEdit3", "b_instrucao_prorrogacao", instrucao("D", "D", "U"),
          descreve("INSTRUCAO_PRORROGACAO_BL", "NAVIR_FIN.INSTRUCAO_COBRANCA",
                   "codigo_instrucao_cobranca", {{"DESCRICAO_INSTRUCAO_COBRANCA", "descricao"}})),
      simples(
          "DBEdit16", "b_instrucao_vencimento", instrucao("D", "O", "U"),
          descreve("INSTRUCAO_VENCIMENTO_ORIGINAL", "NAVIR_FIN.INSTRUCAO_COBRANCA",
                   "codigo_instrucao_cobranca", {{"DESC_INSTRUCAO_VENC_ORIGINAL", "descricao"}})),
      simples(
          "DBEdit6", "b_instrucao_desconto", instrucao("N", "A", "A"),
          descreve("INSTRUCAO_DESCONTO", "NAVIR_FIN.INSTRUCAO_COBRANCA",
                   "codigo_instrucao_cobranca", {{"DESCRICAO_INSTRUCAO_DESCONTO", "descricao"}})),
      simples("DBEdit7", "b_categoria_pedido",
              fixo("SELECT " + tag +
                   "descricao, sequencial_categoria_pedido \"Categoria\" FROM "
                   "NAVIR_VEN.CATEGORIA_PEDIDO WHERE ativa = 1"),
              descreve(
                  "SEQUENCIAL_CATEGORIA_PEDIDO", "NAVIR_VEN.CATEGORIA_PEDIDO",
                  "sequencial_categoria_pedido", {{"DESCRICAO_CATEGORIA_PEDIDO", "descricao"}},
                  [] { return std::string("ativa = 1"); }, true)),
      simples(
          "DBEdit8", "b_tabela_preco",
          [tag, tabela_da_empresa] {
            const std::string condicao = tabela_da_empresa();
            return "SELECT " + tag +
                   "descricao \"Descrição\", numero_tabela \"Tabela\" FROM NAVIR_VEN.TABELA_PRECO" +
                   (condicao.empty() ? "" : " WHERE " + condicao);
          },
          descreve("NUMERO_TABELA", "NAVIR_VEN.TABELA_PRECO", "numero_tabela",
                   {{"SEQUENCIAL_TABELA_PRECO", "sequencial_tabela_preco"},
                    {"DESCRICAO_TABELA_PRECO", "descricao"}},
                   tabela_da_empresa, true)),
      simples("DBEdit9", "b_condicao_pagamento",
              fixo("SELECT " + tag +
                   "descricao, codigo_condicao_pagamento \"Condição Pagamento\" FROM "
                   "NAVIR_VEN.CONDICAO_PAGAMENTO"),
              descreve("CODIGO_CONDICAO_PAGAMENTO", "NAVIR_VEN.CONDICAO_PAGAMENTO",
                       "codigo_condicao_pagamento",
                       {{"SEQUENCIAL_CONDICAO_PAGAMENTO", "sequencial_condicao_pagamento"},
                        {"DESCRICAO_CONDICAO_PAGAMENTO", "descricao"}},
                       nullptr, true)),
      simples("DBEdit10", "b_especie_cobranca",
              fixo("SELECT " + tag +
                   "descricao, id_especie_cobranca \"Espécie Cobrança\" FROM "
                   "NAVIR_FIN.ESPECIE_COBRANCA"),
              descreve("ID_ESPECIE_COBRANCA", "NAVIR_FIN.ESPECIE_COBRANCA", "id_especie_cobranca",
                       {{"DESCRICAO_ESPECIE_COBRANCA", "descricao"}}, nullptr, true)),
      simples("DBEdit19", "b_ocorrencia_vencimento", ocorrencia("D"),
              descreve("OCORRENCIA_VENCIMENTO", "NAVIR_FIN.OCORRENCIA_PAGAR", "id_ocorrencia_pagar",
                       {{"DESC_OCORRENCIA_VENCIMENTO", "descricao"}})),
      simples("DBEdit20", "b_ocorrencia_original", ocorrencia("O"),
              descreve("OCORRENCIA_VENCIMENTO_ORIGINAL", "NAVIR_FIN.OCORRENCIA_PAGAR",
                       "id_ocorrencia_pagar", {{"DESC_OCORRENCIA_VENC_ORIGINAL", "descricao"}})),
      codigo_primeiro(simples(
          "DBEdit24", "b_agente_padrao",
          fixo("SELECT /*PRG#270*/ codigo_representante \"Código\", razao_social \"Nome\" FROM "
               "NAVIR_FIN.REPRESENTANTE ORDER BY razao_social"),
          descreve("CODIGO_AGENTE_PADRAO", "NAVIR_FIN.REPRESENTANTE", "codigo_representante",
                   {{"RAZAO_SOCIAL", "razao_social"}}))),
      codigo_primeiro(
          simples("edtHistoricoPronto", "b_edtHistoricoPronto", fixo(historicos),
                  descreve("HISTORICO_LIBERACAO_PRONTO", "NAVIR_FIN.HISTORICO_BANCARIO",
                           "codigo_historico_bancario", {{"HISTORICO_DESC", "descricao"}})),
          false),
      codigo_primeiro(
          simples("edtAcc", "b_edtAcc", fixo(historicos),
                  descreve("HISTORICO_LIBERACAO_ACC", "NAVIR_FIN.HISTORICO_BANCARIO",
                           "codigo_historico_bancario", {{"HISTORICO_ACC_DESC", "descricao"}})),
          false),
      codigo_primeiro(
          simples("edtAce", "b_edtAce", fixo(historicos),
                  descreve("HISTORICO_LIBERACAO_ACE", "NAVIR_FIN.HISTORICO_BANCARIO",
                           "codigo_historico_bancario", {{"HISTORICO_ACE_DESC", "descricao"}})),
          false),
      codigo_primeiro(simples(
          "edtTipoBaixaInvoice", "b_edtTipoBaixaInvoice",
          fixo("SELECT CODIGO_TIPO_BAIXA \"Código\", DESCRICAO FROM NAVIR_FIN.TIPO_BAIXA WHERE "
               "RECEBER = 1"),
          descreve("TIPO_BAIXA_REC_CONTRATO_CAMBIO", "NAVIR_FIN.TIPO_BAIXA", "codigo_tipo_baixa",
                   {{"DESC_BAIXA_REC_CONTRATO_CAMBIO", "descricao"}},
                   [] { return std::string("receber = 1"); }))),
      codigo_primeiro(simples(
          "edtTipoBaixaContratoCambio", "b_edtTipoBaixaContratoCambio",
          fixo("SELECT CODIGO_TIPO_BAIXA \"Código\", DESCRICAO FROM NAVIR_FIN.TIPO_BAIXA WHERE "
               "PAGAR = 1"),
          descreve("TIPO_BAIXA_PAG_CONTRATO_CAMBIO", "NAVIR_FIN.TIPO_BAIXA", "codigo_tipo_baixa",
                   {{"DESC_BAIXA_PAG_CONTRATO_CAMBIO", "descricao"}},
                   [] { return std::string("pagar = 1"); }))),
      variacao("CONTA_REC_ACRESCIMO", "DESCRICAO_REC_ACRESCIMO", "edtContaRecAcrescimo"),
      variacao("CONTA_REC_DESCONTO", "DESCRICAO_REC_DESCONTO", "edtContaRecDesconto"),
      variacao("CONTA_PAG_ACRESCIMO", "DESCRICAO_PAG_ACRESCIMO", "edtContaPagAcrescimo"),
      variacao("CONTA_PAG_DESCONTO", "DESCRICAO_PAG_DESCONTO", "edtContaPagDesconto"),
      auto_texto("edtAutoTexto", "ID_AUTO_TEXTO", "DESC_AUTO_TEXTO", "/*PRG #4773*/"),
      auto_texto("edtAutoTextoProcessoWEBProforma", "ID_AUTO_TEXTO_PROC_WEB_PROFOR",
                 "DECR_AUTO_TEXTO_PROC_WEB_PRO", "/*PRG# 7307*/"),
      historico_op("dbeHistoricoInvoiceSaldo", "CODIGO_HISTORICO_SALDO", "HISTORICO_DESC_OP_SALDO",
                   "ESPECIE_MOVIMENTO_SALDO", ""),
      historico_op("dbeHistoricoInvoiceAdiantamento", "CODIGO_HISTORICO_ADIANTAMENTO",
                   "HISTORICO_DESC_OP_ADIANT", "ESPECIE_MOVIMENTO_ADIANTAMENTO",
                   " AND NVL(H.GERA_CREDITO_INDEFINIDO,0) = 1"),
      especie_op("dbeEspecieInvoiceSaldo", "ESPECIE_MOVIMENTO_SALDO"),
      especie_op("dbeEspecieInvoiceAdiantamento", "ESPECIE_MOVIMENTO_ADIANTAMENTO"),
  };

  // The payment order's settlement type of the balance.
  {
    Busca b = codigo_primeiro(simples(
        "dbeTipoBaixaInvoiceSaldo", "b_dbeTipoBaixaInvoiceSaldo",
        fixo("SELECT " + tag +
             "CODIGO_TIPO_BAIXA \"Código\", DESCRICAO \"Descrição\" FROM NAVIR_FIN.TIPO_BAIXA "
             "WHERE RECEBER = 1 AND TIPO IN ('B','N')"),
        [this, edit] {
          db::TField& f = F("TIPO_BAIXA_INVOICE");
          if (Vazio(f)) {
            f.Clear();
            F("DESC_BAIXA_OP").Clear();
            return;
          }
          const rtl::Variant achado =
              BuscaValor("NAVIR_FIN.TIPO_BAIXA", "descricao", "codigo_tipo_baixa",
                         rtl::Variant(f.AsString()), "receber = 1 and tipo in ('B','N')");
          if (achado.IsNull()) {
            f.Clear();
            F("DESC_BAIXA_OP").Clear();
            Falha(texto::kCodigo, vcl::TMsgDlgType::mtError, edit("dbeTipoBaixaInvoiceSaldo"));
          }
          Poe(F("DESC_BAIXA_OP"), achado);
        }));
    buscas_.push_back(std::move(b));
  }

  // The expense provision: accounts and histories of the head company.
  auto matriz = [this] { return EmpresaDaFilial(F("CODIGO_EMPRESA").AsFloat()); };
  {
    Busca b = Nova("DBE_ProvisaoCC", "b_DBE_ProvisaoCC", 1, 1, 1, false, false);
    b.sql = [tag, matriz] {
      return "SELECT " + tag +
             "CONTA \"Conta Contábil\", DESCRICAO \"Descrição\", CLASSIFICACAO \"Classificação\" "
             "FROM NAVIR_FIS.CONTA_CONTABIL WHERE CODIGO_EMPRESA = " +
             std::to_string(matriz());
    };
    b.escolha = [this, matriz](const rtl::Variant& conta) {
      rtl::Variant id;
      RetornaCC('C', id, matriz(), conta);
      if (id.IsNull()) Falha(texto::kContaNaoEncontrada, vcl::TMsgDlgType::mtError, nullptr);
      Poe(F("CONTA_CONTABIL_PROVISAO"), id);
      Poe(F("CONTA_PROVISAO"), conta);
      Sai("DBE_ProvisaoCC");
    };
    b.saida = [this, edit, matriz] {
      db::TField& numero = F("CONTA_PROVISAO");
      if (Vazio(numero)) {
        F("CONTA_CONTABIL_PROVISAO").Clear();
        F("DESC_CC_PROVISAO").Clear();
        return;
      }
      rtl::Variant descricao, id;
      RetornaCC('D', descricao, matriz(), rtl::Variant(numero.AsString()));
      if (descricao.IsNull()) {
        F("DESC_CC_PROVISAO").Clear();
        numero.Clear();
        Falha(texto::kContaNaoLocalizada, vcl::TMsgDlgType::mtError, edit("DBE_ProvisaoCC"));
      }
      RetornaCC('C', id, matriz(), rtl::Variant(numero.AsString()));
      if (id.IsNull()) Falha(texto::kContaNaoEncontrada, vcl::TMsgDlgType::mtError, nullptr);
      Poe(F("CONTA_CONTABIL_PROVISAO"), id);
      Poe(F("DESC_CC_PROVISAO"), descricao);
    };
    buscas_.push_back(std::move(b));
  }
  {
    Busca b = Nova("DBE_ProvisaoHistorico", "b_DBE_ProvisaoHistorico", 1, 2, 1, false, false);
    b.sql = [tag] {
      return "SELECT " + tag +
             "CODIGO_HISTORICO \"Código\", DESCRICAO \"Descrição\" FROM NAVIR_FIS.HISTORICO";
    };
    b.escolha = [this](const rtl::Variant& codigo) {
      Poe(F("COD_HISTORICO_PROVISAO"), codigo);
      Poe(F("HISTORICO_PROVISAO"),
          BuscaValor("NAVIR_FIS.HISTORICO", "ID_HISTORICO", "CODIGO_HISTORICO", codigo));
      Sai("DBE_ProvisaoHistorico");
    };
    b.saida = [this, edit] {
      db::TField& codigo = F("COD_HISTORICO_PROVISAO");
      if (Vazio(codigo)) {
        F("HISTORICO_PROVISAO").Clear();
        F("DESC_HISTORICO_PROVISAO").Clear();
        return;
      }
      const rtl::Variant descricao = BuscaValor(
          "NAVIR_FIS.HISTORICO", "DESCRICAO", "CODIGO_HISTORICO", rtl::Variant(codigo.AsString()));
      if (descricao.IsNull()) {
        F("DESC_HISTORICO_PROVISAO").Clear();
        codigo.Clear();
        Falha(texto::kHistoricoProvisao, vcl::TMsgDlgType::mtError, edit("DBE_ProvisaoHistorico"));
      }
      Poe(F("HISTORICO_PROVISAO"), BuscaValor("NAVIR_FIS.HISTORICO", "ID_HISTORICO",
                                              "CODIGO_HISTORICO", rtl::Variant(codigo.AsString())));
      Poe(F("DESC_HISTORICO_PROVISAO"), descricao);
    };
    buscas_.push_back(std::move(b));
  }
  // The payable title species: its key and description by the typed code.
  {
    Busca b = Nova("DBEEspecieTitulo", "b_DBEEspecieTitulo", 1, 2, 1, false, false);
    b.sql = fixo(
        "SELECT CODIGO_ESPECIE \"Código\", DESCRICAO \"Descrição\" FROM NAVIR_FIN.ESPECIE_TITULO");
    b.escolha = [this](const rtl::Variant& codigo) {
      Poe(F("ESPECIE_TITULO_PAGAR"),
          BuscaValor("NAVIR_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE",
                     codigo));
      Poe(F("COD_ESP_PAGAR"), codigo);
      Sai("DBEEspecieTitulo");
    };
    b.saida = [this, edit] {
      const std::string codigo = rtl::Trim(F("COD_ESP_PAGAR").AsString());
      if (codigo.empty()) {
        F("ESPECIE_TITULO_PAGAR").Clear();
        F("DESC_ESP_PAGAR").Clear();
        return;
      }
      const rtl::Variant sequencial = BuscaValor(
          "NAVIR_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE", codigo);
      if (sequencial.IsNull()) {
        F("ESPECIE_TITULO_PAGAR").Clear();
        F("DESC_ESP_PAGAR").Clear();
        Falha(texto::kCodigo, vcl::TMsgDlgType::mtError, edit("DBEEspecieTitulo"));
      }
      Poe(F("ESPECIE_TITULO_PAGAR"), sequencial);
      Poe(F("DESC_ESP_PAGAR"),
          BuscaValor("NAVIR_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE", codigo));
    };
    buscas_.push_back(std::move(b));
  }
  // The integration API and the partner resource of that API.
  {
    Busca b = Nova("edtCodigoAPI", "b_edtCodigoAPI", 1, 2, 2, false, false);
    b.sql = fixo(
        "SELECT ID_Integracao_API \"Código\", Nome \"Descrição\" FROM NAVIR_MAT.INTEGRACAO_API "
        "ORDER BY ID_Integracao_API");
    b.saida = [this, edit] {
      db::TField& api = F("INTEGRACAO_API_OSGT");
      if (SemCodigo(api)) {
        F("DESC_API").Clear();
        return;
      }
      const rtl::Variant nome = BuscaValor("NAVIR_MAT.INTEGRACAO_API", "nome", "id_integracao_api",
                                           rtl::Variant(api.AsString()));
      Poe(F("DESC_API"), nome);
      if (nome.IsNull()) Falha(texto::kAPI, vcl::TMsgDlgType::mtWarning, edit("edtCodigoAPI"));
    };
    buscas_.push_back(std::move(b));
  }
  {
    Busca b = Nova("edtCodigoParceiros", "b_edtCodigoParceiros", 1, 2, 2, false, false);
    // Without an API there is nothing to list: the user is sent to the API.
    b.pode = [this] {
      if (!SemCodigo(F("INTEGRACAO_API_OSGT"))) return true;
      vcl::MessageDlg(texto::kSemAPI, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
      FocaControle(edtCodigoAPI);
      return false;
    };
    b.sql = [this] {
      return "SELECT /*PRG# 7307*/ id_integracao_recurso \"ID\", id_integracao_api \"API\", "
             "nome_recurso "
             "\"Recurso\" FROM NAVIR_MAT.INTEGRACAO_RECURSO WHERE id_integracao_api = " +
             Numero(F("INTEGRACAO_API_OSGT")) +
             " ORDER BY id_integracao_api, id_integracao_recurso";
    };
    b.saida = [this, edit] {
      db::TField& recurso = F("ID_INTEGRACAO_RECURSO_PARCEIRO");
      if (SemCodigo(recurso)) return;
      const rtl::Variant nome =
          BuscaValor("NAVIR_MAT.INTEGRACAO_RECURSO", "nome_recurso", "id_integracao_recurso",
                     rtl::Variant(recurso.AsString()));
      if (nome.IsNull()) {
        Falha(texto::kRecurso, vcl::TMsgDlgType::mtWarning, edit("edtCodigoParceiros"));
      }
      Poe(F("NOME_RECURSO"), nome);
    };
    buscas_.push_back(std::move(b));
  }
  // The substitution fields of the memo.
  {
    Busca b = Nova("DBMemo1", "b_VariaveisOBS", 1, 2, 1);
    b.sql = fixo(kVariaveisSQL);
    b.escolha = [this](const rtl::Variant& campo) { DBMemo1->SetSelText(campo.AsString()); };
    buscas_.push_back(std::move(b));
  }

  for (const Busca& b : buscas_) {
    auto* controle = static_cast<vcl::TWinControl*>(FindComponent(b.edit));
    auto* botao = vcl::Create<vcl::TSpeedButton>(*this, b.botao);
    botao->SetParent(controle->Parent());
    const std::string nome = b.edit;
    botao->OnClick = [this, nome](vcl::TObject*) { Pesquisa(nome); };
    if (b.saida) controle->OnExit = [this, nome](vcl::TObject*) { Sai(nome); };
    if (b.f3) {
      controle->OnKeyDown = [this, nome](vcl::TObject*, vcl::Word& key, vcl::TShiftState) {
        if (key != vcl::VK_F3) return;
        key = 0;
        if (auto* botao = static_cast<vcl::TControl*>(FindComponent(BuscaDe(nome).botao));
            botao->Enabled()) {
          Pesquisa(nome);
        }
      };
    }
  }
  b_VariaveisOBS = static_cast<vcl::TSpeedButton*>(FindComponent("b_VariaveisOBS"));
  b_VariaveisOBS->SetHint("Campos de Substituição");
  edit("DBEEspecieTitulo")->SetCharCase(vcl::TEditCharCase::ecUpperCase);
  for (const char* especie : {"b_dbeEspecieInvoiceSaldo", "b_dbeEspecieInvoiceAdiantamento"}) {
    auto* botao = static_cast<vcl::TSpeedButton*>(FindComponent(especie));
    botao->SetTag(kTagEspecie);
    botao->SetEnabled(false);
  }
}

const TF_ParametroExportacaoDetalhe::Busca& TF_ParametroExportacaoDetalhe::BuscaDe(
    const std::string& nome) const {
  for (const Busca& b : buscas_) {
    if (b.edit == nome) return b;
  }
  throw rtl::Exception("No lookup on " + nome);
}

void TF_ParametroExportacaoDetalhe::Pesquisa(const std::string& nome) {
  const Busca& b = BuscaDe(nome);
  if (b.pode && !b.pode()) return;
  auto* controle = static_cast<vcl::TWinControl*>(FindComponent(b.edit));
  if (b.foca && controle->CanFocus()) controle->SetFocus();
  const rtl::Variant v = F_PesquisaGlobal5->Open(b.sql(), b.resultado, b.coluna, b.operador,
                                                 pgStyle::pgWordSearch, "");
  if (v.IsNull()) return;
  if (MainTable->State() == db::dsBrowse) MainTable->Edit();
  if (b.escolha) {
    b.escolha(v);
    return;
  }
  Poe(F(static_cast<vcl::TDBEdit*>(controle)->DataField().c_str()), v);
  Sai(nome);
}

void TF_ParametroExportacaoDetalhe::Sai(const std::string& nome) {
  const Busca& b = BuscaDe(nome);
  if (b.saida && MainTable != nullptr) b.saida();
}

void TF_ParametroExportacaoDetalhe::RetornaCC(char Tipo, rtl::Variant& Resultado, int Empresa,
                                              const rtl::Variant& Conta) {
  Resultado =
      BuscaValor("NAVIR_FIS.CONTA_CONTABIL", Tipo == 'C' ? "CODIGO_CONTA_CONTABIL" : "DESCRICAO",
                 "CONTA", Conta, "CODIGO_EMPRESA = " + std::to_string(Empresa));
}
void TF_ParametroExportacaoDetalhe::TravaObjetoCusto(bool trava) {
  DBEdit4->SetReadOnly(trava);
  static_cast<vcl::TSpeedButton*>(FindComponent("b_objeto_custo"))->SetEnabled(!trava);
}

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

void TF_ParametroExportacaoDetalhe::CriaUsuarios() {
  UPD_ProformaUsuario = std::make_unique<db::TUpdateSQL>();
  UPD_ProformaUsuario->SetName("UPD_ProformaUsuario");
  UPD_ProformaUsuario->InsertSQL().SetText(
      "INSERT /*PRG# 7307*/ INTO NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA\n"
      "  (ID_PARAMETRO_EXP_PROFORMA, CODIGO_EMPRESA, USUARIO, MANUTENCAO, FECHAR, REABRIR)\n"
      "VALUES (:ID_PARAMETRO_EXP_PROFORMA, :CODIGO_EMPRESA, :USUARIO, :MANUTENCAO, :FECHAR,"
      " :REABRIR)");
  UPD_ProformaUsuario->ModifySQL().SetText(
      "UPDATE /*PRG# 7307*/ NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA SET\n"
      "  CODIGO_EMPRESA = :CODIGO_EMPRESA, USUARIO = :USUARIO, MANUTENCAO = :MANUTENCAO,\n"
      "  FECHAR = :FECHAR, REABRIR = :REABRIR\n"
      "WHERE ID_PARAMETRO_EXP_PROFORMA = :OLD_ID_PARAMETRO_EXP_PROFORMA");
  UPD_ProformaUsuario->DeleteSQL().SetText(
      "DELETE /*PRG# 7307*/ FROM NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA\n"
      "WHERE ID_PARAMETRO_EXP_PROFORMA = :OLD_ID_PARAMETRO_EXP_PROFORMA");
  Q_ProformaUsuario = std::make_unique<db::TQuery>();
  Q_ProformaUsuario->SetName("Q_ProformaUsuario");
  Q_ProformaUsuario->SetDatabaseName("Data_Base");
  Q_ProformaUsuario->SQL().SetText(
      "SELECT /*PRG# 7307*/ * FROM NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA\n"
      "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "ORDER BY USUARIO");
  Q_ProformaUsuario->SetCachedUpdates(true);
  Q_ProformaUsuario->SetUpdateObject(UPD_ProformaUsuario.get());
  Q_ProformaUsuario->OnNewRecord = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_PARAMETRO_EXP_PROFORMA")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_PARAMETRO_EXP_PROFORMA"));
    ds.FieldByName("CODIGO_EMPRESA").SetAsFloat(F("CODIGO_EMPRESA").AsFloat());
    for (const char* flag : {"MANUTENCAO", "FECHAR", "REABRIR"}) ds.FieldByName(flag).SetAsFloat(0);
  };
  Q_ProformaUsuario->AfterPost = [this](db::TDataSet&) { GravaUsuarios(); };
  DS_ProformaUsuario = std::make_unique<db::TDataSource>(Q_ProformaUsuario.get());
  DS_ProformaUsuario->SetName("DS_ProformaUsuario");

  vcl::TWinControl* aba = PageControl1->Pages(kProforma);
  cxGrid2 = vcl::Create<vcl::TcxGrid>(*this, "cxGrid2");
  cxGrid2->SetParent(aba);
  cxGrid2DBTableView1 = vcl::Create<vcl::TcxGridDBTableView>(*this, "cxGrid2DBTableView1");
  cxGrid2->Levels().Add().SetGridView(cxGrid2DBTableView1);
  cxGrid2DBTableView1->SetDataSource(DS_ProformaUsuario.get());
  cxGrid2DBTableView1->SetKeyFieldNames("ID_PARAMETRO_EXP_PROFORMA");
  cxGrid2DBTableView1->OptionsData().deleting = false;
  cxGrid2DBTableView1->OptionsData().inserting = false;
  vcl::TcxGridDBColumn* usuario = cxGrid2DBTableView1->CreateColumn("cxGrid2DBTableView1USUARIO");
  usuario->SetFieldName("USUARIO");
  usuario->SetCaption("Usuário");
  usuario->SetEditing(false);
  struct Flag {
    const char* campo;
    const char* legenda;
  };
  for (const Flag& f :
       {Flag{"MANUTENCAO", "Manutenção"}, Flag{"FECHAR", "Fechar"}, Flag{"REABRIR", "Reabrir"}}) {
    vcl::TcxGridDBColumn* c =
        cxGrid2DBTableView1->CreateColumn(std::string("cxGrid2DBTableView1") + f.campo);
    c->SetFieldName(f.campo);
    c->SetCaption(f.legenda);
    c->Properties().SetKind(vcl::TcxEditKind::CheckBox);
    c->Properties().SetValueChecked("1");
    c->Properties().SetValueUnchecked("0");
    c->Properties().SetImmediatePost(true);
    const std::string campo = f.campo;
    // Without maintenance a user can neither close nor reopen: the flags
    // follow one another before the row posts.
    c->Properties().OnChange = [this, campo](vcl::TObject*) {
      db::TDataSet& q = *Q_ProformaUsuario;
      if (campo == "MANUTENCAO") {
        if (q.FieldByName("MANUTENCAO").AsFloat() == 0) {
          q.FieldByName("FECHAR").SetAsFloat(0);
          q.FieldByName("REABRIR").SetAsFloat(0);
        }
      } else if (q.FieldByName("MANUTENCAO").AsFloat() == 0) {
        q.FieldByName("MANUTENCAO").SetAsFloat(1);
      }
    };
  }
  auto botao = [&](const char* nome, const char* dica,
                   void (TF_ParametroExportacaoDetalhe::*h)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(aba);
    b->SetHint(dica);
    b->SetShowHint(true);
    b->OnClick = [this, h](vcl::TObject* sender) { (this->*h)(sender); };
    return b;
  };
  b_addUsuario =
      botao("b_addUsuario", "Adiciona", &TF_ParametroExportacaoDetalhe::b_addUsuarioClick);
  b_excUsuario = botao("b_excUsuario", "Exclui", &TF_ParametroExportacaoDetalhe::b_excUsuarioClick);
}

void TF_ParametroExportacaoDetalhe::GravaUsuarios() {
  db::TDatabase& banco = Q_ProformaUsuario->Database();
  const bool propria = !banco.InTransaction();
  if (propria) banco.StartTransaction();
  try {
    Q_ProformaUsuario->ApplyUpdates();
    if (propria) banco.Commit();
  } catch (...) {
    if (propria && banco.InTransaction()) banco.Rollback();
    throw;
  }
  Q_ProformaUsuario->CommitUpdates();
}

void TF_ParametroExportacaoDetalhe::AbreUsuarios() {
  Q_ProformaUsuario->Close();
  db::TField& empresa = MainTable->FieldByName("CODIGO_EMPRESA");
  if (empresa.IsNull()) {
    Q_ProformaUsuario->ParamByName("CODIGO_EMPRESA").Clear();
  } else {
    Q_ProformaUsuario->ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa.AsFloat());
  }
  Q_ProformaUsuario->Open();
}

void TF_ParametroExportacaoDetalhe::b_addUsuarioClick(vcl::TObject*) {
  if (MainTable->State() == db::dsInsert) {
    // The users belong to a saved row: a save that fails adds nobody.
    Grava();
    MainTable->Edit();
    AbreUsuarios();
  }
  const rtl::Variant usuario = F_PesquisaGlobal5->Open(
      "SELECT /*PRG# 7307*/ username \"Usuário\", nome \"Nome\" FROM NAVIR_RH.FUNCIONARIO\n"
      "WHERE situacao = 'A' AND username IS NOT NULL\n"
      "AND username NOT IN (SELECT USUARIO FROM NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA WHERE "
      "CODIGO_EMPRESA = " +
          Numero(F("CODIGO_EMPRESA")) + ")\nORDER BY username",
      1, 1, 3, pgStyle::pgWordSearch, "");
  if (usuario.IsNull()) return;
  Q_ProformaUsuario->Append();
  Q_ProformaUsuario->FieldByName("USUARIO").SetAsString(usuario.AsString());
  Q_ProformaUsuario->FieldByName("MANUTENCAO").SetAsFloat(1);
  try {
    Q_ProformaUsuario->Post();
  } catch (...) {
    // A user that could not be written is not left in the list.
    Q_ProformaUsuario->CancelUpdates();
    throw;
  }
}

void TF_ParametroExportacaoDetalhe::b_excUsuarioClick(vcl::TObject*) {
  if (Q_ProformaUsuario->IsEmpty()) return;
  // The base's delete works on the query it is handed and keeps it as the
  // form's own: the parameter row is given back whatever happens.
  db::TQuery* linha = MainTable;
  try {
    ExcluiRegistro(*Q_ProformaUsuario, true, 0);
  } catch (...) {
    MainTable = linha;
    throw;
  }
  MainTable = linha;
  AbreUsuarios();
}

void TF_ParametroExportacaoDetalhe::LigaChaves() {
  auto caixa = [this](const char* nome) {
    return static_cast<vcl::TDBCheckBox*>(FindComponent(nome));
  };
  auto radio = [this](const char* nome) {
    return static_cast<vcl::TDBRadioGroup*>(FindComponent(nome));
  };
  // A click of the user on a check box, not the box following its field:
  // the field still holds the other state.
  auto do_usuario = [](vcl::TDBCheckBox* box) {
    return box->Field() != nullptr && box->Checked() != (box->Field()->AsString() == "1");
  };
  auto zera = [this](std::initializer_list<const char*> campos) {
    for (const char* campo : campos) F(campo).SetAsFloat(0);
  };

  radio("rgTipoToleranciaExpedicao")->OnClick = [this](vcl::TObject* sender) {
    const bool percentual = static_cast<vcl::TDBRadioGroup*>(sender)->ItemIndex() == 0;
    static_cast<vcl::TControl*>(FindComponent("edtPercentTolerancia"))->SetEnabled(percentual);
    static_cast<vcl::TControl*>(FindComponent("edtPesoTolerancia"))->SetEnabled(!percentual);
  };
  for (auto [box, grupo] : {std::pair{"cbNumeracaoAutomaticaProforma", "gbNumeracaoProforma"},
                            std::pair{"cbNumeracaoAutomaticaInvoice", "gbNumeracaoInvoice"}}) {
    caixa(box)->OnClick = [this, grupo](vcl::TObject* sender) {
      static_cast<vcl::TControl*>(FindComponent(grupo))
          ->SetEnabled(static_cast<vcl::TDBCheckBox*>(sender)->Checked());
    };
  }
  caixa("cbUtilizaProforma")->OnClick = [this, do_usuario, caixa, zera](vcl::TObject*) {
    vcl::TDBCheckBox* box = caixa("cbUtilizaProforma");
    if (mostrando_ && !box->Checked() && do_usuario(box) && EmEdicao()) {
      zera({"UTILIZA_WORKFLOW_PROFORMA", "UTILIZA_PROCESSO_WEB_PROFORMA"});
    }
    AtualizaControlesProforma();
  };
  caixa("cbIncluiValorContainerXML")->OnClick = [this, do_usuario](vcl::TObject* sender) {
    auto* box = static_cast<vcl::TDBCheckBox*>(sender);
    HabilitaValorCobertura(box->Checked());
    if (mostrando_ && !box->Checked() && do_usuario(box) && EmEdicao()) {
      F("VALOR_COBERTURA_CONTAINER").SetAsFloat(0);
    }
  };
  caixa("cbAtivaControleFinanceiroOP")->OnClick = [this, do_usuario, zera](vcl::TObject* sender) {
    auto* box = static_cast<vcl::TDBCheckBox*>(sender);
    HabilitaControleOrdemPagamento(box->Checked());
    if (mostrando_ && !box->Checked() && do_usuario(box) && EmEdicao()) {
      zera({"ATIVA_CONTROLE_FINANCEIRO_OP"});
    }
  };
  cxUtilizaIntegracaoOSGT->OnClick = [this, do_usuario, zera](vcl::TObject*) {
    if (!mostrando_) return;
    gbThomsonReuters->SetEnabled(cxUtilizaIntegracaoOSGT->Checked());
    if (!cxUtilizaIntegracaoOSGT->Checked() && do_usuario(cxUtilizaIntegracaoOSGT) && EmEdicao()) {
      zera({"OSGT_PERMITE_EDITAR_INVOICE", "OSGT_PERMITE_EDITAR_CONTAINER",
            "OSGT_PERMITE_EDITAR_CONTRATO"});
    }
  };
  // The process type reaches its field at once and sets the package size:
  // asynchronous sends one package, synchronous several.
  radio("rgOSGTEnvioExpedicao")->OnClick = [this](vcl::TObject* sender) {
    auto* r = static_cast<vcl::TDBRadioGroup*>(sender);
    db::TField* f = r->Field();
    if (f == nullptr || r->ItemIndex() < 0 || r->Value() == f->AsString() || !EmEdicao()) return;
    f->SetAsString(r->Value());
    F("OSGT_ENVIO_EXPEDICAO_PACOTE").SetAsString(r->Value() == "A" ? "U" : "V");
  };
}

void TF_ParametroExportacaoDetalhe::AtualizaControlesProforma() {
  const bool usa = static_cast<vcl::TDBCheckBox*>(FindComponent("cbUtilizaProforma"))->Checked();
  for (const char* nome : {"cbUtilizaWorkflowProforma", "cbUtilizaProcessoWebProforma"}) {
    static_cast<vcl::TControl*>(FindComponent(nome))->SetEnabled(usa);
  }
  HabilitaControles(gbProforma, usa);
  for (const char* flag : {"MANUTENCAO", "FECHAR", "REABRIR"}) {
    cxGrid2DBTableView1->GetColumnByFieldName(flag)->SetEditing(usa);
  }
}

void TF_ParametroExportacaoDetalhe::HabilitaValorCobertura(bool Habilita) {
  static_cast<vcl::TControl*>(FindComponent("lbdbeValorCoberturaContainer"))->SetEnabled(Habilita);
  dbeValorCoberturaContainer->SetEnabled(Habilita);
  dbeValorCoberturaContainer->SetColor(Habilita ? vcl::clWindow : vcl::clBtnFace);
}

void TF_ParametroExportacaoDetalhe::HabilitaControleOrdemPagamento(bool Habilita) {
  for (const char* nome : {"gbLiquidacaoSaldo", "gbLiquidacaoAdiantamento"}) {
    auto* grupo = static_cast<vcl::TWinControl*>(FindComponent(nome));
    for (int i = 0; i < grupo->ControlCount(); ++i) {
      vcl::TControl* c = grupo->Controls(i);
      if (c->Tag() == kTagEspecie) continue;
      c->SetEnabled(Habilita);
      if (dynamic_cast<vcl::TDBEdit*>(c) != nullptr) {
        c->SetColor(Habilita ? vcl::clWindow : vcl::clBtnFace);
      }
    }
  }
}

void TF_ParametroExportacaoDetalhe::FormCreate(vcl::TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  FirstTabField = DBEdit1;
  OnClose = [this](vcl::TObject* sender, vcl::TCloseAction& action) {
    FormClose(sender, action);
    if (action != vcl::TCloseAction::caNone) mostrando_ = false;
  };
}

void TF_ParametroExportacaoDetalhe::FormShow(vcl::TObject* Sender) {
  mostrando_ = false;
  TF_DetailGrid5::FormShow(Sender);
  // 1, 2: the chart of accounts.
  const rtl::Variant plano = ValorConfiguracao("plano_contas_unificado");
  plano_contas_unificado = plano.IsNull() ? 0 : plano.AsInteger();
  if (MainTable != nullptr && MainTable->State() != db::dsInsert && plano_contas_unificado == 1) {
    verifica_conta_contabil(MainTable->FieldByName("CODIGO_EMPENHO").AsFloat());
  }
  lbEmpenho->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
  // 3: the tolerance edits.
  const bool percentual = F("TIPO_TOLERANCIA_EXPEDICAO").AsString() != "P";
  static_cast<vcl::TControl*>(FindComponent("edtPercentTolerancia"))->SetEnabled(percentual);
  static_cast<vcl::TControl*>(FindComponent("edtPesoTolerancia"))->SetEnabled(!percentual);
  // 4: the first tab.
  PageControl1->SetActivePageIndex(0);
  // 5: the numbering groups.
  for (auto [box, grupo] : {std::pair{"cbNumeracaoAutomaticaProforma", "gbNumeracaoProforma"},
                            std::pair{"cbNumeracaoAutomaticaInvoice", "gbNumeracaoInvoice"}}) {
    static_cast<vcl::TControl*>(FindComponent(grupo))
        ->SetEnabled(static_cast<vcl::TDBCheckBox*>(FindComponent(box))->Checked());
  }
  // 6, 7: the proforma users and settings.
  AbreUsuarios();
  AtualizaControlesProforma();
  // 8: the integration. A stored API or resource that no longer exists is
  // told and the show goes on, so that the controls below are still set.
  const bool integra = F("UTILIZA_INTEGRACAO_OSGT").AsFloat() != 0;
  gbThomsonReuters->SetEnabled(integra);
  if (integra && !SemCodigo(F("INTEGRACAO_API_OSGT")) &&
      !SemCodigo(F("ID_INTEGRACAO_RECURSO_PARCEIRO"))) {
    for (const char* nome : {"edtCodigoAPI", "edtCodigoParceiros"}) {
      try {
        Sai(nome);
      } catch (const rtl::EAbort&) {
      }
    }
  }
  // 9: the cover value and the payment-order controls.
  HabilitaValorCobertura(F("INCLUI_VALOR_CONTAINER_XML").AsFloat() == 1);
  HabilitaControleOrdemPagamento(F("ATIVA_CONTROLE_FINANCEIRO_OP").AsFloat() == 1);
  mostrando_ = true;
}
