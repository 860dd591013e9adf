/*
 * Lays out the target-invoice row and turns the number in it into an invoice key. The constructor
 * places label, edit and search button, then leaves proximoTopo_ below them for a derived dialog.
 * The search takes its order from OrdemAtual and writes the choice into edInvoice as text, so
 * typed and chosen numbers alike are resolved by InvoiceDestino, which ends in Recusa when nothing
 * matches.
 */
#include "detail/destino_container.h"

#include <cmath>
#include <cstdint>

#include "detail/banco.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"

namespace embarque {
namespace {

// The invoice numbered :numero_invoice, among every invoice: the current
// order's first, then the lowest key. The statements carry no program tag.
constexpr const char* kInvoiceDestino =
    "SELECT I.ID_INVOICE FROM NAVIR_VEN.INVOICE I\n"
    " WHERE I.NUMERO_INVOICE = :numero_invoice\n"
    " ORDER BY CASE WHEN I.ID_ORDEM_VENDA = :id_ordem_venda THEN 0 ELSE 1 END, I.ID_INVOICE";

}  // namespace

DestinoContainer::DestinoContainer(DetalheDaOrdem& Detalhe) : detalhe_(Detalhe) {
  const int topo = 48;
  edInvoice = vcl::Create<vcl::TEdit>(*this, "edInvoice");
  lbInvoice = Linha("lbInvoice", "Invoice Destino", *edInvoice, topo, 160);
  buscas_.Cria(*this,
               {{.edit = "edInvoice",
                 .botao = "b_invoice",
                 .sql =
                     [] {
                       return std::string(
                           "SELECT NUMERO_INVOICE \"Invoice\", NUMERO_RESERVA \"Reserva\",\n"
                           "       NOME_NAVIO \"Navio\", NUMERO_BL \"No. BL\"\n"
                           "  FROM NAVIR_VEN.INVOICE\n"
                           " WHERE ID_ORDEM_VENDA = :ordem");
                     },
                 .valores =
                     [this] {
                       return framework::Valores{{"ordem", OrdemAtual()}};
                     },
                 .escolha = [this](const rtl::Variant& v) { edInvoice->SetText(v.AsString()); }}});
  b_invoice = buscas_.Botao("edInvoice");
  b_invoice->SetBounds(306, topo, 21, 21);
  // 78 with topo at 48, which makes the form 118 high; a dialog adding rows from here has to
  // enlarge it.
  proximoTopo_ = topo + 30;
  SetWidth(360);
  SetHeight(proximoTopo_ + 40);
}

vcl::TLabel* DestinoContainer::Linha(const char* nome, const char* legenda, vcl::TControl& c,
                                     int topo, int largura) {
  auto* rotulo = vcl::Create<vcl::TLabel>(*this, nome);
  rotulo->SetParent(this);
  rotulo->SetCaption(legenda);
  rotulo->SetBounds(8, topo + 3, 130, 16);
  c.SetParent(this);
  c.SetBounds(144, topo, largura, 21);
  return rotulo;
}

void DestinoContainer::b_invoiceClick(vcl::TObject*) { buscas_.Pesquisa("edInvoice"); }

// Forwards to the handler the edit holds, if there is one; installing this method as that handler
// would make it call itself.
void DestinoContainer::edInvoiceKeyDown(vcl::TObject* Sender, vcl::Word& Key,
                                        vcl::TShiftState Shift) {
  if (edInvoice->OnKeyDown) edInvoice->OnKeyDown(Sender, Key, Shift);
}

rtl::Variant DestinoContainer::OrdemAtual() const {
  const db::TField& f = detalhe_.Ordem().FieldByName("ID_ORDEM_VENDA");
  if (f.IsNull()) return rtl::Variant::Null();
  // Rounds the float to a whole key: 4200.9999 gives 4201, where a plain cast would give 4200.
  return rtl::Variant(static_cast<double>(std::llround(f.AsFloat())));
}

// Reads only the first row, so the statement's sort decides between equal numbers: with current
// order 10, its invoice 8 comes before invoice 5 of order 9. A Null order matches no row in the
// CASE, and the lowest key wins.
rtl::Variant DestinoContainer::InvoiceDestino() const {
  auto q = Consulta("Q_InvoiceDestino", kInvoiceDestino);
  q->ParamByName("numero_invoice").SetAsString(edInvoice->Text());
  q->ParamByName("id_ordem_venda").SetValue(detalhe_.Ordem().FieldByName("ID_ORDEM_VENDA").Value());
  q->Open();
  // Recusa throws, so the field below is read only when a row exists.
  if (q->IsEmpty()) Recusa(InvoiceInvalida());
  return q->FieldByName("ID_INVOICE").Value();
}

void DestinoContainer::Recusa(const char* texto) {
  vcl::MessageDlg(texto, vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
  throw rtl::EAbort();
}

void DestinoContainer::Informa(const char* texto) {
  vcl::MessageDlg(texto, vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
}

}  // namespace embarque
