// What the first generation's global search dialogs have in common, private
// to the framework. TPesquisaBase is the dialog frame: a read-only grid over
// the query the dialog owns, the OK and Cancel buttons of its toolbar, the
// form's pop-up menu (search F3, OK Enter, Cancel Esc) and the search panel.
// TPesquisaPainel adds the panel of the dialogs that write their condition
// into the statement (column, operator and letter-case choices) with the two
// marker lines the condition and the sort go after.
//
// The first generation writes its statement into the query it shows; the
// second writes into one dataset and shows the rows of another that fetches
// them (Liga).
//
// The typed text reaches the statement only as a quoted literal with its
// quotes doubled, and a column name only between double quotes with its own
// double quotes doubled.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/data_source.h"
#include "db/query.h"
#include "rtl/variant.h"
#include "vcl/comctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

namespace framework::detail {

inline constexpr const char* kMarcaWhere = "/* Clausula WHERE */";
inline constexpr const char* kMarcaOrderBy = "/* Clausula ORDER BY */";

// `name` between double quotes, its own double quotes doubled.
std::string AspasDuplas(std::string_view name);

// The condition for `operador` on `valor`, which is stripped of leading and
// trailing blanks and written as a literal with its quotes doubled:
// "Contendo" gives "LIKE '%v%' ", "Iniciado" "LIKE 'v%' ", "Finalizado"
// "LIKE '%v' ", any other operator "<op> 'v' ".
std::string Predicado(const std::string& operador, const std::string& valor);

// Which radio button of the panel is checked.
enum class TCaixa { Maiuscula, Minuscula, Identico };

// The condition line after the WHERE marker: "WHERE ", the column `coluna`
// in double quotes (inside "Upper(...)" or "Lower(...)" by `caixa`), a blank
// and the Predicado of `operador` on `valor` turned to that case.
std::string LinhaWhere(TCaixa caixa, const std::string& coluna, const std::string& operador,
                       const std::string& valor);

// The index of the last line of `sql` that contains `marca`, or -1.
int LinhaDaMarca(const db::TStrings& sql, std::string_view marca);

// The value of column `index` (from 0) of the current record; the
// platform's index error when the query has no such column.
rtl::Variant ValorDaColuna(const db::TDataSet& dataset, int index);

// The column list, the operator list and the letter-case buttons of a
// search panel.
struct TControlesPainel {
  vcl::TComboBox* ComboBox1;
  vcl::TComboBox* ComboBox2;
  vcl::TRadioButton* RadioMaiuscula;
  vcl::TRadioButton* RadioMinuscula;
  vcl::TRadioButton* RadioIdentico;
};
// Creates them on `panel`, owned by `owner`: two pick-only lists (the
// second holding `operadores` in their order) and "&Maiúsculas" (checked),
// "Mi&núsculas" and "&Idêntico".
TControlesPainel CriaControlesPainel(vcl::TComponent& owner, vcl::TWinControl* panel,
                                     const std::vector<std::string>& operadores);
// The panel's letter-case choice.
TCaixa CaixaEscolhida(const TControlesPainel& painel);
// "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>".
std::vector<std::string> OperadoresPesquisa5();

class TPesquisaBase : public vcl::TForm {
 public:
  // With Query on "Data_Base", written into and shown.
  TPesquisaBase();

  // Confirms (result OK) or cancels the dialog.
  void B_OKClick(vcl::TObject* Sender);
  void B_CancelaClick(vcl::TObject* Sender);
  void OK1Click(vcl::TObject* Sender);
  void Cancela1Click(vcl::TObject* Sender);
  void DBGrid1DblClick(vcl::TObject* Sender);
  // Closes the dialog.
  void B_SairClick(vcl::TObject* Sender);
  void B_SairClick2(vcl::TObject* Sender);

  // Not components of the form layer: the dialog owns them. Query is the
  // first generation's (nullptr in the second's).
  std::unique_ptr<db::TQuery> Query;
  std::unique_ptr<db::TDataSource> DataSource1;
  vcl::TDBGrid* DBGrid1;
  vcl::TPanel* Panel1;
  vcl::TEdit* Word_Search;
  vcl::TToolBar* ToolBar1;
  vcl::TToolButton* B_OK;
  vcl::TToolButton* B_Cancela;
  vcl::TPopupMenu* PopupMenu1;
  vcl::TMenuItem* Pesquisar1;
  vcl::TMenuItem* OK1;
  vcl::TMenuItem* Cancela1;

 protected:
  struct TSemQuery {};
  // Without Query: the descendant calls Liga.
  explicit TPesquisaBase(TSemQuery);
  // The statement goes into `escrito`; the grid and the dialog read the rows
  // of `mostrado`.
  void Liga(db::TCustomSQLDataSet& escrito, db::TDataSet& mostrado);
  db::TStrings& Texto() { return escrito_->SQL(); }
  db::TParams& Parametros() { return escrito_->Params(); }
  db::TDataSet& Linhas() { return *mostrado_; }
  // A button of ToolBar1 whose click runs `on_click`.
  vcl::TToolButton* Botao(std::string_view name, std::string caption, vcl::TNotifyEvent on_click);
  // Closes and reopens the rows, with the wait cursor.
  void Reabre();

 private:
  db::TCustomSQLDataSet* escrito_ = nullptr;
  db::TDataSet* mostrado_ = nullptr;
};

class TPesquisaPainel : public TPesquisaBase {
 public:
  // `operadores`: the operator list in its order.
  explicit TPesquisaPainel(std::vector<std::string> operadores);
  TPesquisaPainel(std::vector<std::string> operadores, TSemQuery);

  // The title sort: the statement's sort after the ORDER BY marker becomes
  // this column's, ascending; the condition stays.
  void DBGrid1TitleClick(vcl::TColumn* Column);
  void Word_SearchKeyDown(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);

  vcl::TComboBox* ComboBox1;
  vcl::TComboBox* ComboBox2;
  vcl::TRadioButton* RadioMaiuscula;
  vcl::TRadioButton* RadioMinuscula;
  vcl::TRadioButton* RadioIdentico;

 protected:
  void CriaPainel(const std::vector<std::string>& operadores);
  // The search of the panel; each dialog adds what follows the reopening.
  virtual void Pesquisa() = 0;
  // Writes the wrapped statement: "SELECT * FROM (", `sql`, ")", the WHERE
  // marker and the ORDER BY marker.
  void Envolve(const std::string& sql);
  // Column list from the open rows, column `campo` - 1 and operator
  // `operador` - 1 selected; shows or hides the panel and the search item.
  void PreparaPainel(bool com_painel, int campo, int operador);
  // Replaces the condition after the WHERE marker by the panel's.
  void EscreveCondicao();
  // Shows the dialog modally and closes the rows afterwards. Confirmed:
  // the value of column `campo` (from 1); otherwise Null.
  rtl::Variant Mostra(int campo);

  bool painel_ = false;
};

}  // namespace framework::detail
