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

// From the order list to a new purchase order of export order 4801 (the
// first row of company 1's open contract orders), its supplier and delivery
// forecast typed, on the tab "Condições Comerciais".
inline constexpr const char* kNovaCompraDaOrdem4801 =
    "form F_OrdemVendaExportacao\n"
    "pick grdOV \"row 1\"\n"
    "click B_Altera\n"
    "click B_Sair\n"
    "form F_OrdemVendaExportacaoDetalhe\n"
    "pick PageControl1 \"Ordem Compra\"\n"
    "click b_IncluirOrdemCompra\n"
    "click B_Sair\n"
    "form F_OrdemCompraDiretaDetalhe\n"
    "type edtFornecedor \"4501\"\n"
    "focus edtCategoria\n"
    "pick PageControl1 \"Condições Comerciais\"\n"
    "type edtPrevisaoEntrega \"20/01/2030\"\n";

}  // namespace orders::testing
