// The syntax tree of PL/SQL: anonymous blocks and stored program units
// (procedures, functions, package headings and bodies), as the block
// parser (parser.cpp) builds it and the interpreter (interpreter.cpp) runs it.
// Expressions are the SQL parser's own trees (sql/ast.h); SQL statements
// inside a block are kept as their tokens and turned into SQL text with
// binds for the PL/SQL names when they first run. A tree is parsed per
// connection, so its SQL statements also cache their prepared statements.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "sql/ast.h"
#include "sql/parser.h"

namespace engine::plsql {

// Where a construct begins in its unit's text (from 1), for error texts.
struct Pos {
  int line = 1;
  int column = 1;
};

// A declared type. kAnchored is `name%TYPE` or `name%ROWTYPE`, resolved when
// the declaration is elaborated.
struct TypeRef {
  enum class Base { kNumber, kVarchar2, kChar, kDate, kBoolean, kClob, kBlob, kAnchored };
  Base base = Base::kNumber;
  int size = 0;       // VARCHAR2(n), CHAR(n); 0 = no limit
  int precision = 0;  // NUMBER(p, s); 0 = unconstrained
  int scale = 0;
  bool has_scale = false;
  sql::Name anchor;  // kAnchored: the name before %TYPE / %ROWTYPE
  bool rowtype = false;
};

// A SQL statement or expression inside PL/SQL: its tokens (without the
// closing ';') over the unit's source. The interpreter fills the run state.
struct SqlPiece {
  const std::string* source = nullptr;
  std::vector<sql::Token> tokens;
  Pos pos;

  // Run state: the statement text with PL/SQL names as binds, what each
  // bind reads, and the prepared statement (null while in use further up
  // the call stack, when a fresh one is prepared).
  bool resolved = false;
  std::string text;
  struct Ref {
    bool host_bind = false;  // a bind of the caller (:NAME)
    std::string bind;        // the bind's name in `text`
    sql::Name name;          // a PL/SQL name: variable, record field, package variable
  };
  std::vector<Ref> refs;
  std::unique_ptr<Statement> stmt;
};

// An expression with the tokens it was parsed from (sub-expressions that the
// interpreter leaves to SQL become SqlPieces over a range of these tokens).
struct PExpr {
  sql::ExprPtr ast;
  const std::string* source = nullptr;
  std::vector<sql::Token> tokens;
  Pos pos;
  std::map<const sql::Expr*, std::unique_ptr<SqlPiece>> fallbacks;
};
using PExprPtr = std::unique_ptr<PExpr>;

struct Block;
struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using StmtList = std::vector<StmtPtr>;

enum class Mode { kIn, kOut, kInOut };

struct Param {
  std::string name;
  Mode mode = Mode::kIn;
  TypeRef type;
  PExprPtr default_value;
};

struct VarDecl {
  std::string name;
  TypeRef type;
  bool constant = false;
  bool not_null = false;
  PExprPtr init;
  Pos pos;
};

struct ExceptionDecl {
  std::string name;
  int code = 0;  // PRAGMA EXCEPTION_INIT(name, -code); 0: a user-defined exception
};

struct CursorDecl {
  std::string name;
  std::vector<Param> params;
  std::unique_ptr<SqlPiece> query;
};

// A procedure or function: declared in a package heading (no body),
// defined in a package body, a declaration section or as a stored unit.
struct Subprogram {
  std::string name;
  bool is_function = false;
  std::vector<Param> params;
  TypeRef return_type;
  std::unique_ptr<Block> body;  // null for a declaration only
  Pos pos;
};

// A declaration section: variables and constants in order, exceptions,
// cursors and subprograms by name.
struct Declarations {
  std::vector<VarDecl> vars;
  std::vector<ExceptionDecl> exceptions;
  std::vector<CursorDecl> cursors;
  std::vector<std::unique_ptr<Subprogram>> subprograms;
};

struct Handler {
  std::vector<std::string> names;  // "OTHERS" catches every error
  StmtList body;
};

struct Block {
  Declarations decls;
  StmtList body;
  std::vector<Handler> handlers;
};

enum class StmtKind {
  kNull,
  kAssign,         // target := expr
  kIf,             // branches, else_body
  kCase,           // CASE [expr] WHEN ... THEN ...: branches, else_body when has_else
  kLoop,           // LOOP body END LOOP
  kWhile,          // WHILE expr LOOP
  kForRange,       // FOR var IN [REVERSE] expr .. expr2 LOOP
  kForQuery,       // FOR var IN (query) LOOP, or FOR var IN cursor[(args)] LOOP
  kExit,           // EXIT [label] [WHEN expr]
  kContinue,       // CONTINUE [label] [WHEN expr]
  kReturn,         // RETURN [expr]
  kRaise,          // RAISE [name]
  kSql,            // INSERT, UPDATE, DELETE, MERGE, COMMIT, ROLLBACK, SAVEPOINT, SET ...
  kSelectInto,     // SELECT ... INTO targets FROM ...
  kExecImmediate,  // EXECUTE IMMEDIATE expr [INTO targets] [USING args]
  kCall,           // name[(args)]
  kBlock,          // [DECLARE ...] BEGIN ... END
  kOpen,           // OPEN cursor[(args)]
  kFetch,          // FETCH cursor INTO targets
  kClose,          // CLOSE cursor
};

// An argument of a call: positional, or named (name => expr).
struct Arg {
  std::string name;
  PExprPtr expr;
};

// An assignment target: a dotted name (variable, record field, package
// variable) or a bind of the caller.
struct Target {
  sql::Name name;
  std::string bind;  // non-empty: the bind :BIND
};

struct Stmt {
  StmtKind kind = StmtKind::kNull;
  Pos pos;
  std::string label;  // <<label>> before a loop

  Target target;                                        // kAssign
  PExprPtr expr;                                        // value, condition, bound, dynamic text
  PExprPtr expr2;                                       // upper bound of kForRange
  std::vector<std::pair<PExprPtr, StmtList>> branches;  // kIf
  StmtList else_body;
  bool has_else = false;  // kCase
  StmtList body;          // loops
  std::string var;        // loop variable
  bool reverse = false;
  std::unique_ptr<SqlPiece> sql;  // kSql, kSelectInto, kForQuery over a query
  std::vector<Target> into;       // kSelectInto, kExecImmediate, kFetch
  std::vector<Arg> args;          // kCall, cursor arguments, USING
  sql::Name name;                 // kCall, kRaise, cursors, EXIT label
  std::unique_ptr<Block> block;   // kBlock
};

// A stored program unit as CREATE writes it.
enum class UnitKind { kProcedure, kFunction, kPackage, kPackageBody };

struct Unit {
  UnitKind kind = UnitKind::kProcedure;
  std::string schema;  // empty: the current user's
  std::string name;
  std::shared_ptr<const std::string> source;  // the text from PROCEDURE/FUNCTION/PACKAGE on
  // kProcedure, kFunction: the subprogram. kPackage: its declarations.
  // kPackageBody: its declarations and its initialization block.
  std::unique_ptr<Subprogram> subprogram;
  Declarations decls;
  std::unique_ptr<Block> init;  // the package body's BEGIN ... END, or null
};

// A parsed anonymous block with the text it was parsed from.
struct AnonymousBlock {
  std::shared_ptr<const std::string> source;
  std::unique_ptr<Block> block;
};

const char* UnitKindName(UnitKind kind);  // "PROCEDURE", "FUNCTION", "PACKAGE", "PACKAGE BODY"

}  // namespace engine::plsql
