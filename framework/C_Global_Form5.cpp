/*
 * Builds the toolbar frame and its buttons for the forms, and moves the selected column of a data
 * grid on Enter. The form's constructor takes its panels from CriaBarraFerramentas, and its member
 * NovoBotao hands over to the free function of the same name. AvancaColunaDaGrade picks the
 * AvancaColuna overload by the control's real type; the grid pack's overload steps through the
 * list that ColunasFocaveis builds.
 */
#include "C_Global_Form5.h"

#include <algorithm>
#include <vector>

#include "vcl/cxgrid.h"
#include "vcl/dbgrids.h"

namespace {

// The grid pack view's columns the user can focus, as they stand from left
// to right (a banded view: band by band).
std::vector<vcl::TcxGridDBColumn*> ColunasFocaveis(const vcl::TcxGridDBTableView& view) {
  std::vector<vcl::TcxGridDBColumn*> colunas;
  auto acrescenta = [&](vcl::TcxGridDBColumn* coluna) {
    if (coluna->Visible() && coluna->Focusing()) colunas.push_back(coluna);
  };
  if (auto* banded = dynamic_cast<const vcl::TcxGridDBBandedTableView*>(&view)) {
    for (int b = 0; b < banded->BandCount(); ++b) {
      // A hidden band takes its columns out of the walk, even those marked visible themselves.
      if (!banded->Bands(b).Visible()) continue;
      for (vcl::TcxGridDBColumn* coluna : banded->BandColumns(b)) acrescenta(coluna);
    }
  } else {
    for (int i = 0; i < view.ColumnCount(); ++i) acrescenta(view.Columns(i));
  }
  return colunas;
}

void AvancaColuna(vcl::TDBGrid& grade) {
  const vcl::TDBGridColumns& colunas = grade.Columns();
  // The search starts right of the selection and skips hidden columns: with 0 selected and 1
  // hidden, 2 is next.
  for (int i = grade.SelectedIndex() + 1; i < colunas.Count(); ++i) {
    if (colunas[i].Visible()) {
      grade.SetSelectedIndex(i);
      return;
    }
  }
  grade.SetSelectedIndex(0);
}

void AvancaColuna(vcl::TcxGrid& grade) {
  vcl::TcxGridDBTableView* view = grade.FocusedView();
  if (view == nullptr) return;
  const std::vector<vcl::TcxGridDBColumn*> colunas = ColunasFocaveis(*view);
  if (colunas.empty()) return;
  auto atual = std::find(colunas.begin(), colunas.end(), view->FocusedColumn());
  // The wrap also covers a focused column that is absent from the list. With A, B and C focusable,
  // B leads to C and C to A. The end test comes first because std::next may not be applied to
  // end().
  if (atual == colunas.end() || std::next(atual) == colunas.end()) {
    view->SetFocusedColumn(colunas.front());
  } else {
    view->SetFocusedColumn(*std::next(atual));
  }
}

}  // namespace

bool AvancaColunaDaGrade(vcl::TWinControl* controle) {
  // On a null control both casts give null, so the result is false.
  if (auto* grade = dynamic_cast<vcl::TDBGrid*>(controle)) {
    AvancaColuna(*grade);
    return true;
  }
  if (auto* grade = dynamic_cast<vcl::TcxGrid*>(controle)) {
    AvancaColuna(*grade);
    return true;
  }
  return false;
}

TBarraFerramentas CriaBarraFerramentas(vcl::TForm& form, vcl::TWinControl* parent) {
  // Has to come before the alignment below, which compares parent with the form: no parent means
  // alTop, another control alClient.
  if (parent == nullptr) parent = &form;
  TBarraFerramentas barra;
  barra.Panel_ToolBar = vcl::Create<vcl::TPanel>(form, "Panel_ToolBar");
  barra.Panel_ToolBar->SetParent(parent);
  barra.Panel_ToolBar->SetAlign(parent == &form ? vcl::TAlign::alTop : vcl::TAlign::alClient);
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
  // The leading :: picks the free function, which the member of the same name would otherwise
  // hide.
  return ::NovoBotao(*this, *ToolBar1, name, std::move(caption), std::move(hint),
                     std::move(on_click));
}
