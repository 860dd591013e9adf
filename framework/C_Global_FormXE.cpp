/*
 * Sets up the second generation's base form on the shared toolbar frame and hands each key press
 * to TeclaEnter. SetFlagField and SetFlagKey both write the provider flags of a dataset's fields,
 * so their order matters when they touch the same field.
 */
#include "C_Global_FormXE.h"

#include <algorithm>

#include "C_Global_Form5.h"
#include "detail/registro.h"

TCF_Global_FormXE::TCF_Global_FormXE() {
  SetCaption("<Inserir um Título>");
  SetBorderStyle(vcl::TFormBorderStyle::bsSingle);
  SetPosition(vcl::TPosition::poScreenCenter);
  SetKeyPreview(true);
  const TBarraFerramentas barra = CriaBarraFerramentas(*this);
  Panel_ToolBar = barra.Panel_ToolBar;
  Panel_TopToolBar = barra.Panel_TopToolBar;
  ToolBar1 = barra.ToolBar1;
  Bevel_Panel = barra.Bevel_Panel;
  Panel_ToolBar->SetHeight(37);
  Panel_ToolBar->SetColor(vcl::clWhite);
  Panel_TopToolBar->SetHeight(5);
  ToolBar1->SetButtonWidth(70);
  ToolBar1->SetButtonHeight(26);
  Template_Separator1 = vcl::Create<vcl::TPanel>(*this, "Template_Separator1");
  Template_Separator1->SetParent(ToolBar1);
  Panel_Separator_1 = vcl::Create<vcl::TPanel>(*this, "Panel_Separator_1");
  Panel_Separator_1->SetParent(Panel_ToolBar);
  OnKeyPress = [this](vcl::TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
}

void TCF_Global_FormXE::FormKeyPress(vcl::TObject*, char32_t& Key) {
  framework::detail::TeclaEnter(*this, Key, false);
}

void TCF_Global_FormXE::SetFlagField(db::TDataSet& DataSet, const std::vector<std::string>& Field,
                                     db::TProviderFlags Flags) {
  for (const std::string& nome : Field) {
    db::TField& campo = DataSet.FieldByName(nome);
    // Replaces the flags as a whole, so a flag missing from Flags is lost.
    campo.SetProviderFlags(Flags);
    campo.SetRequired(false);
  }
}

void TCF_Global_FormXE::SetFlagKey(db::TDataSet& DataSet, const std::vector<std::string>& Keys) {
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    db::TField& campo = DataSet.Fields(i);
    if (std::find(Keys.begin(), Keys.end(), campo.FieldName()) != Keys.end()) {
      campo.SetProviderFlags({db::pfInUpdate, db::pfInWhere, db::pfInKey});
    } else {
      // Here pfInWhere alone goes: a field holding pfInUpdate and pfInWhere keeps pfInUpdate. With
      // empty Keys this branch runs for every field, leaving none marked pfInWhere.
      db::TProviderFlags flags = campo.ProviderFlags();
      flags.Exclude(db::pfInWhere);
      campo.SetProviderFlags(flags);
    }
  }
}
