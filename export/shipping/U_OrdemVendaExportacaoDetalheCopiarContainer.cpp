#include "U_OrdemVendaExportacaoDetalheCopiarContainer.h"

#include "detail/banco.h"

namespace {

constexpr const char* kCopiar[] = {
    "BEGIN", "  navir_ven.pkg_container.copiar(:id_container, :id_invoice_destino, :quantidade); ",
    "END;"};

}  // namespace

TF_OrdemVendaExportacaoDetalheCopiarContainer::TF_OrdemVendaExportacaoDetalheCopiarContainer(
    DetalheDaOrdem& Detalhe)
    : DestinoContainer(Detalhe) {
  SetCaption("Copiar Container...");
  VexlorQuantidade = vcl::Create<vcl::TSpinEdit>(*this, "VexlorQuantidade");
  lbQuantidade =
      Linha("lbQuantidade", "Quantidade Ocorrências", *VexlorQuantidade, proximoTopo_, 80);
  VexlorQuantidade->SetMinValue(1);
  VexlorQuantidade->SetMaxValue(9999);
  VexlorQuantidade->SetValue(1);
  SetHeight(proximoTopo_ + 70);
  OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

void TF_OrdemVendaExportacaoDetalheCopiarContainer::FormShow(vcl::TObject*) {
  edInvoice->SetText("");
  VexlorQuantidade->SetValue(1);
}

void TF_OrdemVendaExportacaoDetalheCopiarContainer::SpeedButton2Click(vcl::TObject* Sender) {
  const rtl::Variant destino = InvoiceDestino();
  db::TQuery& container = detalhe_.Containers();
  auto bloco = embarque::Consulta("Q_CopiaContainer", "");
  bloco->SQL().Clear();
  for (const char* linha : kCopiar) bloco->SQL().Add(linha);
  bloco->ParamByName("id_container").SetAsFloat(container.FieldByName("ID_CONTAINER").AsFloat());
  bloco->ParamByName("id_invoice_destino").SetAsFloat(destino.AsDouble());
  bloco->ParamByName("quantidade").SetAsInteger(VexlorQuantidade->Value());
  bloco->ExecSQL();
  if (detalhe_.Invoices().Locate("ID_INVOICE", destino)) detalhe_.RecalculaTotais();
  detalhe_.ReabreContainers();
  Informa(Copiado());
  TFilter5::SpeedButton2Click(Sender);
}
