// Unit U_OrdemVendaDetalheExigencia: TF_OrdemVendaDetalheExigencia, the
// catalogue of standard requirement texts of the export orders
// (NAVIR_VEN.ORDEM_VENDA_EXIGENCIA), which the requirement search of the
// order detail reads. The order detail creates it for one use, shows it
// modally and frees it. Rows are added, changed and deleted on the record
// form TF_OrdemVendaDetalheExigenciaDetalhe, which the list creates with
// itself and frees when it is destroyed; each save writes the row at once.
#pragma once

#include "C_EntryGrid5.h"
#include "U_OrdemVendaDetalheExigenciaDetalhe.h"
#include "vcl/component.h"
#include "vcl/cxgrid.h"

class TF_OrdemVendaDetalheExigencia : public TF_EntryGrid5 {
 public:
  TF_OrdemVendaDetalheExigencia();
  const char* ClassName() const override { return "TF_OrdemVendaDetalheExigencia"; }

  // The base's creation, then the record form (owned by this list).
  void FormCreate(vcl::TObject* Sender) override;
  // The base's destruction, then the record form is freed.
  void FormDestroy(vcl::TObject* Sender) override;
  void B_NovoClick(vcl::TObject* Sender);
  void B_AlteraClick(vcl::TObject* Sender) override;
  // The base's delete question, then the row deleted at once.
  void B_ExcluiClick(vcl::TObject* Sender) override;
  // A new row's key from NAVIR_VEN.SQ_PERMISSAO_PRODUTO.
  void MainTableAfterInsert(db::TDataSet& DataSet);

  vcl::TcxGrid* cxGrid1 = nullptr;
  vcl::TcxGridDBTableView* cxGrid1DBTableView1 = nullptr;
  // The record form this list created.
  vcl::ComponentRef<TF_OrdemVendaDetalheExigenciaDetalhe> Detalhe;
};
