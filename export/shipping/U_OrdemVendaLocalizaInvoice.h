// Unit U_OrdemVendaLocalizaInvoice: TF_OrdemVendaLocalizaInvoice, the
// order list's advanced search over the orders, invoices or containers of
// the list's company and situation. It remembers the last action chosen in
// the current user's settings store. The modal result tells the caller what
// happened: mrYes a row was chosen (Q_Pesquisa stands on it and cbAcao names
// what to open), mrNo the result was empty, mrCancel the user left.
#pragma once

#include <memory>
#include <string>

#include "C_Form5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "rtl/variant.h"
#include "vcl/cxgrid.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaLocalizaInvoice : public TF_Single_Form5 {
 public:
  // `Situacao` is the list's situation ('A', 'F' or 'AB'), `Empresa` the
  // key of its company box. The search runs at once.
  TF_OrdemVendaLocalizaInvoice(std::string Situacao, rtl::Variant Empresa);
  const char* ClassName() const override { return "TF_OrdemVendaLocalizaInvoice"; }

  // The chosen template's result for the list's company and situation; the
  // grid's columns and "Campo" rebuilt from it, less the three keys.
  void MontaPesquisa();
  void FormShow(vcl::TObject* Sender) override;
  void B_SairClick(vcl::TObject* Sender) override;
  void B_ConfirmaClick(vcl::TObject* Sender);
  void B_LocalizaClick(vcl::TObject* Sender);
  void cbOrigemEnter(vcl::TObject* Sender);
  void cbOrigemExit(vcl::TObject* Sender);
  void edtConteudoChange(vcl::TObject* Sender);
  // Writes the preference from "Abrir Tela".
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);

  vcl::TComboBox* cbOrigem;
  vcl::TComboBox* cbCampo;
  vcl::TEdit* edtConteudo;
  vcl::TComboBox* cbAcao;
  vcl::TToolButton* B_Confirma;
  vcl::TToolButton* B_Localiza;
  vcl::TcxGrid* cxGrid1;
  vcl::TcxGridDBBandedTableView* DbtvPesquisa;

  std::unique_ptr<db::TQuery> Q_OrdemVenda;
  std::unique_ptr<db::TQuery> Q_Invoice;
  std::unique_ptr<db::TQuery> Q_Container;
  std::unique_ptr<db::TQuery> Q_Pesquisa;
  std::unique_ptr<db::TDataSource> DS_Pesquisa;

  // The origin's text when the box was entered and when it was left.
  std::string vOrigemVelha;
  std::string vOrigemNova;

 private:
  std::string situacao_;
  rtl::Variant empresa_;
};
