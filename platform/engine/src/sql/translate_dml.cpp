// INSERT, UPDATE, DELETE and MERGE, and the expressions of a table's
// CHECK and DEFAULT (see translate.h).
#include "ora_errors.h"
#include "sql/parser.h"
#include "sql/translate.h"

namespace engine::internal {

using namespace translate;

namespace {

// `value` converted for storing into `column` of `table`, as Oracle stores it:
// texts checked for their length (ORA-12899), numbers rounded to the scale,
// texts read as numbers or dates with the session's NLS settings.
std::string StoreValue(const Tx& value, const ColumnInfo& column, const TableInfo& table) {
  std::string path = QuoteString(table.schema + "." + table.name + "." + column.name);
  switch (column.type) {
    case OraType::kNumber: {
      std::string v = ToNumberSql(value);
      if (column.precision > 0 || column.scale != -127) {
        v = "ora_round(" + v + ", " + std::to_string(column.scale) + ")";
      }
      if (column.precision > 0) {
        v = "ost_precision(" + v + ", " + std::to_string(column.precision) + ", " +
            std::to_string(column.scale) + ")";
      }
      return v;
    }
    case OraType::kDate:
      return ToDateSql(value);
    case OraType::kVarchar2:
      return "ora_coerce_text(" + ToTextSql(value) + ", " + std::to_string(column.size) + ", " +
             path + ")";
    case OraType::kChar:
      return "ora_coerce_char(" + ToTextSql(value) + ", " + std::to_string(column.size) + ", " +
             path + ")";
    case OraType::kClob:
      return value.null_literal || IsText(value.type)
                 ? "nullif(" + value.sql + ", '')"
                 : "ora_coerce_text(" + ToTextSql(value) + ", 2147483647, " + path + ")";
    case OraType::kBlob: {
      // A RAW or BLOB column: a text is read as hex digits, as Oracle
      // converts it (ORA-01465 for anything else); a number or a date has no
      // conversion. A RAW(n) holds at most n bytes.
      std::string v;
      if (value.null_literal || value.type.type == OraType::kBlob) {
        v = value.sql;
      } else if (IsText(value.type)) {
        v = "ora_hextoraw(" + value.sql + ")";
      } else {
        throw ora::InconsistentTypes();
      }
      if (column.size <= 0 || column.size >= 4000) return v;
      return "ora_coerce_raw(" + v + ", " + std::to_string(column.size) + ", " + path + ")";
    }
    default:
      return value.sql;
  }
}

const TableInfo& DmlTarget(Translator& tr, const sql::Name& name, Translation& out) {
  const TableInfo& t = tr.ResolveTable(name, nullptr);
  if (t.kind == ObjectKind::kView) throw ora::Unimplemented("DML through a view");
  out.target_schema = t.schema;
  out.target_table = t.name;
  out.temp_target = t.kind == ObjectKind::kTempTable;
  return t;
}

// The scope of a statement over one table (UPDATE, DELETE, a CHECK).
Scope TableScope(const TableInfo& t, const std::string& alias, bool bare) {
  Scope scope;
  ScopeItem item;
  item.exposed = alias.empty() ? t.name : alias;
  item.schema = t.schema;
  item.sql_alias = bare ? t.SqliteName() : item.exposed;
  item.has_rowid = true;
  for (const ColumnInfo& c : t.columns) {
    ColumnDesc d = FromColumn(c, t.schema, t.name);
    d.name = c.name;
    item.columns.push_back(d);
  }
  scope.items.push_back(std::move(item));
  return scope;
}

const ColumnInfo& TargetColumn(const TableInfo& t, const std::string& name) {
  int i = t.FindColumn(name);
  if (i < 0) throw ora::InvalidIdentifier(name);
  return t.columns[static_cast<std::size_t>(i)];
}

Tx DefaultValue(Translator& tr, const ColumnInfo& c) {
  sql::ExprPtr e = sql::ParseExpression(c.default_text);
  Scope empty;
  return tr.Expression(*e, empty);
}

// Whether a trigger of `t` fires for `event` (an UPDATE of `set_columns`).
bool HasTriggers(const TableInfo& t, TriggerPlan::Event event,
                 const std::vector<std::string>& set_columns) {
  for (const TriggerInfo& trigger : t.triggers) {
    if (TriggerFires(trigger, event, set_columns)) return true;
  }
  return false;
}

// Column i of `t` stored from the parameter ?`parameter` (a value of the
// column's own type, given by a trigger's row).
std::string StoredParameter(const TableInfo& t, std::size_t i, std::size_t parameter) {
  const ColumnInfo& c = t.columns[i];
  Tx v;
  v.sql = "?" + std::to_string(parameter);
  v.type = FromColumn(c, t.schema, t.name);
  return StoreValue(v, c, t);
}

// The columns of `t`, read through `alias`.
std::string ColumnsOf(const TableInfo& t, const std::string& alias) {
  std::string cols;
  for (const ColumnInfo& c : t.columns) cols += ", " + QuoteIdent(alias) + "." + QuoteIdent(c.name);
  return cols;
}

void Insert(Translator& tr, const sql::Statement& stmt, Translation& out) {
  const TableInfo& t = DmlTarget(tr, stmt.object, out);
  std::vector<const ColumnInfo*> targets;
  if (stmt.columns.empty()) {
    for (const ColumnInfo& c : t.columns) targets.push_back(&c);
  } else {
    for (const std::string& name : stmt.columns) targets.push_back(&TargetColumn(t, name));
  }
  std::vector<const ColumnInfo*> defaults;
  for (const ColumnInfo& c : t.columns) {
    if (c.default_text.empty()) continue;
    bool listed = false;
    for (const ColumnInfo* target : targets) listed = listed || target == &c;
    if (!listed) defaults.push_back(&c);
  }
  // The stored value of each given column: the listed ones, then the defaulted.
  std::vector<const ColumnInfo*> given = targets;
  given.insert(given.end(), defaults.begin(), defaults.end());
  std::vector<std::string> parts;
  std::string from;  // " FROM (query)" of INSERT ... SELECT
  if (stmt.query) {
    Translator::QueryResult q = tr.Query(*stmt.query, nullptr, true);
    if (q.columns.size() > targets.size()) throw ora::TooManyValues();
    if (q.columns.size() < targets.size()) throw ora::NotEnoughValues();
    for (std::size_t i = 0; i < targets.size(); ++i) {
      Tx v;
      v.sql = QuoteIdent("c" + std::to_string(i + 1));
      v.type = q.columns[i];
      parts.push_back(StoreValue(v, *targets[i], t));
    }
    from = " FROM (" + q.sql + ")";
  } else {
    if (stmt.values.size() > targets.size()) throw ora::TooManyValues();
    if (stmt.values.size() < targets.size()) throw ora::NotEnoughValues();
    Scope empty;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      parts.push_back(StoreValue(tr.Expression(*stmt.values[i], empty), *targets[i], t));
    }
  }
  for (const ColumnInfo* c : defaults) parts.push_back(StoreValue(DefaultValue(tr, *c), *c, t));
  std::string cols, values;
  for (std::size_t k = 0; k < given.size(); ++k) {
    cols += (k ? ", " : "") + QuoteIdent(given[k]->name);
    values += (k ? ", " : "") + parts[k];
  }
  std::string into = "INSERT INTO " + QuoteIdent(t.SqliteName()) + " (";
  out.sql = stmt.query ? into + cols + ") SELECT " + values + from
                       : into + cols + ") VALUES (" + values + ")";

  if (!HasTriggers(t, TriggerPlan::Event::kInsert, {})) return;
  // Row by row: the new rows with every column in table order (a column
  // neither listed nor defaulted is NULL), then one INSERT of each.
  auto plan = std::make_shared<TriggerPlan>();
  plan->event = TriggerPlan::Event::kInsert;
  plan->single_row = !stmt.query;
  std::string named;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    named += (k ? ", " : "") + parts[k] + " AS " + QuoteIdent("v" + std::to_string(k + 1));
  }
  std::string select, all_cols, params;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    std::string value = "NULL";
    for (std::size_t k = 0; k < given.size(); ++k) {
      if (given[k] == &t.columns[i]) value = QuoteIdent("v" + std::to_string(k + 1));
    }
    select += (i ? ", " : "") + value;
    all_cols += (i ? ", " : "") + QuoteIdent(t.columns[i].name);
    params += (i ? ", " : "") + StoredParameter(t, i, i + 1);
  }
  plan->rows_sql = "SELECT " + select + " FROM (SELECT " + named + from + ")";
  plan->row_sql = into + all_cols + ") VALUES (" + params + ")";
  out.triggers = std::move(plan);
}

void Update(Translator& tr, const sql::Statement& stmt, Translation& out) {
  const TableInfo& t = DmlTarget(tr, stmt.object, out);
  out.is_update = true;
  Scope scope = TableScope(t, stmt.alias, false);
  std::string sets;
  for (const sql::SetClause& set : stmt.sets) {
    sets += sets.empty() ? "" : ", ";
    if (set.columns.size() == 1) {
      const ColumnInfo& c = TargetColumn(t, set.columns[0]);
      Tx v = tr.Expression(*set.value, scope);
      sets += QuoteIdent(c.name) + " = " + StoreValue(v, c, t);
    } else {
      if (set.value->kind != ExprKind::kSubquery) throw ora::MissingExpression();
      std::string cols;
      for (const std::string& name : set.columns) {
        cols += (cols.empty() ? "" : ", ") + QuoteIdent(TargetColumn(t, name).name);
      }
      Translator::QueryResult q = tr.Query(*set.value->query, &scope, true);
      if (q.columns.size() > set.columns.size()) throw ora::TooManyValues();
      if (q.columns.size() < set.columns.size()) throw ora::NotEnoughValues();
      std::string stored;
      for (std::size_t i = 0; i < q.columns.size(); ++i) {
        Tx v;
        v.sql = QuoteIdent("c" + std::to_string(i + 1));
        v.type = q.columns[i];
        stored += (i ? ", " : "") + StoreValue(v, TargetColumn(t, set.columns[i]), t);
      }
      sets += "(" + cols + ") = (SELECT " + stored + " FROM (" + q.sql + "))";
    }
  }
  out.sql = "UPDATE " + QuoteIdent(t.SqliteName()) + " AS " + QuoteIdent(scope.items[0].sql_alias) +
            " SET " + sets;
  std::string where = stmt.where ? " WHERE " + tr.Condition(*stmt.where, scope) : "";
  out.sql += where;
  std::vector<std::string> set_columns;
  for (const sql::SetClause& set : stmt.sets) {
    for (const std::string& name : set.columns) set_columns.push_back(TargetColumn(t, name).name);
  }
  if (!HasTriggers(t, TriggerPlan::Event::kUpdate, set_columns)) return;
  // Row by row: rowid, the old row and the new one, then one UPDATE of each.
  auto plan = std::make_shared<TriggerPlan>();
  plan->event = TriggerPlan::Event::kUpdate;
  plan->set_columns = set_columns;
  const std::string& alias = scope.items[0].sql_alias;
  std::vector<std::string> next(t.columns.size());
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    next[i] = QuoteIdent(alias) + "." + QuoteIdent(t.columns[i].name);
  }
  for (const sql::SetClause& set : stmt.sets) {
    if (set.columns.size() == 1) {
      const ColumnInfo& c = TargetColumn(t, set.columns[0]);
      next[static_cast<std::size_t>(t.FindColumn(c.name))] =
          StoreValue(tr.Expression(*set.value, scope), c, t);
      continue;
    }
    Translator::QueryResult q = tr.Query(*set.value->query, &scope, true);
    for (std::size_t i = 0; i < set.columns.size(); ++i) {
      Tx v;
      v.sql = QuoteIdent("c" + std::to_string(i + 1));
      v.type = q.columns[i];
      const ColumnInfo& c = TargetColumn(t, set.columns[i]);
      next[static_cast<std::size_t>(t.FindColumn(c.name))] =
          "(SELECT " + StoreValue(v, c, t) + " FROM (" + q.sql + "))";
    }
  }
  std::string news, params;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    news += ", " + next[i];
    params +=
        (i ? ", " : "") + QuoteIdent(t.columns[i].name) + " = " + StoredParameter(t, i, i + 1);
  }
  plan->rows_sql = "SELECT " + QuoteIdent(alias) + ".rowid" + ColumnsOf(t, alias) + news +
                   " FROM " + QuoteIdent(t.SqliteName()) + " AS " + QuoteIdent(alias) + where;
  plan->row_sql = "UPDATE " + QuoteIdent(t.SqliteName()) + " SET " + params + " WHERE rowid = ?" +
                  std::to_string(t.columns.size() + 1);
  out.triggers = std::move(plan);
}

void Delete(Translator& tr, const sql::Statement& stmt, Translation& out) {
  const TableInfo& t = DmlTarget(tr, stmt.object, out);
  Scope scope = TableScope(t, stmt.alias, false);
  const std::string& alias = scope.items[0].sql_alias;
  std::string where = stmt.where ? " WHERE " + tr.Condition(*stmt.where, scope) : "";
  out.sql = "DELETE FROM " + QuoteIdent(t.SqliteName()) + " AS " + QuoteIdent(alias) + where;
  if (!HasTriggers(t, TriggerPlan::Event::kDelete, {})) return;
  auto plan = std::make_shared<TriggerPlan>();
  plan->event = TriggerPlan::Event::kDelete;
  plan->rows_sql = "SELECT " + QuoteIdent(alias) + ".rowid" + ColumnsOf(t, alias) + " FROM " +
                   QuoteIdent(t.SqliteName()) + " AS " + QuoteIdent(alias) + where;
  plan->row_sql = "DELETE FROM " + QuoteIdent(t.SqliteName()) + " WHERE rowid = ?1";
  out.triggers = std::move(plan);
}

// MERGE: an UPDATE ... FROM of the matched rows, then an INSERT of the
// source rows that match none (Oracle forbids updating the ON columns, so
// the second step sees the same matches).
void Merge(Translator& tr, const sql::Statement& stmt, Translation& out) {
  const sql::MergeStmt& m = *stmt.merge;
  const TableInfo& t = DmlTarget(tr, m.target, out);
  if (!t.triggers.empty()) throw ora::Unimplemented("MERGE into a table with triggers");
  Scope scope = TableScope(t, m.target_alias, false);
  std::string source = tr.FromItem(*m.source, scope, 1);
  std::string on = tr.Condition(*m.on, scope);
  std::string target = QuoteIdent(t.SqliteName()) + " AS " + QuoteIdent(scope.items[0].sql_alias);
  if (!m.update_sets.empty()) {
    std::string sets;
    for (const sql::SetClause& set : m.update_sets) {
      if (set.columns.size() != 1) throw ora::Unimplemented("MERGE SET (a, b) = ...");
      const ColumnInfo& c = TargetColumn(t, set.columns[0]);
      sets += (sets.empty() ? "" : ", ") + QuoteIdent(c.name) + " = " +
              StoreValue(tr.Expression(*set.value, scope), c, t);
    }
    std::string where = on;
    if (m.update_where) where += " AND " + tr.Condition(*m.update_where, scope);
    out.sql = "UPDATE " + target + " SET " + sets + " FROM " + source + " WHERE " + where;
    // Oracle changes a row once: a second source row for it is an error.
    out.merge_check_sql = "SELECT 1 FROM " + target + ", " + source + " WHERE " + where +
                          " GROUP BY " + QuoteIdent(scope.items[0].sql_alias) +
                          ".rowid HAVING count(*) > 1 LIMIT 1";
  }
  if (!m.insert_values.empty()) {
    std::vector<const ColumnInfo*> targets;
    if (m.insert_columns.empty()) {
      for (const ColumnInfo& c : t.columns) targets.push_back(&c);
    } else {
      for (const std::string& name : m.insert_columns) targets.push_back(&TargetColumn(t, name));
    }
    if (m.insert_values.size() > targets.size()) throw ora::TooManyValues();
    if (m.insert_values.size() < targets.size()) throw ora::NotEnoughValues();
    Scope source_only = scope;
    source_only.items.erase(source_only.items.begin());
    std::string cols, values;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      cols += (i ? ", " : "") + QuoteIdent(targets[i]->name);
      values += (i ? ", " : "") +
                StoreValue(tr.Expression(*m.insert_values[i], source_only), *targets[i], t);
    }
    std::string insert = "INSERT INTO " + QuoteIdent(t.SqliteName()) + " (" + cols + ") SELECT " +
                         values + " FROM " + source + " WHERE NOT EXISTS (SELECT 1 FROM " + target +
                         " WHERE " + on + ")";
    if (out.sql.empty()) {
      out.sql = std::move(insert);
    } else {
      out.second_sql = std::move(insert);
    }
  }
}

}  // namespace

bool TriggerFires(const TriggerInfo& trigger, TriggerPlan::Event event,
                  const std::vector<std::string>& set_columns) {
  switch (event) {
    case TriggerPlan::Event::kInsert:
      return trigger.on_insert;
    case TriggerPlan::Event::kDelete:
      return trigger.on_delete;
    case TriggerPlan::Event::kUpdate:
      if (!trigger.on_update) return false;
      if (trigger.update_columns.empty()) return true;
      for (const std::string& c : trigger.update_columns) {
        for (const std::string& set : set_columns) {
          if (c == set) return true;
        }
      }
  }
  return false;
}

Translation TranslateDml(const sql::Statement& stmt, TranslateEnv& env) {
  Translator tr(env);
  Translation out;
  switch (stmt.kind) {
    case sql::StmtKind::kInsert:
      Insert(tr, stmt, out);
      break;
    case sql::StmtKind::kUpdate:
      Update(tr, stmt, out);
      break;
    case sql::StmtKind::kDelete:
      Delete(tr, stmt, out);
      break;
    default:
      Merge(tr, stmt, out);
  }
  out.tables = std::move(tr.tables_);
  return out;
}

std::string TranslateTableExpr(const sql::Expr& expr, const TableInfo& table, TranslateEnv& env) {
  Translator tr(env);
  Scope scope = TableScope(table, "", true);
  // Inside CHECK, columns are named bare.
  scope.items[0].sql_alias.clear();
  std::string sql = tr.Expression(expr, scope).sql;
  std::string qualifier = QuoteIdent("") + ".";
  for (std::size_t p = sql.find(qualifier); p != std::string::npos; p = sql.find(qualifier, p)) {
    sql.erase(p, qualifier.size());
  }
  return sql;
}

}  // namespace engine::internal
