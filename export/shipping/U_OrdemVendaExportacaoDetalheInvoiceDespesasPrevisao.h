// Unit U_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao:
// TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao, the record form of
// one expense forecast of an invoice. The invoice dialog creates it for one
// operation on its forecast dataset and releases it right after. The
// account is typed by its number (CONTA) or searched among the active leaf
// accounts of the row's company and of its head office.
#pragma once

#include <string>

#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "vcl/dbctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao : public TF_DetailGrid5 {
 public:
  // `Despesas` is the invoice dialog's data source on its forecasts;
  // `Empresa` the name of the company chosen in the order list.
  TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao(db::TDataSource& Despesas,
                                                        const std::string& Empresa);
  const char* ClassName() const override {
    return "TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao";
  }

  // Only showing the forecast: "&Novo", "&Grava" (buttons and menu items),
  // the date, account, account button and value off.
  void SomenteLeitura();
  // Leaving the account: its code and description, or both cleared.
  void edtContaContabilExit(vcl::TObject* Sender);
  void btnContaContabilClick(vcl::TObject* Sender);

  vcl::TLabel* lbEmpresaSelecionada;
  vcl::TWinControl* edtDataPrevisao;
  vcl::TDBEdit* edtContaContabil;
  vcl::TSpeedButton* btnContaContabil;
  vcl::TDBEdit* edtDescContacontabil;
  vcl::TDBEdit* edtValor;

 private:
  db::TDataSet& Dados() const { return *despesas_.DataSet(); }
  db::TDataSource& despesas_;
};
