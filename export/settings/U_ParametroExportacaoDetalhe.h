// Unit U_ParametroExportacaoDetalhe: TF_ParametroExportacaoDetalhe, the
// record form of one company's export parameters. The list form
// (U_ParametroExportacao) creates it once, owned by the list, with the
// list's data source: every data control edits the list's current row in
// place, and the base's save posts that row (which runs the list's
// validation) and applies the list's cache.
//
// The form reads the installation's chart-of-accounts setting each time it
// is shown and checks a commitment's ledger account (verifica_conta_contabil
// on Q_ContaContabil), which may fill or clear the cost object; the list's
// validation reads both.
//
// Every code field is filled through the global search dialog (its button,
// and F3 where the field offers it) and described when it is left: rows of
// the shared code-field lookup (framework/Buscas.h), by the tabs' groups. Groups of
// settings follow their switches. The company's proforma users are kept in
// their own grid and written to the database as each one changes, apart
// from the save of the parameter row.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Buscas.h"
#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "rtl/variant.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_ParametroExportacaoDetalhe : public TF_DetailGrid5 {
 public:
  // `source` is the list's data source; the form does not own it.
  explicit TF_ParametroExportacaoDetalhe(db::TDataSource* source);
  const char* ClassName() const override { return "TF_ParametroExportacaoDetalhe"; }

  void FormCreate(vcl::TObject* Sender) override;
  // The base's show, then: the chart-of-accounts setting (and, on a row
  // being changed under an exactly unified chart, the account check), the
  // commitment label, and the first tab.
  void FormShow(vcl::TObject* Sender) override;

  // Reopens Q_ContaContabil for the commitment and the row's company (the
  // row goes into edit when it browses); an account with cost centres and
  // exactly one cost object fills that cost object and locks the field, an
  // account without cost centres (or no account) clears it and locks it,
  // any other unlocks it.
  void verifica_conta_contabil(double codigo_empenho);
  // Into Resultado: for Tipo 'C' the id (CODIGO_CONTA_CONTABIL), for 'D' the
  // description of the account numbered Conta of company Empresa; Null when
  // there is no such account.
  void RetornaCC(char Tipo, rtl::Variant& Resultado, int Empresa, const rtl::Variant& Conta);
  // The proforma settings and the users' flags follow "Utiliza Proforma";
  // unchecked by the user while the row edits, the workflow and web flags
  // become 0.
  void AtualizaControlesProforma();
  // The cover value's label and edit enabled (window colour) or disabled
  // (button face).
  void HabilitaValorCobertura(bool Habilita);
  // The payment-order groups' labels, buttons, edits and texts, but those
  // of tag 99, enabled or disabled; the edits coloured to match.
  void HabilitaControleOrdemPagamento(bool Habilita);

  // The company's proforma users (parameter CODIGO_EMPRESA), each change
  // applied at once through UPD_ProformaUsuario.
  std::unique_ptr<db::TQuery> Q_ProformaUsuario;
  std::unique_ptr<db::TUpdateSQL> UPD_ProformaUsuario;
  std::unique_ptr<db::TDataSource> DS_ProformaUsuario;
  // tabela_preco_descentralizada of NAVIR_VEN.PARAMETROS for parameter empresa
  // (the company's row, CODIGO_EMPRESA).
  std::unique_ptr<db::TQuery> Q_Parametro;

  // The setting "plano_contas_unificado" as read at the last show: 1 is a
  // unified chart of accounts (a null reads 0).
  int plano_contas_unificado = 0;
  // The account of a commitment number (codigo_empenho) in a company
  // (codigo_empresa) or in the company it is a branch of.
  std::unique_ptr<db::TQuery> Q_ContaContabil;

  vcl::TPanel* Panel1;
  vcl::TDBEdit* DBEdit1;
  vcl::TPageControl* PageControl1;
  vcl::TPageControl* PageControl2;
  vcl::TLabel* lbEmpenho;
  vcl::TDBEdit* DBEdit4;
  vcl::TDBEdit* DBEdit5;
  vcl::TDBEdit* DBEdit7;
  vcl::TDBMemo* DBMemo1;
  vcl::TDBEdit* dbeEmail;
  vcl::TDBEdit* dbeValorCoberturaContainer;
  vcl::TDBEdit* edtURLCriptograficaProforma;
  vcl::TDBEdit* edtURLAplicacaoWEBProforma;
  vcl::TDBEdit* edtAutoTextoProcessoWEBProforma;
  vcl::TcxDBCheckBox* cxUtilizaIntegracaoOSGT;
  vcl::TDBEdit* edtCodigoAPI;
  vcl::TDBEdit* edtCodigoParceiros;
  vcl::TDBEdit* dbeTipoBaixaInvoiceSaldo;
  vcl::TDBEdit* dbeHistoricoInvoiceSaldo;
  vcl::TDBEdit* dbeEspecieInvoiceSaldo;
  vcl::TDBEdit* dbeHistoricoInvoiceAdiantamento;
  vcl::TDBEdit* dbeEspecieInvoiceAdiantamento;
  vcl::TGroupBox* gbProforma;
  vcl::TGroupBox* gbThomsonReuters;
  vcl::TcxGrid* cxGrid2;
  vcl::TcxGridDBTableView* cxGrid2DBTableView1;
  vcl::TSpeedButton* b_addUsuario;
  vcl::TSpeedButton* b_excUsuario;
  vcl::TSpeedButton* b_VariaveisOBS;
  vcl::TSpeedButton* b_objeto_custo;
  vcl::TLabel* lbdbeValorCoberturaContainer;
  vcl::TDBEdit* edtPercentTolerancia;
  vcl::TDBEdit* edtPesoTolerancia;
  vcl::TDBCheckBox* cbUtilizaProforma;
  vcl::TDBCheckBox* cbUtilizaWorkflowProforma;
  vcl::TDBCheckBox* cbUtilizaProcessoWebProforma;
  vcl::TDBCheckBox* cbNumeracaoAutomaticaProforma;
  vcl::TDBCheckBox* cbNumeracaoAutomaticaInvoice;
  vcl::TDBCheckBox* cbIncluiValorContainerXML;
  vcl::TDBCheckBox* cbAtivaControleFinanceiroOP;
  vcl::TDBRadioGroup* rgTipoToleranciaExpedicao;
  vcl::TDBRadioGroup* rgOSGTEnvioExpedicao;
  vcl::TDBRadioGroup* rgOSGTEnvioExpedicaoPacote;
  vcl::TGroupBox* gbNumeracaoProforma;
  vcl::TGroupBox* gbNumeracaoInvoice;
  vcl::TGroupBox* gbLiquidacaoSaldo;
  vcl::TGroupBox* gbLiquidacaoAdiantamento;

  // Proforma users: add one chosen among the active employees with a
  // database user (a new parameter row is saved first), or delete the
  // current one after the question.
  void b_addUsuarioClick(vcl::TObject* Sender);
  void b_excUsuarioClick(vcl::TObject* Sender);
  // The substitution fields of the sales-note observation: the chosen name
  // replaces the memo's selection.
  void b_VariaveisOBSClick(vcl::TObject* Sender);

  // Runs the search of the lookup on edit `nome` (what its button does).
  void Pesquisa(const std::string& nome);
  // Runs the exit of the lookup on edit `nome` (what leaving it does).
  void Sai(const std::string& nome);

 private:
  // The build steps: the panel, the tabs and their group boxes; the data
  // controls of the description on `source`; the lookups.
  void CriaLugares();
  void CriaControles(db::TDataSource* source);
  void CriaBuscas();
  // The lookups' rows by the groups of the form's tabs, in the order their
  // buttons are made: company, sales team and species; commitment and cost
  // object; billing instructions; warehouse remittance; container
  // occurrences and the default agent; the exchange contract's histories,
  // settlement types and variation accounts; the proforma's automatic
  // texts; the payment order; the expense provision; the integration.
  std::vector<framework::Busca> BuscasGerais();
  std::vector<framework::Busca> BuscasEmpenho();
  std::vector<framework::Busca> BuscasFaturamento();
  std::vector<framework::Busca> BuscasRemessa();
  std::vector<framework::Busca> BuscasContainerComissao();
  std::vector<framework::Busca> BuscasContrato();
  std::vector<framework::Busca> BuscasProforma();
  std::vector<framework::Busca> BuscasOrdemPagamento();
  std::vector<framework::Busca> BuscasProvisao();
  std::vector<framework::Busca> BuscasIntegracao();
  framework::Busca BuscaEspecieTitulo();
  framework::Busca Variacao(const char* campo, const char* descricao, const char* nome);
  framework::Busca AutoTexto(const char* nome, const char* campo, const char* descricao,
                             const char* marca);
  framework::Busca HistoricoOP(const char* nome, const char* campo, const char* descricao,
                               const char* especie, const char* adiantamento);
  framework::Busca EspecieOP(const char* nome, const char* campo);
  // Leaving a field that shows descriptions: each destination column takes
  // the source column of `tabela` whose `chave` is the field's value (Null
  // when none). `so_preenchido`: a null field leaves them as they are.
  // `valores`: the values of the condition's params, read when the
  // condition is not empty.
  std::function<void(vcl::TObject*)> Descreve(
      const char* campo, std::string tabela, std::string chave,
      std::vector<std::pair<const char*, const char*>> destinos,
      std::function<std::string()> condicao = nullptr, bool so_preenchido = false,
      std::function<framework::Valores()> valores = nullptr);
  // The statements of the commitment and cost-object searches under the
  // chart-of-accounts setting; the price-table condition of the company.
  std::string EmpenhoSQL() const;
  std::string ObjetoCustoSQL();
  std::string TabelaDaEmpresa();
  // The company's own price tables are searched (its tables decentralised).
  bool TabelaDescentralizada();
  // The bound values of those searches: the row's company; and the
  // commitment and the account the cost-object statement reads.
  framework::Valores EmpresaValores() const;
  framework::Valores ObjetoCustoValores() const;
  // The expense provision's exits: account and history.
  void SaiProvisaoCC();
  void SaiProvisaoHistorico();
  // The users' grid and its query.
  void CriaUsuarios();
  // The switches' handlers.
  void LigaChaves();
  // The cost-object field read-only or editable.
  void TravaObjetoCusto(bool trava);
  db::TField& F(const char* nome) const;
  bool EmEdicao() const;
  // Writes the changed users at once, in a transaction of their own.
  void GravaUsuarios();
  // Reopens the users of the company of the list's row.
  void AbreUsuarios();

  framework::Buscas buscas_;
  // Set once FormShow is done: what FormShow itself runs never changes the row.
  bool mostrando_ = false;
};

// The detail form of the list created last; reads nullptr once it is freed.
extern vcl::ComponentRef<TF_ParametroExportacaoDetalhe> F_ParametroExportacaoDetalhe;
