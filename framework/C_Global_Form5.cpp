#include "C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5() {
  SetCaption("<Inserir um Título>");
  Panel_ToolBar = vcl::Create<vcl::TPanel>(*this, "Panel_ToolBar");
  Panel_ToolBar->SetParent(this);
  Panel_ToolBar->SetAlign(vcl::TAlign::alTop);
  Panel_TopToolBar = vcl::Create<vcl::TPanel>(*this, "Panel_TopToolBar");
  Panel_TopToolBar->SetParent(Panel_ToolBar);
  Panel_TopToolBar->SetAlign(vcl::TAlign::alClient);
  ToolBar1 = vcl::Create<vcl::TToolBar>(*this, "ToolBar1");
  ToolBar1->SetParent(Panel_TopToolBar);
  ToolBar1->SetButtonWidth(70);
  ToolBar1->SetButtonHeight(26);
  ToolBar1->SetShowCaptions(true);
  Bevel_Panel = vcl::Create<vcl::TBevel>(*this, "Bevel_Panel");
  Bevel_Panel->SetParent(Panel_ToolBar);
  Bevel_Panel->SetAlign(vcl::TAlign::alBottom);
  Bevel_Panel->SetShape(vcl::TBevelShape::bsBottomLine);
  Panel_Separator_1 = vcl::Create<vcl::TPanel>(*this, "Panel_Separator_1");
  Panel_Separator_1->SetParent(this);
  Panel_Separator_1->SetAlign(vcl::TAlign::alTop);
}

vcl::TToolButton* TF_Global_Form5::NovoBotao(std::string_view name, std::string caption,
                                             std::string hint, vcl::TNotifyEvent on_click) {
  auto* botao = vcl::Create<vcl::TToolButton>(*this, name);
  botao->SetParent(ToolBar1);
  botao->SetCaption(std::move(caption));
  botao->SetHint(std::move(hint));
  botao->SetShowHint(true);
  botao->OnClick = std::move(on_click);
  return botao;
}
