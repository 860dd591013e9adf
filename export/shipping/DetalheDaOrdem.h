// What the shipping dialogs read of the export order detail form
// that opens them. The order detail (export/orders) implements it; the
// dialogs here know the order only through it, so that this library does
// not depend on the orders library.
#pragma once

#include <string>

#include "db/data_source.h"
#include "db/dataset.h"
#include "db/query.h"
#include "rtl/variant.h"

class DetalheDaOrdem {
 public:
  virtual ~DetalheDaOrdem() = default;

  // The order row being edited: the order list's current order (with its
  // CODIGO_EMPRESA, CIFRA_MOEDA and ID_ORDEM_VENDA).
  virtual db::TDataSet& Ordem() = 0;
  // The order's invoices and the data source the invoice dialog edits them
  // through.
  virtual db::TQuery& Invoices() = 0;
  virtual db::TDataSource& FonteInvoices() = 0;
  // Column `campo` of the export parameters of the order's company; Null
  // while they are not read.
  virtual rtl::Variant ParametroExportacao(const char* campo) const = 0;
  // The text the order header's agent edit shows.
  virtual std::string AgenteDoCabecalho() const = 0;
  // ---- invoice expenses ----
  // RAZAO_SOCIAL of the company chosen in the order list (its Q_Empresa).
  virtual std::string EmpresaDaLista() const = 0;

  // What the container dialog asks of the order: the export parameters
  // read when they are not; the exchange rule on a container row (its
  // warning, then an abort, when it fails); the current container's
  // product count read again.
  virtual void AbreParametrosExportacao() = 0;
  virtual void ValidaCambio(db::TDataSet& Container) = 0;
  virtual void ReabreVerificaProduto() = 0;

  // Container products: the current invoice's totals recomputed from its
  // containers' stored products.
  virtual void RecalculaTotais() = 0;

  // ---- moving and copying containers ----
  // The order's containers, whose current row is the one moved or copied;
  // the order's invoices read again; the containers and their products
  // read again.
  virtual db::TQuery& Containers() = 0;
  virtual void ReabreInvoices() = 0;
  virtual void ReabreContainers() = 0;
};
