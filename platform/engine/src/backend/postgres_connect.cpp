// Connecting to the server and logging on (postgres.h): the connection
// string, the logon, the session's setup, the engine's objects in a new
// database, roles.
#include <algorithm>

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

namespace postgres {

void Postgres::Setup(bool create) {
  // No JIT: the statements the engine writes (correlated sub-queries, stored
  // functions) are estimated far above the server's JIT thresholds while
  // they read a few hundred rows, and compiling one costs seconds (the order
  // list: 12.2 s with JIT, 0.1 s without, under 16 clerks).
  Run("SET lock_timeout = " + std::to_string(c_.lock_wait * 1000) +
      "; SET datestyle = 'ISO, YMD'; SET client_min_messages = warning; "
      "SET extra_float_digits = 3; SET standard_conforming_strings = on; SET jit = off");
  PrepareSavepoints();
  // The user the USER_ dictionary views show.
  Run("LISTEN ost_ddl; SET ost.oracle_user = " + pg::Literal(c_.user));
  cancel_ = PQgetCancel(pg_);
  if (!create) return;
  if (ExistsQuery("SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE "
                  "n.nspname = 'ost' AND p.proname = 'version' AND p.prosrc LIKE '%SELECT ' || "
                  "$1 || ' %'",
                  {kServerFunctionsVersion})) {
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

// The connection's limits unless its string gives them: [engine]
// connect_timeout seconds (10 by default) for a logon, keepalives that
// find a peer gone within about a minute, and as long for data it never
// acknowledges.
std::vector<std::pair<std::string, std::string>> ConnectionDefaults(bool logon) {
  std::string timeout = "10";
  // A logon reads the configuration (its aliases); a trusted open of a tool
  // takes the default.
  try {
    auto v =
        logon ? rtl::Configuration::Current().Value("engine", "connect_timeout") : std::nullopt;
    if (v && !v->empty() && std::stol(*v) > 0) timeout = std::to_string(std::stol(*v));
  } catch (const std::exception&) {
    // An unreadable or malformed setting leaves the default.
  }
  return {{"connect_timeout", timeout},  {"keepalives", "1"},       {"keepalives_idle", "30"},
          {"keepalives_interval", "10"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "60000"}};
}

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
  PGconn* pg = PQconnectdbParams(k.data(), v.data(), 0);
  if (PQstatus(pg) != CONNECTION_OK) {
    std::string message = pg ? PQerrorMessage(pg) : "";
    PQfinish(pg);
    throw LogonRefused(message, ServerDatabaseName(conninfo) + (password ? " user=" + user : ""));
  }
  // The server's notices (a table dropped, a shutdown coming) are not the
  // engine's to print.
  PQsetNoticeProcessor(
      pg, [](void*, const char*) {}, nullptr);
  auto backend = std::make_unique<postgres::Postgres>(c, pg);
  backend->Setup(create);
  return backend;
}

}  // namespace engine::internal
