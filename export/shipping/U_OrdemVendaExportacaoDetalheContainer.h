// Unit U_OrdemVendaExportacaoDetalheContainer:
// TF_OrdemVendaExportacaoDetalheContainer, the record form of one container
// of an export order. The order detail form creates it and hands over its
// container data source; the header controls edit that source's current
// row. First cut: the header panel, the tabs and the product buttons; the
// container's own product dataset and the tabs' contents are not built yet.
#pragma once

#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalheContainer : public TF_DetailGrid5 {
 public:
  // `Container` is the order detail's data source on its containers; the
  // form does not own it.
  explicit TF_OrdemVendaExportacaoDetalheContainer(db::TDataSource& Container);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalheContainer"; }

  // The stuffing type chosen: the description the order detail's rules read
  // follows the code ("Local", "Armazem", "Ambos").
  void cxDBRadioGroup1Click(vcl::TObject* Sender);

  vcl::TPanel* Panel1;
  vcl::TcxDBRadioGroup* cxDBRadioGroup1;
  vcl::TPageControl* PageControl1;
  vcl::TTabSheet* TabSheet1;
  vcl::TTabSheet* TabSheet2;
  vcl::TTabSheet* TabSheet3;
  vcl::TTabSheet* TabSheet4;
  vcl::TTabSheet* tabShiping;
  vcl::TSpeedButton* b_adiciona;
  vcl::TSpeedButton* b_exclui;
  vcl::TSpeedButton* b_altera;

 private:
  db::TDataSource& container_;
};
