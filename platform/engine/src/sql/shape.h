// The checks Oracle makes of a statement's shape before it reads a table
// (they need no catalog, so both backends get them from the parse), and the
// one rewrite of a shape the backends do not run as written.
#pragma once

#include "sql/ast.h"

namespace engine::sql {

// Raises Oracle's error for a statement whose shape is wrong, whatever its
// tables hold:
// - ORA-00934 "group function is not allowed here": an aggregate in a
//   WHERE, a GROUP BY, a join's ON, or the SET, VALUES or WHERE of DML;
// - ORA-01789: branches of a set operation with different numbers of
//   columns (branches that select `*` are left to the translation);
// - ORA-01785: ORDER BY a position beyond the select list;
// - ORA-01791 "not a SELECTed expression": SELECT DISTINCT ordered by what
//   its select list does not give;
// - ORA-25154: a column of JOIN ... USING written with a table qualifier;
// - ORA-00978: an aggregate of an aggregate without GROUP BY.
// Then rewrites each grouped block whose select list takes aggregates of
// aggregates (`MAX(SUM(x)) ... GROUP BY g`) into a block over the grouped
// one, which neither SQLite nor PostgreSQL takes nested.
void CheckShape(Statement& st);

}  // namespace engine::sql
