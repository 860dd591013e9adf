// What the first-generation list, record and consult bases share: the
// user's rights as the session package gives them, the statement surgery of
// their title sorts, the Enter key that moves between fields, and the
// standard dialogs shown with the captions and buttons of the bases'
// translators. Private to the framework.
#pragma once

#include <string>
#include <string_view>

#include "db/query.h"
#include "db/strings.h"
#include "detail/consulta.h"
#include "i18n/translator.h"
#include "vcl/comctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

namespace framework::detail {

// The marker lines a list statement carries before its filter and its sort.
inline constexpr const char* kClausulaWhere = "/* Clausula WHERE */";
inline constexpr const char* kClausulaOrderBy = "/* Clausula ORDER BY */";

// The user's denials: true exactly when the package answers 1 (null allows).
struct Direitos {
  bool NO_Insert = false;
  bool NO_Update = false;
  bool NO_Delete = false;
};
// Reads the three rights in one statement on "Data_Base" (or on the
// connection of `nova`'s queries); a database error reaches the caller (the
// query is freed either way).
Direitos LeDireitos();
Direitos LeDireitos(FabricaConsulta nova);

// A list's buttons and their menu items that follow its rows and rights.
struct TBotoesLista {
  vcl::TSpeedButton* Novo;
  vcl::TSpeedButton* Altera;
  vcl::TSpeedButton* Exclui;
  vcl::TSpeedButton* Imprime;
  vcl::TMenuItem* Novo1;
  vcl::TMenuItem* Altera1;
  vcl::TMenuItem* Exclui1;
  vcl::TMenuItem* Imprime1;
};
// "New" enabled unless insert is denied; with rows, change and print
// enabled and delete unless denied; without rows the three disabled; a
// hidden one of these three keeps its state. Each menu item then takes its
// button's state.
void AtivaDesativaBotoes(const db::TDataSet& tabela, const Direitos& negados,
                         const TBotoesLista& botoes);

// "ORDER BY " followed by the field name in double quotes, then `direcao`
// (" ASC", " DESC" or nothing).
std::string LinhaOrderBy(std::string_view campo, std::string_view direcao = "");

// The list's title sort: the last ORDER BY marker line, when it is not the
// first line, goes with every line after it; the WHERE marker line is added
// when the text has none; then the ORDER BY marker and `order_by`.
void OrdenaSQLLista(db::TStrings& sql, const std::string& order_by);
// The record and consult forms' title sort: the first ORDER BY marker line,
// when found beyond the first line, goes with every line after it;
// otherwise the WHERE marker line is added (whether or not the text has
// one); then the ORDER BY marker and `order_by`.
void OrdenaSQLDetalhe(db::TStrings& sql, const std::string& order_by);
// Closes and opens `query` under the wait cursor.
void Reabre(db::TCustomSQLDataSet& query);
// The list's and the record forms' title sorts of a data grid's column, on
// the query behind the grid, which is reopened.
void CliqueTituloLista(const vcl::TColumn& column);
void CliqueTituloDetalhe(const vcl::TColumn& column);
// The query a title click sorts: the dataset must be a query.
db::TCustomSQLDataSet& ConsultaDoGrid(db::TDataSet* dataset, std::string_view grid);

// A speed button of `toolbar`, owned by `form`, whose click runs `on_click`.
vcl::TSpeedButton* CriaBotao(vcl::TForm& form, vcl::TToolBar* toolbar, std::string_view name,
                             std::string caption, std::string hint, vcl::TNotifyEvent on_click);

// Enter on a form that previews keys: in a data grid the selected column
// moves right, from the last back to the first; in a memo, when
// `memo_quebra_linha`, it stays a line break; elsewhere the focus moves to
// the next control. The key is consumed unless the memo keeps it.
void TeclaEnter(vcl::TCustomForm& form, char32_t& key, bool memo_quebra_linha);

// Adds the standard dialogs' captions and buttons in the three languages to
// `lang` as named texts (a text missing for a language uses Portuguese).
void AdicionaTextosDialogos(i18n::TsiLang& lang);
// The standard dialog text `nome` (as vcl::SetDialogTexts names it) in
// language `idioma` (1 Portuguese, 2 Spanish, 3 English), or "" for a name
// not among them.
std::string TextoDoDialogo(std::string_view nome, int idioma);
// A message dialog whose caption and buttons are the texts that
// AdicionaTextosDialogos gave `lang`, in its active language; returns the
// chosen button's modal result.
int MessageDlgTraduzido(const i18n::TsiLang& lang, const std::string& msg, vcl::TMsgDlgType type,
                        vcl::TMsgDlgButtons buttons);

}  // namespace framework::detail
