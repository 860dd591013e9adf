// The statements of the product technical sheet (TF_RFichaTecnica): the
// products of the sheet report and the datasets each product's sections read.
// They run on the "data_base" connection without a program tag.
#pragma once

#include <string>

namespace ficha_tecnica {

// The code field's lookup and the product search's list.
inline constexpr const char* kProdutoPorCodigo =
    "SELECT PR.SEQUENCIAL_PRODUTO, PR.DESCRICAO FROM NAVIR_VEN.PRODUTO PR"
    " WHERE PR.CODIGO_PRODUTO = :CODIGO_PRODUTO";
inline constexpr const char* kPesquisaProduto =
    "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM NAVIR_VEN.PRODUTO"
    " ORDER BY DESCRICAO";

// The product columns of the sheet, for the products the WHERE clause `onde`
// chooses (on the alias P of NAVIR_VEN.PRODUTO), ordered by code. The blocking
// row is the largest key among the material's rows on its latest date; its
// approver's name is read only for an approved release ('A', 'D').
inline std::string ProdutoComColunas(const std::string& onde) {
  return "SELECT X.*, (SELECT MAX(F.NOME) FROM NAVIR_MAT.HISTORICO_BLOQUEIO_MATERIAL H"
         " JOIN NAVIR_RH.FUNCIONARIO F ON UPPER(F.USERNAME) = UPPER(H.USUARIO_APROVACAO)"
         " WHERE H.ID_HISTORICO_BLOQUEIO_MATERIAL = X.ID_HISTORICO_BLOQUEIO_MATERIAL"
         " AND H.SITUACAO_APROVACAO = 'A' AND H.TIPO = 'D') NOME_USUARIO_APROVA"
         " FROM (SELECT P.CODIGO_PRODUTO, P.SEQUENCIAL_PRODUTO, P.SIF, P.REGISTRO_ROTULO,"
         " P.DESCRICAO, P.DESCRICAO_MINISTERIO, P.QUANTIDADE_MINIMA_PECAS,"
         " P.QUANTIDADE_MAXIMA_PECAS, P.LIMITE_PESO_MINIMO, P.LIMITE_PESO_MAXIMO,"
         " P.DIAS_VALIDADE, P.ID_FICHA_TECNICA, P.PESO_BRUTO, P.TIPO_EMBALAGEM_PRIMARIA,"
         " P.CARACTERISTICA_PRODUTO, P.DESCRITIVO_EMBALAGEM_PRIMARIA,"
         " P.OBS_ADIC_EMBALAGEM_PRIMARIA, P.DESCRITIVO_EMB_SECUNDARIA, P.OBS_ADIC_EMB_SECUNDARIA,"
         " P.INF_ADICIONAIS_FICHA, P.TEMPERATURA_CONSERVACAO,"
         " P.QUANTIDADE_MINIMA_PECAS || ' à ' || P.QUANTIDADE_MAXIMA_PECAS || ' pças'"
         " QTDE_PECAS_CAIXA,"
         " P.PESO_PECA_MINIMO || ' kg à ' || P.PESO_PECA_MAXIMO || ' kg' CLASSIFICACAO_PESO_PECA,"
         " P.PESO_BRUTO || ' kg' PESO_MEDIO_CAIXA,"
         " 'N/A' CONTRA_MARCA_CLIENTE, 'N/A' INFORMACOES_ADICIONAIS,"
         " (SELECT E.CODIGO_EAN FROM NAVIR_VEN.PRODUTO_EAN E"
         " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA AND E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"
         " AND E.PADRAO = '13' AND ROWNUM = 1) GTIM_13,"
         " (SELECT E.CODIGO_EAN FROM NAVIR_VEN.PRODUTO_EAN E"
         " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA AND E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"
         " AND E.PADRAO = '14' AND ROWNUM = 1) GTIM_14,"
         " TRUNC(SYSDATE) DATA_EMISSAO,"
         " TO_CHAR(NVL((SELECT MAX(R.NUMERO_REVISAO) FROM NAVIR_PCP.REVISAO_FICHA_TECNICA R"
         " WHERE R.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO), 0), 'FM000') NUMERO_REVISAO,"
         " NVL((SELECT MAX(R.DATA_REVISAO) FROM NAVIR_PCP.REVISAO_FICHA_TECNICA R"
         " WHERE R.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO), NVL(P.DATA_CRIACAO,"
         " P.DATA_ALTERACAO)) DATA_REVISAO,"
         " (SELECT MAX(F.NOME) FROM NAVIR_RH.FUNCIONARIO F"
         " WHERE UPPER(F.USERNAME) = UPPER(P.USUARIO_CRIACAO)) NOME_USUARIO_PD,"
         " (SELECT MAX(H.ID_HISTORICO_BLOQUEIO_MATERIAL) FROM "
         "NAVIR_MAT.HISTORICO_BLOQUEIO_MATERIAL H"
         " WHERE H.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND H.DATA = (SELECT MAX(H2.DATA)"
         " FROM NAVIR_MAT.HISTORICO_BLOQUEIO_MATERIAL H2"
         " WHERE H2.CODIGO_MATERIAL = P.CODIGO_MATERIAL)) ID_HISTORICO_BLOQUEIO_MATERIAL"
         " FROM NAVIR_VEN.PRODUTO P WHERE " +
         onde + ") X ORDER BY X.CODIGO_PRODUTO";
}

// Q_ProdutoPrincipal: the products under key 1 of NAVIR.CLAUSULA_IN and the
// chosen one, each once; Q_Produto: the one product.
inline std::string ProdutoPrincipal() {
  return ProdutoComColunas(
      "(P.SEQUENCIAL_PRODUTO IN (SELECT C.NUMERO FROM NAVIR.CLAUSULA_IN C WHERE C.CHAVE = 1)"
      " OR P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)");
}
inline std::string Produto() {
  return ProdutoComColunas("P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO");
}

inline constexpr const char* kDescricaoIdiomas =
    "SELECT INITCAP('Descrição ' || I.DESCRICAO) NOME_COLUNA, PP.DESCRICAO DESCRICAO_MINISTERIO"
    " FROM NAVIR_VEN.PRODUTO_PCP PP JOIN NAVIR_PCP.IDIOMA I ON I.ID_IDIOMA = PP.ID_IDIOMA"
    " WHERE PP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO ORDER BY I.ID_IDIOMA";

// Q_PadraoQualidade ('Q') and Q_PadraoMicrobiologico ('M').
inline std::string Padrao(char tipo) {
  return std::string(
             "SELECT DESCRICAO, REFERENCIA FROM NAVIR_PCP.PADRAO_PRODUTO"
             " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND TIPO_PADRAO = '") +
         tipo + "' ORDER BY ID_PADRAO_PRODUTO";
}

// The nutrition rows numbered 1..n; rows 1..half (n / 2 rounded half away
// from zero) on the left of lines 1..half, the rest on the right of lines
// 1..n - half.
inline constexpr const char* kInformacaoNutricional =
    "WITH T AS (SELECT DESCRICAO, QUANTIDADE, PERCENTUAL_DIARIO,"
    " ROW_NUMBER() OVER (ORDER BY ID_TABELA_NUTRICIONAL) N, COUNT(*) OVER () TOTAL"
    " FROM NAVIR_VEN.TABELA_NUTRICIONAL WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO),"
    " H AS (SELECT T.DESCRICAO, T.QUANTIDADE, T.PERCENTUAL_DIARIO, T.N, ROUND(T.TOTAL / 2) METADE"
    " FROM T)"
    " SELECT L.N LINHA, L.DESCRICAO DESCRICAO_1, L.QUANTIDADE QUANTIDADE_1,"
    " L.PERCENTUAL_DIARIO PERCENTUAL_DIARIO_1, R.DESCRICAO DESCRICAO_2,"
    " R.QUANTIDADE QUANTIDADE_2, R.PERCENTUAL_DIARIO PERCENTUAL_DIARIO_2"
    " FROM H L LEFT JOIN H R ON R.N = L.N + L.METADE WHERE L.N <= L.METADE ORDER BY L.N";

// Q_ImagensProduto ("PR"), Q_ImagensEmbalagemPrimaria ("EP"),
// Q_ImagensEmbalagemSecundaria ("ES").
inline std::string Imagens(const char* tipo) {
  return std::string(
             "SELECT ARQUIVO, DESCRICAO, NOME_ARQUIVO FROM NAVIR_PCP.IMAGENS_FICHA_TECNICA"
             " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND TIPO_IMAGEM = '") +
         tipo + "' ORDER BY ID_IMAGENS_FICHA_TECNICA";
}

// Q_EmbalagemPrimaria ('P') and Q_EmbalagemSecundaria ('S'): the packaging
// materials of the sheet and of the component sheets its items lead to (a
// sheet that leads back to one of its ancestors stops with ORA-32044).
inline std::string Embalagem(char tipo) {
  return std::string(
             "WITH ARVORE (ID_FICHA_TECNICA, CODIGO_MATERIAL, ID_FICHA_TECNICA_COMPONENTE, ESPECIE,"
             " TIPO_EMBALAGEM) AS (SELECT I.ID_FICHA_TECNICA, I.CODIGO_MATERIAL,"
             " I.ID_FICHA_TECNICA_COMPONENTE, I.ESPECIE, I.TIPO_EMBALAGEM"
             " FROM NAVIR_PCP.FICHA_TECNICA_ITEM I WHERE I.ID_FICHA_TECNICA = :ID_FICHA_TECNICA"
             " UNION ALL SELECT I.ID_FICHA_TECNICA, I.CODIGO_MATERIAL,"
             " I.ID_FICHA_TECNICA_COMPONENTE, I.ESPECIE, I.TIPO_EMBALAGEM"
             " FROM ARVORE A JOIN NAVIR_PCP.FICHA_TECNICA_ITEM I"
             " ON I.ID_FICHA_TECNICA = A.ID_FICHA_TECNICA_COMPONENTE)"
             " SELECT A.CODIGO_MATERIAL, M.NOME FROM ARVORE A"
             " JOIN NAVIR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = A.CODIGO_MATERIAL"
             " WHERE A.ESPECIE = 'E' AND A.TIPO_EMBALAGEM = '") +
         tipo + "' ORDER BY A.CODIGO_MATERIAL";
}

// Q_Revisao: "000" "INCLUSÃO", then each numbered revision with its
// descriptions joined.
inline constexpr const char* kRevisao =
    "SELECT NUMERO_REVISAO, DESCRITIVO FROM (SELECT '000' NUMERO_REVISAO,"
    " 'INCLUSÃO' DESCRITIVO FROM DUAL UNION ALL"
    " SELECT TO_CHAR(R.NUMERO_REVISAO, 'fm000'),"
    " REPLACE(REPLACE(LISTAGG(R.DESCRICAO, ',') WITHIN GROUP (ORDER BY"
    " R.ID_REVISAO_FICHA_TECNICA), ',', ';'), ';;', ';')"
    " FROM NAVIR_PCP.REVISAO_FICHA_TECNICA R WHERE R.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"
    " AND R.NUMERO_REVISAO IS NOT NULL GROUP BY R.NUMERO_REVISAO) ORDER BY NUMERO_REVISAO";

// Q_ProdutoFiscal: the fiscal layout's product, its codes beside their
// descriptions.
inline constexpr const char* kProdutoFiscal =
    "SELECT * FROM NAVIR_VEN.V_PRODUTO WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO";

// Q_ProdutoFiscalLog: the product's fiscal changes still pending approval.
inline constexpr const char* kProdutoFiscalLog =
    "SELECT DATA_ALTERACAO, USUARIO_ALTERACAO, DESCRITIVO FROM NAVIR_VEN.LOG_PRODUTO_FISCAL"
    " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND NVL(SITUACAO_APROVACAO, 'A') = 'P'"
    " ORDER BY DATA_ALTERACAO";

}  // namespace ficha_tecnica
