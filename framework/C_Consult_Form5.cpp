/*
 * Adds the query buttons and a print dialog to the base form's toolbar. Only the locate button
 * gets a handler here, and it goes through the virtual B_LocalizaClick, so a descendant's override
 * is what runs; detail, print and chart start without one.
 */
#include "C_Consult_Form5.h"

#include "detail/registro.h"

TF_Consult_Form5::TF_Consult_Form5() {
  B_Sair->SetHint("Fechar a janela");
  ToolButton1 = NovoBotao("ToolButton1", "", "", nullptr);
  ToolButton1->SetStyle(vcl::TToolButtonStyle::tbsSeparator);
  B_Localiza = NovoBotao("B_Localiza", "&Localizar", "Localiza um registro",
                         [this](vcl::TObject* sender) { B_LocalizaClick(sender); });
  b_detalhe = NovoBotao("b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado", nullptr);
  b_imprime = NovoBotao("b_imprime", "&Imprime", "Imprimir os dados da consulta", nullptr);
  b_grafico = NovoBotao("b_grafico", "&Gráfico", "Exibir o gráfico da consulta", nullptr);
  b_grafico->SetVisible(false);
  PrintDialog1 = vcl::Create<vcl::TPrintDialog>(*this, "PrintDialog1");
  // Adds maximize to the border icons the base already set instead of replacing them.
  SetBorderIcons(BorderIcons() | vcl::biMaximize);
}

void TF_Consult_Form5::B_LocalizaClick(vcl::TObject*) { SetActiveControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(vcl::TColumn* Column) {
  framework::detail::CliqueTituloDetalhe(*Column);
}
