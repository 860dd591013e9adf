// Unit U_OrdemCompraDiretaDetalheItem: TF_OrdemCompraDiretaDetalheItem
// ("Detalhes Itens Compra Direta"), the record form of one item of a direct
// purchase order. The order detail creates it and hands its Q_ItemCompra to
// NovoRegistro, AlteraRegistro or ExcluiRegistro; the controls bind to the
// detail's DS_ItemCompra. It looks the material up (for direct application
// only the materials the user may buy so), takes the application from the
// order's category and computes the item's IPI and value as they are typed.
// A direct-application item's value is spread over cost lines (Q_Distrib),
// by hand or from an apportionment table; the lines must add up to the item
// before the form closes or saves.
#pragma once

#include <memory>
#include <string>

#include "Buscas.h"
#include "C_DetailGridXE.h"
#include "db/firedac.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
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
  // A direct-application item closes only when its lines add up.
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
  void B_NovoClick(vcl::TObject* Sender) override;
  void B_GravaClick(vcl::TObject* Sender) override;
  // A stock item's cost lines are deleted in the item's save transaction;
  // the order's totals are written in it too (GravaTotaisDosItens).
  void Grava() override;
  void btnTabelaDistribuicaoClick(vcl::TObject* Sender);
  void edtTabelaDistribuicaoExit(vcl::TObject* Sender);
  void btnGerarDistribuicaoClick(vcl::TObject* Sender);
  void B_AdicionaClick(vcl::TObject* Sender);
  void B_AlteraClick(vcl::TObject* Sender);
  void B_ExcluiClick(vcl::TObject* Sender);
  void Q_DistribAfterOpen(db::TDataSet& DataSet);
  void Q_DistribBeforeInsert(db::TDataSet& DataSet);
  void Q_DistribAfterInsert(db::TDataSet& DataSet);
  void Q_DistribBeforeEdit(db::TDataSet& DataSet);
  void Q_DistribBeforePost(db::TDataSet& DataSet);
  void Q_TotalDistribAfterOpen(db::TDataSet& DataSet);

  // Base value, IPI and the item's total; nothing while the order may not
  // be changed.
  void CalculaValorItem();
  // The distribution group shown for a direct-application item, hidden for
  // a stock one.
  void MontaDistribuicao();
  void HabilitaEdicaoItem();
  // True when the stored lines of a direct-application item add up to its
  // value (or the order may not change, or the item is of stock).
  bool ValidaDistribuicao();
  void AbreTotalDistribuicao();

  // The value of the line being edited before the edit; 0 for a new one.
  double Valor_Antigo_Distrib = 0;
  // The line form, made for a direct-application item by MontaDistribuicao
  // and freed when the panel is rebuilt or hidden.
  vcl::ComponentRef<TCF_DetailGridXE> F_OrdemCompraDiretaDetalheItemDistribuicao;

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
  vcl::TEdit* edtTabelaDistribuicao;
  vcl::TSpeedButton* btnTabelaDistribuicao;
  vcl::TLabel* lblTabelaDistribuicao;
  vcl::TSpeedButton* btnGerarDistribuicao;
  vcl::TcxGrid* cxGridDistrib;
  vcl::TcxGridDBTableView* cxGridDistribDBTV;
  vcl::TSpeedButton* B_Adiciona;
  vcl::TSpeedButton* B_Altera;
  vcl::TSpeedButton* B_Exclui;

  std::unique_ptr<db::TFDQuery> Q_Distrib;
  std::unique_ptr<db::TDataSource> DS_Distrib;
  std::unique_ptr<db::TFDQuery> Q_TotalDistrib;
  std::unique_ptr<db::TDataSource> DS_TotalDistrib;

 private:
  db::TDataSet& Item();
  bool ItemEmEdicao();
  bool AplicacaoDireta();
  void CriaDistribuicao();
  // Saves the item while it is in insert or edit and puts it back into edit.
  void GravaItem();
  void OperaLinha(const char* nome, const std::function<void(TCF_DetailGridXE&)>& operacao);

  TF_OrdemCompraDiretaDetalhe& detalhe_;
  framework::Buscas buscas_;
};
