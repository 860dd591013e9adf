// One run of the SQL shell ostrivel-sql over a connection: SQL statements
// and the shell's own commands as a SQL*Plus user types them, in one
// transaction that COMMIT and DDL settle and ROLLBACK undoes. main.cpp reads
// the input (scripts, piped input, a terminal) and hands each statement the
// ScriptReader completes to Run; Finish ends the run.
//
// Standard output carries query results, DESCRIBE and PRINT (a header line,
// then tab-separated lines); standard error the failures as
// "LINE: ORA-nnnnn: text" (also SP2- texts of the shell) and notes.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "shell/script.h"

namespace engine::shell {

struct ShellOptions {
  std::string null_text;     // how NULL is printed
  bool keep_going = false;   // --continue: an error does not end the run
  bool interactive = false;  // a terminal: errors never end the run
};

class Shell {
 public:
  Shell(Connection& connection, ShellOptions options, std::ostream& out, std::ostream& err);

  // Runs one statement or command. False when the run ends here: EXIT or
  // QUIT, or an error that stops a script (its uncommitted work is then
  // rolled back, and a note says so).
  bool Run(const ScriptStatement& statement);

  // Ends the run: commits the work still open (or rolls it back, as EXIT
  // asked); returns the exit status.
  int Finish();

 private:
  struct Variable {
    std::string type;  // NUMBER, VARCHAR2(n), CHAR(n), DATE or CLOB, as declared
    Value value;
  };

  void RunSql(const std::string& sql);
  void RunCommand(const ScriptStatement& st);
  void Exit(const std::string& args);
  void Describe(const std::string& name);
  void Declare(const std::string& args);
  void Print(const std::string& args);
  void BindVariables(Statement& statement);
  void ReadVariables(const Statement& statement);
  void Begin();

  Connection& connection_;
  ShellOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  std::map<std::string, Variable> variables_;
  bool failed_ = false;
  bool stop_ = false;
  std::optional<int> exit_status_;
  bool exit_commit_ = true;
};

}  // namespace engine::shell
