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
// The search: the row's guard (`pode`) may refuse it; the edit takes the
// focus (unless `foca` is off); the dialog opens on the row's statement
// with its result column, default column and operator ("Contendo" by
// default); a choice puts the edit's dataset into edit when it browses and
// then either goes to the row's choice hook or is written into the edit's
// field, after which the exit runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/fields.h"
#include "detail/pesquisa_global.h"
#include "rtl/variant.h"
#include "vcl/component.h"
#include "vcl/controls.h"
#include "vcl/stdctrls.h"

namespace framework {

// One lookup of a code field.
struct Busca {
  // The edit (or any control bound to a field) the lookup fills.
  std::string edit;
  // The search button; empty for "b_" + edit.
  std::string botao = {};
  // The search statement, carrying its program tag, built when the search
  // opens (so that it reads the row's current values).
  std::function<std::string()> sql = nullptr;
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
  // its click, the edit's F3 and the edit's exit. An edit that is not
  // there raises EComponentError naming it. `escreve` (when given) writes
  // the chosen values of these rows.
  void Cria(vcl::TComponent& dono, std::vector<Busca> linhas, Escrita escreve = nullptr);

  // What the button of the lookup on edit `edit` does.
  void Pesquisa(std::string_view edit);
  // What leaving edit `edit` does (nothing for a lookup without exit).
  void Sai(std::string_view edit, vcl::TObject* sender = nullptr);
  vcl::TSpeedButton* Botao(std::string_view edit) const;
  std::size_t size() const { return linhas_.size(); }

 private:
  struct Linha {
    Busca busca;
    vcl::TWinControl* edit;
    vcl::TSpeedButton* botao;
    Escrita escreve;
  };
  const Linha& De(std::string_view edit) const;
  std::vector<Linha> linhas_;
};

}  // namespace framework
