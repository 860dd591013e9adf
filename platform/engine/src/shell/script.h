// The SQL shell's reading and writing, shared by ostrivel-sql and the SQL
// test runner: a script cut into statements as the shell cuts it, and query
// results written as the shell writes them (tab-separated, escaped).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace engine::shell {

struct ScriptStatement {
  int line = 0;          // the script line where the statement begins (from 1)
  std::string text;      // without the ending ';' (a block keeps its own and loses the '/')
  bool command = false;  // a one-line command of the shell (EXIT, DESCRIBE, SET, ...)
};

// Whether a line that begins a statement is a command of the shell rather
// than SQL: every first word but those that begin Oracle SQL (SELECT,
// INSERT, CREATE, BEGIN, SET ROLE, ...), and '@'.
bool IsCommandLine(std::string_view line);

// Cuts statements line by line, as they are typed or read: Feed gives the
// statements a line completes, Finish what is still open at the end.
class ScriptReader {
 public:
  std::vector<ScriptStatement> Feed(std::string_view line);
  std::vector<ScriptStatement> Finish();
  // Whether a statement is begun and not yet complete.
  bool Open() const { return start_line_ != 0; }
  // Lines of the statement so far (for a prompt's line number).
  int OpenLines() const { return Open() ? line_no_ - start_line_ + 1 : 0; }

 private:
  std::string current_;
  int start_line_ = 0;
  int line_no_ = 0;
  bool in_block_comment_ = false;
  bool in_string_ = false;
  char q_close_ = 0;  // the closing character of a q'...' string
  bool in_quoted_ident_ = false;
};

// Cuts a script into statements. A statement ends at a ';' that is the last
// non-blank character of a line outside quotes and comments; one that begins
// with DECLARE, BEGIN or CREATE [OR REPLACE] PACKAGE [BODY] / PROCEDURE /
// FUNCTION / TRIGGER ends only at a line that is '/' once trimmed. Text still
// open at the end is a statement too. Lines holding only blanks or comments
// between statements belong to none. A line that begins a statement and is a
// command of the shell (IsCommandLine) is one statement of its own.
std::vector<ScriptStatement> SplitScript(std::string_view script);

// One field as the shell prints it: NULL as `null_text`, numbers and dates as
// TO_CHAR prints them under `nls`, and tab, CR, LF and backslash written as
// \t, \r, \n and \\.
std::string FormatField(const Value& value, const NlsSettings& nls, std::string_view null_text);

// Runs a query and writes its header (column names joined by a tab) and its
// rows, one line each, to `out`.
void WriteQuery(Cursor& cursor, const NlsSettings& nls, std::string_view null_text,
                std::string& out);

}  // namespace engine::shell
