// The syntax tree of Oracle SQL statements, as the parser (parser.h) builds
// it and the translator (translator.h) and the DDL runner (ddl.cpp) read
// it. Names are held as Oracle resolves them: unquoted identifiers in upper
// case, quoted ones as written. Each node owns its children.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine::sql {

struct Expr;
struct Query;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;

// A dotted name: "NAVIR", "T", "COL" for NAVIR.T.COL.
using Name = std::vector<std::string>;

enum class NullsOrder { kDefault, kFirst, kLast };

struct OrderItem {
  ExprPtr expr;
  bool descending = false;
  NullsOrder nulls = NullsOrder::kDefault;
};

struct WindowSpec {
  std::vector<ExprPtr> partition_by;
  std::vector<OrderItem> order_by;
  // A ROWS / RANGE frame, kept as SQLite writes it ("ROWS BETWEEN ...").
  std::string frame;
};

enum class ExprKind {
  kNull,         // NULL or ''
  kNumber,       // text: the literal
  kString,       // text: the value
  kDateLiteral,  // DATE 'YYYY-MM-DD'; text: the value
  kBind,         // text: the bind name, upper case
  kName,         // names: a column, pseudo-column, sequence.NEXTVAL, ...
  kStar,         // names: the qualifier of "t.*" (empty for "*")
  kUnary,        // text: "-" or "+"; args[0]
  kBinary,       // text: "+", "-", "*", "/", "||", "=", "<>", "<", ">", "<=", ">="
  kAnd,          // args[0] AND args[1]
  kOr,
  kNot,       // args[0]
  kIsNull,    // args[0] IS [NOT] NULL
  kIn,        // args[0] [NOT] IN (args[1..]) or (query)
  kBetween,   // args[0] [NOT] BETWEEN args[1] AND args[2]
  kLike,      // args[0] [NOT] LIKE args[1] [ESCAPE args[2]]
  kExists,    // EXISTS (query)
  kSubquery,  // (query) as a value
  kCase,      // CASE [operand] WHEN .. THEN .. [ELSE ..] END
  kFunction,  // names: the function's name; args; distinct; star; over; within_group
  kTrim,      // TRIM([LEADING|TRAILING|BOTH] [ch] FROM s): text "L","T","B"; args s[, ch]
  kList,      // (a, b): a row value
};

struct Expr {
  ExprKind kind = ExprKind::kNull;
  std::string text;
  Name names;
  std::vector<ExprPtr> args;
  QueryPtr query;
  bool negated = false;
  bool distinct = false;
  bool star = false;         // COUNT(*)
  bool outer_mark = false;   // column(+)
  bool has_operand = false;  // CASE x WHEN ...: args[0] is x
  bool has_else = false;     // CASE ... ELSE: the last arg
  std::unique_ptr<WindowSpec> over;
  std::vector<OrderItem> within_group;
  // LISTAGG ... ON OVERFLOW TRUNCATE [indicator] [WITH | WITHOUT COUNT].
  bool overflow_truncate = false;
  std::string overflow_indicator = "...";
  bool overflow_count = true;
  // kFunction called with named arguments (`f(a, b => 1)`): each argument's
  // name, empty for a positional one; empty when none is named.
  std::vector<std::string> arg_names;
  // The source text of the expression (for the column names Oracle derives).
  std::size_t begin = 0, end = 0;
};

enum class JoinType { kNone, kInner, kLeft, kRight, kFull, kCross };

struct TableRef {
  enum class Kind { kTable, kSubquery, kJoin } kind = Kind::kTable;
  Name name;          // kTable: [schema.]table
  QueryPtr query;     // kSubquery
  std::string alias;  // empty when none
  JoinType join = JoinType::kNone;
  std::unique_ptr<TableRef> left, right;  // kJoin
  ExprPtr on;
  std::vector<std::string> using_columns;
};
using TableRefPtr = std::unique_ptr<TableRef>;

struct SelectItem {
  ExprPtr expr;
  std::string alias;  // empty: none
  bool has_alias = false;
};

struct SelectBlock {
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<TableRefPtr> from;
  ExprPtr where;
  std::vector<ExprPtr> group_by;
  ExprPtr having;
};

enum class SetOp { kUnion, kUnionAll, kIntersect, kMinus };

// One named sub-query of a WITH clause: `name [(columns)] AS (query)
// [CYCLE columns SET mark TO value DEFAULT other]`. It is recursive when the
// query names itself.
struct WithItem {
  std::string name;
  std::vector<std::string> columns;  // empty: the query's own names
  QueryPtr query;
  std::vector<std::string> cycle_columns;  // empty: no CYCLE clause
  std::string cycle_mark, cycle_value, cycle_default;
};

struct Query {
  // Either a single block or a compound of terms.
  std::unique_ptr<SelectBlock> block;
  std::vector<QueryPtr> terms;
  std::vector<SetOp> ops;
  std::vector<OrderItem> order_by;
  std::vector<WithItem> with;
};

// ---------------------------------------------------------------------------
// Statements

struct TypeSpec {
  std::string name;   // VARCHAR2, CHAR, NUMBER, DATE, BLOB, CLOB, INTEGER, ...
  int size = 0;       // VARCHAR2(n), CHAR(n)
  int precision = 0;  // NUMBER(p, s); 0 = unconstrained
  int scale = 0;
  bool has_scale = false;
  // RAW(n), read as a BLOB of `size` bytes: it holds at most n bytes. A
  // BLOB, or a RAW of 4000 bytes or more (Oracle's holds 2000), has no size.
  bool IsSizedRaw() const { return name == "BLOB" && size > 0 && size < 4000; }
};

struct ConstraintDef {
  std::string name;  // empty: a system name is made
  char kind = 'P';   // 'P' primary key, 'U' unique, 'C' check, 'R' foreign key
  std::vector<std::string> columns;
  ExprPtr check;
  std::string check_text;  // the condition as written
  Name ref_table;
  std::vector<std::string> ref_columns;
  bool on_delete_cascade = false;
};

struct ColumnDef {
  std::string name;
  TypeSpec type;
  bool not_null = false;
  std::string default_text;  // the DEFAULT expression as written; empty: none
};

enum class StmtKind {
  kQuery,
  kInsert,
  kUpdate,
  kDelete,
  kMerge,
  kCreateTable,
  kCreateView,
  kCreateSequence,
  kCreateIndex,
  kCreateUser,
  kCreateRole,
  kAlterUser,
  kDrop,
  kAlterSession,
  kSetRole,
  kCommit,
  kRollback,
  kSavepoint,
  kGrant,
  kBlock,
};

struct SetClause {
  std::vector<std::string> columns;  // one, or several for (a, b) = (query)
  ExprPtr value;
};

struct MergeStmt {
  Name target;
  std::string target_alias;
  TableRefPtr source;
  ExprPtr on;
  std::vector<SetClause> update_sets;
  ExprPtr update_where;
  std::vector<std::string> insert_columns;
  std::vector<ExprPtr> insert_values;
};

struct Statement {
  StmtKind kind = StmtKind::kQuery;
  QueryPtr query;  // kQuery; INSERT ... SELECT; CREATE VIEW / TABLE AS
  // kQuery: SELECT … FOR UPDATE, and how long it waits for a row another
  // session holds: -1 as configured, 0 for NOWAIT, n for WAIT n.
  bool for_update = false;
  int lock_wait = -1;

  // INSERT / UPDATE / DELETE / CREATE ... / DROP: the object.
  Name object;
  std::string alias;
  std::vector<std::string> columns;  // INSERT column list; CREATE INDEX columns
  std::vector<ExprPtr> values;       // INSERT VALUES
  std::vector<SetClause> sets;       // UPDATE
  ExprPtr where;                     // UPDATE / DELETE
  std::unique_ptr<MergeStmt> merge;

  // CREATE TABLE
  std::vector<ColumnDef> column_defs;
  std::vector<ConstraintDef> constraints;
  bool temporary = false;
  bool on_commit_delete = false;
  bool or_replace = false;
  bool unique = false;    // CREATE UNIQUE INDEX
  Name index_table;       // CREATE INDEX ... ON table
  std::string drop_kind;  // DROP TABLE / VIEW / SEQUENCE / INDEX / USER / ROLE
  bool cascade = false;

  // CREATE SEQUENCE
  long long seq_start = 1, seq_increment = 1;
  bool seq_has_start = false;
  long long seq_min = 1, seq_max = 999999999999999999LL;
  bool seq_has_min = false, seq_has_max = false, seq_cycle = false;
  long long seq_cache = 20;  // CACHE n (Oracle's default 20); NOCACHE is 1

  // CREATE USER / ROLE / ALTER USER / SET ROLE: the password is never kept in
  // the statement cache (such statements are not cached).
  std::string password;
  bool has_password = false;
  bool account_locked = false;          // CREATE USER ... ACCOUNT LOCK
  std::vector<std::string> role_names;  // SET ROLE a [IDENTIFIED BY p], b ...
  std::vector<std::string> role_passwords;
  bool role_none = false;

  // ALTER SESSION SET name = value
  std::string session_param;
  std::string session_value;

  // SAVEPOINT name, ROLLBACK TO [SAVEPOINT] name
  std::string savepoint;

  // kBlock: CREATE of a stored unit or trigger, whose source has no binds of
  // the statement's own (:NEW and :OLD of a trigger are its rows).
  bool creates_unit = false;
};

}  // namespace engine::sql
