// The PL/SQL interpreter (runtime.h): runs the trees of ast.h over a
// connection. Statements inside a block become the connection's own
// statements, with every PL/SQL name they use turned into a bind; PL/SQL
// expressions are evaluated here where the rules are simple (names, literals,
// arithmetic, comparison, AND / OR / NOT, calls of PL/SQL subprograms) and
// otherwise as "SELECT expr FROM DUAL" through the connection, so that the
// built-in functions mean exactly what they mean in SQL. This unit: the entry
// points, stored units and packages, and the connection's hooks.
#include "plsql/interpreter.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "backend/backend.h"
#include "ora_errors.h"
#include "plsql/parser.h"
#include "rtl/config.h"
#include "sqlite_util.h"

namespace engine {

Connection::PackageState::~PackageState() = default;

namespace plsql {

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
  if (sql_call_depth_ > 0) throw ora::NoCommitInsideQuery();
  std::vector<sql::Token> tokens = sql::Tokenize(text);
  auto word = [&](std::size_t i) {
    return i < tokens.size() && tokens[i].kind == sql::Token::Kind::kIdent ? tokens[i].text
                                                                           : std::string();
  };
  if (first == "CREATE" && (word(1) == "TRIGGER" || word(3) == "TRIGGER")) {
    return CreateTrigger(text);
  }
  if (first == "DROP" && word(1) == "TRIGGER") return DropTrigger(text);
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
  if (c_.server) {
    // On a server the savepoint opens the transaction if nothing did yet;
    // when the block ended the transaction itself (or rolled back past the
    // savepoint) it is gone, and a failed block rolls the whole transaction
    // back, as on the file.
    if (forced) c_.explicit_tx = true;
    std::uint64_t epoch = 0;
    if (!forced) {
      c_.server->RunOwn("SAVEPOINT ost_plsql_block", {});
      epoch = c_.server->SavepointEpoch();
    }
    auto kept = [&] { return !forced && c_.server->SavepointEpoch() == epoch; };
    try {
      body();
    } catch (...) {
      bool undone = false;
      if (kept()) {
        try {
          c_.server->RunOwn("ROLLBACK TO ost_plsql_block; RELEASE ost_plsql_block", {});
          undone = true;
        } catch (const Error&) {
          // rolled back whole below
        }
      }
      if (!undone) c_.RollbackWork();
      if (forced) c_.explicit_tx = false;
      throw;
    }
    if (forced) {
      c_.explicit_tx = false;
      c_.CommitWork();
    } else if (kept()) {
      c_.server->RunOwn("RELEASE ost_plsql_block", {});
    }
    return;
  }
  bool had_tx = c_.sqlite_tx;
  if (forced) c_.explicit_tx = true;
  if (had_tx) {
    internal::Exec(c_.db, "SAVEPOINT ost_plsql_block");
    ++c_.block_savepoints;
  }
  struct Count {
    Connection::Impl& c;
    bool on;
    ~Count() {
      if (on) --c.block_savepoints;
    }
  } count{c_, had_tx};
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
      throw ora::UnhandledUserException();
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
  if (c_.server) {
    // The unit and its errors in one transaction of their own.
    bool explicit_tx = c_.explicit_tx;
    c_.explicit_tx = true;
    try {
      write();
      c_.CommitWork();
    } catch (...) {
      c_.explicit_tx = explicit_tx;
      c_.RollbackWork();
      throw;
    }
    c_.explicit_tx = explicit_tx;
    return;
  }
  c_.BeginWrite(false);
  try {
    write();
  } catch (...) {
    c_.RollbackWork();
    throw;
  }
  c_.CommitWork();
}

namespace {
// The place and message of a compile error ("line L, column C:\nPLS-...").
UnitError ErrorOf(const OraError& e) {
  UnitError u;
  const std::string& t = e.Text();
  std::size_t colon = t.find(":\n");
  if (colon == std::string::npos ||
      std::sscanf(t.c_str(), "line %d, column %d", &u.line, &u.position) != 2) {
    u.text = t;
    return u;
  }
  u.text = t.substr(colon + 2);
  return u;
}
}  // namespace

void Interpreter::CreateUnitFrom(const std::string& text) {
  std::optional<OraError> failure;
  CreateUnit created;
  try {
    created = ParseCreate(text);
    Unit& u = *created.unit;
    std::string schema = u.schema.empty() ? c_.user : u.schema;
    if (u.kind == UnitKind::kPackageBody && SchemaExists(schema)) {
      auto heading = GetUnit(schema, u.name, UnitKind::kPackage);
      if (!heading) {
        throw CompileError(Pos{}, ora::pls::BodyWithoutSpecification(u.name));
      }
      for (const auto& s : heading->decls.subprograms) {
        if (!FindIn(u.decls, s->name, true)) {
          throw CompileError(s->pos, ora::pls::NotDefinedInBody(s->name));
        }
      }
    }
  } catch (const OraError& e) {
    if (e.Code() != 6550) throw;
    failure = e;
  }
  if (!failure) {
    Unit& u = *created.unit;
    std::string schema = u.schema.empty() ? c_.user : u.schema;
    if (!SchemaExists(schema)) throw ora::UserDoesNotExist();
    WriteUnits([&] {
      store_.Save(schema, u.name, u.kind, *u.source, created.or_replace);
      // The server's ALL_ARGUMENTS reads what the unit declares, as it compiled.
      if (c_.server) store_.SaveArguments(schema, u.name, u.kind, ArgumentsOf(schema, u.kind, u));
    });
    Invalidate(schema, u.name);
    return;
  }
  // A unit whose body does not compile is stored invalid with its error, as
  // Oracle stores it; only a head that does not read is refused.
  UnitHeader head;
  try {
    head = ParseCreateHeader(text);
  } catch (const OraError&) {
    throw *failure;
  }
  std::string schema = head.schema.empty() ? c_.user : head.schema;
  if (!SchemaExists(schema)) throw ora::UserDoesNotExist();
  WriteUnits([&] {
    store_.Save(schema, head.name, head.kind, text.substr(head.offset), head.or_replace,
                {ErrorOf(*failure)});
  });
  Invalidate(schema, head.name);
  throw ora::SuccessWithCompilationError();
}

void Interpreter::DropUnitFrom(const std::string& text) {
  DropUnit d = ParseDrop(text);
  std::string schema = d.schema.empty() ? c_.user : d.schema;
  WriteUnits([&] { store_.Drop(schema, d.name, d.kind); });
  Invalidate(schema, d.name);
}

const internal::TableInfo* Interpreter::FindObject(const std::string& schema,
                                                   const std::string& name) {
  return c_.server ? c_.server->FindObject(schema, name) : c_.catalog->FindObject(schema, name);
}

bool Interpreter::SchemaExists(const std::string& schema) {
  return c_.server ? c_.server->UserExists(schema) : c_.catalog->UserExists(schema);
}

// ---------------------------------------------------------------------------
// Units and packages

std::shared_ptr<Unit> Interpreter::GetUnit(const std::string& schema, const std::string& name,
                                           UnitKind kind) {
  auto key = std::make_tuple(schema, name, kind);
  auto it = units_.find(key);
  if (it == units_.end()) {
    CachedUnit entry;
    if (auto source = store_.Source(schema, name, kind)) {
      entry.source = *source;
      entry.invalid = !store_.Errors(schema, name, kind).empty();
      if (!entry.invalid) {
        entry.unit = ParseUnitSource(std::make_shared<const std::string>(*source));
        entry.unit->schema = schema;
      }
    }
    it = units_.emplace(key, entry).first;
  }
  if (it->second.invalid) throw InvalidUnit(schema + "." + name, kind);
  return it->second.unit;
}

void Interpreter::CheckFreshness() {
  if (units_held_ > 0) {
    if (units_checked_) return;
    units_checked_ = true;
  }
  std::int64_t version = store_.DataVersion();
  if (version == data_version_) return;
  data_version_ = version;
  // Another connection committed: keep what is unchanged, forget the rest.
  std::vector<std::pair<std::string, std::string>> stale;
  for (auto& [key, entry] : units_) {
    const auto& [schema, name, kind] = key;
    auto source = store_.Source(schema, name, kind);
    bool invalid = source && !store_.Errors(schema, name, kind).empty();
    if (source.value_or("") != entry.source ||
        source.has_value() != (entry.unit != nullptr || entry.invalid) ||
        invalid != entry.invalid) {
      stale.emplace_back(schema, name);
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
    auto heading = GetUnit(schema, name, UnitKind::kPackage);
    if (!heading) return nullptr;
    p = std::make_shared<Package>();
    p->schema = schema;
    p->name = name;
    p->heading = heading;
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
    Declare(p.heading->decls, p.scope, f);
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
  bool declared = FindIn(p->heading->decls, name, false) != nullptr;
  const Subprogram* sub = p->body ? FindIn(p->body->decls, name, true) : nullptr;
  if (!declared && !sub) return std::nullopt;
  if (!sub) {
    (void)pos;
    throw ora::ProgramUnitNotFound(p->schema + "." + p->name);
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
  try {
    return FindCallee(name, f, pos);
  } catch (const InvalidUnit& e) {
    // The call does not compile against a unit stored invalid; a package
    // body's errors show when it runs.
    if (e.Kind() == UnitKind::kPackageBody) throw;
    throw CompileError(pos, ora::pls::ObjectInvalid(e.Shown()));
  }
}

std::optional<Callee> Interpreter::FindCallee(const sql::Name& name, Frame& f, Pos pos) {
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
        throw CompileError(pos, ora::pls::ForwardWithoutBody(name[0]));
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

std::string Interpreter::ArgumentRows() {
  if (run_depth_ == 0 && sql_call_depth_ == 0) CheckFreshness();
  std::vector<std::tuple<std::string, std::string, UnitKind>> units;
  {
    internal::Stmt exists(
        c_.db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ost_plsql_units'");
    if (!exists.Step()) return "[]";
    internal::Stmt st(c_.db,
                      "SELECT schema, name, kind FROM ost_plsql_units WHERE kind IN ('PROCEDURE', "
                      "'FUNCTION', 'PACKAGE') ORDER BY schema, name");
    while (st.Step()) {
      std::string kind = st.Text(2);
      units.emplace_back(st.Text(0), st.Text(1),
                         kind == "PACKAGE"    ? UnitKind::kPackage
                         : kind == "FUNCTION" ? UnitKind::kFunction
                                              : UnitKind::kProcedure);
    }
  }
  auto text = [](const std::string& s) {
    if (s.empty()) return std::string("null");
    std::string out = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') out += '\\';
      if (static_cast<unsigned char>(c) >= 0x20) out += c;  // a name holds no control character
    }
    return out + "\"";
  };
  std::string json = "[";
  for (const auto& [schema, name, kind] : units) {
    std::shared_ptr<Unit> unit;
    try {
      unit = GetUnit(schema, name, kind);
    } catch (const InvalidUnit&) {
      continue;
    }
    if (!unit) continue;
    for (const ArgumentRow& r : ArgumentsOf(schema, kind, *unit)) {
      json += std::string(json.size() > 1 ? "," : "") + "[" + text(schema) + "," + text(r.package) +
              "," + text(r.object) + "," + std::to_string(r.subprogram) + "," + text(r.argument) +
              "," + std::to_string(r.position) + "," + std::to_string(r.sequence) + "," +
              text(r.type) + "," + text(r.in_out) + "," + text(r.defaulted ? "Y" : "N") + "]";
    }
  }
  return json + "]";
}

std::vector<ArgumentRow> Interpreter::ArgumentsOf(const std::string& schema, UnitKind kind,
                                                  const Unit& unit) {
  std::vector<ArgumentRow> rows;
  std::vector<const Subprogram*> subs;
  if (kind == UnitKind::kPackage) {
    for (const auto& sp : unit.decls.subprograms) subs.push_back(sp.get());
  } else if (kind == UnitKind::kProcedure || kind == UnitKind::kFunction) {
    subs.push_back(unit.subprogram.get());
  }
  std::string package = kind == UnitKind::kPackage ? unit.name : std::string();
  int id = 0;
  for (const Subprogram* sp : subs) {
    ++id;
    Frame f;
    f.schema = schema;
    auto type_of = [&](const TypeRef& t) -> std::string {
      try {
        Var v = MakeVar(t, f, sp->pos);
        if (v.record) return "PL/SQL RECORD";
        if (v.type.base == TypeRef::Base::kBoolean) return "PL/SQL BOOLEAN";
        static const char* const names[] = {"NUMBER", "VARCHAR2", "CHAR", "DATE",
                                            "",       "CLOB",     "BLOB"};
        return names[static_cast<int>(v.type.base)];
      } catch (const OraError&) {
        return "";  // an anchor that names nothing
      }
    };
    int sequence = 0;
    auto row = [&](const std::string& arg, int position, const std::string& type,
                   const std::string& in_out, bool defaulted) {
      rows.push_back({package, sp->name, id, arg, position, ++sequence, type, in_out, defaulted});
    };
    if (sp->is_function) row("", 0, type_of(sp->return_type), "OUT", false);
    if (sp->params.empty() && !sp->is_function) row("", 1, "", "IN", false);
    int position = 0;
    for (const Param& p : sp->params) {
      row(p.name, ++position, type_of(p.type),
          p.mode == Mode::kIn    ? "IN"
          : p.mode == Mode::kOut ? "OUT"
                                 : "IN/OUT",
          p.default_value != nullptr);
    }
  }
  return rows;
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

std::string ArgumentRows(Connection::Impl& connection) {
  return RuntimeOf(connection).GetInterpreter().ArgumentRows();
}

std::optional<internal::StoredFunction> ResolveSqlFunction(
    Connection::Impl& connection, const sql::Name& name, std::size_t args,
    const std::vector<std::string>& arg_names) {
  return RuntimeOf(connection).GetInterpreter().ResolveSqlFunction(name, args, arg_names);
}

Value CallSqlFunction(Connection::Impl& connection, const internal::StoredFunction& function,
                      std::vector<Value> args, const std::vector<std::string>& arg_names) {
  return RuntimeOf(connection)
      .GetInterpreter()
      .CallFromSql(function.schema, function.package, function.function, std::move(args),
                   arg_names);
}

UnitsHeld::UnitsHeld(Connection::Impl& connection)
    : interpreter_(RuntimeOf(connection).GetInterpreter()) {
  if (interpreter_.units_held_++ == 0) interpreter_.units_checked_ = false;
}

UnitsHeld::~UnitsHeld() { --interpreter_.units_held_; }

void AttachStoredFunctions(Connection::Impl& connection, internal::TranslateEnv& env) {
  env.stored_function = [&connection](const sql::Name& name, const std::vector<std::string>& args,
                                      const std::vector<std::string>& arg_names) {
    return RuntimeOf(connection).GetInterpreter().SqlFunction(name, args, arg_names);
  };
}

}  // namespace plsql
}  // namespace engine
