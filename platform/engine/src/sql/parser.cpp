// Tokenizer and recursive-descent parser of Oracle SQL (see parser.h).
#include "sql/parser.h"

#include <cctype>
#include <initializer_list>
#include <limits>
#include <set>

#include "ora_errors.h"

namespace engine::sql {

namespace {

bool IsIdentStart(unsigned char c) { return std::isalpha(c) || c >= 0x80; }
bool IsIdentChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The value of an integer literal; ORA-01426 when it does not fit `max`.
long long IntegerLiteral(const std::string& text, long long max) {
  try {
    long long v = std::stoll(text);
    if (v <= max) return v;
  } catch (const std::logic_error&) {
  }
  throw OraError(1426, "numeric overflow");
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
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (true) {
    i = SkipSpace(sql, i);
    Token t;
    t.begin = i;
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
      std::size_t end = i + 3;
      while (true) {
        end = sql.find(close, end);
        if (end == std::string_view::npos || end + 1 >= sql.size()) {
          throw OraError(1756, "quoted string not properly terminated");
        }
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
      t.text = Upper(sql.substr(i, j - i));
      i = j;
    } else if (c == '"') {
      std::size_t close = sql.find('"', i + 1);
      if (close == std::string_view::npos)
        throw OraError(1740, "missing double quote in identifier");
      t.kind = Token::Kind::kQuotedIdent;
      t.text = std::string(sql.substr(i + 1, close - i - 1));
      if (t.text.empty()) throw OraError(1741, "illegal zero-length identifier");
      i = close + 1;
    } else if (c == '\'') {
      std::string value;
      std::size_t j = i + 1;
      while (true) {
        if (j >= sql.size()) throw OraError(1756, "quoted string not properly terminated");
        if (sql[j] == '\'') {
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
      if (j < sql.size() && sql[j] == '.' &&
          !(j + 1 < sql.size() && sql[j + 1] == '.')) {  // "1..10" is a range
        ++j;
        while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      }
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
        if (close == std::string_view::npos)
          throw OraError(1740, "missing double quote in identifier");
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
      for (const char* op : kOps) {
        std::string_view o(op);
        if (sql.substr(i, o.size()) == o) {
          // "(+)" may hold blanks: "( + )" is rare; only the tight form is read.
          t.text = std::string(o);
          break;
        }
      }
      if (t.text.empty()) t.text = std::string(1, static_cast<char>(c));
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

namespace {

// Words that end an expression or a FROM item, so they never read as aliases.
const std::set<std::string>& Reserved() {
  static const std::set<std::string> words = {
      "ALL",    "AND",       "AS",      "ASC",       "BETWEEN", "BY",      "CONNECT",   "CROSS",
      "DESC",   "DISTINCT",  "ELSE",    "END",       "EXCEPT",  "EXISTS",  "FETCH",     "FOR",
      "FROM",   "FULL",      "GROUP",   "HAVING",    "IN",      "INNER",   "INTERSECT", "INTO",
      "IS",     "JOIN",      "LEFT",    "LIKE",      "MINUS",   "NATURAL", "NOT",       "NULL",
      "NULLS",  "ON",        "OR",      "ORDER",     "OUTER",   "RIGHT",   "SELECT",    "SET",
      "START",  "THEN",      "UNION",   "USING",     "VALUES",  "WHEN",    "WHERE",     "WITH",
      "OFFSET", "RETURNING", "LOG",     "PARTITION", "WITHIN",  "OVER",    "KEEP",      "ESCAPE",
      "MODEL",  "PIVOT",     "UNPIVOT", "SAMPLE",    "NOWAIT",  "WAIT",    "OF",        "SKIP"};
  return words;
}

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
    if (IsOp(";")) throw OraError(911, "invalid character");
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
  int nesting_ = 0;
  struct Nested {
    explicit Nested(Parser& p) : p_(p) {
      if (++p_.nesting_ > kMaxNesting) {
        --p_.nesting_;
        throw ora::Unimplemented("expressions nested more than 200 deep");
      }
    }
    ~Nested() { --p_.nesting_; }
    Parser& p_;
  };
  // A chain of operators (a + b + c ...) is a tree as deep as it is long.
  struct Chain {
    explicit Chain(Parser& p) : p_(p) {}
    void Next() {
      ++added_;
      if (++p_.nesting_ > kMaxNesting) {
        throw ora::Unimplemented("expressions nested more than 200 deep");
      }
    }
    ~Chain() { p_.nesting_ -= added_; }
    Parser& p_;
    int added_ = 0;
  };
};

// ---------------------------------------------------------------------------
// Statements

Statement Parser::ParseStatement() {
  if (AtEnd()) throw ora::InvalidSql();
  Statement st;
  if (AtQueryStart()) {
    st.kind = StmtKind::kQuery;
    st.query = ParseQuery();
    // FOR UPDATE [OF ...] [NOWAIT | WAIT n]: the whole file is locked by the
    // first write anyway, so the clause asks for nothing more.
    if (AcceptWord("FOR")) {
      ExpectWord("UPDATE");
      if (AcceptWord("OF")) {
        ParseDottedName();
        while (AcceptOp(",")) ParseDottedName();
      }
      if (!AcceptWord("NOWAIT") && AcceptWord("WAIT")) ParseInt();
    }
    ExpectEnd();
    return st;
  }
  const Token& first = Peek();
  if (first.kind != Token::Kind::kIdent) throw ora::InvalidSql();
  const std::string& w = first.text;
  if (w == "INSERT") return ParseInsert();
  if (w == "UPDATE") return ParseUpdate();
  if (w == "DELETE") return ParseDelete();
  if (w == "MERGE") return ParseMerge();
  if (w == "CREATE") return ParseCreate();
  if (w == "DROP") return ParseDrop();
  if (w == "ALTER") return ParseAlter();
  if (w == "SET") return ParseSetRole();
  if (w == "GRANT") return ParseGrant();
  if (w == "DECLARE" || w == "BEGIN") {
    st.kind = StmtKind::kBlock;
    return st;
  }
  if (w == "COMMIT") {
    ++pos_;
    AcceptWord("WORK");
    ExpectEnd();
    st.kind = StmtKind::kCommit;
    return st;
  }
  if (w == "ROLLBACK") {
    ++pos_;
    AcceptWord("WORK");
    st.kind = StmtKind::kRollback;
    if (AcceptWord("TO")) {
      AcceptWord("SAVEPOINT");
      st.savepoint = ExpectIdent();
    }
    ExpectEnd();
    return st;
  }
  if (w == "SAVEPOINT") {
    ++pos_;
    st.kind = StmtKind::kSavepoint;
    st.savepoint = ExpectIdent();
    ExpectEnd();
    return st;
  }
  throw ora::InvalidSql();
}

std::vector<std::string> Parser::ParseNameList() {
  std::vector<std::string> names;
  ExpectOp("(");
  do {
    names.push_back(ExpectIdent());
  } while (AcceptOp(","));
  ExpectOp(")");
  return names;
}

Statement Parser::ParseInsert() {
  Statement st;
  st.kind = StmtKind::kInsert;
  ++pos_;
  ExpectWord("INTO");
  st.object = ParseDottedName();
  if (IsName() && !IsWord("VALUES")) st.alias = ExpectIdent();
  if (IsOp("(") && !AtQueryStart()) st.columns = ParseNameList();
  if (AcceptWord("VALUES")) {
    ExpectOp("(");
    do {
      st.values.push_back(ParseExpr());
    } while (AcceptOp(","));
    ExpectOp(")");
  } else if (AtQueryStart()) {
    st.query = ParseQuery();
  } else {
    throw ora::MissingKeyword();
  }
  ExpectEnd();
  return st;
}

std::vector<SetClause> Parser::ParseSetList() {
  std::vector<SetClause> sets;
  do {
    SetClause clause;
    if (IsOp("(")) {
      clause.columns = ParseNameList();
    } else {
      Name col = ParseDottedName();
      clause.columns.push_back(col.back());
    }
    ExpectOp("=");
    clause.value = ParseExpr();
    sets.push_back(std::move(clause));
  } while (AcceptOp(","));
  return sets;
}

Statement Parser::ParseUpdate() {
  Statement st;
  st.kind = StmtKind::kUpdate;
  ++pos_;
  st.object = ParseDottedName();
  if (IsName()) st.alias = ExpectIdent();
  ExpectWord("SET");
  st.sets = ParseSetList();
  if (AcceptWord("WHERE")) st.where = ParseExpr();
  ExpectEnd();
  return st;
}

Statement Parser::ParseDelete() {
  Statement st;
  st.kind = StmtKind::kDelete;
  ++pos_;
  AcceptWord("FROM");
  st.object = ParseDottedName();
  if (IsName()) st.alias = ExpectIdent();
  if (AcceptWord("WHERE")) st.where = ParseExpr();
  ExpectEnd();
  return st;
}

Statement Parser::ParseMerge() {
  Statement st;
  st.kind = StmtKind::kMerge;
  ++pos_;
  ExpectWord("INTO");
  auto m = std::make_unique<MergeStmt>();
  m->target = ParseDottedName();
  if (IsName()) m->target_alias = ExpectIdent();
  ExpectWord("USING");
  m->source = ParseTablePrimary();
  ExpectWord("ON");
  ExpectOp("(");
  m->on = ParseExpr();
  ExpectOp(")");
  while (AcceptWord("WHEN")) {
    bool matched = !AcceptWord("NOT");
    ExpectWord("MATCHED");
    ExpectWord("THEN");
    if (matched) {
      ExpectWord("UPDATE");
      ExpectWord("SET");
      m->update_sets = ParseSetList();
      if (AcceptWord("WHERE")) m->update_where = ParseExpr();
    } else {
      ExpectWord("INSERT");
      if (IsOp("(")) m->insert_columns = ParseNameList();
      ExpectWord("VALUES");
      ExpectOp("(");
      do {
        m->insert_values.push_back(ParseExpr());
      } while (AcceptOp(","));
      ExpectOp(")");
    }
  }
  ExpectEnd();
  st.merge = std::move(m);
  return st;
}

TypeSpec Parser::ParseType() {
  TypeSpec t;
  t.name = ExpectIdent();
  if (t.name == "LONG" && AcceptWord("RAW")) t.name = "BLOB";
  if (t.name == "DOUBLE") {
    ExpectWord("PRECISION");
    t.name = "FLOAT";
  }
  if (AcceptOp("(")) {
    if (AcceptOp("*")) {
      t.precision = 0;
    } else {
      int first = ParseInt();
      if (t.name == "NUMBER" || t.name == "NUMERIC" || t.name == "DECIMAL" || t.name == "FLOAT") {
        t.precision = first;
      } else {
        t.size = first;
      }
    }
    if (AcceptOp(",")) {
      t.scale = static_cast<int>(ParseSignedInteger());
      t.has_scale = true;
    }
    AcceptWord("BYTE") || AcceptWord("CHAR");
    ExpectOp(")");
  }
  if (t.name == "VARCHAR") t.name = "VARCHAR2";
  if (t.name == "INTEGER" || t.name == "INT" || t.name == "SMALLINT") {
    t.name = "NUMBER";
    t.precision = 38;
    t.scale = 0;
    t.has_scale = true;
  }
  if (t.name == "NUMERIC" || t.name == "DECIMAL") t.name = "NUMBER";
  if (t.name == "FLOAT" || t.name == "REAL") {
    t.name = "NUMBER";
    t.precision = 0;
  }
  if (t.name == "CHAR" && t.size == 0) t.size = 1;
  if (t.name == "VARCHAR2" && t.size == 0) throw ora::MissingLeftParenthesis();
  static const std::set<std::string> known = {"VARCHAR2",  "CHAR", "NUMBER",    "DATE",
                                              "BLOB",      "CLOB", "NVARCHAR2", "NCHAR",
                                              "TIMESTAMP", "RAW",  "LONG"};
  if (!known.count(t.name)) throw OraError(902, "invalid datatype");
  if (t.name == "NVARCHAR2") t.name = "VARCHAR2";
  if (t.name == "NCHAR") t.name = "CHAR";
  if (t.name == "TIMESTAMP") t.name = "DATE";
  if (t.name == "RAW") t.name = "BLOB";
  if (t.name == "LONG") t.name = "CLOB";
  return t;
}

ConstraintDef Parser::ParseConstraintBody(std::string name) {
  ConstraintDef c;
  c.name = std::move(name);
  if (AcceptWord("PRIMARY")) {
    ExpectWord("KEY");
    c.kind = 'P';
    c.columns = ParseNameList();
  } else if (AcceptWord("UNIQUE")) {
    c.kind = 'U';
    c.columns = ParseNameList();
  } else if (AcceptWord("CHECK")) {
    c.kind = 'C';
    ExpectOp("(");
    std::size_t begin = Peek().begin;
    c.check = ParseExpr();
    c.check_text = SourceText(begin, tokens_[pos_ - 1].end);
    ExpectOp(")");
  } else if (AcceptWord("FOREIGN")) {
    ExpectWord("KEY");
    c.kind = 'R';
    c.columns = ParseNameList();
    ExpectWord("REFERENCES");
    c.ref_table = ParseDottedName();
    if (IsOp("(")) c.ref_columns = ParseNameList();
    if (AcceptWord("ON")) {
      ExpectWord("DELETE");
      if (AcceptWord("CASCADE")) {
        c.on_delete_cascade = true;
      } else {
        ExpectWord("SET");
        ExpectWord("NULL");
        throw ora::Unimplemented("ON DELETE SET NULL");
      }
    }
  } else {
    throw ora::MissingKeyword();
  }
  // USING INDEX ..., ENABLE, DEFERRABLE ...: storage words without effect here.
  while (AcceptWord("ENABLE") || AcceptWord("VALIDATE") || AcceptWord("NOVALIDATE")) {
  }
  if (AcceptWord("USING")) {
    ExpectWord("INDEX");
    while (!AtEnd() && !IsOp(",") && !IsOp(")")) ++pos_;
  }
  return c;
}

Statement Parser::ParseCreateTable(bool temporary) {
  Statement st;
  st.kind = StmtKind::kCreateTable;
  st.temporary = temporary;
  st.object = ParseDottedName();
  if (AcceptWord("AS")) {
    st.query = ParseQuery();
    ExpectEnd();
    return st;
  }
  ExpectOp("(");
  do {
    if (IsWord("CONSTRAINT") || IsWord("PRIMARY") || IsWord("UNIQUE") || IsWord("CHECK") ||
        IsWord("FOREIGN")) {
      std::string name;
      if (AcceptWord("CONSTRAINT")) name = ExpectIdent();
      st.constraints.push_back(ParseConstraintBody(std::move(name)));
      continue;
    }
    ColumnDef col;
    col.name = ExpectIdent();
    col.type = ParseType();
    while (true) {
      if (AcceptWord("DEFAULT")) {
        std::size_t begin = Peek().begin;
        ParseExpr();
        col.default_text = SourceText(begin, tokens_[pos_ - 1].end);
        continue;
      }
      std::string cname;
      if (AcceptWord("CONSTRAINT")) cname = ExpectIdent();
      if (AcceptWord("NOT")) {
        ExpectWord("NULL");
        col.not_null = true;
      } else if (AcceptWord("NULL")) {
      } else if (IsWord("PRIMARY") || IsWord("UNIQUE") || IsWord("CHECK") || IsWord("REFERENCES")) {
        ConstraintDef c;
        if (AcceptWord("REFERENCES")) {
          c.name = cname;
          c.kind = 'R';
          c.ref_table = ParseDottedName();
          if (IsOp("(")) c.ref_columns = ParseNameList();
          if (AcceptWord("ON")) {
            ExpectWord("DELETE");
            ExpectWord("CASCADE");
            c.on_delete_cascade = true;
          }
        } else if (IsWord("CHECK")) {
          c = ParseConstraintBody(cname);
        } else {
          c.name = cname;
          c.kind = AcceptWord("UNIQUE") ? 'U' : 'P';
          if (c.kind == 'P') {
            ExpectWord("PRIMARY");
            ExpectWord("KEY");
          }
        }
        if (c.columns.empty()) c.columns.push_back(col.name);
        st.constraints.push_back(std::move(c));
      } else if (!cname.empty()) {
        throw ora::MissingKeyword();
      } else {
        break;
      }
    }
    st.column_defs.push_back(std::move(col));
  } while (AcceptOp(","));
  ExpectOp(")");
  if (AcceptWord("ON")) {
    ExpectWord("COMMIT");
    if (AcceptWord("DELETE")) {
      st.on_commit_delete = true;
    } else {
      ExpectWord("PRESERVE");
    }
    ExpectWord("ROWS");
  } else if (temporary) {
    st.on_commit_delete = true;  // Oracle's default for temporary tables
  }
  // Storage clauses (TABLESPACE x, PCTFREE n, ...) have no meaning here.
  while (AcceptWord("TABLESPACE") || AcceptWord("PCTFREE") || AcceptWord("INITRANS") ||
         AcceptWord("LOGGING") || AcceptWord("NOLOGGING")) {
    if (!AtEnd() && !IsWord("TABLESPACE")) {
      if (Peek().kind == Token::Kind::kIdent || Peek().kind == Token::Kind::kNumber) ++pos_;
    }
  }
  ExpectEnd();
  return st;
}

Statement Parser::ParseCreate() {
  ++pos_;
  bool or_replace = false;
  if (AcceptWord("OR")) {
    ExpectWord("REPLACE");
    or_replace = true;
  }
  Statement st;
  if (IsWord("PACKAGE") || IsWord("PROCEDURE") || IsWord("FUNCTION") || IsWord("TRIGGER") ||
      IsWord("TYPE")) {
    st.kind = StmtKind::kBlock;
    return st;
  }
  if (AcceptWord("GLOBAL")) {
    ExpectWord("TEMPORARY");
    ExpectWord("TABLE");
    return ParseCreateTable(true);
  }
  if (AcceptWord("TABLE")) return ParseCreateTable(false);
  if (AcceptWord("FORCE") || IsWord("VIEW")) {
    ExpectWord("VIEW");
    st.kind = StmtKind::kCreateView;
    st.or_replace = or_replace;
    st.object = ParseDottedName();
    if (IsOp("(")) st.columns = ParseNameList();
    ExpectWord("AS");
    st.query = ParseQuery();
    if (AcceptWord("WITH")) {
      if (!AcceptWord("READ")) throw ora::Unimplemented("WITH CHECK OPTION");
      ExpectWord("ONLY");
    }
    ExpectEnd();
    return st;
  }
  if (AcceptWord("SEQUENCE")) {
    st.kind = StmtKind::kCreateSequence;
    st.object = ParseDottedName();
    while (!AtEnd()) {
      if (AcceptWord("START")) {
        ExpectWord("WITH");
        st.seq_start = ParseSignedInteger();
        st.seq_has_start = true;
      } else if (AcceptWord("INCREMENT")) {
        ExpectWord("BY");
        st.seq_increment = ParseSignedInteger();
        if (st.seq_increment == 0) throw OraError(4002, "INCREMENT must be a non-zero integer");
      } else if (AcceptWord("MINVALUE")) {
        st.seq_min = ParseSignedInteger();
        st.seq_has_min = true;
      } else if (AcceptWord("MAXVALUE")) {
        st.seq_max = ParseSignedInteger();
        st.seq_has_max = true;
      } else if (AcceptWord("CYCLE")) {
        st.seq_cycle = true;
      } else if (AcceptWord("CACHE")) {
        st.seq_cache = ParseInt();
        if (st.seq_cache < 2)
          throw OraError(4010, "the number of values to CACHE must be greater than 1");
      } else if (AcceptWord("NOCACHE")) {
        st.seq_cache = 1;
      } else if (AcceptWord("NOMINVALUE") || AcceptWord("NOMAXVALUE") || AcceptWord("NOCYCLE") ||
                 AcceptWord("ORDER") || AcceptWord("NOORDER")) {
      } else {
        throw ora::NotProperlyEnded();
      }
    }
    return st;
  }
  if (AcceptWord("UNIQUE")) {
    st.unique = true;
    if (!IsWord("INDEX")) throw ora::MissingKeyword();
  }
  if (AcceptWord("INDEX")) {
    st.kind = StmtKind::kCreateIndex;
    st.object = ParseDottedName();
    ExpectWord("ON");
    st.index_table = ParseDottedName();
    ExpectOp("(");
    do {
      st.columns.push_back(ExpectIdent());
      AcceptWord("ASC") || AcceptWord("DESC");
    } while (AcceptOp(","));
    ExpectOp(")");
    while (!AtEnd()) ++pos_;  // TABLESPACE and storage clauses
    return st;
  }
  if (AcceptWord("USER") || IsWord("ROLE")) {
    bool role = AcceptWord("ROLE");
    st.kind = role ? StmtKind::kCreateRole : StmtKind::kCreateUser;
    st.object = {ExpectIdent()};
    if (AcceptWord("IDENTIFIED")) {
      ExpectWord("BY");
      st.password = ExpectPassword();
      st.has_password = true;
    } else if (!role || !AcceptWord("NOT")) {
      if (!role) throw ora::MissingKeyword();
    } else {
      ExpectWord("IDENTIFIED");
    }
    // DEFAULT TABLESPACE x, TEMPORARY TABLESPACE y, QUOTA ...: no storage here.
    while (!AtEnd()) ++pos_;
    return st;
  }
  if (IsWord("SYNONYM") || IsWord("PUBLIC")) throw ora::Unimplemented("CREATE SYNONYM");
  throw ora::InvalidSql();
}

Statement Parser::ParseDrop() {
  ++pos_;
  Statement st;
  st.kind = StmtKind::kDrop;
  const Token& t = Peek();
  if (t.kind != Token::Kind::kIdent) throw ora::InvalidSql();
  st.drop_kind = t.text;
  static const std::set<std::string> kinds = {"TABLE", "VIEW", "SEQUENCE", "INDEX", "USER", "ROLE"};
  if (st.drop_kind == "PACKAGE" || st.drop_kind == "PROCEDURE" || st.drop_kind == "FUNCTION" ||
      st.drop_kind == "TRIGGER") {
    st.kind = StmtKind::kBlock;
    return st;
  }
  if (!kinds.count(st.drop_kind)) throw ora::InvalidSql();
  ++pos_;
  st.object = ParseDottedName();
  if (AcceptWord("CASCADE")) {
    AcceptWord("CONSTRAINTS");
    st.cascade = true;
  }
  AcceptWord("PURGE");
  ExpectEnd();
  return st;
}

Statement Parser::ParseAlter() {
  ++pos_;
  Statement st;
  if (AcceptWord("SESSION")) {
    st.kind = StmtKind::kAlterSession;
    ExpectWord("SET");
    st.session_param = ExpectIdent();
    ExpectOp("=");
    const Token& v = Peek();
    if (v.kind == Token::Kind::kEnd) throw ora::MissingExpression();
    st.session_value = v.text;
    ++pos_;
    ExpectEnd();
    return st;
  }
  if (AcceptWord("USER")) {
    st.kind = StmtKind::kAlterUser;
    st.object = {ExpectIdent()};
    ExpectWord("IDENTIFIED");
    ExpectWord("BY");
    st.password = ExpectPassword();
    st.has_password = true;
    ExpectEnd();
    return st;
  }
  throw ora::Unimplemented("ALTER");
}

Statement Parser::ParseSetRole() {
  ++pos_;
  ExpectWord("ROLE");
  Statement st;
  st.kind = StmtKind::kSetRole;
  if (AcceptWord("NONE")) {
    st.role_none = true;
    ExpectEnd();
    return st;
  }
  do {
    st.role_names.push_back(ExpectIdent());
    std::string password;
    if (AcceptWord("IDENTIFIED")) {
      ExpectWord("BY");
      password = ExpectPassword();
    }
    st.role_passwords.push_back(std::move(password));
  } while (AcceptOp(","));
  ExpectEnd();
  return st;
}

Statement Parser::ParseGrant() {
  // Privileges are not enforced (the shell and the host check none), so a
  // GRANT is read for its syntax and recorded as done.
  ++pos_;
  Statement st;
  st.kind = StmtKind::kGrant;
  while (!AtEnd() && !IsWord("TO")) ++pos_;
  ExpectWord("TO");
  if (AtEnd()) throw ora::MissingExpression();
  while (!AtEnd()) ++pos_;
  return st;
}

// ---------------------------------------------------------------------------
// Queries

QueryPtr Parser::ParseQuery() {
  std::vector<std::pair<std::string, QueryPtr>> with;
  if (AcceptWord("WITH")) {
    do {
      std::string name = ExpectIdent();
      ExpectWord("AS");
      ExpectOp("(");
      QueryPtr q = ParseQuery();
      ExpectOp(")");
      with.emplace_back(std::move(name), std::move(q));
    } while (AcceptOp(","));
  }
  QueryPtr first = ParseQueryTerm();
  QueryPtr result;
  if (IsWord("UNION") || IsWord("INTERSECT") || IsWord("MINUS") || IsWord("EXCEPT")) {
    result = std::make_unique<Query>();
    result->terms.push_back(std::move(first));
    while (true) {
      SetOp op;
      if (AcceptWord("UNION")) {
        op = AcceptWord("ALL") ? SetOp::kUnionAll : SetOp::kUnion;
      } else if (AcceptWord("INTERSECT")) {
        op = SetOp::kIntersect;
      } else if (AcceptWord("MINUS") || AcceptWord("EXCEPT")) {
        op = SetOp::kMinus;
      } else {
        break;
      }
      result->ops.push_back(op);
      result->terms.push_back(ParseQueryTerm());
    }
  } else {
    result = std::move(first);
  }
  if (IsWord("ORDER")) {
    if (!result->order_by.empty()) {
      // "(SELECT ... ORDER BY x) ORDER BY y": the outer order wins.
      auto wrapper = std::make_unique<Query>();
      wrapper->terms.push_back(std::move(result));
      result = std::move(wrapper);
    }
    ++pos_;
    ExpectWord("BY");
    result->order_by = ParseOrderList();
  }
  if (!with.empty()) {
    if (!result->with.empty()) throw ora::Unimplemented("nested WITH");
    result->with = std::move(with);
  }
  return result;
}

QueryPtr Parser::ParseQueryTerm() {
  if (AcceptOp("(")) {
    QueryPtr q = ParseQuery();
    ExpectOp(")");
    return q;
  }
  auto q = std::make_unique<Query>();
  q->block = ParseSelectBlock();
  return q;
}

std::vector<OrderItem> Parser::ParseOrderList() {
  std::vector<OrderItem> items;
  do {
    OrderItem item;
    item.expr = ParseExpr();
    if (AcceptWord("DESC")) {
      item.descending = true;
    } else {
      AcceptWord("ASC");
    }
    if (AcceptWord("NULLS")) {
      if (AcceptWord("FIRST")) {
        item.nulls = NullsOrder::kFirst;
      } else {
        ExpectWord("LAST");
        item.nulls = NullsOrder::kLast;
      }
    }
    items.push_back(std::move(item));
  } while (AcceptOp(","));
  return items;
}

std::unique_ptr<SelectBlock> Parser::ParseSelectBlock() {
  if (!AcceptWord("SELECT")) throw ora::InvalidSql();
  auto block = std::make_unique<SelectBlock>();
  if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE")) {
    block->distinct = true;
  } else {
    AcceptWord("ALL");
  }
  do {
    SelectItem item;
    if (IsOp("*")) {
      item.expr = Make(ExprKind::kStar, Peek().begin);
      ++pos_;
      Finish(*item.expr);
    } else if ((Peek().kind == Token::Kind::kIdent || Peek().kind == Token::Kind::kQuotedIdent) &&
               IsOp(".", 1) && IsOp("*", 2)) {
      item.expr = Make(ExprKind::kStar, Peek().begin);
      item.expr->names.push_back(ExpectIdent());
      pos_ += 2;
      Finish(*item.expr);
    } else if ((Peek().kind == Token::Kind::kIdent || Peek().kind == Token::Kind::kQuotedIdent) &&
               IsOp(".", 1) && IsOp(".", 3) && IsOp("*", 4)) {
      item.expr = Make(ExprKind::kStar, Peek().begin);
      item.expr->names.push_back(ExpectIdent());
      ++pos_;
      item.expr->names.push_back(ExpectIdent());
      pos_ += 2;
      Finish(*item.expr);
    } else {
      item.expr = ParseExpr();
      if (AcceptWord("AS")) {
        item.alias = ExpectIdent();
        item.has_alias = true;
      } else if (IsName()) {
        item.alias = ExpectIdent();
        item.has_alias = true;
      }
    }
    block->items.push_back(std::move(item));
  } while (AcceptOp(","));
  if (!AcceptWord("FROM")) {
    if (IsWord("INTO")) throw OraError(905, "missing keyword");
    throw ora::FromNotFound();
  }
  do {
    block->from.push_back(ParseFromItem());
  } while (AcceptOp(","));
  if (AcceptWord("WHERE")) block->where = ParseExpr();
  if (IsWord("CONNECT") || IsWord("START")) throw ora::Unimplemented("CONNECT BY");
  if (AcceptWord("GROUP")) {
    ExpectWord("BY");
    do {
      block->group_by.push_back(ParseExpr());
    } while (AcceptOp(","));
  }
  if (AcceptWord("HAVING")) block->having = ParseExpr();
  return block;
}

std::string Parser::ParseOptionalAlias(bool allow_as) {
  if (allow_as && AcceptWord("AS")) return ExpectIdent();
  if (IsName()) return ExpectIdent();
  return {};
}

TableRefPtr Parser::ParseTablePrimary() {
  auto ref = std::make_unique<TableRef>();
  if (IsOp("(")) {
    if (AtQueryStart()) {
      ++pos_;
      ref->kind = TableRef::Kind::kSubquery;
      ref->query = ParseQuery();
      ExpectOp(")");
    } else {
      ++pos_;
      TableRefPtr inner = ParseFromItem();
      ExpectOp(")");
      return inner;
    }
  } else {
    ref->kind = TableRef::Kind::kTable;
    ref->name = ParseDottedName();
  }
  ref->alias = ParseOptionalAlias(false);
  return ref;
}

TableRefPtr Parser::ParseFromItem() {
  TableRefPtr left = ParseTablePrimary();
  while (true) {
    JoinType type = JoinType::kNone;
    if (AcceptWord("JOIN")) {
      type = JoinType::kInner;
    } else if (AcceptWord("INNER")) {
      ExpectWord("JOIN");
      type = JoinType::kInner;
    } else if (AcceptWord("CROSS")) {
      ExpectWord("JOIN");
      type = JoinType::kCross;
    } else if (IsWord("LEFT") || IsWord("RIGHT") || IsWord("FULL")) {
      std::string w = Peek().text;
      ++pos_;
      AcceptWord("OUTER");
      ExpectWord("JOIN");
      type = w == "LEFT" ? JoinType::kLeft : w == "RIGHT" ? JoinType::kRight : JoinType::kFull;
    } else if (IsWord("NATURAL")) {
      throw ora::Unimplemented("NATURAL JOIN");
    } else {
      break;
    }
    auto join = std::make_unique<TableRef>();
    join->kind = TableRef::Kind::kJoin;
    join->join = type;
    join->left = std::move(left);
    join->right = ParseTablePrimary();
    if (type != JoinType::kCross) {
      if (AcceptWord("ON")) {
        join->on = ParseExpr();
      } else if (AcceptWord("USING")) {
        join->using_columns = ParseNameList();
      } else {
        throw ora::MissingKeyword();
      }
    }
    left = std::move(join);
  }
  return left;
}

// ---------------------------------------------------------------------------
// Expressions

ExprPtr Parser::ParseOr() { return ParseKeywordChain("OR", ExprKind::kOr, &Parser::ParseAnd); }

ExprPtr Parser::ParseAnd() { return ParseKeywordChain("AND", ExprKind::kAnd, &Parser::ParseNot); }

ExprPtr Parser::ParseKeywordChain(const char* word, ExprKind kind, ExprPtr (Parser::*operand)()) {
  ExprPtr left = (this->*operand)();
  Chain chain(*this);
  while (IsWord(word)) {
    chain.Next();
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
    e->negated = AcceptWord("NOT");
    ExpectWord("NULL");
    e->args.push_back(std::move(left));
    Finish(*e);
    return e;
  }
  bool negated = false;
  if (IsWord("NOT") && (IsWord("IN", 1) || IsWord("LIKE", 1) || IsWord("BETWEEN", 1))) {
    ++pos_;
    negated = true;
  }
  if (AcceptWord("IN")) {
    auto e = Make(ExprKind::kIn, begin);
    e->negated = negated;
    e->args.push_back(std::move(left));
    ExpectOp("(");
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
    if (AcceptWord("ESCAPE")) e->args.push_back(ParseAdditive());
    Finish(*e);
    return e;
  }
  if (AcceptWord("BETWEEN")) {
    auto e = Make(ExprKind::kBetween, begin);
    e->negated = negated;
    e->args.push_back(std::move(left));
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
        if (AtQueryStart()) {
          auto e = Make(ExprKind::kSubquery, begin);
          e->query = ParseQuery();
          ExpectOp(")");
          Finish(*e);
          return e;
        }
        ExprPtr first = ParseExpr();
        if (IsOp(",")) {
          auto list = Make(ExprKind::kList, begin);
          list->args.push_back(std::move(first));
          while (AcceptOp(",")) list->args.push_back(ParseExpr());
          ExpectOp(")");
          Finish(*list);
          return list;
        }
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

ExprPtr Parser::ParseCase() {
  std::size_t begin = Peek().begin;
  ++pos_;
  auto e = Make(ExprKind::kCase, begin);
  if (!IsWord("WHEN")) {
    e->has_operand = true;
    e->args.push_back(ParseExpr());
  }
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
      AcceptWord("ALL");
    }
    do {
      if (Peek().kind == Token::Kind::kIdent && IsOp("=>", 1)) {
        throw ora::Unimplemented("named arguments in SQL");
      }
      e->args.push_back(ParseExpr());
    } while (AcceptOp(","));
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
  if (AcceptWord("OVER")) ParseAnalytic(*e);
  Finish(*e);
  return e;
}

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

}  // namespace

Statement Parse(std::string_view sql) {
  Parser parser(sql);
  return parser.ParseStatement();
}

ExprPtr ParseExpression(std::string_view sql) {
  Parser parser(sql);
  return parser.ParseStandaloneExpr();
}

ExprPtr ParseExpressionTokens(std::string_view sql, std::vector<Token> tokens,
                              std::size_t* consumed) {
  Parser parser(sql, std::move(tokens));
  return parser.ParseLeadingExpr(consumed);
}

}  // namespace engine::sql
