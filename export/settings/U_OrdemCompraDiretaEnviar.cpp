/*
 * Lets a buyer send approved purchase orders to suppliers, as a PDF attached to an e-mail
 * notification or as a document in a print preview. Two datasets edited in memory hold the
 * choices: one row per supplier for the grid, one per order for sending, with grid edits copied to
 * the second. Sending files the ticked orders in NAVIR.CLAUSULA_IN under key 1 (printed) or 2
 * (e-mail), and the report query finds them there. Band events then open the detail queries for
 * the current order or item. An order is marked sent once its notification is accepted or its
 * header is printed.
 */
#include "U_OrdemCompraDiretaEnviar.h"

#include <filesystem>

#include "Grades.h"
#include "U_DataModule_Library.h"
#include "U_Global_Library.h"
#include "U_NAVIR7.h"
#include "U_OrdemCompraDireta.h"
#include "U_PreviewXE.h"
#include "detail/relatorio.h"
#include "report/definition.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

namespace {

namespace texto {
constexpr const char* kTitulo = "Enviar Orden(s) de Compra";
constexpr const char* kEnviar = "&Enviar";
constexpr const char* kEnviarDica = "Enviar a(s) orden(s) de compra";
constexpr const char* kSelecionarTodos = "Se&lecionar Todos";
constexpr const char* kSelecionarTodosDica = "Selecionar todos os fornecedores";
constexpr const char* kSairDica = "Fechar a tela";
// Must stay equal to the text the CASE in OST_FORNECEDOR_COLUNAS yields for 'F' and to the first
// item of the grid's combo. b_EnviarClick compares FORMA_ENVIO with it to choose between paper and
// e-mail, so a difference in one letter would send printed orders down the e-mail path.
constexpr const char* kImpresso = "Impresso";
constexpr const char* kNenhumFornecedor =
    "É necessário informar o(s) fornecedor(es) que deseja enviar a ordem de compra !";
constexpr const char* kPergunta =
    "Deseja enviar o E-Mail para todos os fornecedores selecionados ?";
constexpr const char* kSemAutoTextoAba =
    "ATENÇÃO! Não foi informado o Auto Texto do grupo Ordem Compra, aba Compras nos Parâmetros "
    "Materiais. Por favor verifique.";
constexpr const char* kSemProcesso =
    "ATENÇÃO! Não foi encontrado o cadastro de Processo de Notificação. Por favor verifique.";
constexpr const char* kSemDados =
    "ATENÇÃO: Não existe dados para o Envio do email. Por favor verifique os parâmetros no "
    "Cadastro de Empresa.";
constexpr const char* kSemRemetente =
    "ATENÇÃO! O Remetente não foi informado no cadastro de Processo notificação. Por favor "
    "verifique.";
constexpr const char* kSemAutoTexto =
    "ATENÇÃO! Não foi informado o Auto Texto do grupo Ordem Compra nos Parâmetros Materiais. Por "
    "favor verifique.";
constexpr const char* kErroNotificacao =
    "ATENÇÃO: Erro ao gerar a notificação de email. Por favor tente novamente.";
// These two are compared with and written to SITUACAO_COMPRA in the order list, so they are data
// as well as screen text and must not be reworded or translated on their own.
constexpr const char* kAprovado = "Aprovado";
constexpr const char* kAguardando = "Aguardando Recebimento";
}  // namespace texto

// The supplier columns both supplier datasets share.
#define OST_FORNECEDOR_COLUNAS                                                       \
  "F.CODIGO_FORNECEDOR,\n"                                                           \
  "       NVL(F.NOME_FANTASIA, F.RAZAO_SOCIAL) RAZAO_SOCIAL_FORNECEDOR,\n"           \
  "       CASE F.FORMA_ENVIO_COTACAO WHEN 'F' THEN 'Impresso' WHEN 'W' THEN 'Web'\n" \
  "            ELSE 'E-Mail' END FORMA_ENVIO"
// The ticked approved orders (key 20's pairs) and their suppliers.
#define OST_ORDENS_MARCADAS                                    \
  "  FROM NAVIR_MAT.ORDEM_COMPRA OC, NAVIR_MAT.FORNECEDOR F\n" \
  " WHERE F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"        \
  "   AND OC.APROVADO = 'S'\n"                                 \
  "   AND EXISTS (SELECT 1 FROM NAVIR.CLAUSULA_IN C\n"         \
  "                WHERE C.CHAVE = 20\n"                       \
  "                  AND C.CARACTER = OC.ANO_ORDEM_COMPRA || '/' || OC.NUMERO_ORDEM_COMPRA)\n"

// One row per supplier. MIN over the orders leaves the supplier unticked only when all its ticked
// orders were already sent: flags 1 and 1 give MIN 1 and ENVIAR_ORDEM 0, while 1 and NULL give MIN
// 0 and ENVIAR_ORDEM 1. NVL is needed because MIN skips NULL, which would make that second
// supplier look fully sent.
constexpr const char* kFornecedorGridSQL =
    "SELECT " OST_FORNECEDOR_COLUNAS
    ",\n"
    "       CASE WHEN MIN(NVL(OC.ENVIADA, 0)) = 1 THEN 0 ELSE 1 END "
    "ENVIAR_ORDEM\n" OST_ORDENS_MARCADAS
    " GROUP BY F.CODIGO_FORNECEDOR, F.NOME_FANTASIA, F.RAZAO_SOCIAL, F.FORMA_ENVIO_COTACAO\n"
    " ORDER BY F.CODIGO_FORNECEDOR";

// One row per order, with the same supplier columns as the grid plus what sending needs. Here the
// tick is decided order by order: a supplier with one sent and one unsent order starts with 0 and
// 1, although its single grid row shows 1. A NULL ENVIADA falls to the ELSE and counts as unsent.
constexpr const char* kFornecedorSQL =
    "SELECT DISTINCT " OST_FORNECEDOR_COLUNAS
    ",\n"
    "       F.E_MAIL E_MAIL_FORNECEDOR, F.NOME_VENDEDOR,\n"
    "       CASE WHEN OC.ENVIADA = 1 THEN 0 ELSE 1 END ENVIAR_ORDEM,\n"
    "       OC.CODIGO_EMPRESA, OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, F.ID_ENTIDADE,\n"
    "       OC.ANO_ORDEM_COMPRA || '/' || OC.NUMERO_ORDEM_COMPRA "
    "ORDEM_COMPRA_FORNECEDOR\n" OST_ORDENS_MARCADAS
    " ORDER BY F.CODIGO_FORNECEDOR, OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA";

// Offers the process's default sender and the addresses registered for the user's own entity. The
// constant 0 in ORDEM sorts the default ahead of addresses with positive ids, and FormShow relies
// on that by taking the first row. UNION ALL keeps an address twice if it is in both sources.
constexpr const char* kRemetenteSQL =
    "SELECT REMETENTE_DEFAULT FROM (\n"
    "  SELECT P.REMETENTE_DEFAULT, 0 ORDEM\n"
    "    FROM NAVIR.PROCESSO_NOTIFICACAO P\n"
    "   WHERE P.ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO\n"
    "  UNION ALL\n"
    "  SELECT EE.EMAIL, EE.ID_ENTIDADE_EMAIL\n"
    "    FROM NAVIR_RH.FUNCIONARIO FU, NAVIR_VEN.ENTIDADE_EMAIL EE\n"
    "   WHERE EE.ID_ENTIDADE = FU.ID_ENTIDADE\n"
    "     AND TRIM(FU.USERNAME) = TRIM(:USUARIO))\n"
    " ORDER BY ORDEM";

// The outer join on PARAMETRO_MATERIAIS still returns the company when it has no parameters, with
// a NULL link. ROWNUM = 1 keeps each scalar subquery to one row; Oracle raises an error if such a
// subquery returns two. USER is the database session's user, so the buyer is whoever is logged in.
constexpr const char* kDadosEmpresaSQL =
    "SELECT PM.LINK_COTACAO_WEB,\n"
    "       (SELECT EN.NOME FROM NAVIR_RH.FUNCIONARIO FU, NAVIR_VEN.ENTIDADE EN\n"
    "         WHERE EN.ID_ENTIDADE = FU.ID_ENTIDADE AND FU.USERNAME = USER\n"
    "           AND ROWNUM = 1) NOME_COMPRADOR,\n"
    "       (SELECT EN.E_MAIL FROM NAVIR_RH.FUNCIONARIO FU, NAVIR_VEN.ENTIDADE EN\n"
    "         WHERE EN.ID_ENTIDADE = FU.ID_ENTIDADE AND FU.USERNAME = USER\n"
    "           AND ROWNUM = 1) E_MAIL_COMPRADOR,\n"
    "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.ENDERECO || ' ' || E.NUMERO ENDERECO_EMPRESA,\n"
    "       E.FONE FONE_EMPRESA\n"
    "  FROM NAVIR_FIS.EMPRESA E, NAVIR_MAT.PARAMETRO_MATERIAIS PM\n"
    " WHERE PM.CODIGO_EMPRESA(+) = E.CODIGO_EMPRESA\n"
    "   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA";

// Returns a row only if the order is approved, belongs to the entity, and the company's automatic
// text leads to process 2. The equality on PN drops companies without an automatic text despite
// the outer join on AT, and GeraNotificacao then uses the next two queries to tell the user why
// nothing came back. ID_ORDEM_COMPRA joins the digits of year and number: 2024 and 57 give 202457.
constexpr const char* kDadosEmailSQL =
    "SELECT TO_NUMBER(OC.ANO_ORDEM_COMPRA || OC.NUMERO_ORDEM_COMPRA) ID_ORDEM_COMPRA,\n"
    "       PM.ID_AUTO_TEXTO_ORDEM_COMPRA, AT.ASSUNTO, AT.MENSAGEM, F.RAZAO_SOCIAL,\n"
    "       PN.ID_PROCESSO_NOTIFICACAO, E.CODIGO_EMPRESA, PM.TAMANHO_MAXIMO_ANEXO\n"
    "  FROM NAVIR_MAT.ORDEM_COMPRA OC, NAVIR_MAT.FORNECEDOR F,\n"
    "       NAVIR_MAT.PARAMETRO_MATERIAIS PM, NAVIR_FIS.EMPRESA E, NAVIR.AUTO_TEXTO AT,\n"
    "       NAVIR.PROCESSO_NOTIFICACAO PN\n"
    " WHERE F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
    "   AND F.ID_ENTIDADE = :ID_ENTIDADE\n"
    "   AND OC.APROVADO = 'S'\n"
    "   AND OC.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA\n"
    "   AND OC.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA\n"
    "   AND PM.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND E.CODIGO_EMPRESA = PM.CODIGO_EMPRESA\n"
    "   AND AT.ID_AUTO_TEXTO(+) = PM.ID_AUTO_TEXTO_ORDEM_COMPRA\n"
    "   AND PN.ID_PROCESSO_NOTIFICACAO = AT.ID_PROCESSO_NOTIFICACAO\n"
    "   AND PN.ID_PROCESSO_NOTIFICACAO = 2";

// COUNT(*) returns one row even when nothing matches, so the caller can read field 0 without
// testing for an empty result.
constexpr const char* kSemAutoTextoSQL =
    "SELECT COUNT(*) FROM NAVIR_MAT.PARAMETRO_MATERIAIS PM\n"
    " WHERE PM.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PM.ID_AUTO_TEXTO_ORDEM_COMPRA IS NULL";

// Looks for the process with outer joins, so a company that has parameters but no matching process
// 2 still gives a row, with NULL in it. No row at all means the company has no parameters. The
// caller therefore tests for both cases.
constexpr const char* kProcessoSQL =
    "SELECT PN.ID_PROCESSO_NOTIFICACAO\n"
    "  FROM NAVIR_MAT.PARAMETRO_MATERIAIS PM, NAVIR.AUTO_TEXTO AT, NAVIR.PROCESSO_NOTIFICACAO PN\n"
    " WHERE PM.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND AT.ID_AUTO_TEXTO(+) = PM.ID_AUTO_TEXTO_ORDEM_COMPRA\n"
    "   AND PN.ID_PROCESSO_NOTIFICACAO(+) = AT.ID_PROCESSO_NOTIFICACAO\n"
    "   AND PN.ID_PROCESSO_NOTIFICACAO(+) = 2";

// Only the entity's addresses of type 'CP' receive the order. The sort by id keeps the recipients
// in a stable order from one sending to the next.
constexpr const char* kEntidadeSQL =
    "SELECT EE.EMAIL FROM NAVIR_VEN.ENTIDADE_EMAIL EE\n"
    " WHERE EE.ID_ENTIDADE = :id_entidade AND EE.TIPO_MAIL = 'CP'\n"
    " ORDER BY EE.ID_ENTIDADE_EMAIL";

// TRUNC drops the time, so DATA_ENVIO holds only the day. Running it again for the same order
// leaves ENVIADA at 1 and moves the date to the latest sending.
constexpr const char* kAtualizaSQL =
    "BEGIN\n"
    "  UPDATE NAVIR_MAT.ORDEM_COMPRA SET ENVIADA = 1, DATA_ENVIO = TRUNC(SYSDATE)\n"
    "   WHERE ANO_ORDEM_COMPRA = :ANO AND NUMERO_ORDEM_COMPRA = :NUMERO;\n"
    "END;";

// CARACTER carries the year/number text that the order queries compare; NUMERO alone would not
// identify an order, since the number is used together with its year.
constexpr const char* kChaveSQL =
    "INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) VALUES (:CHAVE, :NUMERO, :CARACTER)";

// The sums of an order's items the totals read.
#define OST_ITENS_DA_ORDEM                             \
  " FROM NAVIR_MAT.ITEM_COMPRA I2\n"                   \
  " WHERE I2.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA\n" \
  "   AND I2.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA)"

// The document data: one row per approved item of the orders whose pair is
// under :CHAVE (unless :NUMERO is 0, only :ANO / :NUMERO).
constexpr const char* kRelatorioSQL =
    "SELECT OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, OC.CODIGO_EMPRESA,\n"
    "       OC.ANO_ORDEM_COMPRA || '/' || OC.NUMERO_ORDEM_COMPRA ORDEM_COMPRA,\n"
    "       OC.DATA_EMISSAO, OC.ANO_PROCESSO || '/' || OC.NUMERO_PROCESSO PROCESSO,\n"
    "       E.RAZAO_SOCIAL EMPRESA, E.ENDERECO || ' ' || E.NUMERO EMP_ENDERECO,\n"
    "       E.CEP || '   ' || E.CIDADE || ' - ' || E.UF EMP_MUNICIPIO,\n"
    "       E.FONE || '  /  ' || E.FAX EMP_FONE_FAX,\n"
    "       REPLACE(REPLACE(REPLACE(E.CGC, '.', ''), '/', ''), '-', '') EMP_CNPJ,\n"
    "       REPLACE(REPLACE(REPLACE(E.INSCRICAO_ESTADUAL, '.', ''), '/', ''), '-', '') EMP_IE,\n"
    "       F.CODIGO_FORNECEDOR || ' - ' || F.RAZAO_SOCIAL FORNECEDOR,\n"
    "       F.ENDERECO || ' ' || F.NUMERO FOR_ENDERECO,\n"
    "       REPLACE(REPLACE(REPLACE(F.CGC, '.', ''), '/', ''), '-', '') FOR_CGC,\n"
    "       REPLACE(REPLACE(REPLACE(F.INSCRICAO_ESTADUAL, '.', ''), '/', ''), '-', '')\n"
    "         FOR_INSCRICAO_ESTADUAL,\n"
    "       F.CIDADE FOR_CIDADE, F.CEP FOR_CEP, F.NOME_VENDEDOR, F.FONE FOR_FONE, F.FAX FOR_FAX,\n"
    "       F.E_MAIL E_MAIL_FORNECEDOR,\n"
    "       IND.CIFRA CIFRA_MOEDA, IND.DESCRICAO DESCRICAO_MOEDA,\n"
    "       DECODE(OC.TIPO_FRETE, 'C', 'CIF', 'F', 'FOB', 'R', 'A Retirar') TIPO_FRETE,\n"
    "       T.RAZAO_SOCIAL || ' (CNPJ: ' || NAVIR.FORMATA_CNPJ(T.CGC) || ')'\n"
    "         RAZAO_SOCIAL_TRANSPORTADORAB,\n"
    "       SUBSTR(NAVIR_MAT.F_CONDICAO_PAGAMENTO(OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA),\n"
    "              1, 400) CONDICAO_PAGAMENTO,\n"
    "       ROUND(OC.PREVISAO_ENTREGA -\n"
    "             CASE WHEN NVL(PM.METODO_CALC_PRAZO_ENTREGA_OC, 'E') = 'A'\n"
    "                   AND OC.DATA_APROVADO IS NOT NULL THEN TRUNC(OC.DATA_APROVADO)\n"
    "                  WHEN NVL(PM.METODO_CALC_PRAZO_ENTREGA_OC, 'E') = 'V' THEN TRUNC(SYSDATE)\n"
    "                  ELSE TRUNC(OC.DATA_EMISSAO) END) || ' Dia(s)' PREVISAO,\n"
    "       LE.DESCRICAO_LOCAL, LE.ENDERECO ENDERECO_ENTREGA, LE.BAIRRO BAIRRO_ENTREGA,\n"
    "       LE.CEP CEP_ENTREGA, CID.NOME CIDADE_ENTREGA, CID.UF UF_ENTREGA,\n"
    "       I.CODIGO_MATERIAL, I.QUANTIDADE, I.CODIGO_UNIDADE_MEDIDA UNIDADE_MEDIDA,\n"
    "       NVL(NAVIR_MAT.NOME_MATERIAL(I.CODIGO_MATERIAL, OC.CODIGO_FORNECEDOR), M.NOME)\n"
    "         MATERIAL,\n"
    "       I.MARCA, I.VALOR_UNITARIO, I.PERCENTUAL_IPI,\n"
    "       NVL(I.VALOR_ICMS_ST, 0) VALOR_ICMS_ST,\n"
    "       ROUND(I.QUANTIDADE * I.VALOR_UNITARIO * NVL(I.PERCENTUAL_IPI, 0) / 100, 2) VALOR_IPI,\n"
    "       NVL(I.VALOR_TOTAL, 0)\n"
    "         + ROUND(I.QUANTIDADE * I.VALOR_UNITARIO * NVL(I.PERCENTUAL_IPI, 0) / 100, 2)\n"
    "         + NVL(I.VALOR_ICMS_ST, 0) VALOR,\n"
    "       (SELECT NVL(SUM(I2.VALOR_TOTAL), 0)" OST_ITENS_DA_ORDEM
    " TOTAL_ITEM,\n"
    "       NVL(OC.IPI, 0) TOTAL_IPI,\n"
    "       (SELECT NVL(SUM(ROUND(NVL(I2.VALOR_ICMS_ST, 0), 2)), 0)" OST_ITENS_DA_ORDEM
    " TOTAL_ST,\n"
    "       NVL(OC.FRETE, 0) FRETE, NVL(OC.VALOR_ACRESCIMOS, 0) VALOR_ACRESCIMO,\n"
    "       NVL(OC.VALOR_DESCONTOS, 0) VALOR_DESCONTO,\n"
    "       (SELECT NVL(SUM(I2.VALOR_TOTAL), 0) + NVL(SUM(ROUND(NVL(I2.VALOR_ICMS_ST, 0), 2)), "
    "0)" OST_ITENS_DA_ORDEM
    "\n"
    "         + NVL(OC.IPI, 0) + NVL(OC.FRETE, 0) - NVL(OC.VALOR_DESCONTOS, 0)\n"
    "         + NVL(OC.VALOR_ACRESCIMOS, 0) VALOR_TOTAL_ORDEM,\n"
    "       CASE WHEN (SELECT COUNT(DISTINCT I2.CODIGO_UNIDADE_MEDIDA)" OST_ITENS_DA_ORDEM
    " = 1\n"
    "            THEN 'S' END TOTAL_QUANTIDADE,\n"
    "       (SELECT LISTAGG(FU.NOME || ' (' || HW.USUARIO || ') - ' ||\n"
    "                       TO_CHAR(OC.DATA_APROVADO, 'DD/MM/YYYY HH24:MI'), ',')\n"
    "                 WITHIN GROUP (ORDER BY HW.ID_HISTORICO_WORKFLOW)\n"
    "          FROM NAVIR_GER.HISTORICO_WORKFLOW HW, NAVIR_RH.FUNCIONARIO FU\n"
    "         WHERE HW.ID_TABELA_BASE = 2 AND HW.RESPOSTA = 'A'\n"
    "           AND HW.CHAVE = OC.SEQUENCIAL_ORDEM_COMPRA\n"
    "           AND TRIM(FU.USERNAME) = TRIM(HW.USUARIO)) USUARIO_APROVACAO,\n"
    "       (SELECT EN.NOME FROM NAVIR_RH.FUNCIONARIO FU, NAVIR_VEN.ENTIDADE EN\n"
    "         WHERE FU.USERNAME = OC.USUARIO_CRIACAO AND EN.ID_ENTIDADE = FU.ID_ENTIDADE\n"
    "           AND ROWNUM = 1) FANTASIA,\n"
    "       PM.IMPRIME_PRAZO_PGTO_OC, PM.FORMATO_CONDICAO_PAGAMENTO, USER USUARIO\n"
    "  FROM NAVIR_MAT.ORDEM_COMPRA OC, NAVIR_MAT.ITEM_COMPRA I, NAVIR_MAT.MATERIAL M,\n"
    "       NAVIR_MAT.FORNECEDOR F, NAVIR_FIS.EMPRESA E, NAVIR_FIN.INDICE IND,\n"
    "       NAVIR_MAT.LOCAL_ENTREGA LE, NAVIR_MAT.PARAMETRO_MATERIAIS PM,\n"
    "       NAVIR_VEN.TRANSPORTADORA T, NAVIR_FIN.CIDADE CID\n"
    " WHERE I.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA\n"
    "   AND I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
    "   AND I.APROVADO = 1\n"
    "   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
    "   AND F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
    "   AND E.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
    "   AND IND.CODIGO_INDICE = OC.CODIGO_INDICE\n"
    "   AND LE.SEQUENCIAL_LOCAL_ENTREGA(+) = OC.SEQUENCIAL_LOCAL_ENTREGA\n"
    "   AND PM.CODIGO_EMPRESA(+) = OC.CODIGO_EMPRESA\n"
    "   AND T.SEQUENCIAL_TRANSPORTADORA(+) = OC.SEQUENCIAL_TRANSPORTADORA\n"
    "   AND CID.CODIGO_CIDADE(+) = LE.CODIGO_CIDADE\n"
    "   AND EXISTS (SELECT 1 FROM NAVIR.CLAUSULA_IN C\n"
    "                WHERE C.CHAVE = :CHAVE\n"
    "                  AND C.CARACTER = OC.ANO_ORDEM_COMPRA || '/' || OC.NUMERO_ORDEM_COMPRA)\n"
    "   AND (:NUMERO = 0 OR OC.ANO_ORDEM_COMPRA = :ANO AND OC.NUMERO_ORDEM_COMPRA = :NUMERO)\n"
    " ORDER BY OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, I.CODIGO_MATERIAL";

// EMPENHO: under the unified chart of accounts, when a requisition of the
// material on the order is a stock one (TIPO 1), the ledger account: the
// group's, or by family and group the stock account of the requisition's
// company, else of its head office, else of any company.
constexpr const char* kSolicitacaoSQL =
    "/*PRG# 7410*/\n"
    "SELECT S.ANO_SOLICITACAO || ' / ' || S.NUMERO_SOLICITACAO SOLICITACAO, S.QUANTIDADE,\n"
    "       OBJ.CODIGO_OBJETO_CUSTO || ' - ' || OBJ.DESCRICAO OBJETO,\n"
    "       CASE WHEN CN.PLANO_CONTAS_UNIFICADO = 1\n"
    "             AND EXISTS (SELECT 1 FROM NAVIR_MAT.SOLICITACAO_COMPRA S2,\n"
    "                                       NAVIR_MAT.ITEM_COMPRA I2\n"
    "                          WHERE S2.ID_ITEM_COMPRA = I2.ID_ITEM_COMPRA AND S2.TIPO = 1\n"
    "                            AND I2.ANO_ORDEM_COMPRA = :ano_ordem_compra\n"
    "                            AND I2.NUMERO_ORDEM_COMPRA = :numero_ordem_compra\n"
    "                            AND I2.CODIGO_MATERIAL = :material)\n"
    "            THEN (SELECT CC.CONTA || ' - ' || CC.DESCRICAO\n"
    "                    FROM NAVIR_FIS.CONTA_CONTABIL CC\n"
    "                   WHERE CC.CODIGO_CONTA_CONTABIL =\n"
    "                         CASE WHEN NVL(PM.UTILIZA_GRUPO_CONTAS, 0) = 1\n"
    "                              THEN COALESCE(\n"
    "                                     (SELECT MAX(GC.CONTA_ESTOQUE)\n"
    "                                        FROM NAVIR_MAT.GRUPO_CONTA_CONTABIL GC\n"
    "                                       WHERE GC.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "                                         AND GC.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "                                         AND GC.CODIGO_EMPRESA = S.CODIGO_EMPRESA),\n"
    "                                     (SELECT MAX(GC.CONTA_ESTOQUE)\n"
    "                                        FROM NAVIR_MAT.GRUPO_CONTA_CONTABIL GC,\n"
    "                                             NAVIR_FIS.FILIAL FI\n"
    "                                       WHERE GC.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "                                         AND GC.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "                                         AND FI.CODIGO_EMPRESA_FILIAL = S.CODIGO_EMPRESA\n"
    "                                         AND GC.CODIGO_EMPRESA = FI.CODIGO_EMPRESA),\n"
    "                                     (SELECT MAX(GC.CONTA_ESTOQUE)\n"
    "                                        FROM NAVIR_MAT.GRUPO_CONTA_CONTABIL GC\n"
    "                                       WHERE GC.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
    "                                         AND GC.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "                                         AND GC.CODIGO_EMPRESA IS NULL))\n"
    "                              ELSE G.CONTA_CONTABIL END)\n"
    "            WHEN E.CODIGO_EMPENHO IS NOT NULL\n"
    "            THEN E.CODIGO_EMPENHO || ' - ' || E.DESCRICAO END EMPENHO,\n"
    "       S.OBSERVACAO, FU.NOME NOME_SOLICITANTE, S.USUARIO\n"
    "  FROM NAVIR_MAT.SOLICITACAO_COMPRA S, NAVIR_MAT.ITEM_COMPRA I, NAVIR_MAT.ORDEM_COMPRA OC,\n"
    "       NAVIR_MAT.MATERIAL M, NAVIR_MAT.GRUPO G, NAVIR_MAT.PARAMETRO_MATERIAIS PM,\n"
    "       NAVIR.CONFIG_NAVIR CN, NAVIR_GER.OBJETO_CUSTO OBJ, NAVIR_GER.EMPENHO E,\n"
    "       NAVIR_RH.FUNCIONARIO FU\n"
    " WHERE S.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA\n"
    "   AND I.ANO_ORDEM_COMPRA = :ano_ordem_compra\n"
    "   AND I.NUMERO_ORDEM_COMPRA = :numero_ordem_compra\n"
    "   AND I.CODIGO_MATERIAL = :material\n"
    "   AND OC.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA\n"
    "   AND OC.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA\n"
    "   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
    "   AND G.CODIGO_FAMILIA(+) = M.CODIGO_FAMILIA\n"
    "   AND G.CODIGO_GRUPO(+) = M.CODIGO_GRUPO\n"
    "   AND PM.CODIGO_EMPRESA(+) = OC.CODIGO_EMPRESA\n"
    "   AND OBJ.CODIGO_OBJETO_CUSTO(+) = S.CODIGO_OBJETO_CUSTO\n"
    "   AND E.CODIGO_EMPENHO(+) = S.CODIGO_EMPENHO\n"
    "   AND FU.CODIGO_FUNCIONARIO(+) = S.CODIGO_FUNCIONARIO\n"
    " ORDER BY S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO";

// DATA_VENCIMENTO is text and its content depends on the format parameter. With 0 it is the due
// date; with another value it is the term, so DIAS 0 gives 'A Vista' and DIAS 30 gives '30 DIAS'.
// MostraImpressos chooses which of DIAS and DATA_VENCIMENTO the instalment area shows.
constexpr const char* kPagamentoSQL =
    "SELECT FP.DIAS,\n"
    "       CASE WHEN :formato_condicao_pagamento = 0\n"
    "            THEN TO_CHAR(P.DATA_VENCIMENTO, 'DD/MM/RRRR')\n"
    "            WHEN FP.DIAS = 0 THEN 'A Vista'\n"
    "            ELSE FP.DIAS || ' DIAS' END DATA_VENCIMENTO,\n"
    "       P.VALOR_PARCELA\n"
    "  FROM NAVIR_MAT.PAGAMENTO_ORDEM P, NAVIR_MAT.FORMA_PAGAMENTO FP\n"
    " WHERE FP.CODIGO_FORMA_PAGAMENTO(+) = P.CODIGO_FORMA_PAGAMENTO\n"
    "   AND P.ANO_ORDEM_COMPRA = :ano_ordem_compra\n"
    "   AND P.NUMERO_ORDEM_COMPRA = :numero_ordem_compra\n"
    " ORDER BY FP.DIAS, P.ID_PAGAMENTO_ORDEM";

// The EXISTS does not refer to CC, so it works as a switch: the company's conditions come back all
// together or not at all. They come when at least one item of the order has a family and group
// listed in ALCADA_ESPECIAL with IMPRIME_CONDICOES = 1. The sort is on text, so a condition coded
// 10 comes before one coded 2.
constexpr const char* kCondicaoFESQL =
    "SELECT DISTINCT SUBSTR(CC.CODIGO || ' - ' || CC.DESCRICAO, 1, 255) DESCRICAO_CONDICAO\n"
    "  FROM NAVIR_MAT.CONDICOES_COMPRA CC\n"
    " WHERE CC.CODIGO_EMPRESA = :empresa\n"
    "   AND EXISTS (SELECT 1 FROM NAVIR_MAT.ALCADA_ESPECIAL AE, NAVIR_MAT.ITEM_COMPRA I,\n"
    "                      NAVIR_MAT.MATERIAL M\n"
    "                WHERE AE.CODIGO_EMPRESA = :empresa AND AE.IMPRIME_CONDICOES = 1\n"
    "                  AND I.ANO_ORDEM_COMPRA = :ano AND I.NUMERO_ORDEM_COMPRA = :numero\n"
    "                  AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
    "                  AND M.CODIGO_FAMILIA = AE.CODIGO_FAMILIA\n"
    "                  AND M.CODIGO_GRUPO = AE.CODIGO_GRUPO)\n"
    " ORDER BY 1";

// The general counterpart of kCondicaoFESQL, with the same all-or-nothing switch. It depends on
// the company alone, not on the items of the order, which is why it takes no year or number.
constexpr const char* kCondicaoFSQL =
    "SELECT DISTINCT SUBSTR(CC.CODIGO || ' - ' || CC.DESCRICAO, 1, 255) DESCRICAO_CONDICAO\n"
    "  FROM NAVIR_MAT.CONDICOES_COMPRA CC\n"
    " WHERE CC.CODIGO_EMPRESA = :empresa\n"
    "   AND EXISTS (SELECT 1 FROM NAVIR_MAT.ALCADA A\n"
    "                WHERE A.CODIGO_EMPRESA = :empresa AND A.IMPRIME = 1)\n"
    " ORDER BY 1";

// An order without an observation gives no row rather than a blank one. Line feeds become spaces
// so that the text runs on as one paragraph; carriage returns, if present, are left in.
constexpr const char* kObsSQL =
    "SELECT REPLACE(OC.OBSERVACAO, CHR(10), ' ') OBSERVACAO\n"
    "  FROM NAVIR_MAT.ORDEM_COMPRA OC\n"
    " WHERE OC.ANO_ORDEM_COMPRA = :ano AND OC.NUMERO_ORDEM_COMPRA = :numero\n"
    "   AND OC.OBSERVACAO IS NOT NULL";

// The Spanish text of the document's labels.
struct Traducao {
  // Becomes the second text of each label. The first, the Portuguese one, is not kept here: the
  // constructor reads it from the report layout.
  const char* espanhol;
  // Unused places are null by aggregate initialisation, and the constructor stops at the first
  // null. An entry with four names has no null and ends with the array, so a fifth name needs a
  // larger array.
  const char* elementos[4];
};
// Each name must be a label in the report layout, because the constructor uses the result of the
// lookup without testing it. Renaming a label in the layout therefore means renaming it here as
// well.
const Traducao kTraducoes[] = {
    {"Solicitud:", {"ppLabelSolicitacao"}},
    {"Cantidad:", {"ppLabelQuantidadeSolicitacao"}},
    {"Observación:",
     {"ppLabelObservacaoSolicitacao", "ppLabelObservacaoCondicaoFE", "ppLabelObservacaoCondicaoF",
      "ppLabelObservacaoAprovacao"}},
    {"Emisión:", {"ppLabelEmissao"}},
    {"Orden de Compra N º", {"ppLabelOrdem"}},
    {"Proveedor:", {"ppLabelFornecedor"}},
    {"Dirección:", {"ppLabelEndereco", "ppLabelForEndereco"}},
    {"RUC:", {"ppLabelCNPJ", "ppLabelCNPJIE"}},
    {"Ciudad:", {"ppLabelCidade", "ppLabelMunicipio"}},
    {"Contacto:", {"ppLabelVendedor"}},
    {"Teléfono:", {"ppLabelFone", "ppLabelFoneFax"}},
    {"Flete:", {"ppLabelFrete", "ppLabelTotalFrete"}},
    {"Plazo de Entrega:", {"ppLabelPrazo"}},
    {"Forma de Pago:", {"ppLabelCondicao"}},
    {"Facturar a:", {"ppLabelFaturar"}},
    {"Moneda:", {"ppLabelMoeda"}},
    {"Correo:", {"ppLabelEmail"}},
    {"Descuentos:", {"ppLabelDescontos"}},
    {"Acumulaciones:", {"ppLabelAcrescimos"}},
    {"Total:", {"ppLabelTotal"}},
    {"LEA CON ATENCION TODOS LOS TÉRMINOS Y CONDICIONES DE LA OFERTA",
     {"ppLabelTituloFE", "ppLabelTituloF"}},
    {"Fecha", {"ppLabelDataCondicaoFE", "ppLabelDataCondicaoF"}},
    {"Aprobación", {"ppLabelAprovacaoCondicaoFE", "ppLabelAprovacaoCondicaoF"}},
    {"Aprobado electrónicamente por:", {"ppLabelAprovado"}},
};

// Key under which the translator keeps the two wordings of the requisition's account label. The
// constructor stores them and ppDetailBand2BeforePrint asks for the one in the active language.
constexpr const char* kTextoEmpenho = "IDS_Empenho";

// In Spanish these labels and values are hidden.
constexpr const char* kOcultosEmEspanhol[] = {"ppLabelIE",      "ppDBTextForIE", "ppLabelCep",
                                              "ppDBTextForCep", "ppDBTextEmpIE", "ppLabelBarraIE"};

// Runs a query again with new parameters. Closing comes first because an open dataset keeps the
// rows of its last execution, and changing a parameter does not fetch again. Values are bound by
// name, so a name the SQL repeats, such as :empresa, is given only once.
void Reabre(db::TFDQuery& q, std::initializer_list<std::pair<const char*, rtl::Variant>> valores) {
  q.Close();
  for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetValue(valor);
  q.Open();
}

// Reads the current row, or gives an empty Variant when the dataset is closed or has no rows.
// Callers can then ask for a value without first checking that the query found something.
rtl::Variant Valor(db::TDataSet& d, const char* campo) {
  return d.Active() && !d.IsEmpty() ? d.FieldByName(campo).AsVariant() : rtl::Variant();
}

// Text version of Valor with the same rule: a closed or empty dataset reads as an empty string,
// which the callers treat like a blank field.
std::string Texto(db::TDataSet& d, const char* campo) {
  return d.Active() && !d.IsEmpty() ? d.FieldByName(campo).AsString() : std::string();
}

// Shows the error and returns, so the caller carries on. GeraNotificacao uses it when one
// notification fails, which lets the remaining orders still be sent; compare Aborta.
void Erro(const std::string& mensagem) {
  vcl::MessageDlg(mensagem, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
}

// Shows the message and then throws EAbort, the VCL's silent exception, so the user sees no second
// dialog. It ends the whole click on Enviar, not just the current order: later orders are not sent
// and the printed ones are not previewed.
[[noreturn]] void Aborta(const std::string& mensagem, vcl::TMsgDlgType tipo) {
  vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
  throw rtl::EAbort();
}

}  // namespace

// Converts the limit in megabytes to bytes in 64 bits. 10 gives 10485760; 2048 gives 2147483648,
// which would no longer fit a signed 32-bit integer. A limit of 0 gives 0, so a file with any
// content is over it.
std::int64_t compra_envio::LimiteAnexo(std::int64_t megabytes) {
  return megabytes * std::int64_t{1048576};
}

// Builds the controls, grid, report and translations in code. The order matters: the datasets come
// before the controls bound to them, and the report layout is loaded before its bands are looked
// up and its captions are read for translation.
TF_OrdemCompraDiretaEnviar::TF_OrdemCompraDiretaEnviar() {
  SetCaption(texto::kTitulo);
  SetBounds(0, 0, 560, 380);
  // The sender box and the grid below take the raw pointers of DS_Remetente and DS_FornecedorGrid,
  // so both must exist by then.
  CriaDatasets();

  b_Enviar = vcl::Create<vcl::TSpeedButton>(*this, "b_Enviar");
  b_Enviar->SetParent(ToolBar1);
  b_Enviar->SetCaption(texto::kEnviar);
  b_Enviar->SetHint(texto::kEnviarDica);
  b_Enviar->OnClick = [this](vcl::TObject* s) { b_EnviarClick(s); };
  b_SelecionarTodos = vcl::Create<vcl::TSpeedButton>(*this, "b_SelecionarTodos");
  b_SelecionarTodos->SetParent(ToolBar1);
  b_SelecionarTodos->SetCaption(texto::kSelecionarTodos);
  b_SelecionarTodos->SetHint(texto::kSelecionarTodosDica);
  b_SelecionarTodos->OnClick = [this](vcl::TObject* s) { b_SelecionarTodosClick(s); };

  Enviar1 = vcl::Create<vcl::TMenuItem>(*this, "Enviar1");
  Enviar1->SetCaption(texto::kEnviar);
  Enviar1->SetShortCut(vcl::TextToShortCut("Ctrl+E"));
  Enviar1->OnClick = [this](vcl::TObject* s) { Enviar1Click(s); };
  Main_PopupMenu->Items().Add(Enviar1);
  SelecionarTodos1 = vcl::Create<vcl::TMenuItem>(*this, "SelecionarTodos1");
  SelecionarTodos1->SetCaption(texto::kSelecionarTodos);
  SelecionarTodos1->SetShortCut(vcl::TextToShortCut("Ctrl+L"));
  SelecionarTodos1->OnClick = [this](vcl::TObject* s) { SelecionarTodos1Click(s); };
  Main_PopupMenu->Items().Add(SelecionarTodos1);

  pnlRemetente = vcl::Create<vcl::TPanel>(*this, "pnlRemetente");
  pnlRemetente->SetParent(this);
  pnlRemetente->SetAlign(vcl::TAlign::alTop);
  pnlRemetente->SetHeight(40);
  pnlRemetente->SetCaption("");
  auto* legenda = vcl::Create<vcl::TLabel>(*this, "lbRemetente");
  legenda->SetParent(pnlRemetente);
  legenda->SetCaption("Remetente");
  legenda->SetBounds(8, 12, 70, 13);
  cmbRemetente = vcl::Create<vcl::TDBLookupComboBox>(*this, "cmbRemetente");
  cmbRemetente->SetParent(pnlRemetente);
  cmbRemetente->SetBounds(80, 8, 300, 21);
  cmbRemetente->SetListSource(DS_Remetente.get());
  // Key and displayed text are the same column, so the box's key value is the address itself.
  // FormShow and the close-up handler both depend on this.
  cmbRemetente->SetKeyField("REMETENTE_DEFAULT");
  cmbRemetente->SetListField("REMETENTE_DEFAULT");
  // Choosing an address makes its row the current sender.
  cmbRemetente->OnCloseUp = [this](vcl::TObject*) {
    // GeraNotificacao reads the sender from the current row of qryRemetente, not from the box.
    // Without this Locate the box would show the chosen address while the message went out from
    // the row that was current before.
    if (qryRemetente->Active()) {
      qryRemetente->Locate("REMETENTE_DEFAULT", {cmbRemetente->KeyValue()});
    }
  };

  // The supplier's form of sending, one of three, and its mark, posted at
  // once; the rest reads.
  using C = framework::TipoCelula;
  // The combo's texts have to match those the supplier SQL produces. Of the three, "Impresso"
  // leads to paper, while "E-Mail" and "Web" both take the e-mail path in b_EnviarClick. Rows can
  // be neither added nor removed, since each stands for a supplier of the orders already ticked.
  const framework::Grades g = framework::CriaGrades(
      *this,
      {{.grade = "cxGridFornecedor",
        .lugar = "",
        .nome = "DBTVFornecedor",
        .fonte = DS_FornecedorGrid.get(),
        .colunas =
            {{.campo = "CODIGO_FORNECEDOR", .legenda = "Código", .edita = false},
             {.campo = "RAZAO_SOCIAL_FORNECEDOR", .legenda = "Fornecedor", .edita = false},
             {.campo = "FORMA_ENVIO",
              .legenda = "Formato Envio",
              .tipo = C::Combo,
              .posta = true,
              .itens = {"Impresso", "E-Mail", "Web"},
              .fixa = true,
              .nome = "DBTVFornecedorFORMATO_ENVIO"},
             {.campo = "ENVIAR_ORDEM", .legenda = "Enviar", .tipo = C::Check, .posta = true}},
        .insere = false,
        .exclui = false}});
  g.Liga(cxGridFornecedor, "cxGridFornecedor");
  g.Liga(DBTVFornecedor, "DBTVFornecedor");
  DBTVFornecedorCODIGO_FORNECEDOR = g.Coluna("DBTVFornecedor", "CODIGO_FORNECEDOR");
  DBTVFornecedorRAZAO_SOCIAL_FORNECEDOR = g.Coluna("DBTVFornecedor", "RAZAO_SOCIAL_FORNECEDOR");
  // Looked up by its field, FORMA_ENVIO, although the member and the component are named
  // FORMATO_ENVIO.
  DBTVFornecedorFORMATO_ENVIO = g.Coluna("DBTVFornecedor", "FORMA_ENVIO");
  DBTVFornecedorENVIAR_ORDEM = g.Coluna("DBTVFornecedor", "ENVIAR_ORDEM");
  vcl::TcxColumnProperties& forma = DBTVFornecedorFORMATO_ENVIO->Properties();
  // The handler hands on the value being validated instead of reading it back from
  // Q_FornecedorGrid, whose field may not hold it yet at this point.
  forma.OnValidate = [this](vcl::TObject* s, rtl::Variant& v, std::string& t, bool& e) {
    DBTVFornecedorFORMATO_ENVIOPropertiesValidate(s, v, t, e);
  };
  vcl::TcxColumnProperties& enviar = DBTVFornecedorENVIAR_ORDEM->Properties();
  enviar.OnValidate = [this](vcl::TObject* s, rtl::Variant& v, std::string& t, bool& e) {
    DBTVFornecedorENVIAR_ORDEMPropertiesValidate(s, v, t, e);
  };

  ppReport1 = vcl::Create<report::TReportComponent>(*this, "ppReport1");
  // The layout is built from text, and the band and label names used from here on are those of
  // that text.
  ppReport1->SetReport(report::ReportFromText(compra_envio::Definicao()));
  report::TReport& r = ppReport1->Report();
  // Pipelines was filled by CriaDatasets with one entry for each document query, under the names
  // given there.
  r.SetPipelineOwner(&Pipelines);
  r.BeforePrint = [this] { ppReport1BeforePrint(); };
  // Marking hangs on the header because it belongs to one order: a preview with three orders marks
  // each as its own header is done. While a PDF is written the handler does nothing.
  r.FindBandByName("ppGroupHeaderBand1")->AfterPrint = [this] { ppGroupHeaderBand1AfterPrint(); };
  // The instalment area's data, before the header that shows it.
  r.FindBandByName("ppGroupHeaderBand1")->BeforePrint = [this] { ppShape3Print(); };
  // These two work in sequence: ppDetailBand1 opens the requisitions of the current item, and
  // ppDetailBand2 then reads the current requisition from that same query.
  r.FindBandByName("ppDetailBand1")->BeforePrint = [this] { ppDetailBand1BeforePrint(); };
  r.FindBandByName("ppDetailBand2")->BeforePrint = [this] { ppDetailBand2BeforePrint(); };
  r.FindBandByName("ppGroupFooterBand1")->BeforePrint = [this] { ppGroupFooterBand1BeforePrint(); };
  ppReport1->PublishTexts();

  // The document's Spanish labels; the others keep their Portuguese text.
  siLang_F_OrdemCompraDiretaEnviar =
      vcl::Create<i18n::TsiLang>(*this, "siLang_F_OrdemCompraDiretaEnviar");
  for (const Traducao& t : kTraducoes) {
    for (const char* elemento : t.elementos) {
      if (elemento == nullptr) break;
      // The caption in the layout is taken as the first language and the table's text as the
      // second. This has to run before a translation changes the captions, or the Portuguese
      // wording would be lost.
      siLang_F_OrdemCompraDiretaEnviar->AddProperty(
          elemento, "Caption", {r.Find<report::TLabel>(elemento)->Caption(), t.espanhol});
    }
  }
  // The requisition's account label is set per requisition; "Conta Contábil:"
  // has no Spanish text.
  siLang_F_OrdemCompraDiretaEnviar->AddString(kTextoEmpenho, {"Empenho:", "Compromiso:"});
  // The dispatcher is what ties this form to the language chosen for the application. The data
  // module may be absent, and then the form is still built, only without that link.
  if (DataModule_Library != nullptr) {
    siLang_F_OrdemCompraDiretaEnviar->SetLangDispatcher(DataModule_Library->siLangDispatcher_Main);
  }

  OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

TF_OrdemCompraDiretaEnviar::~TF_OrdemCompraDiretaEnviar() = default;

// Creates the queries, data sources and report pipelines without opening any of them; the form's
// events and the sending steps do that later. The AfterOpen handlers are attached here so that
// dependent work follows each opening by itself.
void TF_OrdemCompraDiretaEnviar::CriaDatasets() {
  db::TFDConnection* conexao = GlobalLibrary().DBXConnection.get();
  auto consulta = [&](const char* nome, const char* sql) {
    auto q = std::make_unique<db::TFDQuery>();
    q->SetName(nome);
    q->SetConnection(conexao);
    q->SQL().SetText(sql);
    return q;
  };
  // Both supplier datasets are edited in memory only: they are never
  // applied.
  Q_FornecedorGrid = consulta("Q_FornecedorGrid", kFornecedorGridSQL);
  Q_FornecedorGrid->SetCachedUpdates(true);
  // Opening the grid's query brings Q_Fornecedor along, so the two start from the same set of
  // orders.
  Q_FornecedorGrid->AfterOpen = [this](db::TDataSet& d) { Q_FornecedorGridAfterOpen(d); };
  DS_FornecedorGrid = std::make_unique<db::TDataSource>(Q_FornecedorGrid.get());
  Q_Fornecedor = consulta("Q_Fornecedor", kFornecedorSQL);
  Q_Fornecedor->SetCachedUpdates(true);
  qryRemetente = consulta("qryRemetente", kRemetenteSQL);
  DS_Remetente = std::make_unique<db::TDataSource>(qryRemetente.get());
  Q_Dados_Empresa = consulta("Q_Dados_Empresa", kDadosEmpresaSQL);
  qryDadosEmail = consulta("qryDadosEmail", kDadosEmailSQL);
  qryEntidade = consulta("qryEntidade", kEntidadeSQL);
  qryEntidade->SetCachedUpdates(true);

  // Holds references to the form's members, so that the loop below fills the members themselves.
  // With plain copies the queries would belong to the local table and be gone when this method
  // returns.
  struct Documento {
    std::unique_ptr<db::TFDQuery>& query;
    std::unique_ptr<db::TDataSource>& fonte;
    const char* nome;
    const char* sql;
    const char* pipeline;
  };
  const Documento documentos[] = {
      {Q_Relatorio, DS_Relatorio, "Q_Relatorio", kRelatorioSQL, "ppDBRelatorio"},
      {Q_Solicitacao, DS_Solicitacao, "Q_Solicitacao", kSolicitacaoSQL, "ppDBSolicitacao"},
      {Q_PagamentoCompra, DS_PagamentoCompra, "Q_PagamentoCompra", kPagamentoSQL,
       "ppDBPagamentoCompra"},
      {Q_CondicaoFE, DS_CondicaoFE, "Q_CondicaoFE", kCondicaoFESQL, "ppDBCondicaoFE"},
      {Q_CondicaoF, DS_CondicaoF, "Q_CondicaoF", kCondicaoFSQL, "ppDBCondicaoF"},
      {QR_Obs, DS_Obs, "QR_Obs", kObsSQL, "ppDBObs"},
  };
  for (const Documento& d : documentos) {
    d.query = consulta(d.nome, d.sql);
    // These queries only feed the printed document; nothing is edited through them.
    d.query->UpdateOptions().ReadOnly = true;
    d.fonte = std::make_unique<db::TDataSource>(d.query.get());
    // The pipeline is given the data source by reference, so the source is created first and must
    // live as long as the pipeline is in use.
    Pipelines.Add(std::make_unique<report::TDBPipeline>(std::string("rbpl_") + d.pipeline,
                                                        d.pipeline, *d.fonte));
  }
  // The handler reaches into ppReport1, which the constructor creates only after this method.
  // Q_Relatorio must therefore not be opened before the report exists.
  Q_Relatorio->AfterOpen = [this](db::TDataSet&) { Q_RelatorioAfterOpen(); };
}

// Loads the possible senders each time the form is shown and preselects the first, normally the
// default of process 2, the same process kDadosEmailSQL asks for. Moving to the first row and
// setting the box go together, because sending reads the row and the user reads the box. With no
// senders the box is left without a value and GeraNotificacao stops the sending.
void TF_OrdemCompraDiretaEnviar::FormShow(vcl::TObject*) {
  B_Sair->SetHint(texto::kSairDica);
  Sair1->SetCaption("&Sair");
  DBTVFornecedorFORMATO_ENVIO->SetCaption("Formato Envio");
  Reabre(*qryRemetente, {{"ID_PROCESSO", rtl::Variant(2.0)},
                         {"USUARIO", rtl::Variant(rtl::Trim(UsuarioBancoXE()))}});
  qryRemetente->First();
  cmbRemetente->SetKeyValue(Valor(*qryRemetente, "REMETENTE_DEFAULT"));
}

// Closing first makes the query run again, since opening an active dataset fetches nothing. Edits
// made in memory to the order rows are dropped with it, and the ticks return to what the database
// says.
void TF_OrdemCompraDiretaEnviar::Q_FornecedorGridAfterOpen(db::TDataSet&) {
  Q_Fornecedor->Close();
  Q_Fornecedor->Open();
}

// Carries an edit on a supplier's grid row to all of that supplier's orders. A supplier with three
// orders has one row in the grid and three in Q_Fornecedor, and all three get the value. The codes
// are compared as text, so a difference in numeric type between the two datasets does not matter.
// The loop leaves Q_Fornecedor at its end, and later code positions it again before use.
void TF_OrdemCompraDiretaEnviar::CopiaParaFornecedor(const char* campo, const rtl::Variant& valor) {
  const rtl::Variant fornecedor = Q_FornecedorGrid->FieldByName("CODIGO_FORNECEDOR").AsVariant();
  db::TFDQuery& f = *Q_Fornecedor;
  for (f.First(); !f.Eof(); f.Next()) {
    if (f.FieldByName("CODIGO_FORNECEDOR").AsString() != rtl::VarToStr(fornecedor)) continue;
    f.Edit();
    f.FieldByName(campo).SetValue(valor);
    f.Post();
  }
}

// Skips a value already rejected, so the order rows never get what the grid refused. The check
// box's value is reduced to 1 or 0: the text "1" gives 1, and anything else, an empty value
// included, gives 0. b_EnviarClick tests for exactly 1.
void TF_OrdemCompraDiretaEnviar::DBTVFornecedorENVIAR_ORDEMPropertiesValidate(
    vcl::TObject*, rtl::Variant& DisplayValue, std::string&, bool& Error) {
  if (Error) return;
  CopiaParaFornecedor("ENVIAR_ORDEM", rtl::Variant(rtl::VarToStr(DisplayValue) == "1" ? 1.0 : 0.0));
}

// Copies the chosen text unchanged, because b_EnviarClick compares it with kImpresso letter by
// letter. A rejected value is not copied.
void TF_OrdemCompraDiretaEnviar::DBTVFornecedorFORMATO_ENVIOPropertiesValidate(
    vcl::TObject*, rtl::Variant& DisplayValue, std::string&, bool& Error) {
  if (Error) return;
  CopiaParaFornecedor("FORMA_ENVIO", rtl::Variant(rtl::VarToStr(DisplayValue)));
}

// Ticks every row in both datasets, orders already sent included, so those are sent again unless
// the user unticks them. The fields are written directly, without the grid's validation that
// normally copies a tick, so both datasets have to be walked. Each then returns to its first row.
void TF_OrdemCompraDiretaEnviar::b_SelecionarTodosClick(vcl::TObject*) {
  for (db::TFDQuery* q : {Q_Fornecedor.get(), Q_FornecedorGrid.get()}) {
    for (q->First(); !q->Eof(); q->Next()) {
      q->Edit();
      q->FieldByName("ENVIAR_ORDEM").SetAsFloat(1);
      q->Post();
    }
    q->First();
  }
}

// Goes through the button, so menu, shortcut and button share one path.
void TF_OrdemCompraDiretaEnviar::Enviar1Click(vcl::TObject*) { b_Enviar->Click(); }

void TF_OrdemCompraDiretaEnviar::SelecionarTodos1Click(vcl::TObject*) {
  b_SelecionarTodos->Click();
}

// Files the current row of Q_Fornecedor under the given key, so the caller must be standing on the
// right order. For order 57 of 2024, CARACTER is "2024/57", the form in which kRelatorioSQL builds
// its own side of the comparison.
void TF_OrdemCompraDiretaEnviar::InsereChave(int chave) {
  auto q = framework::detail::NovaConsultaXE({kChaveSQL});
  q->ParamByName("CHAVE").SetAsFloat(chave);
  q->ParamByName("NUMERO").SetAsFloat(Q_Fornecedor->FieldByName("NUMERO_ORDEM_COMPRA").AsFloat());
  q->ParamByName("CARACTER")
      .SetAsString(Q_Fornecedor->FieldByName("ORDEM_COMPRA_FORNECEDOR").AsString());
  q->ExecSQL();
}

// Sends in two passes over the orders. The first only files the ticked ones under key 1 or 2; the
// second, run if the user agrees, produces and queues one PDF per e-mail order. The preview of the
// printed ones comes last. GeraNotificacao works on the current row of Q_Fornecedor, so nothing
// called inside the second loop may move it.
void TF_OrdemCompraDiretaEnviar::b_EnviarClick(vcl::TObject*) {
  db::TFDQuery& f = *Q_Fornecedor;
  // Both keys are emptied first, or orders left from an earlier sending would appear in this one's
  // preview. Key 20 stays, since it holds the orders this screen was opened for and the supplier
  // queries read it.
  ApagaClausulaInXE(1);
  ApagaClausulaInXE(2);
  bool email = false;
  int linhas = 0;
  for (f.First(); !f.Eof(); f.Next()) {
    if (f.FieldByName("ENVIAR_ORDEM").AsFloat() != 1) continue;
    // Only the exact text "Impresso" means paper. Orders marked "Web" go out by e-mail too, with
    // the quotation link among their tags.
    const bool impresso = f.FieldByName("FORMA_ENVIO").AsString() == texto::kImpresso;
    InsereChave(impresso ? 1 : 2);
    email = email || !impresso;
    ++linhas;
  }
  // Checked after the pass because the rows are only counted there. At this point keys 1 and 2 are
  // empty, so stopping leaves nothing behind.
  if (linhas == 0) Aborta(texto::kNenhumFornecedor, vcl::TMsgDlgType::mtError);

  // The question is asked only if at least one ticked order goes by e-mail. Answering No skips the
  // e-mails alone; the preview of printed orders still follows.
  if (email && vcl::MessageDlg(texto::kPergunta, vcl::TMsgDlgType::mtConfirmation,
                               {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) == vcl::mrYes) {
    for (f.First(); !f.Eof(); f.Next()) {
      if (f.FieldByName("ENVIAR_ORDEM").AsFloat() != 1 ||
          f.FieldByName("FORMA_ENVIO").AsString() == texto::kImpresso) {
        continue;
      }
      // Read again for each order, since the ticked orders may belong to different companies and
      // the tags below use the company's name, address and telephone.
      Reabre(*Q_Dados_Empresa, {{"CODIGO_EMPRESA", f.FieldByName("CODIGO_EMPRESA").AsVariant()}});
      // The order must already be filed under key 2: the query requires both the key and this year
      // and number. Its data has to be open before GeraPDF, which prints whatever Q_Relatorio
      // holds.
      AbreRelatorio(f.FieldByName("ANO_ORDEM_COMPRA").AsFloat(),
                    f.FieldByName("NUMERO_ORDEM_COMPRA").AsFloat(), 2);
      // An order without approved items has no page: nothing is sent for it,
      // and it is not marked sent.
      if (Q_Relatorio->IsEmpty()) continue;
      GeraPDF();
      // Lives for one pass of the loop. GeraNotificacao keeps a plain pointer to it in the
      // notification, which is enough because the notification is handed over before that call
      // returns.
      TEntidade entidade;
      entidade.idEntidade = f.FieldByName("ID_ENTIDADE").AsVariant();
      db::TFDQuery& d = *Q_Dados_Empresa;
      // Pairs of placeholder and value for the message. Company values come through Texto, so a
      // company query without rows gives empty texts instead of failing.
      const std::pair<const char*, std::string> tags[] = {
          {"<LISTA_ANEXO>", compra_envio::kArquivoPDF},
          {"<NUMERO_ORDEM_COMPRA>", f.FieldByName("ORDEM_COMPRA_FORNECEDOR").AsString()},
          {"<LINK_COTACAO>", Texto(d, "LINK_COTACAO_WEB")},
          {"<NOME_COMPRADOR>", Texto(d, "NOME_COMPRADOR")},
          {"<E_MAIL_COMPRADOR>", Texto(d, "E_MAIL_COMPRADOR")},
          {"<RAZAO_SOCIAL_EMPRESA>", Texto(d, "RAZAO_SOCIAL_EMPRESA")},
          {"<ENDERECO_EMPRESA>", Texto(d, "ENDERECO_EMPRESA")},
          {"<FONE_EMPRESA>", Texto(d, "FONE_EMPRESA")},
          {"<RAZAO_SOCIAL_FORNECEDOR>", f.FieldByName("RAZAO_SOCIAL_FORNECEDOR").AsString()},
          {"<NOME_VENDEDOR>", f.FieldByName("NOME_VENDEDOR").AsString()},
      };
      for (const auto& [nome, valor] : tags) {
        entidade.adicionarTag(rtl::Variant(std::string(nome)), rtl::Variant(valor));
      }
      GeraNotificacao(entidade, compra_envio::kArquivoPDF);
    }
  }
  // Runs whether or not e-mails were sent. It finds nothing to show if key 1 is empty.
  MostraImpressos();
}

// Opens the document data for one order or for a whole key. A number other than 0 limits it to
// that order: 2024, 57 and key 2 give order 2024/57 alone. Number 0 lifts that limit and gives all
// orders under the key, and the year is then ignored, because in the SQL AND binds tighter than
// OR.
void TF_OrdemCompraDiretaEnviar::AbreRelatorio(double ano, double numero, int chave) {
  Reabre(*Q_Relatorio, {{"CHAVE", rtl::Variant(double(chave))},
                        {"NUMERO", rtl::Variant(numero)},
                        {"ANO", rtl::Variant(ano)}});
}

// Prints the orders in Q_Relatorio to the one fixed PDF path, without a dialog because it runs
// once per order inside a loop. The next call overwrites the file, so each PDF has to be handed to
// GeraNotificacao first.
void TF_OrdemCompraDiretaEnviar::GeraPDF() {
  report::TReport& r = ppReport1->Report();
  std::error_code erro;
  // The overload with an error code does not throw, so a missing file on the first run is no
  // problem. Removing the old file first keeps the previous order's document from being attached
  // if this print writes nothing.
  std::filesystem::remove(compra_envio::kArquivoPDF, erro);
  r.SetAllowPrintToFile(true);
  r.SetShowPrintDialog(false);
  r.SetDeviceType("PDF");
  r.SetTextFileName(compra_envio::kArquivoPDF);
  // Stops the header event from marking the order while the PDF is written. Otherwise an order
  // whose notification later fails would already count as sent.
  marcacao_adiada_ = true;
  // Clears the flag on leaving the method, even if Print throws. If it stayed set, the orders
  // printed afterwards in the preview would not be marked as sent.
  struct Restaura {
    bool& b;
    ~Restaura() { b = false; }
  } restaura{marcacao_adiada_};
  r.Print();
}

// Shows all orders filed under key 1 in one preview. The instalment labels are set according to
// the company's parameters before the report runs, and marking happens through the header event as
// the orders are printed.
void TF_OrdemCompraDiretaEnviar::MostraImpressos() {
  db::TFDQuery& f = *Q_Fornecedor;
  f.Last();
  // Number 0 asks for the whole key, so the year has no effect on the result. Valor lets this pass
  // even if there is no order row to read.
  AbreRelatorio(Valor(f, "ANO_ORDEM_COMPRA").AsDouble(), 0, 1);
  report::TReport& r = ppReport1->Report();
  // 'D' prints due dates; any other value, or no parameter, prints the number of days.
  const bool datas = Texto(*Q_Relatorio, "IMPRIME_PRAZO_PGTO_OC") == "D";
  auto* titulo = r.Find<report::TLabel>("ppLabelVencimento");
  auto* vencimento = r.Find<report::TDBText>("ppDBTextVencimento");
  titulo->SetCaption(datas ? "Data Vencimento" : "Dias Vencimento");
  vencimento->SetDataField(datas ? "DATA_VENCIMENTO" : "DIAS");
  r.Find<report::TLabel>("ppLabelValorParcela")->SetCaption("Valor Parcela");
  // Comes after the choice above so that it wins over it: with 'D' and format 1 the title ends as
  // "Forma Pagamento". DATA_VENCIMENTO then no longer holds a date, since kPagamentoSQL returns 'A
  // Vista' or a text such as '30 DIAS' for this format.
  if (Texto(*Q_Relatorio, "FORMATO_CONDICAO_PAGAMENTO") == "1") {
    titulo->SetCaption("Forma Pagamento");
    vencimento->SetDataField("DATA_VENCIMENTO");
    r.Find<report::TLabel>("ppLabelValorParcela")->SetCaption("Valor");
  }
  // With no printed orders, or none with approved items, no preview window is opened.
  if (Q_Relatorio->IsEmpty()) return;
  // GeraPDF leaves the same report set to the PDF device, so the screen has to be chosen again
  // here.
  r.SetDeviceType("Screen");
  TCF_PreviewXE* previa = vcl::Create<TCF_PreviewXE>(*this, "F_PreviewOrdemCompra");
  // Frees the preview even if Execute throws. The viewer is detached first because the report
  // belongs to this form and is used again, so it must not stay tied to a viewer that is going
  // away.
  struct Libera {
    TCF_PreviewXE* form;
    ~Libera() {
      form->ppViewer1->SetReport(nullptr);
      form->Free();
    }
  } libera{previa};
  previa->Execute(r);
}

// Builds and submits the notification for the current order of Q_Fornecedor. Missing set-up, such
// as the sender or the automatic text, aborts the whole sending, as it would normally stop the
// next orders as well. An oversized file or a refused notification concerns this order only, and
// the loop goes on.
void TF_OrdemCompraDiretaEnviar::GeraNotificacao(TEntidade& Entidade, const std::string& Caminho) {
  db::TFDQuery& f = *Q_Fornecedor;
  const rtl::Variant empresa = f.FieldByName("CODIGO_EMPRESA").AsVariant();
  Reabre(*qryDadosEmail,
         {{"CODIGO_EMPRESA", empresa},
          {"ID_ENTIDADE", Entidade.idEntidade},
          {"ANO_ORDEM_COMPRA", f.FieldByName("ANO_ORDEM_COMPRA").AsVariant()},
          {"NUMERO_ORDEM_COMPRA", f.FieldByName("NUMERO_ORDEM_COMPRA").AsVariant()}});
  db::TFDQuery& d = *qryDadosEmail;
  // No row only says that some condition failed, so the causes are tested from the most specific
  // to the general: no automatic text in the parameters, then no process 2, then the generic
  // message for the rest, such as an order no longer approved. Each branch ends in Aborta, so the
  // code after this block always has a row.
  if (d.IsEmpty()) {
    auto sem_auto_texto = framework::detail::NovaConsultaXE({kSemAutoTextoSQL});
    sem_auto_texto->ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    sem_auto_texto->Open();
    if (sem_auto_texto->Fields(0).AsFloat() > 0) {
      Aborta(texto::kSemAutoTextoAba, vcl::TMsgDlgType::mtError);
    }
    auto processo = framework::detail::NovaConsultaXE({kProcessoSQL});
    processo->ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    processo->Open();
    // Both tests are needed: no row means the company has no parameters, and NULL means the outer
    // joins found no matching process.
    if (processo->IsEmpty() || processo->Fields(0).IsNull()) {
      Aborta(texto::kSemProcesso, vcl::TMsgDlgType::mtError);
    }
    Aborta(texto::kSemDados, vcl::TMsgDlgType::mtWarning);
  }
  // Taken from the row the user last chose in the sender box. A blank or missing address stops
  // here, before anything is built.
  const rtl::Variant remetente = Valor(*qryRemetente, "REMETENTE_DEFAULT");
  if (rtl::Trim(rtl::VarToStr(remetente)).empty()) {
    Aborta(texto::kSemRemetente, vcl::TMsgDlgType::mtError);
  }
  if (!(d.FieldByName("ID_AUTO_TEXTO_ORDEM_COMPRA").AsFloat() > 0)) {
    Aborta(texto::kSemAutoTexto, vcl::TMsgDlgType::mtError);
  }
  // The cast drops any fraction, so 5.5 is treated as 5 megabytes, both in the check and in the
  // warning.
  const std::int64_t limite =
      static_cast<std::int64_t>(d.FieldByName("TAMANHO_MAXIMO_ANEXO").AsFloat());

  auto notificador = vcl::Make<TF_NotifyXE>();
  TListaObjetos<TNotificacoes> lista;
  auto notificacao = std::make_unique<TNotificacoes>();
  // A reference to the object itself, not to the pointer. It stays valid after the pointer is
  // moved into the list, because the list then owns the same object.
  TNotificacoes& n = *notificacao;
  n.chave = d.FieldByName("ID_ORDEM_COMPRA").AsVariant();
  n.tabela = rtl::Variant(std::string("NAVIR_MAT.ORDEM_COMPRA"));
  n.remetente = remetente;
  // Can be an empty string when the entity has no address of type 'CP'.
  n.destinatario = rtl::Variant(EmailsEntidade(Entidade.idEntidade));
  n.assunto = d.FieldByName("ASSUNTO").AsVariant();
  n.mensagem = d.FieldByName("MENSAGEM").AsVariant();
  n.nome = d.FieldByName("RAZAO_SOCIAL").AsVariant();
  n.codigoEmpresa = d.FieldByName("CODIGO_EMPRESA").AsVariant();
  n.idProcesso = d.FieldByName("ID_PROCESSO_NOTIFICACAO").AsVariant();
  n.Entidade = &Entidade;

  std::string excedente;
  // An empty path means a notification without an attachment.
  if (!Caminho.empty()) {
    auto anexo = std::make_unique<TAnexo>();
    anexo->caminhoArquivo = rtl::Variant(Caminho);
    const std::string nome = std::filesystem::path(Caminho).filename().string();
    anexo->nomeArquivo = rtl::Variant(nome);
    anexo->tamanhoArquivo = rtl::Variant(notificador->getTamanhoArquivoFormatado(Caminho));
    // A file exactly at the limit is still attached: with a limit of 5, 5242880 bytes pass and
    // 5242881 do not. A file over it is only noted in the text for the warning, and its attachment
    // object is discarded at the end of this block.
    if (notificador->TamanhoArquivoBytes(Caminho) > compra_envio::LimiteAnexo(limite)) {
      excedente =
          "Arquivo: " + nome + " Ordem Compra: " + f.FieldByName("NUMERO_ORDEM_COMPRA").AsString();
    } else {
      n.ListaAnexos.Add(nome, std::move(anexo));
    }
  }
  // The warning does not stop the sending: the notification still goes out, without the file.
  if (!excedente.empty()) {
    vcl::MessageDlg("ATENÇÃO: Cada arquivo anexado deverá ter no máximo " + std::to_string(limite) +
                        " Mb.\rOs Arquivos abaixo não serão anexados.\r" + excedente,
                    vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
  }
  lista.Add(rtl::VarToStr(n.chave), std::move(notificacao));
  if (notificador->notificar(lista)) {
    // Marked once its e-mail is queued, not when its PDF was written.
    AtualizarOrdemCompra(f.FieldByName("ANO_ORDEM_COMPRA").AsFloat(),
                         f.FieldByName("NUMERO_ORDEM_COMPRA").AsFloat());
  } else {
    // The order stays unmarked, so it comes up ticked again the next time the screen loads its
    // orders.
    Erro(texto::kErroNotificacao);
  }
}

// Joins the entity's addresses with semicolons and no trailing one: two rows give "first;second",
// one row gives just that address, and none gives an empty string.
std::string TF_OrdemCompraDiretaEnviar::EmailsEntidade(const rtl::Variant& IdEntidade) {
  Reabre(*qryEntidade, {{"id_entidade", IdEntidade}});
  std::string emails;
  for (qryEntidade->First(); !qryEntidade->Eof(); qryEntidade->Next()) {
    if (!emails.empty()) emails += ";";
    emails += qryEntidade->FieldByName("EMAIL").AsString();
  }
  return emails;
}

// Records the sending in the database and then brings the open order list into line. It serves
// both routes, called after an accepted notification and after a printed header.
void TF_OrdemCompraDiretaEnviar::AtualizarOrdemCompra(double Ano, double Numero) {
  auto q = framework::detail::NovaConsultaXE({kAtualizaSQL});
  q->ParamByName("ANO").SetAsFloat(Ano);
  q->ParamByName("NUMERO").SetAsFloat(Numero);
  q->ExecSQL();
  TF_OrdemCompraDireta* lista = F_OrdemCompraDireta.Get();
  // The list form may not exist, or may have no open or filled table. The database is already
  // updated by then, so returning only skips the change on screen.
  if (lista == nullptr || !lista->MainTable->Active() || lista->MainTable->IsEmpty()) return;
  db::TFDQuery& t = *lista->MainTable;
  if (t.FieldByName("SITUACAO_COMPRA").AsString() != texto::kAprovado) return;
  t.Edit();
  t.FieldByName("SITUACAO_COMPRA").SetAsString(texto::kAguardando);
  t.Post();
}

// Runs at each opening of the document data. The SQL strips dots, slashes and dashes from both tax
// numbers, so the configured mask is applied to bare digits, whichever way they were typed in the
// register.
void TF_OrdemCompraDiretaEnviar::Q_RelatorioAfterOpen() {
  const std::string mascara = rtl::VarToStr(ValorConfiguracaoXE("mascara_cnpj"));
  report::TReport& r = ppReport1->Report();
  for (const char* nome : {"ppDBTextForCGC", "ppDBTextEmpCNPJ"}) {
    r.Find<report::TDBText>(nome)->SetDisplayFormat(mascara);
  }
}

// Applies what holds for the whole document before its first page: the logo, the labels hidden in
// Spanish, the requisition part, and the wording of the total.
void TF_OrdemCompraDiretaEnviar::ppReport1BeforePrint() {
  report::TReport& r = ppReport1->Report();
  auto* logo = r.Find<report::TImage>("ppImage1");
  if (!logo_carregado_ && logo->Visible()) {
    // Set before loading, so the logo is attempted only once in the life of the form, even if
    // loading it throws. Later documents reuse the image already in the report.
    logo_carregado_ = true;
    framework::detail::CarregaLogotipo(*logo);
  }
  // Language 2 is the second text given to AddProperty in the constructor, the Spanish one.
  const bool espanhol = siLang_F_OrdemCompraDiretaEnviar->ActiveLanguage() == 2;
  for (const char* nome : kOcultosEmEspanhol) r.FindElement(nome)->SetVisible(!espanhol);
  r.FindElement("ppSubReportSolicitacao")
      ->SetVisible(rtl::VarToStr(ValorConfiguracaoXE("codigo_pais_empresa")) != "5860");
  const std::string moeda = Texto(*Q_Relatorio, "DESCRICAO_MOEDA");
  // Set after translation, so this caption is the one printed. An unknown currency, or a document
  // without rows, falls back to "Total:".
  r.Find<report::TLabel>("ppLabelTotal")
      ->SetCaption(moeda == "DOLAR"     ? "Total USD:"
                   : moeda == "GUARANI" ? "Total GS:"
                                        : "Total:");
}

// Marks a printed order as sent. While GeraPDF runs it returns at once, because e-mailed orders
// are marked by GeraNotificacao only after the notification is accepted.
void TF_OrdemCompraDiretaEnviar::ppGroupHeaderBand1AfterPrint() {
  if (marcacao_adiada_) return;
  AtualizarOrdemCompra(Q_Relatorio->FieldByName("ANO_ORDEM_COMPRA").AsFloat(),
                       Q_Relatorio->FieldByName("NUMERO_ORDEM_COMPRA").AsFloat());
}

// Attached to the header's BeforePrint, so the instalments belong to the order whose header is
// about to print. The format goes in as a number because the SQL compares it with 0.
void TF_OrdemCompraDiretaEnviar::ppShape3Print() {
  Reabre(*Q_PagamentoCompra,
         {{"ano_ordem_compra", Q_Relatorio->FieldByName("ANO_ORDEM_COMPRA").AsVariant()},
          {"numero_ordem_compra", Q_Relatorio->FieldByName("NUMERO_ORDEM_COMPRA").AsVariant()},
          {"formato_condicao_pagamento",
           rtl::Variant(Q_Relatorio->FieldByName("FORMATO_CONDICAO_PAGAMENTO").AsFloat())}});
}

// Runs for each item row, so the requisitions always match the material being printed. Without the
// reopening, the nested part would repeat those of the previous item.
void TF_OrdemCompraDiretaEnviar::ppDetailBand1BeforePrint() {
  Reabre(*Q_Solicitacao,
         {{"ano_ordem_compra", Q_Relatorio->FieldByName("ANO_ORDEM_COMPRA").AsVariant()},
          {"numero_ordem_compra", Q_Relatorio->FieldByName("NUMERO_ORDEM_COMPRA").AsVariant()},
          {"material", Q_Relatorio->FieldByName("CODIGO_MATERIAL").AsVariant()}});
}

// Runs for each requisition. Under the unified chart of accounts the SQL may put a ledger account
// in EMPENHO, and the label changes with the same setting so that the two agree. The observation's
// label and text are hidden together when it is blank, which avoids a label with nothing beside
// it.
void TF_OrdemCompraDiretaEnviar::ppDetailBand2BeforePrint() {
  report::TReport& r = ppReport1->Report();
  r.Find<report::TLabel>("ppLabelEmpenho")
      ->SetCaption(rtl::VarToStr(ValorConfiguracaoXE("plano_contas_unificado")) == "1"
                       ? std::string("Conta Contábil:")
                       : siLang_F_OrdemCompraDiretaEnviar->GetTextOrDefault(kTextoEmpenho));
  const bool observacao = !Texto(*Q_Solicitacao, "OBSERVACAO").empty();
  r.FindElement("ppLabelObservacaoSolicitacao")->SetVisible(observacao);
  r.FindElement("ppDBTextObservacaoSolicitacao")->SetVisible(observacao);
}

// Prepares the closing part of each order: it loads the conditions and the observation, then
// decides which regions appear. The queries must be reopened before the tests below, or the
// regions would follow the previous order.
void TF_OrdemCompraDiretaEnviar::ppGroupFooterBand1BeforePrint() {
  report::TReport& r = ppReport1->Report();
  if (!Q_Relatorio->IsEmpty()) {
    const rtl::Variant empresa = Q_Relatorio->FieldByName("CODIGO_EMPRESA").AsVariant();
    const rtl::Variant ano = Q_Relatorio->FieldByName("ANO_ORDEM_COMPRA").AsVariant();
    const rtl::Variant numero = Q_Relatorio->FieldByName("NUMERO_ORDEM_COMPRA").AsVariant();
    Reabre(*Q_CondicaoFE, {{"empresa", empresa}, {"numero", numero}, {"ano", ano}});
    Reabre(*Q_CondicaoF, {{"empresa", empresa}});
    Reabre(*QR_Obs, {{"ano", ano}, {"numero", numero}});
  }
  // Special conditions take precedence over general ones. Two rows in Q_CondicaoFE show only its
  // region. With none there and three in Q_CondicaoF, only the general region shows. With both
  // empty, the general region stays visible and the approval region joins it.
  const bool especiais = !Q_CondicaoFE->IsEmpty();
  const bool gerais = !especiais;
  const bool eletronica = !especiais && Q_CondicaoF->IsEmpty();
  // The total quantity and its unit, both or neither.
  const bool quantidade = !Texto(*Q_Relatorio, "TOTAL_QUANTIDADE").empty();
  r.FindElement("ppDBCalcTotalQuantidade")->SetVisible(quantidade);
  r.FindElement("ppDBTextTotalUnidade")->SetVisible(quantidade);
  r.FindElement("ppRegionCondicaoFE")->SetVisible(especiais);
  r.FindElement("ppRegionCondicaoF")->SetVisible(gerais);
  r.FindElement("ppRegionAprovacao")->SetVisible(eletronica);
  // Called from here rather than attached to a band, after the regions have their final visibility
  // for this order.
  ppSummaryBand3BeforePrint();
}

// Fits the vertical line of the general conditions to their region. The height is read at this
// moment, so it has to be set again for each order.
void TF_OrdemCompraDiretaEnviar::ppSummaryBand3BeforePrint() {
  report::TReport& r = ppReport1->Report();
  report::TElement* linha = r.FindElement("ppLineVerticalCondicaoF");
  linha->SetHeight(r.FindElement("ppRegionCondicaoF")->Height());
  linha->SetTop(0.1667);
}
