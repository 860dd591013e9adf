// Statements written for the server (pg_write.h): the entry points Write
// and WriteQuery, INSERT, UPDATE, DELETE, MERGE, and DML run row by row.
#include "backend/pg_write.h"
#include "ora_errors.h"

namespace engine::internal::pg {

// A value stored into `column` of SCHEMA.TABLE: a number into a text column
// is its text, a text into a number column is read as a number, and a text
// longer than its column is ORA-12899 naming the column (ost.fit).
std::string Stored(const Writer& w, const Tx& v, const ColumnKind& column,
                   const std::string& schema, const std::string& table) {
  if (column.kind == Kind::kNumber && v.kind == Kind::kText) return w.ToNumber(v.sql);
  if (column.kind == Kind::kDate && v.kind == Kind::kText) return w.NlsDate(v.sql);
  // A text into a RAW or BLOB is its hex digits; a number or a date is not one.
  if (column.kind == Kind::kBlob && v.kind == Kind::kText) return "ost.hextoraw(" + v.sql + ")";
  if (column.kind == Kind::kBlob && (v.kind == Kind::kNumber || v.kind == Kind::kDate)) {
    throw ora::InconsistentTypes();
  }
  // A date into a text column is its text in the session's NLS_DATE_FORMAT.
  bool converted = v.kind == Kind::kNumber || v.kind == Kind::kDate;
  if (column.kind != Kind::kText || column.size <= 0) {
    return column.kind == Kind::kText && v.kind == Kind::kDate ? w.AsText(v) : v.sql;
  }
  std::string text = converted ? w.AsText(v) : v.sql;
  return "ost.fit(" + text + ", " + std::to_string(column.size) + ", " +
         Literal(Ident(schema) + "." + Ident(table) + "." + Ident(column.name)) + ")";
}

namespace {

// The scope of a DML statement's target.
Scope TargetScope(const Env& env, const std::string& schema, const std::string& table,
                  const std::string& alias) {
  Scope scope;
  std::vector<ColumnKind> cols;
  if (env.table_columns) {
    auto known = env.table_columns(schema, table);
    if (!known) throw ora::TableNotFound();
    cols = *known;
  }
  // As on the file: DML writes tables only.
  if (env.is_view && env.is_view(schema, table)) throw ora::Unimplemented("DML through a view");
  scope.items.push_back(TableItem(alias.empty() ? table : alias, schema, cols));
  return scope;
}

}  // namespace

std::string Writer::Merge(const sql::MergeStmt& m, std::string* probe) {
  std::string schema, table;
  SplitTableName(m.target, env_, &schema, &table);
  Scope scope = TargetScope(env_, schema, table, m.target_alias);
  const ScopeItem target = scope.items[0];
  auto stored = [&](const Tx& v, const std::string& column) {
    for (const ColumnKind& c : target.columns) {
      if (c.name == column) return Stored(*this, v, c, schema, table);
    }
    return v.sql;
  };
  std::string target_sql = TableSql(schema, table, m.target_alias);
  std::string source_sql = From(*m.source, scope);
  std::string on = Expression(*m.on, scope).sql;
  std::string sql = "MERGE INTO " + target_sql + " USING " + source_sql + " ON " + on;
  // The probe: each source row with the target rows it matches, the values
  // an update or an insert would write, each where MERGE computes them.
  std::string matched = Ident(target.exposed) + "." + Ident(kRowidColumn) + " IS NOT NULL";
  std::string updated, inserted;
  if (!m.update_sets.empty()) {
    sql += " WHEN MATCHED";
    if (m.update_where) {
      std::string condition = Expression(*m.update_where, scope).sql;
      sql += " AND " + condition;
      matched += " AND (" + condition + ")";
    }
    sql += " THEN UPDATE SET ";
    for (std::size_t i = 0; i < m.update_sets.size(); ++i) {
      const sql::SetClause& s = m.update_sets[i];
      if (s.columns.size() != 1) NotOnServer("MERGE … SET (columns) = (query)");
      Tx v = Expression(*s.value, scope);
      updated += (i ? ", " : "") + ("(" + v.sql + ")::text");
      sql += (i ? ", " : "") + Ident(s.columns[0]) + " = " + stored(v, s.columns[0]);
    }
  }
  if (!m.insert_values.empty()) {
    sql += " WHEN NOT MATCHED THEN INSERT";
    if (!m.insert_columns.empty()) {
      sql += " (";
      for (std::size_t i = 0; i < m.insert_columns.size(); ++i) {
        sql += (i ? ", " : "") + Ident(m.insert_columns[i]);
      }
      sql += ")";
    }
    sql += " VALUES (";
    for (std::size_t i = 0; i < m.insert_values.size(); ++i) {
      std::string column = i < m.insert_columns.size() ? m.insert_columns[i]
                           : i < target.columns.size() ? target.columns[i].name
                                                       : "";
      Tx v = Expression(*m.insert_values[i], scope);
      inserted += (i ? ", " : "") + ("(" + v.sql + ")::text");
      sql += (i ? ", " : "") + stored(v, column);
    }
    sql += ")";
  }
  if (row_calls) {
    if (!target.has_rowid) NotOnServer("MERGE with a stored function into a table without ROWID");
    std::string rowid = Ident(target.exposed) + "." + Ident(kRowidColumn);
    *probe =
        "SELECT " +
        (updated.empty() ? "NULL" : "CASE WHEN " + matched + " THEN ARRAY[" + updated + "] END") +
        ", " +
        (inserted.empty() ? "NULL"
                          : "CASE WHEN " + rowid + " IS NULL THEN ARRAY[" + inserted + "] END") +
        " FROM " + source_sql + " LEFT JOIN " + target_sql + " ON " + on;
  }
  return sql;
}

namespace {

// A new value of `column` as a row trigger's :NEW holds it: a CHAR's
// blank-padded to its size (the value fits it: Stored checked).
std::string NewValue(const std::string& value, const ColumnKind& column) {
  if (!column.fixed || column.size <= 0) return value;
  return "(" + value + ")::char(" + std::to_string(column.size) + ")";
}

// The statement that writes one row of DML run row by row: INSERT of
// $1..$n, UPDATE of every column to $1..$n where the row id is $n+1, DELETE
// where it is $1. Each value is stored as the statement stores its own.
void WriteRowSql(Writer& w, const ScopeItem& item, const std::string& schema,
                 const std::string& table, sql::StmtKind kind, Text& out) {
  std::string target = w.TableSql(schema, table, "");
  std::size_t n = item.columns.size();
  std::string cols, values, sets;
  for (std::size_t i = 0; i < n; ++i) {
    const ColumnKind& c = item.columns[i];
    out.row_kinds.push_back(c.kind);
    std::string value = Stored(w, {"$" + std::to_string(i + 1), c.kind}, c, schema, table);
    cols += (i ? ", " : "") + Ident(c.name);
    values += (i ? ", " : "") + value;
    sets += (i ? ", " : "") + Ident(c.name) + " = " + value;
  }
  std::string rowid = " WHERE " + Ident(kRowidColumn) + " = $";
  switch (kind) {
    case sql::StmtKind::kInsert:
      out.row_sql = "INSERT INTO " + target + " (" + cols + ") VALUES (" + values + ")";
      break;
    case sql::StmtKind::kUpdate:
      out.row_sql = "UPDATE " + target + " SET " + sets + rowid + std::to_string(n + 1);
      break;
    default:
      out.row_sql = "DELETE FROM " + target + rowid + "1";
  }
}

}  // namespace

std::string TableExpr(const sql::Expr& e, const Env& env) {
  Writer w(env);
  Scope none;
  return w.Expression(e, none).sql;
}

namespace {

void ViewBlocks(const sql::Query& q, std::vector<const sql::SelectBlock*>& out) {
  if (q.block) out.push_back(q.block.get());
  for (const auto& term : q.terms) ViewBlocks(*term, out);
}

}  // namespace

std::string WriteQuery(const sql::Query& q, const Env& env, bool* row_calls) {
  Writer w(env);
  if (env.ddl) ViewBlocks(q, w.view_blocks_);
  std::string sql = w.Query(q, nullptr, nullptr);
  if (row_calls) *row_calls = w.row_calls;
  return sql;
}

Text Write(const sql::Statement& st, const Env& env, bool for_update, bool row_by_row) {
  Writer w(env);
  Text out;
  using K = sql::StmtKind;
  switch (st.kind) {
    case K::kQuery:
      w.top_names_ = &out.names;
      out.sql = w.Query(*st.query, nullptr, &out.names);
      out.rowid_columns = w.rowid_columns;
      out.described = w.described;
      out.names_resolved = !w.unresolved;
      if (for_update) out.sql += st.lock_wait == 0 ? " FOR UPDATE NOWAIT" : " FOR UPDATE";
      break;
    case K::kInsert: {
      std::string schema, table;
      SplitTableName(st.object, env, &schema, &table);
      Scope scope = TargetScope(env, schema, table, "");
      out.target_schema = schema;
      out.target_table = table;
      std::string sql = "INSERT INTO " + w.TableSql(schema, table, "");
      std::vector<ColumnKind> targets;
      if (!st.columns.empty()) {
        sql += " (";
        for (std::size_t i = 0; i < st.columns.size(); ++i) {
          sql += (i ? ", " : "") + Ident(st.columns[i]);
          ColumnKind k{st.columns[i], Kind::kUnknown, 0};
          for (const ColumnKind& c : scope.items[0].columns) {
            if (c.name == st.columns[i]) k = c;
          }
          targets.push_back(k);
        }
        sql += ")";
      } else {
        targets = scope.items[0].columns;
        // Oracle wants a value for every column.
        if (!st.query && st.values.size() < targets.size()) throw ora::NotEnoughValues();
        if (!st.query && st.values.size() > targets.size()) throw ora::TooManyValues();
      }
      // The value of each target column, as the row by row SELECT reads it.
      std::vector<std::string> given;
      if (st.query) {
        w.insert_targets_ = {&targets, schema, table};
        std::string query = w.Query(*st.query, nullptr, nullptr);
        sql += " " + query;
        if (row_by_row) {
          std::string names;
          for (std::size_t i = 0; i < targets.size(); ++i) {
            given.push_back("ost_rows." + Ident("c" + std::to_string(i + 1)));
            names += (i ? ", " : "") + Ident("c" + std::to_string(i + 1));
          }
          out.rows_sql = " FROM (" + query + ") AS ost_rows (" + names + ")";
        }
        out.probe = query;
      } else {
        Scope none;
        sql += " VALUES (";
        out.probe = "SELECT ";
        for (std::size_t i = 0; i < st.values.size(); ++i) {
          Tx v = w.Expression(*st.values[i], none);
          out.probe += (i ? ", " : "") + v.sql;
          if (i < targets.size()) v.sql = Stored(w, v, targets[i], schema, table);
          sql += (i ? ", " : "") + v.sql;
          given.push_back(v.sql);
        }
        sql += ")";
      }
      out.sql = sql;
      if (row_by_row) {
        // Every column of the new row: given, else its default, else NULL.
        const ScopeItem& item = scope.items[0];
        std::string select;
        for (const ColumnKind& c : item.columns) {
          std::string value = c.default_sql.empty() ? "NULL" : "(" + c.default_sql + ")";
          for (std::size_t k = 0; k < targets.size() && k < given.size(); ++k) {
            if (targets[k].name == c.name) value = given[k];
          }
          select += (select.empty() ? "" : ", ") + NewValue(value, c);
        }
        out.rows_sql = "SELECT " + select + out.rows_sql;
        WriteRowSql(w, item, schema, table, K::kInsert, out);
      }
      break;
    }
    case K::kUpdate:
    case K::kDelete: {
      std::string schema, table;
      SplitTableName(st.object, env, &schema, &table);
      Scope scope = TargetScope(env, schema, table, st.alias);
      out.target_schema = schema;
      out.target_table = table;
      std::string target = w.TableSql(schema, table, st.alias);
      const ScopeItem& item = scope.items[0];
      // Row by row: the new value of each column (its old one where no SET
      // names it).
      std::vector<std::string> next;
      for (const ColumnKind& c : item.columns)
        next.push_back(Ident(item.exposed) + "." + Ident(c.name));
      auto set_next = [&](const std::string& column, const std::string& value) {
        for (std::size_t i = 0; i < item.columns.size(); ++i) {
          if (item.columns[i].name == column) next[i] = value;
        }
      };
      std::string sql;
      // The probe reads the values the statement would write (a row
      // sub-query's rows counted) from the rows it would change.
      std::string probe;
      if (st.kind == K::kUpdate) {
        out.is_update = true;
        sql = "UPDATE " + target + " SET ";
        for (std::size_t i = 0; i < st.sets.size(); ++i) {
          const sql::SetClause& s = st.sets[i];
          if (i) sql += ", ";
          Tx v = w.Expression(*s.value, scope);
          if (s.columns.size() == 1) {
            probe += (i ? ", " : "") + v.sql;
            for (const ColumnKind& c : item.columns) {
              if (c.name == s.columns[0]) v.sql = Stored(w, v, c, schema, table);
            }
            sql += Ident(s.columns[0]) + " = " + v.sql;
            set_next(s.columns[0], v.sql);
          } else {
            probe +=
                std::string(i ? ", " : "") + "(SELECT count(*) FROM " + v.sql + " AS \"ost$row\")";
            sql += "(";
            std::string names;
            for (std::size_t k = 0; k < s.columns.size(); ++k) {
              sql += (k ? ", " : "") + Ident(s.columns[k]);
              names += (k ? ", " : "") + Ident("c" + std::to_string(k + 1));
            }
            const std::string& query = v.sql;
            sql += ") = " + query;
            for (std::size_t k = 0; k < s.columns.size(); ++k) {
              set_next(s.columns[k], "(SELECT ost_set." + Ident("c" + std::to_string(k + 1)) +
                                         " FROM " + query + " AS ost_set (" + names + "))");
            }
          }
        }
      } else {
        sql = "DELETE FROM " + target;
        probe = "1";
      }
      std::string where = st.where ? " WHERE " + w.Expression(*st.where, scope).sql : "";
      out.sql = sql + where;
      out.probe = "SELECT " + probe + " FROM " + target + where;
      if (row_by_row) {
        // The row id and the old row (and the new one), locked as read.
        if (!item.has_rowid) NotOnServer("row triggers on a table without ROWID");
        std::string select = Ident(item.exposed) + "." + Ident(kRowidColumn);
        for (const ColumnKind& c : item.columns) {
          select += ", " + Ident(item.exposed) + "." + Ident(c.name);
        }
        if (st.kind == K::kUpdate) {
          for (std::size_t i = 0; i < next.size(); ++i) {
            select += ", " + NewValue(next[i], item.columns[i]);
          }
        }
        out.rows_sql = "SELECT " + select + " FROM " + target + where + " FOR UPDATE";
        WriteRowSql(w, item, schema, table, st.kind, out);
      }
      break;
    }
    case K::kMerge:
      out.sql = w.Merge(*st.merge, &out.probe);
      break;
    default:
      NotOnServer("this statement");
  }
  out.uses_now = w.uses_now;
  out.tables = w.tables;
  out.temp_tables = w.temp_tables;
  out.calls = std::move(w.calls);
  out.row_calls = w.row_calls;
  if (!out.row_calls) out.probe.clear();
  if (out.row_calls && !w.nextvals.empty()) {
    // Run in rounds: a NEXTVAL draws in the last run only (the flag of
    // ost.stored_call). Its text holds a literal's quote and an
    // identifier's first quote together, which no literal or identifier
    // written holds.
    std::size_t binds = env.bind_names ? env.bind_names->size() : 0;
    std::string flag = "$" + std::to_string(binds + 2) + "::boolean";
    for (const auto& [text, name] : w.nextvals) {
      std::string drawn = "ost.draw(" + flag + ", " + name + ")";
      for (std::string* sql : {&out.sql, &out.probe, &out.rows_sql}) {
        for (std::size_t at = sql->find(text); at != std::string::npos;
             at = sql->find(text, at + drawn.size())) {
          sql->replace(at, text.size(), drawn);
        }
      }
    }
    out.draws = true;
  }
  return out;
}

}  // namespace engine::internal::pg
