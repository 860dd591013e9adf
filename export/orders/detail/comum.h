// Small pieces the export order forms share: the emptiness and edit-state
// tests they apply to fields and datasets, the query on the library's
// connection, the statements of an update object written from a list of
// columns, and the texts more than one form shows. Private to export/orders.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "db/dataset.h"
#include "db/fields.h"
#include "db/query.h"
#include "vcl/menus.h"

namespace ordem {

// Null, or only blanks.
bool Vazio(const db::TField& f);

// A numeric key read as a whole number, 0 when empty: what a search
// statement puts in its text.
std::int64_t Chave(const db::TField& f);

// Open and in edit or insert.
bool EmEdicao(const db::TDataSet& ds);

// A query on the library's connection ("Data_Base") with `sql`, and the
// same named `nome`.
std::unique_ptr<db::TQuery> Consulta(const std::string& sql);
std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql);

// What an update object of one table writes.
struct TabelaUpd {
  const char* marca;   // the statements' tag comment, e.g. "/*PROG# 7313*/"
  const char* tabela;  // owner and table
  // The key columns, separated by ";"; update and delete go by their OLD_
  // values. A column ending in "?" may be Null and matches a Null too.
  const char* chave;
  std::span<const char* const> colunas;  // inserted, in this order
  bool atualiza_chave = true;            // whether the update sets the key too
  // The value written for a column; the column's parameter when empty.
  std::function<std::string(const std::string& coluna)> valor = {};
  // Columns of `colunas` that are inserted and never updated.
  std::span<const char* const> so_insercao = {};
  // The value the update writes for a column, when it differs from `valor`'s.
  std::function<std::string(const std::string& coluna)> valor_atualizacao = {};
};

// Sets the insert, update and delete statements of `upd` for `t`.
void MontaUpd(db::TUpdateSQL& upd, const TabelaUpd& t);

// A new item `nome` of `menu`, owned by `dono`, with shortcut `atalho`
// ("Ins", "Ctrl+Del"; "" for none).
vcl::TMenuItem* ItemDeMenu(vcl::TComponent& dono, vcl::TPopupMenu& menu, const char* nome,
                           const char* atalho);

// The texts the order forms share, letter for letter.
namespace texto {
// The refusal of a party whose entity is inactive: "Atenção! Esse <parte>
// encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ".
std::string Inativo(const char* parte);
// The tabs' toolbars: the menu items' captions and the buttons' hints.
inline constexpr const char* kAdiciona = "Adiciona";
inline constexpr const char* kModifica = "Modifica";
inline constexpr const char* kExclui = "Exclui";
inline constexpr const char* kIncluiItem = "Inclui Item";
inline constexpr const char* kAlteraItem = "Altera Item";
inline constexpr const char* kExcluiItem = "Exclui Item";
inline constexpr const char* kExcluiRegistro = "Deseja excluir registro?";
// The new-item row of the grids edited in place.
inline constexpr const char* kNovoRegistro = "Clique aqui para incluir um novo registro";
}  // namespace texto

}  // namespace ordem
