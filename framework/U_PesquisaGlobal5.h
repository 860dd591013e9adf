// Unit U_PesquisaGlobal5: TF_PesquisaGlobal5 (global instance
// F_PesquisaGlobal5), the search dialog that every code field of the
// first-generation forms opens (see detail/pesquisa_global.h), on
// "Data_Base". The load block creates the dialog and LibExit frees it; one
// instance serves every search.
#pragma once

#include "detail/pesquisa_global.h"

class TF_PesquisaGlobal5 : public framework::detail::TPesquisaGlobal {
 public:
  TF_PesquisaGlobal5();
  const char* ClassName() const override { return "TF_PesquisaGlobal5"; }

  // Hides the grid's "ROWID" columns.
  void QueryAfterOpen(db::TDataSet& DataSet);
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
