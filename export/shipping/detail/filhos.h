// What the shipping dialogs' child datasets share: an update object over
// one table, a cached dataset whose posted and deleted rows are written at
// once (GravaImediato) and the buttons beside its grid. Private to
// export/shipping.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "db/data_source.h"
#include "db/query.h"
#include "vcl/cxgrid.h"
#include "vcl/stdctrls.h"

namespace embarque {

// An update object `nome` on `tabela`, its statements tagged `tag` (a
// comment such as "/*PRG# 7312*/"): the key and `colunas` inserted,
// `modifica` set, the row updated and deleted by the key's old value.
std::unique_ptr<db::TUpdateSQL> Atualizacao(const char* nome, const char* tag,
                                            const std::string& tabela, const std::string& chave,
                                            std::initializer_list<const char*> colunas,
                                            std::initializer_list<const char*> modifica);

// `q` := the cached dataset `nome` on `sql`, written through `atualizacao`
// (kept in `upd`) as soon as a row is posted or deleted; `fonte` := its data
// source `nomeFonte`.
void Filho(std::unique_ptr<db::TQuery>& q, std::unique_ptr<db::TUpdateSQL>& upd,
           std::unique_ptr<db::TDataSource>& fonte, const char* nome, const char* sql,
           std::unique_ptr<db::TUpdateSQL> atualizacao, const char* nomeFonte);

// A speed button `nome` in `pai` with hint `dica`, clicking `clique`.
vcl::TSpeedButton* Botao(vcl::TComponent& dono, vcl::TWinControl& pai, const char* nome,
                         const char* dica, vcl::TNotifyEvent clique);

}  // namespace embarque
