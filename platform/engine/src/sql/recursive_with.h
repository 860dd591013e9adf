// Oracle's rules for a WITH item that reads itself (recursive subquery
// factoring), on the syntax tree, shared by the file's translator and the
// server's writer: which item is recursive, the checks of its form, and the
// columns that tell a repeated row of the walk.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sql/ast.h"

namespace engine::sql {

// Whether `q` reads the table `name` (no schema) anywhere: its FROM, its
// sub-queries in FROM or in expressions, its WITH items.
bool NamesTable(const Query& q, const std::string& name);
// The same for an expression (its sub-queries).
bool NamesTable(const Expr& e, const std::string& name);

// The name a FROM entry exposes for the table `name` (its alias, or the
// name), or empty when it is not that table or a join holding it.
std::string ExposedName(const TableRef& t, const std::string& name);

// The recursive member of `w` (a WITH item that names itself) after Oracle's
// checks of its form: ORA-32039 without a column list, ORA-32040 without
// UNION ALL, ORA-32041 for more than two branches, ORA-32043 when the first
// branch reads the item, ORA-32486 when the member is not one query block.
const SelectBlock& RecursiveMember(const WithItem& w);

// The columns (positions in w.columns) whose values tell a row of the walk
// that repeats an ancestor. With CYCLE: its columns (ORA-00904 for one not
// in the list, ORA-00957 for a mark column that is one of them). Without:
// the columns the member's conditions read from the walk, all of them when
// they read none.
std::vector<std::size_t> CycleKeys(const WithItem& w, const SelectBlock& member);

}  // namespace engine::sql
