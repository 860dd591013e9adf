// Oracle's rules for a recursive WITH item (recursive_with.h).
#include "sql/recursive_with.h"

#include <algorithm>
#include <set>

#include "ora_errors.h"

namespace engine::sql {

// Searches the syntax tree for reads of a WITH item by its own name, checks the form of an item
// that has them, and works out which columns mark a repeated row. The NamesTable overloads for
// expressions, FROM entries and queries call one another and stop at the first hit.
// RecursiveMember returns a reference into the item's own tree, so the block lives only as long as
// that tree. That block is the member CycleKeys expects, and the result is positions in w.columns,
// not names.
bool NamesTable(const Expr& e, const std::string& name) {
  if (e.query && NamesTable(*e.query, name)) return true;
  for (const auto& a : e.args) {
    if (a && NamesTable(*a, name)) return true;
  }
  return false;
}

namespace {

bool NamesTable(const TableRef& t, const std::string& name) {
  switch (t.kind) {
    case TableRef::Kind::kTable:
      // Only a one-part name can mean a WITH item: for the name T, FROM T matches and FROM S.T
      // does not.
      return t.name.size() == 1 && t.name[0] == name;
    case TableRef::Kind::kSubquery:
      return NamesTable(*t.query, name);
    case TableRef::Kind::kJoin:
      return NamesTable(*t.left, name) || NamesTable(*t.right, name) ||
             (t.on && NamesTable(*t.on, name));
  }
  return false;
}

// The columns of `columns` that `e` reads through `exposed` (or bare).
void ReadColumns(const Expr& e, const std::string& exposed, const std::vector<std::string>& columns,
                 std::set<std::size_t>& out) {
  // With the columns (ID, PARENT) exposed as R, both R.ID and a bare ID add position 0, while E.ID
  // adds nothing.
  if (e.kind == ExprKind::kName &&
      (e.names.size() == 1 || (e.names.size() == 2 && e.names[0] == exposed))) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i] == e.names.back()) out.insert(i);
    }
  }
  for (const auto& a : e.args) {
    if (a) ReadColumns(*a, exposed, columns, out);
  }
}

void ReadJoinColumns(const TableRef& t, const std::string& exposed,
                     const std::vector<std::string>& columns, std::set<std::size_t>& out) {
  if (t.kind != TableRef::Kind::kJoin) return;
  if (t.on) ReadColumns(*t.on, exposed, columns, out);
  ReadJoinColumns(*t.left, exposed, columns, out);
  ReadJoinColumns(*t.right, exposed, columns, out);
}

}  // namespace

bool NamesTable(const Query& q, const std::string& name) {
  for (const WithItem& w : q.with) {
    if (NamesTable(*w.query, name)) return true;
  }
  for (const auto& t : q.terms) {
    if (NamesTable(*t, name)) return true;
  }
  if (!q.block) return false;
  const SelectBlock& b = *q.block;
  for (const auto& f : b.from) {
    if (NamesTable(*f, name)) return true;
  }
  for (const auto& i : b.items) {
    if (NamesTable(*i.expr, name)) return true;
  }
  for (const Expr* e : {b.where.get(), b.having.get()}) {
    if (e && NamesTable(*e, name)) return true;
  }
  return false;
}

std::string ExposedName(const TableRef& t, const std::string& name) {
  // An alias replaces the table's name: FROM T X exposes X. The empty string doubles as "not
  // found", which is why the join case below can try its left side first and then its right.
  if (t.kind == TableRef::Kind::kTable && t.name.size() == 1 && t.name[0] == name) {
    return t.alias.empty() ? name : t.alias;
  }
  if (t.kind != TableRef::Kind::kJoin) return {};
  std::string left = ExposedName(*t.left, name);
  return left.empty() ? ExposedName(*t.right, name) : left;
}

const SelectBlock& RecursiveMember(const WithItem& w) {
  // anchor UNION ALL recursive member, with the column list Oracle requires.
  if (w.columns.empty()) throw ora::RecursiveWithColumns();
  const Query& q = *w.query;
  // A query of one plain block has no terms and so fails here. This test must come before the
  // reads of terms[0] and terms[1] below.
  if (q.terms.empty() || q.ops.empty() || q.ops[0] != SetOp::kUnionAll) {
    throw ora::RecursiveWithUnionAll();
  }
  if (q.terms.size() != 2) throw ora::RecursiveWithTwoBranches();
  if (NamesTable(*q.terms[0], w.name)) throw ora::RecursiveWithAnchor();
  const Query& member = *q.terms[1];
  if (!member.block || !member.with.empty()) throw ora::RecursiveWithUnsupported();
  return *member.block;
}

std::vector<std::size_t> CycleKeys(const WithItem& w, const SelectBlock& member) {
  std::vector<std::size_t> keys;
  // Keys keep the order of the CYCLE clause: with columns (ID, PARENT, LVL), CYCLE PARENT, ID
  // gives 1, 0.
  if (!w.cycle_columns.empty()) {
    // CYCLE c, ... SET mark TO 'Y' DEFAULT 'N': the mark is a column of its own.
    for (const std::string& c : w.cycle_columns) {
      auto it = std::find(w.columns.begin(), w.columns.end(), c);
      if (it == w.columns.end()) throw ora::InvalidIdentifier(c);
      keys.push_back(static_cast<std::size_t>(it - w.columns.begin()));
    }
    if (std::find(w.columns.begin(), w.columns.end(), w.cycle_mark) != w.columns.end()) {
      throw ora::DuplicateColumn();
    }
    return keys;
  }
  // Without CYCLE a row repeats an ancestor when it has its values in the
  // columns the member's conditions read from the walk (all of them when
  // they read none).
  std::string exposed;
  for (const auto& f : member.from) {
    if (exposed.empty()) exposed = ExposedName(*f, w.name);
  }
  // The set drops repeated reads and makes the resulting positions ascending.
  std::set<std::size_t> read;
  if (member.where) ReadColumns(*member.where, exposed, w.columns, read);
  for (const auto& f : member.from) ReadJoinColumns(*f, exposed, w.columns, read);
  keys.assign(read.begin(), read.end());
  if (keys.empty()) {
    for (std::size_t i = 0; i < w.columns.size(); ++i) keys.push_back(i);
  }
  return keys;
}

}  // namespace engine::sql
