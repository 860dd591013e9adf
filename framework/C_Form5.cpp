/*
 * Builds a plain screen on the toolbar frame: a Sair button, a popup menu with the Esc shortcut,
 * and form events routed to virtual handlers. The menu item clicks the button, whose handler
 * closes the form, so both ways out share one path. Enter goes through AvancaComEnter, which
 * offers the key to a data grid before moving the focus.
 */
#include "C_Form5.h"

#include "vcl/stdctrls.h"

TF_Single_Form5::TF_Single_Form5() {
  B_Sair = NovoBotao("B_Sair", "&Sair", "Fechar a tela",
                     [this](vcl::TObject* sender) { B_SairClick(sender); });
  PopupMenu3 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu3");
  Sair1 = vcl::NewMenuItem(*this, "Sair1", PopupMenu3->Items(), "&Sair", "Esc");
  Sair1->OnClick = [this](vcl::TObject* sender) { Sair1Click(sender); };
  SetPopupMenu(PopupMenu3);
  SetKeyPreview(true);
  SetBorderIcons(vcl::biSystemMenu | vcl::biMinimize);
  OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
  OnKeyPress = [this](vcl::TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
  OnShow = [this](vcl::TObject* sender) { FormShow(sender); };
  OnDestroy = [this](vcl::TObject* sender) { FormDestroy(sender); };
}

void TF_Single_Form5::B_SairClick(vcl::TObject*) { Close(); }

void TF_Single_Form5::FormCreate(vcl::TObject*) { vcl::Application().ProcessMessages(); }

void AvancaComEnter(vcl::TCustomForm& form, char32_t& Key) {
  if (Key != U'\r') return;
  vcl::TWinControl* ativo = form.ActiveControl();
  // In a data grid Enter only steps the column; the grid then takes the key.
  if (AvancaColunaDaGrade(ativo)) return;
  // Key keeps its value here, so the control still gets the Enter.
  if (ativo != nullptr && ativo->WantsReturns()) return;
  Key = 0;
  form.SelectNext(ativo, true, true);
}

void TF_Single_Form5::FormKeyPress(vcl::TObject*, char32_t& Key) { AvancaComEnter(*this, Key); }

void TF_Single_Form5::Sair1Click(vcl::TObject*) { B_Sair->Click(); }

void TF_Single_Form5::FormShow(vcl::TObject*) {}

void TF_Single_Form5::FormDestroy(vcl::TObject*) {}
