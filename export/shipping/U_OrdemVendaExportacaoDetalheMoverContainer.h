// Unit U_OrdemVendaExportacaoDetalheMoverContainer:
// TF_OrdemVendaExportacaoDetalheMoverContainer ("Mover Container..."), the
// OK/Cancel dialog that moves the order detail's current container to the
// invoice typed or chosen in "Invoice Destino". The order detail creates it
// with itself and shows it modally from its move button and menu item.
#pragma once

#include "DetalheDaOrdem.h"
#include "detail/destino_container.h"

class TF_OrdemVendaExportacaoDetalheMoverContainer : public embarque::DestinoContainer {
 public:
  static const char* JaPertence() { return "Este container já pertence a esta invoice !"; }
  static const char* Movido() { return "Container movido de invoice com sucesso !"; }

  explicit TF_OrdemVendaExportacaoDetalheMoverContainer(DetalheDaOrdem& Detalhe);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalheMoverContainer"; }

  // The invoice number cleared.
  void FormShow(vcl::TObject* Sender);
  // The target looked up, the container's own invoice refused, the row
  // posted under the target through the order detail's container rules,
  // the invoices, containers and their products read again; then the
  // success message and the base's OK.
  void SpeedButton2Click(vcl::TObject* Sender) override;
};
