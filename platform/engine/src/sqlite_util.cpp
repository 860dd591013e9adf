// Helpers over the SQLite C interface (see sqlite_util.h).
#include "sqlite_util.h"

#include <cerrno>
#include <cstring>

#include "ora_errors.h"

namespace engine::internal {

std::string FileFailure(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (error != 0) return std::strerror(error);
  return primary == SQLITE_FULL ? std::strerror(ENOSPC) : sqlite3_errstr(rc);
}

OraError MapSqliteError(sqlite3* db, int rc, const std::string& message) {
  if (auto ora = ParseOraMessage(message)) return *ora;
  int primary = rc & 0xff;
  if (primary == SQLITE_FULL || primary == SQLITE_IOERR) {
    return ora::FileIoError(FileFailure(db, rc));
  }
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
    const char* file = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr;
    return ora::BlockCorrupted(file != nullptr && *file ? file : "unknown", sqlite3_errstr(rc));
  }
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return ora::ResourceBusy();
  if (primary == SQLITE_INTERRUPT) return ora::UserCancel();
  if (primary == SQLITE_READONLY) return ora::ReadOnlyDatabase();
  if (message.rfind("no such table", 0) == 0) return ora::TableNotFound();
  if (message.rfind("no such column: ", 0) == 0) {
    std::string name = message.substr(16);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(dot + 1);
    return ora::InvalidIdentifier(name);
  }
  if (message.rfind("integer overflow", 0) == 0) return ora::NumericOverflow();
  return ora::InternalError(message.empty() ? sqlite3_errstr(rc) : message);
}

Stmt::Stmt(sqlite3* db, const std::string& sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) throw MapSqliteError(db, rc, sqlite3_errmsg(db));
}

Stmt::~Stmt() { sqlite3_finalize(stmt_); }

void Stmt::Bind(int index, const std::string& text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
void Stmt::Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
void Stmt::BindNull(int index) { sqlite3_bind_null(stmt_, index); }

bool Stmt::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_);
  throw MapSqliteError(db_, rc, message);
}

void Stmt::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string Stmt::Text(int column) const {
  const unsigned char* t = sqlite3_column_text(stmt_, column);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}
std::int64_t Stmt::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
bool Stmt::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

}  // namespace engine::internal
