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
// and F3 where the field offers it) and described when it is left; both
// come from one table of lookups run by the same routines. Groups of
// settings follow their switches. The company's proforma users are kept in
// their own grid and written to the database as each one changes, apart
// from the save of the parameter row.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

  // Proforma users: add one chosen among the active employees with a
  // database user (a new parameter row is saved first), or delete the
  // current one after the question.
  void b_addUsuarioClick(vcl::TObject* Sender);
  void b_excUsuarioClick(vcl::TObject* Sender);
  // The substitution fields of the sales-note observation: the chosen name
  // replaces the memo's selection.
  void b_VariaveisOBSClick(vcl::TObject* Sender);

  // One lookup of a code field: its search and what leaving the field does.
  struct Busca {
    std::string edit;
    std::string botao;
    bool f3 = true;
    // The search statement (built when the search opens).
    std::function<std::string()> sql;
    int resultado = 1, coluna = 2, operador = 3;
    // The search focuses the field first.
    bool foca = true;
    // Whether the search may open now (nothing set: always).
    std::function<bool()> pode;
    // What a choice does (nothing set: the result goes into the field's
    // column and the exit runs).
    std::function<void(const rtl::Variant&)> escolha;
    // Leaving the field.
    std::function<void()> saida;
  };
  // Runs the search of the lookup on edit `nome` (what its button does).
  void Pesquisa(const std::string& nome);
  // Runs the exit of the lookup on edit `nome` (what leaving it does).
  void Sai(const std::string& nome);

 private:
  // Builds the panel, the tabs and their data controls on `source`.
  void CriaControles(db::TDataSource* source);
  // The lookups, their buttons, F3 and exits.
  void CriaBuscas();
  // The users' grid and its query.
  void CriaUsuarios();
  // The switches' handlers.
  void LigaChaves();
  // The cost-object field read-only or editable.
  void TravaObjetoCusto(bool trava);
  const Busca& BuscaDe(const std::string& nome) const;
  db::TField& F(const char* nome) const;
  bool EmEdicao() const;
  // Writes the changed users at once, in a transaction of their own.
  void GravaUsuarios();
  // Reopens the users of the company of the list's row.
  void AbreUsuarios();

  std::vector<Busca> buscas_;
  // Set once FormShow is done: what FormShow itself runs never changes the row.
  bool mostrando_ = false;
};

// The detail form of the list created last; reads nullptr once it is freed.
extern vcl::ComponentRef<TF_ParametroExportacaoDetalhe> F_ParametroExportacaoDetalhe;
