// The check Oracle makes of a grouped query block (one with GROUP BY, HAVING
// or an aggregate in its select list): every column of the block read by its
// select list, HAVING or ORDER BY stands inside a GROUP BY expression or an
// aggregate. It works on the syntax tree; the caller says which names are
// the block's own columns, so it holds whatever SQL the block becomes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sql/ast.h"

namespace engine::sql {

// The identity of the column of the block's own FROM that a name
// expression reads (two spellings of one column give the same), or nullopt
// when the name is no such column (a column of an outer query, SYSDATE,
// USER, a sequence, a stored function without arguments).
// Whether `name` is an aggregate (COUNT, SUM, AVG, MIN, MAX, LISTAGG,
// WM_CONCAT).
bool IsAggregateName(const std::string& name);

// Whether `a` and `b` are one expression tree (a sub-query or a window is
// never one); `names` tells whether two name expressions are one.
using NamesMatch = std::function<bool(const Expr& a, const Expr& b)>;
bool SameTree(const Expr& a, const Expr& b, const NamesMatch& names);

using ColumnIdentity = std::function<std::optional<std::string>(const Expr& name)>;

// Raises ORA-00979 "not a GROUP BY expression" (ORA-00937 "not a
// single-group group function" when the block has no GROUP BY) for the
// first ungrouped column. `order` is the ORDER BY of a query of this one
// block (null otherwise); an ORDER BY position or select-list alias is
// taken as the item it names. Sub-queries are not looked into.
void CheckGrouping(const SelectBlock& block, const std::vector<OrderItem>* order,
                   const ColumnIdentity& column);

}  // namespace engine::sql
