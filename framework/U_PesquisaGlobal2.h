// Unit U_PesquisaGlobal2: TF_PesquisaGlobal2 (global instance
// F_PesquisaGlobal2), an older search dialog created and freed with
// F_PesquisaGlobal5 and offering the same service: Open wraps the caller's
// SELECT with the WHERE and ORDER BY marker lines, the panel writes the
// typed condition and a column title sorts. It has no sort at opening, no
// "ROWID" handling and no confirmation on a single row; its search button
// is always enabled. The load block creates it and LibExit frees it.
#pragma once

#include <string>

#include "U_PesquisaGlobal5.h"

class TF_PesquisaGlobal2 : public framework::detail::TPesquisaPainel {
 public:
  TF_PesquisaGlobal2();
  const char* ClassName() const override { return "TF_PesquisaGlobal2"; }

  // ResultField, DefaultField and DefaultOperator count from 1 (operators:
  // "Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>").
  rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                    pgStyle Style);

  // The search: the panel's condition replaces the previous one and the
  // query reopens on its first row.
  void B_PesquisaClick(vcl::TObject* Sender);
  void Pesquisar1Click(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);
  // Enter in the grid confirms.
  void DBGrid1KeyDown(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);

  vcl::TToolButton* B_Pesquisa;

 protected:
  void Pesquisa() override { B_PesquisaClick(this); }
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
