// The SQL shell's texts (messages.h).
#include "shell/messages.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "shell/script.h"

namespace engine::shell {

namespace {

struct Sp2Text {
  int code;
  const char* text;
};

// SQL*Plus's texts of the errors the shell raises, by number.
constexpr Sp2Text kSp2Texts[] = {
    {103, "Nothing in SQL buffer to run."},
    {158, "unknown %1 option \"%2\""},
    {265, "%1 must be set ON or OFF"},
    {309, "SQL*Plus command procedures may only be nested to a depth of %1."},
    {310, "unable to open file \"%1\""},
    {552, "Bind variable \"%1\" not declared."},
    {553, "Usage: VARIABLE name NUMBER | VARCHAR2(n) | CHAR(n) | DATE | CLOB"},
    {565, "Illegal identifier."},
    {584, "EXIT variable \"%1\" was non-numeric"},
    {734, "unknown command beginning \"%1\" - rest of line ignored."},
};

// "Table" for TABLE, "Package body" for PACKAGE BODY.
std::string Capitalized(std::string word) {
  for (std::size_t i = 1; i < word.size(); ++i) {
    word[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
  }
  return word;
}

// The object a CREATE / DROP / ALTER names, past its modifiers: "TABLE",
// "PACKAGE BODY", ...; and the index of the word after it.
std::pair<std::string, std::size_t> ObjectWord(const std::vector<std::string>& w) {
  static const char* const kModifiers[] = {"OR",     "REPLACE", "GLOBAL",      "TEMPORARY",
                                           "UNIQUE", "BITMAP",  "FORCE",       "NOFORCE",
                                           "PUBLIC", "PRIVATE", "EDITIONABLE", "NONEDITIONABLE"};
  std::size_t k = 1;
  auto modifier = [&](const std::string& word) {
    for (const char* m : kModifiers) {
      if (word == m) return true;
    }
    return false;
  };
  while (k < w.size() && modifier(w[k])) ++k;
  if (k >= w.size()) return {"", k};
  if (w[k] == "PACKAGE" && k + 1 < w.size() && w[k + 1] == "BODY") return {"PACKAGE BODY", k + 2};
  return {w[k], k + 1};
}

}  // namespace

ShellError Sp2Error(int code, std::initializer_list<std::string_view> args) {
  const char* format = nullptr;
  for (const Sp2Text& t : kSp2Texts) {
    if (t.code == code) format = t.text;
  }
  char number[8];
  std::snprintf(number, sizeof number, "%04d", code);
  if (!format) {
    return ShellError("SP2-" + std::string(number) + ": internal error of the shell (no text)");
  }
  std::string text;
  for (const char* p = format; *p; ++p) {
    std::size_t n = p[0] == '%' && p[1] >= '1' && p[1] <= '9' ? p[1] - '0' : 0;
    if (n == 0) {
      text += *p;
      continue;
    }
    if (n <= args.size()) text += *(args.begin() + (n - 1));
    ++p;
  }
  return ShellError("SP2-" + std::string(number) + ": " + text);
}

std::string Feedback(std::string_view sql, StatementKind kind, std::int64_t rows) {
  std::vector<std::string> w = FirstWords(sql, 8);
  if (w.empty()) return {};
  auto counted = [&](const char* verb) {
    return std::to_string(rows) + (rows == 1 ? " row " : " rows ") + verb + ".";
  };
  switch (kind) {
    case StatementKind::kQuery:
      if (rows == 0) return "no rows selected";
      return rows < 6 ? std::string() : counted("selected");
    case StatementKind::kDml:
      if (w[0] == "INSERT") return counted("created");
      if (w[0] == "UPDATE") return counted("updated");
      if (w[0] == "DELETE") return counted("deleted");
      return counted("merged");
    case StatementKind::kTransaction:
      if (w[0] == "COMMIT") return "Commit complete.";
      if (w[0] == "ROLLBACK") return "Rollback complete.";
      return "Savepoint created.";
    case StatementKind::kSession:
      if (w[0] == "SET") return w.size() > 1 && w[1] == "ROLE" ? "Role set." : "Transaction set.";
      return "Session altered.";
    case StatementKind::kBlock:
    case StatementKind::kDdl:
      break;
  }
  if (w[0] == "DECLARE" || w[0] == "BEGIN") return "PL/SQL procedure successfully completed.";
  if (w[0] == "GRANT") return "Grant succeeded.";
  if (w[0] == "REVOKE") return "Revoke succeeded.";
  if (w[0] == "TRUNCATE") return "Table truncated.";
  if (w[0] == "COMMENT") return "Comment created.";
  if (w[0] == "RENAME") return "Table renamed.";
  if (w[0] == "LOCK") return "Table(s) Locked.";
  if (w[0] == "CALL") return "Call completed.";
  const char* verb = w[0] == "CREATE" ? " created." : w[0] == "DROP" ? " dropped." : " altered.";
  std::string object = ObjectWord(w).first;
  if (object.empty()) return {};
  return Capitalized(object) + verb;
}

CreatedUnit UnitCreatedBy(std::string_view sql) {
  std::vector<std::string> w = FirstWords(sql, 8);
  if (w.empty() || w[0] != "CREATE") return {};
  auto [object, next] = ObjectWord(w);
  if (object != "PROCEDURE" && object != "FUNCTION" && object != "PACKAGE" &&
      object != "PACKAGE BODY" && object != "TRIGGER") {
    return {};
  }
  if (next >= w.size()) return {};
  CreatedUnit unit{object, "", w[next]};
  std::size_t dot = unit.name.find('.');
  if (dot != std::string::npos) {
    unit.schema = unit.name.substr(0, dot);
    unit.name.erase(0, dot + 1);
  }
  return unit;
}

std::string CreatedWithErrors(std::string_view sql) {
  std::string type = UnitCreatedBy(sql).type;
  std::string shown =
      type == "PACKAGE BODY" ? "Package Body" : Capitalized(type.empty() ? "OBJECT" : type);
  return "Warning: " + shown + " created with compilation errors.";
}

std::string NotOffered(std::string_view command) {
  return std::string(command) +
         " is a SQL*Plus command that ostrivel-sql does not offer; line "
         "ignored";
}
std::string RunStops(bool commit) {
  return commit ? "the run stops at this error; its work is committed"
                : "the run stops at this error; its uncommitted work is rolled back";
}
std::string CreatedDatabase(std::string_view path) {
  return "created the new database " + std::string(path);
}
std::string RemovedStaleFile(std::string_view path) {
  return "removed " + std::string(path) + ", left by a database that is no longer there";
}
std::string CannotRead(std::string_view path) { return "cannot read " + std::string(path); }
std::string LineTooLong(std::size_t max_bytes) {
  return "input line longer than " + std::to_string(max_bytes) +
         " bytes; the run ends and its uncommitted work is rolled back";
}
std::string InputUnreadable() {
  return "the input cannot be read whole (out of memory); the run ends and its uncommitted work "
         "is rolled back";
}
std::string NoErrors() { return "No errors."; }
std::string ErrorsFor(const CreatedUnit& unit) {
  return "Errors for " + unit.type + " " + (unit.schema.empty() ? "" : unit.schema + ".") +
         unit.name + ":";
}

}  // namespace engine::shell
