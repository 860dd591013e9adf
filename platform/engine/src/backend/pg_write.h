// The SQL writer's working parts, shared by its units: a written expression
// (Tx), the scopes of names a query opens, and the Writer itself. The
// writer's units are pg_sql.cpp (names, types, helpers, the keys of stored
// calls), pg_write_query.cpp (queries), pg_write_expr.cpp (expressions),
// pg_write_function.cpp (function calls) and pg_write_statement.cpp (the
// entry points, DML). Nothing outside the writer includes it.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backend/pg_sql.h"

namespace engine::internal::pg {

using sql::Expr;
using sql::ExprKind;

struct Tx {
  std::string sql;
  Kind kind = Kind::kUnknown;
  // What Oracle's describe says where the server's would differ: a text's
  // characters (0: not known), never NULL, a CHAR literal, a NULL literal.
  int size = 0;
  bool not_null = false;
  bool char_literal = false;
  bool null_literal = false;
  bool fixed = false;  // a CHAR(size) column's value (the server's drops its blanks as text)
};

// The characters of a UTF-8 text.
int Utf8Chars(const std::string& s);
// The widest text TO_CHAR(date, format) makes.
int DateTextSize(const std::string& format);

// A text of `size` characters (a number as text: Oracle's 40).
inline int TextSize(const Tx& t) { return t.kind == Kind::kNumber ? 40 : t.size; }

struct ScopeItem {
  std::string exposed;  // the name columns are qualified with
  std::string schema;
  std::vector<ColumnKind> columns;
  bool has_rowid = false;  // a table of the engine's (kRowidColumn)
  std::string sql_name{};  // a WITH item's name in the written SQL, when not `exposed`
};

// A table's scope item from its columns as the server lists them: its ROWID
// column is the ROWID pseudo-column, not one of the columns.
ScopeItem TableItem(std::string exposed, std::string schema, std::vector<ColumnKind> columns);

struct Scope {
  std::vector<ScopeItem> items;
  const Scope* outer = nullptr;
};

[[noreturn]] void NotOnServer(const std::string& what);
// The server type of a value of `kind` (text where it is not known).
std::string KindType(Kind kind);
// The type family Oracle's ORA-00932 names for a value of `kind`.
const char* KindName(Kind kind);
// Whether `sql` is a bare parameter ($n), which the server types by its use.
bool IsParameter(const std::string& sql);
// Whether `sql` is a text literal as Literal writes it (a quote inside doubled).
bool IsLiteral(const std::string& sql);
// SCHEMA.TABLE or TABLE (of the current schema) apart; a name of more parts
// names no table, as on the file.
void SplitTableName(const sql::Name& name, const Env& env, std::string* schema, std::string* table);

class Writer;
// A value stored into a column (below).
std::string Stored(const Writer& w, const Tx& v, const ColumnKind& column,
                   const std::string& schema, const std::string& table);

class Writer {
 public:
  explicit Writer(const Env& env) : env_(env) {}

  std::string Query(const sql::Query& q, const Scope* outer, std::vector<std::string>* names);
  Tx Expression(const Expr& e, const Scope& scope);
  bool uses_now = false;
  // Set where a name is written as it stands, resolved by nothing the
  // writer knows (a table the catalogue did not find, a column of none of
  // the tables in scope): only the server can tell whether it exists.
  bool unresolved = false;
  // The select list of the statement's own query (not a sub-query's), and
  // the positions of its ROWID columns.
  const std::vector<std::string>* top_names_ = nullptr;
  // The blocks whose items are the columns of a view or of CREATE TABLE …
  // AS (the DDL's query and the terms of its compound).
  std::vector<const sql::SelectBlock*> view_blocks_;
  std::vector<std::size_t> rowid_columns;
  std::vector<std::pair<std::size_t, Described>> described;
  // The target columns of INSERT … SELECT with its table: the blocks of
  // the query (not of its sub-queries) store their items as the columns
  // take them, so a NULL of a set operation is the column's type.
  struct Targets {
    const std::vector<ColumnKind>* columns = nullptr;
    std::string schema, table;
  };
  Targets insert_targets_;
  // MERGE; `probe` is set to a query that makes the same calls of stored
  // functions on the same rows and writes nothing (Text::probe).
  std::string Merge(const sql::MergeStmt& m, std::string* probe);
  // The session's NLS_DATE_FORMAT as a server format.
  // `parse`: for reading a text (to_timestamp), else for writing one.
  std::string NlsMask(bool parse) const {
    return Mask({Literal(env_.nls_date_format), Kind::kText}, parse);
  }
  // A text read as a date in the session's NLS_DATE_FORMAT.
  std::string NlsDate(const std::string& text) const {
    return ToDate(text, {Literal(env_.nls_date_format), Kind::kText}, false);
  }
  std::string AsText(const Tx& t) const;
  // `v` converted to `kind` as Oracle converts a result to the type of the
  // first (NVL, DECODE): a text read as a number or a date, a number or a
  // date as its text; unchanged when of that kind or unknown.
  Tx Converted(const Tx& v, Kind kind) const;
  // A CHAR column's value as a text with its blanks.
  static std::string Padded(const Tx& t);
  // A text read as a number with the session's decimal character.
  std::string ToNumber(const std::string& text) const {
    if (env_.decimal_char == '.') return "(" + text + ")::numeric";
    // ost.nls_number takes a text (its '.' no decimal point, so no number)
    // or what is a number already (a column of a WITH, whose kind the
    // writer does not know).
    return "ost.nls_number(" + text + ", " + Literal(std::string(1, env_.decimal_char)) + ")";
  }

 private:
  // While a WHERE condition with (+) is written: the FROM entries (by their
  // top-level index in `scope`) its columns read, and those it marks.
  struct OuterMarks {
    const Scope* scope = nullptr;
    const std::vector<int>* top_of = nullptr;  // scope item -> FROM entry
    std::set<int> read, marked;
  };
  OuterMarks* marks_ = nullptr;
  // The named sub-queries of the WITH clauses around, with their columns.
  std::vector<ScopeItem> ctes_;
  std::vector<int> top_of_;  // of the block being written
  int subqueries_ = 0;       // sub-queries in FROM named so far
  // Brings `a` and `b` together as Oracle's comparison does: a text meeting
  // a number is read as a number, a text meeting a date as a date.
  void Coerce(Tx& a, Tx& b) const;
  std::string Mask(const Tx& format, bool parse) const;
  // TO_CHAR(number, format) with D and G as the two characters `chars` (a
  // literal).
  std::string NumberText(const std::string& number, const Tx& format,
                         const std::string& chars) const;
  // TO_DATE(text, format): `format` is Oracle's model (as SQL); the text is
  // checked against it first (ost.date_check) so that a field out of range
  // fails with Oracle's code naming it. A text that is the same for every
  // row (a literal or a bind) is read once.
  std::string ToDate(const std::string& text, const Tx& format, bool once) const;
  std::string Block(const sql::SelectBlock& b, const Scope* outer, std::vector<std::string>* names);
  std::string From(const sql::TableRef& ref, Scope& scope);
  std::string Table(const sql::Name& name, std::string* schema, std::string* table) const;
  // `block`: the one block of the query, whose select items an ORDER BY
  // expression that repeats one names by position (the ORDER BY is written
  // outside the block's scope).
  std::string Order(const std::vector<sql::OrderItem>& items, const Scope& scope,
                    const sql::SelectBlock* block = nullptr);
  Tx Name(const Expr& e, const Scope& scope);
  // Notes that column `column` of scope item `item` of `scope` is read.
  void Read(const Scope& scope, std::size_t item, bool marked);
  Tx Function(const Expr& e, const Scope& scope);
  // A call of a stored function `name` with the arguments of `e` (a
  // function call, or a name without them), evaluated by the engine before
  // the statement (Text::calls); nullopt when `name` names none.
  std::optional<Tx> StoredFunctionCall(const Expr& e, const sql::Name& name, const Scope& scope);

 public:
  std::vector<StoredCall> calls;
  bool row_calls = false;  // a call whose arguments the row gives
  // The NEXTVALs written (their text, the sequence's literal name).
  std::map<std::string, std::string> nextvals;

 private:
  Tx Binary(const Expr& e, const Scope& scope);
  // `e` written as `written`, where a condition is wanted: a PL/SQL BOOLEAN
  // there is a bind of 1 or 0.
  static std::string Condition(const Expr& e, const Tx& written) {
    if (e.kind != ExprKind::kBind) return written.sql;
    return "((" + written.sql + ")::numeric <> 0)";
  }
  std::string Over(const sql::WindowSpec& w, const Scope& scope);
  std::vector<Tx> Args(const Expr& e, const Scope& scope) {
    std::vector<Tx> out;
    for (const auto& a : e.args) out.push_back(Expression(*a, scope));
    return out;
  }

  // A recursive WITH item (anchor UNION ALL member) with Oracle's checks
  // and its walk stopped at a repeated row: ORA-32044, or the CYCLE mark.
  std::string RecursiveWith(const sql::WithItem& w, const Scope* outer);

  const Env& env_;
  // The next block Block writes notes its items' names, kinds and text sizes.
  std::vector<ColumnKind>* block_columns_ = nullptr;
  Targets block_targets_;  // of the block Block writes next
  // The next block Block writes notes the kinds of its items here (unknown
  // for a NULL), and writes a NULL item as the kind block_nulls_ gives.
  std::vector<Kind>* block_kinds_ = nullptr;
  // Beside block_kinds_: which columns are binds (a set operation does not
  // check their types, as Oracle does not know them).
  std::vector<bool>* block_binds_ = nullptr;
  // The NEXTVAL and CURRVAL references of each sequence drawn in the
  // statement ("SCHEMA.NAME"), and the sites written so far.
  std::optional<std::map<std::string, int>> sequences_drawn_;
  std::map<std::string, int> sequence_sites_;
  // The ORDER BY of a DISTINCT block whose expressions Block selects too.
  const std::vector<sql::OrderItem>* distinct_order_ = nullptr;
  const std::vector<Kind>* block_nulls_ = nullptr;

 public:
  // SCHEMA.TABLE in the FROM or as a target, `AS alias` after it when there
  // is one: a global temporary table is the session's own copy of it,
  // under the table's name.
  std::string TableSql(const std::string& schema, const std::string& table,
                       const std::string& alias) {
    std::string key = schema + "." + table;
    if (std::find(tables.begin(), tables.end(), key) == tables.end()) tables.push_back(key);
    if (env_.temp_table) {
      if (auto copy = env_.temp_table(schema, table)) {
        temp_tables.emplace_back(schema, table);
        return *copy + " AS " + Ident(alias.empty() ? table : alias);
      }
    }
    if (env_.calls_functions && env_.calls_functions(schema, table)) row_calls = true;
    return Ident(schema) + "." + Ident(table) + (alias.empty() ? "" : " AS " + Ident(alias));
  }
  std::vector<std::pair<std::string, std::string>> temp_tables;
  std::vector<std::string> tables;  // SCHEMA.TABLE of each table written
};

}  // namespace engine::internal::pg
