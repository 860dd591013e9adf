/*
 * Builds the first generation's record form and ties its buttons, menus and events to the shared
 * record core (TNucleoRegistro). An operation first stores the caller's query in MainTable and
 * then lets the core open or delete the row; the core reaches the query through the overrides
 * here. MainTable must therefore be set before Novo, Altera, Grava or Cancela runs, as they use it
 * unchecked. Messages and captions come from the form's own translator.
 */
#include "C_DetailGrid5.h"

#include <string_view>

#include "C_Global_Form5.h"
#include "U_DataModule_Library.h"
#include "U_NAVIR.h"
#include "detail/registro.h"
#include "vcl/dbctrls.h"

TF_DetailGrid5::TF_DetailGrid5() {
  PopupMenu1 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu1");
  Novo1 = vcl::NewMenuItem(*this, "Novo1", PopupMenu1->Items(), "&Novo", "Ins");
  Grava1 = vcl::NewMenuItem(*this, "Grava1", PopupMenu1->Items(), "&Grava", "Ctrl+S");
  N1 = vcl::NewMenuItem(*this, "N1", PopupMenu1->Items(), "-");
  Sair1 = vcl::NewMenuItem(*this, "Sair1", PopupMenu1->Items(), "&Sair", "Esc");
  // The lambdas call virtual methods when the event fires, after construction, so a descendant's
  // override is reached without binding anything again.
  Novo1->OnClick = [this](vcl::TObject* sender) { Novo1Click(sender); };
  Grava1->OnClick = [this](vcl::TObject* sender) { Grava1Click(sender); };
  Sair1->OnClick = [this](vcl::TObject* sender) { Sair1Click(sender); };
  PopupMenu2 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu2");
  Adiciona1 = vcl::NewMenuItem(*this, "Adiciona1", PopupMenu2->Items(), "&Adiciona", "Ins");
  Modifica1 = vcl::NewMenuItem(*this, "Modifica1", PopupMenu2->Items(), "&Modifica", "Enter");
  Exclui1 = vcl::NewMenuItem(*this, "Exclui1", PopupMenu2->Items(), "&Exclui", "Ctrl+Del");
  // Only the first menu belongs to the form itself. The second is for detail grids: its items get
  // no handler here.
  SetPopupMenu(PopupMenu1);

  const TBarraFerramentas barra = CriaBarraFerramentas(*this, this);
  Panel_ToolBar = barra.Panel_ToolBar;
  Panel_TopToolBar = barra.Panel_TopToolBar;
  ToolBar1 = barra.ToolBar1;
  Bevel_Panel = barra.Bevel_Panel;
  // Takes a pointer to a virtual method, and calling through it still dispatches to the
  // descendant's override. It reads ToolBar1 when called, so the toolbar has to be assigned above
  // before the first button is made.
  auto botao = [this](std::string_view name, std::string caption, std::string hint,
                      void (TF_DetailGrid5::*handler)(vcl::TObject*)) {
    return framework::detail::CriaBotao(
        *this, ToolBar1, name, std::move(caption), std::move(hint),
        [this, handler](vcl::TObject* sender) { (this->*handler)(sender); });
  };
  B_Novo = botao("B_Novo", "&Novo", "Gravar e inserir um registro", &TF_DetailGrid5::B_NovoClick);
  Template_Separator1 = vcl::Create<vcl::TPanel>(*this, "Template_Separator1");
  Template_Separator1->SetParent(ToolBar1);
  B_Grava = botao("B_Grava", "&Grava", "Gravar e fechar a tela", &TF_DetailGrid5::B_GravaClick);
  Template_Separator2 = vcl::Create<vcl::TPanel>(*this, "Template_Separator2");
  Template_Separator2->SetParent(ToolBar1);
  B_Sair = botao("B_Sair", "&Sair", "Fechar a janela", &TF_DetailGrid5::B_SairClick);

  siLang_F_DetailGrid5 = vcl::Create<i18n::TsiLang>(*this, "siLang_F_DetailGrid5");
  // A button and its menu item share one set of captions, given in the order Portuguese, Spanish,
  // English; every list below keeps that order.
  for (const char* name : {"B_Novo", "Novo1"}) {
    siLang_F_DetailGrid5->AddProperty(name, "Caption", {"&Novo", "&Nuevo", "&New"});
  }
  for (const char* name : {"B_Sair", "Sair1"}) {
    siLang_F_DetailGrid5->AddProperty(name, "Caption", {"&Sair", "&Salir", "E&xit"});
  }
  siLang_F_DetailGrid5->AddProperty("Exclui1", "Caption", {"&Exclui", "&Borra", "&Delete"});
  siLang_F_DetailGrid5->AddProperty("Adiciona1", "Caption", {"&Adiciona", "&Añade", "&Adds"});
  // The keys are the link to the code: ExcluiRegistro asks with IDS_0 and FormClose with IDS_1, so
  // a renamed key has to change there too.
  siLang_F_DetailGrid5->AddString(
      "IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
  siLang_F_DetailGrid5->AddString("IDS_1", {"Dados alterados. Deseja gravar o registro?",
                                            "Desea gravar el registro?", "Do you save record?"});
  framework::detail::AdicionaTextosDialogos(*siLang_F_DetailGrid5);
  // The form can be built without the library data module; it is then simply not attached to the
  // language dispatcher.
  if (DataModule_Library != nullptr) {
    siLang_F_DetailGrid5->SetLangDispatcher(DataModule_Library->siLangDispatcher_Main);
  }

  SetKeyPreview(true);
  OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
  OnShow = [this](vcl::TObject* sender) { FormShow(sender); };
  OnActivate = [this](vcl::TObject* sender) { FormActivate(sender); };
  OnClose = [this](vcl::TObject* sender, vcl::TCloseAction& action) { FormClose(sender, action); };
  OnKeyPress = [this](vcl::TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
}

framework::detail::Direitos TF_DetailGrid5::LeDireitosDaGeracao() {
  return framework::detail::LeDireitos();
}

void TF_DetailGrid5::NovoRegistro(db::TQuery& MTable) {
  MainTable = &MTable;
  AbreNovo();
}

void TF_DetailGrid5::AlteraRegistro(db::TQuery& MTable) {
  MainTable = &MTable;
  AbreAlteracao();
}

// Hands the core the save and new controls, button and menu item alike, since both ways of
// changing the record have to be covered when it is only shown.
void TF_DetailGrid5::ConsultaRegistro(db::TQuery& MTable) {
  MainTable = &MTable;
  AbreConsulta(B_Grava, B_Novo, Grava1, Novo1);
}

// The answer replaces `Retorno` when the question is asked. With Pergunta false, Retorno 6 (mrYes)
// deletes without a dialog and 0 returns at once.
void TF_DetailGrid5::ExcluiRegistro(db::TQuery& MTable, bool Pergunta, int Retorno) {
  if (Pergunta) {
    Retorno = MessageDlg(siLang_F_DetailGrid5->GetTextOrDefault("IDS_0"),
                         vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNo);
  }
  if (Retorno != vcl::mrYes) return;
  // Set only after the Yes, so a refused delete leaves MainTable on the query it had.
  MainTable = &MTable;
  ExcluiEmTransacao(true);
}

void TF_DetailGrid5::Novo() { MainTable->Append(); }

void TF_DetailGrid5::Altera() { MainTable->Edit(); }

void TF_DetailGrid5::Grava() { GravaEmTransacao(true); }

void TF_DetailGrid5::Cancela() { MainTable->CancelUpdates(); }

void TF_DetailGrid5::ExecutaOnExit() { ExecutaOnExitNucleo(); }

// Hides vcl::MessageDlg for unqualified calls inside the class, so the questions of this form and
// its descendants come out translated.
int TF_DetailGrid5::MessageDlg(const std::string& msg, vcl::TMsgDlgType type,
                               vcl::TMsgDlgButtons buttons) {
  return framework::detail::MessageDlgTraduzido(*siLang_F_DetailGrid5, msg, type, buttons);
}

void TF_DetailGrid5::B_NovoClick(vcl::TObject*) { GravaENovo(); }

void TF_DetailGrid5::B_GravaClick(vcl::TObject*) { GravaEFecha(); }

void TF_DetailGrid5::B_SairClick(vcl::TObject*) { Close(); }

void TF_DetailGrid5::FormShow(vcl::TObject*) { FocaPrimeiroCampo(); }

// The menu items click the buttons instead of calling the handlers, so a button whose OnClick was
// replaced acts the same from the menu.
void TF_DetailGrid5::Sair1Click(vcl::TObject*) { B_Sair->Click(); }

void TF_DetailGrid5::Grava1Click(vcl::TObject*) { B_Grava->Click(); }

void TF_DetailGrid5::Novo1Click(vcl::TObject*) { B_Novo->Click(); }

void TF_DetailGrid5::FormKeyPress(vcl::TObject*, char32_t& Key) {
  framework::detail::TeclaEnter(*this, Key, true);
}

void TF_DetailGrid5::FormCreate(vcl::TObject*) { CriaGanchos(); }

void TF_DetailGrid5::CliqueTitulo(vcl::TColumn* Column) {
  framework::detail::CliqueTituloDetalhe(*Column);
}

// Passes the core two callables, one telling whether the row has changes and one asking the user,
// so that the question can depend on the first answer. The core sets `Action`.
void TF_DetailGrid5::FormClose(vcl::TObject*, vcl::TCloseAction& Action) {
  PerguntaAoFechar(
      Action, [this] { return RegistroAlterado(MainTable); },
      [this] {
        return MessageDlg(siLang_F_DetailGrid5->GetTextOrDefault("IDS_1"),
                          vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNoCancel);
      });
}

// Names the two exit controls as the exceptions to the read-only mode, so that the user can still
// leave the form.
void TF_DetailGrid5::FormActivate(vcl::TObject*) { AtivaSomenteLeitura(B_Sair, Sair1); }
