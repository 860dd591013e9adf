// Unit C_PesquisaGlobal5Report: TF_PesquisaGlobal5Report (global instance
// F_PesquisaGlobal5Report), the search dialog of library Ostrivel_2 that
// returns the keys of one row or, in multi-select mode, of the rows the user
// ticks. The caller fills parametrosPesquisa and calls Open; every way out
// of Open resets the parameters. The dialog wraps the statement with the
// framework's marker lines, writes the panel's condition after the WHERE
// marker and, when the statement has an active flag, the flag's condition
// after the ORDER BY marker. Ticks live in the query's cache (an update
// object without statements): they never reach the database.
//
// The grid has a check-box column (the statement's first column, SEL, in
// multi-select mode), nine data columns and a hidden active-flag column;
// statement columns beyond the grid's are not shown but can be returned.
// The load block creates the dialog and LibExit frees it.
#pragma once

#include <memory>
#include <string>

#include "U_PesquisaGlobal5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "rtl/string_list.h"
#include "rtl/variant.h"
#include "vcl/comctrls.h"
#include "vcl/cxgrid.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

struct TParametrosPesquisa {
  std::string Sql;
  // Counted from 1; in multi-select mode after the selection column.
  rtl::Variant ResultField = 1;
  rtl::Variant DefaultField = 2;
  rtl::Variant DefaultOperator = 3;
  // The active-flag column; empty: "ATIVO" when the statement mentions it.
  std::string nomeCampoAtivo;
  pgStyle Style = pgStyle::pgWordSearch;  // not read by the dialog
  bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public vcl::TForm {
 public:
  // Grid columns: the check box, nine data columns, the active flag.
  static constexpr int kColunasDados = 9;

  TF_PesquisaGlobal5Report();
  const char* ClassName() const override { return "TF_PesquisaGlobal5Report"; }

  // The chosen keys (a new list the caller owns), or nothing when the user
  // cancelled or anything failed on the way.
  std::unique_ptr<rtl::TStringList> Open();

  void FormCreate(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
  void B_OKClick(vcl::TObject* Sender);
  void B_CancelaClick(vcl::TObject* Sender);
  // The search: the panel's condition and the active flag's, then one row
  // confirms and several leave the first current.
  void B_LocalizaClick(vcl::TObject* Sender);
  void Word_SearchChange(vcl::TObject* Sender);
  void Word_SearchKeyDown(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);
  void chkAtivosClick(vcl::TObject* Sender);
  void chkInativosClick(vcl::TObject* Sender);
  void cxGrid1DBTableView1DblClick(vcl::TObject* Sender);
  void cxGrid1DBTableView1CustomDrawCell(vcl::TcxGridDBTableView* Sender, vcl::TCanvas& ACanvas,
                                         vcl::TcxGridTableDataCellViewInfo& AViewInfo, bool& ADone);
  void b_SelecionarTodosClick(vcl::TObject* Sender);
  void b_DesmarcarTodosClick(vcl::TObject* Sender);
  void b_InverterSelecaoClick(vcl::TObject* Sender);
  void Pesquisar1Click(vcl::TObject* Sender);
  void OK1Click(vcl::TObject* Sender);
  void Cancela1Click(vcl::TObject* Sender);
  void Localizar1Click(vcl::TObject* Sender);
  void DBGrid1DblClick(vcl::TObject* Sender);
  void DBGrid3D1DblClick(vcl::TObject* Sender);
  void B_SairClick(vcl::TObject* Sender);
  void B_SairClick2(vcl::TObject* Sender);

  TParametrosPesquisa parametrosPesquisa;

  // Not components of the form layer: the dialog owns them.
  std::unique_ptr<db::TQuery> Query;
  std::unique_ptr<db::TUpdateSQL> UPD_Query;
  std::unique_ptr<db::TDataSource> DataSource1;
  vcl::TToolBar* ToolBar1;
  vcl::TToolButton* B_OK;
  vcl::TToolButton* B_Cancela;
  vcl::TToolButton* B_Localiza;
  vcl::TToolButton* B_Tabela;
  vcl::TPanel* Panel1;
  vcl::TComboBox* ComboBox1;
  vcl::TComboBox* ComboBox2;
  vcl::TEdit* Word_Search;
  vcl::TRadioButton* RadioMaiuscula;
  vcl::TRadioButton* RadioMinuscula;
  vcl::TRadioButton* RadioIdentico;
  vcl::TPanel* pnlAtivo;
  vcl::TCheckBox* chkAtivos;
  vcl::TCheckBox* chkInativos;
  vcl::TcxGrid* cxGrid1;
  vcl::TcxGridDBTableView* cxGrid1DBTableView1;
  vcl::TcxGridDBColumn* grdColunSelecionado;
  vcl::TcxGridDBColumn* grdAtivo;
  vcl::TPanel* pnlMultiplasSelecao;
  vcl::TSpeedButton* b_SelecionarTodos;
  vcl::TSpeedButton* b_DesmarcarTodos;
  vcl::TSpeedButton* b_InverterSelecao;
  vcl::TPopupMenu* PopupMenu1;
  vcl::TMenuItem* Pesquisar1;
  vcl::TMenuItem* OK1;
  vcl::TMenuItem* Cancela1;
  vcl::TPopupMenu* PopupMenu2;
  vcl::TMenuItem* Localizar1;

 private:
  // Closes the query, writes the wrapped statement and opens it.
  void MontaConsultaBase();
  void LimpaParametros();
  // Sets SEL of every row of the view, in the view's order, to what
  // `novo` makes of its value, and goes back to the row it was on.
  void MarcaTodos(int (*novo)(int atual));
  bool MultiplaSelecao() const { return parametrosPesquisa.utilizaMultiplasSelecao; }
};

// "Informe uma das situações, "Ativo" ou "Inativo" !"
const char* MensagemSituacao();

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
