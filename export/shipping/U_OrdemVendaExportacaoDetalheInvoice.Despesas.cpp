// The invoice dialog's expenses: the tab "Despesas" with the forecasts per
// ledger account (entered through the forecast dialog, written at once),
// the realized expenses apportioned to the invoice from its inbound notes,
// and the summary that compares both per account.
#include "U_OrdemVendaExportacaoDetalheInvoice.h"

#include <initializer_list>
#include <memory>
#include <string>

#include "Grades.h"
#include "GravaImediato.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao.h"
#include "detail/banco.h"

namespace {

using Form = TF_OrdemVendaExportacaoDetalheInvoice;
using C = framework::TipoCelula;

// CONTA_CONTABIL joins code and description into the text the grid groups by, such as "310 -
// Frete". The account and company columns come from joined tables and are there to be shown; the
// update object writes to the forecast table alone.
const char* const kPrevisaoSQL =
    "SELECT /*PRG# 7309*/ D.ID_INVOICE_DESPESA_PREVISAO, D.ID_INVOICE, D.CODIGO_EMPRESA,\n"
    "       D.CODIGO_CONTA_CONTABIL, D.DATA_CRIACAO, D.DATA_PREVISAO, D.USUARIO_CRIACAO, "
    "D.VALOR,\n"
    "       C.CODIGO_CONTA_CONTABIL || ' - ' || C.DESCRICAO CONTA_CONTABIL, E.RAZAO_SOCIAL,\n"
    "       C.CONTA, C.DESCRICAO DESCRICAO_CONTA_CONTABIL\n"
    "  FROM NAVIR_VEN.INVOICE_DESPESA_PREVISAO D, NAVIR_FIS.CONTA_CONTABIL C,\n"
    "       NAVIR_FIS.EMPRESA E\n"
    " WHERE D.ID_INVOICE = :id_invoice\n"
    "   AND C.CODIGO_CONTA_CONTABIL = D.CODIGO_CONTA_CONTABIL\n"
    "   AND E.CODIGO_EMPRESA = D.CODIGO_EMPRESA\n"
    " ORDER BY D.CODIGO_CONTA_CONTABIL";
const char* const kPrevisaoInsereSQL =
    "INSERT /*PRG# 7309*/ INTO NAVIR_VEN.INVOICE_DESPESA_PREVISAO\n"
    "  (ID_INVOICE_DESPESA_PREVISAO, ID_INVOICE, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL,\n"
    "   DATA_CRIACAO, DATA_PREVISAO, USUARIO_CRIACAO, VALOR)\n"
    "VALUES (:ID_INVOICE_DESPESA_PREVISAO, :ID_INVOICE, :CODIGO_EMPRESA, :CODIGO_CONTA_CONTABIL,\n"
    "        :DATA_CRIACAO, :DATA_PREVISAO, :USUARIO_CRIACAO, :VALOR)";
// The creation date and user are not in the list, so a change keeps those of the insert.
const char* const kPrevisaoAlteraSQL =
    "UPDATE /*PRG# 7309*/ NAVIR_VEN.INVOICE_DESPESA_PREVISAO\n"
    "   SET ID_INVOICE = :ID_INVOICE, CODIGO_EMPRESA = :CODIGO_EMPRESA,\n"
    "       CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, DATA_PREVISAO = :DATA_PREVISAO,\n"
    "       VALOR = :VALOR\n"
    " WHERE ID_INVOICE_DESPESA_PREVISAO = :OLD_ID_INVOICE_DESPESA_PREVISAO";
const char* const kPrevisaoExcluiSQL =
    "DELETE /*PRG# 7309*/ FROM NAVIR_VEN.INVOICE_DESPESA_PREVISAO\n"
    " WHERE ID_INVOICE_DESPESA_PREVISAO = :OLD_ID_INVOICE_DESPESA_PREVISAO";

// The realized expenses: each cost row of every inbound note linked to
// the invoice, with the part of it that falls to the invoice.
#define OST_RATEIO                                                  \
  "NVL(NAVIR_VEN.PKG_INVOICE.RATEIO_DESPESAS_INVOICE(:ID_INVOICE, " \
  "NC.CODIGO_CONTA_CONTABIL,\n"                                     \
  "                                                  N.SEQUENCIAL_NOTA_ENTRADA), 0)"
// The FROM list is left open at its end: kNotasSQL adds a comma and two more tables, while
// kResumoSQL takes it as it is. Macros allow this because adjacent literals are joined when
// compiling.
#define OST_NOTAS_DA_INVOICE                                              \
  "  FROM NAVIR_MAT.NOTA_ENTRADA_INVOICE NI, NAVIR_MAT.NOTA_ENTRADA N,\n" \
  "       NAVIR_MAT.NOTA_ENTRADA_CUSTO NC"
// The note list and the summary share these conditions and the apportioning expression, so the
// realized amount of an account is built from the same cost rows in both. Changing one statement
// alone would make the two tabs disagree.
#define OST_NOTAS_ONDE                                              \
  " WHERE NI.ID_INVOICE = :ID_INVOICE\n"                            \
  "   AND N.SEQUENCIAL_NOTA_ENTRADA = NI.SEQUENCIAL_NOTA_ENTRADA\n" \
  "   AND NC.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"

// The (+) joins are outer joins: a cost row whose supplier or account is not found still appears,
// with those texts empty, and its value still counts in the footer.
const char* const kNotasSQL =
    "SELECT /*PRG# 7309*/ N.CODIGO_EMPRESA, N.NOTA_ENTRADA, N.SEQUENCIAL_NOTA_ENTRADA,\n"
    "       N.DATA_ENTRADA, F.RAZAO_SOCIAL, " OST_RATEIO
    " VALOR,\n"
    "       C.CODIGO_CONTA_CONTABIL || ' - ' || C.DESCRICAO CONTA_CONTABIL,\n"
    "       NC.CODIGO_CONTA_CONTABIL\n" OST_NOTAS_DA_INVOICE
    ",\n"
    "       NAVIR_MAT.FORNECEDOR F, NAVIR_FIS.CONTA_CONTABIL C\n" OST_NOTAS_ONDE
    "\n"
    "   AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR\n"
    "   AND C.CODIGO_CONTA_CONTABIL(+) = NC.CODIGO_CONTA_CONTABIL\n"
    " ORDER BY NC.CODIGO_CONTA_CONTABIL";

// Per account with a forecast or a realized expense of the invoice; a
// missing side counts 0.
const char* const kResumoSQL =
    "SELECT /*PRG# 7309*/ X.CODIGO_CONTA_CONTABIL,\n"
    "       C.CODIGO_CONTA_CONTABIL || ' - ' || C.DESCRICAO CONTA_CONTABIL,\n"
    "       SUM(X.PREVISTO) PREVISTO, SUM(X.REALIZADO) REALIZADO,\n"
    "       SUM(X.PREVISTO) - SUM(X.REALIZADO) DIFERENCA\n"
    "  FROM (SELECT D.CODIGO_CONTA_CONTABIL, NVL(D.VALOR, 0) PREVISTO, 0 REALIZADO\n"
    "          FROM NAVIR_VEN.INVOICE_DESPESA_PREVISAO D\n"
    "         WHERE D.ID_INVOICE = :ID_INVOICE\n"
    "        UNION ALL\n"
    "        SELECT NC.CODIGO_CONTA_CONTABIL, 0, " OST_RATEIO "\n" OST_NOTAS_DA_INVOICE
    "\n" OST_NOTAS_ONDE
    ") X,\n"
    "       NAVIR_FIS.CONTA_CONTABIL C\n"
    " WHERE C.CODIGO_CONTA_CONTABIL(+) = X.CODIGO_CONTA_CONTABIL\n"
    " GROUP BY X.CODIGO_CONTA_CONTABIL, C.CODIGO_CONTA_CONTABIL, C.DESCRICAO\n"
    " ORDER BY X.CODIGO_CONTA_CONTABIL";

#undef OST_RATEIO
#undef OST_NOTAS_DA_INVOICE
#undef OST_NOTAS_ONDE

using embarque::Consulta;

// The data source just points to the dataset; the form's members own both.
std::unique_ptr<db::TDataSource> Fonte(db::TDataSet& dados) {
  auto fonte = std::make_unique<db::TDataSource>();
  fonte->SetDataSet(&dados);
  return fonte;
}

// The money columns show with ",0.00".
void Formata(db::TDataSet& ds, std::initializer_list<const char*> campos) {
  // This has to run after the opening, on fields the query really has, since FieldByName raises
  // for a missing one.
  for (const char* c : campos) ds.FieldByName(c).SetDisplayFormat(",0.00");
}

}  // namespace

// The order matters: first the datasets and data sources, then the pages, then the grids, which
// name their page in `lugar` and take the data sources. Nothing is loaded here; AbreDespesas does
// that.
void Form::CriaDespesas() {
  Q_DespesasPrevisao = Consulta("Q_DespesasPrevisao", kPrevisaoSQL);
  // As with the contracts, a Post stays in memory until GravaImediato writes it in the After
  // events below.
  Q_DespesasPrevisao->SetCachedUpdates(true);
  UPD_DespesasPrevisao = std::make_unique<db::TUpdateSQL>();
  UPD_DespesasPrevisao->SetName("UPD_DespesasPrevisao");
  UPD_DespesasPrevisao->InsertSQL().SetText(kPrevisaoInsereSQL);
  UPD_DespesasPrevisao->ModifySQL().SetText(kPrevisaoAlteraSQL);
  UPD_DespesasPrevisao->DeleteSQL().SetText(kPrevisaoExcluiSQL);
  Q_DespesasPrevisao->SetUpdateObject(UPD_DespesasPrevisao.get());
  DS_DespesasPrevisao = Fonte(*Q_DespesasPrevisao);
  Q_DespesasPrevisao->AfterOpen = [](db::TDataSet& ds) { Formata(ds, {"VALOR"}); };
  // Each new forecast gets its key, its owner and its creation stamp here, whoever starts the
  // insert. ID_INVOICE is copied at this moment, which is why OperacaoDespesa stores a new invoice
  // before it asks for a new record.
  Q_DespesasPrevisao->AfterInsert = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_INVOICE_DESPESA_PREVISAO")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_INVOICE_DESPESA_PREVISAO"));
    ds.FieldByName("CODIGO_EMPRESA")
        .SetValue(detalhe_.Ordem().FieldByName("CODIGO_EMPRESA").Value());
    // The company's name normally comes from the join, which a new row has not been through, so it
    // is filled in for display and is not written.
    ds.FieldByName("RAZAO_SOCIAL").SetAsString(detalhe_.EmpresaDaLista());
    ds.FieldByName("ID_INVOICE").SetValue(F("ID_INVOICE").Value());
    ds.FieldByName("USUARIO_CRIACAO").SetAsString(UsuarioBanco());
    ds.FieldByName("DATA_CRIACAO").SetAsDateTime(DataServidor().Value());
  };
  Q_DespesasPrevisao->AfterPost = [this](db::TDataSet&) { GravaImediato(*Q_DespesasPrevisao); };
  Q_DespesasPrevisao->AfterDelete = [this](db::TDataSet&) {
    GravaImediato(*Q_DespesasPrevisao, Alteracao::Exclusao);
  };
  Q_NotasDespesa = Consulta("Q_NotasDespesa", kNotasSQL);
  Q_NotasDespesa->AfterOpen = [](db::TDataSet& ds) { Formata(ds, {"VALOR"}); };
  DS_NotasDespesa = Fonte(*Q_NotasDespesa);
  // Forecasts of 1,000 and 200 on account 310 against 900 realized give 1,200, 900 and a
  // difference of 300; an account with just 150 realized gives 0, 150 and -150. The halves are
  // joined with UNION ALL because a plain UNION would merge two equal forecasts of one account and
  // lose an amount.
  Q_Despesas = Consulta("Q_Despesas", kResumoSQL);
  Q_Despesas->AfterOpen = [](db::TDataSet& ds) {
    Formata(ds, {"PREVISTO", "REALIZADO", "DIFERENCA"});
  };
  DS_Despesas = Fonte(*Q_Despesas);

  pcDespesas = vcl::Create<vcl::TPageControl>(*this, "pcDespesas");
  pcDespesas->SetParent(TabSheet7);
  pcDespesas->SetAlign(vcl::TAlign::alClient);
  auto aba = [&](const char* nome, const char* legenda) {
    auto* t = vcl::Create<vcl::TTabSheet>(*this, nome);
    t->SetPageControl(pcDespesas);
    t->SetCaption(legenda);
    return t;
  };
  tsDespesasPrevistas = aba("tsDespesasPrevistas", "Despesas Previstas");
  aba("tsDespesasRealizadas", "Despesas Realizadas");
  aba("tsResumoDespesas", "Resumo Despesas");

  auto* botoes = vcl::Create<vcl::TPanel>(*this, "pnlDespesasPrevisao");
  botoes->SetParent(tsDespesasPrevistas);
  botoes->SetAlign(vcl::TAlign::alRight);
  // The number given here is the mode OperacaoDespesa receives: 0 adds, 1 changes, 2 deletes.
  auto botao = [&](const char* nome, const char* texto, int modo) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(botoes);
    b->SetCaption(texto);
    b->SetHint(texto);
    b->SetShowHint(true);
    b->OnClick = [this, modo](vcl::TObject*) { OperacaoDespesa(modo); };
    return b;
  };
  btnInserirDespesasPrevisao = botao("btnInserirDespesasPrevisao", "Inclui Item", 0);
  btnAlteraDespesasPrevisao = botao("btnAlteraDespesasPrevisao", "Altera Item", 1);
  btnExcluirDespesasPrevisao = botao("btnExcluirDespesasPrevisao", "Exclui Item", 2);

  // The account is a hidden column used as the first grouping level, so its text heads each group
  // instead of repeating in the rows.
  auto conta = [] {
    return framework::ColunaDeGrade{
        .campo = "CONTA_CONTABIL", .legenda = "Conta Contábil", .visivel = false, .grupo = 0};
  };
  auto soma = [](const char* campo) { return framework::SomaDeGrade{campo, "0.00"}; };
  // All three grids are read-only. Forecasts are entered through the dialog, and the other two
  // show computed results.
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = "cxGridDespesasPrevisao",
               .lugar = "tsDespesasPrevistas",
               .nome = "cxGridDespesasPrevisaoDBTableView1",
               .fonte = DS_DespesasPrevisao.get(),
               .colunas = {conta(),
                           {"CODIGO_EMPRESA", "Empresa"},
                           {"DATA_PREVISAO", "Data Prevista", C::Texto, "dd/mm/yyyy"},
                           {"VALOR", "Valor", C::Texto, ",0.00"}},
               .leitura = true},
              {.grade = "cxGridNotasDespesa",
               .lugar = "tsDespesasRealizadas",
               .nome = "cxGridNotasDespesaDBTableView1",
               .fonte = DS_NotasDespesa.get(),
               .colunas = {conta(),
                           {"CODIGO_EMPRESA", "Empresa"},
                           {"NOTA_ENTRADA", "Nota Entrada"},
                           {"DATA_ENTRADA", "Data Entrada", C::Texto, "dd/mm/yyyy"},
                           {"RAZAO_SOCIAL", "Fornecedor"},
                           {"VALOR", "Valor", C::Texto, ",0.00"}},
               .somas = {soma("VALOR")},
               .leitura = true,
               .rodape = true},
              {.grade = "cxGridDespesas",
               .lugar = "tsResumoDespesas",
               .nome = "cxGridDespesasDBTableView1",
               .fonte = DS_Despesas.get(),
               .colunas = {conta(),
                           {"PREVISTO", "Valor Previsto", C::Texto, ",0.00"},
                           {"REALIZADO", "Valor Realizado", C::Texto, ",0.00"},
                           {"DIFERENCA", "Diferença", C::Texto, ",0.00"}},
               .somas = {soma("PREVISTO"), soma("REALIZADO"), soma("DIFERENCA")},
               .leitura = true,
               .rodape = true}});
  // The members are filled here and have to be before the handlers below are attached to them.
  g.Liga(cxGridDespesasPrevisaoDBTableView1, "cxGridDespesasPrevisaoDBTableView1");
  g.Liga(cxGridNotasDespesaDBTableView1, "cxGridNotasDespesaDBTableView1");
  g.Liga(cxGridDespesasDBTableView1, "cxGridDespesasDBTableView1");
  // Going through the button means a double click obeys its enabled state and opens the same
  // change operation.
  cxGridDespesasPrevisaoDBTableView1->OnDblClick = [this](vcl::TObject*) {
    if (btnAlteraDespesasPrevisao->Enabled()) btnAlteraDespesasPrevisao->Click();
  };
  vcl::TcxGridDBTableView* v = cxGridDespesasDBTableView1;
  // A negative difference in red.
  v->OnCustomDrawCell = [](vcl::TcxGridDBTableView*, vcl::TCanvas& canvas,
                           vcl::TcxGridTableDataCellViewInfo& info, bool&) {
    // The handler is called for every cell that is drawn, so it first leaves the other columns
    // alone and then the group rows, which hold no data. The value is taken from the record being
    // drawn, because the dataset's current row is usually a different one.
    if (info.Item == nullptr || info.Item->FieldName() != "DIFERENCA") return;
    if (info.GridRecord == nullptr || !info.GridRecord->IsData()) return;
    const rtl::Variant valor = info.GridRecord->Values(info.Item->Index());
    if (!valor.IsNullOrEmpty() && valor.AsDouble() < 0) canvas.Font().color = vcl::clRed;
  };
}

// Every parameter receives the invoice's id by position. This fits as long as the invoice is the
// one thing these queries ask for; another kind of parameter would be given the id as well.
void Form::AbreDespesas() {
  for (db::TQuery* q : {Q_NotasDespesa.get(), Q_DespesasPrevisao.get(), Q_Despesas.get()}) {
    q->Close();
    for (int i = 0; i < q->Params().Count(); ++i)
      q->Params().Items(i).SetValue(F("ID_INVOICE").Value());
    q->Open();
  }
}

// Expanding works on groups that exist, so this belongs after AbreDespesas has loaded the rows.
void Form::ExpandeDespesas() {
  cxGridNotasDespesaDBTableView1->FullExpand();
  cxGridDespesasDBTableView1->FullExpand();
}

void Form::OperacaoDespesa(int Modo) {
  auto* dialogo = vcl::Create<TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao>(
      *this, "F_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao", *DS_DespesasPrevisao,
      detalhe_.EmpresaDaLista());
  // The dialog is freed before the query it works on is closed. This runs on an exception too, so
  // a cancelled entry also leaves the grid showing the stored forecasts and the invoice's
  // situation refreshed.
  auto libera = [&] {
    dialogo->Free();
    Q_DespesasPrevisao->Close();
    Q_DespesasPrevisao->Open();
    AtualizaSituacaoInvoice();
  };
  try {
    db::TQuery& previsao = *Q_DespesasPrevisao;
    // A closed query counts as empty, so changing or deleting without a row does nothing.
    const bool vazia = !previsao.Active() || previsao.IsEmpty();
    // With the integration in use and editing not expressly allowed by a 1, the mode is ignored.
    // Even "Exclui Item" then just shows the current forecast in a dialog set to read-only, and
    // AlteraRegistro serves to display it.
    if (ParametroNumero("UTILIZA_INTEGRACAO_OSGT") != 0 &&
        ParametroNumero("OSGT_PERMITE_EDITAR_INVOICE") != 1) {
      dialogo->SomenteLeitura();
      if (!vazia) dialogo->AlteraRegistro(previsao);
    } else if (Modo == 0) {
      // A forecast names its invoice: a new invoice is stored first.
      GravaInvoiceNova();
      // The insert this starts runs the AfterInsert handler above, which by now finds the id of a
      // stored invoice.
      dialogo->NovoRegistro(previsao);
    } else if (Modo == 1) {
      if (!vazia) dialogo->AlteraRegistro(previsao);
    } else if (!vazia) {
      dialogo->ExcluiRegistro(previsao, true, 0);
    }
  } catch (...) {
    libera();
    throw;
  }
  libera();
}
