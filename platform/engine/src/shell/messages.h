// The SQL shell's own texts, each built here and only here: its errors with
// SQL*Plus's SP2- numbers and texts in one table by number (Sp2Error), the
// lines SQL*Plus writes after a statement at a terminal (Feedback) and the
// shell's notes on standard error.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace engine::shell {

// A failure of the shell's own ("SP2-0552: Bind variable "X" not declared.").
class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The SP2- error `code` with its text, each "%1", "%2" of the text replaced
// by the argument of that number. A code the table does not hold is a fault
// of the shell: its text then says so.
ShellError Sp2Error(int code, std::initializer_list<std::string_view> args = {});

// What SQL*Plus writes after `sql` ran at a terminal (FEEDBACK at its default
// of 6): "1 row created.", "Table created.", "PL/SQL procedure successfully
// completed.", ...; for a query of `rows` rows "no rows selected", nothing
// below 6 rows, else "n rows selected.". Empty when SQL*Plus writes nothing.
std::string Feedback(std::string_view sql, StatementKind kind, std::int64_t rows);
// "Warning: Procedure created with compilation errors." for the unit `sql`
// creates.
std::string CreatedWithErrors(std::string_view sql);
// The kind of unit `sql` creates as USER_ERRORS names it ("PROCEDURE",
// "PACKAGE BODY", ...) and its [schema.]name, upper case; empty when `sql`
// creates no stored unit.
struct CreatedUnit {
  std::string type, schema, name;
};
CreatedUnit UnitCreatedBy(std::string_view sql);

// Notes on standard error.
std::string NotOffered(std::string_view command);  // a SQL*Plus command skipped
std::string RunStops(bool commit);                 // a script ends at an error
std::string CreatedDatabase(std::string_view path);
std::string RemovedStaleFile(std::string_view path);
std::string CannotRead(std::string_view path);
std::string LineTooLong(std::size_t max_bytes);  // an input line past the shell's limit
std::string InputUnreadable();                   // input that could not be read whole
std::string NoErrors();                          // SHOW ERRORS of a valid unit
std::string ErrorsFor(const CreatedUnit& unit);  // SHOW ERRORS' title at a terminal

}  // namespace engine::shell
