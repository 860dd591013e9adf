// The store of stored program units (units.h).
#include "plsql/units.h"

#include <sqlite3.h>

#include "catalog.h"
#include "ora_errors.h"
#include "sqlite_util.h"

namespace engine::plsql {

namespace {
const char* KindKey(UnitKind kind) { return UnitKindName(kind); }
}  // namespace

bool UnitStore::TableExists() {
  if (table_exists_) return true;
  internal::Stmt st(
      db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ost_plsql_units'");
  table_exists_ = st.Step();
  return table_exists_;
}

std::optional<std::string> UnitStore::Source(const std::string& schema, const std::string& name,
                                             UnitKind kind) {
  if (!TableExists()) return std::nullopt;
  internal::Stmt st(db_,
                    "SELECT source FROM ost_plsql_units WHERE schema = ?1 AND name = ?2 AND "
                    "kind = ?3");
  st.Bind(1, schema);
  st.Bind(2, name);
  st.Bind(3, std::string(KindKey(kind)));
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

void UnitStore::Save(const std::string& schema, const std::string& name, UnitKind kind,
                     const std::string& source, bool or_replace) {
  internal::Exec(
      db_,
      "CREATE TABLE IF NOT EXISTS ost_plsql_units (schema TEXT NOT NULL, name TEXT NOT "
      "NULL, kind TEXT NOT NULL, source TEXT NOT NULL, PRIMARY KEY (schema, name, kind))");
  table_exists_ = true;
  if (!or_replace && Source(schema, name, kind)) {
    throw ora::NameInUse();
  }
  internal::Stmt st(db_, "INSERT OR REPLACE INTO ost_plsql_units VALUES (?1, ?2, ?3, ?4)");
  st.Bind(1, schema);
  st.Bind(2, name);
  st.Bind(3, std::string(KindKey(kind)));
  st.Bind(4, source);
  st.Step();
}

void UnitStore::Drop(const std::string& schema, const std::string& name, UnitKind kind) {
  if (!Source(schema, name, kind)) {
    throw ora::ObjectNotFound(schema + "." + name);
  }
  auto remove = [&](UnitKind k) {
    internal::Stmt st(db_,
                      "DELETE FROM ost_plsql_units WHERE schema = ?1 AND name = ?2 AND kind = ?3");
    st.Bind(1, schema);
    st.Bind(2, name);
    st.Bind(3, std::string(KindKey(k)));
    st.Step();
  };
  remove(kind);
  if (kind == UnitKind::kPackage) remove(UnitKind::kPackageBody);
}

UnitStore::~UnitStore() { sqlite3_finalize(data_version_); }

std::int64_t UnitStore::DataVersion() {
  if (!data_version_) {
    int rc = sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &data_version_, nullptr);
    if (rc != SQLITE_OK) {
      data_version_ = nullptr;
      throw internal::MapSqliteError(db_, rc, sqlite3_errmsg(db_));
    }
  }
  std::int64_t version =
      sqlite3_step(data_version_) == SQLITE_ROW ? sqlite3_column_int64(data_version_, 0) : -1;
  sqlite3_reset(data_version_);
  return version;
}

}  // namespace engine::plsql
