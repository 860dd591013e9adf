// Unit U_OrdemCompraDiretaDetalheItem: TF_OrdemCompraDiretaDetalheItem
// ("Detalhes Itens Compra Direta"), the record form of one item of a direct
// purchase order. The order detail creates it and hands its Q_ItemCompra to
// NovoRegistro, AlteraRegistro or ExcluiRegistro; the controls bind to the
// detail's DS_ItemCompra. It looks the material up (for direct application
// only the materials the user may buy so), takes the application from the
// order's category and computes the item's IPI and value as they are typed.
#pragma once

#include <string>

#include "Buscas.h"
#include "C_DetailGridXE.h"
#include "vcl/cxeditors.h"
#include "vcl/dbctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemCompraDiretaDetalhe;

class TF_OrdemCompraDiretaDetalheItem : public TCF_DetailGridXE {
 public:
  explicit TF_OrdemCompraDiretaDetalheItem(TF_OrdemCompraDiretaDetalhe& detalhe);
  const char* ClassName() const override { return "TF_OrdemCompraDiretaDetalheItem"; }

  // The base's creation (the material edit first) and the form's heights.
  void FormCreate(vcl::TObject* Sender) override;
  // The four show steps: focus, the IPI types, the application, the panel.
  void FormShow(vcl::TObject* Sender) override;
  void rgAplicacaoExit(vcl::TObject* Sender);
  void btnMaterialClick(vcl::TObject* Sender);
  // Fills the material's description, unit and BRC type (while the button
  // is enabled and the item is edited).
  void edtMaterialExit(vcl::TObject* Sender);
  // The value fields' exits and the IPI type box run CalculaValorItem.
  void cmbTipoCloseUp(vcl::TObject* Sender);
  void edtQuantidadeExit(vcl::TObject* Sender);
  void edtValorUnitarioExit(vcl::TObject* Sender);
  void edtIPIExit(vcl::TObject* Sender);
  void edtSTExit(vcl::TObject* Sender);
  void edtAcrescimoExit(vcl::TObject* Sender);
  void edtDescontoExit(vcl::TObject* Sender);

  // Base value, IPI and the item's total; nothing while the order may not
  // be changed.
  void CalculaValorItem();
  // The distribution group shown for a direct-application item, hidden for
  // a stock one.
  void MontaDistribuicao();
  void HabilitaEdicaoItem();

  int tamanhoOriginalTela = 0;
  int tamanhoOriginalGrupoDistribuicao = 0;

  vcl::TPanel* pnlItem;
  vcl::TDBRadioGroup* rgAplicacao;
  vcl::TDBEdit* edtMaterial;
  vcl::TSpeedButton* btnMaterial;
  vcl::TDBText* dtUnidade;
  vcl::TDBEdit* edtQuantidade;
  vcl::TDBEdit* edtValorUnitario;
  vcl::TDBEdit* edtIPI;
  vcl::TDBLookupComboBox* cmbTipo;
  vcl::TDBEdit* edtST;
  vcl::TDBEdit* edtAcrescimo;
  vcl::TDBEdit* edtDesconto;
  vcl::TDBText* dtValorTotal;
  vcl::TGroupBox* gbDistribuicao;

 private:
  db::TDataSet& Item();
  bool ItemEmEdicao();

  TF_OrdemCompraDiretaDetalhe& detalhe_;
  framework::Buscas buscas_;
};
