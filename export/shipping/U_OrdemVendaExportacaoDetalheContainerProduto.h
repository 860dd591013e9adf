// Unit U_OrdemVendaExportacaoDetalheContainerProduto:
// TF_OrdemVendaExportacaoDetalheContainerProduto ("Item do Container"), the
// record form of one product line of a container. The container dialog
// creates it as its owner and opens it with the record operations on its
// own Q_ContainerProduto; every data control is bound to that dialog's
// DS_ContainerProduto, and the rules a post or a delete runs belong to that
// dataset. The form offers the check of a typed price against the order's
// items (verificaValorCampoOVItem) and holds the trade-compliance switch
// the container dialog sets before a change (Parametro_OSGT).
#pragma once

#include <string>

#include "Buscas.h"
#include "C_DetailGrid5.h"
#include "DetalheDaOrdem.h"
#include "db/data_source.h"
#include "rtl/variant.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalheContainer;

class TF_OrdemVendaExportacaoDetalheContainerProduto : public TF_DetailGrid5 {
 public:
  // `Produtos` is the container dialog's data source on its product lines;
  // it outlives this form.
  explicit TF_OrdemVendaExportacaoDetalheContainerProduto(db::TDataSource& Produtos);
  const char* ClassName() const override {
    return "TF_OrdemVendaExportacaoDetalheContainerProduto";
  }

  // True when an item of order `idOV` whose product has the code
  // `codProduto` carries `valor` in its column `campo`, which must be
  // "valor_unitario" or "valor_unitario_fob": any other name is a program
  // error (std::invalid_argument), raised before a statement runs.
  // The container dialog that opens the form, its order detail and its data
  // source on the containers, all outliving the form; the opening, the
  // enabling rule and the field exits read them, so they are set before
  // the form is first shown.
  void LigaContainer(TF_OrdemVendaExportacaoDetalheContainer& Dialogo, DetalheDaOrdem& Detalhe,
                     db::TDataSource& Container);

  // The opening: the base's, then the enabling rule, the export
  // parameters' panels and edits, the focus, the RE mask and the place the
  // line ships from.
  void FormShow(vcl::TObject* Sender) override;
  // The codes, quantities, prices, freight and discount open only while the
  // container has no invoice note; "&Critérios Expedição" also with the
  // trade-compliance integration.
  void habilitaCampos();
  // The first item (by key) of order `idOrdemVenda` whose product has the
  // code `codigoProduto` copied into the line; nothing without one.
  void buscaDadosItemOrdemVenda(const std::string& codigoProduto, double idOrdemVenda);
  // The field exits; a refusal shows its box and aborts (the focus stays).
  void dbCodEmpresaExit(vcl::TObject* Sender);
  void dbCodProdutoExit(vcl::TObject* Sender);
  void dbQtdExit(vcl::TObject* Sender);
  void dbVlrUnitarioVendaExit(vcl::TObject* Sender);
  void dbVlrUnitarioFOBExit(vcl::TObject* Sender);
  void dbVlrDescontoUnitarioExit(vcl::TObject* Sender);
  // The searches (also F3 in their edits while the button is enabled).
  void b_empresaClick(vcl::TObject* Sender);
  void b_produtoClick(vcl::TObject* Sender);
  void b_valor_unitClick(vcl::TObject* Sender);
  void b_valor_unit_fobClick(vcl::TObject* Sender);
  // "&Critérios Expedição": the line saved first when it is being changed,
  // then its shipping criteria in a dialog of their own; the line is left
  // in edit, also when the dialog fails.
  void B_CriteriosClick(vcl::TObject* Sender);

  bool verificaValorCampoOVItem(double idOV, const std::string& codProduto,
                                const std::string& campo, const rtl::Variant& valor);

  vcl::TPanel* Panel1;
  vcl::TDBEdit* dbCodEmpresa;  // Empresa
  vcl::TDBText* dtdbCodEmpresa;
  vcl::TDBEdit* dbCodProduto;  // Produto
  vcl::TDBText* dtdbCodProduto;
  vcl::TPanel* pnlSequencia;
  vcl::TDBEdit* DBEdit1;  // Sequência
  vcl::TDBRadioGroup* rgUnidade;
  vcl::TDBEdit* dbQtd;
  vcl::TDBEdit* dbVlrUnitarioVenda;
  vcl::TPanel* PanelUnitFOB;
  vcl::TDBEdit* dbVlrUnitarioFOB;
  vcl::TDBEdit* dbVlrFrete;
  vcl::TGroupBox* grbEstufado;  // Estufado
  vcl::TDBEdit* dbUndExpedido;
  vcl::TDBEdit* dbPesoExpedido;
  vcl::TDBEdit* DBEdit2;  // Descrição do Produto no Cliente
  vcl::TDBRadioGroup* rdgLocalExpedicao;
  vcl::TDBEdit* dbVlrDescontoUnitario;
  vcl::TDBText* dtValorTotal;
  vcl::TDBText* dtValorTotalTransferencia;
  vcl::TPanel* pnlTotalFOB;
  vcl::TDBText* dtValorTotalFOB;
  vcl::TDBText* dtValorTotalFOBTransferencia;
  // "&Critérios Expedição": the shipping criteria of the line.
  vcl::TSpeedButton* B_Criterios;
  vcl::TSpeedButton* b_empresa;
  vcl::TSpeedButton* b_produto;
  vcl::TSpeedButton* b_valor_unit;
  vcl::TSpeedButton* b_valor_unit_fob;

  // The export parameter UTILIZA_INTEGRACAO_OSGT, set by the container
  // dialog before it opens an existing line.
  double Parametro_OSGT = 0;

 private:
  vcl::TPanel* Painel(vcl::TWinControl* pai, const char* nome);
  // Places the totals' headers over their values.
  void PosicionaTotais();
  // The fields and searches (U_OrdemVendaExportacaoDetalheContainerProduto.Campos.cpp).
  void CriaBuscas();
  db::TDataSet& L() const;
  db::TDataSet& C() const;
  double Parametro(const char* campo) const;
  // A price exit: with PERMITE_ALTERAR_VLR_CONTAINER 0 a price no item of
  // the product carries is zeroed and refused.
  void ConfereValor(const char* coluna, const char* campoItem);
  static void Habilita(vcl::TWinControl& Controle, bool Habilita);

  db::TDataSource& produtos_;
  TF_OrdemVendaExportacaoDetalheContainer* dialogo_ = nullptr;
  DetalheDaOrdem* detalhe_ = nullptr;
  db::TDataSource* container_ = nullptr;
  framework::Buscas buscas_;
};
