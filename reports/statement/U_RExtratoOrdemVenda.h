// Unit U_RExtratoOrdemVenda: TF_RExtratoOrdemVenda, the sales-order
// statement of library Ostrivel_2. The user picks a company and one of its
// orders (F3 or the button searches them in F_PesquisaGlobal5); either
// output button validates the order, refreshes the eight queries, places
// the sections that have rows one under the other and previews the
// statement in a TF_Preview the form owns, or prints it (to a printer, or to
// a PDF file from the print dialog). The layout is the report definition
// U_RExtratoOrdemVenda.rtm; the form owns its queries, data sources and
// pipelines. Ex_F_RExtratoOrdemVenda creates the form.
#pragma once

#include <memory>
#include <string>

#include "Buscas.h"
#include "C_Print_Form5.h"
#include "NumEdit.h"
#include "U_Preview.h"
#include "db/data_source.h"
#include "db/query.h"
#include "report/dataset_pipeline.h"
#include "report/vcl_report.h"
#include "vcl/dbctrls.h"
#include "vcl/stdctrls.h"

class TF_RExtratoOrdemVenda : public TF_Print_Form5 {
 public:
  TF_RExtratoOrdemVenda();
  const char* ClassName() const override { return "TF_RExtratoOrdemVenda"; }

  void FormShow(vcl::TObject* Sender) override;
  // The order search (also F3 in the order field).
  void btnOrdemVendaClick(vcl::TObject* Sender);
  void edtOrdemVendaExit(vcl::TObject* Sender);
  // Both output buttons: Sender B_Imprime prints, any other previews.
  void B_VisualizaClick(vcl::TObject* Sender) override;
  void ppRelatorioBeforePrint();

  vcl::TLabel* lblEmpresa;
  vcl::TDBLookupComboBox* cmbEmpresa;
  vcl::TLabel* lblOrdemVenda;
  TNumEdit* edtOrdemVenda;
  vcl::TSpeedButton* btnOrdemVenda;
  vcl::TLabel* txtOrdemVenda;

  // Not components of the form layer: the form owns them.
  std::unique_ptr<db::TQuery> Q_Empresa, Q_Relatorio, Q_Produtos, Q_Faturas, Q_ComprasEfetuadas,
      Q_OrdensCompra, Q_Despesas, Q_Creditos;
  std::unique_ptr<db::TDataSource> DS_Empresa, DS_Relatorio, DS_Produtos, DS_Faturas,
      DS_ComprasEfetuadas, DS_OrdensCompra, DS_Despesas, DS_Creditos;
  report::TPipelineList Pipelines;
  report::TReportComponent* ppRelatorio;

 private:
  // Closes `query`, binds the order number, opens it; true when it has rows.
  bool Atualiza(db::TQuery& query);
  // Puts the section `secao` under the one placed last (or at the top of
  // the products' section when none was), and makes it the last placed.
  void Posiciona(const std::string& secao);
  void Mostra();
  void Imprime();

  std::string ultimo_posicionado_;
  framework::Buscas buscas_;
};

// The statements of the eight queries.
namespace extrato_ordem_venda {
std::string SqlEmpresa();
std::string SqlRelatorio();
std::string SqlProdutos();
std::string SqlFaturas();
std::string SqlComprasEfetuadas();
std::string SqlOrdensCompra();
std::string SqlDespesas();
std::string SqlCreditos();
// The order search of the F3 key and the button: the orders of the
// company bound as :codigo_empresa.
std::string SqlPesquisaOrdens();
// The width of the chosen order's description (txtOrdemVenda), in pixels.
inline constexpr int kLarguraDescricao = 300;
// The report definition of the statement.
const char* Definicao();
inline constexpr const char* kOrdemNaoLocalizada =
    "Ordem Venda não localizada! Por favor verifique!";
inline constexpr const char* kInformeOrdem = "Por favor, informe uma Ordem de venda!";
}  // namespace extrato_ordem_venda

// The report form created last by Ex_F_RExtratoOrdemVenda; reads as
// nothing once that form is freed.
extern vcl::ComponentRef<TF_RExtratoOrdemVenda> F_RExtratoOrdemVenda;
