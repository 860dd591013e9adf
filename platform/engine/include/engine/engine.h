// The database engine's public interface: sessions, logon, connections
// (database handles), statements with binds, cursors with typed values and
// Oracle's column descriptions, transactions and the server clock.
//
// The engine runs Oracle SQL on SQLite and answers as an Oracle server does.
// It is one shared library per process (libdbengine.so): the host and both
// plug-in libraries see the same sessions, so a handle opened by the host in
// the default session is one the libraries' default session owns. Everything
// runs on the host's one user-interface thread; a write that meets another
// session's lock waits for it a few seconds at most (engine/lock_wait.h).
//
// Ownership: a Session owns nothing but its name and the list of its live
// connections; whoever logs on owns the Connection (std::unique_ptr). A
// Connection owns its statement cache; Statements and Cursors belong to their
// caller and must be released before their connection (a connection that goes
// first detaches them: every later use raises an Error).
//
// Errors: every failure is an engine::Error; Oracle failures are OraError
// with Oracle's code and text (errors.h). No error text carries a bound value
// or a password.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "oracle_functions.h"  // NlsSettings, DATE values, FormatNumber / FormatDate

#define ENGINE_API __attribute__((visibility("default")))

namespace engine {

class Connection;
class Statement;
class Cursor;

// ---------------------------------------------------------------------------
// Values

// The kind of a value crossing the interface: bind types and fetched values.
// kNull is the type of an untyped NULL.
enum class ValueType { kNull, kInteger, kFloat, kText, kDate, kBlob };

using Blob = std::vector<std::uint8_t>;

namespace internal {
struct ValueAccess;  // the engine's cursors fill values in place
}

// One value: NULL (optionally of a type, for binds), an integer, a float, a
// text (UTF-8, never empty: '' is NULL), a DATE (days since 30/12/1899 with
// the time as the fraction, to the second) or a BLOB.
//
// A number or a DATE is held in place and copied, moved and dropped without
// a call; only a text or a BLOB has storage of its own, and one moved from is
// NULL of its type.
class ENGINE_API Value {
 public:
  // An untyped NULL.
  Value() noexcept {}
  Value(const Value& other) : type_(other.type_), held_(other.held_), scalar_(other.scalar_) {
    if (held_ >= Held::kText) CopyStorage(other);
  }
  Value(Value&& other) noexcept : type_(other.type_), held_(other.held_), scalar_(other.scalar_) {
    if (held_ >= Held::kText) MoveStorage(other);
  }
  Value& operator=(const Value& other) {
    if (held_ < Held::kText && other.held_ < Held::kText) {
      type_ = other.type_;
      held_ = other.held_;
      scalar_ = other.scalar_;
    } else if (this != &other) {
      Value copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    if (held_ >= Held::kText) DropStorage();
    type_ = other.type_;
    held_ = other.held_;
    scalar_ = other.scalar_;
    if (held_ >= Held::kText) MoveStorage(other);
    return *this;
  }
  ~Value() {
    if (held_ >= Held::kText) DropStorage();
  }

  // A NULL of the given type (a bind whose type is known but value is not).
  static Value Null(ValueType type = ValueType::kNull) {
    Value v;
    v.type_ = type;
    return v;
  }
  static Value Integer(std::int64_t v) { return Value(ValueType::kInteger, v); }
  static Value Float(double v) { return Value(ValueType::kFloat, v); }
  // An empty text is NULL of type kText, as in Oracle.
  static Value Text(std::string v);
  static Value Date(double days) { return Value(ValueType::kDate, days); }
  static Value BlobOf(Blob v);

  ValueType Type() const { return type_; }
  bool IsNull() const { return held_ == Held::kNone; }

  // Accessors of the held kind; a NULL or another kind raises Error, except
  // that AsFloat reads an integer and AsInteger an integral float.
  std::int64_t AsInteger() const;
  double AsFloat() const;
  const std::string& AsText() const;
  double AsDate() const;
  const Blob& AsBlob() const;

  // The same type and the same value held (NULLs of one type are equal).
  bool operator==(const Value& other) const;

 private:
  friend struct internal::ValueAccess;
  // What is held: kReal for a FLOAT and a DATE.
  enum class Held : std::uint8_t { kNone, kInteger, kReal, kText, kBlob };
  union Scalar {
    std::int64_t integer;
    double real;
  };
  union Storage {
    Storage() noexcept {}
    ~Storage() {}
    std::string text;
    Blob blob;
  };

  Value(ValueType type, std::int64_t integer) : type_(type), held_(Held::kInteger) {
    scalar_.integer = integer;
  }
  Value(ValueType type, double real) : type_(type), held_(Held::kReal) { scalar_.real = real; }
  // For a text or a BLOB held.
  void CopyStorage(const Value& other);
  void MoveStorage(Value& other) noexcept;
  void DropStorage() noexcept;

  ValueType type_ = ValueType::kNull;
  Held held_ = Held::kNone;
  Scalar scalar_{};
  Storage storage_;
};

// ---------------------------------------------------------------------------
// Column descriptions, as Oracle describes a select list

enum class OraType { kVarchar2, kChar, kNumber, kDate, kBlob, kClob, kRowid };

// "VARCHAR2", "CHAR", "NUMBER", "DATE", "BLOB", "CLOB", "ROWID".
ENGINE_API const char* OraTypeName(OraType type);

struct ColumnDesc {
  // The column's name as Oracle reports it: unquoted names and expressions in
  // upper case ("NVL(A,0)"), quoted aliases as written ("Data").
  std::string name;
  OraType type = OraType::kVarchar2;
  // Characters for VARCHAR2 and CHAR; 22 for NUMBER, 7 for DATE, 4000 for
  // a BLOB or CLOB locator, 18 for ROWID (Oracle's data sizes).
  int size = 0;
  // NUMBER(p,s): precision 0 and scale -127 when the number is unconstrained
  // (NUMBER, a sum, an expression), as Oracle's describe reports.
  int precision = 0;
  int scale = 0;
  bool nullable = true;
  // The table column the value comes from; empty for an expression.
  std::string schema_name;
  std::string table_name;
  std::string column_name;
};

// ---------------------------------------------------------------------------
// The server clock (SYSDATE). Process-wide: every connection reads the same
// clock. By default it is the machine's local time.

// Stops the server clock at `date` (a DATE value); tests and the shell's --now.
ENGINE_API void SetServerTime(double date);
// Lets the server clock run from `date` on (it advances with the real time).
ENGINE_API void SetServerTimeRunning(double date);
// Back to the machine's clock.
ENGINE_API void ResetServerTime();
// The current server time as a DATE value.
ENGINE_API double ServerTime();

// ---------------------------------------------------------------------------
// Sessions

// A session of the database engine: a named owner of database handles. The
// default session is named "Default". The dataset layer asks a handle for its
// session and refuses a handle of another (ForeignHandleMessage()).
class ENGINE_API Session {
 public:
  // The process's default session ("Default").
  static Session& Default();
  // A further session with its own name; sessions live until the process
  // ends. Raises Error when a session of that name exists.
  static Session& Create(std::string name);
  // The session named `name` (case-sensitive), or nullptr.
  static Session* Find(std::string_view name);

  const std::string& Name() const { return name_; }

  // Logon(server, user, password): `server` is an alias in the [databases]
  // section of the shared configuration file ("ALIAS = path", the alias
  // matched without regard to case) naming the database file. The engine
  // reads that file itself ($OSTRIVEL_CONFIG, see rtl/config.h), since it
  // holds its own copy of the runtime. ORA-12154 for an unknown alias,
  // ORA-01034 with the path and the cause when its file cannot serve (missing,
  // a folder, empty, unreadable, not a database of this engine, a sequence
  // file of another database), ORA-01017 for a wrong user or password. A file
  // the user may only read opens read-only: every write raises ORA-16000.
  std::unique_ptr<Connection> Logon(std::string_view server, std::string_view user,
                                    std::string_view password);

  // Opens the database at `path` (a file, created with mode 0600 when
  // missing, or ":memory:") as `user` without a password check: the SQL
  // shell, database build scripts and tests. An existing file is opened and
  // refused as Logon does. A database that is new gets the users SYS and
  // SYSTEM (without passwords, so no Logon reaches them until
  // ALTER USER … IDENTIFIED BY gives one). ORA-01017 when `user` does not exist.
  std::unique_ptr<Connection> OpenTrusted(const std::string& path, std::string_view user);

  // The files SQLite and the engine keep beside the database file at `path`:
  // its journals (-wal, -shm, -journal), the sequence file (-seq) and the
  // sequence file's journals. Beside a database file that does not exist
  // they belong to no database: whoever makes a new database there removes
  // them first, or the new database would read their pages and sequences.
  static std::vector<std::string> CompanionFiles(const std::string& path);

  // Whether `connection` was opened in this session.
  bool Owns(const Connection& connection) const;

  // The platform's text for a handle of another session:
  // "Database handle owned by a different session".
  static const char* ForeignHandleMessage();

 private:
  explicit Session(std::string name) : name_(std::move(name)) {}
  friend class Connection;
  std::string name_;
};

// ---------------------------------------------------------------------------
// Connections

// What kind of statement a text is, known once it is parsed.
enum class StatementKind {
  kQuery,        // SELECT / WITH: opens a cursor
  kDml,          // INSERT, UPDATE, DELETE, MERGE: rows affected
  kDdl,          // CREATE, DROP, ALTER (other than SESSION): commits
  kTransaction,  // COMMIT, ROLLBACK, SAVEPOINT
  kSession,      // ALTER SESSION, SET ROLE
  kBlock,        // a PL/SQL block or a stored program unit (CREATE PROCEDURE …)
};

// One connection to a database file: the Oracle session of a database
// handle. It has its own transaction and state; two connections to the same
// file never see each other's uncommitted work.
class ENGINE_API Connection {
 public:
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The session this connection was opened in.
  Session& GetSession() const { return *session_; }
  // The database file ("" for an in-memory database).
  const std::string& Path() const;
  // The connected user, upper case (what USER returns).
  const std::string& User() const;
  // The roles enabled with SET ROLE, upper case, in the order set.
  const std::vector<std::string>& EnabledRoles() const;
  // The NLS settings of this connection (ALTER SESSION changes them).
  const NlsSettings& Nls() const;
  void SetNls(const NlsSettings& nls);

  // Parses `sql` (one Oracle statement, without the terminating ';') into a
  // statement ready to bind and run. Parse results are cached per text, so
  // preparing the same text again is cheap. ORA-00900 / ORA-00933 and other
  // ORA- errors for bad SQL; ORA-00942 / ORA-00904 for unknown names.
  std::unique_ptr<Statement> Prepare(std::string_view sql);

  // Prepare + Execute for a statement without binds; rows affected.
  std::int64_t Execute(std::string_view sql);
  // Prepare + Open for a query without binds.
  std::unique_ptr<Cursor> Query(std::string_view sql);

  // Transactions. Outside an explicit transaction every statement commits on
  // its own (autocommit). StartTransaction begins an explicit transaction
  // (Error "Transaction already active" when one is); Commit and Rollback end
  // it (outside one they settle nothing and return). A COMMIT or ROLLBACK
  // statement run inside the explicit transaction settles the work so far and
  // the transaction goes on: InTransaction stays true and a later Rollback
  // undoes only what came after. DDL commits the work so far in the same way.
  bool InTransaction() const;
  void StartTransaction();
  void Commit();
  void Rollback();

  // Cancels the SQL statement running on this connection, from another
  // thread or a signal handler: it fails with ORA-01013 "user requested
  // cancel of current operation" and the connection stays usable. Nothing
  // happens when no statement runs.
  void Cancel();

  // Opaque per-connection state of stored packages (package variables live
  // as long as the connection). Reserved for the PL/SQL runtime.
  struct PackageState;
  PackageState& Packages();

  // Implementation; not part of the interface.
  struct Impl;
  Impl& GetImpl() { return *impl_; }

 private:
  friend class Session;
  Connection(Session& session, std::unique_ptr<Impl> impl);
  Session* session_;
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// Statements

// A parsed statement of one connection with its binds. Binds are found by
// name without regard to case (":Empresa" and ":EMPRESA" are one bind); a name
// used several times is one bind; ":1" is the bind named "1". Index binds
// count the distinct names from 1 in order of first appearance. A bind never
// set fails the run with ORA-01008 (a block's binds excepted, which read as
// NULL); one set to an empty text is NULL.
class ENGINE_API Statement {
 public:
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // A released statement is kept whole by its connection for the next
  // Prepare of its text (a statement prepared again and again then
  // allocates nothing).
  static void operator delete(Statement* statement, std::destroying_delete_t);

  StatementKind Kind() const;
  // The distinct bind names, upper case, in order of first appearance.
  const std::vector<std::string>& ParamNames() const;

  // Raises Error "Bind variable not found: NAME" for a name the statement
  // does not use, and for an index outside 1..ParamNames().size().
  // A run with a bind never set (since the statement was prepared or its
  // binds cleared) raises ORA-01008 "not all variables bound"; one bound to
  // NULL is NULL.
  void Bind(std::string_view name, Value value);
  void Bind(int index, Value value);
  void ClearBinds();
  // The value of a bind after Execute (OUT and IN OUT binds of a block;
  // otherwise what was bound).
  const Value& BindValue(std::string_view name) const;

  // Describes the select list of a query without running it, with the
  // current binds' types. Empty for statements that are not queries.
  std::vector<ColumnDesc> Describe();

  // Runs a query and returns its cursor. Error for a statement that is not a
  // query.
  std::unique_ptr<Cursor> Open();
  // Runs the statement; rows affected for DML, 0 otherwise. A query is run
  // and its rows discarded. CREATE of a stored unit whose text does not
  // compile stores it invalid with its errors (ALL_ERRORS) and raises
  // ORA-24344 "success with compilation error", as Oracle's client does.
  std::int64_t Execute();

  struct Impl;

 private:
  friend class Connection;
  friend struct Connection::Impl;
  explicit Statement(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// Cursors

// The rows of a query, fetched forward. A cursor sees the database as it was
// when it was opened: its own connection's later writes and commits neither
// wait for it nor show in it.
class ENGINE_API Cursor {
 public:
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  // As for a statement: a released cursor serves the next one.
  static void operator delete(Cursor* cursor, std::destroying_delete_t);

  const std::vector<ColumnDesc>& Columns() const;
  // Moves to the next row; false when there is none. The first call moves to
  // the first row.
  bool Next();
  // The value of column `index` (from 0) of the current row, typed by its
  // description: NUMBER as kInteger or kFloat, DATE as kDate, VARCHAR2 /
  // CHAR / CLOB / ROWID as kText, BLOB as kBlob; NULL as a NULL of that type.
  const Value& Get(std::size_t index) const;
  const std::vector<Value>& Row() const;
  // Releases the rows; Next then returns false.
  void Close();

  struct Impl;

 private:
  friend class Statement;
  friend struct Connection::Impl;
  explicit Cursor(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// Text forms used by the shell and the test runner

// A value as TO_CHAR prints it under `nls` (numbers without a format, dates
// in NLS_DATE_FORMAT); NULL as "".
ENGINE_API std::string ValueToText(const Value& value, const NlsSettings& nls);

}  // namespace engine
