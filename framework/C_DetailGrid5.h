// Unit C_DetailGrid5: TF_DetailGrid5, the first generation's record form.
// A list or owning form hands over its own query (cached updates and an
// update object of its own) by reference; the record form inserts, edits,
// shows or deletes that query's current row in place, its data-aware
// controls bound by the descendant to the caller's data source, and saves
// by posting the row and applying the caller's cache in one transaction of
// the caller's connection. It owns no copy of the data.
//
// A record opened for change by a user without the update right runs
// read-only: at activation the form's buttons and menu items (but "&Sair")
// are disabled and its data grids made read-only, recorded in SavedObjects
// and given back at the next open.
#pragma once

#include <string>

#include "db/query.h"
#include "detail/nucleo_registro.h"
#include "i18n/translator.h"
#include "vcl/comctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class TF_DetailGrid5 : public vcl::TForm, public framework::detail::TNucleoRegistro {
 public:
  TF_DetailGrid5();
  const char* ClassName() const override { return "TF_DetailGrid5"; }

  // Record operations on the caller's query (see the unit). Descendants
  // override them and call the base after their own preparations.
  virtual void NovoRegistro(db::TQuery& MTable);
  virtual void AlteraRegistro(db::TQuery& MTable);
  virtual void ConsultaRegistro(db::TQuery& MTable);
  // Deletes MTable's current row and applies it, after asking when
  // Pergunta; does nothing unless the answer (or Retorno) is Yes (6).
  virtual void ExcluiRegistro(db::TQuery& MTable, bool Pergunta, int Retorno);
  void Novo() override;
  void Altera() override;
  // Posts and applies MainTable in a transaction of its connection (joined
  // when one is open), runs OnCommit(0) and commits; on error rolls back,
  // puts the row back into edit and raises the error again.
  void Grava() override;
  // Discards every cached change of MainTable.
  void Cancela() override;
  // Runs the exit handler of the focused data-aware edit box once.
  void ExecutaOnExit();
  // A message dialog with this form's translated captions and buttons.
  int MessageDlg(const std::string& msg, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons);

  virtual void B_NovoClick(vcl::TObject* Sender);
  virtual void B_GravaClick(vcl::TObject* Sender);
  virtual void B_SairClick(vcl::TObject* Sender);
  virtual void FormShow(vcl::TObject* Sender);
  virtual void Sair1Click(vcl::TObject* Sender);
  virtual void Grava1Click(vcl::TObject* Sender);
  virtual void Novo1Click(vcl::TObject* Sender);
  virtual void FormKeyPress(vcl::TObject* Sender, char32_t& Key);
  virtual void FormCreate(vcl::TObject* Sender);
  // Title sort of a data grid whose query carries the marker lines.
  virtual void CliqueTitulo(vcl::TColumn* Column);
  // The close question: Yes saves, No discards, Cancel keeps the form open.
  virtual void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
  // Applies the read-only mode when it was asked for.
  virtual void FormActivate(vcl::TObject* Sender);

  vcl::TPopupMenu* PopupMenu1;
  vcl::TMenuItem* Novo1;
  vcl::TMenuItem* Grava1;
  vcl::TMenuItem* N1;
  vcl::TMenuItem* Sair1;
  vcl::TPopupMenu* PopupMenu2;
  vcl::TMenuItem* Adiciona1;
  vcl::TMenuItem* Modifica1;
  vcl::TMenuItem* Exclui1;
  vcl::TPanel* Panel_ToolBar;
  vcl::TPanel* Panel_TopToolBar;
  vcl::TToolBar* ToolBar1;
  vcl::TBevel* Bevel_Panel;
  vcl::TPanel* Template_Separator1;
  vcl::TPanel* Template_Separator2;
  vcl::TSpeedButton* B_Novo;
  vcl::TSpeedButton* B_Grava;
  vcl::TSpeedButton* B_Sair;
  i18n::TsiLang* siLang_F_DetailGrid5;

  // The caller's query being edited (not owned).
  db::TQuery* MainTable = nullptr;

 protected:
  vcl::TForm& FormularioRegistro() override { return *this; }
  db::TCustomSQLDataSet* TabelaRegistro() override { return MainTable; }
  db::TCustomConnection& ConexaoRegistro() override { return MainTable->Database(); }
  framework::detail::Direitos LeDireitosDaGeracao() override;
};
