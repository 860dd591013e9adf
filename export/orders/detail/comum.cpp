#include "detail/comum.h"

#include "rtl/text.h"

namespace ordem {

bool Vazio(const db::TField& f) { return f.IsNull() || rtl::Trim(f.AsString()).empty(); }

bool EmEdicao(const db::TDataSet& ds) {
  return ds.Active() && (ds.State() == db::dsEdit || ds.State() == db::dsInsert);
}

std::unique_ptr<db::TQuery> Consulta(const std::string& sql) {
  auto q = std::make_unique<db::TQuery>();
  q->SetDatabaseName("Data_Base");
  q->SQL().SetText(sql);
  return q;
}

std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql) {
  auto q = Consulta(sql);
  q->SetName(nome);
  return q;
}

void MontaUpd(db::TUpdateSQL& upd, const TabelaUpd& t) {
  std::string colunas, valores, atribuicoes;
  for (const char* c : t.colunas) {
    const std::string nome = c;
    const std::string valor = t.valor ? t.valor(nome) : ":" + nome;
    if (!colunas.empty()) {
      colunas += ",\n       ";
      valores += ",\n       ";
    }
    colunas += nome;
    valores += valor;
    if (!t.atualiza_chave && nome == t.chave) continue;
    if (!t.atualizadas.empty()) continue;
    if (!atribuicoes.empty()) atribuicoes += ",\n       ";
    atribuicoes += nome + " = " + valor;
  }
  for (const char* c : t.atualizadas) {
    const std::string nome = c;
    if (!atribuicoes.empty()) atribuicoes += ",\n       ";
    atribuicoes += nome + " = " + (t.valor ? t.valor(nome) : ":" + nome);
  }
  const std::string marca = t.marca;
  const std::string tabela = t.tabela;
  const std::string chave = t.chave;
  upd.InsertSQL().SetText("INSERT " + marca + " INTO " + tabela + " (" + colunas + ")\nVALUES (" +
                          valores + ")");
  upd.ModifySQL().SetText("UPDATE " + marca + " " + tabela + "\n   SET " + atribuicoes +
                          "\n WHERE " + chave + " = :OLD_" + chave);
  upd.DeleteSQL().SetText("DELETE " + marca + " FROM " + tabela + " WHERE " + chave + " = :OLD_" +
                          chave);
}

std::string texto::Inativo(const char* parte) {
  return std::string("Atenção! Esse ") + parte +
         " encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
}

}  // namespace ordem
