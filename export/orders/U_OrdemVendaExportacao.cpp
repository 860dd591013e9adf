#include "U_OrdemVendaExportacao.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "Grades.h"
#include "TiposComissao.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "detail/comum.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

vcl::ComponentRef<TF_OrdemVendaExportacao> F_OrdemVendaExportacao;

namespace {

using ordem::Vazio;

// The columns of NAVIR_VEN.ORDEM_VENDA that the update object writes.
constexpr std::array<const char*, 59> kColunas = {
    "ID_ORDEM_VENDA",
    "CODIGO_EMPRESA",
    "DESCRICAO",
    "NUMERO_REFERENCIA_FRIGORIFICO",
    "NUMERO_REFERENCIA_CLIENTE",
    "CODIGO_CLIENTE",
    "CODIGO_CONSIGNATARIO",
    "TIPO_CONSIGNATARIO",
    "CODIGO_NOTIFICADO",
    "PAIS_DESTINO",
    "PORTO_DESTINO",
    "ID_INCOTERMS",
    "SHIPPING_MARKS",
    "ID_FORMA_PAGAMENTO_EXPORTACAO",
    "CODIGO_MOEDA",
    "CODIGO_AGENTE",
    "PERCENTUAL_COMISSAO",
    "TIPO_COMISSAO",
    "DADOS_BANCO",
    "CODIGO_DESPACHANTE",
    "CODIGO_BANCO",
    "OBSERVACAO",
    "BANCO_EXTERIOR",
    "BANCO_CO_RESPONSAVEL",
    "BANCO_BRASIL",
    "OBSERVACAO_INCOTERMS",
    "VALOR_ADIANTAMENTO",
    "ENDERECO_CLIENTE",
    "ENDERECO_NOTIFICADO",
    "ENDERECO_CONSIGNATARIO",
    "ID_CONTRATO_CAMBIO_PREFERENCIA",
    "ID_DESTINO_ABATE",
    "TEXTO_ETIQUETA_INTERNA",
    "SHIPPER_BL",
    "USUARIO_CRIACAO",
    "VALIDITY",
    "TEMPERATURE",
    "PACKING",
    "SHIPMENTS_DATE",
    "INSURANCE",
    "EXIGENCIA",
    "REQUER_INSPECAO",
    "INSPETOR",
    "LICENCA_IMPORTACAO",
    "OUTRAS_INSTRUCOES",
    "OBSERVACAO_EXIGENCIA",
    "OBSERVACAO_CONDICAO",
    "SHIP_ANO_INICIO",
    "SHIP_SEMANA_INICIO",
    "SHIP_ANO_FINAL",
    "SHIP_SEMANA_FINAL",
    "ID_PROFORMA",
    "CATEGORIA",
    "MARCA",
    "TIPO_EXPORTACAO_OSGT",
    "PRE_PAGAMENTO",
    "ID_IDIOMA",
    "TIPO",
    "CODIGO_COMPRADOR",
};

// The columns read as they are stored.
constexpr std::array<const char*, 4> kSomenteLeitura = {
    "USUARIO_CONCLUSAO_EXPEDICAO", "DATA_CONCLUSAO_EXPEDICAO", "SITUACAO_CONCLUSAO_EXPEDICAO",
    "DATA_CRIACAO"};

// The orders of a company, situation and category (or the one order CHAVE)
// with the names and codes of what they name. The company, its export
// parameters and the national currency are inner joins; every other table
// an outer join.
std::string ListaSQL() {
  std::string colunas;
  for (const char* c : kColunas) {
    const std::string coluna = c;
    if (coluna == "TIPO_EXPORTACAO_OSGT") {
      colunas += "       NVL(O.TIPO_EXPORTACAO_OSGT, '08') TIPO_EXPORTACAO_OSGT,\n";
    } else if (coluna == "PRE_PAGAMENTO") {
      colunas +=
          "       NVL(O.PRE_PAGAMENTO, DECODE(PE.VALIDA_PRE_PAGTO_FATURAMENTO, 1, 'P', NULL))"
          " PRE_PAGAMENTO,\n";
    } else {
      colunas += "       O." + coluna + ",\n";
    }
  }
  for (const char* c : kSomenteLeitura) colunas += std::string("       O.") + c + ",\n";
  return "SELECT /*PROG# 7314*/ * FROM (\n"
         "SELECT\n" +
         colunas +
         "       CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CS.RAZAO_SOCIAL "
         "RAZAO_SOCIAL_CONSIGNATARIO,\n"
         "       NT.RAZAO_SOCIAL RAZAO_SOCIAL_NOTIFICADO,\n"
         "       PA.CODIGO_PAIS, PA.DESCRICAO DESCRICAO_PAIS, PO.DESCRICAO DESCRICAO_PORTO,\n"
         "       IT.CODIGO_INCOTERMS, IT.DESCRICAO DESCRICAO_INCOTERMS,\n"
         "       FP.CODIGO_FORMA_PAGAMENTO, FP.DESCRICAO DESCRICAO_FORMA_PAGAMENTO,\n"
         "       MO.DESCRICAO DESCRICAO_MOEDA, MO.CIFRA CIFRA_MOEDA,\n"
         "       AG.RAZAO_SOCIAL RAZAO_SOCIAL_AGENTE, DP.RAZAO_SOCIAL RAZAO_SOCIAL_DESPACHANTE,\n"
         "       DECODE(O.TIPO_CONSIGNATARIO, 'N', 'Nominal', 'Ao Portador')"
         " DESCRICAO_TIPO_CONSIGNATARIO,\n"
         "       DECODE(O.TIPO_COMISSAO, 'G', 'Conta Gráfica', 'R', 'Remeter', 'S', 'Sem "
         "Comissão',\n"
         "              'P', 'Pago em Território Nacional', 'D', 'Deduzido da Fatura')"
         " DESCRICAO_TIPO_COMISSAO,\n"
         "       BC.NOME NOME_BANCO, MN.CIFRA CIFRA_MOEDA_NACIONAL,\n"
         "       CC.NUMERO_CONTRATO NUMERO_CONTRATO_PREFERENCIA,"
         " CC.CODIGO_BANCO CODIGO_BANCO_PREFERENCIA,\n"
         "       BP.NOME NOME_BANCO_PREFERENCIA,\n"
         "       DA.DESCRICAO DESCRICAO_DESTINO_ABATE, DA.EXIGE_CONTROLE_CONTRA_MARCA,\n"
         "       DA.VOLUME_MAXIMO_CONTRA_MARCA QUANTIDADE_MAXIMA_VOLUME,\n"
         "       DA.PESO_MAXIMO_CONTRA_MARCA QUANTIDADE_MAXIMA_PESO,\n"
         "       (SELECT COUNT(*) FROM NAVIR_VEN.INVOICE I\n"
         "         WHERE I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA) QTD_INVOICE,\n"
         "       (SELECT COUNT(*) FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.CONTAINER C\n"
         "         WHERE I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA AND C.ID_INVOICE = I.ID_INVOICE)"
         " CONTAINER,\n"
         "       E.RAZAO_SOCIAL DESC_EMPRESA_FATURAMENTO, E.NOME_FANTASIA,\n"
         "       CASE WHEN O.DATA_CONCLUSAO_EXPEDICAO IS NULL THEN NULL\n"
         "            ELSE O.USUARIO_CONCLUSAO_EXPEDICAO || ' - ' ||\n"
         "                 TO_CHAR(O.DATA_CONCLUSAO_EXPEDICAO, 'DD/MM/YYYY HH24:MI:SS') END"
         " FECHAMENTO,\n"
         "       PF.NUMERO_PROFORMA, PF.CUSTOMERS_NUMBER,"
         " NVL(PF.IMPORTADOR, EI.NOME) IMPORTADOR_PROFORMA,\n"
         // However many items an order holds, its descriptions are cut where
         // the column ends (a join over 4000 bytes would fail the list).
         "       SUBSTR((SELECT LISTAGG(P.DESCRICAO, ', ' ON OVERFLOW TRUNCATE)\n"
         "                        WITHIN GROUP (ORDER BY P.DESCRICAO)\n"
         "                 FROM NAVIR_VEN.ORDEM_VENDA_ITEM OI, NAVIR_VEN.PRODUTO P\n"
         "                WHERE OI.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA\n"
         "                  AND P.SEQUENCIAL_PRODUTO = OI.SEQUENCIAL_PRODUTO), 1, 500)"
         " DESCRICAO_PRODUTO,\n"
         "       ID.DESCRICAO DESCRICAO_IDIOMA, PE.UTILIZA_INTEGRACAO_OSGT,\n"
         "       (SELECT MAX(DECODE(Q.STATUS_INTEGRACAO, 'P', 'PENDENTE', 'I', 'REALIZADA',"
         " 'E', 'ERRO'))\n"
         "          FROM NAVIR_VEN.INTEGRACAO_OSGT Q\n"
         "         WHERE Q.TABELA = 'ORDEM_VENDA' AND Q.CHAVE = O.ID_ORDEM_VENDA\n"
         "           AND Q.ID_INTEGRACAO_OSGT = (SELECT MAX(Q2.ID_INTEGRACAO_OSGT)\n"
         "                 FROM NAVIR_VEN.INTEGRACAO_OSGT Q2\n"
         "                WHERE Q2.TABELA = 'ORDEM_VENDA' AND Q2.CHAVE = O.ID_ORDEM_VENDA\n"
         "                  AND Q2.DATA_TRANSACAO = (SELECT MAX(Q3.DATA_TRANSACAO)\n"
         "                        FROM NAVIR_VEN.INTEGRACAO_OSGT Q3\n"
         "                       WHERE Q3.TABELA = 'ORDEM_VENDA'"
         " AND Q3.CHAVE = O.ID_ORDEM_VENDA))) STATUS_INTEGRACAO,\n"
         "       EC.NOME NOME_COMPRADOR\n"
         "  FROM NAVIR_VEN.ORDEM_VENDA O, NAVIR_FIS.EMPRESA E, NAVIR_VEN.PARAMETRO_EXPORTACAO PE,\n"
         "       NAVIR.CONFIG_NAVIR CN, NAVIR_FIN.INDICE MN,\n"
         "       NAVIR_FIN.CLIENTE CL, NAVIR_FIN.CLIENTE CS, NAVIR_FIN.CLIENTE NT,\n"
         "       NAVIR_FIS.PAIS PA, NAVIR_VEN.PORTO PO, NAVIR_VEN.INCOTERMS IT,\n"
         "       NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO FP, NAVIR_FIN.INDICE MO,\n"
         "       NAVIR_FIN.REPRESENTANTE AG, NAVIR_MAT.FORNECEDOR DP, NAVIR_FIN.BANCO BC,\n"
         "       NAVIR_FIN.CONTRATO_CAMBIO CC, NAVIR_FIN.BANCO BP, NAVIR_PEC.DESTINO_ABATE DA,\n"
         "       NAVIR_VEN.PROFORMA PF, NAVIR_VEN.ENTIDADE EI, NAVIR_PCP.IDIOMA ID,\n"
         "       NAVIR_VEN.ENTIDADE EC,\n"
         "       (SELECT :codigo_empresa EMPRESA, :CHAVE CHAVE, :CATEGORIA CATEGORIA,"
         " :Situacao SITUACAO FROM DUAL) F\n"
         " WHERE O.CODIGO_EMPRESA = F.EMPRESA\n"
         "   AND (F.CHAVE = 0 OR O.ID_ORDEM_VENDA = F.CHAVE)\n"
         "   AND O.CATEGORIA = F.CATEGORIA\n"
         "   AND (F.SITUACAO = 'AB'\n"
         "        OR (F.SITUACAO = 'A' AND O.DATA_CONCLUSAO_EXPEDICAO IS NULL)\n"
         "        OR (F.SITUACAO = 'F' AND O.DATA_CONCLUSAO_EXPEDICAO IS NOT NULL))\n"
         "   AND E.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
         "   AND PE.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
         "   AND MN.CODIGO_INDICE = CN.MOEDA_NACIONAL\n"
         "   AND CL.CODIGO_CLIENTE(+) = O.CODIGO_CLIENTE\n"
         "   AND CS.CODIGO_CLIENTE(+) = O.CODIGO_CONSIGNATARIO\n"
         "   AND NT.CODIGO_CLIENTE(+) = O.CODIGO_NOTIFICADO\n"
         "   AND PA.ID_PAIS(+) = O.PAIS_DESTINO\n"
         "   AND PO.SEQUENCIAL_PORTO(+) = O.PORTO_DESTINO\n"
         "   AND IT.ID_INCOTERMS(+) = O.ID_INCOTERMS\n"
         "   AND FP.ID_FORMA_PAGAMENTO_EXPORTACAO(+) = O.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
         "   AND MO.CODIGO_INDICE(+) = O.CODIGO_MOEDA\n"
         "   AND AG.CODIGO_REPRESENTANTE(+) = O.CODIGO_AGENTE\n"
         "   AND DP.CODIGO_FORNECEDOR(+) = O.CODIGO_DESPACHANTE\n"
         "   AND BC.CODIGO_BANCO(+) = O.CODIGO_BANCO\n"
         "   AND CC.ID_CONTRATO_CAMBIO(+) = O.ID_CONTRATO_CAMBIO_PREFERENCIA\n"
         "   AND BP.CODIGO_BANCO(+) = CC.CODIGO_BANCO\n"
         "   AND DA.ID_DESTINO_ABATE(+) = O.ID_DESTINO_ABATE\n"
         "   AND PF.ID_PROFORMA(+) = O.ID_PROFORMA\n"
         "   AND EI.ID_ENTIDADE(+) = PF.CODIGO_IMPORTADOR\n"
         "   AND ID.ID_IDIOMA(+) = O.ID_IDIOMA\n"
         "   AND EC.ID_ENTIDADE(+) = O.CODIGO_COMPRADOR\n"
         ") ORDEM_VENDA\n"
         "/* Clausula WHERE */\n"
         "/* Clausula ORDER BY */\n"
         "ORDER BY ID_ORDEM_VENDA DESC";
}

// The texts of the validation, letter for letter.
namespace texto {
const char* const kDescricao = "ATENÇÃO: É necessário informar o Descrição da Ordem de Venda.";
const char* const kIncoterms = "ATENÇÃO: É necessário informar o código Incoterms.";
const char* const kPais = "ATENÇÃO: É necessário informar o País.";
const char* const kContrato = "Contrato câmbio preferêncial inexistente nesta empresa!";
const char* const kContratoBanco =
    "Contrato câmbio preferêncial inexistente nesta empresa para o banco preferêncial informado !";
const char* const kImportador = "O importador não pode ser nulo se existir invoice cadastrada!";
const char* const kEmpresaProducao =
    "É necessário selecionar pelo menos uma empresa para liberar a produção!";
const char* const kDistribuicao =
    "ATENÇÃO: É necessário ajustar a distribuição de volume a produzir.";
const char* const kAgente =
    "Agente não possui \"Tipo de Comissão\" informada no seu cadastro.\n"
    "Somente agentes com Tipo de Comissão serão aceitos!";
const char* const kDestinoAbate = "É Necessário Informar o Destino do Abate !";
const char* const kTitulo = "Ordem Venda de Exportação";
const char* const kAno =
    "O ano do Shipments Date não pode ser maior que o ano do Shipments Date Finish";
const char* const kSemana =
    "A semana do Shipments Date não pode ser maior que a semana do Shipments Date Finish";
const char* const kBloqueado = "Não é possível realizar esta operação com um Cliente Bloqueado!";
const char* const kProformaProducao =
    "Operação não Permitida! Não é possível alterar a Proforma, pois a Ordem de Venda já está "
    "relacionada a uma Ordem de Produção.";
const char* const kProformaObrigatoria =
    "Atenção! É Obrigatório informar a Proforma. Por favor verifique! ";
const char* const kComprador = "É necessário informar o campo Comprador!";
const char* const kTrocaProdutos =
    "O número do proforma foi alterado, essa alteração irá alterar os produtos conforme a nova "
    "Proforma, deseja continuar? ";
using ordem::texto::Inativo;
std::string Etiquetas(std::int64_t quantidade) {
  return "Alteração do \"Mercado Destino\" não é permitida pois já existem " +
         std::to_string(quantidade) + " etiquetas produzidas!";
}
}  // namespace texto

[[noreturn]] void Para(const std::string& mensagem, vcl::TMsgDlgType tipo) {
  vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
  rtl::Abort();
}

// Focuses the control when it can take the focus.
void Foca(vcl::TWinControl* controle) {
  if (controle != nullptr && controle->CanFocus()) controle->SetFocus();
}

bool Preenchido(const db::TField& f) { return !Vazio(f) && f.AsFloat() != 0; }

// The first column of the first row of a statement on "Data_Base" with its
// values bound by name (Null without a row).
rtl::Variant Primeiro(const std::string& sql,
                      std::initializer_list<std::pair<const char*, rtl::Variant>> valores) {
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL().SetText(sql);
  for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetValue(valor);
  q.Open();
  if (q.IsEmpty()) return rtl::Variant();
  return q.Fields(0).Value();
}

}  // namespace

namespace {

// The companies the user may work in, as the company box lists them.
const char* const kEmpresasSQL =
    "SELECT /*PROG# 7314*/ CODIGO_EMPRESA, UF,\n"
    "       '(' || LPAD(CODIGO_EMPRESA, 2, '0') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL,\n"
    "       RAZAO_SOCIAL DESC_EMPRESA_FATURAMENTO, NOME_FANTASIA\n"
    "  FROM NAVIR_FIS.EMPRESA\n"
    " WHERE NAVIR.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
    " ORDER BY 3";

// One block: per product of the order, the quantity its only producing
// company is to produce, committed product by product.
const char* const kAtualizaDistribuicaoSQL =
    "DECLARE /*PROG# 7314*/\n"
    "  V_EMPRESA NUMBER;\n"
    "  V_EMPRESAS NUMBER;\n"
    "BEGIN\n"
    "  SELECT COUNT(*) INTO V_EMPRESAS FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO L\n"
    "   WHERE L.ID_ORDEM_VENDA = :id_ordem_venda;\n"
    "  IF V_EMPRESAS > 0 THEN\n"
    "    SELECT CODIGO_EMPRESA INTO V_EMPRESA\n"
    "      FROM (SELECT L.CODIGO_EMPRESA FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO L\n"
    "             WHERE L.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "             ORDER BY L.ID_ORDEM_VENDA_LINHA_PRODUCAO)\n"
    "     WHERE ROWNUM = 1;\n"
    "  END IF;\n"
    "  FOR R IN (SELECT I.SEQUENCIAL_PRODUTO, SUM(I.QUANTIDADE) QUANTIDADE\n"
    "              FROM NAVIR_VEN.ORDEM_VENDA_ITEM I\n"
    "             WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "             GROUP BY I.SEQUENCIAL_PRODUTO) LOOP\n"
    "    IF V_EMPRESAS = 1 THEN\n"
    "      IF R.QUANTIDADE = 0 THEN\n"
    "        DELETE FROM NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO\n"
    "         WHERE CODIGO_EMPRESA = V_EMPRESA AND ID_ORDEM_VENDA = :id_ordem_venda\n"
    "           AND SEQUENCIAL_PRODUTO = R.SEQUENCIAL_PRODUTO;\n"
    "      ELSE\n"
    "        UPDATE NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO SET QUANTIDADE = R.QUANTIDADE\n"
    "         WHERE CODIGO_EMPRESA = V_EMPRESA AND ID_ORDEM_VENDA = :id_ordem_venda\n"
    "           AND SEQUENCIAL_PRODUTO = R.SEQUENCIAL_PRODUTO;\n"
    "        IF SQL%ROWCOUNT = 0 THEN\n"
    "          INSERT INTO NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO (ID_ITEM_DISTRIBUICAO_PRODUCAO,\n"
    "                 ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, QUANTIDADE, CODIGO_EMPRESA)\n"
    "          VALUES (NAVIR_VEN.SQ_ITEM_DISTRIBUICAO_PRODUCAO.NEXTVAL, :id_ordem_venda,\n"
    "                  R.SEQUENCIAL_PRODUTO, R.QUANTIDADE, V_EMPRESA);\n"
    "        END IF;\n"
    "      END IF;\n"
    "    END IF;\n"
    "    COMMIT;\n"
    "  END LOOP;\n"
    "END;";

// What of the order's items no producing company is to produce.
const char* const kVerificaDistribuicaoSQL =
    "SELECT /*PROG# 7314*/\n"
    "       NVL((SELECT SUM(I.QUANTIDADE) FROM NAVIR_VEN.ORDEM_VENDA_ITEM I\n"
    "             WHERE I.ID_ORDEM_VENDA = F.ID), 0) -\n"
    "       NVL((SELECT SUM(D.QUANTIDADE) FROM NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO D\n"
    "             WHERE D.ID_ORDEM_VENDA = F.ID), 0) QUANTIDADE\n"
    "  FROM (SELECT :id_ordem_venda ID FROM DUAL) F";

// The proforma's items replace the old proforma's in the order: tonnes
// and prices per tonne become kilograms and prices per kilogram.
const char* const kInsereProdutosProformaSQL =
    "DECLARE /*PROG# 7313*/\n"
    "  V_EXISTE NUMBER;\n"
    "BEGIN\n"
    "  FOR R IN (SELECT DISTINCT I.SEQUENCIAL_PRODUTO\n"
    "              FROM NAVIR_VEN.PROFORMA P, NAVIR_VEN.PROFORMA_ITEM I\n"
    "             WHERE P.CODIGO_EMPRESA = :codigo_empresa\n"
    "               AND P.NUMERO_PROFORMA = :numero_proforma_old\n"
    "               AND I.ID_PROFORMA = P.ID_PROFORMA) LOOP\n"
    "    DELETE FROM NAVIR_VEN.ORDEM_VENDA_ITEM\n"
    "     WHERE ID_ORDEM_VENDA = :id_ordem_venda AND SEQUENCIAL_PRODUTO = R.SEQUENCIAL_PRODUTO;\n"
    "  END LOOP;\n"
    "  FOR R IN (SELECT I.SEQUENCIAL_PRODUTO, I.PESO_LIQUIDO, I.VALOR, I.DESCRICAO_PRODUTO,\n"
    "                   PR.ID_FICHA_TECNICA\n"
    "              FROM NAVIR_VEN.PROFORMA P, NAVIR_VEN.PROFORMA_ITEM I, NAVIR_VEN.PRODUTO PR\n"
    "             WHERE P.CODIGO_EMPRESA = :codigo_empresa\n"
    "               AND P.NUMERO_PROFORMA = :numero_proforma\n"
    "               AND I.ID_PROFORMA = P.ID_PROFORMA\n"
    "               AND PR.SEQUENCIAL_PRODUTO(+) = I.SEQUENCIAL_PRODUTO\n"
    "             ORDER BY I.ID_PROFORMA_ITEM) LOOP\n"
    "    SELECT COUNT(*) INTO V_EXISTE FROM NAVIR_VEN.ORDEM_VENDA_ITEM\n"
    "     WHERE ID_ORDEM_VENDA = :id_ordem_venda AND SEQUENCIAL_PRODUTO = R.SEQUENCIAL_PRODUTO;\n"
    "    IF V_EXISTE = 0 THEN\n"
    "      INSERT INTO NAVIR_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA,\n"
    "             SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO,\n"
    "             VALOR_UNITARIO_FOB, VALOR_FRETE, RESUMIDO, NOME, ID_FICHA_TECNICA)\n"
    "      VALUES (NAVIR_VEN.SQ_ORDEM_VENDA_ITEM.NEXTVAL, :id_ordem_venda, "
    "R.SEQUENCIAL_PRODUTO,\n"
    "              'P', R.PESO_LIQUIDO * 1000, R.VALOR / 1000, R.VALOR / 1000, 0, 0,\n"
    "              R.DESCRICAO_PRODUTO, R.ID_FICHA_TECNICA);\n"
    "    END IF;\n"
    "  END LOOP;\n"
    "  COMMIT;\n"
    "END;";

}  // namespace

TF_OrdemVendaExportacao::TF_OrdemVendaExportacao() {
  SetCaption("Ordem Venda de Exportação");
  B_Print->SetVisible(false);
  Imprime1->SetVisible(false);
  B_Novo->OnClick = [this](vcl::TObject* sender) { B_NovoClick(sender); };

  CriaFontes();
  CriaFiltros();
  CriaLista();
  // Advanced search.
  CriaLocalizaInvoice();
  MainTable->SQL().SetText(ListaSQL());
  MainTable->AfterInsert = [this](db::TDataSet& ds) { MainTableAfterInsert(ds); };
  MainTable->BeforePost = [this](db::TDataSet& ds) { MainTableBeforePost(ds); };
  ordem::MontaUpd(*UPD_MainTable,
                  {"/*PROG# 7314*/", "NAVIR_VEN.ORDEM_VENDA", "ID_ORDEM_VENDA", kColunas});

  CriaConsultas();
}

void TF_OrdemVendaExportacao::CriaFontes() {
  Q_Empresa = std::make_unique<db::TQuery>();
  Q_Empresa->SetName("Q_Empresa");
  Q_Empresa->SetDatabaseName("Data_Base");
  Q_Empresa->SQL().SetText(kEmpresasSQL);
  DS_Empresa = std::make_unique<db::TDataSource>();
  DS_Empresa->SetDataSet(Q_Empresa.get());

  cdsSemanas = std::make_unique<db::TClientDataSet>();
  cdsSemanas->SetName("cdsSemanas");
  cdsSemanas->FieldDefs().Add("NUMERO_SEMANA", db::ftInteger);
  cdsSemanas->FieldDefs().Add("SEMANA", db::ftString, 20);
  dsSemanas = std::make_unique<db::TDataSource>();
  dsSemanas->SetDataSet(cdsSemanas.get());
}

void TF_OrdemVendaExportacao::CriaFiltros() {
  auto* filtros = vcl::Create<vcl::TPanel>(*this, "pnlFiltros");
  filtros->SetParent(this);
  filtros->SetAlign(vcl::TAlign::alTop);
  auto* empresa = vcl::Create<vcl::TLabel>(*this, "lblEmpresa");
  empresa->SetParent(filtros);
  empresa->SetCaption("Empresa");
  DBLookupComboBox1 = vcl::Create<vcl::TDBLookupComboBox>(*this, "DBLookupComboBox1");
  DBLookupComboBox1->SetParent(filtros);
  DBLookupComboBox1->SetListSource(DS_Empresa.get());
  DBLookupComboBox1->SetKeyField("CODIGO_EMPRESA");
  DBLookupComboBox1->SetListField("RAZAO_SOCIAL");
  DBLookupComboBox1->OnCloseUp = [this](vcl::TObject* sender) { B_LocalizaClick(sender); };

  auto radio = [&](vcl::TWinControl* pai, const char* nome, const char* legenda, bool marcado) {
    auto* r = vcl::Create<vcl::TRadioButton>(*this, nome);
    r->SetParent(pai);
    r->SetCaption(legenda);
    r->SetChecked(marcado);
    r->OnClick = [this](vcl::TObject* sender) { B_LocalizaClick(sender); };
    return r;
  };
  auto* situacao = vcl::Create<vcl::TGroupBox>(*this, "gbSituacao");
  situacao->SetParent(filtros);
  RdBtnAbertas = radio(situacao, "RdBtnAbertas", "Abertas", true);
  RdBtnFechadas = radio(situacao, "RdBtnFechadas", "Fechadas", false);
  RdBtnAmbas = radio(situacao, "RdBtnAmbas", "Ambas", false);
  auto* categoria = vcl::Create<vcl::TGroupBox>(*this, "gbCategoria");
  categoria->SetParent(filtros);
  rbComContrato = radio(categoria, "rbComContrato", "Com Contrato", true);
  rbSemContrato = radio(categoria, "rbSemContrato", "Sem Contrato", false);
}

void TF_OrdemVendaExportacao::CriaLista() {
  // Read-only; the products a memo, the whole list in a 140-pixel pop-up.
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "grdOV",
               .lugar = "",
               .nome = "",
               .fonte = DS_MainTable.get(),
               .tipo = framework::TipoVista::Simples,
               .colunas = {{"STATUS_INTEGRACAO", "Integração"},
                           {"ID_ORDEM_VENDA", "Nº. Ordem V."},
                           {"DESCRICAO", "Descrição"},
                           {"CODIGO_CLIENTE", "Cliente"},
                           {"RAZAO_SOCIAL_CLIENTE", "Razão Social"},
                           {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorifico"},
                           {"NUMERO_REFERENCIA_CLIENTE", "No. Referência Cliente"},
                           {"DATA_CRIACAO", "Data Criação"},
                           {"CONTAINER", "Containers"},
                           {"CODIGO_CONSIGNATARIO", "Consignatário"},
                           {"RAZAO_SOCIAL_CONSIGNATARIO", "Razão Social"},
                           {"CODIGO_NOTIFICADO", "Notificado"},
                           {"RAZAO_SOCIAL_NOTIFICADO", "Razão Social"},
                           {"DESCRICAO_PAIS", "País"},
                           {"DESCRICAO_PORTO", "Porto"},
                           {"FECHAMENTO", "Fechamento"},
                           {.campo = "DESCRICAO_PRODUTO",
                            .legenda = "Produtos",
                            .tipo = framework::TipoCelula::Memo,
                            .altura = 140}},
               .edita = false}});
  g.Liga(grdOV, "grdOV");
  grdOVIntegracao = &grdOV->Columns()[0];
  grdOV->OnTitleClick = [this](vcl::TColumn* column) { CliqueTitulo(column); };
  grdOV->OnDblClick = [this](vcl::TObject* sender) { grdOVDblClick(sender); };
  Grid = grdOV;
}

void TF_OrdemVendaExportacao::CriaConsultas() {
  Q_AtualizaDistribuicao = std::make_unique<db::TQuery>();
  Q_AtualizaDistribuicao->SetName("Q_AtualizaDistribuicao");
  Q_AtualizaDistribuicao->SetDatabaseName("Data_Base");
  Q_AtualizaDistribuicao->SQL().SetText(kAtualizaDistribuicaoSQL);
  Q_VerificaDistribuicao = std::make_unique<db::TQuery>();
  Q_VerificaDistribuicao->SetName("Q_VerificaDistribuicao");
  Q_VerificaDistribuicao->SetDatabaseName("Data_Base");
  Q_VerificaDistribuicao->SQL().SetText(kVerificaDistribuicaoSQL);
  Q_InseriProdutosProforma = std::make_unique<db::TQuery>();
  Q_InseriProdutosProforma->SetName("Q_InseriProdutosProforma");
  Q_InseriProdutosProforma->SetDatabaseName("Data_Base");
  Q_InseriProdutosProforma->SQL().SetText(kInsereProdutosProformaSQL);
}

TF_OrdemVendaExportacao::~TF_OrdemVendaExportacao() = default;

void TF_OrdemVendaExportacao::FormCreate(vcl::TObject* Sender) {
  TF_EntryGrid5::FormCreate(Sender);
  vigia_ = std::make_unique<VigiaAbasOrdem>(*DS_MainTable);
}

TF_OrdemVendaExportacaoDetalhe* TF_OrdemVendaExportacao::Detalhe() {
  if (detalhe_feito_) return detalhe_.Get();
  detalhe_feito_ = true;
  auto* detalhe = vcl::Create<TF_OrdemVendaExportacaoDetalhe>(
      vcl::Application(),
      vcl::Application().FindComponent("F_OrdemVendaExportacaoDetalhe") == nullptr
          ? "F_OrdemVendaExportacaoDetalhe"
          : "",
      *this);
  detalhe_ = detalhe;
  F_OrdemVendaExportacaoDetalhe = detalhe;
  if (vigia_) {
    detalhe->Retoma(*vigia_);
    vigia_.reset();
  }
  return detalhe;
}

void TF_OrdemVendaExportacao::FormDestroy(vcl::TObject* Sender) {
  TF_EntryGrid5::FormDestroy(Sender);
  vigia_.reset();
  if (TF_OrdemVendaExportacaoDetalhe* detalhe = detalhe_.Get()) detalhe->Free();
}

void TF_OrdemVendaExportacao::CarregaSemanas() {
  cdsSemanas->Close();
  cdsSemanas->CreateDataSet();
  for (int semana = 52; semana >= 1; --semana) {
    // Each week goes before the one inserted last: the list runs 1 to 52.
    cdsSemanas->First();
    cdsSemanas->Insert();
    char texto[16];
    std::snprintf(texto, sizeof texto, "Week %.2d", semana);
    cdsSemanas->FieldByName("SEMANA").SetAsString(texto);
    cdsSemanas->FieldByName("NUMERO_SEMANA").SetAsInteger(semana);
    cdsSemanas->Post();
  }
  cdsSemanas->First();
}

void TF_OrdemVendaExportacao::FormShow(vcl::TObject* Sender) {
  CarregaSemanas();
  MainTable->ParamByName("CHAVE").SetAsFloat(0);
  // The base opens MainTable before a company is chosen: it lists nothing.
  MainTable->ParamByName("codigo_empresa").SetValue(rtl::Variant());
  MainTable->ParamByName("Situacao").SetAsString("A");
  MainTable->ParamByName("CATEGORIA").SetAsString("C");
  TF_EntryGrid5::FormShow(Sender);
  Q_Empresa->Close();
  Q_Empresa->Open();
  DBLookupComboBox1->SetKeyValue(EmpresaAtual());
  B_LocalizaClick(Sender);
  SetWindowState(vcl::TWindowState::wsMaximized);
}

void TF_OrdemVendaExportacao::B_LocalizaClick(vcl::TObject* Sender) {
  TF_EntryGrid5::B_LocalizaClick(Sender);
  MainTable->Close();
  MainTable->ParamByName("codigo_empresa").SetValue(DBLookupComboBox1->KeyValue());
  MainTable->ParamByName("Situacao")
      .SetAsString(RdBtnAbertas->Checked()    ? "A"
                   : RdBtnFechadas->Checked() ? "F"
                                              : "AB");
  MainTable->ParamByName("CHAVE").SetAsFloat(0);
  MainTable->ParamByName("CATEGORIA").SetAsString(rbComContrato->Checked() ? "C" : "S");
  // The company's row of Q_Empresa is the chosen company's.
  if (Q_Empresa->Active()) Q_Empresa->Locate("CODIGO_EMPRESA", DBLookupComboBox1->KeyValue());
  MainTable->Open();
}

void TF_OrdemVendaExportacao::B_NovoClick(vcl::TObject* Sender) {
  Detalhe()->NovoRegistro(*MainTable);
  B_LocalizaClick(Sender);
}

void TF_OrdemVendaExportacao::B_AlteraClick(vcl::TObject* Sender) {
  TF_EntryGrid5::B_AlteraClick(Sender);
  // The detail form shows the edited order's queue status.
  Detalhe()->AbreIntegracao(MainTable->FieldByName("ID_ORDEM_VENDA").Value(),
                            MainTable->FieldByName("CODIGO_EMPRESA").Value());
  Detalhe()->AlteraRegistro(*MainTable);
  B_LocalizaClick(Sender);
}

void TF_OrdemVendaExportacao::B_ExcluiClick(vcl::TObject* Sender) {
  TF_EntryGrid5::B_ExcluiClick(Sender);
  Detalhe()->ExcluiRegistro(*MainTable, true, 0);
}

void TF_OrdemVendaExportacao::grdOVDblClick(vcl::TObject*) {
  if (B_Altera->Enabled()) B_Altera->Click();
}

void TF_OrdemVendaExportacao::MainTableAfterOpen(db::TDataSet& DataSet) {
  TF_EntryGrid5::MainTableAfterOpen(DataSet);
  // The joined names are empty on a new order; the table itself tells
  // what an order must have.
  for (int i = 0; i < DataSet.FieldCount(); ++i) DataSet.Fields(i).SetRequired(false);
  DataSet.FieldByName("PERCENTUAL_COMISSAO").SetDisplayFormat(",0.00");
  DataSet.FieldByName("VALOR_ADIANTAMENTO").SetDisplayFormat(",0.00");
  db::TQuery mascaras;
  mascaras.SetDatabaseName("Data_Base");
  mascaras.SQL().SetText(
      "SELECT /*PROG# 7314*/ MASCARA_REFERENCIA_FRIGORIFICO,\n"
      "       DECODE(MASCARA_CONTRATO_CAMBIO, NULL, NULL, MASCARA_CONTRATO_CAMBIO || ';0')"
      " MASCARA_CONTRATO_CAMBIO\n"
      "  FROM NAVIR_VEN.PARAMETRO_EXPORTACAO\n"
      " WHERE CODIGO_EMPRESA = :codigo_empresa");
  mascaras.ParamByName("codigo_empresa").SetValue(DataSet.FieldByName("CODIGO_EMPRESA").Value());
  mascaras.Open();
  const std::string referencia = mascaras.FieldByName("MASCARA_REFERENCIA_FRIGORIFICO").AsString();
  const std::string contrato = mascaras.FieldByName("MASCARA_CONTRATO_CAMBIO").AsString();
  if (!rtl::Trim(referencia).empty()) {
    DataSet.FieldByName("NUMERO_REFERENCIA_FRIGORIFICO").SetEditMask(referencia);
  }
  if (!rtl::Trim(contrato).empty()) {
    DataSet.FieldByName("NUMERO_CONTRATO_PREFERENCIA").SetEditMask(contrato);
  }
  grdOVIntegracao->SetVisible(DataSet.FieldByName("UTILIZA_INTEGRACAO_OSGT").AsFloat() == 1);
}

void TF_OrdemVendaExportacao::MainTableAfterInsert(db::TDataSet& DataSet) {
  auto campo = [&](const char* nome) -> db::TField& { return DataSet.FieldByName(nome); };
  campo("ID_ORDEM_VENDA").SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_ORDEM_VENDA"));
  campo("CODIGO_EMPRESA").SetValue(DBLookupComboBox1->KeyValue());
  campo("TIPO_CONSIGNATARIO").SetAsString("N");
  campo("TIPO_COMISSAO").SetAsString("G");
  campo("PERCENTUAL_COMISSAO").SetAsFloat(0);
  campo("VALOR_ADIANTAMENTO").SetAsFloat(0);
  campo("EXIGENCIA").SetAsFloat(0);
  campo("USUARIO_CRIACAO").SetAsString(UsuarioBanco());
  campo("PRE_PAGAMENTO").SetAsString("P");
  campo("CATEGORIA").SetAsString("C");
  campo("TIPO").SetAsString("ED");
  // What the detail's export-type box shows (nothing for a row just
  // inserted); the detail sets the default when it shows the order.
  // (A detail not made yet would show nothing either.)
  TF_OrdemVendaExportacaoDetalhe* d = DetalheFeito();
  campo("TIPO_EXPORTACAO_OSGT").SetAsString(d != nullptr ? d->dbTipoExportacao->Text() : "");
  campo("CIFRA_MOEDA_NACIONAL")
      .SetValue(
          Primeiro("SELECT /*PROG# 7314*/ I.CIFRA FROM NAVIR_FIN.INDICE I, NAVIR.CONFIG_NAVIR C\n"
                   " WHERE I.CODIGO_INDICE = C.MOEDA_NACIONAL",
                   {}));
  if (TF_OrdemVendaExportacaoDetalhe* d = DetalheFeito()) d->reiniciaControlesTela();
}

void TF_OrdemVendaExportacao::MainTableAfterPost(db::TDataSet& DataSet) {
  TF_EntryGrid5::MainTableAfterPost(DataSet);
  db::TField& proforma = DataSet.FieldByName("NUMERO_PROFORMA");
  const std::string numero = proforma.IsNull() ? std::string() : proforma.AsString();
  if (numero == vNumeroProformaOld || numero.empty()) return;
  if (vcl::MessageDlg(texto::kTrocaProdutos, vcl::TMsgDlgType::mtConfirmation,
                      {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) == vcl::mrYes) {
    // The order row is written first; the block's COMMIT then settles the
    // save's transaction with it, and the save goes on with nothing pending.
    MainTable->ApplyUpdates();
    MainTable->CommitUpdates();
    // The producing companies the new proforma brings go before that
    // COMMIT, with the order.
    if (TF_OrdemVendaExportacaoDetalhe* d = DetalheFeito()) d->GravaEmpresasProducao();
    db::TQuery& q = *Q_InseriProdutosProforma;
    q.ParamByName("codigo_empresa").SetValue(DataSet.FieldByName("CODIGO_EMPRESA").Value());
    q.ParamByName("numero_proforma").SetAsString(numero);
    q.ParamByName("numero_proforma_old").SetAsString(vNumeroProformaOld);
    q.ParamByName("id_ordem_venda").SetValue(DataSet.FieldByName("ID_ORDEM_VENDA").Value());
    q.ExecSQL();
  } else {
    // The save under way posts the row again with the previous number.
    DataSet.Edit();
    if (vNumeroProformaOld.empty()) {
      proforma.Clear();
    } else {
      proforma.SetAsString(vNumeroProformaOld);
    }
  }
}

namespace {

using vcl::TMsgDlgType;

// What the checks of a row's post read: the row, the list (its company
// box, its distribution queries, the proforma number it keeps), the detail
// form (its edits for the focus, its tabs and invoices) and the companies
// of the row and of the list.
struct Validacao {
  db::TDataSet& DataSet;
  TF_OrdemVendaExportacao& lista;
  TF_OrdemVendaExportacaoDetalhe& d;
  rtl::Variant empresa;
  rtl::Variant empresa_lista;
  db::TField& Campo(const char* nome) const { return DataSet.FieldByName(nome); }
};

// 1. Description, before anything else.
void Descricao(const Validacao& v) {
  if (Vazio(v.Campo("DESCRICAO"))) {
    vcl::MessageDlg(texto::kDescricao, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    v.d.DBEdit1->SetVisible(true);
    FocaControle(v.d.DBEdit1);
    rtl::Abort();
  }
}

// 2. Incoterms for the trade-compliance integration.
void IncotermsIntegracao(const Validacao& v) {
  if (v.Campo("UTILIZA_INTEGRACAO_OSGT").AsFloat() == 1 && Vazio(v.Campo("CODIGO_INCOTERMS"))) {
    vcl::MessageDlg(texto::kIncoterms, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    FocaControle(v.d.DBEdit8);
    rtl::Abort();
  }
}

// 3. Display texts.
void TextosExibidos(const Validacao& v) {
  v.Campo("DESCRICAO_TIPO_CONSIGNATARIO")
      .SetAsString(v.Campo("TIPO_CONSIGNATARIO").AsString() == "N" ? "Nominal" : "Ao Portador");
  {
    const std::string tipo = v.Campo("TIPO_COMISSAO").AsString();
    for (const framework::ItemRadio& item : embarque::kTiposComissao) {
      if (tipo == item.valor) v.Campo("DESCRICAO_TIPO_COMISSAO").SetAsString(item.legenda);
    }
  }
}

// 4. Country.
void Pais(const Validacao& v) {
  if (Vazio(v.Campo("CODIGO_PAIS"))) {
    vcl::MessageDlg(texto::kPais, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    v.d.AtivaAba(v.d.TabDados);
    Foca(v.d.DBEdit6);
    rtl::Abort();
  }
}

// 5. Keys of the typed codes (Null when the code matches nothing).
void ChavesDosCodigos(const Validacao& v) {
  auto chave = [&](const char* destino, const char* tabela, const char* coluna,
                   const char* codigo) {
    v.Campo(destino).SetValue(BuscaValor(tabela, coluna, codigo, v.Campo(codigo).Value()));
  };
  chave("PAIS_DESTINO", "NAVIR_FIS.PAIS", "ID_PAIS", "CODIGO_PAIS");
  chave("ID_FORMA_PAGAMENTO_EXPORTACAO", "NAVIR_VEN.FORMA_PAGAMENTO_EXPORTACAO",
        "ID_FORMA_PAGAMENTO_EXPORTACAO", "CODIGO_FORMA_PAGAMENTO");
  chave("ID_INCOTERMS", "NAVIR_VEN.INCOTERMS", "ID_INCOTERMS", "CODIGO_INCOTERMS");
}

// 6. Preferred exchange contract of the company or its group.
void ContratoPreferencia(const Validacao& v) {
  if (Vazio(v.Campo("NUMERO_CONTRATO_PREFERENCIA"))) {
    v.Campo("ID_CONTRATO_CAMBIO_PREFERENCIA").Clear();
  } else {
    const bool com_banco = !Vazio(v.Campo("CODIGO_BANCO_PREFERENCIA"));
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        std::string(
            "SELECT /*PROG# 7314*/ C.ID_CONTRATO_CAMBIO, C.CODIGO_BANCO,"
            " C.NUMERO_CONTRATO\n"
            "  FROM NAVIR_FIN.CONTRATO_CAMBIO C\n"
            " WHERE C.NUMERO_CONTRATO = :numero_contrato\n"
            "   AND (C.CODIGO_EMPRESA = :codigo_empresa\n"
            "        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA_FILIAL\n"
            "                                  FROM NAVIR_FIS.FILIAL F, NAVIR_FIS.FILIAL M\n"
            "                                 WHERE F.CODIGO_EMPRESA = M.CODIGO_EMPRESA\n"
            "                                   AND M.CODIGO_EMPRESA_FILIAL ="
            " :codigo_empresa))\n") +
        (com_banco ? "   AND C.CODIGO_BANCO = :codigo_banco\n" : "") +
        " ORDER BY C.ID_CONTRATO_CAMBIO");
    q.ParamByName("numero_contrato")
        .SetAsString(rtl::Trim(v.Campo("NUMERO_CONTRATO_PREFERENCIA").AsString()));
    q.ParamByName("codigo_empresa").SetValue(v.empresa);
    if (com_banco)
      q.ParamByName("codigo_banco").SetValue(v.Campo("CODIGO_BANCO_PREFERENCIA").Value());
    q.Open();
    if (q.IsEmpty()) {
      Para(com_banco ? texto::kContratoBanco : texto::kContrato, TMsgDlgType::mtError);
    }
    v.Campo("ID_CONTRATO_CAMBIO_PREFERENCIA").SetValue(q.FieldByName("ID_CONTRATO_CAMBIO").Value());
  }
}

// 7. An order with invoices names its importer.
void ImportadorComInvoices(const Validacao& v) {
  if (Vazio(v.Campo("CODIGO_CLIENTE")) && v.d.Q_Invoice->Active() && !v.d.Q_Invoice->IsEmpty()) {
    vcl::MessageDlg(texto::kImportador, TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
    v.d.AtivaAba(v.d.TabDados);
    if (v.d.DBEdit4->Enabled()) Foca(v.d.DBEdit4);
    rtl::Abort();
  }
}

// 8. Producing companies and the distribution of the items among them.
void EmpresasProducao(const Validacao& v) {
  if (v.d.TabLinhaProducao->TabVisible()) {
    // The producing companies of a proforma linked since the last save are
    // written first, in the save's transaction.
    v.d.GravaEmpresasProducao();
    const rtl::Variant linhas = Primeiro(
        "SELECT /*PROG# 7314*/ COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO\n"
        " WHERE ID_ORDEM_VENDA = :id_ordem_venda",
        {{"id_ordem_venda", v.Campo("ID_ORDEM_VENDA").Value()}});
    if (linhas.AsDouble() == 0) {
      vcl::MessageDlg(texto::kEmpresaProducao, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
      v.d.AtivaAba(v.d.TabLinhaProducao);
      rtl::Abort();
    }
    v.lista.Q_AtualizaDistribuicao->ParamByName("id_ordem_venda")
        .SetValue(v.Campo("ID_ORDEM_VENDA").Value());
    v.lista.Q_AtualizaDistribuicao->Prepare();
    try {
      v.lista.Q_AtualizaDistribuicao->ExecSQL();
    } catch (...) {
      v.lista.Q_AtualizaDistribuicao->Unprepare();
      throw;
    }
    v.lista.Q_AtualizaDistribuicao->Unprepare();
    v.lista.Q_VerificaDistribuicao->Close();
    v.lista.Q_VerificaDistribuicao->ParamByName("id_ordem_venda")
        .SetValue(v.Campo("ID_ORDEM_VENDA").Value());
    v.lista.Q_VerificaDistribuicao->Open();
    if (!v.lista.Q_VerificaDistribuicao->IsEmpty() &&
        v.lista.Q_VerificaDistribuicao->FieldByName("QUANTIDADE").AsFloat() != 0) {
      vcl::MessageDlg(texto::kDistribuicao, TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
    }
    v.lista.Q_VerificaDistribuicao->Close();
  }
}

// 9. An agent that earns commission has a commission type.
void TipoComissaoAgente(const Validacao& v) {
  if (!Vazio(v.Campo("CODIGO_AGENTE")) && v.Campo("TIPO_COMISSAO").AsString() != "S" &&
      !v.d.AgentePossuiTipoComissao(v.Campo("CODIGO_AGENTE").Value())) {
    vcl::Application().MessageBox(texto::kAgente, kTituloAdvertencia,
                                  vcl::MB_OK | vcl::MB_ICONWARNING);
    rtl::Abort();
  }
}

// 10. Produced labels fix the destination market and country.
void EtiquetasProduzidas(const Validacao& v) {
  if (v.DataSet.State() == db::dsEdit) {
    const db::TField& destino = v.Campo("ID_DESTINO_ABATE");
    const db::TField& pais = v.Campo("PAIS_DESTINO");
    if (!(destino.Value() == destino.OldValue()) || !(pais.Value() == pais.OldValue())) {
      const rtl::Variant etiquetas = Primeiro(
          "SELECT /*PROG# 7314*/ COUNT(*) FROM NAVIR_PCP.LOTE_ENTRADA\n"
          " WHERE ID_ORDEM_VENDA = :id_ordem_venda",
          {{"id_ordem_venda", v.Campo("ID_ORDEM_VENDA").OldValue()}});
      if (etiquetas.AsDouble() > 0) {
        vcl::Application().MessageBox(
            texto::Etiquetas(static_cast<std::int64_t>(etiquetas.AsDouble())), kTituloAdvertencia,
            vcl::MB_OK | vcl::MB_ICONWARNING);
        rtl::Abort();
      }
    }
  }
}

// 11. Plants enabled for the European Union name the market.
void DestinoUniaoEuropeia(const Validacao& v) {
  {
    const rtl::Variant ue = Primeiro(
        "SELECT /*PROG# 7314*/ HABILITADO_UE FROM NAVIR_PEC.PARAMETROS\n"
        " WHERE CODIGO_EMPRESA = :codigo_empresa",
        {{"codigo_empresa", v.empresa_lista}});
    if (!ue.IsNull() && ue.AsDouble() == 1 && Vazio(v.Campo("ID_DESTINO_ABATE"))) {
      vcl::Application().MessageBox(texto::kDestinoAbate, "", vcl::MB_OK | vcl::MB_ICONWARNING);
      Foca(v.d.dbedtDestinoAbate);
      rtl::Abort();
    }
  }
}

// 12. Shipment window (an empty year or week counts as 0).
void JanelaEmbarque(const Validacao& v) {
  if (!(v.Campo("SHIP_ANO_INICIO").IsNull() && v.Campo("SHIP_ANO_FINAL").IsNull())) {
    const double ano_inicio = v.Campo("SHIP_ANO_INICIO").AsFloat();
    const double ano_final = v.Campo("SHIP_ANO_FINAL").AsFloat();
    if (ano_final < ano_inicio) {
      vcl::Application().MessageBox(texto::kAno, texto::kTitulo, vcl::MB_OK | vcl::MB_ICONERROR);
      rtl::Abort();
    }
    if (ano_final == ano_inicio &&
        v.Campo("SHIP_SEMANA_FINAL").AsFloat() < v.Campo("SHIP_SEMANA_INICIO").AsFloat()) {
      vcl::Application().MessageBox(texto::kSemana, texto::kTitulo, vcl::MB_OK | vcl::MB_ICONERROR);
      rtl::Abort();
    }
  }
}

// 13. The parties are still active; the importer is not under a credit
// block. A party without entity, or whose code matches no row, is refused
// as inactive.
void PartesAtivas(const Validacao& v) {
  struct Parte {
    const char* codigo;
    const char* tabela;
    const char* chave;
    const char* nome;
  };
  auto ativa = [&](const Parte& p) {
    const db::TField& f = v.Campo(p.codigo);
    if (!Preenchido(f)) return;
    if (!ParteAtiva(p.tabela, "ID_ENTIDADE", p.chave, f.Value())) {
      Para(texto::Inativo(p.nome), TMsgDlgType::mtError);
    }
  };
  ativa({"CODIGO_CLIENTE", "NAVIR_FIN.CLIENTE", "CODIGO_CLIENTE", "Importador"});
  if (Preenchido(v.Campo("CODIGO_CLIENTE"))) {
    const rtl::Variant tipo = Primeiro(
        "SELECT /*PRG# 0263*/ H.TIPO FROM NAVIR_FIN.HISTORICO_BLOQUEIO_CLIENTE H\n"
        " WHERE H.ID_HISTORICO_BLOQUEIO =\n"
        "       (SELECT MAX(B.ID_HISTORICO_BLOQUEIO) FROM NAVIR_FIN.HISTORICO_BLOQUEIO_CLIENTE B\n"
        "         WHERE B.CODIGO_CLIENTE = :codigo_cliente\n"
        "           AND B.DATA = (SELECT MAX(U.DATA) FROM NAVIR_FIN.HISTORICO_BLOQUEIO_CLIENTE U\n"
        "                          WHERE U.CODIGO_CLIENTE = :codigo_cliente2))",
        {{"codigo_cliente", v.Campo("CODIGO_CLIENTE").Value()},
         {"codigo_cliente2", v.Campo("CODIGO_CLIENTE").Value()}});
    if (!tipo.IsNull() && tipo.AsString() == "B") Para(texto::kBloqueado, TMsgDlgType::mtError);
  }
  ativa({"CODIGO_NOTIFICADO", "NAVIR_FIN.CLIENTE", "CODIGO_CLIENTE", "Notificador"});
  ativa({"CODIGO_CONSIGNATARIO", "NAVIR_FIN.CLIENTE", "CODIGO_CLIENTE", "Consignatário"});
  ativa({"CODIGO_DESPACHANTE", "NAVIR_MAT.FORNECEDOR", "CODIGO_FORNECEDOR", "Despachante"});
  ativa({"CODIGO_AGENTE", "NAVIR_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", "Agente"});
}

// 14. A proforma used by a production order stays.
void ProformaEmProducao(const Validacao& v) {
  db::TField& proforma = v.Campo("NUMERO_PROFORMA");
  // The number this row had before the edit, empty when it had none: never
  // the number of an order posted earlier.
  v.lista.vNumeroProformaOld =
      proforma.OldValue().IsNull() ? std::string() : proforma.OldValue().AsString();
  if (v.lista.vNumeroProformaOld != proforma.AsString() && !v.d.permiteAlterarProforma()) {
    vcl::MessageDlg(texto::kProformaProducao, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    if (v.lista.vNumeroProformaOld.empty()) {
      proforma.Clear();
    } else {
      proforma.SetAsString(v.lista.vNumeroProformaOld);
    }
    rtl::Abort();
  }
}

// 15. Required proforma.
void ProformaObrigatoria(const Validacao& v) {
  db::TField& proforma = v.Campo("NUMERO_PROFORMA");
  if (v.d.obrigaInformarProforma && Vazio(proforma)) {
    Para(texto::kProformaObrigatoria, TMsgDlgType::mtError);
  }
}

// 16. The proforma's key.
void ChaveProforma(const Validacao& v) {
  db::TField& proforma = v.Campo("NUMERO_PROFORMA");
  v.Campo("ID_PROFORMA")
      .SetValue(
          BuscaValor("NAVIR_VEN.PROFORMA", "ID_PROFORMA", "NUMERO_PROFORMA", proforma.Value()));
}

// 17. Required buyer.
void CompradorObrigatorio(const Validacao& v) {
  const rtl::Variant comprador = Primeiro(
      "SELECT /*PROG# 7314*/ NVL(OBRIGA_COMPRADOR_ORDEM_VENDA, 0)\n"
      "  FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = :codigo_empresa",
      {{"codigo_empresa", v.empresa_lista}});
  if (!comprador.IsNull() && comprador.AsDouble() == 1 && Vazio(v.Campo("CODIGO_COMPRADOR"))) {
    vcl::MessageDlg(texto::kComprador, TMsgDlgType::mtWarning, {vcl::TMsgDlgBtn::mbOK});
    Foca(v.d.dbeComprador);
    rtl::Abort();
  }
}

// The checks in their order; the first that refuses aborts the post.
using Passo = void (*)(const Validacao&);
constexpr Passo kPassos[] = {
    Descricao,           IncotermsIntegracao, TextosExibidos,        Pais,
    ChavesDosCodigos,    ContratoPreferencia, ImportadorComInvoices, EmpresasProducao,
    TipoComissaoAgente,  EtiquetasProduzidas, DestinoUniaoEuropeia,  JanelaEmbarque,
    PartesAtivas,        ProformaEmProducao,  ProformaObrigatoria,   ChaveProforma,
    CompradorObrigatorio};

}  // namespace

void TF_OrdemVendaExportacao::MainTableBeforePost(db::TDataSet& DataSet) {
  TF_OrdemVendaExportacaoDetalhe* d = Detalhe();
  if (d == nullptr) throw rtl::Exception("The detail form of " + Name() + " is gone");
  const Validacao v{DataSet, *this, *d, DataSet.FieldByName("CODIGO_EMPRESA").Value(),
                    DBLookupComboBox1->KeyValue()};
  for (Passo passo : kPassos) passo(v);
}
