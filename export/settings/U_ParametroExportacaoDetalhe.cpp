/*
 * Builds and drives the record form for one company's export parameters: tabs of data-bound
 * controls, code lookups, a grid of proforma users, and rules that enable or clear dependent
 * settings. The constructor makes the controls first, because the lookups, the grid and the click
 * handlers find them by name or pointer. A lookup lists rows through its statement, and its exit
 * step reads what belongs to the code and writes it into MainTable, the row shared with the list.
 * FormShow sets the dependent controls from the stored row and raises mostrando_ last, so clicks
 * fired while the row loads clear no fields. The proforma users live in a cached query of their
 * own, written to the database at each post.
 */
#include "U_ParametroExportacaoDetalhe.h"

#include <array>
#include <string_view>

#include "Controles.h"
#include "Grades.h"
#include "U_NAVIR.h"
#include "U_PesquisaGlobal5.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

vcl::ComponentRef<TF_ParametroExportacaoDetalhe> F_ParametroExportacaoDetalhe;

namespace {

// The position in this array is part of the contract. kControles and kGrupos name a sheet by its
// number, while kAbaIntegracao and kAbaProforma hold its index, so a caption inserted before the
// end shifts the later sheets, and those names and constants must move with it. The declared size
// has to match too.
constexpr std::array<const char*, 13> kAbas = {"Geral",           "Financeiro",
                                               "Faturamento",     "Remessa Armazenagem",
                                               "Máscaras",        "Fechamento da Expedição",
                                               "Container",       "Proforma",
                                               "Comissão",        "Invoice",
                                               "Contrato Câmbio", "Integração",
                                               "Ordem Pagamento"};

using T = framework::TipoControle;

// The data controls of the panel, the tabs and their group boxes, in their
// tab order: edits with their label and description, memos, check boxes
// storing '1' / '0', and the radio groups.
const framework::Controle kControles[] = {
    {"Panel1", T::Edit, "DBEdit1", "CODIGO_EMPRESA", "Empresa", "RAZAO_SOCIAL_EMPRESA"},
    {"TabSheet1", T::Edit, "DBEdit15", "CODIGO_EQUIPE_VENDA", "Equipe de Venda",
     "DESCRICAO_EQUIPE_VENDA"},
    {"TabSheet1", T::Check, "cbUtilizaValorBaseFOB", "UTILIZA_VALOR_BASE_FOB",
     "Utiliza Valor na Base FOB"},
    {"TabSheet1", T::Check, "cbUtilizaEspecificacaoProduto", "UTILIZA_ESPECIFICACAO_PRODUTO",
     "Utiliza Especificação do Produto"},
    {"TabSheet1", T::Check, "cbDistribuiProducaoEncomendada", "DISTRIBUI_PRODUCAO_ENCOMENDADA",
     "Distribuição de Produção Encomendada"},
    {"TabSheet1", T::Check, "cbObrigaCompradorOrdemVenda", "OBRIGA_COMPRADOR_ORDEM_VENDA",
     "Obrigatório informar o Comprador na Ordem de Venda"},
    {"TabSheet1", T::Check, "cbInformarOrdemCompra", "INFORMAR_ORDEM_COMPRA",
     "Informar Ordem de Compra na Ordem de Venda"},
    {"gbAdiantamento", T::Edit, "DBEdit2", "CODIGO_ESPECIE_TITULO", "Espécie",
     "DESCRICAO_ESPECIE_TITULO"},
    {"gbAdiantamento", T::Edit, "DBEdit4", "CODIGO_OBJETO_CUSTO", "Objeto Custo",
     "DESCRICAO_OBJETO_CUSTO"},
    {"gbAdiantamento", T::Edit, "DBEdit5", "CODIGO_EMPENHO", "Empenho", "DESCRICAO_EMPENHO"},
    {"TabSheet2", T::Check, "cbValidaPrePagtoFaturamento", "VALIDA_PRE_PAGTO_FATURAMENTO",
     "Valida Pré-Pagamento na Produção ou Faturamento"},
    {"gbVencimentoTitulos", T::Edit, "edtPrevisaoSaida", "DIAS_PREVISAO_SAIDA", "Previsão Saída"},
    {"gbVencimentoTitulos", T::Edit, "edtGatilhoPagamento", "DIAS_GATILHO_PAGAMENTO",
     "Gatilho Pagamento"},
    {"gbProvisaoDespesas", T::Edit, "DBE_ProvisaoCC", "CONTA_PROVISAO", "Conta Contábil",
     "DESC_CC_PROVISAO"},
    {"gbProvisaoDespesas", T::Edit, "DBE_ProvisaoHistorico", "COD_HISTORICO_PROVISAO", "Histórico",
     "DESC_HISTORICO_PROVISAO"},
    {"TabSheet3", T::Edit, "DBEdit3", "INSTRUCAO_PRORROGACAO_BL",
     "Instr. Correção Venc. Baseado BL", "DESCRICAO_INSTRUCAO_COBRANCA"},
    {"TabSheet3", T::Edit, "DBEdit16", "INSTRUCAO_VENCIMENTO_ORIGINAL",
     "Instr. Correção Venc. Original Baseado BL", "DESC_INSTRUCAO_VENC_ORIGINAL"},
    {"TabSheet3", T::Edit, "DBEdit6", "INSTRUCAO_DESCONTO", "Instrução Desconto",
     "DESCRICAO_INSTRUCAO_DESCONTO"},
    {"TabSheet3", T::Memo, "DBMemo1", "MENSAGEM_NOTA_FISCAL", "Observação Nota Fiscal"},
    {"TabSheet3", T::Check, "cbUtilizaMoedaOrdemVenda", "UTILIZA_MOEDA_ORDEM_VENDA",
     "Utiliza Moeda da Ordem de Venda "},
    {"TabSheet3", T::Check, "cbImprimiValorFaturaDanfExp", "IMPRIMI_VALOR_FATURA_DANF_EXP",
     "Imprime dados da fatura no DANFE"},
    {"TabSheet3", T::Check, "cbAtivaVendaFinsExportacao", "ATIVA_VENDA_FINS_EXPORTACAO",
     "Ativar \"Venda para Fins de Exportação\" na Ordem de Venda"},
    {"TabSheet4", T::Edit, "DBEdit7", "SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria Pedido",
     "DESCRICAO_CATEGORIA_PEDIDO"},
    {"TabSheet4", T::Edit, "DBEdit8", "NUMERO_TABELA", "Tabela de Preço", "DESCRICAO_TABELA_PRECO"},
    {"TabSheet4", T::Edit, "DBEdit9", "CODIGO_CONDICAO_PAGAMENTO", "Condição Pagamento",
     "DESCRICAO_CONDICAO_PAGAMENTO"},
    {"TabSheet4", T::Edit, "DBEdit10", "ID_ESPECIE_COBRANCA", "Espécie de Cobrança",
     "DESCRICAO_ESPECIE_COBRANCA"},
    {"TabSheet5", T::Edit, "DBEdit11", "MASCARA_CERTIFICADO_SANITARIO", "Certificado Sanitário"},
    {"TabSheet5", T::Edit, "DBEdit12", "MASCARA_NUMERO_CONTAINER", "Número Container"},
    {"TabSheet5", T::Edit, "DBEdit13", "MASCARA_REFERENCIA_FRIGORIFICO",
     "No. Referência Frigorífico"},
    {"TabSheet5", T::Edit, "DBEdit14", "MASCARA_NUMERO_INVOICE", "Número Invoice"},
    {"TabSheet5", T::Edit, "DBEdit17", "MASCARA_CONTRATO_CAMBIO", "Contrato de Câmbio"},
    {"TabSheet5", T::Edit, "DBEdit18", "MASCARA_NUMERO_RE", "Número RE"},
    {"TabSheet5", T::Edit, "DBEdit21", "MASCARA_NUMERO_SD", "Número SD"},
    {"TabSheet6", T::Edit, "edtPercentTolerancia", "PERCENT_TOLERANCIA_EXPEDICAO", "%"},
    {"TabSheet6", T::Edit, "edtPesoTolerancia", "PESO_TOLERANCIA_EXPEDICAO", "Kg"},
    {"TabSheet7", T::Check, "cbPermiteAlterarVlrContainer", "PERMITE_ALTERAR_VLR_CONTAINER",
     "Permite alterar o Valor dos Itens do Container"},
    {"TabSheet7", T::Edit, "DBEdit19", "OCORRENCIA_VENCIMENTO", "Frete Companhia",
     "DESC_OCORRENCIA_VENCIMENTO"},
    {"TabSheet7", T::Edit, "DBEdit20", "OCORRENCIA_VENCIMENTO_ORIGINAL", "Vencimento Original",
     "DESC_OCORRENCIA_VENC_ORIGINAL"},
    {"TabSheet7", T::Check, "cbIncluiValorContainerXML", "INCLUI_VALOR_CONTAINER_XML",
     "Inclui Valor do Seguro de Carga do Container no XML da Nota de Venda"},
    {"TabSheet7", T::Edit, "dbeValorCoberturaContainer", "VALOR_COBERTURA_CONTAINER",
     "Valor Cobertura Container"},
    {"TabSheet8", T::Check, "cbUtilizaProforma", "UTILIZA_PROFORMA",
     "Utiliza Proforma (A ativação desse campo torna obrigatório o uso da Proforma)"},
    {"gbProforma", T::Check, "cbUtilizaWorkflowProforma", "UTILIZA_WORKFLOW_PROFORMA",
     "Utiliza Workflow para Aprovação da Proforma"},
    {"gbProforma", T::Edit, "edtAutoTexto", "ID_AUTO_TEXTO", "Auto Texto", "DESC_AUTO_TEXTO"},
    {"gbProforma", T::Edit, "dbeEmail", "EMAIL_PROFORMA", "E-Mail Destinatário"},
    {"gbProforma", T::Check, "cbNumeracaoAutomaticaProforma", "NUMERACAO_AUTOMATICA_PROFORMA",
     "Numeração Automática Proforma"},
    {"gbNumeracaoProforma", T::Edit, "edtPrefixoProforma", "PREFIXO_NUMERACAO_PROFORMA", "Prefixo"},
    {"gbNumeracaoProforma", T::Edit, "edtUltimoNumeroProforma", "ULTIMO_NUMERO_PROFORMA",
     "Último número"},
    {"gbProforma", T::Check, "cbUtilizaProcessoWebProforma", "UTILIZA_PROCESSO_WEB_PROFORMA",
     "Utiliza Processo Aceite WEB"},
    {"gbProforma", T::Edit, "edtURLCriptograficaProforma", "URL_CRIPTOGRAFIA_PROFORMA",
     "URL Criptografica"},
    {"gbProforma", T::Edit, "edtURLAplicacaoWEBProforma", "URL_PROCESSO_WEB_PROFORMA",
     "URL Aplicação WEB"},
    {"gbProforma", T::Edit, "edtAutoTextoProcessoWEBProforma", "ID_AUTO_TEXTO_PROC_WEB_PROFOR",
     "Auto Texto", "DECR_AUTO_TEXTO_PROC_WEB_PRO"},
    {"TabSheet9", T::Edit, "DBEdit24", "CODIGO_AGENTE_PADRAO", "Agente Padrão", "RAZAO_SOCIAL"},
    {"TabSheet10", T::Check, "cbNumeracaoAutomaticaInvoice", "NUMERACAO_AUTOMATICA_INVOICE",
     "Numeração Automática Invoice"},
    {"gbNumeracaoInvoice", T::Edit, "edtUltimoNumeroInvoice", "ULTIMO_NUMERO_INVOICE",
     "Último número"},
    {"gbNumeracaoInvoice", T::Edit, "edtSufixoInvoice", "SUFIXO_NUMERACAO_INVOICE", "Sufixo"},
    {"TabSheet11", T::Edit, "DBEEspecieTitulo", "COD_ESP_PAGAR", "Espécie Título Pagar",
     "DESC_ESP_PAGAR"},
    {"TabSheet11", T::Check, "cbGerarTitMoedaContrato", "GERAR_TIT_MOEDA_CONTRATO",
     "Gerar Título Pagar na Moeda de Contrato"},
    {"gbLiquidacaoInvoice", T::Edit, "edtTipoBaixaInvoice", "TIPO_BAIXA_REC_CONTRATO_CAMBIO",
     "Recebimento Invoice", "DESC_BAIXA_REC_CONTRATO_CAMBIO"},
    {"gbLiquidacaoInvoice", T::Edit, "edtContaRecAcrescimo", "CONTA_REC_ACRESCIMO",
     "Variação Cambial Ativa", "DESCRICAO_REC_ACRESCIMO"},
    {"gbLiquidacaoInvoice", T::Edit, "edtContaRecDesconto", "CONTA_REC_DESCONTO",
     "Variação Cambial Passiva", "DESCRICAO_REC_DESCONTO"},
    {"gbLiquidacaoContratoCambio", T::Edit, "edtTipoBaixaContratoCambio",
     "TIPO_BAIXA_PAG_CONTRATO_CAMBIO", "Pagamento Contrato Câmbio",
     "DESC_BAIXA_PAG_CONTRATO_CAMBIO"},
    {"gbLiquidacaoContratoCambio", T::Edit, "edtContaPagAcrescimo", "CONTA_PAG_ACRESCIMO",
     "Variação Cambial Ativa", "DESCRICAO_PAG_ACRESCIMO"},
    {"gbLiquidacaoContratoCambio", T::Edit, "edtContaPagDesconto", "CONTA_PAG_DESCONTO",
     "Variação Cambial Passiva", "DESCRICAO_PAG_DESCONTO"},
    {"TabSheet11", T::Check, "cbPermiteVincContratoInvoice", "PERMITE_VINC_CONTRATO_INVOICE",
     "Permitir Vincular Contrato Câmbio através do cadastro de Invoice"},
    {"TabSheet11", T::Check, "cbPermiteLiqContratoInvoice", "PERMITE_LIQ_CONTRATO_INVOICE",
     "Permitir Liquidar Contrato Câmbio através do cadastro de Invoice"},
    {"gbHistoricoLiberacaoCredito", T::Edit, "edtHistoricoPronto", "HISTORICO_LIBERACAO_PRONTO",
     " Contrato Pronto", "HISTORICO_DESC"},
    {"gbHistoricoLiberacaoCredito", T::Edit, "edtAcc", "HISTORICO_LIBERACAO_ACC", "Contrato ACC",
     "HISTORICO_ACC_DESC"},
    {"gbHistoricoLiberacaoCredito", T::Edit, "edtAce", "HISTORICO_LIBERACAO_ACE", "Contrato ACE",
     "HISTORICO_ACE_DESC"},
    {"tsThomsonReuters", T::CxCheck, "cxUtilizaIntegracaoOSGT", "UTILIZA_INTEGRACAO_OSGT",
     "Utiliza Integração Sistema OSGT"},
    {"gbThomsonReuters", T::Edit, "edtCodigoAPI", "INTEGRACAO_API_OSGT", "Cadastro API",
     "DESC_API"},
    {"gbThomsonReuters", T::Edit, "edtCodigoParceiros", "ID_INTEGRACAO_RECURSO_PARCEIRO",
     "Recurso Integração Parceiros", "NOME_RECURSO"},
    {"gbThomsonReuters", T::Check, "cbOSGTPermiteEditarInvoice", "OSGT_PERMITE_EDITAR_INVOICE",
     "Permite Editar Invoice"},
    {"gbThomsonReuters", T::Check, "cbOSGTPermiteEditarContainer", "OSGT_PERMITE_EDITAR_CONTAINER",
     "Permite Editar Container"},
    {"gbThomsonReuters", T::Check, "cbOSGTPermiteEditarContrato", "OSGT_PERMITE_EDITAR_CONTRATO",
     "Permite Editar Contrato Cambio"},
    {"TabSheet13", T::Check, "cbAtivaControleFinanceiroOP", "ATIVA_CONTROLE_FINANCEIRO_OP",
     " Ativa Controle Financeiro na Ordem de Pagamento "},
    {"gbLiquidacaoSaldo", T::Edit, "dbeTipoBaixaInvoiceSaldo", "TIPO_BAIXA_INVOICE",
     "Tipo de Baixa", "DESC_BAIXA_OP"},
    {"gbLiquidacaoSaldo", T::Edit, "dbeHistoricoInvoiceSaldo", "CODIGO_HISTORICO_SALDO",
     "Histórico", "HISTORICO_DESC_OP_SALDO"},
    {"gbLiquidacaoSaldo", T::Edit, "dbeEspecieInvoiceSaldo", "ESPECIE_MOVIMENTO_SALDO", "Espécie"},
    {"gbLiquidacaoAdiantamento", T::Edit, "dbeHistoricoInvoiceAdiantamento",
     "CODIGO_HISTORICO_ADIANTAMENTO", "Histórico", "HISTORICO_DESC_OP_ADIANT"},
    {"gbLiquidacaoAdiantamento", T::Edit, "dbeEspecieInvoiceAdiantamento",
     "ESPECIE_MOVIMENTO_ADIANTAMENTO", "Espécie"},
    {.lugar = "TabSheet3",
     .tipo = T::Radio,
     .nome = "rgTipoTransferencia",
     .campo = "TIPO_TRANSFERENCIA",
     .legenda = "Tipo Transferência",
     .itens = {{"Transfere entre Filiais", "F"}, {"Transfere para a Empresa da Invoice", "I"}}},
    {.lugar = "TabSheet6",
     .tipo = T::Radio,
     .nome = "rgComportamentoNumeroContainer",
     .campo = "COMPORTAMENTO_NUMERO_CONTAINER",
     .legenda = "Número Container",
     .itens = {{"Atualizar a Ordem Venda", "A"}, {"Conferir com a Ordem de Venda", "C"}},
     .colunas = 2},
    {.lugar = "TabSheet6",
     .tipo = T::Radio,
     .nome = "rgTipoToleranciaExpedicao",
     .campo = "TIPO_TOLERANCIA_EXPEDICAO",
     .legenda = "Tolerância",
     .itens = {{"Percentual", "E"}, {"Peso", "P"}}},
    {.lugar = "gbThomsonReuters",
     .tipo = T::Radio,
     .nome = "rgOSGTEnvioExpedicao",
     .campo = "OSGT_ENVIO_EXPEDICAO",
     .legenda = "Tipo Processo",
     .itens = {{"Síncrono", "S"}, {"Assíncrono", "A"}}},
    {.lugar = "gbThomsonReuters",
     .tipo = T::Radio,
     .nome = "rgOSGTEnvioExpedicaoPacote",
     .campo = "OSGT_ENVIO_EXPEDICAO_PACOTE",
     .legenda = "Tamanho Pacote",
     .itens = {{"Vários", "V"}, {"Único", "U"}}},
};

// The tab holding the inner page control.
constexpr int kAbaIntegracao = 11;
// The tab of the proforma users' grid.
constexpr int kAbaProforma = 7;

// The group boxes the data controls sit in, made in this order.
struct Grupo {
  // Name of the parent, resolved with FindRequired while the boxes are being made. It must
  // therefore exist already: a tab, the inner sheet tsThomsonReuters, or a box from an earlier
  // row, as gbProforma is for gbNumeracaoProforma.
  const char* lugar;
  // Also the place name that rows of kControles use to put their edits, check boxes and radio
  // groups in this box, so a rename has to be made in both tables and in the Liga calls of
  // CriaControles.
  const char* nome;
  const char* legenda;
};
const Grupo kGrupos[] = {
    {"TabSheet13", "gbLiquidacaoSaldo", " Liquidação Invoices - Saldo "},
    {"TabSheet13", "gbLiquidacaoAdiantamento", " Liquidação Invoices - Adiantamentos "},
    // The proforma settings that follow "Utiliza Proforma", the two
    // numbering groups and the integration settings that follow its switch.
    {"TabSheet8", "gbProforma", ""},
    {"gbProforma", "gbNumeracaoProforma", ""},
    {"TabSheet10", "gbNumeracaoInvoice", ""},
    {"tsThomsonReuters", "gbThomsonReuters", ""},
    {"TabSheet2", "gbAdiantamento", "Adiantamento"},
    {"TabSheet2", "gbVencimentoTitulos", "Vencimento de Títulos de Exportação"},
    {"TabSheet2", "gbProvisaoDespesas", "Provisão Despesas"},
    {"TabSheet11", "gbLiquidacaoInvoice", "Liquidação Invoice"},
    {"TabSheet11", "gbLiquidacaoContratoCambio", "Liquidação Contrato Câmbio"},
    {"TabSheet11", "gbHistoricoLiberacaoCredito", "Histórico Contábil - Liberação Crédito"},
};

// Labels and edits of the payment-order groups that only show the species
// of the chosen history.
constexpr int kTagEspecie = 99;

// The texts of the lookups, letter for letter.
namespace texto {
const char* const kContaVariacao = "Conta não cadastrada para esta empresa!";
// Two close wordings are both in use. This one is shown when the key of an account cannot be read,
// the next one when SaiProvisaoCC finds no description for the typed number.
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

// The company of param `empresa` or the company it is a branch of, on alias C.
std::string EmpresaOuMatriz(const std::string& empresa) {
  // The argument is pasted into the text twice, so callers pass the placeholder ":empresa" and
  // bind one value under that name. The outer brackets keep the OR from mixing with the AND
  // conditions that callers put around it. FILIAL is read from branch to company: if 12 is listed
  // as a branch of 1, a search for 12 finds accounts of 12 and of 1.
  return "(C.CODIGO_EMPRESA = " + empresa +
         " OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NAVIR_FIS.FILIAL F WHERE "
         "F.CODIGO_EMPRESA_FILIAL = " +
         empresa + "))";
}

// A value read from the database into a field (Null clears it).
void Poe(db::TField& f, const rtl::Variant& v) {
  // Null and empty values both clear the field. The exit steps count on this: a lookup that finds
  // nothing wipes the previous description without a separate branch.
  if (v.IsNull() || v.IsEmpty()) {
    f.Clear();
  } else if (v.IsText()) {
    f.SetAsString(v.AsString());
  } else {
    // Whatever is not text passes through a double, which holds whole numbers exactly only up to
    // 2^53. A larger key would be rounded here.
    f.SetAsFloat(v.AsDouble());
  }
}

// The text is trimmed first, so a field holding only spaces counts as empty just like a null one.
// The exit steps that use this differ there from those that test IsNull.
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

// The ledger account of a commitment (codigo_empenho) in a company
// (codigo_empresa) or in the company it is a branch of, with its cost
// centres, its number of cost objects and the only one when there is one.
const char* const kContaContabilSQL =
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
    " WHERE O.CODIGO_OBJETO_CUSTO(+) = A.CODIGO_OBJETO_CUSTO";
// Whether the company's price tables are its own (decentralised).
const char* const kTabelaDescentralizadaSQL =
    "SELECT /*PRG# 7307*/ TABELA_PRECO_DESCENTRALIZADA FROM NAVIR_VEN.PARAMETROS\n"
    "WHERE CODIGO_EMPRESA = :empresa";

// The company's proforma users and the statements that write them.
const char* const kInsereUsuarioSQL =
    "INSERT /*PRG# 7307*/ INTO NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA\n"
    "  (ID_PARAMETRO_EXP_PROFORMA, CODIGO_EMPRESA, USUARIO, MANUTENCAO, FECHAR, REABRIR)\n"
    "VALUES (:ID_PARAMETRO_EXP_PROFORMA, :CODIGO_EMPRESA, :USUARIO, :MANUTENCAO, :FECHAR,"
    " :REABRIR)";
// By the convention of update objects, a parameter with the OLD_ prefix carries the value from
// before the edit and the others carry the new values. The names after the colon must be field
// names of Q_ProformaUsuario.
const char* const kAlteraUsuarioSQL =
    "UPDATE /*PRG# 7307*/ NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA SET\n"
    "  CODIGO_EMPRESA = :CODIGO_EMPRESA, USUARIO = :USUARIO, MANUTENCAO = :MANUTENCAO,\n"
    "  FECHAR = :FECHAR, REABRIR = :REABRIR\n"
    "WHERE ID_PARAMETRO_EXP_PROFORMA = :OLD_ID_PARAMETRO_EXP_PROFORMA";
// A deleted row has no new values, so the key can only come from the OLD_ parameter.
const char* const kExcluiUsuarioSQL =
    "DELETE /*PRG# 7307*/ FROM NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA\n"
    "WHERE ID_PARAMETRO_EXP_PROFORMA = :OLD_ID_PARAMETRO_EXP_PROFORMA";
// The select must return each column that the three statements above, the grid and OnNewRecord
// address by name, the key included although the grid does not show it. The company is a
// parameter, so a change of company needs the close and reopen done by AbreUsuarios.
const char* const kUsuariosSQL =
    "SELECT /*PRG# 7307*/ * FROM NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA\n"
    "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "ORDER BY USUARIO";

}  // namespace

// The order of the calls matters. CriaControles fills the control pointers; CriaBuscas then looks
// up edits by name and reads dbeEspecieInvoiceSaldo and its pair; CriaUsuarios needs the tabs of
// PageControl1; LigaChaves copies check box and group pointers into its handlers, so a pointer
// still unset at that moment would stay unset in them. MainTable is not read here: the callbacks
// made along the way read it when they run.
TF_ParametroExportacaoDetalhe::TF_ParametroExportacaoDetalhe(db::TDataSource* source) {
  SetCaption("Detalhes Parâmetro do Módulo Exportação");
  CriaControles(source);
  Q_ContaContabil = std::make_unique<db::TQuery>();
  Q_ContaContabil->SetName("Q_ContaContabil");
  Q_ContaContabil->SetDatabaseName("Data_Base");
  Q_ContaContabil->SQL().SetText(kContaContabilSQL);
  Q_Parametro = std::make_unique<db::TQuery>();
  Q_Parametro->SetName("Q_Parametro");
  Q_Parametro->SetDatabaseName("Data_Base");
  Q_Parametro->SQL().SetText(kTabelaDescentralizadaSQL);
  CriaBuscas();
  CriaUsuarios();
  LigaChaves();
}

// Works from the outside in, because SetParent and SetPageControl need an object that already
// exists: panel and page control, the tabs, the inner page control with its one sheet, and last
// the group boxes, which may sit in any of these.
void TF_ParametroExportacaoDetalhe::CriaLugares() {
  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alTop);
  PageControl1 = vcl::Create<vcl::TPageControl>(*this, "PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetAlign(vcl::TAlign::alClient);
  for (std::size_t i = 0; i < kAbas.size(); ++i) {
    // The name comes from the position plus one: index 0 gives TabSheet1, and index 7, "Proforma",
    // gives TabSheet8. The control tables find the sheets by these names.
    auto* aba = vcl::Create<vcl::TTabSheet>(*this, "TabSheet" + std::to_string(i + 1));
    aba->SetPageControl(PageControl1);
    aba->SetCaption(kAbas[i]);
  }
  PageControl2 = vcl::Create<vcl::TPageControl>(*this, "PageControl2");
  // Index 11 is the "Integração" tab, TabSheet12. No row of kControles or kGrupos places anything
  // directly on it; its content goes on the sheet of this inner page control.
  PageControl2->SetParent(PageControl1->Pages(kAbaIntegracao));
  PageControl2->SetAlign(vcl::TAlign::alClient);
  auto* thomson = vcl::Create<vcl::TTabSheet>(*this, "tsThomsonReuters");
  thomson->SetPageControl(PageControl2);
  thomson->SetCaption("Thomson Reuters");
  for (const Grupo& g : kGrupos) {
    auto* grupo = vcl::Create<vcl::TGroupBox>(*this, g.nome);
    grupo->SetParent(vcl::FindRequired<vcl::TWinControl>(*this, g.lugar));
    grupo->SetCaption(g.legenda);
  }
}

// The containers come first because each row of kControles names the place its control goes into.
// Liga then ties a member to the component of that name, the group boxes made by CriaLugares
// included. Controls without a member are found with FindRequired where they are needed, so their
// names must stay as in the table.
void TF_ParametroExportacaoDetalhe::CriaControles(db::TDataSource* source) {
  CriaLugares();
  const framework::Controles c = framework::CriaControles(*this, source, kControles);
  c.Liga(DBEdit1, "DBEdit1");
  c.Liga(DBEdit4, "DBEdit4");
  c.Liga(DBEdit5, "DBEdit5");
  c.Liga(DBEdit7, "DBEdit7");
  c.Liga(DBMemo1, "DBMemo1");
  c.Liga(dbeEmail, "dbeEmail");
  c.Liga(dbeValorCoberturaContainer, "dbeValorCoberturaContainer");
  c.Liga(edtURLCriptograficaProforma, "edtURLCriptograficaProforma");
  c.Liga(edtURLAplicacaoWEBProforma, "edtURLAplicacaoWEBProforma");
  c.Liga(edtAutoTextoProcessoWEBProforma, "edtAutoTextoProcessoWEBProforma");
  c.Liga(cxUtilizaIntegracaoOSGT, "cxUtilizaIntegracaoOSGT");
  c.Liga(edtCodigoAPI, "edtCodigoAPI");
  c.Liga(edtCodigoParceiros, "edtCodigoParceiros");
  c.Liga(dbeTipoBaixaInvoiceSaldo, "dbeTipoBaixaInvoiceSaldo");
  c.Liga(dbeHistoricoInvoiceSaldo, "dbeHistoricoInvoiceSaldo");
  c.Liga(dbeEspecieInvoiceSaldo, "dbeEspecieInvoiceSaldo");
  c.Liga(dbeHistoricoInvoiceAdiantamento, "dbeHistoricoInvoiceAdiantamento");
  c.Liga(dbeEspecieInvoiceAdiantamento, "dbeEspecieInvoiceAdiantamento");
  c.Liga(edtPercentTolerancia, "edtPercentTolerancia");
  c.Liga(edtPesoTolerancia, "edtPesoTolerancia");
  c.Liga(cbUtilizaProforma, "cbUtilizaProforma");
  c.Liga(cbUtilizaWorkflowProforma, "cbUtilizaWorkflowProforma");
  c.Liga(cbUtilizaProcessoWebProforma, "cbUtilizaProcessoWebProforma");
  c.Liga(cbNumeracaoAutomaticaProforma, "cbNumeracaoAutomaticaProforma");
  c.Liga(cbNumeracaoAutomaticaInvoice, "cbNumeracaoAutomaticaInvoice");
  c.Liga(cbIncluiValorContainerXML, "cbIncluiValorContainerXML");
  c.Liga(cbAtivaControleFinanceiroOP, "cbAtivaControleFinanceiroOP");
  c.Liga(rgTipoToleranciaExpedicao, "rgTipoToleranciaExpedicao");
  c.Liga(rgOSGTEnvioExpedicao, "rgOSGTEnvioExpedicao");
  c.Liga(rgOSGTEnvioExpedicaoPacote, "rgOSGTEnvioExpedicaoPacote");
  c.Liga(gbProforma, "gbProforma");
  c.Liga(gbNumeracaoProforma, "gbNumeracaoProforma");
  c.Liga(gbNumeracaoInvoice, "gbNumeracaoInvoice");
  c.Liga(gbThomsonReuters, "gbThomsonReuters");
  c.Liga(gbLiquidacaoSaldo, "gbLiquidacaoSaldo");
  c.Liga(gbLiquidacaoAdiantamento, "gbLiquidacaoAdiantamento");
  // Kept because FormShow changes this caption: "Conta Contábil" when plano_contas_unificado is 1,
  // "Empenho" otherwise.
  lbEmpenho = c.Legenda("DBEdit5");
  // Kept so that HabilitaValorCobertura can switch the label together with its edit.
  lbdbeValorCoberturaContainer = c.Legenda("dbeValorCoberturaContainer");

  // The species follow the chosen history: read-only, their labels marked
  // and disabled.
  for (vcl::TDBEdit* especie : {dbeEspecieInvoiceSaldo, dbeEspecieInvoiceAdiantamento}) {
    especie->SetReadOnly(true);
    vcl::TLabel* label = c.Legenda(especie->Name());
    // The tag makes HabilitaControleOrdemPagamento pass over this label, which would otherwise be
    // enabled again as soon as the payment-order control is switched on. The edit carries no tag:
    // it follows that switch but stays read-only.
    label->SetTag(kTagEspecie);
    label->SetEnabled(false);
  }
  // The package size is not picked by hand. The click handler of rgOSGTEnvioExpedicao writes it
  // together with the process type.
  rgOSGTEnvioExpedicaoPacote->SetEnabled(false);
}

// There is no null test here, unlike in EmEdicao and Sai, so MainTable must be set before any
// callback that uses this runs. The field is looked up at each call, so the callbacks follow
// MainTable when the pointer is changed; b_excUsuarioClick depends on getting it back for that
// reason.
db::TField& TF_ParametroExportacaoDetalhe::F(const char* nome) const {
  return MainTable->FieldByName(nome);
}

// Guards the writes of the click handlers. Assigning a field of a dataset that is only browsing is
// an error in the VCL, so they write only in edit or insert. A missing table counts as not
// editing.
bool TF_ParametroExportacaoDetalhe::EmEdicao() const {
  return MainTable != nullptr &&
         (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert);
}

namespace {

// Shows a lookup's failure, focuses the field when it can take the focus
// and aborts.
[[noreturn]] void Falha(const std::string& mensagem, vcl::TMsgDlgType tipo,
                        vcl::TWinControl* campo) {
  // Message, then focus, then abort. Abort raises the silent exception EAbort, so nothing after a
  // call to Falha runs: callers have to clear or write their fields before calling it. The
  // CanFocus test is needed because the control may be disabled or on a hidden tab, where SetFocus
  // would raise an error of its own. With a null campo only the message and the abort remain.
  vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
  if (campo != nullptr && campo->CanFocus()) campo->SetFocus();
  rtl::Abort();
}

using Busca = framework::Busca;
using Saida = std::function<void(vcl::TObject*)>;

// The lookup statements' program tag.
const std::string kTag = "/*PRG# 7307*/ ";

// Gives a constant statement the function form that Busca expects. The text is captured by value
// because the caller's string is usually a temporary that is gone when the search runs.
std::function<std::string()> Fixo(std::string sql) {
  return [sql] { return sql; };
}

// A lookup that lists the description first: the code (column 2) is
// returned, the description searched "Contendo".
Busca Simples(const char* edit, const char* botao, std::function<std::string()> sql, Saida saida) {
  // The column numbers tie this helper to the statement. The select must give the description
  // first and the code second, as in "razao_social, codigo_empresa"; with the columns swapped, the
  // search would return the description as the code. Statements that select the code first are
  // wrapped in CodigoPrimeiro.
  return {.edit = edit,
          .botao = botao,
          .sql = std::move(sql),
          .resultado = 2,
          .coluna = 1,
          .operador = 3,
          .saida = std::move(saida)};
}

// The code first: column 1 returned, the description (column 2) searched
// "Iniciado".
Busca CodigoPrimeiro(Busca b, bool f3 = true) {
  // Changes only the column numbers, the operator and f3 of a row made by Simples; the edit, the
  // statement and the exit step stay as given. With "SELECT CODIGO_TIPO_BAIXA, DESCRICAO", column
  // 1 then returns the settlement code.
  b.resultado = 1;
  b.coluna = 2;
  b.operador = 1;
  b.f3 = f3;
  return b;
}

// The collection instructions and the payable occurrences of one kind of
// change.
std::function<std::string()> Instrucao(const char* complemento, const char* modificacao,
                                       const char* operacao) {
  // The three letters become literals in the WHERE clause. Instrucao("N", "A", "A") gives
  // tipo_complemento = 'N' AND campo_modificacao = 'A' AND tipo_modificacao = 'A'. They come from
  // constants in BuscasFaturamento; a value typed by a user would have to be bound as a parameter
  // instead.
  return Fixo("SELECT " + kTag +
              "descricao, codigo_instrucao_cobranca FROM NAVIR_FIN.INSTRUCAO_COBRANCA WHERE "
              "tipo_complemento = '" +
              complemento + "' AND campo_modificacao = '" + modificacao +
              "' AND tipo_modificacao = '" + operacao + "'");
}
// The two callers differ only in campo_modificacao, 'D' or 'O'; the complement 'D' and the
// operation 'U' are fixed in the text.
std::function<std::string()> Ocorrencia(const char* modificacao) {
  return Fixo("SELECT " + kTag +
              "descricao, id_ocorrencia_pagar FROM NAVIR_FIN.OCORRENCIA_PAGAR WHERE "
              "tipo_complemento = 'D' AND campo_modificacao = '" +
              modificacao + "' AND tipo_modificacao = 'U'");
}

const char* const kHistoricosSQL =
    "SELECT CODIGO_HISTORICO_BANCARIO \"Código\", DESCRICAO \"Descrição\" FROM "
    "NAVIR_FIN.HISTORICO_BANCARIO ORDER BY CODIGO_HISTORICO_BANCARIO";
// The commitments a financial advance may take (valid ones; the unified
// chart's condition or the company's commitments follow).
const char* const kEmpenhoValido =
    "E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.CODIGO_GRUPO_EMPENHO = "
    "E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')";
// A fragment that starts with a blank: AutoTexto puts "SELECT " and the field's own program tag
// before it. The process number 4 is repeated in the exit step of AutoTexto, so the list and the
// check have to be changed together.
const char* const kAutoTextoSQL =
    " ID_AUTO_TEXTO \"Código\", NOME \"Descrição\", ASSUNTO \"Assunto\" FROM "
    "NAVIR.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = 4 ORDER BY ID_AUTO_TEXTO";
// A fragment that EspecieOP completes with SELECT and kTag. Its condition, tipo = 'C', appears
// again in the exit check there.
const char* const kEspecieMovimentoSQL =
    "codigo_especie_movimento \"Código Espécie\", descricao \"Descrição\" FROM "
    "NAVIR_FIN.ESPECIE_MOVIMENTO WHERE tipo = 'C'";
// Ends inside the WHERE clause so that HistoricoOP can add one more AND condition and the ORDER
// BY. The plain test E.TIPO = 'C' drops histories without a species despite the outer join, which
// keeps this list in line with kCreditoCondicao.
const char* const kHistoricoCreditoSQL =
    "H.CODIGO_HISTORICO_BANCARIO \"Código\", H.DESCRICAO \"Descrição\", "
    "E.CODIGO_ESPECIE_MOVIMENTO \"Espécie\" FROM NAVIR_FIN.HISTORICO_BANCARIO H, "
    "NAVIR_FIN.ESPECIE_MOVIMENTO E WHERE E.CODIGO_ESPECIE_MOVIMENTO(+) = "
    "H.CODIGO_ESPECIE_MOVIMENTO AND E.TIPO = 'C'";
// The same credit rule as in the list, written as EXISTS over alias H because the exit step reads
// from HISTORICO_BANCARIO H alone. A typed code thus passes the same test as a chosen one.
const char* const kCreditoCondicao =
    "EXISTS (SELECT 1 FROM NAVIR_FIN.ESPECIE_MOVIMENTO M WHERE "
    "M.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO AND M.TIPO = 'C')";
const char* const kEspecieTituloSQL =
    "SELECT CODIGO_ESPECIE \"Código\", DESCRICAO \"Descrição\" FROM NAVIR_FIN.ESPECIE_TITULO";
const char* const kApiSQL =
    "SELECT ID_Integracao_API \"Código\", Nome \"Descrição\" FROM NAVIR_MAT.INTEGRACAO_API "
    "ORDER BY ID_Integracao_API";

}  // namespace

// Makes the exit step most lookups share. For each pair in destinos it reads the column origem
// from tabela, where chave equals the text of campo, and writes it to destino; every pair is a
// read of its own. A code that is not found clears the destinations without a message. A null code
// clears them too, unless so_preenchido is true, when they are left as they are. campo and the
// names in destinos are kept as pointers, so they must be literals or live as long as the form.
Saida TF_ParametroExportacaoDetalhe::Descreve(
    const char* campo, std::string tabela, std::string chave,
    std::vector<std::pair<const char*, const char*>> destinos,
    std::function<std::string()> condicao, bool so_preenchido,
    std::function<framework::Valores()> valores) {
  return [this, campo, tabela, chave, destinos, condicao, so_preenchido, valores](vcl::TObject*) {
    db::TField& f = F(campo);
    if (so_preenchido && f.IsNull()) return;
    // Evaluated at each exit and not when the lookup is made, because the filter may depend on the
    // company now on the row, as TabelaDaEmpresa does. A null function means no filter.
    const std::string c = condicao ? condicao() : std::string();
    // A condition's values (none when the condition is empty).
    const framework::Valores v = valores && !c.empty() ? valores() : framework::Valores();
    for (const auto& [destino, origem] : destinos) {
      Poe(F(destino), f.IsNull()
                          ? rtl::Variant::Null()
                          : BuscaValor(tabela, origem, chave, rtl::Variant(f.AsString()), c, v));
    }
  };
}

// The value for ":empresa", read when called. Lookups hold this behind a function, so a company
// changed on the form counts for the next search.
framework::Valores TF_ParametroExportacaoDetalhe::EmpresaValores() const {
  return {{"empresa", F("CODIGO_EMPRESA").Value()}};
}

// These leave so_preenchido at its default, so by the code that BuscasRemessa passes explicitly
// for its own rows, the two groups can differ on an emptied field. Each statement lists the
// description before the code, as Simples needs.
std::vector<Busca> TF_ParametroExportacaoDetalhe::BuscasGerais() {
  return {
      Simples("DBEdit1", "b_empresa",
              Fixo("SELECT " + kTag +
                   "razao_social \"Razão Social\", codigo_empresa \"Código\" FROM "
                   "NAVIR_FIS.EMPRESA"),
              Descreve("CODIGO_EMPRESA", "NAVIR_FIS.EMPRESA", "codigo_empresa",
                       {{"RAZAO_SOCIAL_EMPRESA", "razao_social"}})),
      Simples("DBEdit15", "b_equipe_venda",
              Fixo("SELECT " + kTag +
                   "descricao \"Descrição\", codigo_equipe_venda \"Código\" FROM "
                   "NAVIR_VEN.EQUIPE_VENDA"),
              Descreve("CODIGO_EQUIPE_VENDA", "NAVIR_VEN.EQUIPE_VENDA", "codigo_equipe_venda",
                       {{"DESCRICAO_EQUIPE_VENDA", "descricao"}})),
      Simples("DBEdit2", "b_especie_titulo",
              Fixo("SELECT " + kTag + "descricao, codigo_especie FROM NAVIR_FIN.ESPECIE_TITULO"),
              Descreve("CODIGO_ESPECIE_TITULO", "NAVIR_FIN.ESPECIE_TITULO", "codigo_especie",
                       {{"DESCRICAO_ESPECIE_TITULO", "descricao"}})),
  };
}

// With a unified chart, a commitment is offered when an account with the same number exists in the
// company or in the company it is a branch of, and that account has no children. Otherwise the
// link is EMPENHO_CONTA, which also carries the cost object, so one commitment can have several
// rows there and DISTINCT removes the repeats. Both forms bind :empresa. The choice is made at
// each search because plano_contas_unificado is read only in FormShow.
std::string TF_ParametroExportacaoDetalhe::EmpenhoSQL() const {
  if (plano_contas_unificado != 0) {
    return "SELECT " + kTag +
           "E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM "
           "NAVIR_GER.EMPENHO E, NAVIR_GER.GRUPO_EMPENHO G WHERE " +
           kEmpenhoValido +
           " AND E.CODIGO_EMPENHO IN (SELECT C.CONTA FROM NAVIR_FIS.CONTA_CONTABIL C "
           "WHERE NAVIR_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = "
           "0 AND " +
           EmpresaOuMatriz(":empresa") + ")";
  }
  return "SELECT DISTINCT " + kTag +
         "E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM "
         "NAVIR_GER.EMPENHO E, NAVIR_GER.GRUPO_EMPENHO G, NAVIR_GER.EMPENHO_CONTA EC "
         "WHERE " +
         kEmpenhoValido +
         " AND EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :empresa";
}

// Building this statement can change the row: under a unified chart it calls
// verifica_conta_contabil, which may set or clear the cost object and lock its edit. Under the
// separate chart, value 0, it touches nothing and limits the list to the cost objects linked to
// the commitment and the company.
std::string TF_ParametroExportacaoDetalhe::ObjetoCustoSQL() {
  const std::string ativos = "SELECT " + kTag +
                             "O.Descricao \"Descrição\", O.Codigo_Objeto_Custo \"Código\" FROM "
                             "NAVIR_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1";
  if (plano_contas_unificado == 0) {
    return ativos +
           " AND EXISTS (SELECT 1 FROM NAVIR_GER.EMPENHO_CONTA EC WHERE "
           "EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND EC.CODIGO_EMPENHO = :empenho AND "
           "EC.CODIGO_EMPRESA = :empresa)";
  }
  // Has to run before the test below, which reads the count from the query this call opens. A
  // query left over from another commitment would give the wrong list.
  verifica_conta_contabil(F("CODIGO_EMPENHO").AsFloat());
  // Narrowing pays only when there is a choice. With a count of 3 the list holds those of the
  // account's three cost objects that are active; with a count of 0 or 1, or a chart value other
  // than 0 and 1, it holds every active cost object.
  if (plano_contas_unificado == 1 &&
      Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO").AsInteger() > 1) {
    return ativos +
           " AND O.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO FROM "
           "NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE X.CODIGO_CONTA_CONTABIL = :conta)";
  }
  return ativos;
}

// Supplies the values for all the forms of the ObjetoCustoSQL statement. The account comes from
// Q_ContaContabil as the last verifica_conta_contabil left it, so the statement must be built
// before these values are read.
framework::Valores TF_ParametroExportacaoDetalhe::ObjetoCustoValores() const {
  framework::Valores valores = EmpresaValores();
  valores.emplace_back("empenho", F("CODIGO_EMPENHO").Value());
  // The account ObjetoCustoSQL read under the unified chart.
  if (plano_contas_unificado != 0 && Q_ContaContabil->Active()) {
    valores.emplace_back("conta", Q_ContaContabil->FieldByName("CODIGO_CONTA_CONTABIL").Value());
  }
  return valores;
}

std::vector<Busca> TF_ParametroExportacaoDetalhe::BuscasEmpenho() {
  std::vector<Busca> linhas = {
      Simples(
          "DBEdit5", "b_empenho", [this] { return EmpenhoSQL(); },
          [this, descricao = Descreve("CODIGO_EMPENHO", "NAVIR_GER.EMPENHO", "codigo_empenho",
                                      {{"DESCRICAO_EMPENHO", "descricao"}})](vcl::TObject* s) {
            // An emptied commitment stops here. Without this return, verifica_conta_contabil would
            // be asked for commitment 0, find no account, and clear and lock the cost object.
            if (F("CODIGO_EMPENHO").IsNull()) return;
            descricao(s);
            if (plano_contas_unificado == 1) {
              // Only with chart value 1 does the account decide about the cost object, so each new
              // commitment has to be checked again. This may fill or clear the cost object just
              // after the user leaves the commitment field.
              verifica_conta_contabil(F("CODIGO_EMPENHO").AsFloat());
            }
          }),
      Simples(
          "DBEdit4", "b_objeto_custo", [this] { return ObjetoCustoSQL(); },
          Descreve("CODIGO_OBJETO_CUSTO", "NAVIR_GER.OBJETO_CUSTO", "codigo_objeto_custo",
                   {{"DESCRICAO_OBJETO_CUSTO", "descricao"}})),
  };
  // Assigned by position: index 0 is the commitment search, index 1 the cost object search.
  // Changing the order of the list above would swap their values, and the cost object statement
  // would lose :empenho and :conta.
  linhas[0].valores = [this] { return EmpresaValores(); };
  linhas[1].valores = [this] { return ObjetoCustoValores(); };
  return linhas;
}

std::vector<Busca> TF_ParametroExportacaoDetalhe::BuscasFaturamento() {
  return {
      Simples(
          "DBEdit3", "b_instrucao_prorrogacao", Instrucao("D", "D", "U"),
          Descreve("INSTRUCAO_PRORROGACAO_BL", "NAVIR_FIN.INSTRUCAO_COBRANCA",
                   "codigo_instrucao_cobranca", {{"DESCRICAO_INSTRUCAO_COBRANCA", "descricao"}})),
      Simples(
          "DBEdit16", "b_instrucao_vencimento", Instrucao("D", "O", "U"),
          Descreve("INSTRUCAO_VENCIMENTO_ORIGINAL", "NAVIR_FIN.INSTRUCAO_COBRANCA",
                   "codigo_instrucao_cobranca", {{"DESC_INSTRUCAO_VENC_ORIGINAL", "descricao"}})),
      Simples(
          "DBEdit6", "b_instrucao_desconto", Instrucao("N", "A", "A"),
          Descreve("INSTRUCAO_DESCONTO", "NAVIR_FIN.INSTRUCAO_COBRANCA",
                   "codigo_instrucao_cobranca", {{"DESCRICAO_INSTRUCAO_DESCONTO", "descricao"}})),
  };
}

// Asks the database at each call, since the company on the row may have changed. The query is
// closed first so that the new parameter value takes effect. A company without a row in PARAMETROS
// reads as 0, which means central tables.
bool TF_ParametroExportacaoDetalhe::TabelaDescentralizada() {
  Q_Parametro->Close();
  Q_Parametro->ParamByName("empresa").SetAsFloat(F("CODIGO_EMPRESA").AsFloat());
  Q_Parametro->Open();
  return Q_Parametro->FieldByName("TABELA_PRECO_DESCENTRALIZADA").AsInteger() == 1;
}

// The condition comes without WHERE because BuscaValor takes a bare one; the list statement in
// BuscasRemessa writes its own. Empty text also makes Descreve pass no values, as there is then no
// :empresa to bind.
std::string TF_ParametroExportacaoDetalhe::TabelaDaEmpresa() {
  // Central tables for every company, or the company's own when its tables
  // are decentralised.
  return TabelaDescentralizada() ? "CODIGO_EMPRESA = :empresa" : std::string();
}

// All four rows pass so_preenchido as true, so leaving an empty code keeps the description and the
// sequence fields as they are. The order category repeats ativa = 1 in its exit step: an inactive
// category typed by hand gets no description, just as it is missing from the list.
std::vector<Busca> TF_ParametroExportacaoDetalhe::BuscasRemessa() {
  auto tabela_da_empresa = [this] { return TabelaDaEmpresa(); };
  // The typed table number fills two fields, the table's sequence key and its description. The
  // exit step applies the same company filter as the list, so under decentralised tables a number
  // resolves to the company's own table and not to another company's with the same number.
  Busca tabela = Simples(
      "DBEdit8", "b_tabela_preco",
      [this] {
        return "SELECT " + kTag +
               "descricao \"Descrição\", numero_tabela \"Tabela\" FROM NAVIR_VEN.TABELA_PRECO" +
               (TabelaDescentralizada() ? " WHERE CODIGO_EMPRESA = :empresa" : "");
      },
      Descreve("NUMERO_TABELA", "NAVIR_VEN.TABELA_PRECO", "numero_tabela",
               {{"SEQUENCIAL_TABELA_PRECO", "sequencial_tabela_preco"},
                {"DESCRICAO_TABELA_PRECO", "descricao"}},
               tabela_da_empresa, true, [this] { return EmpresaValores(); }));
  tabela.valores = [this] { return EmpresaValores(); };
  return {
      Simples("DBEdit7", "b_categoria_pedido",
              Fixo("SELECT " + kTag +
                   "descricao, sequencial_categoria_pedido \"Categoria\" FROM "
                   "NAVIR_VEN.CATEGORIA_PEDIDO WHERE ativa = 1"),
              Descreve(
                  "SEQUENCIAL_CATEGORIA_PEDIDO", "NAVIR_VEN.CATEGORIA_PEDIDO",
                  "sequencial_categoria_pedido", {{"DESCRICAO_CATEGORIA_PEDIDO", "descricao"}},
                  [] { return std::string("ativa = 1"); }, true)),
      tabela,
      Simples("DBEdit9", "b_condicao_pagamento",
              Fixo("SELECT " + kTag +
                   "descricao, codigo_condicao_pagamento \"Condição Pagamento\" FROM "
                   "NAVIR_VEN.CONDICAO_PAGAMENTO"),
              Descreve("CODIGO_CONDICAO_PAGAMENTO", "NAVIR_VEN.CONDICAO_PAGAMENTO",
                       "codigo_condicao_pagamento",
                       {{"SEQUENCIAL_CONDICAO_PAGAMENTO", "sequencial_condicao_pagamento"},
                        {"DESCRICAO_CONDICAO_PAGAMENTO", "descricao"}},
                       nullptr, true)),
      Simples("DBEdit10", "b_especie_cobranca",
              Fixo("SELECT " + kTag +
                   "descricao, id_especie_cobranca \"Espécie Cobrança\" FROM "
                   "NAVIR_FIN.ESPECIE_COBRANCA"),
              Descreve("ID_ESPECIE_COBRANCA", "NAVIR_FIN.ESPECIE_COBRANCA", "id_especie_cobranca",
                       {{"DESCRICAO_ESPECIE_COBRANCA", "descricao"}}, nullptr, true)),
  };
}

// The agent search selects the code first and is therefore wrapped in CodigoPrimeiro; the two
// occurrence searches select the description first and use Simples alone.
std::vector<Busca> TF_ParametroExportacaoDetalhe::BuscasContainerComissao() {
  return {
      Simples("DBEdit19", "b_ocorrencia_vencimento", Ocorrencia("D"),
              Descreve("OCORRENCIA_VENCIMENTO", "NAVIR_FIN.OCORRENCIA_PAGAR", "id_ocorrencia_pagar",
                       {{"DESC_OCORRENCIA_VENCIMENTO", "descricao"}})),
      Simples("DBEdit20", "b_ocorrencia_original", Ocorrencia("O"),
              Descreve("OCORRENCIA_VENCIMENTO_ORIGINAL", "NAVIR_FIN.OCORRENCIA_PAGAR",
                       "id_ocorrencia_pagar", {{"DESC_OCORRENCIA_VENC_ORIGINAL", "descricao"}})),
      CodigoPrimeiro(Simples(
          "DBEdit24", "b_agente_padrao",
          Fixo("SELECT /*PRG#270*/ codigo_representante \"Código\", razao_social \"Nome\" FROM "
               "NAVIR_FIN.REPRESENTANTE ORDER BY razao_social"),
          Descreve("CODIGO_AGENTE_PADRAO", "NAVIR_FIN.REPRESENTANTE", "codigo_representante",
                   {{"RAZAO_SOCIAL", "razao_social"}}))),
  };
}

// campo holds the account number and not its key. The list and the exit step use the same company
// condition, so a branch may take an account of the company it belongs to. campo and descricao are
// captured as pointers, which the literals in BuscasContrato allow.
Busca TF_ParametroExportacaoDetalhe::Variacao(const char* campo, const char* descricao,
                                              const char* nome) {
  // The exchange-variation accounts: leaf accounts of the company group.
  Busca b{.edit = nome, .resultado = 1, .coluna = 1, .operador = 1};
  b.sql = [] {
    return "SELECT " + kTag + "C.CONTA \"Conta Contábil\", C.DESCRICAO \"  Descrição\" FROM " +
           "NAVIR_FIS.CONTA_CONTABIL C WHERE " + EmpresaOuMatriz(":empresa") +
           " AND NAVIR_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0";
  };
  b.valores = [this] { return EmpresaValores(); };
  b.saida = [this, campo, descricao](vcl::TObject*) {
    db::TField& f = F(campo);
    if (f.IsNull()) {
      F(descricao).Clear();
      return;
    }
    const rtl::Variant achada =
        BuscaValor("NAVIR_FIS.CONTA_CONTABIL C", "C.DESCRICAO", "C.CONTA",
                   rtl::Variant(f.AsString()), EmpresaOuMatriz(":empresa"), EmpresaValores());
    Poe(F(descricao), achada);
    // This warns without Falha: the description is already cleared, the typed number stays, and
    // leaving the field is not aborted.
    if (achada.IsNull()) {
      vcl::MessageDlg(texto::kContaVariacao, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    }
  };
  return b;
}

std::vector<Busca> TF_ParametroExportacaoDetalhe::BuscasContrato() {
  // The three credit-release histories differ only in edit, code field and description field.
  // kHistoricosSQL selects the code first, hence CodigoPrimeiro, here with f3 switched off.
  auto historico = [this](const char* nome, const char* campo, const char* descricao) {
    return CodigoPrimeiro(
        Simples(nome, "", Fixo(kHistoricosSQL),
                Descreve(campo, "NAVIR_FIN.HISTORICO_BANCARIO", "codigo_historico_bancario",
                         {{descricao, "descricao"}})),
        false);
  };
  // coluna filters the list and condicao filters the exit step, so the two must say the same, as
  // "RECEBER" and "receber = 1" do. If they differed, a settlement type chosen from the list could
  // come back without a description.
  auto baixa = [this](const char* nome, const char* coluna, const char* campo,
                      const char* descricao, const char* condicao) {
    return CodigoPrimeiro(Simples(
        nome, "",
        Fixo(std::string("SELECT CODIGO_TIPO_BAIXA \"Código\", DESCRICAO FROM NAVIR_FIN.TIPO_BAIXA "
                         "WHERE ") +
             coluna + " = 1"),
        Descreve(campo, "NAVIR_FIN.TIPO_BAIXA", "codigo_tipo_baixa", {{descricao, "descricao"}},
                 [condicao] { return std::string(condicao); })));
  };
  return {
      historico("edtHistoricoPronto", "HISTORICO_LIBERACAO_PRONTO", "HISTORICO_DESC"),
      historico("edtAcc", "HISTORICO_LIBERACAO_ACC", "HISTORICO_ACC_DESC"),
      historico("edtAce", "HISTORICO_LIBERACAO_ACE", "HISTORICO_ACE_DESC"),
      baixa("edtTipoBaixaInvoice", "RECEBER", "TIPO_BAIXA_REC_CONTRATO_CAMBIO",
            "DESC_BAIXA_REC_CONTRATO_CAMBIO", "receber = 1"),
      baixa("edtTipoBaixaContratoCambio", "PAGAR", "TIPO_BAIXA_PAG_CONTRATO_CAMBIO",
            "DESC_BAIXA_PAG_CONTRATO_CAMBIO", "pagar = 1"),
      Variacao("CONTA_REC_ACRESCIMO", "DESCRICAO_REC_ACRESCIMO", "edtContaRecAcrescimo"),
      Variacao("CONTA_REC_DESCONTO", "DESCRICAO_REC_DESCONTO", "edtContaRecDesconto"),
      Variacao("CONTA_PAG_ACRESCIMO", "DESCRICAO_PAG_ACRESCIMO", "edtContaPagAcrescimo"),
      Variacao("CONTA_PAG_DESCONTO", "DESCRICAO_PAG_DESCONTO", "edtContaPagDesconto"),
  };
}

Busca TF_ParametroExportacaoDetalhe::AutoTexto(const char* nome, const char* campo,
                                               const char* descricao, const char* marca) {
  // The automatic texts of notification process 4, searched only while
  // their field is enabled.
  auto* edit = vcl::FindRequired<vcl::TDBEdit>(*this, nome);
  Busca b{.edit = nome, .resultado = 1, .coluna = 2, .operador = 2};
  b.sql = [marca] { return std::string("SELECT ") + marca + kAutoTextoSQL; };
  b.pode = [edit] { return edit->Enabled() && !edit->ReadOnly(); };
  b.saida = [this, edit, campo, descricao](vcl::TObject*) {
    db::TField& f = F(campo);
    if (Vazio(f)) {
      F(descricao).Clear();
      return;
    }
    const rtl::Variant achado =
        BuscaValor("NAVIR.AUTO_TEXTO", "NOME", "ID_AUTO_TEXTO", rtl::Variant(f.AsString()),
                   "ID_PROCESSO_NOTIFICACAO = 4");
    Poe(F(descricao), achado);
    // Poe has already blanked the description at this point. The code stays in the field for the
    // user to correct, unlike in HistoricoOP, where an unknown code is cleared too.
    if (achado.IsNull()) Falha(texto::kAutoTexto, vcl::TMsgDlgType::mtWarning, edit);
  };
  return b;
}

std::vector<Busca> TF_ParametroExportacaoDetalhe::BuscasProforma() {
  return {
      AutoTexto("edtAutoTexto", "ID_AUTO_TEXTO", "DESC_AUTO_TEXTO", "/*PRG #4773*/"),
      AutoTexto("edtAutoTextoProcessoWEBProforma", "ID_AUTO_TEXTO_PROC_WEB_PROFOR",
                "DECR_AUTO_TEXTO_PROC_WEB_PRO", "/*PRG# 7307*/"),
  };
}

// adiantamento is a further SQL condition, added to the list and to the exit check alike. For
// advances it is " AND NVL(H.GERA_CREDITO_INDEFINIDO,0) = 1", where NVL makes a null flag count as
// 0 and so leaves that history out. It has to begin with a blank and AND, since it is appended to
// a finished condition.
Busca TF_ParametroExportacaoDetalhe::HistoricoOP(const char* nome, const char* campo,
                                                 const char* descricao, const char* especie,
                                                 const char* adiantamento) {
  // The payment order's histories of a credit species (advances also of an
  // undefined credit): the description and the history's species.
  auto* edit = vcl::FindRequired<vcl::TDBEdit>(*this, nome);
  Busca b{.edit = nome, .resultado = 1, .coluna = 2, .operador = 1};
  b.sql = [adiantamento] {
    return "SELECT " + kTag + kHistoricoCreditoSQL + adiantamento +
           " ORDER BY H.CODIGO_HISTORICO_BANCARIO";
  };
  b.saida = [this, edit, campo, descricao, especie, adiantamento](vcl::TObject*) {
    db::TField& f = F(campo);
    if (Vazio(f)) {
      F(especie).Clear();
      return;
    }
    const rtl::Variant achado =
        BuscaValor("NAVIR_FIN.HISTORICO_BANCARIO H", "H.DESCRICAO", "H.CODIGO_HISTORICO_BANCARIO",
                   rtl::Variant(f.AsString()), kCreditoCondicao + std::string(adiantamento));
    // Taken for an unknown code and also for a known history that fails the credit condition. The
    // code and the species are cleared before Falha because Falha does not return.
    if (achado.IsNull()) {
      f.Clear();
      F(especie).Clear();
      Falha(texto::kCodigo, vcl::TMsgDlgType::mtError, edit);
    }
    Poe(F(descricao), achado);
    // The species needs a read of its own but no credit condition, since the read above has
    // already established it. This is what fills the read-only species edit.
    Poe(F(especie), BuscaValor("NAVIR_FIN.HISTORICO_BANCARIO H", "H.CODIGO_ESPECIE_MOVIMENTO",
                               "H.CODIGO_HISTORICO_BANCARIO", rtl::Variant(f.AsString())));
  };
  return b;
}

Busca TF_ParametroExportacaoDetalhe::EspecieOP(const char* nome, const char* campo) {
  // The payment order's species: read-only, filled from the history; the
  // search only writes the chosen code.
  auto* edit = vcl::FindRequired<vcl::TDBEdit>(*this, nome);
  Busca b{.edit = nome, .resultado = 1, .coluna = 2, .operador = 1, .f3 = false};
  b.sql = [] { return "SELECT " + kTag + kEspecieMovimentoSQL; };
  b.escolha = [this, campo](const rtl::Variant& v) { Poe(F(campo), v); };
  b.saida = [this, edit, campo](vcl::TObject*) {
    db::TField& f = F(campo);
    if (Vazio(f)) {
      f.Clear();
      return;
    }
    // Used purely as an existence test: the code is read by itself under TIPO = 'C', and Null
    // means that no credit species has it.
    if (BuscaValor("NAVIR_FIN.ESPECIE_MOVIMENTO", "CODIGO_ESPECIE_MOVIMENTO",
                   "CODIGO_ESPECIE_MOVIMENTO", rtl::Variant(f.AsString()), "TIPO = 'C'")
            .IsNull()) {
      Falha(texto::kCodigo, vcl::TMsgDlgType::mtWarning, edit);
    }
  };
  return b;
}

std::vector<Busca> TF_ParametroExportacaoDetalhe::BuscasOrdemPagamento() {
  // The settlement type of the balance.
  auto* baixa = vcl::FindRequired<vcl::TDBEdit>(*this, "dbeTipoBaixaInvoiceSaldo");
  Busca tipo_baixa = CodigoPrimeiro(Simples(
      "dbeTipoBaixaInvoiceSaldo", "",
      Fixo("SELECT " + kTag +
           "CODIGO_TIPO_BAIXA \"Código\", DESCRICAO \"Descrição\" FROM NAVIR_FIN.TIPO_BAIXA "
           "WHERE RECEBER = 1 AND TIPO IN ('B','N')"),
      [this, baixa](vcl::TObject*) {
        db::TField& f = F("TIPO_BAIXA_INVOICE");
        if (Vazio(f)) {
          f.Clear();
          F("DESC_BAIXA_OP").Clear();
          return;
        }
        // The same two conditions as in the list statement above, receivable and type 'B' or 'N'.
        // If one changes, the other has to follow, or a listed type would be refused on exit.
        const rtl::Variant achado =
            BuscaValor("NAVIR_FIN.TIPO_BAIXA", "descricao", "codigo_tipo_baixa",
                       rtl::Variant(f.AsString()), "receber = 1 and tipo in ('B','N')");
        if (achado.IsNull()) {
          f.Clear();
          F("DESC_BAIXA_OP").Clear();
          Falha(texto::kCodigo, vcl::TMsgDlgType::mtError, baixa);
        }
        Poe(F("DESC_BAIXA_OP"), achado);
      }));
  return {
      HistoricoOP("dbeHistoricoInvoiceSaldo", "CODIGO_HISTORICO_SALDO", "HISTORICO_DESC_OP_SALDO",
                  "ESPECIE_MOVIMENTO_SALDO", ""),
      HistoricoOP("dbeHistoricoInvoiceAdiantamento", "CODIGO_HISTORICO_ADIANTAMENTO",
                  "HISTORICO_DESC_OP_ADIANT", "ESPECIE_MOVIMENTO_ADIANTAMENTO",
                  " AND NVL(H.GERA_CREDITO_INDEFINIDO,0) = 1"),
      EspecieOP("dbeEspecieInvoiceSaldo", "ESPECIE_MOVIMENTO_SALDO"),
      EspecieOP("dbeEspecieInvoiceAdiantamento", "ESPECIE_MOVIMENTO_ADIANTAMENTO"),
      tipo_baixa,
  };
}

// Keeps three fields in step: the typed number CONTA_PROVISAO, the account's key
// CONTA_CONTABIL_PROVISAO and its description. The account is looked up in the company that
// EmpresaDaFilial gives for the row's company, the same one the search list uses. The description
// is read first and doubles as the test of whether the account exists.
void TF_ParametroExportacaoDetalhe::SaiProvisaoCC() {
  db::TField& numero = F("CONTA_PROVISAO");
  if (Vazio(numero)) {
    F("CONTA_CONTABIL_PROVISAO").Clear();
    F("DESC_CC_PROVISAO").Clear();
    return;
  }
  const int matriz = EmpresaDaFilial(F("CODIGO_EMPRESA").AsFloat());
  rtl::Variant descricao, id;
  RetornaCC('D', descricao, matriz, rtl::Variant(numero.AsString()));
  if (descricao.IsNull()) {
    F("DESC_CC_PROVISAO").Clear();
    numero.Clear();
    Falha(texto::kContaNaoLocalizada, vcl::TMsgDlgType::mtError,
          vcl::FindRequired<vcl::TDBEdit>(*this, "DBE_ProvisaoCC"));
  }
  RetornaCC('C', id, matriz, rtl::Variant(numero.AsString()));
  // With no control given, Falha shows the message and aborts without moving the focus.
  if (id.IsNull()) Falha(texto::kContaNaoEncontrada, vcl::TMsgDlgType::mtError, nullptr);
  // Key and description are written only after both reads have succeeded, so a failed read cannot
  // leave the key of one account beside the description of another.
  Poe(F("CONTA_CONTABIL_PROVISAO"), id);
  Poe(F("DESC_CC_PROVISAO"), descricao);
}

// Works like SaiProvisaoCC, but the histories are not split by company. The user types
// CODIGO_HISTORICO; the key ID_HISTORICO goes into HISTORICO_PROVISAO beside it.
void TF_ParametroExportacaoDetalhe::SaiProvisaoHistorico() {
  db::TField& codigo = F("COD_HISTORICO_PROVISAO");
  if (Vazio(codigo)) {
    F("HISTORICO_PROVISAO").Clear();
    F("DESC_HISTORICO_PROVISAO").Clear();
    return;
  }
  const rtl::Variant descricao = BuscaValor("NAVIR_FIS.HISTORICO", "DESCRICAO", "CODIGO_HISTORICO",
                                            rtl::Variant(codigo.AsString()));
  if (descricao.IsNull()) {
    F("DESC_HISTORICO_PROVISAO").Clear();
    // The unknown code is cleared before Falha, which ends the step here, so the writes below run
    // only for a history that exists.
    codigo.Clear();
    Falha(texto::kHistoricoProvisao, vcl::TMsgDlgType::mtError,
          vcl::FindRequired<vcl::TDBEdit>(*this, "DBE_ProvisaoHistorico"));
  }
  Poe(F("HISTORICO_PROVISAO"), BuscaValor("NAVIR_FIS.HISTORICO", "ID_HISTORICO", "CODIGO_HISTORICO",
                                          rtl::Variant(codigo.AsString())));
  Poe(F("DESC_HISTORICO_PROVISAO"), descricao);
}

std::vector<Busca> TF_ParametroExportacaoDetalhe::BuscasProvisao() {
  // The expense provision: accounts and histories of the head company; a
  // choice writes the key beside the code.
  auto matriz = [this] { return EmpresaDaFilial(F("CODIGO_EMPRESA").AsFloat()); };
  Busca conta{.edit = "DBE_ProvisaoCC",
              .resultado = 1,
              .coluna = 1,
              .operador = 1,
              .f3 = false,
              .foca = false};
  conta.sql = [] {
    return "SELECT " + kTag +
           "CONTA \"Conta Contábil\", DESCRICAO \"Descrição\", CLASSIFICACAO \"Classificação\" "
           "FROM NAVIR_FIS.CONTA_CONTABIL WHERE CODIGO_EMPRESA = :matriz";
  };
  // The company is worked out at each search from the row's current company, so the list follows a
  // change made on the form.
  conta.valores = [matriz] {
    return framework::Valores{{"matriz", rtl::Variant(static_cast<double>(matriz()))}};
  };
  // The choice brings only the account number, so the key is read here for the same company the
  // list was filtered by. Nothing is written if the key is missing.
  conta.escolha = [this, matriz](const rtl::Variant& numero) {
    rtl::Variant id;
    RetornaCC('C', id, matriz(), numero);
    if (id.IsNull()) Falha(texto::kContaNaoEncontrada, vcl::TMsgDlgType::mtError, nullptr);
    Poe(F("CONTA_CONTABIL_PROVISAO"), id);
    Poe(F("CONTA_PROVISAO"), numero);
    // Runs the exit step as if the user had left the field, which fills in the description.
    // CONTA_PROVISAO must be written before this, because SaiProvisaoCC starts from that field.
    Sai("DBE_ProvisaoCC");
  };
  conta.saida = [this](vcl::TObject*) { SaiProvisaoCC(); };
  Busca historico{.edit = "DBE_ProvisaoHistorico",
                  .resultado = 1,
                  .coluna = 2,
                  .operador = 1,
                  .f3 = false,
                  .foca = false};
  historico.sql = [] {
    return "SELECT " + kTag +
           "CODIGO_HISTORICO \"Código\", DESCRICAO \"Descrição\" FROM NAVIR_FIS.HISTORICO";
  };
  // The code is written before Sai, whose exit step reads it back, sets the key again and adds the
  // description.
  historico.escolha = [this](const rtl::Variant& codigo) {
    Poe(F("COD_HISTORICO_PROVISAO"), codigo);
    Poe(F("HISTORICO_PROVISAO"),
        BuscaValor("NAVIR_FIS.HISTORICO", "ID_HISTORICO", "CODIGO_HISTORICO", codigo));
    Sai("DBE_ProvisaoHistorico");
  };
  historico.saida = [this](vcl::TObject*) { SaiProvisaoHistorico(); };
  return {conta, historico};
}

Busca TF_ParametroExportacaoDetalhe::BuscaEspecieTitulo() {
  // The payable title species: its key and description by the typed code.
  auto* edit = vcl::FindRequired<vcl::TDBEdit>(*this, "DBEEspecieTitulo");
  Busca b{.edit = "DBEEspecieTitulo",
          .sql = Fixo(kEspecieTituloSQL),
          .resultado = 1,
          .coluna = 2,
          .operador = 1,
          .f3 = false,
          .foca = false};
  // Stores the key and the code of the chosen species, then lets the exit step below fill the
  // description. The code has to be in its field by the time Sai runs.
  b.escolha = [this](const rtl::Variant& codigo) {
    Poe(F("ESPECIE_TITULO_PAGAR"),
        BuscaValor("NAVIR_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE",
                   codigo));
    Poe(F("COD_ESP_PAGAR"), codigo);
    Sai("DBEEspecieTitulo");
  };
  b.saida = [this, edit](vcl::TObject*) {
    // The trimmed text is also what the lookups below receive, so blanks around the typed code do
    // not make it unknown.
    const std::string codigo = rtl::Trim(F("COD_ESP_PAGAR").AsString());
    if (codigo.empty()) {
      F("ESPECIE_TITULO_PAGAR").Clear();
      F("DESC_ESP_PAGAR").Clear();
      return;
    }
    const rtl::Variant sequencial = BuscaValor(
        "NAVIR_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE", codigo);
    // Key and description are cleared while the typed code stays, so an unknown code is not left
    // beside the key of the species that was there before.
    if (sequencial.IsNull()) {
      F("ESPECIE_TITULO_PAGAR").Clear();
      F("DESC_ESP_PAGAR").Clear();
      Falha(texto::kCodigo, vcl::TMsgDlgType::mtError, edit);
    }
    Poe(F("ESPECIE_TITULO_PAGAR"), sequencial);
    Poe(F("DESC_ESP_PAGAR"),
        BuscaValor("NAVIR_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE", codigo));
  };
  return b;
}

std::vector<Busca> TF_ParametroExportacaoDetalhe::BuscasIntegracao() {
  // The integration API and the partner resource of that API.
  Busca api{.edit = "edtCodigoAPI",
            .sql = Fixo(kApiSQL),
            .resultado = 1,
            .coluna = 2,
            .operador = 2,
            .f3 = false,
            .foca = false};
  api.saida = [this](vcl::TObject*) {
    db::TField& f = F("INTEGRACAO_API_OSGT");
    // Both a blank and 0 end here without a lookup, so a row without an integration gets no
    // warning about an API that does not exist.
    if (SemCodigo(f)) {
      F("DESC_API").Clear();
      return;
    }
    const rtl::Variant nome = BuscaValor("NAVIR_MAT.INTEGRACAO_API", "nome", "id_integracao_api",
                                         rtl::Variant(f.AsString()));
    // Written before the test: when the API is unknown this clears the old name, and only then
    // does Falha warn and abort.
    Poe(F("DESC_API"), nome);
    if (nome.IsNull()) Falha(texto::kAPI, vcl::TMsgDlgType::mtWarning, edtCodigoAPI);
  };
  Busca recurso{.edit = "edtCodigoParceiros",
                .resultado = 1,
                .coluna = 2,
                .operador = 2,
                .f3 = false,
                .foca = false};
  // Without an API there is nothing to list: the user is sent to the API.
  recurso.pode = [this] {
    if (!SemCodigo(F("INTEGRACAO_API_OSGT"))) return true;
    vcl::MessageDlg(texto::kSemAPI, vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    FocaControle(edtCodigoAPI);
    return false;
  };
  recurso.sql = [this] {
    return "SELECT /*PRG# 7307*/ id_integracao_recurso \"ID\", id_integracao_api \"API\", "
           "nome_recurso "
           "\"Recurso\" FROM NAVIR_MAT.INTEGRACAO_RECURSO WHERE id_integracao_api = :api "
           "ORDER BY id_integracao_api, id_integracao_recurso";
  };
  recurso.valores = [this] {
    return framework::Valores{{"api", F("INTEGRACAO_API_OSGT").Value()}};
  };
  recurso.saida = [this](vcl::TObject*) {
    db::TField& f = F("ID_INTEGRACAO_RECURSO_PARCEIRO");
    if (SemCodigo(f)) return;
    const rtl::Variant nome = BuscaValor("NAVIR_MAT.INTEGRACAO_RECURSO", "nome_recurso",
                                         "id_integracao_recurso", rtl::Variant(f.AsString()));
    if (nome.IsNull()) Falha(texto::kRecurso, vcl::TMsgDlgType::mtWarning, edtCodigoParceiros);
    Poe(F("NOME_RECURSO"), nome);
  };
  return {api, recurso};
}

// Gathers the rows of all the groups into one list and hands it over in a single call. The edits,
// the page controls and the species pointers must exist by now, since several group functions look
// their edits up while they build their rows.
void TF_ParametroExportacaoDetalhe::CriaBuscas() {
  std::vector<Busca> linhas;
  // The group is taken by value and its rows are moved out, which avoids copying their statements
  // and callbacks.
  auto junta = [&linhas](std::vector<Busca> grupo) {
    for (Busca& b : grupo) linhas.push_back(std::move(b));
  };
  junta(BuscasGerais());
  junta(BuscasEmpenho());
  junta(BuscasFaturamento());
  junta(BuscasRemessa());
  junta(BuscasContainerComissao());
  junta(BuscasContrato());
  junta(BuscasProforma());
  junta(BuscasOrdemPagamento());
  junta(BuscasProvisao());
  junta({BuscaEspecieTitulo()});
  junta(BuscasIntegracao());
  // The substitution fields of the memo: the chosen name replaces the
  // memo's selection.
  linhas.push_back(
      {.edit = "DBMemo1",
       .botao = "b_VariaveisOBS",
       .sql = Fixo(kVariaveisSQL),
       .operador = 1,
       .escolha = [this](const rtl::Variant& campo) { DBMemo1->SetSelText(campo.AsString()); }});
  // The list is moved in, so linhas must not be used after this. The last argument lets the lookup
  // code write a chosen value by the rules of Poe, with Null clearing the field. The buttons can
  // be asked for only from here on.
  buscas_.Cria(*this, std::move(linhas), [](db::TField& f, const rtl::Variant& v) { Poe(f, v); });

  b_VariaveisOBS = buscas_.Botao("DBMemo1");
  b_VariaveisOBS->SetHint("Campos de Substituição");
  // TravaObjetoCusto switches this button together with DBEdit4, so it must be set before the
  // first verifica_conta_contabil.
  b_objeto_custo = buscas_.Botao("DBEdit4");
  // Typing is turned into capitals, so "dp" is looked up as "DP" in the exit step of
  // BuscaEspecieTitulo.
  vcl::FindRequired<vcl::TDBEdit>(*this, "DBEEspecieTitulo")
      ->SetCharCase(vcl::TEditCharCase::ecUpperCase);
  for (vcl::TDBEdit* especie : {dbeEspecieInvoiceSaldo, dbeEspecieInvoiceAdiantamento}) {
    vcl::TSpeedButton* botao = buscas_.Botao(especie->Name());
    // The same tag as on the species labels: it keeps HabilitaControleOrdemPagamento from enabling
    // these buttons. The species are meant to come from the chosen history.
    botao->SetTag(kTagEspecie);
    botao->SetEnabled(false);
  }
}

void TF_ParametroExportacaoDetalhe::Pesquisa(const std::string& nome) { buscas_.Pesquisa(nome); }

// Runs the exit step of the named lookup from code: after a choice has written its fields, and in
// FormShow for the integration codes. Without a table it does nothing, because the steps read
// fields through F, which would dereference a null pointer.
void TF_ParametroExportacaoDetalhe::Sai(const std::string& nome) {
  if (MainTable != nullptr) buscas_.Sai(nome);
}

// Tipo 'C' returns the account's key; any other letter returns its description. Empresa is matched
// exactly, with no step from branch to head company, so callers convert it with EmpresaDaFilial
// first. Resultado becomes Null when that company has no such account, which is how the callers
// detect a wrong number.
void TF_ParametroExportacaoDetalhe::RetornaCC(char Tipo, rtl::Variant& Resultado, int Empresa,
                                              const rtl::Variant& Conta) {
  Resultado =
      BuscaValor("NAVIR_FIS.CONTA_CONTABIL", Tipo == 'C' ? "CODIGO_CONTA_CONTABIL" : "DESCRICAO",
                 "CONTA", Conta, "CODIGO_EMPRESA = :empresa",
                 {{"empresa", rtl::Variant(static_cast<double>(Empresa))}});
}
// Edit and button are always switched together. With the edit alone read-only, the search button
// could still replace a cost object that the account fixes.
void TF_ParametroExportacaoDetalhe::TravaObjetoCusto(bool trava) {
  DBEdit4->SetReadOnly(trava);
  b_objeto_custo->SetEnabled(!trava);
}

// Reads the account behind the commitment and settles the cost object by it. A cost centre flag of
// 1 with exactly one cost object fills that object in and locks it. Any other nonzero flag frees
// the edit and keeps its value. A flag of 0, or no account at all, clears and locks it. So flag 1
// with three objects lets the user choose, while flag 0 with three objects leaves the field empty.
void TF_ParametroExportacaoDetalhe::verifica_conta_contabil(double codigo_empenho) {
  // Closed so that the new parameters take effect. The query is left open afterwards on purpose of
  // use: ObjetoCustoSQL reads the count and ObjetoCustoValores the account from it.
  Q_ContaContabil->Close();
  Q_ContaContabil->ParamByName("codigo_empenho").SetAsFloat(codigo_empenho);
  Q_ContaContabil->ParamByName("codigo_empresa")
      .SetAsFloat(MainTable->FieldByName("CODIGO_EMPRESA").AsFloat());
  Q_ContaContabil->Open();
  // The branches below write fields, which needs edit state, and the switch is made before it is
  // known which branch applies. As a consequence, showing a stored row under chart value 1 already
  // puts it in edit, through the call in FormShow.
  if (MainTable->State() != db::dsEdit && MainTable->State() != db::dsInsert) MainTable->Edit();
  const std::int64_t centro = Q_ContaContabil->FieldByName("POSSUI_CENTRO_CUSTO").AsInteger();
  const std::int64_t objetos = Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO").AsInteger();
  db::TField& objeto = MainTable->FieldByName("CODIGO_OBJETO_CUSTO");
  db::TField& descricao = MainTable->FieldByName("DESCRICAO_OBJETO_CUSTO");
  // The statement returns CODIGO_OBJETO_CUSTO only when the count is 1, and the outer join then
  // adds its description. In any other case both would be null, so the count has to be tested
  // here.
  if (centro == 1 && objetos == 1) {
    objeto.SetValue(Q_ContaContabil->FieldByName("CODIGO_OBJETO_CUSTO").Value());
    descricao.SetValue(Q_ContaContabil->FieldByName("DESCRICAO").Value());
    TravaObjetoCusto(true);
    return;
  }
  // Reached when the account has cost centres but no cost object or several. The value already on
  // the row is kept, since the choice belongs to the user.
  if (centro != 0) {
    TravaObjetoCusto(false);
    return;
  }
  // Also the path of an empty result, where the flags read as 0: a commitment without an account
  // may not keep a cost object.
  objeto.Clear();
  descricao.Clear();
  TravaObjetoCusto(true);
}

void TF_ParametroExportacaoDetalhe::CriaUsuarios() {
  UPD_ProformaUsuario = std::make_unique<db::TUpdateSQL>();
  UPD_ProformaUsuario->SetName("UPD_ProformaUsuario");
  UPD_ProformaUsuario->InsertSQL().SetText(kInsereUsuarioSQL);
  UPD_ProformaUsuario->ModifySQL().SetText(kAlteraUsuarioSQL);
  UPD_ProformaUsuario->DeleteSQL().SetText(kExcluiUsuarioSQL);
  Q_ProformaUsuario = std::make_unique<db::TQuery>();
  Q_ProformaUsuario->SetName("Q_ProformaUsuario");
  Q_ProformaUsuario->SetDatabaseName("Data_Base");
  Q_ProformaUsuario->SQL().SetText(kUsuariosSQL);
  // Posts and deletions stay in memory until ApplyUpdates sends them through the statements of the
  // update object. GravaUsuarios depends on this, since it wraps that call in a transaction.
  Q_ProformaUsuario->SetCachedUpdates(true);
  Q_ProformaUsuario->SetUpdateObject(UPD_ProformaUsuario.get());
  // Fires on Append and completes a row the user never types: the key from the sequence, the
  // company from the parameter row and the three flags at 0. F reads MainTable here, so that must
  // be the parameter row and not the users' query.
  Q_ProformaUsuario->OnNewRecord = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_PARAMETRO_EXP_PROFORMA")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_PARAMETRO_EXP_PROFORMA"));
    ds.FieldByName("CODIGO_EMPRESA").SetAsFloat(F("CODIGO_EMPRESA").AsFloat());
    for (const char* flag : {"MANUTENCAO", "FECHAR", "REABRIR"}) ds.FieldByName(flag).SetAsFloat(0);
  };
  // Each post is written to the database at once and does not wait for the parameter row to be
  // saved. As this runs inside Post, a database error comes out of the Post call itself, which
  // b_addUsuarioClick relies on.
  Q_ProformaUsuario->AfterPost = [this](db::TDataSet&) { GravaUsuarios(); };
  DS_ProformaUsuario = std::make_unique<db::TDataSource>(Q_ProformaUsuario.get());
  DS_ProformaUsuario->SetName("DS_ProformaUsuario");

  vcl::TWinControl* aba = PageControl1->Pages(kAbaProforma);
  auto flag = [](const char* campo, const char* legenda) {
    return framework::ColunaDeGrade{
        .campo = campo, .legenda = legenda, .tipo = framework::TipoCelula::Check, .posta = true};
  };
  // Rows are neither inserted nor deleted in the grid itself. They come and go through the two
  // buttons below, so a user name is always picked from the employee list, and USUARIO is not
  // editable for the same reason.
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGrid2",
               .lugar = aba->Name().c_str(),
               .alinha = vcl::TAlign::alNone,
               .nome = "cxGrid2DBTableView1",
               .fonte = DS_ProformaUsuario.get(),
               .chave = "ID_PARAMETRO_EXP_PROFORMA",
               .colunas = {{.campo = "USUARIO", .legenda = "Usuário", .edita = false},
                           flag("MANUTENCAO", "Manutenção"),
                           flag("FECHAR", "Fechar"),
                           flag("REABRIR", "Reabrir")},
               .insere = false,
               .exclui = false}});
  g.Liga(cxGrid2, "cxGrid2");
  g.Liga(cxGrid2DBTableView1, "cxGrid2DBTableView1");
  for (const char* flag_campo : {"MANUTENCAO", "FECHAR", "REABRIR"}) {
    vcl::TcxGridDBColumn* c = g.Coluna("cxGrid2DBTableView1", flag_campo);
    // A copy as std::string, so that the comparison in the handler is one of text. Comparing the
    // raw pointer with the literal would compare addresses.
    const std::string campo = flag_campo;
    // Without maintenance a user can neither close nor reopen: the flags
    // follow one another before the row posts.
    c->Properties().OnChange = [this, campo](vcl::TObject*) {
      db::TDataSet& q = *Q_ProformaUsuario;
      // With the flags MANUTENCAO, FECHAR, REABRIR at 1, 1, 1, clearing the first gives 0, 0, 0.
      // From 0, 0, 0, ticking FECHAR raises MANUTENCAO as well and gives 1, 1, 0.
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
  // The reference capture is fine for the helper, which is used only in this function. The click
  // handler outlives it and therefore copies the form pointer and the member-function pointer.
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

// Opens a transaction only when none is running. Inside a caller's transaction it just applies the
// changes and leaves commit and rollback to the caller; on its own it does both, so the pending
// rows are saved together or not at all.
void TF_ParametroExportacaoDetalhe::GravaUsuarios() {
  db::TDatabase& banco = Q_ProformaUsuario->Database();
  const bool propria = !banco.InTransaction();
  if (propria) banco.StartTransaction();
  try {
    Q_ProformaUsuario->ApplyUpdates();
    if (propria) banco.Commit();
  } catch (...) {
    // The state is tested again because the transaction may already have ended when the exception
    // arrives, and a rollback without one would hide the first error.
    if (propria && banco.InTransaction()) banco.Rollback();
    throw;
  }
  // Empties the cache of pending changes, so it must come after the database has accepted them. On
  // a failure the rows stay pending, and b_addUsuarioClick drops them with CancelUpdates.
  Q_ProformaUsuario->CommitUpdates();
}

void TF_ParametroExportacaoDetalhe::AbreUsuarios() {
  Q_ProformaUsuario->Close();
  db::TField& empresa = MainTable->FieldByName("CODIGO_EMPRESA");
  // A null company is passed on as null. The comparison CODIGO_EMPRESA = NULL matches no row, so a
  // new parameter row shows an empty user list; AsFloat would have turned the null into company 0.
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
    // The save has ended the insert, so the row is put back in edit for the user to go on, and the
    // user list is reopened for the company just saved.
    MainTable->Edit();
    AbreUsuarios();
  }
  db::TParams empresa;
  empresa.CreateParam(db::ftUnknown, "empresa", db::ptInput).SetValue(F("CODIGO_EMPRESA").Value());
  // The NOT IN condition leaves out users already on the company's list, which prevents
  // duplicates. Column 1, the user name, is returned; Null means that nothing was chosen, and
  // nothing is added.
  const rtl::Variant usuario = F_PesquisaGlobal5->Open(
      "SELECT /*PRG# 7307*/ username \"Usuário\", nome \"Nome\" FROM NAVIR_RH.FUNCIONARIO\n"
      "WHERE situacao = 'A' AND username IS NOT NULL\n"
      "AND username NOT IN (SELECT USUARIO FROM NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA WHERE "
      "CODIGO_EMPRESA = :empresa)\nORDER BY username",
      empresa, 1, 1, 3, pgStyle::pgWordSearch, "");
  if (usuario.IsNull()) return;
  // Append fires OnNewRecord, so key, company and flags are in place before the next two lines. A
  // new user ends up with maintenance allowed and with closing and reopening still off.
  Q_ProformaUsuario->Append();
  Q_ProformaUsuario->FieldByName("USUARIO").SetAsString(usuario.AsString());
  Q_ProformaUsuario->FieldByName("MANUTENCAO").SetAsFloat(1);
  try {
    // Runs GravaUsuarios through AfterPost, so failures of the database write are caught here too.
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
  // Has to come before AbreUsuarios, which takes the company from MainTable. With the users' query
  // still in that place, it would read the company from the very query it has just closed.
  MainTable = linha;
  AbreUsuarios();
}

void TF_ParametroExportacaoDetalhe::LigaChaves() {
  // A click of the user on a check box, not the box following its field:
  // the field still holds the other state.
  auto do_usuario = [](vcl::TDBCheckBox* box) {
    // Example: the field holds "1" and the box has just been unticked, so false differs from true
    // and the click is the user's. When the box only follows its field, both sides agree. A box
    // without a field counts as not clicked.
    return box->Field() != nullptr && box->Checked() != (box->Field()->AsString() == "1");
  };
  // Handlers take this helper and do_usuario by value. They run long after this function has
  // returned, so a reference to either would dangle.
  auto zera = [this](std::initializer_list<const char*> campos) {
    for (const char* campo : campos) F(campo).SetAsFloat(0);
  };

  rgTipoToleranciaExpedicao->OnClick = [this](vcl::TObject*) {
    // Item 0 is "Percentual" in the items of kControles, so exactly one of the two tolerance edits
    // is enabled. Changing the order of the items there would swap them.
    const bool percentual = rgTipoToleranciaExpedicao->ItemIndex() == 0;
    edtPercentTolerancia->SetEnabled(percentual);
    edtPesoTolerancia->SetEnabled(!percentual);
  };
  for (auto [box, grupo] : {std::pair{cbNumeracaoAutomaticaProforma, gbNumeracaoProforma},
                            std::pair{cbNumeracaoAutomaticaInvoice, gbNumeracaoInvoice}}) {
    // Needs no test of mostrando_ or of who clicked, because it only mirrors the box and writes no
    // field.
    box->OnClick = [box, grupo](vcl::TObject*) { grupo->SetEnabled(box->Checked()); };
  }
  cbUtilizaProforma->OnClick = [this, do_usuario, zera](vcl::TObject*) {
    vcl::TDBCheckBox* box = cbUtilizaProforma;
    // Fields are cleared only when all of this holds: the form has finished showing, the box is
    // now off, the user did it, and the row is in edit. Without these tests, loading a row with
    // the option off could overwrite its stored values.
    if (mostrando_ && !box->Checked() && do_usuario(box) && EmEdicao()) {
      zera({"UTILIZA_WORKFLOW_PROFORMA", "UTILIZA_PROCESSO_WEB_PROFORMA"});
    }
    // Runs in every case, also while the row loads, since it sets control states and no fields.
    AtualizaControlesProforma();
  };
  cbIncluiValorContainerXML->OnClick = [this, do_usuario](vcl::TObject*) {
    vcl::TDBCheckBox* box = cbIncluiValorContainerXML;
    HabilitaValorCobertura(box->Checked());
    if (mostrando_ && !box->Checked() && do_usuario(box) && EmEdicao()) {
      // Switching the option off also drops the amount, so no value stays behind in a disabled
      // edit. Switching it on writes nothing.
      F("VALOR_COBERTURA_CONTAINER").SetAsFloat(0);
    }
  };
  cbAtivaControleFinanceiroOP->OnClick = [this, do_usuario, zera](vcl::TObject*) {
    vcl::TDBCheckBox* box = cbAtivaControleFinanceiroOP;
    HabilitaControleOrdemPagamento(box->Checked());
    if (mostrando_ && !box->Checked() && do_usuario(box) && EmEdicao()) {
      // Writes the switch's own field at once instead of waiting for the box to update it. The
      // settlement and history codes of the two groups are kept, only disabled.
      zera({"ATIVA_CONTROLE_FINANCEIRO_OP"});
    }
  };
  cxUtilizaIntegracaoOSGT->OnClick = [this, do_usuario, zera](vcl::TObject*) {
    // Unlike the other handlers, this one leaves everything alone while the form loads; FormShow
    // sets the group from the stored field itself.
    if (!mostrando_) return;
    gbThomsonReuters->SetEnabled(cxUtilizaIntegracaoOSGT->Checked());
    // Only the three edit permissions are reset. The API and the resource stay on the row and are
    // there again if the integration is switched back on.
    if (!cxUtilizaIntegracaoOSGT->Checked() && do_usuario(cxUtilizaIntegracaoOSGT) && EmEdicao()) {
      zera({"OSGT_PERMITE_EDITAR_INVOICE", "OSGT_PERMITE_EDITAR_CONTAINER",
            "OSGT_PERMITE_EDITAR_CONTRATO"});
    }
  };
  // The process type reaches its field at once and sets the package size:
  // asynchronous sends one package, synchronous several.
  rgOSGTEnvioExpedicao->OnClick = [this](vcl::TObject*) {
    vcl::TDBRadioGroup* r = rgOSGTEnvioExpedicao;
    db::TField* f = r->Field();
    // Four cases end here: no field, no item selected, the group merely following its field, and a
    // row not in edit. Example: the field holds "S" and the user picks item 1, "A"; this writes
    // "A" and the package size "U". Picking "S" again brings back "V".
    if (f == nullptr || r->ItemIndex() < 0 || r->Value() == f->AsString() || !EmEdicao()) return;
    f->SetAsString(r->Value());
    F("OSGT_ENVIO_EXPEDICAO_PACOTE").SetAsString(r->Value() == "A" ? "U" : "V");
  };
}

// Called by FormShow and by the click of cbUtilizaProforma. It reads the box and not the field,
// which may still hold the old state during a click.
void TF_ParametroExportacaoDetalhe::AtualizaControlesProforma() {
  const bool usa = cbUtilizaProforma->Checked();
  for (vcl::TControl* c : {cbUtilizaWorkflowProforma, cbUtilizaProcessoWebProforma}) {
    c->SetEnabled(usa);
  }
  HabilitaControles(gbProforma, usa);
  // The grid sits on the tab and not in gbProforma, so the call above does not cover it. With the
  // proforma off the users stay visible, but their flags cannot be edited.
  for (const char* flag : {"MANUTENCAO", "FECHAR", "REABRIR"}) {
    cxGrid2DBTableView1->GetColumnByFieldName(flag)->SetEditing(usa);
  }
}

void TF_ParametroExportacaoDetalhe::HabilitaValorCobertura(bool Habilita) {
  lbdbeValorCoberturaContainer->SetEnabled(Habilita);
  dbeValorCoberturaContainer->SetEnabled(Habilita);
  dbeValorCoberturaContainer->SetColor(Habilita ? vcl::clWindow : vcl::clBtnFace);
}

// Walks the direct children of the two boxes instead of a fixed list, so a control added there in
// kControles follows the switch without a change here. Controls tagged kTagEspecie are passed over
// and stay disabled.
void TF_ParametroExportacaoDetalhe::HabilitaControleOrdemPagamento(bool Habilita) {
  for (vcl::TWinControl* grupo : {gbLiquidacaoSaldo, gbLiquidacaoAdiantamento}) {
    for (int i = 0; i < grupo->ControlCount(); ++i) {
      vcl::TControl* c = grupo->Controls(i);
      if (c->Tag() == kTagEspecie) continue;
      c->SetEnabled(Habilita);
      // Only edits get the grey or white background; labels and buttons keep their own colour.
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
    // FormClose may refuse by setting caNone, so it runs first. A form that stays on screen must
    // keep mostrando_ true, or a later untick by the user would no longer clear the dependent
    // fields.
    if (action != vcl::TCloseAction::caNone) mostrando_ = false;
  };
}

void TF_ParametroExportacaoDetalhe::FormShow(vcl::TObject* Sender) {
  // The form is kept and shown again for other rows, so the flag is lowered at the start too:
  // check boxes that change while the new row loads must not clear anything.
  mostrando_ = false;
  TF_DetailGrid5::FormShow(Sender);
  // 1, 2: the chart of accounts.
  const rtl::Variant plano = ValorConfiguracao("plano_contas_unificado");
  // A missing setting means 0, the separate chart. The value has to be known before the check
  // below, the label and any search, since EmpenhoSQL and ObjetoCustoSQL branch on it.
  plano_contas_unificado = plano.IsNull() ? 0 : plano.AsInteger();
  // A row being inserted is left out: it has no commitment to check yet, and the check would clear
  // and lock the cost object.
  if (MainTable != nullptr && MainTable->State() != db::dsInsert && plano_contas_unificado == 1) {
    verifica_conta_contabil(MainTable->FieldByName("CODIGO_EMPENHO").AsFloat());
  }
  // Under the unified chart the commitment's number is also the account's number, as the join
  // C.CONTA = E.CODIGO_EMPENHO shows, so the field is labelled as an account.
  lbEmpenho->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
  // 3: the tolerance edits.
  const bool percentual = F("TIPO_TOLERANCIA_EXPEDICAO").AsString() != "P";
  // Everything except "P" counts as a percentage, a null type included, so a row without a
  // tolerance type shows the percentage edit enabled.
  edtPercentTolerancia->SetEnabled(percentual);
  edtPesoTolerancia->SetEnabled(!percentual);
  // 4: the first tab.
  PageControl1->SetActivePageIndex(0);
  // 5: the numbering groups.
  for (auto [box, grupo] : {std::pair{cbNumeracaoAutomaticaProforma, gbNumeracaoProforma},
                            std::pair{cbNumeracaoAutomaticaInvoice, gbNumeracaoInvoice}}) {
    // Set directly because a box whose state does not change from one row to the next fires no
    // click, and its group would keep the state of the previous row.
    grupo->SetEnabled(box->Checked());
  }
  // 6, 7: the proforma users and settings.
  AbreUsuarios();
  AtualizaControlesProforma();
  // 8: the integration. A stored API or resource that no longer exists is
  // told and the show goes on, so that the controls below are still set.
  const bool integra = F("UTILIZA_INTEGRACAO_OSGT").AsFloat() != 0;
  gbThomsonReuters->SetEnabled(integra);
  // The stored codes are checked only when the integration is on and both are filled, so a
  // half-filled setup opens without a warning.
  if (integra && !SemCodigo(F("INTEGRACAO_API_OSGT")) &&
      !SemCodigo(F("ID_INTEGRACAO_RECURSO_PARCEIRO"))) {
    for (const char* nome : {"edtCodigoAPI", "edtCodigoParceiros"}) {
      // Each code has its own try, so an unknown API does not stop the resource from being
      // checked. Only EAbort is caught, which Falha raises after its message; other errors leave
      // FormShow.
      try {
        Sai(nome);
      } catch (const rtl::EAbort&) {
      }
    }
  }
  // 9: the cover value and the payment-order controls.
  HabilitaValorCobertura(F("INCLUI_VALOR_CONTAINER_XML").AsFloat() == 1);
  // A null flag reads as 0, so the payment-order groups start disabled on a row that has not set
  // it.
  HabilitaControleOrdemPagamento(F("ATIVA_CONTROLE_FINANCEIRO_OP").AsFloat() == 1);
  // Must stay the last step: from here on, an untick by the user clears the dependent fields. If
  // an exception ends the show earlier, the flag stays false and the guarded clearing does not
  // take place.
  mostrando_ = true;
}
