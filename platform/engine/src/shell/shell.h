// One run of the SQL shell ostrivel-sql over a connection: SQL statements
// and the shell's own commands as a SQL*Plus user types them, in one
// transaction that COMMIT and DDL settle and ROLLBACK undoes. main.cpp hands
// it the scripts named to it, piped input, or each statement the
// ScriptReader completes at a terminal; Finish ends the run.
//
// Standard output carries query results, DESCRIBE, PRINT, SHOW ERRORS and
// DBMS_OUTPUT's lines (a header line, then tab-separated lines; at a terminal
// aligned columns and SQL*Plus's feedback lines); standard error the failures
// as "LINE: ORA-nnnnn: text" ("FILE:LINE: " inside a script run by @ or
// START; also SP2- texts of the shell) and notes.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "shell/messages.h"
#include "shell/script.h"

namespace engine::shell {

struct ShellOptions {
  std::string null_text;     // how NULL is printed
  bool keep_going = false;   // --continue: an error does not end the run
  bool interactive = false;  // input typed at a terminal: errors never end the run
  bool terminal = false;     // output to a terminal: aligned results and feedback lines
};

class Shell {
 public:
  // How deep @ and START may nest scripts, as in SQL*Plus.
  static constexpr int kMaxDepth = 20;
  // The longest input line read: a longer one, or input that cannot be read
  // whole, ends the run as an abnormal end (a message, its uncommitted work
  // rolled back, status 1), whatever WHENEVER or --continue say.
  static constexpr std::size_t kMaxLineBytes = 4u << 20;

  Shell(Connection& connection, ShellOptions options, std::ostream& out, std::ostream& err);

  // Runs one statement or command. False when the run ends here: EXIT or
  // QUIT, or an error that stops the run (under the default rule its
  // uncommitted work is then rolled back, and a note says so).
  bool Run(const ScriptStatement& statement);
  // Runs the script file at `path`, named to the shell (its lines are shown
  // without the file's name); false when the run ends in it. A file that
  // cannot be read is noted and ends the run, its work rolled back.
  bool RunFile(const std::string& path);
  // Runs each statement of `in` as soon as its lines are read.
  bool RunLines(std::istream& in);

  // Ends the run: commits the work still open (or rolls it back, as EXIT
  // asked); returns the exit status.
  int Finish();

 private:
  struct Variable {
    std::string type;  // NUMBER, VARCHAR2(n), CHAR(n), DATE or CLOB, as declared
    Value value;
  };
  // A script being run, innermost last: how its lines are shown and the
  // folder its @ and START paths are read from.
  struct Source {
    std::string shown;  // "" for a script named to the shell, else "PATH:"
    std::filesystem::path dir;
  };
  // EXIT's and WHENEVER SQLERROR EXIT's [code] [COMMIT | ROLLBACK].
  struct ExitArgs {
    std::string code;  // SUCCESS, FAILURE, WARNING, a number, :variable, SQL.SQLCODE; "": default
    std::optional<bool> commit;
  };
  struct Whenever {
    bool exit = false;
    ExitArgs args;               // exit
    std::optional<bool> commit;  // continue: COMMIT, ROLLBACK or NONE (nullopt)
  };

  std::string Where(const ScriptStatement& st) const;
  void Failed(const ScriptStatement& st, const std::string& text, int sqlcode);
  void InputFailed(int line, const std::string& text);
  bool RunStream(std::istream& in);
  void RunSql(const std::string& sql);
  void WriteFeedback(const std::string& sql, StatementKind kind, std::int64_t rows, bool table);
  void FetchOutput();
  void RunCommand(const ScriptStatement& st);
  void RunScript(const std::string& args, const ScriptStatement& st);
  void Exit(const std::string& args);
  ExitArgs ParseExit(const std::vector<std::string>& words, std::size_t from);
  int ExitCode(const std::string& code, int sqlcode);
  void SetWhenever(const std::string& args);
  void Set(const std::string& word, const std::string& args, const ScriptStatement& st);
  void Show(const std::string& args, const ScriptStatement& st);
  void ShowErrors(const std::vector<std::string>& words);
  void Describe(const std::string& name);
  bool DescribeUnit(const std::string& name);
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
  std::vector<Source> sources_;
  std::string last_sql_;   // the SQL buffer: what '/' runs again
  CreatedUnit last_unit_;  // the stored unit last created: what SHOW ERRORS shows
  std::optional<Whenever> whenever_;
  bool server_output_ = false;
  int last_sqlcode_ = 0;  // SQL.SQLCODE: the code of the last statement run (0: it ran)
  bool failed_ = false;
  bool stop_ = false;
  std::optional<int> exit_status_;
  bool exit_commit_ = true;
};

}  // namespace engine::shell
