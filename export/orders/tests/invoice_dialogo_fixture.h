// The invoice dialog opened from the order detail's invoices tab, on the
// demo database: opening an invoice by "Altera Item" and leaving it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "U_OrdemVendaExportacaoDetalheInvoice.h"
#include "ordem_fixture.h"

namespace orders::testing {

using Dialogo = TF_OrdemVendaExportacaoDetalheInvoice;
using Passos =
    std::function<void(vcl::ScriptedDriver::Expectation&, TF_OrdemVendaExportacaoDetalhe&)>;

inline const char* const kDialogo = "F_OrdemVendaExportacaoDetalheInvoice";

class DialogoTest : public OrdemTest {
 protected:
  // Opens invoice `invoice` of order `ordem` by "Altera Item"; `passos`
  // drive the dialog and leave it. `mensagens` come before it is driven
  // (they are shown while it is being shown).
  void Altera(int ordem, int invoice, const Passos& passos,
              const std::vector<std::string>& mensagens = {}) {
    Abre(ordem, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      AlteraNoDetalhe(d, invoice, passos, mensagens);
    });
  }
  void AlteraNoDetalhe(TF_OrdemVendaExportacaoDetalhe& d, int invoice, const Passos& passos,
                       const std::vector<std::string>& mensagens = {}) {
    d.PageControl1->UserPick("Invoices");
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(static_cast<double>(invoice))));
    for (const std::string& m : mensagens) {
      driver_.ExpectDialog(vcl::DialogKind::Confirmation, m);
    }
    auto& e = driver_.ExpectForm(kDialogo);
    passos(e, d);
    d.b_modifica->Click();
  }
  static Dialogo& De(vcl::TCustomForm& f) { return dynamic_cast<Dialogo&>(f); }
  // Leaves the dialog without storing its changes.
  static void Desiste(vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe& d) {
    e.Run([&d](vcl::TCustomForm&) { d.Q_Invoice->Cancel(); }).Click("B_Sair");
  }
  static std::string Campo(TF_OrdemVendaExportacaoDetalhe& d, const char* campo) {
    return d.Q_Invoice->FieldByName(campo).AsString();
  }
};

}  // namespace orders::testing
