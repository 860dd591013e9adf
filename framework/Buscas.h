// Unit Buscas: the one code-field lookup of the record forms. Every code
// field is filled through a global search dialog (F_PesquisaGlobal5, or the
// second generation's F_PesquisaGlobalXE when the row names it): a
// search button beside its edit (in the edit's parent, named "b_" + the
// edit's name unless the row names it), F3 in the edit while that button is
// enabled, and the edit's exit, which fills the description and applies the
// field's rule. A form lists its lookups as rows (Busca) and hands them to
// Buscas, which makes the buttons and binds the keys and exits; the rows are
// data, the search and the exit one routine each.
//
// A grid cell's lookup is a row of the same kind that names the view and
// the column's field instead of an edit: the column's button (a search
// button editor, Grades.h) searches, F3 in the view searches the focused
// cell while its button is enabled (on the record being inserted too), and
// the exit is the cell's validation (the column's OnChange).
//
// The search: the row's guard (`pode`) may refuse it; the edit takes the
// focus (unless `foca` is off); the dialog opens on the row's statement
// and its bound values (`valores`: the statement's params by name, so that
// no value is ever written into its text) with its result column, default
// column and operator ("Contendo" by default); a choice puts the edit's
// dataset into edit when it browses and then either goes to the row's
// choice hook or is written into the edit's field (or `destino`), after
// which the exit runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Valores.h"
#include "db/fields.h"
#include "detail/pesquisa_global.h"
#include "rtl/variant.h"
#include "vcl/component.h"
#include "vcl/controls.h"
#include "vcl/cxgrid.h"
#include "vcl/stdctrls.h"

namespace framework {

// One lookup of a code field.
struct Busca {
  // The edit (or any control bound to a field) the lookup fills; for a
  // cell, the column's field.
  std::string edit;
  // A cell's lookup: the grid view, by name; empty for an edit's.
  std::string vista = {};
  // The field a choice is written into; empty: the edit's (the column's).
  std::string destino = {};
  // The search button; empty for "b_" + edit.
  std::string botao = {};
  // The search statement, carrying its program tag, built when the search
  // opens (so that it reads the row's current values).
  std::function<std::string()> sql = nullptr;
  // The values of the statement's params, read when the search opens
  // (after the statement is built); values no param names are left out.
  std::function<Valores()> valores = nullptr;
  // The dialog's result column, default column and operator (from 1).
  int resultado = 1;
  int coluna = 2;
  int operador = 3;
  // The column title the dialog sorts by when it opens ("" for none).
  std::string ordem = {};
  // F3 in the edit searches (while the button is enabled).
  bool f3 = true;
  // The search focuses the edit first.
  bool foca = true;
  // Whether the search may open now; it tells the user why not. Unset:
  // always.
  std::function<bool()> pode = nullptr;
  // What a choice does instead of filling the field and running the exit.
  std::function<void(const rtl::Variant&)> escolha = nullptr;
  // Leaving the edit (and after a choice); the sender is the edit or the
  // button. Unset: the edit keeps its own exit.
  std::function<void(vcl::TObject*)> saida = nullptr;
  // The search dialog, asked for when the search opens. Unset:
  // F_PesquisaGlobal5.
  std::function<framework::detail::TPesquisaGlobal*()> dialogo = nullptr;
};

// How a chosen value is written into the field (by default SetValue).
using Escrita = std::function<void(db::TField&, const rtl::Variant&)>;

// A form's lookups, made on its controls.
class Buscas {
 public:
  // A form holds its lookups as a member, filled by Cria in its
  // constructor; the handlers it binds point at it, so it is never copied
  // or moved.
  Buscas() = default;
  Buscas(vcl::TComponent& dono, std::vector<Busca> linhas, Escrita escreve = nullptr) {
    Cria(dono, std::move(linhas), std::move(escreve));
  }
  Buscas(const Buscas&) = delete;
  Buscas& operator=(const Buscas&) = delete;

  // Makes each row's button in its edit's parent, in row order, and binds
  // its click, the edit's F3 and the edit's exit; a cell's row binds its
  // column's button and validation, and the view's F3 (before the key
  // handler the view had, which gets every other key). An edit, a view or
  // a column that is not there raises EComponentError naming it. `escreve`
  // (when given) writes the chosen values of these rows.
  void Cria(vcl::TComponent& dono, std::vector<Busca> linhas, Escrita escreve = nullptr);

  // What the button of the lookup on edit `edit` (a cell's: "view.field")
  // does.
  void Pesquisa(std::string_view edit);
  // What leaving edit `edit` does (nothing for a lookup without exit).
  void Sai(std::string_view edit, vcl::TObject* sender = nullptr);
  // The search button of an edit's lookup (nullptr for a cell's).
  vcl::TSpeedButton* Botao(std::string_view edit) const;
  std::size_t size() const { return linhas_.size(); }

 private:
  struct Linha {
    Busca busca;
    // The name the handlers find the row by: the edit's, or "view.field".
    std::string chave;
    vcl::TWinControl* edit;
    vcl::TSpeedButton* botao;
    vcl::TcxGridDBTableView* vista;
    vcl::TcxGridDBColumn* coluna;
    Escrita escreve;
  };
  const Linha& De(std::string_view edit) const;
  void LigaCelula(const Linha& l);
  // F3 in `vista` on a search cell's column; false when the key is another
  // or the focused column has no lookup with F3.
  bool F3(vcl::TcxGridDBTableView& vista, vcl::Word& key);
  std::vector<Linha> linhas_;
};

}  // namespace framework
