// Unit U_MovimentoContratoCambio: TF_MovimentoContratoCambio, the list of
// exchange-contract movements (NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO) of a
// company over a period of link dates. Rows are added, changed and deleted
// on the record form TF_MovimentoContratoCambioDetalhe, which the list
// creates and owns and which edits MainTable in place; every post runs the
// checks of MainTableBeforePost, every delete that of
// MainTableBeforeDelete.
//
// The invoice dialog drives the list without showing it: it sets the caller
// fields, narrows MainTable's statement with "WHERE …" and "AND …" lines
// (the statement ends with the closing parenthesis of its derived table),
// sets its parameters and the company box, opens it, calls
// InverterCamposInvoiceContratoCambio and one of the new, change and delete
// handlers, and frees the list; the movement is written when the handler
// returns.
#pragma once

#include <memory>
#include <string>

#include "C_EntryGrid5.h"
#include "U_MovimentoContratoCambioDetalhe.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"

class TF_MovimentoContratoCambio : public TF_EntryGrid5 {
 public:
  TF_MovimentoContratoCambio();
  const char* ClassName() const override { return "TF_MovimentoContratoCambio"; }

  // The base's creation, then the record form (owned by this list) and the
  // caller fields' defaults.
  void FormCreate(vcl::TObject* Sender) override;
  // The base's destruction, then the record form is freed.
  void FormDestroy(vcl::TObject* Sender) override;
  // The base's show, the permitted companies with the current one chosen,
  // the last 30 days, then "&Localiza".
  void FormShow(vcl::TObject* Sender) override;
  // The base's step, then MainTable reopened for the chosen company and
  // period.
  void B_LocalizaClick(vcl::TObject* Sender) override;
  void B_NovoClick(vcl::TObject* Sender);
  void B_AlteraClick(vcl::TObject* Sender) override;
  void B_ExcluiClick(vcl::TObject* Sender) override;
  void MainTableAfterInsert(db::TDataSet& DataSet);
  // The base's step, then the display formats.
  void MainTableAfterOpen(db::TDataSet& DataSet) override;
  // The checks on save, in order; a failure tells the user and aborts.
  void MainTableBeforePost(db::TDataSet& DataSet);
  // A settled movement is not deleted.
  void MainTableBeforeDelete(db::TDataSet& DataSet);
  // The record form for the invoice dialog: invoice row first, invoice
  // fixed.
  void InverterCamposInvoiceContratoCambio();

  // The company chosen in the company box (its row of Q_Empresa); 0 when
  // none.
  double EmpresaSelecionada();

  // Set by a caller.
  bool CadastroInvoice = false;
  double vId_Invoice = 0;
  int vAdiantamentoInvoice = 0;
  bool vPermitirLiquidar = false;
  std::string OperacaoContrato = "C";

  std::unique_ptr<db::TQuery> Q_Empresa;
  std::unique_ptr<db::TDataSource> DS_Empresa;
  vcl::TPanel* Panel1 = nullptr;
  vcl::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
  vcl::TcxDateEdit* cxDateEdit1 = nullptr;
  vcl::TcxDateEdit* cxDateEdit2 = nullptr;
  vcl::TcxGrid* cxGrid1 = nullptr;
  vcl::TcxGridDBTableView* cxGrid1DBTableView1 = nullptr;
  // The record form this list created.
  vcl::ComponentRef<TF_MovimentoContratoCambioDetalhe> Detalhe;
};

// The list created last; reads nullptr once it is freed.
extern vcl::ComponentRef<TF_MovimentoContratoCambio> F_MovimentoContratoCambio;
