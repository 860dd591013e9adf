// The shipping dialogs' own statements: a query on the connection
// "Data_Base" under its component name, and a data source over a dataset.
#pragma once

#include <memory>

#include "db/data_source.h"
#include "db/query.h"

namespace dialogo {

inline std::unique_ptr<db::TQuery> Consulta(const char* nome, const char* sql) {
  auto q = std::make_unique<db::TQuery>();
  q->SetName(nome);
  q->SetDatabaseName("Data_Base");
  q->SQL().SetText(sql);
  return q;
}

inline std::unique_ptr<db::TDataSource> Fonte(db::TDataSet& dados) {
  auto fonte = std::make_unique<db::TDataSource>();
  fonte->SetDataSet(&dados);
  return fonte;
}

}  // namespace dialogo
