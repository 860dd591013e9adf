// Unit U_Relatorio_Default5: TF_Relatorio_Default5, the base of the band
// reports built at run time: an A4 portrait page with the page header
// (title, company logo, line) and the page footer (system name, date and
// time of printing, page number, line) on every page, printed also when
// there are no rows, and its preview. The run-time listing derives from
// it. The form owns its report; the report owns its bands and elements.
//
// Figures are screen pixels, the unit of the grids whose columns the
// listing copies; the paper keeps its physical size.
#pragma once

#include <memory>
#include <string>

#include "report/report.h"
#include "vcl/forms.h"

class TF_Relatorio_Default5 : public vcl::TForm {
 public:
  TF_Relatorio_Default5();
  ~TF_Relatorio_Default5() override;
  const char* ClassName() const override { return "TF_Relatorio_Default5"; }

  // Both put the current company's logo into QRImage1 once per report,
  // ignoring any error.
  void QuickRepBeforePrint();
  void QRBand2BeforePrint();

  // Shows the report in the preview, maximized and zoomed to the whole page.
  void Preview();

  // The width of a band between the margins.
  double LarguraBanda() const;

  std::unique_ptr<report::TReport> QuickRep;
  // The title of the print job and of the preview.
  std::string ReportTitle = "Visualização";

  report::TBand* QRBand2;
  report::TLabel* QRLabel1;
  report::TImage* QRImage1;
  report::TLine* QRShape2;
  report::TBand* QRBand4;
  report::TLabel* QRLabel4;
  report::TLabel* QRLabel5;
  report::TSystemVariable* QRSysData1;
  report::TLabel* QRLabel6;
  report::TSystemVariable* QRSysData2;
  report::TLine* ShapeRodape;

 private:
  void CarregaLogo();
  bool logo_carregado_ = false;
};
