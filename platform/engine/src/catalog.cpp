// The catalog's ost_ tables and their reading (see catalog.h).
#include "catalog.h"

#include <sqlite3.h>

#include <cstdio>

#include "ora_errors.h"
#include "sqlite_util.h"

namespace engine::internal {

// Compares names exactly, case included. Load appends columns in order of their stored position,
// so the index follows the table's column order.
int TableInfo::FindColumn(const std::string& col) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == col) return static_cast<int>(i);
  }
  return -1;
}

// Cuts at the first dot and needs text on both sides: "HR.EMP" gives HR and EMP, while "EMP",
// ".EMP" and "HR." give nullopt.
std::optional<std::pair<std::string, std::string>> SplitSqliteName(const std::string& n) {
  std::size_t dot = n.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= n.size()) return std::nullopt;
  return std::make_pair(n.substr(0, dot), n.substr(dot + 1));
}

std::string QuoteIdent(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    // An embedded quote is doubled, so it cannot end the identifier early.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string QuoteString(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // The message is copied and then freed at once, because the ROLLBACK below may replace the
  // connection's own error text and the throw would skip a later free.
  std::string text = message ? message : "";
  sqlite3_free(message);
  if (rc != SQLITE_OK) {
    // A batch that fails after its own BEGIN leaves the transaction open, so it is rolled back
    // here. For SQL that does not start with BEGIN, an open transaction is left to the caller.
    if (!sqlite3_get_autocommit(db) && sql.rfind("BEGIN", 0) == 0) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    throw MapSqliteError(db, rc, text);
  }
}

void Catalog::EnsureCreated() {
  {
    // ost_users stands for the whole catalog: it is created in the same transaction as the other
    // tables, so finding it means they were committed too. The inner block ends the probe
    // statement before the transaction begins.
    Stmt probe(db_, "SELECT 1 FROM sqlite_master WHERE name = 'ost_users'");
    if (probe.Step()) return;
  }
  // One transaction, so that a file is either new or complete.
  Exec(db_,
       "BEGIN IMMEDIATE;"
       "CREATE TABLE IF NOT EXISTS ost_objects(schema TEXT, name TEXT, kind TEXT,"
       " on_commit_delete INTEGER, temp_ddl TEXT, table_name TEXT, PRIMARY KEY(schema, name));"
       "CREATE TABLE IF NOT EXISTS ost_columns(schema TEXT, table_name TEXT, position INTEGER,"
       " name TEXT, type TEXT, size INTEGER, precision INTEGER, scale INTEGER,"
       " nullable INTEGER, default_text TEXT, PRIMARY KEY(schema, table_name, position));"
       "CREATE TABLE IF NOT EXISTS ost_constraints(schema TEXT, name TEXT, kind TEXT,"
       " table_name TEXT, columns TEXT, ref_schema TEXT, ref_table TEXT, ref_columns TEXT,"
       " PRIMARY KEY(schema, name));"
       "CREATE TABLE IF NOT EXISTS ost_roles(name TEXT PRIMARY KEY, salt TEXT, hash TEXT);"
       "CREATE TABLE IF NOT EXISTS ost_counters(name TEXT PRIMARY KEY, value INTEGER);"
       "CREATE TABLE \"SYS.DUAL\"(\"DUMMY\" TEXT);"
       "INSERT INTO \"SYS.DUAL\" VALUES('X');"
       "INSERT OR IGNORE INTO ost_objects VALUES('SYS', 'DUAL', 'TABLE', 0, NULL, NULL);"
       "INSERT OR IGNORE INTO ost_columns VALUES('SYS', 'DUAL', 1, 'DUMMY', 'VARCHAR2', 1, 0,"
       " 0, 1, NULL);"
       "CREATE TABLE IF NOT EXISTS ost_users(name TEXT PRIMARY KEY, salt TEXT, hash TEXT);"
       "INSERT OR IGNORE INTO ost_users VALUES('SYS', NULL, NULL), ('SYSTEM', NULL, NULL);"
       "COMMIT;");
}

// The connection itself is not closed here. The catalog must be destroyed while it is still open,
// since these statements belong to it. Finalizing one that was never prepared does nothing.
Catalog::~Catalog() {
  sqlite3_finalize(version_);
  sqlite3_finalize(data_version_);
}

// Checks in two stages: the cheap data_version first, then the catalog's own version only if
// another connection has committed or nothing has been read yet. A change merely clears loaded_;
// the next Load does the reading.
bool Catalog::Refresh() {
  // PRAGMA data_version changes only when another connection commits: until
  // it does, nothing can have changed the catalog behind this connection.
  if (!data_version_) {
    int rc = sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &data_version_, nullptr);
    if (rc != SQLITE_OK) throw MapSqliteError(db_, rc, sqlite3_errmsg(db_));
  }
  long long data =
      sqlite3_step(data_version_) == SQLITE_ROW ? sqlite3_column_int64(data_version_, 0) : -1;
  // Resetting ends the read, so the kept statement does not hold a read transaction open between
  // calls.
  sqlite3_reset(data_version_);
  // A schema_version_ of -1, at the start or after Invalidate, forces the second stage even when
  // data_version has not moved.
  if (data == data_version_seen_ && schema_version_ != -1) return false;
  data_version_seen_ = data;
  // Raising either the schema version or the CATALOG counter raises the sum. Schema version 5 with
  // counter 2 gives 5 * 1000003 + 2 = 5000017; a bump of the counter alone gives 5000018.
  if (!version_) {
    // SQLite's schema version misses DDL that only changes the catalog rows
    // (a global temporary table), so the catalog keeps a version of its own.
    int rc =
        sqlite3_prepare_v2(db_,
                           "SELECT s.schema_version * 1000003 + ifnull((SELECT value FROM "
                           "ost_counters WHERE name = 'CATALOG'), 0) FROM pragma_schema_version "
                           "AS s",
                           -1, &version_, nullptr);
    if (rc != SQLITE_OK) throw MapSqliteError(db_, rc, sqlite3_errmsg(db_));
  }
  int rc = sqlite3_step(version_);
  long long v = rc == SQLITE_ROW ? sqlite3_column_int64(version_, 0) : -1;
  sqlite3_reset(version_);
  // Another connection's commit that changed only ordinary rows ends here, and the loaded objects
  // stay in use.
  if (v == schema_version_) return false;
  // The first reading has nothing to compare with, so it returns false although it also clears
  // loaded_.
  bool changed = schema_version_ != -1;
  schema_version_ = v;
  loaded_ = false;
  return changed;
}

// Needed because data_version does not move for this connection's own commits. The objects stay in
// memory until the next Load clears them.
void Catalog::Invalidate() {
  loaded_ = false;
  schema_version_ = -1;
}

namespace {
OraType TypeFromName(const std::string& name) {
  if (name == "NUMBER") return OraType::kNumber;
  if (name == "DATE") return OraType::kDate;
  if (name == "CHAR") return OraType::kChar;
  if (name == "BLOB") return OraType::kBlob;
  if (name == "CLOB") return OraType::kClob;
  // A type name not listed above is read as VARCHAR2.
  return OraType::kVarchar2;
}

std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // An empty text gives an empty list; the loop below would give a list holding one empty string.
  if (s.empty()) return out;
  while (true) {
    std::size_t comma = s.find(',', start);
    // For the last item `comma` is npos, and substr cuts the oversized count at the end of the
    // text. "A,B" yields "A" from 0 to 1, then "B" from 2 on.
    out.push_back(s.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}
}  // namespace

// Objects are read first because columns and triggers are attached to entries already in the map.
// loaded_ is set last, so a read that throws midway is started again from scratch by the next
// call.
void Catalog::Load() {
  if (loaded_) return;
  // This ends the life of every TableInfo handed out earlier by FindObject or TempTables.
  objects_.clear();
  Stmt objects(
      db_, "SELECT schema, name, kind, on_commit_delete, temp_ddl, table_name FROM ost_objects");
  while (objects.Step()) {
    TableInfo t;
    t.schema = objects.Text(0);
    t.name = objects.Text(1);
    std::string kind = objects.Text(2);
    // Any other kind, "TABLE" included, is taken as an ordinary table.
    t.kind = kind == "VIEW"    ? ObjectKind::kView
             : kind == "TEMP"  ? ObjectKind::kTempTable
             : kind == "INDEX" ? ObjectKind::kIndex
                               : ObjectKind::kTable;
    t.on_commit_delete = objects.Int(3) != 0;
    t.temp_ddl = objects.Text(4);
    t.table_of_index = objects.Text(5);
    // The key copies the two strings before the assignment moves `t` away.
    objects_[{t.schema, t.name}] = std::move(t);
  }
  Stmt columns(db_,
               "SELECT schema, table_name, name, type, size, precision, scale, nullable,"
               " default_text FROM ost_columns ORDER BY schema, table_name, position");
  while (columns.Step()) {
    auto it = objects_.find({columns.Text(0), columns.Text(1)});
    // A column row whose object has no entry in ost_objects is skipped.
    if (it == objects_.end()) continue;
    ColumnInfo c;
    c.name = columns.Text(2);
    c.type = TypeFromName(columns.Text(3));
    c.size = static_cast<int>(columns.Int(4));
    c.precision = static_cast<int>(columns.Int(5));
    c.scale = static_cast<int>(columns.Int(6));
    c.nullable = columns.Int(7) != 0;
    c.default_text = columns.Text(8);
    it->second.columns.push_back(std::move(c));
  }
  // ost_triggers exists once a first trigger was made.
  Stmt has_triggers(db_, "SELECT 1 FROM sqlite_master WHERE name = 'ost_triggers'");
  // Preparing a query on a table that does not exist is an error, hence the probe before it.
  if (has_triggers.Step()) {
    Stmt triggers(db_,
                  "SELECT schema, name, table_schema, table_name, timing, row_level, events,"
                  " update_columns, when_text, body FROM ost_triggers ORDER BY rowid");
    while (triggers.Step()) {
      auto it = objects_.find({triggers.Text(2), triggers.Text(3)});
      if (it == objects_.end()) continue;
      TriggerInfo t =
          StoredTrigger(triggers.Text(0), triggers.Text(1), triggers.Text(4), triggers.Int(5) != 0,
                        triggers.Text(6), triggers.Text(7), triggers.Text(8), triggers.Text(9));
      it->second.triggers.push_back(std::move(t));
    }
  }
  loaded_ = true;
}

TriggerInfo StoredTrigger(std::string schema, std::string name, const std::string& timing, bool row,
                          std::string events, const std::string& update_columns, std::string when,
                          std::string body) {
  TriggerInfo t;
  t.schema = std::move(schema);
  t.name = std::move(name);
  t.before = timing == "BEFORE";
  t.row = row;
  // The flags are searched for in `events` before it is moved into the result below. "INSERT OR
  // UPDATE" sets on_insert and on_update and leaves on_delete false.
  t.on_insert = events.find("INSERT") != std::string::npos;
  t.on_update = events.find("UPDATE") != std::string::npos;
  t.on_delete = events.find("DELETE") != std::string::npos;
  t.events = std::move(events);
  t.update_columns = SplitList(update_columns);
  t.when = std::move(when);
  t.body = std::move(body);
  return t;
}

// The pointer leads into objects_ and stays valid until a Load after Refresh or Invalidate
// rebuilds the map. Callers should not keep it across DDL.
const TableInfo* Catalog::FindObject(const std::string& schema, const std::string& name) {
  Load();
  auto it = objects_.find({schema, name});
  return it == objects_.end() ? nullptr : &it->second;
}

// The tables come in order of schema and name, as the map is sorted. The pointers live as long as
// those from FindObject.
std::vector<const TableInfo*> Catalog::TempTables() {
  Load();
  std::vector<const TableInfo*> out;
  for (const auto& [key, t] : objects_) {
    if (t.kind == ObjectKind::kTempTable) out.push_back(&t);
  }
  return out;
}

namespace {
// The field numbers follow the select list of kConstraintColumns, so the two must change together.
// An empty kind is read as 'P'.
ConstraintInfo ReadConstraint(Stmt& s) {
  ConstraintInfo c;
  c.schema = s.Text(0);
  c.name = s.Text(1);
  c.kind = s.Text(2).empty() ? 'P' : s.Text(2)[0];
  c.table = s.Text(3);
  c.columns = SplitList(s.Text(4));
  c.ref_schema = s.Text(5);
  c.ref_table = s.Text(6);
  c.ref_columns = SplitList(s.Text(7));
  return c;
}
constexpr const char* kConstraintColumns =
    "SELECT schema, name, kind, table_name, columns, ref_schema, ref_table, ref_columns"
    " FROM ost_constraints";
}  // namespace

// Constraints are not cached: each call queries the database, so the result needs no Refresh and
// belongs to the caller.
std::vector<ConstraintInfo> Catalog::Constraints(const std::string& schema,
                                                 const std::string& table) {
  Stmt s(db_, std::string(kConstraintColumns) + " WHERE schema = ?1 AND table_name = ?2");
  s.Bind(1, schema);
  s.Bind(2, table);
  std::vector<ConstraintInfo> out;
  while (s.Step()) out.push_back(ReadConstraint(s));
  return out;
}

std::optional<ConstraintInfo> Catalog::FindConstraint(const std::string& schema,
                                                      const std::string& name) {
  Stmt s(db_, std::string(kConstraintColumns) + " WHERE schema = ?1 AND name = ?2");
  s.Bind(1, schema);
  s.Bind(2, name);
  if (!s.Step()) return std::nullopt;
  return ReadConstraint(s);
}

bool Catalog::UserExists(const std::string& name) {
  Stmt s(db_, "SELECT 1 FROM ost_users WHERE name = ?1");
  s.Bind(1, name);
  return s.Step();
}

bool Catalog::AccountLocked(const std::string& name) {
  // EnsureCreated does not make ost_locked_users. Without that table no account counts as locked.
  Stmt probe(db_, "SELECT 1 FROM sqlite_master WHERE name = 'ost_locked_users'");
  if (!probe.Step()) return false;
  Stmt s(db_, "SELECT 1 FROM ost_locked_users WHERE name = ?1");
  s.Bind(1, name);
  return s.Step();
}

bool Catalog::RoleExists(const std::string& name) {
  Stmt s(db_, "SELECT 1 FROM ost_roles WHERE name = ?1");
  s.Bind(1, name);
  return s.Step();
}

std::optional<std::pair<std::string, std::string>> Catalog::Credentials(const std::string& table,
                                                                        const std::string& name) {
  // SQL parameters can stand for values but not for table names, so `table` is joined into the
  // text. ost_users and ost_roles both have the columns read here.
  Stmt s(db_, "SELECT salt, hash FROM " + table + " WHERE name = ?1");
  s.Bind(1, name);
  // A row with a null hash, as SYS and SYSTEM have at first, gives the same nullopt as a missing
  // row.
  if (!s.Step() || s.IsNull(1)) return std::nullopt;
  return std::make_pair(s.Text(0), s.Text(1));
}

// Inserts the counter as 1 the first time and adds 1 after that, which changes the sum that
// Refresh compares. This connection still needs Invalidate to drop its own loaded objects.
void Catalog::BumpVersion() {
  Exec(db_,
       "INSERT INTO ost_counters VALUES('CATALOG', 1) ON CONFLICT(name) DO UPDATE SET value = "
       "value + 1");
}

// The counter is stored first and then read back. The first name in a file is SYS_C0007000 and the
// next SYS_C0007001; a number longer than seven digits simply makes the name longer.
std::string Catalog::NextSystemName() {
  Exec(db_,
       "INSERT INTO ost_counters VALUES('SYS_C', 7000) ON CONFLICT(name) DO UPDATE SET value = "
       "value + 1");
  Stmt s(db_, "SELECT value FROM ost_counters WHERE name = 'SYS_C'");
  s.Step();
  char buf[32];
  std::snprintf(buf, sizeof buf, "SYS_C%07lld", static_cast<long long>(s.Int(0)));
  return buf;
}

}  // namespace engine::internal
