// Unit U_OrdemVendaExportacaoDetalheContainer:
// TF_OrdemVendaExportacaoDetalheContainer, the record form of one container
// of an export order. The order detail form creates it once, hands itself
// over (DetalheDaOrdem) with its container data source, and opens it on its
// container dataset for every container; the header controls edit that
// source's current row. The dialog keeps the container's products, its
// freight title and its order's situation in datasets of its own.
#pragma once

#include <memory>

#include "Buscas.h"
#include "C_DetailGrid5.h"
#include "DetalheDaOrdem.h"
#include "U_OrdemVendaExportacaoDetalheContainerProduto.h"
#include "db/data_source.h"
#include "db/query.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalheContainer : public TF_DetailGrid5 {
 public:
  // `Detalhe` is the order detail form and `Container` its data source on
  // its containers; both outlive the dialog.
  TF_OrdemVendaExportacaoDetalheContainer(DetalheDaOrdem& Detalhe, db::TDataSource& Container);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalheContainer"; }

  void FormShow(vcl::TObject* Sender) override;
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
  void B_GravaClick(vcl::TObject* Sender) override;
  void B_SairClick(vcl::TObject* Sender) override;

  // The stuffing type chosen: the warehouse and carrier controls, the
  // description the order detail's rules read and the grid's columns
  // follow it (ajustaTipoEstufagem).
  void cxDBRadioGroup1Click(vcl::TObject* Sender);
  // The exchange kind chosen: the exchange date and rate follow it.
  void cxDBRadioGroup2Click(vcl::TObject* Sender);
  // The warehouse's and the carrier's exits: the description of the code;
  // an inactive carrier is refused (error, abort).
  void DBEdit2Exit(vcl::TObject* Sender);
  void DBEdit10Exit(vcl::TObject* Sender);

  // With the trade-compliance integration, whether the container may be
  // changed: the controls a change reaches, enabled or not. The order
  // detail calls it before every opening (true without the integration),
  // so that a lock does not outlive the container it was set for.
  void HabilitaEdicao(bool Pode);

  // The product lines (U_OrdemVendaExportacaoDetalheContainer.Produtos.cpp).
  // The loading sequence of company `codigoEmpresa` in container
  // `idContainer`: the one it already has there, else the container's
  // largest plus 1 (1 for the first); `tipoTransferencia` is not used.
  int SugereSequenciaEmpresa(double idContainer, double codigoEmpresa,
                             const std::string& tipoTransferencia);
  // The current line's sequence suggested when it is being inserted, or
  // edited with another company than the stored one.
  void setaSequenciaEmbarque();
  // The current line's four totals, unrounded, while it is edited.
  void CalculaTotalProduto();
  // The product buttons and their menu items (Insert, Ctrl+Del).
  void b_adicionaClick(vcl::TObject* Sender);
  void b_alteraClick(vcl::TObject* Sender);
  void b_excluiClick(vcl::TObject* Sender);
  void Adiciona1Click(vcl::TObject* Sender);
  void Exclui1Click(vcl::TObject* Sender);
  void DBTVContainerProdutoDetalheDblClick(vcl::TObject* Sender);
  // The product lines' dataset events.
  void Q_ContainerProdutoAfterOpen(db::TDataSet& DataSet);
  void Q_ContainerProdutoAfterInsert(db::TDataSet& DataSet);
  void Q_ContainerProdutoBeforePost(db::TDataSet& DataSet);
  void Q_ContainerProdutoAfterPost(db::TDataSet& DataSet);
  void Q_ContainerProdutoBeforeDelete(db::TDataSet& DataSet);
  void Q_ContainerProdutoAfterDelete(db::TDataSet& DataSet);
  // The product dialog, owned by this dialog.
  TF_OrdemVendaExportacaoDetalheContainerProduto* F_ContainerProduto = nullptr;

  // The header (Panel1) and the shipment that carried the container.
  vcl::TPanel* Panel1;
  vcl::TDBEdit* DBEdit1;                      // No. Container
  vcl::TcxDBDateEdit* VexlorDBDateTimeEdit3;  // Data Estufagem
  vcl::TcxDBRadioGroup* cxDBRadioGroup1;      // Tipo Estufagem
  vcl::TDBEdit* DBEdit2;                      // Armazem
  vcl::TSpeedButton* SpeedButton1;
  vcl::TDBText* DBText4;
  vcl::TDBEdit* DBEdit10;  // Transportadora
  vcl::TSpeedButton* SpeedButton3;
  vcl::TDBText* DBText6;
  vcl::TDBEdit* DBEdit11;                     // Placa Veículo
  vcl::TcxDBRadioGroup* cxDBRadioGroup2;      // Câmbio
  vcl::TcxDBDateEdit* VexlorDBDateTimeEdit5;  // Câmbio Faturamento: date
  vcl::TDBEdit* DBEdit15;                     // and rate
  vcl::TDBEdit* DBEdtValorFrete;
  vcl::TLabel* lbFrete;
  vcl::TDBEdit* DBEdit17;  // Valor Seguro
  vcl::TDBText* DBText8;   // Título Pagar
  vcl::TDBText* DBText9;   // Vencimento
  vcl::TLabel* lbTituloPagar;
  vcl::TLabel* lbVencimento;
  vcl::TDBEdit* DBEdit7;  // FRETE_COMPANHIA
  vcl::TLabel* Label17;
  vcl::TDBCheckBox* ckbFaturamentoAntecipado;
  vcl::TDBCheckBox* DBCheckDestacaValoresNota;
  vcl::TGroupBox* GroupBox1;  // Faturamento

  vcl::TPageControl* PageControl1;
  vcl::TTabSheet* TabSheet1;   // "Produtos"
  vcl::TTabSheet* TabSheet2;   // "Observação Expedição"
  vcl::TTabSheet* TabSheet3;   // "Certificados"
  vcl::TTabSheet* TabSheet4;   // "Exportação Indireta"
  vcl::TTabSheet* tabShiping;  // "Shipping Marks"

  // The container's products (id_container), cached and written through
  // Upd_ContainerProduto, in the banded grid; the product buttons below it.
  std::unique_ptr<db::TQuery> Q_ContainerProduto;
  std::unique_ptr<db::TUpdateSQL> Upd_ContainerProduto;
  std::unique_ptr<db::TDataSource> DS_ContainerProduto;
  vcl::TcxGrid* cxGrid1;
  vcl::TcxGridDBBandedTableView* DBTVContainerProdutoDetalhe;
  vcl::TSpeedButton* b_adiciona;
  vcl::TSpeedButton* b_exclui;
  vcl::TSpeedButton* b_altera;

  // The container's freight title (id_container), its order's situation
  // (id_container) and the two places a product ships from.
  std::unique_ptr<db::TQuery> Q_TituloPagar;
  std::unique_ptr<db::TQuery> Q_Consulta_Pedido;
  std::unique_ptr<db::TQuery> Q_DescricaoLocal;
  std::unique_ptr<db::TDataSource> DS_DescricaoLocal;

  // ---- certificates, shipping marks and indirect export ----
  // Each tab's rows are written at once when posted or deleted.
  void btnAddContainerCertificadoClick(vcl::TObject* Sender);
  void btnExcluiContainerCertificadoClick(vcl::TObject* Sender);
  void SpeedButton4Click(vcl::TObject* Sender);  // adds a shipping mark
  void btnExcluirShipingClick(vcl::TObject* Sender);
  void DBCB_ExportacaoIndiretaClick(vcl::TObject* Sender);
  void b_FornecedorClick(vcl::TObject* Sender);
  // The supplier's name; an inactive supplier is refused (error, abort).
  void DBEditFornecedorExit(vcl::TObject* Sender);
  void B_IncluiNotaClick(vcl::TObject* Sender);
  void B_ExcluiNotaClick(vcl::TObject* Sender);

  std::unique_ptr<db::TQuery> Q_ContainerCertificado;
  std::unique_ptr<db::TUpdateSQL> Upd_ContainerCertificado;
  std::unique_ptr<db::TDataSource> DS_ContainerCertificado;
  vcl::TcxGrid* cxGrid2;
  vcl::TcxGridDBTableView* cxGrid2DBTableView1;
  vcl::TSpeedButton* btnAddContainerCertificado;
  vcl::TSpeedButton* btnExcluiContainerCertificado;
  vcl::TPopupMenu* pmCertificado;

  std::unique_ptr<db::TQuery> Q_ShipingMarks;
  std::unique_ptr<db::TUpdateSQL> updShipingMarks;
  std::unique_ptr<db::TDataSource> DS_ShipingMarks;
  vcl::TcxGrid* cxGridShiping;
  vcl::TcxGridDBTableView* cxGridShipingDBTableView1;
  vcl::TSpeedButton* SpeedButton4;
  vcl::TSpeedButton* btnExcluirShiping;
  vcl::TPopupMenu* pmShiping;

  vcl::TDBCheckBox* DBCB_ExportacaoIndireta;
  vcl::TDBEdit* DBEditFornecedor;
  vcl::TSpeedButton* b_Fornecedor;
  vcl::TDBText* DBTextFornecedor;
  vcl::TGroupBox* GroupBoxNotas;  // "Notas Fiscais Referenciadas"
  std::unique_ptr<db::TQuery> Q_ExportIndireta;
  std::unique_ptr<db::TUpdateSQL> Upd_ExportIndireta;
  std::unique_ptr<db::TDataSource> DS_ExportIndireta;
  vcl::TcxGrid* cxGridNotas;
  vcl::TcxGridDBTableView* cxGridNotasDBTableView1;
  vcl::TSpeedButton* B_IncluiNota;
  vcl::TSpeedButton* B_ExcluiNota;
  vcl::TPopupMenu* pmNotas;
  // ---- end of certificates, shipping marks and indirect export ----

 private:
  void CriaCabecalho();
  void CriaProdutos();
  // The product lines' events, buttons and product dialog.
  void CriaLinhas();
  // The export parameter `campo` as a number (`padrao` when Null).
  double Parametro(const char* campo, double padrao = 0) const;
  // The product dialog's customer description, "&Grava" and popup items
  // enabled or not (the trade-compliance lock of a change).
  void LiberaProduto(bool Pode);
  // The opening's steps, in order. The indirect-export notes (2), the
  // product keys (3), the certificates (4), the shipping marks (5), the
  // product buttons (8) and the order link's lock (14) are filled by the
  // parts that own them.
  void AbreExportacaoIndireta();
  void AbreProdutos();
  void geraIdContainerProduto();
  void AbreCertificados();
  void AplicaParametros();
  void AbreShippingMarks();
  void ajustaLarguraBandas();
  void ajustaTipoEstufagem();
  void habilitaBotoesItem();
  void AjustaCambioLiberado();
  void AjustaFreteCompanhia();
  void AjustaTituloPagar();
  void AjustaRadioCambio();
  void AjustaExpedir();
  void AbreDescricaoLocal();
  void TravaProdutosDoPedido();
  // The exchange date and rate enabled (window colour) or not (menu colour).
  void HabilitaCambio(bool Habilita);
  // An edit enabled in window colour, or disabled in menu colour.
  static void Habilita(vcl::TWinControl& Controle, bool Habilita);
  // SITUACAO of the container's order, read again ("" without one).
  std::string SituacaoDoPedido();
  db::TDataSet& C() const { return *container_.DataSet(); }
  bool EmEdicao() const;

  DetalheDaOrdem& detalhe_;
  db::TDataSource& container_;
  framework::Buscas buscas_;
  // The page shown first, once; then the page left.
  bool mostrado_ = false;

  // ---- certificates, shipping marks and indirect export ----
  void CriaCertificados();
  void CriaShippingMarks();
  void CriaExportacaoIndireta();
  // A popup "&Adiciona", "&Modifica" (hidden), "&Exclui" on `grade`.
  vcl::TPopupMenu* CriaPopup(const char* nome, vcl::TControl& grade, vcl::TNotifyEvent adiciona,
                             vcl::TNotifyEvent exclui);
  // The container row saved when it is being inserted (or, with
  // `emEdicao`, edited too) and put back into edit.
  void GravaContainer(bool emEdicao);
  // The supplier's controls, the notes group and its buttons.
  void HabilitaExportacaoIndireta(bool habilita);
  // The supplier locked while the container has notes.
  void AjustaFornecedor();
  void ReabreNotas();
  bool TemNotas() const;
  void PostaShippingMark();
  // An indirect-export container without notes: the close refused.
  void RecusaSemNotas(vcl::TCloseAction& Action);
  framework::Buscas buscasFornecedor_;
  // ---- end of certificates, shipping marks and indirect export ----
};
