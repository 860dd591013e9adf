// SQL inside blocks and the statements of the PL/SQL interpreter
// (interpreter.h).
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "ora_errors.h"
#include "plsql/interpreter.h"
#include "plsql/parser.h"
#include "rtl/config.h"
#include "rtl/utf8.h"
#include "sqlite_util.h"

namespace engine::plsql {

// ---------------------------------------------------------------------------
// SQL

bool Interpreter::IsPlsqlValue(const sql::Name& name, Frame& f) {
  // A name that finds a whole record is not a single value and cannot be one bind, so it gives
  // false. Resolve expands such a name itself where a whole record is allowed.
  if (auto slot = FindSlot(name, f)) return !(slot->var && slot->var->record);
  // Attributes such as C%ROWCOUNT arrive as one name part holding the '%'. Only one-part names are
  // accepted here, which is what lets RefValue read ref.name[0] alone.
  if (name.size() == 1 && name[0].find('%') != std::string::npos) {
    return Attribute(name[0], f).has_value();
  }
  return false;
}

namespace {

using TK = sql::Token::Kind;

// An index past the end gives false, here and in IsOp, so callers may look one or two tokens ahead
// without checking the length first.
bool IsIdent(const std::vector<sql::Token>& tokens, std::size_t i) {
  return i < tokens.size() && (tokens[i].kind == TK::kIdent || tokens[i].kind == TK::kQuotedIdent);
}
bool IsOp(const std::vector<sql::Token>& tokens, std::size_t i, const char* op) {
  return i < tokens.size() && tokens[i].kind == TK::kOp && tokens[i].text == op;
}

// Where the names of one SQL statement stand: its query blocks, each with
// the columns and aliases of its tables and the block around it.
struct NameScopes {
  struct Block {
    // Index into NameScopes::blocks, -1 for the outermost block. An index stays valid while the
    // vector grows, which a pointer would not.
    int parent = -1;
    // The parenthesis depth at which the block's SELECT stood. The block ends when the depth falls
    // below it.
    int depth = 0;
    std::set<std::string> columns, aliases;
  };
  std::vector<Block> blocks;
  std::vector<int> block_of;  // the block of each token
  std::vector<bool> keep;     // an INSERT's column list

  // Whether the name `chain` at token i is a column (or alias.column) of a
  // table in scope there.
  bool InScope(std::size_t i, const sql::Name& chain) const {
    // Climbs from the token's own block outwards, so a correlated subquery sees the tables around
    // it. A one-part name is looked for among columns; a longer one by its first part among
    // aliases, without checking that the table has the column.
    for (int b = block_of[i]; b >= 0; b = blocks[b].parent) {
      if (chain.size() == 1 ? blocks[b].columns.count(chain[0]) > 0
                            : blocks[b].aliases.count(chain[0]) > 0) {
        return true;
      }
    }
    return false;
  }
};

// The scopes of `tokens` with the tables of `catalog` (unqualified names in
// `user`'s schema). `scoped`: a query or DML, whose tables are in scope in
// their own blocks; any other statement has every table it names in scope.
NameScopes ScopesOf(
    const std::vector<sql::Token>& tokens,
    const std::function<const internal::TableInfo*(const std::string&, const std::string&)>& find,
    const std::string& user, bool scoped) {
  auto is_ident = [&](std::size_t i) { return IsIdent(tokens, i); };
  auto is_op = [&](std::size_t i, const char* op) { return IsOp(tokens, i, op); };
  // The columns of the tables in scope win over PL/SQL names, as in Oracle;
  // so do the aliases of those tables (a record r and a table aliased r:
  // r.ID is the table's). In scope at a name: the FROM tables of its query
  // block and of the blocks around it, and the table an UPDATE, DELETE or
  // MERGE changes. The target of an INSERT is not: in
  // INSERT INTO T (S) VALUES (s) the s of VALUES is the block's variable.
  static const std::set<std::string> not_alias = {
      "WHERE",   "SET",    "ON",     "JOIN",   "INNER", "LEFT",      "RIGHT",
      "FULL",    "CROSS",  "GROUP",  "ORDER",  "UNION", "MINUS",     "INTERSECT",
      "CONNECT", "START",  "HAVING", "VALUES", "USING", "WHEN",      "FOR",
      "NATURAL", "SELECT", "WITH",   "OUTER",  "LOG",   "RETURNING", "RETURN"};
  // These words end a FROM list at its own depth. JOIN and ON are absent because more tables can
  // follow them in the same list.
  static const std::set<std::string> from_end = {"WHERE", "GROUP", "ORDER", "HAVING",    "CONNECT",
                                                 "START", "UNION", "MINUS", "INTERSECT", "FOR"};
  NameScopes scopes;
  auto& blocks = scopes.blocks;
  auto& block_of = scopes.block_of;
  auto& keep = scopes.keep;
  // Block 0 stands for the statement itself. It holds the table a DML statement changes and has no
  // parent.
  blocks.resize(1);
  block_of.assign(tokens.size(), 0);
  keep.assign(tokens.size(), false);
  // The table named at token i (SCHEMA.TABLE or TABLE), with the index of
  // its last token.
  auto table_at = [&](std::size_t i, std::size_t& last) -> const internal::TableInfo* {
    // A name after a dot is refused, so the second part of SCHEMA.TABLE is not looked up again as
    // a table of its own.
    if (!is_ident(i) || (i > 0 && is_op(i - 1, "."))) return nullptr;
    last = i;
    if (is_op(i + 1, ".") && is_ident(i + 2)) {
      last = i + 2;
      return find(tokens[i].text, tokens[i + 2].text);
    }
    return find(user, tokens[i].text);
  };
  // Adds the table at token i (and its alias) to block b; the index after it.
  auto add_table = [&](std::size_t i, int b) -> std::size_t {
    std::size_t last = i;
    const internal::TableInfo* t = table_at(i, last);
    // Not a known table: the caller moves on by one token. This lets the FROM scan try each
    // identifier, including the column names of an ON condition.
    if (!t) return i + 1;
    for (const auto& col : t->columns) blocks[b].columns.insert(col.name);
    std::size_t alias = last + 1;
    if (alias < tokens.size() && tokens[alias].kind == TK::kIdent && tokens[alias].text == "AS") {
      ++alias;
    }
    // The word after a table is its alias unless it is a keyword that can follow there. In UPDATE
    // T SET the word SET is refused; in FROM EMP E the E is taken and the index after it is
    // returned.
    if (is_ident(alias) && !not_alias.count(tokens[alias].text)) {
      blocks[b].aliases.insert(tokens[alias].text);
      return alias + 1;
    }
    return last + 1;
  };
  std::string first = tokens.empty() ? "" : tokens[0].text;
  if (!scoped) {
    // A statement of another kind: every table it names is in scope.
    for (std::size_t i = 0; i < tokens.size(); ++i) i = add_table(i, 0) - 1;
  } else {
    // After the branches below, i is the first token behind the DML target. The tokens before it
    // stay in block 0, and the main scan starts at i.
    std::size_t i = 0;
    if (first == "UPDATE") {
      i = add_table(1, 0);
    } else if (first == "DELETE") {
      // DELETE FROM T has its table at token 2, the short form DELETE T at token 1.
      i = add_table(is_ident(1) && tokens[1].text == "FROM" ? 2 : 1, 0);
    } else if (first == "MERGE") {
      i = add_table(2, 0);
      if (is_ident(i) && tokens[i].text == "USING") i = add_table(i + 1, 0);
    } else if (first == "INSERT" && is_ident(1) && tokens[1].text == "INTO") {
      // table_at is called only for the index of the name's last token. Its result is dropped on
      // purpose, because the target's columns must not hide PL/SQL names in VALUES.
      std::size_t last = 2;
      table_at(2, last);
      i = last + 1;
      if (is_ident(i) && !not_alias.count(tokens[i].text)) ++i;  // an alias
      // A parenthesis that does not open a SELECT is the column list. Its tokens are marked to be
      // copied as written: in INSERT INTO T (ID) VALUES (ID) the first ID stays a column and the
      // second can become a bind.
      if (is_op(i, "(") && !(is_ident(i + 1) && tokens[i + 1].text == "SELECT")) {
        for (; i < tokens.size() && !is_op(i, ")"); ++i) keep[i] = true;
      }
    }
    std::vector<int> open{0};  // blocks from the outermost
    // Only differences in depth matter. After an INSERT's column list the scan starts at the
    // closing parenthesis and the count goes to -1, which is why block 0 is kept out of the depth
    // comparisons by open.size() > 1.
    int depth = 0;
    int from_block = -1;  // the block whose FROM list is being read
    for (std::size_t k = 0; k < i && k < tokens.size(); ++k) block_of[k] = 0;
    for (; i < tokens.size(); ++i) {
      if (is_op(i, "(")) {
        ++depth;
      } else if (is_op(i, ")")) {
        // A SELECT inside parentheses was recorded one deeper than the text around them. Once the
        // closing one lowers the count, its block is taken off the stack and later tokens belong
        // to the enclosing block again.
        --depth;
        while (open.size() > 1 && blocks[open.back()].depth > depth) open.pop_back();
        if (from_block >= 0 && blocks[from_block].depth > depth) from_block = -1;
      } else if (tokens[i].kind == TK::kIdent && tokens[i].text == "SELECT") {
        // A second SELECT at the same depth, as after UNION, is a sibling. The first block is
        // popped so that the new one gets the enclosing block as its parent and does not see the
        // first one's tables.
        if (open.size() > 1 && blocks[open.back()].depth == depth) open.pop_back();
        NameScopes::Block b;
        b.parent = open.back();
        b.depth = depth;
        blocks.push_back(std::move(b));
        open.push_back(static_cast<int>(blocks.size()) - 1);
        from_block = -1;
      } else if (tokens[i].kind == TK::kIdent && open.size() > 1 &&
                 blocks[open.back()].depth == depth) {
        const std::string& w = tokens[i].text;
        if (w == "FROM") {
          from_block = open.back();
        } else if (from_end.count(w)) {
          from_block = -1;
        } else if (from_block == open.back()) {
          block_of[i] = open.back();
          std::size_t next = add_table(i, from_block);
          for (std::size_t k = i; k < next && k < tokens.size(); ++k) block_of[k] = open.back();
          // The loop's ++i then lands on the first token after the table and its alias. The block
          // of those tokens is already set, hence the continue.
          i = next - 1;
          continue;
        }
      }
      // Select-list tokens get their block before its FROM has been read. That is enough, because
      // InScope is asked only after the whole scan, when the block's columns are filled in.
      block_of[i] = open.back();
    }
  }
  return scopes;
}

}  // namespace

// Turns the tokens of a piece into SQL text in which PL/SQL names have become binds, and lists
// those binds in p.refs. Only names are settled here; Acquire and OpenCursor read the values
// through RefValue at each run.
void Interpreter::Resolve(SqlPiece& p, Frame& f, Wrap wrap) {
  // The text is built once per piece. Later runs reuse text and refs, so nothing that depends on a
  // variable's current value may go into the text.
  if (p.resolved) return;
  const auto& tokens = p.tokens;
  auto is_ident = [&](std::size_t i) { return IsIdent(tokens, i); };
  auto is_op = [&](std::size_t i, const char* op) { return IsOp(tokens, i, op); };
  std::string first = tokens.empty() ? "" : tokens[0].text;
  // A wrapped expression is scoped as well: outside its subqueries no table is in scope, so its
  // names are free to be PL/SQL values.
  bool scoped = first == "SELECT" || first == "WITH" || first == "INSERT" || first == "UPDATE" ||
                first == "DELETE" || first == "MERGE" || wrap != Wrap::kNone;
  NameScopes scopes = ScopesOf(
      tokens,
      [this](const std::string& schema, const std::string& name) {
        return FindObject(schema, name);
      },
      c_.user, scoped);
  std::string body;
  std::map<std::string, std::string> bind_of;  // PL/SQL name -> its bind
  // An earlier attempt that threw may have left refs behind; they must not be added to.
  p.refs.clear();
  // Gives one bind per distinct name. For X, Y, X the text gets :PLSQL$1, :PLSQL$2, :PLSQL$1 and
  // refs gets two entries.
  auto bind_for = [&](const sql::Name& chain) {
    std::string key = Joined(chain);
    auto it = bind_of.find(key);
    if (it == bind_of.end()) {
      std::string bind = "PLSQL$" + std::to_string(bind_of.size() + 1);
      it = bind_of.emplace(key, bind).first;
      p.refs.push_back(SqlPiece::Ref{false, bind, chain});
    }
    return ":" + it->second;
  };
  // A whole record where INSERT ... VALUES or UPDATE ... SET ROW = takes
  // one: its fields, in order.
  auto record_at = [&](std::size_t k) -> const Var* {
    // A name followed by a dot or a parenthesis is a field or a call, not the whole record.
    if (!is_ident(k) || is_op(k + 1, ".") || is_op(k + 1, "(")) return nullptr;
    const Var* v = FindVar(tokens[k].text, f.scope);
    return v && v->record ? v : nullptr;
  };
  auto word_at = [&](std::size_t k, const char* w) { return is_ident(k) && tokens[k].text == w; };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const sql::Token& t = tokens[i];
    if (!body.empty()) body += ' ';
    // VALUES r without parentheses, with r a record of ID and NOME, becomes VALUES (:PLSQL$1,
    // :PLSQL$2). Each bind refers to a field by the two-part name r.FIELD, so its value is read
    // again at each run.
    if (first == "INSERT" && i > 0 && word_at(i - 1, "VALUES")) {
      if (const Var* r = record_at(i)) {
        body += "(";
        for (std::size_t k = 0; k < r->record->names.size(); ++k) {
          body += (k ? ", " : "") + bind_for({t.text, r->record->names[k]});
        }
        body += ")";
        continue;
      }
    }
    // SET ROW = r becomes "ID" = :PLSQL$1, "NOME" = :PLSQL$2 for a record with those fields. The
    // quotes keep a field name from being read as a keyword.
    if (first == "UPDATE" && i > 0 && word_at(i - 1, "SET") && word_at(i, "ROW") &&
        is_op(i + 1, "=")) {
      if (const Var* r = record_at(i + 2)) {
        for (std::size_t k = 0; k < r->record->names.size(); ++k) {
          const std::string& field = r->record->names[k];
          body += (k ? ", \"" : "\"") + field + "\" = " + bind_for({tokens[i + 2].text, field});
        }
        // Skips the '=' and the record's name, which the assignments just written replace.
        i += 2;
        continue;
      }
    }
    if (t.kind == TK::kBind) {
      bool known = false;
      // A host bind used several times is listed once; the text repeats its name and one binding
      // serves every place.
      for (const auto& r : p.refs) known = known || (r.host_bind && r.bind == t.text);
      if (!known) p.refs.push_back(SqlPiece::Ref{true, t.text, {}});
      body += ":" + t.text;
      continue;
    }
    // Parts after a dot are not looked up alone. When T.X is copied as written, its X comes by
    // here too and must not turn into a variable that happens to be called X.
    if (is_ident(i) && !(i > 0 && is_op(i - 1, "."))) {
      sql::Name chain{t.text};
      std::size_t j = i;
      while (is_op(j + 1, ".") && is_ident(j + 2)) {
        j += 2;
        chain.push_back(tokens[j].text);
      }
      bool call = is_op(j + 1, "(");
      // The order of the tests decides who wins: a call, then a column in scope, and only then a
      // PL/SQL value. A name that is none of them is copied and left to SQL.
      bool column = scopes.keep[i] || scopes.InScope(i, chain);
      if (!call && !column && IsPlsqlValue(chain, f)) {
        body += bind_for(chain);
        i = j;
        continue;
      }
    }
    // Copies the characters of the source, not the token's text, so literals and quoted names keep
    // exactly the form they were written in.
    body.append(*p.source, t.begin, t.end - t.begin);
  }
  switch (wrap) {
    case Wrap::kNone:
      p.text = body;
      break;
    case Wrap::kValue:
      p.text = "SELECT " + body + " FROM DUAL";
      break;
    case Wrap::kCondition:
      // Keeps SQL's three truth values apart. For A > 5, an A of 7 gives 1, an A of 3 gives 0, and
      // a NULL A satisfies neither WHEN and gives NULL. The condition stands twice, but both
      // copies share the same named binds.
      p.text = "SELECT CASE WHEN " + body + " THEN 1 WHEN NOT (" + body + ") THEN 0 END FROM DUAL";
      break;
  }
  // Set last, so that a piece whose resolving threw is resolved afresh next time.
  p.resolved = true;
}

// Reads the present value of one bind. A host bind is found by its name, whose index in bind_names
// is also its index in binds; a PL/SQL name is looked up in the frame of this run.
Value Interpreter::RefValue(const SqlPiece::Ref& ref, Frame& f) {
  if (ref.host_bind) {
    if (f.binds && f.bind_names) {
      for (std::size_t i = 0; i < f.bind_names->size(); ++i) {
        if ((*f.bind_names)[i] == ref.bind) return (*f.binds)[i];
      }
    }
    throw ora::NotAllVariablesBound();
  }
  if (auto slot = FindSlot(ref.name, f)) {
    // A NULL goes with its variable's type (a server types the bind by it).
    const Value& v = slot->datum->value;
    // Only an untyped NULL is given the variable's type; a NULL that already carries a type is
    // returned as it is.
    if (v.IsNull() && v.Type() == ValueType::kNull && slot->type) {
      return Value::Null(NullTypeOf(*slot->type));
    }
    return v;
  }
  if (auto a = Attribute(ref.name[0], f)) return a->value;
  throw NotDeclared(Pos{}, ref.name);
}

// Gives out a piece's statement, ready to run with current values. The statement is moved out of
// the piece, so a recursive run of the same piece finds none there and prepares its own instead of
// rebinding the one in use.
Interpreter::Lease Interpreter::Acquire(SqlPiece& p, Frame& f, Wrap wrap) {
  Resolve(p, f, wrap);
  std::unique_ptr<Statement> st = std::move(p.stmt);
  if (!st) st = Owner().Prepare(p.text);
  Lease lease(&p, std::move(st));
  for (const SqlPiece::Ref& r : p.refs) lease->Bind(r.bind, RefValue(r, f));
  return lease;
}

// Refuses SQL the present context does not permit. The trigger test comes first and concerns
// transaction control alone; inside a function called from a query every word passed in is
// refused, so callers must not pass plain queries.
void Interpreter::CheckSqlAllowed(const std::string& first_word) {
  if (trigger_pos_ &&
      (first_word == "COMMIT" || first_word == "ROLLBACK" || first_word == "SAVEPOINT")) {
    throw ora::CommitInTrigger();
  }
  if (sql_call_depth_ == 0) return;
  if (first_word == "COMMIT" || first_word == "ROLLBACK" || first_word == "SAVEPOINT") {
    throw ora::NoCommitInsideQuery();
  }
  throw ora::NoDmlInsideQuery();
}

// Returns the one row a SELECT INTO needs, fetching a second time to find out whether there are
// more. The count becomes 0 or 1 and is left unchanged when there are too many rows.
std::vector<Value> Interpreter::SingleRow(Cursor& cursor) {
  if (!cursor.Next()) {
    rowcount_ = 0;
    throw ora::NoDataFound();
  }
  // Taken before the second Next, which moves the cursor off this row.
  std::vector<Value> row = cursor.Row();
  if (cursor.Next()) throw ora::TooManyRows();
  rowcount_ = 1;
  return row;
}

namespace {
// The compile message of a row whose column count is not that of its INTO list.
std::string CountMismatch(std::size_t targets, std::size_t columns) {
  // Two targets for three columns means too many values; three targets for two columns means not
  // enough.
  return "PL/SQL: " + (targets < columns ? ora::TooManyValues() : ora::NotEnoughValues()).Message();
}
}  // namespace

// Stores a fetched row in its INTO list. A single target that is a whole record takes one column
// per field; otherwise each column needs its own target. Both counts are checked before anything
// is stored.
void Interpreter::AssignRow(const std::vector<Target>& into, const std::vector<Value>& row,
                            Frame& f, Pos pos) {
  if (into.size() == 1 && into[0].bind.empty()) {
    std::optional<Slot> slot = FindSlot(into[0].name, f);
    if (slot && slot->var && slot->var->record) {
      Var& v = *slot->var;
      if (v.fields.size() != row.size()) {
        throw CompileError(pos, CountMismatch(v.fields.size(), row.size()));
      }
      // Fields are stored one at a time, so a conversion that fails part-way leaves the earlier
      // fields with their new values.
      for (std::size_t i = 0; i < row.size(); ++i) {
        v.fields[i] = conv_.Convert(Datum{row[i]}, v.record->types[i]);
      }
      return;
    }
  }
  if (into.size() != row.size()) {
    throw CompileError(pos, CountMismatch(into.size(), row.size()));
  }
  for (std::size_t i = 0; i < row.size(); ++i) Assign(into[i], Datum{row[i]}, f, pos);
}

// ---------------------------------------------------------------------------
// Statements

Flow Interpreter::ExecBlock(const Block& b, Frame& outer, Scope* parent) {
  // The block's names live in this local scope and end with it, however the block is left. The
  // frame is a copy that keeps the caller's pointers, so a RETURN inside the block still reaches
  // the caller's result.
  Scope scope;
  scope.parent = parent;
  scope.package = parent ? parent->package : nullptr;
  Frame f = outer;
  f.scope = &scope;
  // Stands outside the try: an error in a declaration goes to the enclosing block, not to this
  // block's own handlers.
  Declare(b.decls, scope, f);
  if (b.handlers.empty()) return ExecList(b.body, f);
  // The handler is only chosen inside the catch and runs after it, so an error raised by the
  // handler itself leaves this block instead of being matched here again.
  const Handler* handler = nullptr;
  std::exception_ptr error;
  try {
    return ExecList(b.body, f);
  } catch (const Uncatchable&) {
    throw;
  } catch (const OraError& e) {
    handler = Match(b.handlers, e, f);
    if (!handler) throw;
    error = std::current_exception();
  }
  flow_label_.clear();
  Frame hf = f;
  // Gives a bare RAISE in the handler, or in a block nested in it, the error to raise again.
  hf.error = error;
  return ExecList(handler->body, hf);
}

// Finds the first handler, in source order, with a name that fits the error, or null. An unknown
// name is reported only when the search gets to it; an earlier match hides it.
const Handler* Interpreter::Match(const std::vector<Handler>& handlers, const OraError& e,
                                  Frame& f) {
  const auto* user = dynamic_cast<const UserException*>(&e);
  for (const Handler& h : handlers) {
    for (const std::string& name : h.names) {
      if (name == "OTHERS") return &h;
      if (const ExceptionDecl* d = FindException(name, f.scope)) {
        // An exception tied to an error code matches by that code. One without a code matches only
        // its own declaration, so two blocks that each declare E have two different exceptions.
        if (d->code != 0 ? !user && e.Code() == d->code : user && user->Decl() == d) return &h;
        // A declared name hides a predefined one of the same name, even when it does not match
        // this error.
        continue;
      }
      if (const Predefined* p = FindPredefined(name)) {
        if (!user && e.Code() == p->code) return &h;
        continue;
      }
      throw NotDeclared(Pos{}, {name});
    }
  }
  return nullptr;
}

// Throws on every path. A bare RAISE throws the current handler's error again; a declared
// exception is tried before a predefined one.
void Interpreter::Raise(const Stmt& s, Frame& f) {
  if (s.name.empty()) {
    if (!f.error) {
      throw CompileError(s.pos, ora::pls::RaiseOutsideHandler());
    }
    std::rethrow_exception(f.error);
  }
  const std::string& name = s.name.back();
  if (s.name.size() == 1) {
    if (const ExceptionDecl* d = FindException(name, f.scope)) {
      // With a code it is raised as the plain error of that number, so another declaration with
      // the same code can also catch it in Match.
      if (d->code != 0) throw ora::Raised(d->code);
      throw UserException(d);
    }
  }
  // Only the last part of the name is looked up, so a qualified predefined name works as well.
  if (const Predefined* p = FindPredefined(name)) throw ora::ByCode(p->code);
  throw NotDeclared(s.pos, s.name);
}

// Runs a procedure call. RAISE_APPLICATION_ERROR and DBMS_LOB are recognised before any declared
// procedure is looked for, while the output procedures are tried only when no such procedure is
// found.
Flow Interpreter::CallStatement(const Stmt& s, Frame& f) {
  if (s.name.size() == 1 && s.name[0] == "RAISE_APPLICATION_ERROR") {
    if (s.args.size() < 2 || s.args.size() > 3) {
      throw CompileError(s.pos, ora::pls::WrongArguments("RAISE_APPLICATION_ERROR"));
    }
    Number n = conv_.ToNumber(Eval(*s.args[0].expr, f));
    double code = std::holds_alternative<std::int64_t>(n)
                      ? static_cast<double>(std::get<std::int64_t>(n))
                      : std::get<double>(n);
    std::string text = conv_.ToText(Eval(*s.args[1].expr, f));
    if (code < -20999 || code > -20000) {
      throw ora::ApplicationErrorOutOfRange(NumberToText(n, LiteralNls()));
    }
    // The statement takes a negative number and the error a positive one: -20001 becomes 20001. A
    // fraction inside the range is cut off, so -20000.5 gives 20000.
    throw ora::ApplicationError(static_cast<int>(-code), text);
  }
  if (s.name.size() == 2 && s.name[0] == "DBMS_LOB") return LobCall(s, f);
  std::optional<Callee> callee = ResolveCallee(s.name, f, s.pos);
  if (!callee && IsOutputProcedure(s.name)) {
    CallOutputProcedure(s, f);
    return Flow::kNext;
  }
  if (!callee) throw NotDeclared(s.pos, s.name);
  std::vector<ActualArg> args;
  for (const Arg& a : s.args) {
    args.push_back(ActualArg{a.name, a.expr->ast.get(), a.expr.get(), std::nullopt});
  }
  Call(*callee, args, f, s.pos, false);
  return Flow::kNext;
}

// DBMS_LOB's procedures on a LOB variable. The engine keeps a LOB's value in
// the variable itself (there are no locators): CREATETEMPORARY makes it an
// empty LOB, APPEND and WRITEAPPEND add to it, FREETEMPORARY makes it NULL;
// an INSERT or UPDATE then stores it.
Flow Interpreter::LobCall(const Stmt& s, Frame& f) {
  const std::string& op = s.name[1];
  auto wrong = [&] { return CompileError(s.pos, ora::pls::WrongArguments(op)); };
  // Checks the number of arguments, both limits included, and refuses named ones, since the code
  // below picks arguments by position.
  auto count = [&](std::size_t lo, std::size_t hi) {
    if (s.args.size() < lo || s.args.size() > hi) throw wrong();
    for (const Arg& a : s.args) {
      if (!a.name.empty()) throw wrong();
    }
  };
  if (op != "CREATETEMPORARY" && op != "APPEND" && op != "WRITEAPPEND" && op != "FREETEMPORARY") {
    throw NotDeclared(s.pos, s.name);
  }
  // Must come before the first argument is read in the next step.
  if (s.args.empty()) throw wrong();
  const sql::Expr& lob = *s.args[0].expr->ast;
  Target target;
  if (lob.kind == sql::ExprKind::kBind) {
    target.bind = lob.text;
  } else if (lob.kind == sql::ExprKind::kName) {
    target.name = lob.names;
  } else {
    throw CompileError(s.pos, ora::pls::NotAssignable());
  }
  // A host bind has no slot and so no declared type here; it is handled as a BLOB.
  std::optional<Slot> slot = target.bind.empty() ? FindSlot(target.name, f) : std::nullopt;
  bool clob = slot && slot->type && slot->type->base == TypeRef::Base::kClob;
  if (op == "CREATETEMPORARY") {
    count(2, 3);
    // An empty CLOB is held as a NULL text, but an empty BLOB is a real value of zero bytes. The
    // NULL test for BLOBs below relies on that difference.
    Assign(target, Datum{clob ? Value::Null(ValueType::kText) : Value::BlobOf({})}, f, s.pos);
    return Flow::kNext;
  }
  if (op == "FREETEMPORARY") {
    count(1, 1);
    Assign(target, Datum{Value::Null(clob ? ValueType::kText : ValueType::kBlob)}, f, s.pos);
    return Flow::kNext;
  }
  count(op == "APPEND" ? 2 : 3, op == "APPEND" ? 2 : 3);
  Datum dest = Eval(*s.args[0].expr, f);
  // The buffer is the last argument in both calls: the second of APPEND, the third of WRITEAPPEND.
  Datum piece = Eval(*s.args.back().expr, f);
  // WRITEAPPEND's amount: 1 up to the buffer's length (ORA-21560 otherwise).
  auto amount = [&](std::size_t length) {
    if (op != "WRITEAPPEND") return length;
    Number n = conv_.ToNumber(Eval(*s.args[1].expr, f));
    double a = std::holds_alternative<std::int64_t>(n)
                   ? static_cast<double>(std::get<std::int64_t>(n))
                   : std::get<double>(n);
    // Written as a negated range so that a NaN is refused too. With an empty buffer no amount
    // fits; an amount of 2.7 is cut to 2.
    if (!(a >= 1 && a <= static_cast<double>(length))) throw ora::ArgumentOutOfRange(2);
    return static_cast<std::size_t>(a);
  };
  if (clob) {
    // A CLOB: the text appended (an empty CLOB is NULL here).
    std::string text = dest.IsNull() ? std::string() : conv_.ToText(dest);
    std::string more = piece.IsNull() ? std::string() : conv_.ToText(piece);
    // A CLOB's amount counts characters, not bytes: 2 of 'ção' appends 'çã', which is four bytes
    // in UTF-8.
    text += rtl::Utf8Substr(more, 0, amount(rtl::Utf8Length(more)));
    Assign(target, Datum{Value::Text(std::move(text))}, f, s.pos);
    return Flow::kNext;
  }
  // A BLOB never made (NULL) has no locator to write, as in Oracle; the piece
  // is a RAW.
  if (dest.IsNull() || (piece.IsNull() && op == "APPEND")) throw ora::InvalidLobLocator();
  if (piece.IsNull()) throw ora::ArgumentOutOfRange(3);
  if (dest.value.Type() != ValueType::kBlob || piece.value.Type() != ValueType::kBlob) {
    throw CompileError(s.pos, ora::pls::WrongArguments(op));
  }
  // The new value is built in a copy, so an amount that is refused leaves the variable as it was.
  Blob bytes = dest.value.AsBlob();
  const Blob& more = piece.value.AsBlob();
  bytes.insert(bytes.end(), more.begin(),
               more.begin() + static_cast<std::ptrdiff_t>(amount(more.size())));
  Assign(target, Datum{Value::BlobOf(std::move(bytes))}, f, s.pos);
  return Flow::kNext;
}

void Interpreter::OpenCursor(CursorState& state, const CursorDecl& decl, Scope* owner,
                             const std::vector<Arg>& args, Frame& f, Pos pos) {
  // The cursor's parameters are a scope of their own over its declaration.
  auto params = std::make_unique<Scope>();
  // The parent is the scope that declared the cursor, not the one that opens it, so the query sees
  // the variables of its declaration.
  params->parent = owner;
  params->package = owner->package;
  if (args.size() > decl.params.size()) {
    throw CompileError(pos, ora::pls::WrongArguments(decl.name));
  }
  Frame pf = f;
  pf.scope = params.get();
  for (std::size_t i = 0; i < decl.params.size(); ++i) {
    const Param& p = decl.params[i];
    Var v = MakeVar(p.type, pf, pos);
    if (i < args.size()) {
      // An actual argument is evaluated in the opener's frame. A default is evaluated in the
      // parameters' frame, where earlier parameters are already stored and can be used.
      Store(v, Eval(*args[i].expr, f));
    } else if (p.default_value) {
      Store(v, Eval(*p.default_value, pf));
    } else {
      throw CompileError(pos, ora::pls::WrongArguments(decl.name));
    }
    params->vars.insert_or_assign(p.name, std::move(v));
  }
  Resolve(*decl.query, pf, Wrap::kNone);
  // Each opening prepares a statement that the cursor state owns, because the cursor outlives this
  // call and the piece can be opened again elsewhere.
  state.stmt = Owner().Prepare(decl.query->text);
  // Values are read once, at opening. Later changes to the variables do not affect the open
  // cursor, and the parameter scope may end with this function.
  for (const SqlPiece::Ref& r : decl.query->refs) state.stmt->Bind(r.bind, RefValue(r, pf));
  state.cursor = state.stmt->Open();
  // No value means that nothing has been fetched yet, which differs from false, a fetch that found
  // no row.
  state.found.reset();
  state.rowcount = 0;
}

// Handles an assignment to a whole record and returns true when done. False means the target is
// something else, or a constant record, and Exec goes on with Assign.
bool Interpreter::AssignRecord(const Stmt& s, Frame& f) {
  if (!s.target.bind.empty()) return false;
  std::optional<Slot> to = FindSlot(s.target.name, f);
  if (!to || !to->var || !to->var->record || to->var->constant) return false;
  const sql::Expr* e = s.expr->ast.get();
  std::optional<Slot> from;
  if (e && e->kind == sql::ExprKind::kName) from = FindSlot(e->names, f);
  // A record takes a record of as many fields (a %ROWTYPE of the same
  // table, a cursor's row); each field is converted to its own type.
  if (!from || !from->var || !from->var->record ||
      from->var->fields.size() != to->var->fields.size()) {
    throw CompileError(s.pos, ora::pls::WrongType());
  }
  // Works from a copy of the source fields, so a record can be assigned to itself.
  std::vector<Datum> fields = from->var->fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    to->var->fields[i] = conv_.Convert(fields[i], to->var->record->types[i]);
  }
  return true;
}

Flow Interpreter::ForQuery(const Stmt& s, Frame& f) {
  // The order of these locals matters: they are destroyed in reverse, so the cursor goes before
  // the lease on its statement.
  std::optional<Lease> lease;
  Cursor* cursor = nullptr;
  std::unique_ptr<Cursor> own;
  // An explicit cursor is open under its name while the loop runs, so that
  // its attributes (%ROWCOUNT, %FOUND, %ISOPEN) read the loop's fetches.
  struct Closer {
    CursorState* state = nullptr;
    // Runs on every way out of the loop, including EXIT, RETURN and an exception. The cursor is
    // dropped before the statement it reads from.
    ~Closer() {
      if (!state) return;
      state->cursor.reset();
      state->stmt.reset();
    }
  } closer;
  if (s.sql) {
    lease.emplace(Acquire(*s.sql, f));
    own = (**lease).Open();
    cursor = own.get();
  } else {
    Scope* owner = nullptr;
    const CursorDecl* decl = FindCursor(s.name[0], f.scope, &owner);
    if (!decl) throw NotDeclared(s.pos, s.name);
    CursorState& state = owner->cursors[decl->name];
    if (state.cursor) throw ora::CursorAlreadyOpen();
    OpenCursor(state, *decl, owner, s.args, f, s.pos);
    // Set only after opening succeeded; a cursor that was already open is thus not closed by this
    // loop's failure.
    closer.state = &state;
    cursor = state.cursor.get();
  }
  Scope scope;
  scope.parent = f.scope;
  scope.package = f.scope ? f.scope->package : nullptr;
  Var record;
  record.record = RecordOfColumns(cursor->Columns());
  record.fields.resize(record.record->names.size());
  Var& r = scope.vars.emplace(s.var, std::move(record)).first->second;
  Frame lf = f;
  lf.scope = &scope;
  while (true) {
    Step();
    bool fetched = cursor->Next();
    if (closer.state) {
      // The last, empty fetch is recorded as well but does not raise the count.
      closer.state->found = fetched;
      if (fetched) ++closer.state->rowcount;
    }
    if (!fetched) break;
    const std::vector<Value>& row = cursor->Row();
    // The record is refilled for each row, so what the body changed in it does not last into the
    // next turn. The fields take their types from the cursor's columns and need no conversion.
    for (std::size_t i = 0; i < row.size() && i < r.fields.size(); ++i) r.fields[i] = Datum{row[i]};
    Flow flow = ExecList(s.body, lf);
    After a = AfterBody(flow, s);
    if (a == After::kBreak) break;
    if (a == After::kPropagate) return flow;
  }
  return Flow::kNext;
}

// Prepares the text anew at each run. USING arguments go by position: the first is bound to
// parameter 1, and their number must equal that of the statement's parameters.
Flow Interpreter::ExecuteImmediate(const Stmt& s, Frame& f) {
  std::string text = conv_.ToText(Eval(*s.expr, f));
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::unique_ptr<Statement> st = Owner().Prepare(text);
  const std::vector<std::string>& names = st->ParamNames();
  if (s.args.size() < names.size()) throw ora::NotAllVariablesBound();
  if (s.args.size() > names.size()) throw ora::BindVariableDoesNotExist();
  for (std::size_t i = 0; i < s.args.size(); ++i) {
    st->Bind(static_cast<int>(i + 1), Eval(*s.args[i].expr, f).value);
  }
  if (st->Kind() == StatementKind::kDml) CheckSqlAllowed("DML");
  if (!s.into.empty()) {
    if (st->Kind() != StatementKind::kQuery) {
      throw CompileError(s.pos, ora::pls::Restriction("INTO of a statement that is not a query"));
    }
    // The row is copied out, and the temporary cursor is gone before the targets are assigned.
    std::vector<Value> row = SingleRow(*st->Open());
    AssignRow(s.into, row, f, s.pos);
    return Flow::kNext;
  }
  rowcount_ = st->Execute();
  return Flow::kNext;
}

Flow Interpreter::Exec(const Stmt& s, Frame& f) {
  Step();
  // Records the position only for statements of the trigger's own body. While a procedure it
  // called runs, the position stays at the calling statement.
  if (trigger_pos_ && call_depth_ == trigger_depth_) *trigger_pos_ = s.pos;
  switch (s.kind) {
    case StmtKind::kNull:
      return Flow::kNext;
    case StmtKind::kAssign:
      if (AssignRecord(s, f)) return Flow::kNext;
      Assign(s.target, Eval(*s.expr, f), f, s.pos);
      return Flow::kNext;
    case StmtKind::kIf:
      for (const auto& [cond, body] : s.branches) {
        // A NULL condition is not TRUE, so it is passed over like FALSE.
        if (Eval(*cond, f).Truth() == true) return ExecList(body, f);
      }
      return ExecList(s.else_body, f);
    case StmtKind::kCase: {
      std::optional<Datum> selector;
      // The selector is evaluated once, before the first WHEN. Without one, each WHEN is itself
      // the condition.
      if (s.expr) selector = Eval(*s.expr, f);
      for (const auto& [when, body] : s.branches) {
        Datum value = Eval(*when, f);
        Datum hit = selector ? conv_.Compare("=", *selector, value) : value;
        if (hit.Truth() == true) return ExecList(body, f);
      }
      // Unlike IF, a CASE statement without ELSE that matches nothing is an error.
      if (!s.has_else) throw ora::CaseNotFound();
      return ExecList(s.else_body, f);
    }
    case StmtKind::kLoop:
    case StmtKind::kWhile:
      while (true) {
        // Counts a step for each turn, so that even a loop with an empty body uses up steps.
        Step();
        if (s.kind == StmtKind::kWhile && Eval(*s.expr, f).Truth() != true) break;
        Flow r = ExecList(s.body, f);
        After a = AfterBody(r, s);
        if (a == After::kBreak) break;
        if (a == After::kPropagate) return r;
      }
      return Flow::kNext;
    case StmtKind::kForRange: {
      // A NULL bound is an error, and so is one that does not come out as a 64-bit integer after
      // conversion.
      auto bound = [&](PExpr& e) {
        Datum d = Eval(e, f);
        if (d.IsNull()) throw ValueError();
        ScalarType integer;
        integer.has_scale = true;
        Value v = conv_.Convert(d, integer).value;
        if (v.Type() != ValueType::kInteger) throw ora::NumericOverflow();
        return v.AsInteger();
      };
      // Both bounds are evaluated once; changing their variables in the body does not alter the
      // number of turns.
      std::int64_t lo = bound(*s.expr), hi = bound(*s.expr2);
      Scope scope;
      scope.parent = f.scope;
      scope.package = f.scope ? f.scope->package : nullptr;
      Var& v = scope.vars[s.var];
      v.type.has_scale = true;
      v.constant = true;
      Frame lf = f;
      lf.scope = &scope;
      // With 1..3 the turns are 1, 2, 3, or 3, 2, 1 with REVERSE. The lower bound is written first
      // in both forms, so 3..1 runs no turn at all.
      for (std::int64_t i = s.reverse ? hi : lo; s.reverse ? i >= lo : i <= hi;
           s.reverse ? --i : ++i) {
        Step();
        v.value = Datum{Value::Integer(i)};
        Flow r = ExecList(s.body, lf);
        After a = AfterBody(r, s);
        if (a == After::kBreak) break;
        if (a == After::kPropagate) return r;
      }
      return Flow::kNext;
    }
    case StmtKind::kForQuery:
      return ForQuery(s, f);
    case StmtKind::kExit:
    case StmtKind::kContinue:
      // EXIT WHEN and CONTINUE WHEN act only on TRUE; a NULL condition lets the body go on.
      if (s.expr && Eval(*s.expr, f).Truth() != true) return Flow::kNext;
      // Left for the enclosing loops, which look at it through AfterBody. An empty label stands
      // for a statement that names no loop.
      flow_label_ = s.name.empty() ? std::string() : s.name[0];
      return s.kind == StmtKind::kExit ? Flow::kExit : Flow::kContinue;
    case StmtKind::kReturn:
      if (s.expr) {
        // No place for a result means that this is not a function, so RETURN may not carry a
        // value.
        if (!f.return_value) {
          throw CompileError(s.pos, ora::pls::ReturnValueInProcedure());
        }
        *f.return_value = Eval(*s.expr, f);
      }
      if (f.returned) *f.returned = true;
      return Flow::kReturn;
    case StmtKind::kRaise:
      // Raise never returns, so control does not run on into the next case.
      Raise(s, f);
    case StmtKind::kSql: {
      const sql::Token& first = s.sql->tokens.front();
      // Checked before the statement is prepared or any bind is read.
      CheckSqlAllowed(first.text);
      Lease lease = Acquire(*s.sql, f);
      rowcount_ = lease->Execute();
      return Flow::kNext;
    }
    case StmtKind::kSelectInto: {
      Lease lease = Acquire(*s.sql, f);
      std::vector<Value> row = SingleRow(*lease->Open());
      AssignRow(s.into, row, f, s.pos);
      return Flow::kNext;
    }
    case StmtKind::kExecImmediate:
      return ExecuteImmediate(s, f);
    case StmtKind::kCall:
      return CallStatement(s, f);
    case StmtKind::kBlock:
      return ExecBlock(*s.block, f, f.scope);
    case StmtKind::kOpen:
    case StmtKind::kFetch:
    case StmtKind::kClose: {
      Scope* owner = nullptr;
      const CursorDecl* decl = FindCursor(s.name[0], f.scope, &owner);
      if (!decl) throw NotDeclared(s.pos, s.name);
      // The state belongs to the scope that declared the cursor, so OPEN, FETCH and CLOSE in
      // different nested blocks work on the same one.
      CursorState& state = owner->cursors[decl->name];
      if (s.kind == StmtKind::kOpen) {
        if (state.cursor) throw ora::CursorAlreadyOpen();
        OpenCursor(state, *decl, owner, s.args, f, s.pos);
        return Flow::kNext;
      }
      if (!state.cursor) throw ora::InvalidCursor();
      if (s.kind == StmtKind::kClose) {
        state.cursor.reset();
        state.stmt.reset();
        return Flow::kNext;
      }
      // At the end of the rows found becomes false, the targets keep their last values, and the
      // cursor stays open until CLOSE.
      state.found = state.cursor->Next();
      if (*state.found) {
        ++state.rowcount;
        AssignRow(s.into, state.cursor->Row(), f, s.pos);
      }
      return Flow::kNext;
    }
  }
  return Flow::kNext;
}

}  // namespace engine::plsql
