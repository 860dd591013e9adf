// Unit C_Single_FormXE: TCF_Single_FormXE, the second generation's
// closable single form: "&Sair" and its menu item close it; the pop-up
// menu's search and filter items stay hidden, as no filter component of the
// kind LocalizaFiltro looks for exists in this system.
#pragma once

#include "C_Global_FormXE.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class TCF_Single_FormXE : public TCF_Global_FormXE {
 public:
  TCF_Single_FormXE();
  const char* ClassName() const override { return "TCF_Single_FormXE"; }

  // Shows Localizar as LocalizaFiltro says, and LimparFiltro as Localizar.
  virtual void FormCreate(vcl::TObject* Sender);
  virtual void B_SairClick(vcl::TObject* Sender);
  // Presses B_Sair.
  virtual void Sair1Click(vcl::TObject* Sender);
  // Whether the form holds a filter component of the kind it looks for:
  // always false here.
  bool LocalizaFiltro();

  vcl::TSpeedButton* B_Sair;
  vcl::TPopupMenu* Main_PopupMenu;
  vcl::TMenuItem* Localizar;
  vcl::TMenuItem* LimparFiltro;
  vcl::TMenuItem* N2;
  vcl::TMenuItem* Sair1;
};

namespace framework::detail {
// The search of the second-generation single and list forms: they look for
// a filter component this system does not contain, so it answers false.
bool LocalizaFiltroXE(const vcl::TComponent& form);
}  // namespace framework::detail
