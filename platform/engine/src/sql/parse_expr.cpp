// Expressions, from OR down to a primary, CASE and analytic clauses
// (see parse.h).
#include "sql/parse.h"

namespace engine::sql::parsing {

// ---------------------------------------------------------------------------
// Expressions

ExprPtr Parser::ParseOr() { return ParseKeywordChain("OR", ExprKind::kOr, &Parser::ParseAnd); }

// Precedence comes from which method reads the operands: OR takes AND chains and AND takes NOT
// terms, so a OR b AND c becomes Or(a, And(b, c)).
ExprPtr Parser::ParseAnd() { return ParseKeywordChain("AND", ExprKind::kAnd, &Parser::ParseNot); }

// Each keyword wraps the tree so far as the left argument, so a AND b AND c becomes And(And(a, b),
// c). With no keyword the lone operand is returned unwrapped.
ExprPtr Parser::ParseKeywordChain(const char* word, ExprKind kind, ExprPtr (Parser::*operand)()) {
  ExprPtr left = (this->*operand)();
  // Counts each keyword as a nesting level and gives them back on return or throw. At top level a
  // chain of plain operands may have 199 terms: after 198 keywords, ParseNot and ParseUnary take
  // the last two of the 200 levels.
  Chain chain(*this, true);
  while (IsWord(word)) {
    chain.Next();
    // Read before `left` is moved into the new node, after which it is null.
    std::size_t begin = left->begin;
    ++pos_;
    auto e = Make(kind, begin);
    e->args.push_back(std::move(left));
    e->args.push_back((this->*operand)());
    Finish(*e);
    left = std::move(e);
  }
  return left;
}

// NOT binds looser than a comparison: NOT a = b is Not(a = b). An expression in parentheses comes
// back through here and through ParseUnary, so each pair of parentheses costs two nesting levels.
ExprPtr Parser::ParseNot() {
  Nested nested(*this);
  if (IsWord("NOT")) {
    std::size_t begin = Peek().begin;
    ++pos_;
    auto e = Make(ExprKind::kNot, begin);
    e->args.push_back(ParseNot());
    Finish(*e);
    return e;
  }
  return ParseComparison();
}

// Reads at most one comparison and does not loop, so in a = b = c the second "=" is left for the
// caller. A plain operand with no comparison after it is returned as it is.
ExprPtr Parser::ParseComparison() {
  ExprPtr left = ParseAdditive();
  std::size_t begin = left->begin;
  static const char* const kCompare[] = {"=", "<>", "<", ">", "<=", ">="};
  for (const char* op : kCompare) {
    if (IsOp(op)) {
      ++pos_;
      auto e = Make(ExprKind::kBinary, begin);
      e->text = op;
      e->args.push_back(std::move(left));
      if (IsWord("ANY") || IsWord("SOME") || IsWord("ALL")) throw ora::Unimplemented("ANY / ALL");
      e->args.push_back(ParseAdditive());
      Finish(*e);
      return e;
    }
  }
  if (IsWord("IS")) {
    ++pos_;
    auto e = Make(ExprKind::kIsNull, begin);
    // IS NOT NULL is a flag on the same node, not a kNot around it; NOT IN, NOT LIKE and NOT
    // BETWEEN are held the same way.
    e->negated = AcceptWord("NOT");
    ExpectWord("NULL");
    e->args.push_back(std::move(left));
    Finish(*e);
    return e;
  }
  bool negated = false;
  // Looks one word past NOT, so that NOT is consumed only when it belongs to one of these three
  // operators.
  if (IsWord("NOT") && (IsWord("IN", 1) || IsWord("LIKE", 1) || IsWord("BETWEEN", 1))) {
    ++pos_;
    negated = true;
  }
  if (AcceptWord("IN")) {
    auto e = Make(ExprKind::kIn, begin);
    e->negated = negated;
    e->args.push_back(std::move(left));
    ExpectOp("(");
    // A sub-query goes to `query` and leaves only the left operand in `args`; a list follows it,
    // so x IN (1, 2) has args x, 1, 2. An empty list fails with a missing expression.
    if (AtQueryStart()) {
      e->query = ParseQuery();
    } else {
      do {
        e->args.push_back(ParseExpr());
      } while (AcceptOp(","));
    }
    ExpectOp(")");
    Finish(*e);
    return e;
  }
  if (AcceptWord("LIKE")) {
    auto e = Make(ExprKind::kLike, begin);
    e->negated = negated;
    e->args.push_back(std::move(left));
    e->args.push_back(ParseAdditive());
    // A third argument is the only sign that ESCAPE was given.
    if (AcceptWord("ESCAPE")) e->args.push_back(ParseAdditive());
    Finish(*e);
    return e;
  }
  if (AcceptWord("BETWEEN")) {
    auto e = Make(ExprKind::kBetween, begin);
    e->negated = negated;
    e->args.push_back(std::move(left));
    // The bounds are read below the AND level, or the first one would swallow the AND that
    // separates them. x BETWEEN 1 AND 2 AND y = 3 becomes And(Between(x, 1, 2), y = 3).
    e->args.push_back(ParseAdditive());
    ExpectWord("AND");
    e->args.push_back(ParseAdditive());
    Finish(*e);
    return e;
  }
  if (negated) throw ora::MissingKeyword();
  return left;
}

ExprPtr Parser::ParseAdditive() {
  // Concatenation shares the level of plus and minus, so 1 + 2 || 3 groups as (1 + 2) || 3.
  return ParseOperatorChain({"+", "-", "||"}, &Parser::ParseMultiplicative);
}

ExprPtr Parser::ParseMultiplicative() {
  return ParseOperatorChain({"*", "/"}, &Parser::ParseUnary);
}

ExprPtr Parser::ParseOperatorChain(std::initializer_list<std::string_view> ops,
                                   ExprPtr (Parser::*operand)()) {
  auto at_operator = [&] {
    for (std::string_view op : ops) {
      if (IsOp(op)) return true;
    }
    return false;
  };
  ExprPtr left = (this->*operand)();
  // Counts towards depth but not nesting, so a long concatenation may go well past 200 terms. Each
  // step is counted before its operand is read, which stops the chain before the tree grows beyond
  // the limit.
  Chain chain(*this);
  while (at_operator()) {
    chain.Next();
    std::size_t begin = left->begin;
    auto e = Make(ExprKind::kBinary, begin);
    e->text = Peek().text;
    ++pos_;
    e->args.push_back(std::move(left));
    e->args.push_back((this->*operand)());
    Finish(*e);
    left = std::move(e);
  }
  return left;
}

// The sign stays a node of its own: -5 is a unary minus over the number 5. It binds tighter than
// "*", and repeated signs recurse, each taking a nesting level.
ExprPtr Parser::ParseUnary() {
  Nested nested(*this);
  if (IsOp("-") || IsOp("+")) {
    std::size_t begin = Peek().begin;
    auto e = Make(ExprKind::kUnary, begin);
    e->text = Peek().text;
    ++pos_;
    e->args.push_back(ParseUnary());
    Finish(*e);
    return e;
  }
  return ParsePrimary();
}

// Whether the parentheses at the cursor hold a sub-query that is the first
// operand of an expression ("((SELECT …) = 1 OR …)", read after the outer
// "("), not a query in parentheses ("((SELECT …) UNION (SELECT …))"): the
// group that opens here is followed by neither the outer ")" nor a set
// operator or ORDER BY.
bool Parser::ScalarSubqueryFirst() const {
  if (!IsOp("(")) return false;
  std::size_t k = 0;
  int depth = 0;
  // Only peeks, so the cursor stays put. For "(SELECT ...) = 1)" the scan stops just past the
  // matching parenthesis, sees "=" and answers true; a following UNION gives false.
  do {
    if (Peek(k).kind == Token::Kind::kEnd) return false;
    if (IsOp("(", k)) ++depth;
    if (IsOp(")", k)) --depth;
    ++k;
  } while (depth > 0);
  return !(IsOp(")", k) || IsWord("UNION", k) || IsWord("INTERSECT", k) || IsWord("MINUS", k) ||
           IsWord("ORDER", k) || Peek(k).kind == Token::Kind::kEnd);
}

ExprPtr Parser::ParsePrimary() {
  const Token& t = Peek();
  std::size_t begin = t.begin;
  switch (t.kind) {
    case Token::Kind::kNumber: {
      auto e = Make(ExprKind::kNumber, begin);
      e->text = t.text;
      ++pos_;
      Finish(*e);
      return e;
    }
    case Token::Kind::kString: {
      // Oracle treats the empty string as NULL, so both give the same kind of node.
      auto e = Make(t.text.empty() ? ExprKind::kNull : ExprKind::kString, begin);
      e->text = t.text;
      ++pos_;
      Finish(*e);
      return e;
    }
    case Token::Kind::kBind: {
      auto e = Make(ExprKind::kBind, begin);
      e->text = t.text;
      ++pos_;
      Finish(*e);
      return e;
    }
    case Token::Kind::kOp:
      if (t.text == "(") {
        ++pos_;
        // The outer "(" is already consumed here. When SELECT or WITH follows directly,
        // ScalarSubqueryFirst returns false at once and the query is read.
        if (AtQueryStart() && !ScalarSubqueryFirst()) {
          auto e = Make(ExprKind::kSubquery, begin);
          e->query = ParseQuery();
          ExpectOp(")");
          Finish(*e);
          return e;
        }
        ExprPtr first = ParseExpr();
        // Only a comma makes a row value; (a, b) becomes a kList with two arguments.
        if (IsOp(",")) {
          auto list = Make(ExprKind::kList, begin);
          list->args.push_back(std::move(first));
          while (AcceptOp(",")) list->args.push_back(ParseExpr());
          ExpectOp(")");
          Finish(*list);
          return list;
        }
        // A single expression gets no node for its parentheses; the grouping shows only in the
        // shape of the tree.
        ExpectOp(")");
        // Parentheses are kept in the source span for the derived name.
        first->begin = begin;
        Finish(*first);
        return first;
      }
      throw ora::MissingExpression();
    case Token::Kind::kEnd:
      throw ora::MissingExpression();
    case Token::Kind::kIdent:
      // These words are special only when unquoted; a quoted "NULL" or "CASE" is read as a name
      // below.
      if (t.text == "NULL") {
        ++pos_;
        auto e = Make(ExprKind::kNull, begin);
        Finish(*e);
        return e;
      }
      if (t.text == "CASE") return ParseCase();
      if (t.text == "EXISTS") {
        ++pos_;
        auto e = Make(ExprKind::kExists, begin);
        ExpectOp("(");
        e->query = ParseQuery();
        ExpectOp(")");
        Finish(*e);
        return e;
      }
      // DATE starts a literal only when a string follows. The string is kept as written and its
      // format is not checked here.
      if (t.text == "DATE" && Peek(1).kind == Token::Kind::kString) {
        ++pos_;
        auto e = Make(ExprKind::kDateLiteral, begin);
        e->text = Peek().text;
        ++pos_;
        Finish(*e);
        return e;
      }
      if (t.text == "PRIOR") throw ora::Unimplemented("CONNECT BY");
      if (Reserved().count(t.text) && t.text != "NULLS") throw ora::MissingExpression();
      return ParseNameOrFunction();
    case Token::Kind::kQuotedIdent:
      return ParseNameOrFunction();
  }
  throw ora::MissingExpression();
}

// The arguments lie flat: operand if present, WHEN and THEN pairs, then ELSE. CASE x WHEN 1 THEN
// 'a' ELSE 'b' END gives x, 1, 'a', 'b', and only has_operand and has_else tell a reader where the
// pairs begin and end.
ExprPtr Parser::ParseCase() {
  std::size_t begin = Peek().begin;
  ++pos_;
  auto e = Make(ExprKind::kCase, begin);
  if (!IsWord("WHEN")) {
    e->has_operand = true;
    e->args.push_back(ParseExpr());
  }
  // Without this check the loop below would accept a CASE with no WHEN at all.
  if (!IsWord("WHEN")) throw ora::MissingKeyword();
  while (AcceptWord("WHEN")) {
    e->args.push_back(ParseExpr());
    ExpectWord("THEN");
    e->args.push_back(ParseExpr());
  }
  if (AcceptWord("ELSE")) {
    e->has_else = true;
    e->args.push_back(ParseExpr());
  }
  ExpectWord("END");
  Finish(*e);
  return e;
}

ExprPtr Parser::ParseNameOrFunction() {
  std::size_t begin = Peek().begin;
  Name name = ParseDottedName();
  // The mark may arrive as one token or as three; the three must be recognised before "(" is taken
  // for the start of a call.
  bool spaced_outer_mark = IsOp("(") && IsOp("+", 1) && IsOp(")", 2);  // "( + )"
  if (!IsOp("(") || spaced_outer_mark) {
    auto e = Make(ExprKind::kName, begin);
    e->names = std::move(name);
    if (AcceptOp("(+)")) {
      e->outer_mark = true;
    } else if (spaced_outer_mark) {
      pos_ += 3;
      e->outer_mark = true;
    }
    Finish(*e);
    return e;
  }
  // TRIM([LEADING|TRAILING|BOTH] [ch] FROM s)
  if (name.size() == 1 && name[0] == "TRIM") {
    ++pos_;
    auto e = Make(ExprKind::kTrim, begin);
    e->text = "B";
    // Kept apart from `text`, because BOTH leaves the same "B" as no keyword at all, yet it makes
    // FROM mandatory.
    bool mode = false;
    if (AcceptWord("LEADING")) {
      e->text = "L";
      mode = true;
    } else if (AcceptWord("TRAILING")) {
      e->text = "T";
      mode = true;
    } else if (AcceptWord("BOTH")) {
      mode = true;
    }
    ExprPtr ch;
    // Whether the first expression is the character or the string is known only once FROM does or
    // does not follow it.
    if (!(mode && IsWord("FROM"))) {
      ExprPtr first = ParseExpr();
      if (AcceptWord("FROM")) {
        ch = std::move(first);
        e->args.push_back(ParseExpr());
      } else {
        if (mode) throw ora::MissingKeyword();
        e->args.push_back(std::move(first));
      }
    } else {
      ExpectWord("FROM");
      e->args.push_back(ParseExpr());
    }
    // Pushed last so that args[0] is the string in every form: TRIM('x' FROM s) has args s, 'x'.
    if (ch) e->args.push_back(std::move(ch));
    ExpectOp(")");
    Finish(*e);
    return e;
  }
  ++pos_;
  auto e = Make(ExprKind::kFunction, begin);
  e->names = std::move(name);
  if (AcceptOp("*")) {
    e->star = true;
  } else if (!IsOp(")")) {
    if (AcceptWord("DISTINCT")) {
      e->distinct = true;
    } else {
      // ALL is the default and leaves no trace, so COUNT(ALL x) and COUNT(x) give the same tree.
      AcceptWord("ALL");
    }
    bool named = false;
    do {
      std::string arg_name;
      if ((Peek().kind == Token::Kind::kIdent || Peek().kind == Token::Kind::kQuotedIdent) &&
          IsOp("=>", 1)) {
        arg_name = Peek().text;
        pos_ += 2;
        // The first named argument fills in empty names for the positional ones before it, keeping
        // `arg_names` in step with `args`: f(a, b => 1) gives "", "b". With no named argument the
        // list stays empty.
        if (!named) e->arg_names.resize(e->args.size());
        named = true;
      }
      if (named) e->arg_names.push_back(std::move(arg_name));
      e->args.push_back(ParseExpr());
    } while (AcceptOp(","));
  }
  // LISTAGG(... ON OVERFLOW ERROR | TRUNCATE ['indicator'] [WITH | WITHOUT COUNT])
  if (e->names.size() == 1 && e->names[0] == "LISTAGG" && IsWord("ON") && IsWord("OVERFLOW", 1)) {
    pos_ += 2;
    // ERROR is the default behaviour, so it is consumed and changes no field.
    if (!AcceptWord("ERROR")) {
      ExpectWord("TRUNCATE");
      e->overflow_truncate = true;
      if (Peek().kind == Token::Kind::kString) e->overflow_indicator = tokens_[pos_++].text;
      if (AcceptWord("WITHOUT")) {
        ExpectWord("COUNT");
        e->overflow_count = false;
      } else if (AcceptWord("WITH")) {
        ExpectWord("COUNT");
      }
    }
  }
  ExpectOp(")");
  if (AcceptWord("WITHIN")) {
    ExpectWord("GROUP");
    ExpectOp("(");
    ExpectWord("ORDER");
    ExpectWord("BY");
    e->within_group = ParseOrderList();
    ExpectOp(")");
  }
  if (IsWord("KEEP")) throw ora::Unimplemented("KEEP (DENSE_RANK ...)");
  // A non-null `over` is what keeps the grouping check from taking the call for an aggregate.
  if (AcceptWord("OVER")) ParseAnalytic(*e);
  Finish(*e);
  return e;
}

// The window is created before anything is read, so an empty OVER () still marks the call as
// analytic.
void Parser::ParseAnalytic(Expr& fn) {
  fn.over = std::make_unique<WindowSpec>();
  ExpectOp("(");
  if (AcceptWord("PARTITION")) {
    ExpectWord("BY");
    do {
      fn.over->partition_by.push_back(ParseExpr());
    } while (AcceptOp(","));
  }
  if (AcceptWord("ORDER")) {
    ExpectWord("BY");
    fn.over->order_by = ParseOrderList();
  }
  if (IsWord("ROWS") || IsWord("RANGE")) {
    // The frame is written alike in both dialects; keep its words.
    std::string frame;
    // Words and numbers are joined by single spaces, whatever the source spacing. Any other token,
    // such as a bind or "(", is refused, and input that ends early fails at the closing
    // parenthesis below.
    while (!AtEnd() && !IsOp(")")) {
      const Token& t = Peek();
      if (t.kind != Token::Kind::kIdent && t.kind != Token::Kind::kNumber) {
        throw ora::MissingRightParenthesis();
      }
      if (!frame.empty()) frame += ' ';
      frame += t.text;
      ++pos_;
    }
    fn.over->frame = std::move(frame);
  }
  ExpectOp(")");
}

}  // namespace engine::sql::parsing
