// The core both generations' record forms share (TF_DetailGrid5 and
// TCF_DetailGridXE): the rights read at each opening, the read-only mode
// with its saved controls, the modal edit that cancels a row left in insert
// or edit state, the save and the delete inside one transaction of the
// caller's connection, the exit handler run before a save, and the close
// question. A record form derives from its generation's form class and from
// this core, and supplies the form, the caller's query (as the common SQL
// dataset) with its connection, and its generation's rights. Private to the
// framework.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "db/sql_dataset.h"
#include "detail/registro.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

namespace framework::detail {

class TNucleoRegistro {
 public:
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

  virtual void Novo() = 0;
  virtual void Altera() = 0;
  virtual void Grava() = 0;
  virtual void Cancela() = 0;

  std::array<TSavedObject, kMaxSavedObjects + 1> SavedObjects;
  int SavedObjectsCount = 0;
  bool SaveObjectsNow = false;
  vcl::TWinControl* FirstTabField = nullptr;
  // Called inside the save transaction by the first generation: 0 after a
  // save, 1 after a delete.
  std::function<void(int Operacao)> OnCommit;
  // Never called by the bases.
  std::function<void()> OnCancel;
  bool NO_Insert = false;
  bool NO_Update = false;
  bool NO_Delete = false;

 protected:
  virtual ~TNucleoRegistro() = default;

  // What the form supplies.
  virtual vcl::TForm& FormularioRegistro() = 0;
  // The caller's query being edited (nullptr before the first operation).
  virtual db::TCustomSQLDataSet* TabelaRegistro() = 0;
  // The connection of that query.
  virtual db::TCustomConnection& ConexaoRegistro() = 0;
  // The user's rights on the generation's connection.
  virtual Direitos LeDireitosDaGeracao() = 0;

  // The opening steps of NovoRegistro and AlteraRegistro after MainTable
  // is set: the rights, the read-only mode given back, (for a change by a
  // user without the update right, the read-only mode asked for), Novo or
  // Altera, the modal edit.
  void AbreNovo();
  void AbreAlteracao();
  // ConsultaRegistro after MainTable is set: the form shown with these four
  // disabled, given back afterwards.
  void AbreConsulta(vcl::TSpeedButton* grava, vcl::TSpeedButton* novo, vcl::TMenuItem* grava1,
                    vcl::TMenuItem* novo1);
  // In a transaction of the connection (joined when one is open): `altera`,
  // apply the cache, OnCommit(Operacao) when `com_commit`, commit, then the
  // cache is marked committed. On error: roll back, `desfaz`, raise again.
  void AplicaEmTransacao(int Operacao, bool com_commit, const std::function<void()>& altera,
                         const std::function<void()>& desfaz);
  // Grava's steps: post a row still in insert or edit state, apply, commit;
  // on error the row goes back into edit.
  void GravaEmTransacao(bool com_commit);
  // ExcluiRegistro's steps once confirmed: delete, apply, commit; on error
  // every cached change is discarded (Cancela).
  void ExcluiEmTransacao(bool com_commit);
  // Runs the exit handler of the focused data-aware edit box once.
  void ExecutaOnExitNucleo();
  // B_NovoClick: the exit handler, Grava, Novo, then the form's show step.
  void GravaENovo();
  // B_GravaClick: the exit handler, Grava, then the form closes.
  void GravaEFecha();
  // FormClose: unless read-only or without cached updates, a pending or
  // visible change (`alterado`) asks `pergunta` (Yes, No, Cancel): Yes
  // saves, No discards, Cancel keeps the form open.
  void PerguntaAoFechar(vcl::TCloseAction& Action, const std::function<bool()>& alterado,
                        const std::function<int()>& pergunta);
  // FormActivate: applies the read-only mode when it was asked for, sparing
  // `sair` and `sair1`.
  void AtivaSomenteLeitura(vcl::TSpeedButton* sair, vcl::TMenuItem* sair1);
  // FormCreate's hooks: the do-nothing OnCommit and OnCancel, and the first
  // field (the form's active control).
  void CriaGanchos();
  // FormShow: the first field takes the focus.
  void FocaPrimeiroCampo();
  bool TabelaEmEdicao();

 private:
  void LeDireitos();
  void DesfazSomenteLeitura();
  void Guarda(vcl::TComponent* objeto, const char* class_name, bool enabled, bool read_only);
  void EditaModal();
};

}  // namespace framework::detail
