/*
 * Hands the name and SQL unchanged to NovaConsulta; the caller owns the query.
 */
#include "detail/banco.h"

#include "U_NAVIR.h"

namespace embarque {

std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql) {
  return NovaConsulta(nome, sql);
}

}  // namespace embarque
