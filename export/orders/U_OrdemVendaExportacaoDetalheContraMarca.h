// Unit U_OrdemVendaExportacaoDetalheContraMarca: TF_OrdemVendaExportacaoDetalheContraMarca,
// the record form of one counter-mark of an export order. The order detail
// form creates it and opens it on its Q_ContraMarca (new, change or
// delete); the name edits the detail's current counter-mark row, and the
// grid lists one row per product of the order with the quantity the
// counter-mark takes of it, enabled or not. The form owns its item dataset,
// which the detail's save checks and writes after the counter-mark.
#pragma once

#include <memory>

#include "C_DetailGrid5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "rtl/variant.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoDetalhe;

// The unit type, boxes and kilograms of a counter-mark item CMI of order
// item I of product P, as columns DESC_TIPO_UNIDADE, VOLUME and PESO: the
// boxes are the item's piece count when set, else the kilograms over the
// product's net weight per box (empty without one) for a weighed item.
inline constexpr const char* kVolumePesoContraMarcaSQL =
    "DECODE(I.TIPO_UNIDADE, 'P', 'Peso', 'Unidade') DESC_TIPO_UNIDADE,\n"
    "       ROUND(NVL(I.QUANTIDADE_PECAS, DECODE(I.TIPO_UNIDADE, 'P',\n"
    "             CMI.QUANTIDADE / NULLIF(P.PESO_LIQUIDO, 0), CMI.QUANTIDADE))) VOLUME,\n"
    "       DECODE(I.TIPO_UNIDADE, 'P', CMI.QUANTIDADE, CMI.QUANTIDADE * P.PESO_LIQUIDO) PESO";

class TF_OrdemVendaExportacaoDetalheContraMarca : public TF_DetailGrid5 {
 public:
  // `detalhe` is the order detail whose counter-marks and products the
  // form shows; the form does not own it.
  explicit TF_OrdemVendaExportacaoDetalheContraMarca(TF_OrdemVendaExportacaoDetalhe& detalhe);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoDetalheContraMarca"; }

  // The base show, then the counter-mark's items, the list of the order's
  // products and the name's editability.
  void FormShow(vcl::TObject* Sender) override;
  // One row per product of the order, in the products' order: the stored
  // item enabled, or a new row with the quantity the other counter-marks
  // leave (enabled for a new counter-mark, which drops the products with
  // nothing left).
  void CarregaItens();
  // The name is editable for a new counter-mark, and for an existing one
  // while none of its rows is enabled.
  void HabilitaContraMarca();
  // The quantity that the order's counter-mark items of product `codigo`
  // hold, but the item `exceto` (Null: none left out); 0 when none.
  double QuantidadeEmContraMarcas(const rtl::Variant& codigo, const rtl::Variant& exceto) const;
  // The detail's counter-mark row is being inserted.
  bool NovaContraMarca() const;

  // The stored items of one counter-mark (id_ordem_venda_contra_marca) and
  // a selection column SELECIONADO; upd_ContraMarcaItem writes the four
  // stored columns.
  std::unique_ptr<db::TQuery> Q_ContraMarcaItem;
  std::unique_ptr<db::TUpdateSQL> upd_ContraMarcaItem;
  std::unique_ptr<db::TDataSource> dsContraMarcaItem;
  vcl::TDBEdit* edtContraMarca;
  vcl::TGroupBox* gbItens;
  vcl::TcxGrid* cxGridItens;
  vcl::TcxGridDBTableView* grdContraMarca;

 private:
  TF_OrdemVendaExportacaoDetalhe& Detalhe;
};
