// Small helpers over the SQLite C interface for the engine's own statements
// (catalog, sequences, DDL): a prepared statement that finalizes itself, and
// the mapping of a SQLite failure to the Oracle error a caller sees.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "engine/errors.h"

namespace engine::internal {

// A SQLite failure as an OraError: a message of our functions or triggers
// ("ORA-nnnnn: text") keeps its code; a busy file is ORA-00054; a missing
// table ORA-00942; a full disk or a failed read or write ORA-27072 with the
// system's cause; a damaged file ORA-01578 naming it; anything else
// ORA-00600 with SQLite's own text (which never holds a bound value).
OraError MapSqliteError(sqlite3* db, int rc, const std::string& message);
// The system's cause of the failure `rc` of `db` ("No space left on device").
std::string FileFailure(sqlite3* db, int rc);

class Stmt {
 public:
  Stmt(sqlite3* db, const std::string& sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  void Bind(int index, const std::string& text);
  void Bind(int index, std::int64_t value);
  void BindNull(int index);
  // Steps once; true when a row is there. Raises the mapped error.
  bool Step();
  void Reset();
  std::string Text(int column) const;
  std::int64_t Int(int column) const;
  bool IsNull(int column) const;
  sqlite3_stmt* Get() { return stmt_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace engine::internal
