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

#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "rtl/variant.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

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

  // The export parameter UTILIZA_INTEGRACAO_OSGT, set by the container
  // dialog before it opens an existing line.
  double Parametro_OSGT = 0;

 private:
  vcl::TPanel* Painel(vcl::TWinControl* pai, const char* nome);
};
