// The Oracle SQL parser: a hand-written recursive-descent parser over the
// tokens of one statement, building the tree of ast.h. Called by the
// connection when a statement text is prepared (its result is cached per
// text). Bad SQL raises OraError with Oracle's code (ORA-00900, ORA-00933,
// ORA-00936, ORA-00907, ...). Comments ("--" to the end of the line and
// "/* ... */", also right after the first keyword) are skipped anywhere.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sql/ast.h"

namespace engine::sql {

struct Token {
  enum class Kind { kIdent, kQuotedIdent, kString, kNumber, kBind, kOp, kEnd };
  Kind kind = Kind::kEnd;
  std::string text;  // identifiers: upper case unless quoted; strings: the value
  std::size_t begin = 0, end = 0;
};

// Splits `sql` into tokens (the last one kEnd). ORA-01756 for a string
// without its closing quote.
std::vector<Token> Tokenize(std::string_view sql);

// A read position over one text's tokens (the last one kEnd), the base of the
// SQL and the PL/SQL parsers: looking ahead, and taking a keyword or an
// operator when it is next.
class TokenCursor {
 protected:
  explicit TokenCursor(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  const Token& Peek(std::size_t ahead = 0) const {
    std::size_t i = pos_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  bool AtEnd() const { return Peek().kind == Token::Kind::kEnd; }
  bool IsWord(std::string_view w, std::size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == Token::Kind::kIdent && t.text == w;
  }
  bool IsOp(std::string_view op, std::size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == Token::Kind::kOp && t.text == op;
  }
  bool AcceptWord(std::string_view w) {
    if (!IsWord(w)) return false;
    ++pos_;
    return true;
  }
  bool AcceptOp(std::string_view op) {
    if (!IsOp(op)) return false;
    ++pos_;
    return true;
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

// Parses one statement.
Statement Parse(std::string_view sql);

// Parses a stand-alone expression (a column DEFAULT kept in the catalog).
ExprPtr ParseExpression(std::string_view sql);

// Parses the expression at the start of `tokens` (tokens of `sql`, the last
// one kEnd) and sets `consumed` to the number of tokens it took: the PL/SQL
// parser reads its expressions this way.
ExprPtr ParseExpressionTokens(std::string_view sql, std::vector<Token> tokens,
                              std::size_t* consumed);

// The column name Oracle gives an unaliased select-list expression: its
// source text without blanks and comments, upper case except quoted names.
std::string DeriveColumnName(std::string_view source);
// The name of a select-list item of the statement `source`: its alias, a
// column's name, or the name derived from its text.
std::string SelectItemName(const SelectItem& item, std::string_view source);

}  // namespace engine::sql
