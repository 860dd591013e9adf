// Opening lines the host runs' UI scripts share.
#pragma once

namespace orders::testing {

// From the order list to the detail of the order in its second row, on tab
// "Invoices" with its first invoice's containers shown.
inline constexpr const char* kContainersDaSegundaOrdem =
    "form F_OrdemVendaExportacao\n"
    "pick grdOV \"row 2\"\n"
    "click B_Altera\n"
    "click B_Sair\n"
    "form F_OrdemVendaExportacaoDetalhe\n"
    "pick PageControl1 \"Invoices\"\n"
    "pick cxGrid1 \"DTVInvoice expand 1\"\n";

}  // namespace orders::testing
