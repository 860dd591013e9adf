// Writing a child dataset's change at once.
#include "GravaImediato.h"

#include <functional>
#include <utility>
#include <vector>

#include "db/database.h"
#include "rtl/variant.h"

void GravaImediato(db::TQuery& q, Alteracao alteracao, const std::function<void()>& junto) {
  if (!q.UpdatesPending()) {
    if (!junto) return;
    // Nothing of the row to write: what goes with it still goes in one
    // transaction.
    db::TDatabase& banco = q.Database();
    const bool propria = !banco.InTransaction();
    if (propria) banco.StartTransaction();
    try {
      junto();
      if (propria && banco.InTransaction()) banco.Commit();
    } catch (...) {
      if (propria && banco.InTransaction()) banco.Rollback();
      throw;
    }
    return;
  }
  // The posted row's values, to give it back to the user on a failure.
  const bool postagem = alteracao == Alteracao::Postagem && q.Active() && !q.IsEmpty();
  const db::TUpdateStatus situacao = postagem ? q.UpdateStatus() : db::usUnmodified;
  std::vector<std::pair<db::TField*, rtl::Variant>> valores;
  if (postagem) {
    for (int i = 0; i < q.FieldCount(); ++i) {
      db::TField& campo = q.Fields(i);
      if (campo.FieldKind() == db::fkData) valores.emplace_back(&campo, campo.Value());
    }
  }
  db::TDatabase& banco = q.Database();
  const bool propria = !banco.InTransaction();
  if (propria) banco.StartTransaction();
  try {
    q.ApplyUpdates();
    if (junto) junto();
    if (propria && banco.InTransaction()) banco.Commit();
  } catch (...) {
    if (propria && banco.InTransaction()) banco.Rollback();
    if (alteracao == Alteracao::Exclusao) {
      // Each change is written as it is made: the delete is all the cache
      // holds, and the row comes back.
      q.CancelUpdates();
    } else if (postagem && situacao != db::usUnmodified) {
      // The row leaves the cache and is edited again with the posted values,
      // without the defaults and loads of a user's insert or edit.
      q.RevertRecord();
      struct Eventos {
        db::TDataSet& ds;
        std::function<void(db::TDataSet&)> antes_insercao, apos_insercao, antes_edicao, apos_edicao;
        explicit Eventos(db::TDataSet& d)
            : ds(d),
              antes_insercao(std::exchange(d.BeforeInsert, nullptr)),
              apos_insercao(std::exchange(d.AfterInsert, nullptr)),
              antes_edicao(std::exchange(d.BeforeEdit, nullptr)),
              apos_edicao(std::exchange(d.AfterEdit, nullptr)) {}
        ~Eventos() {
          ds.BeforeInsert = std::move(antes_insercao);
          ds.AfterInsert = std::move(apos_insercao);
          ds.BeforeEdit = std::move(antes_edicao);
          ds.AfterEdit = std::move(apos_edicao);
        }
      } suspensos(q);
      if (situacao == db::usInserted) {
        q.Append();
      } else {
        q.Edit();
      }
      for (const auto& [campo, valor] : valores) campo->SetValue(valor);
    }
    throw;
  }
  q.CommitUpdates();
}
