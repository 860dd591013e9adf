/*
 * Assembles a child dataset from parts that point at each other. Atualizacao writes the insert,
 * update and delete text for one table; Filho ties that object, the query and a data source
 * together, so that a post or delete reaches those statements through GravaImediato. The caller
 * holds the three owners and must keep them alive together.
 */
#include "detail/filhos.h"

#include <utility>

#include "GravaImediato.h"
#include "detail/banco.h"

namespace embarque {

std::unique_ptr<db::TUpdateSQL> Atualizacao(const char* nome, const char* tag,
                                            const std::string& tabela, const std::string& chave,
                                            std::initializer_list<const char*> colunas,
                                            std::initializer_list<const char*> modifica) {
  auto upd = std::make_unique<db::TUpdateSQL>();
  upd->SetName(nome);
  // Key ID, colunas A and B and modifica B give "ID, A, B", ":ID, :A, :B" and "B = :B"; modifica
  // needs at least one name for a valid UPDATE.
  std::string lista = chave, valores = ":" + chave, conjunto;
  for (const char* c : colunas) {
    lista += std::string(", ") + c;
    valores += std::string(", :") + c;
  }
  for (const char* c : modifica) {
    conjunto += std::string(conjunto.empty() ? "" : ", ") + c + " = :" + c;
  }
  const std::string onde = " WHERE " + chave + " = :OLD_" + chave;
  const std::string t = std::string(" ") + tag + " ";
  upd->InsertSQL().SetText("INSERT" + t + "INTO " + tabela + " (" + lista + ")\nVALUES (" +
                           valores + ")");
  upd->ModifySQL().SetText("UPDATE" + t + tabela + "\n   SET " + conjunto + "\n" + onde);
  upd->DeleteSQL().SetText("DELETE" + t + "FROM " + tabela + "\n" + onde);
  return upd;
}

void Filho(std::unique_ptr<db::TQuery>& q, std::unique_ptr<db::TUpdateSQL>& upd,
           std::unique_ptr<db::TDataSource>& fonte, const char* nome, const char* sql,
           std::unique_ptr<db::TUpdateSQL> atualizacao, const char* nomeFonte) {
  q = Consulta(nome, sql);
  q->SetCachedUpdates(true);
  upd = std::move(atualizacao);
  q->SetUpdateObject(upd.get());
  // The handlers are stored in the query they point to, and this pointer stays right even if the
  // caller moves its unique_ptr; a captured reference to q would not.
  db::TQuery* dados = q.get();
  q->AfterPost = [dados](db::TDataSet&) { GravaImediato(*dados); };
  q->AfterDelete = [dados](db::TDataSet&) { GravaImediato(*dados, Alteracao::Exclusao); };
  fonte = std::make_unique<db::TDataSource>();
  fonte->SetName(nomeFonte);
  fonte->SetDataSet(q.get());
}

// Position and size are left to the caller.
vcl::TSpeedButton* Botao(vcl::TComponent& dono, vcl::TWinControl& pai, const char* nome,
                         const char* dica, vcl::TNotifyEvent clique) {
  auto* b = vcl::Create<vcl::TSpeedButton>(dono, nome);
  b->SetParent(&pai);
  b->SetHint(dica);
  b->SetShowHint(true);
  b->OnClick = std::move(clique);
  return b;
}

}  // namespace embarque
