// The invoice dialog's status history: the tab "Histórico" with the
// invoice's document dates and its entries, the entry dialog opened for
// one operation, the defaults and the check of an entry, and the invoice's
// status read back after every change (the database keeps it).
#include "U_OrdemVendaExportacaoDetalheInvoice.h"

#include <string>

#include "Controles.h"
#include "Grades.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacaoDetalheInvoiceHistorico.h"
#include "detail/banco.h"
#include "rtl/exceptions.h"
#include "vcl/forms.h"

namespace {

using T = framework::TipoControle;
using C = framework::TipoCelula;
using Form = TF_OrdemVendaExportacaoDetalheInvoice;

const char* const kSemSituacao = "É obrigatório informar a situação da Invoice!";

// Both dates belong to the invoice row, not to a history entry: CriaHistorico binds them to
// detalhe_.FonteInvoices(), so they are saved with the invoice.
const framework::Controle kDatas[] = {
    {"pnlHistorico", T::Date, "cxDBDateEdit9", "DATA_APROVACAO_DOCUMENTO", "Data Aprovação"},
    {"pnlHistorico", T::Date, "cxDBDateEdit10", "DATA_ASSINATURA_DOCUMENTO", "Data Assinatura"},
};

// The outer join (+) keeps entries whose situation is null or has no match; their
// DESCRICAO_SITUACAO is then null. That column comes from the join, which is why the insert and
// update statements below leave it out.
const char* const kHistoricoSQL =
    "SELECT /*PRG# 7309*/ H.ID_ORDEM_VENDA_HISTORICO, H.ID_INVOICE, H.DESCRICAO, H.DATA,\n"
    "       H.DATA_CRIACAO, H.USUARIO_CRIACAO, H.DATA_ALTERACAO, H.USUARIO_ALTERACAO,\n"
    "       H.ID_SITUACAO_INVOICE, S.DESCRICAO DESCRICAO_SITUACAO\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_HISTORICO H, NAVIR_VEN.SITUACAO_INVOICE S\n"
    " WHERE H.ID_INVOICE = :id_invoice\n"
    "   AND S.ID_SITUACAO_INVOICE(+) = H.ID_SITUACAO_INVOICE\n"
    " ORDER BY H.DATA";
const char* const kHistoricoInsereSQL =
    "INSERT /*PRG# 7309*/ INTO NAVIR_VEN.ORDEM_VENDA_HISTORICO\n"
    "  (ID_ORDEM_VENDA_HISTORICO, ID_INVOICE, DESCRICAO, DATA, DATA_CRIACAO, USUARIO_CRIACAO,\n"
    "   DATA_ALTERACAO, USUARIO_ALTERACAO, ID_SITUACAO_INVOICE)\n"
    "VALUES (:ID_ORDEM_VENDA_HISTORICO, :ID_INVOICE, :DESCRICAO, :DATA, :DATA_CRIACAO,\n"
    "        :USUARIO_CRIACAO, :DATA_ALTERACAO, :USUARIO_ALTERACAO, :ID_SITUACAO_INVOICE)";
// The row is found by the key as it was read (the OLD_ prefix), while SET writes the present field
// values, key included.
const char* const kHistoricoAlteraSQL =
    "UPDATE /*PRG# 7309*/ NAVIR_VEN.ORDEM_VENDA_HISTORICO\n"
    "   SET ID_ORDEM_VENDA_HISTORICO = :ID_ORDEM_VENDA_HISTORICO, ID_INVOICE = :ID_INVOICE,\n"
    "       DESCRICAO = :DESCRICAO, DATA = :DATA, DATA_CRIACAO = :DATA_CRIACAO,\n"
    "       USUARIO_CRIACAO = :USUARIO_CRIACAO, DATA_ALTERACAO = :DATA_ALTERACAO,\n"
    "       USUARIO_ALTERACAO = :USUARIO_ALTERACAO, ID_SITUACAO_INVOICE = :ID_SITUACAO_INVOICE\n"
    " WHERE ID_ORDEM_VENDA_HISTORICO = :OLD_ID_ORDEM_VENDA_HISTORICO";
const char* const kHistoricoExcluiSQL =
    "DELETE /*PRG# 7309*/ FROM NAVIR_VEN.ORDEM_VENDA_HISTORICO\n"
    " WHERE ID_ORDEM_VENDA_HISTORICO = :OLD_ID_ORDEM_VENDA_HISTORICO";
// Reads the situation stored on the invoice itself, not on its latest entry. The outer join still
// gives one row, with nulls, when the invoice has no situation. AtualizaSituacaoInvoice takes both
// columns by position, so their order matters.
const char* const kSituacaoSQL =
    "SELECT /*PRG# 7309*/ I.ID_SITUACAO_INVOICE, S.DESCRICAO\n"
    "  FROM NAVIR_VEN.INVOICE I, NAVIR_VEN.SITUACAO_INVOICE S\n"
    " WHERE I.ID_INVOICE = :id_invoice\n"
    "   AND S.ID_SITUACAO_INVOICE(+) = I.ID_SITUACAO_INVOICE";

using embarque::Consulta;

}  // namespace

// Creates the query with its write statements and event handlers first, then the controls of
// TabSheet5. The constructor must have created that tab sheet before, since the panels take it as
// their parent.
void Form::CriaHistorico() {
  Q_OrdemVendaHistorico = Consulta("Q_OrdemVendaHistorico", kHistoricoSQL);
  // With cached updates a post changes just the local rows; the three statements of the update
  // object run when the updates are applied.
  Q_OrdemVendaHistorico->SetCachedUpdates(true);
  Upd_OrdemVendaHistorico = std::make_unique<db::TUpdateSQL>();
  Upd_OrdemVendaHistorico->SetName("Upd_OrdemVendaHistorico");
  Upd_OrdemVendaHistorico->InsertSQL().SetText(kHistoricoInsereSQL);
  Upd_OrdemVendaHistorico->ModifySQL().SetText(kHistoricoAlteraSQL);
  Upd_OrdemVendaHistorico->DeleteSQL().SetText(kHistoricoExcluiSQL);
  Q_OrdemVendaHistorico->SetUpdateObject(Upd_OrdemVendaHistorico.get());
  DS_OrdemVendaHistorico = std::make_unique<db::TDataSource>();
  DS_OrdemVendaHistorico->SetDataSet(Q_OrdemVendaHistorico.get());
  // The key is drawn when the entry is started, not when it is posted, so a cancelled entry leaves
  // a gap in the sequence. The invoice id is copied from the current invoice row, which must
  // already have one; the creation time is the server's, not the workstation's.
  Q_OrdemVendaHistorico->AfterInsert = [this](db::TDataSet& ds) {
    ds.FieldByName("ID_ORDEM_VENDA_HISTORICO")
        .SetAsFloat(ProximoSequencial("NAVIR_VEN.SQ_ORDEM_VENDA_HISTORICO"));
    ds.FieldByName("ID_INVOICE").SetValue(F("ID_INVOICE").Value());
    ds.FieldByName("DATA_CRIACAO").SetAsDateTime(DataServidor().Value());
    ds.FieldByName("USUARIO_CRIACAO").SetAsString(UsuarioBanco());
  };
  // Stamps the change as soon as editing begins. Starting a new entry does not fire this event, so
  // its two change fields stay empty here.
  Q_OrdemVendaHistorico->AfterEdit = [](db::TDataSet& ds) {
    ds.FieldByName("DATA_ALTERACAO").SetAsDateTime(DataServidor().Value());
    ds.FieldByName("USUARIO_ALTERACAO").SetAsString(UsuarioBanco());
  };
  // Last check before an entry is accepted: one without a situation is refused with a message, and
  // the focus goes to the field to fill in if the entry dialog is showing.
  Q_OrdemVendaHistorico->BeforePost = [this](db::TDataSet& ds) {
    if (!ds.FieldByName("ID_SITUACAO_INVOICE").IsNull()) return;
    vcl::Application().MessageBox(kSemSituacao, "", vcl::MB_ICONWARNING);
    if (F_Historico != nullptr && F_Historico->Showing()) {
      // Setting the focus can raise when the control is hidden or disabled. The exception is
      // swallowed so that the Abort below is still reached.
      try {
        F_Historico->edtSituacao->SetFocus();
      } catch (const rtl::Exception&) {
      }
    }
    // Abort raises a silent exception: the post does not happen and the user sees no second
    // message.
    rtl::Abort();
  };

  auto* painel = vcl::Create<vcl::TPanel>(*this, "pnlHistorico");
  painel->SetParent(TabSheet5);
  painel->SetAlign(vcl::TAlign::alTop);
  framework::CriaControles(*this, &detalhe_.FonteInvoices(), kDatas);
  auto* botoes = vcl::Create<vcl::TPanel>(*this, "pnlBotoesHistorico");
  botoes->SetParent(TabSheet5);
  botoes->SetAlign(vcl::TAlign::alRight);
  // The click handler outlives this function, so it copies the method pointer; the outer lambda
  // uses references because it is called here alone.
  auto botao = [&](const char* nome, const char* texto, void (Form::*acao)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(botoes);
    b->SetCaption(texto);
    b->SetHint(texto);
    b->SetShowHint(true);
    b->OnClick = [this, acao](vcl::TObject* s) { (this->*acao)(s); };
    return b;
  };
  b_Add_Documento = botao("b_Add_Documento", "Inclui Item", &Form::b_Add_DocumentoClick);
  b_mod_Documento = botao("b_mod_Documento", "Altera Item", &Form::b_mod_DocumentoClick);
  b_exl_Documento = botao("b_exl_Documento", "Exclui Item", &Form::b_exl_DocumentoClick);

  // The description is a memo: its cell shows the first line, its pop-up
  // the whole text with a scroll bar (read-only, as the grid is).
  const framework::Grades g = framework::CriaGrades(
      *this,
      {{.grade = "cxGridHistorico",
        .lugar = "TabSheet5",
        .nome = "cxGridHistoricoDBTableView1",
        .fonte = DS_OrdemVendaHistorico.get(),
        .chave = "ID_ORDEM_VENDA_HISTORICO",
        .colunas = {{"DATA", "Data", C::Texto, "dd/mm/yyyy"},
                    {"DESCRICAO_SITUACAO", "Situação"},
                    {.campo = "DESCRICAO", .legenda = "Descrição", .tipo = C::Memo, .tamanho = 256},
                    {"DATA_CRIACAO", "Data Criação"},
                    {"USUARIO_CRIACAO", "Usuário Criação"},
                    {"DATA_ALTERACAO", "Data Alteração"},
                    {"USUARIO_ALTERACAO", "Usuário Alteração"}},
        .leitura = true}});
  // The names must match those in the description above, and the fields must be filled before the
  // double click and the pop-up menu are attached to them.
  g.Liga(cxGridHistorico, "cxGridHistorico");
  g.Liga(cxGridHistoricoDBTableView1, "cxGridHistoricoDBTableView1");
  // The double click goes through the button, so disabling the button blocks this way in as well.
  cxGridHistoricoDBTableView1->OnDblClick = [this](vcl::TObject*) {
    if (b_mod_Documento->Enabled()) b_mod_Documento->Click();
  };

  PopupMenuHistorico = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenuHistorico");
  cxGridHistorico->SetPopupMenu(PopupMenuHistorico);
  // Takes a pointer to the form's field instead of the button, so the button is looked up at the
  // moment of the click; a disabled one ignores its menu item and shortcut.
  auto item = [&](const char* nome, const char* texto, const char* atalho,
                  vcl::TSpeedButton* Form::*alvo) {
    vcl::TMenuItem* m = vcl::NewMenuItem(*this, nome, PopupMenuHistorico->Items(), texto, atalho);
    m->OnClick = [this, alvo](vcl::TObject*) {
      vcl::TSpeedButton* b = this->*alvo;
      if (b->Enabled()) b->Click();
    };
    return m;
  };
  item("NovoHistorico1", "&Novo", "Ins", &Form::b_Add_Documento);
  item("AlterarHistorico1", "&Alterar", "", &Form::b_mod_Documento);
  item("ExcluirHistorico1", "&Excluir", "Ctrl+S", &Form::b_exl_Documento);
  vcl::NewMenuItem(*this, "SairHistorico1", PopupMenuHistorico->Items(), "&Sair", "Esc")->OnClick =
      [this](vcl::TObject*) { B_Sair->Click(); };
}

// Reads the current invoice's entries afresh. Closing first makes the new parameter value take
// effect.
void Form::AbreHistorico() {
  Q_OrdemVendaHistorico->Close();
  Q_OrdemVendaHistorico->ParamByName("id_invoice").SetValue(F("ID_INVOICE").Value());
  Q_OrdemVendaHistorico->Open();
}

// Does nothing unless the invoice is still being inserted. In that case it is stored and put back
// into edit, so the user can go on typing in the same row.
void Form::GravaInvoiceNova() {
  db::TQuery& invoice = detalhe_.Invoices();
  if (invoice.Active() && invoice.State() == db::dsInsert) {
    Grava();
    invoice.Edit();
  }
}

// Modo is 0 for a new entry, 1 for a change and anything else for a deletion, as the three click
// handlers pass it. On an empty history, modes 1 and 2 just create and release the dialog.
void Form::OperacaoHistorico(int Modo) {
  // An entry names its invoice: a new invoice is stored first.
  if (Modo == 0) GravaInvoiceNova();
  auto* dialogo = vcl::Create<TF_OrdemVendaExportacaoDetalheInvoiceHistorico>(
      *this, "F_OrdemVendaExportacaoDetalheInvoiceHistorico", *DS_OrdemVendaHistorico);
  F_Historico = dialogo;
  // The pointer is cleared before the dialog is freed, so that BeforePost cannot reach a destroyed
  // form. The situation is read back on success and on failure alike.
  auto libera = [&] {
    F_Historico = nullptr;
    dialogo->Free();
    AtualizaSituacaoInvoice();
  };
  try {
    db::TQuery& historico = *Q_OrdemVendaHistorico;
    if (!historico.Active()) AbreHistorico();
    if (Modo == 0) {
      dialogo->NovoRegistro(historico);
    } else if (!historico.IsEmpty() && Modo == 1) {
      // Example: integration 1 and permission 0 open the entry read-only; 1 and 1, or integration
      // 0, leave it editable. A missing parameter counts as 0.
      if (ParametroNumero("UTILIZA_INTEGRACAO_OSGT") != 0 &&
          ParametroNumero("OSGT_PERMITE_EDITAR_INVOICE") != 1) {
        dialogo->SomenteLeitura();
      }
      dialogo->AlteraRegistro(historico);
    } else if (!historico.IsEmpty()) {
      dialogo->ExcluiRegistro(historico, true, 0);
    }
  } catch (...) {
    // Cleans up and rethrows, so an Abort or a database error still reaches the caller.
    libera();
    throw;
  }
  libera();
}

void Form::b_Add_DocumentoClick(vcl::TObject*) { OperacaoHistorico(0); }
void Form::b_mod_DocumentoClick(vcl::TObject*) { OperacaoHistorico(1); }
void Form::b_exl_DocumentoClick(vcl::TObject*) { OperacaoHistorico(2); }

// Copies the stored situation into the open invoice row so that the dialog shows it. An invoice
// that is not yet in the database yields no row and keeps what it has.
void Form::AtualizaSituacaoInvoice() {
  db::TQuery& invoice = detalhe_.Invoices();
  if (!invoice.Active()) return;
  auto q = Consulta("Q_SituacaoInvoice", kSituacaoSQL);
  q->ParamByName("id_invoice").SetValue(F("ID_INVOICE").Value());
  q->Open();
  if (q->IsEmpty()) return;
  // The fields accept values only in edit or insert state. If the row cannot be edited, the error
  // is swallowed and the EmEdicao test below ends the method without writing.
  if (invoice.State() != db::dsInsert && invoice.State() != db::dsEdit) {
    try {
      invoice.Edit();
    } catch (const rtl::Exception&) {
    }
  }
  if (!EmEdicao()) return;
  // Position 0 is the situation's id and 1 its description; nulls are copied too, which empties
  // both fields.
  F("ID_SITUACAO_INVOICE").SetValue(q->Fields(0).Value());
  F("DESCRICAO_SITUACAO").SetValue(q->Fields(1).Value());
}
