// The grouped query block's check (grouping.h).
#include "sql/grouping.h"

#include "ora_errors.h"

namespace engine::sql {

// The match is on the exact upper-case spelling, which is how unquoted names are held, so a quoted
// "sum" in lower case is not an aggregate.
bool IsAggregateName(const std::string& n) {
  return n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX" || n == "LISTAGG" ||
         n == "WM_CONCAT";
}

// Compares node by node, arguments pairwise in order, so A + B does not match B + A. The source
// span is not compared, so spacing and parentheses make no difference.
bool SameTree(const Expr& a, const Expr& b, const NamesMatch& names) {
  if (a.kind != b.kind || a.text != b.text || a.negated != b.negated || a.distinct != b.distinct ||
      a.star != b.star || a.has_operand != b.has_operand || a.has_else != b.has_else ||
      a.args.size() != b.args.size() || a.arg_names != b.arg_names || a.query || b.query ||
      a.over || b.over || !a.within_group.empty() || !b.within_group.empty()) {
    return false;
  }
  // Only column-like names go to the callback, which may take T.COL and COL as one; a function's
  // name must match part for part.
  if (a.kind == ExprKind::kName ? !names(a, b) : a.names != b.names) return false;
  for (std::size_t i = 0; i < a.args.size(); ++i) {
    if (!a.args[i] || !b.args[i]) {
      if (a.args[i] || b.args[i]) return false;
      continue;
    }
    if (!SameTree(*a.args[i], *b.args[i], names)) return false;
  }
  return true;
}

namespace {

// With OVER the call is analytic and runs on the grouped rows, so its arguments must themselves be
// grouped. A dotted name such as PKG.SUM is never an aggregate here.
bool IsAggregateCall(const Expr& e) {
  return e.kind == ExprKind::kFunction && !e.over && e.names.size() == 1 &&
         IsAggregateName(e.names[0]);
}

// Keeps references only, so the block and the column callback must outlive the check.
class GroupCheck {
 public:
  GroupCheck(const SelectBlock& block, const ColumnIdentity& column)
      : block_(block), column_(column) {}

  // Whether `e` reads only grouped expressions, aggregates and what is no
  // column of the block.
  bool Grouped(const Expr& e) const {
    // Tried at every level before going down: with GROUP BY A + 1, the item (A + 1) * 2 passes
    // because its left operand matches whole, though A alone would fail.
    for (const auto& g : block_.group_by) {
      if (Same(e, *g)) return true;
    }
    if (IsAggregateCall(e)) return true;
    switch (e.kind) {
      case ExprKind::kName:
        return !column_(e);
      case ExprKind::kStar:
        return false;
      default:
        break;
    }
    // Literals and binds have no arguments and so count as grouped.
    for (const auto& a : e.args) {
      if (a && !Grouped(*a)) return false;
    }
    if (e.over) {
      for (const auto& p : e.over->partition_by) {
        if (!Grouped(*p)) return false;
      }
      for (const OrderItem& o : e.over->order_by) {
        if (!Grouped(*o.expr)) return false;
      }
    }
    return true;
  }

  void Require(const Expr& e) const {
    if (Grouped(e)) return;
    throw block_.group_by.empty() ? ora::NotSingleGroup() : ora::NotGroupBy();
  }

 private:
  // Whether `a` and `b` are one expression: the same tree, names of the
  // block's columns compared by the column they read.
  bool Same(const Expr& a, const Expr& b) const {
    return SameTree(a, b, [&](const Expr& x, const Expr& y) {
      auto cx = column_(x), cy = column_(y);
      // A column never equals a name that is no column, since an empty identity differs from any
      // value.
      if (cx || cy) return cx == cy;
      return x.names == y.names;
    });
  }

  const SelectBlock& block_;
  const ColumnIdentity& column_;
};

// Whether the ORDER BY item names a select-list item by position or alias.
bool NamesSelectItem(const Expr& e, const SelectBlock& block) {
  if (e.kind == ExprKind::kNumber) return true;
  if (e.kind != ExprKind::kName || e.names.size() != 1) return false;
  for (const SelectItem& item : block.items) {
    // An aliased item answers only to its alias; without one, only a bare one-part column name
    // counts.
    if (item.has_alias ? item.alias == e.names[0]
                       : item.expr->kind == ExprKind::kName && item.expr->names.size() == 1 &&
                             item.expr->names[0] == e.names[0]) {
      return true;
    }
  }
  return false;
}

}  // namespace

void CheckGrouping(const SelectBlock& block, const std::vector<OrderItem>* order,
                   const ColumnIdentity& column) {
  GroupCheck check(block, column);
  for (const SelectItem& item : block.items) check.Require(*item.expr);
  if (block.having) check.Require(*block.having);
  if (!order) return;
  for (const OrderItem& o : *order) {
    // A position or alias is skipped because its item has already passed the select-list loop.
    if (!NamesSelectItem(*o.expr, block)) check.Require(*o.expr);
  }
}

}  // namespace engine::sql
