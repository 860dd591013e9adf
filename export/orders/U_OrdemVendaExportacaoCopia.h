// Unit U_OrdemVendaExportacaoCopia: TF_OrdemVendaExportacaoCopia ("Copiar
// Itens"), the dialog that copies chosen items of another order of the
// company into the order of the detail form. The detail creates it once and
// shows it from its copy button; it is a record form used without a record
// of its own: its list of the source order's items (qryOrdemVendas, cached,
// never written) only carries the marks, and the copy itself runs in the
// database (NAVIR_VEN.PKG_ORDEM_VENDA.COPIAR_ITENS_ORDEM_VENDA) on the items
// listed under key 1 of NAVIR.CLAUSULA_IN.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Buscas.h"
#include "C_DetailGrid5.h"
#include "NumEdit.h"
#include "db/data_source.h"
#include "db/query.h"
#include "vcl/cxgrid.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalhe;

class TF_OrdemVendaExportacaoCopia : public TF_DetailGrid5 {
 public:
  // `Detalhe` is the order detail whose order receives the items; the form
  // does not own it.
  explicit TF_OrdemVendaExportacaoCopia(TF_OrdemVendaExportacaoDetalhe& Detalhe);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoCopia"; }

  // The source order's description beside the edit and its items listed
  // again, for the key typed (none for an empty or unknown one).
  void edtOrdemVendaExit(vcl::TObject* Sender);
  // Marks all rows ('1'), unmarks them ('0') or inverts each mark; nothing
  // while the list is empty.
  void btnMarcaTodosClick(vcl::TObject* Sender);
  void btnDesmarcaTodosClick(vcl::TObject* Sender);
  void btnInverteClick(vcl::TObject* Sender);
  // Copies the marked items into the detail's order (a new order is written
  // first); an error is shown and the marks stay.
  void btnCopiarClick(vcl::TObject* Sender);
  // Closes, then the source order is cleared and the list emptied.
  void B_SairClick(vcl::TObject* Sender) override;
  // The source orders the search offers: the other orders of the detail
  // order's company, newest first.
  static std::string OrdensSQL();
  framework::Valores OrdensValores() const;

  std::unique_ptr<db::TQuery> qryOrdemVendas;
  std::unique_ptr<db::TUpdateSQL> updOrdemVendas;
  std::unique_ptr<db::TDataSource> dsOrdemVendas;
  vcl::TPanel* pnlOrdemVenda = nullptr;
  TNumEdit* edtOrdemVenda = nullptr;
  vcl::TSpeedButton* btnOrdemVenda = nullptr;
  vcl::TLabel* lblDescricaoOrdemVenda = nullptr;
  vcl::TSpeedButton* btnMarcaTodos = nullptr;
  vcl::TSpeedButton* btnDesmarcaTodos = nullptr;
  vcl::TSpeedButton* btnInverte = nullptr;
  vcl::TcxGrid* cxGrid1 = nullptr;
  vcl::TcxGridDBTableView* tvOrdemVendas = nullptr;
  vcl::TToolButton* btnCopiar = nullptr;

 private:
  // Empties the source edit and its description and lists order `ordem`'s
  // items (0: none).
  void AbreItens(double ordem);
  // Sets each row's mark from its current one.
  void Marca(const std::function<std::string(const std::string&)>& marca);

  TF_OrdemVendaExportacaoDetalhe& Detalhe;
  framework::Buscas buscas_;
};
