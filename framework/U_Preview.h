// Unit U_Preview: TF_Preview, the preview form "Visualização" in which the
// print base shows a report: the pages in the viewer ppViewer1, the page
// buttons, the page number field (a TNumEdit), the zoom list and the
// viewer's status text; printing goes through the viewer to the printer.
// Callers create it, call Execute and release it; it names the report
// without owning it. The second generation's TCF_PreviewXE (U_PreviewXE) is
// the same form: both derive from TVisualizacao.
#pragma once

#include "NumEdit.h"
#include "report/vcl_report.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

namespace framework::detail {

class TVisualizacao : public vcl::TForm {
 public:
  TVisualizacao();

  // Binds the viewer to Report and shows the preview modally.
  void Execute(report::TReport& Report);

  void FormShow(vcl::TObject* Sender);
  // The first time the page field gets the focus the report is generated.
  void NumEdit1Enter(vcl::TObject* Sender);
  // Goes to the page typed in the page field.
  void NumEdit1Exit(vcl::TObject* Sender);
  void NumEdit1KeyDown(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);
  void ppViewer1PageChange(vcl::TObject* Sender);
  void ppViewer1StatusChange(vcl::TObject* Sender);
  void SpeedButton3Click(vcl::TObject* Sender);
  void SpeedButton4Click(vcl::TObject* Sender);
  void SpeedButton5Click(vcl::TObject* Sender);
  void SpeedButton6Click(vcl::TObject* Sender);
  void SpeedButton2Click(vcl::TObject* Sender);
  void B_ImprimeClick(vcl::TObject* Sender);
  void Imprime1Click(vcl::TObject* Sender);
  void B_SairClick(vcl::TObject* Sender);
  void Sair1Click(vcl::TObject* Sender);
  void Irparapgina1Click(vcl::TObject* Sender);
  void Zoom1Click(vcl::TObject* Sender);
  void VexlorComboBox1Change(vcl::TObject* Sender);

  report::TReportViewer* ppViewer1;
  vcl::TLabel* L_Status;
  vcl::TPanel* Panel_ToolBar;
  vcl::TToolBar* ToolBar1;
  vcl::TToolButton* B_Sair;
  vcl::TToolButton* B_Imprime;
  vcl::TSpeedButton* SpeedButton3;
  vcl::TSpeedButton* SpeedButton4;
  vcl::TSpeedButton* SpeedButton5;
  vcl::TSpeedButton* SpeedButton6;
  vcl::TLabel* Label1;
  TNumEdit* NumEdit1;
  vcl::TLabel* Label2;
  vcl::TComboBox* VexlorComboBox1;
  vcl::TPopupMenu* PopupMenu1;
  vcl::TMenuItem* Imprime1;
  vcl::TMenuItem* Irparapgina1;
  vcl::TMenuItem* Zoom1;
  vcl::TMenuItem* Sair1;
  bool Executed = false;

 private:
  void GeraSeNecessario();
};

}  // namespace framework::detail

class TF_Preview : public framework::detail::TVisualizacao {
 public:
  const char* ClassName() const override { return "TF_Preview"; }
};

// The preview a report form made last; reads as nothing once that preview
// is freed.
extern vcl::ComponentRef<TF_Preview> F_Preview;
