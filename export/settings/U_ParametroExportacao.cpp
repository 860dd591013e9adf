/*
 * Lists, edits and validates the export-module parameters that PARAMETRO_EXPORTACAO keeps by
 * company. The constructor wires one joined query to the grid and builds the insert and update
 * statements from a single column list; the buttons pass the current row to a detail form bound to
 * the same data source. On post, MainTableBeforePost gathers the row, the detail form and its
 * chart-of-accounts setting into a Validacao and runs the kPassos steps over it. Steps rewrite
 * fields as well as check them, so their order matters, and a refusal leaves by exception before
 * the row is written. The detail form must exist before any button or post is used.
 */
#include "U_ParametroExportacao.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "Grades.h"
#include "U_NAVIR.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

vcl::ComponentRef<TF_ParametroExportacao> F_ParametroExportacao;

namespace {

// The columns of NAVIR_VEN.PARAMETRO_EXPORTACAO: what the update object
// inserts and updates.
constexpr std::array<const char*, 85> kColunas = {
    "CODIGO_EMPRESA",
    "ID_EQUIPE_VENDA",
    "UTILIZA_VALOR_BASE_FOB",
    "UTILIZA_ESPECIFICACAO_PRODUTO",
    "DISTRIBUI_PRODUCAO_ENCOMENDADA",
    "OBRIGA_COMPRADOR_ORDEM_VENDA",
    "INFORMAR_ORDEM_COMPRA",
    "SEQUENCIAL_ESPECIE_TITULO",
    "CODIGO_OBJETO_CUSTO",
    "CODIGO_EMPENHO",
    "VALIDA_PRE_PAGTO_FATURAMENTO",
    "DIAS_PREVISAO_SAIDA",
    "DIAS_GATILHO_PAGAMENTO",
    "CONTA_CONTABIL_PROVISAO",
    "HISTORICO_PROVISAO",
    "INSTRUCAO_PRORROGACAO_BL",
    "INSTRUCAO_VENCIMENTO_ORIGINAL",
    "INSTRUCAO_DESCONTO",
    "MENSAGEM_NOTA_FISCAL",
    "UTILIZA_MOEDA_ORDEM_VENDA",
    "TIPO_TRANSFERENCIA",
    "IMPRIMI_VALOR_FATURA_DANF_EXP",
    "ATIVA_VENDA_FINS_EXPORTACAO",
    "SEQUENCIAL_CATEGORIA_PEDIDO",
    "SEQUENCIAL_TABELA_PRECO",
    "SEQUENCIAL_CONDICAO_PAGAMENTO",
    "ID_ESPECIE_COBRANCA",
    "MASCARA_CERTIFICADO_SANITARIO",
    "MASCARA_NUMERO_CONTAINER",
    "MASCARA_REFERENCIA_FRIGORIFICO",
    "MASCARA_NUMERO_INVOICE",
    "MASCARA_CONTRATO_CAMBIO",
    "MASCARA_NUMERO_RE",
    "MASCARA_NUMERO_SD",
    "COMPORTAMENTO_NUMERO_CONTAINER",
    "TIPO_TOLERANCIA_EXPEDICAO",
    "PERCENT_TOLERANCIA_EXPEDICAO",
    "PESO_TOLERANCIA_EXPEDICAO",
    "PERMITE_ALTERAR_VLR_CONTAINER",
    "OCORRENCIA_VENCIMENTO",
    "OCORRENCIA_VENCIMENTO_ORIGINAL",
    "INCLUI_VALOR_CONTAINER_XML",
    "VALOR_COBERTURA_CONTAINER",
    "UTILIZA_PROFORMA",
    "UTILIZA_WORKFLOW_PROFORMA",
    "ID_AUTO_TEXTO",
    "EMAIL_PROFORMA",
    "NUMERACAO_AUTOMATICA_PROFORMA",
    "PREFIXO_NUMERACAO_PROFORMA",
    "ULTIMO_NUMERO_PROFORMA",
    "UTILIZA_PROCESSO_WEB_PROFORMA",
    "URL_CRIPTOGRAFIA_PROFORMA",
    "URL_PROCESSO_WEB_PROFORMA",
    "ID_AUTO_TEXTO_PROC_WEB_PROFOR",
    "CODIGO_AGENTE_PADRAO",
    "NUMERACAO_AUTOMATICA_INVOICE",
    "ULTIMO_NUMERO_INVOICE",
    "SUFIXO_NUMERACAO_INVOICE",
    "ESPECIE_TITULO_PAGAR",
    "GERAR_TIT_MOEDA_CONTRATO",
    "TIPO_BAIXA_REC_CONTRATO_CAMBIO",
    "CONTA_CONTABIL_REC_ACRESCIMO",
    "CONTA_CONTABIL_REC_DESCONTO",
    "TIPO_BAIXA_PAG_CONTRATO_CAMBIO",
    "CONTA_CONTABIL_PAG_ACRESCIMO",
    "CONTA_CONTABIL_PAG_DESCONTO",
    "PERMITE_VINC_CONTRATO_INVOICE",
    "PERMITE_LIQ_CONTRATO_INVOICE",
    "HISTORICO_LIBERACAO_PRONTO",
    "HISTORICO_LIBERACAO_ACC",
    "HISTORICO_LIBERACAO_ACE",
    "UTILIZA_INTEGRACAO_OSGT",
    "INTEGRACAO_API_OSGT",
    "ID_INTEGRACAO_RECURSO_PARCEIRO",
    "OSGT_PERMITE_EDITAR_INVOICE",
    "OSGT_PERMITE_EDITAR_CONTAINER",
    "OSGT_PERMITE_EDITAR_CONTRATO",
    "OSGT_ENVIO_EXPEDICAO",
    "OSGT_ENVIO_EXPEDICAO_PACOTE",
    "ATIVA_CONTROLE_FINANCEIRO_OP",
    "TIPO_BAIXA_INVOICE",
    "CODIGO_HISTORICO_SALDO",
    "ESPECIE_MOVIMENTO_SALDO",
    "CODIGO_HISTORICO_ADIANTAMENTO",
    "ESPECIE_MOVIMENTO_ADIANTAMENTO",
};

// The list: every column of the table with the codes and descriptions the
// record form shows. Only the company is an inner join, so that a row whose
// species is blank (0) or unknown stays listed and can be mended.
const char* const kListaSQL =
    "SELECT /*PRG# 7306*/ * FROM (\n"
    "SELECT P.*,\n"
    "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
    "       ET.CODIGO_ESPECIE CODIGO_ESPECIE_TITULO, ET.DESCRICAO DESCRICAO_ESPECIE_TITULO,\n"
    "       IC.DESCRICAO DESCRICAO_INSTRUCAO_COBRANCA,\n"
    "       ID.DESCRICAO DESCRICAO_INSTRUCAO_DESCONTO,\n"
    "       IO.DESCRICAO DESC_INSTRUCAO_VENC_ORIGINAL,\n"
    "       OC.DESCRICAO DESCRICAO_OBJETO_CUSTO,\n"
    "       EM.DESCRICAO DESCRICAO_EMPENHO,\n"
    "       CP.DESCRICAO DESCRICAO_CATEGORIA_PEDIDO,\n"
    "       TP.NUMERO_TABELA, TP.DESCRICAO DESCRICAO_TABELA_PRECO,\n"
    "       CD.CODIGO_CONDICAO_PAGAMENTO, CD.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO,\n"
    "       EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,\n"
    "       EV.CODIGO_EQUIPE_VENDA, EV.DESCRICAO DESCRICAO_EQUIPE_VENDA,\n"
    "       OV.DESCRICAO DESC_OCORRENCIA_VENCIMENTO,\n"
    "       OO.DESCRICAO DESC_OCORRENCIA_VENC_ORIGINAL,\n"
    "       R.RAZAO_SOCIAL,\n"
    "       AT.NOME DESC_AUTO_TEXTO, AW.NOME DECR_AUTO_TEXTO_PROC_WEB_PRO,\n"
    "       BR.DESCRICAO DESC_BAIXA_REC_CONTRATO_CAMBIO,\n"
    "       BP.DESCRICAO DESC_BAIXA_PAG_CONTRATO_CAMBIO,\n"
    "       BO.DESCRICAO DESC_BAIXA_OP,\n"
    "       CRA.CONTA CONTA_REC_ACRESCIMO, CRA.DESCRICAO DESCRICAO_REC_ACRESCIMO,\n"
    "       CRD.CONTA CONTA_REC_DESCONTO, CRD.DESCRICAO DESCRICAO_REC_DESCONTO,\n"
    "       CPA.CONTA CONTA_PAG_ACRESCIMO, CPA.DESCRICAO DESCRICAO_PAG_ACRESCIMO,\n"
    "       CPD.CONTA CONTA_PAG_DESCONTO, CPD.DESCRICAO DESCRICAO_PAG_DESCONTO,\n"
    "       CCP.CONTA CONTA_PROVISAO, CCP.DESCRICAO DESC_CC_PROVISAO,\n"
    "       API.NOME DESC_API, IR.NOME_RECURSO,\n"
    "       HP.DESCRICAO HISTORICO_DESC, HA.DESCRICAO HISTORICO_ACC_DESC,\n"
    "       HE.DESCRICAO HISTORICO_ACE_DESC,\n"
    "       HS.DESCRICAO HISTORICO_DESC_OP_SALDO, HD.DESCRICAO HISTORICO_DESC_OP_ADIANT,\n"
    "       EP.CODIGO_ESPECIE COD_ESP_PAGAR, EP.DESCRICAO DESC_ESP_PAGAR,\n"
    "       HI.CODIGO_HISTORICO COD_HISTORICO_PROVISAO, HI.DESCRICAO DESC_HISTORICO_PROVISAO\n"
    "  FROM NAVIR_VEN.PARAMETRO_EXPORTACAO P, NAVIR_FIS.EMPRESA E,\n"
    "       NAVIR_FIN.ESPECIE_TITULO ET, NAVIR_FIN.INSTRUCAO_COBRANCA IC,\n"
    "       NAVIR_FIN.INSTRUCAO_COBRANCA ID, NAVIR_FIN.INSTRUCAO_COBRANCA IO,\n"
    "       NAVIR_GER.OBJETO_CUSTO OC, NAVIR_GER.EMPENHO EM, NAVIR_VEN.CATEGORIA_PEDIDO CP,\n"
    "       NAVIR_VEN.TABELA_PRECO TP, NAVIR_VEN.CONDICAO_PAGAMENTO CD,\n"
    "       NAVIR_FIN.ESPECIE_COBRANCA EC, NAVIR_VEN.EQUIPE_VENDA EV,\n"
    "       NAVIR_FIN.OCORRENCIA_PAGAR OV, NAVIR_FIN.OCORRENCIA_PAGAR OO,\n"
    "       NAVIR_FIN.REPRESENTANTE R, NAVIR.AUTO_TEXTO AT, NAVIR.AUTO_TEXTO AW,\n"
    "       NAVIR_FIN.TIPO_BAIXA BR, NAVIR_FIN.TIPO_BAIXA BP, NAVIR_FIN.TIPO_BAIXA BO,\n"
    "       NAVIR_FIS.CONTA_CONTABIL CRA, NAVIR_FIS.CONTA_CONTABIL CRD,\n"
    "       NAVIR_FIS.CONTA_CONTABIL CPA, NAVIR_FIS.CONTA_CONTABIL CPD,\n"
    "       NAVIR_FIS.CONTA_CONTABIL CCP, NAVIR_MAT.INTEGRACAO_API API,\n"
    "       NAVIR_MAT.INTEGRACAO_RECURSO IR, NAVIR_FIN.HISTORICO_BANCARIO HP,\n"
    "       NAVIR_FIN.HISTORICO_BANCARIO HA, NAVIR_FIN.HISTORICO_BANCARIO HE,\n"
    "       NAVIR_FIN.HISTORICO_BANCARIO HS, NAVIR_FIN.HISTORICO_BANCARIO HD,\n"
    "       NAVIR_FIN.ESPECIE_TITULO EP, NAVIR_FIS.HISTORICO HI\n"
    " WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND ET.SEQUENCIAL_ESPECIE_TITULO(+) = P.SEQUENCIAL_ESPECIE_TITULO\n"
    "   AND IC.CODIGO_INSTRUCAO_COBRANCA(+) = P.INSTRUCAO_PRORROGACAO_BL\n"
    "   AND ID.CODIGO_INSTRUCAO_COBRANCA(+) = P.INSTRUCAO_DESCONTO\n"
    "   AND IO.CODIGO_INSTRUCAO_COBRANCA(+) = P.INSTRUCAO_VENCIMENTO_ORIGINAL\n"
    "   AND OC.CODIGO_OBJETO_CUSTO(+) = P.CODIGO_OBJETO_CUSTO\n"
    "   AND EM.CODIGO_EMPENHO(+) = P.CODIGO_EMPENHO\n"
    "   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO(+) = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "   AND TP.SEQUENCIAL_TABELA_PRECO(+) = P.SEQUENCIAL_TABELA_PRECO\n"
    "   AND CD.SEQUENCIAL_CONDICAO_PAGAMENTO(+) = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
    "   AND EC.ID_ESPECIE_COBRANCA(+) = P.ID_ESPECIE_COBRANCA\n"
    "   AND EV.ID_EQUIPE_VENDA(+) = P.ID_EQUIPE_VENDA\n"
    "   AND OV.ID_OCORRENCIA_PAGAR(+) = P.OCORRENCIA_VENCIMENTO\n"
    "   AND OO.ID_OCORRENCIA_PAGAR(+) = P.OCORRENCIA_VENCIMENTO_ORIGINAL\n"
    "   AND R.CODIGO_REPRESENTANTE(+) = P.CODIGO_AGENTE_PADRAO\n"
    "   AND AT.ID_AUTO_TEXTO(+) = P.ID_AUTO_TEXTO\n"
    "   AND AW.ID_AUTO_TEXTO(+) = P.ID_AUTO_TEXTO_PROC_WEB_PROFOR\n"
    "   AND BR.CODIGO_TIPO_BAIXA(+) = P.TIPO_BAIXA_REC_CONTRATO_CAMBIO\n"
    "   AND BP.CODIGO_TIPO_BAIXA(+) = P.TIPO_BAIXA_PAG_CONTRATO_CAMBIO\n"
    "   AND BO.CODIGO_TIPO_BAIXA(+) = P.TIPO_BAIXA_INVOICE\n"
    "   AND CRA.CODIGO_CONTA_CONTABIL(+) = P.CONTA_CONTABIL_REC_ACRESCIMO\n"
    "   AND CRD.CODIGO_CONTA_CONTABIL(+) = P.CONTA_CONTABIL_REC_DESCONTO\n"
    "   AND CPA.CODIGO_CONTA_CONTABIL(+) = P.CONTA_CONTABIL_PAG_ACRESCIMO\n"
    "   AND CPD.CODIGO_CONTA_CONTABIL(+) = P.CONTA_CONTABIL_PAG_DESCONTO\n"
    "   AND CCP.CODIGO_CONTA_CONTABIL(+) = P.CONTA_CONTABIL_PROVISAO\n"
    "   AND API.ID_INTEGRACAO_API(+) = P.INTEGRACAO_API_OSGT\n"
    "   AND IR.ID_INTEGRACAO_RECURSO(+) = P.ID_INTEGRACAO_RECURSO_PARCEIRO\n"
    "   AND HP.CODIGO_HISTORICO_BANCARIO(+) = P.HISTORICO_LIBERACAO_PRONTO\n"
    "   AND HA.CODIGO_HISTORICO_BANCARIO(+) = P.HISTORICO_LIBERACAO_ACC\n"
    "   AND HE.CODIGO_HISTORICO_BANCARIO(+) = P.HISTORICO_LIBERACAO_ACE\n"
    "   AND HS.CODIGO_HISTORICO_BANCARIO(+) = P.CODIGO_HISTORICO_SALDO\n"
    "   AND HD.CODIGO_HISTORICO_BANCARIO(+) = P.CODIGO_HISTORICO_ADIANTAMENTO\n"
    "   AND EP.SEQUENCIAL_ESPECIE_TITULO(+) = P.ESPECIE_TITULO_PAGAR\n"
    "   AND HI.ID_HISTORICO(+) = P.HISTORICO_PROVISAO\n"
    ") PARAMETRO\n"
    "/* Clausula WHERE */\n"
    "/* Clausula ORDER BY */\n"
    "ORDER BY CODIGO_EMPRESA";

// The value the update object writes for a column: the new value, but 0
// for a null ATIVA_VENDA_FINS_EXPORTACAO, and for the two counters that the
// numbering of invoices and proformas raises in their own commits, the
// stored value unless this edit changed the counter.
std::string ValorGravado(const std::string& coluna) {
  if (coluna == "ATIVA_VENDA_FINS_EXPORTACAO") return "NVL(:" + coluna + ", 0)";
  if (coluna == "ULTIMO_NUMERO_INVOICE" || coluna == "ULTIMO_NUMERO_PROFORMA") {
    // DECODE compares the new bind with the old one and writes the column back to itself when they
    // match. Say the row was read with 120 and the numbering has since raised it to 125: saving
    // another field binds 120 and 120, so 125 stays. Typing 200 binds 200 against 120, so 200 is
    // written. A plain bind would put the counter back to 120 and numbers would be given out
    // twice.
    return "DECODE(:" + coluna + ", :OLD_" + coluna + ", " + coluna + ", :" + coluna + ")";
  }
  return ":" + coluna;
}

// Builds the UPDATE from kColunas, one assignment per column, with the value expression taken from
// ValorGravado. A column added to the table has to be added to kColunas, or an edit of it is shown
// in the form but never stored.
std::string ModifySQL() {
  std::string sql = "UPDATE /*PRG# 7306*/ NAVIR_VEN.PARAMETRO_EXPORTACAO SET\n";
  for (std::size_t i = 0; i < kColunas.size(); ++i) {
    // The comma goes after every assignment but the last, since a trailing one before WHERE would
    // be a syntax error.
    sql += std::string("  ") + kColunas[i] + " = " + ValorGravado(kColunas[i]) +
           (i + 1 < kColunas.size() ? ",\n" : "\n");
  }
  // The row is found by the company it had when it was read. CODIGO_EMPRESA is itself among the
  // assigned columns, so matching on the new value would miss the row whenever the company is
  // changed.
  return sql + "WHERE CODIGO_EMPRESA = :OLD_CODIGO_EMPRESA";
}

// Builds the INSERT in one pass over kColunas, growing the column list and the value list side by
// side so that the nth value always belongs to the nth column.
std::string InsertSQL() {
  std::string colunas, valores;
  for (std::size_t i = 0; i < kColunas.size(); ++i) {
    const std::string sep = i + 1 < kColunas.size() ? ",\n" : "";
    colunas += std::string("  ") + kColunas[i] + sep;
    const std::string coluna = kColunas[i];
    // Only the null-to-0 rule of ValorGravado applies to an insert. Its DECODE for the two
    // counters names the stored column, and a VALUES list has no stored row to read, so the
    // counters are bound plainly here.
    valores += "  " +
               (coluna == "ATIVA_VENDA_FINS_EXPORTACAO" ? ValorGravado(coluna) : ":" + coluna) +
               sep;
  }
  return "INSERT /*PRG# 7306*/ INTO NAVIR_VEN.PARAMETRO_EXPORTACAO (\n" + colunas +
         ")\nVALUES (\n" + valores + ")";
}

// The texts of the validation, letter for letter.
namespace texto {
const char* const kEmailProforma = "Não foi informado o e-mail para o destinatário da proforma! ";
const char* const kCoberturaContainer =
    "Ao marcar \"Inclui Valor do Seguro de Carga do Container no XML da Nota de Venda\", é "
    "obrigatório informar o \"Valor Cobertura Container\"! ";
const char* const kEmpenhoUnificado =
    "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É "
    "necessário configurá-la no cadastro de Plano de Contas! ";
const char* const kEmpenho =
    "Empenho inválido!\rVerifique se o mesmo está ativo para esta empresa, se é do tipo "
    "financeiro e se pertence a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais'.";
const char* const kObjetoUnificado = "Objeto custo inválido!\rVerifique se o mesmo está ativo.";
const char* const kObjeto =
    "Objeto custo inválido!\rVerifique se o mesmo está habilitado para o empenho e empresa "
    "informados e se está ativo.";
const char* const kObjetoRateio =
    "Objeto de Custo não permitido para este Empenho! Verificar Tabela de Rateio! ";
const char* const kBaixaReceber =
    "Tipo de Baixa Título Receber Invoce não localizado. Por favor verifique!";
const char* const kBaixaPagar =
    "Tipo de Baixa Título Pagar Contrato Câmbio não localizado. Por favor verifique!";
const char* const kURLCriptografia =
    "Atenção! É obrigatório informar a URL Criptografia do Processo Aceite WEB. Por favor "
    "verifique.";
const char* const kURLAplicacao =
    "Atenção! É obrigatório informar a URL Aplicação WEB do Processo Aceite WEB. Por favor "
    "verifique.";
const char* const kAutoTextoWEB =
    "Atenção! É obrigatório informar o Auto Texto do Processo Aceite WEB. Por favor verifique.";
const char* const kAPI =
    "Atenção! É obrigatório informar a API para integração. Por favor verifique.";
const char* const kRecurso =
    "Atenção! É obrigatório informar o recurso de parceiros. Por favor verifique.";
}  // namespace texto

// "Ao marcar ... é obrigatório informar <o|a> "<campo>" em "<grupo>"."
std::string ObrigatorioOP(const char* artigo, const char* campo, const char* grupo) {
  // The article is a parameter because it must agree with the field's gender: "o" goes with
  // "Histórico" and "a" with "Espécie".
  return std::string(
             "Ao marcar \"Ativa Controle Financeiro na Ordem de Pagamento\", é "
             "obrigatório informar ") +
         artigo + " \"" + campo + "\" em \"" + grupo + "\".";
}

// These two names are the captions quoted in the messages of ControleFinanceiroOP, kept here so
// that the "required" and the "invalid" message of a group name it alike.
const char* const kSaldo = "Liquidação Invoices - Saldo";
const char* const kAdiantamento = "Liquidação Invoices - Adiantamentos";

// How a failed step points at its control.
enum class Aponta { Nada, Foca, Revela };

// Shows the step's message, points at the control and aborts the post.
[[noreturn]] void Para(const std::string& mensagem, vcl::TMsgDlgType tipo,
                       vcl::TWinControl* controle = nullptr, Aponta aponta = Aponta::Nada) {
  // The message box comes first and the focus after it, so that the control holds the focus once
  // the user has closed the box.
  vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
  // Revela leaves the whole job to FocaControle, while Foca tests CanFocus first and silently does
  // nothing for a control that cannot take the focus. With Nada, or without a control, only the
  // message is shown.
  if (controle != nullptr && aponta == Aponta::Revela) {
    FocaControle(controle);
  } else if (controle != nullptr && aponta == Aponta::Foca && controle->CanFocus()) {
    controle->SetFocus();
  }
  // Leaves by exception through the running step and MainTableBeforePost, which is what stops the
  // post. Since the function never returns, the code after a call to Para may rely on the check
  // having passed.
  rtl::Abort();
}

// For numeric columns in which 0 stands for "not filled in", as in a new row, where
// MainTableAfterInsert writes zeros instead of leaving nulls.
bool ZeroOuNulo(const db::TField& f) { return f.IsNull() || f.AsFloat() == 0; }
// For columns judged by their text. Unlike ZeroOuNulo, a numeric 0 counts as filled in here,
// because its text is not empty.
bool NuloOuVazio(const db::TField& f) { return f.IsNull() || f.AsString().empty(); }

// The number of rows of a count statement run in a query of its own on
// "Data_Base", with its numbers bound by name.
std::int64_t Conta(std::initializer_list<std::string> linhas,
                   std::initializer_list<std::pair<const char*, double>> numeros) {
  // The query is local, so each check has its own statement and parameters and does not disturb
  // the list or Q_ValidaConta. It is released when the function returns or throws.
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  // Each piece becomes a line of its own in the SQL, so the pieces passed by the callers need no
  // space or line break at their ends.
  for (const std::string& linha : linhas) q.SQL().Add(linha);
  for (const auto& [nome, valor] : numeros) q.ParamByName(nome).SetAsFloat(valor);
  q.Open();
  // A COUNT(*) without grouping returns exactly one row even when nothing matches, so the first
  // field can be read without an IsEmpty test and "none found" arrives as 0.
  return q.Fields(0).AsInteger();
}

// The row's company or the company it is a branch of, on alias C.
const char* const kEmpresaOuMatriz =
    "(C.CODIGO_EMPRESA = :codigo_empresa OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM "
    "NAVIR_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))";

// An active financial commitment of a group of type 'D' or 'I', on alias E.
const char* const kEmpenhoValido =
    "SELECT /*PRG# 7306*/ COUNT(*) FROM NAVIR_GER.EMPENHO E, NAVIR_GER.GRUPO_EMPENHO G "
    "WHERE E.CODIGO_EMPENHO = :codigo_empenho AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 "
    "AND G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')";

// Turns a field into the text key that BuscaValor is given in the checks below, whatever the
// field's own type is.
rtl::Variant Texto(const db::TField& f) { return rtl::Variant(f.AsString()); }

}  // namespace

TF_ParametroExportacao::TF_ParametroExportacao() {
  SetCaption("Parâmetros do Módulo Exportação");
  B_Localiza->SetVisible(false);
  // The new-record button gets its handler here, and that handler goes straight to the detail form
  // without calling the base class, unlike the change and delete handlers.
  B_Novo->OnClick = [this](vcl::TObject* sender) { B_NovoClick(sender); };

  framework::CriaGrades(
      *this,
      {{.grade = "DBGrid1",
        .lugar = "",
        .nome = "",
        .fonte = DS_MainTable.get(),
        .tipo = framework::TipoVista::Simples,
        .colunas = {{"CODIGO_EMPRESA", "Empresa"}, {"RAZAO_SOCIAL_EMPRESA", "Razão Social"}}}})
      .Liga(DBGrid1, "DBGrid1");
  DBGrid1->OnTitleClick = [this](vcl::TColumn* column) { CliqueTitulo(column); };
  DBGrid1->OnDblClick = [this](vcl::TObject* sender) { DBGrid1DblClick(sender); };

  // The joined select is wrapped in an outer SELECT so that aliases such as RAZAO_SOCIAL_EMPRESA
  // can be named like plain columns in an outer WHERE or ORDER BY. Oracle does not accept a select
  // alias in the WHERE of the same level.
  MainTable->SQL().SetText(kListaSQL);
  MainTable->AfterInsert = [this](db::TDataSet& ds) { MainTableAfterInsert(ds); };
  // Every check and automatic correction of a row hangs on this handler. A post made while it is
  // not attached would store the row unchecked and without the ids that the steps derive from
  // typed codes.
  MainTable->BeforePost = [this](db::TDataSet& ds) { MainTableBeforePost(ds); };
  // The query joins many tables, so the writes go through these explicit statements on
  // PARAMETRO_EXPORTACAO alone. Binds prefixed OLD_ carry the value a field had when the row was
  // read, the others its current value.
  UPD_MainTable->ModifySQL().SetText(ModifySQL());
  UPD_MainTable->InsertSQL().SetText(InsertSQL());
  UPD_MainTable->DeleteSQL().SetText(
      "DELETE /*PRG# 7306*/ FROM NAVIR_VEN.PARAMETRO_EXPORTACAO\n"
      "WHERE CODIGO_EMPRESA = :OLD_CODIGO_EMPRESA");

  Q_ValidaConta = std::make_unique<db::TQuery>();
  Q_ValidaConta->SetName("Q_ValidaConta");
  Q_ValidaConta->SetDatabaseName("Data_Base");
  // Finds an account by its number within the row's company or the company it is a branch of, and
  // tells whether it has child accounts. The shared condition kEmpresaOuMatriz refers to alias C,
  // so the table must keep that alias. ContasVariacao reuses this one query for its four accounts,
  // changing only the parameters.
  Q_ValidaConta->SQL().SetText(
      std::string("SELECT /*PRG# 7306*/ C.CODIGO_CONTA_CONTABIL,\n"
                  "       NAVIR_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL)"
                  " POSSUI_FILHOS\n"
                  "  FROM NAVIR_FIS.CONTA_CONTABIL C\n"
                  " WHERE C.CONTA = :conta\n"
                  "   AND ") +
      kEmpresaOuMatriz);
}

void TF_ParametroExportacao::FormCreate(vcl::TObject* Sender) {
  TF_EntryGrid5::FormCreate(Sender);
  // The detail form is bound to the list's own data source, so both work on the same current row,
  // and what is typed there passes through this form's BeforePost. It is created after the base
  // class has finished its own FormCreate.
  auto* detalhe = vcl::Create<TF_ParametroExportacaoDetalhe>(*this, "F_ParametroExportacaoDetalhe",
                                                             DS_MainTable.get());
  // The same object is kept twice: Detalhe is what this form's methods use, and the global
  // F_ParametroExportacaoDetalhe makes it reachable from elsewhere.
  Detalhe = detalhe;
  F_ParametroExportacaoDetalhe = detalhe;
}

void TF_ParametroExportacao::FormDestroy(vcl::TObject* Sender) {
  TF_EntryGrid5::FormDestroy(Sender);
  // Get can return null when the detail form no longer exists, so it is freed only if it is still
  // there.
  if (TF_ParametroExportacaoDetalhe* detalhe = Detalhe.Get()) detalhe->Free();
}

void TF_ParametroExportacao::B_NovoClick(vcl::TObject*) { Detalhe.Get()->NovoRegistro(*MainTable); }

void TF_ParametroExportacao::B_AlteraClick(vcl::TObject* Sender) {
  // The base handler runs first. If it throws, the detail form is not opened; AlteraRegistro then
  // works on the current row of MainTable.
  TF_EntryGrid5::B_AlteraClick(Sender);
  Detalhe.Get()->AlteraRegistro(*MainTable);
}

void TF_ParametroExportacao::B_ExcluiClick(vcl::TObject* Sender) {
  // As with a change, the base handler comes before the detail form, so an exception there keeps
  // ExcluiRegistro from being reached.
  TF_EntryGrid5::B_ExcluiClick(Sender);
  Detalhe.Get()->ExcluiRegistro(*MainTable, true, 0);
}

void TF_ParametroExportacao::DBGrid1DblClick(vcl::TObject*) {
  // A double click goes through the button instead of calling the detail form itself. A disabled
  // button therefore blocks this way in too, and both ways run the same handler.
  if (B_Altera->Enabled()) B_Altera->Click();
}

void TF_ParametroExportacao::B_PrintClick(vcl::TObject* Sender) {
  // Grid is set before the base print handler is called, so that DBGrid1 is the grid in place when
  // it runs.
  Grid = DBGrid1;
  TF_EntryGrid5::B_PrintClick(Sender);
}

void TF_ParametroExportacao::MainTableAfterInsert(db::TDataSet& DataSet) {
  // These columns start at an explicit 0, not null. The list mixes on/off flags with quantities
  // and ids, and the later checks allow for that: ZeroOuNulo treats the 0 in
  // VALOR_COBERTURA_CONTAINER or INTEGRACAO_API_OSGT as not filled in. Switching on the matching
  // flag in a new row is thus refused until a real value is entered.
  for (const char* flag : {"UTILIZA_VALOR_BASE_FOB",
                           "UTILIZA_ESPECIFICACAO_PRODUTO",
                           "PERMITE_ALTERAR_VLR_CONTAINER",
                           "DISTRIBUI_PRODUCAO_ENCOMENDADA",
                           "UTILIZA_MOEDA_ORDEM_VENDA",
                           "NUMERACAO_AUTOMATICA_PROFORMA",
                           "NUMERACAO_AUTOMATICA_INVOICE",
                           "IMPRIMI_VALOR_FATURA_DANF_EXP",
                           "PERMITE_VINC_CONTRATO_INVOICE",
                           "PERMITE_LIQ_CONTRATO_INVOICE",
                           "UTILIZA_PROFORMA",
                           "UTILIZA_WORKFLOW_PROFORMA",
                           "UTILIZA_PROCESSO_WEB_PROFORMA",
                           "UTILIZA_INTEGRACAO_OSGT",
                           "GERAR_TIT_MOEDA_CONTRATO",
                           "OSGT_PERMITE_EDITAR_INVOICE",
                           "OSGT_PERMITE_EDITAR_CONTAINER",
                           "OSGT_PERMITE_EDITAR_CONTRATO",
                           "OBRIGA_COMPRADOR_ORDEM_VENDA",
                           "INCLUI_VALOR_CONTAINER_XML",
                           "ATIVA_CONTROLE_FINANCEIRO_OP",
                           "ATIVA_VENDA_FINS_EXPORTACAO",
                           "INFORMAR_ORDEM_COMPRA",
                           "PERCENT_TOLERANCIA_EXPEDICAO",
                           "PESO_TOLERANCIA_EXPEDICAO",
                           "DIAS_PREVISAO_SAIDA",
                           "DIAS_GATILHO_PAGAMENTO",
                           "INTEGRACAO_API_OSGT",
                           "ID_INTEGRACAO_RECURSO_PARCEIRO",
                           "VALOR_COBERTURA_CONTAINER"}) {
    DataSet.FieldByName(flag).SetAsFloat(0);
  }
  // This flag starts switched on, so it must stay out of the zero list above.
  DataSet.FieldByName("VALIDA_PRE_PAGTO_FATURAMENTO").SetAsFloat(1);
  DataSet.FieldByName("COMPORTAMENTO_NUMERO_CONTAINER").SetAsString("A");
  DataSet.FieldByName("TIPO_TOLERANCIA_EXPEDICAO").SetAsString("P");
  DataSet.FieldByName("TIPO_TRANSFERENCIA").SetAsString("I");
  DataSet.FieldByName("OSGT_ENVIO_EXPEDICAO").SetAsString("S");
  DataSet.FieldByName("OSGT_ENVIO_EXPEDICAO_PACOTE").SetAsString("V");
}

void TF_ParametroExportacao::MainTableAfterOpen(db::TDataSet& DataSet) {
  TF_EntryGrid5::MainTableAfterOpen(DataSet);
  // The joined codes and descriptions are never written: a new row may
  // leave them empty whatever their own tables require.
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    // The walk covers the fields the opened query really has, so a description added to kListaSQL
    // later is relaxed without any change here. Columns named in kColunas keep their required
    // setting.
    db::TField& field = DataSet.Fields(i);
    if (std::find(kColunas.begin(), kColunas.end(), field.FieldName()) == kColunas.end()) {
      field.SetRequired(false);
    }
  }
  // The formats change only how the numbers are shown, not what is stored: 2.5 appears with two
  // decimals, as 2.50 does, and a cover of 1234.5 also gets a thousands separator.
  DataSet.FieldByName("PERCENT_TOLERANCIA_EXPEDICAO").SetDisplayFormat("##0.00");
  DataSet.FieldByName("PESO_TOLERANCIA_EXPEDICAO").SetDisplayFormat("##0.00");
  DataSet.FieldByName("VALOR_COBERTURA_CONTAINER").SetDisplayFormat("###,###,##0.00");
}

namespace {

using vcl::TMsgDlgType;

// What the checks of a row's post read: the row, the detail form (its
// chart setting, its edits for the focus, its ledger query), the row's
// company and the list's account query.
struct Validacao {
  // The members are references, so a step given a const Validacao can still change the row. Campo
  // is const yet returns a writable field, and several steps use it to store ids or to clear
  // columns.
  db::TDataSet& DataSet;
  TF_ParametroExportacaoDetalhe& d;
  // Read once, before the first step. No step writes CODIGO_EMPRESA, so the copy stays equal to
  // the field through the whole run.
  double empresa;
  // True for any setting other than 0, and read by the commitment and cost-object checks. The next
  // member is true for exactly 1, and ContaDoEmpenho reads that one. With a setting of 2 the first
  // two steps would follow their unified rules while ContaDoEmpenho would do nothing.
  bool unificado;
  bool exatamente_unificado;
  db::TQuery& Q_ValidaConta;
  db::TField& Campo(const char* nome) const { return DataSet.FieldByName(nome); }
};

// 1. Order category, when new or changed.
void Categoria(const Validacao& v) {
  db::TField& categoria = v.Campo("SEQUENCIAL_CATEGORIA_PEDIDO");
  // An edit that leaves the category alone is not checked again, so a row whose category has since
  // become inactive can still be saved for other changes. An insert is checked even if the value
  // equals the old one.
  if (v.DataSet.State() == db::dsInsert || !(categoria.Value() == categoria.OldValue())) {
    if (!CategoriaPedidoAtiva(categoria.AsFloat())) {
      // This step does not go through Para: it shows no message of its own, puts the focus on the
      // edit when that is possible, and aborts.
      if (v.d.DBEdit7->CanFocus()) v.d.DBEdit7->SetFocus();
      rtl::Abort();
    }
  }
}

// 2 and 3. Sales team and advance species from their typed codes: an
// unknown code keeps the id, a blank one stores 0.
void EquipeEEspecie(const Validacao& v) {
  // Turns a typed code into the id that is stored. The code columns come from joined tables and
  // are not in kColunas, so without this step a newly typed code would be lost on saving.
  auto por_codigo = [&](const char* codigo, const char* id, const char* tabela,
                        const char* coluna_id, const char* coluna_codigo) {
    // Blanks around the code are dropped before the search, so " 12 " is looked up as "12" and a
    // code made only of blanks counts as empty.
    const std::string texto = rtl::Trim(v.Campo(codigo).AsString());
    if (texto.empty()) {
      // Storing 0 does not hide the row: the list joins teams and species with outer joins, so
      // only their code and description come back empty.
      v.Campo(id).SetAsFloat(0);
      return;
    }
    const rtl::Variant achado = BuscaValor(tabela, coluna_id, coluna_codigo, rtl::Variant(texto));
    if (!achado.IsNull()) v.Campo(id).SetAsFloat(achado.AsDouble());
  };
  por_codigo("CODIGO_EQUIPE_VENDA", "ID_EQUIPE_VENDA", "NAVIR_VEN.EQUIPE_VENDA", "id_equipe_venda",
             "codigo_equipe_venda");
  por_codigo("CODIGO_ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "NAVIR_FIN.ESPECIE_TITULO",
             "sequencial_especie_titulo", "codigo_especie");
}

// 4. Proforma notification.
void NotificacaoProforma(const Validacao& v) {
  // The rule works in one direction: a chosen auto text needs an e-mail address, but an address
  // without an auto text is accepted.
  if (!v.Campo("ID_AUTO_TEXTO").IsNull() && v.Campo("EMAIL_PROFORMA").IsNull()) {
    Para(texto::kEmailProforma, TMsgDlgType::mtError, v.d.dbeEmail, Aponta::Foca);
  }
}

// 5. Container cover.
void CoberturaContainer(const Validacao& v) {
  // With the flag on, a cover of 0 is refused just like a null one. A new row starts with 0, so
  // the value has to be typed. With the flag off, the cover is not looked at.
  if (v.Campo("INCLUI_VALOR_CONTAINER_XML").AsFloat() > 0 &&
      ZeroOuNulo(v.Campo("VALOR_COBERTURA_CONTAINER"))) {
    Para(texto::kCoberturaContainer, TMsgDlgType::mtError, v.d.dbeValorCoberturaContainer,
         Aponta::Foca);
  }
}

// 6. Payment-order financial control.
void ControleFinanceiroOP(const Validacao& v) {
  // Everything below depends on this flag. While it is off, the settlement type, histories and
  // species may be blank or hold old values without stopping the post.
  if (v.Campo("ATIVA_CONTROLE_FINANCEIRO_OP").AsFloat() > 0) {
    // Looks the history up by its own code and accepts it only if the movement species it belongs
    // to has type 'C'. The EXISTS sits in the extra condition given to BuscaValor, so an unknown
    // history and one of another type both give a null result.
    auto historico_credito = [&](const db::TField& f) {
      return !BuscaValor("NAVIR_FIN.HISTORICO_BANCARIO H", "H.CODIGO_HISTORICO_BANCARIO",
                         "H.CODIGO_HISTORICO_BANCARIO", Texto(f),
                         "EXISTS (SELECT 1 FROM NAVIR_FIN.ESPECIE_MOVIMENTO M WHERE "
                         "M.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO AND M.TIPO = "
                         "'C')")
                  .IsNull();
    };
    // The same 'C' test, made directly on the movement species entered in the row.
    auto especie_credito = [&](const db::TField& f) {
      return !BuscaValor("NAVIR_FIN.ESPECIE_MOVIMENTO", "CODIGO_ESPECIE_MOVIMENTO",
                         "CODIGO_ESPECIE_MOVIMENTO", Texto(f), "TIPO = 'C'")
                  .IsNull();
    };
    db::TField& baixa = v.Campo("TIPO_BAIXA_INVOICE");
    // The blank test comes before the lookup so that the user is told the field is missing, not
    // that its value is invalid. Each pair of checks in the loop below keeps the same order.
    if (ZeroOuNulo(baixa)) {
      Para(ObrigatorioOP("o", "Tipo de Baixa", kSaldo), TMsgDlgType::mtError,
           v.d.dbeTipoBaixaInvoiceSaldo, Aponta::Foca);
    }
    // The settlement type must exist, be marked for receiving and be of type 'B' or 'N'. An
    // unknown code and a wrong kind give the same message.
    if (BuscaValor("NAVIR_FIN.TIPO_BAIXA", "codigo_tipo_baixa", "codigo_tipo_baixa", Texto(baixa),
                   "receber = 1 and tipo in ('B','N')")
            .IsNull()) {
      Para(std::string("O \"Tipo Baixa Invoice\" informado em \"") + kSaldo +
               "\" é inválido, por favor verifique!",
           TMsgDlgType::mtError, v.d.dbeTipoBaixaInvoiceSaldo, Aponta::Foca);
    }
    struct Grupo {
      const char* historico;
      const char* especie;
      const char* nome;
      vcl::TWinControl* edit_historico;
      vcl::TWinControl* edit_especie;
      const char* especie_invalida;
    };
    // One entry for the balance and one for the advances, each tying its two columns to the edits
    // that get the focus and to its texts. The balance is checked first, so if both groups are
    // incomplete only its first fault is reported.
    const Grupo grupos[] = {
        {"CODIGO_HISTORICO_SALDO", "ESPECIE_MOVIMENTO_SALDO", kSaldo, v.d.dbeHistoricoInvoiceSaldo,
         v.d.dbeEspecieInvoiceSaldo,
         "A \"Espécie\" informada em \"Liquidação Invoices - Saldo\" é inválida, por favor "
         "verifique!"},
        {"CODIGO_HISTORICO_ADIANTAMENTO", "ESPECIE_MOVIMENTO_ADIANTAMENTO", kAdiantamento,
         v.d.dbeHistoricoInvoiceAdiantamento, v.d.dbeEspecieInvoiceAdiantamento,
         "A \"Espécie\" informada em \"\"Liquidação Invoices - Adiantamentos\" é inválida, por "
         "favor verifique!"},
    };
    for (const Grupo& g : grupos) {
      if (ZeroOuNulo(v.Campo(g.historico))) {
        Para(ObrigatorioOP("o", "Histórico", g.nome), TMsgDlgType::mtError, g.edit_historico,
             Aponta::Foca);
      }
      if (!historico_credito(v.Campo(g.historico))) {
        Para(std::string("O \"Histórico\" informado em \"") + g.nome +
                 "\" é inválido, por favor verifique!",
             TMsgDlgType::mtError, g.edit_historico, Aponta::Foca);
      }
      if (NuloOuVazio(v.Campo(g.especie))) {
        Para(ObrigatorioOP("a", "Espécie", g.nome), TMsgDlgType::mtError, g.edit_especie,
             Aponta::Foca);
      }
      if (!especie_credito(v.Campo(g.especie))) {
        Para(g.especie_invalida, TMsgDlgType::mtWarning, g.edit_especie, Aponta::Foca);
      }
    }
  }
}

// 7. Commitment.
void Empenho(const Validacao& v) {
  db::TField& empenho = v.Campo("CODIGO_EMPENHO");
  // A commitment is optional, so a null one passes. A 0 is not null and is searched for like any
  // other code.
  if (!empenho.IsNull()) {
    // Both branches start from kEmpenhoValido and add one EXISTS. With a unified chart, the
    // commitment's code is itself taken as an account number, and that account must belong to the
    // company or its parent and have no children. Otherwise a row in EMPENHO_CONTA must link the
    // commitment to exactly this company; the parent is not considered.
    const std::int64_t validos =
        v.unificado
            ? Conta({kEmpenhoValido,
                     std::string("AND EXISTS (SELECT 1 FROM NAVIR_FIS.CONTA_CONTABIL C WHERE "
                                 "C.CONTA = E.CODIGO_EMPENHO AND ") +
                         kEmpresaOuMatriz +
                         " AND NAVIR_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS("
                         "C.CODIGO_CONTA_CONTABIL) = 0)"},
                    {{"codigo_empenho", empenho.AsFloat()}, {"codigo_empresa", v.empresa}})
            : Conta({kEmpenhoValido,
                     "AND EXISTS (SELECT 1 FROM NAVIR_GER.EMPENHO_CONTA EC WHERE "
                     "EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = "
                     ":codigo_empresa)"},
                    {{"codigo_empenho", empenho.AsFloat()}, {"codigo_empresa", v.empresa}});
    if (validos == 0) {
      Para(v.unificado ? texto::kEmpenhoUnificado : texto::kEmpenho, TMsgDlgType::mtError);
    }
  }
}

// 8. Cost object.
void ObjetoCusto(const Validacao& v) {
  db::TField& empenho = v.Campo("CODIGO_EMPENHO");
  db::TField& objeto = v.Campo("CODIGO_OBJETO_CUSTO");
  if (!objeto.IsNull()) {
    const char* const ativo =
        "SELECT /*PRG# 7306*/ COUNT(*) FROM NAVIR_GER.OBJETO_CUSTO O "
        "WHERE O.CODIGO_OBJETO_CUSTO = :codigo_objeto_custo AND O.ATIVO = 1";
    // With a unified chart the object only has to be active. Otherwise EMPENHO_CONTA must hold one
    // row joining this object, this commitment and this company. A null commitment is bound as -1,
    // so an object entered without a commitment is refused unless a link row carries that code.
    const std::int64_t validos =
        v.unificado ? Conta({ativo}, {{"codigo_objeto_custo", objeto.AsFloat()}})
                    : Conta({ativo,
                             "AND EXISTS (SELECT 1 FROM NAVIR_GER.EMPENHO_CONTA EC WHERE "
                             "EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND EC.CODIGO_EMPENHO "
                             "= :codigo_empenho AND EC.CODIGO_EMPRESA = :codigo_empresa)"},
                            {{"codigo_objeto_custo", objeto.AsFloat()},
                             {"codigo_empenho", empenho.IsNull() ? -1.0 : empenho.AsFloat()},
                             {"codigo_empresa", v.empresa}});
    if (validos == 0) {
      Para(v.unificado ? texto::kObjetoUnificado : texto::kObjeto, TMsgDlgType::mtError);
    }
  }
}

// 9. Collection instructions.
void InstrucoesCobranca(const Validacao& v) {
  struct Instrucao {
    const char* coluna;
    const char* complemento;
    const char* mensagem;
  };
  // Each entry gives the column, the setup its instruction must have and the message that spells
  // that setup out. For the discount, an instruction passes only with the codes 'N', 'A' and 'A',
  // which its message describes as number, rebate and add. Condition and message must be changed
  // together.
  const Instrucao instrucoes[] = {
      {"INSTRUCAO_PRORROGACAO_BL",
       "TIPO_COMPLEMENTO = 'D' AND CAMPO_MODIFICACAO = 'D' AND TIPO_MODIFICACAO = 'U'",
       "Instrução de correçao de vencimento inválida!\rVerifique na configuraçao do complemento "
       "da mesma, se o tipo é data, campo = data vencimento e operação = sobrepor."},
      {"INSTRUCAO_VENCIMENTO_ORIGINAL",
       "TIPO_COMPLEMENTO = 'D' AND CAMPO_MODIFICACAO = 'O' AND TIPO_MODIFICACAO = 'U'",
       "Instrução de correçao de Vencimento Original inválida!\rVerifique na configuraçao do "
       "complemento da mesma, se o tipo é data, campo = Vencimento Original e operação = "
       "sobrepor."},
      {"INSTRUCAO_DESCONTO",
       "TIPO_COMPLEMENTO = 'N' AND CAMPO_MODIFICACAO = 'A' AND TIPO_MODIFICACAO = 'A'",
       "Instrução de desconto inválida!\rVerifique na configuraçao do complemento da mesma, se o "
       "tipo é número, campo = abatimento e operação = somar."},
  };
  for (const Instrucao& i : instrucoes) {
    // Each instruction is optional: a null one is skipped and the remaining ones are still
    // checked.
    if (v.Campo(i.coluna).IsNull()) continue;
    // Existence and setup are tested in one count, so a missing instruction and one with the wrong
    // complement give the same message. The complement is fixed text from the table above; only
    // the code is a bound value.
    if (Conta({"SELECT /*PRG# 7306*/ COUNT(*) FROM NAVIR_FIN.INSTRUCAO_COBRANCA",
               "WHERE CODIGO_INSTRUCAO_COBRANCA = :codigo_instrucao_cobranca",
               std::string("AND ") + i.complemento},
              {{"codigo_instrucao_cobranca", v.Campo(i.coluna).AsFloat()}}) == 0) {
      Para(i.mensagem, TMsgDlgType::mtError);
    }
  }
}

// 10. The commitment's account and its cost objects (exactly unified).
void ContaDoEmpenho(const Validacao& v) {
  db::TField& objeto = v.Campo("CODIGO_OBJETO_CUSTO");
  db::TField& empenho = v.Campo("CODIGO_EMPENHO");
  if (v.exatamente_unificado) {
    // This call must come before Q_ContaContabil is read, because the lines below take the
    // account's data from that query of the detail form. A null commitment is passed as 0.
    v.d.verifica_conta_contabil(empenho.IsNull() ? 0 : empenho.AsFloat());
    db::TQuery& conta = *v.d.Q_ContaContabil;
    const std::int64_t objetos = conta.FieldByName("POSSUI_OBJETO_CUSTO").AsInteger();
    // The row is refused only if the account has more than one cost object and the row's object is
    // not an active one among them. A null object counts as not permitted. With three linked
    // objects, a blank or foreign object stops the post; with one or none, this test lets the row
    // through.
    if (objetos >= 1) {
      const std::int64_t permitidos =
          objeto.IsNull()
              ? 0
              : Conta({"SELECT /*PRG# 7306*/ COUNT(*) FROM NAVIR_FIS.CONTA_CONTABIL_OBJETO_CUSTO "
                       "X, NAVIR_GER.OBJETO_CUSTO O",
                       "WHERE X.CODIGO_CONTA_CONTABIL = :codigo_conta_contabil",
                       "AND X.CODIGO_OBJETO_CUSTO = :codigo_objeto_custo",
                       "AND O.CODIGO_OBJETO_CUSTO = X.CODIGO_OBJETO_CUSTO AND O.ATIVO = 1"},
                      {{"codigo_conta_contabil",
                        conta.FieldByName("CODIGO_CONTA_CONTABIL").AsFloat()},
                       {"codigo_objeto_custo", objeto.AsFloat()}});
      if (permitidos == 0 && objetos > 1) Para(texto::kObjetoRateio, TMsgDlgType::mtError);
    }
    // An account without a cost centre keeps no cost object, so the field is emptied and the same
    // post stores the null. ObjetoCusto has already run by then, so an invalid object is refused
    // even where this line would have cleared it.
    if (conta.FieldByName("POSSUI_CENTRO_CUSTO").AsInteger() == 0 && !objeto.IsNull()) {
      objeto.Clear();
    }
  }
}

// 11. Settlement types of the exchange contracts.
void TiposBaixa(const Validacao& v) {
  struct Baixa {
    const char* coluna;
    const char* condicao;
    const char* mensagem;
  };
  // The receivable and the payable side differ only in the flag the settlement type must carry,
  // RECEBER or PAGAR. An unknown code and a type without the flag both count 0 and give the same
  // message.
  const Baixa baixas[] = {
      {"TIPO_BAIXA_REC_CONTRATO_CAMBIO", "AND RECEBER = 1", texto::kBaixaReceber},
      {"TIPO_BAIXA_PAG_CONTRATO_CAMBIO", "AND PAGAR = 1", texto::kBaixaPagar},
  };
  for (const Baixa& b : baixas) {
    if (v.Campo(b.coluna).IsNull()) continue;
    if (Conta({"SELECT /*PRG# 7306*/ COUNT(*) FROM NAVIR_FIN.TIPO_BAIXA",
               "WHERE CODIGO_TIPO_BAIXA = :codigo_tipo_baixa", b.condicao},
              {{"codigo_tipo_baixa", v.Campo(b.coluna).AsFloat()}}) == 0) {
      Para(b.mensagem, TMsgDlgType::mtError);
    }
  }
}

// 12. Exchange-variation accounts: a leaf of the company group stores its
// id, an unknown number a null one.
void ContasVariacao(const Validacao& v) {
  struct Variacao {
    const char* numero;
    const char* id;
    const char* mensagem;
  };
  // Each entry pairs the account number the user types with the column that stores the account's
  // id. The number comes from a joined table and is not written, so the id set in the loop is what
  // reaches the database.
  const Variacao variacoes[] = {
      {"CONTA_REC_ACRESCIMO", "CONTA_CONTABIL_REC_ACRESCIMO",
       "Variação Cambial Ativa (Liquidação Invoice) não é do último nível !"},
      {"CONTA_REC_DESCONTO", "CONTA_CONTABIL_REC_DESCONTO",
       "Variação Cambial Passiva (Liquidação Invoice) não é do último nível !"},
      {"CONTA_PAG_ACRESCIMO", "CONTA_CONTABIL_PAG_ACRESCIMO",
       "Variação Cambial Ativa (Liquidação Contrato Câmbio) não é do último nível !"},
      {"CONTA_PAG_DESCONTO", "CONTA_CONTABIL_PAG_DESCONTO",
       "Variação Cambial Passiva (Liquidação Contrato Câmbio) não é do último nível !"},
  };
  for (const Variacao& c : variacoes) {
    if (v.Campo(c.numero).IsNull()) {
      // Emptying the number is how an account is removed: without this the old id would stay in
      // the row and the account would come back when the list is reopened.
      v.Campo(c.id).Clear();
      continue;
    }
    // The query is shared by the four accounts, so it is closed before the new parameters are set.
    // Left open, it would still hold the result of the previous account.
    v.Q_ValidaConta.Close();
    v.Q_ValidaConta.ParamByName("conta").SetAsFloat(v.Campo(c.numero).AsFloat());
    v.Q_ValidaConta.ParamByName("codigo_empresa").SetAsFloat(v.empresa);
    v.Q_ValidaConta.Open();
    if (v.Q_ValidaConta.IsEmpty()) {
      v.Campo(c.id).Clear();
      continue;
    }
    // An account with children is refused, since only last-level accounts are accepted. The ids
    // stored for earlier accounts in this loop are already in the row being edited and stay there
    // after the abort, although nothing has been posted.
    if (v.Q_ValidaConta.FieldByName("POSSUI_FILHOS").AsInteger() > 0) {
      Para(c.mensagem, TMsgDlgType::mtError);
    }
    // Stores the internal id, not the typed number: if account number 3110 has id 542, the column
    // receives 542.
    v.Campo(c.id).SetValue(v.Q_ValidaConta.FieldByName("CODIGO_CONTA_CONTABIL").Value());
  }
}

// 13. Web acceptance of the proforma.
void AceiteWeb(const Validacao& v) {
  // The three settings are required only while web acceptance is on, and they are asked for one at
  // a time: the first blank one stops the post, so a user missing all three sees three messages
  // over three attempts.
  if (v.Campo("UTILIZA_PROCESSO_WEB_PROFORMA").AsFloat() == 1) {
    if (NuloOuVazio(v.Campo("URL_CRIPTOGRAFIA_PROFORMA"))) {
      Para(texto::kURLCriptografia, TMsgDlgType::mtWarning, v.d.edtURLCriptograficaProforma,
           Aponta::Revela);
    }
    if (NuloOuVazio(v.Campo("URL_PROCESSO_WEB_PROFORMA"))) {
      Para(texto::kURLAplicacao, TMsgDlgType::mtWarning, v.d.edtURLAplicacaoWEBProforma,
           Aponta::Revela);
    }
    if (NuloOuVazio(v.Campo("ID_AUTO_TEXTO_PROC_WEB_PROFOR"))) {
      Para(texto::kAutoTextoWEB, TMsgDlgType::mtWarning, v.d.edtAutoTextoProcessoWEBProforma,
           Aponta::Revela);
    }
  }
}

// 14. Trade-compliance integration.
void IntegracaoOSGT(const Validacao& v) {
  // The integration counts as off only if both the field and the check box say so, and its columns
  // are then cleared. NOME_RECURSO and DESC_API are joined descriptions, cleared as well so that
  // the form does not show names for ids that are gone. If the field is not 1 but the box is
  // ticked, neither branch runs and the columns keep their values.
  if (v.Campo("UTILIZA_INTEGRACAO_OSGT").AsFloat() != 1 &&
      !v.d.cxUtilizaIntegracaoOSGT->Checked()) {
    for (const char* coluna :
         {"INTEGRACAO_API_OSGT", "ID_INTEGRACAO_RECURSO_PARCEIRO", "NOME_RECURSO", "DESC_API"}) {
      v.Campo(coluna).Clear();
    }
  } else if (v.Campo("UTILIZA_INTEGRACAO_OSGT").AsFloat() == 1) {
    // A new row's 0 names no API or resource.
    if (ZeroOuNulo(v.Campo("INTEGRACAO_API_OSGT"))) {
      // The edit is emptied before the message appears, so that a 0 from the new row's defaults is
      // not left standing there like a real code.
      v.d.edtCodigoAPI->SetText("");
      Para(texto::kAPI, TMsgDlgType::mtWarning, v.d.edtCodigoAPI, Aponta::Revela);
    }
    if (ZeroOuNulo(v.Campo("ID_INTEGRACAO_RECURSO_PARCEIRO"))) {
      v.d.edtCodigoParceiros->SetText("");
      Para(texto::kRecurso, TMsgDlgType::mtWarning, v.d.edtCodigoParceiros, Aponta::Revela);
    }
  }
}

const char* const kHistoricoBancarioSQL =
    "SELECT /*PRG# 7306*/ DESCRICAO FROM NAVIR_FIN.HISTORICO_BANCARIO\n"
    "WHERE CODIGO_HISTORICO_BANCARIO = :codigo_historico_bancario";

// 15. Credit-release histories.
void HistoricosLiberacao(const Validacao& v) {
  struct Liberacao {
    const char* coluna;
    const char* descricao;
    const char* contrato;
  };
  // One entry per kind of contract: the stored history code, the joined description shown beside
  // it, and the contract's name for the message.
  const Liberacao liberacoes[] = {
      {"HISTORICO_LIBERACAO_PRONTO", "HISTORICO_DESC", "Pronto"},
      {"HISTORICO_LIBERACAO_ACC", "HISTORICO_ACC_DESC", "ACC"},
      {"HISTORICO_LIBERACAO_ACE", "HISTORICO_ACE_DESC", "ACE"},
  };
  for (const Liberacao& l : liberacoes) {
    // A blank code is stored as null, and its description is cleared with it so that the text of a
    // removed history does not stay on screen.
    if (NuloOuVazio(v.Campo(l.coluna))) {
      v.Campo(l.coluna).Clear();
      v.Campo(l.descricao).Clear();
      continue;
    }
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(kHistoricoBancarioSQL);
    q.ParamByName("codigo_historico_bancario").SetAsFloat(v.Campo(l.coluna).AsFloat());
    q.Open();
    // Unlike an unknown variation account, which is quietly cleared, an unknown history stops the
    // post.
    if (q.IsEmpty()) {
      Para(std::string("Código Histórico Bancário do Contrato ") + l.contrato +
               " Não Cadastrado. Por favor verifique!",
           TMsgDlgType::mtError);
    }
    // Refreshes the description so that it matches the code just checked without reopening the
    // list. The column is not in kColunas, so this changes only what is shown.
    v.Campo(l.descricao).SetValue(q.FieldByName("DESCRICAO").Value());
  }
}

// The checks in their order; the first that refuses aborts the post.
using Passo = void (*)(const Validacao&);
// Some places in this order matter. Empenho and ObjetoCusto check what the user entered before
// ContaDoEmpenho may clear the cost object. EquipeEEspecie settles the ids of typed codes early,
// and those ids stay in the row being edited even if a later step refuses. A new step has to be
// added here to run at all.
constexpr Passo kPassos[] = {
    Categoria,      EquipeEEspecie, NotificacaoProforma, CoberturaContainer, ControleFinanceiroOP,
    Empenho,        ObjetoCusto,    InstrucoesCobranca,  ContaDoEmpenho,     TiposBaixa,
    ContasVariacao, AceiteWeb,      IntegracaoOSGT,      HistoricosLiberacao};

}  // namespace

void TF_ParametroExportacao::MainTableBeforePost(db::TDataSet& DataSet) {
  TF_ParametroExportacaoDetalhe* d = Detalhe.Get();
  // Without the detail form there are no settings to check by, so this raises an ordinary
  // exception with a text instead of the Abort used for a refused value. The post stops either
  // way.
  if (d == nullptr) throw rtl::Exception("The detail form of " + Name() + " is gone");
  // The detail form is given the list's table if it has none yet. This is done before the steps,
  // because ContaDoEmpenho calls a method of that form.
  if (d->MainTable == nullptr) d->MainTable = MainTable.get();
  // The values are matched to the members of Validacao by position. The two flags stand next to
  // each other and have the same type, so swapping them would still compile and would give the
  // steps the wrong chart rule.
  const Validacao v{DataSet,
                    *d,
                    DataSet.FieldByName("CODIGO_EMPRESA").AsFloat(),
                    d->plano_contas_unificado != 0,
                    d->plano_contas_unificado == 1,
                    *Q_ValidaConta};
  // No step returns a result: coming back means the row passed, and an exception ends the loop and
  // the post together.
  for (Passo passo : kPassos) passo(v);
}
