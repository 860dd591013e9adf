#include "C_Global_Form5.h"

TBarraFerramentas CriaBarraFerramentas(vcl::TForm& form) {
  TBarraFerramentas barra;
  barra.Panel_ToolBar = vcl::Create<vcl::TPanel>(form, "Panel_ToolBar");
  barra.Panel_ToolBar->SetParent(&form);
  barra.Panel_ToolBar->SetAlign(vcl::TAlign::alTop);
  barra.Panel_TopToolBar = vcl::Create<vcl::TPanel>(form, "Panel_TopToolBar");
  barra.Panel_TopToolBar->SetParent(barra.Panel_ToolBar);
  barra.Panel_TopToolBar->SetAlign(vcl::TAlign::alClient);
  barra.ToolBar1 = vcl::Create<vcl::TToolBar>(form, "ToolBar1");
  barra.ToolBar1->SetParent(barra.Panel_TopToolBar);
  barra.ToolBar1->SetShowCaptions(true);
  barra.Bevel_Panel = vcl::Create<vcl::TBevel>(form, "Bevel_Panel");
  barra.Bevel_Panel->SetParent(barra.Panel_ToolBar);
  barra.Bevel_Panel->SetAlign(vcl::TAlign::alBottom);
  barra.Bevel_Panel->SetShape(vcl::TBevelShape::bsBottomLine);
  return barra;
}

vcl::TToolButton* NovoBotao(vcl::TForm& form, vcl::TToolBar& toolbar, std::string_view name,
                            std::string caption, std::string hint, vcl::TNotifyEvent on_click) {
  auto* botao = vcl::Create<vcl::TToolButton>(form, name);
  botao->SetParent(&toolbar);
  botao->SetCaption(std::move(caption));
  botao->SetHint(std::move(hint));
  botao->SetShowHint(true);
  botao->OnClick = std::move(on_click);
  return botao;
}

TF_Global_Form5::TF_Global_Form5() {
  SetCaption("<Inserir um Título>");
  TBarraFerramentas barra = CriaBarraFerramentas(*this);
  Panel_ToolBar = barra.Panel_ToolBar;
  Panel_TopToolBar = barra.Panel_TopToolBar;
  ToolBar1 = barra.ToolBar1;
  Bevel_Panel = barra.Bevel_Panel;
  ToolBar1->SetButtonWidth(70);
  ToolBar1->SetButtonHeight(26);
  Panel_Separator_1 = vcl::Create<vcl::TPanel>(*this, "Panel_Separator_1");
  Panel_Separator_1->SetParent(this);
  Panel_Separator_1->SetAlign(vcl::TAlign::alTop);
}

vcl::TToolButton* TF_Global_Form5::NovoBotao(std::string_view name, std::string caption,
                                             std::string hint, vcl::TNotifyEvent on_click) {
  return ::NovoBotao(*this, *ToolBar1, name, std::move(caption), std::move(hint),
                     std::move(on_click));
}
