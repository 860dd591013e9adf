/*
 * Builds and runs the dialog that edits one invoice of an export order, working on the current row
 * of the invoice dataset that detalhe_ lends it. The constructor creates the datasets, then the
 * tabs, then the controls bound to both; FormShow opens queries, fills defaults and sets locks,
 * and some tabs load their rows when they are selected. Lookup exits turn a typed code into its
 * description and write it through Poe, which acts only while the invoice is being edited or
 * inserted. Bank dispatches are stored right after each post, so a new invoice must be stored
 * before them.
 */
#include "U_OrdemVendaExportacaoDetalheInvoice.h"

#include <cmath>
#include <utility>

#include "Controles.h"
#include "Grades.h"
#include "GravaImediato.h"
#include "TiposComissao.h"
#include "U_NAVIR.h"
#include "detail/banco.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

namespace {

using T = framework::TipoControle;
using Form = TF_OrdemVendaExportacaoDetalheInvoice;

// The dialog's texts, letter for letter.
namespace texto {
const char* const kSemAgentePadrao = "Agente Padrão não parametrizado no Parametros de Exportação!";
const char* const kExcluiRegistro = "Deseja excluir registro?";
const char* const kNovaLinha = "Clique aqui para incluir um novo registro";
}  // namespace texto

// The tab "Geral", in tab order; the group of the export declaration and
// the order's header at its end.
const framework::Controle kGeral[] = {
    {"TabSheet1", T::Edit, "DBEdit3", "NUMERO_INVOICE", "Invoice"},
    {"TabSheet1", T::Edit, "DBEdit1", "NUMERO_RESERVA", "No. Reserva"},
    {"TabSheet1", T::Edit, "DBEdit2", "NOME_NAVIO", "Navio"},
    {"TabSheet1", T::Date, "cxDBDateEdit1", "DEAD_LINE_CARGA", "Dead Line Carga"},
    {"TabSheet1", T::Edit, "DBEdit4", "NUMERO_BL", "Número BL"},
    {"TabSheet1", T::Date, "cxDBDateEdit2", "DATA_BL", "Data BL"},
    {"TabSheet1", T::Date, "cxDBDateEdit3", "DATA_EXPECTATIVA_SAIDA", "Expectativa Saída"},
    {"TabSheet1", T::Date, "cxDBDateEdit4", "DATA_EXPECTATIVA_CHEGADA", "Expectativa Chegada"},
    {.lugar = "TabSheet1",
     .tipo = T::Radio,
     .nome = "DBRadioGroup1",
     .campo = "MODO_TRANSPORTE",
     .legenda = "Modo de Transporte",
     .itens = {{"Marítimo", "M"}, {"Aéreo", "A"}, {"Rodoviário", "R"}},
     .colunas = 3},
    {"TabSheet1", T::Edit, "DBEdit5", "ID_COMPANHIA_TRANSPORTE", "Companhia",
     "COMPANHIA_TRANSPORTE"},
    {"TabSheet1", T::Edit, "DBEdit6", "PORTO_ORIGEM", "Porto Origem", "DESC_PORTO_ORIGEM"},
    {"TabSheet1", T::Edit, "DBEdit7", "PORTO_DESTINO", "Porto Destino", "DESC_PORTO_DESTINO"},
    {"TabSheet1", T::Edit, "DBEdit8", "CODIGO_DESPACHANTE", "Despachante",
     "RAZAO_SOCIAL_DESPACHANTE"},
    {"TabSheet1", T::Edit, "DBEdit10", "CODIGO_EMPRESA_FATURAMENTO", "Empresa Faturamento",
     "DESC_EMPRESA_FATURAMENTO"},
    {"TabSheet1", T::Text, "DBText1", "DESCRICAO_SITUACAO", "Situação Invoice"},
    {"TabSheet1", T::Date, "cxDBDateEdit5", "DEAD_LINE_DRAFT", "Dead Line Draft"},
    {"TabSheet1", T::Date, "cxDBDateEdit6", "DATA_ENTREGA_DOCUMENTO", "Data Doc`s"},
    {"TabSheet1", T::Edit, "DBEdit9", "VALOR_PREVISTO", "Valor Previsto"},
    {"TabSheet1", T::Memo, "DBMemo1", "OBSERVACAO", "Observações", nullptr, nullptr, 500},
    {"TabSheet1", T::Text, "DBText2", "VALOR_FRETE", "Frete"},
    {"TabSheet1", T::Text, "DBText3", "VALOR_MOEDA_VENDA", "Valor"},
    {"gbDeclaracao", T::Edit, "DBEdit11", "NUMERO_DECLARACAO_EXP", "Número DE"},
    {"gbDeclaracao", T::Date, "cxDBDateEdit7", "DATA_DECLARACAO_EXP", "Data DE"},
    {.lugar = "gbDeclaracao",
     .tipo = T::Lookup,
     .nome = "DBLookupComboBox1",
     .campo = "TIPO_DECLARACAO_EXP",
     .legenda = "Tipo Exportação",
     .lista = "DS_TipoExportacao",
     .chave = "Código",
     .mostra = "Descrição"},
    {"gbDeclaracao", T::Date, "cxDBDateEdit8", "DATA_AVERBACAO_SD", "Data Averbação"},
    {"gbDeclaracao", T::Edit, "DBEdit13", "NUMERO_RUC", "Número RUC"},
    {"gbOrdemVenda", T::Text, "DBText4", "ID_ORDEM_VENDA", "N°", nullptr, "DS_OrdemVenda"},
    {"gbOrdemVenda", T::Text, "DBText5", "DESCRICAO", "Descrição", nullptr, "DS_OrdemVenda"},
    {"gbOrdemVenda", T::Text, "DBText6", "EMPRESA", "Empresa", nullptr, "DS_OrdemVenda"},
    {"gbOrdemVenda", T::Text, "DBText7", "NUMERO_REFERENCIA_FRIGORIFICO", "N° Ref. Frigorífico",
     nullptr, "DS_OrdemVenda"},
    {"gbOrdemVenda", T::Text, "DBText8", "NUMERO_REFERENCIA_CLIENTE", "N° Ref. Cliente", nullptr,
     "DS_OrdemVenda"},
    {"gbOrdemVenda", T::Text, "DBText9", "SHIPPING_MARKS", "Shipping Marks", nullptr,
     "DS_OrdemVenda"},
};

// The radio items come from a shared list, and DBRadioGroup2Click gives the third one (index 2) a
// special meaning, so the order of that list matters here. The last line shows RAZAO_SOCIAL beside
// the agent's code.
const framework::Controle kComissao[] = {
    {"TabSheet2", T::Edit, "DBEdit14", "PERCENTUAL_COMISSAO", "Percentual"},
    {.lugar = "TabSheet2",
     .tipo = T::Radio,
     .nome = "DBRadioGroup2",
     .campo = "TIPO_COMISSAO",
     .legenda = "Tipo",
     .itens = embarque::kTiposComissao,
     .colunas = 2},
    {"TabSheet2", T::Memo, "DBMemo2", "DADOS_BANCO_COMISSAO", "Dados Bancários", nullptr, nullptr,
     500},
    {"TabSheet2", T::Edit, "DBEdit15", "CODIGO_AGENTE", "Comag", "RAZAO_SOCIAL"},
};

// The tabs, in order.
const std::pair<const char*, const char*> kAbas[] = {
    {"TabSheet1", "Geral"},
    {"TabSheet2", "Comissão"},
    {"TabSheet3", "Contrato de Câmbio"},
    {"TabSheet4", "Envio de Documentos"},
    {"TabSheet5", "Histórico"},
    {"TabSheet6", "Pedidos Gerados"},
    {"TabSheet7", "Despesas"},
};

// The searches; the carrier and port ones take the invoice's mode.
const char* const kCompanhiaSQL =
    "SELECT /*PRG# 7309*/ ID_COMPANHIA_TRANSPORTE \"Código\", DESCRICAO \"Companhia de "
    "Transporte\"\n  FROM NAVIR_VEN.COMPANHIA_TRANSPORTE\n WHERE ";
// Incomplete on purpose, like the carrier search: DoModo supplies the condition after WHERE,
// giving "MODO_TRANSPORTE = :modo".
const char* const kPortoSQL =
    "SELECT /*PRG# 7309*/ SEQUENCIAL_PORTO \"Código\", DESCRICAO \"Porto\"\n"
    "  FROM NAVIR_VEN.PORTO\n WHERE ";
// The inner join drops suppliers whose ID_ENTIDADE has no row in V_ENTIDADE; the agent search
// below works the same way.
const char* const kDespachanteSQL =
    "SELECT /*PRG# 7309*/ F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\"\n"
    "  FROM NAVIR_MAT.FORNECEDOR F, NAVIR_VEN.V_ENTIDADE E\n"
    " WHERE E.ID_ENTIDADE = F.ID_ENTIDADE";
// The database function decides which companies the user may pick; rows for which it does not
// return 1 are left out.
const char* const kEmpresaSQL =
    "SELECT /*PRG# 7309*/ CODIGO_EMPRESA, RAZAO_SOCIAL\n  FROM NAVIR_FIS.EMPRESA\n"
    " WHERE NAVIR.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n ORDER BY RAZAO_SOCIAL";
const char* const kAgenteSQL =
    "SELECT /*PRG# 7313*/ R.CODIGO_REPRESENTANTE \"Código\", R.RAZAO_SOCIAL \"Razão Social\"\n"
    "  FROM NAVIR_FIN.REPRESENTANTE R, NAVIR_VEN.V_ENTIDADE E\n"
    " WHERE E.ID_ENTIDADE = R.ID_ENTIDADE\n ORDER BY R.RAZAO_SOCIAL";

// EMPRESA is built as code, dash and name: code 3 with name X reads "3 - X". The group "Dados da
// Ordem de Venda" shows this row.
const char* const kOrdemVendaSQL =
    "SELECT /*PRG# 7309*/ E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL EMPRESA,\n"
    "       O.CODIGO_EMPRESA, O.ID_ORDEM_VENDA, O.DESCRICAO, O.NUMERO_REFERENCIA_FRIGORIFICO,\n"
    "       O.NUMERO_REFERENCIA_CLIENTE, O.SHIPPING_MARKS\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA O, NAVIR_FIS.EMPRESA E\n"
    " WHERE E.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
    "   AND O.ID_ORDEM_VENDA = :id_ordem_venda";
// A fixed list of three codes that needs no table. Under UNION ALL the first SELECT names the
// columns, and those names must stay equal to .chave and .mostra of DBLookupComboBox1 in kGeral.
const char* const kTipoExportacaoSQL =
    "SELECT /*PRG# 7309*/ 0 \"Código\", 'Declaração de Exportação' \"Descrição\" FROM DUAL\n"
    "UNION ALL\n"
    "SELECT /*PRG# 7309*/ 1, 'Declaração Simplificada de Exportação' FROM DUAL\n"
    "UNION ALL\n"
    "SELECT /*PRG# 7309*/ 2, 'Declaração Única de Exportação' FROM DUAL";
const char* const kAgentePadraoSQL =
    "SELECT /*PRG# 7309*/ CODIGO_AGENTE_PADRAO FROM NAVIR_VEN.PARAMETRO_EXPORTACAO\n"
    " WHERE CODIGO_EMPRESA = :codigo_empresa";
const char* const kEnvioBancoSQL =
    "SELECT /*PRG# 7309*/ ID_INVOICE_ENVIO_BANCO, ID_INVOICE, NUMERO_COURRIER, DETALHES\n"
    "  FROM NAVIR_VEN.INVOICE_ENVIO_BANCO\n"
    " WHERE ID_INVOICE = :Id_Invoice\n ORDER BY ID_INVOICE_ENVIO_BANCO";
const char* const kEnvioBancoInsereSQL =
    "INSERT /*PRG# 7309*/ INTO NAVIR_VEN.INVOICE_ENVIO_BANCO\n"
    "  (ID_INVOICE_ENVIO_BANCO, ID_INVOICE, NUMERO_COURRIER, DETALHES)\n"
    "VALUES (:ID_INVOICE_ENVIO_BANCO, :ID_INVOICE, :NUMERO_COURRIER, :DETALHES)";
// The key and ID_INVOICE are not in SET, so editing a dispatch cannot move it to another invoice.
const char* const kEnvioBancoAlteraSQL =
    "UPDATE /*PRG# 7309*/ NAVIR_VEN.INVOICE_ENVIO_BANCO\n"
    "   SET NUMERO_COURRIER = :NUMERO_COURRIER, DETALHES = :DETALHES\n"
    " WHERE ID_INVOICE_ENVIO_BANCO = :OLD_ID_INVOICE_ENVIO_BANCO";
const char* const kEnvioBancoExcluiSQL =
    "DELETE /*PRG# 7309*/ FROM NAVIR_VEN.INVOICE_ENVIO_BANCO\n"
    " WHERE ID_INVOICE_ENVIO_BANCO = :OLD_ID_INVOICE_ENVIO_BANCO";

// The orders generated from the invoice's containers: the orders and items
// their product rows name, and each container's own order with all its
// items.
const char* const kPedidosGeradosSQL =
    "SELECT /*PRG# 7309*/ C.ID_CONTAINER, C.NUMERO_CONTAINER, NS.NOTA_SAIDA, P.DATA_EMISSAO,\n"
    "       P.SEQUENCIAL_ROMANEIO, CP.CODIGO_EMPRESA, CP.SEQUENCIAL_PEDIDO,\n"
    "       P.CODIGO_REPRESENTANTE, R.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE, P.CODIGO_CLIENTE,\n"
    "       CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CP.SEQUENCIAL_ITEM_PEDIDO, "
    "CP.SEQUENCIAL_PRODUTO,\n"
    "       PR.CODIGO_PRODUTO, PR.DESCRICAO DESCRICAO_PRODUTO, IP.QUANTIDADE,\n"
    "       IP.QUANTIDADE_EXPEDIDO, IP.QUANTIDADE_PESO, IP.TIPO_UNIDADE_MEDIDA\n"
    "  FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.CONTAINER_PRODUTO CP, NAVIR_VEN.PEDIDO P,\n"
    "       NAVIR_VEN.ITEM_PEDIDO IP, NAVIR_MAT.NOTA_SAIDA NS, NAVIR_FIN.REPRESENTANTE R,\n"
    "       NAVIR_FIN.CLIENTE CL, NAVIR_VEN.PRODUTO PR\n"
    " WHERE C.ID_INVOICE = :ID_INVOICE\n"
    "   AND CP.ID_CONTAINER = C.ID_CONTAINER\n"
    "   AND P.SEQUENCIAL_PEDIDO = CP.SEQUENCIAL_PEDIDO\n"
    "   AND IP.SEQUENCIAL_ITEM_PEDIDO = CP.SEQUENCIAL_ITEM_PEDIDO\n"
    "   AND NS.SEQUENCIAL_PEDIDO(+) = P.SEQUENCIAL_PEDIDO\n"
    "   AND R.CODIGO_REPRESENTANTE(+) = P.CODIGO_REPRESENTANTE\n"
    "   AND CL.CODIGO_CLIENTE(+) = P.CODIGO_CLIENTE\n"
    "   AND PR.SEQUENCIAL_PRODUTO(+) = CP.SEQUENCIAL_PRODUTO\n"
    "UNION\n"
    "SELECT /*PRG# 7309*/ C.ID_CONTAINER, C.NUMERO_CONTAINER, NS.NOTA_SAIDA, P.DATA_EMISSAO,\n"
    "       P.SEQUENCIAL_ROMANEIO, P.CODIGO_EMPRESA, P.SEQUENCIAL_PEDIDO,\n"
    "       P.CODIGO_REPRESENTANTE, R.RAZAO_SOCIAL, P.CODIGO_CLIENTE,\n"
    "       CL.RAZAO_SOCIAL, IP.SEQUENCIAL_ITEM_PEDIDO, IP.SEQUENCIAL_PRODUTO,\n"
    "       PR.CODIGO_PRODUTO, PR.DESCRICAO, IP.QUANTIDADE,\n"
    "       IP.QUANTIDADE_EXPEDIDO, IP.QUANTIDADE_PESO, IP.TIPO_UNIDADE_MEDIDA\n"
    "  FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.PEDIDO P, NAVIR_VEN.ITEM_PEDIDO IP,\n"
    "       NAVIR_MAT.NOTA_SAIDA NS, NAVIR_FIN.REPRESENTANTE R, NAVIR_FIN.CLIENTE CL,\n"
    "       NAVIR_VEN.PRODUTO PR\n"
    " WHERE C.ID_INVOICE = :ID_INVOICE\n"
    "   AND P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
    "   AND IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "   AND NS.SEQUENCIAL_PEDIDO(+) = P.SEQUENCIAL_PEDIDO\n"
    "   AND R.CODIGO_REPRESENTANTE(+) = P.CODIGO_REPRESENTANTE\n"
    "   AND CL.CODIGO_CLIENTE(+) = P.CODIGO_CLIENTE\n"
    "   AND PR.SEQUENCIAL_PRODUTO(+) = IP.SEQUENCIAL_PRODUTO\n"
    " ORDER BY 4";

using embarque::Consulta;

// The caller owns the returned source, which just refers to the dataset; the dataset stays owned
// by its own field of the form.
std::unique_ptr<db::TDataSource> Fonte(db::TDataSet& dados) {
  auto fonte = std::make_unique<db::TDataSource>();
  fonte->SetDataSet(&dados);
  return fonte;
}

// Null, empty and blank-only texts count as empty, but "0" does not, which is why VerificaEntidade
// tests for zero separately.
bool Vazio(const db::TField& f) { return f.IsNull() || rtl::Trim(f.AsString()).empty(); }

}  // namespace

// Keeps a reference to Detalhe, which must therefore outlive the dialog: nearly every method
// reaches the invoice row through it.
TF_OrdemVendaExportacaoDetalheInvoice::TF_OrdemVendaExportacaoDetalheInvoice(
    DetalheDaOrdem& Detalhe)
    : detalhe_(Detalhe) {
  SetCaption("Detalhes Invoice");
  // The datasets come before the tabs because the grids and lookups are handed pointers to their
  // data sources while they are built.
  CriaDatasets();
  PageControl1 = vcl::Create<vcl::TPageControl>(*this, "PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetAlign(vcl::TAlign::alClient);
  // Runs parallel to kAbas: position i of this array receives the sheet described at position i
  // there. A tab added, removed or moved in one list needs the same change in the other.
  vcl::TTabSheet** abas[] = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4,
                             &TabSheet5, &TabSheet6, &TabSheet7};
  for (std::size_t i = 0; i < std::size(kAbas); ++i) {
    *abas[i] = vcl::Create<vcl::TTabSheet>(*this, kAbas[i].first);
    (*abas[i])->SetPageControl(PageControl1);
    (*abas[i])->SetCaption(kAbas[i].second);
  }
  PageControl1->OnChange = [this](vcl::TObject* s) { PageControl1Change(s); };
  CriaGeral();
  CriaContratos();
  CriaComissao();
  CriaEnvioBanco();
  CriaPedidosGerados();
  // The status history.
  CriaHistorico();
  // The expenses.
  CriaDespesas();
  // Must follow CriaGeral, which fills DBEdit3.
  FirstTabField = DBEdit3;
}

// Prepares the queries, sources and dispatch handlers without opening a query here; FormShow,
// PageControl1Change and b_adicionaClick open them once an invoice is known.
void Form::CriaDatasets() {
  Q_OrdemVenda = Consulta("Q_OrdemVenda", kOrdemVendaSQL);
  DS_OrdemVenda = Fonte(*Q_OrdemVenda);
  Q_TipoExportacao = Consulta("Q_TipoExportacao", kTipoExportacaoSQL);
  DS_TipoExportacao = Fonte(*Q_TipoExportacao);

  Q_InvoiceEnvioBanco = Consulta("Q_InvoiceEnvioBanco", kEnvioBancoSQL);
  // A post lands in the local cache first, and the AfterPost and AfterDelete handlers below then
  // pass the dataset to GravaImediato, so changes do not wait for the invoice's own save.
  Q_InvoiceEnvioBanco->SetCachedUpdates(true);
  Upd_InvoiceEnvioBanco = std::make_unique<db::TUpdateSQL>();
  Upd_InvoiceEnvioBanco->SetName("Upd_InvoiceEnvioBanco");
  Upd_InvoiceEnvioBanco->InsertSQL().SetText(kEnvioBancoInsereSQL);
  Upd_InvoiceEnvioBanco->ModifySQL().SetText(kEnvioBancoAlteraSQL);
  Upd_InvoiceEnvioBanco->DeleteSQL().SetText(kEnvioBancoExcluiSQL);
  Q_InvoiceEnvioBanco->SetUpdateObject(Upd_InvoiceEnvioBanco.get());
  DS_InvoiceEnvioBanco = Fonte(*Q_InvoiceEnvioBanco);
  // The two halves are joined with UNION, so a row reached both ways with equal columns appears
  // once. ORDER BY 4 sorts by the fourth column, DATA_EMISSAO; inserting a column before it would
  // change the sort.
  Q_PedidosGerados = Consulta("Q_PedidosGerados", kPedidosGeradosSQL);
  DS_PedidosGerados = Fonte(*Q_PedidosGerados);
  // Runs for a row started with the button and for one started in the grid's new line, so both get
  // a key and the invoice's id. The number is drawn at insert; cancelling the row leaves a gap.
  Q_InvoiceEnvioBanco->AfterInsert = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_INVOICE_ENVIO_BANCO")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_INVOICE_ENVIO_BANCO"));
    ds.FieldByName("ID_INVOICE").SetValue(F("ID_INVOICE").Value());
  };
  // A row names its invoice: a new invoice is stored first, and edited on.
  Q_InvoiceEnvioBanco->BeforePost = [this](db::TDataSet&) {
    db::TQuery& invoice = detalhe_.Invoices();
    if (invoice.Active() && invoice.State() == db::dsInsert) {
      Grava();
      invoice.Edit();
    }
  };
  // A deletion is announced as Alteracao::Exclusao, whereas a post uses the default kind of
  // change.
  Q_InvoiceEnvioBanco->AfterPost = [this](db::TDataSet&) { GravaImediato(*Q_InvoiceEnvioBanco); };
  Q_InvoiceEnvioBanco->AfterDelete = [this](db::TDataSet&) {
    GravaImediato(*Q_InvoiceEnvioBanco, Alteracao::Exclusao);
  };
}

// Creates the two group boxes before the controls, since kGeral names them as the parents of some
// of its entries.
void Form::CriaGeral() {
  for (const char* nome : {"gbDeclaracao", "gbOrdemVenda"}) {
    auto* grupo = vcl::Create<vcl::TGroupBox>(*this, nome);
    grupo->SetParent(TabSheet1);
    grupo->SetCaption(std::string(nome) == "gbDeclaracao" ? "Declaração Exportação"
                                                          : "Dados da Ordem de Venda");
  }
  db::TDataSource& fonte = detalhe_.FonteInvoices();
  // Entries without a source of their own use the invoice's. The names in the map are those kGeral
  // mentions: DS_OrdemVenda for the order's header and DS_TipoExportacao for the lookup's list.
  const framework::Controles c = framework::CriaControles(
      *this, &fonte, kGeral,
      {{"DS_TipoExportacao", DS_TipoExportacao.get()}, {"DS_OrdemVenda", DS_OrdemVenda.get()}});
  c.Liga(DBEdit3, "DBEdit3");
  c.Liga(DBEdit5, "DBEdit5");
  c.Liga(DBEdit6, "DBEdit6");
  c.Liga(DBEdit7, "DBEdit7");
  c.Liga(DBEdit8, "DBEdit8");
  c.Liga(DBEdit10, "DBEdit10");
  c.Liga(DBRadioGroup1, "DBRadioGroup1");
  c.Liga(cxDBDateEdit1, "cxDBDateEdit1");
  // These labels are kept because their texts change later: atualiza_labels renames them for the
  // transport mode, and FormShow puts the currency into lbValorMoeda.
  lbCompanhia = c.Legenda("DBEdit5");
  lbPortoOrigem = c.Legenda("DBEdit6");
  lbPortoDestino = c.Legenda("DBEdit7");
  lbNavio = c.Legenda("DBEdit2");
  lbNumeroBL = c.Legenda("DBEdit4");
  lbDataBL = c.Legenda("cxDBDateEdit2");
  lbDeadLineCarga = c.Legenda("cxDBDateEdit1");
  lbValorMoeda = c.Legenda("DBText3");
  DBRadioGroup1->OnClick = [this](vcl::TObject* s) { DBRadioGroup1Click(s); };

  // Turns a method pointer into an event handler; the pointer is copied, as the handler is used
  // long after this method has returned.
  auto sai = [this](void (Form::*saida)(vcl::TObject*)) {
    return [this, saida](vcl::TObject* sender) { (this->*saida)(sender); };
  };
  // Returns a function that builds the statement, not the statement itself. For the carrier search
  // it appends "TIPO = :modo" to the text that ends in WHERE.
  auto do_modo = [this](const char* sql, const char* coluna) {
    return [sql, coluna] { return sql + DoModo(coluna); };
  };
  // Supplies the value for :modo by reading the invoice row when called, so a search made after
  // switching from "M" to "A" looks for "A".
  auto modo = [this] { return Modo(); };
  buscas_.Cria(*this, {
                          {.edit = "DBEdit5",
                           .botao = "b_companhia",
                           .sql = do_modo(kCompanhiaSQL, "TIPO"),
                           .valores = modo,
                           .saida = sai(&Form::DBEdit5Exit)},
                          {.edit = "DBEdit6",
                           .botao = "b_porto_origem",
                           .sql = do_modo(kPortoSQL, "MODO_TRANSPORTE"),
                           .valores = modo,
                           .saida = sai(&Form::DBEdit6Exit)},
                          {.edit = "DBEdit7",
                           .botao = "b_porto_destino",
                           .sql = do_modo(kPortoSQL, "MODO_TRANSPORTE"),
                           .valores = modo,
                           .saida = sai(&Form::DBEdit7Exit)},
                          {.edit = "DBEdit8",
                           .botao = "b_despachante",
                           .sql = [] { return std::string(kDespachanteSQL); },
                           .saida = sai(&Form::DBEdit8Exit)},
                          {.edit = "DBEdit10",
                           .botao = "SpeedButton4",
                           .sql = [] { return std::string(kEmpresaSQL); },
                           .saida = sai(&Form::DBEdit10Exit)},
                      });
  // The buttons are kept in fields so that other methods can reach them; PortosDaProforma disables
  // the two port buttons together with their edits.
  b_companhia = buscas_.Botao("DBEdit5");
  b_porto_origem = buscas_.Botao("DBEdit6");
  b_porto_destino = buscas_.Botao("DBEdit7");
  b_despachante = buscas_.Botao("DBEdit8");
  SpeedButton4 = buscas_.Botao("DBEdit10");
}

void Form::CriaComissao() {
  const framework::Controles c =
      framework::CriaControles(*this, &detalhe_.FonteInvoices(), kComissao);
  c.Liga(DBEdit14, "DBEdit14");
  c.Liga(DBEdit15, "DBEdit15");
  c.Liga(DBMemo2, "DBMemo2");
  c.Liga(DBRadioGroup2, "DBRadioGroup2");
  // Choosing a type can lock the percentage and the bank data, so DBEdit14 and DBMemo2 must be
  // filled before a click can arrive.
  DBRadioGroup2->OnClick = [this](vcl::TObject* s) { DBRadioGroup2Click(s); };
  buscas_.Cria(*this, {{.edit = "DBEdit15",
                        .botao = "b_agente_comissao",
                        .sql = [] { return std::string(kAgenteSQL); },
                        .saida = [this](vcl::TObject* s) { DBEdit15Exit(s); }}});
  b_agente_comissao = buscas_.Botao("DBEdit15");
}

void Form::CriaEnvioBanco() {
  auto* barra = vcl::Create<vcl::TPanel>(*this, "Panel2");
  barra->SetParent(TabSheet4);
  barra->SetAlign(vcl::TAlign::alTop);
  // Wires a button and its menu item in one go: the item presses the button, so the action is
  // attached in one place.
  auto botao = [&](const char* nome, const char* dica, vcl::TMenuItem& item,
                   void (Form::*acao)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(barra);
    b->SetHint(dica);
    b->SetShowHint(true);
    b->OnClick = [this, acao](vcl::TObject* s) { (this->*acao)(s); };
    item.OnClick = [b](vcl::TObject*) {
      // The test keeps the menu item and its shortcut from acting while the button is disabled.
      if (b->Enabled()) b->Click();
    };
    return b;
  };
  b_adiciona = botao("b_adiciona", "Inclui Item", *Adiciona1, &Form::b_adicionaClick);
  b_exclui = botao("b_exclui", "Exclui Item", *Exclui1, &Form::b_excluiClick);
  // Hidden, and without its Enter: the key belongs to the grid, where it
  // moves to the next cell.
  Modifica1->SetVisible(false);
  Modifica1->SetShortCut(vcl::scNone);

  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGrid2",
               .lugar = "TabSheet4",
               .nome = "cxGrid2DBTableView1",
               .fonte = DS_InvoiceEnvioBanco.get(),
               .chave = "ID_INVOICE_ENVIO_BANCO",
               .colunas = {{"NUMERO_COURRIER", "No. Courrier"}, {"DETALHES", "Detalhes"}},
               // Rows go only through "Exclui Item" (Ctrl+Del is its menu
               // item's), which asks first and is locked with the invoice.
               .exclui = false,
               .linha_nova = true,
               .texto_linha_nova = texto::kNovaLinha,
               .enter_avanca = true}});
  g.Liga(cxGrid2, "cxGrid2");
  g.Liga(cxGrid2DBTableView1, "cxGrid2DBTableView1");
  cxGrid2->SetPopupMenu(PopupMenu2);
}

// Builds a read-only grid: editing, inserting and deleting are turned off, because its rows come
// from a query over other tables' data.
void Form::CriaPedidosGerados() {
  // Grouped by container, loading list and sales order.
  auto coluna = [](const char* campo, const char* legenda, const char* formato = nullptr,
                   int banda = 0, int grupo = -1) {
    // A column with a group level is hidden, as its value already heads the group rows.
    // NUMERO_CONTAINER has grupo 0 and is hidden; CODIGO_EMPRESA keeps the default -1 and is
    // visible. Band 1 is the one titled "Expedido".
    return framework::ColunaDeGrade{.campo = campo,
                                    .legenda = legenda,
                                    .formato = formato,
                                    .visivel = grupo < 0,
                                    .banda = banda,
                                    .grupo = grupo};
  };
  const framework::Grades g = framework::CriaGrades(
      *this,
      {{.grade = "cxGrid3",
        .lugar = "TabSheet6",
        .nome = "cxGrid3DBBandedTableView1",
        .fonte = DS_PedidosGerados.get(),
        .tipo = framework::TipoVista::Bandas,
        .bandas = {"", "Expedido"},
        .colunas = {coluna("NUMERO_CONTAINER", "N° Container", nullptr, 0, 0),
                    coluna("SEQUENCIAL_ROMANEIO", "Romaneio", nullptr, 0, 1),
                    coluna("SEQUENCIAL_PEDIDO", "N° Pedido", nullptr, 0, 2),
                    coluna("CODIGO_EMPRESA", "Empresa"), coluna("NOTA_SAIDA", "NF"),
                    coluna("DATA_EMISSAO", "Data Emissão Ped"), coluna("CODIGO_CLIENTE", "Cliente"),
                    coluna("RAZAO_SOCIAL_CLIENTE", "Razão Social Cliente"),
                    coluna("CODIGO_REPRESENTANTE", "Agente"),
                    coluna("RAZAO_SOCIAL_REPRESENTANTE", "Razão Social Agente"),
                    coluna("CODIGO_PRODUTO", "Produto"),
                    coluna("DESCRICAO_PRODUTO", "Descrição Produto"),
                    coluna("TIPO_UNIDADE_MEDIDA", "Und"), coluna("QUANTIDADE", "Qtd", ",0.000"),
                    coluna("QUANTIDADE_EXPEDIDO", "Qtd", nullptr, 1),
                    coluna("QUANTIDADE_PESO", "Peso", ",0.000", 1)},
        .edita = false,
        .insere = false,
        .exclui = false}});
  g.Liga(cxGrid3, "cxGrid3");
  g.Liga(cxGrid3DBBandedTableView1, "cxGrid3DBBandedTableView1");
}

// Looks the field up in the invoice's current row at each call, so the result follows the dataset
// when it moves to another row.
db::TField& Form::F(const char* campo) const { return detalhe_.Invoices().FieldByName(campo); }

bool Form::EmEdicao() const {
  const db::TQuery& invoice = detalhe_.Invoices();
  return invoice.Active() && (invoice.State() == db::dsEdit || invoice.State() == db::dsInsert);
}

// The cautious way to write an invoice field: it does nothing outside edit and insert, and leaves
// an unchanged field alone so that leaving a lookup does not mark the row as changed.
void Form::Poe(const char* campo, const rtl::Variant& v) {
  if (!EmEdicao()) return;
  db::TField& f = F(campo);
  // A null, an unset value and an empty text all mean "clear the field".
  const bool limpa = v.IsNull() || v.IsEmpty() || (v.IsText() && v.AsString().empty());
  // Values are compared as text: a field showing "12" is not rewritten with 12. A zero is not
  // treated as empty, so writing 0 to a null field does store it.
  if (limpa ? f.IsNull() : (!f.IsNull() && f.AsString() == v.AsString())) return;
  if (limpa) {
    f.Clear();
  } else {
    f.SetValue(v);
  }
}

// A parameter that is null or unset reads as 0, so switches tested against 1 are off unless they
// were set.
double Form::ParametroNumero(const char* campo) const {
  const rtl::Variant v = detalhe_.ParametroExportacao(campo);
  return v.IsNull() || v.IsEmpty() ? 0 : v.AsDouble();
}

// DoModo("TIPO") gives "TIPO = :modo". The mode itself travels as a parameter from Modo and is not
// pasted into the statement.
std::string Form::DoModo(const char* coluna) { return std::string(coluna) + " = :modo"; }

framework::Valores Form::Modo() const {
  return {{"modo", rtl::Variant(F("MODO_TRANSPORTE").AsString())}};
}

// ---- show, activation, close and the buttons ----

void Form::FormShow(vcl::TObject* Sender) {
  // The inherited show comes first; the steps after it read the current invoice and its order to
  // fill labels, queries and defaults.
  TF_DetailGrid5::FormShow(Sender);
  // With CIFRA_MOEDA holding "US$" the label reads "Valor (US$)".
  lbValorMoeda->SetCaption("Valor (" + detalhe_.Ordem().FieldByName("CIFRA_MOEDA").AsString() +
                           ")");
  atualiza_labels();
  AbreContratos();
  // The expenses.
  AbreDespesas();
  // The order is read again at each show, since the dialog may now hold an invoice of another
  // order; the query must be closed before it takes the new id.
  Q_OrdemVenda->Close();
  Q_OrdemVenda->ParamByName("id_ordem_venda").SetValue(F("ID_ORDEM_VENDA").Value());
  Q_OrdemVenda->Open();
  Q_TipoExportacao->Close();
  Q_TipoExportacao->Open();
  AtualizaTotais();
  // Only the value 1 turns automatic numbering on. The number is then read-only and painted like
  // the form's background, so that it does not look like an input field.
  const bool automatico = ParametroNumero("NUMERACAO_AUTOMATICA_INVOICE") == 1;
  DBEdit3->SetReadOnly(automatico);
  DBEdit3->SetColor(automatico ? vcl::clBtnFace : vcl::clWindow);
  // May fill in an agent and show a message, but only when the invoice is being edited or inserted
  // and has no agent yet.
  AgentePadrao();
  VinculoContratos();
  // The expenses.
  ExpandeDespesas();
  PortosDaProforma();
  TravaIntegracao();
}

// Each activation brings back the tab "Geral", whichever tab was open before.
void Form::FormActivate(vcl::TObject* Sender) {
  TF_DetailGrid5::FormActivate(Sender);
  PageControl1->SetActivePage(TabSheet1);
}

void Form::FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) {
  // The inherited handler runs first because it may change Action; caNone means that the window
  // stays open, and then the query is kept.
  TF_DetailGrid5::FormClose(Sender, Action);
  // Read again at the next opening.
  if (Action != vcl::TCloseAction::caNone) Q_PedidosGerados->Close();
}

// ExecutaOnExit comes before the inherited step here and in the next two handlers. An exception
// out of it, such as the Abort of VerificaEntidade, leaves the inherited step undone.
void Form::B_NovoClick(vcl::TObject* Sender) {
  ExecutaOnExit();
  TF_DetailGrid5::B_NovoClick(Sender);
}

void Form::B_GravaClick(vcl::TObject* Sender) {
  ExecutaOnExit();
  TF_DetailGrid5::B_GravaClick(Sender);
}

void Form::B_SairClick(vcl::TObject* Sender) {
  ExecutaOnExit();
  // With Parametro_OSGT at 0 the invoice is stored on leaving without a question. The call to
  // GravaImediato is made even when no edit is open, as an earlier post may still be waiting in
  // the dataset.
  if (Parametro_OSGT == 0) {
    db::TQuery& invoice = detalhe_.Invoices();
    if (EmEdicao()) invoice.Post();
    GravaImediato(invoice);
  }
  TF_DetailGrid5::B_SairClick(Sender);
}

void Form::PageControl1Change(vcl::TObject*) {
  vcl::TTabSheet* aba = PageControl1->ActivePage();
  // The dispatches, like the history for its two tabs, are read again each time the tab is
  // selected, so they belong to the invoice that is current then.
  if (aba == TabSheet4) AbreEnvioBanco();
  // The status history.
  if (aba == TabSheet3 || aba == TabSheet5) AbreHistorico();
  // The expenses.
  if (aba == TabSheet7) pcDespesas->SetActivePage(tsDespesasPrevistas);
  // The generated orders are read once and then kept while the dialog stays open; FormClose closes
  // the query, which makes the next opening read them again.
  if (aba == TabSheet6 && !Q_PedidosGerados->Active()) {
    Q_PedidosGerados->ParamByName("ID_INVOICE").SetValue(F("ID_INVOICE").Value());
    Q_PedidosGerados->Open();
  }
}

// ---- transport mode and commission ----

void Form::atualiza_labels() {
  // One row of the table below: the mode's letter, the six label texts it calls for and whether
  // the cargo deadline applies.
  struct Legendas {
    const char* modo;
    const char* companhia;
    const char* origem;
    const char* destino;
    const char* navio;
    const char* numero;
    const char* data;
    bool dead_line;
  };
  // Road transport is the one mode without a cargo deadline; its last value, false, hides both the
  // label and the date edit.
  static const Legendas kModos[] = {
      {"M", "Companhia Marítima", "Porto Origem", "Porto Destino", "Navio", "Número BL", "Data BL",
       true},
      {"A", "Companhia Aérea", "Aeroporto Origem", "Aeroporto Destino", "No. Vôo", "Número AWB",
       "Data AWB", true},
      {"R", "Transportadora", "Local Embarque", "Local Desembarque", "No. Veículo",
       "Número Doc. Transporte", "Data Doc. Transporte", false},
  };
  // The letter comes from the invoice row. An empty or unknown mode matches no row and leaves the
  // labels as they are.
  const std::string modo = F("MODO_TRANSPORTE").AsString();
  for (const Legendas& l : kModos) {
    if (modo != l.modo) continue;
    lbCompanhia->SetCaption(l.companhia);
    lbPortoOrigem->SetCaption(l.origem);
    lbPortoDestino->SetCaption(l.destino);
    lbNavio->SetCaption(l.navio);
    lbNumeroBL->SetCaption(l.numero);
    lbDataBL->SetCaption(l.data);
    lbDeadLineCarga->SetVisible(l.dead_line);
    cxDBDateEdit1->SetVisible(l.dead_line);
  }
}

// Translates the chosen position into the stored letter and its description; the order of kModos
// must follow the items of DBRadioGroup1 in kGeral.
void Form::DBRadioGroup1Click(vcl::TObject*) {
  static const std::pair<const char*, const char*> kModos[] = {
      {"M", "Marítimo"}, {"A", "Aéreo"}, {"R", "Rodoviário"}};
  const int i = DBRadioGroup1->ItemIndex();
  // An index of -1 means that no item is chosen, so there is nothing to store.
  if (i < 0) return;
  // The index is capped at the last entry: 0 gives "M", 1 gives "A", and 2 or more gives "R", so
  // the array is not read past its end.
  const auto& [modo, descricao] = kModos[i < 2 ? i : 2];
  Poe("MODO_TRANSPORTE", rtl::Variant(std::string(modo)));
  Poe("DESC_MODO_TRANSPORTE", rtl::Variant(std::string(descricao)));
  // The labels are set from the field, not from the click. If Poe wrote nothing because the
  // invoice is not being edited, they keep matching the stored mode.
  atualiza_labels();
}

void Form::DBRadioGroup2Click(vcl::TObject*) {
  if (!EmEdicao()) return;
  // Index 2 stands for no commission: the percentage becomes 0, the bank data is cleared and both
  // controls are locked. The other choices just unlock them and leave the values to the user.
  const bool sem = DBRadioGroup2->ItemIndex() == 2;
  if (sem) {
    Poe("PERCENTUAL_COMISSAO", rtl::Variant(0.0));
    Poe("DADOS_BANCO_COMISSAO", rtl::Variant::Null());
  }
  DBEdit14->SetReadOnly(sem);
  DBMemo2->SetReadOnly(sem);
}

// ---- the lookups' exits ----

void Form::DescricaoDoModo(const char* codigo, const char* tabela, const char* chave,
                           const char* descricao) {
  const db::TField& f = F(codigo);
  if (Vazio(f)) return;
  // The code is searched within the current mode, so a port of another mode does not match. The
  // filter column differs by table: MODO_TRANSPORTE for ports, TIPO for carriers. With mode "A", a
  // port is sought with MODO_TRANSPORTE = :modo and "A" as the value.
  Poe(descricao,
      BuscaValor(tabela, "/*PRG# 7309*/ DESCRICAO", chave, f.Value(),
                 DoModo(std::string(tabela) == "NAVIR_VEN.PORTO" ? "MODO_TRANSPORTE" : "TIPO"),
                 Modo()));
}

// This exit and the two port exits differ only in the fields and table they hand to
// DescricaoDoModo; the same methods also serve the searches set up in CriaGeral.
void Form::DBEdit5Exit(vcl::TObject*) {
  DescricaoDoModo("ID_COMPANHIA_TRANSPORTE", "NAVIR_VEN.COMPANHIA_TRANSPORTE",
                  "ID_COMPANHIA_TRANSPORTE", "COMPANHIA_TRANSPORTE");
}

void Form::DBEdit6Exit(vcl::TObject*) {
  DescricaoDoModo("PORTO_ORIGEM", "NAVIR_VEN.PORTO", "SEQUENCIAL_PORTO", "DESC_PORTO_ORIGEM");
}

void Form::DBEdit7Exit(vcl::TObject*) {
  DescricaoDoModo("PORTO_DESTINO", "NAVIR_VEN.PORTO", "SEQUENCIAL_PORTO", "DESC_PORTO_DESTINO");
}

// Fills in the party's name and then refuses an inactive party. The name goes first because the
// check afterwards uses it to tell whether the code was found.
void Form::VerificaEntidade(const char* codigo, const char* tabela, const char* chave,
                            const char* descricao, const char* parte) {
  const db::TField& f = F(codigo);
  Poe(descricao, BuscaValor(tabela, "/*PRG# 7309*/ RAZAO_SOCIAL", chave, f.Value()));
  // No check is made for a blank code, a zero code or a code without a name, as there is no party
  // to test.
  if (Vazio(f) || f.AsFloat() == 0 || Vazio(F(descricao))) return;
  if (!ParteAtiva(tabela, "/*PRG# 7309*/ ID_ENTIDADE", chave, f.Value())) {
    vcl::MessageDlg(TextoParteInativa(parte), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    // Ends the exit after the message. The code and name are already in the row by then;
    // AgentePadrao catches this exception, other callers receive it.
    rtl::Abort();
  }
}

void Form::DBEdit8Exit(vcl::TObject*) {
  VerificaEntidade("CODIGO_DESPACHANTE", "NAVIR_MAT.FORNECEDOR", "CODIGO_FORNECEDOR",
                   "RAZAO_SOCIAL_DESPACHANTE", "Despachante");
}

// Only the company's name is looked up; unlike the customs broker and agent exits, this one makes
// no activity check.
void Form::DBEdit10Exit(vcl::TObject*) {
  Poe("DESC_EMPRESA_FATURAMENTO",
      BuscaValor("NAVIR_FIS.EMPRESA", "/*PRG# 7309*/ RAZAO_SOCIAL", "CODIGO_EMPRESA",
                 F("CODIGO_EMPRESA_FATURAMENTO").Value()));
}

// Besides serving the edit and its search, this is called by AgentePadrao to complete an agent set
// by default.
void Form::DBEdit15Exit(vcl::TObject*) {
  VerificaEntidade("CODIGO_AGENTE", "NAVIR_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE",
                   "RAZAO_SOCIAL", "Comag");
}

// ---- the agent default, the ports and the lock ----

int Form::BuscaAgentePadrao(double CodigoEmpresa) {
  auto q = Consulta("Q_AgentePadrao", kAgentePadraoSQL);
  q->ParamByName("codigo_empresa").SetAsFloat(CodigoEmpresa);
  q->Open();
  // A missing row and a null agent both return 0, which the caller reads as "no default agent".
  if (q->IsEmpty() || q->Fields(0).IsNull()) return 0;
  return q->Fields(0).AsInteger();
}

// Chooses an agent for an invoice that has none: first the one from the order's header, then the
// default of the order's company, and failing both a message. An agent already present is left
// alone.
void Form::AgentePadrao() {
  if (!EmEdicao() || !F("CODIGO_AGENTE").IsNull()) return;
  // An inactive agent's message does not stop the show.
  auto sai = [this] {
    // Only the Abort of the activity check is caught; a database error still goes on to the
    // caller. The agent code stays in the field even when the party is inactive.
    try {
      DBEdit15Exit(DBEdit15);
    } catch (const rtl::EAbort&) {
    }
  };
  const std::string cabecalho = rtl::Trim(detalhe_.AgenteDoCabecalho());
  if (!cabecalho.empty()) {
    F("CODIGO_AGENTE").SetAsString(cabecalho);
    sai();
  }
  // Ends here if the header supplied an agent; otherwise the company's default is tried.
  if (!F("CODIGO_AGENTE").IsNull()) return;
  const int padrao = BuscaAgentePadrao(detalhe_.Ordem().FieldByName("CODIGO_EMPRESA").AsFloat());
  if (padrao != 0) {
    F("CODIGO_AGENTE").SetAsFloat(padrao);
    sai();
    return;
  }
  vcl::MessageDlg(texto::kSemAgentePadrao, vcl::TMsgDlgType::mtConfirmation,
                  {vcl::TMsgDlgBtn::mbOK});
}

// With pro forma invoices in use, a port already filled in is locked together with its search
// button, while an empty one stays open. The state is set at show, so a port typed afterwards
// remains editable until the next one.
void Form::PortosDaProforma() {
  if (ParametroNumero("UTILIZA_PROFORMA") != 1) return;
  for (const auto& [edit, botao] :
       {std::pair{DBEdit6, b_porto_origem}, std::pair{DBEdit7, b_porto_destino}}) {
    const bool vazio = Vazio(*edit->Field());
    edit->SetEnabled(vazio);
    botao->SetEnabled(vazio);
  }
}

// Editing is refused only when the integration is 1 and the permission is not 1: 1 and 0 lock the
// grids, while 1 and 1, or 0 with any permission, leave them open. The grid fields are
// dereferenced, so the constructor must have filled them.
void Form::TravaIntegracao() {
  const bool permite = ParametroNumero("UTILIZA_INTEGRACAO_OSGT") != 1 ||
                       ParametroNumero("OSGT_PERMITE_EDITAR_INVOICE") == 1;
  PermiteEdicaoGrade(*cxGrid3DBBandedTableView1, permite);
  PermiteEdicaoGrade(*cxGrid2DBTableView1, permite);
  PermiteEdicaoGrade(*cxGridAdiantamentoDBTableView1, permite);
  PermiteEdicaoGrade(*cxGridAplicacaoDBTableView1, permite);
  // The status history.
  PermiteEdicaoGrade(*cxGridHistoricoDBTableView1, permite);
}

// Sets the columns both ways, so a lock from an earlier show is lifted when the parameters allow
// it. It touches the columns alone; buttons and menus are not affected.
void Form::PermiteEdicaoGrade(vcl::TcxGridDBTableView& view, bool permite) {
  for (int i = 0; i < view.ColumnCount(); ++i) view.Columns(i)->SetEditing(permite);
}

// ---- bank dispatches ----

void Form::AbreEnvioBanco() {
  // The query is closed first so that the id of the current invoice takes effect, even if rows of
  // another one were loaded.
  Q_InvoiceEnvioBanco->Close();
  Q_InvoiceEnvioBanco->ParamByName("Id_Invoice").SetValue(F("ID_INVOICE").Value());
  Q_InvoiceEnvioBanco->Open();
}

void Form::b_adicionaClick(vcl::TObject*) {
  db::TQuery& invoice = detalhe_.Invoices();
  // An invoice in edit is stored before a dispatch is added, then edited on. One still being
  // inserted is not stored here: the dispatch's BeforePost does that when the row is posted.
  if (invoice.Active() && invoice.State() == db::dsEdit) {
    Grava();
    invoice.Edit();
  }
  // Append needs an open query; rows already loaded are kept.
  if (!Q_InvoiceEnvioBanco->Active()) AbreEnvioBanco();
  // The focus is moved only if the grid can take it, as it cannot while hidden or disabled.
  if (cxGrid2->CanFocus()) cxGrid2->SetFocus();
  // Puts the cursor in the first column, the courier number, so that typing starts there.
  if (cxGrid2DBTableView1->ColumnCount() > 0) {
    cxGrid2DBTableView1->SetFocusedColumn(cxGrid2DBTableView1->Columns(0));
  }
  // Starts the row and thereby fires AfterInsert, which gives it its key and invoice id.
  Q_InvoiceEnvioBanco->Append();
}

// Asks first because a deletion is not held back: AfterDelete passes it to GravaImediato at once.
// Any answer but yes leaves the row in place.
void Form::b_excluiClick(vcl::TObject*) {
  if (vcl::MessageDlg(texto::kExcluiRegistro, vcl::TMsgDlgType::mtConfirmation,
                      {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}) != vcl::mrYes) {
    return;
  }
  // Deleting needs an open query with a current row, so a closed or empty one is passed over
  // silently.
  if (Q_InvoiceEnvioBanco->Active() && !Q_InvoiceEnvioBanco->IsEmpty()) {
    Q_InvoiceEnvioBanco->Delete();
  }
}
