// Statements: translation on their first run, binds, Open and Execute,
// and the reuse of released statements and cursors by their connection
// (engine.h).
#include <algorithm>
#include <cmath>

#include "backend/backend.h"
#include "cursor_row.h"
#include "impl.h"
#include "ora_errors.h"
#include "plsql/runtime.h"
#include "value_access.h"

namespace engine {

using internal::DestroyKept;
using internal::Prepared;
using internal::Translation;
using internal::UpperAscii;

// ---------------------------------------------------------------------------
// Reuse of statements and cursors

sqlite3_stmt* Connection::Impl::TakeIdle(const std::shared_ptr<Translation>& t) {
  for (auto it = idle_stmts.begin(); it != idle_stmts.end(); ++it) {
    if (it->first == t) {
      sqlite3_stmt* s = it->second;
      idle_stmts.erase(it);
      return s;
    }
  }
  return nullptr;
}

void Connection::Impl::GiveIdle(std::shared_ptr<Translation> t, sqlite3_stmt* s) {
  constexpr std::size_t kKept = 32;
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (idle_stmts.size() >= kKept) {
    sqlite3_finalize(idle_stmts.front().second);
    idle_stmts.erase(idle_stmts.begin());
  }
  idle_stmts.emplace_back(std::move(t), s);
}

void Connection::Impl::ClearIdle() {
  // Their SQLite statements go to idle_stmts first.
  std::vector<Connection::Impl::Spare> kept;
  kept.swap(spare_statements);
  for (const Spare& s : kept) DestroyKept(s.statement);
  for (auto& entry : idle_stmts) sqlite3_finalize(entry.second);
  idle_stmts.clear();
}

std::unique_ptr<Statement> Connection::Impl::TakeStatement(const std::shared_ptr<Prepared>& p) {
  for (std::size_t i = spare_statements.size(); i-- > 0;) {
    if (spare_statements[i].prepared == p.get()) {
      Statement* s = spare_statements[i].statement;
      spare_statements.erase(spare_statements.begin() + static_cast<std::ptrdiff_t>(i));
      return std::unique_ptr<Statement>(s);
    }
  }
  auto s = std::make_unique<Statement::Impl>();
  s->conn = this;
  s->prepared = p;
  s->binds.assign(p->bind_names.size(), Value());
  s->ResetBinds();
  statements.Add(s.get());  // kept statements stay in the list
  return std::unique_ptr<Statement>(new Statement(std::move(s)));
}

// Inline in the destroying delete, its one caller.
[[gnu::always_inline]] inline bool Connection::Impl::KeepStatement(Statement* statement) {
  constexpr std::size_t kKept = 32;
  // One that is not kept leaves the live list as it goes; a kept one stays
  // in it, so that a connection closed first detaches it like the others.
  Statement::Impl* s = statement->impl_.get();
  StatementKind kind = s->prepared->kind;
  if (kind != StatementKind::kQuery && kind != StatementKind::kDml) return false;
  if (s->stmt) {
    if (s->stmt_stepped) sqlite3_reset(s->stmt);
    s->stmt_stepped = false;
    if (s->translation && s->translation->parameters > static_cast<int>(s->binds.size())) {
      sqlite3_clear_bindings(s->stmt);
    }
  }
  // The binds are cleared and marked unbound in one loop (no call to clear
  // the marks for the one or two binds a statement mostly has).
  std::size_t count = s->binds.size();
  if (s->bound.size() == count) {
    Value* values = s->binds.data();
    unsigned char* bound = s->bound.data();
    for (std::size_t i = 0; i < count; ++i) {
      internal::ValueAccess::SetNull(values[i], ValueType::kNull);
      bound[i] = 0;
    }
    s->unbound = count;
  } else {
    for (Value& v : s->binds) internal::ValueAccess::SetNull(v, ValueType::kNull);
    s->ResetBinds();
  }
  // The oldest goes first: a text that left the parse cache is never asked for again.
  if (spare_statements.size() >= kKept) {
    Statement* oldest = spare_statements.front().statement;
    spare_statements.erase(spare_statements.begin());
    DestroyKept(oldest);
  }
  spare_statements.push_back({statement, s->prepared.get()});
  return true;
}

std::unique_ptr<Cursor> Connection::Impl::TakeCursor() {
  if (spare_cursors.empty()) {
    return std::unique_ptr<Cursor>(new Cursor(std::make_unique<Cursor::Impl>()));
  }
  Cursor* c = spare_cursors.back();
  spare_cursors.pop_back();
  return std::unique_ptr<Cursor>(c);
}

// Inline in the destroying delete, its one caller.
[[gnu::always_inline]] inline bool Connection::Impl::KeepCursor(Cursor* cursor,
                                                                Statement::Impl* owner) {
  constexpr std::size_t kKept = 8;
  Cursor::Impl* c = cursor->impl_.get();
  c->buffered.clear();
  c->buffered_next = 0;
  c->first_pending = false;
  c->has_row = false;
  c->owns_stmt = false;
  if (owner && !owner->spare_cursor) {
    // The statement's next Open takes it back, most likely with the same
    // translation (which it keeps meanwhile).
    owner->spare_cursor = cursor;
    return true;
  }
  if (spare_cursors.size() >= kKept) return false;
  c->translation.reset();
  spare_cursors.push_back(cursor);
  return true;
}

// ---------------------------------------------------------------------------
// Cursors

Cursor::Cursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Cursor::~Cursor() = default;

void Cursor::operator delete(Cursor* cursor, std::destroying_delete_t) {
  Connection::Impl* c = cursor->impl_->conn;
  Statement::Impl* owner = cursor->impl_->owner;
  cursor->impl_->Detach();
  if (c && c->KeepCursor(cursor, owner)) return;  // its row storage serves the next cursor
  DestroyKept(cursor);
}

// ---------------------------------------------------------------------------
// Statements

Statement::Statement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Statement::~Statement() = default;

void Statement::operator delete(Statement* statement, std::destroying_delete_t) {
  // A statement whose cursor still reads goes the usual way (the cursor
  // takes its SQLite statement over); others are kept for reuse.
  Impl& impl = *statement->impl_;
  if (impl.conn && !impl.cursor && impl.conn->KeepStatement(statement)) return;
  DestroyKept(statement);
}

Statement::Impl::~Impl() {
  if (cursor) {
    // The open cursor keeps reading: it takes the SQLite statement over.
    cursor->owns_stmt = true;
    cursor->owner = nullptr;
    cursor = nullptr;
    stmt = nullptr;
  }
  if (spare_cursor) DestroyKept(spare_cursor);
  Release();
  if (conn) conn->statements.Remove(this);
}

void Statement::Impl::Release() {
  if (cursor) cursor->Drain();
  sqlite3_finalize(trigger_rows);
  sqlite3_finalize(trigger_row);
  trigger_rows = trigger_row = nullptr;
  trigger_run.reset();
  if (stmt) {
    if (conn) {
      conn->GiveIdle(translation, stmt);
    } else {
      sqlite3_finalize(stmt);
    }
  }
  stmt = nullptr;
}

namespace {
[[noreturn, gnu::cold]] void ConnectionClosed() {
  throw Error("The connection of this statement is closed");
}

inline Connection::Impl& Live(Connection::Impl* c) {
  if (!c) [[unlikely]]
    ConnectionClosed();
  return *c;
}
}  // namespace

void Statement::Impl::Translate() {
  Connection::Impl& c = Live(conn);
  if (TranslationFits()) return;
  types.clear();
  for (const Value& v : binds) types.push_back(v.Type());
  auto& translations = prepared->translations;
  auto it = translations.find(types);
  bool made = it == translations.end();
  if (c.server) [[unlikely]] {
    if (!made && c.server->Stale(*it->second)) {
      // Written before DDL changed what it reads.
      translations.erase(it);
      made = true;
    }
    // The server writes, prepares and describes the statement itself.
    translation = made ? c.server->Translate(*prepared, types) : it->second;
    translation_types = types;
    if (made) translations.emplace(types, translation);
    return;
  }
  if (made && c.CheckCatalog()) {
    Renew();  // the parse is stale as well: translated from the new one
    Translate();
    return;
  }
  std::shared_ptr<Translation> t;
  if (!made) {
    t = it->second;
  } else {
    internal::TranslateEnv env = c.Env(*prepared, types);
    t = std::make_shared<Translation>(prepared->kind == StatementKind::kQuery
                                          ? internal::TranslateQuery(*prepared->ast.query, env)
                                          : internal::TranslateDml(prepared->ast, env));
    for (const ColumnDesc& d : t->columns) t->column_types.push_back(d.type);
    constexpr std::size_t kNumberedBinds = 32;
    if (prepared->bind_names.size() > kNumberedBinds) {
      t->parameter_binds = internal::AnonymousParameters(t->sql);
    }
  }
  if (t != translation) {
    Release();
    translation = t;
  }
  translation_types = types;
  if (!made) return;
  // A new text is prepared at once, so that what SQLite refuses fails here
  // and is never cached.
  stmt_stepped = false;
  int rc =
      sqlite3_prepare_v2(c.db, t->sql.c_str(), static_cast<int>(t->sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    stmt = nullptr;
    translation.reset();
    throw c.MapError(rc, sqlite3_errmsg(c.db), t.get());
  }
  translations.emplace(types, t);
}

void Statement::Impl::CheckNames() {
  Connection::Impl& c = Live(conn);
  if (!c.server || prepared->kind != StatementKind::kQuery || binds.empty()) {
    Translate();
    return;
  }
  std::shared_ptr<Translation> t = c.server->Translate(*prepared, {});
  if (!t) return;
  types.clear();
  for (const Value& v : binds) types.push_back(v.Type());
  translation = std::move(t);
  translation_types = types;
  prepared->translations.emplace(types, translation);
}

void Statement::Impl::ReadyAnew() {
  Translate();
  if (stmt) return;
  Connection::Impl& c = *conn;
  stmt_stepped = false;  // idle statements are kept reset
  stmt = c.TakeIdle(translation);
  if (stmt) return;
  const Translation& t = *translation;
  int rc = sqlite3_prepare_v2(c.db, t.sql.c_str(), static_cast<int>(t.sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    stmt = nullptr;
    throw c.MapError(rc, sqlite3_errmsg(c.db), &t);
  }
}

template <typename Run>
auto Statement::Impl::OnServer(Connection::Impl& c, Run run) -> decltype(run()) {
  for (bool again = false;; again = true) {
    try {
      if (translation && c.server->Stale(*translation)) Renew();
      Translate();
      if (unbound != 0) ThrowNotAllBound();
      return run();
    } catch (const Error&) {
      // Written from what the connection knew of the tables before another
      // session's DDL was told of: written and run again from what it is.
      if (again || !c.server->HeardChangesNow()) throw;
      Renew();
    }
  }
}

void Statement::Impl::Renew() {
  Release();
  translation.reset();
  translation_types.clear();
  prepared = Live(conn).Parse(prepared->text);
  conn->secret_parse.reset();
}

namespace {
// The body of BindOne, inlined into the binding of a statement's values.
inline void BindInPlace(sqlite3_stmt* stmt, int i, const Value& v) {
  using A = internal::ValueAccess;
  switch (A::HeldOf(v)) {
    case A::Held::kInteger:
      sqlite3_bind_int64(stmt, i, A::Integer(v));
      break;
    case A::Held::kReal: {
      // A DATE holds whole seconds: a time with a fraction is rounded.
      double d = A::Real(v);
      sqlite3_bind_double(stmt, i,
                          v.Type() == ValueType::kDate ? std::round(d * 86400.0) / 86400.0 : d);
      break;
    }
    case A::Held::kText: {
      const std::string& text = A::Text(v);
      sqlite3_bind_text(stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    }
    case A::Held::kBlob: {
      const Blob& blob = A::Bytes(v);
      sqlite3_bind_blob(stmt, i, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      break;
    }
    case A::Held::kNone:
      sqlite3_bind_null(stmt, i);
      break;
  }
}
}  // namespace

void internal::BindOne(sqlite3_stmt* stmt, int i, const Value& v) { BindInPlace(stmt, i, v); }

namespace {
// The body of BindTo, inline in BindAll.
[[gnu::always_inline]] inline void BindValues(const Statement::Impl& s, sqlite3_stmt* target,
                                              int count) {
  if (target == s.stmt && !s.translation->parameter_binds.empty()) [[unlikely]] {
    const std::vector<int>& map = s.translation->parameter_binds;
    for (std::size_t i = 0; i < map.size(); ++i) {
      BindInPlace(target, static_cast<int>(i + 1), s.binds[static_cast<std::size_t>(map[i])]);
    }
    return;
  }
  const Value* values = s.binds.data();
  int last = std::min(count, static_cast<int>(s.binds.size()));
  for (int i = 1; i <= last; ++i) BindInPlace(target, i, values[i - 1]);
}
}  // namespace

void Statement::Impl::BindTo(sqlite3_stmt* target, int count) { BindValues(*this, target, count); }

[[gnu::always_inline]] inline void Statement::Impl::BindAll() {
  if (unbound != 0) ThrowNotAllBound();
  if (stmt_stepped) sqlite3_reset(stmt);
  // The parameters SQLite counts are those of the translation's text.
  if (translation->parameters < 0) translation->parameters = sqlite3_bind_parameter_count(stmt);
  BindValues(*this, stmt, translation->parameters);
  stmt_stepped = true;
}

StatementKind Statement::Kind() const { return impl_->prepared->kind; }
const std::vector<std::string>& Statement::ParamNames() const {
  return impl_->prepared->bind_names;
}

namespace {
// Whether `name` (upper case) is `text` without regard to ASCII case.
bool SameName(const std::string& name, std::string_view text) {
  if (name.size() != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (name[i] != c) return false;
  }
  return true;
}
}  // namespace

void Statement::Bind(std::string_view name, Value value) {
  if (!name.empty() && name[0] == ':') name.remove_prefix(1);
  const internal::Prepared& p = *impl_->prepared;
  const auto& names = p.bind_names;
  // A few names are compared in place; many are looked up.
  constexpr std::size_t kSearched = 8;
  if (names.size() > kSearched) {
    auto it = p.bind_index.find(UpperAscii(name));
    if (it != p.bind_index.end()) {
      impl_->binds[it->second] = std::move(value);
      impl_->MarkBound(it->second);
      return;
    }
  } else {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (SameName(names[i], name)) {
        impl_->binds[i] = std::move(value);
        impl_->MarkBound(i);
        return;
      }
    }
  }
  throw Error("Bind variable not found: " + UpperAscii(name));
}

void Statement::Bind(int index, Value value) {
  if (index < 1 || index > static_cast<int>(impl_->binds.size())) {
    throw Error("Bind variable not found: " + std::to_string(index));
  }
  impl_->binds[static_cast<std::size_t>(index - 1)] = std::move(value);
  impl_->MarkBound(static_cast<std::size_t>(index - 1));
}

void Statement::ClearBinds() {
  for (Value& v : impl_->binds) v = Value();
  impl_->ResetBinds();
}

void Statement::Impl::ThrowNotAllBound() { throw ora::NotAllVariablesBound(); }

const Value& Statement::BindValue(std::string_view name) const {
  std::string upper = UpperAscii(name);
  const auto& index = impl_->prepared->bind_index;
  if (auto it = index.find(upper); it != index.end()) return impl_->binds[it->second];
  throw Error("Bind variable not found: " + upper);
}

std::vector<ColumnDesc> Statement::Describe() {
  if (impl_->prepared->kind != StatementKind::kQuery) return {};
  Connection::Impl& c = Live(impl_->conn);
  bool stale =
      c.server ? impl_->translation && c.server->Stale(*impl_->translation) : c.CheckCatalog();
  if (stale) impl_->Renew();
  impl_->Translate();
  return impl_->translation->columns;
}

std::unique_ptr<Cursor> Statement::Open() {
  if (impl_->prepared->kind != StatementKind::kQuery) {
    throw Error("The statement is not a query");
  }
  Connection::Impl& c = Live(impl_->conn);
  if (impl_->cursor) impl_->cursor->Drain();
  // The statement's cursor (its last one, kept, or a new one), reading `stmt`.
  auto take_cursor = [&](sqlite3_stmt* stmt) {
    std::unique_ptr<Cursor> result;
    if (impl_->spare_cursor) {
      result.reset(impl_->spare_cursor);
      impl_->spare_cursor = nullptr;
    } else {
      result = c.TakeCursor();
    }
    Cursor::Impl* cursor = result->impl_.get();
    cursor->conn = &c;
    cursor->owner = impl_.get();
    cursor->stmt = stmt;
    // A cursor taken back from this statement mostly has its translation
    // already (copying a shared_ptr costs two atomic operations).
    if (cursor->translation != impl_->translation) cursor->translation = impl_->translation;
    impl_->cursor = cursor;
    c.cursors.Add(cursor);
    return result;
  };
  if (c.server) [[unlikely]] {
    // A query on a server database: the server's answer holds its rows,
    // turned into values as the cursor reaches them.
    std::shared_ptr<internal::ServerRows> rows = impl_->OnServer(c, [&] {
      if (!c.mutating.empty()) [[unlikely]]
        c.CheckMutating(*impl_->translation);
      return c.server->Query(*impl_->translation, impl_->binds);
    });
    std::unique_ptr<Cursor> result = take_cursor(nullptr);
    Cursor::Impl* cursor = result->impl_.get();
    cursor->server_rows = std::move(rows);
    cursor->first_pending = cursor->server_rows->Next(cursor->row);
    return result;
  }
  if (impl_->prepared->ast.for_update) [[unlikely]] {
    // The file locks itself whole: FOR UPDATE takes its write lock, waited
    // for as a write waits, held to the end of the transaction (outside one
    // to the end of the statement, at once).
    c.BeginWrite(false, impl_->prepared->ast.lock_wait);
    if (!c.explicit_tx) c.EndWrite(true);
  }
  for (bool retry = false;; retry = true) {
    impl_->Ready();
    if (!c.mutating.empty()) [[unlikely]]
      c.CheckMutating(*impl_->translation);
    impl_->BindAll();
    std::unique_ptr<Cursor> result = take_cursor(impl_->stmt);
    Cursor::Impl* cursor = result->impl_.get();
    // The first row is read now so that errors of the query surface at
    // Open; its read transaction tells whether the translation is current.
    bool current;
    try {
      cursor->first_pending = internal::StepRow(*cursor, cursor->row);
      Translation& t = *impl_->translation;
      current = retry || c.StillCurrent(t.opens_main);
      // Learnt when nothing else of this connection holds a transaction.
      if (!t.opens_main && cursor->first_pending && !c.sqlite_tx && c.cursors.Size() == 1) {
        t.opens_main = sqlite3_txn_state(c.db, "main") != SQLITE_TXN_NONE;
      }
    } catch (const Error&) {
      if (retry || c.StillCurrent()) throw;
      current = false;
    }
    if (current) return result;
    cursor->Detach();
    impl_->Renew();
  }
}

std::int64_t Statement::Execute() {
  Connection::Impl& c = Live(impl_->conn);
  StatementKind kind = impl_->prepared->kind;
  if (kind == StatementKind::kQuery) {
    auto cursor = Open();
    while (cursor->Next()) {
    }
    return 0;
  }
  if (c.server) [[unlikely]] {
    if (kind == StatementKind::kBlock) {
      c.cancel_requested = false;
      plsql::RunBlockStatement(c, *impl_->prepared, impl_->binds);
      return 0;
    }
    if (kind != StatementKind::kDml) {
      c.RunOther(*impl_->prepared);
      return 0;
    }
    return impl_->OnServer(c, [&] {
      if (!c.mutating.empty()) [[unlikely]]
        c.CheckMutating(*impl_->translation);
      if (impl_->translation->triggers) [[unlikely]]
        return plsql::RunServerTriggeredDml(c, *impl_->translation, impl_->binds);
      return c.server->Execute(*impl_->translation, impl_->binds);
    });
  }
  if (kind == StatementKind::kBlock) {
    c.cancel_requested = false;  // a Cancel between statements cancels nothing
    // A block's binds may be OUT binds only, which need no value.
    plsql::RunBlockStatement(c, *impl_->prepared, impl_->binds);
    return 0;
  }
  if (kind != StatementKind::kDml) {
    c.RunOther(*impl_->prepared);
    return 0;
  }
  impl_->Ready();
  c.BeginWrite(impl_->translation->temp_target);
  try {
    // The write transaction shows whether the translation is still current.
    if (!c.StillCurrent()) {
      impl_->Renew();
      impl_->Ready();
    }
  } catch (const Error&) {
    c.EndWrite(false);
    throw;
  }
  if (!c.mutating.empty()) [[unlikely]] {
    try {
      c.CheckMutating(*impl_->translation);
    } catch (const Error&) {
      c.EndWrite(false);
      throw;
    }
  }
  if (c.pending_savepoint) [[unlikely]]
    c.OpenPendingSavepoint();
  impl_->BindAll();
  const Translation& t = *impl_->translation;
  if (t.triggers) [[unlikely]]
    return plsql::RunTriggeredDml(c, *impl_, t);
  // A MERGE is two steps; in an explicit transaction a savepoint keeps it one
  // statement (outside one, the failure rolls the whole write back anyway).
  bool two_steps = !t.second_sql.empty();
  if (two_steps) internal::Exec(c.db, "SAVEPOINT ost_merge");
  auto undo = [&] {
    if (two_steps) {
      sqlite3_exec(c.db, "ROLLBACK TO ost_merge; RELEASE ost_merge", nullptr, nullptr, nullptr);
    }
    c.EndWrite(false);
  };
  auto fail = [&](int rc, const std::string& text) {
    OraError error = c.MapError(rc, text, &t);
    undo();
    return error;
  };
  // Runs a step of its own (the MERGE's check or its INSERT) with the
  // statement's binds: SQLite's result code, the message of a failure.
  std::string message;
  auto run = [&](const std::string& sql) {
    sqlite3_stmt* step = nullptr;
    int result = sqlite3_prepare_v2(c.db, sql.c_str(), -1, &step, nullptr);
    if (result == SQLITE_OK) {
      impl_->BindTo(step, sqlite3_bind_parameter_count(step));
      result = sqlite3_step(step);
    }
    message = sqlite3_errmsg(c.db);
    sqlite3_finalize(step);
    return result;
  };
  int rc;
  if (!t.merge_check_sql.empty()) [[unlikely]] {
    rc = run(t.merge_check_sql);
    if (rc == SQLITE_ROW) {
      undo();
      throw ora::UnstableRows();
    }
    if (rc != SQLITE_DONE) throw fail(rc, message);
  }
  rc = sqlite3_step(impl_->stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    message = sqlite3_errmsg(c.db);
    sqlite3_reset(impl_->stmt);
    impl_->stmt_stepped = false;
    throw fail(rc, message);
  }
  std::int64_t changes = sqlite3_changes64(c.db);
  sqlite3_reset(impl_->stmt);
  impl_->stmt_stepped = false;
  if (two_steps) {
    rc = run(t.second_sql);
    if (rc != SQLITE_DONE) throw fail(rc, message);
    changes += sqlite3_changes64(c.db);
    internal::Exec(c.db, "RELEASE ost_merge");
  }
  c.EndWrite(true);
  return changes;
}

}  // namespace engine
