// The PL/SQL parser: reads anonymous blocks, CREATE [OR REPLACE] PROCEDURE /
// FUNCTION / PACKAGE [BODY] and DROP of those into the tree of ast.h. It
// works over the SQL lexer's tokens and leaves every expression to the SQL
// expression parser, so a PL/SQL expression means what the same text means in
// SQL. Called by the PL/SQL runtime when a connection runs a block or creates a
// unit; the result is cached by the runtime.
//
// Errors: text outside the supported subset, or that is not PL/SQL, raises
// ORA-06550 with the line and column ("line 3, column 7:\nPLS-00103:
// Encountered the symbol \"X\""); constructs this engine does not run raise
// ORA-06550 with PLS-00999 (implementation restriction) and their name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "plsql/ast.h"

namespace engine::plsql {

// DECLARE ... BEGIN ... END; or BEGIN ... END; (a trailing '/' is allowed).
std::unique_ptr<AnonymousBlock> ParseAnonymousBlock(std::string_view text);

// What CREATE [OR REPLACE] <unit> says: the unit parsed from the text that
// follows CREATE [OR REPLACE] (the source the catalog keeps).
struct CreateUnit {
  bool or_replace = false;
  std::unique_ptr<Unit> unit;
};
CreateUnit ParseCreate(std::string_view text);

// CREATE [OR REPLACE] PROCEDURE / FUNCTION / PACKAGE [BODY] [schema.]name,
// read without the rest: what a unit whose body does not compile is stored
// as. `offset` is where its source begins. Raises the error of a head that
// does not read.
struct UnitHeader {
  bool or_replace = false;
  UnitKind kind = UnitKind::kProcedure;
  std::string schema;
  std::string name;
  std::size_t offset = 0;
};
UnitHeader ParseCreateHeader(std::string_view text);

// A unit's source as the catalog keeps it ("PACKAGE BODY X IS ...").
std::unique_ptr<Unit> ParseUnitSource(std::shared_ptr<const std::string> source);

// DROP PROCEDURE / FUNCTION / PACKAGE [BODY] [schema.]name
struct DropUnit {
  UnitKind kind = UnitKind::kProcedure;
  std::string schema;
  std::string name;
};
DropUnit ParseDrop(std::string_view text);

// The ORA-06550 error for `pos` with `message` ("PLS-00103: ...").
OraError CompileError(Pos pos, std::string_view message);

}  // namespace engine::plsql
