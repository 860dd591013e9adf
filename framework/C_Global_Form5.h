// Unit C_Global_Form5: TF_Global_Form5, the first generation's root base
// form. It carries only the toolbar frame that every descendant fills with
// its own buttons; it holds no data.
#pragma once

#include <string>
#include <string_view>

#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"

// The toolbar frame the first generation's forms share: Panel_ToolBar
// holding Panel_TopToolBar with ToolBar1 (captions shown), and the bottom
// line Bevel_Panel; all owned by `form`. Panel_ToolBar sits at the top of the
// form, or fills `parent` when one is given.
struct TBarraFerramentas {
  vcl::TPanel* Panel_ToolBar;
  vcl::TPanel* Panel_TopToolBar;
  vcl::TToolBar* ToolBar1;
  vcl::TBevel* Bevel_Panel;
};
TBarraFerramentas CriaBarraFerramentas(vcl::TForm& form, vcl::TWinControl* parent = nullptr);

// A button of `toolbar`, owned by `form`, whose click runs `on_click`.
vcl::TToolButton* NovoBotao(vcl::TForm& form, vcl::TToolBar& toolbar, std::string_view name,
                            std::string caption, std::string hint, vcl::TNotifyEvent on_click);

class TF_Global_Form5 : public vcl::TForm {
 public:
  TF_Global_Form5();
  const char* ClassName() const override { return "TF_Global_Form5"; }

  // A button of ToolBar1, owned by this form, whose click runs `on_click`.
  vcl::TToolButton* NovoBotao(std::string_view name, std::string caption, std::string hint,
                              vcl::TNotifyEvent on_click);

  vcl::TPanel* Panel_ToolBar;
  vcl::TPanel* Panel_TopToolBar;
  vcl::TToolBar* ToolBar1;
  vcl::TBevel* Bevel_Panel;
  vcl::TPanel* Panel_Separator_1;
};

// The Enter key's step in a data grid, shared by the bases whose Enter moves
// between fields: when `controle` is a data grid (the plain one or the grid
// pack's, whose focused view then counts), its selected column moves to the
// next visible one on the right, from the last back to the first, and the
// result is true. False, with nothing changed, for any other control.
bool AvancaColunaDaGrade(vcl::TWinControl* controle);
