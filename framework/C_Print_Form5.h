// Unit C_Print_Form5: TF_Print_Form5, the first generation's base of the
// report screens: a parameter form whose "&Visualiza" and "&Imprime"
// buttons run the descendant's handlers behind a click guard (a second
// click, on either button, while one runs is ignored), and the report
// services descendants call: Preview in TF_Preview, the spreadsheet exports
// (xlsx files), the PDF export and the export dialog TF_RelatorioExportar.
//
// Descendants bind their own handlers to B_Visualiza->OnClick and
// B_Imprime->OnClick in their constructor; FormCreate keeps them and puts
// the guard in their place. The form names the query and the report it
// exports (MainTable, ppRelatorio) without owning them.
#pragma once

#include <string>

#include "db/dataset.h"
#include "i18n/translator.h"
#include "report/report.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"

class TF_Print_Form5 : public vcl::TForm {
 public:
  TF_Print_Form5();
  const char* ClassName() const override { return "TF_Print_Form5"; }

  // Lets pending messages run, then puts the click guard on B_Visualiza
  // and B_Imprime, keeping the handlers bound to them.
  virtual void FormCreate(vcl::TObject* Sender);
  // Enter moves to the next control (a memo keeps it as a line break).
  virtual void FormKeyPress(vcl::TObject* Sender, char32_t& Key);
  virtual void FormShow(vcl::TObject* Sender);
  virtual void B_VisualizaClick(vcl::TObject* Sender);
  virtual void B_ImprimeClick(vcl::TObject* Sender);
  virtual void B_SairClick(vcl::TObject* Sender);
  virtual void ToolButton6Click(vcl::TObject* Sender);
  // The print dialog.
  virtual void B_ConfiguraClick(vcl::TObject* Sender);

  // Shows `Report` in a new TF_Preview, released afterwards also on error.
  void Preview(vcl::TObject* Sender, report::TReport& Report);
  // The spreadsheet of the first NumeroTotalColunas fields (0: all) of
  // Q_Registro with widened columns; asks before overwriting caminho.
  void exportar_excel(db::TDataSet& Q_Registro, const std::string& caminho, int NumeroTotalColunas);
  // The sheet "Relatório" of Q_Registro with typed cells; offers to open it.
  void exportar_excel2(db::TDataSet& Q_Registro, const std::string& caminho);
  // The report as a PDF file; asks before overwriting caminho.
  void exportar_pdf(report::TReport& ppRelatorio, const std::string& caminho);
  // Runs TF_RelatorioExportar with these three values.
  void exportar_relatorio(db::TDataSet& Q_Registro, report::TReport& ppRelatorio,
                          int NumeroTotalColunas);

  vcl::TPrintDialog* PrintDialog1;
  vcl::TPanel* Panel_ToolBar;
  vcl::TPanel* Panel_TopToolBar;
  vcl::TToolBar* ToolBar1;
  vcl::TBevel* Bevel_Panel;
  vcl::TToolButton* ToolButton1;
  vcl::TToolButton* B_Visualiza;
  vcl::TToolButton* B_Imprime;
  vcl::TToolButton* B_Exportar;
  vcl::TToolButton* B_Envia;
  vcl::TToolButton* B_Sair;
  i18n::TsiLang* siLang_F_Print_Form5;

  bool BotaoClicado = false;
  vcl::TNotifyEvent EventoVisualizaFilho;
  vcl::TNotifyEvent EventoImprimeFilho;

  // Export parameters a descendant may keep (not owned).
  db::TDataSet* MainTable = nullptr;
  report::TReport* ppRelatorio = nullptr;
  int QuantidadeColunas = 0;
  int forma_exportar = 0;
  std::string caminho;

 private:
  // Runs `handler` unless a guarded button is already running.
  void Guarda(const vcl::TNotifyEvent& handler, vcl::TObject* Sender);
  // Opens a spreadsheet file with the desktop's default program.
  void AbrePlanilha(const std::string& Arquivo);
  // Asks whether to overwrite an existing `path`; false: leave it.
  bool Sobrescreve(const std::string& path);
};

// The texts the print base shows, built in one place.
namespace print_form5 {
inline constexpr const char* kExportacaoConcluida =
    "Exportação concluída! \nDeseja visualizar a planilha?";
inline constexpr const char* kProcessoConcluido = ".:: Processo Concluído ::.";
inline constexpr const char* kErroGerarArquivo =
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
    "OpenOffice.";
inline constexpr const char* kSemPlanilha =
    "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se algum destes "
    "softwares estão instalado!";
inline constexpr const char* kAdvertencia = ".:: Advertência ::.";
inline constexpr const char* kArquivoExiste =
    "O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?";
inline constexpr const char* kExportadoComSucesso = "Relatório exportado com sucesso";
}  // namespace print_form5
