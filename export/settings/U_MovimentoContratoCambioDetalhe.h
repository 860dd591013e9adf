// Unit U_MovimentoContratoCambioDetalhe: TF_MovimentoContratoCambioDetalhe,
// the record form of one exchange-contract movement. The movement list
// (U_MovimentoContratoCambio) creates it once, owned by the list, with the
// list's data source: every data control edits the list's current row in
// place, and the base's save posts that row (which runs the list's checks)
// and applies the list's cache.
//
// The form shows the movement's balances (Q_Total, from the balance
// package), fills the contract's and the invoice's texts when their fields
// are left, proposes the value a new movement may still link, looks the
// quotation of the contract's currency up for the settlement date, finds
// the sales note among the invoice's notes, and undoes a settlement at once
// ("&Desfaz Liquidação"). Its controls follow the movement's state, the
// caller's settlement right and the trade-compliance integration's lock.
#pragma once

#include <memory>
#include <string>

#include "Buscas.h"
#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "vcl/cxeditors.h"
#include "vcl/dbctrls.h"
#include "vcl/dbnumedit.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_MovimentoContratoCambio;

namespace movimento {

// The contract's text on alias C: "Pronto", "ACC" or "ACE" by operation,
// " - " and the contract's number.
inline constexpr const char* kTextoContrato =
    "DECODE(C.OPERACAO, 'P', 'Pronto', 'C', 'ACC', 'E', 'ACE') || ' - ' || C.NUMERO_CONTRATO";
// The sales note's text on alias N: empty without a note.
inline constexpr const char* kTextoNota =
    "DECODE(N.SEQUENCIAL_NOTA_SAIDA, NULL, NULL, 'NF: ' || N.NOTA_SAIDA || ' Serie: ' || "
    "N.SERIE || ' Valor: ' || N.VALOR_TOTAL)";

// The sales notes of invoice `id_invoice` (the notes of the orders of its
// containers): SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, VALOR_TOTAL,
// VALOR_TAXA_CAMBIO (the container's) and DESC_NOTA_SAIDA. The one
// statement of the note's search, its exit and the list's save.
std::string NotasDaInvoice();

}  // namespace movimento

class TF_MovimentoContratoCambioDetalhe : public TF_DetailGrid5 {
 public:
  // `lista` is the list that owns this form; its data source is the one
  // the controls edit.
  explicit TF_MovimentoContratoCambioDetalhe(TF_MovimentoContratoCambio& lista);
  const char* ClassName() const override { return "TF_MovimentoContratoCambioDetalhe"; }

  // The base's show, then the settings of the movement's state (see the
  // unit): parameters, dates kept, value caption, controls, balances.
  void FormShow(vcl::TObject* Sender) override;
  // Leaving the contract: its text, currency and index, or the warning;
  // then the value default.
  void DBEdit1Exit(vcl::TObject* Sender);
  // Leaving the invoice: its number; then the value default.
  void DBEdit2Exit(vcl::TObject* Sender);
  // Leaving the link date reopens the balances.
  void cxDBDateEdit1Exit(vcl::TObject* Sender);
  void cxDBDateEdit2Enter(vcl::TObject* Sender);
  // Leaving the settlement date: the quotation of that day, when the date
  // is a real one.
  void cxDBDateEdit2Exit(vcl::TObject* Sender);
  // Leaving the sales note: its values from the invoice's notes, or the
  // warning and both cleared. Never aborts.
  void edtNotaFiscalExit(vcl::TObject* Sender);
  // Only while the button is enabled.
  void B_DesfazLiquidacaoClick(vcl::TObject* Sender);
  // Asks, then clears the settlement and writes it at once.
  void DesfazLiquidacao();

  // Reopens Q_Total for the row (its date, or the server's date).
  void AbreTotal();
  // A new row whose value is 0 or null takes the smaller of the two
  // positive balances.
  void ValorPadrao();

  vcl::TPanel* Panel1 = nullptr;
  vcl::TDBEdit* DBEdit1 = nullptr;
  vcl::TDBEdit* DBEdit2 = nullptr;
  vcl::TDBEdit* DBEdit3 = nullptr;
  vcl::TDBText* dtDBEdit1 = nullptr;
  vcl::TDBText* dtDBEdit2 = nullptr;
  vcl::TLabel* lbDBEdit1 = nullptr;
  vcl::TLabel* lbDBEdit2 = nullptr;
  // "Valor " and the currency symbol.
  vcl::TLabel* lbDBEdit3 = nullptr;
  vcl::TSpeedButton* SpeedButton1 = nullptr;
  vcl::TSpeedButton* SpeedButton2 = nullptr;
  vcl::TDBCheckBox* DBCheckBox1 = nullptr;
  vcl::TcxDBDateEdit* cxDBDateEdit1 = nullptr;
  vcl::TcxDBDateEdit* cxDBDateEdit2 = nullptr;
  vcl::TDBNumEdit* edtCotacao = nullptr;
  vcl::TDBEdit* edtNotaFiscal = nullptr;
  vcl::TSpeedButton* btnNotaFiscal = nullptr;
  // The balance rows: "Saldo a Vincular" (the contract's) and "Saldo
  // Financeiro Invoice".
  vcl::TLabel* lbSaldoContrato = nullptr;
  vcl::TDBText* dtSaldoContrato = nullptr;
  vcl::TLabel* lbSaldoInvoice = nullptr;
  vcl::TDBText* dtSaldoInvoice = nullptr;
  vcl::TSpeedButton* B_DesfazLiquidacao = nullptr;

  // The movement's three balances.
  std::unique_ptr<db::TQuery> Q_Total;
  std::unique_ptr<db::TDataSource> DS_Total;
  // The number of an invoice of an order.
  std::unique_ptr<db::TQuery> Q_Invoice;
  // The trade-compliance settings of the row's company.
  std::unique_ptr<db::TQuery> Q_Parametro;
  // The rate of index codigo_indice on newDataLiquidacao.
  std::unique_ptr<db::TQuery> Q_Cotacao;

  double oldDataLiquidacao = 0;
  double newDataLiquidacao = 0;
  // The currency index of the contract last validated.
  double codigo_indice = 0;

 private:
  db::TField& F(const char* nome) const;
  bool Editando() const;
  // Whether settling is allowed: always outside the invoice dialog.
  bool PodeLiquidar() const;
  // A date edit enabled, writable and coloured as a window, or not.
  static void Libera(vcl::TDBEdit* edit, bool libera);

  TF_MovimentoContratoCambio& lista_;
  framework::Buscas buscas_;
};

// The record form the last movement list created; nullptr once it is freed.
extern vcl::ComponentRef<TF_MovimentoContratoCambioDetalhe> F_MovimentoContratoCambioDetalhe;
