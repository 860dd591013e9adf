// The tokenizer of Oracle SQL and the names of select-list columns (see parser.h).
#include <cctype>

#include "ora_errors.h"
#include "sql/parser.h"

namespace engine::sql {

namespace {

// Splits a statement into tokens and derives the names of select-list columns from source text.
// Tokenize alternates between skipping blanks and reading one token, choosing its kind by the
// first bytes; the order of the tests matters, since a q that opens a quoted literal would
// otherwise be read as an identifier. Each token records the half-open byte range it came from,
// while its text may be upper-cased, unquoted or normalized. DeriveColumnName shares SkipSpace, so
// blanks and comments are recognized alike in both.
bool IsIdentStart(unsigned char c) { return std::isalpha(c) || c >= 0x80; }
bool IsIdentChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Skips blanks and comments from `i`; returns the new position.
std::size_t SkipSpace(std::string_view sql, std::size_t i) {
  while (i < sql.size()) {
    char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      std::size_t close = sql.find("*/", i + 2);
      i = close == std::string_view::npos ? sql.size() : close + 2;
    } else {
      break;
    }
  }
  return i;
}

}  // namespace

std::vector<Token> Tokenize(std::string_view sql) {
  // A NUL byte can be no part of a statement's text (SQLite would end the
  // text there), inside a literal or outside one.
  if (sql.find('\0') != std::string_view::npos) throw ora::InvalidCharacter();
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (true) {
    i = SkipSpace(sql, i);
    Token t;
    t.begin = i;
    // The list always ends with a kEnd token of zero width at the end of the text, even for empty
    // input.
    if (i >= sql.size()) {
      t.kind = Token::Kind::kEnd;
      t.end = i;
      tokens.push_back(t);
      break;
    }
    unsigned char c = sql[i];
    if ((c == 'q' || c == 'Q') && i + 2 < sql.size() && sql[i + 1] == '\'' &&
        !std::isspace(static_cast<unsigned char>(sql[i + 2]))) {
      // Alternative quoting: q'[...]', q'{...}', q'(...)', q'<...>' or any
      // other character on both sides (q'!...!'); quotes inside stay as they are.
      char open = sql[i + 2];
      char close = open == '['   ? ']'
                   : open == '{' ? '}'
                   : open == '(' ? ')'
                   : open == '<' ? '>'
                                 : open;
      // For q'[it's]' the content starts at 3, the bracket is found at 7 with a quote at 8, so the
      // text is the 4 bytes it's and scanning resumes at 9.
      std::size_t end = i + 3;
      while (true) {
        end = sql.find(close, end);
        if (end == std::string_view::npos || end + 1 >= sql.size()) {
          throw ora::UnterminatedString();
        }
        // A closing character not followed by a quote is content: q'[a]b]' gives a]b.
        if (sql[end + 1] == '\'') break;
        ++end;
      }
      t.kind = Token::Kind::kString;
      t.text = std::string(sql.substr(i + 3, end - i - 3));
      i = end + 2;
    } else if (IsIdentStart(c)) {
      std::size_t j = i;
      while (j < sql.size() && IsIdentChar(sql[j])) ++j;
      t.kind = Token::Kind::kIdent;
      // Unquoted words are upper-cased so that emp and EMP give the same text; the quoted form
      // below keeps its case.
      t.text = Upper(sql.substr(i, j - i));
      i = j;
    } else if (c == '"') {
      std::size_t close = sql.find('"', i + 1);
      if (close == std::string_view::npos) throw ora::MissingDoubleQuote();
      t.kind = Token::Kind::kQuotedIdent;
      t.text = std::string(sql.substr(i + 1, close - i - 1));
      if (t.text.empty()) throw ora::ZeroLengthIdentifier();
      i = close + 1;
    } else if (c == '\'') {
      std::string value;
      std::size_t j = i + 1;
      while (true) {
        if (j >= sql.size()) throw ora::UnterminatedString();
        if (sql[j] == '\'') {
          // A doubled quote stands for one quote, so 'it''s' gives it's. The literal '' still
          // yields a string token, with empty text.
          if (j + 1 < sql.size() && sql[j + 1] == '\'') {
            value += '\'';
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += sql[j++];
      }
      t.kind = Token::Kind::kString;
      t.text = std::move(value);
      i = j;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < sql.size() &&
                                   std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      std::size_t j = i;
      while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      // In 1..10 the first dot is left alone, which gives the tokens 1, .. and 10. A single
      // trailing dot, as in 1., belongs to the number.
      if (j < sql.size() && sql[j] == '.' &&
          !(j + 1 < sql.size() && sql[j + 1] == '.')) {  // "1..10" is a range
        ++j;
        while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      }
      // The exponent is taken only when a digit follows, with or without a sign: 1E5 is one token,
      // while 1EM becomes 1 and EM. The position k looks ahead so that j stays put when there is
      // none.
      if (j < sql.size() && (sql[j] == 'e' || sql[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < sql.size() && (sql[k] == '+' || sql[k] == '-')) ++k;
        if (k < sql.size() && std::isdigit(static_cast<unsigned char>(sql[k]))) {
          j = k;
          while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
        }
      }
      t.kind = Token::Kind::kNumber;
      t.text = std::string(sql.substr(i, j - i));
      i = j;
    } else if (c == ':' && i + 1 < sql.size() && (IsIdentChar(sql[i + 1]) || sql[i + 1] == '"')) {
      std::size_t j = i + 1;
      if (sql[j] == '"') {
        std::size_t close = sql.find('"', j + 1);
        if (close == std::string_view::npos) throw ora::MissingDoubleQuote();
        // A quoted bind name is upper-cased as well, unlike a quoted identifier, so :"abc" and
        // :abc both give ABC.
        t.text = Upper(sql.substr(j + 1, close - j - 1));
        j = close + 1;
      } else {
        while (j < sql.size() && IsIdentChar(sql[j])) ++j;
        t.text = Upper(sql.substr(i + 1, j - i - 1));
      }
      t.kind = Token::Kind::kBind;
      i = j;
    } else {
      static const char* const kOps[] = {
          "(+)", "||", "<>", "!=", "^=", "<=", ">=", ":=", "=>", "..", "**"};
      t.kind = Token::Kind::kOp;
      // Operators of several characters are tried before the single-byte fallback, otherwise <=
      // would split in two. Any byte not recognized becomes a one-character operator token.
      for (const char* op : kOps) {
        std::string_view o(op);
        if (sql.substr(i, o.size()) == o) {
          // "(+)" may hold blanks: "( + )" is rare; only the tight form is read.
          t.text = std::string(o);
          break;
        }
      }
      if (t.text.empty()) t.text = std::string(1, static_cast<char>(c));
      // All three spellings of "not equal" are two bytes long, so the advance below stays right
      // after the text is replaced.
      if (t.text == "!=" || t.text == "^=") t.text = "<>";
      i += t.text == "<>" ? 2 : t.text.size();
    }
    t.end = i;
    tokens.push_back(std::move(t));
  }
  return tokens;
}

std::string DeriveColumnName(std::string_view source) {
  std::string out;
  std::size_t i = 0;
  while (i < source.size()) {
    // Blanks and comments outside quotes are dropped, those inside are kept: a + 'x y' gives A+'X
    // Y'.
    std::size_t next = SkipSpace(source, i);
    if (next != i) {
      i = next;
      continue;
    }
    char c = source[i];
    if (c == '\'' || c == '"') {
      // Literals are upper-cased as the rest ('abc' gives 'ABC'); quoted
      // identifiers keep their case.
      std::size_t close = source.find(c, i + 1);
      // With no closing quote the rest of the source is taken as the literal, and i then lands on
      // the end and stops the loop.
      if (close == std::string_view::npos) close = source.size() - 1;
      std::string part(source.substr(i, close - i + 1));
      if (c == '\'') {
        for (char& ch : part) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      }
      out += part;
      i = close + 1;
      continue;
    }
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ++i;
  }
  return out;
}

std::string SelectItemName(const SelectItem& item, std::string_view source) {
  const Expr& e = *item.expr;
  // An alias wins, then the last part of a plain name (EMP.ENAME gives ENAME), then the
  // expression's text. `source` must be the text that e.begin and e.end were measured in.
  if (item.has_alias) return item.alias;
  if (e.kind == ExprKind::kName) return e.names.back();
  return DeriveColumnName(source.substr(e.begin, e.end - e.begin));
}

}  // namespace engine::sql
