// Unit C_Consult_Form5: TF_Consult_Form5, the first generation's base of
// query screens: a closable form with locate, detail and print buttons
// (and a hidden chart button) whose descendants run their own search and
// detail. Its grids sort on a title click as the record form's do.
#pragma once

#include "C_Form5.h"
#include "vcl/dbgrids.h"
#include "vcl/dialogs.h"

class TF_Consult_Form5 : public TF_Single_Form5 {
 public:
  TF_Consult_Form5();
  const char* ClassName() const override { return "TF_Consult_Form5"; }

  // Clears the active control, so that a pending exit handler runs;
  // descendants then search.
  virtual void B_LocalizaClick(vcl::TObject* Sender);
  // Title sort of a data grid whose query carries the marker lines.
  virtual void CliqueTitulo(vcl::TColumn* Column);

  vcl::TToolButton* ToolButton1;
  vcl::TToolButton* B_Localiza;
  vcl::TToolButton* b_detalhe;
  vcl::TToolButton* b_imprime;
  vcl::TToolButton* b_grafico;
  vcl::TPrintDialog* PrintDialog1;
};
