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

}  // namespace

std::vector<ScriptStatement> SplitScript(std::string_view script) {
  std::vector<ScriptStatement> out;
  std::string current;
  int start_line = 0;
  bool in_block_comment = false;
  bool in_string = false;
  char q_close = 0;  // the closing character of a q'...' string
  bool in_quoted_ident = false;
  int line_no = 0;
  std::size_t pos = 0;
  auto finish = [&]() {
    if (!Trim(current).empty()) out.push_back({start_line, current});
    current.clear();
    start_line = 0;
  };
  while (pos <= script.size()) {
    std::size_t nl = script.find('\n', pos);
    bool last = nl == std::string_view::npos;
    std::string_view line = script.substr(pos, last ? std::string_view::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_no;
    pos = last ? script.size() + 1 : nl + 1;
    if (last && line.empty()) break;

    bool open = start_line != 0;
    if (open && IsBlockStart(current) && !in_block_comment && !in_string) {
      if (Trim(line) == "/") {
        finish();
        continue;
      }
      current += "\n";
      current += line;
      continue;
    }
    // Scan the line for quotes and comments; note the last significant ';'.
    std::size_t last_semicolon = std::string_view::npos;
    bool significant_after = false;
    bool significant_any = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (in_block_comment) {
        if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') {
          in_block_comment = false;
          ++i;
        }
        continue;
      }
      if (in_string) {
        if (q_close == 0 ? c == '\'' : c == q_close && i + 1 < line.size() && line[i + 1] == '\'') {
          in_string = false;
          if (q_close != 0) ++i;
          q_close = 0;
        }
        significant_after = true;
        continue;
      }
      if (in_quoted_ident) {
        if (c == '"') in_quoted_ident = false;
        significant_after = true;
        continue;
      }
      if (c == '-' && i + 1 < line.size() && line[i + 1] == '-') break;
      if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
        in_block_comment = true;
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
          (i == 0 || !(std::isalnum(static_cast<unsigned char>(line[i - 1])) ||
                       line[i - 1] == '_' || line[i - 1] == '$' || line[i - 1] == '#'))) {
        char open = line[i + 2];
        q_close = open == '[' ? ']' : open == '{' ? '}' : open == '(' ? ')' : open == '<' ? '>' : open;
        in_string = true;
        significant_after = true;
        i += 2;
        continue;
      }
      if (c == '\'') in_string = true;
      if (c == '"') in_quoted_ident = true;
      significant_after = true;
    }
    if (!open) {
      if (!significant_any) continue;  // blank, comment or a lone '/' between statements
      if (Trim(line) == "/") continue;
      start_line = line_no;
      current = std::string(line);
      if (IsBlockStart(current)) continue;
    } else {
      current += "\n";
      current += line;
    }
    if (last_semicolon != std::string_view::npos && !significant_after && !in_string &&
        !in_quoted_ident) {
      // Cut at the ';' of this line (the last line of `current`).
      std::size_t line_begin = current.size() - line.size();
      current.erase(line_begin + last_semicolon);
      finish();
    }
  }
  finish();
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
