// The inside of a connection, a statement and a cursor (engine.h), shared by
// session.cpp, connection.cpp (the connection and its transactions),
// statement.cpp, cursor.cpp, ddl.cpp
// (CREATE / DROP / ALTER, users and roles) and sequences.cpp (the sequence
// store). A connection owns its SQLite handles, its catalog view, its parse
// cache and its per-connection state; statements and cursors point back to it
// without owning it.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalog.h"
#include "engine/engine.h"
#include "locks.h"
#include "oracle_functions.h"
#include "sql/ast.h"
#include "sql/translator.h"

namespace engine {

namespace plsql {
class Runtime;
struct TriggerRun;
}  // namespace plsql

// The PL/SQL runtime of the connection, made on first use: its package
// state, parsed blocks and stored units (plsql/runtime.h).
struct Connection::PackageState {
  std::unique_ptr<plsql::Runtime> runtime;
  ~PackageState();
};

namespace internal {

class ServerBackend;  // backend/backend.h
class ServerRows;

// The server clock as a server database session keeps it, for the SQL the
// server runs by itself (a view's SYSDATE): "" the machine's, "F" and the
// date it stopped at, "R" and the seconds it runs ahead of the machine's.
std::string ServerClockSetting();

// The server clock as the function library reads it.
class ServerClock : public Clock {
 public:
  double Now() const override { return ServerTime(); }
};

// A parsed statement text with its translations per set of bind types.
struct Prepared {
  std::string text;
  sql::Statement ast;
  std::vector<std::string> bind_names;
  std::unordered_map<std::string, std::size_t> bind_index;  // name -> its index in bind_names
  StatementKind kind = StatementKind::kQuery;
  std::map<std::vector<ValueType>, std::shared_ptr<Translation>> translations;
};

// The sequences of one database. Their definitions and high-water marks live
// in the database (ost_sequences, written by DDL and inside the write
// transactions that commit values); the values are handed out from a second
// SQLite file ("<database>-seq"), written outside every transaction of the
// database itself, so that NEXTVAL never takes the database's write lock and
// a rollback never gives a value back. Both files carry one identity
// (ost_identity): a side file of another database is refused, and a missing
// side file is made again from the marks (docs/decisions.md).
//
// Values are handed out from blocks of CACHE values reserved in the side
// file, shared by every connection of the process to the same database (the
// engine is one per process), as Oracle's cache in the server: the values
// stay in order for the connections of one process, and a process that ends
// loses the rest of its blocks (gaps, never a value twice).
class SequenceStore {
 public:
  // `db` is the database's own handle (the store reads and writes its tables
  // through it); `fresh` tells that the database file was just made.
  // ORA-01034 naming both files when the side file belongs to another database.
  SequenceStore(sqlite3* db, const std::string& database_path, bool read_only, bool fresh);
  ~SequenceStore();
  bool Exists(const std::string& schema, const std::string& name);
  // Create, Drop and DropSchema run inside the caller's DDL transaction.
  void Create(const sql::Statement& st, const std::string& schema, const std::string& name);
  void Drop(const std::string& schema, const std::string& name);
  void DropSchema(const std::string& schema);
  std::int64_t Next(const std::string& schema, const std::string& name);
  // Every sequence, for the dictionary view ALL_SEQUENCES; `last` is the
  // next value the file holds (Oracle's LAST_NUMBER).
  struct Row {
    std::string schema, name;
    std::int64_t min = 0, max = 0, increment = 0, cache = 0, last = 0;
    bool cycle = false;
  };
  std::vector<Row> List();
  // Inside a write transaction that is about to commit: records in the
  // database the end of every block this process reserved since the last
  // recorded commit. MarksCommitted after the commit succeeded.
  void RecordMarks();
  void MarksCommitted();

 private:
  std::string Key(const std::string& schema, const std::string& name) const;
  void OpenSideFile(const std::string& side_path, const std::string& database_path, bool fresh);
  // Deletes the row of `name` (every row of `schema` when null) in one file.
  static void Drop(sqlite3* from, const std::string& schema, const std::string* name);
  sqlite3* db_ = nullptr;           // the database (not owned)
  sqlite3* side_ = nullptr;         // the side file; null for a read-only database
  sqlite3_stmt* exists_ = nullptr;  // kept prepared: every NEXTVAL asks
  std::string cache_key_;           // the database file, or this store for ":memory:"
  // The marks RecordMarks wrote, for MarksCommitted.
  std::vector<std::pair<std::pair<std::string, std::string>, std::int64_t>> recorded_;
};

// The live statements or cursors of a connection. Each member knows its place
// (`live_index`), so adding and removing cost the same however many are open.
template <typename T>
class LiveList {
 public:
  void Add(T* item) {
    item->live_index = items_.size();
    items_.push_back(item);
  }
  void Remove(T* item) {
    std::size_t i = item->live_index;
    if (i >= items_.size() || items_[i] != item) return;
    items_[i] = items_.back();
    items_[i]->live_index = i;
    items_.pop_back();
  }
  bool Empty() const { return items_.empty(); }
  std::size_t Size() const { return items_.size(); }
  // A copy, for loops whose steps remove members.
  std::vector<T*> Snapshot() const { return items_; }

 private:
  std::vector<T*> items_;
};

// The parse cache's key lookup by string_view: the text is hashed once and
// never copied to look it up.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

}  // namespace internal

struct Statement::Impl {
  Connection::Impl* conn = nullptr;  // null once the connection is gone
  std::shared_ptr<internal::Prepared> prepared;
  std::vector<Value> binds;
  // Which binds the caller set since the statement was taken or its binds
  // cleared; a run with any left is ORA-01008.
  std::vector<unsigned char> bound;
  std::size_t unbound = 0;
  std::shared_ptr<internal::Translation> translation;
  // The bind types `translation` was made for, and the current ones (kept to
  // reuse their storage).
  std::vector<ValueType> translation_types;
  std::vector<ValueType> types;
  sqlite3_stmt* stmt = nullptr;
  // `stmt` was stepped since it was last reset (and must be, before a bind).
  bool stmt_stepped = false;
  // A statement with triggers: its rows and its change of one row, kept
  // prepared for its next run (plsql/triggers.cpp).
  sqlite3_stmt* trigger_rows = nullptr;
  sqlite3_stmt* trigger_row = nullptr;
  std::shared_ptr<plsql::TriggerRun> trigger_run;
  Cursor::Impl* cursor = nullptr;  // the cursor reading `stmt`
  Cursor* spare_cursor = nullptr;  // owned: the last cursor released while this lived
  std::size_t live_index = 0;

  ~Impl();
  // Whether `translation` was made for the current bind types.
  bool TranslationFits() const {
    std::size_t count = binds.size();
    if (!translation || count != translation_types.size()) return false;
    for (std::size_t i = 0; i < count; ++i) {
      if (binds[i].Type() != translation_types[i]) return false;
    }
    return true;
  }
  // The translation for the current bind types (made and checked by SQLite
  // when it is new), without a SQLite statement.
  void Translate();
  // The names checked as a prepare checks them, the binds of no type yet: as
  // Translate, except that a server asks nothing of a query its catalogue
  // answers (its first run translates it for the binds' types).
  void CheckNames();
  // The translation for the current bind types, with `stmt` prepared for it.
  void Ready() {
    if (conn && stmt && TranslationFits()) return;  // a statement run again
    ReadyAnew();
  }
  void ReadyAnew();
  // Binds the values to `stmt`, which the caller steps next (statement.cpp,
  // inline there).
  void BindAll();
  // Every bind unbound, as a statement is taken.
  void ResetBinds() {
    bound.assign(binds.size(), 0);
    unbound = binds.size();
  }
  // Marks bind i set by the caller.
  void MarkBound(std::size_t i) {
    if (!bound[i]) {
      bound[i] = 1;
      --unbound;
    }
  }
  [[noreturn]] static void ThrowNotAllBound();
  // Binds the values to the first `count` parameters of `target`.
  void BindTo(sqlite3_stmt* target, int count);
  void Release();
  // Parses the text again after the catalog changed under it.
  void Renew();
  // On a server database: the statement written (again, when the catalog
  // changed since) and `run`; run once more, written anew, when it fails
  // and another session's DDL is heard only then.
  template <typename Run>
  auto OnServer(Connection::Impl& c, Run run) -> decltype(run());
};

struct Cursor::Impl {
  Connection::Impl* conn = nullptr;
  Statement::Impl* owner = nullptr;
  sqlite3_stmt* stmt = nullptr;  // null once drained or done
  // The cursor finalizes `stmt` itself once its statement is gone (a cursor
  // of Connection::Query outlives the statement it came from).
  bool owns_stmt = false;
  std::shared_ptr<internal::Translation> translation;  // holds the column descriptions
  // Rows read ahead of the caller: the first row, read at Open, and the rest
  // once the cursor is drained, taken from `buffered_next` on.
  bool first_pending = false;
  // The rows of a query on a server database, read from the server's answer
  // one by one (backend/backend.h).
  std::shared_ptr<internal::ServerRows> server_rows;
  [[gnu::noinline]] bool NextServerRow(std::vector<Value>& out);
  std::vector<std::vector<Value>> buffered;
  std::size_t buffered_next = 0;
  std::vector<Value> row;
  bool has_row = false;
  std::size_t live_index = 0;

  const std::vector<ColumnDesc>& Columns() const { return translation->columns; }

  ~Impl();
  // Reads the rows still in SQLite into memory and lets the statement go, so
  // that the connection may write and commit while the cursor stays open.
  void Drain();
  bool StepInto(std::vector<Value>& out);
  // The end of the rows (SQLITE_DONE) or an error of the step: the SQLite
  // statement is let go; false, or the error raised. Out of line, as is
  // Resize, to keep the row loop short.
  [[gnu::noinline]] bool Finish(int rc);
  [[gnu::noinline]] static void Resize(std::vector<Value>& out, std::size_t count);
  // Next after the first row: out of line, so that Next of the first row
  // (read at Open) saves no registers.
  [[gnu::noinline]] bool NextRow();
  // Next for a cursor with rows in `buffered` (drained), out of the row loop.
  [[gnu::noinline]] bool NextBuffered();
  void Detach();
  void ReleaseStmt();
};

struct Connection::Impl {
  Session* session = nullptr;
  Connection* owner = nullptr;  // the public object (the PL/SQL runtime prepares through it)
  sqlite3* db = nullptr;
  std::string path;        // "" for :memory:
  bool read_only = false;  // a file the user may only read: writes raise ORA-16000
  std::string user;
  std::vector<std::string> roles;
  NlsSettings nls;
  internal::ServerClock clock;
  FunctionContext functions;
  std::unique_ptr<internal::Catalog> catalog;
  std::unique_ptr<internal::SequenceStore> sequences;
  // Set when the database is on a server (backend/backend.h): then `db`,
  // `catalog` and `sequences` stay null and the server runs the SQL.
  std::unique_ptr<internal::ServerBackend> server;
  std::map<std::pair<std::string, std::string>, std::int64_t> currval;
  // Per sequence, the last numbered NEXTVAL site of a row and its value.
  std::map<std::pair<std::string, std::string>, std::pair<int, std::int64_t>> row_draws;
  Connection::PackageState packages;

  // The database's data version (SQLITE_FCNTL_DATA_VERSION) when the catalog
  // was last checked; it moves with every commit, ours or another's.
  unsigned int checked_version = 0;
  bool version_known = false;

  // Cancel was called: the PL/SQL runtime ends the block at its next step
  // (SQLite's own statements are interrupted by SQLite).
  std::atomic<bool> cancel_requested{false};
  bool explicit_tx = false;  // StartTransaction was called
  // How long a statement waits for a lock another session holds ([host]
  // lock_wait, seconds), and on the file the wait of the write beginning
  // now, which the busy handler reads (null: no wait).
  int lock_wait = internal::kDefaultLockWait;
  // How long DDL waits for such a lock (ALTER SESSION SET DDL_LOCK_TIMEOUT,
  // seconds; 0: not at all, ORA-00054).
  int ddl_lock_timeout = 0;
  internal::LockWait* busy_wait = nullptr;
  bool sqlite_tx = false;  // a SQLite transaction is open
  // It holds the file's write lock (else it wrote only global temporary
  // tables so far).
  bool tx_holds_file = false;
  // Savepoints of PL/SQL blocks open in the SQLite transaction.
  int block_savepoints = 0;
  internal::LiveList<Cursor::Impl> cursors;
  internal::LiveList<Statement::Impl> statements;
  std::unordered_map<std::string, std::shared_ptr<internal::Prepared>, internal::TextHash,
                     std::equal_to<>>
      cache;
  // The last text parsed or found, for a text prepared again and again.
  std::shared_ptr<internal::Prepared> last_parse;
  // The last text parsed that the cache may not keep (it holds a password).
  std::shared_ptr<internal::Prepared> secret_parse;
  void DropParses();
  // Global temporary tables made here, with the definition they were made from.
  std::map<std::string, std::string> temp_tables;
  // Prepared SQLite statements of released Statements, kept for the next
  // Statement of the same translation (preparing again costs more than running).
  std::vector<std::pair<std::shared_ptr<internal::Translation>, sqlite3_stmt*>> idle_stmts;
  // Released statements and cursors kept whole, the interface objects with
  // their parse, translation, SQLite statement and row storage, for the next
  // Prepare of the same text and the next cursor: a cached statement then
  // allocates nothing. Owned here (DestroyKept).
  struct Spare {
    Statement* statement;
    const internal::Prepared* prepared;  // the statement's, read without going through it
  };
  std::vector<Spare> spare_statements;
  std::vector<Cursor*> spare_cursors;

  // A kept statement of `p` (made anew when there is none), registered live.
  std::unique_ptr<Statement> TakeStatement(const std::shared_ptr<internal::Prepared>& p);
  // Keeps a released statement (one without a cursor still reading) or
  // cursor for reuse; false when it is not kept and the caller destroys it.
  bool KeepStatement(Statement* s);
  std::unique_ptr<Cursor> TakeCursor();
  // A cursor released while its statement lives is kept by the statement.
  bool KeepCursor(Cursor* c, Statement::Impl* owner);

  // An idle SQLite statement of `t`, or nullptr.
  sqlite3_stmt* TakeIdle(const std::shared_ptr<internal::Translation>& t);
  void GiveIdle(std::shared_ptr<internal::Translation> t, sqlite3_stmt* stmt);
  void ClearIdle();

  ~Impl();
  void Open(const std::string& file, bool create);
  // The cached parse of `sql`. A cached query or DML is handed out unchecked:
  // its translation is checked where it runs (StillCurrent); other texts,
  // and a text parsed anew, are checked against the catalog first.
  // The result stays valid until the next Parse.
  const std::shared_ptr<internal::Prepared>& Parse(std::string_view sql);

  // Whether the catalog changed behind this connection (another connection
  // committed DDL); true drops every cached parse. It reads the database, so
  // it costs a statement of its own.
  bool CheckCatalog();
  // Inside a transaction on the database (a statement being read, a write),
  // whether the translations cached are still good: a comparison with the
  // data version SQLite keeps when nothing was committed since the last
  // CheckCatalog, else CheckCatalog itself.
  // `opened` tells that the statement just stepped began a transaction on
  // the database itself (Translation::opens_main).
  bool StillCurrent(bool opened = false) {
    // A private in-memory database has no other connection to change it.
    return path.empty() || StillCurrentOnFile(opened);
  }
  bool StillCurrentOnFile(bool opened);
  internal::TranslateEnv Env(const internal::Prepared& p, const std::vector<ValueType>& types);

  // Every open cursor reads its rows into memory.
  void DrainCursors();
  // Before a write: a SQLite transaction. A write of the file waits for
  // another connection's write lock up to `wait` seconds (-1: lock_wait),
  // then fails with ORA-30006; with 0 it fails at once with ORA-00054.
  // A transaction that wrote only global temporary tables takes the file's
  // lock at its first write of the file: waited for there when it has not
  // read the file yet, else begun again IMMEDIATE with the rows of its
  // temporary tables (RestartForWrite). Under a block's or a trigger
  // statement's savepoint that restart cannot be made: ORA-00054 at once.
  void BeginWrite(bool temp_only, int wait = -1);
  void LockFileInTransaction(int wait);
  void RestartForWrite(internal::LockWait& waiting);
  // After a write: commits or rolls back when no explicit transaction runs.
  void EndWrite(bool ok);
  void CommitWork();
  void RollbackWork();
  // Settles open work before DDL (which commits in Oracle).
  void SettleForDdl();
  void UseTempTable(const internal::TableInfo& t);
  // After a change of the catalog: cached translations are stale.
  void SchemaChanged();
  OraError MapError(int rc, const std::string& message, const internal::Translation* t);

  // Statements that are not queries or DML.
  void RunOther(const internal::Prepared& p);

  // The tables whose row triggers run (SQLite names): a statement of a
  // trigger that reads or writes one is ORA-04091.
  std::vector<std::string> mutating;
  void CheckMutating(const internal::Translation& t) const;
  // SAVEPOINT, RELEASE and ROLLBACK TO of a statement with triggers, kept
  // prepared (plsql/triggers.cpp).
  sqlite3_stmt* trigger_savepoint[3] = {};
  // While a statement with triggers runs: whether its savepoint is open yet.
  // A write inside it (a trigger's) opens it first (OpenPendingSavepoint).
  bool* pending_savepoint = nullptr;
  void OpenPendingSavepoint();
};

inline void Cursor::Impl::ReleaseStmt() {
  if (stmt) {
    if (owns_stmt) {
      sqlite3_finalize(stmt);
    } else {
      sqlite3_reset(stmt);
      if (owner && owner->stmt == stmt) owner->stmt_stepped = false;
    }
  }
  stmt = nullptr;
}

inline void Cursor::Impl::Detach() {
  ReleaseStmt();
  server_rows.reset();
  if (owner && owner->cursor == this) owner->cursor = nullptr;
  owner = nullptr;
  if (conn) conn->cursors.Remove(this);
  conn = nullptr;
}

namespace internal {

// The SQLite name of the index that holds a key of several columns to
// Oracle's rule for rows with some NULL is this prefix and "SCHEMA.NAME",
// the key's (ddl.cpp; a violation names the key, connection.cpp).
inline constexpr const char* kPartlyNullKeyPrefix = "ost$nk$";
// DDL, users, roles and session statements (ddl.cpp).
void RunDdl(Connection::Impl& c, const Prepared& p);
void RunSetRole(Connection::Impl& c, const sql::Statement& st);
void RunAlterSession(Connection::Impl& c, const sql::Statement& st);

// Binds `v` to parameter `i` of `stmt`.
void BindOne(sqlite3_stmt* stmt, int i, const Value& v);
// Column `i` of the row `stmt` stands on, as a value of `desc`'s type.
Value ReadColumn(sqlite3_stmt* stmt, int i, const ColumnDesc& desc, const NlsSettings& nls);

// Ends an interface object the connection kept (its destroying delete would
// keep it again).
template <typename T>
[[gnu::noinline]] void DestroyKept(T* object) {
  object->~T();
  ::operator delete(object);
}

// `s` with its ASCII letters in upper case (bind and user names).
inline std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}
}  // namespace internal

}  // namespace engine
