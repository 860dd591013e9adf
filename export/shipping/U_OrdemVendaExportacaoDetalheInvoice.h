// Unit U_OrdemVendaExportacaoDetalheInvoice: TF_OrdemVendaExportacaoDetalheInvoice,
// the record form of one invoice of an export order. The order detail form
// creates it and hands over its invoice query; the controls edit that
// query's current row through the order detail's invoice data source.
#pragma once

#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "vcl/dbctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalheInvoice : public TF_DetailGrid5 {
 public:
  // `Invoice` is the order detail's data source on its invoices; the form
  // does not own it.
  explicit TF_OrdemVendaExportacaoDetalheInvoice(db::TDataSource& Invoice);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalheInvoice"; }

  // The invoice number and the billing company with its search button.
  vcl::TDBEdit* DBEdit3;
  vcl::TDBEdit* DBEdit10;
  vcl::TSpeedButton* SpeedButton4;
  // The order company's trade-compliance integration flag, set by the
  // order detail before a change.
  int Parametro_OSGT = 0;
};
