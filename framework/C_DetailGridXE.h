// Unit C_DetailGridXE: TCF_DetailGridXE, the second generation's record
// form. As TF_DetailGrid5 (the core in detail/nucleo_registro.h), it edits
// the caller's query in place, here a second-generation query, and saves
// or deletes in one transaction of that query's connection; its two
// questions are fixed Portuguese texts and it calls OnCommit only for a
// descendant that asks for it (ComOnCommit). The
// base binds only B_Novo, B_Grava and B_Sair, the key press and the
// activation: a descendant binds creation, show and close to its own
// handlers, which call FormCreate, FormShow and, for a close question,
// FormClose. The menu items get no handlers.
#pragma once

#include <string>

#include "C_Global_FormXE.h"
#include "db/firedac.h"
#include "detail/nucleo_registro.h"
#include "vcl/dbgrids.h"
#include "vcl/dialogs.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class TCF_DetailGridXE : public TCF_Global_FormXE, public framework::detail::TNucleoRegistro {
 public:
  TCF_DetailGridXE();
  const char* ClassName() const override { return "TCF_DetailGridXE"; }

  virtual void NovoRegistro(db::TFDQuery& MTable);
  virtual void AlteraRegistro(db::TFDQuery& MTable);
  virtual void ConsultaRegistro(db::TFDQuery& MTable);
  // Deletes MTable's current row and applies it, after asking "Deseja
  // excluir registro?" when Pergunta; does nothing unless the answer (or
  // Retorno) is Yes (6). On error every cached change is discarded.
  virtual void ExcluiRegistro(db::TFDQuery& MTable, bool Pergunta, int Retorno);
  void Novo() override;
  void Altera() override;
  // Starts a transaction when none is open, posts, applies MainTable's
  // cache and commits; on error rolls back, puts the row back into edit and
  // raises the error again.
  void Grava() override;
  // Discards every cached change of MainTable.
  void Cancela() override;
  void ExecutaOnExit();

  virtual void B_NovoClick(vcl::TObject* Sender);
  virtual void B_GravaClick(vcl::TObject* Sender);
  virtual void B_SairClick(vcl::TObject* Sender);
  virtual void FormShow(vcl::TObject* Sender);
  virtual void Sair1Click(vcl::TObject* Sender);
  virtual void Grava1Click(vcl::TObject* Sender);
  virtual void Novo1Click(vcl::TObject* Sender);
  // Enter moves on, but stays a line break in a memo.
  void FormKeyPress(vcl::TObject* Sender, char32_t& Key) override;
  virtual void FormCreate(vcl::TObject* Sender);
  virtual void CliqueTitulo(vcl::TColumn* Column);
  // "Dados alterados. Deseja gravar o registro?": Yes saves, No discards,
  // Cancel keeps the form open.
  virtual void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
  virtual void FormActivate(vcl::TObject* Sender);

  vcl::TPopupMenu* Detail_PopupMenu;
  vcl::TMenuItem* Novo1;
  vcl::TMenuItem* Grava1;
  vcl::TMenuItem* N1;
  vcl::TMenuItem* Sair1;
  vcl::TPopupMenu* Child_PopupMenu;
  vcl::TMenuItem* Adiciona1;
  vcl::TMenuItem* Modifica1;
  vcl::TMenuItem* Exclui1;
  vcl::TSpeedButton* B_Novo;
  vcl::TSpeedButton* B_Grava;
  vcl::TSpeedButton* B_Sair;
  vcl::TPanel* Template_Separator2;

  // The caller's query being edited (not owned).
  db::TFDQuery* MainTable = nullptr;

 protected:
  // When set, a save and a delete run OnCommit (0 and 1) inside their
  // transaction, before the commit.
  bool ComOnCommit = false;
  vcl::TForm& FormularioRegistro() override { return *this; }
  db::TCustomSQLDataSet* TabelaRegistro() override { return MainTable; }
  db::TCustomConnection& ConexaoRegistro() override;
  framework::detail::Direitos LeDireitosDaGeracao() override;
};

// "Deseja excluir registro?" and "Dados alterados. Deseja gravar o registro?".
inline constexpr const char* kPerguntaExcluiXE = "Deseja excluir registro?";
inline constexpr const char* kPerguntaGravaXE = "Dados alterados. Deseja gravar o registro?";
