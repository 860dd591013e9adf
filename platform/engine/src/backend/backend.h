// The seam under the engine: where a connection's database lives. A file
// path (or ":memory:") is the embedded SQLite file, run by the engine's own
// units (connection.cpp, statement.cpp, cursor.cpp, ddl.cpp, sequences.cpp);
// a libpq connection URI ("postgresql://…", "postgres://…") or key=value
// string ("host=… dbname=…") is a PostgreSQL server, run by a ServerBackend.
//
// Above the seam everything is the engine's own and the same for both:
// parsing, binds, the PL/SQL runtime, NLS formats, the ORA- texts and the
// column descriptions. Below it a server backend has its SQL dialect, its
// sequences, its locks and its error mapping.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace engine::internal {

struct Prepared;
struct TableInfo;
struct Translation;

// A stored function SQL calls, as the PL/SQL runtime resolves it
// (plsql/runtime.h); on a server the engine evaluates its calls.
struct StoredFunction {
  std::string schema, package, function;  // package empty for a standalone one
  ColumnDesc result;
};

// Whether `database` names a server database rather than a file.
bool IsServerDatabase(std::string_view database);
// A server database's name as the connection shows it (Connection::Path):
// its key=value form without the password.
std::string ServerDatabaseName(const std::string& conninfo);

// The rows of a query on the server, read one by one into a row of values.
class ServerRows {
 public:
  virtual ~ServerRows() = default;
  // The next row into `row`; false after the last.
  virtual bool Next(std::vector<Value>& row) = 0;
  // The server's text of field `i` of the row Next read last: a number's
  // digits, all of them (a value holds 15 or so).
  virtual std::string ExactText(std::size_t i) const = 0;
};

// A connection's database on a server. Every call raises OraError on a
// failure, with Oracle's code; no text carries a bound value or a password.
class ServerBackend {
 public:
  virtual ~ServerBackend() = default;
  // The translation of a query or DML statement for `types` (the bind types):
  // its server SQL and, for a query, its columns as Oracle describes them.
  // Checked by the server at once (unknown tables and columns fail here).
  // With `types` empty for a statement with binds, the check of a prepare
  // (its binds of no type yet): null for a query whose tables and columns
  // the connection's catalogue answered, which is asked of the server at its
  // first run only; else the translation for binds of no type.
  virtual std::shared_ptr<Translation> Translate(const Prepared& p,
                                                 const std::vector<ValueType>& types) = 0;
  // Runs a query translated by Translate with `binds`; its rows.
  virtual std::shared_ptr<ServerRows> Query(const Translation& t,
                                            const std::vector<Value>& binds) = 0;
  // Runs DML translated by Translate; the rows it changed.
  virtual std::int64_t Execute(const Translation& t, const std::vector<Value>& binds) = 0;
  // DDL, transaction control (COMMIT, ROLLBACK [TO], SAVEPOINT) and session
  // statements.
  virtual void RunOther(const Prepared& p) = 0;
  // Whether the connection's user exists (a trusted open checks it).
  virtual bool UserExists(const std::string& user) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Moves on at every BEGIN, COMMIT and ROLLBACK of the server's
  // transaction, and at every ROLLBACK TO a savepoint of the session's: a
  // savepoint the engine made is still there while this is what it was
  // just after (so the engine lets it go without provoking an error).
  virtual std::uint64_t SavepointEpoch() const = 0;
  // Asks the server to stop the statement running (any thread).
  virtual void Cancel() = 0;
  // Whether `t` (made by Translate) was written before the catalog changed
  // since: DDL of this session, or of another that the server told of. Its
  // statement is then parsed and written again.
  virtual bool Stale(const Translation& t) = 0;
  // After a statement failed outside a transaction: whether another
  // session's DDL, committed before the statement was sent but told of only
  // now, changed the catalog. One round trip lets the server send what it
  // holds for this session; the statement is then written and run again.
  virtual bool HeardChangesNow() = 0;
  // What the connection knows of the server's objects goes: they changed
  // other than by DDL (a table's triggers), and statements are written anew.
  virtual void CatalogChanged() = 0;

  // The engine's own statements on its tables in the schema ost (the PL/SQL
  // runtime's units and their errors) and its own savepoints: `sql` in the
  // server's dialect with $1, $2, … for `params` (nullopt is NULL), inside
  // the transaction when an explicit one runs; its rows as texts (nullopt
  // for NULL). A failure inside a transaction leaves it to be rolled back.
  using TextRow = std::vector<std::optional<std::string>>;
  virtual std::vector<TextRow> RunOwn(const std::string& sql,
                                      const std::vector<std::optional<std::string>>& params) = 0;
  // A table or view with its columns in Oracle's types, as the PL/SQL
  // runtime resolves names (%TYPE, %ROWTYPE, the columns in scope of a
  // block's SQL); null when there is none. Valid until the next DDL.
  virtual const TableInfo* FindObject(const std::string& schema, const std::string& name) = 0;
};

// Connects to the PostgreSQL database `conninfo` names. `user` is the Oracle
// user of the connection; with `password` set the logon is the server's
// (ORA-01017 when it refuses), without it the connection is trusted: it logs
// on as `conninfo` says and acts for `user`. `create` prepares an empty
// database for the engine (the schemas SYS and SYSTEM, the engine's own
// server functions).
std::unique_ptr<ServerBackend> ConnectPostgres(Connection::Impl& c, const std::string& conninfo,
                                               const std::string& user, const std::string* password,
                                               bool create);

}  // namespace engine::internal
