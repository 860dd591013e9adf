// The PL/SQL interpreter (runtime.h): runs the trees of ast.h over a
// connection. Statements inside a block become the connection's own
// statements, with every PL/SQL name they use turned into a bind; PL/SQL
// expressions are evaluated here where the rules are simple (names, literals,
// arithmetic, comparison, AND / OR / NOT, calls of PL/SQL subprograms) and
// otherwise as "SELECT expr FROM DUAL" through the connection, so that the
// built-in functions mean exactly what they mean in SQL.
//
// Scopes follow the text: a block's scope has its declarations and points to
// the enclosing one; a subprogram's scope points to where it was declared (a
// package's scope, an enclosing block, or nothing for a stored unit). Package
// scopes live as long as the connection: that is the package state.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <functional>
#include <set>
#include <unordered_map>

#include "ora_errors.h"
#include "plsql/parser.h"
#include "plsql/runtime.h"
#include "plsql/units.h"
#include "plsql/values.h"
#include "rtl/config.h"
#include "sqlite_util.h"

namespace engine {

Connection::PackageState::~PackageState() = default;

namespace plsql {

namespace {

constexpr std::int64_t kDefaultStepBudget = 10'000'000;
constexpr int kMaxCallDepth = 200;
constexpr std::size_t kMaxCachedBlocks = 512;

// Errors no handler catches: a runaway block must end.
class Uncatchable : public OraError {
 public:
  using OraError::OraError;
};

// A user-defined exception raised by RAISE (SQLCODE 1).
class UserException : public OraError {
 public:
  explicit UserException(const ExceptionDecl* decl)
      : OraError(1, "User-Defined Exception"), decl_(decl) {}
  const ExceptionDecl* Decl() const { return decl_; }

 private:
  const ExceptionDecl* decl_;
};

struct Predefined {
  const char* name;
  int code;
  const char* text;
};
const Predefined kPredefined[] = {
    {"NO_DATA_FOUND", 1403, "no data found"},
    {"TOO_MANY_ROWS", 1422, "exact fetch returns more than requested number of rows"},
    {"DUP_VAL_ON_INDEX", 1, "unique constraint violated"},
    {"ZERO_DIVIDE", 1476, "divisor is equal to zero"},
    {"INVALID_NUMBER", 1722, "invalid number"},
    {"VALUE_ERROR", 6502, "PL/SQL: numeric or value error"},
    {"CURSOR_ALREADY_OPEN", 6511, "PL/SQL: cursor already open"},
    {"INVALID_CURSOR", 1001, "invalid cursor"},
    {"PROGRAM_ERROR", 6501, "PL/SQL: program error"},
    {"STORAGE_ERROR", 6500, "PL/SQL: storage error"},
    {"LOGIN_DENIED", 1017, "invalid username/password; logon denied"},
    {"TIMEOUT_ON_RESOURCE", 51, "timeout occurred while waiting for a resource"},
};
const Predefined* FindPredefined(const std::string& name) {
  for (const Predefined& p : kPredefined) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

std::string Joined(const sql::Name& name) {
  std::string s;
  for (std::size_t i = 0; i < name.size(); ++i) s += (i ? "." : "") + name[i];
  return s;
}

OraError NotDeclared(Pos pos, const sql::Name& name) {
  return CompileError(pos, "PLS-00201: identifier '" + Joined(name) + "' must be declared");
}

struct RecordType {
  std::vector<std::string> names;
  std::vector<ScalarType> types;
  int Find(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
  }
};

// A variable, constant or parameter: a scalar or a record.
struct Var {
  ScalarType type;
  std::shared_ptr<const RecordType> record;
  Datum value;
  std::vector<Datum> fields;
  bool constant = false;
  bool not_null = false;
};

// An explicit cursor while it is open.
struct CursorState {
  std::unique_ptr<Statement> stmt;
  std::unique_ptr<Cursor> cursor;
  std::optional<bool> found;
  std::int64_t rowcount = 0;
};

struct Package;

struct Scope {
  Scope* parent = nullptr;
  Package* package = nullptr;
  std::unordered_map<std::string, Var> vars;
  std::vector<const Declarations*> decls;
  std::map<std::string, CursorState> cursors;
};

struct Package {
  std::string schema, name;
  std::shared_ptr<Unit> spec, body;
  Scope scope;
  bool initialized = false;
  bool initializing = false;
};

// What runs: its scope, the caller's binds (anonymous blocks), the schema
// unqualified stored names resolve in, and the error a handler runs for.
struct Frame {
  Scope* scope = nullptr;
  std::vector<Value>* binds = nullptr;
  const std::vector<std::string>* bind_names = nullptr;
  std::string schema;
  std::exception_ptr error;
  Datum* return_value = nullptr;
  bool* returned = nullptr;
};

enum class Flow { kNext, kExit, kContinue, kReturn };

// A subprogram found by name, with what keeps it alive during the call.
struct Callee {
  const Subprogram* sub = nullptr;
  Scope* parent = nullptr;
  std::string schema;
  std::shared_ptr<Unit> unit;
  std::shared_ptr<Package> package;
  std::string shown;
};

struct ActualArg {
  std::string name;
  const sql::Expr* expr = nullptr;
  PExpr* owner = nullptr;
  std::optional<Datum> value;  // given by SQL
};

// Where a name can be read and written.
struct Slot {
  Datum* datum = nullptr;
  const ScalarType* type = nullptr;
  Var* var = nullptr;  // the whole variable (records, constants)
};

enum class Wrap { kNone, kValue, kCondition };

}  // namespace

class Interpreter {
 public:
  explicit Interpreter(Connection::Impl& c) : c_(c), store_(c.db) {
    conv_.nls = &c.nls;
    conv_.clock = &c.clock;
  }

  void Run(const std::string& text, const std::vector<std::string>& names,
           std::vector<Value>& binds);
  std::optional<std::pair<std::string, ColumnDesc>> SqlFunction(
      const sql::Name& name, const std::vector<std::string>& args);
  Value CallFromSql(const std::string& schema, const std::string& package, const std::string& name,
                    std::vector<Value> args);

 private:
  Connection& Owner() { return *c_.owner; }

  // --- entry
  struct TopLevel {
    Interpreter& in;
    bool top;
    explicit TopLevel(Interpreter& i) : in(i), top(i.run_depth_ == 0 && i.sql_call_depth_ == 0) {
      if (top) {
        in.steps_ = 0;
        in.budget_ = ReadBudget();
        in.CheckFreshness();
      }
      ++in.run_depth_;
    }
    ~TopLevel() { --in.run_depth_; }
  };
  static std::int64_t ReadBudget();
  void RunAnonymous(const std::string& text, const std::vector<std::string>& names,
                    std::vector<Value>& binds, bool top);
  void CreateUnitFrom(const std::string& text);
  void DropUnitFrom(const std::string& text);
  template <class F>
  void Atomically(F&& body);
  void WriteUnits(const std::function<void()>& write);

  // --- units and packages
  std::shared_ptr<Unit> GetUnit(const std::string& schema, const std::string& name, UnitKind kind);
  void CheckFreshness();
  void Invalidate(const std::string& schema, const std::string& name);
  std::shared_ptr<Package> FindPackage(const std::string& schema, const std::string& name,
                                       bool initialize);
  void Initialize(Package& p);
  std::vector<std::string> SchemasFor(const Frame& f) const {
    std::vector<std::string> s{f.schema.empty() ? c_.user : f.schema};
    if (s[0] != c_.user) s.push_back(c_.user);
    return s;
  }
  std::shared_ptr<Package> PackageNamed(const std::string& name, const Frame& f, bool init) {
    for (const std::string& schema : SchemasFor(f)) {
      if (auto p = FindPackage(schema, name, init)) return p;
    }
    return nullptr;
  }
  static const Subprogram* FindIn(const Declarations& d, const std::string& name, bool with_body) {
    for (const auto& s : d.subprograms) {
      if (s->name == name && (!with_body || s->body)) return s.get();
    }
    return nullptr;
  }
  std::optional<Callee> Member(const std::shared_ptr<Package>& p, const std::string& name, Pos pos);
  std::optional<Callee> ResolveCallee(const sql::Name& name, Frame& f, Pos pos);
  std::optional<Callee> Standalone(const std::string& schema, const std::string& name);

  // --- declarations and types
  void Declare(const Declarations& decls, Scope& scope, Frame& f);
  Var MakeVar(const TypeRef& type, Frame& f, Pos pos);
  std::shared_ptr<const RecordType> RecordOfColumns(const std::vector<ColumnDesc>& columns);
  const CursorDecl* FindCursor(const std::string& name, Scope* from, Scope** owner);
  const ExceptionDecl* FindException(const std::string& name, Scope* from);

  // --- names
  Var* FindVar(const std::string& name, Scope* from) {
    for (Scope* s = from; s; s = s->parent) {
      auto it = s->vars.find(name);
      if (it != s->vars.end()) return &it->second;
    }
    return nullptr;
  }
  std::optional<Slot> FindSlot(const sql::Name& name, Frame& f);
  std::optional<Datum> Attribute(const std::string& name, Frame& f);
  std::optional<Datum> NameValue(const sql::Name& name, Frame& f, Pos pos);
  void Assign(const Target& target, const Datum& value, Frame& f, Pos pos);
  void Store(Var& var, const Datum& value);
  std::pair<int, std::string> ErrorInfo(const Frame& f) const;

  // --- expressions
  Datum Eval(PExpr& e, Frame& f) { return Eval(*e.ast, e, f); }
  Datum Eval(const sql::Expr& e, PExpr& pe, Frame& f);
  Datum Fallback(const sql::Expr& e, PExpr& pe, Frame& f);
  std::optional<Datum> CallInExpression(const sql::Expr& e, PExpr& pe, Frame& f);
  Datum Call(const Callee& callee, std::vector<ActualArg>& args, Frame& caller, Pos pos,
             bool function);

  // --- SQL
  class Lease {
   public:
    Lease(SqlPiece* piece, std::unique_ptr<Statement> st) : piece_(piece), st_(std::move(st)) {}
    Lease(Lease&& o) noexcept : piece_(o.piece_), st_(std::move(o.st_)) { o.piece_ = nullptr; }
    Lease(const Lease&) = delete;
    ~Lease() {
      if (piece_ && !piece_->stmt) piece_->stmt = std::move(st_);
    }
    Statement& operator*() { return *st_; }
    Statement* operator->() { return st_.get(); }

   private:
    SqlPiece* piece_;
    std::unique_ptr<Statement> st_;
  };
  void Resolve(SqlPiece& p, Frame& f, Wrap wrap);
  bool IsPlsqlValue(const sql::Name& name, Frame& f);
  Value RefValue(const SqlPiece::Ref& ref, Frame& f);
  Lease Acquire(SqlPiece& p, Frame& f, Wrap wrap = Wrap::kNone);
  void CheckSqlAllowed(const std::string& first_word);
  void AssignRow(const std::vector<Target>& into, const std::vector<Value>& row, Frame& f, Pos pos);
  void OpenCursor(CursorState& state, const CursorDecl& decl, Scope* owner,
                  const std::vector<Arg>& args, Frame& f, Pos pos);

  // --- statements
  void Step() {
    if (++steps_ > budget_) {
      throw Uncatchable(2393, "exceeded call limit on CPU usage (PL/SQL step budget of " +
                                  std::to_string(budget_) + " steps)");
    }
  }
  Flow ExecBlock(const Block& b, Frame& outer, Scope* parent);
  Flow ExecList(const StmtList& list, Frame& f) {
    for (const StmtPtr& s : list) {
      Flow r = Exec(*s, f);
      if (r != Flow::kNext) return r;
    }
    return Flow::kNext;
  }
  Flow Exec(const Stmt& s, Frame& f);
  // What a loop does after its body: go on, leave, or pass the flow up.
  enum class After { kGoOn, kBreak, kPropagate };
  After AfterBody(Flow r, const Stmt& loop) {
    if (r == Flow::kNext) return After::kGoOn;
    if (r == Flow::kReturn) return After::kPropagate;
    if (!flow_label_.empty() && flow_label_ != loop.label) return After::kPropagate;
    flow_label_.clear();
    return r == Flow::kExit ? After::kBreak : After::kGoOn;
  }
  const Handler* Match(const std::vector<Handler>& handlers, const OraError& e, Frame& f);
  [[noreturn]] void Raise(const Stmt& s, Frame& f);
  Flow CallStatement(const Stmt& s, Frame& f);
  Flow ForQuery(const Stmt& s, Frame& f);
  Flow ExecuteImmediate(const Stmt& s, Frame& f);

  Connection::Impl& c_;
  UnitStore store_;
  Conversions conv_;
  std::map<std::string, std::shared_ptr<AnonymousBlock>, std::less<>> blocks_;
  struct CachedUnit {
    std::string source;
    std::shared_ptr<Unit> unit;  // null: there is no such unit
  };
  std::map<std::tuple<std::string, std::string, UnitKind>, CachedUnit> units_;
  std::int64_t data_version_ = -1;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<Package>> packages_;
  std::int64_t steps_ = 0;
  std::int64_t budget_ = kDefaultStepBudget;
  int run_depth_ = 0;
  int call_depth_ = 0;
  int sql_call_depth_ = 0;
  std::optional<std::int64_t> rowcount_;  // SQL%ROWCOUNT of the last statement
  std::string flow_label_;                // EXIT / CONTINUE label on its way up
  bool function_registered_ = false;
  friend void SqlCallFunction(sqlite3_context*, int, sqlite3_value**);
};

// ---------------------------------------------------------------------------
// Entry points

std::int64_t Interpreter::ReadBudget() {
  try {
    auto v = rtl::Configuration::Current().Value("engine", "plsql_step_budget");
    if (v && !v->empty()) {
      long long n = std::stoll(*v);
      if (n > 0) return n;
    }
  } catch (const std::exception&) {
    // An unreadable or malformed setting leaves the default budget.
  }
  return kDefaultStepBudget;
}

namespace {
// The first word of a statement text, upper case, after blanks and comments.
std::string FirstWord(const std::string& text) {
  std::vector<sql::Token> tokens = sql::Tokenize(text);
  if (tokens.empty() || tokens[0].kind != sql::Token::Kind::kIdent) return {};
  return tokens[0].text;
}
}  // namespace

void Interpreter::Run(const std::string& text, const std::vector<std::string>& names,
                      std::vector<Value>& binds) {
  TopLevel level(*this);
  if (blocks_.count(text)) return RunAnonymous(text, names, binds, level.top);
  std::string first = FirstWord(text);
  if (first == "DECLARE" || first == "BEGIN") return RunAnonymous(text, names, binds, level.top);
  if (sql_call_depth_ > 0)
    throw OraError(14552, "cannot perform a DDL, commit or rollback inside a query or DML ");
  if (first == "CREATE") return CreateUnitFrom(text);
  if (first == "DROP") return DropUnitFrom(text);
  throw ora::InvalidSql();
}

template <class F>
void Interpreter::Atomically(F&& body) {
  // A block is one call: its work stands or falls together, unless it
  // committed part of it itself. Outside an explicit transaction it is
  // committed at its end; inside one it is undone to where it began.
  bool forced = !c_.explicit_tx;
  bool had_tx = c_.sqlite_tx;
  if (forced) c_.explicit_tx = true;
  if (had_tx) internal::Exec(c_.db, "SAVEPOINT ost_plsql_block");
  try {
    body();
  } catch (...) {
    bool undone = false;
    if (had_tx && c_.sqlite_tx) {
      undone = sqlite3_exec(c_.db, "ROLLBACK TO ost_plsql_block", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
      if (undone) sqlite3_exec(c_.db, "RELEASE ost_plsql_block", nullptr, nullptr, nullptr);
    }
    if (!undone) c_.RollbackWork();
    if (forced) c_.explicit_tx = false;
    throw;
  }
  if (had_tx && c_.sqlite_tx) {
    sqlite3_exec(c_.db, "RELEASE ost_plsql_block", nullptr, nullptr, nullptr);
  }
  if (forced) {
    c_.explicit_tx = false;
    c_.CommitWork();
  }
}

void Interpreter::RunAnonymous(const std::string& text, const std::vector<std::string>& names,
                               std::vector<Value>& binds, bool top) {
  std::shared_ptr<AnonymousBlock> block;
  auto it = blocks_.find(text);
  if (it != blocks_.end()) {
    block = it->second;
  } else {
    block = ParseAnonymousBlock(text);
    if (blocks_.size() >= kMaxCachedBlocks) blocks_.clear();
    blocks_.emplace(text, block);
  }
  auto run = [&] {
    Frame f;
    f.binds = &binds;
    f.bind_names = &names;
    f.schema = c_.user;
    try {
      ExecBlock(*block->block, f, nullptr);
    } catch (const UserException&) {
      throw OraError(6510, "PL/SQL: unhandled user-defined exception");
    }
    flow_label_.clear();
  };
  if (top) {
    Atomically(run);
  } else {
    run();
  }
}

void Interpreter::WriteUnits(const std::function<void()>& write) {
  c_.SettleForDdl();
  c_.BeginWrite(false);
  try {
    write();
  } catch (...) {
    c_.RollbackWork();
    throw;
  }
  c_.CommitWork();
}

void Interpreter::CreateUnitFrom(const std::string& text) {
  CreateUnit created = ParseCreate(text);
  Unit& u = *created.unit;
  std::string schema = u.schema.empty() ? c_.user : u.schema;
  if (!c_.catalog->UserExists(schema)) throw OraError(1435, "user does not exist");
  if (u.kind == UnitKind::kPackageBody) {
    auto spec = GetUnit(schema, u.name, UnitKind::kPackage);
    if (!spec) {
      throw CompileError(
          Pos{}, "PLS-00304: cannot compile body of '" + u.name + "' without its specification");
    }
    for (const auto& s : spec->decls.subprograms) {
      if (!FindIn(u.decls, s->name, true)) {
        throw CompileError(s->pos, "PLS-00323: subprogram or cursor '" + s->name +
                                       "' is declared in a package specification and must be "
                                       "defined in the package body");
      }
    }
  }
  WriteUnits([&] { store_.Save(schema, u.name, u.kind, *u.source, created.or_replace); });
  Invalidate(schema, u.name);
}

void Interpreter::DropUnitFrom(const std::string& text) {
  DropUnit d = ParseDrop(text);
  std::string schema = d.schema.empty() ? c_.user : d.schema;
  WriteUnits([&] { store_.Drop(schema, d.name, d.kind); });
  Invalidate(schema, d.name);
}

// ---------------------------------------------------------------------------
// Units and packages

std::shared_ptr<Unit> Interpreter::GetUnit(const std::string& schema, const std::string& name,
                                           UnitKind kind) {
  auto key = std::make_tuple(schema, name, kind);
  auto it = units_.find(key);
  if (it != units_.end()) return it->second.unit;
  CachedUnit entry;
  if (auto source = store_.Source(schema, name, kind)) {
    entry.source = *source;
    entry.unit = ParseUnitSource(std::make_shared<const std::string>(*source));
    entry.unit->schema = schema;
  }
  units_.emplace(key, entry);
  return entry.unit;
}

void Interpreter::CheckFreshness() {
  std::int64_t version = store_.DataVersion();
  if (version == data_version_) return;
  data_version_ = version;
  // Another connection committed: keep what is unchanged, forget the rest.
  std::vector<std::pair<std::string, std::string>> stale;
  for (auto& [key, entry] : units_) {
    auto source = store_.Source(std::get<0>(key), std::get<1>(key), std::get<2>(key));
    if (source.value_or("") != entry.source || source.has_value() != (entry.unit != nullptr)) {
      stale.emplace_back(std::get<0>(key), std::get<1>(key));
    }
  }
  for (auto& [schema, name] : stale) Invalidate(schema, name);
}

void Interpreter::Invalidate(const std::string& schema, const std::string& name) {
  for (UnitKind k :
       {UnitKind::kProcedure, UnitKind::kFunction, UnitKind::kPackage, UnitKind::kPackageBody}) {
    units_.erase(std::make_tuple(schema, name, k));
  }
  // A package whose code changed loses its state, as in Oracle.
  packages_.erase({schema, name});
}

std::shared_ptr<Package> Interpreter::FindPackage(const std::string& schema,
                                                  const std::string& name, bool initialize) {
  auto key = std::make_pair(schema, name);
  auto it = packages_.find(key);
  std::shared_ptr<Package> p;
  if (it != packages_.end()) {
    p = it->second;
  } else {
    auto spec = GetUnit(schema, name, UnitKind::kPackage);
    if (!spec) return nullptr;
    p = std::make_shared<Package>();
    p->schema = schema;
    p->name = name;
    p->spec = spec;
    p->body = GetUnit(schema, name, UnitKind::kPackageBody);
    p->scope.package = p.get();
    packages_.emplace(key, p);
  }
  if (initialize) Initialize(*p);
  return p;
}

void Interpreter::Initialize(Package& p) {
  if (p.initialized || p.initializing) return;
  p.initializing = true;
  Frame f;
  f.scope = &p.scope;
  f.schema = p.schema;
  try {
    Declare(p.spec->decls, p.scope, f);
    if (p.body) {
      Declare(p.body->decls, p.scope, f);
      if (p.body->init) ExecBlock(*p.body->init, f, &p.scope);
    }
  } catch (...) {
    p.initializing = false;
    p.scope.vars.clear();
    p.scope.decls.clear();
    throw;
  }
  p.initializing = false;
  p.initialized = true;
}

std::optional<Callee> Interpreter::Member(const std::shared_ptr<Package>& p,
                                          const std::string& name, Pos pos) {
  bool declared = FindIn(p->spec->decls, name, false) != nullptr;
  const Subprogram* sub = p->body ? FindIn(p->body->decls, name, true) : nullptr;
  if (!declared && !sub) return std::nullopt;
  if (!sub) {
    (void)pos;
    throw OraError(6508, "PL/SQL: could not find program unit being called: \"" + p->schema + "." +
                             p->name + "\"");
  }
  Initialize(*p);
  Callee c;
  c.sub = sub;
  c.parent = &p->scope;
  c.schema = p->schema;
  c.package = p;
  c.shown = p->name + "." + name;
  return c;
}

std::optional<Callee> Interpreter::Standalone(const std::string& schema, const std::string& name) {
  for (UnitKind k : {UnitKind::kProcedure, UnitKind::kFunction}) {
    if (auto u = GetUnit(schema, name, k)) {
      Callee c;
      c.sub = u->subprogram.get();
      c.schema = schema;
      c.unit = u;
      c.shown = name;
      return c;
    }
  }
  return std::nullopt;
}

std::optional<Callee> Interpreter::ResolveCallee(const sql::Name& name, Frame& f, Pos pos) {
  if (name.size() == 1) {
    for (Scope* s = f.scope; s; s = s->parent) {
      bool declared = false;
      for (const Declarations* d : s->decls) {
        if (const Subprogram* sub = FindIn(*d, name[0], true)) {
          Callee c;
          c.sub = sub;
          c.parent = s;
          c.schema = s->package ? s->package->schema : f.schema;
          c.shown = name[0];
          if (s->package) {
            // Kept alive even if the call replaces its own package.
            auto it = packages_.find({s->package->schema, s->package->name});
            if (it != packages_.end()) c.package = it->second;
          }
          return c;
        }
        declared = declared || FindIn(*d, name[0], false);
      }
      if (declared) {
        throw CompileError(pos,
                           "PLS-00328: A subprogram body must be defined for the forward "
                           "declaration of " +
                               name[0] + ".");
      }
    }
    for (const std::string& schema : SchemasFor(f)) {
      if (auto c = Standalone(schema, name[0])) return c;
    }
    return std::nullopt;
  }
  if (name.size() == 2) {
    if (auto p = PackageNamed(name[0], f, false)) {
      if (auto c = Member(p, name[1], pos)) return c;
      return std::nullopt;
    }
    return Standalone(name[0], name[1]);
  }
  if (name.size() == 3) {
    if (auto p = FindPackage(name[0], name[1], false)) return Member(p, name[2], pos);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Declarations and types

std::shared_ptr<const RecordType> Interpreter::RecordOfColumns(
    const std::vector<ColumnDesc>& columns) {
  auto r = std::make_shared<RecordType>();
  for (const ColumnDesc& c : columns) {
    r->names.push_back(c.name);
    r->types.push_back(TypeOfColumn(c));
  }
  return r;
}

Var Interpreter::MakeVar(const TypeRef& type, Frame& f, Pos pos) {
  Var v;
  if (type.base != TypeRef::Base::kAnchored) {
    v.type.base = type.base;
    v.type.size = type.size;
    v.type.precision = type.precision;
    v.type.scale = type.scale;
    v.type.has_scale = type.has_scale;
    v.value = conv_.Convert(Datum{}, v.type);
    return v;
  }
  const sql::Name& a = type.anchor;
  auto table = [&](const std::string& schema, const std::string& name) {
    const internal::TableInfo* t = c_.catalog->FindObject(schema, name);
    return t && t->kind != internal::ObjectKind::kIndex ? t : nullptr;
  };
  auto column_type = [](const internal::ColumnInfo& c) {
    ColumnDesc d;
    d.type = c.type;
    d.size = c.size;
    d.precision = c.precision;
    d.scale = c.scale;
    return TypeOfColumn(d);
  };
  auto fill_record = [&](std::shared_ptr<const RecordType> r) {
    v.record = r;
    v.fields.clear();
    for (const ScalarType& t : r->types) v.fields.push_back(conv_.Convert(Datum{}, t));
  };
  if (!type.rowtype) {
    if (a.size() == 1) {
      if (Var* other = FindVar(a[0], f.scope)) {
        v.type = other->type;
        if (other->record) fill_record(other->record);
        v.value = conv_.Convert(Datum{}, v.type);
        return v;
      }
    } else if (a.size() == 2) {
      if (Var* rec = FindVar(a[0], f.scope); rec && rec->record) {
        int i = rec->record->Find(a[1]);
        if (i < 0) throw NotDeclared(pos, a);
        v.type = rec->record->types[static_cast<std::size_t>(i)];
        v.value = conv_.Convert(Datum{}, v.type);
        return v;
      }
    }
    if (a.size() == 2 || a.size() == 3) {
      const internal::TableInfo* t = a.size() == 2 ? table(c_.user, a[0]) : table(a[0], a[1]);
      if (t) {
        int i = t->FindColumn(a.back());
        if (i >= 0) {
          v.type = column_type(t->columns[static_cast<std::size_t>(i)]);
          v.value = conv_.Convert(Datum{}, v.type);
          return v;
        }
      }
    }
    throw NotDeclared(pos, a);
  }
  if (a.size() == 1) {
    Scope* owner = nullptr;
    if (const CursorDecl* cd = FindCursor(a[0], f.scope, &owner)) {
      Frame cf = f;
      Lease lease = Acquire(*cd->query, cf);
      fill_record(RecordOfColumns(lease->Describe()));
      return v;
    }
  }
  const internal::TableInfo* t = a.size() == 1   ? table(c_.user, a[0])
                                 : a.size() == 2 ? table(a[0], a[1])
                                                 : nullptr;
  if (!t) throw NotDeclared(pos, a);
  auto r = std::make_shared<RecordType>();
  for (const internal::ColumnInfo& c : t->columns) {
    r->names.push_back(c.name);
    r->types.push_back(column_type(c));
  }
  fill_record(r);
  return v;
}

void Interpreter::Declare(const Declarations& decls, Scope& scope, Frame& f) {
  scope.decls.push_back(&decls);
  for (const VarDecl& d : decls.vars) {
    Var v = MakeVar(d.type, f, d.pos);
    if (d.init) {
      if (v.record) throw CompileError(d.pos, "PLS-00382: expression is of wrong type");
      Store(v, Eval(*d.init, f));
    }
    if (d.not_null && v.value.IsNull()) throw ValueError();
    v.constant = d.constant;
    v.not_null = d.not_null;
    scope.vars.insert_or_assign(d.name, std::move(v));
  }
}

const CursorDecl* Interpreter::FindCursor(const std::string& name, Scope* from, Scope** owner) {
  for (Scope* s = from; s; s = s->parent) {
    for (const Declarations* d : s->decls) {
      for (const CursorDecl& c : d->cursors) {
        if (c.name == name) {
          *owner = s;
          return &c;
        }
      }
    }
  }
  return nullptr;
}

const ExceptionDecl* Interpreter::FindException(const std::string& name, Scope* from) {
  for (Scope* s = from; s; s = s->parent) {
    for (const Declarations* d : s->decls) {
      for (const ExceptionDecl& e : d->exceptions) {
        if (e.name == name) return &e;
      }
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Names

std::optional<Slot> Interpreter::FindSlot(const sql::Name& name, Frame& f) {
  auto of_var = [](Var& v) { return Slot{&v.value, &v.type, &v}; };
  auto field = [&](Var& v, const std::string& field_name) -> std::optional<Slot> {
    int i = v.record->Find(field_name);
    if (i < 0) return std::nullopt;
    auto k = static_cast<std::size_t>(i);
    return Slot{&v.fields[k], &v.record->types[k], nullptr};
  };
  auto package_var = [&](const std::shared_ptr<Package>& p,
                         const std::string& var) -> std::optional<Slot> {
    if (!p) return std::nullopt;
    bool in_spec = std::any_of(p->spec->decls.vars.begin(), p->spec->decls.vars.end(),
                               [&](const VarDecl& d) { return d.name == var; });
    bool inside = false;
    for (Scope* s = f.scope; s && !inside; s = s->parent) inside = s == &p->scope;
    if (!in_spec && !inside) return std::nullopt;
    Initialize(*p);
    auto it = p->scope.vars.find(var);
    if (it == p->scope.vars.end()) return std::nullopt;
    return of_var(it->second);
  };
  if (name.size() == 1) {
    if (Var* v = FindVar(name[0], f.scope)) return of_var(*v);
    return std::nullopt;
  }
  if (name.size() == 2) {
    if (Var* v = FindVar(name[0], f.scope)) {
      if (v->record) return field(*v, name[1]);
      return std::nullopt;
    }
    return package_var(PackageNamed(name[0], f, false), name[1]);
  }
  if (name.size() == 3) {
    if (auto s = package_var(PackageNamed(name[0], f, false), name[1]);
        s && s->var && s->var->record) {
      return field(*s->var, name[2]);
    }
    return package_var(FindPackage(name[0], name[1], false), name[2]);
  }
  return std::nullopt;
}

std::optional<Datum> Interpreter::Attribute(const std::string& name, Frame& f) {
  std::size_t percent = name.find('%');
  if (percent == std::string::npos) return std::nullopt;
  std::string base = name.substr(0, percent);
  std::string attr = name.substr(percent + 1);
  std::optional<bool> found;
  std::int64_t rowcount = 0;
  bool open = false;
  if (base == "SQL") {
    if (rowcount_) {
      found = *rowcount_ > 0;
      rowcount = *rowcount_;
    }
  } else {
    Scope* owner = nullptr;
    if (!FindCursor(base, f.scope, &owner)) return std::nullopt;
    auto it = owner->cursors.find(base);
    open = it != owner->cursors.end() && it->second.cursor;
    if (!open && attr != "ISOPEN") throw OraError(1001, "invalid cursor");
    if (open) {
      found = it->second.found;
      rowcount = it->second.rowcount;
    }
  }
  if (attr == "FOUND") return Datum::Bool(found);
  if (attr == "NOTFOUND") return Datum::Bool(found ? std::optional<bool>(!*found) : std::nullopt);
  if (attr == "ROWCOUNT") {
    if (base == "SQL" && !rowcount_) return Datum{Value::Null(ValueType::kFloat)};
    return Datum{Value::Integer(rowcount)};
  }
  if (attr == "ISOPEN") return Datum::Bool(open);
  return std::nullopt;
}

std::pair<int, std::string> Interpreter::ErrorInfo(const Frame& f) const {
  if (!f.error) return {0, "ORA-0000: normal, successful completion"};
  try {
    std::rethrow_exception(f.error);
  } catch (const UserException&) {
    return {1, "User-Defined Exception"};
  } catch (const OraError& e) {
    return {e.Code() == 1403 ? 100 : -e.Code(), e.Message()};
  }
  return {0, {}};
}

std::optional<Datum> Interpreter::NameValue(const sql::Name& name, Frame& f, Pos pos) {
  if (auto slot = FindSlot(name, f)) {
    if (slot->var && slot->var->record) {
      throw CompileError(pos, "PLS-00382: expression is of wrong type");
    }
    return *slot->datum;
  }
  if (name.size() == 1) {
    const std::string& n = name[0];
    if (n == "TRUE" || n == "FALSE") return Datum::Bool(n == "TRUE");
    if (n == "SQLCODE") return Datum{Value::Integer(ErrorInfo(f).first)};
    if (n == "SQLERRM") return Datum{Value::Text(ErrorInfo(f).second)};
    if (auto a = Attribute(n, f)) return a;
  }
  if (auto callee = ResolveCallee(name, f, pos)) {
    std::vector<ActualArg> none;
    return Call(*callee, none, f, pos, true);
  }
  return std::nullopt;
}

void Interpreter::Store(Var& var, const Datum& value) {
  Datum d = conv_.Convert(value, var.type);
  if (var.not_null && d.IsNull()) throw ValueError();
  var.value = std::move(d);
}

void Interpreter::Assign(const Target& target, const Datum& value, Frame& f, Pos pos) {
  if (!target.bind.empty()) {
    if (f.binds && f.bind_names) {
      for (std::size_t i = 0; i < f.bind_names->size(); ++i) {
        if ((*f.bind_names)[i] == target.bind) {
          (*f.binds)[i] = value.value;
          return;
        }
      }
    }
    throw OraError(1008, "not all variables bound");
  }
  std::optional<Slot> slot = FindSlot(target.name, f);
  if (!slot) throw NotDeclared(pos, target.name);
  if (slot->var && (slot->var->constant || slot->var->record)) {
    throw CompileError(pos, "PLS-00363: expression '" + Joined(target.name) +
                                "' cannot be used as an assignment target");
  }
  Datum d = conv_.Convert(value, *slot->type);
  if (slot->var && slot->var->not_null && d.IsNull()) throw ValueError();
  *slot->datum = std::move(d);
}

// ---------------------------------------------------------------------------
// Expressions

namespace {
bool IsCondition(const sql::Expr& e) {
  using K = sql::ExprKind;
  switch (e.kind) {
    case K::kIn:
    case K::kBetween:
    case K::kLike:
    case K::kExists:
    case K::kAnd:
    case K::kOr:
    case K::kNot:
    case K::kIsNull:
      return true;
    case K::kBinary:
      return e.text == "=" || e.text == "<>" || e.text == "<" || e.text == ">" || e.text == "<=" ||
             e.text == ">=";
    default:
      return false;
  }
}

const NlsSettings& LiteralNls() {
  static const NlsSettings nls;
  return nls;
}
}  // namespace

Datum Interpreter::Eval(const sql::Expr& e, PExpr& pe, Frame& f) {
  using K = sql::ExprKind;
  switch (e.kind) {
    case K::kNull:
      return Datum{};
    case K::kNumber: {
      Number n = ParseNumber(e.text, LiteralNls());
      if (auto* i = std::get_if<std::int64_t>(&n)) return Datum{Value::Integer(*i)};
      return Datum{Value::Float(std::get<double>(n))};
    }
    case K::kString:
      return Datum{Value::Text(e.text)};
    case K::kBind: {
      if (f.binds && f.bind_names) {
        for (std::size_t i = 0; i < f.bind_names->size(); ++i) {
          if ((*f.bind_names)[i] == e.text) return Datum{(*f.binds)[i]};
        }
      }
      throw OraError(1008, "not all variables bound");
    }
    case K::kName:
      if (auto d = NameValue(e.names, f, pe.pos)) return *d;
      return Fallback(e, pe, f);
    case K::kUnary: {
      Datum a = Eval(*e.args[0], pe, f);
      if (e.text == "-") return conv_.Negate(a);
      if (a.IsNull()) return a;
      return Datum{conv_.Convert(a, ScalarType{}).value};
    }
    case K::kBinary: {
      Datum a = Eval(*e.args[0], pe, f);
      Datum b = Eval(*e.args[1], pe, f);
      if (IsCondition(e)) return conv_.Compare(e.text, a, b);
      return conv_.Arith(e.text, a, b);
    }
    case K::kAnd:
    case K::kOr: {
      // Three-valued: the deciding value (FALSE for AND, TRUE for OR) wins over NULL.
      bool decisive = e.kind == K::kOr;
      std::optional<bool> a = Eval(*e.args[0], pe, f).Truth();
      if (a == decisive) return Datum::Bool(decisive);
      std::optional<bool> b = Eval(*e.args[1], pe, f).Truth();
      if (b == decisive) return Datum::Bool(decisive);
      if (!a || !b) return Datum::Bool(std::nullopt);
      return Datum::Bool(!decisive);
    }
    case K::kNot: {
      std::optional<bool> a = Eval(*e.args[0], pe, f).Truth();
      return Datum::Bool(a ? std::optional<bool>(!*a) : std::nullopt);
    }
    case K::kIsNull: {
      bool null = Eval(*e.args[0], pe, f).IsNull();
      return Datum::Bool(e.negated ? !null : null);
    }
    case K::kFunction:
      if (auto d = CallInExpression(e, pe, f)) return *d;
      return Fallback(e, pe, f);
    default:
      return Fallback(e, pe, f);
  }
}

std::optional<Datum> Interpreter::CallInExpression(const sql::Expr& e, PExpr& pe, Frame& f) {
  if (e.over || e.star || e.distinct) return std::nullopt;
  if (e.names.size() == 1 && e.names[0] == "SQLERRM" && e.args.size() == 1) {
    Datum code = Eval(*e.args[0], pe, f);
    if (code.IsNull()) return Datum{};
    Number n = conv_.ToNumber(code);
    double d = std::holds_alternative<std::int64_t>(n)
                   ? static_cast<double>(std::get<std::int64_t>(n))
                   : std::get<double>(n);
    if (!(d > -100000 && d < 100000))
      return Datum{Value::Text(" -" + NumberToText(n, LiteralNls()) + ": non-ORACLE exception ")};
    auto c = static_cast<int>(d);
    if (c == 0) return Datum{Value::Text("ORA-0000: normal, successful completion")};
    if (c == 100) c = -1403;
    std::string text;
    for (const Predefined& p : kPredefined) {
      if (p.code == -c) text = p.text;
    }
    return Datum{Value::Text(FormatOraMessage(-c, text))};
  }
  std::optional<Callee> callee = ResolveCallee(e.names, f, pe.pos);
  if (!callee) return std::nullopt;
  std::vector<ActualArg> args;
  for (const auto& a : e.args) args.push_back(ActualArg{"", a.get(), &pe, std::nullopt});
  return Call(*callee, args, f, pe.pos, true);
}

Datum Interpreter::Fallback(const sql::Expr& e, PExpr& pe, Frame& f) {
  std::unique_ptr<SqlPiece>& piece = pe.fallbacks[&e];
  Wrap wrap = IsCondition(e) ? Wrap::kCondition : Wrap::kValue;
  if (!piece) {
    piece = std::make_unique<SqlPiece>();
    piece->source = pe.source;
    piece->pos = pe.pos;
    for (const sql::Token& t : pe.tokens) {
      if (t.begin >= e.begin && t.end <= e.end) piece->tokens.push_back(t);
    }
  }
  Lease lease = Acquire(*piece, f, wrap);
  std::unique_ptr<Cursor> cursor = lease->Open();
  if (!cursor->Next()) return Datum{};
  Value v = cursor->Get(0);
  if (wrap == Wrap::kCondition) {
    return Datum::Bool(v.IsNull() ? std::nullopt : std::optional<bool>(v.AsInteger() != 0));
  }
  return Datum{std::move(v)};
}

Datum Interpreter::Call(const Callee& callee, std::vector<ActualArg>& args, Frame& caller, Pos pos,
                        bool function) {
  const Subprogram& sp = *callee.sub;
  if (function && !sp.is_function) {
    throw CompileError(
        pos, "PLS-00222: no function with name '" + callee.shown + "' exists in this scope");
  }
  if (!function && sp.is_function) {
    throw CompileError(pos, "PLS-00221: '" + callee.shown + "' is not a procedure or is undefined");
  }
  if (call_depth_ >= kMaxCallDepth) throw Uncatchable(6500, "PL/SQL: storage error");
  auto wrong_arguments = [&] {
    return CompileError(
        pos, "PLS-00306: wrong number or types of arguments in call to '" + sp.name + "'");
  };
  // Each parameter's actual argument, positional ones first.
  std::vector<ActualArg*> actual(sp.params.size(), nullptr);
  std::size_t next = 0;
  for (ActualArg& a : args) {
    std::size_t i = next;
    if (!a.name.empty()) {
      i = sp.params.size();
      for (std::size_t k = 0; k < sp.params.size(); ++k) {
        if (sp.params[k].name == a.name) i = k;
      }
    } else {
      ++next;
    }
    if (i >= sp.params.size() || actual[i]) throw wrong_arguments();
    actual[i] = &a;
  }
  Scope params;
  params.parent = callee.parent;
  params.package = callee.parent ? callee.parent->package : nullptr;
  Frame f;
  f.scope = &params;
  f.schema = callee.schema.empty() ? caller.schema : callee.schema;
  f.binds = caller.binds;
  f.bind_names = caller.bind_names;
  for (std::size_t i = 0; i < sp.params.size(); ++i) {
    const Param& p = sp.params[i];
    Var v = MakeVar(p.type, f, pos);
    ActualArg* a = actual[i];
    if (p.mode != Mode::kOut) {
      if (a) {
        if (a->value) {
          Store(v, *a->value);
        } else if (v.record) {
          if (a->expr->kind != sql::ExprKind::kName) throw wrong_arguments();
          Var* source = FindVar(a->expr->names.size() == 1 ? a->expr->names[0] : "", caller.scope);
          if (!source || !source->record) throw wrong_arguments();
          v.fields = source->fields;
        } else {
          Store(v, Eval(*a->expr, *a->owner, caller));
        }
      } else if (p.default_value) {
        Store(v, Eval(*p.default_value, f));
      } else {
        throw wrong_arguments();
      }
    } else if (!a) {
      throw wrong_arguments();
    }
    if (p.mode != Mode::kIn &&
        (!a || a->value ||
         (a->expr->kind != sql::ExprKind::kName && a->expr->kind != sql::ExprKind::kBind))) {
      throw CompileError(pos, "PLS-00363: expression cannot be used as an assignment target");
    }
    params.vars.insert_or_assign(p.name, std::move(v));
  }
  Datum result;
  bool returned = false;
  f.return_value = &result;
  f.returned = &returned;
  ++call_depth_;
  try {
    ExecBlock(*sp.body, f, &params);
  } catch (...) {
    --call_depth_;
    throw;
  }
  --call_depth_;
  flow_label_.clear();
  if (sp.is_function && !returned) {
    throw OraError(6503, "PL/SQL: Function returned without value");
  }
  // OUT and IN OUT parameters go back to their actual arguments.
  for (std::size_t i = 0; i < sp.params.size(); ++i) {
    const Param& p = sp.params[i];
    if (p.mode == Mode::kIn) continue;
    const sql::Expr& e = *actual[i]->expr;
    Var& v = params.vars.at(p.name);
    if (v.record) {
      Var* target = e.names.size() == 1 ? FindVar(e.names[0], caller.scope) : nullptr;
      if (!target || !target->record) throw wrong_arguments();
      target->fields = v.fields;
      continue;
    }
    Target t;
    if (e.kind == sql::ExprKind::kBind) {
      t.bind = e.text;
    } else {
      t.name = e.names;
    }
    Assign(t, v.value, caller, pos);
  }
  if (!sp.is_function) return Datum{};
  Var r = MakeVar(sp.return_type, f, pos);
  Store(r, result);
  return r.value;
}

// ---------------------------------------------------------------------------
// SQL

bool Interpreter::IsPlsqlValue(const sql::Name& name, Frame& f) {
  if (auto slot = FindSlot(name, f)) return !(slot->var && slot->var->record);
  if (name.size() == 1 && name[0].find('%') != std::string::npos) {
    return Attribute(name[0], f).has_value();
  }
  return false;
}

void Interpreter::Resolve(SqlPiece& p, Frame& f, Wrap wrap) {
  if (p.resolved) return;
  using TK = sql::Token::Kind;
  const auto& tokens = p.tokens;
  auto is_ident = [&](std::size_t i) {
    return i < tokens.size() &&
           (tokens[i].kind == TK::kIdent || tokens[i].kind == TK::kQuotedIdent);
  };
  auto is_op = [&](std::size_t i, const char* op) {
    return i < tokens.size() && tokens[i].kind == TK::kOp && tokens[i].text == op;
  };
  // The columns of the tables the statement names win over PL/SQL names, as
  // in Oracle.
  std::set<std::string> columns;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!is_ident(i) || (i > 0 && is_op(i - 1, "."))) continue;
    const internal::TableInfo* t = nullptr;
    if (is_op(i + 1, ".") && is_ident(i + 2)) {
      t = c_.catalog->FindObject(tokens[i].text, tokens[i + 2].text);
    } else {
      t = c_.catalog->FindObject(c_.user, tokens[i].text);
    }
    if (t) {
      for (const auto& col : t->columns) columns.insert(col.name);
    }
  }
  std::string body;
  std::map<std::string, std::string> bind_of;  // PL/SQL name -> its bind
  p.refs.clear();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const sql::Token& t = tokens[i];
    if (!body.empty()) body += ' ';
    if (t.kind == TK::kBind) {
      bool known = false;
      for (const auto& r : p.refs) known = known || (r.host_bind && r.bind == t.text);
      if (!known) p.refs.push_back(SqlPiece::Ref{true, t.text, {}});
      body += ":" + t.text;
      continue;
    }
    if (is_ident(i) && !(i > 0 && is_op(i - 1, "."))) {
      sql::Name chain{t.text};
      std::size_t j = i;
      while (is_op(j + 1, ".") && is_ident(j + 2)) {
        j += 2;
        chain.push_back(tokens[j].text);
      }
      bool call = is_op(j + 1, "(");
      bool column = chain.size() == 1 && columns.count(chain[0]);
      if (!call && !column && IsPlsqlValue(chain, f)) {
        std::string key = Joined(chain);
        auto it = bind_of.find(key);
        if (it == bind_of.end()) {
          std::string bind = "PLSQL$" + std::to_string(bind_of.size() + 1);
          it = bind_of.emplace(key, bind).first;
          p.refs.push_back(SqlPiece::Ref{false, bind, chain});
        }
        body += ":" + it->second;
        i = j;
        continue;
      }
    }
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
      p.text = "SELECT CASE WHEN " + body + " THEN 1 WHEN NOT (" + body + ") THEN 0 END FROM DUAL";
      break;
  }
  p.resolved = true;
}

Value Interpreter::RefValue(const SqlPiece::Ref& ref, Frame& f) {
  if (ref.host_bind) {
    if (f.binds && f.bind_names) {
      for (std::size_t i = 0; i < f.bind_names->size(); ++i) {
        if ((*f.bind_names)[i] == ref.bind) return (*f.binds)[i];
      }
    }
    throw OraError(1008, "not all variables bound");
  }
  if (auto slot = FindSlot(ref.name, f)) return slot->datum->value;
  if (auto a = Attribute(ref.name[0], f)) return a->value;
  throw NotDeclared(Pos{}, ref.name);
}

Interpreter::Lease Interpreter::Acquire(SqlPiece& p, Frame& f, Wrap wrap) {
  Resolve(p, f, wrap);
  std::unique_ptr<Statement> st = std::move(p.stmt);
  if (!st) st = Owner().Prepare(p.text);
  Lease lease(&p, std::move(st));
  for (const SqlPiece::Ref& r : p.refs) lease->Bind(r.bind, RefValue(r, f));
  return lease;
}

void Interpreter::CheckSqlAllowed(const std::string& first_word) {
  if (sql_call_depth_ == 0) return;
  if (first_word == "COMMIT" || first_word == "ROLLBACK" || first_word == "SAVEPOINT") {
    throw OraError(14552, "cannot perform a DDL, commit or rollback inside a query or DML ");
  }
  throw OraError(14551, "cannot perform a DML operation inside a query ");
}

void Interpreter::AssignRow(const std::vector<Target>& into, const std::vector<Value>& row,
                            Frame& f, Pos pos) {
  if (into.size() == 1 && into[0].bind.empty()) {
    std::optional<Slot> slot = FindSlot(into[0].name, f);
    if (slot && slot->var && slot->var->record) {
      Var& v = *slot->var;
      if (v.fields.size() != row.size()) {
        throw CompileError(pos, v.fields.size() < row.size()
                                    ? "PL/SQL: ORA-00913: too many values"
                                    : "PL/SQL: ORA-00947: not enough values");
      }
      for (std::size_t i = 0; i < row.size(); ++i) {
        v.fields[i] = conv_.Convert(Datum{row[i]}, v.record->types[i]);
      }
      return;
    }
  }
  if (into.size() != row.size()) {
    throw CompileError(pos, into.size() < row.size() ? "PL/SQL: ORA-00913: too many values"
                                                     : "PL/SQL: ORA-00947: not enough values");
  }
  for (std::size_t i = 0; i < row.size(); ++i) Assign(into[i], Datum{row[i]}, f, pos);
}

// ---------------------------------------------------------------------------
// Statements

Flow Interpreter::ExecBlock(const Block& b, Frame& outer, Scope* parent) {
  Scope scope;
  scope.parent = parent;
  scope.package = parent ? parent->package : nullptr;
  Frame f = outer;
  f.scope = &scope;
  Declare(b.decls, scope, f);
  if (b.handlers.empty()) return ExecList(b.body, f);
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
  hf.error = error;
  return ExecList(handler->body, hf);
}

const Handler* Interpreter::Match(const std::vector<Handler>& handlers, const OraError& e,
                                  Frame& f) {
  const auto* user = dynamic_cast<const UserException*>(&e);
  for (const Handler& h : handlers) {
    for (const std::string& name : h.names) {
      if (name == "OTHERS") return &h;
      if (const ExceptionDecl* d = FindException(name, f.scope)) {
        if (d->code != 0 ? !user && e.Code() == d->code : user && user->Decl() == d) return &h;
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

void Interpreter::Raise(const Stmt& s, Frame& f) {
  if (s.name.empty()) {
    if (!f.error) {
      throw CompileError(s.pos,
                         "PLS-00367: a RAISE statement with no exception name must be "
                         "inside an exception handler");
    }
    std::rethrow_exception(f.error);
  }
  const std::string& name = s.name.back();
  if (s.name.size() == 1) {
    if (const ExceptionDecl* d = FindException(name, f.scope)) {
      if (d->code != 0) throw OraError(d->code, "");
      throw UserException(d);
    }
  }
  if (const Predefined* p = FindPredefined(name)) throw OraError(p->code, p->text);
  throw NotDeclared(s.pos, s.name);
}

Flow Interpreter::CallStatement(const Stmt& s, Frame& f) {
  if (s.name.size() == 1 && s.name[0] == "RAISE_APPLICATION_ERROR") {
    if (s.args.size() < 2 || s.args.size() > 3) {
      throw CompileError(s.pos,
                         "PLS-00306: wrong number or types of arguments in call to "
                         "'RAISE_APPLICATION_ERROR'");
    }
    Number n = conv_.ToNumber(Eval(*s.args[0].expr, f));
    double code = std::holds_alternative<std::int64_t>(n)
                      ? static_cast<double>(std::get<std::int64_t>(n))
                      : std::get<double>(n);
    std::string text = conv_.ToText(Eval(*s.args[1].expr, f));
    if (code < -20999 || code > -20000) {
      throw OraError(21000, "error number argument to raise_application_error of " +
                                NumberToText(n, LiteralNls()) + " is out of range");
    }
    throw OraError(static_cast<int>(-code), text);
  }
  std::optional<Callee> callee = ResolveCallee(s.name, f, s.pos);
  if (!callee) throw NotDeclared(s.pos, s.name);
  std::vector<ActualArg> args;
  for (const Arg& a : s.args) {
    args.push_back(ActualArg{a.name, a.expr->ast.get(), a.expr.get(), std::nullopt});
  }
  Call(*callee, args, f, s.pos, false);
  return Flow::kNext;
}

void Interpreter::OpenCursor(CursorState& state, const CursorDecl& decl, Scope* owner,
                             const std::vector<Arg>& args, Frame& f, Pos pos) {
  // The cursor's parameters are a scope of their own over its declaration.
  auto params = std::make_unique<Scope>();
  params->parent = owner;
  params->package = owner->package;
  if (args.size() > decl.params.size()) {
    throw CompileError(
        pos, "PLS-00306: wrong number or types of arguments in call to '" + decl.name + "'");
  }
  Frame pf = f;
  pf.scope = params.get();
  for (std::size_t i = 0; i < decl.params.size(); ++i) {
    const Param& p = decl.params[i];
    Var v = MakeVar(p.type, pf, pos);
    if (i < args.size()) {
      Store(v, Eval(*args[i].expr, f));
    } else if (p.default_value) {
      Store(v, Eval(*p.default_value, pf));
    } else {
      throw CompileError(
          pos, "PLS-00306: wrong number or types of arguments in call to '" + decl.name + "'");
    }
    params->vars.insert_or_assign(p.name, std::move(v));
  }
  Resolve(*decl.query, pf, Wrap::kNone);
  state.stmt = Owner().Prepare(decl.query->text);
  for (const SqlPiece::Ref& r : decl.query->refs) state.stmt->Bind(r.bind, RefValue(r, pf));
  state.cursor = state.stmt->Open();
  state.found.reset();
  state.rowcount = 0;
}

Flow Interpreter::ForQuery(const Stmt& s, Frame& f) {
  std::optional<Lease> lease;
  CursorState explicit_cursor;
  Cursor* cursor = nullptr;
  std::unique_ptr<Cursor> own;
  if (s.sql) {
    lease.emplace(Acquire(*s.sql, f));
    own = (**lease).Open();
    cursor = own.get();
  } else {
    Scope* owner = nullptr;
    const CursorDecl* decl = FindCursor(s.name[0], f.scope, &owner);
    if (!decl) throw NotDeclared(s.pos, s.name);
    OpenCursor(explicit_cursor, *decl, owner, s.args, f, s.pos);
    cursor = explicit_cursor.cursor.get();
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
    if (!cursor->Next()) break;
    const std::vector<Value>& row = cursor->Row();
    for (std::size_t i = 0; i < row.size() && i < r.fields.size(); ++i) r.fields[i] = Datum{row[i]};
    Flow flow = ExecList(s.body, lf);
    After a = AfterBody(flow, s);
    if (a == After::kBreak) break;
    if (a == After::kPropagate) return flow;
  }
  return Flow::kNext;
}

Flow Interpreter::ExecuteImmediate(const Stmt& s, Frame& f) {
  std::string text = conv_.ToText(Eval(*s.expr, f));
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::unique_ptr<Statement> st = Owner().Prepare(text);
  const std::vector<std::string>& names = st->ParamNames();
  if (s.args.size() < names.size()) throw OraError(1008, "not all variables bound");
  if (s.args.size() > names.size()) throw OraError(1006, "bind variable does not exist");
  for (std::size_t i = 0; i < s.args.size(); ++i) {
    st->Bind(static_cast<int>(i + 1), Eval(*s.args[i].expr, f).value);
  }
  if (st->Kind() == StatementKind::kDml) CheckSqlAllowed("DML");
  if (!s.into.empty()) {
    if (st->Kind() != StatementKind::kQuery) {
      throw OraError(6550, "line " + std::to_string(s.pos.line) + ", column " +
                               std::to_string(s.pos.column) +
                               ":\nPLS-00999: implementation restriction (may be temporary) "
                               "INTO of a statement that is not a query");
    }
    std::unique_ptr<Cursor> cursor = st->Open();
    if (!cursor->Next()) {
      rowcount_ = 0;
      throw ora::NoDataFound();
    }
    std::vector<Value> row = cursor->Row();
    if (cursor->Next()) throw ora::TooManyRows();
    rowcount_ = 1;
    AssignRow(s.into, row, f, s.pos);
    return Flow::kNext;
  }
  rowcount_ = st->Execute();
  return Flow::kNext;
}

Flow Interpreter::Exec(const Stmt& s, Frame& f) {
  Step();
  switch (s.kind) {
    case StmtKind::kNull:
      return Flow::kNext;
    case StmtKind::kAssign:
      Assign(s.target, Eval(*s.expr, f), f, s.pos);
      return Flow::kNext;
    case StmtKind::kIf:
      for (const auto& [cond, body] : s.branches) {
        if (Eval(*cond, f).Truth() == true) return ExecList(body, f);
      }
      return ExecList(s.else_body, f);
    case StmtKind::kLoop:
    case StmtKind::kWhile:
      while (true) {
        Step();
        if (s.kind == StmtKind::kWhile && Eval(*s.expr, f).Truth() != true) break;
        Flow r = ExecList(s.body, f);
        After a = AfterBody(r, s);
        if (a == After::kBreak) break;
        if (a == After::kPropagate) return r;
      }
      return Flow::kNext;
    case StmtKind::kForRange: {
      auto bound = [&](PExpr& e) {
        Datum d = Eval(e, f);
        if (d.IsNull()) throw ValueError();
        ScalarType integer;
        integer.has_scale = true;
        Value v = conv_.Convert(d, integer).value;
        if (v.Type() != ValueType::kInteger) throw OraError(1426, "numeric overflow");
        return v.AsInteger();
      };
      std::int64_t lo = bound(*s.expr), hi = bound(*s.expr2);
      Scope scope;
      scope.parent = f.scope;
      scope.package = f.scope ? f.scope->package : nullptr;
      Var& v = scope.vars[s.var];
      v.type.has_scale = true;
      v.constant = true;
      Frame lf = f;
      lf.scope = &scope;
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
      if (s.expr && Eval(*s.expr, f).Truth() != true) return Flow::kNext;
      flow_label_ = s.name.empty() ? std::string() : s.name[0];
      return s.kind == StmtKind::kExit ? Flow::kExit : Flow::kContinue;
    case StmtKind::kReturn:
      if (s.expr) {
        if (!f.return_value) {
          throw CompileError(s.pos,
                             "PLS-00372: In a procedure, RETURN statement cannot contain "
                             "an expression");
        }
        *f.return_value = Eval(*s.expr, f);
      }
      if (f.returned) *f.returned = true;
      return Flow::kReturn;
    case StmtKind::kRaise:
      Raise(s, f);
    case StmtKind::kSql: {
      const sql::Token& first = s.sql->tokens.front();
      CheckSqlAllowed(first.text);
      Lease lease = Acquire(*s.sql, f);
      rowcount_ = lease->Execute();
      return Flow::kNext;
    }
    case StmtKind::kSelectInto: {
      Lease lease = Acquire(*s.sql, f);
      std::unique_ptr<Cursor> cursor = lease->Open();
      if (!cursor->Next()) {
        rowcount_ = 0;
        throw ora::NoDataFound();
      }
      std::vector<Value> row = cursor->Row();
      if (cursor->Next()) throw ora::TooManyRows();
      rowcount_ = 1;
      cursor.reset();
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
      CursorState& state = owner->cursors[decl->name];
      if (s.kind == StmtKind::kOpen) {
        if (state.cursor) throw OraError(6511, "PL/SQL: cursor already open");
        OpenCursor(state, *decl, owner, s.args, f, s.pos);
        return Flow::kNext;
      }
      if (!state.cursor) throw OraError(1001, "invalid cursor");
      if (s.kind == StmtKind::kClose) {
        state.cursor.reset();
        state.stmt.reset();
        return Flow::kNext;
      }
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

// ---------------------------------------------------------------------------
// Stored functions called from SQL

namespace {
Value FromSqlite(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return Value::Integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return Value::Float(sqlite3_value_double(v));
    case SQLITE_TEXT:
      return Value::Text(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                     static_cast<std::size_t>(sqlite3_value_bytes(v))));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      return Value::BlobOf(Blob(p, p + sqlite3_value_bytes(v)));
    }
    default:
      return Value();
  }
}

void ToSqlite(sqlite3_context* ctx, const Value& v) {
  if (v.IsNull()) return sqlite3_result_null(ctx);
  switch (v.Type()) {
    case ValueType::kInteger:
      return sqlite3_result_int64(ctx, v.AsInteger());
    case ValueType::kFloat:
      return sqlite3_result_double(ctx, v.AsFloat());
    case ValueType::kDate:
      return sqlite3_result_double(ctx, v.AsDate());
    case ValueType::kBlob:
      return sqlite3_result_blob(ctx, v.AsBlob().data(), static_cast<int>(v.AsBlob().size()),
                                 SQLITE_TRANSIENT);
    default:
      return sqlite3_result_text(ctx, v.AsText().data(), static_cast<int>(v.AsText().size()),
                                 SQLITE_TRANSIENT);
  }
}

ColumnDesc DescribeReturn(const TypeRef& t) {
  using B = TypeRef::Base;
  struct Kind {
    B base;
    OraType type;
    int size;
  };
  static const Kind kinds[] = {
      {B::kNumber, OraType::kNumber, 22}, {B::kDate, OraType::kDate, 7},
      {B::kChar, OraType::kChar, 4000},   {B::kClob, OraType::kClob, 4000},
      {B::kBlob, OraType::kBlob, 4000},   {B::kVarchar2, OraType::kVarchar2, 4000}};
  for (const Kind& k : kinds) {
    if (k.base != t.base) continue;
    ColumnDesc d;
    d.type = k.type;
    d.size = k.size;
    if (k.base == B::kNumber) {
      d.precision = t.precision;
      d.scale = t.has_scale ? t.scale : -127;
    }
    return d;
  }
  throw OraError(6553, "PLS-382: expression is of wrong type");
}
}  // namespace

void SqlCallFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* c = static_cast<Connection::Impl*>(sqlite3_user_data(ctx));
  try {
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_value_text(argv[i]);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    std::vector<Value> args;
    for (int i = 3; i < argc; ++i) args.push_back(FromSqlite(argv[i]));
    Value r =
        RuntimeOf(*c).GetInterpreter().CallFromSql(text(0), text(1), text(2), std::move(args));
    ToSqlite(ctx, r);
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, ora::InternalError(e.what()).what(), -1);
  }
}

std::optional<std::pair<std::string, ColumnDesc>> Interpreter::SqlFunction(
    const sql::Name& name, const std::vector<std::string>& args) {
  if (run_depth_ == 0 && sql_call_depth_ == 0) CheckFreshness();
  std::string schema, package, function;
  const Subprogram* sub = nullptr;
  auto in_package = [&](const std::string& s, const std::string& p, const std::string& fn) {
    auto spec = GetUnit(s, p, UnitKind::kPackage);
    if (!spec) return false;
    const Subprogram* d = FindIn(spec->decls, fn, false);
    if (!d) return false;
    schema = s, package = p, function = fn, sub = d;
    return true;
  };
  auto standalone = [&](const std::string& s, const std::string& fn) {
    auto u = GetUnit(s, fn, UnitKind::kFunction);
    if (!u) return false;
    schema = s, function = fn, sub = u->subprogram.get();
    return true;
  };
  bool found = (name.size() == 1 && standalone(c_.user, name[0])) ||
               (name.size() == 2 &&
                (in_package(c_.user, name[0], name[1]) || standalone(name[0], name[1]))) ||
               (name.size() == 3 && in_package(name[0], name[1], name[2]));
  if (!found || !sub->is_function) return std::nullopt;
  std::size_t required = 0;
  for (const Param& p : sub->params) {
    if (p.mode != Mode::kIn) {
      throw OraError(6572, "Function " + function + " has out arguments");
    }
    if (!p.default_value) ++required;
  }
  if (args.size() < required || args.size() > sub->params.size()) {
    throw OraError(6553,
                   "PLS-306: wrong number or types of arguments in call to '" + function + "'");
  }
  if (!function_registered_) {
    int rc = sqlite3_create_function(c_.db, "ost_plsql_call", -1, SQLITE_UTF8, &c_, SqlCallFunction,
                                     nullptr, nullptr);
    if (rc != SQLITE_OK) throw internal::MapSqliteError(c_.db, rc, sqlite3_errmsg(c_.db));
    function_registered_ = true;
  }
  std::string call = "ost_plsql_call(" + internal::QuoteString(schema) + ", " +
                     internal::QuoteString(package) + ", " + internal::QuoteString(function);
  for (const std::string& a : args) call += ", " + a;
  call += ")";
  return std::make_pair(call, DescribeReturn(sub->return_type));
}

Value Interpreter::CallFromSql(const std::string& schema, const std::string& package,
                               const std::string& name, std::vector<Value> args) {
  TopLevel level(*this);
  ++sql_call_depth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{sql_call_depth_};
  std::optional<Callee> callee;
  if (package.empty()) {
    callee = Standalone(schema, name);
  } else if (auto p = FindPackage(schema, package, false)) {
    callee = Member(p, name, Pos{});
  }
  if (!callee) {
    throw OraError(6575, "Package or function " + (package.empty() ? name : package) +
                             " is in an invalid state");
  }
  std::vector<ActualArg> actual;
  for (std::size_t i = 0; i < args.size(); ++i) {
    Value v = std::move(args[i]);
    // A DATE reaches a function as its day number.
    if (i < callee->sub->params.size() &&
        callee->sub->params[i].type.base == TypeRef::Base::kDate &&
        (v.Type() == ValueType::kInteger || v.Type() == ValueType::kFloat) && !v.IsNull()) {
      v = Value::Date(v.AsFloat());
    }
    actual.push_back(ActualArg{"", nullptr, nullptr, Datum{std::move(v)}});
  }
  Frame f;
  f.schema = schema;
  try {
    Datum d = Call(*callee, actual, f, Pos{}, true);
    if (d.is_bool) throw OraError(6553, "PLS-382: expression is of wrong type");
    return d.value;
  } catch (const UserException&) {
    throw OraError(6510, "PL/SQL: unhandled user-defined exception");
  }
}

// ---------------------------------------------------------------------------
// The runtime and the connection's hooks

Runtime::Runtime(Connection::Impl& connection)
    : interpreter_(std::make_unique<Interpreter>(connection)) {}
Runtime::~Runtime() = default;

void Runtime::Run(const std::string& text, const std::vector<std::string>& bind_names,
                  std::vector<Value>& binds) {
  interpreter_->Run(text, bind_names, binds);
}

Runtime& RuntimeOf(Connection::Impl& connection) {
  auto& state = connection.packages;
  if (!state.runtime) state.runtime = std::make_unique<Runtime>(connection);
  return *state.runtime;
}

void RunBlockStatement(Connection::Impl& connection, const internal::Prepared& prepared,
                       std::vector<Value>& binds) {
  RuntimeOf(connection).Run(prepared.text, prepared.bind_names, binds);
}

void AttachStoredFunctions(Connection::Impl& connection, internal::TranslateEnv& env) {
  env.stored_function = [&connection](const sql::Name& name, const std::vector<std::string>& args) {
    return RuntimeOf(connection).GetInterpreter().SqlFunction(name, args);
  };
}

}  // namespace plsql
}  // namespace engine
