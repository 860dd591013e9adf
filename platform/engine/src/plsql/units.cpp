// The store of stored program units (units.h).
#include "plsql/units.h"

#include <sqlite3.h>

#include "backend/backend.h"
#include "catalog.h"
#include "ora_errors.h"
#include "sqlite_util.h"

namespace engine::plsql {

namespace {
// Reads and writes the source and compile errors of program units, either through RunOwn on a
// server when server_ is set or through prepared statements on a SQLite file. Both stores find a
// unit by schema, name and the text of its kind. In the file the two tables come into being only
// as Save needs them, so reads and deletes first ask whether they exist. On a server,
// SaveArguments must follow Save, which deletes the unit's earlier argument rows. DataVersion
// returns a number that callers can compare with an earlier one to notice changes.
const char* KindKey(UnitKind kind) { return UnitKindName(kind); }

// The key of a unit as the server's statements take it ($1, $2, $3).
std::vector<std::optional<std::string>> ServerKey(const std::string& schema,
                                                  const std::string& name, UnitKind kind) {
  return {schema, name, std::string(KindKey(kind))};
}

// A null cell reads as 0; text that is not a number makes std::stoi throw.
int Number(const std::optional<std::string>& text) { return text ? std::stoi(*text) : 0; }
}  // namespace

// The conflict target in ServerSave makes the key unique, so at most one row comes back. A null
// source cell gives nullopt, just as a missing row does.
std::optional<std::string> UnitStore::ServerSource(const std::string& schema,
                                                   const std::string& name, UnitKind kind) {
  auto rows = server_->RunOwn(
      "SELECT source FROM ost.plsql_units WHERE schema = $1 AND name = $2 AND kind = $3",
      ServerKey(schema, name, kind));
  if (rows.empty()) return std::nullopt;
  return rows[0][0];
}

// Runs as several statements, so only the caller's transaction makes them one change. The source
// is upserted without asking whether the unit exists; Save makes that check beforehand.
void UnitStore::ServerSave(const std::string& schema, const std::string& name, UnitKind kind,
                           const std::string& source, const std::vector<UnitError>& errors) {
  auto key = ServerKey(schema, name, kind);
  auto with_source = key;
  with_source.push_back(source);
  server_->RunOwn(
      "INSERT INTO ost.plsql_units VALUES ($1, $2, $3, $4) ON CONFLICT (schema, name, kind) DO "
      "UPDATE SET source = EXCLUDED.source",
      with_source);
  // Errors and arguments describe the previous source. Left in place, they would show up beside
  // those of the new one.
  for (const char* table : {"ost.plsql_errors", "ost.plsql_arguments"}) {
    server_->RunOwn(
        std::string("DELETE FROM ") + table + " WHERE schema = $1 AND name = $2 AND kind = $3",
        key);
  }
  for (std::size_t i = 0; i < errors.size(); ++i) {
    auto row = key;
    for (int n : {static_cast<int>(i + 1), errors[i].line, errors[i].position}) {
      row.push_back(std::to_string(n));
    }
    row.push_back(errors[i].text);
    server_->RunOwn("INSERT INTO ost.plsql_errors VALUES ($1, $2, $3, $4, $5, $6, $7)", row);
  }
  // Moves the counter that DataVersion reads on a server. An UPDATE adds no row, so the table must
  // already hold one.
  server_->RunOwn("UPDATE ost.plsql_changes SET n = n + 1", {});
}

// Dropping a package also drops its body, while dropping a body leaves the package. A package
// without a body needs no special case, since a DELETE may match nothing.
void UnitStore::ServerDrop(const std::string& schema, const std::string& name, UnitKind kind) {
  std::vector<UnitKind> kinds{kind};
  if (kind == UnitKind::kPackage) kinds.push_back(UnitKind::kPackageBody);
  for (UnitKind k : kinds) {
    for (const char* table : {"ost.plsql_units", "ost.plsql_errors", "ost.plsql_arguments"}) {
      server_->RunOwn(
          std::string("DELETE FROM ") + table + " WHERE schema = $1 AND name = $2 AND kind = $3",
          ServerKey(schema, name, k));
    }
  }
  server_->RunOwn("UPDATE ost.plsql_changes SET n = n + 1", {});
}

// Needs server_ to be set. It only inserts, so calling it twice without a Save between would add
// the rows to those already there.
void UnitStore::SaveArguments(const std::string& schema, const std::string& name, UnitKind kind,
                              const std::vector<ArgumentRow>& rows) {
  for (const ArgumentRow& r : rows) {
    auto row = ServerKey(schema, name, kind);
    // Stores an empty string as NULL, so the nameless result of a function has a NULL argument
    // name.
    auto text = [](const std::string& s) {
      return s.empty() ? std::nullopt : std::optional<std::string>(s);
    };
    // These nine values follow the three of the key and must stay in the order of $4 to $12.
    for (auto v : {text(r.package), text(r.object), std::optional(std::to_string(r.subprogram)),
                   text(r.argument), std::optional(std::to_string(r.position)),
                   std::optional(std::to_string(r.sequence)), text(r.type), text(r.in_out),
                   std::optional<std::string>(r.defaulted ? "Y" : "N")}) {
      row.push_back(v);
    }
    server_->RunOwn(
        "INSERT INTO ost.plsql_arguments VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, "
        "$12)",
        row);
  }
}

// Remembers only a positive answer. A negative one is asked again each time, because another
// connection may create the table later.
bool UnitStore::TableExists() {
  if (table_exists_) return true;
  internal::Stmt st(
      db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ost_plsql_units'");
  table_exists_ = st.Step();
  return table_exists_;
}

// Has its own flag because the errors table is created later than the units table, at the first
// Save that brings errors.
bool UnitStore::ErrorsTableExists() {
  if (errors_table_exists_) return true;
  internal::Stmt st(
      db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ost_plsql_errors'");
  errors_table_exists_ = st.Step();
  return errors_table_exists_;
}

void UnitStore::ClearErrors(const std::string& schema, const std::string& name, UnitKind kind) {
  // Preparing the DELETE would fail if the table were not there.
  if (!ErrorsTableExists()) return;
  internal::Stmt st(db_,
                    "DELETE FROM ost_plsql_errors WHERE schema = ?1 AND name = ?2 AND kind = ?3");
  st.Bind(1, schema);
  st.Bind(2, name);
  st.Bind(3, std::string(KindKey(kind)));
  st.Step();
}

// An empty result does not tell a valid unit from one that was never stored; Source makes that
// distinction.
std::vector<UnitError> UnitStore::Errors(const std::string& schema, const std::string& name,
                                         UnitKind kind) {
  std::vector<UnitError> errors;
  if (server_) {
    for (const auto& row :
         server_->RunOwn("SELECT line, position, text FROM ost.plsql_errors WHERE schema = $1 AND "
                         "name = $2 AND kind = $3 ORDER BY sequence",
                         ServerKey(schema, name, kind))) {
      errors.push_back({Number(row[0]), Number(row[1]), row[2].value_or("")});
    }
    return errors;
  }
  if (!ErrorsTableExists()) return errors;
  internal::Stmt st(db_,
                    "SELECT line, position, text FROM ost_plsql_errors WHERE schema = ?1 AND "
                    "name = ?2 AND kind = ?3 ORDER BY sequence");
  st.Bind(1, schema);
  st.Bind(2, name);
  st.Bind(3, std::string(KindKey(kind)));
  while (st.Step()) {
    errors.push_back({static_cast<int>(st.Int(0)), static_cast<int>(st.Int(1)), st.Text(2)});
  }
  return errors;
}

// A stored empty source still counts as present, since Save and Drop test the optional and not the
// string.
std::optional<std::string> UnitStore::Source(const std::string& schema, const std::string& name,
                                             UnitKind kind) {
  if (server_) return ServerSource(schema, name, kind);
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
                     const std::string& source, bool or_replace,
                     const std::vector<UnitError>& errors) {
  if (server_) {
    // Must come before ServerSave, whose upsert would silently replace the existing unit.
    if (!or_replace && ServerSource(schema, name, kind)) throw ora::NameInUse();
    return ServerSave(schema, name, kind, source, errors);
  }
  internal::Exec(
      db_,
      "CREATE TABLE IF NOT EXISTS ost_plsql_units (schema TEXT NOT NULL, name TEXT NOT "
      "NULL, kind TEXT NOT NULL, source TEXT NOT NULL, PRIMARY KEY (schema, name, kind))");
  table_exists_ = true;
  // INSERT OR REPLACE below would overwrite the unit without complaint, so the name has to be
  // checked first.
  if (!or_replace && Source(schema, name, kind)) {
    throw ora::NameInUse();
  }
  internal::Stmt st(db_, "INSERT OR REPLACE INTO ost_plsql_units VALUES (?1, ?2, ?3, ?4)");
  st.Bind(1, schema);
  st.Bind(2, name);
  st.Bind(3, std::string(KindKey(kind)));
  st.Bind(4, source);
  st.Step();
  // Comes before the early return so that a unit that now compiles loses its old errors. It also
  // frees the sequence numbers from 1 upward, which the inserts below would otherwise violate the
  // primary key with.
  ClearErrors(schema, name, kind);
  if (errors.empty()) return;
  internal::Exec(db_,
                 "CREATE TABLE IF NOT EXISTS ost_plsql_errors (schema TEXT NOT NULL, name TEXT "
                 "NOT NULL, kind TEXT NOT NULL, sequence INTEGER NOT NULL, line INTEGER NOT "
                 "NULL, position INTEGER NOT NULL, text TEXT NOT NULL, PRIMARY KEY (schema, "
                 "name, kind, sequence))");
  errors_table_exists_ = true;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    internal::Stmt add(db_, "INSERT INTO ost_plsql_errors VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    add.Bind(1, schema);
    add.Bind(2, name);
    add.Bind(3, std::string(KindKey(kind)));
    add.Bind(4, static_cast<std::int64_t>(i + 1));
    add.Bind(5, static_cast<std::int64_t>(errors[i].line));
    add.Bind(6, static_cast<std::int64_t>(errors[i].position));
    add.Bind(7, errors[i].text);
    add.Step();
  }
}

void UnitStore::Drop(const std::string& schema, const std::string& name, UnitKind kind) {
  // Checks the requested kind only: a package body stored without its package does not satisfy a
  // drop of the package.
  if (!Source(schema, name, kind)) {
    throw ora::ObjectNotFound(schema + "." + name);
  }
  if (server_) return ServerDrop(schema, name, kind);
  // Takes the kind as a parameter so that the same steps serve a package and then its body.
  auto remove = [&](UnitKind k) {
    internal::Stmt st(db_,
                      "DELETE FROM ost_plsql_units WHERE schema = ?1 AND name = ?2 AND kind = ?3");
    st.Bind(1, schema);
    st.Bind(2, name);
    st.Bind(3, std::string(KindKey(k)));
    st.Step();
    ClearErrors(schema, name, k);
  };
  remove(kind);
  if (kind == UnitKind::kPackage) remove(UnitKind::kPackageBody);
}

// Finalizing a null statement does nothing, so a store that never prepared one is fine. Destroy
// the store before closing the connection, because sqlite3_close refuses while a statement is
// open.
UnitStore::~UnitStore() { sqlite3_finalize(data_version_); }

// Gives -1 when no number can be read. On a file, this connection's own commits leave the number
// unchanged; on a server, its own writes move it too.
std::int64_t UnitStore::DataVersion() {
  if (server_) {
    auto rows = server_->RunOwn("SELECT n FROM ost.plsql_changes", {});
    return rows.empty() || !rows[0][0] ? -1 : std::stoll(*rows[0][0]);
  }
  if (!data_version_) {
    int rc = sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &data_version_, nullptr);
    if (rc != SQLITE_OK) {
      // Stays null after a failure so that the next call prepares again.
      data_version_ = nullptr;
      throw internal::MapSqliteError(db_, rc, sqlite3_errmsg(db_));
    }
  }
  std::int64_t version =
      sqlite3_step(data_version_) == SQLITE_ROW ? sqlite3_column_int64(data_version_, 0) : -1;
  // Ends the read, which would otherwise stay open on the file, and lets the next call step to a
  // fresh row. The column has to be read before this.
  sqlite3_reset(data_version_);
  return version;
}

}  // namespace engine::plsql
