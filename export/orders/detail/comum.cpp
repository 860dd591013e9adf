#include "detail/comum.h"

#include <algorithm>
#include <string>
#include <vector>

#include "U_NAVIR.h"
#include "rtl/text.h"

namespace ordem {

bool Vazio(const db::TField& f) { return f.IsNull() || rtl::Trim(f.AsString()).empty(); }

std::int64_t Chave(const db::TField& f) {
  return Vazio(f) ? 0 : static_cast<std::int64_t>(f.AsFloat());
}

bool EmEdicao(const db::TDataSet& ds) {
  return ds.Active() && (ds.State() == db::dsEdit || ds.State() == db::dsInsert);
}

std::unique_ptr<db::TQuery> Consulta(const std::string& sql) { return NovaConsulta("", sql); }

std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql) {
  return NovaConsulta(nome, sql);
}

void MontaUpd(db::TUpdateSQL& upd, const TabelaUpd& t) {
  std::vector<std::string> chaves;
  std::string onde;
  std::vector<std::string> partes(1);
  for (const char* p = t.chave; *p != '\0'; ++p) {
    if (*p == ';') {
      partes.emplace_back();
    } else {
      partes.back() += *p;
    }
  }
  for (const std::string& parte : partes) {
    const bool anulavel = !parte.empty() && parte.back() == '?';
    const std::string c = anulavel ? parte.substr(0, parte.size() - 1) : parte;
    chaves.push_back(c);
    if (!onde.empty()) onde += "\n   AND ";
    onde += anulavel
                ? "(" + c + " = :OLD_" + c + " OR (" + c + " IS NULL AND :OLD_" + c + " IS NULL))"
                : c + " = :OLD_" + c;
  }
  auto contem = [](const auto& lista, const std::string& nome) {
    return std::find(lista.begin(), lista.end(), nome) != lista.end();
  };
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
    if (!t.atualiza_chave && contem(chaves, nome)) continue;
    if (contem(t.so_insercao, nome)) continue;
    std::string atualizado = t.valor_atualizacao ? t.valor_atualizacao(nome) : std::string();
    if (atualizado.empty()) atualizado = valor;
    if (!atribuicoes.empty()) atribuicoes += ",\n       ";
    atribuicoes += nome + " = " + atualizado;
  }
  const std::string marca = t.marca;
  const std::string tabela = t.tabela;
  upd.InsertSQL().SetText("INSERT " + marca + " INTO " + tabela + " (" + colunas + ")\nVALUES (" +
                          valores + ")");
  upd.ModifySQL().SetText("UPDATE " + marca + " " + tabela + "\n   SET " + atribuicoes +
                          "\n WHERE " + onde);
  upd.DeleteSQL().SetText("DELETE " + marca + " FROM " + tabela + " WHERE " + onde);
}

std::string texto::Inativo(const char* parte) { return TextoParteInativa(parte); }

vcl::TMenuItem* ItemDeMenu(vcl::TComponent& dono, vcl::TPopupMenu& menu, const char* nome,
                           const char* atalho) {
  auto* m = vcl::Create<vcl::TMenuItem>(dono, nome);
  if (*atalho != '\0') m->SetShortCut(vcl::TextToShortCut(atalho));
  menu.Items().Add(m);
  return m;
}

}  // namespace ordem
