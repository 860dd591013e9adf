// Unit U_OrdemVendaExportacaoDetalheInvoiceHistorico:
// TF_OrdemVendaExportacaoDetalheInvoiceHistorico, the record form of one
// status-history entry of an invoice. The invoice dialog creates it for one
// operation on its history dataset and releases it right after; the
// controls edit that dataset's current row through the dialog's data
// source.
#pragma once

#include "Buscas.h"
#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "vcl/dbctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalheInvoiceHistorico : public TF_DetailGrid5 {
 public:
  // `Historico` is the invoice dialog's data source on its history; the
  // form does not own it.
  explicit TF_OrdemVendaExportacaoDetalheInvoiceHistorico(db::TDataSource& Historico);
  const char* ClassName() const override {
    return "TF_OrdemVendaExportacaoDetalheInvoiceHistorico";
  }

  // Only reading the entry: the edits, the status button, "&Novo",
  // "&Grava" and both context menus off.
  void SomenteLeitura();
  // Leaving the status edit: DESCRICAO_SITUACAO of the typed status (empty
  // for an unknown one).
  void edtSituacaoExit(vcl::TObject* Sender);

  vcl::TWinControl* edtData;
  vcl::TDBMemo* memDescricao;
  vcl::TDBEdit* edtSituacao;
  vcl::TSpeedButton* btnSituacao;

 private:
  db::TDataSource& historico_;
  framework::Buscas buscas_;
};
