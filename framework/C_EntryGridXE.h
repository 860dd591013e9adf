// Unit C_EntryGridXE: TCF_EntryGridXE, the second generation's list base.
// Its MainTable is a second-generation query on Global_Library's
// DBXConnection whose statement, cached updates and update settings the
// descendant gives; its buttons follow MainTable's rows and the user's
// insert and delete rights, which FormCreate reads once. The base binds no
// handler but btnSairClick and attaches no pop-up menu: the descendant binds
// its own buttons (opening its record form on MainTable) and supplies any
// filter, listing, sort or locate it offers.
#pragma once

#include <memory>

#include "C_Global_FormXE.h"
#include "db/data_source.h"
#include "db/firedac.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbgrids.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

// The grid pack's component printer of the list: previews one grid of the
// form (a data grid or a grid-pack view), its preview window maximized,
// laid out as the first generation's run-time listing (U_Listagem5).
class TdxComponentPrinter : public vcl::TComponent {
 public:
  const char* ClassName() const override { return "TdxComponentPrinter"; }
  void Preview(vcl::TDBGrid& Grid, const std::string& Titulo);
  void Preview(vcl::TcxGridDBTableView& View, const std::string& Titulo);
};

class TCF_EntryGridXE : public TCF_Global_FormXE {
 public:
  TCF_EntryGridXE();
  ~TCF_EntryGridXE() override;
  const char* ClassName() const override { return "TCF_EntryGridXE"; }

  // Binds MainTable and qryEmpresa to DBXConnection when unbound, reads the
  // user's rights (a failure raises out of the creation) and hides Localizar
  // and LimparFiltro. Needs Global_Library.
  virtual void FormCreate(vcl::TObject* Sender);
  virtual void btnSairClick(vcl::TObject* Sender);
  virtual void MainTableAfterOpen(db::TDataSet& DataSet);
  virtual void MainTableAfterPost(db::TDataSet& DataSet);
  virtual void MainTableAfterDelete(db::TDataSet& DataSet);

  vcl::TSpeedButton* btnNovo;
  vcl::TSpeedButton* btnAltera;
  vcl::TSpeedButton* btnExclui;
  vcl::TPanel* Template_Separator2;
  vcl::TPanel* Template_Separator3;
  vcl::TSpeedButton* btnLocaliza;
  vcl::TSpeedButton* btnPesquisa;
  vcl::TSpeedButton* btnFiltro;
  vcl::TSpeedButton* btnImprime;
  vcl::TSpeedButton* btnSair;
  vcl::TcxButton* cxButton1;
  vcl::TPopupMenu* Main_PopupMenu;
  vcl::TMenuItem* Novo1;
  vcl::TMenuItem* Altera1;
  vcl::TMenuItem* Exclui1;
  vcl::TMenuItem* N3;
  vcl::TMenuItem* Localizar;
  vcl::TMenuItem* LimparFiltro;
  vcl::TMenuItem* N1;
  vcl::TMenuItem* Imprime1;
  vcl::TMenuItem* N2;
  vcl::TMenuItem* Sair1;
  TdxComponentPrinter* PrintGrid;
  // The images of the menus and of descendants.
  vcl::TComponent* ImageList;

  // Not components of the form layer: the form owns them.
  std::unique_ptr<db::TFDQuery> MainTable;
  std::unique_ptr<db::TDataSource> dsMainTable;
  std::unique_ptr<db::TFDQuery> qryEmpresa;
  std::unique_ptr<db::TDataSource> dsEmpresa;

  bool notInsert = false;
  bool notUpdate = false;
  bool notDelete = false;

 protected:
  // The buttons and menu items by MainTable's rows and the rights.
  void Ativa_Desativa_Botoes();
  bool LocalizaFiltro();
};
