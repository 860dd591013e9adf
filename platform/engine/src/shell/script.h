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
  int line = 0;      // the script line where the statement begins (from 1)
  std::string text;  // without the ending ';' (a block keeps its own and loses the '/')
};

// Cuts a script into statements. A statement ends at a ';' that is the last
// non-blank character of a line outside quotes and comments; one that begins
// with DECLARE, BEGIN or CREATE [OR REPLACE] PACKAGE [BODY] / PROCEDURE /
// FUNCTION / TRIGGER ends only at a line that is '/' once trimmed. Text still
// open at the end is a statement too. Lines holding only blanks or comments
// between statements belong to none.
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
