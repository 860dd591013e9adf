// The queries the framework's own code makes for one statement on the
// library's database "Data_Base" and frees when the routine ends.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "db/query.h"

namespace framework::detail {

// The library's first-generation database name.
inline constexpr const char* kDataBase = "Data_Base";

// A query on "Data_Base" with `lines` as its statement.
std::unique_ptr<db::TQuery> NovaConsulta(std::initializer_list<std::string> lines);

// Makes a query on a generation's connection with `lines` as statement.
using FabricaConsulta =
    std::unique_ptr<db::TCustomSQLDataSet> (*)(std::initializer_list<std::string> lines);
// NovaConsulta as a FabricaConsulta.
std::unique_ptr<db::TCustomSQLDataSet> NovaConsultaBDE(std::initializer_list<std::string> lines);

}  // namespace framework::detail
