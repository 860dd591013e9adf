// Cutting scripts into statements and writing results (see script.h).
#include "shell/script.h"

#include <algorithm>
#include <cctype>

#include "shell/messages.h"

namespace engine::shell {

namespace {

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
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

std::vector<std::string> FirstWords(std::string_view text, std::size_t count) {
  std::vector<std::string> words;
  std::size_t i = 0;
  auto word_char = [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c == '.' || c == '"';
  };
  while (i < text.size() && words.size() < count) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (text.substr(i, 2) == "--") {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.substr(i, 2) == "/*") {
      std::size_t close = text.find("*/", i + 2);
      i = close == std::string_view::npos ? text.size() : close + 2;
    } else if (word_char(c)) {
      // A name: unquoted parts upper case, quoted ones as written.
      std::string w;
      bool quoted = false;
      while (i < text.size() && (quoted || word_char(static_cast<unsigned char>(text[i])))) {
        char d = text[i++];
        if (d == '"') {
          quoted = !quoted;
        } else {
          w += quoted ? d : static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
        }
      }
      words.push_back(w);
    } else {
      words.emplace_back(1, static_cast<char>(c));
      ++i;
    }
  }
  return words;
}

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
  if (Trim(line) == "/" && !in_block_comment_ && !in_string_ && !in_quoted_ident_) {
    if (open) {
      finish();
    } else {
      out.push_back({line_no_, "/", true});
    }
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
    if (!significant_any) return out;  // blank or comment between statements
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
    for (ScriptStatement& st : reader.Feed(line)) {
      if (!st.Rerun()) out.push_back(std::move(st));
    }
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

namespace {
// Characters, not bytes, of a UTF-8 text.
std::size_t Width(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}
}  // namespace

RowWriter::RowWriter(std::ostream& out, bool aligned, std::vector<std::string> headings,
                     std::vector<bool> right)
    : out_(out), aligned_(aligned), headings_(std::move(headings)), right_(std::move(right)) {
  right_.resize(headings_.size(), false);
  if (aligned_) {
    for (const std::string& h : headings_) widths_.push_back(Width(h));
    return;
  }
  line_.clear();
  for (std::size_t i = 0; i < headings_.size(); ++i) (line_ += i ? "\t" : "") += headings_[i];
  out_ << line_ << '\n';
}

void RowWriter::Add(const std::vector<std::string>& row) {
  ++rows_;
  if (!aligned_) {
    line_.clear();
    for (std::size_t i = 0; i < row.size(); ++i) (line_ += i ? "\t" : "") += row[i];
    out_ << line_ << '\n';
    return;
  }
  if (head_written_) return WriteAlignedLine(row);
  for (std::size_t i = 0; i < row.size() && i < widths_.size(); ++i) {
    widths_[i] = std::max(widths_[i], Width(row[i]));
  }
  held_.push_back(row);
  if (held_.size() >= kWidthRows) WriteHead();
}

void RowWriter::WriteHead() {
  head_written_ = true;
  WriteAlignedLine(headings_);
  std::vector<std::string> dashes;
  for (std::size_t w : widths_) dashes.emplace_back(w, '-');
  WriteAlignedLine(dashes);
  for (const auto& row : held_) WriteAlignedLine(row);
  held_.clear();
  held_.shrink_to_fit();
}

void RowWriter::WriteAlignedLine(const std::vector<std::string>& fields) {
  line_.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::size_t width = i < widths_.size() ? widths_[i] : 0;
    std::size_t pad = width > Width(fields[i]) ? width - Width(fields[i]) : 0;
    if (i) line_ += ' ';
    if (right_[i]) line_.append(pad, ' ');
    line_ += fields[i];
    if (!right_[i]) line_.append(pad, ' ');
  }
  while (!line_.empty() && line_.back() == ' ') line_.pop_back();
  out_ << line_ << '\n';
}

std::int64_t RowWriter::Finish() {
  if (aligned_ && !head_written_ && !held_.empty()) WriteHead();
  return rows_;
}

std::int64_t WriteQuery(Cursor& cursor, const NlsSettings& nls, std::string_view null_text,
                        std::ostream& out, bool aligned) {
  const auto& columns = cursor.Columns();
  std::vector<std::string> headings;
  std::vector<bool> right;
  for (const ColumnDesc& c : columns) {
    headings.push_back(c.name);
    right.push_back(c.type == OraType::kNumber);
  }
  RowWriter writer(out, aligned, std::move(headings), std::move(right));
  std::vector<std::string> row(columns.size());
  while (cursor.Next()) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      row[i] = FormatField(cursor.Get(i), nls, null_text);
    }
    writer.Add(row);
  }
  return writer.Finish();
}

std::string CompileErrors(Connection& connection, std::string_view sql) {
  CreatedUnit unit = UnitCreatedBy(sql);
  if (unit.name.empty()) return {};
  if (unit.schema.empty()) unit.schema = connection.User();
  auto query = connection.Prepare(
      "SELECT LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = :O AND NAME = :N AND TYPE = :T "
      "ORDER BY SEQUENCE");
  query->Bind("O", Value::Text(unit.schema));
  query->Bind("N", Value::Text(unit.name));
  query->Bind("T", Value::Text(unit.type));
  auto cursor = query->Open();
  std::string errors;
  while (cursor->Next()) {
    errors += (errors.empty() ? "" : "; ") + unit.type + " " + unit.schema + "." + unit.name +
              ", line " + ValueToText(cursor->Get(0), NlsSettings{}) + ", column " +
              ValueToText(cursor->Get(1), NlsSettings{}) + ": " + cursor->Get(2).AsText();
  }
  return errors;
}

}  // namespace engine::shell
