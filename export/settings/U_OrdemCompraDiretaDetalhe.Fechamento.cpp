// The purchase-order detail's save check, closing (approved at once within
// the user's authority, else sent to approval) and reopening, and the
// authority itself.
#include "U_OrdemCompraDiretaDetalhe.h"

#include "U_Global_Library.h"
#include "U_NAVIR7.h"
#include "U_OrdemCompraDireta.h"
#include "detail/compra_detalhe.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

namespace {

namespace texto = compra::texto;
using compra::Recusa;

void Mostra(const std::string& mensagem, vcl::TMsgDlgType tipo) {
  vcl::MessageDlg(mensagem, tipo, {vcl::TMsgDlgBtn::mbOK});
}

// Only an explicit yes counts: a dialog closed in some other way answers no.
bool Pergunta(const char* pergunta) {
  return vcl::MessageDlg(pergunta, vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNo) == vcl::mrYes;
}

// The approval and reopening blocks, bound to the order's key.
void ExecutaBloco(const char* bloco, const rtl::Variant& sequencial, const std::string* usuario) {
  auto q = framework::detail::NovaConsultaXE({bloco});
  q->ParamByName("SEQUENCIAL_ORDEM_COMPRA").SetValue(sequencial);
  // Reabre passes a null usuario, since its block is run without a USUARIO value; only the
  // approval in Fecha binds one.
  if (usuario != nullptr) q->ParamByName("USUARIO").SetAsString(*usuario);
  q->ExecSQL();
}

}  // namespace

// Runs its three checks one after the other without stopping at the first failure, so one call can
// show up to three messages. An order that can't be changed passes unchecked, which means callers
// can't take true as proof that the fields are filled.
bool TF_OrdemCompraDiretaDetalhe::ValidaGravacao() {
  if (!permiteAlteracao) return true;
  bool valida = true;
  // Has to come before the comparison below, because it may write a new VALOR_TOTAL into the order
  // row.
  AtualizaTotais();
  db::TFDQuery& parcelas = *Q_CondicaoPagamento;
  // Reopened so that TOTAL_PARCELAS reflects the stored instalments. With no instalment the sum
  // counts as 0, so an order of 100.00 without instalments fails and an order of 0.00 passes.
  parcelas.Close();
  parcelas.Open();
  const double total_parcelas = compra::Arredonda(
      parcelas.IsEmpty() ? 0 : parcelas.FieldByName("TOTAL_PARCELAS").AsFloat(), 2);
  const double total = compra::Arredonda(F("VALOR_TOTAL").AsFloat(), 2);
  // The exact comparison of doubles works only because both sides went through the same rounding
  // to 2 places: 100.004 against 100.00 counts as equal, 100.01 does not.
  if (total_parcelas != total) {
    GravaEAltera();
    Mostra(texto::kParcelasDivergentes + rtl::FormatFloat(compra::kFormatoValor, total_parcelas) +
               texto::kParcelasDivergentesMeio + rtl::FormatFloat(compra::kFormatoValor, total) +
               texto::kParcelasDivergentesFim,
           vcl::TMsgDlgType::mtError);
    valida = false;
  }
  // Asked for only when SOLICITA_JUSTIFICATIVA is 1; a text of length 9 is refused and one of 10
  // passes.
  if (F("SOLICITA_JUSTIFICATIVA").AsInteger() == 1 && rtl::Length(mmoJustificativa->Text()) < 10) {
    Mostra(texto::kJustificativa, vcl::TMsgDlgType::mtWarning);
    valida = false;
  }
  // Only null and negative values fail here. A value of 0 passes and is caught later by the
  // stricter test in Fecha.
  if (F("PREVISAO_ENTREGA").IsNull() || F("PREVISAO_ENTREGA").AsFloat() < 0) {
    Mostra(texto::kSemPrazoEntrega, vcl::TMsgDlgType::mtError);
    valida = false;
  }
  return valida;
}

// Decides in up to three queries. A special authority found for the item's family and group and
// the order's company selects the special limit, otherwise the company's general limit applies; if
// the chosen limit gives no row count above 0, the workflow approvers are tried last.
bool TF_OrdemCompraDiretaDetalhe::PossuiAlcada() {
  const std::string usuario = UsuarioBancoXE();
  const rtl::Variant total = F("VALOR_TOTAL").Value();
  // Reads just the first column of the first row, so each statement passed in must return its
  // count there.
  auto conta = [](const char* sql, const std::function<void(db::TCustomSQLDataSet&)>& vincula) {
    auto q = framework::detail::NovaConsultaXE({sql});
    vincula(*q);
    q->Open();
    return q->Fields(0).AsFloat();
  };
  auto especial = framework::detail::NovaConsultaXE({compra::kAlcadaEspecialSQL});
  // Family and group come from the row on which Q_ItemCompra stands. When the items are closed or
  // empty both parameters are bound as null, so the query still runs with the company alone.
  const bool com_item = Q_ItemCompra->Active() && !Q_ItemCompra->IsEmpty();
  especial->ParamByName("CODIGO_FAMILIA")
      .SetValue(com_item ? Q_ItemCompra->FieldByName("CODIGO_FAMILIA").Value()
                         : rtl::Variant::Null());
  especial->ParamByName("CODIGO_GRUPO")
      .SetValue(com_item ? Q_ItemCompra->FieldByName("CODIGO_GRUPO").Value()
                         : rtl::Variant::Null());
  especial->ParamByName("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
  especial->Open();
  const double sequencial =
      especial->IsEmpty() ? 0 : especial->FieldByName("SEQUENCIAL_ALCADA_ESPECIAL").AsFloat();
  bool pode = false;
  // A special authority replaces the general limit: if the user isn't within it, kLimiteSQL is not
  // tried.
  if (sequencial > 0) {
    pode = conta(compra::kLimiteEspecialSQL, [&](db::TCustomSQLDataSet& q) {
             q.ParamByName("SEQUENCIAL_ALCADA_ESPECIAL").SetAsFloat(sequencial);
             q.ParamByName("CODIGO_USUARIO").SetAsString(usuario);
             q.ParamByName("VALOR_TOTAL").SetValue(total);
           }) > 0;
  } else {
    pode = conta(compra::kLimiteSQL, [&](db::TCustomSQLDataSet& q) {
             q.ParamByName("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
             q.ParamByName("CODIGO_USUARIO").SetAsString(usuario);
             q.ParamByName("VALOR_TOTAL").SetValue(total);
           }) > 0;
  }
  if (pode) return true;
  // An approver of the purchase workflow approves whatever the limits.
  return conta(compra::kAprovadorSQL, [&](db::TCustomSQLDataSet& q) {
           q.ParamByName("ID_TABELA_BASE").SetAsFloat(2);
           q.ParamByName("ATIVO").SetAsFloat(1);
           q.ParamByName("OPERACAO").SetAsString("A");
           q.ParamByName("USERNAME").SetAsString(usuario);
         }) > 0;
}

// Returns false only when ValidaGravacao fails. Answering no to the question still returns true,
// so the controls are refreshed here and the caller goes on to GravaEAltera.
bool TF_OrdemCompraDiretaDetalhe::Fecha() {
  if (Pergunta(texto::kConfirmaFechamento)) {
    // A failing check ends the whole handler.
    if (!ValidaGravacao()) return false;
    // Needed besides ValidaGravacao, which lets 0 through and checks nothing when permiteAlteracao
    // is false.
    if (!(F("PREVISAO_ENTREGA").AsFloat() > 0)) Recusa(texto::kSemPrevisao);
    if (!lista_.possuiItens(F("NUMERO_ORDEM_COMPRA").AsFloat(), F("ANO_ORDEM_COMPRA").AsFloat())) {
      Recusa(texto::kSemItens);
    }
    db::TFDQuery& t = *lista_.MainTable;
    if (PossuiAlcada()) {
      const std::string usuario = UsuarioBancoXE();
      // The block runs before the row is touched, so an error in it leaves SITUACAO_COMPRA and
      // ENVIADA unchanged.
      ExecutaBloco(compra::kAprovaSQL, F("SEQUENCIAL_ORDEM_COMPRA").Value(), &usuario);
      if (!TabelaEmEdicao()) t.Edit();
      F("SITUACAO_COMPRA").SetAsString(texto::kAguardando);
      F("ENVIADA").SetAsFloat(1);
    } else {
      // The list's checks are skipped for an order that waits for approval.
      if (!TabelaEmEdicao()) t.Edit();
      F("WORKFLOW").SetAsFloat(1);
      F("SITUACAO_COMPRA").SetAsString(texto::kLiberado);
    }
    Grava();
    B_FecharReabrir->SetCaption(texto::kReabrir);
    // From here on ValidaGravacao passes without checking, and AtualizaTotais rereads the items
    // but no longer writes totals into the order.
    permiteAlteracao = false;
    Altera();
  }
  HabilitaEdicao();
  CorSituacao();
  return true;
}

// Undoes either way of closing: ENVIADA is cleared for an order approved at once and WORKFLOW for
// one sent to approval. The database block goes first, so if it fails the row, the caption and
// permiteAlteracao all stay as they were.
void TF_OrdemCompraDiretaDetalhe::Reabre() {
  ExecutaBloco(compra::kReabreSQL, F("SEQUENCIAL_ORDEM_COMPRA").Value(), nullptr);
  if (!TabelaEmEdicao()) lista_.MainTable->Edit();
  F("WORKFLOW").SetAsFloat(0);
  F("SITUACAO_COMPRA").SetAsString(texto::kPendente);
  F("ENVIADA").SetAsFloat(0);
  Grava();
  Altera();
  B_FecharReabrir->SetCaption(texto::kFechar);
  permiteAlteracao = true;
  HabilitaEdicao();
  CorSituacao();
}

// The button's caption is the state that picks between closing and reopening, so Fecha and Reabre
// must keep it in step with the order.
void TF_OrdemCompraDiretaDetalhe::B_FecharReabrirClick(vcl::TObject*) {
  if (!B_FecharReabrir->Enabled()) return;
  if (B_FecharReabrir->Caption() == texto::kFechar) {
    if (!Fecha()) return;
  } else {
    // A no ends the handler here, without the GravaEAltera that follows a declined closing.
    if (!Pergunta(texto::kConfirmaReabertura)) return;
    Reabre();
  }
  GravaEAltera();
}
