// The SQL shell's reading and writing, shared by ostrivel-sql and the SQL
// test runner: a script cut into statements as the shell cuts it, and query
// results written as the shell writes them (tab-separated and escaped, or
// aligned at a terminal).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace engine::shell {

struct ScriptStatement {
  int line = 0;          // the script line where the statement begins (from 1)
  std::string text;      // without the ending ';' (a block keeps its own and loses the '/')
  bool command = false;  // a one-line command of the shell (EXIT, DESCRIBE, SET, ...)
  // A '/' line with no statement open: run the last statement again (a
  // command whose text is "/").
  bool Rerun() const { return command && text == "/"; }
};

// The first `count` words of a statement, comments skipped: names upper
// case (a dotted name one word, a quoted part as written, without its
// quotes), any other character a word of its own.
std::vector<std::string> FirstWords(std::string_view text, std::size_t count);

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

// How statements are cut (ScriptReader, SplitScript): a statement ends at a
// ';' that is the last non-blank character of a line outside quotes and
// comments, or at a line that is '/' once trimmed; one that begins with
// DECLARE, BEGIN or CREATE [OR REPLACE] PACKAGE [BODY] / PROCEDURE /
// FUNCTION / TRIGGER ends only at a '/' line. Text still open at the end is
// a statement too. Lines holding only blanks or comments between statements
// belong to none. A line that begins a statement and is a command of the
// shell (IsCommandLine) is one statement of its own; so is a '/' line between
// statements (Rerun), which the shell runs and SplitScript leaves out.
std::vector<ScriptStatement> SplitScript(std::string_view script);

// One field as the shell prints it: NULL as `null_text`, numbers and dates as
// TO_CHAR prints them under `nls`, and tab, CR, LF and backslash written as
// \t, \r, \n and \\.
std::string FormatField(const Value& value, const NlsSettings& nls, std::string_view null_text);

// Writes a result: a header line and one line per row, each written as it
// is given, so that a result of any length takes the memory of one row.
// Tab-separated (the shell's output on a pipe or a file): the header line
// is written at once, even for no rows. Aligned (at a terminal, as SQL*Plus
// lays out a result): a line of headings, a line of dashes under each, the
// rows in columns one blank apart, numbers and their headings to the right;
// a column is as wide as its heading and the widest value of the first
// kWidthRows rows, which are held until then (a later wider value is written
// whole and pushes its line's next columns on). No rows write nothing.
class RowWriter {
 public:
  static constexpr std::size_t kWidthRows = 100;
  RowWriter(std::ostream& out, bool aligned, std::vector<std::string> headings,
            std::vector<bool> right = {});
  void Add(const std::vector<std::string>& row);
  // Writes the rows still held; the number of rows given.
  std::int64_t Finish();

 private:
  void WriteAlignedLine(const std::vector<std::string>& fields);
  void WriteHead();
  std::ostream& out_;
  bool aligned_;
  std::vector<std::string> headings_;
  std::vector<bool> right_;
  std::vector<std::size_t> widths_;
  std::vector<std::vector<std::string>> held_;
  bool head_written_ = false;
  std::int64_t rows_ = 0;
  std::string line_;
};

// Runs a query and writes its result (RowWriter) to `out`, each row as it is
// fetched; the number of rows.
std::int64_t WriteQuery(Cursor& cursor, const NlsSettings& nls, std::string_view null_text,
                        std::ostream& out, bool aligned = false);

// The compile errors ALL_ERRORS holds for the stored unit `sql` created
// (after its ORA-24344), each as "PROCEDURE SCHEMA.NAME, line 4, column 1:
// PLS-00103: ...", joined by "; "; empty when `sql` creates no unit or it
// has none.
std::string CompileErrors(Connection& connection, std::string_view sql);

}  // namespace engine::shell
