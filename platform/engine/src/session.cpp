// Sessions and the logon that opens a connection (engine.h).
#include "backend/backend.h"
#include "impl.h"
#include "ora_errors.h"
#include "password.h"
#include "plsql/runtime.h"
#include "rtl/config.h"
#include "server_string.h"

namespace engine {

using internal::Prepared;
using internal::Translation;
using internal::UpperAscii;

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

std::vector<std::string> Session::CompanionFiles(const std::string& path) {
  std::vector<std::string> files;
  for (const std::string& base : {path, path + "-seq"}) {
    if (base != path) files.push_back(base);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) files.push_back(base + suffix);
  }
  return files;
}

std::unique_ptr<Connection> Session::OpenTrusted(const std::string& path, std::string_view user) {
  auto impl = std::make_unique<Connection::Impl>();
  impl->session = this;
  impl->user = UpperAscii(user);
  impl->lock_wait = internal::TrustedLockWait();
  if (internal::IsServerDatabase(path)) {
    impl->path = internal::ServerDatabaseName(path);
    impl->server = internal::ConnectPostgres(*impl, path, impl->user, nullptr, true);
    if (!impl->server->UserExists(impl->user)) throw ora::InvalidLogon();
    return std::unique_ptr<Connection>(new Connection(*this, std::move(impl)));
  }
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
  if (!internal::IsServerDatabase(*path)) {
    // A server's string that does not parse is no file name.
    if (std::optional<std::string> why = internal::MalformedConnectionString(*path)) {
      throw ora::UnknownService("the database of the alias " + std::string(server) +
                                " is a server's connection string, and " + *why);
    }
  }
  auto impl = std::make_unique<Connection::Impl>();
  impl->session = this;
  impl->user = UpperAscii(user);
  impl->lock_wait = internal::LockWaitOf(config);
  if (internal::IsServerDatabase(*path)) {
    // The server checks the password itself (ORA-01017 when it refuses).
    impl->path = internal::ServerDatabaseName(*path);
    std::string secret(password);
    impl->server = internal::ConnectPostgres(*impl, *path, impl->user, &secret, false);
    if (!impl->server->UserExists(impl->user)) throw ora::InvalidLogon();
    return std::unique_ptr<Connection>(new Connection(*this, std::move(impl)));
  }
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
  if (impl->catalog->AccountLocked(impl->user)) throw ora::AccountLocked();
  return std::unique_ptr<Connection>(new Connection(*this, std::move(impl)));
}

}  // namespace engine
