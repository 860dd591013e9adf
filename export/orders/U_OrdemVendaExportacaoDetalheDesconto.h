// Unit U_OrdemVendaExportacaoDetalheDesconto: TF_OrdemVendaExportacaoDetalheDesconto,
// the record form of one discount of an export order. The order detail form
// creates it and hands over its discount query; the controls edit that
// query's current row through the detail's DS_Desconto and show the
// order's two currency symbols from the order row.
#pragma once

#include "Buscas.h"
#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "vcl/cxeditors.h"
#include "vcl/dbctrls.h"
#include "vcl/stdctrls.h"

namespace desconto {
// The searches of a discount's invoice among the order's (the order row's
// key bound) and of its title among those of the row's invoice (the
// order's key and the invoice number bound), for NUMERO_INVOICE and
// NUMERO_TITULO: the dialog's edits and the discount grid's cells take
// them, naming their edit or view.
framework::Busca BuscaInvoice(db::TDataSource& ordem);
framework::Busca BuscaTitulo(db::TDataSource& desconto, db::TDataSource& ordem);
}  // namespace desconto

class TF_OrdemVendaExportacaoDetalheDesconto : public TF_DetailGrid5 {
 public:
  // `Desconto` is the detail's data source on its discounts, `Ordem` the
  // order row's; the form owns neither.
  TF_OrdemVendaExportacaoDetalheDesconto(db::TDataSource& Desconto, db::TDataSource& Ordem);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalheDesconto"; }

  // VALOR_MOEDA_NACIONAL := VALOR × VALOR_TAXA_CAMBIO while the row is
  // edited or inserted.
  void ValorMoedaNacional();
  // The searches of the invoices of the order and of the titles of the
  // row's invoice (F3 in their edits too, while the button is enabled).
  void b_invoiceClick(vcl::TObject* Sender);
  void b_tituloClick(vcl::TObject* Sender);

  vcl::TDBEdit* DBEdit1;
  vcl::TDBEdit* DBEdit2;
  vcl::TDBEdit* DBEdit3;
  vcl::TDBEdit* DBEdit4;
  vcl::TcxDBDateEdit* edtDataCambio;
  vcl::TDBEdit* edtValorNacional;
  vcl::TDBMemo* memMotivo;
  vcl::TSpeedButton* b_invoice;
  vcl::TSpeedButton* b_titulo;

 private:
  db::TDataSource& Desconto;
  db::TDataSource& Ordem;
  framework::Buscas buscas_;
};
