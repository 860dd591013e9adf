// UI script lines the clerks' tests share: a new export order saved from a
// proforma; in an order's detail, the order's agent, a new invoice with its
// booking and vessel, and a warehouse container on it with two product lines
// (products 1010 and 2020, 12,500 and 2,000), each dialog saved.
#pragma once

#include <string>

namespace chain {

// In a new order's detail (its block under way): a contract order of direct
// export from the proforma "PF-`proforma`/26", saved, and the question of
// the proforma's products answered Yes (the proforma's items become the
// order's).
inline std::string SaveFromProforma(const std::string& proforma) {
  return "pick rgCategoria \"Com Contrato\"\n"
         "pick rdgTipo \"Exportação Direta\"\n"
         "type edtProforma \"PF-" +
         proforma +
         "/26\"\n"
         "focus DBEdit1\n"
         "click B_Grava\n"
         "dialog confirmation \"O número do proforma foi alterado, essa alteração irá alterar os"
         " produtos conforme a nova Proforma, deseja continuar? \"\n"
         "answer Yes\n";
}

// The container dialog's block and its two container-product dialogs: a
// warehouse container `container` (its number as typed) with warehouse and
// carrier 3401, plate ABC1D23 and seal `seal`, saved, then products 1010
// (12,500) and 2020 (2,000) on loading sequence 1, each saved.
inline std::string ContainerWithTwoProducts(const std::string& container, const std::string& seal) {
  return "form F_OrdemVendaExportacaoDetalheContainer\n"
         "type DBEdit1 \"" +
         container +
         "\"\n"
         "pick cxDBRadioGroup1 \"Armazem\"\n"
         "type DBEdit2 \"3401\"\n"
         "type DBEdit10 \"3401\"\n"
         "type DBEdit11 \"ABC1D23\"\n"
         "type DBEdit3 \"" +
         seal +
         "\"\n"
         "focus DBEdit1\n"
         "pick PageControl1 \"Produtos\"\n"
         "click b_adiciona\n"
         "click b_adiciona\n"
         "click B_Grava\n"
         "form F_OrdemVendaExportacaoDetalheContainerProduto\n"
         "type dbCodProduto \"1010\"\n"
         "type dbQtd \"12500\"\n"
         "click B_Grava\n"
         "form F_OrdemVendaExportacaoDetalheContainerProduto\n"
         "type dbCodProduto \"2020\"\n"
         "type dbQtd \"2000\"\n"
         "click B_Grava\n";
}

// The detail form's block (from its "form" line) and the invoice, container
// and container-product dialogs it opens. `k` tells the clerk's texts apart
// (booking "BKG-k", vessel "Navio k", loading note "LC-k"); `container` is the
// container's number as typed (four letters, six digits and the check
// digit). `then` are the detail's lines after the container was added,
// before it is left (B_Sair).
inline std::string InvoiceAndContainer(const std::string& k, const std::string& container,
                                       const std::string& then = "") {
  return "form F_OrdemVendaExportacaoDetalhe\n"
         "type DBEdit12 \"1\"\n"
         "focus DBEdit1\n"
         "pick PageControl1 \"Invoices\"\n"
         "click b_adiciona\n"
         "pick cxGrid1 \"DTVInvoice expand 1\"\n"
         "pick cxGrid1 \"DTVContainer focus\"\n"
         "click b_adiciona\n" +
         then +
         "click B_Sair\n"
         "form F_OrdemVendaExportacaoDetalheInvoice\n"
         "type DBEdit1 \"BKG-" +
         k +
         "\"\n"
         "type DBEdit2 \"Navio " +
         k +
         "\"\n"
         "click B_Grava\n" +
         ContainerWithTwoProducts(container, "LC-" + k);
}

}  // namespace chain
