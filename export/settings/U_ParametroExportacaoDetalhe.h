// Unit U_ParametroExportacaoDetalhe: TF_ParametroExportacaoDetalhe, the
// record form of one company's export parameters. The list form
// (U_ParametroExportacao) creates it once, owned by the list, with the
// list's data source: every data control edits the list's current row in
// place, and the base's save posts that row (which runs the list's
// validation) and applies the list's cache.
//
// The form reads the installation's chart-of-accounts setting each time it
// is shown and checks a commitment's ledger account (verifica_conta_contabil
// on Q_ContaContabil), which may fill or clear the cost object; the list's
// validation reads both.
#pragma once

#include <memory>
#include <string>

#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_ParametroExportacaoDetalhe : public TF_DetailGrid5 {
 public:
  // `source` is the list's data source; the form does not own it.
  explicit TF_ParametroExportacaoDetalhe(db::TDataSource* source);
  const char* ClassName() const override { return "TF_ParametroExportacaoDetalhe"; }

  void FormCreate(vcl::TObject* Sender) override;
  // The base's show, then: the chart-of-accounts setting (and, on a row
  // being changed under an exactly unified chart, the account check), the
  // commitment label, and the first tab.
  void FormShow(vcl::TObject* Sender) override;

  // Reopens Q_ContaContabil for the commitment and the row's company (the
  // row goes into edit when it browses); an account with cost centres and
  // exactly one cost object fills that cost object and locks the field, an
  // account without cost centres (or no account) clears it and locks it,
  // any other unlocks it.
  void verifica_conta_contabil(double codigo_empenho);

  // The setting "plano_contas_unificado" as read at the last show: 1 is a
  // unified chart of accounts (a null reads 0).
  int plano_contas_unificado = 0;
  // The account of a commitment number (codigo_empenho) in a company
  // (codigo_empresa) or in the company it is a branch of.
  std::unique_ptr<db::TQuery> Q_ContaContabil;

  vcl::TPanel* Panel1;
  vcl::TDBEdit* DBEdit1;
  vcl::TPageControl* PageControl1;
  vcl::TPageControl* PageControl2;
  vcl::TLabel* lbEmpenho;
  vcl::TDBEdit* DBEdit4;
  vcl::TDBEdit* DBEdit5;
  vcl::TDBEdit* DBEdit7;
  vcl::TDBMemo* DBMemo1;
  vcl::TDBEdit* dbeEmail;
  vcl::TDBEdit* dbeValorCoberturaContainer;
  vcl::TDBEdit* edtURLCriptograficaProforma;
  vcl::TDBEdit* edtURLAplicacaoWEBProforma;
  vcl::TDBEdit* edtAutoTextoProcessoWEBProforma;
  vcl::TcxDBCheckBox* cxUtilizaIntegracaoOSGT;
  vcl::TDBEdit* edtCodigoAPI;
  vcl::TDBEdit* edtCodigoParceiros;
  vcl::TDBEdit* dbeTipoBaixaInvoiceSaldo;
  vcl::TDBEdit* dbeHistoricoInvoiceSaldo;
  vcl::TDBEdit* dbeEspecieInvoiceSaldo;
  vcl::TDBEdit* dbeHistoricoInvoiceAdiantamento;
  vcl::TDBEdit* dbeEspecieInvoiceAdiantamento;

 private:
  // Builds the panel, the tabs and their data controls on `source`.
  void CriaControles(db::TDataSource* source);
  // The cost-object field read-only or editable.
  void TravaObjetoCusto(bool trava);
};

// The detail form of the list created last; reads nullptr once it is freed.
extern vcl::ComponentRef<TF_ParametroExportacaoDetalhe> F_ParametroExportacaoDetalhe;
