// What the move and copy container dialogs share: the target invoice typed
// in "Invoice Destino" (`edInvoice`) or chosen by its search (`b_invoice`,
// F3 in the edit), which lists the current order's invoices, and the look-up
// of the typed number among every invoice.
#pragma once

#include <string>

#include "Buscas.h"
#include "C_Filter5.h"
#include "DetalheDaOrdem.h"
#include "rtl/variant.h"
#include "vcl/stdctrls.h"

namespace embarque {

class DestinoContainer : public TFilter5 {
 public:
  static const char* InvoiceInvalida() { return "Invoice inválida !"; }

  explicit DestinoContainer(DetalheDaOrdem& Detalhe);

  // The invoice search of the order's invoices; a choice is written into
  // the edit as text.
  void b_invoiceClick(vcl::TObject* Sender);
  // F3 searches while the button is enabled.
  void edInvoiceKeyDown(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);

  vcl::TLabel* lbInvoice;  // "Invoice Destino"
  vcl::TEdit* edInvoice;
  vcl::TSpeedButton* b_invoice;

 protected:
  // ID_INVOICE of the invoice numbered as the edit says, of the current
  // order first, then the lowest key. None: the error "Invoice inválida !"
  // and a silent abort (the dialog stays open with the number).
  rtl::Variant InvoiceDestino() const;
  // The error dialog `texto`, then a silent abort.
  [[noreturn]] static void Recusa(const char* texto);
  static void Informa(const char* texto);
  // A label `nome` reading `legenda` at row `topo` (returned), and control `c` beside
  // it, `largura` wide.
  vcl::TLabel* Linha(const char* nome, const char* legenda, vcl::TControl& c, int topo,
                     int largura);
  // The order's current ID_ORDEM_VENDA (Null for none).
  rtl::Variant OrdemAtual() const;

  DetalheDaOrdem& detalhe_;
  // The row below the invoice edit, where a dialog adds its own controls.
  int proximoTopo_ = 0;

 private:
  framework::Buscas buscas_;
};

}  // namespace embarque
