/*
 * Moves the current container by rewriting its ID_INVOICE on the order detail's own dataset, so
 * the checks tied to that dataset's post apply.
 */
#include "U_OrdemVendaExportacaoDetalheMoverContainer.h"

#include "db/dataset.h"

TF_OrdemVendaExportacaoDetalheMoverContainer::TF_OrdemVendaExportacaoDetalheMoverContainer(
    DetalheDaOrdem& Detalhe)
    : DestinoContainer(Detalhe) {
  SetCaption("Mover Container...");
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

void TF_OrdemVendaExportacaoDetalheMoverContainer::FormShow(vcl::TObject*) {
  edInvoice->SetText("");
}

void TF_OrdemVendaExportacaoDetalheMoverContainer::SpeedButton2Click(vcl::TObject* Sender) {
  const rtl::Variant destino = InvoiceDestino();
  db::TQuery& container = detalhe_.Containers();
  db::TField& invoice = container.FieldByName("ID_INVOICE");
  // Compared before Edit, so a refusal leaves the row unedited. A container with a null invoice
  // passes.
  if (!invoice.IsNull() && invoice.AsFloat() == destino.AsDouble()) Recusa(JaPertence());
  container.Edit();
  invoice.SetValue(destino);
  try {
    container.Post();
  } catch (...) {
    // A refused or failed post leaves the row under its own invoice.
    if (container.State() == db::dsEdit) container.Cancel();
    throw;
  }
  // Read again only after the post has succeeded, so the lists show the new owner.
  detalhe_.ReabreInvoices();
  detalhe_.ReabreContainers();
  Informa(Movido());
  // The base's OK comes last: an exception earlier never reaches it.
  TFilter5::SpeedButton2Click(Sender);
}
