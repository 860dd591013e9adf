// Unit U_OrdemCompraDiretaEnviar: TF_OrdemCompraDiretaEnviar, "Enviar
// Orden(s) de Compra", the modal dialog in which the approved orders ticked
// in the purchase-order list go to their suppliers: one grid row per
// supplier, the orders of "Impresso" suppliers shown together in a preview,
// every other order written as the purchase-order document's PDF
// ("ORDEM_COMPRA.PDF" in the current folder) and queued as an e-mail
// notification with it attached. The document is the report ppReport1, a
// report definition compiled in.
//
// The ticked orders come as pairs: NAVIR.CLAUSULA_IN key 20 holds each
// order's number with "year/number" in CARACTER (key 21 its year); keys 1
// (to print) and 2 (to e-mail) are written here the same way, and the
// document reads the pairs, so a run over orders of several years prints
// exactly the ticked ones.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "C_Single_FormXE.h"
#include "U_NotifyXE.h"
#include "db/data_source.h"
#include "db/firedac.h"
#include "i18n/translator.h"
#include "report/dataset_pipeline.h"
#include "report/vcl_report.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"

class TF_OrdemCompraDiretaEnviar : public TCF_Single_FormXE {
 public:
  TF_OrdemCompraDiretaEnviar();
  ~TF_OrdemCompraDiretaEnviar() override;
  const char* ClassName() const override { return "TF_OrdemCompraDiretaEnviar"; }

  void FormShow(vcl::TObject* Sender);
  void b_EnviarClick(vcl::TObject* Sender);
  void b_SelecionarTodosClick(vcl::TObject* Sender);
  void Enviar1Click(vcl::TObject* Sender);
  void SelecionarTodos1Click(vcl::TObject* Sender);
  void Q_FornecedorGridAfterOpen(db::TDataSet& DataSet);
  void DBTVFornecedorENVIAR_ORDEMPropertiesValidate(vcl::TObject* Sender,
                                                    rtl::Variant& DisplayValue,
                                                    std::string& ErrorText, bool& Error);
  void DBTVFornecedorFORMATO_ENVIOPropertiesValidate(vcl::TObject* Sender,
                                                     rtl::Variant& DisplayValue,
                                                     std::string& ErrorText, bool& Error);

  // Marks one order as sent, and the list's current row "Aguardando
  // Recebimento" when it shows "Aprovado".
  void AtualizarOrdemCompra(double Ano, double Numero);
  // Queues the e-mail of the current Q_Fornecedor row; an abort ends the
  // whole send.
  void GeraNotificacao(TEntidade& Entidade, const std::string& Caminho);
  // The entity's purchasing addresses joined by ";".
  std::string EmailsEntidade(const rtl::Variant& IdEntidade);
  // Reopens the document data for `ano`, `numero` (0: every pair of the key)
  // and `chave`.
  void AbreRelatorio(double ano, double numero, int chave);

  // The report's handlers.
  void Q_RelatorioAfterOpen();
  void ppReport1BeforePrint();
  void ppGroupHeaderBand1AfterPrint();
  void ppShape3Print();
  void ppDetailBand1BeforePrint();
  void ppDetailBand2BeforePrint();
  void ppGroupFooterBand1BeforePrint();
  // The signature areas: the general conditions' vertical line spans its block.
  void ppSummaryBand3BeforePrint();

  // Not components of the form layer: the form owns them.
  std::unique_ptr<db::TFDQuery> Q_FornecedorGrid, Q_Fornecedor, qryRemetente, Q_Dados_Empresa,
      qryDadosEmail, qryEntidade;
  std::unique_ptr<db::TFDQuery> Q_Relatorio, Q_Solicitacao, Q_PagamentoCompra, Q_CondicaoFE,
      Q_CondicaoF, QR_Obs;
  std::unique_ptr<db::TDataSource> DS_FornecedorGrid, DS_Remetente, DS_Relatorio, DS_Solicitacao,
      DS_PagamentoCompra, DS_CondicaoFE, DS_CondicaoF, DS_Obs;
  report::TPipelineList Pipelines;

  vcl::TcxGrid* cxGridFornecedor;
  vcl::TcxGridDBTableView* DBTVFornecedor;
  vcl::TcxGridDBColumn* DBTVFornecedorCODIGO_FORNECEDOR;
  vcl::TcxGridDBColumn* DBTVFornecedorRAZAO_SOCIAL_FORNECEDOR;
  vcl::TcxGridDBColumn* DBTVFornecedorFORMATO_ENVIO;
  vcl::TcxGridDBColumn* DBTVFornecedorENVIAR_ORDEM;
  vcl::TPanel* pnlRemetente;
  vcl::TDBLookupComboBox* cmbRemetente;
  vcl::TSpeedButton* b_Enviar;
  vcl::TSpeedButton* b_SelecionarTodos;
  vcl::TMenuItem* Enviar1;
  vcl::TMenuItem* SelecionarTodos1;
  report::TReportComponent* ppReport1;
  i18n::TsiLang* siLang_F_OrdemCompraDiretaEnviar;

 private:
  void CriaDatasets();
  // Sets `campo` to `valor` in every Q_Fornecedor row of the current
  // supplier, posted in memory.
  void CopiaParaFornecedor(const char* campo, const rtl::Variant& valor);
  // Writes the current Q_Fornecedor row's pair under `chave`.
  void InsereChave(int chave);
  // Writes the current row's order to "ORDEM_COMPRA.PDF".
  void GeraPDF();
  void MostraImpressos();

  bool logo_carregado_ = false;
  // While set, the group header's after-print does not mark the order: an
  // e-mailed order is marked once its notification was queued.
  bool marcacao_adiada_ = false;
};

namespace compra_envio {
// The report definition of the purchase-order document.
const char* Definicao();
inline constexpr const char* kArquivoPDF = "ORDEM_COMPRA.PDF";
// The attachment limit of `megabytes` in bytes, in 64 bits.
std::int64_t LimiteAnexo(std::int64_t megabytes);
}  // namespace compra_envio
