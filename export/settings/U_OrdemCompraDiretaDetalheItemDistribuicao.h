// Unit U_OrdemCompraDiretaDetalheItemDistribuicao:
// TF_OrdemCompraDiretaDetalheItemDistribuicao ("Distribuição Financeira"),
// the record form of one cost line of a direct-application purchase item.
// The item form creates it for a direct-application item and hands its
// Q_Distrib to the record operations; the controls bind to the item form's
// DS_Distrib and DS_TotalDistrib. The line's account is checked by the
// item's material (or, for other items, by the financial accounts of the
// company or the user); under a unified chart of accounts the account's
// ledger account decides the cost object.
#pragma once

#include <memory>
#include <string>

#include "Buscas.h"
#include "C_DetailGridXE.h"
#include "db/firedac.h"
#include "vcl/dbctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemCompraDiretaDetalheItem;

class TF_OrdemCompraDiretaDetalheItemDistribuicao : public TCF_DetailGridXE {
 public:
  explicit TF_OrdemCompraDiretaDetalheItemDistribuicao(TF_OrdemCompraDiretaDetalheItem& item);
  const char* ClassName() const override { return "TF_OrdemCompraDiretaDetalheItemDistribuicao"; }

  // The base's show step, the company and the plan, the account's cost
  // object for a line in edit, the account label.
  void FormShow(vcl::TObject* Sender) override;
  // The base's "&Novo", then the totals again.
  void B_NovoClick(vcl::TObject* Sender) override;
  void dbEmpenhoExit(vcl::TObject* Sender);
  void b_EmpenhoClick(vcl::TObject* Sender);
  void dbObjCustoExit(vcl::TObject* Sender);
  void b_ObjCustoClick(vcl::TObject* Sender);
  // Under a unified plan: the ledger account of `codigo_empenho` decides
  // whether the line takes (or must not take) a cost object.
  void verifica_conta_contabil(double codigo_empenho);

  int plano_contas_unificado = 0;
  int Empresa = 0;

  vcl::TPanel* pnlLinha;
  vcl::TDBEdit* dbValor;
  vcl::TGroupBox* gbDestino;
  vcl::TLabel* Label4;
  vcl::TDBEdit* dbEmpenho;
  vcl::TSpeedButton* b_Empenho;
  vcl::TDBText* dbLbl_Empenho;
  vcl::TDBEdit* dbObjCusto;
  vcl::TSpeedButton* b_ObjCusto;
  vcl::TDBText* dbLbl_Objeto;
  vcl::TDBText* dbLbl_Distribuido;
  vcl::TDBText* dbLbl_ADistribuir;

  std::unique_ptr<db::TFDQuery> Q_ContaContabil;

 private:
  db::TDataSet& Linha();
  // The account rule of the item: 0 direct application, 1 stock under a
  // unified plan, 2 stock otherwise.
  int Regra();
  std::string BuscaEmpenhoSQL();
  // The values the account statements bind: the item's material and the
  // order's company.
  framework::Valores ValoresConta();

  TF_OrdemCompraDiretaDetalheItem& item_;
  framework::Buscas buscas_;
};
