// Unit U_OrdemVendaExportacao: TF_OrdemVendaExportacao, the list of the
// export sales orders of one company, filtered by situation (open, closed or
// both) and category (with or without contract), opened by the export
// Ex_F_OrdemVendaExportacao. It owns the order row: MainTable holds the
// orders and every control of the order detail form edits its current row
// through DS_MainTable. The list makes the detail form when it first needs
// it (docs/decisions.md, "When the order list makes the order detail") and
// frees it when it is destroyed; the detail's record operations insert,
// edit and delete MainTable's current row, and every post of a row runs the
// header validation of MainTableBeforePost first.
//
// The update object writes the order table's own columns; the joined names,
// codes and descriptions are for the detail form to show and fill.
#pragma once

#include <memory>
#include <string>

#include "C_EntryGrid5.h"
#include "db/client_dataset.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalhe;
class VigiaAbasOrdem;

class TF_OrdemVendaExportacao : public TF_EntryGrid5 {
 public:
  TF_OrdemVendaExportacao();
  ~TF_OrdemVendaExportacao() override;
  const char* ClassName() const override { return "TF_OrdemVendaExportacao"; }

  // The base's creation; the list follows what its row would leave on the
  // detail form until the form is made.
  void FormCreate(vcl::TObject* Sender) override;
  // The base's destruction, then the detail form is freed.
  void FormDestroy(vcl::TObject* Sender) override;
  // The week list, the rights and the first search on the current company;
  // the window maximized.
  void FormShow(vcl::TObject* Sender) override;
  void B_NovoClick(vcl::TObject* Sender);
  void B_AlteraClick(vcl::TObject* Sender) override;
  void B_ExcluiClick(vcl::TObject* Sender) override;
  // Reopens MainTable for the chosen company, situation and category.
  void B_LocalizaClick(vcl::TObject* Sender) override;
  void grdOVDblClick(vcl::TObject* Sender);
  // The base's step, the display formats, the edit masks of the company's
  // export parameters and the integration column.
  void MainTableAfterOpen(db::TDataSet& DataSet) override;
  // The new order's defaults.
  void MainTableAfterInsert(db::TDataSet& DataSet);
  // The header validation: each step that fails tells the user why (and
  // where) and aborts the post silently, the row staying in edit.
  void MainTableBeforePost(db::TDataSet& DataSet);
  // The base's step; then, when the proforma number changed, the question
  // whether the order's items become the new proforma's (Yes) or the
  // previous number comes back for the save to post again (No).
  void MainTableAfterPost(db::TDataSet& DataSet) override;

  // Fills cdsSemanas with weeks 1 to 52 ("Week 01" ...).
  void CarregaSemanas();

  vcl::TDBLookupComboBox* DBLookupComboBox1;
  vcl::TRadioButton* RdBtnAbertas;
  vcl::TRadioButton* RdBtnFechadas;
  vcl::TRadioButton* RdBtnAmbas;
  vcl::TRadioButton* rbComContrato;
  vcl::TRadioButton* rbSemContrato;
  vcl::TDBGrid* grdOV;
  // The grid's "Integração" column.
  vcl::TColumn* grdOVIntegracao = nullptr;

  // The companies the user may choose.
  std::unique_ptr<db::TQuery> Q_Empresa;
  std::unique_ptr<db::TDataSource> DS_Empresa;
  // The weeks of the shipment window (NUMERO_SEMANA, SEMANA).
  std::unique_ptr<db::TClientDataSet> cdsSemanas;
  std::unique_ptr<db::TDataSource> dsSemanas;
  // The production distribution of the order (:id_ordem_venda) and its check.
  std::unique_ptr<db::TQuery> Q_AtualizaDistribuicao;
  std::unique_ptr<db::TQuery> Q_VerificaDistribuicao;
  // Replaces the order's items of the previous proforma's products by the
  // new proforma's items (codigo_empresa, numero_proforma,
  // numero_proforma_old, id_ordem_venda), then commits.
  std::unique_ptr<db::TQuery> Q_InseriProdutosProforma;

  // The proforma number the order had before the edit being posted.
  std::string vNumeroProformaOld;
  // The detail form, made (owned by the application) the first time it is
  // asked for; nullptr once it was freed.
  TF_OrdemVendaExportacaoDetalhe* Detalhe();
  // The detail form when it was made and is not freed, else nullptr.
  TF_OrdemVendaExportacaoDetalhe* DetalheFeito() const { return detalhe_.Get(); }

  // ---- advanced search (U_OrdemVendaExportacao.LocalizaInvoice.cpp) ----
  // The invoice locator; on a chosen row the order, invoice or container
  // is opened after the list moved to its order.
  void B_LocalizaInvoiceClick(vcl::TObject* Sender);
  vcl::TSpeedButton* B_LocalizaInvoice;

 private:
  // The build steps: the companies and weeks the lists show; the filter
  // panel; the grid of orders; the distribution and proforma queries.
  void CriaFontes();
  void CriaFiltros();
  void CriaLista();
  void CriaConsultas();
  // Advanced search: the button, its divider and "&Sair" after it.
  void CriaLocalizaInvoice();
  // The list on order `ordem` (searched again when it is not listed);
  // false, with a warning, when it is not listed even then.
  bool VaiParaOrdem(const rtl::Variant& ordem);

  vcl::ComponentRef<TF_OrdemVendaExportacaoDetalhe> detalhe_;
  bool detalhe_feito_ = false;
  // What the row would leave on the detail, until the detail is made.
  std::unique_ptr<VigiaAbasOrdem> vigia_;
};

// The list the export created last; reads nullptr once it is freed.
extern vcl::ComponentRef<TF_OrdemVendaExportacao> F_OrdemVendaExportacao;
