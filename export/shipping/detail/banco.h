// The query the shipping dialogs make for each of their statements: named,
// on the library's connection ("Data_Base"). Private to export/shipping.
#pragma once

#include <memory>
#include <string>

#include "db/query.h"

namespace embarque {

std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql);

}  // namespace embarque
