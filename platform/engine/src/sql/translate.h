// The translator's working parts, shared by its units: a translated
// expression (Tx), the scopes of names a query opens, the conversions Oracle
// makes between numbers, dates and texts, and the Translator itself. The
// translator's units are translator.cpp (types, names, entry points),
// translate_expr.cpp (expressions), translate_function.cpp (function calls),
// translate_query.cpp (queries) and translate_dml.cpp (INSERT, UPDATE,
// DELETE, MERGE). Nothing outside the translator includes it.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sql/grouping.h"
#include "sql/translator.h"

namespace engine::internal::translate {

using sql::Expr;
using sql::ExprKind;

// --- types ------------------------------------------------------------------

ColumnDesc NumberType();
ColumnDesc DateType();
ColumnDesc TextType(int size, OraType type = OraType::kVarchar2);
// The type of column `c` of SCHEMA.TABLE, with its origin.
ColumnDesc FromColumn(const ColumnInfo& c, const std::string& schema, const std::string& table);
bool IsText(const ColumnDesc& d);
inline bool IsNumber(const ColumnDesc& d) { return d.type == OraType::kNumber; }
inline bool IsDate(const ColumnDesc& d) { return d.type == OraType::kDate; }
// An expression's type with the origin dropped (it is computed).
ColumnDesc Computed(ColumnDesc d, bool nullable = true);
// The characters of a UTF-8 text.
int Utf8Length(const std::string& s);

// A translated expression: its SQLite text and its Oracle type.
struct Tx {
  std::string sql;
  ColumnDesc type;
  bool null_literal = false;
};

// A call of a stored function, or nullopt when there is none of that name.
// `arg_names` as Expr::arg_names.
std::optional<Tx> StoredCall(TranslateEnv& env, const sql::Name& name, const std::vector<Tx>& args,
                             const std::vector<std::string>& arg_names = {});

// `t` as a number or a date; ORA-00932 for a date meeting a number.
std::string ToNumberSql(const Tx& t);
std::string ToDateSql(const Tx& t);
// Text as TO_CHAR would give it; numbers are left to the ora_ text functions,
// which read them as Oracle does, except where `force` asks for text.
std::string ToTextSql(const Tx& t, bool force = false);
// Brings `b` to the type of `a` as Oracle's comparison does (a text meeting
// a number or a date is converted to it).
void CoercePair(Tx& a, Tx& b);
// Converts `v` to the type `target` for a result that must have one type
// (NVL, DECODE, CASE branches).
std::string ConvertTo(const Tx& v, const ColumnDesc& target);

// ORA-00932 "inconsistent datatypes: expected X got Y" when `got` is not of
// the type family of `expected` (numbers, dates, texts, BLOBs), as Oracle
// requires of the branches of a CASE; a NULL fits any.
void RequireSameFamily(const Tx& expected, const Tx& got);

// --- scopes -----------------------------------------------------------------

struct ScopeItem {
  std::string exposed;              // the name Oracle qualifies columns with
  std::string schema;               // for SCHEMA.TABLE.COLUMN
  std::string sql_alias;            // the alias in the SQLite text
  std::vector<ColumnDesc> columns;  // name = column name
  bool has_rowid = false;
  int top_index = 0;      // index of the comma-separated FROM entry it belongs to
  bool remapped = false;  // columns read through the ROWNUM wrapper
  int item_number = 0;
  // Columns of a JOIN ... USING that an unqualified name or * reads from the
  // left side only.
  std::set<std::string> using_hidden;
};

struct Scope {
  std::vector<ScopeItem> items;
  Scope* outer = nullptr;
  std::set<int>* touched = nullptr;  // items whose columns were used
  bool saw_outer_mark = false;
  bool allow_rownum = false;  // ROWNUM in a select list
};

struct Cte {
  std::string name;
  std::vector<ColumnDesc> columns;
};

using sql::IsAggregateName;
// Whether `e` holds an aggregate, an analytic call (OVER), a ROWNUM, a (+).
bool HasAggregate(const Expr& e);
bool HasWindow(const Expr& e);
bool IsRownum(const Expr& e);
bool MentionsRownum(const Expr& e);
bool HasOuterMark(const Expr& e);

// A scalar sub-query that may return several rows: SQLite would take the
// first, Oracle raises ORA-01427. Such a query is run as an aggregate over
// its own rows (count and value), which keeps it correlated. Queries that
// group, sort, limit or aggregate already are left as they are.
bool NeedsSingleRowCheck(const sql::Query& q);

// The operands of a chain of ANDs, in order.
void SplitConjuncts(const Expr* e, std::vector<const Expr*>& out);

class Translator {
 public:
  explicit Translator(TranslateEnv& env) : env_(env) {}

  struct QueryResult {
    std::string sql;
    std::vector<ColumnDesc> columns;
    // Per column: a NULL or a bind, which takes the type of the column of
    // another branch of a set operation (shorter than `columns`: typed).
    std::vector<bool> untyped;
  };

  QueryResult Query(const sql::Query& q, Scope* outer, bool positional = false);
  Tx Expression(const Expr& e, Scope& scope);
  std::string Condition(const Expr& e, Scope& scope) { return Expression(e, scope).sql; }
  std::string BindSql(const std::string& name, ColumnDesc* type);
  const TableInfo& ResolveTable(const sql::Name& name, std::string* exposed);

  std::vector<Cte> ctes_;
  // The recursive member of a recursive WITH while it is translated: its
  // block, the alias of its one reference to the WITH name (FromItem sets
  // it) and what Block adds to its select list and WHERE (the walk's path).
  struct RecursiveMember {
    const sql::WithItem* item = nullptr;
    const sql::SelectBlock* block = nullptr;
    std::string alias;
    int references = 0;
    std::vector<std::size_t> keys;  // the columns a repeated row is told by
  };
  RecursiveMember* recursive_ = nullptr;
  const sql::SelectBlock* current_block_ = nullptr;
  // One entry of a WITH clause ("name"(cols) AS (...)), its Cte pushed.
  std::string WithEntry(const sql::WithItem& w, Scope* outer, bool* recursive);
  // The next Block is a scalar sub-query checked for a single row.
  bool single_row_next_ = false;

  // A WHERE clause taken apart: the LIMIT its ROWNUM conditions make, its
  // plain conditions, and the (+) conditions by the FROM entry (top index)
  // they outer-join, with the entries each of those reads.
  struct WhereClause {
    std::string limit;
    std::vector<std::string> parts;
    std::map<int, std::vector<std::string>> outer_conditions;
    std::map<int, std::set<int>> outer_needs;
  };
  WhereClause Where(const Expr* condition, Scope& scope);
  QueryResult Block(const sql::SelectBlock& b, const std::vector<sql::OrderItem>* order,
                    Scope* outer, bool positional);
  std::string FromItem(const sql::TableRef& ref, Scope& scope, int top_index);
  // ORA-00979 / ORA-00937 for a grouped block that reads an ungrouped column
  // of `scope` (its FROM) in its select list, HAVING or ORDER BY.
  void CheckGrouping(const sql::SelectBlock& b, const std::vector<sql::OrderItem>* order,
                     Scope& scope);
  std::string OrderList(const std::vector<sql::OrderItem>& items, Scope& scope,
                        const std::vector<ColumnDesc>* outputs);
  Tx Name(const Expr& e, Scope& scope);
  Tx Function(const Expr& e, Scope& scope);
  // Function() of the translated arguments `a`, passed by position.
  Tx Call(const Expr& e, const std::vector<Tx>& a, Scope& scope);
  // COUNT, SUM, ..., LISTAGG and the analytic functions; nullopt for
  // another name. `over` is the call's OVER clause translated.
  std::optional<Tx> Aggregate(const Expr& e, const std::vector<Tx>& a, const std::string& over,
                              Scope& scope);
  // NVL, NVL2, COALESCE, NULLIF, DECODE, GREATEST and LEAST; nullopt for
  // another name.
  std::optional<Tx> ValueChoice(const std::string& f, const std::vector<Tx>& a);
  // A scalar function of the library's catalog (by its Oracle `name`), or a
  // stored function.
  Tx LibraryCall(const Expr& e, const std::vector<Tx>& a, const std::string& name);
  Tx OperatorChain(const Expr& e, Scope& scope);
  Tx Comparison(const Expr& e, Scope& scope);
  Tx Case(const Expr& e, Scope& scope);
  std::string Over(const sql::WindowSpec& w, Scope& scope);
  std::optional<Tx> FindColumn(const std::string& qualifier_schema, const std::string& qualifier,
                               const std::string& column, Scope& scope);

  TranslateEnv& env_;
  // The NEXTVAL and CURRVAL sites of each sequence ("SCHEMA.NAME") written so far.
  std::map<std::string, int> sequence_sites_;
  std::optional<std::map<std::string, int>> sequences_drawn_;
  // The tables ResolveTable found (SQLite names, each once).
  std::vector<std::string> tables_;
};

}  // namespace engine::internal::translate
