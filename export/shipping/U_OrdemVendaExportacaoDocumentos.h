// Unit U_OrdemVendaExportacaoDocumentos: TF_OrdemVendaExportacaoDocumentos,
// "Enviar Documentos": the shipping documents of an export order's invoices
// produced from the order's document models. The user marks invoices
// ("Invoices") and documents ("Documentos", grouped by folder) and presses
// "&Enviar": every marked document is produced for every marked invoice and
// previewed (a report model, "Impressora"), written as "relatorio.pdf" in
// the temporary folder (any other destination) or handed to the e-mail
// dialog ("E-mail"); printed documents are logged per invoice.
//
// A report model's MODELO is the report layer's text definition; its data
// come from the model's statements, each a query "rbq_" + NOME, a data
// source "rbds_" + NOME and a pipeline "rbpl_" + NOME (user name NOME) held
// as named components of the form, the template naming its data by NOME.
// A word-processor model (TIPO 'D', a .docx file) is written into the
// temporary folder under its plain NOME_ARQUIVO, each "<<COLUMN>>" of its
// first statement replaced by the column's text in the first row, and, for
// "Impressora", opened in the word processor, which the form waits for.
//
// The order detail creates the form for one use, owned by itself, with the
// order's key and the order list's company dataset (for the e-mail dialog),
// shows it modally and releases it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "C_Form5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "report/pipeline.h"
#include "report/vcl_report.h"
#include "rtl/variant.h"
#include "vcl/cxgrid.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDocumentos : public TF_Single_Form5, public report::TPipelineOwner {
 public:
  // `IdOrdemVenda`: the order whose invoices and models are listed;
  // `Empresa`: the order list's company dataset, not owned.
  TF_OrdemVendaExportacaoDocumentos(const rtl::Variant& IdOrdemVenda, db::TDataSet& Empresa);
  ~TF_OrdemVendaExportacaoDocumentos() override;
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDocumentos"; }

  void FormShow(vcl::TObject* Sender) override;
  void B_EnviarClick(vcl::TObject* Sender);
  void B_SelecionaTodosClick(vcl::TObject* Sender);
  void ComboBox1Change(vcl::TObject* Sender);

  // The report of the current document's model, loaded with its data
  // sources (steps 7 to 10).
  void LoadReport();
  void NewReport();
  void CreateReportDataSource(double ReportID);
  void DestroyReportDataSource(double ReportID);
  void AssignParameters(double ReportID);
  // Produces the current document for the invoice row being processed.
  void GeraRelatorio();
  void GeraDocumentoWord();
  // Starts the word processor on `Arquivo` and waits for it to end: the
  // program `[Ostrivel] word_processor` names (by default
  // /usr/bin/libreoffice) when that file exists, else Editor/WinWord of
  // ABRE.INI in the temporary folder, else the one the user chooses in
  // OpenDialog2 (kept in ABRE.INI; a cancel aborts silently).
  void AbreDocumentoWord(const std::string& Arquivo);
  // One row of NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE.
  void RegistraEnvio(const std::string& FormaEnvio, const rtl::Variant& IdInvoice);

  // The run-time pipelines, by user name or component name.
  report::TPipeline* FindPipeline(std::string_view name) const override;

  std::unique_ptr<db::TQuery> Q_Invoices;
  std::unique_ptr<db::TUpdateSQL> Upd_Invoices;
  std::unique_ptr<db::TDataSource> DS_Invoices;
  std::unique_ptr<db::TQuery> Q_Documentos;
  std::unique_ptr<db::TUpdateSQL> Upd_Documentos;
  std::unique_ptr<db::TDataSource> DS_Documentos;
  std::unique_ptr<db::TQuery> Q_ModeloDocumento;
  std::unique_ptr<db::TQuery> Q_Reports;
  std::unique_ptr<db::TDataSource> DS_Reports;
  std::unique_ptr<db::TQuery> Q_ModeloDocumentoQuery;
  std::unique_ptr<db::TQuery> Q_Param;
  std::unique_ptr<db::TQuery> Q_Temp;

  vcl::TcxGrid* cxGrid1;
  vcl::TcxGridDBTableView* cxGrid1DBTableView1;
  vcl::TcxGrid* cxGrid2;
  vcl::TcxGridDBTableView* cxGrid2DBTableView1;
  vcl::TPanel* Panel1;
  vcl::TLabel* Label1;
  vcl::TComboBox* ComboBox1;
  vcl::TButton* B_Enviar;
  vcl::TButton* B_SelecionaTodos;
  vcl::TOpenDialog* OpenDialog2;

  bool executando = false;
  std::string NomeArquivo;
  std::string Grid;
  double CurrentReportID = 0;
  report::TReportComponent* CurrentReport = nullptr;
  // The temporary folder, ending with a slash.
  std::string TempDir;

 private:
  void AbreListas();
  void Habilita();
  // Produces the current document for the current invoice row.
  void Produz();
  db::TDataSet& empresa_;
  rtl::Variant ordem_;
};
