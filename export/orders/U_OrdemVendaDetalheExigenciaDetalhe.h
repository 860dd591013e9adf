// Unit U_OrdemVendaDetalheExigenciaDetalhe:
// TF_OrdemVendaDetalheExigenciaDetalhe, the record form of one requirement
// text of the catalogue (TF_OrdemVendaDetalheExigencia): the key shown as
// text and a memo on the text, bound to the list's data source; the base
// record operations run on the list's MainTable.
#pragma once

#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "vcl/dbctrls.h"

class TF_OrdemVendaDetalheExigenciaDetalhe : public TF_DetailGrid5 {
 public:
  // `Lista` is the list's data source on its rows; the form does not own it.
  explicit TF_OrdemVendaDetalheExigenciaDetalhe(db::TDataSource& Lista);
  const char* ClassName() const override { return "TF_OrdemVendaDetalheExigenciaDetalhe"; }

  vcl::TDBText* dtCodigo = nullptr;
  vcl::TDBMemo* memObservacao = nullptr;
};
