// Sessions, connections, statements, cursors and transactions (engine.h).
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include "database_file.h"
#include "impl.h"
#include "ora_errors.h"
#include "password.h"
#include "plsql/runtime.h"
#include "rtl/config.h"
#include "sql/parser.h"
#include "sqlite_util.h"

namespace engine {

using internal::Prepared;
using internal::Translation;

// ---------------------------------------------------------------------------
// Values

Value Value::Text(std::string x) {
  Value v;
  v.type_ = ValueType::kText;
  if (!x.empty()) {
    new (&v.storage_.text) std::string(std::move(x));
    v.held_ = Held::kText;
  }
  return v;
}
Value Value::BlobOf(Blob x) {
  Value v;
  v.type_ = ValueType::kBlob;
  new (&v.storage_.blob) Blob(std::move(x));
  v.held_ = Held::kBlob;
  return v;
}

void Value::CopyStorage(const Value& other) {
  if (other.held_ == Held::kText) {
    new (&storage_.text) std::string(other.storage_.text);
  } else {
    new (&storage_.blob) Blob(other.storage_.blob);
  }
}

void Value::MoveStorage(Value& other) noexcept {
  if (other.held_ == Held::kText) {
    new (&storage_.text) std::string(std::move(other.storage_.text));
  } else {
    new (&storage_.blob) Blob(std::move(other.storage_.blob));
  }
  other.DropStorage();
}

void Value::DropStorage() noexcept {
  if (held_ == Held::kText) {
    storage_.text.~basic_string();
  } else {
    storage_.blob.~vector();
  }
  held_ = Held::kNone;
}

bool Value::operator==(const Value& other) const {
  if (type_ != other.type_ || held_ != other.held_) return false;
  switch (held_) {
    case Held::kNone:
      return true;
    case Held::kInteger:
      return scalar_.integer == other.scalar_.integer;
    case Held::kReal:
      return scalar_.real == other.scalar_.real;
    case Held::kText:
      return storage_.text == other.storage_.text;
    case Held::kBlob:
      return storage_.blob == other.storage_.blob;
  }
  return false;
}

namespace {
[[noreturn]] void WrongKind() { throw Error("Value is NULL or of another type"); }
}  // namespace

std::int64_t Value::AsInteger() const {
  if (held_ == Held::kInteger) return scalar_.integer;
  if (held_ == Held::kReal && type_ == ValueType::kFloat) {
    double d = scalar_.real;
    if (std::floor(d) == d && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
  }
  WrongKind();
}
double Value::AsFloat() const {
  if (held_ == Held::kInteger) return static_cast<double>(scalar_.integer);
  if (held_ == Held::kReal && type_ == ValueType::kFloat) return scalar_.real;
  WrongKind();
}
const std::string& Value::AsText() const {
  if (held_ == Held::kText) return storage_.text;
  WrongKind();
}
double Value::AsDate() const {
  if (held_ == Held::kReal && type_ == ValueType::kDate) return scalar_.real;
  WrongKind();
}
const Blob& Value::AsBlob() const {
  if (held_ == Held::kBlob) return storage_.blob;
  WrongKind();
}

// Reads binds and fills a row's values in place, so that fetching reuses
// their storage.
struct internal::ValueAccess {
  using Held = Value::Held;
  static Held HeldOf(const Value& v) { return v.held_; }
  static std::int64_t Integer(const Value& v) { return v.scalar_.integer; }
  static double Real(const Value& v) { return v.scalar_.real; }
  static const std::string& Text(const Value& v) { return v.storage_.text; }
  static const Blob& Bytes(const Value& v) { return v.storage_.blob; }
  static void SetNull(Value& v, ValueType type) {
    if (v.held_ >= Held::kText) v.DropStorage();
    v.type_ = type;
    v.held_ = Held::kNone;
  }
  static void SetInteger(Value& v, std::int64_t x) {
    if (v.held_ >= Held::kText) v.DropStorage();
    v.type_ = ValueType::kInteger;
    v.held_ = Held::kInteger;
    v.scalar_.integer = x;
  }
  static void SetDouble(Value& v, ValueType type, double x) {
    if (v.held_ >= Held::kText) v.DropStorage();
    v.type_ = type;
    v.held_ = Held::kReal;
    v.scalar_.real = x;
  }
  static void SetText(Value& v, const unsigned char* text, int bytes) {
    if (bytes <= 0) {
      SetNull(v, ValueType::kText);
      return;
    }
    v.type_ = ValueType::kText;
    auto size = static_cast<std::size_t>(bytes);
    if (v.held_ == Held::kText) {
      // A text as long as the one before (codes, names of a column) is
      // copied over it without going through assign.
      std::string& s = v.storage_.text;
      if (s.size() == size) {
        std::memcpy(s.data(), text, size);
      } else {
        s.assign(reinterpret_cast<const char*>(text), size);
      }
      return;
    }
    if (v.held_ == Held::kBlob) v.DropStorage();
    new (&v.storage_.text) std::string(reinterpret_cast<const char*>(text), size);
    v.held_ = Held::kText;
  }
};

const char* OraTypeName(OraType type) {
  switch (type) {
    case OraType::kVarchar2:
      return "VARCHAR2";
    case OraType::kChar:
      return "CHAR";
    case OraType::kNumber:
      return "NUMBER";
    case OraType::kDate:
      return "DATE";
    case OraType::kBlob:
      return "BLOB";
    case OraType::kClob:
      return "CLOB";
    case OraType::kRowid:
      return "ROWID";
  }
  return "";
}

std::string ValueToText(const Value& value, const NlsSettings& nls) {
  if (value.IsNull()) return {};
  switch (value.Type()) {
    case ValueType::kInteger:
      return NumberToText(Number(value.AsInteger()), nls);
    case ValueType::kFloat:
      return NumberToText(Number(value.AsFloat()), nls);
    case ValueType::kDate:
      return FormatDate(value.AsDate(), nls.date_format, nls);
    case ValueType::kBlob: {
      static const char* digits = "0123456789ABCDEF";
      std::string out;
      for (std::uint8_t b : value.AsBlob()) {
        out += digits[b >> 4];
        out += digits[b & 15];
      }
      return out;
    }
    default:
      return value.AsText();
  }
}

// ---------------------------------------------------------------------------
// The server clock

namespace {
struct ClockState {
  enum class Mode { kMachine, kFixed, kRunning } mode = Mode::kMachine;
  double base = 0;
  std::chrono::steady_clock::time_point started;
};
ClockState& TheClock() {
  static ClockState state;
  return state;
}
}  // namespace

void SetServerTime(double date) {
  TheClock().mode = ClockState::Mode::kFixed;
  TheClock().base = date;
}
void SetServerTimeRunning(double date) {
  TheClock().mode = ClockState::Mode::kRunning;
  TheClock().base = date;
  TheClock().started = std::chrono::steady_clock::now();
}
void ResetServerTime() { TheClock().mode = ClockState::Mode::kMachine; }
double ServerTime() {
  const ClockState& c = TheClock();
  switch (c.mode) {
    case ClockState::Mode::kFixed:
      return c.base;
    case ClockState::Mode::kRunning: {
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - c.started).count();
      return c.base + std::floor(seconds) / 86400.0;
    }
    default:
      return SystemNow();
  }
}

// ---------------------------------------------------------------------------
// Sessions

namespace {
std::map<std::string, std::unique_ptr<Session>, std::less<>>& Sessions() {
  static std::map<std::string, std::unique_ptr<Session>, std::less<>> sessions;
  return sessions;
}
}  // namespace

Session& Session::Default() {
  auto& sessions = Sessions();
  auto it = sessions.find("Default");
  if (it == sessions.end()) {
    it = sessions.emplace("Default", std::unique_ptr<Session>(new Session("Default"))).first;
  }
  return *it->second;
}

Session& Session::Create(std::string name) {
  Default();
  auto& sessions = Sessions();
  if (sessions.count(name)) throw Error("Session name " + name + " already exists");
  std::string key = name;
  return *sessions.emplace(key, std::unique_ptr<Session>(new Session(std::move(name))))
              .first->second;
}

Session* Session::Find(std::string_view name) {
  Default();
  auto it = Sessions().find(name);
  return it == Sessions().end() ? nullptr : it->second.get();
}

bool Session::Owns(const Connection& connection) const { return connection.session_ == this; }

const char* Session::ForeignHandleMessage() {
  return "Database handle owned by a different session";
}

namespace {
std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

std::unique_ptr<Connection> Session::OpenTrusted(const std::string& path, std::string_view user) {
  auto impl = std::make_unique<Connection::Impl>();
  impl->session = this;
  impl->user = UpperAscii(user);
  impl->Open(path, true);
  if (!impl->catalog->UserExists(impl->user)) throw ora::InvalidLogon();
  return std::unique_ptr<Connection>(new Connection(*this, std::move(impl)));
}

std::unique_ptr<Connection> Session::Logon(std::string_view server, std::string_view user,
                                           std::string_view password) {
  const rtl::Configuration& config = rtl::Configuration::Current();
  std::optional<std::string> path;
  for (const std::string& key : config.Keys("databases")) {
    if (UpperAscii(key) == UpperAscii(server)) path = config.Value("databases", key);
  }
  if (!path || path->empty()) throw ora::UnknownService();
  auto impl = std::make_unique<Connection::Impl>();
  impl->session = this;
  impl->user = UpperAscii(user);
  std::optional<std::pair<std::string, std::string>> credentials;
  impl->Open(*path, false);  // ORA-01034 with the path and the reason
  try {
    credentials = impl->catalog->Credentials("ost_users", impl->user);
  } catch (const Error&) {
    throw ora::NotAvailable("the file " + *path + " is not a database of this engine");
  }
  if (!credentials || !internal::CheckPassword(password, credentials->first, credentials->second)) {
    throw ora::InvalidLogon();
  }
  return std::unique_ptr<Connection>(new Connection(*this, std::move(impl)));
}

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

// ost_dictionary('SEQUENCES' | 'UNITS'): the rows of the dictionary views
// kept outside the catalog tables (the sequence file; the stored program
// units), as a JSON array of arrays that json_each reads, current at each run:
// [owner, name, min, max, increment, cycle 'Y'/'N', cache, last] and
// [owner, name, type].
void DictionaryFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* c = static_cast<Connection::Impl*>(sqlite3_user_data(ctx));
  const unsigned char* what = sqlite3_value_text(argv[0]);
  std::string json = "[";
  auto add = [&](const std::string& row) { json += (json.size() > 1 ? "," : "") + row; };
  try {
    if (what && std::string(reinterpret_cast<const char*>(what)) == "SEQUENCES") {
      for (const auto& r : c->sequences->List()) {
        add("[" + JsonString(r.schema) + "," + JsonString(r.name) + "," + std::to_string(r.min) +
            "," + std::to_string(r.max) + "," + std::to_string(r.increment) + ",\"" +
            (r.cycle ? "Y" : "N") + "\"," + std::to_string(r.cache) + "," + std::to_string(r.last) +
            "]");
      }
    } else {
      sqlite3_stmt* st = nullptr;
      // The table exists once a first unit was stored.
      if (sqlite3_prepare_v2(c->db, "SELECT schema, name, kind FROM ost_plsql_units", -1, &st,
                             nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
          auto text = [&](int i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
          };
          add("[" + JsonString(text(0)) + "," + JsonString(text(1)) + "," + JsonString(text(2)) +
              "]");
        }
      }
      sqlite3_finalize(st);
    }
  } catch (const std::exception& e) {
    return sqlite3_result_error(ctx, e.what(), -1);
  }
  json += "]";
  sqlite3_result_text(ctx, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
}

void SequenceFunction(sqlite3_context* ctx, sqlite3_value** argv, bool next) {
  auto* c = static_cast<Connection::Impl*>(sqlite3_user_data(ctx));
  auto text = [&](int i) {
    const unsigned char* t = sqlite3_value_text(argv[i]);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  std::pair<std::string, std::string> key{text(0), text(1)};
  try {
    std::int64_t value;
    if (next) {
      value = c->sequences->Next(key.first, key.second);
      c->currval[key] = value;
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
  }
  internal::Exec(db, "PRAGMA foreign_keys=OFF; PRAGMA recursive_triggers=OFF");
  functions.nls = &nls;
  functions.clock = &clock;
  RegisterOracleFunctions(db, &functions);
  sqlite3_create_function(db, "ost_user", 0, SQLITE_UTF8, this, UserFunction, nullptr, nullptr);
  sqlite3_create_function(db, "ost_one", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          SingleRowFunction, nullptr, nullptr);
  sqlite3_create_function(db, "ost_precision", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          PrecisionFunction, nullptr, nullptr);
  sqlite3_create_function(
      db, "ost_nextval", 2, SQLITE_UTF8, this,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) { SequenceFunction(ctx, argv, true); },
      nullptr, nullptr);
  sqlite3_create_function(db, "ost_dictionary", 1, SQLITE_UTF8, this, DictionaryFunction, nullptr,
                          nullptr);
  sqlite3_create_function(
      db, "ost_currval", 2, SQLITE_UTF8, this,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) { SequenceFunction(ctx, argv, false); },
      nullptr, nullptr);
  catalog = std::make_unique<internal::Catalog>(db);
  if (create && !read_only) catalog->EnsureCreated();
  sequences =
      std::make_unique<internal::SequenceStore>(db, memory ? ":memory:" : file, read_only, fresh);
  for (const internal::TableInfo* t : catalog->TempTables()) UseTempTable(*t);
}

namespace {
// Ends an interface object the connection kept (its destroying delete would
// keep it again).
template <typename T>
[[gnu::noinline]] void DestroyKept(T* object) {
  object->~T();
  ::operator delete(object);
}
}  // namespace

Connection::Impl::~Impl() {
  for (Cursor::Impl* c : cursors.Snapshot()) c->Detach();
  for (Statement::Impl* s : statements.Snapshot()) {
    if (s->cursor) s->cursor->Drain();
    if (s->stmt) sqlite3_finalize(s->stmt);
    s->stmt = nullptr;
    s->conn = nullptr;
  }
  ClearIdle();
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
    if (t.kind != sql::Token::Kind::kBind) continue;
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

void Connection::Impl::BeginWrite(bool temp_only) {
  if (read_only && !temp_only) throw ora::ReadOnlyDatabase();
  DrainCursors();
  if (sqlite_tx) return;
  int rc = sqlite3_exec(db, temp_only ? "BEGIN" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw MapError(rc, sqlite3_errmsg(db), nullptr);
  sqlite_tx = true;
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

bool Connection::Impl::KeepStatement(Statement* statement) {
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
  for (Value& v : s->binds) internal::ValueAccess::SetNull(v, ValueType::kNull);
  s->ResetBinds();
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

bool Connection::Impl::KeepCursor(Cursor* cursor, Statement::Impl* owner) {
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
  return internal::MapSqliteError(db, rc, message);
}

void Connection::Impl::RunOther(const Prepared& p) {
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
    // with a translation was checked against the same catalog).
    impl.Translate();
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

void Statement::Impl::Renew() {
  Release();
  translation.reset();
  translation_types.clear();
  prepared = Live(conn).Parse(prepared->text);
  conn->secret_parse.reset();
}

namespace {
void BindOne(sqlite3_stmt* stmt, int i, const Value& v) {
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

void Statement::Impl::BindTo(sqlite3_stmt* target, int count) {
  if (target == stmt && !translation->parameter_binds.empty()) {
    const std::vector<int>& map = translation->parameter_binds;
    for (std::size_t i = 0; i < map.size(); ++i) {
      BindOne(target, static_cast<int>(i + 1), binds[static_cast<std::size_t>(map[i])]);
    }
    return;
  }
  for (int i = 1; i <= count && i <= static_cast<int>(binds.size()); ++i) {
    BindOne(target, i, binds[static_cast<std::size_t>(i - 1)]);
  }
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

void Statement::Impl::ThrowNotAllBound() { throw OraError(1008, "not all variables bound"); }

const Value& Statement::BindValue(std::string_view name) const {
  std::string upper = UpperAscii(name);
  const auto& index = impl_->prepared->bind_index;
  if (auto it = index.find(upper); it != index.end()) return impl_->binds[it->second];
  throw Error("Bind variable not found: " + upper);
}

std::vector<ColumnDesc> Statement::Describe() {
  if (impl_->prepared->kind != StatementKind::kQuery) return {};
  if (Live(impl_->conn).CheckCatalog()) impl_->Renew();
  impl_->Translate();
  return impl_->translation->columns;
}

std::unique_ptr<Cursor> Statement::Open() {
  if (impl_->prepared->kind != StatementKind::kQuery) {
    throw Error("The statement is not a query");
  }
  Connection::Impl& c = Live(impl_->conn);
  if (impl_->cursor) impl_->cursor->Drain();
  for (bool retry = false;; retry = true) {
    impl_->Ready();
    impl_->BindAll();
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
    cursor->stmt = impl_->stmt;
    // A cursor taken back from this statement mostly has its translation
    // already (copying a shared_ptr costs two atomic operations).
    if (cursor->translation != impl_->translation) cursor->translation = impl_->translation;
    impl_->cursor = cursor;
    c.cursors.Add(cursor);
    // The first row is read now so that errors of the query surface at
    // Open; its read transaction tells whether the translation is current.
    bool current;
    try {
      cursor->first_pending = cursor->StepInto(cursor->row);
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
  impl_->BindAll();
  const Translation& t = *impl_->translation;
  // A MERGE is two steps; in an explicit transaction a savepoint keeps it one
  // statement (outside one, the failure rolls the whole write back anyway).
  bool two_steps = !t.second_sql.empty();
  if (two_steps) internal::Exec(c.db, "SAVEPOINT ost_merge");
  auto fail = [&](int rc, const std::string& message) {
    OraError error = c.MapError(rc, message, &t);
    if (two_steps) {
      sqlite3_exec(c.db, "ROLLBACK TO ost_merge; RELEASE ost_merge", nullptr, nullptr, nullptr);
    }
    c.EndWrite(false);
    return error;
  };
  int rc = sqlite3_step(impl_->stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::string message = sqlite3_errmsg(c.db);
    sqlite3_reset(impl_->stmt);
    impl_->stmt_stepped = false;
    throw fail(rc, message);
  }
  std::int64_t changes = sqlite3_changes64(c.db);
  sqlite3_reset(impl_->stmt);
  impl_->stmt_stepped = false;
  if (two_steps) {
    sqlite3_stmt* second = nullptr;
    rc = sqlite3_prepare_v2(c.db, t.second_sql.c_str(), -1, &second, nullptr);
    if (rc == SQLITE_OK) {
      impl_->BindTo(second, sqlite3_bind_parameter_count(second));
      rc = sqlite3_step(second);
    }
    std::string message = sqlite3_errmsg(c.db);
    sqlite3_finalize(second);
    if (rc != SQLITE_DONE) throw fail(rc, message);
    changes += sqlite3_changes64(c.db);
    internal::Exec(c.db, "RELEASE ost_merge");
  }
  c.EndWrite(true);
  return changes;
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

Cursor::Impl::~Impl() { Detach(); }

namespace {

// The common kinds of column values set in place; false for the others.
// The column is read through its sqlite3_value once, rather than through a
// sqlite3_column_* call (each taking the connection's mutex) per property:
// the connection is opened without a mutex and used from one thread.
bool FastColumnValue(sqlite3_stmt* stmt, int i, OraType type, Value& out) {
  using A = internal::ValueAccess;
  sqlite3_value* value = sqlite3_column_value(stmt, i);
  int stored = sqlite3_value_type(value);
  switch (type) {
    case OraType::kNumber:
      if (stored == SQLITE_INTEGER) {
        A::SetInteger(out, sqlite3_value_int64(value));
        return true;
      }
      if (stored == SQLITE_FLOAT) {
        // An integral NUMBER reads as an integer, whatever SQLite kept.
        double d = sqlite3_value_double(value);
        if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
          A::SetInteger(out, static_cast<std::int64_t>(d));
        } else {
          A::SetDouble(out, ValueType::kFloat, d);
        }
        return true;
      }
      if (stored == SQLITE_NULL) {
        A::SetNull(out, ValueType::kFloat);
        return true;
      }
      return false;
    case OraType::kDate:
      if (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER) {
        A::SetDouble(out, ValueType::kDate, sqlite3_value_double(value));
        return true;
      }
      if (stored == SQLITE_NULL) {
        A::SetNull(out, ValueType::kDate);
        return true;
      }
      return false;
    case OraType::kVarchar2:
    case OraType::kChar:
    case OraType::kClob:
      if (stored == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_value_text(value);
        if (!text) return false;  // out of memory: left to the general conversion
        A::SetText(out, text, sqlite3_value_bytes(value));
        return true;
      }
      if (stored == SQLITE_NULL) {
        A::SetNull(out, ValueType::kText);
        return true;
      }
      return false;
    default:
      return false;
  }
}

[[gnu::cold]] Value ColumnValue(sqlite3_stmt* stmt, int i, const ColumnDesc& desc,
                                const NlsSettings& nls) {
  int type = sqlite3_column_type(stmt, i);
  auto text = [&]() {
    const unsigned char* t = sqlite3_column_text(stmt, i);
    return std::string(reinterpret_cast<const char*>(t),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
  };
  switch (desc.type) {
    case OraType::kNumber:
      if (type == SQLITE_NULL) return Value::Null(ValueType::kFloat);
      if (type == SQLITE_INTEGER) return Value::Integer(sqlite3_column_int64(stmt, i));
      if (type == SQLITE_FLOAT) {
        double d = sqlite3_column_double(stmt, i);
        if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
          return Value::Integer(static_cast<std::int64_t>(d));
        }
        return Value::Float(d);
      }
      {
        Number n = ParseNumber(text(), nls);
        if (auto* v = std::get_if<std::int64_t>(&n)) return Value::Integer(*v);
        return Value::Float(std::get<double>(n));
      }
    case OraType::kDate:
      if (type == SQLITE_NULL) return Value::Null(ValueType::kDate);
      if (type == SQLITE_TEXT) return Value::Text(text());
      return Value::Date(sqlite3_column_double(stmt, i));
    case OraType::kBlob: {
      if (type == SQLITE_NULL) return Value::Null(ValueType::kBlob);
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
      return Value::BlobOf(Blob(p, p + sqlite3_column_bytes(stmt, i)));
    }
    default:
      if (type == SQLITE_NULL) return Value::Null(ValueType::kText);
      if (type == SQLITE_INTEGER) {
        return Value::Text(NumberToText(Number(sqlite3_column_int64(stmt, i)), nls));
      }
      if (type == SQLITE_FLOAT) {
        return Value::Text(NumberToText(Number(sqlite3_column_double(stmt, i)), nls));
      }
      return Value::Text(text());
  }
}
}  // namespace

bool Cursor::Impl::StepInto(std::vector<Value>& out) {
  if (!stmt) return false;
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) return Finish(rc);
  const std::vector<OraType>& types = translation->column_types;
  std::size_t count = types.size();
  if (out.size() != count) [[unlikely]]
    Resize(out, count);
  for (std::size_t i = 0; i < count; ++i) {
    int column = static_cast<int>(i);
    if (!FastColumnValue(stmt, column, types[i], out[i])) [[unlikely]] {
      out[i] = ColumnValue(stmt, column, Columns()[i], conn->nls);
    }
  }
  return true;
}

void Cursor::Impl::Resize(std::vector<Value>& out, std::size_t count) { out.resize(count); }

bool Cursor::Impl::Finish(int rc) {
  std::string message = rc == SQLITE_DONE ? "" : sqlite3_errmsg(conn->db);
  Connection::Impl* c = conn;
  ReleaseStmt();
  if (owner && owner->cursor == this) owner->cursor = nullptr;
  owner = nullptr;
  if (rc != SQLITE_DONE) throw c->MapError(rc, message, translation.get());
  return false;
}

void Cursor::Impl::Drain() {
  std::vector<Value> r;
  while (stmt && StepInto(r)) buffered.push_back(r);
}

const std::vector<ColumnDesc>& Cursor::Columns() const { return impl_->Columns(); }

bool Cursor::Next() {
  Impl& c = *impl_;
  if (c.first_pending) {  // read at Open, already in `row`
    c.first_pending = false;
    c.has_row = true;
    return true;
  }
  if (c.buffered_next < c.buffered.size()) {
    c.row = std::move(c.buffered[c.buffered_next++]);
    if (c.buffered_next == c.buffered.size()) {
      c.buffered.clear();
      c.buffered_next = 0;
    }
    c.has_row = true;
    return true;
  }
  c.has_row = c.StepInto(c.row);
  return c.has_row;
}

const Value& Cursor::Get(std::size_t index) const {
  if (!impl_->has_row) throw Error("No current row");
  if (index >= impl_->row.size()) throw Error("Column index out of range");
  return impl_->row[index];
}

const std::vector<Value>& Cursor::Row() const {
  if (!impl_->has_row) throw Error("No current row");
  return impl_->row;
}

void Cursor::Close() {
  impl_->buffered.clear();
  impl_->buffered_next = 0;
  impl_->first_pending = false;
  impl_->has_row = false;
  impl_->Detach();
}

}  // namespace engine
