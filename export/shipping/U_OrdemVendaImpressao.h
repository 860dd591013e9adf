// Unit U_OrdemVendaImpressao: TF_OrdemVendaImpressao, "Impressão Ordem
// Venda Exportação", the order detail's print chooser. It previews
// ("&Visualiza") or prints ("&Imprime") the order's sales contract in the
// installation's layout (RB_Relatorio when the configuration value
// Layout_Ordem_Venda is 'A', ppRep_LayoutB otherwise) and, with
// "Imprimir Ficha Técnica dos Produtos", the export technical sheets of the
// order's item products in one report (TF_RFichaTecnica over key 1 of
// NAVIR.CLAUSULA_IN). The order detail (which this library does not link)
// hands it its report dataset, the two reports, its item dataset and the
// order's key; the chooser owns none of them.
#pragma once

#include <string>

#include "C_Print_Form5.h"
#include "db/query.h"
#include "report/vcl_report.h"
#include "rtl/variant.h"
#include "vcl/stdctrls.h"

// What the order detail lends the chooser for one use.
struct TImpressaoOrdemVenda {
  db::TQuery* Q_Relatorio = nullptr;  // parameter ID_ORDEM_VENDA
  report::TReport* RB_Relatorio = nullptr;
  report::TReport* ppRep_LayoutB = nullptr;
  // The order's items (parameter id_ordem_venda; CODIGO_PRODUTO and
  // SEQUENCIAL_PRODUTO).
  db::TQuery* Q_Produto = nullptr;
  rtl::Variant IdOrdemVenda;
};

class TF_OrdemVendaImpressao : public TF_Print_Form5 {
 public:
  explicit TF_OrdemVendaImpressao(TImpressaoOrdemVenda ordem);
  const char* ClassName() const override { return "TF_OrdemVendaImpressao"; }

  // Both output buttons: Sender B_Visualiza previews, any other prints.
  void B_VisualizaClick(vcl::TObject* Sender) override;

  vcl::TCheckBox* chkImpressaoFichaTecnica;

  // The layout of the configuration value: 'A' exactly for "A".
  static char Layout(const rtl::Variant& valor);

 private:
  // The technical sheets of the order's item products, previewed or printed
  // as the chooser's own button was.
  void FichaTecnica(bool visualiza);

  TImpressaoOrdemVenda ordem_;
};
