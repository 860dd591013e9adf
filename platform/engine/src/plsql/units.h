// The stored program units of a database: the source of every procedure,
// function, package and package body, kept in the table ost_plsql_units of
// the database file, or ost.plsql_units of a server database (so every
// connection to the database sees the same units once committed). Used by the PL/SQL runtime of
// each connection; the runtime parses and caches what it reads here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plsql/ast.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::internal {
class ServerBackend;
}

namespace engine::plsql {

// A row of ALL_ARGUMENTS: an argument of a stored subprogram (a function's
// result is position 0 without a name; a procedure without arguments one
// row without a name).
struct ArgumentRow {
  std::string package, object;
  int subprogram = 0;
  std::string argument;
  int position = 0, sequence = 0;
  std::string type, in_out;
  bool defaulted = false;
};

// A compile error of a stored unit (what USER_ERRORS shows).
struct UnitError {
  int line = 0;
  int position = 0;
  std::string text;  // "PLS-00103: Encountered the symbol ..."
};

class UnitStore {
 public:
  // One of the two is set: the database file, or the server.
  UnitStore(sqlite3* db, internal::ServerBackend* server) : db_(db), server_(server) {}
  ~UnitStore();
  UnitStore(const UnitStore&) = delete;
  UnitStore& operator=(const UnitStore&) = delete;

  // The source of a unit; nullopt when there is none.
  std::optional<std::string> Source(const std::string& schema, const std::string& name,
                                    UnitKind kind);
  // Writes a unit (the caller holds the write transaction) with the errors
  // its compilation found (none: the unit is valid). ORA-00955 when it exists
  // and `or_replace` is false.
  void Save(const std::string& schema, const std::string& name, UnitKind kind,
            const std::string& source, bool or_replace, const std::vector<UnitError>& errors = {});
  // The compile errors a unit was stored with, in order.
  std::vector<UnitError> Errors(const std::string& schema, const std::string& name, UnitKind kind);
  // On a server: the arguments a unit just saved declares (ALL_ARGUMENTS
  // there is a view of them; the file's is read from the units themselves).
  void SaveArguments(const std::string& schema, const std::string& name, UnitKind kind,
                     const std::vector<ArgumentRow>& rows);
  // Removes a unit and its errors (a package takes its body with it);
  // ORA-04043 when there is none.
  void Drop(const std::string& schema, const std::string& name, UnitKind kind);
  // A number that changes whenever another connection committed to the file
  // (on a server: whenever a unit was written).
  std::int64_t DataVersion();

 private:
  bool TableExists();
  bool ErrorsTableExists();
  void ClearErrors(const std::string& schema, const std::string& name, UnitKind kind);
  // The same on the server.
  std::optional<std::string> ServerSource(const std::string& schema, const std::string& name,
                                          UnitKind kind);
  void ServerSave(const std::string& schema, const std::string& name, UnitKind kind,
                  const std::string& source, const std::vector<UnitError>& errors);
  void ServerDrop(const std::string& schema, const std::string& name, UnitKind kind);
  sqlite3* db_;
  internal::ServerBackend* server_;
  bool table_exists_ = false;
  bool errors_table_exists_ = false;
  sqlite3_stmt* data_version_ = nullptr;  // kept prepared: each call from the client asks
};

}  // namespace engine::plsql
