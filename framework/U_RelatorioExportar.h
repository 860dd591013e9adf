// Unit U_RelatorioExportar: TF_RelatorioExportar, the dialog "Exportar" in
// which the user picks a format ("Excel" or "PDF") and a path and saves a
// query as a spreadsheet or a report as a PDF file. It carries a hidden
// print base (F_Print_Form5) for the export operations, created with the
// dialog and released with it; the query and the report are named, not
// owned.
#pragma once

#include "C_Consult_Form5.h"
#include "C_Print_Form5.h"
#include "vcl/dialogs.h"
#include "vcl/stdctrls.h"

class TF_RelatorioExportar : public TF_Consult_Form5 {
 public:
  TF_RelatorioExportar();
  const char* ClassName() const override { return "TF_RelatorioExportar"; }

  // The base's creation step, then the hidden print base.
  void FormCreate(vcl::TObject* Sender) override;
  void FormDestroy(vcl::TObject* Sender) override;
  // The base's show step; "Excel" chosen.
  void FormShow(vcl::TObject* Sender) override;
  // The save dialog; a confirmed file name goes into `caminho`.
  void b_arquivoClick(vcl::TObject* Sender);
  // "&Salvar": exports in the chosen format to the path typed.
  void B_LocalizaClick(vcl::TObject* Sender) override;

  vcl::TComboBox* cxComboFormaExportar;
  vcl::TEdit* caminho;
  vcl::TButton* b_arquivo;
  vcl::TSaveDialog* SaveDialog1;
  vcl::TLabel* Label1;
  vcl::TLabel* Label2;

  db::TDataSet* Q_Registro = nullptr;
  report::TReport* ppRelatorio = nullptr;
  int NumeroTotalColunas = 0;
};

// The print base that carries the export operations while the dialog is up.
extern TF_Print_Form5* F_Print_Form5;

namespace relatorio_exportar {
inline constexpr const char* kSemCaminho =
    "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!";
}  // namespace relatorio_exportar
