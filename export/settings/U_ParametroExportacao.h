// Unit U_ParametroExportacao: TF_ParametroExportacao, the list of the export
// module's parameters (one row of NAVIR_VEN.PARAMETRO_EXPORTACAO per
// company), opened by the export Ex_F_ParametroExportacao. Rows are added,
// changed and deleted on the record form TF_ParametroExportacaoDetalhe,
// which the list creates and owns and which edits MainTable in place; every
// post of a row runs the validation of MainTableBeforePost first.
//
// The update object writes the table's own columns only; the joined codes
// and descriptions of MainTable are for the record form to show and fill.
#pragma once

#include <memory>

#include "C_EntryGrid5.h"
#include "U_ParametroExportacaoDetalhe.h"
#include "vcl/dbgrids.h"

class TF_ParametroExportacao : public TF_EntryGrid5 {
 public:
  TF_ParametroExportacao();
  const char* ClassName() const override { return "TF_ParametroExportacao"; }

  // The base's creation, then the record form (owned by this list).
  void FormCreate(vcl::TObject* Sender) override;
  // The base's destruction, then the record form is freed.
  void FormDestroy(vcl::TObject* Sender) override;
  void B_NovoClick(vcl::TObject* Sender);
  void B_AlteraClick(vcl::TObject* Sender) override;
  void B_ExcluiClick(vcl::TObject* Sender) override;
  void DBGrid1DblClick(vcl::TObject* Sender);
  void B_PrintClick(vcl::TObject* Sender) override;
  // The new row's defaults.
  void MainTableAfterInsert(db::TDataSet& DataSet);
  // The base's step, then the display formats.
  void MainTableAfterOpen(db::TDataSet& DataSet) override;
  // The validation: each step that fails tells the user why (and where)
  // and aborts the post silently, the row staying in edit.
  void MainTableBeforePost(db::TDataSet& DataSet);

  vcl::TDBGrid* DBGrid1;
  // The account of an exchange-variation account number (conta) in a
  // company (codigo_empresa) or the company it is a branch of.
  std::unique_ptr<db::TQuery> Q_ValidaConta;
  // The record form this list created; the validation works on it.
  vcl::ComponentRef<TF_ParametroExportacaoDetalhe> Detalhe;
};

// The list the export created last; reads nullptr once it is freed.
extern vcl::ComponentRef<TF_ParametroExportacao> F_ParametroExportacao;
