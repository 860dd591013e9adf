// Unit U_OrdemVendaExportacaoDetalheInvoice: TF_OrdemVendaExportacaoDetalheInvoice,
// the record form of one invoice of an export order. The order detail form
// creates it and hands itself over (DetalheDaOrdem); the controls edit the
// current row of the order detail's invoice query through its data source.
// Around it the dialog keeps datasets of its own: the order's header, the
// export declaration types, the bank dispatches of the invoice, and the
// exchange-contract advances and applications with the invoice's balance
// (U_OrdemVendaExportacaoDetalheInvoice.Contratos.cpp).
#pragma once

#include <memory>
#include <span>
#include <string>

#include "Buscas.h"
#include "C_DetailGrid5.h"
#include "DetalheDaOrdem.h"
#include "db/data_source.h"
#include "db/query.h"
#include "vcl/comctrls.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalheInvoiceHistorico;

class TF_OrdemVendaExportacaoDetalheInvoice : public TF_DetailGrid5 {
 public:
  // `Detalhe` is the order detail form; it outlives the dialog.
  explicit TF_OrdemVendaExportacaoDetalheInvoice(DetalheDaOrdem& Detalhe);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalheInvoice"; }

  void FormShow(vcl::TObject* Sender) override;
  void FormActivate(vcl::TObject* Sender) override;
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
  void B_NovoClick(vcl::TObject* Sender) override;
  void B_GravaClick(vcl::TObject* Sender) override;
  void B_SairClick(vcl::TObject* Sender) override;

  // The captions of the transport fields by the invoice's mode; another
  // mode keeps them.
  void atualiza_labels();
  // CODIGO_AGENTE_PADRAO of the company's export parameters; 0 without one.
  int BuscaAgentePadrao(double CodigoEmpresa);
  // Every column of `view` editable exactly when `permite`.
  void PermiteEdicaoGrade(vcl::TcxGridDBTableView& view, bool permite);

  void DBRadioGroup1Click(vcl::TObject* Sender);
  void DBRadioGroup2Click(vcl::TObject* Sender);
  void DBEdit5Exit(vcl::TObject* Sender);
  void DBEdit6Exit(vcl::TObject* Sender);
  void DBEdit7Exit(vcl::TObject* Sender);
  void DBEdit8Exit(vcl::TObject* Sender);
  void DBEdit10Exit(vcl::TObject* Sender);
  void DBEdit15Exit(vcl::TObject* Sender);
  void b_adicionaClick(vcl::TObject* Sender);
  void b_excluiClick(vcl::TObject* Sender);
  void PageControl1Change(vcl::TObject* Sender);

  vcl::TPageControl* PageControl1;
  vcl::TTabSheet* TabSheet1;  // "Geral"
  vcl::TTabSheet* TabSheet2;  // "Comissão"
  vcl::TTabSheet* TabSheet3;  // "Contrato de Câmbio"
  vcl::TTabSheet* TabSheet4;  // "Envio de Documentos"
  vcl::TTabSheet* TabSheet5;  // "Histórico"
  vcl::TTabSheet* TabSheet6;  // "Pedidos Gerados"
  vcl::TTabSheet* TabSheet7;  // "Despesas"

  // The invoice number and the billing company with its search button.
  vcl::TDBEdit* DBEdit3;
  vcl::TDBEdit* DBEdit10;
  vcl::TSpeedButton* SpeedButton4;
  // Carrier, ports, broker and agent with their search buttons.
  vcl::TDBEdit* DBEdit5;
  vcl::TDBEdit* DBEdit6;
  vcl::TDBEdit* DBEdit7;
  vcl::TDBEdit* DBEdit8;
  vcl::TDBEdit* DBEdit15;
  vcl::TSpeedButton* b_companhia;
  vcl::TSpeedButton* b_porto_origem;
  vcl::TSpeedButton* b_porto_destino;
  vcl::TSpeedButton* b_despachante;
  vcl::TSpeedButton* b_agente_comissao;
  // Transport mode and commission type; percentage and bank data.
  vcl::TDBRadioGroup* DBRadioGroup1;
  vcl::TDBRadioGroup* DBRadioGroup2;
  vcl::TDBEdit* DBEdit14;
  vcl::TDBMemo* DBMemo2;
  // The labels the transport mode names, the cargo dead line's date and the
  // sale value's label.
  vcl::TLabel* lbCompanhia;
  vcl::TLabel* lbPortoOrigem;
  vcl::TLabel* lbPortoDestino;
  vcl::TLabel* lbNavio;
  vcl::TLabel* lbNumeroBL;
  vcl::TLabel* lbDataBL;
  vcl::TLabel* lbDeadLineCarga;
  vcl::TWinControl* cxDBDateEdit1;
  vcl::TLabel* lbValorMoeda;

  // The bank dispatches: grid, buttons.
  vcl::TcxGrid* cxGrid2;
  vcl::TcxGridDBTableView* cxGrid2DBTableView1;
  vcl::TSpeedButton* b_adiciona;
  vcl::TSpeedButton* b_exclui;
  // The generated orders: a banded, read-only view grouped by container,
  // loading list and order.
  vcl::TcxGrid* cxGrid3;
  vcl::TcxGridDBBandedTableView* cxGrid3DBBandedTableView1;

  std::unique_ptr<db::TQuery> Q_OrdemVenda;
  std::unique_ptr<db::TDataSource> DS_OrdemVenda;
  std::unique_ptr<db::TQuery> Q_TipoExportacao;
  std::unique_ptr<db::TDataSource> DS_TipoExportacao;
  std::unique_ptr<db::TQuery> Q_InvoiceEnvioBanco;
  std::unique_ptr<db::TUpdateSQL> Upd_InvoiceEnvioBanco;
  std::unique_ptr<db::TDataSource> DS_InvoiceEnvioBanco;
  // Read once per opening of the dialog, when its tab is first selected.
  std::unique_ptr<db::TQuery> Q_PedidosGerados;
  std::unique_ptr<db::TDataSource> DS_PedidosGerados;

  // The order company's trade-compliance integration flag, set by the
  // order detail before it opens an existing invoice; never reset.
  double Parametro_OSGT = 0;

  // ---- exchange contracts: the tab "Contrato de Câmbio" and the balance on "Geral" ----
  // Q_Total recomputed from the two grids' footer sums, the invoice's value
  // and the order's commission.
  void AtualizaTotais();
  // The exchange-movement list for this invoice, driven without showing
  // it: `Modo` 0 new, 1 change, 2 delete; `Grade` (Q_Adiantamento or
  // Q_Aplicacao) is read again afterwards.
  void AbreMovimentoContrato(int Modo, bool Adiantamento, db::TQuery& Grade);
  void btnIncluirAdiantamentoContratoClick(vcl::TObject* Sender);
  void btnAlteraAdiantamentoContratoClick(vcl::TObject* Sender);
  void btnExcluirAdiantamentoContratoClick(vcl::TObject* Sender);
  void btnIncluirAplicacoesContratoClick(vcl::TObject* Sender);
  void btnAlterarAplicacoesContratoClick(vcl::TObject* Sender);
  void btnExcluirAplicacoesContratoClick(vcl::TObject* Sender);

  vcl::TGroupBox* gbAdiantamento;
  vcl::TGroupBox* gbAplicacao;
  vcl::TcxGrid* cxGridAdiantamento;
  vcl::TcxGridDBTableView* cxGridAdiantamentoDBTableView1;
  vcl::TcxGrid* cxGridAplicacao;
  vcl::TcxGridDBTableView* cxGridAplicacaoDBTableView1;
  vcl::TPanel* pnlAdiantamentoContrato;
  vcl::TSpeedButton* btnIncluirAdiantamentoContrato;
  vcl::TSpeedButton* btnAlteraAdiantamentoContrato;
  vcl::TSpeedButton* btnExcluirAdiantamentoContrato;
  vcl::TPanel* pnlAplicacoesContrato;
  vcl::TSpeedButton* btnIncluirAplicacoesContrato;
  vcl::TSpeedButton* btnAlterarAplicacoesContrato;
  vcl::TSpeedButton* btnExcluirAplicacoesContrato;
  // Both grids' context menu: "Adiciona" and "Exclui" of the focused grid.
  vcl::TPopupMenu* PopupMenuAplicacao;
  vcl::TMenuItem* AdicionaContrato1;
  vcl::TMenuItem* ExcluiContrato1;
  std::unique_ptr<db::TQuery> Q_Adiantamento;
  std::unique_ptr<db::TUpdateSQL> Upd_Adiantamento;
  std::unique_ptr<db::TDataSource> DS_Adiantamento;
  std::unique_ptr<db::TQuery> Q_Aplicacao;
  std::unique_ptr<db::TUpdateSQL> Upd_Aplicacao;
  std::unique_ptr<db::TDataSource> DS_Aplicacao;
  std::unique_ptr<db::TQuery> Q_Total;
  std::unique_ptr<db::TDataSource> DS_Total;

  // ---- status history: the tab "Histórico" ----
  // The invoice record takes the status and its description the database
  // now holds for the invoice (the history decides it).
  void AtualizaSituacaoInvoice();
  void b_Add_DocumentoClick(vcl::TObject* Sender);
  void b_mod_DocumentoClick(vcl::TObject* Sender);
  void b_exl_DocumentoClick(vcl::TObject* Sender);
  vcl::TSpeedButton* b_Add_Documento;
  vcl::TSpeedButton* b_mod_Documento;
  vcl::TSpeedButton* b_exl_Documento;
  vcl::TcxGrid* cxGridHistorico;
  vcl::TcxGridDBTableView* cxGridHistoricoDBTableView1;
  vcl::TPopupMenu* PopupMenuHistorico;
  std::unique_ptr<db::TQuery> Q_OrdemVendaHistorico;
  std::unique_ptr<db::TUpdateSQL> Upd_OrdemVendaHistorico;
  std::unique_ptr<db::TDataSource> DS_OrdemVendaHistorico;
  // The entry dialog while an operation runs; null otherwise.
  TF_OrdemVendaExportacaoDetalheInvoiceHistorico* F_Historico = nullptr;

  // ---- expenses: the tab "Despesas" ----
  vcl::TPageControl* pcDespesas;
  vcl::TTabSheet* tsDespesasPrevistas;
  vcl::TSpeedButton* btnInserirDespesasPrevisao;
  vcl::TSpeedButton* btnAlteraDespesasPrevisao;
  vcl::TSpeedButton* btnExcluirDespesasPrevisao;
  vcl::TcxGridDBTableView* cxGridDespesasPrevisaoDBTableView1;
  vcl::TcxGridDBTableView* cxGridNotasDespesaDBTableView1;
  vcl::TcxGridDBTableView* cxGridDespesasDBTableView1;
  std::unique_ptr<db::TQuery> Q_DespesasPrevisao;
  std::unique_ptr<db::TUpdateSQL> UPD_DespesasPrevisao;
  std::unique_ptr<db::TDataSource> DS_DespesasPrevisao;
  std::unique_ptr<db::TQuery> Q_NotasDespesa;
  std::unique_ptr<db::TDataSource> DS_NotasDespesa;
  std::unique_ptr<db::TQuery> Q_Despesas;
  std::unique_ptr<db::TDataSource> DS_Despesas;

 private:
  // ---- status history ----
  // A new invoice stored, and edited on, before a row that names it.
  void GravaInvoiceNova();
  void CriaHistorico();
  void AbreHistorico();
  // The entry dialog for one operation: 0 new, 1 change, 2 delete.
  void OperacaoHistorico(int Modo);

  // ---- expenses ----
  void CriaDespesas();
  // The realized expenses, the forecasts and the summary reopened.
  void AbreDespesas();
  // The realized and summary grids with every group expanded.
  void ExpandeDespesas();
  // The forecast dialog for one operation: 0 new, 1 change, 2 delete.
  void OperacaoDespesa(int Modo);

  // ---- exchange contracts ----
  void CriaContratos();
  void CriaGradeContrato(bool adiantamento);
  // Both grids reopened for the invoice, the balance, and the panels and
  // grids by PERMITE_VINC_CONTRATO_INVOICE.
  void AbreContratos();
  void VinculoContratos();
  void IncluiContrato(bool adiantamento);
  void AlteraContrato(bool adiantamento);
  void ExcluiContrato(bool adiantamento);
  void ContratoAfterInsert(db::TDataSet& ds, bool adiantamento);
  void ContratoBeforePost(db::TDataSet& ds, bool adiantamento);
  // The rate, its value in reais and the bank's name of an application
  // from the contract `contrato` names (no row: 0, 0 and empty).
  void TaxaDaAplicacao(db::TDataSet& ds, const std::string& contrato);
  double EmpresaDaOrdem() const;

  void CriaGeral();
  void CriaComissao();
  void CriaEnvioBanco();
  void CriaPedidosGerados();
  void CriaDatasets();
  db::TField& F(const char* campo) const;
  // Writes `v` into the invoice's field while the row is being edited,
  // when it differs.
  void Poe(const char* campo, const rtl::Variant& v);
  // The transport mode's condition on column `coluna` ("TIPO = :modo") and
  // the invoice's mode bound to it.
  static std::string DoModo(const char* coluna);
  framework::Valores Modo() const;
  // The description of a carrier or port of the invoice's mode.
  void DescricaoDoModo(const char* codigo, const char* tabela, const char* chave,
                       const char* descricao);
  // An inactive entity of a broker or agent refuses the exit.
  void VerificaEntidade(const char* codigo, const char* tabela, const char* chave,
                        const char* descricao, const char* parte);
  void AgentePadrao();
  void PortosDaProforma();
  void TravaIntegracao();
  void AbreEnvioBanco();
  bool EmEdicao() const;
  double ParametroNumero(const char* campo) const;

  DetalheDaOrdem& detalhe_;
  framework::Buscas buscas_;
};
