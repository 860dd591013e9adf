// The containers of the order's invoices and their products on the invoices
// tab: the container dataset and its update object, the defaults of a new
// container, the checks before one is posted, the import of a remittance
// note's products, the grid's container and product levels with their cell
// searches (button and F3), and the release of a container for shipping or
// invoicing and its undoing.
#include "U_OrdemVendaExportacaoDetalhe.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalheContainer.h"
// Moving and copying containers.
#include "U_OrdemVendaExportacaoDetalheCopiarContainer.h"
#include "U_OrdemVendaExportacaoDetalheMoverContainer.h"
#include "U_PesquisaGlobal5.h"
#include "detail/comum.h"
#include "detail/glifos.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

using C = framework::TipoCelula;

namespace {

using ordem::Consulta;
using ordem::EmEdicao;
using ordem::Vazio;

namespace texto {
// The fields this text names are the ones Q_ContainerBeforePost demands of a container whose type
// code is "T"; a field added to that check belongs in this text too, because the user is not told
// which one was empty.
const char* const kObrigatoriosArmazem =
    "Os campos: Armazenagem, Transportadora, Placa do Veículo e Lacre são obrigatórios! "
    "Verifique se todos estão preenchidos! ";
// Shown when EXPORTACAO_INDIRETA is 1 and CODIGO_FORNECEDOR_IND is empty; the post is aborted
// after it.
const char* const kFornecedorIndireta =
    "Este Container está marcado como Exportação Indireta e não foi informado o Fornecedor! "
    "Por favor, verifique! ";
// Used in two places: when the carrier cell of the grid is validated, and again before the
// container is posted, which also covers a carrier that did not come through that cell.
const char* const kTransportadoraInativa =
    "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de "
    "Entidades! ";
// Shown by the validation of CODIGO_EMPRESA in a product row, which aborts the edit afterwards.
const char* const kEmpresaNaoLocalizada =
    "Empresa informada não foi localizada!\nInforme uma empresa válida.";
// The release texts and the two undo texts below serve as the buttons' hints.
// setaBotaoLiberarExpedicao swaps them by whether the container has a sales order, so a hint names
// what the next click will do.
const char* const kLiberarExpedicao = "Liberar para expedição";
const char* const kLiberarFaturamento = "Liberar para o Faturamento";
const char* const kDesfazerExpedicao = "Desfazer liberação para expedição";
const char* const kDesfazerFaturamento = "Desfazer liberação para o Faturamento";
// The container's number goes into the question as the row holds it. A container that has no
// number yet leaves a gap there, since an empty field reads as an empty string.
std::string PerguntaCancelaExpedicao(const std::string& numero) {
  return "Deseja cancelar a liberação da expedição do container " + numero + " ?";
}
std::string PerguntaLiberaExpedicao(const std::string& numero) {
  return "Deseja liberar para expedição o container " + numero + " ?";
}
std::string PerguntaLiberaFaturamento(const std::string& numero) {
  return "Deseja liberar para o faturamento o container " + numero + " ?";
}
std::string PerguntaCancelaFaturamento(const std::string& numero) {
  return "Deseja cancelar a liberação do faturamento do container " + numero + " ?";
}
// The success texts are shown after the database call and the refresh of the row have both
// returned, so an exception on the way means that none of them appears.
const char* const kCanceladoExpedicao = "Cancelado a liberação da expedição com sucesso !";
const char* const kLiberadoExpedicao = "Liberado para expedição com sucesso !";
const char* const kLiberadoFaturamento = "Liberado para o faturamento com sucesso !";
const char* const kCanceladoFaturamento = "Cancelado a liberação do faturamento com sucesso !";
// This text and the next are followed by a line break and the exception's own message, so the user
// sees the database's reason below the general one.
const char* const kProblemaCancelar = "Problemas ao cancelar a liberação da expedição!";
const char* const kProblemaLiberar = "Problemas ao Liberar o Container para expedição !";
// One of three texts for the same missing field, PORTO_ORIGEM of the invoice. The transport mode
// picks the wording: "M" gives this one, "A" the airport's, any other mode the place of loading's.
const char* const kSemPortoOrigem =
    "Antes de liberar o container para o faturamento, é necessário informar o Porto Origem da "
    "invoice!";
const char* const kSemAeroportoOrigem =
    "Antes de liberar o container para o faturamento, é necessário informar o Aeroporto Origem "
    "da invoice!";
const char* const kSemLocalEmbarque =
    "Antes de liberar o container para o faturamento, é necessário informar o Local de Embarque "
    "da invoice!";
}  // namespace texto

// The containers of the order's invoices with what they name: the advance's
// title, the loading started (lot rows of the sales order's items), the
// sales order's notes, warehouse, remittance note, carriers, the loading
// list's vehicle and driver, the freight title and the situation.
const char* const kContainerSQL =
    "SELECT /*PROG# 7313*/ C.ID_CONTAINER, C.ID_INVOICE, C.NUMERO_CONTAINER,"
    " C.DATA_CARREGAMENTO,\n"
    "       C.LACRE, C.LACRE_SIF, C.NUMERO_SD, C.NUMERO_RE, C.DATA_TAXA_CAMBIO,"
    " C.VALOR_TAXA_CAMBIO,\n"
    "       C.CAMBIO, C.VALOR_PREVISTO, C.DATA_PREVISTA, C.VALOR_ADIANTAMENTO,"
    " C.DATA_ADIANTAMENTO,\n"
    "       C.SEQUENCIAL_TITULO_ADIANTAMENTO, C.SEQUENCIAL_PEDIDO, C.DATA_LIBERACAO_EXPEDICAO,\n"
    "       C.USUARIO_LIBERACAO_EXPEDICAO, C.OBSERVACAO_EXPEDICAO, C.VALOR_FRETE,"
    " C.FRETE_COMPANHIA,\n"
    "       C.VALOR_SEGURO, C.TIPO_ESTUFAGEM, C.ID_ARMAZEM_EXPORTACAO,"
    " C.SEQUENCIAL_NOTA_REMESSA,\n"
    "       C.SEQUENCIAL_TRANSPORTADORA, C.PLACA_VEICULO, C.CERTIFICADO_SANITARIO1,\n"
    "       C.CERTIFICADO_SANITARIO2, C.CERTIFICADO_SANITARIO3, C.CERTIFICADO_SANITARIO4,\n"
    "       C.NUMERO_RIEX, C.SD_RE_DIFERENTE_INVOICE, C.DATA_SAIDA_ARMAZEM,"
    " C.TITULO_PAGAR_FRETE,\n"
    "       C.SITUACAO, C.MARCA, C.DATA_ABATE, C.DATA_PRODUCAO, C.DATA_VALIDADE,"
    " C.DATA_ABATE_FINAL,\n"
    "       C.DATA_PRODUCAO_FINAL, C.DATA_VALIDADE_FINAL,\n"
    "       NVL(C.DESTACA_FRETE_SEGURO_NOTA, 0) DESTACA_FRETE_SEGURO_NOTA,"
    " C.FATURAMENTO_ANTECIPADO,\n"
    "       C.EXPORTACAO_INDIRETA, C.CODIGO_FORNECEDOR_IND,\n"
    "       TA.DATA_BAIXA DATA_FECHAMENTO,\n"
    "       NAVIR_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(C.SEQUENCIAL_TITULO_ADIANTAMENTO)"
    " VALOR_FECHAMENTO,\n"
    "       (SELECT COUNT(*) FROM NAVIR_VEN.ITEM_PEDIDO IP, NAVIR_VEN.ITEM_PEDIDO_LOTE L\n"
    "         WHERE IP.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
    "           AND L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO) INICIOU_EXPEDICAO,\n"
    "       DECODE(C.SEQUENCIAL_PEDIDO, NULL, NULL,\n"
    "              SUBSTR((SELECT LISTAGG(DISTINCT N.NOTA_SAIDA, ', ')"
    " WITHIN GROUP (ORDER BY N.NOTA_SAIDA)\n"
    "                        FROM NAVIR_MAT.NOTA_SAIDA N"
    " WHERE N.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO),\n"
    "                     1, 100)) NUMERO_NOTA,\n"
    "       AR.NOME DESCRICAO_ARMAZEM, NR.NOTA_SAIDA, T.RAZAO_SOCIAL"
    " RAZAO_SOCIAL_TRANSPORTADORA,\n"
    "       DECODE(C.TIPO_ESTUFAGEM, 'L', 'Local', 'T', 'Armazem', 'Ambos')"
    " DESC_TIPO_ESTUFAGEM,\n"
    "       R.PLACA_VEICULO PLACA_VEICULO_CONTAINER, TR.RAZAO_SOCIAL"
    " RAZAO_TRANSPORTADORA_CONTAINER,\n"
    "       FU.NOME MOTORISTA, R.PLACA_CARRETA, I.MODO_TRANSPORTE, TF.NUMERO_TITULO,"
    " TF.DATA_VENCIMENTO,\n"
    "       DECODE(C.SITUACAO, 'F', 'Faturado', 'C', 'Cancelado', 'D', 'Devolvido', 'Aberto')"
    " DESCRICAO_SITUACAO,\n"
    "       FO.RAZAO_SOCIAL RAZAO_FORNECEDOR_IND\n"
    "  FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.INVOICE I, NAVIR_FIN.TITULO_PAGAR TA,\n"
    "       NAVIR_VEN.ARMAZEM_EXPORTACAO AR, NAVIR_MAT.NOTA_SAIDA NR,"
    " NAVIR_VEN.TRANSPORTADORA T,\n"
    "       NAVIR_VEN.PEDIDO P, NAVIR_VEN.ROMANEIO R, NAVIR_VEN.TRANSPORTADORA TR,\n"
    "       NAVIR_RH.FUNCIONARIO FU, NAVIR_FIN.TITULO_PAGAR TF, NAVIR_MAT.FORNECEDOR FO\n"
    " WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND C.ID_INVOICE = I.ID_INVOICE\n"
    "   AND TA.SEQUENCIAL_TITULO_PAGAR(+) = C.SEQUENCIAL_TITULO_ADIANTAMENTO\n"
    "   AND AR.ID_ARMAZEM_EXPORTACAO(+) = C.ID_ARMAZEM_EXPORTACAO\n"
    "   AND NR.SEQUENCIAL_NOTA_SAIDA(+) = C.SEQUENCIAL_NOTA_REMESSA\n"
    "   AND T.SEQUENCIAL_TRANSPORTADORA(+) = C.SEQUENCIAL_TRANSPORTADORA\n"
    "   AND P.SEQUENCIAL_PEDIDO(+) = C.SEQUENCIAL_PEDIDO\n"
    "   AND R.SEQUENCIAL_ROMANEIO(+) = P.SEQUENCIAL_ROMANEIO\n"
    "   AND TR.SEQUENCIAL_TRANSPORTADORA(+) = R.SEQUENCIAL_TRANSPORTADORA\n"
    "   AND FU.CODIGO_FUNCIONARIO(+) = R.CODIGO_MOTORISTA\n"
    "   AND TF.SEQUENCIAL_TITULO_PAGAR(+) = C.TITULO_PAGAR_FRETE\n"
    "   AND FO.CODIGO_FORNECEDOR(+) = C.CODIGO_FORNECEDOR_IND\n"
    " ORDER BY C.ID_INVOICE, C.ID_CONTAINER";

// What Upd_Container writes, in table order; the date ranges are inserted
// only.
const char* const kColunasContainer[] = {
    "ID_CONTAINER",
    "ID_INVOICE",
    "NUMERO_CONTAINER",
    "DATA_CARREGAMENTO",
    "LACRE",
    "LACRE_SIF",
    "NUMERO_SD",
    "NUMERO_RE",
    "DATA_TAXA_CAMBIO",
    "VALOR_TAXA_CAMBIO",
    "CAMBIO",
    "VALOR_PREVISTO",
    "DATA_PREVISTA",
    "VALOR_ADIANTAMENTO",
    "DATA_ADIANTAMENTO",
    "OBSERVACAO_EXPEDICAO",
    "VALOR_FRETE",
    "FRETE_COMPANHIA",
    "VALOR_SEGURO",
    "TIPO_ESTUFAGEM",
    "ID_ARMAZEM_EXPORTACAO",
    "SEQUENCIAL_NOTA_REMESSA",
    "SEQUENCIAL_TRANSPORTADORA",
    "PLACA_VEICULO",
    "CERTIFICADO_SANITARIO1",
    "CERTIFICADO_SANITARIO2",
    "CERTIFICADO_SANITARIO3",
    "CERTIFICADO_SANITARIO4",
    "NUMERO_RIEX",
    "SD_RE_DIFERENTE_INVOICE",
    "DATA_SAIDA_ARMAZEM",
    "MARCA",
    "DATA_ABATE",
    "DATA_PRODUCAO",
    "DATA_VALIDADE",
    "DATA_ABATE_FINAL",
    "DATA_PRODUCAO_FINAL",
    "DATA_VALIDADE_FINAL",
    "DESTACA_FRETE_SEGURO_NOTA",
    "FATURAMENTO_ANTECIPADO",
    "EXPORTACAO_INDIRETA",
    "CODIGO_FORNECEDOR_IND",
};
// These names also stand in kColunasContainer. An update leaves them as stored, so a date range
// changed in Q_Container after the insert does not reach the table through Upd_Container. The key
// is in the list because an update finds its row by it and has no reason to write it.
const char* const kSoInsercaoContainer[] = {
    "ID_CONTAINER",     "DATA_ABATE",          "DATA_PRODUCAO",       "DATA_VALIDADE",
    "DATA_ABATE_FINAL", "DATA_PRODUCAO_FINAL", "DATA_VALIDADE_FINAL",
};

// The products of the order's released containers. The billing company's
// rows (the sales order's company) show what was stuffed net of the
// transfer rows of the same container and product; TRANSF_... carry what
// was taken off.
const char* const kContainerProdutoSQL =
    "SELECT /*PROG# 7313*/ Y.ID_CONTAINER_PRODUTO, Y.ID_CONTAINER, Y.CODIGO_EMPRESA,"
    " Y.SEQUENCIA_EMBARQUE,\n"
    "       Y.SEQUENCIAL_PRODUTO, Y.TIPO_UNIDADE, Y.QUANTIDADE,\n"
    "       Y.QUANTIDADE_EXPEDIDO - Y.TRANSF_QUANTIDADE_EXPEDIDO QUANTIDADE_EXPEDIDO,\n"
    "       Y.PESO_EXPEDIDO - Y.TRANSF_PESO_EXPEDIDO PESO_EXPEDIDO,\n"
    "       Y.PESO_BRUTO_EXPEDIDO - Y.TRANSF_PESO_BRUTO_EXPEDIDO PESO_BRUTO_EXPEDIDO,\n"
    "       Y.TRANSF_QUANTIDADE_EXPEDIDO, Y.TRANSF_PESO_EXPEDIDO, Y.TRANSF_PESO_BRUTO_EXPEDIDO,\n"
    "       Y.VALOR, Y.VALOR_UNITARIO_FOB, Y.VALOR_FRETE, Y.SEQUENCIAL_ITEM_PEDIDO,\n"
    "       Y.PERMITE_CARREGAR_PRODUCAO_DIA, Y.DESATIVAR_CONTRATO,"
    " Y.DESATIVAR_TOLERANCIA_EXPEDICAO,\n"
    "       Y.VALOR_DESCONTO_TRANSFERENCIA, Y.TIPO_EXPEDICAO, Y.ID_ORDEM_VENDA,"
    " Y.CODIGO_PRODUTO,\n"
    "       Y.DESCRICAO_PRODUTO, DECODE(Y.TIPO_UNIDADE, 'P', 'Peso', 'Unidade')"
    " DESCRICAO_TIPO_UNIDADE,\n"
    "       Y.CRITERIOS,\n"
    "       ROUND(Y.BASE * Y.VALOR, 2) VALOR_TOTAL,\n"
    "       ROUND(Y.BASE * Y.VALOR_UNITARIO_FOB, 2) VALOR_TOTAL_FOB,\n"
    "       ROUND(Y.BASE * (Y.VALOR - NVL(Y.VALOR_DESCONTO_TRANSFERENCIA, 0)), 2)"
    " VALOR_TOTAL_TRANSFERENCIA,\n"
    "       ROUND(Y.BASE * (Y.VALOR_UNITARIO_FOB - NVL(Y.VALOR_DESCONTO_TRANSFERENCIA, 0)), 2)"
    " VALOR_TOTAL_FOB_TRANSFERENCIA\n"
    "  FROM (SELECT X.*,\n"
    "               NVL(DECODE(X.TIPO_UNIDADE, 'P', X.PESO_EXPEDIDO - X.TRANSF_PESO_EXPEDIDO,\n"
    "                          X.QUANTIDADE_EXPEDIDO - X.TRANSF_QUANTIDADE_EXPEDIDO),"
    " X.QUANTIDADE) BASE\n"
    "          FROM (SELECT CP.ID_CONTAINER_PRODUTO, CP.ID_CONTAINER, CP.CODIGO_EMPRESA,\n"
    "                       CP.SEQUENCIA_EMBARQUE, CP.SEQUENCIAL_PRODUTO, CP.TIPO_UNIDADE,"
    " CP.QUANTIDADE,\n"
    "                       CP.QUANTIDADE_EXPEDIDO, CP.PESO_EXPEDIDO, CP.PESO_BRUTO_EXPEDIDO,"
    " CP.VALOR,\n"
    "                       CP.VALOR_UNITARIO_FOB, CP.VALOR_FRETE, CP.SEQUENCIAL_ITEM_PEDIDO,\n"
    "                       CP.PERMITE_CARREGAR_PRODUCAO_DIA, CP.DESATIVAR_CONTRATO,\n"
    "                       CP.DESATIVAR_TOLERANCIA_EXPEDICAO,"
    " CP.VALOR_DESCONTO_TRANSFERENCIA,\n"
    "                       DECODE(CP.CODIGO_EMPRESA, P.CODIGO_EMPRESA, 'FATURAMENTO',"
    " 'TRANSFERENCIA')\n"
    "                         TIPO_EXPEDICAO,\n"
    "                       DECODE(CP.CODIGO_EMPRESA, P.CODIGO_EMPRESA,\n"
    "                              NVL((SELECT SUM(T.QUANTIDADE_EXPEDIDO)"
    " FROM NAVIR_VEN.CONTAINER_PRODUTO T\n"
    "                                    WHERE T.ID_CONTAINER = CP.ID_CONTAINER\n"
    "                                      AND T.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
    "                                      AND T.CODIGO_EMPRESA <> P.CODIGO_EMPRESA), 0), 0)\n"
    "                         TRANSF_QUANTIDADE_EXPEDIDO,\n"
    "                       DECODE(CP.CODIGO_EMPRESA, P.CODIGO_EMPRESA,\n"
    "                              NVL((SELECT SUM(T.PESO_EXPEDIDO)"
    " FROM NAVIR_VEN.CONTAINER_PRODUTO T\n"
    "                                    WHERE T.ID_CONTAINER = CP.ID_CONTAINER\n"
    "                                      AND T.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
    "                                      AND T.CODIGO_EMPRESA <> P.CODIGO_EMPRESA), 0), 0)\n"
    "                         TRANSF_PESO_EXPEDIDO,\n"
    "                       DECODE(CP.CODIGO_EMPRESA, P.CODIGO_EMPRESA,\n"
    "                              NVL((SELECT SUM(T.PESO_BRUTO_EXPEDIDO)"
    " FROM NAVIR_VEN.CONTAINER_PRODUTO T\n"
    "                                    WHERE T.ID_CONTAINER = CP.ID_CONTAINER\n"
    "                                      AND T.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
    "                                      AND T.CODIGO_EMPRESA <> P.CODIGO_EMPRESA), 0), 0)\n"
    "                         TRANSF_PESO_BRUTO_EXPEDIDO,\n"
    "                       I.ID_ORDEM_VENDA, PR.CODIGO_PRODUTO, PR.DESCRICAO DESCRICAO_PRODUTO,\n"
    "                       DECODE((SELECT COUNT(*) FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER K\n"
    "                                WHERE K.ID_CONTAINER = CP.ID_CONTAINER\n"
    "                                  AND K.CODIGO_EMPRESA = CP.CODIGO_EMPRESA\n"
    "                                  AND K.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO),"
    " 0, 'Não', 'Sim')\n"
    "                         CRITERIOS\n"
    "                  FROM NAVIR_VEN.CONTAINER_PRODUTO CP, NAVIR_VEN.CONTAINER C,"
    " NAVIR_VEN.INVOICE I,\n"
    "                       NAVIR_VEN.PEDIDO P, NAVIR_VEN.PRODUTO PR\n"
    "                 WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "                   AND C.ID_INVOICE = I.ID_INVOICE\n"
    "                   AND P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
    "                   AND CP.ID_CONTAINER = C.ID_CONTAINER\n"
    "                   AND PR.SEQUENCIAL_PRODUTO(+) = CP.SEQUENCIAL_PRODUTO) X) Y\n"
    " ORDER BY Y.ID_CONTAINER, Y.SEQUENCIA_EMBARQUE, Y.CODIGO_EMPRESA";

// What Upd_ContainerProduto writes. The key is the row's container, company
// and product, and its own key when it has one (two rows may share company
// and product).
const char* const kColunasContainerProduto[] = {
    "ID_CONTAINER_PRODUTO",
    "ID_CONTAINER",
    "CODIGO_EMPRESA",
    "SEQUENCIA_EMBARQUE",
    "SEQUENCIAL_PRODUTO",
    "TIPO_UNIDADE",
    "QUANTIDADE",
    "QUANTIDADE_EXPEDIDO",
    "PESO_EXPEDIDO",
    "PESO_BRUTO_EXPEDIDO",
    "VALOR",
    "VALOR_UNITARIO_FOB",
    "VALOR_FRETE",
    "PERMITE_CARREGAR_PRODUCAO_DIA",
    "DESATIVAR_CONTRATO",
    "DESATIVAR_TOLERANCIA_EXPEDICAO",
    "VALOR_DESCONTO_TRANSFERENCIA",
};
// The row's own key is written on insert and not changed afterwards; an update uses it as part of
// the condition that finds the row.
const char* const kSoInsercaoContainerProduto[] = {"ID_CONTAINER_PRODUTO"};

// The remittance note's items: the warehouse company, the note's quantity,
// weight and unit, the remittance's quantity and the order item's prices
// (the first item of the product, when the order sells it at several).
const char* const kNotaRemessaSQL =
    "SELECT /*PROG# 7313*/ RA.CODIGO_EMPRESA_ARMAZENAGEM, ISP.SEQUENCIAL_PRODUTO,"
    " PR.CODIGO_PRODUTO,\n"
    "       PR.DESCRICAO DESCRICAO_PRODUTO, ISP.TIPO_UNIDADE_MEDIDA, RI.QUANTIDADE"
    " QUANTIDADE_REMESSA,\n"
    "       OVI.VALOR_UNITARIO, OVI.VALOR_UNITARIO_FOB, OVI.VALOR_FRETE, ISP.QUANTIDADE,"
    " ISP.PESO\n"
    "  FROM NAVIR_VEN.REMESSA_ARMAZENAGEM RA, NAVIR_MAT.NOTA_SAIDA N,"
    " NAVIR_VEN.ITEM_SAIDA_PRODUTO ISP,\n"
    "       NAVIR_VEN.ORDEM_VENDA_ITEM OVI, NAVIR_VEN.REMESSA_ARMAZENAGEM_ITEM RI,"
    " NAVIR_VEN.PRODUTO PR\n"
    " WHERE RA.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND N.SEQUENCIAL_PEDIDO = RA.SEQUENCIAL_PEDIDO\n"
    "   AND N.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_remessa\n"
    "   AND ISP.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
    "   AND OVI.ID_ORDEM_VENDA_ITEM = (SELECT MIN(X.ID_ORDEM_VENDA_ITEM)"
    " FROM NAVIR_VEN.ORDEM_VENDA_ITEM X\n"
    "                                   WHERE X.ID_ORDEM_VENDA = RA.ID_ORDEM_VENDA\n"
    "                                     AND X.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO)\n"
    "   AND RI.ID_REMESSA_ARMAZENAGEM(+) = RA.ID_REMESSA_ARMAZENAGEM\n"
    "   AND RI.SEQUENCIAL_PRODUTO(+) = ISP.SEQUENCIAL_PRODUTO\n"
    "   AND PR.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO\n"
    " ORDER BY ISP.SEQUENCIAL_ITEM_SAIDA";

// The searches of the container and product cells. The remittance notes
// are those of the order's remittances to the container's warehouse; the
// products those the order has items of (the keys bound as values).
const char* const kPesquisaArmazemSQL =
    "SELECT /*PROG# 7313*/ ID_ARMAZEM_EXPORTACAO \"Código\", NOME \"Armazem Exportação\"\n"
    "  FROM NAVIR_VEN.ARMAZEM_EXPORTACAO";
// The order of the columns matters: the search cell takes the sixth one, SEQUENCIAL_NOTA_SAIDA, as
// its result. A column added or moved here requires the same change of `resultado` in
// CriaGradeContainers. Both binds are equalities, so a container without a warehouse finds no note
// at all.
const char* const kPesquisaNotaRemessaSQL =
    "SELECT /*PROG# 7313*/ N.NOTA_SAIDA \"Nota Saída\", N.DATA_EMISSAO \"Emissão\",\n"
    "       N.SEQUENCIAL_PEDIDO \"Pedido\", N.CODIGO_CLIENTE \"Cliente\","
    " C.RAZAO_SOCIAL \"Razão Social\",\n"
    "       N.SEQUENCIAL_NOTA_SAIDA \"Código\"\n"
    "  FROM NAVIR_MAT.NOTA_SAIDA N, NAVIR_FIN.CLIENTE C, NAVIR_VEN.REMESSA_ARMAZENAGEM R\n"
    " WHERE R.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "   AND R.ID_ARMAZEM_EXPORTACAO = :id_armazem_exportacao\n"
    "   AND N.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
    "   AND C.CODIGO_CLIENTE = N.CODIGO_CLIENTE";
// No filter on active carriers: an inactive one can be picked from the list and is refused
// afterwards, by the cell's validation or before the post.
const char* const kPesquisaTransportadoraSQL =
    "SELECT /*PROG# 7313*/ SEQUENCIAL_TRANSPORTADORA \"Transportadora\","
    " RAZAO_SOCIAL \"Razão Social\"\n"
    "  FROM NAVIR_VEN.TRANSPORTADORA";
const char* const kPesquisaEmpresaSQL =
    "SELECT /*PROG# 7313*/ CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\"\n"
    "  FROM NAVIR_FIS.EMPRESA";
// EXISTS instead of a join keeps a product to one line even when the order sells it in several
// items, for instance at two prices.
const char* const kPesquisaProdutoSQL =
    "SELECT /*PROG# 7313*/ P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_VEN.PRODUTO P\n"
    " WHERE EXISTS (SELECT 1 FROM NAVIR_VEN.ORDEM_VENDA_ITEM I\n"
    "                WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "                  AND I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)";

// A container's search cell: the field its cell shows, the key a choice
// is stored into and the description that key names (`descricao` :=
// `coluna` of `tabela` by `chave`).
struct Codigo {
  // The field behind the visible cell. It may be the stored key itself, as for the warehouse, or a
  // text read through a join, as for the remittance note.
  const char* campo;
  // The field that Q_Container keeps the choice in. The description is looked up from this one and
  // not from what the cell shows.
  const char* guarda;
  const char* tabela;
  const char* coluna;
  const char* chave;
  const char* descricao;
};
// Cell and stored key are the same field here, so emptying the cell already empties the key and
// ValidaCelula has just the warehouse's name left to refresh.
const Codigo kArmazem{"ID_ARMAZEM_EXPORTACAO",        "ID_ARMAZEM_EXPORTACAO",
                      "NAVIR_VEN.ARMAZEM_EXPORTACAO", "NOME",
                      "ID_ARMAZEM_EXPORTACAO",        "DESCRICAO_ARMAZEM"};
// The cell shows the note's number while the row stores the note's key, and the description is the
// cell's own field. Validation therefore rewrites the number from the stored key: a number typed
// by hand without a search gives way to that of the note already stored, and a change of note has
// to come through the search.
const Codigo kNotaRemessa{"NOTA_SAIDA", "SEQUENCIAL_NOTA_REMESSA", "NAVIR_MAT.NOTA_SAIDA",
                          "NOTA_SAIDA", "SEQUENCIAL_NOTA_SAIDA",   "NOTA_SAIDA"};
const Codigo kTransportadora{"SEQUENCIAL_TRANSPORTADORA", "SEQUENCIAL_TRANSPORTADORA",
                             "NAVIR_VEN.TRANSPORTADORA",  "RAZAO_SOCIAL",
                             "SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL_TRANSPORTADORA"};

// Null counts as 0, so a parameter that is not filled in and one set to 0 are treated alike, and
// so are a missing sales order and an order key of 0.
bool Zero(const rtl::Variant& v) { return v.IsNull() || v.AsDouble() == 0; }

// Does not return: Abort raises the silent EAbort once the user has closed the message. Called
// from a before-post or validation handler it stops the post or the edit, and the callers rely on
// that by having no return after it.
void Para(const std::string& mensagem, vcl::TMsgDlgType tipo) {
  vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
  rtl::Abort();
}

// Closing the box without choosing counts as a no, because the comparison is with mrYes alone.
bool Confirma(const std::string& pergunta) {
  return vcl::MessageDlg(pergunta, vcl::TMsgDlgType::mtConfirmation,
                         {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) == vcl::mrYes;
}

void Informa(const char* mensagem) {
  vcl::MessageDlg(mensagem, vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
}

// Whether the entity of `codigo` (ID_ENTIDADE of `tabela` by `chave`) is
// active; a code of 0 or none names no one and passes.
bool Ativo(const rtl::Variant& codigo, const char* tabela, const char* chave) {
  // The test comes before the lookup, so an optional carrier or supplier that was left empty costs
  // no query and raises no complaint.
  if (codigo.IsNull() || codigo.AsDouble() == 0) return true;
  return ParteAtiva(tabela, "ID_ENTIDADE", chave, codigo);
}
bool Ativo(const db::TField& codigo, const char* tabela, const char* chave) {
  return Ativo(codigo.Value(), tabela, chave);
}

// A cell of the grid editable or read-only, in its style; a search cell's
// button follows its editability.
void Estado(vcl::TcxGridDBColumn* c, bool editavel, vcl::TcxStyle* estilo) {
  c->SetEditing(editavel);
  c->SetContentStyle(estilo);
  // Leaving the button enabled on a locked cell would let a search run, and its choice is written
  // straight into Q_Container without passing the cell's own editing lock.
  if (c->Properties().Kind() == vcl::TcxEditKind::ButtonEdit) {
    c->Properties().SetButtonEnabled(editavel);
  }
}

// The description of the cell's stored code (Null without a code).
void Descreve(const Codigo& c, db::TDataSet& ds) {
  // Works from the stored key, so it can be called after a search as well as after validation. The
  // caller has to store the key first, otherwise the description of the previous one is written.
  ds.FieldByName(c.descricao)
      .SetValue(BuscaValor(c.tabela, c.coluna, c.chave, ds.FieldByName(c.guarda).Value()));
}

// Validating a search cell: an emptied cell clears the code it stands for;
// the description follows the stored code.
void ValidaCelula(const Codigo& c, db::TDataSet& ds) {
  // For the remittance note this is how a link is removed: the user blanks the number, the key is
  // still there, and it is cleared here. Without it Descreve would bring the old number straight
  // back.
  if (ordem::Vazio(ds.FieldByName(c.campo)) && !ds.FieldByName(c.guarda).IsNull()) {
    ds.FieldByName(c.guarda).Clear();
  }
  Descreve(c, ds);
}

}  // namespace

void TF_OrdemVendaExportacaoDetalhe::CriaContainers() {
  // The order of these calls matters. The grids take the data sources made here, the product level
  // names the container level as its master, and the scroll handler set here touches both grids
  // and the release buttons. Q_Container must therefore not be opened before all of them exist.
  CriaDadosContainers();
  CriaGradeContainers();
  CriaGradeProdutosContainer();
  CriaLiberacao();
  // Moving and copying containers.
  CriaMoverCopiar();
  // The application owns the dialog, and component names must be unique within their owner. When
  // another detail window has already created one, this instance is left without a name instead of
  // clashing with it. The dialog comes last because it is given DS_Container.
  dlgContainer = vcl::Create<TF_OrdemVendaExportacaoDetalheContainer>(
      vcl::Application(),
      vcl::Application().FindComponent("F_OrdemVendaExportacaoDetalheContainer") == nullptr
          ? "F_OrdemVendaExportacaoDetalheContainer"
          : "",
      static_cast<DetalheDaOrdem&>(*this), *DS_Container);
}

void TF_OrdemVendaExportacaoDetalhe::AbreParametrosExportacao() {
  // Opens the export parameters once; later calls find the dataset active and leave it as it is.
  if (!Q_ParametroExportacao->Active()) buscaParametrosExp();
}

void TF_OrdemVendaExportacaoDetalhe::CriaDadosContainers() {
  Q_Container = Consulta("Q_Container", kContainerSQL);
  // Posts stay in the client's cache until they are applied. Here that happens right after each
  // post or delete, through GravaImediato in the after-post and after-delete handlers, so a
  // container is stored without waiting for the order's own save.
  Q_Container->SetCachedUpdates(true);
  Upd_Container = std::make_unique<db::TUpdateSQL>();
  Upd_Container->SetName("Upd_Container");
  // The insert and update statements are built from the column list. SEQUENCIAL_PEDIDO, SITUACAO
  // and the fields read through joins are not in it: they can be changed in the row to keep the
  // screen right without being written to the table.
  ordem::MontaUpd(*Upd_Container, {.marca = "/*PROG# 7313*/",
                                   .tabela = "NAVIR_VEN.CONTAINER",
                                   .chave = "ID_CONTAINER",
                                   .colunas = kColunasContainer,
                                   .so_insercao = kSoInsercaoContainer});
  Q_Container->SetUpdateObject(Upd_Container.get());
  DS_Container = std::make_unique<db::TDataSource>();
  DS_Container->SetDataSet(Q_Container.get());
  Q_Container->BeforeInsert = [this](db::TDataSet& ds) { Q_ContainerBeforeInsert(ds); };
  Q_Container->AfterInsert = [this](db::TDataSet& ds) { Q_ContainerAfterInsert(ds); };
  // The before-post handler settles the type code and may abort; the after-post handler then
  // relies on that code to decide about the import. Swapping their work would make the import act
  // on the previous type.
  Q_Container->BeforePost = [this](db::TDataSet& ds) { Q_ContainerBeforePost(ds); };
  Q_Container->AfterPost = [this](db::TDataSet& ds) { Q_ContainerAfterPost(ds); };
  Q_Container->AfterDelete = [this](db::TDataSet& ds) { Q_ContainerAfterDelete(ds); };
  Q_Container->AfterScroll = [this](db::TDataSet& ds) { Q_ContainerAfterScroll(ds); };
  Q_Container->AfterOpen = [this](db::TDataSet& ds) { Q_ContainerAfterOpen(ds); };

  Q_ContainerProduto = Consulta("Q_ContainerProduto", kContainerProdutoSQL);
  // Cached for the same reason as the containers: a product row is applied on its own as soon as
  // it is posted or deleted.
  Q_ContainerProduto->SetCachedUpdates(true);
  Upd_ContainerProduto = std::make_unique<db::TUpdateSQL>();
  Upd_ContainerProduto->SetName("Upd_ContainerProduto");
  ordem::MontaUpd(*Upd_ContainerProduto,
                  {.marca = "/*PROG# 7313*/",
                   .tabela = "NAVIR_VEN.CONTAINER_PRODUTO",
                   .chave = "ID_CONTAINER;CODIGO_EMPRESA;SEQUENCIAL_PRODUTO;ID_CONTAINER_PRODUTO?",
                   .colunas = kColunasContainerProduto,
                   .so_insercao = kSoInsercaoContainerProduto,
                   .valor_atualizacao = [](const std::string& coluna) -> std::string {
                     // A row whose sequence was left empty is stored as 1, the same value the
                     // import of a remittance note gives its rows.
                     if (coluna == "SEQUENCIA_EMBARQUE") return "NVL(:SEQUENCIA_EMBARQUE, 1)";
                     // The billing row is shown net of its transfers: what is stored
                     // has them back.
                     for (const char* netado :
                          {"QUANTIDADE_EXPEDIDO", "PESO_EXPEDIDO", "PESO_BRUTO_EXPEDIDO"}) {
                       // Undoes the subtraction made by kContainerProdutoSQL. Say the billing row
                       // holds 100 and the transfers took 30: the grid shows 70, the user changes
                       // it to 80, and 80 + 30 = 110 is stored. Without it each save of a billing
                       // row would take the transfers off once more. An empty quantity stays
                       // empty, since null plus a number is null in the database, and the totals
                       // then fall back on the ordered quantity.
                       if (coluna == netado) {
                         return ":" + coluna + " + NVL(:TRANSF_" + coluna + ", 0)";
                       }
                     }
                     return "";
                   }});
  Q_ContainerProduto->SetUpdateObject(Upd_ContainerProduto.get());
  DS_ContainerProduto = std::make_unique<db::TDataSource>();
  DS_ContainerProduto->SetDataSet(Q_ContainerProduto.get());
  Q_ContainerProduto->AfterOpen = [this](db::TDataSet& ds) { Q_ContainerProdutoAfterOpen(ds); };
  Q_ContainerProduto->AfterPost = [this](db::TDataSet& ds) { Q_ContainerProdutoAfterPost(ds); };
  Q_ContainerProduto->AfterDelete = [this](db::TDataSet& ds) { Q_ContainerProdutoAfterDelete(ds); };

  // Counts what the database holds for the container, not what Q_ContainerProduto has loaded, so
  // it also sees rows added by another host.
  Q_VerificaProduto =
      Consulta("Q_VerificaProduto",
               "SELECT /*PROG# 7313*/ COUNT(1) QUANTIDADE"
               " FROM NAVIR_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = :ID_CONTAINER");
  // Feeds the combo of the VALOR column. The alias is needed because the column shows the list's
  // field of its own name. A 0 in either bind switches that condition off: product 0 lists the
  // prices of all the order's items. A null does not, as a comparison with null is not true and
  // leaves the list empty.
  Q_LocalizaItem = Consulta("Q_LocalizaItem",
                            "SELECT /*PROG# 7313*/ I.VALOR_UNITARIO VALOR,"
                            " COUNT(*) OVER () QUANTIDADE\n"
                            "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM I\n"
                            " WHERE (I.ID_ORDEM_VENDA = :id_ordem_venda OR :id_ordem_venda = 0)\n"
                            "   AND (I.SEQUENCIAL_PRODUTO = :sequencial_produto"
                            " OR :sequencial_produto = 0)\n"
                            " ORDER BY I.ID_ORDEM_VENDA_ITEM");
  DS_LocalizaItem = std::make_unique<db::TDataSource>();
  DS_LocalizaItem->SetDataSet(Q_LocalizaItem.get());
  // Feeds the combo of VALOR_UNITARIO_FOB, with the same meaning of 0 in the binds as in
  // Q_LocalizaItem.
  Q_LocalizaProduto =
      Consulta("Q_LocalizaProduto",
               "SELECT /*PROG# 7313*/ I.VALOR_UNITARIO_FOB, I.VALOR_FRETE, I.VALOR_UNITARIO,"
               " COUNT(*) OVER () QUANTIDADE\n"
               "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM I\n"
               " WHERE (I.ID_ORDEM_VENDA = :id_ordem_venda OR :id_ordem_venda = 0)\n"
               "   AND (I.SEQUENCIAL_PRODUTO = :sequencial_produto OR :sequencial_produto = 0)\n"
               " ORDER BY I.ID_ORDEM_VENDA_ITEM");
  Q_LocalizaProduto->AfterOpen = [](db::TDataSet& ds) {
    ds.FieldByName("VALOR_UNITARIO_FOB").SetDisplayFormat(",#0.000");
  };
  DS_LocalizaProduto = std::make_unique<db::TDataSource>();
  DS_LocalizaProduto->SetDataSet(Q_LocalizaProduto.get());

  // Neither style stands for open or locked by itself. The warehouse, carrier and plate cells turn
  // grey when they can be edited, whereas the stuffing date turns grey when it cannot, so look at
  // the call of Estado before reading a meaning into a colour.
  cxStyleCinza = vcl::Create<vcl::TcxStyle>(*this, "cxStyleCinza");
  cxStyleCinza->SetColor(vcl::RGB(207, 207, 207));
  cxStyleNormal = vcl::Create<vcl::TcxStyle>(*this, "cxStyleNormal");
  cxStyleNormal->SetColor(vcl::RGB(223, 223, 255));
}

void TF_OrdemVendaExportacaoDetalhe::CriaGradeContainers() {
  // The containers under their invoice, several selectable; the stuffing
  // type "Local" or "Terceirizado", nothing else, posted at once.
  auto fixa = [](const char* campo, const char* legenda) {
    return framework::ColunaDeGrade{.campo = campo, .legenda = legenda, .edita = false};
  };
  // The hidden columns are not decoration. DTVContainerCanFocusRecord reads TIPO_ESTUFAGEM and
  // INICIOU_EXPEDICAO from the focused record by column index, and the key columns tie the level
  // to its invoice and its products. Removing one breaks its reader.
  auto oculta = [](const char* campo) {
    return framework::ColunaDeGrade{.campo = campo, .legenda = campo, .visivel = false};
  };
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGrid1",
               .lugar = nullptr,
               .nome = "DTVContainer",
               .fonte = DS_Container.get(),
               .chave = "ID_CONTAINER",
               .mestre = "DTVInvoice",
               .chave_mestre = "ID_INVOICE",
               .chave_detalhe = "ID_INVOICE",
               .colunas = {{"NUMERO_CONTAINER", "No. Container"},
                           {"DATA_CARREGAMENTO", "Data Estufagem"},
                           {.campo = "DESC_TIPO_ESTUFAGEM",
                            .legenda = "Tipo Estufagem",
                            .tipo = C::Combo,
                            .posta = true,
                            .itens = {"Local", "Terceirizado"},
                            .fixa = true},
                           {"ID_ARMAZEM_EXPORTACAO", "Armazem", C::Busca},
                           fixa("DESCRICAO_ARMAZEM", "Nome Armazem"),
                           {"NOTA_SAIDA", "NF Remessa", C::Busca},
                           {"SEQUENCIAL_TRANSPORTADORA", "Transportadora", C::Busca},
                           fixa("RAZAO_SOCIAL_TRANSPORTADORA", "Razão Social Transportadora"),
                           {"PLACA_VEICULO", "Placa Veículo", C::Maiusculas},
                           {"LACRE", "Lacre"},
                           {"LACRE_SIF", "Lacre SIF"},
                           {"DATA_TAXA_CAMBIO", "Data Câmbio"},
                           {"VALOR_TAXA_CAMBIO", "Valor Câmbio", C::Texto, ",0.0000"},
                           {"OBSERVACAO_EXPEDICAO", "Observação Expedição", C::Memo},
                           {"VALOR_FRETE", "Frete", C::Texto, ",0.000"},
                           fixa("SEQUENCIAL_PEDIDO", "Pedido Venda"),
                           fixa("NUMERO_NOTA", "No. NF"),
                           fixa("DESCRICAO_SITUACAO", "Situação"),
                           oculta("ID_CONTAINER"),
                           oculta("ID_INVOICE"),
                           oculta("INICIOU_EXPEDICAO"),
                           oculta("TIPO_ESTUFAGEM")},
               .insere = false,
               .varios = true}});
  g.Liga(DTVContainer, "DTVContainer");
  LigaTeclas(*DTVContainer);
  // Reacts while the user is still choosing, before the post, so that the warehouse cells open or
  // close at once.
  DTVContainer->GetColumnByFieldName("DESC_TIPO_ESTUFAGEM")->Properties().OnChange =
      [this](vcl::TObject*) { DTVContainerTIPO_ESTUFAGEMPropertiesChange(); };
  // Remembers the record about to be focused, which the key handler below uses, and sets the
  // release buttons for it.
  DTVContainer->OnCanFocusRecord = [this](vcl::TcxGridDBTableView* v, vcl::TcxCustomGridRecord* r,
                                          bool& allow) { DTVContainerCanFocusRecord(v, r, allow); };
  DTVContainer->OnKeyDown = [this](vcl::TObject*, vcl::Word& key, vcl::TShiftState) {
    try {
      // No container has been focused yet, so there is nothing to fold.
      if (RecordContainer == nullptr) return;
      // Left closes the container alone, Right opens it together with what lies below it; that is
      // the meaning of the two arguments.
      if (key == vcl::VK_LEFT) RecordContainer->Collapse(false);
      if (key == vcl::VK_RIGHT) RecordContainer->Expand(true);
    } catch (...) {
      // A record gone since it was focused: the key does nothing.
    }
  };
  // The search cells: the button and F3 search the code, a choice is
  // stored and named; validating the cell names its code, and a carrier's
  // entity must be active. The remittance notes are the order's to the
  // container's warehouse, both keys bound.
  auto busca = [this](const Codigo& c, const char* sql) {
    // Builds one search cell from its Codigo. The inner handlers keep a reference to that Codigo
    // and run long after this method has ended, so it must be one of the constants at namespace
    // scope and not a local object.
    return framework::Busca{.edit = c.campo,
                            .vista = "DTVContainer",
                            .sql = [sql] { return std::string(sql); },
                            .escolha =
                                [this, &c](const rtl::Variant& v) {
                                  // The key goes in first, because Descreve looks the description
                                  // up from the stored key.
                                  Q_Container->FieldByName(c.guarda).SetValue(v);
                                  Descreve(c, *Q_Container);
                                },
                            .saida = [this, &c](vcl::TObject*) { ValidaCelula(c, *Q_Container); }};
  };
  framework::Busca nota = busca(kNotaRemessa, kPesquisaNotaRemessaSQL);
  // The position in the select list, counted from 1: number, issue date, order, customer, company
  // name, then the key of the note. The visible number will not do here, since
  // SEQUENCIAL_NOTA_REMESSA holds the key.
  nota.resultado = 6;
  // Evaluated when a search opens and not when the cell is built, so the warehouse is that of the
  // current row even if it was changed a moment before.
  nota.valores = [this] {
    return framework::Valores{
        {"id_ordem_venda", F("ID_ORDEM_VENDA").Value()},
        {"id_armazem_exportacao", Q_Container->FieldByName("ID_ARMAZEM_EXPORTACAO").Value()}};
  };
  buscas_.Cria(*this, {busca(kArmazem, kPesquisaArmazemSQL), std::move(nota),
                       busca(kTransportadora, kPesquisaTransportadoraSQL)});
  // Checks the carrier as typed, before it reaches the row.
  DTVContainer->GetColumnByFieldName("SEQUENCIAL_TRANSPORTADORA")->Properties().OnValidate =
      [](vcl::TObject*, vcl::TcxVariant& valor, std::string&, bool&) {
        // " 12 " is trimmed and checked as carrier 12. An empty cell or a text that is no number
        // gives no code, and the activity check is skipped for it.
        const std::optional<double> codigo =
            valor.IsNull() ? std::nullopt : rtl::TryStrToFloat(rtl::Trim(valor.ToText()));
        if (codigo && !Ativo(rtl::Variant(*codigo), "NAVIR_VEN.TRANSPORTADORA",
                             "SEQUENCIAL_TRANSPORTADORA")) {
          Para(texto::kTransportadoraInativa, vcl::TMsgDlgType::mtError);
        }
      };
}

void TF_OrdemVendaExportacaoDetalhe::CriaGradeProdutosContainer() {
  // The released containers' products under their container; the prices:
  // the order items' ones offered, any other typed, posted at once.
  auto fixa = [](const char* campo, const char* legenda, const char* formato = nullptr) {
    return framework::ColunaDeGrade{
        .campo = campo, .legenda = legenda, .formato = formato, .edita = false};
  };
  // A price column is a combo over one of the two price lists, and the list field it shows has the
  // column's own name; a further price column needs a list that returns a field so named.
  auto preco = [](const char* campo, const char* legenda, db::TDataSource* lista) {
    return framework::ColunaDeGrade{.campo = campo,
                                    .legenda = legenda,
                                    .tipo = C::Combo,
                                    .posta = true,
                                    .lista = lista,
                                    .mostra = campo};
  };
  auto soma = [](const char* campo) { return framework::SomaDeGrade{campo, ",0.000"}; };
  const framework::Grades g = framework::CriaGrades(
      *this,
      {{.grade = "cxGrid1",
        .lugar = nullptr,
        .nome = "DTVContainerProduto",
        .fonte = DS_ContainerProduto.get(),
        .chave = "ID_CONTAINER_PRODUTO",
        .mestre = "DTVContainer",
        .chave_mestre = "ID_CONTAINER",
        .chave_detalhe = "ID_CONTAINER",
        .colunas = {{"CODIGO_EMPRESA", "Empresa", C::Busca},
                    {"SEQUENCIA_EMBARQUE", "Seq."},
                    {"CODIGO_PRODUTO", "Produto", C::Busca},
                    fixa("DESCRICAO_PRODUTO", "Descrição"),
                    fixa("DESCRICAO_TIPO_UNIDADE", "Und"),
                    {"QUANTIDADE", "Quantidade Pedido", C::Texto, ",0.000"},
                    fixa("QUANTIDADE_EXPEDIDO", "Estufado (Und)"),
                    {"PESO_EXPEDIDO", "Estufado (Peso Liq.)", C::Texto, ",0.000"},
                    {"PESO_BRUTO_EXPEDIDO", "Estufado (Peso Bruto)", C::Texto, ",0.000"},
                    preco("VALOR", "Valor", DS_LocalizaItem.get()),
                    preco("VALOR_UNITARIO_FOB", "Unitário FOB", DS_LocalizaProduto.get()),
                    fixa("VALOR_TOTAL_FOB", "Total FOB", ",0.000"),
                    fixa("VALOR_FRETE", "Frete"),
                    fixa("VALOR_TOTAL", "Total Geral", ",0.000"),
                    {.campo = "ID_CONTAINER", .legenda = "ID_CONTAINER", .visivel = false}},
        .somas = {soma("QUANTIDADE"), soma("VALOR_TOTAL"), soma("VALOR_TOTAL_FOB"),
                  soma("QUANTIDADE_EXPEDIDO"), soma("PESO_EXPEDIDO"), soma("PESO_BRUTO_EXPEDIDO")},
        .insere = false,
        .rodape = true}});
  g.Liga(DTVContainerProduto, "DTVContainerProduto");
  LigaTeclas(*DTVContainerProduto);
  // The price lists belong to the product of the focused row, so they are read again whenever the
  // row changes. That is two queries for each move through the products.
  Q_ContainerProduto->AfterScroll = [this](db::TDataSet&) { AbreListasPreco(); };
  // The company's and the product's searches; F3 searches the product.
  buscas_.Cria(*this,
               {{.edit = "CODIGO_EMPRESA",
                 .vista = "DTVContainerProduto",
                 .sql = [] { return std::string(kPesquisaEmpresaSQL); },
                 .f3 = false},
                {.edit = "CODIGO_PRODUTO",
                 .vista = "DTVContainerProduto",
                 .sql = [] { return std::string(kPesquisaProdutoSQL); },
                 .valores =
                     [this] {
                       return framework::Valores{{"id_ordem_venda", F("ID_ORDEM_VENDA").Value()}};
                     }}});
  // The release acts on a container. Once the focus is on a product row both buttons go off, and
  // focusing a container sets them again from its own values.
  DTVContainerProduto->OnCanFocusRecord = [this](vcl::TcxGridDBTableView*,
                                                 vcl::TcxCustomGridRecord*, bool&) {
    b_LiberarExpedicao->SetEnabled(false);
    b_LiberarFaturamento->SetEnabled(false);
  };
}

void TF_OrdemVendaExportacaoDetalhe::CriaLiberacao() {
  // The release buttons and their menu items.
  LiberarDesfazerLiberaodaExpedio1 =
      vcl::NewMenuItem(*this, "LiberarDesfazerLiberaodaExpedio1", PopupMenu2->Items(),
                       "Liberar/Desfazer Liberação da Expedição", "Ctrl+E");
  LiberarDesfazerLiberaodaFaturamento =
      vcl::NewMenuItem(*this, "LiberarDesfazerLiberaodaFaturamento", PopupMenu2->Items(),
                       "Liberar/Desfazer Liberação do Faturamento", "Ctrl+F");
  b_LiberarExpedicao =
      BotaoDoMenu(Panel4, "b_LiberarExpedicao", texto::kLiberarExpedicao,
                  &TF_OrdemVendaExportacaoDetalhe::b_LiberarExpedicaoClick,
                  *LiberarDesfazerLiberaodaExpedio1, "Liberar/Desfazer Liberação da Expedição");
  b_LiberarFaturamento = BotaoDoMenu(Panel4, "b_LiberarFaturamento", texto::kLiberarFaturamento,
                                     &TF_OrdemVendaExportacaoDetalhe::b_LiberarFaturamentoClick,
                                     *LiberarDesfazerLiberaodaFaturamento,
                                     "Liberar/Desfazer Liberação do Faturamento");
  // Off until a container is focused or scrolled to; before that there are no values to judge by.
  b_LiberarExpedicao->SetEnabled(false);
  b_LiberarFaturamento->SetEnabled(false);
  // The hidden images of the buttons' glyphs; a release is offered first.
  const std::pair<vcl::TImage**, std::string_view> imagens[] = {
      {&Image1, ordem::glifo::LiberaExpedicao()},
      {&Image2, ordem::glifo::DesfazExpedicao()},
      {&Image3, ordem::glifo::LiberaFaturamento()},
      {&Image4, ordem::glifo::DesfazFaturamento()}};
  // Each entry points to the member that receives the image: i = 0 creates "Image1" and stores it
  // in Image1, and so on up to Image4. The images stay invisible and serve as stores that
  // setaBotaoLiberarExpedicao copies glyphs from.
  for (int i = 0; i < 4; ++i) {
    vcl::TImage*& imagem = *imagens[i].first;
    imagem = vcl::Create<vcl::TImage>(*this, "Image" + std::to_string(i + 1));
    imagem->SetParent(Panel4);
    imagem->SetVisible(false);
    imagem->Picture().LoadFromBytes(imagens[i].second);
  }
  b_LiberarExpedicao->Glyph().Assign(Image1->Picture().Graphic());
  b_LiberarFaturamento->Glyph().Assign(Image3->Picture().Graphic());
}

TF_OrdemVendaExportacaoDetalheContainer& TF_OrdemVendaExportacaoDetalhe::DialogoContainer() const {
  // Valid once CriaContainers has run; a caller that may come earlier has to test dlgContainer
  // itself, as Q_ContainerAfterScroll does.
  return *dlgContainer.Get();
}

void TF_OrdemVendaExportacaoDetalhe::AlteraContainer(bool osgt) {
  TF_OrdemVendaExportacaoDetalheContainer& dialogo = DialogoContainer();
  // Without the switch, what an earlier container's switch locked opens
  // again (the dialog serves every container).
  bool pode = true;
  // With the switch, editing needs the parameter to be exactly 1. A parameter that is missing or 0
  // shows the dialog locked.
  if (osgt) {
    const rtl::Variant editar = ParametroExp("OSGT_PERMITE_EDITAR_CONTAINER");
    pode = !editar.IsNull() && editar.AsDouble() == 1;
  }
  dialogo.HabilitaEdicao(pode);
  // Tested after the lock is set, so the dialog's state is right even when there is no container
  // to show.
  if (Q_Container->IsEmpty()) return;
  dialogo.AlteraRegistro(*Q_Container);
  // Reads the products again after the dialog was given the container, so the grid shows what the
  // database holds now.
  CarregaContainerProduto();
}

void TF_OrdemVendaExportacaoDetalhe::CarregaContainers() {
  // A changed parameter takes effect when the query is opened again, hence close, bind, open.
  // Callers that want to stay on their container must keep its key and locate it afterwards, as
  // LiberaContainer does.
  Q_Container->Close();
  Q_Container->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_Container->Open();
  // The products are read by order and not by container, so a reload of the containers brings all
  // their products with it and the grid spreads them by ID_CONTAINER.
  CarregaContainerProduto();
}

void TF_OrdemVendaExportacaoDetalhe::CarregaContainerProduto() {
  Q_ContainerProduto->Close();
  Q_ContainerProduto->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_ContainerProduto->Open();
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContainerBeforeInsert(db::TDataSet&) {
  db::TQuery& ordem = *Lista.MainTable;
  // Applies to the first container of an order that is being edited: the order is saved before the
  // container row is begun, then put back into edit so the user can carry on. With a container
  // already present, or an order not in edit, nothing is saved here.
  if (EmEdicao(ordem) && Q_Container->IsEmpty()) {
    Grava();
    ordem.Edit();
  }
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContainerAfterInsert(db::TDataSet& ds) {
  auto c = [&ds](const char* nome) -> db::TField& { return ds.FieldByName(nome); };
  // The key is drawn when the row is appended and not when it is saved, so a row that is cancelled
  // leaves a gap in the sequence. In return, the row has its key from the start and the handlers
  // can use it.
  c("ID_CONTAINER").SetAsFloat(ProximoSequencial("navir_ven.sq_container"));
  // Takes the invoice that is current at this moment; Q_Invoice has to stand on the right one
  // before a container is appended.
  c("ID_INVOICE").SetValue(Q_Invoice->FieldByName("ID_INVOICE").Value());
  // INICIOU_EXPEDICAO has to be 0 and not null: setaBotaoLiberarExpedicao keeps the shipping
  // button off while it is null. EXPORTACAO_INDIRETA at 0 keeps the supplier optional in the
  // checks before the post.
  for (const char* zero :
       {"VALOR_TAXA_CAMBIO", "VALOR_PREVISTO", "VALOR_ADIANTAMENTO", "INICIOU_EXPEDICAO",
        "SD_RE_DIFERENTE_INVOICE", "VALOR_FRETE", "VALOR_SEGURO", "DESTACA_FRETE_SEGURO_NOTA",
        "FATURAMENTO_ANTECIPADO", "EXPORTACAO_INDIRETA"}) {
    c(zero).SetAsFloat(0);
  }
  // Code and description have to agree. Q_ContainerBeforePost derives the code from the
  // description, so setting the code alone would be overwritten at the post.
  c("TIPO_ESTUFAGEM").SetAsString("L");
  c("DESC_TIPO_ESTUFAGEM").SetAsString("Local");
  c("CAMBIO").SetAsString("M");
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContainerBeforePost(db::TDataSet& ds) {
  auto c = [&ds](const char* nome) -> db::TField& { return ds.FieldByName(nome); };
  // The description decides and the code follows, whatever the code was before. The query shows
  // "L" as Local, "T" as Armazem and any other code as Ambos, so a row read as "A" comes in as
  // Ambos and leaves through the last branch as "A" again.
  const std::string descricao = c("DESC_TIPO_ESTUFAGEM").AsString();
  if (descricao == "Local") {
    c("TIPO_ESTUFAGEM").SetAsString("L");
    // A local container keeps nothing of a warehouse. Turning a warehouse container into a local
    // one drops its note and carrier here, before the checks below, which an emptied carrier then
    // passes. The seal is not in the list, as a local container may have one.
    for (const char* limpa :
         {"ID_ARMAZEM_EXPORTACAO", "DESCRICAO_ARMAZEM", "NOTA_SAIDA", "SEQUENCIAL_NOTA_REMESSA",
          "SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL_TRANSPORTADORA", "PLACA_VEICULO"}) {
      c(limpa).Clear();
    }
  } else if (descricao == "Armazem") {
    c("TIPO_ESTUFAGEM").SetAsString("T");
  } else {
    c("TIPO_ESTUFAGEM").SetAsString("A");
  }
  // Asked of "T" alone; a container of type "A" may be posted with these fields empty. The
  // remittance note is not demanded either, and its absence simply means that nothing is imported.
  if (c("TIPO_ESTUFAGEM").AsString() == "T") {
    for (const char* exigido :
         {"ID_ARMAZEM_EXPORTACAO", "SEQUENCIAL_TRANSPORTADORA", "PLACA_VEICULO", "LACRE"}) {
      if (Vazio(c(exigido))) Para(texto::kObrigatoriosArmazem, vcl::TMsgDlgType::mtError);
    }
  }
  if (c("EXPORTACAO_INDIRETA").AsFloat() == 1 && Vazio(c("CODIGO_FORNECEDOR_IND"))) {
    Para(texto::kFornecedorIndireta, vcl::TMsgDlgType::mtError);
  }
  // Repeats the check of the grid's carrier cell, because the row can also be filled by a search
  // or by the container dialog.
  if (!Ativo(c("SEQUENCIAL_TRANSPORTADORA"), "NAVIR_VEN.TRANSPORTADORA",
             "SEQUENCIAL_TRANSPORTADORA")) {
    Para(texto::kTransportadoraInativa, vcl::TMsgDlgType::mtError);
  }
  if (!Ativo(c("CODIGO_FORNECEDOR_IND"), "NAVIR_MAT.FORNECEDOR", "CODIGO_FORNECEDOR")) {
    Para(ordem::texto::Inativo("Fornecedor"), vcl::TMsgDlgType::mtError);
  }
  validaCambio(ds);
}

int TF_OrdemVendaExportacaoDetalhe::ContaProdutosContainer() {
  // The query is reopened for each call, so the answer is fresh. Within the write of
  // Q_ContainerAfterPost this is what makes the count see the state of that transaction.
  Q_VerificaProduto->Close();
  Q_VerificaProduto->ParamByName("ID_CONTAINER")
      .SetValue(Q_Container->FieldByName("ID_CONTAINER").Value());
  Q_VerificaProduto->Open();
  // A COUNT gives back exactly one row, also for a container with no products, so the field can be
  // read without testing for an empty result.
  return Q_VerificaProduto->FieldByName("QUANTIDADE").AsInteger();
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContainerAfterPost(db::TDataSet& ds) {
  // The container row and the products its remittance note brings are one
  // write, in the save's transaction or in one of their own: a save ended
  // half way leaves neither, and the next save imports the note. Whether to
  // import is read after the row is written, in that transaction, so that
  // of two hosts saving one container only the first imports: the second
  // waits for the row (or is refused it) and then finds the products.
  const bool armazem = ds.FieldByName("TIPO_ESTUFAGEM").AsString() == "T";
  bool importou = false;
  GravaImediato(*Q_Container, Alteracao::Postagem, [&] {
    const int produtos = ContaProdutosContainer();
    // All three must hold: type "T", a note chosen, and no product yet. The count is what keeps a
    // second post from importing the note again: a note of 4 items is imported at count 0, and the
    // next post finds 4 and leaves them alone.
    if (armazem && produtos == 0 && !ds.FieldByName("SEQUENCIAL_NOTA_REMESSA").IsNull()) {
      BuscaDadosProdutoNFRemessa();
      importou = true;
    }
  });
  if (armazem && !importou) CarregaContainerProduto();
  // Comes after the write, so that the invoice's total is worked out from the rows as stored.
  RecalculaTotalInvoice();
  // The release buttons follow the row as posted: its stuffing type is
  // fixed by the post, and the grid keeps its focus on the row, so the
  // focus handler does not set them again (a new row had them set for a
  // local container when it was appended).
  if (ds.Active() && !ds.IsEmpty()) {
    // The values come from the row itself and not from the grid's record, which may still hold
    // what it had before the post.
    setaBotaoLiberarExpedicao(
        ds.FieldByName("TIPO_ESTUFAGEM").Value(), ds.FieldByName("INICIOU_EXPEDICAO").Value(),
        ds.FieldByName("NUMERO_NOTA").Value(), ds.FieldByName("SEQUENCIAL_PEDIDO").Value());
  }
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContainerAfterDelete(db::TDataSet&) {
  // The deletion is applied before the total, which would otherwise still count the deleted
  // container.
  GravaImediato(*Q_Container, Alteracao::Exclusao);
  RecalculaTotalInvoice();
}

void TF_OrdemVendaExportacaoDetalhe::BuscaDadosProdutoNFRemessa() {
  // An item appears here when the order sells its product, because the prices come from the
  // order's item. An item of a product the order does not have is left out by the join, and a note
  // that yields no rows inserts nothing.
  auto itens = Consulta(kNotaRemessaSQL);
  itens->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  itens->ParamByName("sequencial_nota_remessa")
      .SetValue(Q_Container->FieldByName("SEQUENCIAL_NOTA_REMESSA").Value());
  itens->Open();
  // The rows go into the transaction of the container's write (see
  // Q_ContainerAfterPost): a failing row leaves none of them.
  auto grava = Consulta(
      "INSERT /*PROG# 7313*/ INTO NAVIR_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO,"
      " ID_CONTAINER,\n"
      "       CODIGO_EMPRESA, SEQUENCIA_EMBARQUE, SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE,\n"
      "       VALOR, VALOR_UNITARIO_FOB, VALOR_FRETE, QUANTIDADE_EXPEDIDO, PESO_EXPEDIDO,\n"
      "       VALOR_DESCONTO_TRANSFERENCIA, DESATIVAR_CONTRATO, DESATIVAR_TOLERANCIA_EXPEDICAO,\n"
      "       LOCAL_EXPEDICAO)\n"
      "VALUES (:id_container_produto, :id_container, :codigo_empresa, 1, :sequencial_produto,\n"
      "        :tipo_unidade, :quantidade, :valor, :valor_unitario_fob, :valor_frete,\n"
      "        :quantidade_expedido, :peso_expedido, 0, 0, 0, 'L')");
  for (itens->First(); !itens->Eof(); itens->Next()) {
    auto v = [&](const char* nome) { return itens->FieldByName(nome).Value(); };
    // Each row needs a key of its own; drawing it once outside the loop would give two items the
    // same one.
    grava->ParamByName("id_container_produto")
        .SetAsFloat(ProximoSequencial("navir_ven.sq_container_produto"));
    grava->ParamByName("id_container").SetValue(Q_Container->FieldByName("ID_CONTAINER").Value());
    grava->ParamByName("codigo_empresa").SetValue(v("CODIGO_EMPRESA_ARMAZENAGEM"));
    grava->ParamByName("sequencial_produto").SetValue(v("SEQUENCIAL_PRODUTO"));
    grava->ParamByName("tipo_unidade").SetValue(v("TIPO_UNIDADE_MEDIDA"));
    // The planned quantity is the remittance's and the stuffed one the note's. With 480 in the
    // remittance and 500 in the note, the row holds QUANTIDADE 480 and QUANTIDADE_EXPEDIDO 500. A
    // product without a remittance item has an empty planned quantity, since that join is an outer
    // one.
    grava->ParamByName("quantidade").SetValue(v("QUANTIDADE_REMESSA"));
    grava->ParamByName("valor").SetValue(v("VALOR_UNITARIO"));
    grava->ParamByName("valor_unitario_fob").SetValue(v("VALOR_UNITARIO_FOB"));
    grava->ParamByName("valor_frete").SetValue(v("VALOR_FRETE"));
    grava->ParamByName("quantidade_expedido").SetValue(v("QUANTIDADE"));
    grava->ParamByName("peso_expedido").SetValue(v("PESO"));
    grava->ExecSQL();
  }
}

// The rules before a post say what a row needs; what the joins read is
// never required of it.
static void NadaObrigatorio(db::TDataSet& ds) {
  for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetRequired(false);
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContainerAfterOpen(db::TDataSet& ds) {
  NadaObrigatorio(ds);
  if (ds.IsEmpty()) return;
  ds.FieldByName("VALOR_TAXA_CAMBIO").SetDisplayFormat(",0.0000");
  for (const char* centavos : {"VALOR_PREVISTO", "VALOR_ADIANTAMENTO", "VALOR_FECHAMENTO",
                               "FRETE_COMPANHIA", "VALOR_SEGURO"}) {
    ds.FieldByName(centavos).SetDisplayFormat(",0.00");
  }
  ds.FieldByName("VALOR_FRETE").SetDisplayFormat(",0.000");
  // The masks below come from the export parameters, which may not have been read yet when the
  // containers are opened first.
  if (!Q_ParametroExportacao->Active()) buscaParametrosExp();
  auto mascara = [this](const char* parametro) {
    const rtl::Variant m = ParametroExp(parametro);
    return m.IsNull() ? std::string() : rtl::Trim(m.AsString());
  };
  // The parameters' statement already ends these masks with ";0".
  ds.FieldByName("NUMERO_RE").SetEditMask(mascara("MASCARA_NUMERO_RE"));
  ds.FieldByName("NUMERO_SD").SetEditMask(mascara("MASCARA_NUMERO_SD"));
  const std::string numero = mascara("MASCARA_NUMERO_CONTAINER");
  // Set for a mask that is really there; without one the field keeps whatever mask it has. The
  // other two numbers take even an empty mask.
  if (!numero.empty()) ds.FieldByName("NUMERO_CONTAINER").SetEditMask(numero);
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContainerProdutoAfterOpen(db::TDataSet& ds) {
  NadaObrigatorio(ds);
  // A company typed into a row being edited must exist; the edit stops
  // otherwise.
  ds.FieldByName("CODIGO_EMPRESA").OnValidate = [](db::TField& campo) {
    // An empty company and values that arrive while the row is not being edited pass without a
    // query.
    if (Vazio(campo) || campo.DataSet() == nullptr || !EmEdicao(*campo.DataSet())) return;
    // The code is looked up by itself: any value coming back proves that the company exists, and
    // Null means that it does not.
    if (!BuscaValor("NAVIR_FIS.EMPRESA", "CODIGO_EMPRESA", "CODIGO_EMPRESA", campo.Value())
             .IsNull()) {
      return;
    }
    vcl::Application().MessageBox(texto::kEmpresaNaoLocalizada, kTituloAdvertencia,
                                  vcl::MB_OK | vcl::MB_ICONWARNING);
    rtl::Abort();
  };
  // A product code names the product, whose order item gives the prices.
  ds.FieldByName("CODIGO_PRODUTO").OnChange = [this](db::TField& campo) {
    db::TDataSet& p = *campo.DataSet();
    // The product's key has to be in the row before BuscaDadosProduto runs, because the price
    // lists it reopens are filtered by that key. Writing these other fields does not call this
    // handler again, as it belongs to CODIGO_PRODUTO alone.
    p.FieldByName("SEQUENCIAL_PRODUTO")
        .SetValue(
            BuscaValor("NAVIR_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", campo.Value()));
    p.FieldByName("DESCRICAO_PRODUTO")
        .SetValue(BuscaValor("NAVIR_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", campo.Value()));
    BuscaDadosProduto();
  };
  ds.FieldByName("PESO_EXPEDIDO").SetDisplayFormat(",0.000");
  ds.FieldByName("PESO_BRUTO_EXPEDIDO").SetDisplayFormat(",0.000");
  // TIPO_TRANSFERENCIA below is one of these parameters, so they must be open by now.
  if (!Q_ParametroExportacao->Active()) buscaParametrosExp();
  const rtl::Variant transferencia = ParametroExp("TIPO_TRANSFERENCIA");
  // The shipping sequence is shown for the value "F"; any other value, or none, hides the column,
  // and the stored sequence then stays as it is or becomes 1 on update.
  DTVContainerProduto->GetColumnByFieldName("SEQUENCIA_EMBARQUE")
      ->SetVisible(!transferencia.IsNull() && transferencia.AsString() == "F");
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContainerProdutoAfterPost(db::TDataSet&) {
  // Written first, then totalled: the invoice's total is taken from stored rows.
  GravaImediato(*Q_ContainerProduto);
  RecalculaTotalInvoice();
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContainerProdutoAfterDelete(db::TDataSet&) {
  GravaImediato(*Q_ContainerProduto, Alteracao::Exclusao);
  RecalculaTotalInvoice();
}

void TF_OrdemVendaExportacaoDetalhe::AbreListasPreco() {
  // A 0 stands for no product and opens the lists to the prices of all the order's items. A null
  // key, as in a new row whose product is not chosen yet, is turned into 0 further down, because a
  // null bind would match nothing and leave the combos empty.
  const rtl::Variant produto = Q_ContainerProduto->Active() && !Q_ContainerProduto->IsEmpty()
                                   ? Q_ContainerProduto->FieldByName("SEQUENCIAL_PRODUTO").Value()
                                   : rtl::Variant(0.0);
  for (db::TQuery* lista : {Q_LocalizaItem.get(), Q_LocalizaProduto.get()}) {
    lista->Close();
    lista->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
    lista->ParamByName("sequencial_produto")
        .SetValue(produto.IsNull() ? rtl::Variant(0.0) : produto);
    lista->Open();
  }
}

void TF_OrdemVendaExportacaoDetalhe::DTVContainerTIPO_ESTUFAGEMPropertiesChange() {
  db::TDataSet& ds = *Q_Container;
  // The code is set early for this one description so the cells can follow it now; the final code
  // is settled before the post.
  if (ds.FieldByName("DESC_TIPO_ESTUFAGEM").AsString() == "Armazem") {
    ds.FieldByName("TIPO_ESTUFAGEM").SetAsString("T");
  }
  const std::string tipo = ds.FieldByName("TIPO_ESTUFAGEM").AsString();
  auto estado = [this](const char* campo, bool editavel, vcl::TcxStyle* estilo) {
    Estado(DTVContainer->GetColumnByFieldName(campo), editavel, estilo);
  };
  // A type without a warehouse locks the four cells together. Their contents are left alone here
  // and are cleared at the post, so switching back before posting loses nothing.
  if (tipo != "T" && tipo != "A") {
    for (const char* campo :
         {"ID_ARMAZEM_EXPORTACAO", "NOTA_SAIDA", "SEQUENCIAL_TRANSPORTADORA", "PLACA_VEICULO"}) {
      estado(campo, false, cxStyleNormal);
    }
    return;
  }
  estado("ID_ARMAZEM_EXPORTACAO", true, cxStyleCinza);
  // The note can be chosen while the container has no products, since the import runs for an empty
  // container alone. A note changed later would not bring its products.
  const bool sem_produtos = ContaProdutosContainer() == 0;
  estado("NOTA_SAIDA", sem_produtos, sem_produtos ? cxStyleCinza : cxStyleNormal);
  estado("SEQUENCIAL_TRANSPORTADORA", true, cxStyleCinza);
  estado("PLACA_VEICULO", true, cxStyleCinza);
}

void TF_OrdemVendaExportacaoDetalhe::BuscaDadosProduto() {
  db::TQuery& p = *Q_ContainerProduto;
  // An order may sell the product in several items. They are ordered by key and the first is
  // taken, the same choice the import of a remittance note makes.
  auto item = Consulta(
      "SELECT /*PROG# 7313*/ I.TIPO_UNIDADE, I.VALOR_UNITARIO, I.VALOR_UNITARIO_FOB,"
      " I.VALOR_FRETE\n"
      "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM I, NAVIR_VEN.PRODUTO P\n"
      " WHERE I.ID_ORDEM_VENDA = :id_ordem_venda AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "   AND P.CODIGO_PRODUTO = :codigo_produto\n"
      " ORDER BY I.ID_ORDEM_VENDA_ITEM");
  item->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  item->ParamByName("codigo_produto").SetValue(p.FieldByName("CODIGO_PRODUTO").Value());
  item->Open();
  // A code that the order has no item for leaves unit and prices as they were; the price lists are
  // reopened in either case, now for the new product.
  if (!item->IsEmpty()) {
    const std::string tipo = item->FieldByName("TIPO_UNIDADE").AsString();
    p.FieldByName("TIPO_UNIDADE").SetAsString(tipo);
    p.FieldByName("VALOR").SetValue(item->FieldByName("VALOR_UNITARIO").Value());
    p.FieldByName("VALOR_UNITARIO_FOB").SetValue(item->FieldByName("VALOR_UNITARIO_FOB").Value());
    p.FieldByName("VALOR_FRETE").SetValue(item->FieldByName("VALOR_FRETE").Value());
    // Keeps the shown unit in step with the code as the query would: "P" is Peso, anything else
    // Unidade.
    p.FieldByName("DESCRICAO_TIPO_UNIDADE").SetAsString(tipo == "P" ? "Peso" : "Unidade");
  }
  AbreListasPreco();
}

void TF_OrdemVendaExportacaoDetalhe::Q_ContainerAfterScroll(db::TDataSet& ds) {
  // This method is also called directly, not just by the dataset's own scrolling.
  if (!ds.Active()) return;
  auto coluna = [this](const char* campo) { return DTVContainer->GetColumnByFieldName(campo); };
  auto produto = [this](const char* campo) {
    return DTVContainerProduto->GetColumnByFieldName(campo);
  };
  // A note issued for the container's sales order is the turning point of this method: from then
  // on the stuffing date and the products' codes, quantities and prices are locked.
  const bool sem_nota = ds.FieldByName("NUMERO_NOTA").IsNull();
  Estado(coluna("DATA_CARREGAMENTO"), sem_nota, sem_nota ? cxStyleNormal : cxStyleCinza);
  const std::string tipo = ds.FieldByName("TIPO_ESTUFAGEM").AsString();
  if (tipo != "T") {
    for (const char* campo :
         {"ID_ARMAZEM_EXPORTACAO", "NOTA_SAIDA", "SEQUENCIAL_TRANSPORTADORA", "PLACA_VEICULO"}) {
      Estado(coluna(campo), false, cxStyleNormal);
    }
  } else {
    Estado(coluna("ID_ARMAZEM_EXPORTACAO"), true, cxStyleCinza);
    // The count costs a query for each warehouse container scrolled to; with no row it is skipped
    // and taken as 0.
    const int produtos = ds.IsEmpty() ? 0 : ContaProdutosContainer();
    const bool com_remessa = !ds.FieldByName("SEQUENCIAL_NOTA_REMESSA").IsNull();
    // Three cases. No products: a note may be chosen and will be imported. Products but no note:
    // they were entered by hand, so the note is closed and the stuffed quantities are open.
    // Products and a note: the quantities came from the note and are closed.
    if (produtos == 0) {
      Estado(coluna("NOTA_SAIDA"), true, cxStyleCinza);
    } else if (!com_remessa) {
      Estado(coluna("NOTA_SAIDA"), false, cxStyleNormal);
      produto("QUANTIDADE_EXPEDIDO")->SetEditing(true);
      produto("PESO_EXPEDIDO")->SetEditing(true);
    } else {
      Estado(coluna("NOTA_SAIDA"), true, cxStyleCinza);
      produto("QUANTIDADE_EXPEDIDO")->SetEditing(false);
      produto("PESO_EXPEDIDO")->SetEditing(false);
    }
    Estado(coluna("SEQUENCIAL_TRANSPORTADORA"), true, cxStyleCinza);
    Estado(coluna("PLACA_VEICULO"), true, cxStyleCinza);
  }
  const rtl::Variant osgt = ParametroExp("UTILIZA_INTEGRACAO_OSGT");
  auto um = [this](const char* parametro) {
    const rtl::Variant v = ParametroExp(parametro);
    return !v.IsNull() && v.AsDouble() == 1;
  };
  // Locked when the integration is in use and neither permission is 1. Integration 1, invoice 0
  // and container empty is locked; the same with container 1 is not. With the integration 0 or
  // empty the permissions do not matter.
  const bool travado =
      !Zero(osgt) && !um("OSGT_PERMITE_EDITAR_INVOICE") && !um("OSGT_PERMITE_EDITAR_CONTAINER");
  for (const char* campo : {"CODIGO_PRODUTO", "QUANTIDADE", "VALOR_UNITARIO_FOB", "VALOR"}) {
    produto(campo)->SetEditing(sem_nota);
  }
  produto("CODIGO_PRODUTO")->Properties().SetButtonEnabled(sem_nota);
  // The condition is read as (a note exists or the parameter is not 1), which makes the prices
  // grey; otherwise the null style gives the cells back their default look.
  vcl::TcxStyle* precos =
      !sem_nota || !um("PERMITE_ALTERAR_VLR_CONTAINER") ? cxStyleCinza : nullptr;
  produto("VALOR_UNITARIO_FOB")->SetContentStyle(precos);
  produto("VALOR")->SetContentStyle(precos);
  // The integration's lock comes first and overrides the rest. Without a note rows may be added
  // and deleted. With one nothing may be deleted, and adding is allowed as long as the focus is
  // not on the product level, that is, for another container but not for more products.
  if (travado) {
    b_adiciona->SetEnabled(false);
    b_exclui->SetEnabled(false);
  } else if (sem_nota) {
    b_adiciona->SetEnabled(true);
    b_exclui->SetEnabled(true);
  } else {
    b_adiciona->SetEnabled(cxGrid1->FocusedView() != DTVContainerProduto);
    b_exclui->SetEnabled(false);
  }
  // The container dialog's quantity column: shown while the product row
  // has stuffed nothing, else hidden for a local container.
  if (!sem_nota && Q_ContainerProduto->Active() && dlgContainer.Get() != nullptr) {
    const bool nada = Q_ContainerProduto->FieldByName("QUANTIDADE_EXPEDIDO").IsNull() &&
                      Q_ContainerProduto->FieldByName("PESO_EXPEDIDO").IsNull();
    DialogoContainer()
        .DBTVContainerProdutoDetalhe->GetColumnByFieldName("QUANTIDADE")
        ->SetVisible(nada || tipo != "L");
  }
  // No container, nothing to release: both buttons go off and the hints and glyphs stay as they
  // were.
  if (ds.IsEmpty()) {
    b_LiberarExpedicao->SetEnabled(false);
    b_LiberarFaturamento->SetEnabled(false);
    return;
  }
  setaBotaoLiberarExpedicao(
      ds.FieldByName("TIPO_ESTUFAGEM").Value(), ds.FieldByName("INICIOU_EXPEDICAO").Value(),
      ds.FieldByName("NUMERO_NOTA").Value(), ds.FieldByName("SEQUENCIAL_PEDIDO").Value());
}

void TF_OrdemVendaExportacaoDetalhe::setaBotaoLiberarExpedicao(
    const rtl::Variant& vTipoEstufagem, const rtl::Variant& vIniciouExpedicao,
    const rtl::Variant& vNumeroNota, const rtl::Variant& vSequencialPedido) {
  // The sales order is the sign of a release: a release gives the container one and the undoing
  // takes it away. Both buttons therefore change to their undo look together, whichever of them
  // made the release.
  const bool liberado = !vSequencialPedido.IsNull();
  b_LiberarExpedicao->SetHint(liberado ? texto::kDesfazerExpedicao : texto::kLiberarExpedicao);
  b_LiberarFaturamento->SetHint(liberado ? texto::kDesfazerFaturamento
                                         : texto::kLiberarFaturamento);
  b_LiberarExpedicao->Glyph().Assign((liberado ? Image2 : Image1)->Picture().Graphic());
  b_LiberarFaturamento->Glyph().Assign((liberado ? Image4 : Image3)->Picture().Graphic());
  const std::string codigo =
      vTipoEstufagem.IsNull() ? "" : rtl::UpperCase(vTipoEstufagem.AsString());
  // The blank stands for a missing type and matches no case below, so both buttons stay off; it
  // also avoids reading the first character of an empty string.
  const char t = codigo.empty() ? ' ' : codigo[0];
  const bool aberto = Q_Container->Active();
  // Type "L" can go to shipping, "T" to invoicing, "A" to either. Shipping closes once loading has
  // begun, invoicing once a note exists. For "L" with loading 0 and no note, shipping is on and
  // invoicing off; for "A" with 3 lots loaded and a note, both are off. This holds for an undo as
  // well as for a release.
  b_LiberarExpedicao->SetEnabled(aberto && (t == 'L' || t == 'A') && !vIniciouExpedicao.IsNull() &&
                                 vIniciouExpedicao.AsDouble() == 0);
  b_LiberarFaturamento->SetEnabled(aberto && (t == 'T' || t == 'A') && vNumeroNota.IsNull());
}

void TF_OrdemVendaExportacaoDetalhe::DTVContainerCanFocusRecord(vcl::TcxGridDBTableView* Sender,
                                                                vcl::TcxCustomGridRecord* Record,
                                                                bool&) {
  // Kept for the arrow keys of the grid. The grid owns the record, so it can vanish when the data
  // is reloaded, which is why the key handler guards its use.
  RecordContainer = Record;
  try {
    auto valor = [&](const char* campo) {
      // Reads the record about to be focused and not Q_Container, which may still stand on the
      // previous row at this point.
      return Record->Values(Sender->GetColumnByFieldName(campo)->Index());
    };
    setaBotaoLiberarExpedicao(valor("TIPO_ESTUFAGEM"), valor("INICIOU_EXPEDICAO"),
                              valor("NUMERO_NOTA"), valor("SEQUENCIAL_PEDIDO"));
  } catch (...) {
    // A record whose values cannot be read leaves nothing to judge by, so both actions are closed
    // rather than kept as they were for the previous container.
    b_LiberarExpedicao->SetEnabled(false);
    b_LiberarFaturamento->SetEnabled(false);
  }
}

void TF_OrdemVendaExportacaoDetalhe::GravaOrdemParaLiberar() {
  // Moving the focus makes the control being edited hand over its value before the save. CanFocus
  // is asked first because setting the focus on a hidden or disabled control raises an exception.
  if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
  db::TQuery& ordem = *Lista.MainTable;
  // A pending edit of the order is saved before the database procedure runs, so the procedure
  // works on what the user sees. The order then goes back into edit. An order that is merely being
  // browsed is left as it is.
  if (ordem.Active() && ordem.State() == db::dsEdit) {
    Grava();
    ordem.Edit();
  }
}

void TF_OrdemVendaExportacaoDetalhe::LiberaContainer(int expedicao) {
  // Copied before the reload, which closes Q_Container and puts it back on its first row.
  const rtl::Variant container = Q_Container->FieldByName("ID_CONTAINER").Value();
  auto libera = Consulta(
      "BEGIN NAVIR_VEN.PKG_CONTAINER.LIBERAR_EXPEDICAO_FATURAMENTO(:id_invoice,"
      " :id_container, :expedicao); END;");
  libera->ParamByName("id_invoice").SetValue(Q_Container->FieldByName("ID_INVOICE").Value());
  libera->ParamByName("id_container").SetValue(container);
  // 1 releases for shipping and 0 for invoicing, as the two click handlers pass it.
  libera->ParamByName("expedicao").SetAsInteger(expedicao);
  libera->ExecSQL();
  // The procedure changes the row behind the dataset's back, so the sales order and what hangs on
  // it have to be read again.
  CarregaContainers();
  Q_Container->Locate("ID_CONTAINER", container);
  // Called by hand because Locate causes no scroll when the container found is already the current
  // row, and the buttons must show the new state in either case.
  Q_ContainerAfterScroll(*Q_Container);
}

void TF_OrdemVendaExportacaoDetalhe::DesfazLiberacaoContainer() {
  auto desfaz =
      Consulta("BEGIN NAVIR_VEN.PKG_CONTAINER.DESFAZER_LIBERAR_EXPED_FAT(:id_container); END;");
  desfaz->ParamByName("id_container").SetValue(Q_Container->FieldByName("ID_CONTAINER").Value());
  desfaz->ExecSQL();
  // Brings the row on screen in line with the procedure. SEQUENCIAL_PEDIDO is not among the
  // columns Upd_Container writes, so clearing it changes the display alone. The post still runs
  // the container's rules and its after-post work, so it can be refused even though the procedure
  // has already run; both callers handle that.
  Q_Container->Edit();
  Q_Container->FieldByName("SEQUENCIAL_PEDIDO").Clear();
  Q_Container->Post();
}

void TF_OrdemVendaExportacaoDetalhe::b_LiberarExpedicaoClick(vcl::TObject*) {
  // The container as it now stands in the database: another user may have
  // released it, or deleted it.
  auto atual = Consulta(
      "SELECT /*PROG# 7313*/ C.TIPO_ESTUFAGEM, C.SEQUENCIAL_PEDIDO,\n"
      "       DECODE(C.SEQUENCIAL_PEDIDO, NULL, NULL,"
      " SUBSTR(NAVIR_VEN.NOTAS_PEDIDO(C.SEQUENCIAL_PEDIDO), 1, 100))\n"
      "         NUMERO_NOTA,\n"
      "       (SELECT COUNT(*) FROM NAVIR_VEN.ITEM_PEDIDO IP, NAVIR_VEN.ITEM_PEDIDO_LOTE L\n"
      "         WHERE IP.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
      "           AND L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO) INICIOU_EXPEDICAO\n"
      "  FROM NAVIR_VEN.CONTAINER C WHERE C.ID_CONTAINER = :id_container");
  atual->ParamByName("id_container").SetValue(Q_Container->FieldByName("ID_CONTAINER").Value());
  atual->Open();
  // Stays Null when the container is no longer in the database.
  rtl::Variant pedido;
  if (!atual->IsEmpty()) {
    // Sets the button from the fresh values, and the button's own state is then the test for going
    // on. If another user has begun loading in the meantime, the button goes off and the click
    // ends below without a question.
    setaBotaoLiberarExpedicao(atual->FieldByName("TIPO_ESTUFAGEM").Value(),
                              atual->FieldByName("INICIOU_EXPEDICAO").Value(),
                              atual->FieldByName("NUMERO_NOTA").Value(),
                              atual->FieldByName("SEQUENCIAL_PEDIDO").Value());
    pedido = atual->FieldByName("SEQUENCIAL_PEDIDO").Value();
  } else {
    b_LiberarExpedicao->SetEnabled(false);
  }
  if (!b_LiberarExpedicao->Enabled()) return;
  GravaOrdemParaLiberar();
  const std::string numero = Q_Container->FieldByName("NUMERO_CONTAINER").AsString();
  // Whether this is a release or an undoing is decided by the sales order just read, not by the
  // one in the grid. A container released elsewhere a moment ago is therefore offered for undoing
  // instead of being released twice.
  if (!Zero(pedido)) {
    if (Confirma(texto::PerguntaCancelaExpedicao(numero))) {
      try {
        DesfazLiberacaoContainer();
        // The undoing does not reload the containers, so the locks and buttons are worked out
        // again from the changed row.
        Q_ContainerAfterScroll(*Q_Container);
        Informa(texto::kCanceladoExpedicao);
      } catch (const std::exception& e) {
        // Every failure, a refusal of the container's rules (which said
        // why) too: the undo ran in the database, the row did not take it.
        if (EmEdicao(*Q_Container)) Q_Container->Cancel();
        vcl::MessageDlg(std::string(texto::kProblemaCancelar) + "\r" + e.what(),
                        vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
      }
    }
  } else if (Confirma(texto::PerguntaLiberaExpedicao(numero))) {
    try {
      LiberaContainer(1);
      Informa(texto::kLiberadoExpedicao);
    } catch (const std::exception& e) {
      vcl::MessageDlg(std::string(texto::kProblemaLiberar) + "\r" + e.what(),
                      vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    }
  }
  // Reached after a yes, a no and a failure alike; just the early return above skips it.
  HabilitaMoeda(F("ID_ORDEM_VENDA").Value());
}

void TF_OrdemVendaExportacaoDetalhe::b_LiberarFaturamentoClick(vcl::TObject*) {
  GravaOrdemParaLiberar();
  const std::string numero = Q_Container->FieldByName("NUMERO_CONTAINER").AsString();
  if (Q_Container->FieldByName("SEQUENCIAL_PEDIDO").IsNull()) {
    if (Confirma(texto::PerguntaLiberaFaturamento(numero))) {
      // Asked after the confirmation and of the container's invoice, which has to be the current
      // one of Q_Invoice. The one field covers port, airport and place of loading, and the mode
      // chooses merely how the missing value is named.
      if (Q_Invoice->FieldByName("PORTO_ORIGEM").IsNull()) {
        const std::string modo = Q_Invoice->FieldByName("MODO_TRANSPORTE").AsString();
        vcl::MessageDlg(modo == "M"   ? texto::kSemPortoOrigem
                        : modo == "A" ? texto::kSemAeroportoOrigem
                                      : texto::kSemLocalEmbarque,
                        vcl::TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
        HabilitaMoeda(F("ID_ORDEM_VENDA").Value());
        return;
      }
      LiberaContainer(0);
      Informa(texto::kLiberadoFaturamento);
    }
  } else if (Confirma(texto::PerguntaCancelaFaturamento(numero))) {
    try {
      // A refusal by the container's rules arrives as EAbort with its message already shown, so no
      // second message follows and no success is reported. Other exceptions are not caught here
      // and go on to the caller.
      DesfazLiberacaoContainer();
    } catch (const rtl::EAbort&) {
      // A rule refused the post and said why.
      Q_Container->Cancel();
      HabilitaMoeda(F("ID_ORDEM_VENDA").Value());
      return;
    }
    Q_ContainerAfterScroll(*Q_Container);
    Informa(texto::kCanceladoFaturamento);
  }
  HabilitaMoeda(F("ID_ORDEM_VENDA").Value());
}

// ---- moving and copying containers ----

void TF_OrdemVendaExportacaoDetalhe::CriaMoverCopiar() {
  // The items are made before the buttons, which are built on them.
  MoverContainer1 =
      vcl::NewMenuItem(*this, "MoverContainer1", PopupMenu2->Items(), "Mover Container", "Ctrl+M");
  CopiarContainer1 = vcl::NewMenuItem(*this, "CopiarContainer1", PopupMenu2->Items(),
                                      "Copiar Container", "Ctrl+O");
  b_MoverContainer = BotaoDoMenu(Panel4, "b_MoverContainer", "Mover container para outra invoice",
                                 &TF_OrdemVendaExportacaoDetalhe::b_MoverContainerClick,
                                 *MoverContainer1, "Mover Container");
  b_CopiarContainer = BotaoDoMenu(Panel4, "b_CopiarContainer", "Copiar container",
                                  &TF_OrdemVendaExportacaoDetalhe::b_CopiarContainerClick,
                                  *CopiarContainer1, "Copiar Container");
}

void TF_OrdemVendaExportacaoDetalhe::CriaDialogosMoverCopiar() {
  // Gives the dialog its name when no component of the application has it yet, and an empty one
  // otherwise, since a second component of the same name under one owner is refused.
  auto nome = [](const char* n) { return vcl::Application().FindComponent(n) == nullptr ? n : ""; };
  dlgMoverContainer = vcl::Create<TF_OrdemVendaExportacaoDetalheMoverContainer>(
      vcl::Application(), nome("F_OrdemVendaExportacaoDetalheMoverContainer"),
      static_cast<DetalheDaOrdem&>(*this));
  dlgCopiarContainer = vcl::Create<TF_OrdemVendaExportacaoDetalheCopiarContainer>(
      vcl::Application(), nome("F_OrdemVendaExportacaoDetalheCopiarContainer"),
      static_cast<DetalheDaOrdem&>(*this));
}

// Both act on the current container: without one there is nothing to
// move or copy, and the dialog is not shown.
void TF_OrdemVendaExportacaoDetalhe::b_MoverContainerClick(vcl::TObject*) {
  if (!Q_Container->Active() || Q_Container->IsEmpty()) return;
  // The handler waits here, as the dialog is modal; it works with the container that is current in
  // the window it was opened from.
  dlgMoverContainer.Get()->ShowModal();
}

void TF_OrdemVendaExportacaoDetalhe::b_CopiarContainerClick(vcl::TObject*) {
  if (!Q_Container->Active() || Q_Container->IsEmpty()) return;
  dlgCopiarContainer.Get()->ShowModal();
}
