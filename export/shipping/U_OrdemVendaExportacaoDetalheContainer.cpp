/*
 * Builds the container dialog from control tables and sets its state for the container being
 * shown. The constructor creates the tabs, header, product grid and remaining pages once; FormShow
 * then reopens the data and reapplies the rules in a fixed sequence, because the same dialog is
 * shown for one container after another. Header fields come from the container's data source,
 * while the product lines have their own query with cached updates and hand-built write
 * statements. Export parameters, the stuffing type, the invoice number and the state of the sales
 * order decide what is visible or editable, and later steps may override earlier ones.
 */
#include "U_OrdemVendaExportacaoDetalheContainer.h"

#include <string>

#include "Controles.h"
#include "Grades.h"
#include "U_NAVIR.h"
#include "detail/banco.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"
#include "vcl/types.h"

namespace {

using T = framework::TipoControle;
using C = framework::TipoCelula;
using Form = TF_OrdemVendaExportacaoDetalheContainer;

// The header of the container, in tab order. The six range edits and the
// memo (below) have no names of their own in the design: they are named
// here.
const framework::Controle kCabecalho[] = {
    {"Panel1", T::Edit, "DBEdit1", "NUMERO_CONTAINER", "No. Container"},
    {"Panel1", T::Date, "VexlorDBDateTimeEdit3", "DATA_CARREGAMENTO", "Data Estufagem"},
    {.lugar = "Panel1",
     .tipo = T::CxRadio,
     .nome = "cxDBRadioGroup1",
     .campo = "TIPO_ESTUFAGEM",
     .legenda = "Tipo Estufagem",
     .itens = {{"Local", "L"}, {"Armazem", "T"}, {"Ambos", "A"}},
     .colunas = 3},
    {"Panel1", T::Edit, "DBEdit2", "ID_ARMAZEM_EXPORTACAO", "Armazem"},
    {"Panel1", T::Text, "DBText4", "DESCRICAO_ARMAZEM"},
    {"Panel1", T::Edit, "DBEdit10", "SEQUENCIAL_TRANSPORTADORA", "Transportadora"},
    {"Panel1", T::Text, "DBText6", "RAZAO_SOCIAL_TRANSPORTADORA"},
    {"Panel1", T::UpperEdit, "DBEdit11", "PLACA_VEICULO", "Placa Veículo"},
    {"Panel1", T::Edit, "DBEdit3", "LACRE", "Lacre"},
    {"Panel1", T::Edit, "DBEdit4", "LACRE_SIF", "Lacre SIF"},
    {.lugar = "Panel1",
     .tipo = T::CxRadio,
     .nome = "cxDBRadioGroup2",
     .campo = "CAMBIO",
     .legenda = "Câmbio",
     .itens = {{"Negociado", "N"}, {"Movimentação Índice", "M"}},
     .colunas = 2},
    {"Panel1", T::Date, "VexlorDBDateTimeEdit5", "DATA_TAXA_CAMBIO", "Câmbio Faturamento"},
    {.lugar = "Panel1",
     .tipo = T::Number,
     .nome = "DBEdit15",
     .campo = "VALOR_TAXA_CAMBIO",
     .decimais = 4},
    {"Panel1", T::Edit, "DBEdit14", "NUMERO_RIEX", "Número RIEX"},
    {.lugar = "Panel1",
     .tipo = T::Number,
     .nome = "DBEdtValorFrete",
     .campo = "VALOR_FRETE",
     .legenda = "Frete",
     .decimais = 3},
    {.lugar = "Panel1",
     .tipo = T::Number,
     .nome = "DBEdit17",
     .campo = "VALOR_SEGURO",
     .legenda = "Valor Seguro",
     .decimais = 2},
    {"Panel1", T::Text, "DBText8", "NUMERO_TITULO", "Título Pagar"},
    {"Panel1", T::Text, "DBText9", "DATA_VENCIMENTO", "Vencimento"},
    {.lugar = "Panel1",
     .tipo = T::Number,
     .nome = "DBEdit7",
     .campo = "FRETE_COMPANHIA",
     .legenda = "Frete Companhia",
     .decimais = 2},
    {"Panel1", T::Edit, "DBEdit8", "MARCA", "Health Certificate"},
    {"Panel1", T::Date, "DataAbateInicial", "DATA_ABATE", "Data Abate"},
    {"Panel1", T::Date, "DataAbateFinal", "DATA_ABATE_FINAL", "à"},
    {"Panel1", T::Date, "DataProducaoInicial", "DATA_PRODUCAO", "Data Produção"},
    {"Panel1", T::Date, "DataProducaoFinal", "DATA_PRODUCAO_FINAL", "à"},
    {"Panel1", T::Date, "DataValidadeInicial", "DATA_VALIDADE", "Data Validade"},
    {"Panel1", T::Date, "DataValidadeFinal", "DATA_VALIDADE_FINAL", "à"},
    {"Panel1", T::Check, "ckbFaturamentoAntecipado", "FATURAMENTO_ANTECIPADO",
     "Faturamento Antecipado"},
    {"Panel1", T::Check, "DBCheckDestacaValoresNota", "DESTACA_FRETE_SEGURO_NOTA",
     "Destaca Valores no DANFE"},
};

// The group "Faturamento", made after the header's rows so that it comes
// last, and the memo of the tab "Observação Expedição".
const framework::Controle kFaturamento[] = {
    {"GroupBox1", T::Text, "DBText10", "NUMERO_NOTA", "No. NF"},
    {"GroupBox1", T::Text, "DBText11", "RAZAO_TRANSPORTADORA_CONTAINER", "Transportadora"},
    {"GroupBox1", T::Text, "DBText12", "MOTORISTA", "Motorista"},
    {"GroupBox1", T::Text, "DBText13", "PLACA_VEICULO_CONTAINER", "Placa Veículo"},
    {"GroupBox1", T::Text, "DBText14", "PLACA_CARRETA", "Placa Carreta"},
    {"TabSheet2", T::Memo, "DBMemoObservacaoExpedicao", "OBSERVACAO_EXPEDICAO"},
};

// The quoted aliases are the column headings of the search. The same table gives DBEdit2Exit the
// name for a typed code.
const char* const kArmazemSQL =
    "SELECT /*PRG# 7312*/ ID_ARMAZEM_EXPORTACAO \"Código\", NOME \"Armazem Exportação\"\n"
    "  FROM NAVIR_VEN.ARMAZEM_EXPORTACAO";
// The join with V_ENTIDADE leaves out carriers without an entity there, so the search can list
// fewer carriers than the table holds.
const char* const kTransportadoraSQL =
    "SELECT /*PRG# 7312*/ T.SEQUENCIAL_TRANSPORTADORA \"Transportadora\","
    " T.RAZAO_SOCIAL \"Razão Social\"\n"
    "  FROM NAVIR_VEN.TRANSPORTADORA T, NAVIR_VEN.V_ENTIDADE E\n"
    " WHERE E.ID_ENTIDADE = T.ID_ENTIDADE";

// The container's products: the union of the rows of a container not
// released for shipping and, for a released one, the rows of its sales
// order. The totals are valued on what was stuffed (by weight or by unit),
// on the quantity sold before anything was; TOTAL_SEM_ID counts the
// keyless rows of the whole result.
const char* const kColunasContainerProduto =
    "SELECT CP.ID_CONTAINER_PRODUTO, CP.ID_CONTAINER, CP.CODIGO_EMPRESA,"
    " CP.SEQUENCIA_EMBARQUE,\n"
    "       CP.SEQUENCIAL_PRODUTO, CP.TIPO_UNIDADE, CP.QUANTIDADE, CP.VALOR,\n"
    "       CP.SEQUENCIAL_ITEM_PEDIDO, CP.VALOR_UNITARIO_FOB, CP.VALOR_FRETE,\n"
    "       ROUND(CP.QUANTIDADE_EXPEDIDO, 3) QUANTIDADE_EXPEDIDO,\n"
    "       ROUND(CP.PESO_EXPEDIDO, 3) PESO_EXPEDIDO,\n"
    "       ROUND(CP.PESO_BRUTO_EXPEDIDO, 3) PESO_BRUTO_EXPEDIDO,\n"
    "       CP.PERMITE_CARREGAR_PRODUCAO_DIA, CP.DESATIVAR_CONTRATO,\n"
    "       CP.DESATIVAR_TOLERANCIA_EXPEDICAO, CP.VALOR_DESCONTO_TRANSFERENCIA,\n"
    "       CP.DESCRICAO_CLIENTE, CP.NUMERO_RE, CP.DRAWBACK, I.ID_INVOICE, I.ID_ORDEM_VENDA,\n"
    "       DECODE(C.SEQUENCIAL_PEDIDO, NULL, NULL,\n"
    "              SUBSTR(NAVIR_VEN.NOTAS_PEDIDO(C.SEQUENCIAL_PEDIDO), 1, 100)) NUMERO_NOTA,\n"
    "       P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO,\n"
    "       DECODE(CP.TIPO_UNIDADE, 'P', 'Peso', 'Unidade') DESCRICAO_TIPO_UNIDADE,\n"
    "       DECODE((SELECT COUNT(*) FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER K\n"
    "                WHERE K.ID_CONTAINER_PRODUTO = CP.ID_CONTAINER_PRODUTO), 0, 'Não', 'Sim')"
    " CRITERIOS,\n"
    "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, CP.LOCAL_EXPEDICAO,\n"
    "       DECODE(CP.LOCAL_EXPEDICAO, 'L', 'Local', 'Terceiro') DESCRICAO_LOCAL_EXPEDICAO,\n"
    "       NVL(DECODE(CP.TIPO_UNIDADE, 'P', CP.PESO_EXPEDIDO, CP.QUANTIDADE_EXPEDIDO),\n"
    "           CP.QUANTIDADE) BASE\n"
    "  FROM NAVIR_VEN.PRODUTO P, NAVIR_FIS.EMPRESA E, NAVIR_VEN.INVOICE I,\n"
    "       NAVIR_VEN.CONTAINER C, NAVIR_VEN.CONTAINER_PRODUTO CP\n"
    " WHERE CP.ID_CONTAINER = :id_container\n"
    "   AND C.ID_CONTAINER = CP.ID_CONTAINER\n"
    "   AND I.ID_INVOICE = C.ID_INVOICE\n"
    "   AND P.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
    "   AND E.CODIGO_EMPRESA(+) = CP.CODIGO_EMPRESA\n";
const std::string kContainerProdutoSQL =
    std::string(
        "SELECT /*PROG# 7313*/ X.*,\n"
        "       ROUND(X.BASE * X.VALOR, 2) VALOR_TOTAL,\n"
        "       ROUND(X.BASE * X.VALOR_UNITARIO_FOB, 2) VALOR_TOTAL_FOB,\n"
        "       ROUND(X.BASE * (X.VALOR - X.VALOR_DESCONTO_TRANSFERENCIA), 2)"
        " VALOR_TOTAL_TRANSFERENCIA,\n"
        "       ROUND(X.BASE * (X.VALOR_UNITARIO_FOB - X.VALOR_DESCONTO_TRANSFERENCIA), 2)"
        " VALOR_TOTAL_FOB_TRANSFERENCIA,\n"
        "       SUM(DECODE(X.ID_CONTAINER_PRODUTO, NULL, 1, 0)) OVER () TOTAL_SEM_ID\n"
        "  FROM (") +
    kColunasContainerProduto + "   AND C.USUARIO_LIBERACAO_EXPEDICAO IS NULL\n UNION ALL\n" +
    kColunasContainerProduto +
    "   AND C.USUARIO_LIBERACAO_EXPEDICAO IS NOT NULL\n"
    "   AND CP.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO) X\n"
    " ORDER BY X.ID_CONTAINER, X.SEQUENCIA_EMBARQUE, X.CODIGO_EMPRESA";

// What Upd_ContainerProduto writes, by the row's old ID_CONTAINER_PRODUTO;
// the update writes an empty loading sequence as 1.
const char* const kEscritaProduto[] = {"ID_CONTAINER_PRODUTO",
                                       "ID_CONTAINER",
                                       "SEQUENCIAL_PRODUTO",
                                       "TIPO_UNIDADE",
                                       "QUANTIDADE",
                                       "VALOR",
                                       "VALOR_UNITARIO_FOB",
                                       "VALOR_FRETE",
                                       "QUANTIDADE_EXPEDIDO",
                                       "PESO_EXPEDIDO",
                                       "PERMITE_CARREGAR_PRODUCAO_DIA",
                                       "DESATIVAR_CONTRATO",
                                       "DESATIVAR_TOLERANCIA_EXPEDICAO",
                                       "SEQUENCIA_EMBARQUE",
                                       "CODIGO_EMPRESA",
                                       "VALOR_DESCONTO_TRANSFERENCIA",
                                       "PESO_BRUTO_EXPEDIDO",
                                       "DESCRICAO_CLIENTE",
                                       "NUMERO_RE",
                                       "DRAWBACK",
                                       "LOCAL_EXPEDICAO"};

// Builds the insert, update and delete statements from the one column list, so a column added to
// kEscritaProduto reaches both writing statements. Each name serves as column and parameter, and
// must therefore also be a field of the product query.
void MontaUpdProduto(db::TUpdateSQL& upd) {
  std::string lista, valores, conjunto;
  for (const char* c : kEscritaProduto) {
    const std::string col = c;
    lista += (lista.empty() ? "" : ", ") + col;
    valores += (valores.empty() ? ":" : ", :") + col;
    // The key goes into the insert but not into the SET list, so an update never renumbers a line
    // that shipping criteria may point to.
    if (col == "ID_CONTAINER_PRODUTO") continue;
    conjunto += std::string(conjunto.empty() ? "" : ",\n       ") + col + " = " +
                (col == "SEQUENCIA_EMBARQUE" ? "NVL(:SEQUENCIA_EMBARQUE, 1)" : ":" + col);
  }
  // The OLD_ prefix binds the value the row had when it was read, which finds the stored row
  // whatever the current record holds.
  const std::string onde = " WHERE ID_CONTAINER_PRODUTO = :OLD_ID_CONTAINER_PRODUTO";
  upd.InsertSQL().SetText("INSERT /*PROG# 7313*/ INTO NAVIR_VEN.CONTAINER_PRODUTO (" + lista +
                          ")\nVALUES (" + valores + ")");
  upd.ModifySQL().SetText("UPDATE /*PROG# 7313*/ NAVIR_VEN.CONTAINER_PRODUTO\n   SET " + conjunto +
                          "\n" + onde);
  upd.DeleteSQL().SetText("DELETE /*PROG# 7313*/ FROM NAVIR_VEN.CONTAINER_PRODUTO\n" + onde);
}

// A container without a freight title gives no row, and AjustaTituloPagar then leaves the stored
// number and due date as they are.
const char* const kTituloPagarSQL =
    "SELECT /*PRG# 7312*/ C.TITULO_PAGAR_FRETE, T.NUMERO_TITULO, T.DATA_VENCIMENTO\n"
    "  FROM NAVIR_VEN.CONTAINER C, NAVIR_FIN.TITULO_PAGAR T\n"
    " WHERE C.ID_CONTAINER = :id_container\n"
    "   AND T.SEQUENCIAL_TITULO_PAGAR = C.TITULO_PAGAR_FRETE";
// A container without a sales order gives no row, which SituacaoDoPedido turns into an empty text.
const char* const kConsultaPedidoSQL =
    "SELECT /*PRG# 7312*/ P.SEQUENCIAL_PEDIDO, P.SITUACAO\n"
    "  FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.PEDIDO P\n"
    " WHERE C.ID_CONTAINER = :id_container\n"
    "   AND P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO";
const char* const kDescricaoLocalSQL =
    "SELECT /*PRG# 7312*/ 'L' CODIGO, 'Local' DESCRICAO FROM DUAL\n"
    "UNION ALL\n"
    "SELECT 'A' CODIGO, 'Armazem' DESCRICAO FROM DUAL";

// The display formats the products take once open.
const std::pair<const char*, const char*> kFormatos[] = {
    {"VALOR_UNITARIO_FOB", ",0.000"},
    {"PESO_EXPEDIDO", ",0.000"},
    {"PESO_BRUTO_EXPEDIDO", ",0.000"},
    {"VALOR_FRETE", ",0.000"},
    {"QUANTIDADE", ",0.000"},
    {"VALOR", ",0.00000"},
    {"VALOR_DESCONTO_TRANSFERENCIA", ",0.00000"},
    {"VALOR_TOTAL", ",0.00"},
    {"VALOR_TOTAL_FOB", ",0.00"},
    {"VALOR_TOTAL_TRANSFERENCIA", ",0.00"},
    {"VALOR_TOTAL_FOB_TRANSFERENCIA", ",0.00"},
};

// Lets the lookup exits leave early when no code has been typed.
bool Vazio(const db::TField& f) { return f.IsNull() || f.AsString().empty(); }

using embarque::Consulta;

// The source is only given the dataset's address, so the dataset has to stay alive for as long as
// the source is in use.
std::unique_ptr<db::TDataSource> Fonte(db::TDataSet& dados, const char* nome) {
  auto fonte = std::make_unique<db::TDataSource>();
  fonte->SetName(nome);
  fonte->SetDataSet(&dados);
  return fonte;
}

}  // namespace

// Creates the whole dialog once; no container data is read here, as that is left to FormShow. The
// tabs come before their contents because the control tables and the grid name TabSheet1 and
// TabSheet2 as their places.
TF_OrdemVendaExportacaoDetalheContainer::TF_OrdemVendaExportacaoDetalheContainer(
    DetalheDaOrdem& Detalhe, db::TDataSource& Container)
    : detalhe_(Detalhe), container_(Container) {
  SetCaption("Detalhes Container");
  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alTop);
  PageControl1 = vcl::Create<vcl::TPageControl>(*this, "PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetAlign(vcl::TAlign::alClient);
  // Each call adds the next tab, so the order of the calls below is the order the user sees.
  auto aba = [this](const char* nome, const char* legenda) {
    auto* t = vcl::Create<vcl::TTabSheet>(*this, nome);
    t->SetPageControl(PageControl1);
    t->SetCaption(legenda);
    return t;
  };
  TabSheet1 = aba("TabSheet1", "Produtos");
  TabSheet2 = aba("TabSheet2", "Observação Expedição");
  TabSheet3 = aba("TabSheet3", "Certificados");
  TabSheet4 = aba("TabSheet4", "Exportação Indireta");
  tabShiping = aba("tabShiping", "Shipping Marks");
  CriaCabecalho();
  CriaProdutos();
  // Certificates, shipping marks and indirect export.
  CriaCertificados();
  CriaShippingMarks();
  CriaExportacaoIndireta();
}

// Creates the header in two passes, since the rows of kFaturamento name GroupBox1 as their place
// and the group must exist by then. Only the first pass is kept in c, so the members bound below
// can come only from kCabecalho.
void Form::CriaCabecalho() {
  const framework::Controles c = framework::CriaControles(*this, &container_, kCabecalho);
  GroupBox1 = vcl::Create<vcl::TGroupBox>(*this, "GroupBox1");
  GroupBox1->SetParent(Panel1);
  GroupBox1->SetCaption("Faturamento");
  framework::CriaControles(*this, &container_, kFaturamento);
  c.Liga(DBEdit1, "DBEdit1");
  c.Liga(VexlorDBDateTimeEdit3, "VexlorDBDateTimeEdit3");
  c.Liga(cxDBRadioGroup1, "cxDBRadioGroup1");
  c.Liga(DBEdit2, "DBEdit2");
  c.Liga(DBText4, "DBText4");
  c.Liga(DBEdit10, "DBEdit10");
  c.Liga(DBText6, "DBText6");
  c.Liga(DBEdit11, "DBEdit11");
  c.Liga(cxDBRadioGroup2, "cxDBRadioGroup2");
  c.Liga(VexlorDBDateTimeEdit5, "VexlorDBDateTimeEdit5");
  c.Liga(DBEdit15, "DBEdit15");
  c.Liga(DBEdtValorFrete, "DBEdtValorFrete");
  c.Liga(DBEdit17, "DBEdit17");
  c.Liga(DBText8, "DBText8");
  c.Liga(DBText9, "DBText9");
  c.Liga(DBEdit7, "DBEdit7");
  c.Liga(ckbFaturamentoAntecipado, "ckbFaturamentoAntecipado");
  c.Liga(DBCheckDestacaValoresNota, "DBCheckDestacaValoresNota");
  // The labels the opening changes, under the design's names.
  lbFrete = c.Legenda("DBEdtValorFrete");
  lbFrete->SetName("lbFrete");
  // AjustaFreteCompanhia later changes this caption to suit the mode of transport.
  Label17 = c.Legenda("DBEdit7");
  Label17->SetName("Label17");
  // These two labels are shown and hidden together with their texts by AjustaTituloPagar.
  lbTituloPagar = c.Legenda("DBText8");
  lbVencimento = c.Legenda("DBText9");
  // The six range dates are disabled one by one. HabilitaEdicao switches the panel as a whole, and
  // enabling a panel does not enable a child that was disabled itself, so they stay locked. No
  // member is needed for them, and they are reached by name.
  for (const char* faixa : {"DataAbateInicial", "DataAbateFinal", "DataProducaoInicial",
                            "DataProducaoFinal", "DataValidadeInicial", "DataValidadeFinal"}) {
    c.Obtem<vcl::TcxDBDateEdit>(faixa)->SetEnabled(false);
  }
  // Both handlers ignore their sender, which lets AjustaRadioCambio call the exchange one directly
  // with null.
  cxDBRadioGroup1->OnClick = [this](vcl::TObject* s) { cxDBRadioGroup1Click(s); };
  cxDBRadioGroup2->OnClick = [this](vcl::TObject* s) { cxDBRadioGroup2Click(s); };
  // Each entry ties a code edit to its search button, the query behind it and the exit handler
  // that fills in the description. The two buttons are fetched afterwards because
  // ajustaTipoEstufagem enables them together with their edits.
  buscas_.Cria(*this, {
                          {.edit = "DBEdit2",
                           .botao = "SpeedButton1",
                           .sql = [] { return std::string(kArmazemSQL); },
                           .saida = [this](vcl::TObject* s) { DBEdit2Exit(s); }},
                          {.edit = "DBEdit10",
                           .botao = "SpeedButton3",
                           .sql = [] { return std::string(kTransportadoraSQL); },
                           .saida = [this](vcl::TObject* s) { DBEdit10Exit(s); }},
                      });
  SpeedButton1 = buscas_.Botao("DBEdit2");
  SpeedButton3 = buscas_.Botao("DBEdit10");
  FirstTabField = DBEdit1;
}

// Sets up the product lines: query, write statements, data source, side queries, grid and buttons.
// The data source has to exist before the grid and the product dialog, which both take it.
void Form::CriaProdutos() {
  Q_ContainerProduto = Consulta("Q_ContainerProduto", kContainerProdutoSQL);
  // A post stays in the dataset until it is applied, so the line's AfterPost handler has to have
  // it written.
  Q_ContainerProduto->SetCachedUpdates(true);
  Upd_ContainerProduto = std::make_unique<db::TUpdateSQL>();
  Upd_ContainerProduto->SetName("Upd_ContainerProduto");
  MontaUpdProduto(*Upd_ContainerProduto);
  // The query is a union with calculated columns and cannot be updated by itself, so every write
  // goes through these statements.
  Q_ContainerProduto->SetUpdateObject(Upd_ContainerProduto.get());
  DS_ContainerProduto = Fonte(*Q_ContainerProduto, "DS_ContainerProduto");
  // Attached before the first opening, so that the formats and the relaxed required flags apply
  // from the first set of rows on.
  Q_ContainerProduto->AfterOpen = [this](db::TDataSet& ds) { Q_ContainerProdutoAfterOpen(ds); };
  Q_TituloPagar = Consulta("Q_TituloPagar", kTituloPagarSQL);
  Q_Consulta_Pedido = Consulta("Q_Consulta_Pedido", kConsultaPedidoSQL);
  Q_DescricaoLocal = Consulta("Q_DescricaoLocal", kDescricaoLocalSQL);
  DS_DescricaoLocal = Fonte(*Q_DescricaoLocal, "DS_DescricaoLocal");

  // The products: read-only but where the item ships from, a choice of
  // the local descriptions posted at once.
  auto soma = [](const char* campo, const char* formato) {
    return framework::SomaDeGrade{campo, formato};
  };
  // The banda numbers count from zero into the bandas list: 1 is Estufado, 2 is Venda, 3 the sale
  // with transfer discounts and 4 the last, untitled band. Columns without a number stay in the
  // first. AplicaParametros, ajustaTipoEstufagem and AjustaExpedir find columns by these field
  // names, so a renamed field has to be changed there too.
  const framework::Grades g = framework::CriaGrades(
      *this,
      {{.grade = "cxGrid1",
        .lugar = "TabSheet1",
        .nome = "DBTVContainerProdutoDetalhe",
        .fonte = DS_ContainerProduto.get(),
        .chave = "ID_CONTAINER_PRODUTO",
        .tipo = framework::TipoVista::Bandas,
        .bandas = {"", "Estufado", "Venda", "Venda (Descontos Transferência)", ""},
        .colunas =
            {{.campo = "CODIGO_EMPRESA", .legenda = "Empresa", .edita = false},
             {.campo = "SEQUENCIA_EMBARQUE", .legenda = "Seq.", .edita = false},
             {.campo = "CODIGO_PRODUTO", .legenda = "Produto", .edita = false},
             {.campo = "DESCRICAO_PRODUTO", .legenda = "Descrição", .edita = false},
             {.campo = "DESCRICAO_TIPO_UNIDADE", .legenda = "Und", .edita = false},
             {.campo = "QUANTIDADE", .legenda = "Quantidade", .formato = ",0.000", .edita = false},
             {.campo = "ID_CONTAINER", .edita = false, .visivel = false},
             {.campo = "LOCAL_EXPEDICAO",
              .legenda = "Expedir",
              .tipo = C::Lookup,
              .posta = true,
              .lista = DS_DescricaoLocal.get(),
              .chave = "CODIGO",
              .mostra = "DESCRICAO"},
             {.campo = "QUANTIDADE_EXPEDIDO",
              .legenda = "Und",
              .formato = ",0.000",
              .edita = false,
              .banda = 1},
             {.campo = "PESO_EXPEDIDO",
              .legenda = "Peso Liq.",
              .formato = ",0.000",
              .edita = false,
              .banda = 1},
             {.campo = "PESO_BRUTO_EXPEDIDO",
              .legenda = "Peso Bruto",
              .formato = ",0.000",
              .edita = false,
              .banda = 1},
             {.campo = "VALOR_UNITARIO_FOB",
              .legenda = "Vlr Unitário FOB",
              .formato = ",0.00000",
              .edita = false,
              .banda = 2},
             {.campo = "VALOR",
              .legenda = "Vlr Unitário",
              .formato = ",0.00000",
              .edita = false,
              .banda = 2},
             {.campo = "VALOR_TOTAL_FOB",
              .legenda = "Vlr Total FOB",
              .formato = ",0.00",
              .edita = false,
              .banda = 2},
             {.campo = "VALOR_FRETE",
              .legenda = "Vlr Frete",
              .formato = ",0.00000",
              .edita = false,
              .banda = 2},
             {.campo = "VALOR_TOTAL",
              .legenda = "Vlr Total Venda",
              .formato = ",0.00",
              .edita = false,
              .banda = 2},
             {.campo = "VALOR_DESCONTO_TRANSFERENCIA",
              .legenda = "Vlr Desconto",
              .formato = ",0.00000",
              .edita = false,
              .banda = 3},
             {.campo = "VALOR_TOTAL_FOB_TRANSFERENCIA",
              .legenda = "Vlr  Total Fob",
              .formato = ",0.00",
              .edita = false,
              .banda = 3},
             {.campo = "VALOR_TOTAL_TRANSFERENCIA",
              .legenda = "Vlr Total",
              .formato = ",0.00",
              .edita = false,
              .banda = 3},
             {.campo = "CRITERIOS", .legenda = "Critérios", .edita = false, .banda = 4}},
        .somas = {soma("QUANTIDADE", ",0.000"), soma("QUANTIDADE_EXPEDIDO", ",0.000"),
                  soma("PESO_EXPEDIDO", ",0.000"), soma("PESO_BRUTO_EXPEDIDO", ",0.000"),
                  soma("VALOR_TOTAL", ",0.00"), soma("VALOR_TOTAL_FOB", ",0.00"),
                  soma("VALOR_TOTAL_TRANSFERENCIA", ",0.00"),
                  soma("VALOR_TOTAL_FOB_TRANSFERENCIA", ",0.00")},
        .rodape = true}});
  g.Liga(cxGrid1, "cxGrid1");
  g.Liga(DBTVContainerProdutoDetalhe, "DBTVContainerProdutoDetalhe");
  vcl::TcxGridDBBandedTableView& v = *DBTVContainerProdutoDetalhe;

  // The buttons get no handler here; CriaLinhas connects them at the end of CriaProdutos.
  auto botao = [this](const char* nome, const char* dica) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(TabSheet1);
    b->SetHint(dica);
    b->SetShowHint(true);
    return b;
  };
  b_adiciona = botao("b_adiciona", "Inclui Item");
  b_exclui = botao("b_exclui", "Exclui Item");
  b_altera = botao("b_altera", "Altera Item");
  v.OnDblClick = [this](vcl::TObject* s) { DBTVContainerProdutoDetalheDblClick(s); };
  CriaLinhas();
}

void Form::Q_ContainerProdutoAfterOpen(db::TDataSet& ds) {
  // FieldByName raises an error for a name the dataset does not have, so every field listed in
  // kFormatos must remain in the product query.
  for (const auto& [campo, formato] : kFormatos) {
    ds.FieldByName(campo).SetDisplayFormat(formato);
  }
  // The outer-joined columns are no line's to fill.
  for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetRequired(false);
}

// A missing dataset counts as not editing, so callers may ask before they write. Writing a field
// outside edit or insert state would raise an error.
bool Form::EmEdicao() const {
  const db::TDataSet* ds = container_.DataSet();
  return ds != nullptr && (ds->State() == db::dsEdit || ds->State() == db::dsInsert);
}

// The menu colour makes a disabled edit look locked, and the window colour returns when it is
// enabled again.
void Form::Habilita(vcl::TWinControl& controle, bool habilita) {
  controle.SetEnabled(habilita);
  controle.SetColor(habilita ? vcl::clWindow : vcl::clMenu);
}

// The exchange date and rate are opened and locked together, so neither can be changed without the
// other.
void Form::HabilitaCambio(bool habilita) {
  Habilita(*VexlorDBDateTimeEdit5, habilita);
  Habilita(*DBEdit15, habilita);
}

// Opens or locks the dialog for editing as a whole. The products tab and b_altera are not in the
// list, so the lines of a locked container can still be scrolled and opened.
void Form::HabilitaEdicao(bool pode) {
  for (vcl::TControl* c :
       std::initializer_list<vcl::TControl*>{B_Novo, B_Grava, Panel1, TabSheet2, TabSheet3,
                                             TabSheet4, b_adiciona, b_exclui, tabShiping}) {
    c->SetEnabled(pode);
  }
  Novo1->SetEnabled(pode);
  Grava1->SetEnabled(pode);
}

// Returns the state of the container's sales order, read afresh on each call, so a change made
// elsewhere is noticed. Without an order the result is empty, which the callers, comparing with F,
// treat as still open.
std::string Form::SituacaoDoPedido() {
  Q_Consulta_Pedido->Close();
  Q_Consulta_Pedido->ParamByName("id_container").SetValue(C().FieldByName("ID_CONTAINER").Value());
  Q_Consulta_Pedido->Open();
  return Q_Consulta_Pedido->IsEmpty() ? std::string()
                                      : Q_Consulta_Pedido->FieldByName("SITUACAO").AsString();
}

// ---- opening ----

void Form::FormShow(vcl::TObject* Sender) {
  // 1. The base's opening; the export parameters read when they are not.
  TF_DetailGrid5::FormShow(Sender);
  // Has to come before the steps below, since AplicaParametros and others read their decisions
  // from these parameters.
  detalhe_.AbreParametrosExportacao();
  // The tab is chosen on the first showing only; later showings keep the tab the user left open.
  if (!mostrado_) {
    PageControl1->SetActivePage(TabSheet4);
    mostrado_ = true;
  }
  // The dialog serves every container: what an earlier showing disabled
  // starts enabled, so that only this container's rules disable it.
  for (vcl::TWinControl* c : {static_cast<vcl::TWinControl*>(DBCheckDestacaValoresNota),
                              static_cast<vcl::TWinControl*>(DBEdtValorFrete),
                              static_cast<vcl::TWinControl*>(DBEdit17)}) {
    c->SetEnabled(true);
  }
  // The steps below depend on their order. Column visibility is settled from the parameters before
  // the bands are measured, and the item buttons are set before the sales order gets the last word
  // on them.
  AbreExportacaoIndireta();                                                    // 2
  AbreProdutos();                                                              // 3
  AbreCertificados();                                                          // 4
  AplicaParametros();                                                          // 5
  // The stuffing date can be changed only while the container has no invoice number.
  VexlorDBDateTimeEdit3->SetEnabled(C().FieldByName("NUMERO_NOTA").IsNull());  // 6
  ajustaLarguraBandas();                                                       // 7
  ajustaTipoEstufagem();                                                       // 8
  // This enables b_altera without condition, so TravaProdutosDoPedido must run after it; the other
  // way round, the lines of a container with a sales order would open for change.
  habilitaBotoesItem();
  AjustaCambioLiberado();   // 9
  AjustaFreteCompanhia();   // 10
  AjustaTituloPagar();      // 11
  // Step 9 decides from the stored CAMBIO field and this one from what the radio group shows, so
  // the exchange edits end up in the state set here.
  AjustaRadioCambio();      // 12
  AbreDescricaoLocal();     // 13
  TravaProdutosDoPedido();  // 14
}

// Rereads the lines of the current container, on showing and after each add or change. The query
// is closed before its parameter is set, so that opening it runs it again with the new key, and
// keyless rows are completed right after.
void Form::AbreProdutos() {
  Q_ContainerProduto->Close();
  Q_ContainerProduto->ParamByName("id_container").SetValue(C().FieldByName("ID_CONTAINER").Value());
  Q_ContainerProduto->Open();
  geraIdContainerProduto();
}

namespace {

// The keys of a container's keyless product rows: each pass keys one row
// (by its ROWID, so that two alike rows get two keys) and links to it the
// criteria of its company and product that have no line key yet: one of
// them while alike keyless rows remain after it, the rest to the last.
const char* const kGeraIdSQL =
    "DECLARE /*PROG# 7313*/\n"
    "  V_ID NUMBER;\n"
    "  V_RESTAM NUMBER;\n"
    "BEGIN\n"
    "  FOR R IN (SELECT CP.ROWID LINHA, CP.SEQUENCIAL_PRODUTO, CP.CODIGO_EMPRESA\n"
    "              FROM NAVIR_VEN.CONTAINER_PRODUTO CP\n"
    "             WHERE CP.ID_CONTAINER = :ID_CONTAINER\n"
    "               AND CP.ID_CONTAINER_PRODUTO IS NULL) LOOP\n"
    "    SELECT COUNT(*) INTO V_RESTAM FROM NAVIR_VEN.CONTAINER_PRODUTO\n"
    "     WHERE ID_CONTAINER = :ID_CONTAINER\n"
    "       AND SEQUENCIAL_PRODUTO = R.SEQUENCIAL_PRODUTO\n"
    "       AND CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "       AND ID_CONTAINER_PRODUTO IS NULL;\n"
    "    SELECT NAVIR_VEN.SQ_CONTAINER_PRODUTO.NEXTVAL INTO V_ID FROM DUAL;\n"
    "    UPDATE NAVIR_VEN.CONTAINER_PRODUTO SET ID_CONTAINER_PRODUTO = V_ID\n"
    "     WHERE ROWID = R.LINHA;\n"
    "    UPDATE NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER SET ID_CONTAINER_PRODUTO = V_ID\n"
    "     WHERE ID_CONTAINER = :ID_CONTAINER\n"
    "       AND SEQUENCIAL_PRODUTO = R.SEQUENCIAL_PRODUTO\n"
    "       AND CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "       AND ID_CONTAINER_PRODUTO IS NULL\n"
    "       AND (V_RESTAM <= 1 OR ID_CRITERIO_EXP_CONTAINER =\n"
    "            (SELECT MIN(C2.ID_CRITERIO_EXP_CONTAINER)\n"
    "               FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER C2\n"
    "              WHERE C2.ID_CONTAINER = :ID_CONTAINER\n"
    "                AND C2.SEQUENCIAL_PRODUTO = R.SEQUENCIAL_PRODUTO\n"
    "                AND C2.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "                AND C2.ID_CONTAINER_PRODUTO IS NULL));\n"
    "  END LOOP;\n"
    "  COMMIT;\n"
    "END;";

}  // namespace

// Gives keys to the lines that have none and links their criteria. Take two alike keyless lines
// and criteria 11, 12 and 13: the first pass still counts two lines and links only 11, the second
// counts one and links 12 and 13.
void Form::geraIdContainerProduto() {
  // The count comes with the rows already read, so a container whose lines all have keys costs no
  // further statement.
  if (!Q_ContainerProduto->Active() || Q_ContainerProduto->IsEmpty() ||
      Q_ContainerProduto->FieldByName("TOTAL_SEM_ID").AsFloat() <= 0) {
    return;
  }
  auto bloco = Consulta("Q_GeraIdContainerProduto", kGeraIdSQL);
  bloco->ParamByName("ID_CONTAINER").SetValue(C().FieldByName("ID_CONTAINER").Value());
  bloco->ExecSQL();
  // The block commits its own work, so the second opening finds the new keys. The parameter keeps
  // its value across the close, and the reopening is done here directly, without going back
  // through AbreProdutos.
  Q_ContainerProduto->Close();
  Q_ContainerProduto->Open();
}

// Shapes the dialog after the export parameters. With the FOB base at 1, the FOB and line freight
// columns appear and the header's freight edit is hidden, so freight is shown in one place only.
// The loading sequence column appears for transfer type F alone.
void Form::AplicaParametros() {
  const rtl::Variant fob = detalhe_.ParametroExportacao("UTILIZA_VALOR_BASE_FOB");
  const rtl::Variant transferencia = detalhe_.ParametroExportacao("TIPO_TRANSFERENCIA");
  // The marks are loaded only with parameters: none of an earlier
  // container stay.
  Q_ShipingMarks->Close();
  if (fob.IsNull() && transferencia.IsNull()) return;  // no parameters row
  // A null parameter counts as no FOB base; with a null here and transfer type F, the FOB columns
  // are hidden and the sequence column is shown.
  const bool base_fob = !fob.IsNull() && fob.AsDouble() == 1;
  DBEdtValorFrete->SetVisible(!base_fob);
  lbFrete->SetVisible(!base_fob);
  vcl::TcxGridDBBandedTableView& v = *DBTVContainerProdutoDetalhe;
  for (const char* campo :
       {"VALOR_UNITARIO_FOB", "VALOR_TOTAL_FOB", "VALOR_FRETE", "VALOR_TOTAL_FOB_TRANSFERENCIA"}) {
    v.GetColumnByFieldName(campo)->SetVisible(base_fob);
  }
  v.GetColumnByFieldName("VALOR")->SetVisible(true);
  v.GetColumnByFieldName("SEQUENCIA_EMBARQUE")
      ->SetVisible(!transferencia.IsNull() && transferencia.AsString() == "F");
  AbreShippingMarks();
}

// Makes each band as wide as the sum of its columns: columns of 60, 40 and 100 give a band of 200.
// FormShow runs it after the parameters have chosen the columns.
void Form::ajustaLarguraBandas() {
  vcl::TcxGridDBBandedTableView& v = *DBTVContainerProdutoDetalhe;
  for (int b = 0; b < v.BandCount(); ++b) {
    int largura = 0;
    for (vcl::TcxGridDBColumn* col : v.BandColumns(b)) largura += col->Width();
    v.Bands(b).SetWidth(largura);
  }
}

void Form::ajustaTipoEstufagem() {
  // What the radio group shows (the field takes it when the group is
  // left); no choice is not "Local".
  const std::string tipo = cxDBRadioGroup1->Value();
  // With Local, the warehouse, carrier and plate edits are locked with their search buttons and
  // the quantity column is shown; any other choice does the reverse.
  const bool local = tipo == "L";
  for (vcl::TWinControl* edit :
       {static_cast<vcl::TWinControl*>(DBEdit2), static_cast<vcl::TWinControl*>(DBEdit10),
        static_cast<vcl::TWinControl*>(DBEdit11)}) {
    Habilita(*edit, !local);
  }
  SpeedButton1->SetEnabled(!local);
  SpeedButton3->SetEnabled(!local);
  if (!local) detalhe_.ReabreVerificaProduto();
  // The description is a container field and is written only while the container is being edited.
  // Anything but L and T, an empty choice included, is written as Ambos.
  if (EmEdicao()) {
    C().FieldByName("DESC_TIPO_ESTUFAGEM")
        .SetAsString(local         ? "Local"
                     : tipo == "T" ? "Armazem"
                                   : "Ambos");
  }
  DBTVContainerProdutoDetalhe->GetColumnByFieldName("QUANTIDADE")->SetVisible(local);
  // Must follow the assignment above, because the shipping place column is decided from
  // DESC_TIPO_ESTUFAGEM.
  AjustaExpedir();
}

// Lines may be added or removed only while the container has neither an invoice number nor an
// outgoing invoice; either one is enough to lock both buttons.
void Form::habilitaBotoesItem() {
  const bool sem_nota =
      C().FieldByName("NUMERO_NOTA").IsNull() && C().FieldByName("NOTA_SAIDA").IsNull();
  b_adiciona->SetEnabled(sem_nota);
  b_exclui->SetEnabled(sem_nota);
  b_altera->SetEnabled(true);
}

// Opens or locks the exchange edits from the stored data. An exchange other than N locks them, N
// without a release date opens them, and a released container leaves them open until its sales
// order reaches F. The order is queried only in the last case.
void Form::AjustaCambioLiberado() {
  if (C().FieldByName("CAMBIO").AsString() != "N") {
    HabilitaCambio(false);
    return;
  }
  if (C().FieldByName("DATA_LIBERACAO_EXPEDICAO").IsNull()) {
    HabilitaCambio(true);
    return;
  }
  const bool aberto = SituacaoDoPedido() != "F";
  HabilitaCambio(aberto);
  // Only a released container reaches this loop. The early returns above leave these three
  // controls enabled, as FormShow set them at the start.
  for (vcl::TWinControl* c : {static_cast<vcl::TWinControl*>(DBCheckDestacaValoresNota),
                              static_cast<vcl::TWinControl*>(DBEdtValorFrete),
                              static_cast<vcl::TWinControl*>(DBEdit17)}) {
    c->SetEnabled(aberto);
  }
}

// The caption follows the invoice's mode of transport: M gives sea, A air and R road. Any other
// mode leaves the caption unchanged.
void Form::AjustaFreteCompanhia() {
  const std::string modo = detalhe_.Invoices().FieldByName("MODO_TRANSPORTE").AsString();
  if (modo == "M") Label17->SetCaption("Frete Marítimo");
  if (modo == "A") Label17->SetCaption("Frete Aéreo");
  if (modo == "R") Label17->SetCaption("Frete Terrestre");
}

// Shows the payable title only when the company freight is above zero; null and zero hide it and
// skip the query. While the container is being edited, the title's number and due date are copied
// into it.
void Form::AjustaTituloPagar() {
  const db::TField& frete = C().FieldByName("FRETE_COMPANHIA");
  const bool mostra = !frete.IsNull() && frete.AsFloat() > 0;
  for (vcl::TControl* c :
       std::initializer_list<vcl::TControl*>{lbTituloPagar, lbVencimento, DBText8, DBText9}) {
    c->SetVisible(mostra);
  }
  if (!mostra) return;
  Q_TituloPagar->Close();
  Q_TituloPagar->ParamByName("id_container").SetValue(C().FieldByName("ID_CONTAINER").Value());
  Q_TituloPagar->Open();
  // A read-only showing keeps what is stored.
  if (Q_TituloPagar->IsEmpty() || !EmEdicao()) return;
  C().FieldByName("NUMERO_TITULO").SetValue(Q_TituloPagar->FieldByName("NUMERO_TITULO").Value());
  C().FieldByName("DATA_VENCIMENTO")
      .SetValue(Q_TituloPagar->FieldByName("DATA_VENCIMENTO").Value());
}

// An order in state F fixes the choice of exchange. The click handler is then called directly, so
// the date and rate edits match the choice without the user touching it.
void Form::AjustaRadioCambio() {
  cxDBRadioGroup2->SetEnabled(SituacaoDoPedido() != "F");
  cxDBRadioGroup2Click(nullptr);
}

// Only Ambos leaves a choice of shipping place per line, so with the other types the column is
// hidden.
void Form::AjustaExpedir() {
  DBTVContainerProdutoDetalhe->GetColumnByFieldName("LOCAL_EXPEDICAO")
      ->SetVisible(C().FieldByName("DESC_TIPO_ESTUFAGEM").AsString() == "Ambos");
}

// The list behind the shipping place column is closed and opened again on every showing. It comes
// from DUAL and does not depend on the container.
void Form::AbreDescricaoLocal() {
  AjustaExpedir();
  Q_DescricaoLocal->Close();
  Q_DescricaoLocal->Open();
}

// A container with a sales order has its product lines fixed, so all three buttons are disabled,
// and with them the menu entries and the double click that go through them. Without an order, the
// earlier steps' result stands.
void Form::TravaProdutosDoPedido() {
  if (C().FieldByName("SEQUENCIAL_PEDIDO").IsNull()) return;
  for (vcl::TSpeedButton* b : {b_adiciona, b_altera, b_exclui}) b->SetEnabled(false);
}

// ---- the header's rules and lookups ----

void Form::cxDBRadioGroup1Click(vcl::TObject*) {
  // The group can report a click before a container is open. The null test comes first, so that
  // C() is not called without a dataset.
  if (container_.DataSet() == nullptr || !C().Active()) return;
  ajustaTipoEstufagem();
}

void Form::cxDBRadioGroup2Click(vcl::TObject*) {
  if (container_.DataSet() == nullptr || !C().Active()) return;
  // The same three cases as AjustaCambioLiberado, but judged by the choice on screen, which may
  // not have reached the field yet. Freight, insurance and the invoice check box are not touched
  // here.
  if (cxDBRadioGroup2->Value() != "N") {
    HabilitaCambio(false);
  } else if (C().FieldByName("DATA_LIBERACAO_EXPEDICAO").IsNull()) {
    HabilitaCambio(true);
  } else {
    HabilitaCambio(SituacaoDoPedido() != "F");
  }
}

// Fills in the warehouse name for the typed code. Outside editing nothing is looked up; while
// editing, a code without a match clears the name, so no earlier name stays beside it.
void Form::DBEdit2Exit(vcl::TObject*) {
  const db::TField& codigo = C().FieldByName("ID_ARMAZEM_EXPORTACAO");
  if (Vazio(codigo) || !EmEdicao()) return;
  C().FieldByName("DESCRICAO_ARMAZEM")
      .SetValue(BuscaValor("NAVIR_VEN.ARMAZEM_EXPORTACAO", "/*PRG# 7312*/ NOME",
                           "ID_ARMAZEM_EXPORTACAO", codigo.Value()));
}

// Fills in the carrier's name and refuses an inactive carrier. The name is written before the
// check, so the user sees which carrier the message is about.
void Form::DBEdit10Exit(vcl::TObject*) {
  const db::TField& codigo = C().FieldByName("SEQUENCIAL_TRANSPORTADORA");
  if (Vazio(codigo)) return;
  const rtl::Variant nome = BuscaValor("NAVIR_VEN.TRANSPORTADORA", "/*PRG# 7312*/ RAZAO_SOCIAL",
                                       "SEQUENCIAL_TRANSPORTADORA", codigo.Value());
  if (EmEdicao()) C().FieldByName("RAZAO_SOCIAL_TRANSPORTADORA").SetValue(nome);
  // Code zero and codes that find no carrier end here without a message; only a carrier that
  // exists is tested for being active.
  if (codigo.AsFloat() == 0 || nome.IsNull()) return;
  if (!ParteAtiva("NAVIR_VEN.TRANSPORTADORA", "/*PRG# 7312*/ ID_ENTIDADE",
                  "SEQUENCIAL_TRANSPORTADORA", codigo.Value())) {
    vcl::MessageDlg(
        "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro "
        "de Entidades! ",
        vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    rtl::Abort();
  }
}

// ---- saving and leaving ----

void Form::B_GravaClick(vcl::TObject* Sender) {
  // Leaving the grid's editor ends its pending edit.
  if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
  // The pending shipping mark is posted before the base saves, and after the focus change above
  // has ended any edit still open in the grid.
  PostaShippingMark();
  TF_DetailGrid5::B_GravaClick(Sender);
}

// The exchange check runs before the base leaves the dialog, so an exception raised by it would
// keep the dialog open.
void Form::B_SairClick(vcl::TObject* Sender) {
  detalhe_.ValidaCambio(C());
  TF_DetailGrid5::B_SairClick(Sender);
}

// The base sets the closing action first, and RecusaSemNotas receives it afterwards, so it has the
// last word on whether the dialog closes.
void Form::FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) {
  TF_DetailGrid5::FormClose(Sender, Action);
  RecusaSemNotas(Action);
}
