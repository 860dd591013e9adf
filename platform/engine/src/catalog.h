// The catalog: what Oracle knows about tables, views, columns, constraints,
// indexes, users and roles, kept in ost_ tables inside the database file, and
// the mapping of Oracle names to SQLite names. Read by the translator (types
// of columns, defaults, constraint names for errors) and written by the DDL
// runner. One Catalog per connection, reloaded when the file's schema changes.
//
// Name mapping: the table SCHEMA.NAME is the SQLite table "SCHEMA.NAME" in
// the one database file (a global temporary table is the same name in each
// connection's temp schema). Oracle identifiers cannot hold '.', so the
// mapping is reversible (docs/decisions.md).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::internal {

struct ColumnInfo {
  std::string name;
  OraType type = OraType::kVarchar2;
  int size = 0;
  int precision = 0;
  int scale = -127;
  bool nullable = true;
  std::string default_text;  // the Oracle DEFAULT expression, empty for none
};

enum class ObjectKind { kTable, kView, kTempTable, kIndex };

// A trigger on a table, as CREATE TRIGGER stored it in ost_triggers.
struct TriggerInfo {
  std::string schema, name;
  bool before = true;  // BEFORE, else AFTER
  bool row = false;    // FOR EACH ROW, else a statement trigger
  bool on_insert = false, on_update = false, on_delete = false;
  std::vector<std::string> update_columns;  // UPDATE OF ...; empty: any UPDATE
  std::string when;                         // the WHEN condition as written, or empty
  std::string body;                         // the PL/SQL block as written
  std::string events;                       // "INSERT OR UPDATE", as the dictionary shows it
};

// A trigger as its row of the trigger table holds it (timing "BEFORE" or
// "AFTER", events "INSERT OR UPDATE", update columns separated by commas).
TriggerInfo StoredTrigger(std::string schema, std::string name, const std::string& timing, bool row,
                          std::string events, const std::string& update_columns, std::string when,
                          std::string body);

struct TableInfo {
  std::string schema;
  std::string name;
  ObjectKind kind = ObjectKind::kTable;
  bool on_commit_delete = false;
  std::string temp_ddl;        // kTempTable: the SQLite CREATE TABLE for each connection
  std::string table_of_index;  // kIndex: the table it belongs to
  std::vector<ColumnInfo> columns;
  std::vector<TriggerInfo> triggers;  // in the order they were created

  // The column's index, or -1.
  int FindColumn(const std::string& name) const;
  std::string SqliteName() const { return schema + "." + name; }
};

struct ConstraintInfo {
  std::string schema;
  std::string name;
  char kind = 'P';  // P, U, C, R, or I for a unique index
  std::string table;
  std::vector<std::string> columns;
  std::string ref_schema, ref_table;
  std::vector<std::string> ref_columns;
};

// "SCHEMA.NAME" → {"SCHEMA", "NAME"}; nullopt when `sqlite_name` is not ours.
std::optional<std::pair<std::string, std::string>> SplitSqliteName(const std::string& sqlite_name);
// A quoted SQLite identifier: "a""b".
std::string QuoteIdent(const std::string& name);
// A quoted SQLite string literal: 'it''s'.
std::string QuoteString(const std::string& text);

class Catalog {
 public:
  explicit Catalog(sqlite3* db) : db_(db) {}
  ~Catalog();
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  // Creates the ost_ tables and the users SYS and SYSTEM in a new file.
  void EnsureCreated();
  // Forgets what was read when the file's schema changed since the last
  // call (another connection's DDL); true when it did.
  bool Refresh();
  // Forgets everything (after DDL of this connection).
  void Invalidate();

  // A table, view, temporary table or index of `schema` named `name`.
  const TableInfo* FindObject(const std::string& schema, const std::string& name);
  std::vector<const TableInfo*> TempTables();
  std::vector<ConstraintInfo> Constraints(const std::string& schema, const std::string& table);
  std::optional<ConstraintInfo> FindConstraint(const std::string& schema, const std::string& name);

  bool UserExists(const std::string& name);
  // Whether the user was created ACCOUNT LOCK (a logon with its password is
  // ORA-28000).
  bool AccountLocked(const std::string& name);
  bool RoleExists(const std::string& name);
  // Salt and hash of a user's or role's password; nullopt without one.
  std::optional<std::pair<std::string, std::string>> Credentials(const std::string& table,
                                                                 const std::string& name);
  // Marks a change of the catalog for the other connections (inside the DDL's
  // transaction).
  void BumpVersion();
  // A fresh system constraint name, "SYS_C0012345".
  std::string NextSystemName();

 private:
  void Load();
  sqlite3* db_;
  sqlite3_stmt* version_ = nullptr;       // the catalog's version, kept prepared
  sqlite3_stmt* data_version_ = nullptr;  // PRAGMA data_version, kept prepared
  long long data_version_seen_ = -1;
  bool loaded_ = false;
  long long schema_version_ = -1;
  std::map<std::pair<std::string, std::string>, TableInfo> objects_;
};

// Runs `sql` (no result rows) and raises the mapped error on failure.
void Exec(sqlite3* db, const std::string& sql);

}  // namespace engine::internal
