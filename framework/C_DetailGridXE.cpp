/*
 * The second generation's record form: the same flow over the shared record core, for TFDQuery.
 * The caller's query goes into MainTable first, and the core then works on it through the
 * overrides here, so the order of calls matters as much as the query itself. Questions use fixed
 * texts through vcl::MessageDlg, with no translator, and saving and deleting both pass ComOnCommit
 * to the core's transaction.
 */
#include "C_DetailGridXE.h"

#include "U_Global_Library.h"
#include "U_NAVIR7.h"
#include "db/errors.h"
#include "detail/registro.h"
#include "rtl/exceptions.h"

TCF_DetailGridXE::TCF_DetailGridXE() {
  Detail_PopupMenu = vcl::Create<vcl::TPopupMenu>(*this, "Detail_PopupMenu");
  // The form's menu and the child grid's menu share no shortcut: Ins starts a new record, while
  // Ctrl+Ins adds a child row. Keep them distinct when adding items.
  Novo1 = vcl::NewMenuItem(*this, "Novo1", Detail_PopupMenu->Items(), "&Novo", "Ins");
  Grava1 = vcl::NewMenuItem(*this, "Grava1", Detail_PopupMenu->Items(), "&Grava", "Ctrl+S");
  N1 = vcl::NewMenuItem(*this, "N1", Detail_PopupMenu->Items(), "-");
  Sair1 = vcl::NewMenuItem(*this, "Sair1", Detail_PopupMenu->Items(), "&Sair", "Ctrl+F4");
  Child_PopupMenu = vcl::Create<vcl::TPopupMenu>(*this, "Child_PopupMenu");
  Adiciona1 =
      vcl::NewMenuItem(*this, "Adiciona1", Child_PopupMenu->Items(), "&Adiciona", "Ctrl+Ins");
  Modifica1 =
      vcl::NewMenuItem(*this, "Modifica1", Child_PopupMenu->Items(), "&Modifica", "Ctrl+Enter");
  Exclui1 = vcl::NewMenuItem(*this, "Exclui1", Child_PopupMenu->Items(), "&Exclui", "Ctrl+Del");
  SetPopupMenu(Detail_PopupMenu);

  // ToolBar1 is not created in this constructor, so it has to be in place before the body runs.
  // The method pointer dispatches virtually, which lets a descendant override a click without
  // rebinding the button.
  auto botao = [this](std::string_view name, std::string caption, std::string hint,
                      void (TCF_DetailGridXE::*handler)(vcl::TObject*)) {
    return framework::detail::CriaBotao(
        *this, ToolBar1, name, std::move(caption), std::move(hint),
        [this, handler](vcl::TObject* sender) { (this->*handler)(sender); });
  };
  B_Novo = botao("B_Novo", "&Novo", "Gravar e inserir um registro", &TCF_DetailGridXE::B_NovoClick);
  B_Grava = botao("B_Grava", "&Grava", "Gravar e fechar a tela", &TCF_DetailGridXE::B_GravaClick);
  Template_Separator2 = vcl::Create<vcl::TPanel>(*this, "Template_Separator2");
  Template_Separator2->SetParent(ToolBar1);
  B_Sair = botao("B_Sair", "&Sair", "Fechar a janela", &TCF_DetailGridXE::B_SairClick);

  OnActivate = [this](vcl::TObject* sender) { FormActivate(sender); };
}

// A TFDQuery may have no connection assigned; raising here names the query instead of
// dereferencing null. MainTable itself is not checked and must already be set.
db::TCustomConnection& TCF_DetailGridXE::ConexaoRegistro() {
  db::TFDConnection* conexao = MainTable->GetConnection();
  if (conexao == nullptr) throw db::errors::MissingConnection(MainTable->Name());
  return *conexao;
}

// Passes the maker of this generation's queries, so the rights are read by the shared routine but
// through a query of that kind.
framework::detail::Direitos TCF_DetailGridXE::LeDireitosDaGeracao() {
  return framework::detail::LeDireitos(framework::detail::NovaConsultaXE);
}

void TCF_DetailGridXE::NovoRegistro(db::TFDQuery& MTable) {
  MainTable = &MTable;
  AbreNovo();
}

void TCF_DetailGridXE::AlteraRegistro(db::TFDQuery& MTable) {
  MainTable = &MTable;
  AbreAlteracao();
}

void TCF_DetailGridXE::ConsultaRegistro(db::TFDQuery& MTable) {
  MainTable = &MTable;
  AbreConsulta(B_Grava, B_Novo, Grava1, Novo1);
}

// `Retorno` counts only when Pergunta is false: mrYes then deletes unasked, and any other value
// does nothing. MainTable changes only once the delete is agreed.
void TCF_DetailGridXE::ExcluiRegistro(db::TFDQuery& MTable, bool Pergunta, int Retorno) {
  if (Pergunta) {
    Retorno = vcl::MessageDlg(kPerguntaExcluiXE, vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNo);
  }
  if (Retorno != vcl::mrYes) return;
  MainTable = &MTable;
  ExcluiEmTransacao(ComOnCommit);
}

void TCF_DetailGridXE::Novo() { MainTable->Append(); }

void TCF_DetailGridXE::Altera() { MainTable->Edit(); }

// Uses the same ComOnCommit as the delete above; change both together, or the two would treat the
// commit hook differently.
void TCF_DetailGridXE::Grava() { GravaEmTransacao(ComOnCommit); }

void TCF_DetailGridXE::Cancela() { MainTable->CancelUpdates(); }

void TCF_DetailGridXE::ExecutaOnExit() { ExecutaOnExitNucleo(); }

void TCF_DetailGridXE::B_NovoClick(vcl::TObject*) { GravaENovo(); }

void TCF_DetailGridXE::B_GravaClick(vcl::TObject*) { GravaEFecha(); }

void TCF_DetailGridXE::B_SairClick(vcl::TObject*) { Close(); }

void TCF_DetailGridXE::FormShow(vcl::TObject*) { FocaPrimeiroCampo(); }

// The menu goes through the button, so whatever is bound to the button's OnClick also serves the
// shortcut.
void TCF_DetailGridXE::Sair1Click(vcl::TObject*) { B_Sair->Click(); }

void TCF_DetailGridXE::Grava1Click(vcl::TObject*) { B_Grava->Click(); }

void TCF_DetailGridXE::Novo1Click(vcl::TObject*) { B_Novo->Click(); }

void TCF_DetailGridXE::FormKeyPress(vcl::TObject*, char32_t& Key) {
  framework::detail::TeclaEnter(*this, Key, true);
}

void TCF_DetailGridXE::FormCreate(vcl::TObject*) { CriaGanchos(); }

void TCF_DetailGridXE::CliqueTitulo(vcl::TColumn* Column) {
  framework::detail::CliqueTituloDetalhe(*Column);
}

// The change test is a callable reading MainTable when the core runs it, so it sees the row as it
// stands at closing.
void TCF_DetailGridXE::FormClose(vcl::TObject*, vcl::TCloseAction& Action) {
  PerguntaAoFechar(
      Action, [this] { return RegistroAlteradoXE(MainTable); },
      [] {
        return vcl::MessageDlg(kPerguntaGravaXE, vcl::TMsgDlgType::mtConfirmation,
                               vcl::mbYesNoCancel);
      });
}

// Leaves the exit button and its menu item out of the read-only mode, as the way to close the
// form.
void TCF_DetailGridXE::FormActivate(vcl::TObject*) { AtivaSomenteLeitura(B_Sair, Sair1); }
