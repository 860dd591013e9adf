// The order list's advanced search: the invoice locator, and what its
// chosen row opens: the order's detail, the invoice dialog on the invoice,
// or the container dialog on the container, the list moved to the row's
// order first (the dialogs read the list's current order).
#include "U_OrdemVendaExportacao.h"

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "U_OrdemVendaExportacaoDetalheInvoice.h"
#include "U_OrdemVendaLocalizaInvoice.h"
#include "rtl/text.h"
#include "vcl/forms.h"

namespace {

const char* const kForaDaLista = "A Ordem de Venda não está na lista com os filtros escolhidos.";

}  // namespace

void TF_OrdemVendaExportacao::CriaLocalizaInvoice() {
  B_LocalizaInvoice = vcl::Create<vcl::TSpeedButton>(*this, "B_LocalizaInvoice");
  B_LocalizaInvoice->SetParent(ToolBar1);
  B_LocalizaInvoice->SetCaption("Pes&quisa Avançada");
  B_LocalizaInvoice->SetHint("Localizar Invoice");
  B_LocalizaInvoice->SetShowHint(true);
  B_LocalizaInvoice->OnClick = [this](vcl::TObject* s) { B_LocalizaInvoiceClick(s); };
  auto* divisor = vcl::Create<vcl::TPanel>(*this, "Separator_LocalizaInvoice");
  divisor->SetParent(ToolBar1);
  // "&Sair" stands right after the divider.
  B_Sair->SetParent(nullptr);
  B_Sair->SetParent(ToolBar1);
}

bool TF_OrdemVendaExportacao::VaiParaOrdem(const rtl::Variant& ordem) {
  if (MainTable->Active() && MainTable->Locate("ID_ORDEM_VENDA", ordem)) return true;
  B_LocalizaClick(this);
  if (MainTable->Active() && MainTable->Locate("ID_ORDEM_VENDA", ordem)) return true;
  vcl::Application().MessageBox(kForaDaLista, kTituloAdvertencia, vcl::MB_OK | vcl::MB_ICONWARNING);
  return false;
}

void TF_OrdemVendaExportacao::B_LocalizaInvoiceClick(vcl::TObject*) {
  const std::string situacao = RdBtnAbertas->Checked()    ? "A"
                               : RdBtnFechadas->Checked() ? "F"
                                                          : "AB";
  auto* localiza = vcl::Create<TF_OrdemVendaLocalizaInvoice>(
      *this, "F_OrdemVendaLocalizaInvoice", situacao, DBLookupComboBox1->KeyValue());
  auto abre = [&] {
    if (localiza->ShowModal() != vcl::mrYes) return;
    const std::string acao = rtl::UpperCase(localiza->cbAcao->Text());
    if (acao != "ORDEM VENDA" && acao != "INVOICE" && acao != "CONTAINER") return;
    db::TQuery& r = *localiza->Q_Pesquisa;
    if (!VaiParaOrdem(r.FieldByName("ID_ORDEM_VENDA").Value())) return;
    if (acao == "ORDEM VENDA") {
      if (!MainTable->IsEmpty()) B_AlteraClick(this);
      return;
    }
    TF_OrdemVendaExportacaoDetalhe& d = *Detalhe();
    d.Q_ParametroExportacao->Close();
    d.Q_ParametroExportacao->ParamByName("codigo_empresa")
        .SetValue(r.FieldByName("Cód. Empresa OV").Value());
    d.Q_ParametroExportacao->Open();
    const rtl::Variant fob =
        d.Q_ParametroExportacao->IsEmpty()
            ? rtl::Variant(0)
            : d.Q_ParametroExportacao->FieldByName("UTILIZA_VALOR_BASE_FOB").Value();
    db::TQuery& invoices = *d.Q_Invoice;
    auto abre_invoices = [&](const rtl::Variant& invoice) {
      invoices.Close();
      invoices.ParamByName("id_ordem_venda").SetValue(r.FieldByName("ID_ORDEM_VENDA").Value());
      if (invoice.IsNull()) {
        invoices.ParamByName("id_invoice").Clear();
      } else {
        invoices.ParamByName("id_invoice").SetValue(invoice);
      }
      invoices.ParamByName("utiliza_valor_base_fob").SetValue(fob.IsNull() ? rtl::Variant(0) : fob);
      invoices.Open();
    };
    if (acao == "INVOICE") {
      auto* dialogo = d.dlgInvoice.Get();
      dialogo->B_Novo->SetEnabled(false);
      auto fim = [&] {
        dialogo->B_Novo->SetEnabled(true);
        // The order's invoices are all listed again.
        abre_invoices(rtl::Variant());
      };
      try {
        abre_invoices(r.FieldByName("ID_INVOICE").Value());
        dialogo->MainTable = &invoices;
        if (invoices.State() != db::dsEdit && invoices.State() != db::dsInsert) invoices.Edit();
        dialogo->ShowModal();
      } catch (...) {
        fim();
        throw;
      }
      fim();
      return;
    }
    // The container: the order's invoices on the container's own invoice,
    // the order's containers on the container.
    abre_invoices(rtl::Variant());
    invoices.Locate("ID_INVOICE", r.FieldByName("ID_INVOICE").Value());
    d.CarregaContainers();
    if (!d.Q_Container->IsEmpty()) {
      try {
        d.Q_Container->Locate("ID_CONTAINER", r.FieldByName("ID_CONTAINER").Value(),
                              {db::TLocateOption::loPartialKey});
      } catch (const rtl::Exception&) {
      }
    }
    TF_OrdemVendaExportacaoDetalheContainer& dialogo = d.DialogoContainer();
    dialogo.B_Novo->SetEnabled(false);
    try {
      dialogo.AlteraRegistro(*d.Q_Container);
    } catch (...) {
      dialogo.B_Novo->SetEnabled(true);
      throw;
    }
    dialogo.B_Novo->SetEnabled(true);
  };
  try {
    abre();
  } catch (...) {
    localiza->Free();
    throw;
  }
  localiza->Free();
}
