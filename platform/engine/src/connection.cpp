// Connections: their SQLite database, the parse cache, transactions, the
// engine's own SQL functions and the mapping of SQLite's errors (engine.h).
#include <cmath>
#include <cstring>
#include <mutex>

#include "backend/backend.h"
#include "database_file.h"
#include "impl.h"
#include "ora_errors.h"
#include "plsql/runtime.h"
#include "sql/parser.h"
#include "sqlite_util.h"

namespace engine {

using internal::DestroyKept;
using internal::Prepared;
using internal::Translation;

// ---------------------------------------------------------------------------
// Connection::Impl

namespace {

void UserFunction(sqlite3_context* ctx, int, sqlite3_value**) {
  auto* c = static_cast<Connection::Impl*>(sqlite3_user_data(ctx));
  sqlite3_result_text(ctx, c->user.c_str(), static_cast<int>(c->user.size()), SQLITE_TRANSIENT);
}

// ost_precision(n, precision, scale): n (already rounded to the scale) when it
// fits NUMBER(precision, scale), else ORA-01438.
void PrecisionFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  double limit = std::pow(10.0, sqlite3_value_int(argv[1]) - sqlite3_value_int(argv[2]));
  if (std::fabs(sqlite3_value_double(v)) >= limit) {
    return sqlite3_result_error(
        ctx,
        FormatOraMessage(1438, "value larger than specified precision allowed for this column")
            .c_str(),
        -1);
  }
  sqlite3_result_value(ctx, v);
}

// ost_one(count, value): the value of a scalar sub-query that found `count`
// rows; ORA-01427 for more than one.
void SingleRowFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_int64(argv[0]) > 1) {
    return sqlite3_result_error(
        ctx, FormatOraMessage(1427, "single-row subquery returns more than one row").c_str(), -1);
  }
  sqlite3_result_value(ctx, argv[1]);
}

// The walk of a recursive WITH: a path is a blob of the keys of a row and
// its ancestors, each a 4-byte length and the key's bytes. A key is the row's
// cycle columns, each a type byte and its value (an integral REAL as the
// INTEGER it equals, so that 1 and 1.0 are one value).
std::string CycleKey(int argc, sqlite3_value** argv) {
  std::string key;
  for (int i = 0; i < argc; ++i) {
    sqlite3_value* v = argv[i];
    int type = sqlite3_value_type(v);
    double d = type == SQLITE_FLOAT ? sqlite3_value_double(v) : 0;
    if (type == SQLITE_FLOAT && d == static_cast<double>(static_cast<std::int64_t>(d)) &&
        std::fabs(d) < 9e18) {
      type = SQLITE_INTEGER;
    }
    key += static_cast<char>(type);
    if (type == SQLITE_INTEGER) {
      std::int64_t n = sqlite3_value_type(v) == SQLITE_FLOAT ? static_cast<std::int64_t>(d)
                                                             : sqlite3_value_int64(v);
      key.append(reinterpret_cast<const char*>(&n), sizeof n);
    } else if (type == SQLITE_FLOAT) {
      key.append(reinterpret_cast<const char*>(&d), sizeof d);
    } else if (type != SQLITE_NULL) {
      const void* bytes = type == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v);
      auto size = static_cast<std::uint32_t>(sqlite3_value_bytes(v));
      key.append(reinterpret_cast<const char*>(&size), sizeof size);
      key.append(static_cast<const char*>(bytes), size);
    }
  }
  return key;
}

// Whether the path `path` (a blob, or NULL for none) holds `key`.
bool PathHolds(sqlite3_value* path, const std::string& key) {
  const auto* p = static_cast<const char*>(sqlite3_value_blob(path));
  std::size_t size = static_cast<std::size_t>(sqlite3_value_bytes(path));
  for (std::size_t at = 0; p && at + sizeof(std::uint32_t) <= size;) {
    std::uint32_t n;
    std::memcpy(&n, p + at, sizeof n);
    at += sizeof n;
    if (n == key.size() && std::memcmp(p + at, key.data(), n) == 0) return true;
    at += n;
  }
  return false;
}

// ost_cycle_path(path, raise, key...): the path of a new row of a recursive
// WITH, its parent's `path` followed by its key. A key already on the path is
// a cycle: ORA-32044 when `raise`, else the parent's path (a row marked as a
// cycle is not walked further).
void CyclePathFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string key = CycleKey(argc - 2, argv + 2);
  if (PathHolds(argv[0], key)) {
    if (sqlite3_value_int(argv[1]) != 0) {
      return sqlite3_result_error(ctx, ora::RecursiveWithCycle().what(), -1);
    }
    return sqlite3_result_value(ctx, argv[0]);
  }
  auto size = static_cast<std::uint32_t>(key.size());
  std::string path(static_cast<const char*>(sqlite3_value_blob(argv[0])),
                   static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  path.append(reinterpret_cast<const char*>(&size), sizeof size);
  path += key;
  sqlite3_result_blob(ctx, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
}

// ost_cycle_seen(path, key...): 1 when the row's key is on its parent's path.
void CycleSeenFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  sqlite3_result_int(ctx, PathHolds(argv[0], CycleKey(argc - 1, argv + 1)) ? 1 : 0);
}

// A JSON string literal: quotes, backslashes and control characters as \uXXXX.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (c != '"' && c != '\\' && u >= 0x20) {
      out += c;
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", u);
    out += buf;
  }
  return out + "\"";
}

// The rows of `sql` on `db` as JSON arrays (integers as numbers, the rest as
// texts), each passed to `add`; nothing when the query does not prepare (its
// table is made by the first unit stored).
template <class Add>
void QueryRows(sqlite3* db, const char* sql, Add&& add) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row = "[";
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        if (i) row += ",";
        const unsigned char* t = sqlite3_column_text(st, i);
        std::string text = t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        row += sqlite3_column_type(st, i) == SQLITE_INTEGER ? text : JsonString(text);
      }
      add(row + "]");
    }
  }
  sqlite3_finalize(st);
}

bool HasTable(sqlite3* db, const char* name) {
  bool found = false;
  std::string sql =
      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '" + std::string(name) + "'";
  QueryRows(db, sql.c_str(), [&](const std::string&) { found = true; });
  return found;
}

// ost_dictionary('SEQUENCES' | 'UNITS' | 'TRIGGERS' | 'ERRORS' | 'ARGUMENTS'):
// the rows of the dictionary views kept outside the catalog tables (the
// sequence file; the stored program units, their compile errors and
// arguments), as a JSON array of arrays that json_each reads, current at each
// run: [owner, name, min, max, increment, cycle 'Y'/'N', cache, last];
// [owner, name, type, status] (the triggers among them); ('TRIGGERS')
// [owner, name, type, event, table owner, table, when, body]; [owner, name,
// type, sequence, line, position, text]; and the rows of plsql::ArgumentRows.
void DictionaryFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* c = static_cast<Connection::Impl*>(sqlite3_user_data(ctx));
  const unsigned char* raw = sqlite3_value_text(argv[0]);
  std::string what = raw ? reinterpret_cast<const char*>(raw) : "";
  std::string json = "[";
  auto add = [&](const std::string& row) { json += (json.size() > 1 ? "," : "") + row; };
  try {
    if (what == "SEQUENCES") {
      for (const auto& r : c->sequences->List()) {
        add("[" + JsonString(r.schema) + "," + JsonString(r.name) + "," + std::to_string(r.min) +
            "," + std::to_string(r.max) + "," + std::to_string(r.increment) + ",\"" +
            (r.cycle ? "Y" : "N") + "\"," + std::to_string(r.cache) + "," + std::to_string(r.last) +
            "]");
      }
    } else if (what == "ARGUMENTS") {
      json = plsql::ArgumentRows(*c);
      json.pop_back();
    } else if (what == "TRIGGERS") {
      QueryRows(c->db,
                "SELECT schema, name, timing || CASE row_level WHEN 1 THEN ' EACH ROW' ELSE ' "
                "STATEMENT' END, events, table_schema, table_name, when_text, body FROM "
                "ost_triggers ORDER BY rowid",
                add);
    } else if (what == "UNITS") {
      QueryRows(c->db,
                HasTable(c->db, "ost_plsql_errors")
                    ? "SELECT schema, name, kind, CASE WHEN EXISTS (SELECT 1 FROM ost_plsql_errors "
                      "AS e WHERE e.schema = u.schema AND e.name = u.name AND e.kind = u.kind) "
                      "THEN 'INVALID' ELSE 'VALID' END FROM ost_plsql_units AS u"
                    : "SELECT schema, name, kind, 'VALID' FROM ost_plsql_units",
                add);
      QueryRows(c->db, "SELECT schema, name, 'TRIGGER', 'VALID' FROM ost_triggers", add);
    } else if (what == "ERRORS") {
      QueryRows(c->db,
                "SELECT schema, name, kind, sequence, line, position, text FROM ost_plsql_errors",
                add);
    }
  } catch (const std::exception& e) {
    return sqlite3_result_error(ctx, e.what(), -1);
  }
  json += "]";
  sqlite3_result_text(ctx, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
}

void SequenceFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool next) {
  auto* c = static_cast<Connection::Impl*>(sqlite3_user_data(ctx));
  auto text = [&](int i) {
    const unsigned char* t = sqlite3_value_text(argv[i]);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  std::pair<std::string, std::string> key{text(0), text(1)};
  try {
    std::int64_t value;
    if (next && argc == 3) {
      // A numbered site of a row that names the sequence more than once:
      // a site after the last one drawn is the same row, any other the next.
      auto& [site, drawn] = c->row_draws[key];
      int here = sqlite3_value_int(argv[2]);
      if (here <= site || !c->currval.count(key)) {
        drawn = c->sequences->Next(key.first, key.second);
        c->currval[key] = drawn;
      }
      site = here;
      value = drawn;
    } else if (next) {
      value = c->sequences->Next(key.first, key.second);
      c->currval[key] = value;
      c->row_draws.erase(key);
    } else {
      auto it = c->currval.find(key);
      if (it == c->currval.end()) throw ora::CurrvalNotDefined(key.second);
      value = it->second;
    }
    sqlite3_result_int64(ctx, value);
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace

void Connection::Impl::Open(const std::string& file, bool create) {
  bool memory = file == ":memory:" || file.empty();
  bool fresh = memory;
  path = memory ? "" : file;
  if (memory) {
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) throw Error("Cannot open an in-memory database");
    sqlite3_busy_timeout(db, 0);
    sqlite3_extended_result_codes(db, 1);
  } else {
    internal::OpenedFile opened = internal::OpenDatabaseFile(file, create);
    db = opened.db;
    read_only = opened.read_only;
    fresh = opened.fresh;
    // A write waits for another connection's write lock (BeginWrite).
    sqlite3_busy_handler(db, internal::BusyWait, &busy_wait);
  }
  internal::Exec(db, "PRAGMA foreign_keys=OFF; PRAGMA recursive_triggers=OFF");
  functions.nls = &nls;
  functions.clock = &clock;
  RegisterOracleFunctions(db, &functions);
  sqlite3_create_function(db, "ost_user", 0, SQLITE_UTF8, this, UserFunction, nullptr, nullptr);
  sqlite3_create_function(db, "ost_one", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          SingleRowFunction, nullptr, nullptr);
  sqlite3_create_function(db, "ost_cycle_path", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          CyclePathFunction, nullptr, nullptr);
  sqlite3_create_function(db, "ost_cycle_seen", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          CycleSeenFunction, nullptr, nullptr);
  sqlite3_create_function(db, "ost_precision", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          PrecisionFunction, nullptr, nullptr);
  for (int args : {2, 3}) {
    sqlite3_create_function(
        db, "ost_nextval", args, SQLITE_UTF8, this,
        [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
          SequenceFunction(ctx, argc, argv, true);
        },
        nullptr, nullptr);
  }
  sqlite3_create_function(db, "ost_dictionary", 1, SQLITE_UTF8, this, DictionaryFunction, nullptr,
                          nullptr);
  sqlite3_create_function(
      db, "ost_currval", 2, SQLITE_UTF8, this,
      [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        SequenceFunction(ctx, argc, argv, false);
      },
      nullptr, nullptr);
  catalog = std::make_unique<internal::Catalog>(db);
  if (create && !read_only) catalog->EnsureCreated();
  sequences =
      std::make_unique<internal::SequenceStore>(db, memory ? ":memory:" : file, read_only, fresh);
  for (const internal::TableInfo* t : catalog->TempTables()) UseTempTable(*t);
}

Connection::Impl::~Impl() {
  for (Cursor::Impl* c : cursors.Snapshot()) c->Detach();
  for (Statement::Impl* s : statements.Snapshot()) {
    if (s->cursor) s->cursor->Drain();
    if (s->stmt) sqlite3_finalize(s->stmt);
    s->stmt = nullptr;
    sqlite3_finalize(s->trigger_rows);
    sqlite3_finalize(s->trigger_row);
    s->trigger_rows = s->trigger_row = nullptr;
    s->conn = nullptr;
  }
  ClearIdle();
  for (sqlite3_stmt*& st : trigger_savepoint) {
    sqlite3_finalize(st);
    st = nullptr;
  }
  for (Cursor* c : spare_cursors) DestroyKept(c);
  spare_cursors.clear();
  if (db && sqlite_tx) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sequences.reset();
  catalog.reset();
  if (db) sqlite3_close_v2(db);
}

void Connection::Impl::UseTempTable(const internal::TableInfo& t) {
  std::string key = t.SqliteName();
  auto it = temp_tables.find(key);
  if (it != temp_tables.end() && it->second == t.temp_ddl) return;
  if (it != temp_tables.end() && t.temp_ddl.rfind(it->second, 0) == 0) {
    internal::Exec(db, t.temp_ddl.substr(it->second.size()));  // indexes added since
  } else {
    if (it != temp_tables.end()) {
      // Dropped and made again by another connection: this copy is stale.
      internal::Exec(db, "DROP TABLE IF EXISTS temp." + internal::QuoteIdent(key));
    }
    internal::Exec(db, t.temp_ddl);
  }
  temp_tables[key] = t.temp_ddl;
}

// sqlite3_file_control on no schema name reads the main database.
bool Connection::Impl::CheckCatalog() {
  if (server) return false;  // the server checks its statements itself
  bool changed = catalog->Refresh();
  if (changed) {  // another connection changed the schema
    DropParses();
    ClearIdle();
  }
  version_known =
      sqlite3_file_control(db, nullptr, SQLITE_FCNTL_DATA_VERSION, &checked_version) == SQLITE_OK;
  return changed;
}

bool Connection::Impl::StillCurrentOnFile(bool opened) {
  // The data version is only read fresh when a transaction began: outside
  // one, a commit of another connection does not show in it yet.
  if (version_known && (opened || sqlite3_txn_state(db, "main") != SQLITE_TXN_NONE)) {
    unsigned int version = 0;
    if (sqlite3_file_control(db, nullptr, SQLITE_FCNTL_DATA_VERSION, &version) == SQLITE_OK &&
        version == checked_version) {
      return true;
    }
  }
  return !CheckCatalog();
}

void Connection::Impl::DropParses() {
  cache.clear();
  last_parse.reset();
}

const std::shared_ptr<Prepared>& Connection::Impl::Parse(std::string_view text) {
  bool found = false;
  if (last_parse && last_parse->text == text) {
    found = true;
  } else if (auto it = cache.find(text); it != cache.end()) {
    last_parse = it->second;
    found = true;
  }
  // Queries and DML are checked where they run; DDL, blocks and the rest
  // read the catalog as it is now, as does a text translated anew.
  if (found &&
      (last_parse->kind == StatementKind::kQuery || last_parse->kind == StatementKind::kDml)) {
    return last_parse;
  }
  if (!CheckCatalog() && found) return last_parse;
  auto p = std::make_shared<Prepared>();
  p->text = std::string(text);
  p->ast = sql::Parse(p->text);
  for (const sql::Token& t : sql::Tokenize(p->text)) {
    if (t.kind != sql::Token::Kind::kBind || p->ast.creates_unit) continue;
    if (p->bind_index.emplace(t.text, p->bind_names.size()).second) {
      p->bind_names.push_back(t.text);
    }
  }
  using K = sql::StmtKind;
  switch (p->ast.kind) {
    case K::kQuery:
      p->kind = StatementKind::kQuery;
      break;
    case K::kInsert:
    case K::kUpdate:
    case K::kDelete:
    case K::kMerge:
      p->kind = StatementKind::kDml;
      break;
    case K::kCommit:
    case K::kRollback:
    case K::kSavepoint:
      p->kind = StatementKind::kTransaction;
      break;
    case K::kAlterSession:
    case K::kSetRole:
      p->kind = StatementKind::kSession;
      break;
    case K::kBlock:
      p->kind = StatementKind::kBlock;
      break;
    default:
      p->kind = StatementKind::kDdl;
  }
  bool secret = p->ast.has_password || !p->ast.role_passwords.empty();
  // Texts built with literals would grow the cache without end: past a bound
  // it starts again (statements in use keep their own parse).
  constexpr std::size_t kCachedTexts = 2000;
  if (cache.size() >= kCachedTexts) DropParses();
  if (secret) {
    secret_parse = std::move(p);
    return secret_parse;
  }
  cache.emplace(p->text, p);
  last_parse = std::move(p);
  return last_parse;
}

internal::TranslateEnv Connection::Impl::Env(const Prepared& p,
                                             const std::vector<ValueType>& types) {
  internal::TranslateEnv env;
  env.catalog = catalog.get();
  env.source = p.text;
  env.current_schema = user;
  env.bind_names = p.bind_names;
  env.bind_types = types;
  env.bind_index = &p.bind_index;
  env.use_temp_table = [this](const internal::TableInfo& t) { UseTempTable(t); };
  env.sequence_exists = [this](const std::string& schema, const std::string& name) {
    return sequences->Exists(schema, name);
  };
  plsql::AttachStoredFunctions(*this, env);
  return env;
}

void Connection::Impl::DrainCursors() {
  if (cursors.Empty()) return;
  for (Cursor::Impl* c : cursors.Snapshot()) c->Drain();
}

void Connection::Impl::BeginWrite(bool temp_only, int wait) {
  if (read_only && !temp_only) throw ora::ReadOnlyDatabase();
  DrainCursors();
  if (wait < 0) wait = lock_wait;
  if (sqlite_tx) {
    if (!temp_only && !tx_holds_file) LockFileInTransaction(wait);
    return;
  }
  // IMMEDIATE: the write lock is taken (waited for) now, before the
  // transaction reads, so SQLite never refuses a waiting writer to keep it
  // from a deadlock.
  internal::LockWait waiting(wait);
  busy_wait = &waiting;
  int rc = sqlite3_exec(db, temp_only ? "BEGIN" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  busy_wait = nullptr;
  if ((rc & 0xff) == SQLITE_BUSY) throw wait == 0 ? ora::ResourceBusy() : ora::WaitTimedOut();
  if (rc != SQLITE_OK) throw MapError(rc, sqlite3_errmsg(db), nullptr);
  sqlite_tx = true;
  tx_holds_file = !temp_only;
}

namespace {
// A write of the file that changes nothing: it takes the file's write lock
// for the transaction it runs in.
constexpr const char* kTakeFileLock = "DELETE FROM main.ost_objects WHERE 0";
}  // namespace

void Connection::Impl::LockFileInTransaction(int wait) {
  // The transaction wrote only global temporary tables so far.
  const int state = sqlite3_txn_state(db, "main");
  internal::LockWait waiting(wait);
  if (state == SQLITE_TXN_NONE) {
    // It has not read the file: SQLite waits for the lock in the busy handler.
    busy_wait = &waiting;
    int rc = sqlite3_exec(db, kTakeFileLock, nullptr, nullptr, nullptr);
    busy_wait = nullptr;
    if ((rc & 0xff) == SQLITE_BUSY) throw wait == 0 ? ora::ResourceBusy() : ora::WaitTimedOut();
    if (rc != SQLITE_OK) throw MapError(rc, sqlite3_errmsg(db), nullptr);
    tx_holds_file = true;
    return;
  }
  // It read the file: SQLite gives the lock at once when no one holds it and
  // nothing was committed since that read, and refuses it at once otherwise
  // (a waiting reader could deadlock the holder, or write over what it did
  // not see).
  int rc = sqlite3_exec(db, kTakeFileLock, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    tx_holds_file = true;
    return;
  }
  if ((rc & 0xff) != SQLITE_BUSY) throw MapError(rc, sqlite3_errmsg(db), nullptr);
  // A savepoint of a block or of a statement with triggers would not
  // survive the restart below.
  if (wait == 0 || block_savepoints > 0 || pending_savepoint) throw ora::ResourceBusy();
  RestartForWrite(waiting);
}

void Connection::Impl::RestartForWrite(internal::LockWait& waiting) {
  // The transaction begins again, IMMEDIATE, holding the rows its temporary
  // tables have now: its reads of the file were statements already done,
  // each of which saw what was committed when it ran.
  struct Held {
    std::string name, table, insert;
    std::vector<std::vector<sqlite3_value*>> rows;
    Held() = default;
    Held(Held&&) = default;
    Held(const Held&) = delete;
    ~Held() {
      for (auto& row : rows) {
        for (sqlite3_value* v : row) sqlite3_value_free(v);
      }
    }
  };
  std::vector<Held> held;
  for (const auto& [name, ddl] : temp_tables) {
    Held& h = held.emplace_back();
    h.name = name;
    h.table = "temp." + internal::QuoteIdent(name);
    internal::Stmt read(db, "SELECT rowid, * FROM " + h.table);
    const int n = sqlite3_column_count(read.Get());
    std::string columns = "rowid", marks = "?";
    for (int i = 1; i < n; ++i) {
      columns += ", " + internal::QuoteIdent(sqlite3_column_name(read.Get(), i));
      marks += ", ?";
    }
    h.insert = "INSERT INTO " + h.table + " (" + columns + ") VALUES (" + marks + ")";
    while (read.Step()) {
      std::vector<sqlite3_value*> row;
      row.reserve(n);
      for (int i = 0; i < n; ++i)
        row.push_back(sqlite3_value_dup(sqlite3_column_value(read.Get(), i)));
      h.rows.push_back(std::move(row));
    }
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite_tx = false;
  temp_tables.clear();
  busy_wait = &waiting;
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  busy_wait = nullptr;
  const bool locked = rc == SQLITE_OK;
  const std::string refusal = locked ? "" : sqlite3_errmsg(db);
  // Refused: the transaction goes on as it was, without the lock.
  if (!locked) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite_tx = true;
  tx_holds_file = locked;
  for (const internal::TableInfo* t : catalog->TempTables()) UseTempTable(*t);
  for (Held& h : held) {
    if (!temp_tables.count(h.name)) continue;  // its definition is gone
    internal::Exec(db, "DELETE FROM " + h.table);
    internal::Stmt insert(db, h.insert);
    for (auto& row : h.rows) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        sqlite3_bind_value(insert.Get(), static_cast<int>(i) + 1, row[i]);
      }
      insert.Step();
      insert.Reset();
    }
  }
  if ((rc & 0xff) == SQLITE_BUSY) throw ora::WaitTimedOut();
  if (!locked) throw MapError(rc, refusal, nullptr);
}

void Connection::Impl::EndWrite(bool ok) {
  if (sqlite_tx && sqlite3_get_autocommit(db)) sqlite_tx = false;  // SQLite undid it all
  if (explicit_tx || !sqlite_tx) return;
  if (ok) {
    CommitWork();
  } else {
    RollbackWork();
  }
}

void Connection::Impl::CommitWork() {
  DrainCursors();
  if (server) return server->Commit();
  if (sqlite_tx) {
    // A commit that writes the database records how far the sequences went,
    // so that no value its rows may hold is handed out again.
    bool marks = sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE;
    if (marks) sequences->RecordMarks();
    int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw MapError(rc, sqlite3_errmsg(db), nullptr);
    sqlite_tx = false;
    if (marks) sequences->MarksCommitted();
  }
  for (const internal::TableInfo* t : catalog->TempTables()) {
    if (t->on_commit_delete && temp_tables.count(t->SqliteName())) {
      internal::Exec(db, "DELETE FROM temp." + internal::QuoteIdent(t->SqliteName()));
    }
  }
}

void Connection::Impl::RollbackWork() {
  DrainCursors();
  if (server) return server->Rollback();
  if (sqlite_tx) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite_tx = false;
    // Temporary tables made inside the transaction went with it.
    temp_tables.clear();
    for (const internal::TableInfo* t : catalog->TempTables()) UseTempTable(*t);
  }
}

void Connection::Impl::SettleForDdl() { CommitWork(); }

void Connection::Impl::SchemaChanged() {
  catalog->Invalidate();
  version_known = false;
  DropParses();
  ClearIdle();
}

OraError Connection::Impl::MapError(int rc, const std::string& message, const Translation* t) {
  auto table_column = [](const std::string& text) {
    // "S.T.C" → schema, table, column
    std::size_t last = text.rfind('.');
    std::size_t first = text.find('.');
    struct Parts {
      std::string schema, table, column;
    } parts;
    if (first != std::string::npos && last != first) {
      parts.schema = text.substr(0, first);
      parts.table = text.substr(first + 1, last - first - 1);
      parts.column = text.substr(last + 1);
    }
    return parts;
  };
  const std::string not_null = "NOT NULL constraint failed: ";
  const std::string unique = "UNIQUE constraint failed: ";
  const std::string check = "CHECK constraint failed: ";
  if (message.rfind(not_null, 0) == 0) {
    auto p = table_column(message.substr(not_null.size()));
    if (t && t->is_update) return ora::CannotUpdateToNull(p.schema, p.table, p.column);
    return ora::CannotInsertNull(p.schema, p.table, p.column);
  }
  if (message.rfind(unique, 0) == 0) {
    const std::string partly_null = "index '" + std::string(internal::kPartlyNullKeyPrefix);
    if (message.compare(unique.size(), partly_null.size(), partly_null) == 0 &&
        message.back() == '\'') {
      std::size_t from = unique.size() + partly_null.size();
      return ora::UniqueViolated(message.substr(from, message.size() - from - 1));
    }
    std::vector<std::string> cols;
    std::string schema, table;
    std::string rest = message.substr(unique.size());
    std::size_t start = 0;
    while (start < rest.size()) {
      std::size_t comma = rest.find(", ", start);
      auto p = table_column(rest.substr(start, comma == std::string::npos ? comma : comma - start));
      schema = p.schema;
      table = p.table;
      cols.push_back(p.column);
      if (comma == std::string::npos) break;
      start = comma + 2;
    }
    for (const internal::ConstraintInfo& c : catalog->Constraints(schema, table)) {
      if ((c.kind == 'P' || c.kind == 'U' || c.kind == 'I') && c.columns == cols) {
        return ora::UniqueViolated(c.schema + "." + c.name);
      }
    }
    return ora::UniqueViolated(schema + ".UNKNOWN");
  }
  if (message.rfind(check, 0) == 0) return ora::CheckViolated(message.substr(check.size()));
  OraError mapped = internal::MapSqliteError(db, rc, message);
  if (mapped.Code() != 600) return mapped;
  // What SQLite refuses in the text written for a user's statement is a
  // statement's fault Oracle names, or one the engine does not run.
  static const std::pair<const char*, int> kRefusals[] = {
      {"misuse of aggregate", 934},
      {"aggregate functions are not allowed", 934},
      {"misuse of window function", 30483},
      {"wrong number of arguments to function", 909},
      {"ambiguous column name", 918},
      {"ORDER BY term out of range", 1785},
      {"1st ORDER BY term does not match", 1785},
      {"do not have the same number of result columns", 1789},
  };
  const std::string returns = "sub-select returns ";
  if (message.rfind(returns, 0) == 0) {
    // "sub-select returns N columns - expected M": a row of M values.
    std::size_t expected = message.find("expected ");
    long got = std::strtol(message.c_str() + returns.size(), nullptr, 10);
    long want = expected == std::string::npos
                    ? 0
                    : std::strtol(message.c_str() + expected + 9, nullptr, 10);
    return got < want ? ora::NotEnoughValues() : ora::TooManyValues();
  }
  for (const auto& [text, code] : kRefusals) {
    if (message.find(text) != std::string::npos) return ora::ByCode(code);
  }
  const int primary = rc & 0xff;
  if (primary == SQLITE_ERROR || primary == SQLITE_TOOBIG || primary == SQLITE_RANGE ||
      primary == SQLITE_MISMATCH || primary == SQLITE_CONSTRAINT) {
    return ora::Unimplemented(message);
  }
  return mapped;
}

void Connection::Impl::RunOther(const Prepared& p) {
  if (server) return server->RunOther(p);
  const sql::Statement& st = p.ast;
  switch (st.kind) {
    case sql::StmtKind::kCommit:
      CommitWork();
      return;
    case sql::StmtKind::kRollback:
      if (!st.savepoint.empty()) {
        if (!sqlite_tx) throw ora::SavepointNeverEstablished(st.savepoint);
        DrainCursors();
        int rc = sqlite3_exec(db, ("ROLLBACK TO " + internal::QuoteIdent(st.savepoint)).c_str(),
                              nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) throw ora::SavepointNeverEstablished(st.savepoint);
        return;
      }
      RollbackWork();
      return;
    case sql::StmtKind::kSavepoint:
      if (!explicit_tx) return;  // autocommit: every statement is its own transaction
      BeginWrite(read_only);     // a read-only database keeps savepoints of nothing
      internal::Exec(db, "SAVEPOINT " + internal::QuoteIdent(st.savepoint));
      return;
    case sql::StmtKind::kAlterSession:
      internal::RunAlterSession(*this, st);
      return;
    case sql::StmtKind::kSetRole:
      internal::RunSetRole(*this, st);
      return;
    case sql::StmtKind::kBlock:
      throw ora::PlsqlUnsupported();
    default:
      internal::RunDdl(*this, p);
  }
}

// ---------------------------------------------------------------------------
// Connection

Connection::Connection(Session& session, std::unique_ptr<Impl> impl)
    : session_(&session), impl_(std::move(impl)) {
  impl_->owner = this;
}
Connection::~Connection() = default;

const std::string& Connection::Path() const { return impl_->path; }
const std::string& Connection::User() const { return impl_->user; }
const std::vector<std::string>& Connection::EnabledRoles() const { return impl_->roles; }
const NlsSettings& Connection::Nls() const { return impl_->nls; }
void Connection::SetNls(const NlsSettings& nls) { impl_->nls = nls; }
Connection::PackageState& Connection::Packages() { return impl_->packages; }

std::unique_ptr<Statement> Connection::Prepare(std::string_view sql) {
  // The statement released last, when it is of this text (a text prepared
  // again and again), needs no parse lookup.
  std::vector<Impl::Spare>& spares = impl_->spare_statements;
  std::unique_ptr<Statement> statement;
  if (!spares.empty() && spares.back().prepared->text == sql) {
    statement.reset(spares.back().statement);
    spares.pop_back();
  } else {
    statement = impl_->TakeStatement(impl_->Parse(sql));
    impl_->secret_parse.reset();  // the statement holds it now
  }
  Statement::Impl& impl = *statement->impl_;
  const Prepared& p = *impl.prepared;
  if ((p.kind == StatementKind::kQuery || p.kind == StatementKind::kDml) &&
      p.translations.empty()) {
    // Names are checked now, as Oracle checks them when it parses (a text
    // with a translation was checked against the same catalog). The binds
    // have no type yet: a type error there may vanish once they are bound
    // (TRUNC(:d) of a DATE), so it is left to the run, which translates
    // with the binds' types. A server prepares the guess, folding its
    // constants (TRUNC(:d, 'MM') taken for a number) and choosing among its
    // functions: there only a name it does not know fails now, and a query
    // whose names the connection's catalogue answers is not sent before its
    // first run (the run's prepare is the statement's only one).
    for (bool again = false;; again = true) {
      try {
        impl.CheckNames();
      } catch (const OraError& e) {
        // Checked against what the connection knew of the tables before
        // another session's DDL was told of: checked again on what it is.
        if (!again && impl_->server && impl_->server->HeardChangesNow()) {
          impl.Renew();
          continue;
        }
        bool typed = impl_->server ? e.Code() != 942 && e.Code() != 904 : e.Code() == 932;
        if (!typed || impl.prepared->bind_names.empty()) throw;
      }
      break;
    }
  }
  return statement;
}

std::int64_t Connection::Execute(std::string_view sql) { return Prepare(sql)->Execute(); }

std::unique_ptr<Cursor> Connection::Query(std::string_view sql) { return Prepare(sql)->Open(); }

bool Connection::InTransaction() const { return impl_->explicit_tx; }

void Connection::StartTransaction() {
  if (impl_->explicit_tx) throw Error("Transaction already active");
  impl_->explicit_tx = true;
}

void Connection::Commit() {
  impl_->CommitWork();
  impl_->explicit_tx = false;
}

void Connection::Rollback() {
  impl_->RollbackWork();
  impl_->explicit_tx = false;
}

void Connection::Cancel() {
  impl_->cancel_requested = true;
  if (impl_->db) sqlite3_interrupt(impl_->db);
  if (impl_->server) impl_->server->Cancel();
}

}  // namespace engine
