// The PL/SQL runtime of a connection: runs anonymous blocks, creates and drops
// stored program units, keeps the state of the packages this connection used
// (package variables live as long as the connection) and runs stored
// functions that SQL calls (schema.package.function in a select list or a
// WHERE). The connection calls RunBlockStatement for a statement of kind
// kBlock and AttachStoredFunctions when it translates SQL; everything else
// here is the runtime's own (interpreter.cpp).
//
// One Runtime per connection, owned by the connection's PackageState; it
// runs SQL through the connection's own Prepare, so a block sees and makes
// exactly what the connection's statements would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "impl.h"

namespace engine::plsql {

class Interpreter;

class Runtime {
 public:
  explicit Runtime(Connection::Impl& connection);
  ~Runtime();

  // Runs `text` (an anonymous block, CREATE [OR REPLACE] PROCEDURE /
  // FUNCTION / PACKAGE [BODY], DROP of one) with the caller's binds by name;
  // a block may assign its binds (OUT binds).
  void Run(const std::string& text, const std::vector<std::string>& bind_names,
           std::vector<Value>& binds);

  Interpreter& GetInterpreter() { return *interpreter_; }

 private:
  std::unique_ptr<Interpreter> interpreter_;
};

// The runtime of `connection`, made on first use.
Runtime& RuntimeOf(Connection::Impl& connection);

// Runs a prepared statement of kind kBlock with its binds.
void RunBlockStatement(Connection::Impl& connection, const internal::Prepared& prepared,
                       std::vector<Value>& binds);

// The arguments of the stored procedures and functions (standalone and in
// package specifications) as a JSON array of [owner, package, object,
// subprogram id, argument, position, sequence, data type, in/out, defaulted]:
// a function's result is position 0 without a name, a subprogram without
// arguments one row without a name. Units stored invalid are left out.
std::string ArgumentRows(Connection::Impl& connection);

// Runs a DML statement whose target has triggers that fire for it, row by
// row with its triggers (the statement's binds already set); its count.
std::int64_t RunTriggeredDml(Connection::Impl& connection, Statement::Impl& statement,
                             const internal::Translation& translation);

// The same on a server database: with row triggers it runs row by row as on
// the file, with statement triggers only it runs whole between them; an
// error undoes the statement and what its triggers did.
std::int64_t RunServerTriggeredDml(Connection::Impl& connection,
                                   const internal::Translation& translation,
                                   const std::vector<Value>& binds);

// The stored function `name` that SQL calls with `args` arguments named by
// `arg_names` (empty: all positional); nullopt when there is none. ORA-06553
// when the arguments do not fit it, ORA-06575 when it is stored invalid.
std::optional<internal::StoredFunction> ResolveSqlFunction(
    Connection::Impl& connection, const sql::Name& name, std::size_t args,
    const std::vector<std::string>& arg_names);
// Runs a function ResolveSqlFunction found, as a call from SQL.
Value CallSqlFunction(Connection::Impl& connection, const internal::StoredFunction& function,
                      std::vector<Value> args, const std::vector<std::string>& arg_names);

// While it lives, the stored-function calls of one statement (those the
// engine evaluates for a statement on a server: before its run and in its
// rounds of row calls) run the units as the first of them found them: the
// store's change counter is read once, not before every call, as Oracle
// keeps the code a running statement uses.
class UnitsHeld {
 public:
  explicit UnitsHeld(Connection::Impl& connection);
  ~UnitsHeld();
  UnitsHeld(const UnitsHeld&) = delete;
  UnitsHeld& operator=(const UnitsHeld&) = delete;

 private:
  Interpreter& interpreter_;
};

// Lets the translation of `env` call this connection's stored functions.
void AttachStoredFunctions(Connection::Impl& connection, internal::TranslateEnv& env);

}  // namespace engine::plsql
