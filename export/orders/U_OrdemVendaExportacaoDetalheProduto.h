// Unit U_OrdemVendaExportacaoDetalheProduto: TF_OrdemVendaExportacaoDetalheProduto,
// the record form of one item of an export order ("Detalhes do Produto").
// The order detail form creates it once and hands over its item data
// source DS_Produto; the controls edit the detail's current row of
// Q_Produto, whose posts the detail writes at once. The form loads the
// product's packing and label template into a new item, keeps the item's label
// file and shows it and the label image from the detail's attachment folder.
//
// Panels: PanelProduto holds the product code (DBEdit1, SpeedButton1) and
// its description, the unit type, the quantity and "Resumido" with its name
// list; Panel2 holds the sale price and the total, and PanelUnitFOB (the FOB
// price and the freight). A proforma order locks PanelProduto and Panel2.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "Buscas.h"
#include "C_DetailGrid5.h"
#include "Controles.h"
#include "db/data_source.h"
#include "db/query.h"
#include "vcl/dbctrls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalhe;

class TF_OrdemVendaExportacaoDetalheProduto : public TF_DetailGrid5 {
 public:
  // `Detalhe` is the order detail form whose DS_Produto the controls edit;
  // the form does not own it.
  explicit TF_OrdemVendaExportacaoDetalheProduto(TF_OrdemVendaExportacaoDetalhe& Detalhe);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalheProduto"; }

  // The base's show, then the panels and buttons for the item and the
  // company's parameters, the fields reset.
  void FormShow(vcl::TObject* Sender) override;

  // The product search, and the code field's exit (description, template).
  void SpeedButton1Click(vcl::TObject* Sender);
  void DBEdit1Exit(vcl::TObject* Sender);
  // Copies the template of product `Codigo` into the item once per code.
  void CarregaTemplateProduto(const std::string& Codigo);
  // The label file: load, view, clear.
  void SpeedButton2Click(vcl::TObject* Sender);
  void SpeedButton3Click(vcl::TObject* Sender);
  void SpeedButton4Click(vcl::TObject* Sender);
  // The label image's view.
  void SpeedButton5Click(vcl::TObject* Sender);
  // The searches of the layouts, the label image and the technical sheet
  // (each also F3 in its field while the button is enabled), and the exits
  // that fill their descriptions.
  void btnEtqInternaClick(vcl::TObject* Sender);
  void btnEtqTesteiraClick(vcl::TObject* Sender);
  void btnImagEtiquetaClick(vcl::TObject* Sender);
  void btnFichaTecnicaClick(vcl::TObject* Sender);
  // Technical sheet: "Visualizar Ficha Técnica" previews the export sheet
  // of the item's product alone.
  void lblNomeDocumentoClick(vcl::TObject* Sender);
  void dbedtEtqInternaExit(vcl::TObject* Sender);
  void dbedtEtqTesteiraExit(vcl::TObject* Sender);
  void dbedtImagEtiquetaExit(vcl::TObject* Sender);
  void DBEdit17Exit(vcl::TObject* Sender);
  // "Resumido": the name list follows the box.
  void DBCheckBox1Click(vcl::TObject* Sender);
  // "Visualizar Arquivo" and "Excluir Arquivo" follow the stored file name.
  void HabilitaBotoesArquivo();

  vcl::TPanel* PanelProduto;
  vcl::TDBEdit* DBEdit1;
  vcl::TSpeedButton* SpeedButton1;
  vcl::TDBText* DBText1;
  vcl::TDBRadioGroup* DBRadioGroup1;
  vcl::TDBEdit* DBEdit3;
  vcl::TDBCheckBox* DBCheckBox1;
  vcl::TDBComboBox* DBComboBox1;
  vcl::TPanel* Panel2;
  vcl::TPanel* PanelUnitFOB;
  vcl::TDBEdit* DBEdit4;
  vcl::TDBEdit* DBEdit5;
  vcl::TDBEdit* DBEdit2;
  vcl::TDBEdit* DBEdit6;
  vcl::TGroupBox* grbDadosProdutos;
  vcl::TDBMemo* DBMemo1;
  vcl::TDBEdit* DBEdit7;
  vcl::TDBEdit* DBEdit8;
  vcl::TDBEdit* DBEdit9;
  vcl::TDBEdit* DBEdit10;
  vcl::TDBEdit* DBEdit11;
  vcl::TDBEdit* DBEdit12;
  vcl::TDBEdit* DBEdit13;
  vcl::TDBEdit* DBEdit14;
  vcl::TDBEdit* DBEdit15;
  vcl::TDBEdit* DBEdit16;
  vcl::TDBEdit* DBEdit18;
  vcl::TDBText* dtArquivo;
  vcl::TSpeedButton* SpeedButton2;
  vcl::TSpeedButton* SpeedButton3;
  vcl::TSpeedButton* SpeedButton4;
  vcl::TDBEdit* dbedtEtqInterna;
  vcl::TSpeedButton* btnEtqInterna;
  vcl::TDBEdit* dbedtEtqTesteira;
  vcl::TSpeedButton* btnEtqTesteira;
  vcl::TDBEdit* dbedtImagEtiqueta;
  vcl::TSpeedButton* btnImagEtiqueta;
  vcl::TSpeedButton* SpeedButton5;
  vcl::TDBEdit* DBEdit17;
  vcl::TSpeedButton* btnFichaTecnica;
  vcl::TPanel* pnlDadosAddProduto;
  vcl::TDBEdit* DBEdit19;
  vcl::TDBEdit* DBEdit20;
  vcl::TLabel* lblNomeDocumento;
  vcl::TOpenDialog* OpenDialog1;

  // The distinct names of the order's items.
  std::unique_ptr<db::TQuery> Q_Nome;
  // The stored label file of one item (id_ordem_venda_item).
  std::unique_ptr<db::TQuery> Q_ArquivoEtiqueta;
  // The picture of one label image (id_imagem_etiqueta).
  std::unique_ptr<db::TQuery> Q_ArquivoImagem;
  // The template of one product code (codigo_produto).
  std::unique_ptr<db::TQuery> qryTemplateExp;

  // The product code whose template was loaded last ("" for none).
  std::string codigoProdutoAntes;
  // The template's label file goes into the item when it is posted.
  bool gravaArquivoEtiqueta = false;
  bool vAtivaCadProdutoSuprimento = false;

 private:
  // The build steps: the product panel, the values panel, the product's
  // details group ("Especificação") and the additional data; each makes its rows of
  // the description and the buttons among them.
  void CriaProduto();
  void CriaValores();
  void CriaEspecificacao();
  void CriaAdicionais();
  framework::Controles Cria(std::span<const framework::Controle> linhas);
  using Acao = void (TF_OrdemVendaExportacaoDetalheProduto::*)(vcl::TObject*);
  // A toolbar-style button with its hint (when given) that runs `acao`.
  vcl::TSpeedButton* Botao(vcl::TWinControl* pai, const char* nome, const char* dica, Acao acao);
  // The lookup of code field `edit` (a row of the form's lookups): its
  // search button `botao` beside it, the search on `sql` returning column
  // `resultado` with column `coluna` preset, and `saida` as the field's
  // exit, also after a choice.
  vcl::TSpeedButton* Pesquisa(const char* edit, const char* botao, const char* sql, int resultado,
                              int coluna, Acao saida);
  vcl::TPanel* Painel(vcl::TWinControl* pai, const char* nome, vcl::TAlign alinhamento);
  TF_OrdemVendaExportacaoDetalhe& Detalhe;
  framework::Buscas buscas_;
};
