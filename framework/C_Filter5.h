// Unit C_Filter5: TFilter5, the first generation's OK/Cancel dialog base
// (the copy, move and criteria dialogs derive from it). OK and Cancel first
// clear the focus so that the pending exit handler of the field being left
// runs; when it fails the dialog stays open. Enter moves to the next field,
// swallowing an error of the field being left; in a data grid it moves to
// the next column, wrapping to the first. Descendants call SpeedButton2Click
// at the end of their own OK handler, once their checks passed.
#pragma once

#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

class TFilter5 : public vcl::TForm {
 public:
  TFilter5();
  const char* ClassName() const override { return "TFilter5"; }

  // OK: the result OK once the pending exit handler ran.
  virtual void SpeedButton2Click(vcl::TObject* Sender);
  // Cancel: the same with the result Cancel.
  virtual void SpeedButton1Click(vcl::TObject* Sender);
  virtual void FormKeyPress(vcl::TObject* Sender, char32_t& Key);

  vcl::TPanel* Panel_ToolBar;
  vcl::TBevel* Bevel_Panel;
  vcl::TPanel* Panel_TopToolBar;
  vcl::TToolBar* ToolBar1;
  vcl::TSpeedButton* SpeedButton2;
  vcl::TSpeedButton* SpeedButton1;

 private:
  void Fecha(vcl::TModalResult result);
};
