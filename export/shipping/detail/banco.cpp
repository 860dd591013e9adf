#include "detail/banco.h"

namespace embarque {

std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql) {
  auto q = std::make_unique<db::TQuery>();
  q->SetName(nome);
  q->SetDatabaseName("Data_Base");
  q->SQL().SetText(sql);
  return q;
}

}  // namespace embarque
