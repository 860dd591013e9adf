// The tab "Contrato de Câmbio" of the invoice dialog and the balance on
// "Geral". The invoice's exchange-contract movements (rows of
// NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO naming it) are listed in two grids,
// the advances and the applications; they are added, changed and deleted
// through the exchange-movement list and its record form (driven here
// without showing the list) or typed into the grids, where each posted or
// deleted row is written at once. Q_Total computes the balance from the
// grids' sums, the invoice's value and the order's commission.
#include "U_OrdemVendaExportacaoDetalheInvoice.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "Controles.h"
#include "Grades.h"
#include "GravaImediato.h"
#include "U_MovimentoContratoCambio.h"
#include "U_NAVIR.h"
#include "U_PesquisaGlobal5.h"
#include "detail/banco.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

namespace {

using Form = TF_OrdemVendaExportacaoDetalheInvoice;
using T = framework::TipoControle;

// The tab's texts, letter for letter.
namespace texto {
const char* const kSemSaldo = "Operação não permitida! A Invoice não possui Saldo.";
const char* const kLiquidado =
    "Operação não permitida! O Movimento de Contratos de Câmbio já foi liquidado.";
const char* const kInformeBanco = "Informe o Banco do Contrato de Câmbio!";
const char* const kAtencao = "Atenção";
const char* const kInexistente = "Contrato Câmbio inexistente !";
const char* const kNovaLinha = "Clique aqui para incluir um novo Registro";
const char* const kIncluiItem = "Inclui Item";
const char* const kAlteraItem = "Altera Item";
const char* const kExcluiItem = "Exclui Item";
}  // namespace texto

// The balance on "Geral", on Q_Total.
const framework::Controle kSaldo[] = {
    {"TabSheet1", T::Text, "DBText10", "VALOR_ADIANTAMENTO", "Adiantamento"},
    {"TabSheet1", T::Text, "DBText11", "VALOR_LIQUIDO", "Valor Líquido"},
    {"TabSheet1", T::Text, "DBText12", "VALOR_COMISSAO", "Comissão"},
    {"TabSheet1", T::Text, "DBText13", "VALOR_TOTAL", "Valor Total"},
    {"TabSheet1", T::Text, "DBText14", "VALOR_SALDO", "Saldo a Aplicar"},
};

// The company group of the company in param :`p`: the company itself, its
// head office, and every branch of that head office. A head office's group
// is the head office alone.
std::string Grupo(const char* p) {
  // Every branch uses the same named parameter, so a caller binds it once by name. With head
  // office 1 and branches 2 and 3 in FILIAL, company 2 gives 2 from the first branch, 1 from the
  // second and 2 and 3 from the third, and UNION folds them into 1, 2, 3. Company 1 has no row as
  // a branch, so just the first branch answers, with 1.
  const std::string c = std::string(":") + p;
  return "SELECT E.CODIGO_EMPRESA FROM NAVIR_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = " + c +
         "\n UNION SELECT F.CODIGO_EMPRESA FROM NAVIR_FIS.FILIAL F"
         " WHERE F.CODIGO_EMPRESA_FILIAL = " +
         c +
         "\n UNION SELECT F.CODIGO_EMPRESA_FILIAL FROM NAVIR_FIS.FILIAL F, NAVIR_FIS.FILIAL M"
         " WHERE F.CODIGO_EMPRESA = M.CODIGO_EMPRESA AND M.CODIGO_EMPRESA_FILIAL = " +
         c;
}

// The link date as the lists show it: the creation day when it is empty.
const char* const kDataMovimento = "NVL(M.DATA_MOVIMENTO, TRUNC(M.DATA_CRIACAO))";

// The invoice's advances (1) or applications (0), with their contract's
// number and bank and the span of their link dates; applications with the
// contract's rate and their value in reais.
std::string MovimentosSQL(bool adiantamento) {
  // The same date expression feeds the shown column, the span and the ordering, so the three agree
  // for a row without a link date. MIN and MAX with an empty OVER () run over the whole result and
  // repeat on each row: for movements of 3, 10 and 17 March every row carries 3 and 17.
  // AbreMovimentoContrato can therefore read the span from whichever row is current. The flag is
  // written into the text, which leaves ID_INVOICE as the one parameter.
  const std::string data = kDataMovimento;
  return "SELECT /*PRG# 7309*/ M.ID_MOVIMENTO_CONTRATO_CAMBIO, M.ID_CONTRATO_CAMBIO, "
         "M.ID_INVOICE,\n"
         "       M.CODIGO_EMPRESA, M.DATA_CRIACAO, M.USUARIO_CRIACAO, M.VALOR, M.ADIANTAMENTO,\n"
         "       M.OBSERVACAO, M.DATA_LIQUIDACAO, " +
         data +
         " DATA_MOVIMENTO,\n"
         "       C.NUMERO_CONTRATO, B.CODIGO_BANCO, B.NOME NOME_BANCO,\n"
         "       MIN(" +
         data + ") OVER () MENOR_DATA_MOVIMENTO,\n       MAX(" + data +
         ") OVER () MAIOR_DATA_MOVIMENTO" +
         (adiantamento
              ? ""
              : ",\n       C.VALOR_CAMBIO VALOR_TAXA, M.VALOR * C.VALOR_CAMBIO VALOR_REAIS") +
         "\n  FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO M, NAVIR_FIN.CONTRATO_CAMBIO C,"
         " NAVIR_FIN.BANCO B\n"
         " WHERE M.ID_INVOICE = :ID_INVOICE\n"
         "   AND M.ADIANTAMENTO = " +
         (adiantamento ? "1" : "0") +
         "\n   AND C.ID_CONTRATO_CAMBIO = M.ID_CONTRATO_CAMBIO\n"
         "   AND B.CODIGO_BANCO = C.CODIGO_BANCO\n"
         " ORDER BY " +
         data + ", M.ID_MOVIMENTO_CONTRATO_CAMBIO";
}

// The update object fills these parameters from the fields of the same name, so a renamed column
// in MovimentosSQL must be renamed here too. The key is the sequence value set in
// ContratoAfterInsert, and the contract id is the one ContratoBeforePost found.
const char* const kMovimentoInsereSQL =
    "INSERT /*PRG# 7309*/ INTO NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO\n"
    "  (ID_MOVIMENTO_CONTRATO_CAMBIO, ID_CONTRATO_CAMBIO, ID_INVOICE, CODIGO_EMPRESA,\n"
    "   DATA_MOVIMENTO, VALOR, ADIANTAMENTO, OBSERVACAO)\n"
    "VALUES (:ID_MOVIMENTO_CONTRATO_CAMBIO, :ID_CONTRATO_CAMBIO, :ID_INVOICE, :CODIGO_EMPRESA,\n"
    "        :DATA_MOVIMENTO, :VALOR, :ADIANTAMENTO, :OBSERVACAO)";
// The OLD_ prefix binds the key as it was when the row was read. Invoice, company and ADIANTAMENTO
// are left out, so an edit cannot move a movement to another invoice or to the other grid.
// DATA_MOVIMENTO comes from the listed column: a row without a link date is written back with the
// creation day it shows.
const char* const kMovimentoAlteraSQL =
    "UPDATE /*PRG# 7309*/ NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO\n"
    "   SET ID_CONTRATO_CAMBIO = :ID_CONTRATO_CAMBIO, DATA_MOVIMENTO = :DATA_MOVIMENTO,\n"
    "       VALOR = :VALOR, OBSERVACAO = :OBSERVACAO\n"
    " WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = :OLD_ID_MOVIMENTO_CONTRATO_CAMBIO";
const char* const kMovimentoExcluiSQL =
    "DELETE /*PRG# 7309*/ FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO\n"
    " WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = :OLD_ID_MOVIMENTO_CONTRATO_CAMBIO";

// The balance: A advances, I the invoice's value, P the commission
// percentage, B applications; a value whose input is empty is 0.
const char* const kTotalSQL =
    "SELECT /*PRG# 7309*/ NVL(:valor_adiantamento, 0) VALOR_ADIANTAMENTO,\n"
    "       NVL(:valor_invoice - :valor_adiantamento, 0) VALOR_LIQUIDO,\n"
    "       NVL((:valor_invoice - :valor_adiantamento) * :percentual_comissao / 100, 0)"
    " VALOR_COMISSAO,\n"
    "       NVL((:valor_invoice - :valor_adiantamento)\n"
    "           - (:valor_invoice - :valor_adiantamento) * :percentual_comissao / 100, 0)"
    " VALOR_TOTAL,\n"
    "       NVL((:valor_invoice - :valor_adiantamento)\n"
    "           - (:valor_invoice - :valor_adiantamento) * :percentual_comissao / 100\n"
    "           - :valor_aplicacao, 0) VALOR_SALDO\n"
    "  FROM DUAL";

const char* const kBancoSQL =
    "SELECT /*PRG# 7309*/ CODIGO_BANCO \"Código\", NOME \"Nome\" FROM NAVIR_FIN.BANCO";

// The contracts of the order company's group at the row's bank.
std::string ContratosSQL() {
  // Both parameters are bound by the contract cell's search in CriaGradeContrato. DECODE has no
  // default, so an OPERACAO other than P, C or E shows as an empty cell.
  return "SELECT /*PRG# 7309*/ C.NUMERO_CONTRATO \"Número\",\n"
         "       DECODE(C.OPERACAO, 'P', 'Pronto', 'C', 'ACC', 'E', 'ACE') \"Operação\"\n"
         "  FROM NAVIR_FIN.CONTRATO_CAMBIO C\n"
         " WHERE C.CODIGO_EMPRESA IN (" +
         Grupo("CODIGO_EMPRESA") +
         ")\n"
         "   AND C.CODIGO_BANCO = :CODIGO_BANCO";
}

// An application's contract: its rate and its bank's name, for the
// condition `onde` on C (the first contract by key).
std::string TaxaSQL(const std::string& onde) {
  // `onde` goes into the statement as text, so it has to be a condition written in this code, with
  // the row's data left to parameters. It also decides which parameters exist: by bank there is
  // CODIGO_BANCO, by company CODIGO_EMPRESA. The caller reads the first row, so the ORDER BY makes
  // the lowest contract id win when a number occurs more than once.
  return "SELECT /*PRG# 7309*/ C.VALOR_CAMBIO, B.NOME\n"
         "  FROM NAVIR_FIN.CONTRATO_CAMBIO C, NAVIR_FIN.BANCO B\n"
         " WHERE B.CODIGO_BANCO = C.CODIGO_BANCO\n"
         "   AND C.NUMERO_CONTRATO = :NUMERO_CONTRATO\n"
         "   AND " +
         onde + "\n ORDER BY C.ID_CONTRATO_CAMBIO";
}

// The order's company or a branch of its head office.
const char* const kEmpresaOuFilial =
    "(C.CODIGO_EMPRESA = :CODIGO_EMPRESA OR C.CODIGO_EMPRESA IN (\n"
    "        SELECT F.CODIGO_EMPRESA_FILIAL FROM NAVIR_FIS.FILIAL F, NAVIR_FIS.FILIAL M\n"
    "         WHERE F.CODIGO_EMPRESA = M.CODIGO_EMPRESA"
    " AND M.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))";

// The contract a row names by bank and number within a company group.
std::string ContratoDaLinhaSQL() {
  // This is the lookup that decides which contract a posted row gets. It asks for bank, number and
  // company group together, which is stricter than either condition given to TaxaSQL, and again
  // the lowest id wins among equals.
  return "SELECT /*PRG# 7309*/ C.ID_CONTRATO_CAMBIO, C.VALOR_CAMBIO\n"
         "  FROM NAVIR_FIN.CONTRATO_CAMBIO C\n"
         " WHERE C.CODIGO_BANCO = :CODIGO_BANCO\n"
         "   AND C.NUMERO_CONTRATO = :NUMERO_CONTRATO\n"
         "   AND C.CODIGO_EMPRESA IN (" +
         Grupo("CODIGO_EMPRESA") + ")\n ORDER BY C.ID_CONTRATO_CAMBIO";
}

using embarque::Consulta;

// Text made of blanks counts as empty, like a null.
bool Vazio(const db::TField& f) { return f.IsNull() || rtl::Trim(f.AsString()).empty(); }

// A VCL dataset raises when a field is set while it is just browsing, so the cell handlers ask
// this before they write into the row.
bool Editando(const db::TDataSet& ds) {
  return ds.Active() && (ds.State() == db::dsEdit || ds.State() == db::dsInsert);
}

// An id as the integer text a statement line takes ("2401").
std::string Inteiro(double id) {
  // Ids are read as doubles. Rounding keeps a value such as 2400.9999999 at 2401 where a cast
  // would cut it to 2400, and the integer text has no decimals that could upset the statement it
  // is pasted into.
  return rtl::IntToStr(static_cast<std::int64_t>(std::llround(id)));
}

// A footer sum; 0 without rows, for an empty sum or a failed read.
double Soma(vcl::TcxGridDBTableView& view) {
  // The sum is taken from the grid's footer and not from a query, so it covers the rows the grid
  // holds at that moment. The dataset is tested first because a closed or empty one has nothing to
  // add up.
  db::TDataSet* ds = view.DataSet();
  if (ds == nullptr || !ds->Active() || ds->IsEmpty()) return 0;
  try {
    // Index 0 is VALOR because CriaGradeContrato puts it first in `somas` for both grids;
    // VALOR_REAIS, which the applications have as well, comes after it. Another sum placed before
    // VALOR would silently change the balance.
    const rtl::Variant v = view.FooterSummaryValues(0);
    return v.IsNullOrEmpty() ? 0 : v.AsDouble();
  } catch (const rtl::Exception&) {
    return 0;
  }
}

// Abort throws the VCL's silent exception, so this function does not return and no second message
// follows. Its callers rely on that: ExcluiContrato has no return after it, and in
// ContratoBeforePost the exception is what stops the post.
void Erro(const char* mensagem) {
  vcl::MessageDlg(mensagem, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  rtl::Abort();
}

}  // namespace

// ---- the datasets, the grids and the buttons ----

void Form::CriaContratos() {
  // One pass builds each movement dataset with its update object and data source. Nothing is
  // opened here; AbreContratos does that once there is an invoice to bind.
  for (bool adiantamento : {true, false}) {
    auto q = Consulta(adiantamento ? "Q_Adiantamento" : "Q_Aplicacao", MovimentosSQL(adiantamento));
    // With cached updates a Post or Delete changes just the rows in memory. The write to the
    // database is made by GravaImediato in the After events below, through the update object,
    // because the query is a join.
    q->SetCachedUpdates(true);
    auto upd = std::make_unique<db::TUpdateSQL>();
    upd->SetName(adiantamento ? "Upd_Adiantamento" : "Upd_Aplicacao");
    upd->InsertSQL().SetText(kMovimentoInsereSQL);
    upd->ModifySQL().SetText(kMovimentoAlteraSQL);
    upd->DeleteSQL().SetText(kMovimentoExcluiSQL);
    q->SetUpdateObject(upd.get());
    // The handlers keep this reference after the loop has ended. It stays valid because moving the
    // unique_ptr into the form's member changes the owner and not the address of the query.
    db::TQuery& dados = *q;
    // This runs at each opening, so the formats and the mask are set again when the buttons or
    // AbreContratos reopen the grid's query. The rate and the value in reais are columns of the
    // applications alone, and FieldByName raises for a field the query lacks.
    q->AfterOpen = [this, adiantamento](db::TDataSet& ds) {
      ds.FieldByName("VALOR").SetDisplayFormat(",0.00");
      if (!adiantamento) {
        ds.FieldByName("VALOR_REAIS").SetDisplayFormat(",0.00");
        ds.FieldByName("VALOR_TAXA").SetDisplayFormat(",0.0000");
      }
      ds.FieldByName("NUMERO_CONTRATO")
          .SetEditMask(rtl::Trim(detalhe_.ParametroExportacao("MASCARA_CONTRATO_CAMBIO").ToText()));
      // The contract's and bank's columns are the row's to fill, never written.
      for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetRequired(false);
    };
    q->AfterInsert = [this, adiantamento](db::TDataSet& ds) {
      ContratoAfterInsert(ds, adiantamento);
    };
    q->BeforePost = [this, adiantamento](db::TDataSet& ds) {
      ContratoBeforePost(ds, adiantamento);
    };
    // The row is written before the balance is worked out. If the write raises, AtualizaTotais is
    // not reached and the labels keep the former figures.
    q->AfterPost = [this, &dados](db::TDataSet&) {
      GravaImediato(dados);
      AtualizaTotais();
    };
    q->AfterDelete = [this, &dados](db::TDataSet&) {
      GravaImediato(dados, Alteracao::Exclusao);
      AtualizaTotais();
    };
    auto fonte = std::make_unique<db::TDataSource>();
    fonte->SetDataSet(q.get());
    if (adiantamento) {
      Q_Adiantamento = std::move(q);
      Upd_Adiantamento = std::move(upd);
      DS_Adiantamento = std::move(fonte);
    } else {
      Q_Aplicacao = std::move(q);
      Upd_Aplicacao = std::move(upd);
      DS_Aplicacao = std::move(fonte);
    }
  }
  // The query stays closed until AtualizaTotais has bound its four inputs. Every column is an
  // amount, so one format serves them all.
  Q_Total = Consulta("Q_Total", kTotalSQL);
  Q_Total->AfterOpen = [](db::TDataSet& ds) {
    for (int i = 0; i < ds.FieldCount(); ++i) ds.Fields(i).SetDisplayFormat(",0.00");
  };
  DS_Total = std::make_unique<db::TDataSource>();
  DS_Total->SetDataSet(Q_Total.get());
  framework::CriaControles(*this, DS_Total.get(), kSaldo);

  PopupMenuAplicacao = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenuAplicacao");
  AdicionaContrato1 =
      vcl::NewMenuItem(*this, "AdicionaContrato1", PopupMenuAplicacao->Items(), "Adiciona", "Ins");
  ExcluiContrato1 =
      vcl::NewMenuItem(*this, "ExcluiContrato1", PopupMenuAplicacao->Items(), "Exclui", "Ctrl+Del");
  // The items act on the grid that has the focus (the advances otherwise),
  // through its buttons while they are enabled.
  auto do_foco = [this](vcl::TSpeedButton* Form::*de_adiantamento,
                        vcl::TSpeedButton* Form::*de_aplicacao) {
    // The buttons do not exist yet: CriaGradeContrato creates them at the end of this method. The
    // handlers therefore hold pointers to members and read the actual button at the click.
    // Capturing the button pointers here would keep values taken before they were set.
    return [this, de_adiantamento, de_aplicacao](vcl::TObject*) {
      vcl::TSpeedButton* b =
          ActiveControl() == cxGridAplicacao ? this->*de_aplicacao : this->*de_adiantamento;
      // Both tests are needed. VinculoContratos disables the panel and leaves the button's own
      // flag alone, so without the parent's test the shortcut keys would still work while linking
      // is switched off.
      if (b->Enabled() && b->Parent()->Enabled()) b->Click();
    };
  };
  AdicionaContrato1->OnClick =
      do_foco(&Form::btnIncluirAdiantamentoContrato, &Form::btnIncluirAplicacoesContrato);
  ExcluiContrato1->OnClick =
      do_foco(&Form::btnExcluirAdiantamentoContrato, &Form::btnExcluirAplicacoesContrato);

  // The grids come last because they take the data sources and the popup menu made above.
  CriaGradeContrato(true);
  CriaGradeContrato(false);
}

// Both grids are built by this one method, and `adiantamento` picks names, columns and handlers.
// The applications get three things more: the rate, the value in reais with its sum, and the
// handlers that keep those two columns current.
void Form::CriaGradeContrato(bool adiantamento) {
  auto* grupo = vcl::Create<vcl::TGroupBox>(*this, adiantamento ? "gbAdiantamento" : "gbAplicacao");
  grupo->SetParent(TabSheet3);
  grupo->SetAlign(adiantamento ? vcl::TAlign::alTop : vcl::TAlign::alClient);
  grupo->SetCaption(adiantamento ? "A&diantamentos Contrato Câmbio"
                                 : "&Aplicações Contrato Câmbio");
  auto* painel = vcl::Create<vcl::TPanel>(
      *this, adiantamento ? "pnlAdiantamentoContrato" : "pnlAplicacoesContrato");
  painel->SetParent(grupo);
  painel->SetAlign(vcl::TAlign::alRight);
  // `acao` is copied into the click handler, which outlives this call; the lambda around it
  // borrows local variables and may be used just inside this method.
  auto botao = [&](const char* nome, const char* texto, void (Form::*acao)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(painel);
    b->SetCaption(texto);
    b->SetHint(texto);
    b->SetShowHint(true);
    b->OnClick = [this, acao](vcl::TObject* s) { (this->*acao)(s); };
    return b;
  };
  const char* nome_grade = adiantamento ? "cxGridAdiantamento" : "cxGridAplicacao";
  const std::string nome_view = std::string(nome_grade) + "DBTableView1";
  // The cell handlers below copy this plain pointer. The query belongs to the form's member, so
  // giving that member a new query later would leave the handlers with the old one.
  db::TQuery* dados = adiantamento ? Q_Adiantamento.get() : Q_Aplicacao.get();
  using C = framework::TipoCelula;
  std::vector<framework::ColunaDeGrade> colunas = {
      {"DATA_MOVIMENTO", "Data", C::Texto, "dd/mm/yyyy"},
      {"CODIGO_BANCO", "Banco", C::Busca},
      {.campo = "NOME_BANCO", .legenda = "Nome", .leitura = true},
      {"NUMERO_CONTRATO", "Contrato Câmbio", C::Busca}};
  if (!adiantamento) colunas.push_back({.campo = "VALOR_TAXA", .legenda = "Taxa", .leitura = true});
  // The part after the semicolon is for negative amounts: -1500 shows as 1,500.00 in parentheses,
  // with the separators of the locale.
  colunas.push_back({"VALOR", "Valor", C::Texto, ",0.00;(,0.00)"});
  if (!adiantamento) {
    colunas.push_back({.campo = "VALOR_REAIS", .legenda = "Valor (R$)", .leitura = true});
  }
  colunas.push_back(
      {.campo = "OBSERVACAO", .legenda = "Observação", .tipo = C::Memo, .tamanho = 1000});
  // VALOR has to stay the first sum, since Soma reads the footer by index 0.
  std::vector<framework::SomaDeGrade> somas = {{"VALOR", ",0.00"}};
  if (!adiantamento) somas.push_back({"VALOR_REAIS", ",0.00"});
  // Rows go through "Exclui Item", which refuses a settled movement.
  const framework::Grades g = framework::CriaGrades(
      *this, {{.grade = nome_grade,
               .lugar = grupo->Name().c_str(),
               .nome = nome_view.c_str(),
               .fonte = adiantamento ? DS_Adiantamento.get() : DS_Aplicacao.get(),
               .chave = "ID_MOVIMENTO_CONTRATO_CAMBIO",
               .colunas = std::move(colunas),
               .somas = std::move(somas),
               .exclui = false,
               .rodape = true,
               .texto_linha_nova = texto::kNovaLinha,
               .enter_avanca = true,
               .tab_avanca = true}});
  auto* grade = vcl::FindRequired<vcl::TcxGrid>(*this, nome_grade);
  grade->SetPopupMenu(PopupMenuAplicacao);
  vcl::TcxGridDBTableView* view = g.Vista(nome_view);
  vcl::TcxGridDBColumn* numero = g.Coluna(nome_view, "NUMERO_CONTRATO");

  // The bank and contract cells: a search (F3 too, on the row being
  // inserted as well), and what a typed value fills once the row (being
  // edited or inserted) holds it. The contracts listed are the order's
  // company's at the row's bank, both bound as values.
  auto nome_banco = [dados](const rtl::Variant& codigo) {
    // An empty code clears the name without asking the database. NOME_BANCO appears in none of the
    // statements of the update object, so setting it changes what the row shows and nothing that
    // is stored.
    dados->FieldByName("NOME_BANCO")
        .SetValue(codigo.IsNull() ? rtl::Variant::Null()
                                  : BuscaValor("NAVIR_FIN.BANCO", "/*PRG# 7309*/ NOME",
                                               "CODIGO_BANCO", codigo));
  };
  buscas_.Cria(*this, {{.edit = "CODIGO_BANCO",
                        .vista = nome_view,
                        .sql = [] { return std::string(kBancoSQL); },
                        .coluna = 1,
                        .escolha =
                            [dados, nome_banco](const rtl::Variant& v) {
                              // An empty choice leaves the row as it was.
                              if (v.IsNullOrEmpty()) return;
                              dados->FieldByName("CODIGO_BANCO").SetValue(v);
                              nome_banco(v);
                            },
                        .saida =
                            [dados, nome_banco](vcl::TObject*) {
                              // The cell can also be left on a row that is merely being looked at,
                              // where setting a field would raise.
                              if (Editando(*dados))
                                nome_banco(dados->FieldByName("CODIGO_BANCO").Value());
                            }},
                       {.edit = "NUMERO_CONTRATO",
                        .vista = nome_view,
                        .sql = [] { return ContratosSQL(); },
                        .valores =
                            [this, dados] {
                              // The company and the bank are read when the function is called and
                              // not when the grid is built, so the list follows the row's present
                              // bank.
                              return framework::Valores{
                                  {"CODIGO_EMPRESA", rtl::Variant(EmpresaDaOrdem())},
                                  {"CODIGO_BANCO",
                                   rtl::Variant(dados->FieldByName("CODIGO_BANCO").AsFloat())}};
                            },
                        .coluna = 1,
                        .pode =
                            [dados] {
                              // The contract list is restricted to the row's bank, so without one
                              // there is nothing useful to list. Abort ends the search after the
                              // warning.
                              if (Vazio(dados->FieldByName("CODIGO_BANCO"))) {
                                vcl::Application().MessageBox(texto::kInformeBanco, texto::kAtencao,
                                                              vcl::MB_OK | vcl::MB_ICONWARNING);
                                rtl::Abort();
                              }
                              return true;
                            },
                        .escolha =
                            [this, dados, adiantamento](const rtl::Variant& v) {
                              if (v.IsNullOrEmpty()) return;
                              // The number must be in the row first, because TaxaDaAplicacao reads
                              // it from there. The contract came from the list of the row's bank,
                              // so the rate is looked up by number and bank. The contract's id is
                              // not set here; ContratoBeforePost finds it at the post.
                              dados->FieldByName("NUMERO_CONTRATO").SetValue(v);
                              if (!adiantamento)
                                TaxaDaAplicacao(*dados, "C.CODIGO_BANCO = :CODIGO_BANCO");
                            }}});
  if (!adiantamento) {
    // A typed number is looked up by company instead of by bank, so the rate can appear while the
    // bank cell is still empty. What it finds is provisional: the post repeats the search with the
    // bank.
    numero->Properties().OnChange = [this, dados](vcl::TObject*) {
      if (Editando(*dados)) TaxaDaAplicacao(*dados, kEmpresaOuFilial);
    };
    // The rate already in the row is used, with no query for each keystroke: 10,000.00 at a rate
    // of 5.2500 gives 52,500.00.
    view->GetColumnByFieldName("VALOR")->Properties().OnChange = [dados](vcl::TObject*) {
      if (!Editando(*dados)) return;
      dados->FieldByName("VALOR_REAIS")
          .SetAsFloat(dados->FieldByName("VALOR").AsFloat() *
                      dados->FieldByName("VALOR_TAXA").AsFloat());
    };
  }

  // The other methods reach the grids, panels and buttons through these members, so both calls
  // must have run before AbreContratos, VinculoContratos or AtualizaTotais.
  if (adiantamento) {
    gbAdiantamento = grupo;
    pnlAdiantamentoContrato = painel;
    cxGridAdiantamento = grade;
    cxGridAdiantamentoDBTableView1 = view;
    btnIncluirAdiantamentoContrato = botao("btnIncluirAdiantamentoContrato", texto::kIncluiItem,
                                           &Form::btnIncluirAdiantamentoContratoClick);
    btnAlteraAdiantamentoContrato = botao("btnAlteraAdiantamentoContrato", texto::kAlteraItem,
                                          &Form::btnAlteraAdiantamentoContratoClick);
    btnExcluirAdiantamentoContrato = botao("btnExcluirAdiantamentoContrato", texto::kExcluiItem,
                                           &Form::btnExcluirAdiantamentoContratoClick);
  } else {
    gbAplicacao = grupo;
    pnlAplicacoesContrato = painel;
    cxGridAplicacao = grade;
    cxGridAplicacaoDBTableView1 = view;
    btnIncluirAplicacoesContrato = botao("btnIncluirAplicacoesContrato", texto::kIncluiItem,
                                         &Form::btnIncluirAplicacoesContratoClick);
    btnAlterarAplicacoesContrato = botao("btnAlterarAplicacoesContrato", texto::kAlteraItem,
                                         &Form::btnAlterarAplicacoesContratoClick);
    btnExcluirAplicacoesContrato = botao("btnExcluirAplicacoesContrato", texto::kExcluiItem,
                                         &Form::btnExcluirAplicacoesContratoClick);
  }
}

// ---- every show: the grids, the balance and the contract rule ----

void Form::AbreContratos() {
  // The bound id stays in the query, which is why AbreMovimentoContrato can later close and open a
  // grid without binding it again. The balance is not touched here. It has to be worked out by
  // AtualizaTotais afterwards, from the rows just loaded.
  for (db::TQuery* q : {Q_Adiantamento.get(), Q_Aplicacao.get()}) {
    q->Close();
    q->ParamByName("ID_INVOICE").SetValue(F("ID_INVOICE").Value());
    q->Open();
  }
}

// Linking is allowed when the parameter is exactly 1. Otherwise the movements remain visible, but
// the buttons' panels are hidden and the grids take no input.
void Form::VinculoContratos() {
  const bool vincula = ParametroNumero("PERMITE_VINC_CONTRATO_INVOICE") == 1;
  for (vcl::TPanel* p : {pnlAdiantamentoContrato, pnlAplicacoesContrato}) {
    p->SetVisible(vincula);
    // The enabled flag matters beyond the hidden panel: the popup menu's items test it before they
    // click a button.
    p->SetEnabled(vincula);
  }
  for (vcl::TcxGridDBTableView* v : {cxGridAdiantamentoDBTableView1, cxGridAplicacaoDBTableView1}) {
    // Deleting is not switched here because the grids are created with it turned off for good.
    v->OptionsData().new_item_row = vincula;
    v->OptionsData().inserting = vincula;
    v->OptionsData().editing = vincula;
  }
}

// The company is the order's, read anew at each call. The contract search, the rate by company and
// the movement list all take it from here.
double Form::EmpresaDaOrdem() const {
  return detalhe_.Ordem().FieldByName("CODIGO_EMPRESA").AsFloat();
}

// With an invoice of 100,000, advances of 20,000, a commission of 5% and applications of 30,000,
// the net value is 80,000, the commission 4,000, the total 76,000 and the balance 46,000. The sums
// come from the grids, so these must be loaded first.
void Form::AtualizaTotais() {
  const db::TField& valor = F("VALOR_MOEDA_VENDA");
  const db::TField& comissao = detalhe_.Ordem().FieldByName("PERCENTUAL_COMISSAO");
  Q_Total->Close();
  Q_Total->ParamByName("valor_adiantamento").SetAsFloat(Soma(*cxGridAdiantamentoDBTableView1));
  Q_Total->ParamByName("valor_aplicacao").SetAsFloat(Soma(*cxGridAplicacaoDBTableView1));
  for (const auto& [nome, campo] :
       {std::pair{"valor_invoice", &valor}, std::pair{"percentual_comissao", &comissao}}) {
    db::TParam& p = Q_Total->ParamByName(nome);
    // An empty value is passed as a typed null and not as 0, and the difference shows. On a net
    // value of 80,000 a percentage of 0 gives a total of 80,000, while a null makes the whole
    // expression null and NVL turns commission, total and balance into 0.
    if (campo->IsNull()) {
      p.SetDataType(db::ftFloat);
      p.Clear();
    } else {
      p.SetAsFloat(campo->AsFloat());
    }
  }
  Q_Total->Open();
  // The labels read the row again, in the formats its fields took once
  // open.
  Q_Total->DisableControls();
  Q_Total->EnableControls();
}

// ---- the buttons ----

void Form::IncluiContrato(bool adiantamento) {
  // The balance is the one AtualizaTotais last computed, so Q_Total must be open by now. A balance
  // of exactly 0 is refused too, which includes the 0 that results from an empty invoice value or
  // commission percentage.
  const db::TField& saldo = Q_Total->FieldByName("VALOR_SALDO");
  if (saldo.IsNull() || saldo.AsFloat() <= 0) {
    vcl::MessageDlg(texto::kSemSaldo, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    return;
  }
  AbreMovimentoContrato(0, adiantamento, adiantamento ? *Q_Adiantamento : *Q_Aplicacao);
}

void Form::AlteraContrato(bool adiantamento) {
  db::TQuery& grade = adiantamento ? *Q_Adiantamento : *Q_Aplicacao;
  // The button acts on the grid's current row; without rows the click does nothing.
  if (grade.Active() && !grade.IsEmpty()) AbreMovimentoContrato(1, adiantamento, grade);
}

void Form::ExcluiContrato(bool adiantamento) {
  db::TQuery& grade = adiantamento ? *Q_Adiantamento : *Q_Aplicacao;
  // The settlement date is the one loaded with the grid's current row. A settled movement ends
  // here, as Erro throws.
  if (grade.Active() && !grade.IsEmpty() && !grade.FieldByName("DATA_LIQUIDACAO").IsNull()) {
    Erro(texto::kLiquidado);
  }
  if (grade.Active() && !grade.IsEmpty()) AbreMovimentoContrato(2, adiantamento, grade);
}

void Form::btnIncluirAdiantamentoContratoClick(vcl::TObject*) { IncluiContrato(true); }
void Form::btnAlteraAdiantamentoContratoClick(vcl::TObject*) { AlteraContrato(true); }
void Form::btnExcluirAdiantamentoContratoClick(vcl::TObject*) { ExcluiContrato(true); }
void Form::btnIncluirAplicacoesContratoClick(vcl::TObject*) { IncluiContrato(false); }
void Form::btnAlterarAplicacoesContratoClick(vcl::TObject*) { AlteraContrato(false); }
void Form::btnExcluirAplicacoesContratoClick(vcl::TObject*) { ExcluiContrato(false); }

// `Modo` is 0 to add, 1 to change and 2 to delete. The method creates the movement list without
// showing it, tells it which invoice it works for, narrows and opens its query, and then calls the
// handler of the matching button, which works on that query. At the end the list is freed and the
// grid read again.
void Form::AbreMovimentoContrato(int Modo, bool Adiantamento, db::TQuery& Grade) {
  // The movement names the invoice: it is stored first.
  db::TQuery& invoice = detalhe_.Invoices();
  // This covers an invoice being changed as well as a new one. Storing ends the edit, so it is
  // opened again for the user to go on in the dialog.
  if (Editando(invoice)) {
    Grava();
    invoice.Edit();
  }
  auto* lista = vcl::Create<TF_MovimentoContratoCambio>(*this, "F_MovimentoContratoCambio");
  F_MovimentoContratoCambio = lista;
  // Both ways out run this, the normal one and the one by exception, Abort included. Without it a
  // cancelled operation would leave the hidden form behind and the grid showing old rows.
  auto libera = [&] {
    lista->Free();
    Grade.Close();
    Grade.Open();
  };
  try {
    const double id_invoice = F("ID_INVOICE").AsFloat();
    lista->CadastroInvoice = true;
    lista->vId_Invoice = id_invoice;
    lista->vAdiantamentoInvoice = Adiantamento ? 1 : 0;
    lista->vPermitirLiquidar = ParametroNumero("PERMITE_LIQ_CONTRATO_INVOICE") == 1;
    db::TQuery& movimentos = *lista->MainTable;
    movimentos.Close();
    // The conditions are appended as lines to the list's own statement. They do not pile up from
    // one click to the next, because each call works on a newly created list. The added id is
    // plain digits from Inteiro.
    movimentos.SQL().Add("WHERE ID_INVOICE = " + Inteiro(id_invoice));
    lista->Q_Empresa->Close();
    lista->Q_Empresa->Open();
    lista->DBLookupComboBox1->SetKeyValue(rtl::Variant(EmpresaDaOrdem()));
    double inicio = 0;
    double fim = 0;
    if (Grade.Active() && !Grade.IsEmpty()) {
      // The window runs from the first to the last link date of the whole grid, so the selected
      // movement lies inside it, and the id added next narrows the list to that one row. trunc
      // drops the time of day.
      inicio = std::trunc(Grade.FieldByName("MENOR_DATA_MOVIMENTO").AsDateTime());
      fim = std::trunc(Grade.FieldByName("MAIOR_DATA_MOVIMENTO").AsDateTime());
      movimentos.SQL().Add("AND ID_MOVIMENTO_CONTRATO_CAMBIO = " +
                           Inteiro(Grade.FieldByName("ID_MOVIMENTO_CONTRATO_CAMBIO").AsFloat()));
      movimentos.ParamByName("CODIGO_EMPRESA").SetAsFloat(0);
    } else {
      // With no rows there is no span to take, so the window is the 30 days up to the server's
      // date: on 31 March it starts on 1 March. The order's company then restricts the list.
      fim = std::trunc(DataServidor().Value());
      inicio = fim - 30;
      movimentos.ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaDaOrdem());
    }
    lista->cxDateEdit1->SetDate(inicio);
    lista->cxDateEdit2->SetDate(fim);
    // The date boxes and the query receive the same two values separately, so a change to the
    // window has to be made in both places.
    movimentos.ParamByName("DATA_INICIAL").SetAsDateTime(inicio);
    movimentos.ParamByName("DATA_FINAL").SetAsDateTime(fim);
    movimentos.Open();
    lista->InverterCamposInvoiceContratoCambio();
    switch (Modo) {
      case 0:
        lista->B_NovoClick(lista);
        break;
      case 1:
        lista->B_AlteraClick(lista);
        break;
      // Every mode other than 0 and 1 ends in the deletion, so a new mode needs its own case
      // above.
      default:
        lista->B_ExcluiClick(lista);
        break;
    }
  } catch (...) {
    libera();
    throw;
  }
  libera();
}

// ---- rows typed into the grids ----

void Form::ContratoAfterInsert(db::TDataSet& ds, bool adiantamento) {
  // The key is drawn from the sequence as soon as the row is started, so a row that is given up
  // leaves a gap in the numbers. The fields set here are those the user has no column for, plus a
  // starting VALOR of 0.
  ds.FieldByName("ID_MOVIMENTO_CONTRATO_CAMBIO")
      .SetAsFloat(ProximoSequencial("NAVIR_FIN.SQ_MOVIMENTO_CONTRATO_CAMBIO"));
  db::TDataSet& ordem = detalhe_.Ordem();
  ds.FieldByName("CODIGO_EMPRESA").SetValue(ordem.FieldByName("CODIGO_EMPRESA").Value());
  ds.FieldByName("ADIANTAMENTO").SetAsFloat(adiantamento ? 1 : 0);
  ds.FieldByName("ID_INVOICE").SetValue(F("ID_INVOICE").Value());
  ds.FieldByName("VALOR").SetAsFloat(0);
  if (!adiantamento) return;
  // Advances start with the order's preferred contract, and its number decides: when that is
  // blank, the preferred bank is not filled in either. The contract's id stays empty until
  // ContratoBeforePost looks it up.
  const std::string preferido =
      rtl::Trim(ordem.FieldByName("NUMERO_CONTRATO_PREFERENCIA").AsString());
  if (preferido.empty()) return;
  ds.FieldByName("CODIGO_BANCO").SetValue(ordem.FieldByName("CODIGO_BANCO_PREFERENCIA").Value());
  ds.FieldByName("NOME_BANCO").SetValue(ordem.FieldByName("NOME_BANCO_PREFERENCIA").Value());
  ds.FieldByName("NUMERO_CONTRATO")
      .SetValue(ordem.FieldByName("NUMERO_CONTRATO_PREFERENCIA").Value());
}

// The dataset must be in edit or insert, since the results go straight into its current row.
void Form::TaxaDaAplicacao(db::TDataSet& ds, const std::string& onde) {
  auto q = Consulta("Q_TaxaAplicacao", TaxaSQL(onde));
  q->ParamByName("NUMERO_CONTRATO").SetAsString(ds.FieldByName("NUMERO_CONTRATO").AsString());
  // Which of the two parameters exists depends on `onde`, so each is searched for and bound when
  // present. ParamByName would raise for the missing one.
  if (db::TParam* banco = q->Params().FindParam("CODIGO_BANCO")) {
    banco->SetAsFloat(ds.FieldByName("CODIGO_BANCO").AsFloat());
  }
  if (db::TParam* empresa = q->Params().FindParam("CODIGO_EMPRESA")) {
    empresa->SetAsFloat(EmpresaDaOrdem());
  }
  q->Open();
  // Finding nothing is no error here. While a number is being typed its unfinished forms usually
  // match no contract, so rate and value in reais go to 0 and the bank's name is cleared until a
  // match appears. Refusing an unknown contract is left to the post.
  const bool achou = !q->IsEmpty();
  const double taxa = achou ? q->FieldByName("VALOR_CAMBIO").AsFloat() : 0;
  ds.FieldByName("VALOR_TAXA").SetAsFloat(taxa);
  ds.FieldByName("VALOR_REAIS").SetAsFloat(ds.FieldByName("VALOR").AsFloat() * taxa);
  if (achou) {
    ds.FieldByName("NOME_BANCO").SetValue(q->FieldByName("NOME").Value());
  } else {
    ds.FieldByName("NOME_BANCO").Clear();
  }
}

void Form::ContratoBeforePost(db::TDataSet& ds, bool adiantamento) {
  // 1. A new invoice is stored first, and edited on.
  db::TQuery& invoice = detalhe_.Invoices();
  // The movement is written right after this post and carries the invoice's id, so the invoice has
  // to exist in the database by then.
  if (invoice.Active() && invoice.State() == db::dsInsert) {
    Grava();
    invoice.Edit();
  }
  // 2. The contract of the bank and number in the company group: the row's
  // own company for an advance, the order's for an application.
  auto q = Consulta("Q_ContratoDaLinha", ContratoDaLinhaSQL());
  // The contract is searched again at every post, whatever the cells showed before. The stored id
  // thus matches the bank and number in the row even when these were changed after a search.
  q->ParamByName("CODIGO_BANCO").SetAsFloat(ds.FieldByName("CODIGO_BANCO").AsFloat());
  q->ParamByName("NUMERO_CONTRATO").SetAsString(ds.FieldByName("NUMERO_CONTRATO").AsString());
  q->ParamByName("CODIGO_EMPRESA")
      .SetAsFloat(adiantamento ? ds.FieldByName("CODIGO_EMPRESA").AsFloat() : EmpresaDaOrdem());
  q->Open();
  // 3. Its id, and an application's rate and value in reais.
  db::TField& contrato = ds.FieldByName("ID_CONTRATO_CAMBIO");
  // The old id is removed first, so a row whose bank or number no longer fits does not keep its
  // former contract while the user corrects it.
  if (q->IsEmpty()) {
    contrato.Clear();
  } else {
    contrato.SetValue(q->FieldByName("ID_CONTRATO_CAMBIO").Value());
    // This replaces the rate found while typing, which may have come from another bank's contract
    // of the same number.
    if (!adiantamento) {
      const double taxa = q->FieldByName("VALOR_CAMBIO").AsFloat();
      ds.FieldByName("VALOR_TAXA").SetAsFloat(taxa);
      ds.FieldByName("VALOR_REAIS").SetAsFloat(ds.FieldByName("VALOR").AsFloat() * taxa);
    }
  }
  // 4. No contract: the row stays in edit.
  if (q->IsEmpty()) Erro(texto::kInexistente);
}
