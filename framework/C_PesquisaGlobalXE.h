// Unit C_PesquisaGlobalXE: TF_PesquisaGlobalXE (global instance
// F_PesquisaGlobalXE), the search dialog of the second-generation forms,
// with the contract of TF_PesquisaGlobal5 (detail/pesquisa_global.h). Its
// statement goes into `query`, a second-generation query on
// Global_Library's DBXConnection; the grid shows `cdsMain`, a client dataset
// that fetches every row of `query` through the provider `dspMain` each time
// it opens, so Open, every search and every title sort read the database's
// current rows. The load block creates the dialog before the connection
// holder exists: the holder's creator binds `query` (ConectaGlobal_Library);
// until then, and after the holder is freed, Open raises the data layer's
// missing-connection error without showing the dialog.
#pragma once

#include <memory>

#include "db/client_dataset.h"
#include "db/firedac.h"
#include "detail/pesquisa_global.h"

class TF_PesquisaGlobalXE : public framework::detail::TPesquisaGlobal {
 public:
  TF_PesquisaGlobalXE();
  const char* ClassName() const override { return "TF_PesquisaGlobalXE"; }

  // Hides the grid's "ROWID" columns.
  void cdsMainAfterOpen(db::TDataSet& DataSet);

  // Not components of the form layer: the dialog owns them.
  std::unique_ptr<db::TFDQuery> query;
  std::unique_ptr<db::TDataSetProvider> dspMain;
  std::unique_ptr<db::TClientDataSet> cdsMain;
};

extern TF_PesquisaGlobalXE* F_PesquisaGlobalXE;
