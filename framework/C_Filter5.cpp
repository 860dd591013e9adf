#include "C_Filter5.h"

#include "vcl/dbgrids.h"

TFilter5::TFilter5() {
  Panel_ToolBar = vcl::Create<vcl::TPanel>(*this, "Panel_ToolBar");
  Panel_ToolBar->SetParent(this);
  Panel_ToolBar->SetAlign(vcl::TAlign::alTop);
  Bevel_Panel = vcl::Create<vcl::TBevel>(*this, "Bevel_Panel");
  Bevel_Panel->SetParent(Panel_ToolBar);
  Bevel_Panel->SetAlign(vcl::TAlign::alBottom);
  Bevel_Panel->SetShape(vcl::TBevelShape::bsBottomLine);
  Panel_TopToolBar = vcl::Create<vcl::TPanel>(*this, "Panel_TopToolBar");
  Panel_TopToolBar->SetParent(Panel_ToolBar);
  Panel_TopToolBar->SetAlign(vcl::TAlign::alClient);
  ToolBar1 = vcl::Create<vcl::TToolBar>(*this, "ToolBar1");
  ToolBar1->SetParent(Panel_TopToolBar);
  ToolBar1->SetButtonWidth(67);
  ToolBar1->SetButtonHeight(25);
  ToolBar1->SetShowCaptions(true);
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
  if (auto* grade = dynamic_cast<vcl::TDBGrid*>(ativo)) {
    const int proxima = grade->SelectedIndex() + 1;
    grade->SetSelectedIndex(proxima < grade->Columns().Count() ? proxima : 0);
    Key = 0;
    return;
  }
  if (ativo == nullptr) return;
  Key = 0;
  try {
    SelectNext(ativo, true, true);
  } catch (const rtl::Exception&) {
    // The field being left refused: the focus stays there, quietly.
  }
}
