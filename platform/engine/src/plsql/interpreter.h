// The PL/SQL interpreter's inside, shared by its units: interpreter.cpp
// (entry, stored units and packages, the connection's hooks), eval.cpp
// (declarations, names, expressions, calls), exec.cpp (SQL inside blocks and
// the statements) and sql_functions.cpp (stored functions called from SQL).
//
// Scopes follow the text: a block's scope has its declarations and points to
// the enclosing one; a subprogram's scope points to where it was declared (a
// package's scope, an enclosing block, or nothing for a stored unit). Package
// scopes live as long as the connection: that is the package state.
#pragma once

#include <sqlite3.h>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ora_errors.h"
#include "plsql/ast.h"
#include "plsql/parser.h"
#include "plsql/runtime.h"
#include "plsql/units.h"
#include "plsql/values.h"

namespace engine::plsql {

inline constexpr std::int64_t kDefaultStepBudget = 10'000'000;
inline constexpr int kMaxCallDepth = 200;
inline constexpr std::size_t kMaxCachedBlocks = 512;

// Errors no handler catches: a runaway block must end.
class Uncatchable : public OraError {
 public:
  explicit Uncatchable(const OraError& error) : OraError(error) {}
};

// A user-defined exception raised by RAISE (SQLCODE 1).
class UserException : public OraError {
 public:
  explicit UserException(const ExceptionDecl* decl)
      : OraError(ora::UserDefinedException()), decl_(decl) {}
  const ExceptionDecl* Decl() const { return decl_; }

 private:
  const ExceptionDecl* decl_;
};

// A stored unit stored with compile errors, met where it is used: a package
// body's errors are ORA-04063; the others do not compile where they are
// called (PLS-00905).
class InvalidUnit : public OraError {
 public:
  InvalidUnit(std::string shown, UnitKind kind)
      : OraError(kind == UnitKind::kPackageBody
                     ? ora::HasErrors("package body \"" + shown + "\"")
                     : ora::CompileError(1, 1, ora::pls::ObjectInvalid(shown))),
        shown_(std::move(shown)),
        kind_(kind) {}
  const std::string& Shown() const { return shown_; }
  UnitKind Kind() const { return kind_; }

 private:
  std::string shown_;
  UnitKind kind_;
};

// The exceptions PL/SQL declares, by name; their texts are the engine's
// (ora::TextOf).
struct Predefined {
  const char* name;
  int code;
};
inline const Predefined kPredefined[] = {
    {"NO_DATA_FOUND", 1403},       {"TOO_MANY_ROWS", 1422},  {"DUP_VAL_ON_INDEX", 1},
    {"ZERO_DIVIDE", 1476},         {"INVALID_NUMBER", 1722}, {"VALUE_ERROR", 6502},
    {"CURSOR_ALREADY_OPEN", 6511}, {"INVALID_CURSOR", 1001}, {"PROGRAM_ERROR", 6501},
    {"STORAGE_ERROR", 6500},       {"LOGIN_DENIED", 1017},   {"TIMEOUT_ON_RESOURCE", 51},
    {"CASE_NOT_FOUND", 6592},
};
inline const Predefined* FindPredefined(const std::string& name) {
  for (const Predefined& p : kPredefined) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

inline std::string Joined(const sql::Name& name) {
  std::string s;
  for (std::size_t i = 0; i < name.size(); ++i) s += (i ? "." : "") + name[i];
  return s;
}

inline OraError NotDeclared(Pos pos, const sql::Name& name) {
  return CompileError(pos, ora::pls::NotDeclared(Joined(name)));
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
  std::shared_ptr<Unit> heading, body;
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

// True for the expressions that are conditions (comparisons, AND, LIKE, ...).
bool IsCondition(const sql::Expr& e);
// The NLS of literals in program text ('.' as the decimal point).
const NlsSettings& LiteralNls();

void SqlCallFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// The actual argument of each of `params` (its index among `count`
// arguments, `count` for none), positional ones first; `name_of(i)` is
// the name argument i is given by ("" for a positional one). False when they
// do not match (a name of no parameter, a parameter given twice, too many).
template <class NameOf>
bool MatchArguments(const std::vector<Param>& params, std::size_t count, NameOf name_of,
                    std::vector<std::size_t>& actual) {
  actual.assign(params.size(), count);
  std::size_t next = 0;
  for (std::size_t a = 0; a < count; ++a) {
    const std::string& name = name_of(a);
    std::size_t i = next;
    if (!name.empty()) {
      i = params.size();
      for (std::size_t k = 0; k < params.size(); ++k) {
        if (params[k].name == name) i = k;
      }
    } else {
      ++next;
    }
    if (i >= params.size() || actual[i] != count) return false;
    actual[i] = a;
  }
  return true;
}

class Interpreter {
 public:
  explicit Interpreter(Connection::Impl& c) : c_(c), store_(c.db, c.server.get()) {
    conv_.nls = &c.nls;
    conv_.clock = &c.clock;
  }

  void Run(const std::string& text, const std::vector<std::string>& names,
           std::vector<Value>& binds);
  // The SQL call of a stored function (TranslateEnv::stored_function).
  std::optional<std::pair<std::string, ColumnDesc>> SqlFunction(
      const sql::Name& name, const std::vector<std::string>& args,
      const std::vector<std::string>& arg_names);
  // The stored function a call from SQL names (ResolveSqlFunction).
  std::optional<internal::StoredFunction> ResolveSqlFunction(
      const sql::Name& name, std::size_t args, const std::vector<std::string>& arg_names);
  // Runs it: `arg_names` as the call gave them (empty: all positional).
  Value CallFromSql(const std::string& schema, const std::string& package, const std::string& name,
                    std::vector<Value> args, const std::vector<std::string>& arg_names);
  // The rows of ALL_ARGUMENTS for the valid stored units, as ost_dictionary
  // gives them (see ArgumentRows in runtime.h).
  std::string ArgumentRows();
  // Those rows of one unit stored valid (a package specification, a
  // procedure or a function; none for a package body).
  std::vector<ArgumentRow> ArgumentsOf(const std::string& schema, UnitKind kind, const Unit& unit);
  // A trigger made ready for the statement that fires it: its parsed body
  // (kept per connection) and the record type of its table's rows.
  struct TriggerScope;
  struct TriggerCall {
    internal::TriggerInfo info;
    std::string name;  // "SCHEMA.NAME"
    std::shared_ptr<AnonymousBlock> block;
    std::shared_ptr<const RecordType> record;
    // The scope of its runs (NEW, OLD, the event's flags), kept for the next
    // row; a run inside a run of the same trigger makes one of its own.
    mutable std::shared_ptr<TriggerScope> scope;
    mutable bool running = false;
  };
  TriggerCall PrepareTrigger(const internal::TriggerInfo& trigger,
                             const internal::TableInfo& table);
  // Runs `statement` (a DML statement with its triggers) as one call.
  void RunTriggers(const std::function<void()>& statement) {
    TopLevel level(*this);
    statement();
  }
  // Runs a trigger's body for one row (`next` and `old` in table order; null
  // for a statement trigger). A BEFORE row trigger may change `next`. An
  // error leaves with the trigger's backtrace.
  void FireTrigger(const TriggerCall& call, internal::TriggerPlan::Event event,
                   std::vector<Value>* next, const std::vector<Value>* old);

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
  // CREATE [OR REPLACE] TRIGGER and DROP TRIGGER (triggers.cpp).
  void CreateTrigger(const std::string& text);
  void DropTrigger(const std::string& text);
  template <class F>
  void Atomically(F&& body);
  void WriteUnits(const std::function<void()>& write);
  // The catalogue of the connection's database (the file's or the server's):
  // a table or view, and whether a schema exists.
  const internal::TableInfo* FindObject(const std::string& schema, const std::string& name);
  bool SchemaExists(const std::string& schema);

  // --- units and packages
  std::shared_ptr<Unit> GetUnit(const std::string& schema, const std::string& name, UnitKind kind);
  void CheckFreshness();
  // UnitsHeld (runtime.h): while units_held_ > 0, CheckFreshness reads the
  // store's counter once.
  friend class UnitsHeld;
  int units_held_ = 0;
  bool units_checked_ = false;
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
  std::optional<Callee> FindCallee(const sql::Name& name, Frame& f, Pos pos);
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
  // `record := record`: true when the target is a whole record (copied
  // field by field, PLS-00382 for a value that is no record of its shape).
  bool AssignRecord(const Stmt& s, Frame& f);
  // The one row of a SELECT ... INTO (SQL%ROWCOUNT set): ORA-01403 without
  // one, ORA-01422 with more.
  std::vector<Value> SingleRow(Cursor& cursor);
  void AssignRow(const std::vector<Target>& into, const std::vector<Value>& row, Frame& f, Pos pos);
  void OpenCursor(CursorState& state, const CursorDecl& decl, Scope* owner,
                  const std::vector<Arg>& args, Frame& f, Pos pos);

  // --- statements
  void Step() {
    if (c_.cancel_requested.load(std::memory_order_relaxed)) {
      c_.cancel_requested = false;
      throw Uncatchable(ora::UserCancel());
    }
    if (++steps_ > budget_) {
      throw Uncatchable(ora::CpuLimit(budget_));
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
  // While a trigger runs: where its statement that began last stands (for
  // the backtrace of an error), taken at the trigger's own call depth.
  Pos* trigger_pos_ = nullptr;
  int trigger_depth_ = -1;
  // Parsed trigger bodies by "SCHEMA.NAME", with the WHEN and body they
  // came from.
  struct ParsedTrigger {
    std::string when, body;
    std::shared_ptr<AnonymousBlock> block;
  };
  std::map<std::string, ParsedTrigger> triggers_;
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
  Flow LobCall(const Stmt& s, Frame& f);
  Flow ForQuery(const Stmt& s, Frame& f);
  Flow ExecuteImmediate(const Stmt& s, Frame& f);

  // --- DBMS_OUTPUT (dbms_output.cpp)
  struct OutputBuffer {
    bool enabled = false;
    std::optional<std::int64_t> limit;  // bytes; none: no limit (ENABLE(NULL))
    std::deque<std::string> lines;      // complete lines not yet read
    std::string partial;                // PUT's text not yet ended by NEW_LINE
    std::int64_t bytes = 0;             // what the lines and the partial line hold
    bool read_since_put = false;        // GET_LINE read since the last write
  };
  // DBMS_OUTPUT.name or SYS.DBMS_OUTPUT.name.
  static bool IsOutputProcedure(const sql::Name& name);
  void CallOutputProcedure(const Stmt& s, Frame& f);

  Connection::Impl& c_;
  UnitStore store_;
  Conversions conv_;
  std::map<std::string, std::shared_ptr<AnonymousBlock>, std::less<>> blocks_;
  struct CachedUnit {
    std::string source;
    std::shared_ptr<Unit> unit;  // null: there is no such unit, or it is invalid
    bool invalid = false;        // stored with compile errors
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
  OutputBuffer output_;                   // DBMS_OUTPUT's, for the session
  bool function_registered_ = false;
  friend void SqlCallFunction(sqlite3_context*, int, sqlite3_value**);
};

}  // namespace engine::plsql
