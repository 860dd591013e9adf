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

#include <array>
#include <functional>
#include <string>

#include "db/query.h"
#include "i18n/translator.h"
#include "vcl/comctrls.h"
#include "vcl/dbgrids.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class TF_DetailGrid5 : public vcl::TForm {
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
  virtual void Novo();
  virtual void Altera();
  // Posts and applies MainTable in a transaction of its connection (joined
  // when one is open), runs OnCommit(0) and commits; on error rolls back,
  // puts the row back into edit and raises the error again.
  virtual void Grava();
  // Discards every cached change of MainTable.
  virtual void Cancela();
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

  // What the read-only mode changed on one control; entry 0 holds the
  // form's parked show handler.
  struct TSavedObject {
    vcl::ComponentRef<vcl::TComponent> Objeto;
    std::string Classe;
    bool Enabled = false;
    bool ReadOnly = false;
    vcl::TNotifyEvent OnShow;
  };
  static constexpr int kMaxSavedObjects = 512;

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

  std::array<TSavedObject, kMaxSavedObjects + 1> SavedObjects;
  int SavedObjectsCount = 0;
  bool SaveObjectsNow = false;
  // The caller's query being edited (not owned).
  db::TQuery* MainTable = nullptr;
  vcl::TWinControl* FirstTabField = nullptr;
  // Called inside the save transaction: 0 after a save, 1 after a delete.
  std::function<void(int Operacao)> OnCommit;
  // Never called by the base.
  std::function<void()> OnCancel;
  bool NO_Insert = false;
  bool NO_Update = false;
  bool NO_Delete = false;

 private:
  // Reads the rights into NO_Insert, NO_Update and NO_Delete.
  void LeDireitos();
  // Gives every control the read-only mode changed its state back.
  void DesfazSomenteLeitura();
  void Guarda(vcl::TComponent* objeto, const char* class_name, bool enabled, bool read_only);
  // In a transaction of MainTable's connection (joined when one is open):
  // Altera, apply the cache, OnCommit(Operacao), commit, then the cache is
  // marked committed. On error: roll back, Desfaz, raise again.
  void AplicaEmTransacao(int Operacao, const std::function<void()>& Altera,
                         const std::function<void()>& Desfaz);
  // Shows the form modally, then cancels a row still in insert or edit
  // state (also when the show fails).
  void EditaModal();
};
