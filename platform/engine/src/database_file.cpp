// Opening a database file (database_file.h).
#include "database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ora_errors.h"
#include "sqlite_util.h"

namespace engine::internal {

namespace {

std::string SystemReason() { return std::strerror(errno); }

[[noreturn]] void Refuse(const std::string& reason) { throw ora::NotAvailable(reason); }

// The URI that opens `path` read-only as a file nobody changes: SQLite then
// needs no -shm file, which a reader may not be allowed to make.
std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (char ch : path) {
    if (ch == '%' || ch == '?' || ch == '#') {
      static const char* digits = "0123456789ABCDEF";
      uri += '%';
      uri += digits[static_cast<unsigned char>(ch) >> 4];
      uri += digits[ch & 15];
    } else {
      uri += ch;
    }
  }
  return uri + "?mode=ro&immutable=1";
}

bool HasLog(const std::string& path) {
  struct stat st {};
  return ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
}

}  // namespace

bool CreatePrivateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    Refuse("the file " + path + " cannot be made (" + SystemReason() + ")");
  }
  ::close(fd);
  return true;
}

OpenedFile OpenDatabaseFile(const std::string& path, bool create) {
  OpenedFile f;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      Refuse("the database file " + path + " cannot be read (" + SystemReason() + ")");
    }
    if (!create) Refuse("the database file " + path + " does not exist");
    f.fresh = CreatePrivateFile(path);
    if (f.fresh) {
      // Journals of a database file deleted by hand belong to nothing now;
      // SQLite would read their pages into the new database.
      for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
    }
    if (::stat(path.c_str(), &st) != 0) {
      Refuse("the database file " + path + " cannot be read (" + SystemReason() + ")");
    }
  }
  if (S_ISDIR(st.st_mode)) Refuse(path + " is a folder, not a database file");
  if (!f.fresh && st.st_size == 0) Refuse("the file " + path + " is empty, not a database");
  if (::access(path.c_str(), R_OK) != 0) {
    Refuse("the database file " + path + " cannot be read (" + SystemReason() + ")");
  }
  f.read_only = ::access(path.c_str(), W_OK) != 0;

  auto open = [&](const std::string& name, int flags) {
    int rc = sqlite3_open_v2(name.c_str(), &f.db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string reason = sqlite3_errstr(rc);
      sqlite3_close_v2(f.db);
      f.db = nullptr;
      Refuse("the database file " + path + " cannot be opened (" + reason + ")");
    }
    // The file's first read waits a moment for another connection's
    // checkpoint (the last one to close a database folds the log into it,
    // holding the file whole meanwhile).
    sqlite3_busy_timeout(f.db, 2000);
    sqlite3_extended_result_codes(f.db, 1);
    // A reader only reads; a writer keeps the log that lets readers go on
    // while it writes.
    const char* first =
        f.read_only ? "SELECT count(*) FROM sqlite_master" : "PRAGMA journal_mode=WAL";
    return sqlite3_exec(f.db, first, nullptr, nullptr, nullptr);
  };
  int rc = open(path, f.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  if (f.read_only && ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) &&
      !HasLog(path)) {
    // A database in write-ahead-log mode whose folder the reader may not
    // write, and with nothing in its log: the file alone is the database.
    sqlite3_close_v2(f.db);
    rc = open(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  }
  if (rc == SQLITE_OK) return f;
  std::string message = sqlite3_errmsg(f.db);
  sqlite3_close_v2(f.db);
  f.db = nullptr;
  int primary = rc & 0xff;
  if (primary == SQLITE_NOTADB) Refuse("the file " + path + " is not a database");
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw ora::ResourceBusy();
  Refuse("the database file " + path + " cannot be opened (" + message + ")");
}

}  // namespace engine::internal
