// What the shipping dialogs' child datasets share: an update object over
// one table, a cached dataset whose posted and deleted rows are written at
// once (GravaImediato), a grid on it and the buttons beside it. Private to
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

struct Coluna {
  const char* campo;
  const char* legenda;
};

// A grid `nome` filling `pai`, owned by `dono`, whose view `nomeVista`
// shows `colunas` of `fonte` keyed by `chave`; the view is returned, the
// grid set into `grade`.
vcl::TcxGridDBTableView* Grade(vcl::TComponent& dono, vcl::TWinControl& pai, vcl::TcxGrid*& grade,
                               const char* nome, const char* nomeVista, db::TDataSource& fonte,
                               const char* chave, std::initializer_list<Coluna> colunas);

// A speed button `nome` in `pai` with hint `dica`, clicking `clique`.
vcl::TSpeedButton* Botao(vcl::TComponent& dono, vcl::TWinControl& pai, const char* nome,
                         const char* dica, vcl::TNotifyEvent clique);

}  // namespace embarque
