// Unit U_PesquisaGlobal: TF_PesquisaGlobal (global instance
// F_PesquisaGlobal), the oldest search dialog, created and freed with
// F_PesquisaGlobal5. The caller writes the statement of Query itself, with
// a parameter "WordSearch" where the typed text goes, and sets ResultField
// and WordSearch before calling Open; the typed text is bound, never
// written into the statement. A confirmed row's values are kept for
// GetResults. A column title sorts through OrdenaPorTitulo, alternating
// ascending and descending. The load block creates it and LibExit frees it.
#pragma once

#include <vector>

#include "detail/pesquisa.h"

class TF_PesquisaGlobal : public framework::detail::TPesquisaBase {
 public:
  TF_PesquisaGlobal();
  const char* ClassName() const override { return "TF_PesquisaGlobal"; }

  // Shows the dialog. Confirmed: the value of column ResultField, the
  // values of every column kept; cancelled: Null, the kept values unchanged.
  rtl::Variant Open();
  // The kept value of column `index` (from 1).
  rtl::Variant GetResults(int index) const;

  // Sets "WordSearch" from the typed text and the chosen mode and reopens.
  void B_PesquisaClick(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);
  void DBGrid1TitleClick(vcl::TColumn* Column);
  // The title sort of a grid over a query (any other dataset: nothing):
  // the statement's sort becomes this column's, the direction alternating
  // on repeated clicks. A statement the database then rejects shows
  // "Erro no filtro!", gets its old text back and aborts.
  void OrdenaPorTitulo(vcl::TDBGrid* Grid, vcl::TColumn* Column);

  static const char* ErroNoFiltro() { return "Erro no filtro!"; }

  // The column returned by Open (from 1) and whether the panel shows.
  int ResultField = 1;
  bool WordSearch = false;

  vcl::TToolButton* B_Pesquisa;
  vcl::TLabel* Label1;
  vcl::TRadioButton* RadioButton1;
  vcl::TRadioButton* RadioButton2;
  vcl::TRadioButton* RadioButton3;
  vcl::TPopupMenu* PopupMenu2;
  vcl::TMenuItem* Pesquisar2;

 private:
  void DefineParametro();
  std::vector<rtl::Variant> resultados_;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
