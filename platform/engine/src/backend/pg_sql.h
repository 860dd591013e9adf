// Oracle SQL for PostgreSQL: the parsed statement (sql/ast.h) written in the
// server's dialect with Oracle's answers where the two servers differ ('' is
// NULL, `||` ignores NULL, DUAL, NVL, DECODE, sequences, date arithmetic,
// numbers as exact decimals). Names are quoted as Oracle resolves them, so a
// table NAVIR.PESSOA is the server's "NAVIR"."PESSOA". What the server
// backend does not run yet fails with ORA-03001 naming it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/backend.h"
#include "engine/engine.h"
#include "sql/ast.h"

namespace engine::internal::pg {

// The kind of a value as the writer types expressions: enough to choose
// Oracle's conversions (a text meeting a number, date arithmetic, a number
// turned to text).
enum class Kind { kUnknown, kNumber, kText, kDate, kBlob };

struct ColumnKind {
  std::string name;
  Kind kind = Kind::kUnknown;
  int size = 0;               // characters of a VARCHAR2 or CHAR column
  std::string default_sql{};  // the column's DEFAULT as the server writes it, or empty
  bool fixed = false;         // CHAR: blank-padded to its size
  bool null = false;          // a sub-query's NULL (a NULL or a bind of no type)
  bool parameter = false;     // a sub-query's bare bind ($n)
};

// A call of a stored function the engine evaluates before the statement
// runs (the server cannot call the engine back): its arguments are
// literals, binds or earlier such calls; its result goes to the server as a
// parameter of the statement.
struct StoredCall {
  StoredFunction function;
  std::vector<std::string> arg_names;  // empty: all positional
  struct Arg {
    enum class From { kValue, kBind, kCall } from = From::kValue;
    Value value;            // kValue
    std::size_t index = 0;  // kBind: the bind's; kCall: the earlier call's
  };
  std::vector<Arg> args;
  // Not a call: a bind sent again as a parameter of its own, of its type,
  // where ost.stored_call takes it among arguments the row gives (the
  // bind's own parameter keeps the type the server deduces elsewhere).
  bool bind_copy = false;
};

struct Env {
  std::string_view source;     // the statement's text (select-list names)
  std::string current_schema;  // of unqualified names
  const std::vector<std::string>* bind_names = nullptr;
  const std::vector<ValueType>* bind_types = nullptr;
  std::string nls_date_format;
  char decimal_char = '.', group_char = ',';  // NLS_NUMERIC_CHARACTERS
  std::string user;
  // DDL (defaults, checks, CREATE TABLE … AS, views): no binds, so SYSDATE
  // is the server's clock where a statement passes the engine's.
  bool ddl = false;
  // The columns of SCHEMA.TABLE, or nullopt when there is no such table.
  std::function<std::optional<std::vector<ColumnKind>>(const std::string& schema,
                                                       const std::string& table)>
      table_columns;
  // The session's copy of SCHEMA.TABLE when it is a global temporary table
  // (made on first use), as the written SQL names it; nullopt for another.
  std::function<std::optional<std::string>(const std::string& schema, const std::string& table)>
      temp_table;
  // Whether SCHEMA.NAME is a sequence.
  std::function<bool(const std::string& schema, const std::string& name)> sequence_exists;
  // The stored function `name` called with `args` arguments named by
  // `arg_names` (empty: all positional); nullopt when there is none.
  std::function<std::optional<StoredFunction>(const sql::Name& name, std::size_t args,
                                              const std::vector<std::string>& arg_names)>
      stored_function;
  // Whether SCHEMA.TABLE is a view that calls stored functions (a statement
  // reading it runs as one with Text::row_calls).
  std::function<bool(const std::string& schema, const std::string& table)> calls_functions;
  // Whether SCHEMA.TABLE (one table_columns found) is a view.
  std::function<bool(const std::string& schema, const std::string& table)> is_view;
};

// What Oracle's describe says of a computed select-list column where the
// server's describe would differ.
struct Described {
  int type = -1;  // an OraType, or -1: the server's
  int size = 0;
  bool not_null = false;
};

struct Text {
  std::string sql;
  // A query's select-list names, as Oracle derives them.
  std::vector<std::string> names;
  // SYSDATE is the parameter after the binds.
  bool uses_now = false;
  // The statement's target (DML), for the texts of constraint errors.
  std::string target_schema, target_table;
  bool is_update = false;
  // The positions of a query's ROWID columns (texts the server describes as
  // any other).
  std::vector<std::size_t> rowid_columns;
  // By output column, for computed columns of the query's own select list.
  std::vector<std::pair<std::size_t, Described>> described;
  // The global temporary tables it reads or writes (SCHEMA, TABLE).
  std::vector<std::pair<std::string, std::string>> temp_tables;
  // The stored functions it calls with literals, binds or such calls, in
  // the order they are evaluated: call k is the parameter after the binds,
  // SYSDATE's, the flag of ost.stored_call and the calls before it.
  std::vector<StoredCall> calls;
  // The tables it reads or writes (SCHEMA.TABLE), for the mutating-table
  // check while row triggers run.
  std::vector<std::string> tables;
  // DML written row by row (Write's `row_by_row`), as TriggerPlan lays the
  // two statements out: `rows_sql` reads the rows it changes (with the
  // statement's parameters) and locks them, `row_sql` writes one of them
  // ($1..$n the row's columns in table order, then the row id).
  std::string rows_sql, row_sql;
  // The kinds of the target's columns, in table order (row by row).
  std::vector<Kind> row_kinds;
  // Whether it calls a stored function with arguments the row gives, through
  // ost.stored_call: the server asks the results of a per-session table and
  // notes the argument tuples it misses; the engine evaluates those and runs
  // the statement again until none is missed. Its parameter after SYSDATE's
  // is true where a miss is an error (the last run of DML).
  bool row_calls = false;
  // Whether such a statement draws sequence numbers: they are drawn in its
  // last run only (the runs before read the next number without drawing it).
  bool draws = false;
  // For DML with such calls: a query that makes the same calls on the same
  // rows and writes nothing (run until nothing is missed, before the DML).
  std::string probe;
  // A query every name of which the writer resolved from the catalogue (its
  // tables, views and columns): the server would find none unknown.
  bool names_resolved = false;
};

// The name ost.stored_call knows a stored function by: the kinds of the
// call's arguments (N number, T text, D date, B blob, U not known), the
// function and the names of its named arguments, joined by '|'.
std::string RowCallKey(const std::string& kinds, const std::string& schema,
                       const std::string& package, const std::string& function,
                       const std::vector<std::string>& arg_names);
struct RowCall {
  std::string kinds, schema, package, function;
  std::vector<std::string> arg_names;
};
// The parts of a key RowCallKey made; nullopt for another text.
std::optional<RowCall> ParseRowCallKey(const std::string& key);

// A query or DML statement for the server; `for_update` appends FOR UPDATE
// to a query (NOWAIT when the statement says so); `row_by_row` writes DML also as Text::rows_sql
// and Text::row_sql (a target with row triggers that fire).
Text Write(const sql::Statement& st, const Env& env, bool for_update, bool row_by_row = false);

// A query alone (CREATE TABLE … AS, CREATE VIEW); `row_calls` is set to
// whether it calls stored functions through ost.stored_call (a view's text
// does for every call, as it has no parameters).
std::string WriteQuery(const sql::Query& q, const Env& env, bool* row_calls = nullptr);

// The server type of a column of CREATE TABLE.
std::string ColumnType(const sql::TypeSpec& type);
// The server functions ost.trunc_date(d, format) and ost.round_date(d,
// format): TRUNC and ROUND of a date with a format given as a value (a bind,
// a column), each format as the writer writes a literal one; NULL for a
// NULL, ORA-01899 for a format that is no period.
std::string DateRoundingFunctions();
// A DEFAULT or CHECK expression of `table` (bare column names).
std::string TableExpr(const sql::Expr& e, const Env& env);

// The column every table the engine makes on the server has last: the row's
// ROWID, which stays the same when the row is updated.
inline constexpr const char* kRowidColumn = "ost$rowid";

// "name" with embedded quotes doubled; 'text' likewise.
std::string Ident(const std::string& name);
std::string Literal(const std::string& text);

}  // namespace engine::internal::pg
