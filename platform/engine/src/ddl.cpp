// DDL (CREATE / DROP of tables, views, sequences, indexes, users and roles),
// ALTER USER, ALTER SESSION and SET ROLE. DDL commits as in Oracle: the work
// so far is committed first and the statement runs in a transaction of its
// own. Constraints keep Oracle's names in SQLite ("SCHEMA.NAME") so that a
// failure reports them; foreign keys are triggers that raise ORA-02291 and
// ORA-02292 with the constraint's name.
#include <charconv>
#include <functional>

#include "impl.h"
#include "ora_errors.h"
#include "password.h"
#include "sql/parser.h"
#include "sqlite_util.h"

namespace engine::internal {

namespace {

// Quotes the names for use inside SQL text, each with `prefix` in front; JoinPlain makes the
// unquoted list that the catalog rows hold.
std::string Join(const std::vector<std::string>& names, const std::string& prefix = "") {
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i)
    s += (i ? ", " : "") + prefix + QuoteIdent(names[i]);
  return s;
}
// Columns A and B become A,B, the form in which InsertConstraint stores a key's columns.
std::string JoinPlain(const std::vector<std::string>& names) {
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i) s += (i ? "," : "") + names[i];
  return s;
}

// Splits a name into schema and object: EMP becomes the current user's EMP, and HR.EMP stays as
// written. The schema must be an existing user, so callers can build SQLite names from the pair
// without checking it again.
std::pair<std::string, std::string> ObjectName(Connection::Impl& c, const sql::Name& name) {
  if (name.size() > 2) throw ora::InvalidSql();
  std::string schema = name.size() == 2 ? name[0] : c.user;
  if (!c.catalog->UserExists(schema)) throw ora::UserNotFound(schema);
  return {schema, name.back()};
}

// Runs `work` as DDL: settles open work, then one transaction of its own.
void AsDdl(Connection::Impl& c, const std::function<void()>& work) {
  // Callers make most of their checks before AsDdl, so a statement refused by them leaves open
  // work untouched. Once this line has run the earlier work is settled, even if the DDL itself
  // then fails.
  c.SettleForDdl();
  // DDL waits for a lock DDL_LOCK_TIMEOUT seconds, by default not at all,
  // then fails with ORA-00054.
  try {
    c.BeginWrite(false, c.ddl_lock_timeout);
  } catch (const OraError& e) {
    // ORA-30006 is the code of a lock wait that ran out; only that one is turned into the busy
    // error, and others pass through unchanged.
    if (e.Code() == 30006) throw ora::ResourceBusy();
    throw;
  }
  try {
    work();
    // The version changes inside the same transaction as the schema, so the two are committed or
    // rolled back together.
    c.catalog->BumpVersion();
    c.CommitWork();
  } catch (...) {
    c.RollbackWork();
    // Needed after a failure too: `work` may have changed the schema before the rollback took it
    // back.
    c.SchemaChanged();
    throw;
  }
  c.SchemaChanged();
}

// Sequences are kept apart from the catalog's tables, views and indexes but share one set of names
// with them, so both places are asked.
void CheckNameFree(Connection::Impl& c, const std::string& schema, const std::string& name) {
  if (c.catalog->FindObject(schema, name) || c.sequences->Exists(schema, name)) {
    throw ora::NameInUse();
  }
}

void InsertObject(Connection::Impl& c, const std::string& schema, const std::string& name,
                  const char* kind, bool on_commit_delete, const std::string& temp_ddl,
                  const std::string& table_name) {
  // The INSERT names no columns, so the order of the binds must follow the order of the columns in
  // ost_objects. An empty `temp_ddl` or `table_name` is stored as NULL: the first is filled for
  // temporary tables, the second for indexes.
  Stmt s(c.db, "INSERT INTO ost_objects VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  s.Bind(1, schema);
  s.Bind(2, name);
  s.Bind(3, std::string(kind));
  s.Bind(4, std::int64_t{on_commit_delete ? 1 : 0});
  if (temp_ddl.empty())
    s.BindNull(5);
  else
    s.Bind(5, temp_ddl);
  if (table_name.empty())
    s.BindNull(6);
  else
    s.Bind(6, table_name);
  s.Step();
}

void InsertColumns(Connection::Impl& c, const std::string& schema, const std::string& table,
                   const std::vector<ColumnInfo>& columns) {
  // One prepared statement serves all the columns; it is reset and every parameter bound anew for
  // each row.
  Stmt s(c.db, "INSERT INTO ost_columns VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnInfo& col = columns[i];
    s.Reset();
    s.Bind(1, schema);
    s.Bind(2, table);
    // Column positions are stored from 1, so the first column of the vector gets 1.
    s.Bind(3, static_cast<std::int64_t>(i + 1));
    s.Bind(4, col.name);
    s.Bind(5, std::string(OraTypeName(col.type)));
    s.Bind(6, std::int64_t{col.size});
    s.Bind(7, std::int64_t{col.precision});
    s.Bind(8, std::int64_t{col.scale});
    s.Bind(9, std::int64_t{col.nullable ? 1 : 0});
    // NULL marks a column without a default.
    if (col.default_text.empty())
      s.BindNull(10);
    else
      s.Bind(10, col.default_text);
    s.Step();
  }
}

// Writes the catalog's record of a constraint, which is separate from whatever enforces it in
// SQLite. For kinds other than a foreign key the reference fields are stored as empty strings.
void InsertConstraint(Connection::Impl& c, const ConstraintInfo& k) {
  Stmt s(c.db, "INSERT INTO ost_constraints VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  s.Bind(1, k.schema);
  s.Bind(2, k.name);
  s.Bind(3, std::string(1, k.kind));
  s.Bind(4, k.table);
  s.Bind(5, JoinPlain(k.columns));
  s.Bind(6, k.ref_schema);
  s.Bind(7, k.ref_table);
  s.Bind(8, JoinPlain(k.ref_columns));
  s.Step();
}

// The constraint HR.EMP_FK with "ins" gives ost_fk$HR.EMP_FK$ins. Creation and DropConstraint both
// build the name here, so a changed pattern would leave triggers in existing files that can no
// longer be found by name.
std::string TriggerName(const ConstraintInfo& k, const char* what) {
  return QuoteIdent("ost_fk$" + k.schema + "." + k.name + "$" + what);
}

// Makes four triggers: "ins" and "upd" on the child look for the parent key, "del" and "key" on
// the parent look for child rows. Columns are paired by position, so both lists must have the same
// length, which CreateTable has checked.
void CreateForeignKeyTriggers(Connection::Impl& c, const ConstraintInfo& k, bool cascade) {
  std::string child = QuoteIdent(k.schema + "." + k.table);
  std::string parent = QuoteIdent(k.ref_schema + "." + k.ref_table);
  std::string qualified = k.schema + "." + k.name;
  std::string not_null, match_new, match_old, changed;
  for (std::size_t i = 0; i < k.columns.size(); ++i) {
    // For a child column DEPT_ID that references ID, the conditions are NEW.DEPT_ID IS NOT NULL,
    // ID = NEW.DEPT_ID, DEPT_ID = OLD.ID and OLD.ID IS NOT NEW.ID, with the names quoted.
    std::string cc = QuoteIdent(k.columns[i]), pc = QuoteIdent(k.ref_columns[i]);
    // Joined with AND, so a child row with a NULL in any column of the key is not checked at all.
    not_null += (i ? " AND " : "") + std::string("NEW.") + cc + " IS NOT NULL";
    match_new += (i ? " AND " : "") + pc + " = NEW." + cc;
    match_old += (i ? " AND " : "") + cc + " = OLD." + pc;
    // IS NOT compares NULLs as equal, so an update that writes the same key back, NULL or not,
    // does not count as a change. One changed column of several is enough.
    changed += (i ? " OR " : "") + std::string("OLD.") + pc + " IS NOT NEW." + pc;
  }
  std::string parent_missing =
      "SELECT RAISE(ABORT, " + QuoteString(ora::ParentKeyNotFoundText(qualified)) +
      ") WHERE NOT EXISTS (SELECT 1 FROM " + parent + " WHERE " + match_new + ");";
  std::string child_found = "SELECT RAISE(ABORT, " +
                            QuoteString(ora::ChildRecordFoundText(qualified)) +
                            ") WHERE EXISTS (SELECT 1 FROM " + child + " WHERE " + match_old + ");";
  Exec(c.db, "CREATE TRIGGER " + TriggerName(k, "ins") + " BEFORE INSERT ON " + child +
                 " FOR EACH ROW WHEN " + not_null + " BEGIN " + parent_missing + " END");
  Exec(c.db, "CREATE TRIGGER " + TriggerName(k, "upd") + " BEFORE UPDATE OF " + Join(k.columns) +
                 " ON " + child + " FOR EACH ROW WHEN " + not_null + " BEGIN " + parent_missing +
                 " END");
  // With cascade the child rows are deleted once the parent row has gone; without it the delete is
  // stopped beforehand if a child row matches.
  if (cascade) {
    Exec(c.db, "CREATE TRIGGER " + TriggerName(k, "del") + " AFTER DELETE ON " + parent +
                   " FOR EACH ROW BEGIN DELETE FROM " + child + " WHERE " + match_old + "; END");
  } else {
    Exec(c.db, "CREATE TRIGGER " + TriggerName(k, "del") + " BEFORE DELETE ON " + parent +
                   " FOR EACH ROW BEGIN " + child_found + " END");
  }
  // Made with or without cascade: cascading covers deletes only, so changing a key that child rows
  // still use is refused either way.
  Exec(c.db, "CREATE TRIGGER " + TriggerName(k, "key") + " BEFORE UPDATE OF " +
                 Join(k.ref_columns) + " ON " + parent + " FOR EACH ROW WHEN " + changed +
                 " BEGIN " + child_found + " END");
}

void DropConstraint(Connection::Impl& c, const ConstraintInfo& k) {
  if (k.kind == 'R') {
    // The "del" and "key" triggers sit on the parent table, so dropping the child table would not
    // remove them; they have to be dropped by name.
    for (const char* what : {"ins", "upd", "del", "key"}) {
      Exec(c.db, "DROP TRIGGER IF EXISTS " + TriggerName(k, what));
    }
  }
  // Primary keys, UNIQUE and CHECK are part of the table's own SQLite definition, so for them only
  // the catalog row is removed here.
  Stmt s(c.db, "DELETE FROM ost_constraints WHERE schema = ?1 AND name = ?2");
  s.Bind(1, k.schema);
  s.Bind(2, k.name);
  s.Step();
}

// Finds the foreign keys of other tables that point at this one. A table's foreign key to itself
// is left out, so that such a table can be dropped without CASCADE.
std::vector<ConstraintInfo> ReferencingConstraints(Connection::Impl& c, const std::string& schema,
                                                   const std::string& table) {
  std::vector<ConstraintInfo> out;
  Stmt s(c.db,
         "SELECT schema, name FROM ost_constraints WHERE kind = 'R' AND ref_schema = ?1 AND"
         " ref_table = ?2 AND NOT (schema = ?1 AND table_name = ?2)");
  s.Bind(1, schema);
  s.Bind(2, table);
  while (s.Step()) {
    // The query yields only names; the full record, with its columns, comes from the catalog.
    if (auto k = c.catalog->FindConstraint(s.Text(0), s.Text(1))) out.push_back(*k);
  }
  return out;
}

// The column a query's result column makes in a table or view (a ROWID is
// kept as its text).
ColumnInfo ColumnFromDesc(const ColumnDesc& d) {
  ColumnInfo col;
  col.name = d.name;
  col.type = d.type == OraType::kRowid ? OraType::kVarchar2 : d.type;
  col.size = d.size;
  col.precision = d.precision;
  col.scale = d.scale;
  col.nullable = d.nullable;
  return col;
}

// `env` with stored functions refused: Oracle takes none in a column's
// DEFAULT or in a CHECK, which it evaluates at every write by itself.
TranslateEnv WithoutStoredFunctions(TranslateEnv env, bool in_check) {
  // The earlier lookup is kept and called only to learn whether the name is a stored function. If
  // it is not, the empty result lets translation go on as for any name that no stored function
  // answers to.
  env.stored_function = [found = std::move(env.stored_function), in_check](
                            const sql::Name& name, const std::vector<std::string>& args,
                            const std::vector<std::string>& arg_names)
      -> std::optional<std::pair<std::string, ColumnDesc>> {
    if (found && found(name, args, arg_names)) {
      throw ora::StoredFunctionNotAllowed(name, in_check);
    }
    return std::nullopt;
  };
  return env;
}

// Oracle's rule for a key of several columns, which SQLite's UNIQUE lacks:
// two rows NULL in the same columns (not in all) and equal in the others
// repeat the key. A unique index over each column's NULL mark and value,
// of the rows with some NULL, holds that; UNIQUE holds the rows without.
std::string PartlyNullKeyIndex(const std::string& schema, const std::string& name,
                               const std::string& sqlite_table,
                               const std::vector<std::string>& columns) {
  // For UNIQUE (A, B) the row (1, NULL) is indexed as 0, 1, 1, 0, so a second (1, NULL) is
  // refused. The row (NULL, NULL) fails the last condition and may repeat; (1, 2) has no NULL and
  // is left to UNIQUE.
  std::string marks, some_null, some_value;
  for (const std::string& col : columns) {
    std::string q = QuoteIdent(col);
    // SQLite takes NULLs in a unique index as different from each other, hence the ifnull. The
    // mark beside it keeps a NULL apart from a real 0: with three columns, (1, 0, NULL) and (1,
    // NULL, NULL) are different keys.
    marks += (marks.empty() ? "" : ", ") + q + " IS NULL, ifnull(" + q + ", 0)";
    some_null += (some_null.empty() ? "" : " OR ") + q + " IS NULL";
    some_value += (some_value.empty() ? "" : " OR ") + q + " IS NOT NULL";
  }
  return "CREATE UNIQUE INDEX " +
         QuoteIdent(std::string(kPartlyNullKeyPrefix) + schema + "." + name) + " ON " +
         QuoteIdent(sqlite_table) + " (" + marks + ") WHERE (" + some_null + ") AND (" +
         some_value + ")";
}

// Names, columns and constraints are checked and the SQLite text is built first; the lambda given
// to AsDdl then only writes. A refused definition therefore takes no write lock and leaves open
// work as it was.
void CreateTable(Connection::Impl& c, const Prepared& p) {
  const sql::Statement& st = p.ast;
  auto [schema, name] = ObjectName(c, st.object);
  CheckNameFree(c, schema, name);
  TableInfo table;
  table.schema = schema;
  table.name = name;
  table.kind = st.temporary ? ObjectKind::kTempTable : ObjectKind::kTable;
  Translation as_query;
  if (st.query) {
    TranslateEnv env = c.Env(p, {});
    // For CREATE TABLE AS the query is translated here to learn its columns; it runs later, inside
    // the transaction.
    as_query = TranslateQuery(*st.query, env);
    for (const ColumnDesc& d : as_query.columns) table.columns.push_back(ColumnFromDesc(d));
  }
  TranslateEnv default_env = WithoutStoredFunctions(c.Env(p, {}), false);
  for (const sql::ColumnDef& def : st.column_defs) {
    // Each column joins the table as the loop goes, so this catches a name repeated in the list as
    // well as one the query already gave.
    if (table.FindColumn(def.name) >= 0) throw ora::DuplicateColumn();
    if (!def.default_text.empty()) {
      // Parsing stands outside the try, so a default with a syntax error is refused at once. The
      // translation's result is thrown away, since only its refusals matter here.
      sql::ExprPtr e = sql::ParseExpression(def.default_text);
      // A stored function is refused here; the rest of what a default reads
      // is checked where an INSERT takes it.
      try {
        TranslateTableExpr(*e, table, default_env);
      } catch (const OraError& error) {
        if (error.Code() == 4044) throw;
      }
    }
    table.columns.push_back(ColumnFromSpec(def));
  }
  std::vector<ConstraintInfo> constraints;
  std::vector<std::string> sqlite_constraints;
  TranslateEnv env = WithoutStoredFunctions(c.Env(p, {}), true);
  for (const sql::ConstraintDef& def : st.constraints) {
    ConstraintInfo k;
    k.schema = schema;
    k.name = def.name.empty() ? c.catalog->NextSystemName() : def.name;
    // The catalog does not yet know this statement's own constraints, so the ones gathered so far
    // are searched as well.
    if (c.catalog->FindConstraint(schema, k.name)) throw ora::ConstraintNameUsed();
    for (const ConstraintInfo& other : constraints) {
      if (other.name == k.name) throw ora::ConstraintNameUsed();
    }
    k.kind = def.kind;
    k.table = name;
    k.columns = def.columns;
    for (const std::string& col : k.columns) {
      if (table.FindColumn(col) < 0) throw ora::InvalidIdentifier(col);
    }
    std::string qualified = QuoteIdent(schema + "." + k.name);
    if (def.kind == 'P' || def.kind == 'U') {
      for (const ConstraintInfo& other : constraints) {
        if (other.kind == 'P' && def.kind == 'P') {
          throw ora::OnePrimaryKey();
        }
      }
      // SQLite by itself accepts NULL in most primary keys, so the columns are marked NOT NULL
      // here. The mark reaches both the SQLite definition, which is built after this loop, and
      // ost_columns.
      if (def.kind == 'P') {
        for (const std::string& col : k.columns) {
          table.columns[static_cast<std::size_t>(table.FindColumn(col))].nullable = false;
        }
      }
      sqlite_constraints.push_back("CONSTRAINT " + qualified +
                                   (def.kind == 'P' ? " PRIMARY KEY (" : " UNIQUE (") +
                                   Join(k.columns) + ")");
    } else if (def.kind == 'C') {
      sqlite_constraints.push_back("CONSTRAINT " + qualified + " CHECK (" +
                                   TranslateTableExpr(*def.check, table, env) + ")");
    } else {
      if (st.temporary) throw ora::Unimplemented("foreign keys of temporary tables");
      auto [ref_schema, ref_name] = ObjectName(c, def.ref_table);
      k.ref_schema = ref_schema;
      k.ref_table = ref_name;
      std::vector<ConstraintInfo> keys;
      // A table that references itself is not in the catalog yet, so its keys are looked for among
      // the constraints already gathered from this statement.
      if (ref_schema == schema && ref_name == name) {
        keys = constraints;
      } else {
        const TableInfo* parent = c.catalog->FindObject(ref_schema, ref_name);
        // Only a permanent table can be a parent; a view or a temporary table is reported as not
        // found.
        if (!parent || parent->kind != ObjectKind::kTable) throw ora::TableNotFound();
        keys = c.catalog->Constraints(ref_schema, ref_name);
      }
      k.ref_columns = def.ref_columns;
      bool matched = false;
      for (const ConstraintInfo& key : keys) {
        if (key.kind != 'P' && key.kind != 'U') continue;
        // REFERENCES without a column list takes the parent's primary key.
        if (k.ref_columns.empty() && key.kind == 'P') k.ref_columns = key.columns;
        // The list must equal a whole key in the same order: for a key (A, B), neither (A) nor (B,
        // A) matches.
        matched = matched || key.columns == k.ref_columns;
      }
      // The counts are compared too, because CreateForeignKeyTriggers indexes both lists together.
      if (!matched || k.ref_columns.size() != k.columns.size()) throw ora::NoMatchingKey();
    }
    constraints.push_back(k);
  }
  std::string body;
  for (const ColumnInfo& col : table.columns) {
    // SQLite receives only the affinity of the type; declared size, precision and scale live in
    // ost_columns.
    body += (body.empty() ? "" : ", ") + QuoteIdent(col.name) + " " + SqliteAffinity(col.type) +
            (col.nullable ? "" : " NOT NULL");
  }
  for (const std::string& k : sqlite_constraints) body += ", " + k;
  std::string sqlite_name = QuoteIdent(table.SqliteName());
  AsDdl(c, [&] {
    std::string temp_ddl;
    // A temporary table's statement is stored with its object row rather than run here. IF NOT
    // EXISTS allows the stored text to be run again in a session that already has the table.
    if (st.temporary) {
      temp_ddl = "CREATE TABLE IF NOT EXISTS temp." + sqlite_name + " (" + body + ")";
    } else {
      Exec(c.db, "CREATE TABLE " + sqlite_name + " (" + body + ")");
    }
    InsertObject(c, schema, name, st.temporary ? "TEMP" : "TABLE", st.on_commit_delete, temp_ddl,
                 "");
    InsertColumns(c, schema, name, table.columns);
    for (std::size_t i = 0; i < constraints.size(); ++i) {
      InsertConstraint(c, constraints[i]);
      // A key of one column needs no extra index: a NULL there makes the whole key NULL, and such
      // keys may repeat.
      if (constraints[i].kind == 'U' && constraints[i].columns.size() > 1 && !st.temporary) {
        Exec(c.db, PartlyNullKeyIndex(schema, constraints[i].name, table.SqliteName(),
                                      constraints[i].columns));
      }
      if (constraints[i].kind == 'R') {
        // The loop above adds exactly one entry per definition, so the same index finds the
        // definition's cascade flag.
        CreateForeignKeyTriggers(c, constraints[i], st.constraints[i].on_delete_cascade);
      }
    }
    if (!as_query.sql.empty()) {
      // The rows go in after the indexes and triggers exist, so they are checked like any other
      // insert.
      Exec(c.db, "INSERT INTO " + sqlite_name + " SELECT * FROM (" + as_query.sql + ")");
    }
  });
  if (st.temporary) {
    // A table of the same name may have been noted earlier in this session. The note is removed
    // before UseTempTable is given the new table, which is looked up afresh because the catalog
    // has just changed.
    c.temp_tables.erase(table.SqliteName());
    if (const TableInfo* t = c.catalog->FindObject(schema, name)) c.UseTempTable(*t);
  }
}

void CreateView(Connection::Impl& c, const Prepared& p) {
  const sql::Statement& st = p.ast;
  auto [schema, name] = ObjectName(c, st.object);
  const TableInfo* existing = c.catalog->FindObject(schema, name);
  // OR REPLACE applies to a view only; a table or an index of that name still blocks the
  // statement.
  if (existing && !(st.or_replace && existing->kind == ObjectKind::kView)) throw ora::NameInUse();
  if (!existing && c.sequences->Exists(schema, name)) throw ora::NameInUse();
  TranslateEnv env = c.Env(p, {});
  Translation q = TranslateQuery(*st.query, env);
  std::string sql = q.sql;
  if (!st.columns.empty()) {
    // A column list must name every column of the query, since names are given by position.
    if (st.columns.size() != q.columns.size()) {
      throw ora::ColumnNameCount();
    }
    std::string cols;
    for (std::size_t i = 0; i < st.columns.size(); ++i) {
      // For a view V (X) over a query returning A, the query is wrapped as SELECT A AS X FROM
      // (...). The description is renamed as well, so that ost_columns lists X.
      cols += (i ? ", " : "") + QuoteIdent(q.columns[i].name) + " AS " + QuoteIdent(st.columns[i]);
      q.columns[i].name = st.columns[i];
    }
    sql = "SELECT " + cols + " FROM (" + sql + ")";
  }
  std::vector<ColumnInfo> columns;
  for (const ColumnDesc& d : q.columns) columns.push_back(ColumnFromDesc(d));
  AsDdl(c, [&] {
    // SQLite has no CREATE OR REPLACE VIEW, so the old view and its catalog rows are deleted
    // first. This shares the transaction with the new view: if creating that fails, the rollback
    // brings the old one back.
    if (existing) {
      Exec(c.db, "DROP VIEW " + QuoteIdent(schema + "." + name));
      Stmt del(c.db, "DELETE FROM ost_columns WHERE schema = ?1 AND table_name = ?2");
      del.Bind(1, schema);
      del.Bind(2, name);
      del.Step();
      Stmt obj(c.db, "DELETE FROM ost_objects WHERE schema = ?1 AND name = ?2");
      obj.Bind(1, schema);
      obj.Bind(2, name);
      obj.Step();
    }
    Exec(c.db, "CREATE VIEW " + QuoteIdent(schema + "." + name) + " AS " + sql);
    InsertObject(c, schema, name, "VIEW", false, "", "");
    InsertColumns(c, schema, name, columns);
  });
}

void CreateIndex(Connection::Impl& c, const sql::Statement& st) {
  auto [schema, name] = ObjectName(c, st.object);
  // The table's name is resolved separately from the index's, so each can carry its own schema.
  auto [table_schema, table_name] = ObjectName(c, st.index_table);
  CheckNameFree(c, schema, name);
  const TableInfo* table = c.catalog->FindObject(table_schema, table_name);
  if (!table || (table->kind != ObjectKind::kTable && table->kind != ObjectKind::kTempTable)) {
    throw ora::TableNotFound();
  }
  for (const std::string& col : st.columns) {
    if (table->FindColumn(col) < 0) throw ora::InvalidIdentifier(col);
  }
  bool temp = table->kind == ObjectKind::kTempTable;
  // In SQLite the schema prefix belongs to the index name, and the table after ON must be in the
  // same database. That is why "temp." stands before the index only.
  std::string ddl = std::string("CREATE ") + (st.unique ? "UNIQUE " : "") + "INDEX " +
                    (temp ? "IF NOT EXISTS temp." : "") + QuoteIdent(schema + "." + name) + " ON " +
                    QuoteIdent(table->SqliteName()) + " (" + Join(st.columns) + ")";
  std::string temp_ddl = table->temp_ddl;
  std::string table_key = table->SqliteName();
  AsDdl(c, [&] {
    if (temp) {
      // The index is appended to the table's stored DDL, so that running that text makes the table
      // and then this index. The statement also runs directly below, for the table this session
      // already has.
      Stmt u(c.db, "UPDATE ost_objects SET temp_ddl = ?3 WHERE schema = ?1 AND name = ?2");
      u.Bind(1, table_schema);
      u.Bind(2, table_name);
      u.Bind(3, temp_ddl + "; " + ddl);
      u.Step();
    }
    Exec(c.db, ddl);
    if (st.unique && st.columns.size() > 1 && !temp) {
      Exec(c.db, PartlyNullKeyIndex(table_schema, name, table_key, st.columns));
    }
    // The table name in the index's row is what lets DropTable delete that row along with the
    // table.
    InsertObject(c, schema, name, "INDEX", false, "", table_name);
    if (st.unique) {
      ConstraintInfo k;
      k.schema = table_schema;
      k.name = name;
      // Kind 'I' keeps a unique index apart from declared constraints. CreateTable accepts only
      // 'P' and 'U' as a parent key, so a unique index alone cannot be the target of a foreign
      // key.
      k.kind = 'I';
      k.table = table_name;
      k.columns = st.columns;
      InsertConstraint(c, k);
    }
  });
  (void)table_key;
}

void DropTable(Connection::Impl& c, const std::string& schema, const std::string& name,
               bool cascade) {
  const TableInfo* t = c.catalog->FindObject(schema, name);
  if (!t || (t->kind != ObjectKind::kTable && t->kind != ObjectKind::kTempTable)) {
    throw ora::TableNotFound();
  }
  bool temp = t->kind == ObjectKind::kTempTable;
  std::string sqlite_name = t->SqliteName();
  std::vector<ConstraintInfo> referencing = ReferencingConstraints(c, schema, name);
  // CASCADE here means dropping the other tables' foreign keys to this one; their rows and columns
  // stay.
  if (!referencing.empty() && !cascade) throw ora::ReferencedByForeignKeys();
  std::vector<ConstraintInfo> own = c.catalog->Constraints(schema, name);
  AsDdl(c, [&] {
    // The triggers on the referencing tables look up this table by name. Left in place, they would
    // make inserts there fail once it is gone.
    for (const ConstraintInfo& k : referencing) DropConstraint(c, k);
    // The table's own foreign keys have triggers on their parent tables, which have to go as well.
    for (const ConstraintInfo& k : own) DropConstraint(c, k);
    if (temp) {
      // This session may never have made its copy of the temporary table, hence IF EXISTS.
      Exec(c.db, "DROP TABLE IF EXISTS temp." + QuoteIdent(sqlite_name));
    } else {
      Exec(c.db, "DROP TABLE " + QuoteIdent(sqlite_name));
    }
    // A file need not contain ost_triggers, and a DELETE on a missing table fails, so it is
    // touched only for a table that has triggers.
    if (!t->triggers.empty()) {  // a table's triggers go with it
      Stmt drop(c.db, "DELETE FROM ost_triggers WHERE table_schema = ?1 AND table_name = ?2");
      drop.Bind(1, schema);
      drop.Bind(2, name);
      drop.Step();
    }
    // SQLite drops a table's indexes with the table, so for them only catalog rows are left to
    // delete.
    for (const char* sql :
         {"DELETE FROM ost_objects WHERE (schema = ?1 AND name = ?2) OR (kind = 'INDEX' AND "
          "schema = ?1 AND table_name = ?2)",
          "DELETE FROM ost_columns WHERE schema = ?1 AND table_name = ?2"}) {
      Stmt s(c.db, sql);
      s.Bind(1, schema);
      s.Bind(2, name);
      s.Step();
    }
  });
  c.temp_tables.erase(sqlite_name);
}

void DropObject(Connection::Impl& c, const std::string& schema, const std::string& name,
                ObjectKind kind) {
  const TableInfo* t = c.catalog->FindObject(schema, name);
  // An object of another kind counts as missing: DROP VIEW on a table's name raises the
  // table-not-found error, and DROP INDEX has an error of its own.
  if (!t || t->kind != kind) {
    if (kind == ObjectKind::kIndex) throw ora::IndexNotFound();
    throw ora::TableNotFound();
  }
  std::string sqlite_name = QuoteIdent(t->SqliteName());
  std::string owner_table = t->table_of_index;
  bool temp_index = false;
  if (kind == ObjectKind::kIndex) {
    // Whether an index is temporary is not told by its kind, so it is taken from the table it
    // belongs to.
    const TableInfo* table = c.catalog->FindObject(schema, owner_table);
    temp_index = table && table->kind == ObjectKind::kTempTable;
  }
  AsDdl(c, [&] {
    if (kind == ObjectKind::kView) {
      Exec(c.db, "DROP VIEW " + sqlite_name);
    } else {
      Exec(c.db, std::string("DROP INDEX IF EXISTS ") + (temp_index ? "temp." : "") + sqlite_name);
      // Only a unique index over several columns has this companion, so for the others the
      // statement does nothing.
      Exec(c.db, "DROP INDEX IF EXISTS " +
                     QuoteIdent(std::string(kPartlyNullKeyPrefix) + schema + "." + name));
    }
    // The same three deletes serve views and indexes. The test for kind 'I' keeps the drop of a
    // view from deleting a declared constraint that happens to have the view's name.
    for (const char* sql : {"DELETE FROM ost_objects WHERE schema = ?1 AND name = ?2",
                            "DELETE FROM ost_columns WHERE schema = ?1 AND table_name = ?2",
                            "DELETE FROM ost_constraints WHERE schema = ?1 AND name = ?2 AND "
                            "kind = 'I'"}) {
      Stmt s(c.db, sql);
      s.Bind(1, schema);
      s.Bind(2, name);
      s.Step();
    }
  });
}

// Users and roles share one set of names, so both are searched. The error follows what is being
// made: CREATE ROLE HR fails with the role error even when HR is a user.
void CreateAccount(Connection::Impl& c, const sql::Statement& st, bool role) {
  const std::string& name = st.object[0];
  if (c.catalog->UserExists(name)) {
    throw role ? ora::RoleExists(name) : ora::UserExists(name);
  }
  if (c.catalog->RoleExists(name)) {
    throw role ? ora::RoleExists(name) : ora::UserExists(name);
  }
  AsDdl(c, [&] {
    Stmt s(c.db, std::string("INSERT INTO ") + (role ? "ost_roles" : "ost_users") +
                     " VALUES(?1, ?2, ?3)");
    s.Bind(1, name);
    if (st.has_password) {
      // Only the salt and the hash are stored, never the password's text; an account made without
      // a password has NULL in both.
      auto [salt, hash] = HashPassword(st.password);
      s.Bind(2, salt);
      s.Bind(3, hash);
    } else {
      s.BindNull(2);
      s.BindNull(3);
    }
    s.Step();
    if (!role && st.account_locked) {
      // Made with the first locked account (older files have none).
      Stmt(c.db, "CREATE TABLE IF NOT EXISTS ost_locked_users(name TEXT PRIMARY KEY)").Step();
      Stmt lock(c.db, "INSERT INTO ost_locked_users VALUES(?1)");
      lock.Bind(1, name);
      lock.Step();
    }
  });
}

void DropUser(Connection::Impl& c, const std::string& user, bool cascade) {
  if (!c.catalog->UserExists(user)) throw ora::UserNotFound(user);
  std::vector<std::pair<std::string, ObjectKind>> objects;
  {
    // The comparison gives 1 for a view and 0 for the rest, so DESC puts views before the tables
    // they may read. The block ends the statement before the drops begin.
    Stmt s(c.db,
           "SELECT name, kind FROM ost_objects WHERE schema = ?1 ORDER BY kind = 'VIEW' DESC");
    s.Bind(1, user);
    while (s.Step()) {
      std::string kind = s.Text(1);
      objects.emplace_back(s.Text(0), kind == "VIEW"    ? ObjectKind::kView
                                      : kind == "INDEX" ? ObjectKind::kIndex
                                      : kind == "TEMP"  ? ObjectKind::kTempTable
                                                        : ObjectKind::kTable);
    }
  }
  if (!objects.empty() && !cascade) throw ora::CascadeRequired(user);
  // Each drop commits by itself and the user's own row goes last. A failure partway therefore
  // leaves a user who still exists, with the objects not yet dropped.
  for (const auto& [name, kind] : objects) {
    const TableInfo* t = c.catalog->FindObject(user, name);
    if (!t) continue;  // an index dropped with its table
    if (kind == ObjectKind::kTable || kind == ObjectKind::kTempTable) {
      // The cascade flag is set so that foreign keys in other schemas do not block the drop.
      DropTable(c, user, name, true);
    } else {
      DropObject(c, user, name, kind);
    }
  }
  AsDdl(c, [&] {
    // Sequences are not among the ost_objects rows listed above, so they are removed separately.
    c.sequences->DropSchema(user);
    // The table is looked up first because preparing a DELETE on a missing table would fail and
    // roll back the whole step.
    Stmt has_triggers(c.db, "SELECT 1 FROM sqlite_master WHERE name = 'ost_triggers'");
    if (has_triggers.Step()) {  // the user's triggers on other schemas' tables
      Stmt drop(c.db, "DELETE FROM ost_triggers WHERE schema = ?1");
      drop.Bind(1, user);
      drop.Step();
    }
    Stmt s(c.db, "DELETE FROM ost_users WHERE name = ?1");
    s.Bind(1, user);
    s.Step();
    // The test also keeps the DELETE away from files that have no ost_locked_users, which is made
    // only with the first locked account.
    if (c.catalog->AccountLocked(user)) {
      Stmt unlock(c.db, "DELETE FROM ost_locked_users WHERE name = ?1");
      unlock.Bind(1, user);
      unlock.Step();
    }
  });
}

}  // namespace

// Sends each kind of statement to its function. The short cases are written out here in the same
// pattern: check first, then write inside AsDdl.
void RunDdl(Connection::Impl& c, const Prepared& p) {
  const sql::Statement& st = p.ast;
  using K = sql::StmtKind;
  switch (st.kind) {
    case K::kCreateTable:
      CreateTable(c, p);
      return;
    case K::kCreateView:
      CreateView(c, p);
      return;
    case K::kCreateIndex:
      CreateIndex(c, st);
      return;
    case K::kCreateSequence: {
      auto [schema, name] = ObjectName(c, st.object);
      if (c.catalog->FindObject(schema, name)) throw ora::NameInUse();
      AsDdl(c, [&] { c.sequences->Create(st, schema, name); });
      return;
    }
    case K::kCreateUser:
      CreateAccount(c, st, false);
      return;
    case K::kCreateRole:
      CreateAccount(c, st, true);
      return;
    case K::kAlterUser: {
      const std::string& name = st.object[0];
      if (!c.catalog->UserExists(name)) throw ora::UserNotFound(name);
      AsDdl(c, [&] {
        // Salt and hash are replaced together, since a hash can be checked only with the salt it
        // was made with.
        auto [salt, hash] = HashPassword(st.password);
        Stmt s(c.db, "UPDATE ost_users SET salt = ?2, hash = ?3 WHERE name = ?1");
        s.Bind(1, name);
        s.Bind(2, salt);
        s.Bind(3, hash);
        s.Step();
      });
      return;
    }
    case K::kGrant:
      // Privileges are not kept: the engine checks none (README).
      c.SettleForDdl();
      return;
    case K::kDrop: {
      const std::string& kind = st.drop_kind;
      // Users and roles are handled before ObjectName, which would otherwise place their names in
      // the current user's schema.
      if (kind == "USER") {
        DropUser(c, st.object[0], st.cascade);
        return;
      }
      if (kind == "ROLE") {
        const std::string& name = st.object[0];
        if (!c.catalog->RoleExists(name)) throw ora::RoleNotFound(name);
        AsDdl(c, [&] {
          Stmt s(c.db, "DELETE FROM ost_roles WHERE name = ?1");
          s.Bind(1, name);
          s.Step();
        });
        return;
      }
      auto [schema, name] = ObjectName(c, st.object);
      if (kind == "TABLE") {
        DropTable(c, schema, name, st.cascade);
      } else if (kind == "VIEW") {
        DropObject(c, schema, name, ObjectKind::kView);
      } else if (kind == "INDEX") {
        DropObject(c, schema, name, ObjectKind::kIndex);
      } else {
        // The kinds tested above are tables, views and indexes; what is left is dropped as a
        // sequence.
        AsDdl(c, [&] { c.sequences->Drop(schema, name); });
      }
      return;
    }
    default:
      throw ora::InvalidSql();
  }
}

void RunAlterSession(Connection::Impl& c, const sql::Statement& st) {
  // Changes are made to a copy that replaces the session's settings only at the end, so a refused
  // value leaves them as they were.
  NlsSettings nls = c.nls;
  const std::string& param = st.session_param;
  const std::string& v = st.session_value;
  if (param == "NLS_DATE_FORMAT") {
    nls.date_format = v;
    FormatDate(DateFromParts(2000, 1, 1), v, nls);  // an unknown format element raises here
  } else if (param == "NLS_NUMERIC_CHARACTERS") {
    auto bad = [](char ch) {
      return std::isdigit(static_cast<unsigned char>(ch)) || ch == '+' || ch == '-' || ch == '<' ||
             ch == '>';
    };
    // The first character is the decimal mark and the second the group separator: ",." makes
    // 1234.5 read as 1.234,5. Two equal characters, digits, signs and angle brackets are refused,
    // as they could not be told apart from the rest of a number.
    if (v.size() != 2 || v[0] == v[1] || bad(v[0]) || bad(v[1])) throw ora::InvalidNlsValue();
    nls.decimal_char = v[0];
    nls.group_char = v[1];
  } else if (param == "NLS_DATE_LANGUAGE") {
    nls.date_language = v;
  } else if (param == "DDL_LOCK_TIMEOUT") {
    // Whole seconds from 0 to 1,000,000, as Oracle takes them.
    int seconds = -1;
    // The whole text must be a number: "10x" stops at the x, an empty value gives an error code,
    // and so does one too large for an int. All of them are refused along with values out of
    // range.
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
    if (ec != std::errc() || end != v.data() + v.size() || seconds < 0 || seconds > 1000000) {
      throw ora::InvalidParameterValue();
    }
    // The timeout is not part of the NLS settings, so it is set directly and the copy is dropped.
    // AsDdl passes it to BeginWrite at the next DDL.
    c.ddl_lock_timeout = seconds;
    return;
  } else {
    throw ora::InvalidAlterSessionOption();
  }
  c.nls = nls;
}

void RunSetRole(Connection::Impl& c, const sql::Statement& st) {
  if (st.role_none) {
    c.roles.clear();
    return;
  }
  // Roles are collected apart and put in place only when every name and password has passed; one
  // failure leaves the session's roles as they were.
  std::vector<std::string> roles;
  for (std::size_t i = 0; i < st.role_names.size(); ++i) {
    const std::string& role = st.role_names[i];
    if (!c.catalog->RoleExists(role)) throw ora::RoleNotFound(role);
    auto credentials = c.catalog->Credentials("ost_roles", role);
    // Passwords are matched to names by position. A role for which the catalog returns no
    // credentials is taken without a check.
    if (credentials &&
        !CheckPassword(st.role_passwords[i], credentials->first, credentials->second)) {
      throw ora::InvalidRolePassword();
    }
    roles.push_back(role);
  }
  // The new list replaces the old one: after SET ROLE A, then SET ROLE B, only B is on.
  c.roles = std::move(roles);
}

}  // namespace engine::internal
