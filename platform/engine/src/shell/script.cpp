// Cutting scripts into statements and writing results (see script.h).
#include "shell/script.h"

#include <cctype>

namespace engine::shell {

namespace {

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// The first words of a statement, upper case, comments skipped.
std::vector<std::string> FirstWords(std::string_view text, std::size_t count) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size() && words.size() < count) {
    char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (text.substr(i, 2) == "--") {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.substr(i, 2) == "/*") {
      std::size_t close = text.find("*/", i + 2);
      i = close == std::string_view::npos ? text.size() : close + 2;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      std::string w;
      while (i < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
        w += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
      }
      words.push_back(w);
    } else {
      break;
    }
  }
  return words;
}

bool IsBlockStart(std::string_view text) {
  std::vector<std::string> w = FirstWords(text, 5);
  if (w.empty()) return false;
  if (w[0] == "DECLARE" || w[0] == "BEGIN") return true;
  if (w[0] != "CREATE") return false;
  std::size_t k = 1;
  if (k + 1 < w.size() && w[k] == "OR" && w[k + 1] == "REPLACE") k += 2;
  if (k >= w.size()) return false;
  return w[k] == "PACKAGE" || w[k] == "PROCEDURE" || w[k] == "FUNCTION" || w[k] == "TRIGGER";
}

// The first words that make a line SQL rather than a command of the shell
// (SET only before ROLE or TRANSACTION).
bool IsSqlStart(const std::vector<std::string>& w) {
  static const char* const kSql[] = {
      "SELECT",  "WITH",    "INSERT",   "UPDATE",  "DELETE",    "MERGE",    "CREATE",
      "DROP",    "ALTER",   "GRANT",    "REVOKE",  "COMMIT",    "ROLLBACK", "SAVEPOINT",
      "DECLARE", "BEGIN",   "TRUNCATE", "LOCK",    "COMMENT",   "RENAME",   "CALL",
      "EXPLAIN", "ANALYZE", "AUDIT",    "NOAUDIT", "FLASHBACK", "PURGE"};
  if (w[0] == "SET") return w.size() > 1 && (w[1] == "ROLE" || w[1] == "TRANSACTION");
  for (const char* k : kSql) {
    if (w[0] == k) return true;
  }
  return false;
}

}  // namespace

bool IsCommandLine(std::string_view line) {
  std::string t = Trim(line);
  if (t.empty()) return false;
  if (t[0] == '@') return true;
  std::vector<std::string> w = FirstWords(t, 2);
  if (w.empty() || !std::isalpha(static_cast<unsigned char>(t[0]))) return false;
  return !IsSqlStart(w);
}

std::vector<ScriptStatement> ScriptReader::Feed(std::string_view line) {
  std::vector<ScriptStatement> out;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++line_no_;
  auto finish = [&]() {
    if (!Trim(current_).empty()) out.push_back({start_line_, current_, false});
    current_.clear();
    start_line_ = 0;
  };
  bool open = start_line_ != 0;
  if (open && IsBlockStart(current_) && !in_block_comment_ && !in_string_) {
    if (Trim(line) == "/") {
      finish();
      return out;
    }
    current_ += "\n";
    current_ += line;
    return out;
  }
  if (!open && !in_block_comment_ && IsCommandLine(line)) {
    // A command of the shell: one line, a ';' at its end dropped.
    std::string text = Trim(line);
    if (!text.empty() && text.back() == ';') text.pop_back();
    out.push_back({line_no_, Trim(text), true});
    return out;
  }
  // Scan the line for quotes and comments; note the last significant ';'.
  std::size_t last_semicolon = std::string_view::npos;
  bool significant_after = false;
  bool significant_any = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (in_block_comment_) {
      if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') {
        in_block_comment_ = false;
        ++i;
      }
      continue;
    }
    if (in_string_) {
      if (q_close_ == 0 ? c == '\'' : c == q_close_ && i + 1 < line.size() && line[i + 1] == '\'') {
        in_string_ = false;
        if (q_close_ != 0) ++i;
        q_close_ = 0;
      }
      significant_after = true;
      continue;
    }
    if (in_quoted_ident_) {
      if (c == '"') in_quoted_ident_ = false;
      significant_after = true;
      continue;
    }
    if (c == '-' && i + 1 < line.size() && line[i + 1] == '-') break;
    if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
      in_block_comment_ = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    significant_any = true;
    if (c == ';') {
      last_semicolon = i;
      significant_after = false;
      continue;
    }
    if ((c == 'q' || c == 'Q') && i + 2 < line.size() && line[i + 1] == '\'' &&
        (i == 0 || !(std::isalnum(static_cast<unsigned char>(line[i - 1])) || line[i - 1] == '_' ||
                     line[i - 1] == '$' || line[i - 1] == '#'))) {
      char q_open = line[i + 2];
      q_close_ = q_open == '['   ? ']'
                 : q_open == '{' ? '}'
                 : q_open == '(' ? ')'
                 : q_open == '<' ? '>'
                                 : q_open;
      in_string_ = true;
      significant_after = true;
      i += 2;
      continue;
    }
    if (c == '\'') in_string_ = true;
    if (c == '"') in_quoted_ident_ = true;
    significant_after = true;
  }
  if (!open) {
    if (!significant_any) return out;  // blank, comment or a lone '/' between statements
    if (Trim(line) == "/") return out;
    start_line_ = line_no_;
    current_ = std::string(line);
    if (IsBlockStart(current_)) return out;
  } else {
    current_ += "\n";
    current_ += line;
  }
  if (last_semicolon != std::string_view::npos && !significant_after && !in_string_ &&
      !in_quoted_ident_) {
    // Cut at the ';' of this line (the last line of `current_`).
    std::size_t line_begin = current_.size() - line.size();
    current_.erase(line_begin + last_semicolon);
    finish();
  }
  return out;
}

std::vector<ScriptStatement> ScriptReader::Finish() {
  std::vector<ScriptStatement> out;
  if (!Trim(current_).empty()) out.push_back({start_line_, current_, false});
  current_.clear();
  start_line_ = 0;
  return out;
}

std::vector<ScriptStatement> SplitScript(std::string_view script) {
  ScriptReader reader;
  std::vector<ScriptStatement> out;
  std::size_t pos = 0;
  while (pos <= script.size()) {
    std::size_t nl = script.find('\n', pos);
    bool last = nl == std::string_view::npos;
    std::string_view line = script.substr(pos, last ? std::string_view::npos : nl - pos);
    pos = last ? script.size() + 1 : nl + 1;
    if (last && line.empty()) break;
    for (ScriptStatement& st : reader.Feed(line)) out.push_back(std::move(st));
  }
  for (ScriptStatement& st : reader.Finish()) out.push_back(std::move(st));
  return out;
}

std::string FormatField(const Value& value, const NlsSettings& nls, std::string_view null_text) {
  if (value.IsNull()) return std::string(null_text);
  std::string text = ValueToText(value, nls);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void WriteQuery(Cursor& cursor, const NlsSettings& nls, std::string_view null_text,
                std::string& out) {
  const auto& columns = cursor.Columns();
  for (std::size_t i = 0; i < columns.size(); ++i) out += (i ? "\t" : "") + columns[i].name;
  out += "\n";
  while (cursor.Next()) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i) out += "\t";
      out += FormatField(cursor.Get(i), nls, null_text);
    }
    out += "\n";
  }
}

}  // namespace engine::shell
