// Unit U_OrdemVendaExportacaoTransferenciaEtq: TF_OrdemVendaExportacaoTransferenciaEtq,
// the dialog that moves labelled boxes in stock from one export order to
// another (their LOTE_ENTRADA.ID_ORDEM_VENDA becomes the destination). The
// order detail creates it for each use, owned by itself, with its labels
// dataset (the origin's boxes with the user's marks in SELECIONADO) and
// that dataset's database, sets vIdOrdemVendaOrigem, shows it modally and
// frees it. The boxes are chosen by a count or a net weight of one product,
// by the marks, or read one by one (the reading dialog, not built here);
// only boxes whose producing company is released for the destination move,
// and the destination must satisfy its advance-payment rule. One run is one
// transaction on that database: a failing box undoes the run. The dialog
// reloads the labels dataset afterwards, on the row it was on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Buscas.h"
#include "C_Form5.h"
#include "db/database.h"
#include "db/query.h"
#include "rtl/variant.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoTransferenciaEtq : public TF_Single_Form5 {
 public:
  // `Etiquetas` is the order detail's labels dataset and `Banco` its
  // database; the dialog owns neither.
  TF_OrdemVendaExportacaoTransferenciaEtq(db::TQuery& Etiquetas, db::TDatabase& Banco);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoTransferenciaEtq"; }

  // The numbers start at 0 and "Selecionadas" is chosen.
  void FormShow(vcl::TObject* Sender) override;
  // Enter moves on, over the criterion group when it comes next.
  void FormKeyPress(vcl::TObject* Sender, char32_t& Key) override;
  // The destination's and the product's descriptions beside their edits.
  void edtOrdemVendaExit(vcl::TObject* Sender);
  void edtProdutoExit(vcl::TObject* Sender);
  // The count or the weight edit shown (and focused) for its criterion.
  void rgCriterioClick(vcl::TObject* Sender);
  // Store the numbers; a text that is no number keeps the focus.
  void edtQtdEtqExit(vcl::TObject* Sender);
  void edtPesoEtqExit(vcl::TObject* Sender);
  // The transfer.
  void B_TransferenciaClick(vcl::TObject* Sender);

  // The search statements: the export orders other than the origin, and
  // the products (the origin bound to :origem).
  static std::string OrdensSQL();
  static std::string ProdutosSQL();

  double vIdOrdemVendaOrigem = 0;
  int QuantidadeCaixas = 0;
  double PesoCaixas = 0;

  std::unique_ptr<db::TQuery> Q_ExecutaTransferencia;
  std::unique_ptr<db::TQuery> Q_VerificaTransfEmpresa;
  std::unique_ptr<db::TQuery> Q_VerficaProdtoOVDestino;
  std::unique_ptr<db::TQuery> Q_ValidaFormaPgtoOvDestino;
  std::unique_ptr<db::TQuery> Q_ValidaValorAdiantamento;
  std::unique_ptr<db::TQuery> Q_ValidaValorAdPago;

  vcl::TLabel* lbOrdemVenda;
  vcl::TEdit* edtOrdemVenda;
  vcl::TLabel* lbDescOrdemVenda;
  vcl::TLabel* lbProduto;
  vcl::TEdit* edtProduto;
  vcl::TLabel* lbDescProduto;
  vcl::TRadioGroup* rgCriterio;
  vcl::TEdit* edtQtdEtq;
  vcl::TEdit* edtPesoEtq;
  vcl::TLabel* lbKg;
  vcl::TToolButton* B_Transferencia;

 private:
  // The origin order, bound to the ":origem" of the destination's search and
  // exit (the other orders).
  framework::Valores Origem() const;
  // A warning of the dialog (message box, warning icon).
  void Adverte(const std::string& texto);
  // Step 5: the destination's advance-payment rule for the product
  // sequences given; false after the refusal was shown.
  bool ValidaAdiantamento(double destino, const std::vector<rtl::Variant>& produtos);
  // "Ler Etiqueta": the reading dialog for this origin, the destination
  // and the product (code as typed), shown modally and freed.
  void LeEtiquetas(double destino, const std::string& produto);
  // Steps 7 and 8 inside the run's transaction; the result text.
  std::string Transfere(double destino, const std::string& produto);
  // The company's release for the destination (an error counts as not).
  bool EmpresaLiberada(double destino, const rtl::Variant& empresa);
  void TransfereCaixa(double destino, const rtl::Variant& lote);
  // Shows the boxes of one product only, or all of them (empty code).
  void FiltraProduto(const std::string& produto);

  db::TQuery& etiquetas_;
  db::TDatabase& banco_;
  framework::Buscas buscas_;
};
