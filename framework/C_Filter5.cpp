/*
 * Builds a dialog with an OK and a Cancel button and handles Enter as a move between fields. Both
 * buttons end in Fecha, which leaves the current field first and only then sets the modal result.
 */
#include "C_Filter5.h"

#include "C_Global_Form5.h"

TFilter5::TFilter5() {
  const TBarraFerramentas barra = CriaBarraFerramentas(*this);
  Panel_ToolBar = barra.Panel_ToolBar;
  Panel_TopToolBar = barra.Panel_TopToolBar;
  ToolBar1 = barra.ToolBar1;
  Bevel_Panel = barra.Bevel_Panel;
  ToolBar1->SetButtonWidth(67);
  ToolBar1->SetButtonHeight(25);
  auto botao = [this](std::string_view name, std::string caption, vcl::TNotifyEvent on_click) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, name);
    b->SetParent(ToolBar1);
    b->SetCaption(std::move(caption));
    b->OnClick = std::move(on_click);
    return b;
  };
  SpeedButton2 = botao("SpeedButton2", "&OK", [this](vcl::TObject* s) { SpeedButton2Click(s); });
  SpeedButton1 =
      botao("SpeedButton1", "&Cancela", [this](vcl::TObject* s) { SpeedButton1Click(s); });
  SetKeyPreview(true);
  OnKeyPress = [this](vcl::TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
}

// Speed buttons do not take the focus, so a click alone would not make the edited field run its
// exit handler.
void TFilter5::Fecha(vcl::TModalResult result) {
  // An error of the exit handler stops here, with the dialog open.
  SetActiveControl(nullptr);
  SetModalResult(result);
}

void TFilter5::SpeedButton2Click(vcl::TObject*) { Fecha(vcl::mrOk); }

void TFilter5::SpeedButton1Click(vcl::TObject*) { Fecha(vcl::mrCancel); }

void TFilter5::FormKeyPress(vcl::TObject*, char32_t& Key) {
  if (Key != U'\r') return;
  vcl::TWinControl* ativo = ActiveControl();
  if (AvancaColunaDaGrade(ativo)) {
    Key = 0;
    return;
  }
  // With no focused control there is nowhere to move from, and Enter passes on unchanged.
  if (ativo == nullptr) return;
  // Cleared before the move, so Enter is consumed even when the field refuses to be left.
  Key = 0;
  try {
    SelectNext(ativo, true, true);
  } catch (const rtl::Exception&) {
    // The field being left refused: the focus stays there, quietly.
  }
}
