// The shape checks and the nested aggregates' rewrite (shape.h).
#include "sql/shape.h"

#include <set>
#include <string>

#include "ora_errors.h"
#include "sql/grouping.h"

namespace engine::sql {

namespace {

// Walks a whole statement to raise shape errors that need no catalog, then turns aggregates of
// aggregates into a query over a grouped sub-query. ShapeCheck goes down through Query, Block,
// From and Value, and each sub-query it meets goes back through Query. Inner queries are therefore
// checked and rewritten before the query that holds them. Nest runs last in Query because it
// empties the block whose clauses the earlier checks read. The tree is changed in place, so an
// error in an outer query can leave inner ones already rewritten.
bool IsAggregate(const Expr& e) {
  return e.kind == ExprKind::kFunction && !e.over && e.names.size() == 1 &&
         IsAggregateName(e.names[0]);
}

// Whether `e` holds an aggregate outside its sub-queries and windows.
bool HoldsAggregate(const Expr& e) {
  // SUM(x) OVER () is not an aggregate here, and the walk stops at a window, so SUM(SUM(x)) OVER
  // () does not count either. Queries in e.query are not entered: WHERE x > (SELECT MAX(y) ...)
  // passes the check.
  if (IsAggregate(e)) return true;
  if (e.over) return false;
  for (const auto& a : e.args) {
    if (a && HoldsAggregate(*a)) return true;
  }
  return false;
}

// Whether `a` and `b` are one expression as written; a qualified and an
// unqualified name of one column are taken as one (the check that uses it
// refuses only what cannot be the same).
bool Same(const Expr& a, const Expr& b) {
  // A and T.A are taken as one column. T.A and U.A differ, and so do S.T.A and T.A, because when
  // both names are qualified they must match in full.
  return SameTree(a, b, [](const Expr& x, const Expr& y) {
    if (x.names == y.names) return true;
    return !x.names.empty() && !y.names.empty() && x.names.back() == y.names.back() &&
           (x.names.size() == 1 || y.names.size() == 1);
  });
}

bool SelectsStar(const SelectBlock& b) {
  for (const SelectItem& item : b.items) {
    if (item.expr && item.expr->kind == ExprKind::kStar) return true;
  }
  return false;
}

// The number of columns a query gives; -1 when a `*` leaves it to the
// catalog.
int ColumnCount(const Query& q) {
  // A set operation is counted by its first branch, followed down until a block is found. The -1
  // makes callers skip their checks on the number of columns.
  if (q.block) return SelectsStar(*q.block) ? -1 : static_cast<int>(q.block->items.size());
  return q.terms.empty() || !q.terms[0] ? -1 : ColumnCount(*q.terms[0]);
}

const SelectBlock* FirstBlock(const Query& q) {
  if (q.block) return q.block.get();
  return q.terms.empty() || !q.terms[0] ? nullptr : FirstBlock(*q.terms[0]);
}

// Whether the ORDER BY item of a DISTINCT block is computed from what the
// block selects.
bool Selected(const Expr& e, const SelectBlock& b) {
  // The whole expression is compared before its parts, so SELECT DISTINCT A+1 may be ordered by
  // A+1 even though A alone is not selected.
  for (const SelectItem& item : b.items) {
    if (item.expr && Same(e, *item.expr)) return true;
    if (e.kind == ExprKind::kName && e.names.size() == 1 && item.has_alias &&
        item.alias == e.names[0]) {
      return true;
    }
  }
  switch (e.kind) {
    case ExprKind::kName:
      return e.names.size() == 1 && (e.names[0] == "SYSDATE" || e.names[0] == "USER");
    case ExprKind::kStar:
      return false;
    case ExprKind::kSubquery:
    case ExprKind::kExists:
      return true;
    default:
      break;
  }
  // An aggregate or window call must match a select item as a whole. Having its arguments selected
  // is not enough: SELECT DISTINCT A ordered by SUM(A) is refused.
  if (IsAggregate(e) || e.over) return false;
  for (const auto& a : e.args) {
    if (a && !Selected(*a, b)) return false;
  }
  // An expression without arguments that reaches this point, such as a literal, depends on no
  // column and passes.
  return true;
}

// The names a FROM item exposes as qualifiers: its alias, else its table's
// name.
void Exposed(const TableRef& t, std::set<std::string>& out) {
  // A join exposes the names of both its sides, however deeply they are nested.
  if (t.kind == TableRef::Kind::kJoin) {
    if (t.left) Exposed(*t.left, out);
    if (t.right) Exposed(*t.right, out);
  } else if (!t.alias.empty()) {
    out.insert(t.alias);
  } else if (t.kind == TableRef::Kind::kTable && !t.name.empty()) {
    out.insert(t.name.back());
  }
}

struct UsingColumn {
  std::string column;
  std::set<std::string> qualifiers;
};

void UsingColumns(const TableRef& t, std::vector<UsingColumn>& out) {
  if (t.kind != TableRef::Kind::kJoin) return;
  if (t.left) UsingColumns(*t.left, out);
  if (t.right) UsingColumns(*t.right, out);
  if (t.using_columns.empty()) return;
  // The qualifiers cover every name exposed below this join. A JOIN B USING (ID) records ID with
  // {A, B}, so A.ID is refused later while C.ID is not.
  std::set<std::string> qualifiers;
  Exposed(t, qualifiers);
  for (const std::string& c : t.using_columns) out.push_back({c, qualifiers});
}

class ShapeCheck {
 public:
  void Statement(sql::Statement& st) {
    if (st.query) Query(*st.query);
    bool dml = st.kind == StmtKind::kInsert || st.kind == StmtKind::kUpdate ||
               st.kind == StmtKind::kDelete;
    for (auto& v : st.values) Value(v.get(), dml);
    for (SetClause& s : st.sets) Value(s.value.get(), dml);
    Value(st.where.get(), dml);
    if (st.merge) {
      MergeStmt& m = *st.merge;
      if (m.source) From(*m.source);
      Value(m.on.get(), true);
      for (SetClause& s : m.update_sets) Value(s.value.get(), true);
      Value(m.update_where.get(), true);
      for (auto& v : m.insert_values) Value(v.get(), true);
    }
  }

 private:
  // An expression of a place where aggregates are refused when `no_aggregate`.
  void Value(Expr* e, bool no_aggregate) {
    if (!e) return;
    if (no_aggregate && HoldsAggregate(*e)) throw ora::ByCode(934);
    SubQueries(*e);
  }

  void SubQueries(Expr& e) {
    if (e.query) Query(*e.query);
    for (auto& a : e.args) {
      if (a) SubQueries(*a);
    }
    // Window and WITHIN GROUP expressions are held apart from args, so without these loops the
    // queries inside them would go unchecked.
    if (e.over) {
      for (auto& p : e.over->partition_by) {
        if (p) SubQueries(*p);
      }
      for (OrderItem& o : e.over->order_by) {
        if (o.expr) SubQueries(*o.expr);
      }
    }
    for (OrderItem& o : e.within_group) {
      if (o.expr) SubQueries(*o.expr);
    }
  }

  void From(TableRef& t) {
    if (t.query) Query(*t.query);
    if (t.left) From(*t.left);
    if (t.right) From(*t.right);
    Value(t.on.get(), true);
  }

  void Query(sql::Query& q) {
    for (WithItem& w : q.with) {
      if (w.query) Query(*w.query);
    }
    int count = -1;
    if (q.block) {
      Block(*q.block, &q.order_by);
      count = ColumnCount(q);
    } else {
      for (auto& t : q.terms) {
        if (t) Query(*t);
      }
      count = ColumnCount(q);
      // The first branch sets the expected count. If it selects `*` the loop does not run, and a
      // later branch with `*` is passed over. Branches of 2 and 3 columns raise the error.
      for (std::size_t i = 1; i < q.terms.size() && count >= 0; ++i) {
        int other = q.terms[i] ? ColumnCount(*q.terms[i]) : -1;
        if (other >= 0 && other != count) throw ora::QueryBlockColumns();
      }
    }
    for (OrderItem& o : q.order_by) {
      if (!o.expr) continue;
      const Expr& e = *o.expr;
      // Only a whole number is a position; 1.5 and 1E0 are ordinary expressions. With 3 columns, 3
      // passes while 0 and 4 raise the error. The length test comes first because at most nine
      // digits always fit the int that std::stoi returns.
      if (count >= 0 && e.kind == ExprKind::kNumber && e.text.find_first_of(".eE") == e.text.npos) {
        if (e.text.size() > 9 || std::stoi(e.text) < 1 || std::stoi(e.text) > count) {
          throw ora::OrderByItemNumber();
        }
      }
      Value(o.expr.get(), false);
    }
    const SelectBlock* first = FirstBlock(q);
    // Testing q.block first also guarantees that `first` is not null, since FirstBlock then
    // returns that same block.
    if (q.block && first->distinct && !SelectsStar(*first)) {
      for (const OrderItem& o : q.order_by) {
        if (o.expr && o.expr->kind != ExprKind::kNumber && !Selected(*o.expr, *first)) {
          throw ora::ByCode(1791);
        }
      }
    }
    if (q.block) Nest(q);
  }

  void Block(SelectBlock& b, std::vector<OrderItem>* order) {
    for (auto& f : b.from) {
      if (f) From(*f);
    }
    for (SelectItem& item : b.items) Value(item.expr.get(), false);
    Value(b.where.get(), true);
    for (auto& g : b.group_by) Value(g.get(), true);
    Value(b.having.get(), false);
    std::vector<UsingColumn> using_columns;
    for (auto& f : b.from) {
      if (f) UsingColumns(*f, using_columns);
    }
    if (using_columns.empty()) return;
    auto check = [&](const Expr* e) {
      if (e) Qualified(*e, using_columns);
    };
    for (SelectItem& item : b.items) check(item.expr.get());
    check(b.where.get());
    for (auto& g : b.group_by) check(g.get());
    check(b.having.get());
    // ORDER BY belongs to the query, not the block, so the caller passes it in. The pointer must
    // not be null once a USING join is present.
    for (OrderItem& o : *order) check(o.expr.get());
    // ON conditions can sit at any level of a join tree, so the entries are walked with an
    // explicit stack.
    std::vector<const TableRef*> joins;
    for (auto& f : b.from) {
      if (f) joins.push_back(f.get());
    }
    while (!joins.empty()) {
      const TableRef* t = joins.back();
      joins.pop_back();
      check(t->on.get());
      if (t->left) joins.push_back(t->left.get());
      if (t->right) joins.push_back(t->right.get());
    }
  }

  static void Qualified(const Expr& e, const std::vector<UsingColumn>& columns) {
    if (e.kind == ExprKind::kName && e.names.size() >= 2) {
      // The qualifier is the part just before the column: T in both T.ID and S.T.ID.
      const std::string& qualifier = e.names[e.names.size() - 2];
      for (const UsingColumn& c : columns) {
        if (c.column == e.names.back() && c.qualifiers.count(qualifier)) throw ora::ByCode(25154);
      }
    }
    for (const auto& a : e.args) {
      if (a) Qualified(*a, columns);
    }
  }

  // --- aggregates of aggregates

  // Whether the block's select list takes an aggregate of an aggregate.
  static bool Nested(const Expr& e) {
    // The outermost aggregate decides for its branch: MAX(SUM(x)) is nested, SUM(x) is not. Other
    // expressions are searched through their arguments, so 1 + MAX(SUM(x)) is found too.
    if (IsAggregate(e)) {
      for (const auto& a : e.args) {
        if (a && HoldsAggregate(*a)) return true;
      }
      return false;
    }
    if (e.over) return false;
    for (const auto& a : e.args) {
      if (a && Nested(*a)) return true;
    }
    return false;
  }

  // `SELECT f(g(x)) ... GROUP BY k` becomes `SELECT f(c1) FROM (SELECT g(x)
  // c1 ... GROUP BY k)`: each inner aggregate and GROUP BY expression under
  // an outer aggregate is a column of the grouped block.
  void Nest(sql::Query& q) {
    SelectBlock& b = *q.block;
    bool nested = false;
    for (const SelectItem& item : b.items) nested = nested || (item.expr && Nested(*item.expr));
    if (!nested) return;
    if (b.group_by.empty()) throw ora::ByCode(978);
    auto inner = std::make_unique<SelectBlock>();
    // Outer compares expressions with b.group_by, so it must run before GROUP BY is moved into the
    // inner block below.
    for (SelectItem& item : b.items) Outer(*item.expr, b, *inner, false);
    inner->from = std::move(b.from);
    inner->where = std::move(b.where);
    inner->group_by = std::move(b.group_by);
    inner->having = std::move(b.having);
    auto grouped = std::make_unique<TableRef>();
    grouped->kind = TableRef::Kind::kSubquery;
    grouped->query = std::make_unique<sql::Query>();
    grouped->query->block = std::move(inner);
    grouped->alias = "OST$GROUPS";
    // A moved-from vector has no guaranteed content, so it is cleared before the grouped sub-query
    // becomes the only FROM entry.
    b.from.clear();
    b.from.push_back(std::move(grouped));
  }

  // Walks an item of the outer block: inside an outer aggregate, moves what
  // the groups give into the inner block.
  void Outer(Expr& e, const SelectBlock& b, SelectBlock& inner, bool in_aggregate) {
    if (in_aggregate) {
      bool grouped = IsAggregate(e);
      for (const auto& g : b.group_by) grouped = grouped || (g && Same(e, *g));
      if (grouped) {
        SelectItem item;
        // Numbering follows the columns already in the inner block, and every occurrence gets its
        // own: MAX(SUM(x)) - MIN(SUM(x)) makes OST$G1 and OST$G2, though both hold SUM(x).
        item.alias = "OST$G" + std::to_string(inner.items.size() + 1);
        item.has_alias = true;
        auto column = std::make_unique<Expr>();
        column->kind = ExprKind::kName;
        column->names = {"OST$GROUPS", item.alias};
        column->begin = e.begin;
        column->end = e.end;
        // The expression moves to the inner block and its old place is refilled with the column
        // name, so the outer aggregate now reads the group's value. The source positions were
        // copied above, before the move.
        item.expr = std::make_unique<Expr>(std::move(e));
        e = std::move(*column);
        inner.items.push_back(std::move(item));
        return;
      }
      // Under the outer aggregate, a column that is neither grouped nor inside an inner aggregate
      // has no value per group: y in MAX(SUM(x) + y) is refused.
      if (e.kind == ExprKind::kName || e.kind == ExprKind::kStar) throw ora::NotGroupBy();
    } else if (e.kind == ExprKind::kName || e.kind == ExprKind::kStar) {
      // The outer block returns one row over all groups, so even a GROUP BY column has no single
      // value there: SELECT k, MAX(SUM(x)) is refused.
      if (e.kind == ExprKind::kStar ||
          !(e.names.size() == 1 && (e.names[0] == "SYSDATE" || e.names[0] == "USER"))) {
        throw ora::NotSingleGroup();
      }
    }
    // Beside aggregates of aggregates, an aggregate of the rows has no one
    // value.
    if (!in_aggregate && IsAggregate(e) && !Nested(e)) throw ora::NotSingleGroup();
    bool aggregate = in_aggregate || IsAggregate(e);
    for (auto& a : e.args) {
      if (a) Outer(*a, b, inner, aggregate);
    }
  }
};

}  // namespace

void CheckShape(Statement& st) { ShapeCheck().Statement(st); }

}  // namespace engine::sql
