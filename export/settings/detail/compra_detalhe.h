// The direct purchase-order detail's texts, letter for letter, and its
// statements, shared by the form's part files.
#pragma once

#include <cmath>
#include <string>

#include "C_PesquisaGlobalXE.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"
#include "vcl/stdctrls.h"

namespace compra {

namespace texto {
inline constexpr const char* kTitulo = "Detalhes Compra Direta";
inline constexpr const char* kFechar = "&Fechar";
inline constexpr const char* kReabrir = "&Reabrir";
inline constexpr const char* kFecharReabrirDica = "Fechar/Reabrir Compra Direta";
inline constexpr const char* kPendente = "Pendente";
inline constexpr const char* kLiberado = "Liberado Aprovação";
inline constexpr const char* kAguardando = "Aguardando Recebimento";
inline constexpr const char* kEmAtraso = "Recebimento em Atraso";
inline constexpr const char* kReprovado = "Reprovado";
inline constexpr const char* kFornecedorNaoLocalizado =
    "ATENÇÃO! Fornecedor não localizado. Por favor verifique.";
inline constexpr const char* kCategoriaNaoLocalizada =
    "ATENÇÃO! Categoria não localizada. Por favor verifique.";
inline constexpr const char* kCategoriaNaoPermitida = "ATENÇÃO! Categoria (";
inline constexpr const char* kCategoriaNaoPermitidaFim = ") não permitida. Por favor verifique.";
inline constexpr const char* kMoedaNaoLocalizada =
    "ATENÇÃO! Moeda não localizada. Por favor verifique.";
inline constexpr const char* kLocalNaoLocalizado =
    "ATENÇÃO! Local de Entrega não localizado. Por favor verifique.";
inline constexpr const char* kTransportadoraNaoLocalizada =
    "ATENÇÃO! Transportadora não localizada. Por favor verifique.";
// A quantity or unit price of zero or less means nothing for a purchase
// item (its total would be zero or negative).
inline constexpr const char* kQuantidadeInvalida =
    "ATENÇÃO! A quantidade do item deve ser maior que zero. Por favor verifique.";
inline constexpr const char* kValorUnitarioInvalido =
    "ATENÇÃO! O valor unitário do item deve ser maior que zero. Por favor verifique.";
inline constexpr const char* kRastreadoExiste =
    "ATENÇÃO! Já existe(m) item(s) rastreado(s) e não é permitido inserir um item não rastreado. "
    "Por favor verifique.";
inline constexpr const char* kNaoRastreadoExiste =
    "ATENÇÃO! Já existe(m) item(s) não rastreado(s) e não é permitido inserir um item rastreado. "
    "Por favor verifique.";
inline constexpr const char* kHomologacaoVencida =
    "ATENÇÃO! O Fornecedor informado não está com homologação vigente. Por favor verifique.";
inline constexpr const char* kTipoNaoHomologado = "ATENÇÃO! O Tipo de Material ";
inline constexpr const char* kTipoNaoHomologadoFim =
    " não está homologado para o fornecedor informado. Por favor verifique.";
inline constexpr const char* kParcelasDivergentes =
    "ATENÇÃO! O Valor Total das Parcelas das Condições Comerciais(R$ ";
inline constexpr const char* kParcelasDivergentesMeio =
    ") está divergente do Valor Total da Compra(R$ ";
inline constexpr const char* kParcelasDivergentesFim = "). Por favor verifique.";
inline constexpr const char* kJustificativa =
    "ATENÇÃO! A Categoria da Compra solicita que seja informado uma justificativa com mais de 10 "
    "caracteres. Por favor verifique.";
inline constexpr const char* kSemPrazoEntrega =
    "ATENÇÃO! É obrigatório informar o Prazo Entrega. Por favor verifique";
inline constexpr const char* kConfirmaFechamento =
    "Confirma o Fechamento da Ordem de Compra Direta?";
inline constexpr const char* kConfirmaReabertura =
    "Confirma a Reabertura da Ordem de Compra Direta?";
inline constexpr const char* kSemPrevisao =
    "OPERAÇÃO NÃO PERMITIDA! É obrigatório preencher a Previsão de Entrega da Ordem de Compra. "
    "Por favor verifique.";
inline constexpr const char* kSemItens =
    "OPERAÇÃO NÃO PERMITIDA! É obrigatório informar o(s) Iten(s) da Ordem de Compra. Por favor "
    "verifique.";
inline constexpr const char* kRegerarMudanca =
    "Esta mudança irá regerar as parcelas! Deseja prosseguir?";
inline constexpr const char* kRegerar = "Deseja regerar as Parcelas?";
inline constexpr const char* kSemPrazoParcelas =
    "ATENÇÃO! É necessário informar o Prazo de Entrega na aba Entrega antes de Gerar as Parcelas "
    "Pagamento. Por favor verifique.";
}  // namespace texto

inline constexpr const char* kFormatoValor = "###,###,##0.00";
inline constexpr const char* kFormatoUnitario = "###,###,##0.0000";

// The five header searches: columns with their captions, filter, order.
inline constexpr const char* kBuscaFornecedorSQL =
    "SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", CGC \"CNPJ\",\n"
    "       CIDADE \"Cidade\"\n"
    "  FROM NAVIR_MAT.FORNECEDOR\n"
    " ORDER BY RAZAO_SOCIAL";
inline constexpr const char* kBuscaCategoriaSQL =
    "SELECT CODIGO \"Código\", DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_MAT.CATEGORIA_COMPRA_DIRETA\n"
    " WHERE ID_CATEGORIA_COMPRA_DIRETA > 1\n"
    " ORDER BY CODIGO";
inline constexpr const char* kBuscaMoedaSQL =
    "SELECT CODIGO_INDICE \"Código\", CIFRA \"Cifra\", DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_FIN.INDICE\n"
    " ORDER BY CODIGO_INDICE";
inline constexpr const char* kBuscaLocalSQL =
    "SELECT SEQUENCIAL_LOCAL_ENTREGA \"Código\", DESCRICAO_LOCAL \"Descrição\"\n"
    "  FROM NAVIR_MAT.LOCAL_ENTREGA\n"
    " ORDER BY DESCRICAO_LOCAL";
inline constexpr const char* kBuscaTransportadoraSQL =
    "SELECT SEQUENCIAL_TRANSPORTADORA \"Código\", RAZAO_SOCIAL \"Razão Social\"\n"
    "  FROM NAVIR_VEN.TRANSPORTADORA\n"
    " ORDER BY RAZAO_SOCIAL";

// The order's items with their material, BRC type and the order-wide sums
// (inner select), then the total and the traced items' count.
inline constexpr const char* kItemCompraSQL =
    "SELECT X.*,\n"
    "       X.SUBTOTAL + X.TOTAL_FRETE - X.TOTAL_DESCONTO + X.TOTAL_ACRESCIMO + X.TOTAL_IPI +\n"
    "       X.TOTAL_ST TOTAL_GERAL,\n"
    "       (SELECT COUNT(*) FROM NAVIR_MAT.ITEM_COMPRA I, NAVIR_MAT.MATERIAL MR\n"
    "         WHERE I.ANO_ORDEM_COMPRA = X.ANO_ORDEM_COMPRA\n"
    "           AND I.NUMERO_ORDEM_COMPRA = X.NUMERO_ORDEM_COMPRA\n"
    "           AND MR.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
    "           AND NVL(MR.ID_TIPO_MATERIAL_BRC, 0) > 0) ITENS_BRC_RASTREADO\n"
    "  FROM (SELECT IC.ID_ITEM_COMPRA, IC.ANO_ORDEM_COMPRA, IC.NUMERO_ORDEM_COMPRA,\n"
    "               IC.CODIGO_MATERIAL, IC.QUANTIDADE, IC.CODIGO_UNIDADE_MEDIDA,\n"
    "               IC.VALOR_UNITARIO, IC.PERCENTUAL_IPI, NVL(IC.VALOR_IPI, 0) VALOR_IPI,\n"
    "               DECODE(NVL(IC.TIPO_IPI, 'P'), 'P', IC.PERCENTUAL_IPI, IC.VALOR_IPI) IPI,\n"
    "               NVL(IC.VALOR_ICMS_ST, 0) VALOR_ICMS_ST, NVL(IC.TIPO_IPI, 'P') TIPO_IPI,\n"
    "               IC.TIPO_APLICACAO, NVL(IC.MARCA, 'DEFAULT') MARCA,\n"
    "               NVL(IC.DESCONTO_PERCENTUAL, 0) DESCONTO_PERCENTUAL,\n"
    "               NVL(IC.DESCONTO_VALOR, 0) DESCONTO_VALOR,\n"
    "               NVL(IC.DESCONTO_PROMOCIONAL, 0) DESCONTO_PROMOCIONAL,\n"
    "               NVL(IC.DESCONTO_OUTROS, 0) DESCONTO_OUTROS,\n"
    "               NVL(IC.ACRESCIMO_PERCENTUAL, 0) ACRESCIMO_PERCENTUAL,\n"
    "               NVL(IC.ACRESCIMO_VALOR, 0) ACRESCIMO_VALOR, IC.QUANTIDADE_GERADA,\n"
    "               NVL(IC.VALOR_TOTAL, 0) VALOR_TOTAL, IC.TIPO_FRETE,\n"
    "               NVL(IC.VALOR_TOTAL, 0) + NVL(IC.VALOR_IPI, 0) + NVL(IC.VALOR_ICMS_ST, 0)\n"
    "                 TOTAL_ITEM,\n"
    "               M.NOME DESCRICAO_MATERIAL,\n"
    "               (SELECT NVL(SUM(NVL(S.VALOR_TOTAL, 0)), 0) FROM NAVIR_MAT.ITEM_COMPRA S\n"
    "                 WHERE S.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA\n"
    "                   AND S.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA) SUBTOTAL,\n"
    "               (SELECT NVL(SUM(NVL(S.VALOR_TOTAL, 0) + NVL(S.VALOR_IPI, 0) +\n"
    "                               NVL(S.VALOR_ICMS_ST, 0)), 0)\n"
    "                  FROM NAVIR_MAT.ITEM_COMPRA S\n"
    "                 WHERE S.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA\n"
    "                   AND S.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA) VALOR_TOTAL_ITEM,\n"
    "               (SELECT NVL(SUM(NVL(S.VALOR_ICMS_ST, 0)), 0) FROM NAVIR_MAT.ITEM_COMPRA S\n"
    "                 WHERE S.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA\n"
    "                   AND S.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA) TOTAL_ST,\n"
    "               (SELECT NVL(SUM(NVL(S.VALOR_IPI, 0)), 0) FROM NAVIR_MAT.ITEM_COMPRA S\n"
    "                 WHERE S.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA\n"
    "                   AND S.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA) TOTAL_IPI,\n"
    "               NVL(:VALOR_FRETE, 0) TOTAL_FRETE,\n"
    "               NVL(:DESCONTO_COMERCIAL, 0) TOTAL_DESCONTO,\n"
    "               NVL(:ACRESCIMO_COMERCIAL, 0) TOTAL_ACRESCIMO,\n"
    "               M.ID_TIPO_MATERIAL_BRC, BTM.DESCRICAO DESCRICAO_TIPO_MATERIAL_BRC,\n"
    "               M.CODIGO_FAMILIA, M.CODIGO_GRUPO\n"
    "          FROM NAVIR_MAT.ITEM_COMPRA IC, NAVIR_MAT.MATERIAL M,\n"
    "               NAVIR_MAT.BRC_TIPO_MATERIAL BTM\n"
    "         WHERE M.CODIGO_MATERIAL = IC.CODIGO_MATERIAL\n"
    "           AND BTM.ID_TIPO_MATERIAL_BRC(+) = M.ID_TIPO_MATERIAL_BRC\n"
    "           AND IC.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA\n"
    "           AND IC.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA) X\n"
    " ORDER BY X.ID_ITEM_COMPRA";

inline constexpr const char* kHomologacaoSQL =
    "SELECT * FROM NAVIR_MAT.V_BRC_HOMOLOG_FORNCEDOR\n"
    " WHERE CODIGO_FORNECEDOR = :codigo_fornecedor\n"
    " ORDER BY DATA_FINAL DESC";
inline constexpr const char* kTipoHomologadoSQL =
    "SELECT H.*, T.DESCRICAO DESCRICAO_TIPO_MATERIAL_BRC\n"
    "  FROM NAVIR_MAT.BRC_HOMOLOG_FORNEC_MATERIAL H, NAVIR_MAT.BRC_TIPO_MATERIAL T\n"
    " WHERE T.ID_TIPO_MATERIAL_BRC = H.ID_TIPO_MATERIAL_BRC\n"
    "   AND H.ID_HOMOLOG_FORNECEDOR = :id_homolog_fornecedor\n"
    "   AND H.ID_TIPO_MATERIAL_BRC = :id_tipo_material_brc";

// The occurrence's situation as a text, shared by the two divergence
// statements.
#define COMPRA_SITUACAO_OCORRENCIA                                                         \
  "DECODE(O.SITUACAO, 'P', 'Pendente', 'A', 'Aguardando Aprovação', 'R', 'Resolvida',\n" \
  "              'Pendente') SITUACAO_OCORRENCIA\n"

inline constexpr const char* kItensOcorrenciasSQL =
    "SELECT OI.ID_NOTA_ENTRADA_OCORR_ITEM, OI.ID_NOTA_ENTRADA_OCORRENCIA,\n"
    "       OI.ID_NOTA_ENTRADA_DIVERGENCIA, OI.ID_OCORRENCIAS_COMPRAS, OI.CODIGO_MATERIAL,\n"
    "       OI.SITUACAO, OI.JUSTIFICATIVA, OI.DATA_CRIACAO, OI.USUARIO_CRIACAO,\n"
    "       OI.DATA_APROVACAO, OI.USUARIO_APROVACAO, D.DESCRICAO_DIVERGENCIA,\n"
    "       D.TIPO_DIVERGENCIA,\n"
    "       DECODE(D.TIPO_DIVERGENCIA, 'NO', 'Nota Entrada x Ordem Compra',\n"
    "              'NF', 'Nota Entrada x Físico') DESCRICAO_TIPO_DIVERGENCIA,\n"
    "       OC.DESCRICAO_OCORRENCIA_COMPRAS,\n"
    "       NVL(OC.NECESSITA_JUSTIFICATIVA, 0) NECESSITA_JUSTIFICATIVA,\n"
    "       NVL(OC.NECESSITA_APROVACAO, 0) NECESSITA_APROVACAO, OC.OPERACAO,\n"
    "       DECODE(OI.SITUACAO, 'P', 'Pendente', 'N', 'Aguardando Aprovação', 'A', 'Aprovada',\n"
    "              'R', 'Reprovada') DESCRICAO_SITUACAO,\n"
    "       " COMPRA_SITUACAO_OCORRENCIA
    "  FROM NAVIR_MAT.NOTA_ENTRADA_OCORR_ITEM OI, NAVIR_MAT.NOTA_ENTRADA_DIVERGENCIA D,\n"
    "       NAVIR_MAT.OCORRENCIAS_COMPRAS OC, NAVIR_MAT.NOTA_ENTRADA_OCORRENCIA O\n"
    " WHERE D.ID_NOTA_ENTRADA_DIVERGENCIA = OI.ID_NOTA_ENTRADA_DIVERGENCIA\n"
    "   AND OC.ID_OCORRENCIAS_COMPRAS(+) = OI.ID_OCORRENCIAS_COMPRAS\n"
    "   AND O.ID_NOTA_ENTRADA_OCORRENCIA = OI.ID_NOTA_ENTRADA_OCORRENCIA\n"
    "   AND O.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA\n"
    "   AND O.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA\n"
    " ORDER BY OI.ID_NOTA_ENTRADA_OCORRENCIA, OI.ID_NOTA_ENTRADA_OCORR_ITEM";

inline constexpr const char* kHistoricoSQL =
    "SELECT L.ID_NOTA_ENTRADA_OCORR_LOG, L.ID_NOTA_ENTRADA_OCORRENCIA, L.DATA, L.USUARIO,\n"
    "       L.NOME_TERMINAL, L.DESCRICAO,\n"
    "       " COMPRA_SITUACAO_OCORRENCIA
    "  FROM NAVIR_MAT.NOTA_ENTRADA_OCORR_LOG L, NAVIR_MAT.NOTA_ENTRADA_OCORRENCIA O\n"
    " WHERE O.ID_NOTA_ENTRADA_OCORRENCIA = L.ID_NOTA_ENTRADA_OCORRENCIA\n"
    "   AND O.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA\n"
    "   AND O.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA\n"
    " ORDER BY L.DATA DESC";

#undef COMPRA_SITUACAO_OCORRENCIA

// The order's instalments with their payment form's days, the days'
// average and the instalments' sum.
inline constexpr const char* kCondicaoPagamentoSQL =
    "SELECT PO.*, NVL(FP.DIAS, 0) DIAS,\n"
    "       (SELECT AVG(NVL(F2.DIAS, 0))\n"
    "          FROM NAVIR_MAT.PAGAMENTO_ORDEM P2, NAVIR_MAT.FORMA_PAGAMENTO F2\n"
    "         WHERE F2.CODIGO_FORMA_PAGAMENTO = P2.CODIGO_FORMA_PAGAMENTO\n"
    "           AND P2.ANO_ORDEM_COMPRA = PO.ANO_ORDEM_COMPRA\n"
    "           AND P2.NUMERO_ORDEM_COMPRA = PO.NUMERO_ORDEM_COMPRA) MEDIA,\n"
    "       (SELECT SUM(P3.VALOR_PARCELA) FROM NAVIR_MAT.PAGAMENTO_ORDEM P3\n"
    "         WHERE P3.ANO_ORDEM_COMPRA = PO.ANO_ORDEM_COMPRA\n"
    "           AND P3.NUMERO_ORDEM_COMPRA = PO.NUMERO_ORDEM_COMPRA) TOTAL_PARCELAS\n"
    "  FROM NAVIR_MAT.PAGAMENTO_ORDEM PO, NAVIR_MAT.FORMA_PAGAMENTO FP\n"
    " WHERE FP.CODIGO_FORMA_PAGAMENTO = PO.CODIGO_FORMA_PAGAMENTO\n"
    "   AND PO.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA\n"
    "   AND PO.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA\n"
    " ORDER BY PO.DATA_VENCIMENTO";

// The conditions with at least one line of an existing payment form, for
// every supplier or for this one.
inline constexpr const char* kListaCondicaoPagamentoSQL =
    "SELECT DISTINCT C.ID_CONDICAO_PAGAMENTO_COMPRA, C.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO,\n"
    "       C.DESCONTO, C.CODIGO_FORNECEDOR\n"
    "  FROM NAVIR_MAT.CONDICAO_PAGAMENTO_COMPRA C, NAVIR_MAT.CONDICAO_PAGAMENTO_COMPRA_ITEM I,\n"
    "       NAVIR_MAT.FORMA_PAGAMENTO F\n"
    " WHERE I.ID_CONDICAO_PAGAMENTO_COMPRA = C.ID_CONDICAO_PAGAMENTO_COMPRA\n"
    "   AND F.CODIGO_FORMA_PAGAMENTO = I.CODIGO_FORMA_PAGAMENTO\n"
    "   AND (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)\n"
    " ORDER BY DESCRICAO_CONDICAO_PAGAMENTO";

inline constexpr const char* kTipoAcrescimoDescontoSQL =
    "SELECT 'P' TIPO, '%' DESCRICAO FROM DUAL\n"
    "UNION ALL\n"
    "SELECT 'V' TIPO, '$' DESCRICAO FROM DUAL";

// Closing within the user's authority: the items approved (those of
// quantity 0 not), the order approved and sent; committed at the end.
inline constexpr const char* kAprovaSQL =
    "BEGIN\n"
    "  UPDATE NAVIR_MAT.ITEM_COMPRA I\n"
    "     SET I.APROVADO = DECODE(I.QUANTIDADE, 0, 0, 1), I.USUARIO = :USUARIO,\n"
    "         I.DATA_APROVADO = SYSDATE\n"
    "   WHERE EXISTS (SELECT 1 FROM NAVIR_MAT.ORDEM_COMPRA O\n"
    "                  WHERE O.SEQUENCIAL_ORDEM_COMPRA = :SEQUENCIAL_ORDEM_COMPRA\n"
    "                    AND O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA\n"
    "                    AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA);\n"
    "  UPDATE NAVIR_MAT.ORDEM_COMPRA\n"
    "     SET APROVADO = 'S', DATA_APROVADO = SYSDATE, DATA_ENVIO = SYSDATE, ENVIADA = 1\n"
    "   WHERE SEQUENCIAL_ORDEM_COMPRA = :SEQUENCIAL_ORDEM_COMPRA;\n"
    "  COMMIT;\n"
    "END;";

// Reopening: approval and sending cleared on the items and the order;
// committed at the end.
inline constexpr const char* kReabreSQL =
    "BEGIN\n"
    "  UPDATE NAVIR_MAT.ITEM_COMPRA I\n"
    "     SET I.APROVADO = NULL, I.USUARIO = NULL, I.DATA_APROVADO = NULL\n"
    "   WHERE EXISTS (SELECT 1 FROM NAVIR_MAT.ORDEM_COMPRA O\n"
    "                  WHERE O.SEQUENCIAL_ORDEM_COMPRA = :SEQUENCIAL_ORDEM_COMPRA\n"
    "                    AND O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA\n"
    "                    AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA);\n"
    "  UPDATE NAVIR_MAT.ORDEM_COMPRA\n"
    "     SET APROVADO = NULL, DATA_APROVADO = NULL, ENVIADA = 0, DATA_ENVIO = NULL\n"
    "   WHERE SEQUENCIAL_ORDEM_COMPRA = :SEQUENCIAL_ORDEM_COMPRA;\n"
    "  COMMIT;\n"
    "END;";

// The instalments of a payment condition, in place of the order's: the
// condition's lines in order of days, then key; each line's share of the
// total in cents, the last one the remainder; due on the forecast plus the
// line's days, moved past weekends and holidays. No commit of its own.
inline constexpr const char* kGeraParcelasSQL =
    "DECLARE\n"
    "  V_HOJE     DATE := TRUNC(SYSDATE);\n"
    "  V_PREVISAO DATE := NVL(:PREVISAO_ENTREGA, TRUNC(SYSDATE));\n"
    "  V_TOTAL    NUMBER := NVL(:VALOR_TOTAL, 0);\n"
    "  V_GERADO   NUMBER := 0;\n"
    "  V_VALOR    NUMBER;\n"
    "  V_LINHAS   NUMBER;\n"
    "BEGIN\n"
    "  DELETE FROM NAVIR_MAT.PAGAMENTO_ORDEM\n"
    "   WHERE ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND NUMERO_ORDEM_COMPRA = "
    ":NUMERO_ORDEM_COMPRA;\n"
    "  SELECT COUNT(*) INTO V_LINHAS\n"
    "    FROM NAVIR_MAT.CONDICAO_PAGAMENTO_COMPRA_ITEM I, NAVIR_MAT.FORMA_PAGAMENTO F\n"
    "   WHERE F.CODIGO_FORMA_PAGAMENTO = I.CODIGO_FORMA_PAGAMENTO\n"
    "     AND I.ID_CONDICAO_PAGAMENTO_COMPRA = :ID_CONDICAO_PAGAMENTO_COMPRA;\n"
    "  FOR L IN (SELECT X.*, ROWNUM LINHA\n"
    "              FROM (SELECT I.CODIGO_FORMA_PAGAMENTO, I.DATA, I.PERCENTUAL_PAGAMENTO,\n"
    "                           NVL(F.DIAS, 0) DIAS\n"
    "                      FROM NAVIR_MAT.CONDICAO_PAGAMENTO_COMPRA_ITEM I,\n"
    "                           NAVIR_MAT.FORMA_PAGAMENTO F\n"
    "                     WHERE F.CODIGO_FORMA_PAGAMENTO = I.CODIGO_FORMA_PAGAMENTO\n"
    "                       AND I.ID_CONDICAO_PAGAMENTO_COMPRA = :ID_CONDICAO_PAGAMENTO_COMPRA\n"
    "                     ORDER BY NVL(F.DIAS, 0), I.ID_CONDICAO_PAGAMENTO_COMPRA_I) X) LOOP\n"
    "    IF L.LINHA = V_LINHAS THEN\n"
    "      V_VALOR := V_TOTAL - V_GERADO;\n"
    "    ELSE\n"
    "      V_VALOR := ROUND(V_TOTAL * L.PERCENTUAL_PAGAMENTO / 100, 2);\n"
    "    END IF;\n"
    "    V_GERADO := V_GERADO + V_VALOR;\n"
    "    INSERT INTO NAVIR_MAT.PAGAMENTO_ORDEM (ID_PAGAMENTO_ORDEM, ANO_ORDEM_COMPRA,\n"
    "      NUMERO_ORDEM_COMPRA, CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL_PAGAMENTO,\n"
    "      DATA_VENCIMENTO, VALOR_PARCELA)\n"
    "    VALUES (NAVIR_MAT.SQ_PAGAMENTO_ORDEM.NEXTVAL, :ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA,\n"
    "      L.CODIGO_FORMA_PAGAMENTO, L.DATA, L.PERCENTUAL_PAGAMENTO,\n"
    "      NAVIR_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(:CODIGO_EMPRESA,\n"
    "        V_HOJE + L.DIAS + (V_PREVISAO - V_HOJE)), V_VALOR);\n"
    "  END LOOP;\n"
    "END;";

// PossuiAlcada's three questions.
inline constexpr const char* kAlcadaEspecialSQL =
    "SELECT SEQUENCIAL_ALCADA_ESPECIAL FROM NAVIR_MAT.ALCADA_ESPECIAL\n"
    " WHERE CODIGO_FAMILIA = :CODIGO_FAMILIA AND CODIGO_GRUPO = :CODIGO_GRUPO\n"
    "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    " ORDER BY SEQUENCIAL_ALCADA_ESPECIAL";
inline constexpr const char* kLimiteEspecialSQL =
    "SELECT COUNT(*) FROM NAVIR_MAT.ALCADA_ESPECIAL A, NAVIR_MAT.USUARIO_ALCADA_ESPECIAL U\n"
    " WHERE U.SEQUENCIAL_ALCADA_ESPECIAL = A.SEQUENCIAL_ALCADA_ESPECIAL\n"
    "   AND A.SEQUENCIAL_ALCADA_ESPECIAL = :SEQUENCIAL_ALCADA_ESPECIAL\n"
    "   AND U.CODIGO_USUARIO = :CODIGO_USUARIO AND U.VALOR_LIMITE >= :VALOR_TOTAL";
inline constexpr const char* kLimiteSQL =
    "SELECT COUNT(*) FROM NAVIR_MAT.ALCADA A, NAVIR_MAT.USUARIO_ALCADA U\n"
    " WHERE U.SEQUENCIAL_ALCADA = A.SEQUENCIAL_ALCADA\n"
    "   AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND U.CODIGO_USUARIO = :CODIGO_USUARIO AND U.VALOR_LIMITE >= :VALOR_TOTAL";
inline constexpr const char* kAprovadorSQL =
    "SELECT COUNT(*) FROM NAVIR_GER.WORKFLOW W, NAVIR_GER.WORKFLOW_ITEM WI\n"
    " WHERE WI.ID_WORKFLOW = W.ID_WORKFLOW\n"
    "   AND W.ID_TABELA_BASE = :ID_TABELA_BASE AND WI.ATIVO = :ATIVO\n"
    "   AND WI.OPERACAO = :OPERACAO AND WI.USERNAME = :USERNAME";

// Halves away from zero, to `casas` decimals; the nudge keeps a value
// typed as an exact half (0.125) from landing just under it in binary.
inline double Arredonda(double valor, int casas) {
  const double escala = std::pow(10.0, casas);
  const double x = valor * escala;
  return std::round(x + (x >= 0 ? 1e-7 : -1e-7)) / escala;
}

// The second generation's search dialog, for the forms' lookups.
inline framework::detail::TPesquisaGlobal* DialogoXE() { return F_PesquisaGlobalXE; }

// A speed button with its hint in `lugar`, clicking `clique`.
inline vcl::TSpeedButton* Botao(vcl::TComponent& dono, vcl::TWinControl* lugar, const char* nome,
                                const char* dica, vcl::TNotifyEvent clique = nullptr) {
  auto* b = vcl::Create<vcl::TSpeedButton>(dono, nome);
  b->SetParent(lugar);
  b->SetHint(dica);
  b->SetShowHint(true);
  b->OnClick = std::move(clique);
  return b;
}

// A data control editable with the window colour, or read-only with the
// button-face colour.
template <class Controle>
void Editavel(Controle& controle, bool pode) {
  controle.SetReadOnly(!pode);
  controle.SetColor(pode ? vcl::clWindow : vcl::clBtnFace);
}

// An error dialog with `mensagem`, then the silent abort.
[[noreturn]] inline void Recusa(const std::string& mensagem) {
  vcl::MessageDlg(mensagem, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  rtl::Abort();
}

}  // namespace compra
