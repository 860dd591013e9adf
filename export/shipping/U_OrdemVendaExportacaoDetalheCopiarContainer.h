// Unit U_OrdemVendaExportacaoDetalheCopiarContainer:
// TF_OrdemVendaExportacaoDetalheCopiarContainer ("Copiar Container..."), the
// OK/Cancel dialog that makes "Quantidade Ocorrências" copies of the order
// detail's current container under the invoice typed or chosen in "Invoice
// Destino", through NAVIR_VEN.PKG_CONTAINER.COPIAR. The order detail creates
// it with itself and shows it modally from its copy button and menu item.
#pragma once

#include "DetalheDaOrdem.h"
#include "detail/destino_container.h"
#include "vcl/spin.h"

class TF_OrdemVendaExportacaoDetalheCopiarContainer : public embarque::DestinoContainer {
 public:
  static const char* Copiado() { return "Cópia efetuada com sucesso !"; }

  explicit TF_OrdemVendaExportacaoDetalheCopiarContainer(DetalheDaOrdem& Detalhe);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalheCopiarContainer"; }

  // The invoice number cleared, one copy.
  void FormShow(vcl::TObject* Sender);
  // The target looked up (the container's own invoice is allowed), the
  // copies made by the procedure, the target's totals recomputed when it is
  // one of the order's invoices, the containers and their products read
  // again; then the success message and the base's OK.
  void SpeedButton2Click(vcl::TObject* Sender) override;

  vcl::TLabel* lbQuantidade;
  vcl::TSpinEdit* VexlorQuantidade;  // 1 to 9999
};
