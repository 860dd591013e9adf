// Recursive-descent parser of PL/SQL blocks and program units (parser.h).
#include "plsql/parser.h"

#include <algorithm>
#include <set>

#include "ora_errors.h"

namespace engine::plsql {

using sql::Token;
using TK = sql::Token::Kind;

// Turns PL/SQL text into a syntax tree: an anonymous block, a stored unit, or just the header of a
// CREATE or the target of a DROP. The free functions at the end each build a Parser, which
// tokenizes the text, joins %-attributes into names, and then walks the tokens forward by
// recursive descent. Expressions go to the SQL expression parser, while queries and SQL statements
// are cut out as token ranges and not parsed here. The first error is thrown with a line and
// column, and parsing stops there. Tree nodes keep raw pointers to the source string, so the
// returned block or unit holds a shared_ptr to it.
const char* UnitKindName(UnitKind kind) {
  switch (kind) {
    case UnitKind::kProcedure:
      return "PROCEDURE";
    case UnitKind::kFunction:
      return "FUNCTION";
    case UnitKind::kPackage:
      return "PACKAGE";
    case UnitKind::kPackageBody:
      return "PACKAGE BODY";
  }
  // Reached just for a value outside the enum, since each listed kind returns above.
  return "";
}

OraError CompileError(Pos pos, std::string_view message) {
  return ora::CompileError(pos.line, pos.column, message);
}

namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 128;

// Joins "A" "%" "B" into the one identifier "A%B", so that SQL%ROWCOUNT and
// t.col%TYPE read as names.
std::vector<Token> JoinAttributes(std::vector<Token> in) {
  // Works on tokens, so spaces around the % make no difference. The loop below repeats on the
  // joined result, so A%B%C also ends up as one token.
  std::vector<Token> out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    Token t = std::move(in[i]);
    while ((t.kind == TK::kIdent || t.kind == TK::kQuotedIdent) && i + 2 < in.size() &&
           in[i + 1].kind == TK::kOp && in[i + 1].text == "%" && in[i + 2].kind == TK::kIdent) {
      t.text += "%" + in[i + 2].text;
      // A quoted first part also becomes a plain identifier once joined, so later checks for
      // kIdent accept the whole name.
      t.kind = TK::kIdent;
      // The joined token must span the source up to the end of the last part, because begin and
      // end are offsets into the text.
      t.end = in[i + 2].end;
      i += 2;
    }
    out.push_back(std::move(t));
  }
  return out;
}

// A forward-moving cursor over one text. An instance serves one entry call, such as ParseAnonymous
// or ParseUnit, because pos_ is not reset. Accept methods read a token when it matches, Expect
// methods throw when it does not, and Is methods just look.
class Parser : sql::TokenCursor {
 public:
  // The base class tokenizes *source before the pointer is moved into source_, and text_ then
  // binds to the string source_ owns. Changing this order would read from a moved-out pointer.
  explicit Parser(std::shared_ptr<const std::string> source)
      : TokenCursor(JoinAttributes(sql::Tokenize(*source))),
        source_(std::move(source)),
        text_(*source_) {
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] == '\n') line_starts_.push_back(i + 1);
    }
  }

  std::unique_ptr<Block> ParseAnonymous() {
    // AcceptWord both reads DECLARE and tells the block whether declarations follow. Without
    // DECLARE the next word has to be BEGIN.
    auto block = ParseBlockFrom(AcceptWord("DECLARE"));
    Finish();
    return block;
  }

  std::unique_ptr<Unit> ParseUnit() {
    auto unit = std::make_unique<Unit>();
    // The unit shares ownership of the text, which keeps the raw source pointers in its
    // expressions and SQL pieces valid after the parser is gone.
    unit->source = source_;
    if (IsWord("PROCEDURE") || IsWord("FUNCTION")) {
      bool function = IsWord("FUNCTION");
      ++pos_;
      unit->kind = function ? UnitKind::kFunction : UnitKind::kProcedure;
      sql::Name name = DottedName();
      SplitName(name, *unit);
      // Passing true for stored means a body is required and the closing ';' is left for Finish.
      // The recorded position is that of the first token, the PROCEDURE or FUNCTION word.
      unit->subprogram = SubprogramRest(unit->name, function, true, PosOf(tokens_[0]));
    } else if (AcceptWord("PACKAGE")) {
      bool body = AcceptWord("BODY");
      unit->kind = body ? UnitKind::kPackageBody : UnitKind::kPackage;
      sql::Name name = DottedName();
      SplitName(name, *unit);
      if (AcceptWord("AUTHID")) Ident();
      if (!AcceptWord("IS")) ExpectWord("AS");
      ParseDeclarations(unit->decls, body ? DeclPlace::kBody : DeclPlace::kSpec);
      // ParseDeclarations stops at BEGIN or END without reading it. A body may go on with an
      // initialization part, whose END is read by ParseBody; otherwise END is read here. A BEGIN
      // in a package specification fails at the ExpectWord.
      if (body && AcceptWord("BEGIN")) {
        unit->init = std::make_unique<Block>();
        ParseBody(*unit->init);
      } else {
        ExpectWord("END");
      }
      // The name after END is optional and is skipped without being compared with the unit's name.
      if (Peek().kind == TK::kIdent && !IsOp(";")) ++pos_;
      ExpectOp(";");
    } else if (IsWord("TRIGGER") || IsWord("TYPE")) {
      throw Restriction("CREATE " + Peek().text);
    } else {
      throw Unexpected();
    }
    Finish();
    return unit;
  }

  // Reads DROP, the unit kind and a name of one or two parts. The statement must end there: unlike
  // Finish, this accepts no trailing ';' or '/'.
  DropUnit ParseDropUnit() {
    ExpectWord("DROP");
    DropUnit d;
    std::optional<UnitKind> kind = AcceptUnitKind();
    if (!kind) throw Restriction("DROP " + Peek().text);
    d.kind = *kind;
    sql::Name name = DottedName();
    if (name.size() > 2) throw Unexpected();
    d.name = name.back();
    if (name.size() == 2) d.schema = name[0];
    if (!AtEnd()) throw Unexpected();
    return d;
  }

  // PROCEDURE / FUNCTION / PACKAGE [BODY]; nullopt (nothing read) for another word.
  std::optional<UnitKind> AcceptUnitKind() {
    if (AcceptWord("PROCEDURE")) return UnitKind::kProcedure;
    if (AcceptWord("FUNCTION")) return UnitKind::kFunction;
    if (AcceptWord("PACKAGE"))
      return AcceptWord("BODY") ? UnitKind::kPackageBody : UnitKind::kPackage;
    return std::nullopt;
  }

  // PROCEDURE / FUNCTION / PACKAGE [BODY] [schema.]name, the start of a unit.
  void UnitHead(Unit& unit) {
    std::optional<UnitKind> kind = AcceptUnitKind();
    if (!kind) throw Unexpected();
    unit.kind = *kind;
    // Fills in name and schema but reads no further. The check below just looks at the next token,
    // so the parameters and body stay unparsed.
    SplitName(DottedName(), unit);
    // A name is followed by its parameters, its result or its body.
    if (!(IsOp("(") || IsWord("IS") || IsWord("AS") || IsWord("RETURN") || IsWord("AUTHID"))) {
      throw Unexpected();
    }
  }

  // Skips CREATE [OR REPLACE]; returns whether OR REPLACE was there.
  bool SkipCreate() {
    ExpectWord("CREATE");
    if (AcceptWord("OR")) {
      ExpectWord("REPLACE");
      return true;
    }
    return false;
  }
  // Source offset of the next unread token. After SkipCreate this is where the unit's own text
  // begins.
  std::size_t Offset() const { return Peek().begin; }

 private:
  enum class DeclPlace { kBlock, kSpec, kBody };

  // --- tokens
  Pos PosOf(const Token& t) const {
    auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), t.begin);
    std::size_t line = static_cast<std::size_t>(it - line_starts_.begin());
    return Pos{static_cast<int>(line), static_cast<int>(t.begin - line_starts_[line - 1] + 1)};
  }
  Pos Here() const { return PosOf(Peek()); }
  // Builds the error for the token at the cursor, so callers must throw before moving past the
  // offending token. Strings get their quotes back and binds their colon, to be shown much as they
  // were written.
  OraError Unexpected() const {
    const Token& t = Peek();
    if (t.kind == TK::kEnd) return CompileError(Here(), ora::pls::Encountered("end-of-file"));
    std::string shown = t.kind == TK::kString ? "'" + t.text + "'" : t.text;
    if (t.kind == TK::kBind) shown = ":" + shown;
    return CompileError(Here(), ora::pls::Encountered(shown));
  }
  // The error for constructs that the parser recognizes but refuses, as opposed to plain syntax
  // errors from Unexpected.
  OraError Restriction(const std::string& what) const {
    return CompileError(Here(), ora::pls::Restriction(what));
  }
  void ExpectWord(std::string_view w) {
    if (!AcceptWord(w)) throw Unexpected();
  }
  void ExpectOp(std::string_view op) {
    if (!AcceptOp(op)) throw Unexpected();
  }
  std::string Ident() {
    const Token& t = Peek();
    if (t.kind != TK::kIdent && t.kind != TK::kQuotedIdent) throw Unexpected();
    ++pos_;
    return t.text;
  }
  sql::Name DottedName() {
    sql::Name name{Ident()};
    // A dot is read just when a name follows it; otherwise it stays unread for the caller to
    // accept or reject.
    while (IsOp(".") && (Peek(1).kind == TK::kIdent || Peek(1).kind == TK::kQuotedIdent)) {
      ++pos_;
      name.push_back(Ident());
    }
    return name;
  }
  // Accepts name or schema.name. With one part, unit.schema is left as it was.
  void SplitName(const sql::Name& name, Unit& unit) {
    if (name.size() > 2) throw Unexpected();
    unit.name = name.back();
    if (name.size() == 2) unit.schema = name[0];
  }
  // A closing ';' and then a '/' are each optional, in that order, and anything after them is an
  // error.
  void Finish() {
    AcceptOp(";");
    AcceptOp("/");
    if (!AtEnd()) throw Unexpected();
  }
  // The index of the ';' that ends the statement at `from` (at parenthesis
  // depth 0), or of the end token.
  std::size_t StatementEnd(std::size_t from) const {
    int depth = 0;
    std::size_t i = from;
    for (; i < tokens_.size() && tokens_[i].kind != TK::kEnd; ++i) {
      const Token& t = tokens_[i];
      if (t.kind != TK::kOp) continue;
      if (t.text == "(") ++depth;
      // The depth is held at 0 because the scan may begin inside parentheses. For p(a); starting
      // at a, the ')' would otherwise bring the depth to -1 and the ';' would not be seen as the
      // end.
      if (t.text == ")") depth = std::max(0, depth - 1);
      if (t.text == ";" && depth == 0) break;
    }
    // Clamped to the last token, so callers can index tokens_ with the result even when no ';' was
    // found.
    return std::min(i, tokens_.size() - 1);
  }

  // The IN parameters a subprogram's body may not assign, while it is read.
  struct ReadOnlyNames {
    ReadOnlyNames(Parser& p, std::set<std::string> names) : p_(p) {
      // Pushes a complete set, not just the additions, so a check needs to look at the top entry
      // alone. The destructor pops it, also when an exception unwinds.
      p_.read_only_.push_back(std::move(names));
    }
    ~ReadOnlyNames() { p_.read_only_.pop_back(); }
    Parser& p_;
  };

  struct DepthGuard {
    explicit DepthGuard(Parser& p) : p_(p) {
      // Counts active guards, not source blocks: a nested BEGIN block takes two, one in
      // ParseBlockFrom and one in Statements, while an IF branch takes one. The 129th guard
      // throws.
      if (++p_.depth_ > kMaxDepth) throw p_.Restriction("nesting deeper than 128 levels");
    }
    ~DepthGuard() { --p_.depth_; }
    Parser& p_;
  };

  // --- expressions and SQL pieces
  PExprPtr Expression() {
    auto e = std::make_unique<PExpr>();
    e->source = source_.get();
    e->pos = Here();
    // The statement's ';' is just an upper bound. The SQL parser reports how many tokens it used,
    // so an expression can end earlier, at THEN, LOOP, a comma or a closing parenthesis, and the
    // cursor moves to exactly that point.
    std::size_t end = StatementEnd(pos_);
    std::vector<Token> slice(tokens_.begin() + static_cast<std::ptrdiff_t>(pos_),
                             tokens_.begin() + static_cast<std::ptrdiff_t>(end));
    // The slice needs an end token of its own, placed where the cut was made.
    Token stop;
    stop.kind = TK::kEnd;
    stop.begin = stop.end = end < tokens_.size() ? tokens_[end].begin : text_.size();
    slice.push_back(stop);
    std::size_t consumed = 0;
    try {
      e->ast = sql::ParseExpressionTokens(text_, slice, &consumed);
    } catch (const OraError& err) {
      // Errors from the SQL parser are reported at the start of the expression, with the parser's
      // own message behind a PL/SQL prefix.
      throw CompileError(e->pos, "PL/SQL: " + err.Message());
    }
    if (consumed == 0) throw Unexpected();
    // Keeps just the tokens that belong to the expression, dropping the rest of the statement and
    // the added end token.
    slice.resize(consumed);
    e->tokens = std::move(slice);
    pos_ += consumed;
    return e;
  }

  // Copies the tokens in [begin, end) without checking that they form valid SQL. Their offsets
  // still refer to the full source text.
  std::unique_ptr<SqlPiece> Piece(std::size_t begin, std::size_t end) {
    auto p = std::make_unique<SqlPiece>();
    p->source = source_.get();
    p->pos = PosOf(tokens_[begin]);
    p->tokens.assign(tokens_.begin() + static_cast<std::ptrdiff_t>(begin),
                     tokens_.begin() + static_cast<std::ptrdiff_t>(end));
    return p;
  }

  // Sets either bind or name. AssignOrCall tells the two apart by whether bind is empty.
  Target ParseTarget() {
    Target t;
    if (Peek().kind == TK::kBind) {
      t.bind = Peek().text;
      ++pos_;
    } else {
      t.name = DottedName();
    }
    return t;
  }

  std::vector<Target> TargetList() {
    std::vector<Target> out;
    do {
      out.push_back(ParseTarget());
    } while (AcceptOp(","));
    return out;
  }

  std::vector<Arg> Arguments() {
    std::vector<Arg> args;
    ExpectOp("(");
    // Empty parentheses give an empty list, the same result as a call written without parentheses.
    if (AcceptOp(")")) return args;
    do {
      Arg a;
      // Looks one token ahead for =>, because a name alone could equally be the start of a
      // positional expression.
      if ((Peek().kind == TK::kIdent || Peek().kind == TK::kQuotedIdent) && IsOp("=>", 1)) {
        a.name = Ident();
        ++pos_;
      }
      a.expr = Expression();
      args.push_back(std::move(a));
    } while (AcceptOp(","));
    ExpectOp(")");
    return args;
  }

  // --- types and declarations
  TypeRef Type() {
    TypeRef t;
    sql::Name name = DottedName();
    const std::string& last = name.back();
    auto suffix = [&](std::string_view s) {
      return last.size() > s.size() && last.compare(last.size() - s.size(), s.size(), s) == 0;
    };
    // JoinAttributes has already made the attribute part of the last name. The two suffixes cannot
    // both match, since the character before TYPE is '%' in one and 'W' in the other.
    if (suffix("%TYPE") || suffix("%ROWTYPE")) {
      t.base = TypeRef::Base::kAnchored;
      t.rowtype = suffix("%ROWTYPE");
      // Removes the suffix, 8 characters for %ROWTYPE or 5 for %TYPE. EMP.SAL%TYPE has the last
      // part SAL%TYPE, which shrinks from 8 characters to SAL, so the anchor is EMP.SAL. The
      // rowtype flag must be set first, because this changes the string that suffix looks at.
      name.back() = last.substr(0, last.size() - (t.rowtype ? 8 : 5));
      t.anchor = std::move(name);
      return t;
    }
    if (name.size() != 1) throw Restriction("type " + last);
    std::string w = name[0];
    using B = TypeRef::Base;
    if (w == "NUMBER" || w == "NUMERIC" || w == "DECIMAL" || w == "FLOAT" || w == "REAL" ||
        w == "BINARY_DOUBLE" || w == "BINARY_FLOAT") {
      t.base = B::kNumber;
      if (AcceptOp("(")) {
        // A '*' leaves the precision unset while still allowing a scale, as in NUMBER(*,2). The
        // scale may be negative, as in NUMBER(5,-2).
        if (!AcceptOp("*")) t.precision = Int();
        if (AcceptOp(",")) {
          bool negative = AcceptOp("-");
          t.scale = negative ? -Int() : Int();
          t.has_scale = true;
        }
        ExpectOp(")");
      }
      // A number in FLOAT(n) counts binary digits, so it is read for syntax and then cleared
      // instead of being kept as a decimal precision.
      if (w == "FLOAT" || w == "REAL" || w.rfind("BINARY_", 0) == 0) t.precision = 0;
    } else if (w == "INTEGER" || w == "INT" || w == "SMALLINT" || w == "PLS_INTEGER" ||
               w == "BINARY_INTEGER" || w == "NATURAL" || w == "POSITIVE" ||
               w == "SIMPLE_INTEGER") {
      t.base = B::kNumber;
      // Integer types are numbers with an explicit scale of 0. They take no parenthesized size
      // here.
      t.has_scale = true;
      t.scale = 0;
    } else if (w == "VARCHAR2" || w == "VARCHAR" || w == "NVARCHAR2" || w == "STRING" ||
               w == "CHAR" || w == "NCHAR" || w == "LONG") {
      t.base = w == "CHAR" || w == "NCHAR" ? B::kChar : B::kVarchar2;
      if (AcceptOp("(")) {
        t.size = Int();
        // The length unit is optional; it is read and not recorded.
        AcceptWord("BYTE") || AcceptWord("CHAR");
        ExpectOp(")");
      } else if (t.base == B::kChar) {
        // CHAR and NCHAR without a length hold one character, whereas the variable-length types
        // leave the size unset.
        t.size = 1;
      }
    } else if (w == "DATE" || w == "TIMESTAMP") {
      t.base = B::kDate;
    } else if (w == "BOOLEAN") {
      t.base = B::kBoolean;
    } else if (w == "CLOB" || w == "NCLOB") {
      t.base = B::kClob;
    } else if (w == "BLOB" || w == "RAW") {
      t.base = B::kBlob;
      if (w == "RAW" && AcceptOp("(")) {
        Int();
        ExpectOp(")");
      }
    } else {
      throw Restriction("type " + w);
    }
    return t;
  }
  int Int() {
    const Token& t = Peek();
    // Accepts digits alone, which rules out decimals and exponents. At most 9 digits means the
    // largest value is 999999999, which fits in an int, so stoi cannot overflow. Signs are read by
    // the callers.
    if (t.kind != TK::kNumber || t.text.find_first_not_of("0123456789") != std::string::npos ||
        t.text.size() > 9) {
      throw Unexpected();
    }
    ++pos_;
    return std::stoi(t.text);
  }

  std::vector<Param> Params() {
    std::vector<Param> params;
    if (!AcceptOp("(")) return params;
    do {
      Param p;
      p.name = Ident();
      if (AcceptWord("IN")) {
        // IN may be followed by OUT, so IN OUT is recognized here and a lone OUT in the next
        // branch. With neither word, the mode keeps the default from Param.
        p.mode = AcceptWord("OUT") ? Mode::kInOut : Mode::kIn;
      } else if (AcceptWord("OUT")) {
        p.mode = Mode::kOut;
      }
      AcceptWord("NOCOPY");
      p.type = Type();
      if (AcceptOp(":=") || AcceptWord("DEFAULT")) p.default_value = Expression();
      params.push_back(std::move(p));
    } while (AcceptOp(","));
    ExpectOp(")");
    return params;
  }

  // PROCEDURE/FUNCTION after the name: parameters, RETURN, then ';' (a
  // declaration) or IS/AS and the body.
  std::unique_ptr<Subprogram> SubprogramRest(std::string name, bool function, bool stored,
                                             Pos pos) {
    DepthGuard guard(*this);
    auto s = std::make_unique<Subprogram>();
    s->name = std::move(name);
    s->is_function = function;
    s->pos = pos;
    s->params = Params();
    if (function) {
      ExpectWord("RETURN");
      s->return_type = Type();
      // These hints may come in any order or be repeated, and they leave no trace in the tree.
      while (AcceptWord("DETERMINISTIC") || AcceptWord("PARALLEL_ENABLE") ||
             AcceptWord("RESULT_CACHE")) {
      }
      if (IsWord("PIPELINED")) throw Restriction("PIPELINED");
    }
    if (AcceptWord("AUTHID")) Ident();
    // Forward declarations and package specifications end here with a null body, which
    // ParseDeclarations tests for. A stored unit skips this branch and must have a body.
    if (!stored && AcceptOp(";")) return s;
    if (!AcceptWord("IS")) ExpectWord("AS");
    if (IsWord("LANGUAGE") || IsWord("EXTERNAL")) throw Restriction("external routines");
    // Starts from the enclosing set, so a nested subprogram cannot assign an outer IN parameter
    // either. Its own OUT or IN OUT parameter hides an outer one of the same name and makes that
    // name assignable again.
    std::set<std::string> read_only =
        read_only_.empty() ? std::set<std::string>() : read_only_.back();
    for (const Param& p : s->params) {
      if (p.mode == Mode::kIn) {
        read_only.insert(p.name);
      } else {
        read_only.erase(p.name);
      }
    }
    ReadOnlyNames names(*this, std::move(read_only));
    // Declarations follow IS or AS directly, without the word DECLARE, so the block is told to
    // expect them.
    s->body = ParseBlockFrom(true);
    if (stored) return s;
    ExpectOp(";");
    return s;
  }

  // Shared by blocks, package specifications and package bodies. It stops in front of BEGIN or END
  // and leaves that word to the caller; place matters just for refusing subprogram bodies in a
  // specification.
  void ParseDeclarations(Declarations& decls, DeclPlace place) {
    while (!AtEnd() && !IsWord("BEGIN") && !IsWord("END")) {
      if (AcceptWord("PRAGMA")) {
        if (AcceptWord("EXCEPTION_INIT")) {
          ExpectOp("(");
          std::string name = Ident();
          ExpectOp(",");
          bool negative = AcceptOp("-");
          int code = Int();
          ExpectOp(")");
          ExpectOp(";");
          // The exception must already be declared earlier in the same declaration section,
          // because the search covers just the entries collected so far.
          auto it = std::find_if(decls.exceptions.begin(), decls.exceptions.end(),
                                 [&](const ExceptionDecl& e) { return e.name == name; });
          if (it == decls.exceptions.end())
            throw CompileError(Here(), ora::pls::UnknownExceptionName(name));
          // Stores the number with its sign flipped: -20001 in the source becomes 20001, and 100
          // becomes -100.
          it->code = negative ? code : -code;
          continue;
        }
        if (AcceptWord("SERIALLY_REUSABLE") || AcceptWord("RESTRICT_REFERENCES")) {
          pos_ = StatementEnd(pos_);
          ExpectOp(";");
          continue;
        }
        throw Restriction("PRAGMA " + Peek().text);
      }
      if (AcceptWord("CURSOR")) {
        CursorDecl c;
        c.name = Ident();
        c.params = Params();
        // The cursor's declared return type is checked for syntax and then dropped.
        if (AcceptWord("RETURN")) Type();
        ExpectWord("IS");
        std::size_t begin = pos_;
        std::size_t end = StatementEnd(pos_);
        // The query is kept as raw tokens up to the ';', so mistakes inside it are not reported at
        // this point.
        c.query = Piece(begin, end);
        pos_ = end;
        ExpectOp(";");
        decls.cursors.push_back(std::move(c));
        continue;
      }
      if (IsWord("PROCEDURE") || IsWord("FUNCTION")) {
        bool function = IsWord("FUNCTION");
        Pos pos = Here();
        ++pos_;
        std::string name = Ident();
        auto sub = SubprogramRest(std::move(name), function, false, pos);
        // A specification holds headers only. The check comes after the whole subprogram was read,
        // since the body is what shows the difference.
        if (place == DeclPlace::kSpec && sub->body) throw Unexpected();
        decls.subprograms.push_back(std::move(sub));
        continue;
      }
      if (IsWord("TYPE") || IsWord("SUBTYPE")) throw Restriction(Peek().text + " declarations");
      VarDecl v;
      v.pos = Here();
      v.name = Ident();
      if (AcceptWord("EXCEPTION")) {
        ExpectOp(";");
        decls.exceptions.push_back(ExceptionDecl{v.name, 0});
        continue;
      }
      v.constant = AcceptWord("CONSTANT");
      v.type = Type();
      if (AcceptWord("NOT")) {
        ExpectWord("NULL");
        v.not_null = true;
      }
      if (AcceptOp(":=") || AcceptWord("DEFAULT")) v.init = Expression();
      // A constant or NOT NULL variable would otherwise start out as NULL, so it must have an
      // initial value. The error points at the variable's name.
      if ((v.constant || v.not_null) && !v.init) {
        throw CompileError(v.pos, ora::pls::NotNullWithoutInit());
      }
      ExpectOp(";");
      decls.vars.push_back(std::move(v));
    }
  }

  // [DECLARE] declarations BEGIN body [EXCEPTION handlers] END [name]
  // (the caller reads the ';').
  std::unique_ptr<Block> ParseBlockFrom(bool with_declarations) {
    DepthGuard guard(*this);
    auto block = std::make_unique<Block>();
    if (with_declarations) ParseDeclarations(block->decls, DeclPlace::kBlock);
    // A name the block declares hides an IN parameter of the same name.
    std::set<std::string> read_only =
        read_only_.empty() ? std::set<std::string>() : read_only_.back();
    for (const VarDecl& v : block->decls.vars) read_only.erase(v.name);
    // Pushed after the declarations are known and before the body is read, so that assignments in
    // the body see the block's own names applied. It is popped when the block is finished.
    ReadOnlyNames names(*this, std::move(read_only));
    ExpectWord("BEGIN");
    ParseBody(*block);
    if (Peek().kind == TK::kIdent && !IsOp(";", 0)) ++pos_;  // END name
    return block;
  }

  // After BEGIN: statements, handlers and END.
  void ParseBody(Block& block) {
    // Also used directly for a package's initialization part, where BEGIN has already been read.
    // An empty body is refused, so an empty block has to be written with NULL;.
    block.body = Statements();
    if (block.body.empty()) throw Unexpected();
    if (AcceptWord("EXCEPTION")) {
      while (AcceptWord("WHEN")) {
        Handler h;
        do {
          sql::Name n = DottedName();
          // Just the last part of a dotted exception name is kept, so pkg.err is recorded as err.
          h.names.push_back(n.back());
        } while (AcceptWord("OR"));
        ExpectWord("THEN");
        h.body = Statements();
        if (h.body.empty()) throw Unexpected();
        block.handlers.push_back(std::move(h));
      }
      if (block.handlers.empty()) throw Unexpected();
    }
    ExpectWord("END");
  }

  // The words that close a statement list in some enclosing construct. They are left unread, and
  // the caller decides whether the one found fits: an ELSE inside a loop, for instance, fails when
  // LoopBody expects END.
  bool AtListEnd() const {
    return AtEnd() || IsWord("END") || IsWord("ELSE") || IsWord("ELSIF") || IsWord("EXCEPTION") ||
           (IsWord("WHEN") && !IsWord("THEN", 1));
  }

  StmtList Statements() {
    DepthGuard guard(*this);
    StmtList list;
    while (!AtListEnd()) list.push_back(Statement());
    return list;
  }

  StmtPtr NewStmt(StmtKind kind, Pos pos) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->pos = pos;
    return s;
  }

  void EndStatement() { ExpectOp(";"); }

  // Reads from LOOP to the final ';' for all loop forms. The caller must set s.label beforehand,
  // since a name after END LOOP is compared with it; a loop without a label therefore accepts no
  // name there.
  StmtList LoopBody(Stmt& s) {
    ExpectWord("LOOP");
    StmtList body = Statements();
    if (body.empty()) throw Unexpected();
    ExpectWord("END");
    ExpectWord("LOOP");
    if (Peek().kind == TK::kIdent) {
      if (Peek().text != s.label) throw Unexpected();
      ++pos_;
    }
    EndStatement();
    return body;
  }

  StmtPtr Statement() {
    std::string label;
    // The label brackets arrive as two separate '<' tokens and two separate '>' tokens. The label
    // is passed on to loops and is not stored for other statements.
    if (IsOp("<") && IsOp("<", 1)) {
      pos_ += 2;
      label = Ident();
      ExpectOp(">");
      ExpectOp(">");
    }
    Pos pos = Here();
    const Token& t = Peek();
    if (t.kind == TK::kBind) return AssignOrCall(pos);
    if (t.kind != TK::kIdent && t.kind != TK::kQuotedIdent) {
      // A statement that opens with a parenthesis is taken as SQL, as for a parenthesized query.
      if (IsOp("(")) return SqlStatement(pos, StmtKind::kSql);
      throw Unexpected();
    }
    // A quoted identifier gives an empty word, so a variable quoted as "IF" matches no keyword
    // below and reaches AssignOrCall as a name.
    const std::string w = t.kind == TK::kIdent ? t.text : std::string();
    if (w == "NULL") {
      ++pos_;
      EndStatement();
      return NewStmt(StmtKind::kNull, pos);
    }
    if (w == "IF") {
      ++pos_;
      auto s = NewStmt(StmtKind::kIf, pos);
      // Each IF or ELSIF adds one condition and body, in source order. The ELSE body is kept
      // apart.
      do {
        PExprPtr cond = Expression();
        ExpectWord("THEN");
        StmtList body = Statements();
        if (body.empty()) throw Unexpected();
        s->branches.emplace_back(std::move(cond), std::move(body));
      } while (AcceptWord("ELSIF"));
      if (AcceptWord("ELSE")) {
        s->else_body = Statements();
        if (s->else_body.empty()) throw Unexpected();
      }
      ExpectWord("END");
      ExpectWord("IF");
      EndStatement();
      return s;
    }
    if (w == "CASE") {
      ++pos_;
      auto s = NewStmt(StmtKind::kCase, pos);
      // With a selector, as in CASE x WHEN 1, expr holds x and each branch holds a value. Without
      // one, expr stays null and each branch holds a condition.
      if (!IsWord("WHEN")) s->expr = Expression();
      if (!IsWord("WHEN")) throw Unexpected();
      while (AcceptWord("WHEN")) {
        PExprPtr value = Expression();
        ExpectWord("THEN");
        StmtList body = Statements();
        if (body.empty()) throw Unexpected();
        s->branches.emplace_back(std::move(value), std::move(body));
      }
      if (AcceptWord("ELSE")) {
        s->has_else = true;
        s->else_body = Statements();
        if (s->else_body.empty()) throw Unexpected();
      }
      ExpectWord("END");
      ExpectWord("CASE");
      if (Peek().kind == TK::kIdent) ++pos_;
      EndStatement();
      return s;
    }
    if (w == "LOOP") {
      // The word LOOP is not read here, because LoopBody expects to read it itself.
      auto s = NewStmt(StmtKind::kLoop, pos);
      s->label = label;
      s->body = LoopBody(*s);
      return s;
    }
    if (w == "WHILE") {
      ++pos_;
      auto s = NewStmt(StmtKind::kWhile, pos);
      s->label = label;
      s->expr = Expression();
      s->body = LoopBody(*s);
      return s;
    }
    if (w == "FOR") {
      ++pos_;
      // Starts as a range loop; the branches below change the kind once the tokens after IN show a
      // query or a cursor.
      auto s = NewStmt(StmtKind::kForRange, pos);
      s->label = label;
      s->var = Ident();
      ExpectWord("IN");
      if (IsOp("(") && (IsWord("SELECT", 1) || IsWord("WITH", 1) || IsOp("(", 1))) {
        s->kind = StmtKind::kForQuery;
        std::size_t open = pos_;
        // Finds the parenthesis that matches the opening one. For (SELECT MAX(a) FROM t) the depth
        // goes 1, 2, 1, 0, and the piece then leaves out the outer pair.
        int depth = 0;
        std::size_t i = pos_;
        for (; i < tokens_.size() && tokens_[i].kind != TK::kEnd; ++i) {
          if (tokens_[i].kind != TK::kOp) continue;
          if (tokens_[i].text == "(") ++depth;
          if (tokens_[i].text == ")" && --depth == 0) break;
        }
        if (i >= tokens_.size() || tokens_[i].kind == TK::kEnd) throw Unexpected();
        s->sql = Piece(open + 1, i);
        pos_ = i + 1;
      } else if ((Peek().kind == TK::kIdent || Peek().kind == TK::kQuotedIdent) && !IsOp("..", 1) &&
                 (IsWord("LOOP", 1) || IsOp("(", 1))) {
        s->kind = StmtKind::kForQuery;
        s->name = {Ident()};
        if (IsOp("(")) s->args = Arguments();
      } else {
        s->reverse = AcceptWord("REVERSE");
        s->expr = Expression();
        ExpectOp("..");
        s->expr2 = Expression();
      }
      s->body = LoopBody(*s);
      return s;
    }
    if (w == "EXIT" || w == "CONTINUE") {
      ++pos_;
      auto s = NewStmt(w == "EXIT" ? StmtKind::kExit : StmtKind::kContinue, pos);
      // A name here is the label of the loop to leave or continue. WHEN is excluded so that EXIT
      // WHEN is not read as a label.
      if (Peek().kind == TK::kIdent && !IsWord("WHEN")) s->name = {Ident()};
      if (AcceptWord("WHEN")) s->expr = Expression();
      EndStatement();
      return s;
    }
    if (w == "RETURN") {
      ++pos_;
      auto s = NewStmt(StmtKind::kReturn, pos);
      if (!IsOp(";")) s->expr = Expression();
      EndStatement();
      return s;
    }
    if (w == "RAISE") {
      ++pos_;
      auto s = NewStmt(StmtKind::kRaise, pos);
      // RAISE without a name re-raises the current exception and leaves name empty.
      if (!IsOp(";")) s->name = DottedName();
      EndStatement();
      return s;
    }
    if (w == "BEGIN" || w == "DECLARE") {
      auto s = NewStmt(StmtKind::kBlock, pos);
      // BEGIN is left for ParseBlockFrom, which expects it; just DECLARE is read here.
      s->block = ParseBlockFrom(AcceptWord("DECLARE"));
      EndStatement();
      return s;
    }
    if (w == "EXECUTE" && IsWord("IMMEDIATE", 1)) {
      pos_ += 2;
      auto s = NewStmt(StmtKind::kExecImmediate, pos);
      s->expr = Expression();
      if (AcceptWord("BULK")) throw Restriction("BULK COLLECT");
      if (AcceptWord("INTO")) s->into = TargetList();
      if (AcceptWord("USING")) {
        do {
          // IN alone is the default direction, so it is read and the bind goes on as usual. OUT
          // and IN OUT are both refused.
          if (AcceptWord("OUT") || (AcceptWord("IN") && AcceptWord("OUT"))) {
            throw Restriction("OUT binds of EXECUTE IMMEDIATE");
          }
          Arg a;
          a.expr = Expression();
          s->args.push_back(std::move(a));
        } while (AcceptOp(","));
      }
      if (IsWord("RETURNING") || IsWord("RETURN")) throw Restriction("RETURNING INTO");
      EndStatement();
      return s;
    }
    if (w == "OPEN" || w == "CLOSE") {
      ++pos_;
      auto s = NewStmt(w == "OPEN" ? StmtKind::kOpen : StmtKind::kClose, pos);
      s->name = {Ident()};
      if (IsWord("FOR")) throw Restriction("OPEN ... FOR");
      if (w == "OPEN" && IsOp("(")) s->args = Arguments();
      EndStatement();
      return s;
    }
    if (w == "FETCH") {
      ++pos_;
      auto s = NewStmt(StmtKind::kFetch, pos);
      s->name = {Ident()};
      if (AcceptWord("BULK")) throw Restriction("BULK COLLECT");
      ExpectWord("INTO");
      s->into = TargetList();
      EndStatement();
      return s;
    }
    if (w == "SELECT" || w == "WITH") return SqlStatement(pos, StmtKind::kSelectInto);
    static const std::set<std::string> sql_words = {"INSERT", "UPDATE",   "DELETE",    "MERGE",
                                                    "COMMIT", "ROLLBACK", "SAVEPOINT", "LOCK"};
    // These words can also be names. When ':=' or '.' follows, as in lock := 1, the statement goes
    // to AssignOrCall instead.
    if (sql_words.count(w) && !IsOp(":=", 1) && !IsOp(".", 1)) {
      return SqlStatement(pos, StmtKind::kSql);
    }
    static const std::set<std::string> unsupported = {"GOTO", "FORALL", "PIPE", "SET"};
    if (unsupported.count(w)) throw Restriction(w + " statement");
    return AssignOrCall(pos);
  }

  // Reads the shared start of both forms, the target, and lets ':=' decide. A bind variable can be
  // assigned but not called.
  StmtPtr AssignOrCall(Pos pos) {
    Target target = ParseTarget();
    if (AcceptOp(":=")) {
      // The top set already has the enclosing scopes and the block's own names worked in. The list
      // is empty outside subprograms, so nothing is refused in a plain anonymous block.
      if (target.bind.empty() && target.name.size() == 1 && !read_only_.empty() &&
          read_only_.back().count(target.name[0])) {
        throw CompileError(pos, ora::pls::NotAssignable(target.name[0]));
      }
      auto s = NewStmt(StmtKind::kAssign, pos);
      s->target = std::move(target);
      s->expr = Expression();
      EndStatement();
      return s;
    }
    if (!target.bind.empty()) throw Unexpected();
    auto s = NewStmt(StmtKind::kCall, pos);
    s->name = std::move(target.name);
    if (IsOp("(")) s->args = Arguments();
    EndStatement();
    return s;
  }

  // A SQL statement up to its ';'. SELECT keeps its INTO list apart.
  StmtPtr SqlStatement(Pos pos, StmtKind kind) {
    std::size_t begin = pos_;
    std::size_t end = StatementEnd(pos_);
    auto s = NewStmt(kind, pos);
    if (kind == StmtKind::kSelectInto) {
      // INTO at depth 0 before FROM.
      int depth = 0;
      // The value end means that no INTO was found. The scan stops at the first FROM outside
      // parentheses, so an INTO inside a subquery or after that FROM does not count.
      std::size_t into = end;
      for (std::size_t i = begin; i < end; ++i) {
        const Token& t = tokens_[i];
        if (t.kind == TK::kOp && t.text == "(") ++depth;
        if (t.kind == TK::kOp && t.text == ")") --depth;
        if (depth != 0 || t.kind != TK::kIdent) continue;
        if (t.text == "BULK") throw Restriction("BULK COLLECT");
        if (t.text == "INTO") {
          into = i;
          break;
        }
        if (t.text == "FROM") break;
      }
      if (into == end) {
        throw CompileError(pos, ora::pls::IntoExpected());
      }
      pos_ = into + 1;
      s->into = TargetList();
      if (!IsWord("FROM")) throw Unexpected();
      // Joins the tokens before INTO to those from FROM on, leaving out the target list: SELECT a
      // INTO x FROM t becomes SELECT a FROM t, with x in into. Token offsets still point into the
      // original text.
      s->sql = Piece(begin, into);
      s->sql->tokens.insert(s->sql->tokens.end(),
                            tokens_.begin() + static_cast<std::ptrdiff_t>(pos_),
                            tokens_.begin() + static_cast<std::ptrdiff_t>(end));
    } else {
      s->sql = Piece(begin, end);
      for (const Token& t : s->sql->tokens) {
        if (t.kind == TK::kIdent && t.text == "RETURNING") throw Restriction("RETURNING INTO");
      }
    }
    // Moves past the SQL in one step. If the text ended without a ';', the cursor is on the end
    // token and EndStatement throws.
    pos_ = end;
    EndStatement();
    return s;
  }

  // Must be declared before text_, which is a reference to the string it owns and is initialized
  // from it.
  std::shared_ptr<const std::string> source_;
  const std::string& text_;
  std::vector<std::size_t> line_starts_;
  // Number of DepthGuard objects alive at the moment, shared by blocks, subprograms and statement
  // lists.
  int depth_ = 0;
  // A stack of the names that may not be assigned, innermost scope last, managed by ReadOnlyNames.
  std::vector<std::set<std::string>> read_only_;
};

}  // namespace

std::unique_ptr<AnonymousBlock> ParseAnonymousBlock(std::string_view text) {
  auto out = std::make_unique<AnonymousBlock>();
  // The parser and the result share this string. The block's nodes point into it, so it must live
  // as long as they do.
  out->source = std::make_shared<const std::string>(text);
  Parser parser(out->source);
  out->block = parser.ParseAnonymous();
  return out;
}

CreateUnit ParseCreate(std::string_view text) {
  CreateUnit out;
  std::size_t offset;
  {
    Parser head(std::make_shared<const std::string>(text));
    out.or_replace = head.SkipCreate();
    offset = head.Offset();
  }
  out.unit = ParseUnitSource(std::make_shared<const std::string>(text.substr(offset)));
  return out;
}

// Gets kind, schema and name without parsing parameters or body, so syntax errors further on do
// not stop it. The offset refers to the text passed in, including CREATE.
UnitHeader ParseCreateHeader(std::string_view text) {
  UnitHeader out;
  Parser head(std::make_shared<const std::string>(text));
  out.or_replace = head.SkipCreate();
  out.offset = head.Offset();
  Unit unit;
  head.UnitHead(unit);
  out.kind = unit.kind;
  out.schema = unit.schema;
  out.name = unit.name;
  return out;
}

// Expects text that starts at the unit kind, without CREATE. The string is shared with the
// returned unit, not copied.
std::unique_ptr<Unit> ParseUnitSource(std::shared_ptr<const std::string> source) {
  Parser parser(std::move(source));
  return parser.ParseUnit();
}

DropUnit ParseDrop(std::string_view text) {
  Parser parser(std::make_shared<const std::string>(text));
  return parser.ParseDropUnit();
}

}  // namespace engine::plsql
