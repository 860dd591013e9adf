// The statements of the P family, from one table of lines. Every line says
// which statements hold it; the Veldrin statements are the guide statement
// with their differences, so a change to a shared line reaches all three.
#include "FamiliaP.h"
#include "PaginaP.h"

namespace editions {
namespace {

// Which statements a line belongs to.
enum Em : unsigned {
  // One bit per statement, so a line's membership is a mask and one AND tests it. A further
  // statement would need the next free bit, 8, and a place in kTodas, or it would miss the shared
  // lines.
  kGuia = 1,
  kVeldrin = 2,
  // The Veldrin statement that also carries the order's OBSERVACAO_CERTIFICADO, its grouping key
  // and the count of result rows per note.
  kObservacao = 4,
  // 2 | 4 = 6: lines both Veldrin statements hold. A line marked kVeldrin alone would be missing
  // from the observation statement.
  kVeldrins = kVeldrin | kObservacao,
  kTodas = kGuia | kVeldrins,
};

struct Linha {
  // Mask of Em bits. A selected column that is not an aggregate and its GROUP BY line must carry
  // the same mask, as PROD.SIF does with kVeldrins in both places; otherwise Oracle rejects the
  // statement that has only the column.
  unsigned em;
  // Points to a string literal, so it stays valid for the whole run. Commas and keywords are part
  // of the text, since nothing but a separator is added when lines are joined.
  const char* texto;
};

// The PESO expression, also summed over the whole result as PESO_TOTAL.
#define OST_PESO_P                                                                           \
  "DECODE(SUM(ITEM.PESO),0,0,DECODE(NVL(C.PERCENTUAL,0),0, SUM(ITEM.PESO), (SUM(ITEM.PESO) " \
  "* NVL(C.PERCENTUAL,0))/100))"

// Table order is statement order. The inner query groups the items and X turns its MIN/MAX pairs
// into one value or 'DIVERSOS'. The guide spans notes over the whole result: 101 to 105 gives "101
// a 105", a single note just "101"; the Veldrin statements keep one note per group. C is outer
// joined, so a product without a composition stays, and NVL leaves its sums unchanged. With
// PERCENTUAL 50 a weight of 200 becomes 100; with QUANTIDADE 3 a quantity of 10 becomes 30.
// QUANTIDADE_TOTAL counts grouped rows, not units. CLAUSULA_IN key 0 must hold the orders before
// the query runs.
constexpr Linha kLinhas[] = {
    {kTodas, "SELECT X.*"},
    {kGuia,
     "      , DECODE(NOTA_INI, NOTA_FIM, TO_CHAR(NOTA_INI), NOTA_INI||' a '||NOTA_FIM) NOTAS"},
    {kTodas,
     "      , DECODE(CONSIGNATARIO_INI, CONSIGNATARIO_FIM, CONSIGNATARIO_INI, 'DIVERSOS') "
     "CONSIGNATARIO"},
    {kTodas, "      , DECODE(DESTINO_INI, DESTINO_FIM, DESTINO_INI, 'DIVERSOS') DESTINO"},
    {kTodas,
     "      , DECODE(ENDERECO_DESTINO_INI, ENDERECO_DESTINO_FIM, ENDERECO_DESTINO_INI, "
     "'DIVERSOS') ENDERECO_DESTINO"},
    {kObservacao, "      , COUNT(1) OVER(PARTITION BY NOTAS) QTDE_ITEM_NOTA"},
    {kTodas,
     "  FROM (SELECT DECODE(C.DESCRICAO,NULL,NVL(PROD.DESCRICAO_CERTIFICADO,"
     "PROD.DESCRICAO_FATURAMENTO), C.DESCRICAO) DESCRICAO"},
    {kTodas, "             , PROD.ESPECIE_VOLUME NATUREZA_VOLUME"},
    {kTodas, "             , EMPRESA.CIDADE||' - '||EMPRESA.UF PONTO_EMBARQUE"},
    {kTodas, "             , EMPRESA.CIDADE CIDADE"},
    {kTodas, "             , EMPRESA.ENDERECO||' '||EMPRESA.NUMERO ENDERECO_ORIGEM"},
    {kTodas, "             , EMPRESA.RAZAO_SOCIAL REMETENTE"},
    {kTodas, "             , EMPRESA.RAZAO_SOCIAL EMBARCADOR"},
    {kTodas, "             , MAX(NVL(NOTA.MARCA, ' ')) MARCA"},
    {kTodas, "             , MIN(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_INI"},
    {kTodas, "             , MAX(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_FIM"},
    {kTodas, "             , EMPRESA.ESTABELECIMENTO_ORIGEM ESTABELECIMENTO_ORIGEM"},
    {kTodas,
     "             , SUBSTR(NAVIR_FRO.DESCRICAO_EQUIPAMENTO(ROMANEIO.CODIGO_VEICULO),1,100)||' "
     "PLACA: '||ROMANEIO.PLACA_VEICULO MEIO_TRANSPORTE"},
    {kTodas, "             , ROMANEIO.PLACA_VEICULO PLACA_VEICULO"},
    {kTodas, "             , MIN(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_INI"},
    {kTodas, "             , MAX(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_FIM"},
    {kTodas, "             , MIN(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_INI"},
    {kTodas, "             , MAX(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_FIM"},
    {kTodas, "             , TO_CHAR(ROMANEIO.DATA_SAIDA, 'HH24:MI') HORA_LACRE"},
    {kTodas, "             , ROMANEIO.NUMERO_LACRE NUMERO_LACRE"},
    {kGuia, "             , MIN(MIN(NOTA.NOTA_SAIDA)) OVER() NOTA_INI"},
    {kGuia, "             , MAX(MAX(NOTA.NOTA_SAIDA)) OVER() NOTA_FIM"},
    {kVeldrins, "             , NOTA.NOTA_SAIDA NOTAS"},
    {kTodas,
     "             , DECODE(NVL(C.QUANTIDADE,0), 0, SUM(ITEM.QUANTIDADE), SUM(ITEM.QUANTIDADE) * "
     "NVL(C.QUANTIDADE,0)) QUANTIDADE"},
    {kTodas, "             , " OST_PESO_P " PESO"},
    {kTodas, "             , COUNT(*) OVER() QUANTIDADE_TOTAL"},
    {kTodas, "             , SUM(" OST_PESO_P ") OVER() PESO_TOTAL"},
    {kTodas, "             , NOTA.DATA_EMISSAO DATA_EMISSAO"},
    {kGuia, "             , EMPRESA.SIF SIF"},
    {kVeldrins, "             , PROD.SIF SIF"},
    {kGuia, "             , PROD.SEQUENCIAL_PRODUTO SEQUENCIAL_PRODUTO"},
    {kTodas, "             , PED.SEQUENCIAL_PEDIDO SEQUENCIAL_PEDIDO"},
    {kObservacao, "             , PED.OBSERVACAO_CERTIFICADO OBSERVACAO_CERTIFICADO"},
    {kTodas, "             , PROD.CODIGO_PRODUTO CODIGO_PRODUTO"},
    {kTodas, "          FROM NAVIR_MAT.NOTA_SAIDA NOTA"},
    {kTodas, "             , NAVIR_FIN.CLIENTE"},
    {kTodas, "             , NAVIR_FIS.EMPRESA"},
    {kTodas, "             , NAVIR_VEN.ROMANEIO"},
    {kTodas, "             , NAVIR_VEN.ITEM_SAIDA_PRODUTO ITEM"},
    {kTodas, "             , NAVIR_VEN.PRODUTO PROD"},
    {kTodas, "             , NAVIR_VEN.PEDIDO PED"},
    {kTodas, "             , NAVIR_VEN.COMPOSICAO_CERTIFICADO C"},
    {kTodas, "         WHERE NOTA.CODIGO_CLIENTE = CLIENTE.CODIGO_CLIENTE"},
    {kTodas, "           AND NOTA.CODIGO_EMPRESA = EMPRESA.CODIGO_EMPRESA"},
    {kTodas, "           AND NOTA.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO"},
    {kTodas, "           AND NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA"},
    {kTodas, "           AND NOTA.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO"},
    {kTodas, "           AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO"},
    {kTodas, "           AND PED.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO"},
    {kTodas, "           AND ITEM.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO(+)"},
    {kTodas,
     "           AND PED.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM NAVIR.CLAUSULA_IN WHERE "
     "CHAVE=0)"},
    {kTodas, "           AND (NOTA.SITUACAO = 'G' OR NOTA.SITUACAO = 'I')"},
    {kTodas, "         GROUP BY PROD.DESCRICAO_CERTIFICADO"},
    {kTodas, "                , PROD.DESCRICAO_FATURAMENTO"},
    {kTodas, "                , PROD.ESPECIE_VOLUME"},
    {kGuia, "                , PROD.SEQUENCIAL_PRODUTO"},
    {kTodas, "                , PROD.CODIGO_PRODUTO"},
    {kTodas, "                , EMPRESA.CIDADE||' - '||EMPRESA.UF"},
    {kTodas, "                , EMPRESA.CIDADE"},
    {kTodas, "                , EMPRESA.ENDERECO||' '||EMPRESA.NUMERO"},
    {kTodas, "                , EMPRESA.RAZAO_SOCIAL"},
    {kTodas, "                , EMPRESA.RAZAO_SOCIAL"},
    {kTodas, "                , EMPRESA.ESTABELECIMENTO_ORIGEM"},
    {kTodas, "                , ROMANEIO.NUMERO_LACRE"},
    {kTodas, "                , ROMANEIO.DATA_SAIDA"},
    {kTodas, "                , ROMANEIO.CODIGO_VEICULO"},
    {kTodas, "                , ROMANEIO.PLACA_VEICULO"},
    {kTodas, "                , NOTA.DATA_EMISSAO"},
    {kVeldrins, "                , NOTA.NOTA_SAIDA"},
    {kTodas, "                , PED.SEQUENCIAL_PEDIDO"},
    {kObservacao, "                , PED.OBSERVACAO_CERTIFICADO"},
    {kGuia, "                , EMPRESA.SIF"},
    {kVeldrins, "                , PROD.SIF"},
    {kTodas, "                , C.QUANTIDADE"},
    {kTodas, "                , C.PERCENTUAL"},
    {kTodas, "                , C.DESCRICAO) X"},
    {kGuia, " ORDER BY CODIGO_PRODUTO"},
    {kVeldrins, " ORDER BY NOTAS, CODIGO_PRODUTO"},
};

#undef OST_PESO_P

// Gives a single bit, not a combined mask: with kVeldrins the plain Veldrin statement would also
// pick up the observation lines.
unsigned Marca(ConsultaP consulta) {
  switch (consulta) {
    case ConsultaP::Guia:
      return kGuia;
    case ConsultaP::Veldrin:
      return kVeldrin;
    case ConsultaP::VeldrinObservacao:
      return kObservacao;
  }
  // Reached only by a value outside the three enumerators; 0 matches no line, so the resulting
  // list is empty.
  return 0;
}

}  // namespace

// Builds the statement by filtering the table in one pass, keeping its order, which is what keeps
// the SQL clauses in sequence. The strings are copies the caller owns.
std::vector<std::string> LinhasConsultaP(ConsultaP consulta) {
  const unsigned marca = Marca(consulta);
  std::vector<std::string> linhas;
  for (const Linha& l : kLinhas) {
    // Any shared bit is enough: kVeldrins (6) & kObservacao (4) gives 4 and keeps the line, while
    // kGuia (1) & 4 gives 0 and drops it.
    if (l.em & marca) linhas.emplace_back(l.texto);
  }
  return linhas;
}

// The guide statement as one string instead of a list of lines.
std::string ConsultaGuiaPitocor() {
  std::string texto;
  for (const std::string& linha : LinhasConsultaP(ConsultaP::Guia)) {
    // The blank goes before each line except the first, so the last word of one line cannot run
    // into the next and the text has no blank at either end.
    texto += (texto.empty() ? "" : " ") + linha;
  }
  return texto;
}

}  // namespace editions

// Q_Relatorio must point to a live query, as it is dereferenced unchecked. The pointer itself is
// not reassigned here, although it is taken by reference.
void AbreConsultaGuiaPitocor(db::TQuery*& Q_Relatorio) {
  // The guide goes in as one joined text, not as the separate lines LinhasConsultaP returns.
  editions::familia_p::TrocaConsulta(*Q_Relatorio, {editions::ConsultaGuiaPitocor()});
}
