#include "C_Single_FormXE.h"

#include "detail/registro.h"

namespace framework::detail {

bool LocalizaFiltroXE(const vcl::TComponent&) { return false; }

}  // namespace framework::detail

TCF_Single_FormXE::TCF_Single_FormXE() {
  SetCaption("<coloque um título aqui>");
  B_Sair = framework::detail::CriaBotao(*this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela",
                                        [this](vcl::TObject* s) { B_SairClick(s); });
  Main_PopupMenu = vcl::Create<vcl::TPopupMenu>(*this, "Main_PopupMenu");
  Localizar = vcl::NewMenuItem(*this, "Localizar", Main_PopupMenu->Items(), "Localizar", "F9");
  LimparFiltro =
      vcl::NewMenuItem(*this, "LimparFiltro", Main_PopupMenu->Items(), "Limpar Filtro", "F10");
  N2 = vcl::NewMenuItem(*this, "N2", Main_PopupMenu->Items(), "-");
  Sair1 = vcl::NewMenuItem(*this, "Sair1", Main_PopupMenu->Items(), "&Sair", "Ctrl+F4");
  Sair1->OnClick = [this](vcl::TObject* s) { Sair1Click(s); };
  SetPopupMenu(Main_PopupMenu);
  OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
}

void TCF_Single_FormXE::FormCreate(vcl::TObject*) {
  Localizar->SetVisible(LocalizaFiltro());
  LimparFiltro->SetVisible(Localizar->Visible());
}

void TCF_Single_FormXE::B_SairClick(vcl::TObject*) { Close(); }

void TCF_Single_FormXE::Sair1Click(vcl::TObject*) { B_Sair->Click(); }

bool TCF_Single_FormXE::LocalizaFiltro() { return framework::detail::LocalizaFiltroXE(*this); }
