#include "database/reference.h"

#include <fcntl.h>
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

#include "engine/engine.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "shell/script.h"

namespace database {

namespace fs = std::filesystem;

namespace {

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

std::vector<std::string> DatabaseFiles(const std::string& path) { return {path, path + "-seq"}; }

std::vector<std::string> CompanionFiles(const std::string& path) {
  std::vector<std::string> files;
  for (const std::string& f : DatabaseFiles(path)) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) files.push_back(f + suffix);
  }
  files.push_back(path + "-seq");
  return files;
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

void RunScripts(const std::string& path, const BuildSettings& settings) {
  std::map<std::string, std::string> defines = {
      {"schema_password", RandomText(24, kPasswordAlphabet)},
      {"role_password", settings.role_password},
      {"host_user", settings.host_user},
      {"host_password", settings.host_password},
  };
  auto connection = engine::Session::Default().OpenTrusted(path, "SYSTEM");
  for (const Script& script : ReferenceScripts()) {
    std::string text = Substitute(script.text, defines, script.name);
    for (const engine::shell::ScriptStatement& st : engine::shell::SplitScript(text)) {
      try {
        connection->Execute(st.text);
      } catch (const std::exception& e) {
        throw rtl::EDatabaseError(script.name + ", line " + std::to_string(st.line) + ": " +
                                  e.what());
      }
    }
  }
}

}  // namespace

bool BuildDatabase(const std::string& path, const BuildSettings& settings, Existing existing,
                   const std::function<void(std::string_view)>& note) {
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
