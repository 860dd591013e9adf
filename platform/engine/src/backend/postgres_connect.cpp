// Connecting to the server and logging on (postgres.h): the connection
// string, the logon, the session's setup, the engine's objects in a new
// database, roles, and the bound on every wait for the server's answer.
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>

#include "backend/postgres.h"
#include "ora_errors.h"
#include "password.h"
#include "rtl/config.h"

namespace engine::internal {

bool IsServerDatabase(std::string_view database) {
  if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) return true;
  if (database.find('=') == std::string_view::npos) return false;
  // key=value: every key one libpq knows.
  std::string text(database);
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
  if (error) PQfreemem(error);
  if (!options) return false;
  PQconninfoFree(options);
  return true;
}

std::string ServerDatabaseName(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  if (error) PQfreemem(error);
  if (!options) return "";
  std::string out;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val || std::string(o->keyword) == "password") continue;
    out += (out.empty() ? "" : " ") + std::string(o->keyword) + "=" + o->val;
  }
  PQconninfoFree(options);
  return out;
}

namespace {

// Whether the server is a hot standby (a replica in recovery, read-only).
// Servers from 14 on say it at the connection's start; older ones are asked
// (a failure to answer leaves it to the session's setup to fail).
bool InHotStandby(PGconn* pg) {
  if (const char* standby = PQparameterStatus(pg, "in_hot_standby")) {
    return std::string_view(standby) == "on";
  }
  PGresult* r = PQexec(pg, "SELECT pg_is_in_recovery()");
  bool standby = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                 std::string_view(PQgetvalue(r, 0, 0)) == "t";
  PQclear(r);
  return standby;
}

}  // namespace

namespace postgres {

void Postgres::Setup(bool create) {
  // One round trip. Prepared statements keep the plan of their first run
  // (as Oracle shares a cursor's plan), rather than planning every run anew
  // with its values: a host's list over twenty tables takes the server
  // longer to plan than to run. No JIT: the statements the engine writes
  // (correlated sub-queries, stored functions) are estimated far above the
  // server's JIT thresholds while they read a few hundred rows, and
  // compiling one costs seconds (the order list: 12.2 s with JIT, 0.1 s
  // without, under 16 clerks).
  std::vector<std::string> setup = {
      "SET lock_timeout = " + std::to_string(c_.lock_wait * 1000), "SET datestyle = 'ISO, YMD'",
      "SET client_min_messages = warning", "SET extra_float_digits = 3",
      "SET standard_conforming_strings = on", "SET plan_cache_mode = force_generic_plan",
      "SET jit = off",
      // The user the USER_ dictionary views show.
      "SET ost.oracle_user = " + pg::Literal(c_.user)};
  // A hot standby (a replica in recovery) refuses LISTEN as it refuses
  // every write: its sessions read, as on Oracle's read-only standby. The
  // primary's notifications never reach a replica: a session there keeps
  // the descriptions of tables it read until it connects again.
  if (!InHotStandby(pg_)) setup.push_back("LISTEN ost_ddl");
  // A database the engine prepared has its functions at their version:
  // ost.version's text, read by its oid (no function and no schema read as
  // none), in the set-up's round trip.
  PGresult* version = nullptr;
  PrepareSavepoints(setup,
                    create ? "SELECT prosrc FROM pg_proc WHERE oid = "
                             "to_regprocedure('ost.version()')"
                           : nullptr,
                    &version);
  Result held(version);
  cancel_ = PQgetCancel(pg_);
  if (!create) return;
  if (PQntuples(held.r) == 1 && std::string_view(PQgetvalue(held.r, 0, 0)) ==
                                    std::string(" SELECT ") + kServerFunctionsVersion + " ") {
    return;
  }
  Run(std::string(kServerFunctions) + pg::DateRoundingFunctions() +
      "CREATE OR REPLACE FUNCTION ost.version() RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT " +
      kServerFunctionsVersion + " $$;");
  // A user who logs on runs the statements the engine writes, which call
  // these functions and read its tables (triggers, units, the dictionary),
  // with the server's check of the privileges (a trusted open skips it).
  Run("GRANT USAGE ON SCHEMA ost TO PUBLIC; GRANT SELECT ON ALL TABLES IN SCHEMA ost TO PUBLIC; "
      "GRANT USAGE ON ALL SEQUENCES IN SCHEMA ost TO PUBLIC; "
      "REVOKE ALL ON ost.role_passwords FROM PUBLIC");
  for (const char* user : {"SYS", "SYSTEM"}) {
    std::string ident = pg::Ident(user);
    if (!ExistsQuery("SELECT 1 FROM pg_roles WHERE rolname = $1", {user})) {
      Run("CREATE ROLE " + ident + " NOLOGIN");
    }
    Run("CREATE SCHEMA IF NOT EXISTS " + ident + " AUTHORIZATION " + ident);
  }
}

bool Postgres::UserExists(const std::string& user) {
  return ExistsQuery(
      "SELECT 1 FROM pg_namespace n JOIN pg_roles r ON r.rolname = n.nspname WHERE n.nspname = $1",
      {user});
}

void Postgres::SetRole(const sql::Statement& st) {
  if (st.role_none) {
    c_.roles.clear();
    return;
  }
  std::vector<std::string> roles;
  for (std::size_t i = 0; i < st.role_names.size(); ++i) {
    const std::string& role = st.role_names[i];
    if (!ExistsQuery("SELECT 1 FROM pg_roles WHERE rolname = $1 AND NOT rolcanlogin", {role})) {
      throw ora::RoleNotFound(role);
    }
    const char* params[] = {role.c_str()};
    Result salt(PQexecParams(pg_, "SELECT ost.role_password_salt($1)", 1, nullptr, params, nullptr,
                             nullptr, 0));
    if (!salt.Ok()) Fail(salt.Release(), nullptr);
    // A role with a password: the hash of the one given is compared in the
    // server, which alone reads the role's.
    if (!PQgetisnull(salt.r, 0, 0)) {
      std::string hash = PasswordHash(st.role_passwords[i], PQgetvalue(salt.r, 0, 0));
      const char* check[] = {role.c_str(), hash.c_str()};
      Result same(PQexecParams(pg_, "SELECT ost.role_password_matches($1, $2)", 2, nullptr, check,
                               nullptr, nullptr, 0));
      if (!same.Ok()) Fail(same.Release(), nullptr);
      if (std::string(PQgetvalue(same.r, 0, 0)) != "t") throw ora::InvalidRolePassword();
    }
    roles.push_back(role);
  }
  c_.roles = std::move(roles);
}

}  // namespace postgres

namespace {

// [engine] `key` of the configuration a connection reads: the process's
// for a logon, the configuration file as it is now for a trusted open (a
// tool's), which fixes no configuration of the process; nullopt when it is
// not set or the file cannot be read.
std::optional<std::string> EngineSetting(bool logon, const char* key) {
  try {
    if (logon) return rtl::Configuration::Current().Value("engine", key);
    std::string path = rtl::Configuration::DefaultPath();
    std::error_code ignored;
    if (path.empty() || !std::filesystem::exists(path, ignored)) return std::nullopt;
    return rtl::Configuration::LoadFile(path).Value("engine", key);
  } catch (const std::exception&) {
    // A logon reports a configuration it cannot read before it gets here.
    return std::nullopt;
  }
}

// The connection's limits unless its string gives them: [engine]
// connect_timeout seconds (10 by default), keepalives that find a peer
// gone within about a minute, and as long for data it never acknowledges.
std::vector<std::pair<std::string, std::string>> ConnectionDefaults(bool logon) {
  std::string timeout = "10";
  try {
    auto v = EngineSetting(logon, "connect_timeout");
    if (v && !v->empty() && std::stol(*v) > 0) timeout = std::to_string(std::stol(*v));
  } catch (const std::exception&) {
    // A malformed setting leaves the default.
  }
  return {{"connect_timeout", timeout},  {"keepalives", "1"},       {"keepalives_idle", "30"},
          {"keepalives_interval", "10"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "60000"}};
}

// The seconds a wait for the server's answer may last beyond the lock wait
// of what it runs: [engine] receive_timeout, 1 to kLongestLockWait, 60 when
// not set. A logon refuses a value out of range; a trusted open takes the
// default for it.
constexpr int kDefaultReceiveTimeout = 60;
int ReceiveTimeout(bool logon) {
  std::optional<std::string> text = EngineSetting(logon, "receive_timeout");
  if (!text) return kDefaultReceiveTimeout;
  int seconds = 0;
  const char* end = text->data() + text->size();
  auto [at, ec] = std::from_chars(text->data(), end, seconds);
  if (ec != std::errc() || at != end || seconds < 1 || seconds > kLongestLockWait) {
    if (!logon) return kDefaultReceiveTimeout;
    throw Error("The setting [engine] receive_timeout must be whole seconds from 1 to " +
                std::to_string(kLongestLockWait));
  }
  return seconds;
}

// Ends the waits for the server's answer that pass their deadline: one
// thread for the process shuts the socket of a connection whose call is
// past it, so that libpq's wait ends as for a connection lost (a server
// that stopped answering, or a network path that holds without carrying
// anything, never answers on its own).
class AnswerWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // The process's watch, never destroyed (connections may outlive statics).
  static AnswerWatch& Process() {
    static AnswerWatch* watch = new AnswerWatch;
    return *watch;
  }
  // Watches `who`'s socket until `deadline` (replacing its deadline so far).
  void Arm(const void* who, int socket, Clock::time_point deadline) {
    std::lock_guard lock(m_);
    armed_[who] = {socket, deadline};
    // The thread sleeps until the earliest deadline it knows of; a later
    // one is looked at when it wakes.
    if (deadline < wakes_at_) changed_.notify_one();
  }
  // Ends `who`'s watch; true once its deadline passed and its socket was
  // shut (for good: the connection is gone).
  bool Disarm(const void* who) {
    std::lock_guard lock(m_);
    // Kept, with no deadline: the next call arms it again in place.
    if (auto it = armed_.find(who); it != armed_.end()) it->second.deadline = kNever;
    return fired_.count(who) > 0;
  }
  // Forgets `who` (its connection closes).
  void Forget(const void* who) {
    std::lock_guard lock(m_);
    armed_.erase(who);
    fired_.erase(who);
  }

 private:
  struct Armed {
    int socket;
    Clock::time_point deadline;
  };
  static constexpr Clock::time_point kNever = Clock::time_point::max();
  AnswerWatch() {
    std::thread([this] { Loop(); }).detach();
  }
  void Loop() {
    std::unique_lock lock(m_);
    for (;;) {
      const Clock::time_point now = Clock::now();
      wakes_at_ = kNever;
      for (auto& [who, armed] : armed_) {
        if (armed.deadline <= now) {
          ::shutdown(armed.socket, SHUT_RDWR);
          fired_.insert(who);
          armed.deadline = kNever;
        } else {
          wakes_at_ = std::min(wakes_at_, armed.deadline);
        }
      }
      if (wakes_at_ == kNever) {
        changed_.wait(lock);
      } else {
        changed_.wait_until(lock, wakes_at_);
      }
    }
  }
  std::mutex m_;
  std::condition_variable changed_;
  std::map<const void*, Armed> armed_;
  std::set<const void*> fired_;
  Clock::time_point wakes_at_ = Clock::time_point::min();
};

// The server backend with every call bounded: a call waits for the server
// at most its lock wait (the connection's, or the statement's WAIT n) and
// the receive timeout more, so that a lock wait still ends in ORA-30006
// first. Past it the connection is shut and the call fails with ORA-12609,
// as Oracle's client reports a receive timeout; every later call is
// ORA-03114. The server rolls back the transaction of a connection that
// closed: nothing of it is kept.
//
// A call the engine makes inside another (a stored function's statements,
// evaluated for the outer one) starts its own bound; the outer's starts
// again once it returns.
class Watched : public ServerBackend {
 public:
  Watched(Connection::Impl& c, std::unique_ptr<postgres::Postgres> inner, PGconn* pg,
          int receive_timeout, std::string server)
      : c_(c),
        inner_(std::move(inner)),
        socket_(PQsocket(pg)),
        receive_(receive_timeout),
        server_(std::move(server)) {}
  ~Watched() override { AnswerWatch::Process().Forget(this); }

  // `f()` under the bound of a call whose own lock wait is `lock_wait`
  // seconds (-1: the connection's).
  template <class F>
  auto Call(int lock_wait, F&& f) {
    Enter(lock_wait);
    auto left = [&] {
      if (Leave()) throw ora::AtServer(12609, server_);
    };
    auto run = [&] {
      try {
        return f();
      } catch (...) {
        left();
        throw;
      }
    };
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      run();
      left();
    } else {
      auto out = run();
      left();
      return out;
    }
  }

  postgres::Postgres& Inner() { return *inner_; }

  std::shared_ptr<Translation> Translate(const Prepared& p,
                                         const std::vector<ValueType>& types) override {
    return Call(-1, [&] { return inner_->Translate(p, types); });
  }
  std::shared_ptr<ServerRows> Query(const Translation& t,
                                    const std::vector<Value>& binds) override {
    return Call(LockWaitOf(t), [&] { return inner_->Query(t, binds); });
  }
  std::int64_t Execute(const Translation& t, const std::vector<Value>& binds) override {
    return Call(LockWaitOf(t), [&] { return inner_->Execute(t, binds); });
  }
  void RunOther(const Prepared& p) override {
    Call(-1, [&] { inner_->RunOther(p); });
  }
  bool UserExists(const std::string& user) override {
    return Call(-1, [&] { return inner_->UserExists(user); });
  }
  void Commit() override {
    Call(-1, [&] { inner_->Commit(); });
  }
  void Rollback() override {
    // The server rolled back the transaction of the connection it lost.
    if (gone_) return;
    Call(-1, [&] { inner_->Rollback(); });
  }
  std::uint64_t SavepointEpoch() const override { return inner_->SavepointEpoch(); }
  void Cancel() override {
    if (!gone_) inner_->Cancel();
  }
  bool Stale(const Translation& t) override { return !gone_ && inner_->Stale(t); }
  bool HeardChangesNow() override { return !gone_ && inner_->HeardChangesNow(); }
  void CatalogChanged() override { inner_->CatalogChanged(); }
  std::vector<TextRow> RunOwn(const std::string& sql,
                              const std::vector<std::optional<std::string>>& params) override {
    return Call(-1, [&] { return inner_->RunOwn(sql, params); });
  }
  const TableInfo* FindObject(const std::string& schema, const std::string& name) override {
    return Call(-1, [&] { return inner_->FindObject(schema, name); });
  }

 private:
  static int LockWaitOf(const Translation& t) {
    return static_cast<const postgres::ServerTranslation&>(t).lock_wait;
  }
  void Enter(int lock_wait) {
    if (gone_) throw ora::ByCode(3114);
    bounds_.push_back(std::chrono::seconds(std::max(lock_wait, c_.lock_wait) + receive_));
    AnswerWatch::Process().Arm(this, socket_, AnswerWatch::Clock::now() + bounds_.back());
  }
  // Whether the connection is gone to a deadline passed; the outer call's
  // bound starts again otherwise.
  bool Leave() {
    bounds_.pop_back();
    if (AnswerWatch::Process().Disarm(this)) gone_ = true;
    if (!gone_ && !bounds_.empty()) {
      AnswerWatch::Process().Arm(this, socket_, AnswerWatch::Clock::now() + bounds_.back());
    }
    return gone_;
  }

  Connection::Impl& c_;
  std::unique_ptr<postgres::Postgres> inner_;
  int socket_;
  int receive_;
  std::string server_;
  std::vector<std::chrono::seconds> bounds_;
  bool gone_ = false;
};

// Oracle's answer to a logon the server refused, from libpq's text (which
// names the server and the cause, never a password); `server` is the
// server's name without a password.
OraError LogonRefused(const std::string& message, const std::string& server) {
  auto has = [&](const char* text) { return message.find(text) != std::string::npos; };
  if (has("not permitted to log in")) return ora::AccountLocked();
  if (has("too many connections for role")) return ora::AtServer(2391, server);
  if (has("too many clients already") || has("remaining connection slots are reserved") ||
      has("too many connections for database")) {
    return ora::AtServer(20, server);
  }
  if (has("the database system is starting up") || has("the database system is shutting down") ||
      has("the database system is in recovery mode") || has("not yet accepting connections")) {
    return ora::AtServer(12516, server);
  }
  if (has("password authentication failed") || has("no password supplied") || has("role \"") ||
      has("authentication failed")) {
    return ora::InvalidLogon();
  }
  if (has("timeout expired")) return ora::AtServer(12170, server);
  if (has("could not translate host name")) return ora::AtServer(12545, server);
  if (has("database \"")) return ora::AtServer(12514, server);
  if (has("Connection refused") || has("No such file or directory") || has("could not connect") ||
      has("Network is unreachable") || has("No route to host")) {
    return ora::AtServer(12541, server);
  }
  return ora::AtServer(12541, server);
}

}  // namespace

std::unique_ptr<ServerBackend> ConnectPostgres(Connection::Impl& c, const std::string& conninfo,
                                               const std::string& user, const std::string* password,
                                               bool create) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  if (error) PQfreemem(error);
  if (!options) throw ora::UnknownService();
  std::vector<std::string> keys, values;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val) continue;
    std::string key = o->keyword;
    if (password && (key == "user" || key == "password" || key == "passfile")) continue;
    keys.push_back(key);
    values.push_back(o->val);
  }
  PQconninfoFree(options);
  // A server that never answers is given up after connect_timeout; a peer
  // gone during a call is found by TCP keepalives, and data it never
  // acknowledges gives up after tcp_user_timeout (then ORA-03113).
  for (const auto& [key, value] : ConnectionDefaults(password != nullptr)) {
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    values.push_back(value);
  }
  if (password) {
    keys.push_back("user");
    values.push_back(user);
    keys.push_back("password");
    values.push_back(*password);
    // The password given is the only one tried (no password file).
    keys.push_back("passfile");
    values.push_back("/nonexistent/ostrivel-no-password-file");
  }
  std::vector<const char*> k, v;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    k.push_back(keys[i].c_str());
    v.push_back(values[i].c_str());
  }
  k.push_back(nullptr);
  v.push_back(nullptr);
  const std::string server = ServerDatabaseName(conninfo) + (password ? " user=" + user : "");
  const int receive_timeout = ReceiveTimeout(password != nullptr);
  PGconn* pg = PQconnectdbParams(k.data(), v.data(), 0);
  if (PQstatus(pg) != CONNECTION_OK) {
    std::string message = pg ? PQerrorMessage(pg) : "";
    PQfinish(pg);
    throw LogonRefused(message, server);
  }
  // The server's notices (a table dropped, a shutdown coming) are not the
  // engine's to print.
  PQsetNoticeProcessor(
      pg, [](void*, const char*) {}, nullptr);
  auto backend = std::make_unique<Watched>(c, std::make_unique<postgres::Postgres>(c, pg), pg,
                                           receive_timeout, server);
  backend->Call(-1, [&] { backend->Inner().Setup(create); });
  return backend;
}

}  // namespace engine::internal
