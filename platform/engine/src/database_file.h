// Opening a database file for a connection: why a file cannot serve (missing,
// a folder, empty, unreadable, not a database), read-only opening of a file
// the user may only read, and new files readable by their owner alone.
//
// Called by Connection::Impl::Open and the sequence store. SQLite gives its
// journal files (-wal, -shm, -journal) the mode of the database file, so a
// database made here keeps all of them private.
#pragma once

#include <sqlite3.h>

#include <string>

namespace engine::internal {

// An open SQLite handle on a database file and how it was opened.
struct OpenedFile {
  sqlite3* db = nullptr;
  bool read_only = false;  // the user may read the file but not write it
  bool fresh = false;      // the file was made by this call (empty until written)
};

// Opens the database file at `path`. A missing file is made (mode 0600) when
// `create` is set; an existing file must be a SQLite database: a folder, an
// empty file, a file the user may not read and a file of another kind are
// refused with ORA-01034 and the path and reason in its text. A file the
// user may not write opens read-only (writes then fail with ORA-16000). A
// writable file is switched to write-ahead logging.
OpenedFile OpenDatabaseFile(const std::string& path, bool create);

// Makes an empty file at `path` readable and writable by its owner only;
// false when a file is already there. Raises ORA-01034 when it cannot.
bool CreatePrivateFile(const std::string& path);

}  // namespace engine::internal
