// Queries written for the server (pg_write.h): SELECT blocks, FROM and
// joins, ORDER BY, WITH and recursive WITH, ROWNUM.
#include <cmath>
#include <functional>
#include <set>

#include "backend/pg_write.h"
#include "ora_errors.h"
#include "sql/grouping.h"
#include "sql/parser.h"
#include "sql/recursive_with.h"

namespace engine::internal::pg {

std::string Writer::Query(const sql::Query& q, const Scope* outer,
                          std::vector<std::string>* names) {
  std::string out;
  std::size_t ctes = ctes_.size();
  Targets targets = insert_targets_;
  insert_targets_ = Targets();
  std::vector<Kind>* block_kinds = block_kinds_;
  std::vector<bool>* block_binds = block_binds_;
  const std::vector<Kind>* block_nulls = block_nulls_;
  block_kinds_ = nullptr;
  block_binds_ = nullptr;
  block_nulls_ = nullptr;
  std::vector<ColumnKind>* block_columns = block_columns_;
  block_columns_ = nullptr;
  if (!q.with.empty()) {
    std::string items;
    bool recursive = false;
    for (const sql::WithItem& w : q.with) {
      if (!items.empty()) items += ", ";
      if (sql::NamesTable(*w.query, w.name)) {
        items += RecursiveWith(w, outer);
        recursive = true;
        continue;
      }
      if (!w.cycle_columns.empty()) {
        throw ora::Unimplemented("CYCLE clause of a WITH that is not recursive");
      }
      items += Ident(w.name);
      if (!w.columns.empty()) {
        items += " (";
        for (std::size_t k = 0; k < w.columns.size(); ++k) {
          items += (k ? ", " : "") + Ident(w.columns[k]);
        }
        items += ")";
      }
      std::vector<std::string> names;
      items += " AS (" + Query(*w.query, outer, &names) + ")";
      if (!w.columns.empty()) {
        if (!names.empty() && names.size() != w.columns.size()) throw ora::WithColumnCount();
        names = w.columns;
      }
      ScopeItem item{w.name, "", {}};
      for (const std::string& n : names) item.columns.push_back({n, Kind::kUnknown, 0});
      ctes_.push_back(item);
    }
    out += (recursive ? "WITH RECURSIVE " : "WITH ") + items + " ";
  }
  if (q.block) {
    block_targets_ = targets;
    block_kinds_ = block_kinds;
    block_binds_ = block_binds;
    block_nulls_ = block_nulls;
    block_columns_ = block_columns;
    // SELECT DISTINCT ordered by an expression of what it selects: the
    // server sorts a DISTINCT only by its select list, so the expressions
    // are selected too, in a block the query reads its columns from.
    std::vector<std::string> own_names;
    std::vector<std::string>* block_names = names ? names : &own_names;
    std::size_t names_before = block_names->size();
    bool hidden = false;
    if (q.block->distinct) {
      for (const sql::OrderItem& o : q.order_by) {
        hidden = hidden || !(o.expr->kind == ExprKind::kNumber ||
                             (o.expr->kind == ExprKind::kName && o.expr->names.size() == 1));
      }
    }
    if (hidden) distinct_order_ = &q.order_by;
    std::string block = Block(*q.block, outer, block_names);
    if (hidden) {
      std::string columns;
      for (std::size_t k = names_before; k < block_names->size(); ++k) {
        columns += (columns.empty() ? "" : ", ") + Ident((*block_names)[k]);
      }
      std::string order;
      for (std::size_t k = 0; k < q.order_by.size(); ++k) {
        const sql::OrderItem& o = q.order_by[k];
        const Expr& e = *o.expr;
        order += (k ? ", " : "") +
                 (e.kind == ExprKind::kNumber ? e.text
                  : e.kind == ExprKind::kName && e.names.size() == 1
                      ? Ident(e.names[0])
                      : Ident("ost$order" + std::to_string(k + 1))) +
                 (o.descending ? " DESC" : "") +
                 (o.nulls == sql::NullsOrder::kFirst  ? " NULLS FIRST"
                  : o.nulls == sql::NullsOrder::kLast ? " NULLS LAST"
                                                      : "");
      }
      out += "SELECT " + columns + " FROM (" + block + ") AS ost_distinct ORDER BY " + order;
      ctes_.resize(ctes);
      return out;
    }
    out += block;
  } else {
    // Oracle's set operators bind alike, left to right. The server types
    // each pair of terms apart, so a NULL of a term is written as the type
    // another term gives its column: a second writing when one does.
    std::vector<std::vector<Kind>> kinds(q.terms.size());
    std::vector<std::vector<bool>> binds(q.terms.size());
    std::vector<Kind> merged;
    std::size_t described_n = described.size(), rowids_n = rowid_columns.size();
    std::size_t temps_n = temp_tables.size(), names_n = names ? names->size() : 0;
    int subqueries = subqueries_;
    std::string compound;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        bool again = false;
        std::vector<Kind> typed;  // per column, the first kind a term gives it
        for (std::size_t i = 0; i < kinds.size(); ++i) {
          const auto& k = kinds[i];
          for (std::size_t p = 0; p < k.size(); ++p) {
            if (merged.size() <= p) merged.resize(p + 1, Kind::kUnknown);
            if (merged[p] == Kind::kUnknown) merged[p] = k[p];
            if (k[p] == Kind::kUnknown || (p < binds[i].size() && binds[i][p])) continue;
            if (typed.size() <= p) typed.resize(p + 1, Kind::kUnknown);
            if (typed[p] != Kind::kUnknown && typed[p] != k[p]) throw ora::ByCode(1790);
            typed[p] = k[p];
          }
        }
        for (std::size_t i = 0; i < kinds.size(); ++i) {
          if (!q.terms[i]->block) continue;
          for (std::size_t p = 0; p < merged.size(); ++p) {
            bool unknown = p >= kinds[i].size() || kinds[i][p] == Kind::kUnknown;
            if (unknown && merged[p] != Kind::kUnknown) again = true;
          }
        }
        if (!again) break;
        compound.clear();
        described.resize(described_n);
        rowid_columns.resize(rowids_n);
        temp_tables.resize(temps_n);
        if (names) names->resize(names_n);
        subqueries_ = subqueries;
      }
      for (std::size_t i = 0; i < q.terms.size(); ++i) {
        if (i) {
          compound = "(" + compound + ")";
          switch (q.ops[i - 1]) {
            case sql::SetOp::kUnion:
              compound += " UNION ";
              break;
            case sql::SetOp::kUnionAll:
              compound += " UNION ALL ";
              break;
            case sql::SetOp::kIntersect:
              compound += " INTERSECT ";
              break;
            case sql::SetOp::kMinus:
              compound += " EXCEPT ";
              break;
          }
        }
        insert_targets_ = targets;
        if (q.terms[i]->block) {
          if (pass == 0) block_kinds_ = &kinds[i];
          if (pass == 0) block_binds_ = &binds[i];
          if (pass == 1) block_nulls_ = &merged;
        }
        compound += "(" + Query(*q.terms[i], outer, i == 0 ? names : nullptr) + ")";
      }
    }
    out += compound;
  }
  if (!q.order_by.empty()) {
    // The compound's ORDER BY names its output columns.
    Scope none;
    none.outer = outer;
    out += " ORDER BY " + Order(q.order_by, none, q.block.get());
  }
  ctes_.resize(ctes);
  return out;
}

namespace {

bool IsRowid(const Expr& e);

}  // namespace

std::string Writer::Order(const std::vector<sql::OrderItem>& items, const Scope& scope,
                          const sql::SelectBlock* block) {
  auto position = [&](const Expr& e) -> std::size_t {
    if (!block || e.kind == ExprKind::kNumber || e.kind == ExprKind::kName) return 0;
    for (std::size_t k = 0; k < block->items.size(); ++k) {
      const Expr& item = *block->items[k].expr;
      if (item.kind == ExprKind::kStar) return 0;
      if (sql::SameTree(e, item, [](const Expr& x, const Expr& y) { return x.names == y.names; })) {
        return k + 1;
      }
    }
    return 0;
  };
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const sql::OrderItem& o = *&items[i];
    if (i) out += ", ";
    const Expr& e = *o.expr;
    bool in_scope = false;
    for (const ScopeItem& item : scope.items) in_scope = in_scope || item.has_rowid;
    if (IsRowid(e) && e.names.size() == 1 && !in_scope) {
      // A query's ORDER BY ROWID (written outside its block's scope): the
      // rows in ROWID's order, that of the ROWID column of its one table
      // (not that of ROWID's text in a select list).
      out += Ident(kRowidColumn);
    } else if (e.kind == ExprKind::kName && e.names.size() == 1 && !IsRowid(e)) {
      out += Ident(e.names[0]);  // a column or a select-list alias
    } else if (e.kind == ExprKind::kNumber) {
      out += e.text;  // a position
    } else if (std::size_t at = position(e)) {
      out += std::to_string(at);
    } else {
      out += Expression(e, scope).sql;
    }
    if (o.descending) out += " DESC";
    // Oracle sorts NULLs as the largest value, as the server does.
    if (o.nulls == sql::NullsOrder::kFirst) out += " NULLS FIRST";
    if (o.nulls == sql::NullsOrder::kLast) out += " NULLS LAST";
  }
  return out;
}

std::string Writer::From(const sql::TableRef& ref, Scope& scope) {
  switch (ref.kind) {
    case sql::TableRef::Kind::kTable: {
      if (ref.name.size() == 1 && ref.name[0] == "DUAL") {
        scope.items.push_back(
            {ref.alias.empty() ? "DUAL" : ref.alias, "SYS", {{"DUMMY", Kind::kText, 1}}});
        return "(SELECT 'X'::varchar AS \"DUMMY\") AS " +
               Ident(ref.alias.empty() ? "DUAL" : ref.alias);
      }
      if (ref.name.size() == 1) {
        for (auto it = ctes_.rbegin(); it != ctes_.rend(); ++it) {
          if (it->exposed != ref.name[0]) continue;
          ScopeItem item = *it;
          if (!ref.alias.empty()) item.exposed = ref.alias;
          scope.items.push_back(item);
          if (!it->sql_name.empty()) {
            return Ident(it->sql_name) + " AS " +
                   Ident(ref.alias.empty() ? ref.name[0] : ref.alias);
          }
          return Ident(ref.name[0]) + (ref.alias.empty() ? "" : " AS " + Ident(ref.alias));
        }
      }
      std::string schema, table;
      Table(ref.name, &schema, &table);
      std::vector<ColumnKind> cols;
      std::optional<std::vector<ColumnKind>> known;
      if (env_.table_columns) known = env_.table_columns(schema, table);
      if (known) {
        cols = std::move(*known);
      } else {
        unresolved = true;
      }
      scope.items.push_back(TableItem(ref.alias.empty() ? table : ref.alias, schema, cols));
      return TableSql(schema, table, ref.alias);
    }
    case sql::TableRef::Kind::kSubquery: {
      std::vector<std::string> names;
      // Its columns' kinds, where its query is one block and the kind is
      // the server's too (a number, a date, a NULL, a text bind): a text
      // bind in its select list meets a number as in Oracle (Coerce).
      std::vector<ColumnKind> kinds;
      block_columns_ = &kinds;
      std::string sql = "(" + Query(*ref.query, scope.outer, &names) + ")";
      block_columns_ = nullptr;
      // The server wants a name for every sub-query in FROM.
      std::string alias = ref.alias.empty() ? "ost_sub" + std::to_string(++subqueries_) : ref.alias;
      ScopeItem item{alias, "", {}};
      for (std::size_t i = 0; i < names.size(); ++i) {
        ColumnKind c{names[i], Kind::kUnknown, 0};
        if (i < kinds.size() && kinds[i].name == names[i]) {
          const ColumnKind& k = kinds[i];
          bool sure = k.kind == Kind::kNumber || k.kind == Kind::kDate || k.null || k.parameter;
          if (sure) c = {names[i], k.kind, k.size, {}, false, k.null, k.parameter};
        }
        item.columns.push_back(c);
      }
      scope.items.push_back(item);
      return sql + " AS " + Ident(alias);
    }
    case sql::TableRef::Kind::kJoin: {
      std::string left = From(*ref.left, scope);
      std::string right = From(*ref.right, scope);
      const char* kind = " JOIN ";
      switch (ref.join) {
        case sql::JoinType::kLeft:
          kind = " LEFT JOIN ";
          break;
        case sql::JoinType::kRight:
          kind = " RIGHT JOIN ";
          break;
        case sql::JoinType::kFull:
          kind = " FULL JOIN ";
          break;
        case sql::JoinType::kCross:
          return left + " CROSS JOIN " + right;
        default:
          break;
      }
      std::string out = left + kind + right;
      if (!ref.using_columns.empty()) {
        out += " USING (";
        for (std::size_t i = 0; i < ref.using_columns.size(); ++i) {
          out += (i ? ", " : "") + Ident(ref.using_columns[i]);
        }
        return out + ")";
      }
      return out + " ON " + (ref.on ? Expression(*ref.on, scope).sql : "TRUE");
    }
  }
  return "";
}

namespace {

bool Mentions(const Expr& e, bool (*test)(const Expr&)) {
  if (test(e)) return true;
  for (const auto& a : e.args) {
    if (a && Mentions(*a, test)) return true;
  }
  return false;
}

bool IsRownum(const Expr& e) {
  return e.kind == ExprKind::kName && e.names.size() == 1 && e.names[0] == "ROWNUM";
}

// The rows a condition ROWNUM op n (or n op ROWNUM) lets through: a count,
// -1 for all of them; nullopt for another condition.
std::optional<long long> RownumLimit(const Expr& p) {
  if (p.kind != ExprKind::kBinary) return std::nullopt;
  std::string op = p.text;
  const Expr* number = p.args[1].get();
  if (IsRownum(*p.args[1]) && p.args[0]->kind == ExprKind::kNumber) {
    number = p.args[0].get();
    if (op == "<")
      op = ">";
    else if (op == ">")
      op = "<";
    else if (op == "<=")
      op = ">=";
    else if (op == ">=")
      op = "<=";
  } else if (!IsRownum(*p.args[0]) || number->kind != ExprKind::kNumber) {
    return std::nullopt;
  }
  double v = std::stod(number->text);
  auto count = [](double n) { return std::max(0LL, static_cast<long long>(n)); };
  if (op == "<") return count(std::ceil(v) - 1);
  if (op == "<=") return count(std::floor(v));
  if (op == "=") return v == 1 ? 1 : 0;
  if (op == ">") return v < 1 ? -1 : 0;
  if (op == ">=") return v <= 1 ? -1 : 0;
  return std::nullopt;
}

bool IsRowid(const Expr& e) {
  return e.kind == ExprKind::kName && e.names.size() <= 2 && e.names.back() == "ROWID";
}

bool IsOuterMarked(const Expr& e) { return e.kind == ExprKind::kName && e.outer_mark; }

bool IsAggregate(const Expr& e) {
  if (e.kind != ExprKind::kFunction || e.over || e.names.size() != 1) return false;
  static const char* const kNames[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "WM_CONCAT"};
  for (const char* n : kNames) {
    if (e.names[0] == n) return true;
  }
  return false;
}

// Whether `e` reads a column of `scope` itself (not of an outer query)
// outside an aggregate.
bool ReadsBareColumn(const Expr& e, const Scope& scope) {
  if (IsAggregate(e)) return false;
  if (e.kind == ExprKind::kName) {
    const std::string& last = e.names.back();
    for (const ScopeItem& item : scope.items) {
      if (e.names.size() >= 2 && item.exposed != e.names[e.names.size() - 2]) continue;
      for (const ColumnKind& c : item.columns) {
        if (c.name == last) return true;
      }
    }
    return false;
  }
  for (const auto& a : e.args) {
    if (a && ReadsBareColumn(*a, scope)) return true;
  }
  return false;
}

// How often `t` reads the table `name` itself, not through a sub-query.
int DirectReads(const sql::TableRef& t, const std::string& name) {
  if (t.kind == sql::TableRef::Kind::kTable) return t.name.size() == 1 && t.name[0] == name;
  if (t.kind != sql::TableRef::Kind::kJoin) return 0;
  return DirectReads(*t.left, name) + DirectReads(*t.right, name);
}

}  // namespace

std::string Writer::RecursiveWith(const sql::WithItem& w, const Scope* outer) {
  const sql::SelectBlock& member = sql::RecursiveMember(w);
  // The member reads the walk once, in its own FROM, and row by row.
  int direct = 0;
  bool elsewhere = false;
  for (const auto& f : member.from) {
    direct += DirectReads(*f, w.name);
    if (f->kind == sql::TableRef::Kind::kSubquery) {
      elsewhere = elsewhere || sql::NamesTable(*f->query, w.name);
    }
  }
  for (const auto& item : member.items)
    elsewhere = elsewhere || sql::NamesTable(*item.expr, w.name);
  for (const Expr* e : {member.where.get(), member.having.get()}) {
    elsewhere = elsewhere || (e && sql::NamesTable(*e, w.name));
  }
  if (direct == 0 || elsewhere) throw ora::RecursiveWithSelfReference();
  if (direct > 1) throw ora::RecursiveWithUnsupported();
  bool grouped = !member.group_by.empty() || member.having;
  for (const auto& item : member.items) grouped = grouped || Mentions(*item.expr, IsAggregate);
  if (grouped || member.distinct || (member.where && Mentions(*member.where, IsRownum))) {
    throw ora::RecursiveWithUnsupported();
  }
  std::vector<std::string> anchor_names;
  std::vector<ColumnKind> anchor_columns;
  block_columns_ = &anchor_columns;
  std::string anchor = Query(*w.query->terms[0], outer, &anchor_names);
  block_columns_ = nullptr;
  if (anchor_names.size() != w.columns.size()) throw ora::WithColumnCount();
  std::vector<std::size_t> keys = sql::CycleKeys(w, member);

  // Without CYCLE the walk is written under a name of its own and read
  // through a check that raises ORA-32044 at a repeated row; materialized,
  // so that no condition of the query skips the check.
  bool raise = w.cycle_columns.empty();
  ScopeItem item{w.name, "", {}};
  for (std::size_t i = 0; i < w.columns.size(); ++i) {
    ColumnKind c{w.columns[i], Kind::kUnknown, 0};
    if (i < anchor_columns.size()) {
      c.kind = anchor_columns[i].kind;
      c.size = anchor_columns[i].size;
    }
    item.columns.push_back(c);
  }
  std::string walk = raise ? "ost$" + w.name : w.name;
  item.sql_name = walk;
  ctes_.push_back(item);
  std::vector<std::string> member_names;
  std::string member_sql;
  try {
    member_sql = Query(*w.query->terms[1], outer, &member_names);
  } catch (...) {
    ctes_.pop_back();
    throw;
  }
  ctes_.pop_back();
  if (member_names.size() != w.columns.size()) throw ora::QueryBlockColumns();

  std::string columns, key_list;
  for (std::size_t i = 0; i < w.columns.size(); ++i) {
    columns += (i ? ", " : "") + Ident(w.columns[i]);
  }
  for (std::size_t k : keys) key_list += (key_list.empty() ? "" : ", ") + Ident(w.columns[k]);
  std::string out = Ident(walk) + " (" + columns + ") AS ((" + anchor + ") UNION ALL (" +
                    member_sql + ")) CYCLE " + key_list + " SET ";
  item.sql_name.clear();
  if (raise) {
    out += "\"ost$cycle\" USING \"ost$path\", " + Ident(w.name) + " (" + columns +
           ") AS MATERIALIZED (SELECT " + columns + " FROM " + Ident(walk) +
           " WHERE ost.no_cycle(\"ost$cycle\"))";
  } else {
    out += Ident(w.cycle_mark) + " TO " + Literal(w.cycle_value) + " DEFAULT " +
           Literal(w.cycle_default) + " USING \"ost$path\"";
    item.columns.push_back({w.cycle_mark, Kind::kText,
                            std::max(Utf8Chars(w.cycle_value), Utf8Chars(w.cycle_default))});
  }
  ctes_.push_back(item);
  return out;
}

namespace {

// The columns a join names in USING, anywhere in `ref`.
void UsingColumns(const sql::TableRef& ref, std::set<std::string>& out) {
  if (ref.kind != sql::TableRef::Kind::kJoin) return;
  out.insert(ref.using_columns.begin(), ref.using_columns.end());
  UsingColumns(*ref.left, out);
  UsingColumns(*ref.right, out);
}

// The first rows of a grouped or DISTINCT block's FROM (`from_list`) that
// pass its WHERE, for the block to read: ROWNUM numbers the rows before they
// are grouped or made distinct. One table is read through a sub-query of
// its own name; several through one sub-query of all their columns, each
// table's given back under its name (LATERAL), so that the block's
// expressions read them as they are written.
std::string RownumRows(const sql::SelectBlock& b, const Scope& scope, const std::string& from_list,
                       const std::string& where, const std::string& limit) {
  std::string rows = " FROM " + from_list + (where.empty() ? "" : " WHERE " + where) + limit;
  if (b.from.size() == 1 && b.from[0]->kind != sql::TableRef::Kind::kJoin &&
      scope.items.size() == 1) {
    return "(SELECT *" + rows + ") AS " + Ident(scope.items[0].exposed);
  }
  // A column of USING is one column of the join, read unqualified once.
  std::set<std::string> using_columns, used;
  for (const auto& f : b.from) UsingColumns(*f, using_columns);
  std::string inner, tables;
  for (std::size_t k = 0; k < scope.items.size(); ++k) {
    const ScopeItem& item = scope.items[k];
    std::vector<std::string> columns;
    for (const ColumnKind& c : item.columns) {
      if (using_columns.count(c.name) && !used.insert(c.name).second) continue;
      columns.push_back(c.name);
    }
    if (item.has_rowid) columns.push_back(kRowidColumn);
    std::string list;
    for (std::size_t j = 0; j < columns.size(); ++j) {
      std::string name = Ident("ost$" + std::to_string(k) + "$" + std::to_string(j));
      std::string column = using_columns.count(columns[j])
                               ? Ident(columns[j])
                               : Ident(item.exposed) + "." + Ident(columns[j]);
      inner += (inner.empty() ? "" : ", ") + column + " AS " + name;
      list += (j ? ", " : "") + std::string("ost_rownum.") + name + " AS " + Ident(columns[j]);
    }
    tables += ", LATERAL (SELECT " + list + ") AS " + Ident(item.exposed);
  }
  return "(SELECT " + inner + rows + ") AS ost_rownum" + tables;
}

}  // namespace

std::string Writer::Block(const sql::SelectBlock& b, const Scope* outer,
                          std::vector<std::string>* names) {
  const Targets targets = block_targets_;
  block_targets_ = Targets();
  std::vector<Kind>* kinds_out = block_kinds_;
  std::vector<bool>* binds_out = block_binds_;
  const std::vector<sql::OrderItem>* hidden_order = distinct_order_;
  distinct_order_ = nullptr;
  const std::vector<Kind>* null_kinds = block_nulls_;
  std::vector<ColumnKind>* columns_out = block_columns_;
  block_kinds_ = nullptr;
  block_binds_ = nullptr;
  block_nulls_ = nullptr;
  block_columns_ = nullptr;
  Scope scope;
  scope.outer = outer;
  std::vector<std::string> from;
  std::vector<int> top_of;
  for (std::size_t i = 0; i < b.from.size(); ++i) {
    from.push_back(From(*b.from[i], scope));
    top_of.resize(scope.items.size(), static_cast<int>(i));
  }
  bool grouped = !b.group_by.empty() || b.having;
  for (const auto& item : b.items) grouped = grouped || Mentions(*item.expr, IsAggregate);
  // Aggregates without GROUP BY make one group: a bare column cannot be read.
  if (grouped && b.group_by.empty()) {
    for (const auto& item : b.items) {
      if (ReadsBareColumn(*item.expr, scope)) throw ora::NotSingleGroup();
    }
  }
  // WHERE: ROWNUM compared with a number in an AND becomes the LIMIT (the
  // fewest rows any of them lets through; -1 none); conditions with (+)
  // become the ON of their table's LEFT JOIN.
  std::string where;
  long long rows = -1;
  std::vector<const Expr*> parts;
  std::function<void(const Expr*)> split = [&](const Expr* e) {
    if (e->kind == ExprKind::kAnd) {
      split(e->args[0].get());
      split(e->args[1].get());
    } else {
      parts.push_back(e);
    }
  };
  if (b.where) split(b.where.get());
  std::map<int, std::vector<std::string>> joined;  // FROM entry -> its ON conditions
  std::map<int, std::set<int>> needs;              // FROM entry -> entries its ON reads
  for (const Expr* p : parts) {
    if (auto n = RownumLimit(*p)) {
      if (rows < 0 || (*n >= 0 && *n < rows)) rows = *n;
      continue;
    }
    if (Mentions(*p, IsRownum)) NotOnServer("ROWNUM in this position");
    if (Mentions(*p, IsOuterMarked)) {
      OuterMarks marks;
      marks.scope = &scope;
      marks.top_of = &top_of;
      marks_ = &marks;
      std::string sql = Expression(*p, scope).sql;
      marks_ = nullptr;
      if (marks.marked.size() > 1) throw ora::OneOuterJoinedTable();
      if (marks.marked.size() == 1) {
        int k = *marks.marked.begin();
        joined[k].push_back("(" + sql + ")");
        marks.read.erase(k);
        needs[k].insert(marks.read.begin(), marks.read.end());
        continue;
      }
      where += (where.empty() ? "" : " AND ") + ("(" + sql + ")");
      continue;
    }
    where += (where.empty() ? "" : " AND ") + ("(" + Expression(*p, scope).sql + ")");
  }
  // The FROM list: the tables without (+) first, then each outer-joined one
  // once the tables its conditions read are in.
  std::string from_list;
  if (joined.empty()) {
    for (std::size_t i = 0; i < from.size(); ++i) from_list += (i ? ", " : "") + from[i];
  } else {
    std::vector<bool> placed(from.size(), false);
    // A join inside the list is one entry: in parentheses.
    for (std::size_t i = 0; i < from.size(); ++i) {
      if (b.from[i]->kind == sql::TableRef::Kind::kJoin) from[i] = "(" + from[i] + ")";
    }
    bool first = true;
    for (std::size_t i = 0; i < from.size(); ++i) {
      if (joined.count(static_cast<int>(i))) continue;
      from_list += (first ? "" : " CROSS JOIN ") + from[i];
      first = false;
      placed[i] = true;
    }
    for (std::size_t done = 0; done < joined.size();) {
      bool progress = false;
      for (auto& [k, conditions] : joined) {
        if (placed[static_cast<std::size_t>(k)]) continue;
        bool ready = true;
        for (int n : needs[k]) ready = ready && placed[static_cast<std::size_t>(n)];
        if (!ready) continue;
        std::string on;
        for (const std::string& c : conditions) on += (on.empty() ? "" : " AND ") + c;
        from_list += (first ? "" : " LEFT JOIN ") + from[static_cast<std::size_t>(k)] +
                     (first ? "" : " ON " + on);
        if (first) where += (where.empty() ? "" : " AND ") + on;
        first = false;
        placed[static_cast<std::size_t>(k)] = true;
        progress = true;
        ++done;
      }
      if (!progress) throw ora::OuterJoinedToEachOther();
    }
  }
  std::string limit = rows >= 0 ? " LIMIT " + std::to_string(rows) : "";
  if (!limit.empty() && (grouped || b.distinct)) {
    // ROWNUM counts the rows before they are grouped or made distinct: the
    // first rows of the FROM and WHERE are what the block reads.
    from_list = RownumRows(b, scope, from_list, where, limit);
    where.clear();
    limit.clear();
  }
  std::string out = b.distinct ? "SELECT DISTINCT " : "SELECT ";
  // The output column each item starts at (a * stands for several).
  std::size_t position = 0;
  bool positions_known = true;
  for (std::size_t i = 0; i < b.items.size(); ++i) {
    const sql::SelectItem& item = b.items[i];
    const Expr& e = *item.expr;
    if (i) out += ", ";
    if (e.kind == ExprKind::kStar) {
      // Every column by name: the server's * would show the ROWID column.
      std::string list;
      bool known = true;
      for (const ScopeItem& s : scope.items) {
        if (!e.names.empty() && s.exposed != e.names.back()) continue;
        known = known && !s.columns.empty();
        for (const ColumnKind& c : s.columns) {
          list += (list.empty() ? "" : ", ") + Ident(s.exposed) + "." + Ident(c.name);
          if (names) names->push_back(c.name);
        }
      }
      if (!known || list.empty()) unresolved = true;
      out += known && !list.empty() ? list : e.names.empty() ? "*" : Ident(e.names.back()) + ".*";
      for (const ScopeItem& s : scope.items) {
        if (e.names.empty() || s.exposed == e.names.back()) position += s.columns.size();
      }
      positions_known = positions_known && known;
      continue;
    }
    std::string name = sql::SelectItemName(item, env_.source);
    if (IsRownum(e)) {
      // Rows numbered as they are read, before they are sorted. A grouped
      // block's rows are its groups: ROWNUM is none of their values.
      if (grouped) throw b.group_by.empty() ? ora::NotSingleGroup() : ora::NotGroupBy();
      out += "(row_number() OVER ())::numeric AS " + Ident(name);
    } else if (IsRowid(e)) {
      // Oracle's ROWID is a text.
      if (names == top_names_ && positions_known) rowid_columns.push_back(position);
      out += "(" + Expression(e, scope).sql + ")::text AS " + Ident(name);
    } else {
      Tx t = Expression(e, scope);
      if (columns_out && e.kind == ExprKind::kBind && t.kind == Kind::kUnknown) {
        // A bind of no type (a NULL) in a sub-query the statement reads
        // from: the server makes its column a text, and so it is written,
        // converted where it meets a number or a date, as Oracle does.
        t.sql = "(" + t.sql + ")::text";
        t.kind = Kind::kText;
      }
      if (names == top_names_ && positions_known) {
        // What Oracle's describe says of it, where the server cannot tell.
        Described d;
        if (t.char_literal) {
          d.type = static_cast<int>(OraType::kChar);
          d.size = t.size;
        } else if (t.kind == Kind::kText && t.size > 0) {
          d.type = static_cast<int>(OraType::kVarchar2);
          d.size = t.size;
        }
        d.not_null = t.not_null;
        described.emplace_back(position, d);
      }
      if (t.null_literal && null_kinds && positions_known && position < null_kinds->size() &&
          (*null_kinds)[position] != Kind::kUnknown) {
        t.sql = "NULL::" + KindType((*null_kinds)[position]);
      }
      if (kinds_out && positions_known) {
        if (kinds_out->size() <= position) kinds_out->resize(position + 1, Kind::kUnknown);
        (*kinds_out)[position] = t.null_literal ? Kind::kUnknown : t.kind;
        if (binds_out) {
          if (binds_out->size() <= position) binds_out->resize(position + 1, false);
          (*binds_out)[position] = e.kind == ExprKind::kBind;
        }
      }
      if (columns_out && positions_known) {
        if (columns_out->size() <= position) columns_out->resize(position + 1);
        (*columns_out)[position] = {name,
                                    t.null_literal ? Kind::kUnknown : t.kind,
                                    TextSize(t),
                                    {},
                                    false,
                                    t.null_literal,
                                    IsParameter(t.sql)};
      }
      if (t.kind == Kind::kText && e.kind != ExprKind::kName &&
          std::find(view_blocks_.begin(), view_blocks_.end(), &b) != view_blocks_.end()) {
        // The server types a computed text (TRIM, ||, RPAD, ...) of a view
        // or a new table as its unbounded text, which describes as a CLOB;
        // Oracle's is a VARCHAR2. A column named as it is keeps its type.
        t.sql = "(" + t.sql + ")::varchar";
      }
      if (targets.columns && positions_known && position < targets.columns->size()) {
        const ColumnKind& c = (*targets.columns)[position];
        if (t.null_literal) t.sql = "NULL::" + KindType(c.kind);
        t.sql = Stored(*this, t, c, targets.schema, targets.table);
      }
      out += t.sql + " AS " + Ident(name);
    }
    ++position;
    if (names) names->push_back(name);
  }
  if (hidden_order) {
    const std::vector<sql::OrderItem>* order = hidden_order;
    for (std::size_t k = 0; k < order->size(); ++k) {
      const Expr& o = *(*order)[k].expr;
      if (o.kind == ExprKind::kNumber || (o.kind == ExprKind::kName && o.names.size() == 1)) {
        continue;
      }
      out += ", " + Expression(o, scope).sql + " AS " + Ident("ost$order" + std::to_string(k + 1));
    }
  }
  if (!from.empty()) out += " FROM " + from_list;
  if (!where.empty()) out += " WHERE " + where;
  if (!b.group_by.empty()) {
    out += " GROUP BY ";
    for (std::size_t i = 0; i < b.group_by.size(); ++i) {
      out += (i ? ", " : "") + Expression(*b.group_by[i], scope).sql;
    }
  }
  if (b.having) out += " HAVING " + Expression(*b.having, scope).sql;
  // ROWNUM counts rows before they are sorted: the limit comes first.
  if (!limit.empty()) out = "SELECT * FROM (" + out + limit + ") AS ost_rownum";
  return out;
}

}  // namespace engine::internal::pg
