// The translator: turns a parsed Oracle statement (ast.h) into the SQLite
// statement that gives Oracle's answer, and types every expression on the way
// so that the select list is described as Oracle describes it and implicit
// conversions happen where Oracle makes them (a number meeting a text, a date
// meeting a text). Called by the connection on the first run of a statement
// text with a given set of bind types; the result is cached.
//
// What SQLite cannot do itself becomes a call to an ora_ function of the
// function library (oracle_functions.h) or to one of the connection's own
// functions: ost_user(), ost_nextval(schema, name), ost_currval(schema, name).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalog.h"
#include "engine/engine.h"
#include "sql/ast.h"

namespace engine::internal {

struct TranslateEnv {
  Catalog* catalog = nullptr;
  // The statement's text (select-list names are derived from it).
  std::string_view source;
  // The schema of unqualified names (the connected user).
  std::string current_schema;
  // Distinct bind names in order; `?N` in the output is bind_names[N - 1].
  std::vector<std::string> bind_names;
  std::vector<ValueType> bind_types;
  // The index of each name in bind_names, when the caller keeps one (a
  // statement of many binds); otherwise they are searched.
  const std::unordered_map<std::string, std::size_t>* bind_index = nullptr;
  // Makes sure this connection has its copy of a global temporary table.
  std::function<void(const TableInfo&)> use_temp_table;
  // Whether the sequence exists.
  std::function<bool(const std::string& schema, const std::string& name)> sequence_exists;
  // A stored function (F, PKG.F, SCHEMA.F, SCHEMA.PKG.F) called with the
  // translated `args` (`arg_names`: the name of each, "" for a positional
  // one; empty when none is named): the SQL of the call and its result type;
  // nullopt when no stored function has that name (the PL/SQL runtime's).
  std::function<std::optional<std::pair<std::string, ColumnDesc>>(
      const sql::Name& name, const std::vector<std::string>& args,
      const std::vector<std::string>& arg_names)>
      stored_function;
};

// A DML statement on a table with triggers that fire for it, run row by row
// (plsql/triggers.cpp): `rows_sql` reads the rows it changes (with the
// statement's binds), `row_sql` changes one of them (its own parameters).
// INSERT: rows_sql gives the new rows, every column in table order;
// row_sql inserts ?1..?n. UPDATE: rowid, the old row, the new row; row_sql
// sets every column to ?1..?n where rowid = ?n+1. DELETE: rowid, the old row;
// row_sql deletes rowid ?1.
struct Translation;
struct TriggerPlan {
  enum class Event { kInsert, kUpdate, kDelete } event = Event::kInsert;
  std::string rows_sql, row_sql;
  std::vector<std::string> set_columns;  // UPDATE: the columns of its SET
  // INSERT ... VALUES changes one row: its row triggers may read the table.
  bool single_row = false;
  // On a server database: whether a row trigger fires (else the statement
  // runs whole between its statement triggers), and then rows_sql and
  // row_sql as the server prepared them (its backend's Query and Execute
  // run them; the row id is ROWID's column).
  bool row_triggers = false;
  std::shared_ptr<const Translation> rows, row;
};

// Whether `trigger` fires for `event` (an UPDATE of `set_columns`).
bool TriggerFires(const TriggerInfo& trigger, TriggerPlan::Event event,
                  const std::vector<std::string>& set_columns);

struct Translation {
  std::string sql;
  // MERGE: the INSERT of unmatched rows, run after `sql` (the UPDATE).
  std::string second_sql;
  // MERGE that updates: a query run before `sql` that returns a row when a
  // target row matches several source rows (ORA-30926).
  std::string merge_check_sql;
  std::vector<ColumnDesc> columns;    // queries
  std::vector<OraType> column_types;  // of `columns`, compact for the row loop
  bool is_query = false;
  // DML: the target, for the texts of constraint errors.
  std::string target_schema, target_table;
  bool is_update = false;
  bool temp_target = false;  // the target is a global temporary table
  // Whether running the statement opens the main database (a query that once
  // returned a row inside a transaction on it always will: SQLite opens the
  // databases a program uses at its start).
  bool opens_main = false;
  // The parameters SQLite counts in `sql`, once it was bound (-1 before).
  int parameters = -1;
  // When not empty, `sql` has anonymous parameters ('?') and this is the
  // bind (its index) of each in order: a text of many binds, since SQLite
  // takes time quadratic in their count to prepare numbered ones (?NNN).
  std::vector<int> parameter_binds;
  // The tables the statement reads or writes (SQLite names), for the
  // mutating-table check while row triggers run.
  std::vector<std::string> tables;
  // Set when the statement's target has triggers that fire for it.
  std::shared_ptr<const TriggerPlan> triggers;
};

// Rewrites the numbered parameters ?N of `sql` (outside quotes) as '?' and
// returns N - 1 of each, in order.
std::vector<int> AnonymousParameters(std::string& sql);

// The sequences ("SCHEMA.NAME", unqualified ones in `schema`) whose NEXTVAL
// the statement text names, each with the number of its NEXTVALs and
// CURRVALs there.
std::map<std::string, int> SequencesDrawn(std::string_view source, const std::string& schema);

Translation TranslateQuery(const sql::Query& query, TranslateEnv& env);
Translation TranslateDml(const sql::Statement& stmt, TranslateEnv& env);

// A CHECK condition or DEFAULT expression over the columns of `table`,
// written with bare column names (SQLite's CHECK context).
std::string TranslateTableExpr(const sql::Expr& expr, const TableInfo& table, TranslateEnv& env);

// The column of a CREATE TABLE as the catalog keeps it, and its SQLite type.
ColumnInfo ColumnFromSpec(const sql::ColumnDef& def);
const char* SqliteAffinity(OraType type);

// `sql` rendered as a DATE literal for SQLite ("45123.5").
std::string DoubleLiteral(double value);

}  // namespace engine::internal
