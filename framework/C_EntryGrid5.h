// Unit C_EntryGrid5: TF_EntryGrid5, the first generation's list form: a
// grid over one query, MainTable (cached updates, its own update object),
// with a toolbar to create, alter and delete records, filter, print a
// listing, locate and close. Each list screen derives from it, puts its own
// grid and columns on it, writes MainTable's statement and opens its record
// form (a TF_DetailGrid5) from its own button handlers. The base reads the
// user's rights at every show and sets the buttons from them.
//
// The filter dialog (C_FiltroGlobal2) and the run-time listing
// (U_Listagem5) are separate units; the list reaches them through
// CriaFiltro and ImprimeListagem, which tests may replace.
#pragma once

#include <memory>
#include <string>

#include "db/data_source.h"
#include "db/query.h"
#include "i18n/translator.h"
#include "vcl/comctrls.h"
#include "vcl/cxgrid.h"
#include "vcl/dbgrids.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class TF_EntryGrid5 : public vcl::TForm {
 public:
  // What the list needs of its filter dialog for one run.
  class TFiltroLista {
   public:
    virtual ~TFiltroLista() = default;
    // The dialog's criteria set.
    virtual db::TQuery& Criterios() = 0;
    // Shows the dialog for MTable and, when confirmed, rewrites and reopens it.
    virtual void Filtro(db::TQuery& MTable) = 0;
    // Whether the last run was confirmed and applied.
    virtual bool OK() const = 0;
  };

  TF_EntryGrid5();
  ~TF_EntryGrid5() override;
  const char* ClassName() const override { return "TF_EntryGrid5"; }

  virtual void FormCreate(vcl::TObject* Sender);
  // Opens the criteria set, reads the rights, opens MainTable, sets the buttons.
  virtual void FormShow(vcl::TObject* Sender);
  virtual void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
  virtual void FormDestroy(vcl::TObject* Sender);
  virtual void FormKeyPress(vcl::TObject* Sender, char32_t& Key);
  virtual void B_AlteraClick(vcl::TObject* Sender);
  virtual void B_ExcluiClick(vcl::TObject* Sender);
  virtual void B_LocalizaClick(vcl::TObject* Sender);
  // Runs the filter dialog seeded with the kept criteria; keeps the
  // confirmed ones for the next run.
  virtual void B_FiltroClick(vcl::TObject* Sender);
  // The listing of the first of Grid, cxGridTV and cxGridBandTV that is set.
  virtual void B_PrintClick(vcl::TObject* Sender);
  virtual void B_SairClick(vcl::TObject* Sender);
  virtual void Novo1Click(vcl::TObject* Sender);
  virtual void Altera1Click(vcl::TObject* Sender);
  virtual void Exclui1Click(vcl::TObject* Sender);
  virtual void Filtro1Click(vcl::TObject* Sender);
  virtual void Imprime1Click(vcl::TObject* Sender);
  virtual void Sair1Click(vcl::TObject* Sender);
  virtual void MainTableAfterOpen(db::TDataSet& DataSet);
  virtual void MainTableAfterPost(db::TDataSet& DataSet);
  virtual void MainTableAfterDelete(db::TDataSet& DataSet);
  // Title sort of a data grid: always ascending.
  virtual void CliqueTitulo(vcl::TColumn* Column);
  // Title sort of a grid-pack view, in the direction of the clicked
  // column's sort order.
  virtual void CliqueTituloCxGrid(vcl::TcxGridDBTableView* pGrid, vcl::TcxGridDBColumn* Column);

  // Sets the buttons and their menu items from the rights and the rows.
  void Ativa_Desativa_Botoes();
  // Empties Destino (closed and opened again), then appends a copy of
  // every row of Origem, field by field in order.
  static void CopiaCriterios(db::TQuery& Destino, db::TQuery& Origem);
  // A message dialog with this form's translated captions and buttons.
  int MessageDlg(const std::string& msg, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons);

  vcl::TPopupMenu* PopupMenu1;
  vcl::TMenuItem* Novo1;
  vcl::TMenuItem* Altera1;
  vcl::TMenuItem* Exclui1;
  vcl::TMenuItem* N1;
  vcl::TMenuItem* Filtro1;
  vcl::TMenuItem* Imprime1;
  vcl::TMenuItem* N2;
  vcl::TMenuItem* Sair1;
  vcl::TPanel* Template_Panel1;
  vcl::TPanel* Panel_ToolBar;
  vcl::TPanel* Panel_TopToolBar;
  vcl::TToolBar* ToolBar1;
  vcl::TBevel* Bevel_Panel;
  vcl::TPanel* Template_Separator1;
  vcl::TPanel* Template_Separator2;
  vcl::TPanel* Template_Separator3;
  vcl::TSpeedButton* B_Novo;
  vcl::TSpeedButton* B_Altera;
  vcl::TSpeedButton* B_Exclui;
  vcl::TSpeedButton* B_Localiza;
  vcl::TSpeedButton* B_Pesquisa_Principal;
  vcl::TSpeedButton* B_Filtro;
  vcl::TSpeedButton* B_Print;
  vcl::TSpeedButton* B_Sair;
  i18n::TsiLang* siLang_F_EntryGrid5;

  // Not components of the form layer: the form owns them.
  std::unique_ptr<db::TUpdateSQL> UPD_MainTable;
  std::unique_ptr<db::TQuery> MainTable;
  std::unique_ptr<db::TDataSource> DS_MainTable;
  std::unique_ptr<db::TUpdateSQL> Upd_Criterio;
  // The last confirmed filter criteria, seeding the next filter run.
  std::unique_ptr<db::TQuery> Q_Criterio_Filtro2;

  // The filter dialog while it runs.
  TFiltroLista* F_FiltroGlobal2 = nullptr;
  bool NO_Insert = false;
  bool NO_Update = false;
  bool NO_Delete = false;
  // Set by the descendant: the grid its listing copies (the first set wins).
  vcl::TDBGrid* Grid = nullptr;
  vcl::TcxGridDBTableView* cxGridTV = nullptr;
  vcl::TcxGridDBBandedTableView* cxGridBandTV = nullptr;

 protected:
  // The filter dialog for one run, owned by this form.
  virtual std::unique_ptr<TFiltroLista> CriaFiltro();
  // Builds the run-time listing of the one grid given, titles it, previews
  // it and frees it.
  virtual void ImprimeListagem(vcl::TDBGrid* grid, vcl::TcxGridDBTableView* table_view,
                               vcl::TcxGridDBBandedTableView* banded_view,
                               const std::string& titulo);
};
