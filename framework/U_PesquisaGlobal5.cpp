/*
 * Hooks the query's AfterOpen, so each reopening hides the "ROWID" columns again.
 */
#include "U_PesquisaGlobal5.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5() {
  Query->AfterOpen = [this](db::TDataSet& ds) { QueryAfterOpen(ds); };
}

void TF_PesquisaGlobal5::QueryAfterOpen(db::TDataSet&) { OcultaRowid(); }
