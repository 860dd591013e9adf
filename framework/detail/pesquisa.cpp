/*
 * Builds the search dialog and edits its SQL as a list of text lines. Two comment lines in the
 * statement serve as anchors: the condition goes after one and the sort after the other, so either
 * can be replaced without parsing SQL. Liga sets the dataset that takes the text and the one that
 * supplies the rows, and must run before Texto, Parametros or Linhas is used. A descendant wraps
 * its SELECT with Envolve, opens the rows, calls PreparaPainel and then Mostra, which returns a
 * value of the chosen row.
 */
#include "detail/pesquisa.h"

#include "Grades.h"
#include "detail/consulta.h"
#include "rtl/text.h"

namespace framework::detail {

std::string AspasDuplas(std::string_view name) {
  return "\"" + rtl::StringReplace(name, "\"", "\"\"", rtl::ReplaceFlags::ReplaceAll) + "\"";
}

// For the value O'Neil the literal is 'O''Neil', and "Contendo" gives LIKE '%O''Neil%'. The blank
// at the end keeps the text apart from whatever is added behind it.
std::string Predicado(const std::string& operador, const std::string& valor) {
  // QuotedStr gives 'v' with v's quotes doubled; the patterns go inside.
  const std::string literal = rtl::QuotedStr(rtl::Trim(valor));
  // Drops the outer quotes so that the % signs can go inside them, while the doubled quotes within
  // stay doubled. An empty value still gives a literal of two characters, so the length here
  // cannot go below zero.
  const std::string dentro = literal.substr(1, literal.size() - 2);
  if (operador == "Contendo") return "LIKE '%" + dentro + "%' ";
  if (operador == "Iniciado") return "LIKE '" + dentro + "%' ";
  if (operador == "Finalizado") return "LIKE '%" + dentro + "' ";
  return operador + " " + literal + " ";
}

// The database changes the case of the column and the program that of the value, so both sides
// must follow the same choice. With Maiuscula, column NOME, "Iniciado" and ana, the line is WHERE
// Upper("NOME") LIKE 'ANA%' and a blank.
std::string LinhaWhere(TCaixa caixa, const std::string& coluna, const std::string& operador,
                       const std::string& valor) {
  const std::string nome = AspasDuplas(coluna);
  switch (caixa) {
    case TCaixa::Maiuscula:
      return "WHERE Upper(" + nome + ") " + Predicado(operador, rtl::UpperCase(valor));
    case TCaixa::Minuscula:
      return "WHERE Lower(" + nome + ") " + Predicado(operador, rtl::LowerCase(valor));
    case TCaixa::Identico:
      break;
  }
  return "WHERE " + nome + " " + Predicado(operador, valor);
}

// The last match wins because Envolve puts the caller's SELECT ahead of the dialog's own markers:
// a SELECT that already holds such a marker does not divert the search to its inner line.
int LinhaDaMarca(const db::TStrings& sql, std::string_view marca) {
  int linha = -1;
  for (int i = 0; i < sql.Count(); ++i) {
    if (sql[i].find(marca) != std::string::npos) linha = i;
  }
  return linha;
}

rtl::Variant ValorDaColuna(const db::TDataSet& dataset, int index) {
  return dataset.Fields(index).Value();
}

// ---- the dialog frame ----

TPesquisaBase::TPesquisaBase() : TPesquisaBase(TSemQuery{}) {
  // The delegated constructor has already built the controls at this point. One query plays both
  // parts here, so the text written and the rows shown belong to the same object.
  Query = std::make_unique<db::TQuery>();
  Query->SetDatabaseName(kDataBase);
  Liga(*Query, *Query);
}

// Keeps plain pointers without taking ownership, so both datasets must live as long as the dialog
// uses them.
void TPesquisaBase::Liga(db::TCustomSQLDataSet& escrito, db::TDataSet& mostrado) {
  escrito_ = &escrito;
  mostrado_ = &mostrado;
  DataSource1->SetDataSet(&mostrado);
}

// DataSource1 is created ahead of the body because the grid definition takes its raw pointer. It
// has no dataset until Liga gives it one.
TPesquisaBase::TPesquisaBase(TSemQuery) : DataSource1(std::make_unique<db::TDataSource>()) {
  SetCaption("Pesquisa ");
  SetKeyPreview(false);

  ToolBar1 = vcl::Create<vcl::TToolBar>(*this, "ToolBar1");
  ToolBar1->SetParent(this);
  ToolBar1->SetAlign(vcl::TAlign::alTop);
  ToolBar1->SetShowCaptions(true);
  B_OK = Botao("B_OK", "&OK", [this](vcl::TObject* s) { B_OKClick(s); });
  B_Cancela = Botao("B_Cancela", "&Cancela", [this](vcl::TObject* s) { B_CancelaClick(s); });

  Panel1 = vcl::Create<vcl::TPanel>(*this, "Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(vcl::TAlign::alTop);
  Word_Search = vcl::Create<vcl::TEdit>(*this, "Word_Search");
  Word_Search->SetParent(Panel1);

  // The rows' columns come with the statement.
  framework::CriaGrades(*this, {{.grade = "DBGrid1",
                                 .lugar = "",
                                 .nome = "",
                                 .fonte = DataSource1.get(),
                                 .tipo = framework::TipoVista::Simples,
                                 .edita = false}})
      .Liga(DBGrid1, "DBGrid1");
  DBGrid1->OnDblClick = [this](vcl::TObject* s) { DBGrid1DblClick(s); };

  PopupMenu1 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu1");
  Pesquisar1 = vcl::NewMenuItem(*this, "Pesquisar1", PopupMenu1->Items(), "&Localizar", "F3");
  OK1 = vcl::NewMenuItem(*this, "OK1", PopupMenu1->Items(), "OK", "Enter");
  OK1->OnClick = [this](vcl::TObject* s) { OK1Click(s); };
  Cancela1 = vcl::NewMenuItem(*this, "Cancela1", PopupMenu1->Items(), "Cancela", "Esc");
  Cancela1->OnClick = [this](vcl::TObject* s) { Cancela1Click(s); };
  SetPopupMenu(PopupMenu1);
  DBGrid1->SetPopupMenu(PopupMenu1);
}

vcl::TToolButton* TPesquisaBase::Botao(std::string_view name, std::string caption,
                                       vcl::TNotifyEvent on_click) {
  auto* botao = vcl::Create<vcl::TToolButton>(*this, name);
  botao->SetParent(ToolBar1);
  botao->SetCaption(std::move(caption));
  botao->OnClick = std::move(on_click);
  return botao;
}

// Callers only edit the text; this is the step that fetches rows under the new condition or sort.
void TPesquisaBase::Reabre() {
  vcl::ScopedCursor espera(vcl::crHourGlass);
  Linhas().Close();
  Linhas().Open();
}

// The confirming handlers only set the modal result. The row is read later, in Mostra, so the
// record current at that moment is the one returned.
void TPesquisaBase::B_OKClick(vcl::TObject*) { SetModalResult(vcl::mrOk); }
void TPesquisaBase::B_CancelaClick(vcl::TObject*) { SetModalResult(vcl::mrCancel); }
void TPesquisaBase::OK1Click(vcl::TObject*) { SetModalResult(vcl::mrOk); }
void TPesquisaBase::Cancela1Click(vcl::TObject*) { SetModalResult(vcl::mrCancel); }
void TPesquisaBase::DBGrid1DblClick(vcl::TObject*) { SetModalResult(vcl::mrOk); }
void TPesquisaBase::B_SairClick(vcl::TObject*) { Close(); }
void TPesquisaBase::B_SairClick2(vcl::TObject*) { Close(); }

// ---- the panel that writes the condition ----

TControlesPainel CriaControlesPainel(vcl::TComponent& owner, vcl::TWinControl* panel,
                                     const std::vector<std::string>& operadores) {
  auto lista = [&](std::string_view name) {
    auto* combo = vcl::Create<vcl::TComboBox>(owner, name);
    combo->SetParent(panel);
    combo->SetStyle(vcl::TComboBoxStyle::csDropDownList);
    return combo;
  };
  auto radio = [&](std::string_view name, std::string caption) {
    auto* botao = vcl::Create<vcl::TRadioButton>(owner, name);
    botao->SetParent(panel);
    botao->SetCaption(std::move(caption));
    return botao;
  };
  TControlesPainel c{lista("ComboBox1"), lista("ComboBox2"), radio("RadioMaiuscula", "&Maiúsculas"),
                     radio("RadioMinuscula", "Mi&núsculas"), radio("RadioIdentico", "&Idêntico")};
  for (const std::string& operador : operadores) c.ComboBox2->Items().Add(operador);
  c.RadioMaiuscula->SetChecked(true);
  return c;
}

// Identico is the fallback, so a panel with no button checked compares the text as typed.
TCaixa CaixaEscolhida(const TControlesPainel& painel) {
  return painel.RadioMaiuscula->Checked()   ? TCaixa::Maiuscula
         : painel.RadioMinuscula->Checked() ? TCaixa::Minuscula
                                            : TCaixa::Identico;
}

std::vector<std::string> OperadoresPesquisa5() {
  return {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
}

TPesquisaPainel::TPesquisaPainel(std::vector<std::string> operadores) { CriaPainel(operadores); }

TPesquisaPainel::TPesquisaPainel(std::vector<std::string> operadores, TSemQuery sem)
    : TPesquisaBase(sem) {
  CriaPainel(operadores);
}

// Runs after the base constructor, since it needs Panel1, Word_Search and DBGrid1 to exist. Both
// constructors come through here, so the two generations get the same panel and handlers.
void TPesquisaPainel::CriaPainel(const std::vector<std::string>& operadores) {
  const TControlesPainel c = CriaControlesPainel(*this, Panel1, operadores);
  ComboBox1 = c.ComboBox1;
  ComboBox2 = c.ComboBox2;
  RadioMaiuscula = c.RadioMaiuscula;
  RadioMinuscula = c.RadioMinuscula;
  RadioIdentico = c.RadioIdentico;
  Word_Search->OnKeyDown = [this](vcl::TObject* s, vcl::Word& key, vcl::TShiftState shift) {
    Word_SearchKeyDown(s, key, shift);
  };
  DBGrid1->OnTitleClick = [this](vcl::TColumn* column) { DBGrid1TitleClick(column); };
}

// Making the caller's SELECT a subquery lets the condition and the sort name its result columns,
// whatever WHERE or joins it has inside. The list then holds five entries: 0 to 2 the wrapped
// SELECT, 3 the WHERE marker, 4 the ORDER BY marker.
void TPesquisaPainel::Envolve(const std::string& sql) {
  Linhas().Close();
  db::TStrings& linhas = Texto();
  linhas.Clear();
  linhas.Add("SELECT * FROM (");
  linhas.Add(sql);
  linhas.Add(")");
  linhas.Add(kMarcaWhere);
  linhas.Add(kMarcaOrderBy);
}

// The rows must be open, because the column list is filled from their fields. The positions count
// from 1 and the lists from 0, so campo 2 selects item 1. Without a panel the lists are left
// alone, and painel_ records the choice for later steps.
void TPesquisaPainel::PreparaPainel(bool com_painel, int campo, int operador) {
  painel_ = com_painel;
  Panel1->SetVisible(com_painel);
  Pesquisar1->SetEnabled(com_painel);
  if (!com_painel) return;
  ComboBox1->Items().Clear();
  for (int i = 0; i < Linhas().FieldCount(); ++i)
    ComboBox1->Items().Add(Linhas().Fields(i).FieldName());
  ComboBox1->SetItemIndex(campo - 1);
  ComboBox2->SetItemIndex(operador - 1);
}

void TPesquisaPainel::EscreveCondicao() {
  vcl::ScopedCursor espera(vcl::crHourGlass);
  db::TStrings& sql = Texto();
  int where = LinhaDaMarca(sql, kMarcaWhere);
  const int order_by = LinhaDaMarca(sql, kMarcaOrderBy);
  if (where < 0) where = order_by >= 0 ? order_by : sql.Count();
  // The previous condition: the WHERE marker up to the ORDER BY marker.
  const int fim = order_by > where ? order_by : std::min(where + 1, sql.Count());
  // Deleting from the end keeps the lower indexes valid.
  for (int i = fim - 1; i >= where; --i) sql.Delete(i);

  const TCaixa caixa =
      CaixaEscolhida({ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico});
  sql.Insert(where, kMarcaWhere);
  sql.Insert(where + 1,
             LinhaWhere(caixa, ComboBox1->Text(), ComboBox2->Text(), Word_Search->Text()));
}

void TPesquisaPainel::DBGrid1TitleClick(vcl::TColumn* Column) {
  if (Column == nullptr) return;
  vcl::ScopedCursor espera(vcl::crHourGlass);
  // Taken first: changing the statement closes the query and the grid's
  // columns go with it.
  const std::string ordem = "ORDER BY " + AspasDuplas(Column->FieldName());
  db::TStrings& sql = Texto();
  const int order_by = LinhaDaMarca(sql, kMarcaOrderBy);
  if (order_by >= 0) {
    while (sql.Count() > order_by) sql.Delete(sql.Count() - 1);
  }
  sql.Add(kMarcaOrderBy);
  sql.Add(ordem);
  Reabre();
}

void TPesquisaPainel::Word_SearchKeyDown(vcl::TObject*, vcl::Word& Key, vcl::TShiftState) {
  if (Key == vcl::VK_RETURN) Pesquisa();
}

// The return value is built before the local Fechamento is destroyed, so the column is read while
// the rows are still open. The destructor also closes them on cancel and when an exception leaves
// the dialog.
rtl::Variant TPesquisaPainel::Mostra(int campo) {
  struct Fechamento {
    db::TDataSet& linhas;
    ~Fechamento() { linhas.Close(); }
  } fechamento{Linhas()};
  if (ShowModal() != vcl::mrOk) return rtl::Variant::Null();
  return ValorDaColuna(Linhas(), campo - 1);
}

}  // namespace framework::detail
