// Unit U_OrdemVendaExportacaoDetalheDocsAnexos:
// TF_OrdemVendaExportacaoDetalheDocsAnexos, the record form of one attached
// document of an export order (a file of any type with an observation). The
// order detail creates it with its data source on the attached documents and
// opens it through the base record operations on that query, which it owns
// with its update object, the new row's keys and the check that a file was
// attached. The form stores the chosen file's bytes with a statement of its
// own once the row is saved.
#pragma once

#include <memory>
#include <string>

#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "vcl/dbctrls.h"
#include "vcl/dialogs.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalheDocsAnexos : public TF_DetailGrid5 {
 public:
  // `DocsAnexos` is the order detail's data source on its attached
  // documents; the form does not own it.
  explicit TF_OrdemVendaExportacaoDetalheDocsAnexos(db::TDataSource& DocsAnexos);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalheDocsAnexos"; }

  // The base show; an existing attachment (the record in edit) takes no
  // other file.
  void FormShow(vcl::TObject* Sender) override;
  // Chooses the file: a missing one is refused (error, abort); otherwise
  // its name without folder goes into the record and GravaAnexo runs.
  void btnAnexarDocumentoClick(vcl::TObject* Sender);
  // Saves the record (base save), puts it back into edit and writes the
  // chosen file's bytes for the record's keys; a failure of that write is
  // shown as an error and leaves the row saved without its file.
  void GravaAnexo();

  vcl::TDBEdit* edtArquivo;
  vcl::TDBMemo* mmObservacao;
  vcl::TSpeedButton* btnAnexarDocumento;
  vcl::TOpenDialog* opdDocAnexo;
  std::unique_ptr<db::TQuery> qryInserirAnexo;

 private:
  db::TDataSource& DocsAnexos;
};
