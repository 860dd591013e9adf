// Unit U_OrdemCompraDireta: TF_OrdemCompraDireta ("Compra Direta"), the
// list of the direct purchase orders, on the second generation's own
// connection. It owns the order row the detail form edits in place
// (MainTable, through dsMainTable), the company list whose current row the
// other purchase forms read (qryEmpresa) and the company's purchasing
// parameters (Q_Parametros).
//
// Shown as a window it lists one company's orders of a period (origin "C")
// or the orders of one export order (origin "O"); the user ticks orders that
// may be sent and sends them. The export order creates it with the
// connection constructor, sets the origin, the order and the company, runs
// FormShow without showing it and calls one record operation of the detail
// form on MainTable.
//
// Every new order gets its defaults and a free number before it is posted;
// the header checks run before every post unless the order waits for
// approval.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "C_EntryGridXE.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TCF_DetailGridXE;

class TF_OrdemCompraDireta : public TCF_EntryGridXE {
 public:
  // The plain constructor: the list on the holder that already exists.
  TF_OrdemCompraDireta();
  // The connection constructor: when no holder exists, creates it (owned by
  // this form) and connects it with these values; then the plain
  // constructor's work. Destroying the form frees the holder.
  TF_OrdemCompraDireta(const std::string& AServerName, const std::string& AUserName,
                       const std::string& APassword, const std::string& ADefaultCompany);
  ~TF_OrdemCompraDireta() override;
  const char* ClassName() const override { return "TF_OrdemCompraDireta"; }

  // The base's creation, then the detail form's slot and the defaults of
  // the origin, export order and company.
  void FormCreate(vcl::TObject* Sender) override;
  // The period ending on the server's date, the companies and the list.
  void FormShow(vcl::TObject* Sender);
  // Frees the detail form; after the connection constructor, closes and
  // frees the holder.
  void FormDestroy(vcl::TObject* Sender);
  // Reopens MainTable for the company, period, origin and export order.
  void B_LocalizaClick(vcl::TObject* Sender);
  void B_NovoClick(vcl::TObject* Sender);
  void B_AlteraClick(vcl::TObject* Sender);
  void B_ExcluiClick(vcl::TObject* Sender);
  // Previews the grid, titled "Compra Direta".
  void B_PrintClick(vcl::TObject* Sender);
  void btnEnviarOrdemCompraClick(vcl::TObject* Sender);
  void b_SelecionarTodosClick(vcl::TObject* Sender);
  void b_DesmarcarTodosClick(vcl::TObject* Sender);
  void b_InverterSelecaoClick(vcl::TObject* Sender);
  void MainTableAfterInsert(db::TDataSet& DataSet);
  void MainTableBeforePost(db::TDataSet& DataSet);
  // The base's step, the key and display-only columns and the formats.
  void MainTableAfterOpen(db::TDataSet& DataSet) override;
  void MainTableAfterScroll(db::TDataSet& DataSet);
  // Ticking an order that may not be sent is refused with the reason.
  void cxGridPrincipalDBTVSELECIONADOPropertiesValidate(vcl::TObject* Sender,
                                                        vcl::TcxVariant& DisplayValue,
                                                        std::string& ErrorText, bool& Error);

  // True when the order has at least one item.
  bool possuiItens(double numeroOrdemCompra, double anoOrdemCompra);
  // Ticks (1) or unticks (0) every order that may be sent.
  void SelecionaTodos(int selecao);
  // Flips the mark of every order that may be sent.
  void InverterSelecao();

  // "C" or "O" (set by the caller before FormShow).
  std::string OrigemOrdemCompra;
  double IdOrdemVenda = 0;
  int vCodEmpresa = 0;
  bool destroyGlobalLibrary = false;

  // The record form of the orders (TF_OrdemCompraDiretaDetalhe), created by
  // FormCreate; a caller may put another record form in its place.
  vcl::ComponentRef<TCF_DetailGridXE> F_OrdemCompraDiretaDetalhe;

  vcl::TPanel* pnlFiltro;
  vcl::TLabel* lblEmpresa;
  vcl::TDBLookupComboBox* cmbEmpresa;
  vcl::TLabel* lblPeriodo;
  vcl::TcxDateEdit* edtDateInicial;
  vcl::TcxDateEdit* edtDateFinal;
  vcl::TSpeedButton* btnEnviarOrdemCompra;
  vcl::TcxGrid* cxGridPrincipal;
  vcl::TcxGridDBTableView* cxGridPrincipalDBTV;
  vcl::TcxGridDBColumn* cxGridPrincipalDBTVSELECIONADO;
  vcl::TPanel* pnlInferior;
  vcl::TButton* b_SelecionarTodos;
  vcl::TButton* b_DesmarcarTodos;
  vcl::TButton* b_InverterSelecao;

  // The purchasing parameters of a company (:CODIGO_EMPRESA).
  std::unique_ptr<db::TFDQuery> Q_Parametros;

 private:
  // The three conditions an order must meet to be ticked for sending.
  bool PodeSelecionar();
  bool ExisteOrdemCompra(double ano, double numero);
  // The number of rows whose mark reads "1".
  int ContaSelecionados();
  // Keys 20 and 21 of NAVIR.CLAUSULA_IN for the ticked orders.
  void PreparaSelecaoEnvio();
  // Runs `marca` on every row of the grid: locates it in MainTable by its
  // number and year; `marca` gives the new mark for an eligible row (or
  // nothing to leave it). The controls are off and the position is kept.
  void MarcaLinhas(const std::function<std::optional<int>(int atual)>& marca);
};

extern vcl::ComponentRef<TF_OrdemCompraDireta> F_OrdemCompraDireta;
