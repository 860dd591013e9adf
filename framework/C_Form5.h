// Unit C_Form5: TF_Single_Form5, the first generation's base of the screens
// that are neither lists nor record forms: a form that closes with "&Sair"
// or Esc and whose Enter key moves on to the next field (a memo keeps it as
// a line break, a data grid steps to its next column). Descendants override
// the handlers and call the base first.
#pragma once

#include "C_Global_Form5.h"
#include "vcl/menus.h"

// Enter on `form`: consumed, and the focus moves to the next control,
// unless the focused control keeps it as a line break (a memo).
void AvancaComEnter(vcl::TCustomForm& form, char32_t& Key);

class TF_Single_Form5 : public TF_Global_Form5 {
 public:
  TF_Single_Form5();
  const char* ClassName() const override { return "TF_Single_Form5"; }

  virtual void B_SairClick(vcl::TObject* Sender);
  // Lets pending window messages run.
  virtual void FormCreate(vcl::TObject* Sender);
  virtual void FormKeyPress(vcl::TObject* Sender, char32_t& Key);
  virtual void Sair1Click(vcl::TObject* Sender);
  virtual void FormShow(vcl::TObject* Sender);
  virtual void FormDestroy(vcl::TObject* Sender);

  vcl::TToolButton* B_Sair;
  vcl::TPopupMenu* PopupMenu3;
  vcl::TMenuItem* Sair1;
};
