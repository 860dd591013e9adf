// The SQL parser's class, shared by its units: parser.cpp (statements and
// the entry points), parse_query.cpp (queries and FROM items) and
// parse_expr.cpp (expressions). The tokenizer is tokenizer.cpp. Nothing
// outside the parser includes it.
#pragma once

#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "ora_errors.h"
#include "sql/parser.h"

namespace engine::sql::parsing {

// Words that end an expression or a FROM item, so they never read as aliases.
const std::set<std::string>& Reserved();

// The value of an integer literal; ORA-01426 when it does not fit `max`.
long long IntegerLiteral(const std::string& text, long long max);

class Parser : TokenCursor {
 public:
  explicit Parser(std::string_view sql) : TokenCursor(Tokenize(sql)), sql_(sql) {}
  // Over tokens of `sql` already read (the PL/SQL parser's).
  Parser(std::string_view sql, std::vector<Token> tokens)
      : TokenCursor(std::move(tokens)), sql_(sql) {}

  Statement ParseStatement();
  ExprPtr ParseStandaloneExpr() {
    ExprPtr e = ParseExpr();
    ExpectEnd();
    return e;
  }
  ExprPtr ParseLeadingExpr(std::size_t* consumed) {
    ExprPtr e = ParseExpr();
    *consumed = pos_;
    return e;
  }

 private:
  // --- token helpers beyond the cursor's
  void ExpectWord(std::string_view w) {
    if (!AcceptWord(w)) {
      if (w == "FROM") throw ora::FromNotFound();
      throw ora::MissingKeyword();
    }
  }
  void ExpectOp(std::string_view op) {
    if (AcceptOp(op)) return;
    if (op == ")") throw ora::MissingRightParenthesis();
    if (op == "(") throw ora::MissingLeftParenthesis();
    throw ora::MissingExpression();
  }
  void ExpectEnd() {
    if (AtEnd()) return;
    if (IsOp(";")) throw ora::InvalidCharacter();
    throw ora::NotProperlyEnded();
  }
  bool IsName() const {
    const Token& t = Peek();
    return t.kind == Token::Kind::kQuotedIdent ||
           (t.kind == Token::Kind::kIdent && !Reserved().count(t.text));
  }
  // An identifier (reserved words allowed where the grammar is unambiguous).
  std::string ExpectIdent() {
    const Token& t = Peek();
    if (t.kind != Token::Kind::kIdent && t.kind != Token::Kind::kQuotedIdent) {
      if (t.kind == Token::Kind::kEnd) throw ora::MissingExpression();
      throw ora::InvalidIdentifier(t.text);
    }
    ++pos_;
    return t.text;
  }
  Name ParseDottedName() {
    Name name{ExpectIdent()};
    while (IsOp(".") &&
           (Peek(1).kind == Token::Kind::kIdent || Peek(1).kind == Token::Kind::kQuotedIdent)) {
      ++pos_;
      name.push_back(ExpectIdent());
    }
    return name;
  }
  long long ParseSignedInteger() {
    bool negative = AcceptOp("-");
    if (!negative) AcceptOp("+");
    const Token& t = Peek();
    if (t.kind != Token::Kind::kNumber) throw ora::MissingExpression();
    ++pos_;
    long long v = IntegerLiteral(t.text, std::numeric_limits<long long>::max());
    return negative ? -v : v;
  }
  int ParseInt() {
    const Token& t = Peek();
    if (t.kind != Token::Kind::kNumber) throw ora::MissingExpression();
    ++pos_;
    return static_cast<int>(IntegerLiteral(t.text, std::numeric_limits<int>::max()));
  }

  // --- queries
  QueryPtr ParseQuery();
  QueryPtr ParseQueryTerm();
  std::unique_ptr<SelectBlock> ParseSelectBlock();
  std::vector<OrderItem> ParseOrderList();
  TableRefPtr ParseFromItem();
  TableRefPtr ParseTablePrimary();
  std::string ParseOptionalAlias(bool allow_as);
  bool ScalarSubqueryFirst() const;
  bool AtQueryStart() const {
    if (IsWord("SELECT") || IsWord("WITH")) return true;
    std::size_t k = 0;
    while (IsOp("(", k)) ++k;
    return k > 0 && (IsWord("SELECT", k) || IsWord("WITH", k));
  }

  // --- expressions
  ExprPtr ParseExpr() { return ParseOr(); }
  ExprPtr ParseOr();
  ExprPtr ParseAnd();
  // Operands joined by the keyword `word`, grouped to the left.
  ExprPtr ParseKeywordChain(const char* word, ExprKind kind, ExprPtr (Parser::*operand)());
  ExprPtr ParseNot();
  ExprPtr ParseComparison();
  ExprPtr ParseAdditive();
  ExprPtr ParseMultiplicative();
  // Binary operands joined by any of `ops`, grouped to the left.
  ExprPtr ParseOperatorChain(std::initializer_list<std::string_view> ops,
                             ExprPtr (Parser::*operand)());
  ExprPtr ParseUnary();
  ExprPtr ParsePrimary();
  ExprPtr ParseNameOrFunction();
  ExprPtr ParseCase();
  void ParseAnalytic(Expr& fn);
  ExprPtr Make(ExprKind kind, std::size_t begin) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->begin = begin;
    return e;
  }
  void Finish(Expr& e) { e.end = pos_ > 0 ? tokens_[pos_ - 1].end : 0; }

  // --- statements
  Statement ParseInsert();
  Statement ParseUpdate();
  Statement ParseDelete();
  Statement ParseMerge();
  Statement ParseCreate();
  Statement ParseCreateTable(bool temporary);
  Statement ParseDrop();
  Statement ParseAlter();
  Statement ParseSetRole();
  Statement ParseGrant();
  TypeSpec ParseType();
  ConstraintDef ParseConstraintBody(std::string name);
  std::vector<std::string> ParseNameList();
  std::vector<SetClause> ParseSetList();
  // A password keeps its case as written (quoted or not).
  std::string ExpectPassword() {
    const Token& t = Peek();
    if (t.kind != Token::Kind::kIdent && t.kind != Token::Kind::kQuotedIdent) {
      throw ora::MissingExpression();
    }
    ++pos_;
    if (t.kind == Token::Kind::kQuotedIdent) return t.text;
    return SourceText(t.begin, t.end);
  }
  std::string SourceText(std::size_t begin, std::size_t end) const {
    return std::string(sql_.substr(begin, end - begin));
  }

  std::string_view sql_;
  // Nesting of expressions: deeper than kMaxNesting is refused before the
  // recursion could exhaust the stack.
  static constexpr int kMaxNesting = 200;
  // The depth of the tree: nesting and the terms of operator chains (a
  // left-deep tree as deep as the chain is long, which the translator walks
  // as one flat call but other walks of the tree descend).
  static constexpr int kMaxDepth = 1000;
  int nesting_ = 0;
  int depth_ = 0;
  struct Nested {
    explicit Nested(Parser& p) : p_(p) {
      if (p_.nesting_ + 1 > kMaxNesting) {
        throw ora::Unimplemented("expressions nested more than 200 deep");
      }
      if (p_.depth_ + 1 > kMaxDepth) {
        throw ora::Unimplemented(
            "expressions more than 1000 deep, counting each operator of a chain and each level of "
            "nesting");
      }
      ++p_.nesting_;
      ++p_.depth_;
    }
    ~Nested() {
      --p_.nesting_;
      --p_.depth_;
    }
    Parser& p_;
  };
  // A chain of operators (a + b + c ...; AND / OR when `nesting`, since the
  // translation descends those term by term): each term deepens the tree,
  // and counts as nesting only for a chain that nests.
  struct Chain {
    explicit Chain(Parser& p, bool nesting = false) : p_(p), nesting_(nesting) {}
    void Next() {
      if (nesting_ && p_.nesting_ + 1 > kMaxNesting) {
        throw ora::Unimplemented("expressions nested more than 200 deep");
      }
      if (p_.depth_ + 1 > kMaxDepth) {
        throw ora::Unimplemented(
            "expressions more than 1000 deep, counting each operator of a chain and each level of "
            "nesting");
      }
      ++added_;
      ++p_.depth_;
      if (nesting_) ++p_.nesting_;
    }
    ~Chain() {
      p_.depth_ -= added_;
      if (nesting_) p_.nesting_ -= added_;
    }
    Parser& p_;
    bool nesting_;
    int added_ = 0;
  };
};

}  // namespace engine::sql::parsing
