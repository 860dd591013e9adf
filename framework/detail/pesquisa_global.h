// The global search dialog of both generations, private to the framework:
// Open wraps the caller's SELECT in a statement with a WHERE and an ORDER BY
// marker line, shows its rows, lets the user narrow them with a typed
// condition and sort them by a column title, and returns one column of the
// chosen row (Null when cancelled). One matching row confirms at once. A
// column named "ROWID" is neither shown nor offered, though it can be
// returned. TF_PesquisaGlobal5 reads its rows from the query it writes;
// TF_PesquisaGlobalXE through a provider and a client dataset.
#pragma once

#include <string>

#include "detail/pesquisa.h"

// What the dialog shows: the grid alone, or the grid and the search panel.
enum class pgStyle { pgSingle, pgWordSearch };

namespace framework::detail {

class TPesquisaGlobal : public TPesquisaPainel {
 public:
  // ResultField, DefaultField and DefaultOperator count from 1; OrderField
  // names a column to sort by at opening ("" for none). A statement the
  // database rejects raises its error.
  rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                    pgStyle Style, const std::string& OrderField);
  // The same on a statement with params: each takes the value of the param
  // of `Valores` with its name, and keeps it through the dialog's searches.
  rtl::Variant Open(const std::string& SQL, const db::TParams& Valores, int ResultField,
                    int DefaultField, int DefaultOperator, pgStyle Style,
                    const std::string& OrderField);

  // The search: the panel's condition replaces the previous one, the rows
  // are fetched again, one row confirms the dialog and several leave the
  // first current.
  void B_LocalizaClick(vcl::TObject* Sender);
  void Pesquisar1Click(vcl::TObject* Sender);
  // The search, then the focus to the grid.
  void Localizar1Click(vcl::TObject* Sender);
  void DBGrid3D1DblClick(vcl::TObject* Sender);
  void Word_SearchChange(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);

  vcl::TToolButton* B_Localiza;
  vcl::TToolButton* B_Tabela;
  vcl::TPopupMenu* PopupMenu2;
  vcl::TMenuItem* Localizar1;

 protected:
  TPesquisaGlobal();
  explicit TPesquisaGlobal(TSemQuery sem);
  // Hides the grid's "ROWID" columns (the rows' after-open step).
  void OcultaRowid();
  void Pesquisa() override { B_LocalizaClick(this); }

 private:
  void Cria();
};

}  // namespace framework::detail
