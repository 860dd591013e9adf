/*
 * Feeds the inherited search form from a client dataset, which gets its rows through a provider
 * over the query; each time the client dataset opens, its after-open handler calls OcultaRowid.
 */
#include "C_PesquisaGlobalXE.h"

TF_PesquisaGlobalXE* F_PesquisaGlobalXE = nullptr;

TF_PesquisaGlobalXE::TF_PesquisaGlobalXE()
    : TPesquisaGlobal(TSemQuery{}),
      query(std::make_unique<db::TFDQuery>()),
      dspMain(std::make_unique<db::TDataSetProvider>(query.get())),
      cdsMain(std::make_unique<db::TClientDataSet>()) {
  query->SetName("query");
  dspMain->SetName("dspMain");
  cdsMain->SetName("cdsMain");
  cdsMain->SetProviderName("dspMain");
  cdsMain->SetProvider(dspMain.get());
  cdsMain->AfterOpen = [this](db::TDataSet& ds) { cdsMainAfterOpen(ds); };
  Liga(*query, *cdsMain);
}

void TF_PesquisaGlobalXE::cdsMainAfterOpen(db::TDataSet&) { OcultaRowid(); }
