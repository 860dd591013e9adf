// Unit U_ProcessarContabilizacaoInconsistencia: the dialog "Inconsistências
// Contábeis", which the error handler opens for an error of the
// accounting-posting triggers to list the inconsistencies the database
// recorded for the session (NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO) and to
// print them on the printer. The handler creates it per error and releases
// it afterwards.
#pragma once

#include <memory>
#include <string>

#include "C_Form5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "report/dataset_pipeline.h"
#include "report/vcl_report.h"
#include "vcl/cxgrid.h"

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
 public:
  TF_ProcessarContabilizacaoInconsistencia();
  ~TF_ProcessarContabilizacaoInconsistencia() override;
  const char* ClassName() const override { return "TF_ProcessarContabilizacaoInconsistencia"; }

  // The single-form creation steps, then the report's header texts: the
  // current company's name and the server date as the period.
  void FormCreate(vcl::TObject* Sender) override;
  void FormShow(vcl::TObject* Sender) override;
  // Prints the report of the listed inconsistencies on the printer.
  void B_ImprimeClick(vcl::TObject* Sender);
  // Puts the company and the period into the report's header.
  void RelatorioBeforePrint();

  // Not components of the form layer: the form owns them.
  std::unique_ptr<db::TQuery> Q_Inconsistencia;
  std::unique_ptr<db::TDataSource> DS_Inconsistencia;
  // The list: one row per inconsistency, its count in the footer.
  vcl::TcxGrid* cxGrid1;
  vcl::TcxGridDBTableView* cxGrid1DBTableView1;
  vcl::TToolButton* B_Imprime;
  // The report "Relação Inconsistências Contabilização" over Q_Relatorio,
  // which reads DS_Inconsistencia.
  report::TReportComponent* Relatorio;
  std::unique_ptr<report::TDBPipeline> Q_Relatorio;
  report::TLabel* pplbEmpresa;
  report::TLabel* pplbPeriodo;
  std::string sEmpresaContabil;
  std::string sPeriodoContabil;
};
