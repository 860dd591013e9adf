#include "database/reference.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>

#include "engine/engine.h"
#include "rtl/exceptions.h"
#include "rtl/shared_library.h"
#include "rtl/text.h"
#include "shell/script.h"
#include "shell/server_name.h"

namespace database {

namespace fs = std::filesystem;

namespace {

// libcrypto, loaded by the first build on a server (a fingerprint of its
// settings), so that the programs that link this layer do not map it.
#define OST_BUILD_CRYPTO_FUNCTIONS(X) \
  X(pbkdf2_hmac, PKCS5_PBKDF2_HMAC)   \
  X(sha256, EVP_sha256)
OST_SHARED_FUNCTIONS(BuildCrypto, Crypto, OST_CRYPTO_SONAME, "a server build's fingerprint",
                     OST_BUILD_CRYPTO_FUNCTIONS)

constexpr std::string_view kUpperAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kPasswordAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string Upper(std::string_view text) { return rtl::UpperCase(text); }

bool IsPassword(std::string_view value) {
  if (value.empty() || value.size() > 30) return false;
  for (char ch : value) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '#' && ch != '$') {
      return false;
    }
  }
  return true;
}

// The role's password is written unquoted after IDENTIFIED BY, so it must read
// as an identifier there.
bool IsRolePassword(std::string_view value) {
  return IsPassword(value) && std::isalpha(static_cast<unsigned char>(value[0]));
}

bool IsIdentifier(std::string_view value) {
  if (value.empty() || value.size() > 30 || !std::isalpha(static_cast<unsigned char>(value[0]))) {
    return false;
  }
  for (char ch : value) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
  }
  return true;
}

std::string Setting(const rtl::Configuration& config, std::string_view section,
                    std::string_view key, bool (*valid)(std::string_view), std::string_view rule) {
  std::optional<std::string> value = config.Value(section, key);
  std::string name = "[" + std::string(section) + "] " + std::string(key);
  if (!value || value->empty()) throw rtl::EConfigError("The setting " + name + " is missing");
  if (!valid(*value))
    throw rtl::EConfigError("The setting " + name + " must be " + std::string(rule));
  return *value;
}

}  // namespace

BuildSettings SettingsFrom(const rtl::Configuration& config) {
  constexpr std::string_view kPasswordRule = "1 to 30 letters, digits, _, # or $";
  BuildSettings s;
  s.host_user = Upper(Setting(config, kHostSection, "user_name", IsIdentifier,
                              "an identifier of 1 to 30 letters, digits or _"));
  s.host_password = Setting(config, kHostSection, "password", IsPassword, kPasswordRule);
  s.role_password = Setting(config, kLibrarySection, "role_password", IsRolePassword,
                            "a letter and up to 29 letters, digits, _, # or $");
  return s;
}

std::string Substitute(std::string_view text, const std::map<std::string, std::string>& defines,
                       std::string_view script_name) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "&&") != 0) {
      out += text[i++];
      continue;
    }
    std::size_t end = i + 2;
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
      ++end;
    }
    std::string name(text.substr(i + 2, end - i - 2));
    std::string key = Upper(name);
    auto it = std::find_if(defines.begin(), defines.end(),
                           [&](const auto& d) { return Upper(d.first) == key; });
    if (name.empty() || it == defines.end()) {
      throw rtl::EConfigError(std::string(script_name) +
                              ": no value for the substitution variable &&" + name);
    }
    out += it->second;
    i = end;
  }
  return out;
}

bool IsServerDatabase(const std::string& database) {
  return engine::shell::IsServerDatabase(database);
}

std::optional<std::string> MalformedServerName(const std::string& database) {
  return engine::shell::MalformedServerName(database);
}

std::string ShownName(const std::string& database) {
  return engine::shell::WithoutPassword(database);
}

std::vector<std::string> DatabaseFiles(const std::string& path) { return {path, path + "-seq"}; }

std::vector<std::string> CompanionFiles(const std::string& path) {
  return engine::Session::CompanionFiles(path);
}

void CopyDatabase(const std::string& from, const std::string& to) {
  for (const std::string& f : CompanionFiles(to)) fs::remove(f);
  std::vector<std::string> sources = DatabaseFiles(from);
  std::vector<std::string> targets = DatabaseFiles(to);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (fs::exists(sources[i])) {
      fs::copy_file(sources[i], targets[i], fs::copy_options::overwrite_existing);
    } else {
      fs::remove(targets[i]);
    }
  }
}

namespace {

// An exclusive lock on "<database>.lock", held while it lives. The file stays
// (removing it would let a third build lock a new file while the second
// still waits on the old one).
class BuildLock {
 public:
  BuildLock(const std::string& path, const std::function<void(std::string_view)>& note) {
    std::string lock = path + ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      throw rtl::EOSError("The lock file " + lock + " cannot be made: " + std::strerror(errno));
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (note) note("Waiting for another build of " + path + " to end");
    if (::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      throw rtl::EOSError("The lock file " + lock + " cannot be locked: " + std::strerror(errno));
    }
  }
  ~BuildLock() { ::close(fd_); }
  BuildLock(const BuildLock&) = delete;
  BuildLock& operator=(const BuildLock&) = delete;

 private:
  int fd_ = -1;
};

// Raises unless SQLite's integrity check of `file` answers "ok". Opened for
// writing, so that its close, the last one, takes the -wal and -shm files
// away with it.
void CheckIntegrity(const std::string& file) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    } else {
      result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
  } else {
    result = sqlite3_errmsg(db);
  }
  sqlite3_close_v2(db);
  if (result != "ok") {
    throw rtl::EDatabaseError("The integrity check of " + file + " failed: " + result);
  }
}

// Moves the committed pages of the database at `path` from its log into the
// file, so that dropping the log loses nothing of it; raises when a program
// has the database open (it holds a lock of the log's index while it does).
// A file that is no database has nothing to move.
void SettleOldDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return;
  }
  int rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr,
                        nullptr, nullptr);
  bool busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
  if (rc == SQLITE_OK) {
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
  if (busy) {
    throw rtl::EOSError("The database " + path +
                        " is in use; end the programs that use it and build again");
  }
}

void RemoveFiles(const std::vector<std::string>& files) {
  for (const std::string& f : files) fs::remove(f);
}

std::map<std::string, std::string> Defines(const BuildSettings& settings,
                                           const std::string& schema_password) {
  return {
      {"schema_password", schema_password},
      {"role_password", settings.role_password},
      {"host_user", settings.host_user},
      {"host_password", settings.host_password},
  };
}

// The statements of the reference scripts, substituted, with the script each
// comes from, in their run order.
template <typename Each>
void ForEachStatement(const std::map<std::string, std::string>& defines, const Each& each) {
  for (const Script& script : ReferenceScripts()) {
    std::string text = Substitute(script.text, defines, script.name);
    for (const engine::shell::ScriptStatement& st : engine::shell::SplitScript(text)) {
      each(script, st);
    }
  }
}

// The users and roles the reference scripts make, and which of those roles
// they grant to which users (names in upper case, as the engine keeps them).
struct Accounts {
  std::vector<std::string> users, roles;
  std::vector<std::pair<std::string, std::string>> memberships;  // role, user
};

Accounts ScriptAccounts(const BuildSettings& settings) {
  Accounts made;
  ForEachStatement(
      Defines(settings, "unused"), [&](const Script&, const engine::shell::ScriptStatement& st) {
        std::vector<std::string> words;
        std::istringstream in(Upper(st.text));
        for (std::string word; in >> word;) words.push_back(word);
        if (words.size() >= 3 && words[0] == "CREATE" && words[1] == "USER") {
          made.users.push_back(words[2]);
        } else if (words.size() >= 3 && words[0] == "CREATE" && words[1] == "ROLE") {
          made.roles.push_back(words[2]);
        } else if (words.size() == 4 && words[0] == "GRANT" && words[2] == "TO" &&
                   std::find(made.roles.begin(), made.roles.end(), words[1]) != made.roles.end()) {
          made.memberships.emplace_back(words[1], words[3]);
        }
      });
  return made;
}

void RunScripts(const std::string& path, const BuildSettings& settings) {
  auto connection = engine::Session::Default().OpenTrusted(path, "SYSTEM");
  // The build's DDL waits for a lock it meets, where a clerk's DDL fails at
  // once: nothing of the build holds one between its statements, and on a
  // server its catalogs are the server's own maintenance's too (autovacuum
  // takes the lock that truncates a catalog every DDL writes, for moments).
  connection->Execute("ALTER SESSION SET DDL_LOCK_TIMEOUT = 10");
  ForEachStatement(Defines(settings, RandomText(24, kPasswordAlphabet)),
                   [&](const Script& script, const engine::shell::ScriptStatement& st) {
                     try {
                       connection->Execute(st.text);
                     } catch (const std::exception& e) {
                       std::string what = e.what();
                       // A unit stored invalid: its compile error says what is wrong.
                       auto* ora = dynamic_cast<const engine::OraError*>(&e);
                       if (ora && ora->Code() == 24344) {
                         what += " (" + engine::shell::CompileErrors(*connection, st.text) + ")";
                       }
                       throw rtl::EDatabaseError(script.name + ", line " + std::to_string(st.line) +
                                                 ": " + what);
                     }
                   });
}

// The build's own connection to a server database, beside the engine's: it
// holds the server's lock of builds while it lives (so builds of one server
// exclude each other, as the lock file does for a file), finds whether the
// database holds objects and empties it.
class ServerAdmin {
  // A statement the server refused: its SQLSTATE, and what the refusal
  // means when the caller knows.
  struct Refused {
    std::string state, what;
  };

 public:
  ServerAdmin(const std::string& conninfo, const std::function<void(std::string_view)>& note)
      : shown_(engine::shell::WithoutPassword(conninfo)), note_(note) {
    pg_ = PQconnectdb(conninfo.c_str());
    if (PQstatus(pg_) != CONNECTION_OK) {
      // libpq's text names the host and the cause, never a password.
      std::string why = PQerrorMessage(pg_);
      PQfinish(pg_);
      while (!why.empty() && std::isspace(static_cast<unsigned char>(why.back()))) why.pop_back();
      throw rtl::EDatabaseError("The server database " + shown_ + " cannot be reached: " + why);
    }
    PQsetNoticeProcessor(
        pg_, [](void*, const char*) {}, nullptr);
    if (Value("SELECT pg_try_advisory_lock(" + std::string(kLockKey) + ")") == "t") return;
    if (note) note("Waiting for another build of " + shown_ + " to end");
    Value("SELECT pg_advisory_lock(" + std::string(kLockKey) + ")");
  }
  ~ServerAdmin() { PQfinish(pg_); }
  ServerAdmin(const ServerAdmin&) = delete;
  ServerAdmin& operator=(const ServerAdmin&) = delete;

  const std::string& Shown() const { return shown_; }

  // Whether a schema, table, view, sequence or function is there beyond the
  // server's own and the engine's ("ost", and SYS and SYSTEM while empty).
  bool HoldsObjects() {
    const std::string in_user_schema = std::string(kUserSchema) + " AND n.nspname <> 'ost'";
    return Value(
               "SELECT (SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
               "c.relnamespace WHERE " +
               in_user_schema +
               ") + (SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = "
               "p.pronamespace WHERE " +
               in_user_schema + ") + (SELECT count(*) FROM pg_namespace n WHERE " + in_user_schema +
               " AND n.nspname NOT IN ('public', 'SYS', 'SYSTEM'))") != "0";
  }

  // The server's roles (users and roles of the engine among them).
  std::vector<std::string> Roles() {
    std::vector<std::string> roles;
    PGresult* r = Exec("SELECT rolname FROM pg_roles ORDER BY rolname");
    for (int i = 0; i < PQntuples(r); ++i) roles.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return roles;
  }

  // The engine checks no privileges (as on a file), but the server checks
  // those of a user who logged on with a password: the build's roles get
  // the rights of the engine's users over this database's schemas (and over
  // what trusted connections make there later), a read of the engine's own
  // (its stored units, triggers and role passwords), and the users the
  // scripts grant a role to become its members.
  void GrantRights(const Accounts& made) {
    std::vector<std::string> schemas;
    PGresult* r =
        Exec("SELECT n.nspname FROM pg_namespace n WHERE " + std::string(kUserSchema) +
             " AND n.nspname NOT IN ('public', '" + std::string(kMarkSchema) + "') ORDER BY 1");
    for (int i = 0; i < PQntuples(r); ++i) schemas.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    for (const std::string& role : made.roles) {
      const std::string to = " TO " + Ident(role);
      for (const std::string& schema : schemas) {
        const std::string in = " IN SCHEMA " + Ident(schema);
        Run("GRANT USAGE ON SCHEMA " + Ident(schema) + to);
        if (schema == "ost") {
          Run("GRANT SELECT ON ALL TABLES" + in + to);
          continue;
        }
        for (const char* kind : {"TABLES", "SEQUENCES", "FUNCTIONS"}) {
          std::string rights = Rights(kind);
          Run("GRANT " + rights + " ON ALL " + kind + in + to);
          Run("ALTER DEFAULT PRIVILEGES" + in + " GRANT " + rights + " ON " + kind + to);
        }
      }
    }
    for (const auto& [role, user] : made.memberships)
      Run("GRANT " + Ident(role) + " TO " + Ident(user));
  }

  // Drops every schema but the server's own (public made anew, empty), the
  // users that owned them and the users and roles of `made` (what a build
  // made), but SYS and SYSTEM, which every database of the engine on this
  // server shares.
  //
  // All of it is one transaction: a drop the server refuses (a user that
  // owns objects in another database) leaves everything as it was. Clerks
  // in a transaction on this database make the drops wait; after a second
  // `note` is told whose sessions it waits for.
  void Empty(const std::vector<std::string>& made) {
    Run("SET lock_timeout = '1s'");
    std::optional<Refused> refused = Transaction([&] { Drop(made); });
    if (refused && refused->state == "55P03") {
      std::string who = Value(
          "SELECT string_agg(DISTINCT a.usename::text, ', ' ORDER BY a.usename::text) FROM "
          "pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid WHERE l.granted AND a.pid <> "
          "pg_backend_pid() AND l.database = (SELECT oid FROM pg_database WHERE datname = "
          "current_database())");
      if (note_) {
        note_("Waiting for the sessions of " + (who.empty() ? std::string("other users") : who) +
              " on " + shown_ + " to end their transactions");
      }
      Run("SET lock_timeout = 0");
      refused = Transaction([&] { Drop(made); });
    }
    Run("RESET lock_timeout");
    if (refused) Refuse(refused->state, refused->what);
  }

  // Marks the database as being built, for this build's settings: until
  // Unmark, a host that logs on is told the build did not end, and only a
  // build of the same settings takes it over. Who may log on may read when
  // it began, not whose it is.
  void Mark(const BuildSettings& settings) {
    std::optional<Refused> refused = Transaction([&] { MarkStatements(settings); });
    if (refused) Refuse(refused->state, refused->what);
  }
  void MarkStatements(const BuildSettings& settings) {
    const std::string salt = RandomText(16, kPasswordAlphabet);
    const std::string schema = Ident(std::string(kMarkSchema));
    Run("CREATE SCHEMA " + schema);
    Run("CREATE TABLE " + schema +
        ".incomplete (started timestamp(0) NOT NULL DEFAULT "
        "localtimestamp, salt text NOT NULL, settings text NOT NULL)");
    const std::string fingerprint = Fingerprint(settings, salt);
    const char* values[] = {salt.c_str(), fingerprint.c_str()};
    PQclear(Check(PQexecParams(
        pg_, ("INSERT INTO " + schema + ".incomplete (salt, settings) VALUES ($1, $2)").c_str(), 2,
        nullptr, values, nullptr, nullptr, 0)));
    Run("GRANT USAGE ON SCHEMA " + schema + " TO PUBLIC");
    Run("GRANT SELECT (started) ON " + schema + ".incomplete TO PUBLIC");
  }
  void Unmark() { Run("DROP SCHEMA " + Ident(std::string(kMarkSchema)) + " CASCADE"); }

  // Whether the database holds a build that did not end: none, one of these
  // settings, or another's.
  enum class Incomplete { kNone, kOwn, kOther };
  Incomplete IncompleteBuild(const BuildSettings& settings) {
    PGresult* r = PQexec(
        pg_,
        ("SELECT salt, settings FROM " + Ident(std::string(kMarkSchema)) + ".incomplete").c_str());
    Incomplete found = Incomplete::kNone;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) {
      found = Fingerprint(settings, PQgetvalue(r, 0, 0)) == PQgetvalue(r, 0, 1)
                  ? Incomplete::kOwn
                  : Incomplete::kOther;
    }
    PQclear(r);
    return found;
  }

 private:
  // The statements of Empty.
  void Drop(const std::vector<std::string>& made) {
    std::vector<std::pair<std::string, std::string>> schemas;
    PGresult* r = Exec("SELECT n.nspname, pg_get_userbyid(n.nspowner) FROM pg_namespace n WHERE " +
                       std::string(kUserSchema));
    for (int i = 0; i < PQntuples(r); ++i) {
      schemas.emplace_back(PQgetvalue(r, i, 0), PQgetvalue(r, i, 1));
    }
    PQclear(r);
    std::vector<std::string> owners;
    auto add = [&](const std::string& role) {
      if (std::find(owners.begin(), owners.end(), role) == owners.end()) owners.push_back(role);
    };
    for (const auto& [schema, owner] : schemas) {
      Run("DROP SCHEMA " + Ident(schema) + " CASCADE");
      add(owner);
    }
    Run("CREATE SCHEMA IF NOT EXISTS public AUTHORIZATION pg_database_owner");
    std::vector<std::string> present = Roles();
    for (const std::string& role : made) {
      if (std::find(present.begin(), present.end(), role) != present.end()) add(role);
    }
    for (const std::string& owner : owners) {
      if (owner == "SYS" || owner == "SYSTEM" || owner == Value("SELECT current_user") ||
          owner == "pg_database_owner") {
        continue;
      }
      Run("DROP OWNED BY " + Ident(owner));
      Run("DROP ROLE " + Ident(owner), "the user " + owner +
                                           " owns objects in another database "
                                           "of this server, and cannot go");
    }
  }

  // Runs `work` in a transaction; the statement the server refused (the
  // transaction rolled back), none when it committed.
  template <typename Work>
  std::optional<Refused> Transaction(const Work& work) {
    Run("BEGIN");
    try {
      work();
      Run("COMMIT");
      return std::nullopt;
    } catch (const Refused& refused) {
      PQclear(PQexec(pg_, "ROLLBACK"));
      return refused;
    }
  }

  static std::string Fingerprint(const BuildSettings& settings, const std::string& salt) {
    const std::string secret =
        settings.host_user + "\n" + settings.host_password + "\n" + settings.role_password;
    unsigned char out[32];
    const BuildCrypto& crypto = Crypto();
    crypto.pbkdf2_hmac(secret.data(), static_cast<int>(secret.size()),
                       reinterpret_cast<const unsigned char*>(salt.data()),
                       static_cast<int>(salt.size()), 20000, crypto.sha256(), sizeof out, out);
    std::string hex;
    for (unsigned char b : out) {
      static const char kDigits[] = "0123456789abcdef";
      hex += kDigits[b >> 4];
      hex += kDigits[b & 15];
    }
    return hex;
  }

  static constexpr std::string_view kLockKey = "5187064149";  // "OSTRIVEL" builds
  static constexpr std::string_view kMarkSchema = "ost_build";
  static constexpr std::string_view kUserSchema =
      "n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%'";

  // What the engine's users may do with the objects of one kind.
  static std::string Rights(std::string_view kind) {
    if (kind == "TABLES") return "SELECT, INSERT, UPDATE, DELETE";
    if (kind == "SEQUENCES") return "USAGE, SELECT, UPDATE";
    return "EXECUTE";
  }
  static std::string Ident(const std::string& name) {
    std::string out = "\"";
    for (char ch : name) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
  }
  [[noreturn]] void Refuse(const std::string& state, const std::string& what = {}) {
    // The server's text may quote a name or value: its SQLSTATE only.
    std::string why = what;
    if (why.empty()) {
      why = "the server's error " + (state.empty() ? std::string("without a code") : state);
    }
    throw rtl::EDatabaseError("The server database " + shown_ + " refused the build: " + why);
  }
  PGresult* Check(PGresult* r, const std::string& what = {}) {
    ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    Refused refused{state ? state : "", what};
    PQclear(r);
    if (PQtransactionStatus(pg_) == PQTRANS_INERROR) throw refused;
    Refuse(refused.state, refused.what);
  }
  PGresult* Exec(const std::string& sql, const std::string& what = {}) {
    return Check(PQexec(pg_, sql.c_str()), what);
  }
  void Run(const std::string& sql, const std::string& what = {}) { PQclear(Exec(sql, what)); }
  std::string Value(const std::string& sql) {
    PGresult* r = Exec(sql);
    std::string v = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
  }

  PGconn* pg_ = nullptr;
  std::string shown_;
  std::function<void(std::string_view)> note_;
};

// BuildDatabase on a server database: no work copy beside it (a server
// database is one), so the database must be empty, or is emptied first when
// replaced; a build that fails empties it again rather than leave it half
// made.
bool BuildServerDatabase(const std::string& conninfo, const BuildSettings& settings,
                         Existing existing, const std::function<void(std::string_view)>& note) {
  ServerAdmin admin(conninfo, note);
  const Accounts accounts = ScriptAccounts(settings);
  if (admin.HoldsObjects()) {
    // A build of these settings that did not end is taken over.
    const ServerAdmin::Incomplete incomplete = admin.IncompleteBuild(settings);
    if (incomplete == ServerAdmin::Incomplete::kOwn) {
      if (note) note("Building anew the build of " + admin.Shown() + " that did not end");
    } else if (existing == Existing::kKeep) {
      return false;
    } else if (existing == Existing::kRefuse) {
      throw rtl::EOSError("The database " + admin.Shown() +
                          (incomplete == ServerAdmin::Incomplete::kOther
                               ? " holds a build of other settings that did not end"
                               : " already holds objects") +
                          "; ostrivel-dbbuild --replace builds it anew (its data is lost)");
    }
    // The users and roles of the database it replaces, roles without a
    // schema among them.
    std::vector<std::string> old = accounts.users;
    old.insert(old.end(), accounts.roles.begin(), accounts.roles.end());
    admin.Empty(old);
  }
  const std::vector<std::string> before = admin.Roles();
  try {
    admin.Mark(settings);
    RunScripts(conninfo, settings);
    admin.GrantRights(accounts);
  } catch (...) {
    // Only what this build made: a role the scripts name that was there
    // before it (and made it fail) is another's.
    std::vector<std::string> made;
    for (const std::string& role : admin.Roles()) {
      if (std::find(before.begin(), before.end(), role) == before.end()) made.push_back(role);
    }
    admin.Empty(made);
    throw;
  }
  engine::Session::Default().OpenTrusted(conninfo, "SYSTEM");
  admin.Unmark();
  return true;
}

}  // namespace

std::optional<std::string> UnfinishedServerBuild(const std::string& conninfo,
                                                 const std::string& user,
                                                 const std::string& password) {
  // The clerk's own login, as the engine's logon makes it.
  PGconn* pg = PQconnectdb(engine::shell::AsLogin(conninfo, user, password).c_str());
  std::optional<std::string> started;
  if (PQstatus(pg) == CONNECTION_OK) {
    // Asked of the catalogue first, so that a finished database (no mark)
    // leaves no error in the server's log.
    PGresult* marked = PQexec(pg,
                              "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = 'ost_build'"
                              " AND tablename = 'incomplete'");
    const bool mark = PQresultStatus(marked) == PGRES_TUPLES_OK && PQntuples(marked) > 0;
    PQclear(marked);
    if (mark) {
      PGresult* r =
          PQexec(pg, "SELECT to_char(started, 'DD/MM/YYYY HH24:MI') FROM ost_build.incomplete");
      if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) started = PQgetvalue(r, 0, 0);
      PQclear(r);
    }
  }
  PQfinish(pg);
  return started;
}

std::optional<std::string> UnfinishedServerBuild(engine::Connection& connection) {
  // Asked of the dictionary first, so that a finished database (no mark)
  // leaves no error in the server's log.
  auto marked = connection.Query(
      "SELECT 1 FROM ALL_TABLES WHERE OWNER = 'ost_build' AND TABLE_NAME = 'incomplete'");
  if (!marked->Next()) return std::nullopt;
  auto cursor = connection.Query(
      "SELECT TO_CHAR(\"started\", 'DD/MM/YYYY HH24:MI') FROM \"ost_build\".\"incomplete\"");
  if (cursor->Next()) return cursor->Get(0).AsText();
  return std::nullopt;
}

bool BuildDatabase(const std::string& path, const BuildSettings& settings, Existing existing,
                   const std::function<void(std::string_view)>& note) {
  if (engine::shell::IsServerDatabase(path)) {
    return BuildServerDatabase(path, settings, existing, note);
  }
  if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
  BuildLock lock(path, note);
  bool replacing = fs::exists(path);
  if (replacing && existing == Existing::kKeep) return false;
  if (replacing && existing == Existing::kRefuse) {
    throw rtl::EOSError("The database " + path + " already exists");
  }
  // Left by a database deleted by hand: they belong to nothing now, and the
  // new database must not pick up their pages or sequences.
  if (!replacing) RemoveFiles(CompanionFiles(path));

  std::string work = path + ".building";
  std::vector<std::string> work_files = CompanionFiles(work);
  work_files.push_back(work);
  RemoveFiles(work_files);  // of a build that ended half-way; the lock is ours
  try {
    RunScripts(work, settings);  // the connection is closed: the log is in the file
    for (const std::string& f : DatabaseFiles(work)) CheckIntegrity(f);
    if (replacing) SettleOldDatabase(path);
  } catch (...) {
    RemoveFiles(work_files);
    throw;
  }
  // The old database goes only now. Its side file first: a database found
  // without one makes it again from its own marks, whichever it is.
  RemoveFiles(CompanionFiles(path));
  fs::rename(work, path);
  fs::rename(work + "-seq", path + "-seq");
  // A build reports success only for a database in place that opens.
  engine::Session::Default().OpenTrusted(path, "SYSTEM");
  return true;
}

std::string RandomText(std::size_t length, std::string_view alphabet) {
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string out;
  for (std::size_t i = 0; i < length; ++i) out += alphabet[pick(device)];
  return out;
}

rtl::Configuration DemoConfiguration(const std::string& database_path) {
  rtl::Configuration config;
  config.Set(kDatabasesSection, kDemoAlias, database_path);
  config.Set(kHostSection, "server_name", std::string(kDemoAlias));
  config.Set(kHostSection, "user_name", std::string(kDemoUser));
  config.Set(kHostSection, "password", RandomText(20, kPasswordAlphabet));
  config.Set(kHostSection, "default_company", "1");
  config.Set(kHostSection, "language", "1");
  std::string role_password =
      RandomText(1, kUpperAndDigits.substr(0, 26)) + RandomText(28, kUpperAndDigits);
  config.Set(kLibrarySection, "role_password", role_password);
  // The key of the e-mail library's stored mail passwords, one per database.
  config.Set("postaria", "key_password", RandomText(40, kPasswordAlphabet));
  return config;
}

bool WriteDemoConfiguration(const std::string& config_path, const std::string& database_path,
                            bool replacing) {
  if (fs::exists(config_path)) return false;
  // New random passwords cannot open a database built with the old ones.
  std::error_code error_code;
  if (!replacing && fs::exists(database_path, error_code)) {
    throw rtl::EConfigError("The database " + database_path +
                            " exists, but there is no configuration file " + config_path +
                            " with the passwords that open it: restore that file, or build the "
                            "database anew (its data is lost) with: ostrivel-dbbuild --config " +
                            config_path + " --write-config --replace " + database_path);
  }
  if (fs::path(config_path).has_parent_path()) {
    fs::create_directories(fs::path(config_path).parent_path());
  }
  // Written whole under a name of this process, then linked into place: of
  // two first runs at once, one writes the file and both read that one.
  std::string mine = config_path + "." + std::to_string(::getpid()) + ".new";
  DemoConfiguration(database_path).SaveFile(mine);
  bool written = ::link(mine.c_str(), config_path.c_str()) == 0;
  int error = errno;
  fs::remove(mine);
  if (!written && error != EEXIST) {
    throw rtl::EConfigError("Configuration file " + config_path +
                            " cannot be written: " + std::strerror(error));
  }
  return written;
}

}  // namespace database
