/*
 * Sets up an older search dialog on TPesquisaPainel. Open has the statement wrapped and opened
 * before the panel is prepared and the form shown. Each later search rewrites the condition and
 * reopens that same query; the button, the menu item and the Pesquisa override all end in
 * B_PesquisaClick.
 */
#include "U_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2()
    : TPesquisaPainel({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}) {
  B_Pesquisa = Botao("B_Pesquisa", "&Pesquisar", [this](vcl::TObject* s) { B_PesquisaClick(s); });
  Pesquisar1->SetCaption("&Pesquisar");
  Pesquisar1->OnClick = [this](vcl::TObject* s) { Pesquisar1Click(s); };
  // Enter belongs to the search field (it searches) and to the grid (it
  // confirms), not to the menu.
  OK1->SetShortCut(vcl::scNone);
  DBGrid1->OnKeyDown = [this](vcl::TObject* s, vcl::Word& key, vcl::TShiftState shift) {
    DBGrid1KeyDown(s, key, shift);
  };
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

rtl::Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField,
                                      int DefaultOperator, pgStyle Style) {
  Envolve(SQL);
  Query->Open();
  const bool com_painel = Style == pgStyle::pgWordSearch;
  B_Pesquisa->SetVisible(com_painel);
  PreparaPainel(com_painel, DefaultField, DefaultOperator);
  return Mostra(ResultField);
}

void TF_PesquisaGlobal2::B_PesquisaClick(vcl::TObject*) {
  EscreveCondicao();
  Reabre();
}

void TF_PesquisaGlobal2::Pesquisar1Click(vcl::TObject* Sender) { B_PesquisaClick(Sender); }

void TF_PesquisaGlobal2::FormShow(vcl::TObject*) {
  // When the search field cannot take the focus, the active control is left as it is.
  if (Word_Search->CanFocus()) SetActiveControl(Word_Search);
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(vcl::TObject*, vcl::Word& Key, vcl::TShiftState) {
  // A nonzero modal result ends ShowModal, so Enter closes the dialog as confirmed.
  if (Key == vcl::VK_RETURN) SetModalResult(vcl::mrOk);
}
