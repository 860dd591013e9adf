// The stored program units of a database: the source of every procedure,
// function, package and package body, kept in the table ost_plsql_units of
// the database file (so every connection to the file sees the same units once
// committed). Used by the PL/SQL runtime of each connection; the runtime
// parses and caches what it reads here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plsql/ast.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::plsql {

class UnitStore {
 public:
  explicit UnitStore(sqlite3* db) : db_(db) {}
  ~UnitStore();
  UnitStore(const UnitStore&) = delete;
  UnitStore& operator=(const UnitStore&) = delete;

  // The source of a unit; nullopt when there is none.
  std::optional<std::string> Source(const std::string& schema, const std::string& name,
                                    UnitKind kind);
  // Writes a unit (the caller holds the write transaction). ORA-00955 when it
  // exists and `or_replace` is false.
  void Save(const std::string& schema, const std::string& name, UnitKind kind,
            const std::string& source, bool or_replace);
  // Removes a unit (a package takes its body with it); ORA-04043 when there
  // is none.
  void Drop(const std::string& schema, const std::string& name, UnitKind kind);
  // A number that changes whenever another connection committed to the file.
  std::int64_t DataVersion();

 private:
  bool TableExists();
  sqlite3* db_;
  bool table_exists_ = false;
  sqlite3_stmt* data_version_ = nullptr;  // kept prepared: each call from the client asks
};

}  // namespace engine::plsql
