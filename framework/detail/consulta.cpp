#include "detail/consulta.h"

namespace framework::detail {

std::unique_ptr<db::TQuery> NovaConsulta(std::initializer_list<std::string> lines) {
  auto query = std::make_unique<db::TQuery>();
  query->SetDatabaseName(kDataBase);
  for (const std::string& line : lines) query->SQL().Add(line);
  return query;
}

std::unique_ptr<db::TCustomSQLDataSet> NovaConsultaBDE(std::initializer_list<std::string> lines) {
  return NovaConsulta(lines);
}

}  // namespace framework::detail
