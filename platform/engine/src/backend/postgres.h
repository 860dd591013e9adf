// The PostgreSQL backend (backend.h): a connection's database on a server,
// reached through libpq. Statements are written for the server by pg_sql.h
// and prepared once per translation; values cross as text (bytes as bytea);
// the server's errors become Oracle's by their SQLSTATE, never with a bound
// value or a password in their text.
//
// Users are the server's roles (a user logs on with the server's own check
// of the password, which is sent there as a SCRAM verifier, never in the
// clear) and their schemas the server's schemas; sequences are the server's
// sequences, so that every host draws from the same one. Inside a
// transaction each statement runs under a savepoint of its own: a failed
// statement is undone alone, as in Oracle, and the transaction goes on. A
// row another session holds is waited for up to the connection's lock_wait
// (lock_timeout), then the statement fails with ORA-30006; FOR UPDATE NOWAIT
// and DDL fail at once with ORA-00054, a deadlock with ORA-00060.
//
// The backend's units: postgres_connect.cpp (the connection, the logon, the
// session's setup, roles), postgres_session.cpp (the session and its
// transactions), postgres_statements.cpp (queries and DML),
// postgres_catalog.cpp (what the session knows of the server's objects),
// postgres_values.cpp (values to and from the server), postgres_errors.cpp
// (the server's errors as Oracle's), postgres_ddl.cpp (DDL) and
// postgres_functions.cpp (the engine's own objects on the server). Nothing
// outside the backend includes this header.
#pragma once

#include <libpq-fe.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/backend.h"
#include "backend/pg_sql.h"
#include "catalog.h"
#include "impl.h"
#include "ora_errors.h"

namespace engine::internal::postgres {

// The name of the index that holds a UNIQUE key of several columns to
// Oracle's rule for NULLs is the key's and this suffix (the server names
// the index in a violation: the key is named without it).
inline constexpr const char* kPartlyNullKeySuffix = "$nk";

inline constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
                     kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043,
                     kTimestamp = 1114, kNumeric = 1700;

// The server functions the written SQL calls (pg_sql.h), in the schema
// "ost" of every database the engine prepares.
extern const char* const kServerFunctions;
// The version of kServerFunctions (and of pg::DateRoundingFunctions): a
// database with an older one gets them anew. ost.version(), made last,
// answers it (Postgres::Setup).
extern const char* const kServerFunctionsVersion;

// The read of the calls a run of a statement of row calls missed (and their
// removal): one row per argument (NULLs kept) in order, one row with no
// argument (NULL position) for a function without.
extern const char* const kReadMissing;

// The comment of a view the engine made: this, then its CREATE VIEW as written.
inline constexpr const char* kViewNote = "ostrivel view: ";
// The same for a view that calls stored functions (through ost.stored_call).
inline constexpr const char* kCallingViewNote = "ostrivel view calling stored functions: ";

// The CREATE VIEW of a view's comment, or nullopt for another comment.
std::optional<std::string> ViewSource(const std::string& note);

// The comment that marks a table as the definition of a global temporary
// table, followed by D (ON COMMIT DELETE ROWS) or P (PRESERVE ROWS). The
// table itself holds no rows: each session writes its own copy.
inline constexpr const char* kTemporaryNote = "ostrivel global temporary table, on commit ";

// The type of the ROWID column (pg::kRowidColumn).
inline constexpr const char* kRowidType = " bigint GENERATED ALWAYS AS IDENTITY";

// The binds of a DDL statement (it has none).
inline const std::vector<std::string> kNoNames;
inline const std::vector<ValueType> kNoTypes;

// A result that clears itself.
struct Result {
  PGresult* r = nullptr;
  explicit Result(PGresult* res) : r(res) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ~Result() { PQclear(r); }
  // The result, no longer cleared here (for Fail, which reads and clears it).
  PGresult* Release() {
    PGresult* out = r;
    r = nullptr;
    return out;
  }
  bool Ok() const {
    ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  std::string Field(int code) const {
    const char* f = PQresultErrorField(r, code);
    return f ? f : "";
  }
};

// A translation with its server statement.
struct ServerTranslation : Translation {
  std::string name;  // of the prepared statement
  int generation = 0;
  std::vector<Oid> param_types;
  std::vector<std::pair<std::string, std::string>> temp_tables;
  bool uses_now = false;
  std::size_t binds = 0;
  int catalog = 0;                    // the connection's catalog_ when it was written
  std::vector<pg::StoredCall> calls;  // evaluated before each run
  bool row_calls = false;             // pg::Text::row_calls
  bool draws = false;                 // pg::Text::draws
  std::string probe_sql, probe_name;  // pg::Text::probe, prepared
  // SELECT … FOR UPDATE WAIT n: n, the statement's own lock_timeout (0 and
  // -1: NOWAIT and the connection's, in its text and setting).
  int lock_wait = -1;
};

// The text of a value for the server (`out` holds it), or nullptr for NULL.
const char* ParamText(const Value& v, std::string& out, int& length, int& format);
// A value of Oracle's `type` from the server's text of it (null: NULL).
Value ValueOfText(const char* text, int length, OraType type);
// The same into `v`, reusing its storage.
void SetValueOfText(Value& v, const char* text, int length, OraType type);

class Postgres : public ServerBackend {
 public:
  Postgres(Connection::Impl& c, PGconn* pg) : c_(c), pg_(pg) {}
  ~Postgres() override {
    if (cancel_) PQfreeCancel(cancel_);
    if (pg_) PQfinish(pg_);
  }

  void Setup(bool create);
  // The statement savepoint's SAVEPOINT and RELEASE, prepared once, after
  // the statements `first` (each a single one), all in one round trip; the
  // engine's own look-ups are prepared anew at their next use. With `query`
  // its rows come in the same round trip, into `answer` (the caller clears it).
  void PrepareSavepoints(const std::vector<std::string>& first = {}, const char* query = nullptr,
                         PGresult** answer = nullptr);
  std::shared_ptr<Translation> Translate(const Prepared& p,
                                         const std::vector<ValueType>& types) override;
  std::shared_ptr<ServerRows> Query(const Translation& t, const std::vector<Value>& binds) override;
  std::int64_t Execute(const Translation& t, const std::vector<Value>& binds) override;
  void RunOther(const Prepared& p) override;
  bool UserExists(const std::string& user) override;
  void Commit() override;
  void Rollback() override;
  std::uint64_t SavepointEpoch() const override { return savepoint_epoch_; }
  void Cancel() override;
  bool Stale(const Translation& t) override;
  bool HeardChangesNow() override;
  void CatalogChanged() override { ObjectsChanged(true); }
  std::vector<TextRow> RunOwn(const std::string& sql,
                              const std::vector<std::optional<std::string>>& params) override;
  const TableInfo* FindObject(const std::string& schema, const std::string& name) override;

 private:
  // Runs `sql` (no parameters) and raises the server's error as Oracle's.
  void Run(const std::string& sql, const pg::Text* about = nullptr);
  // The result of one of the engine's own look-ups, `sql` a text of the
  // engine's (never a value in it), `n` parameters as texts: prepared on its
  // first use in this session (in the same round trip as its run), then run
  // prepared.
  PGresult* Look(const char* sql, int n, const char* const* values);
  // Reads the results of `n` commands sent in pipeline mode (an aborted
  // command's is PGRES_PIPELINE_ABORTED, a null one where the connection
  // went) up to the pipeline's end, and leaves pipeline mode.
  void EndPipeline(PGresult** results, int n);
  // The server's lock_timeout: `ms` milliseconds, or the connection's
  // lock_wait when -1. Nothing is raised: a transaction that failed and will
  // be rolled back takes its setting back with it.
  void SetLockTimeout(int ms = -1);
  // Waits for the server's next result without blocking in libpq, telling
  // the process's observer of lock waits (locks.h) when it takes a moment.
  void AwaitResult();
  // The statement's result, run under a savepoint inside a transaction.
  PGresult* RunPrepared(const ServerTranslation& t, const std::vector<Value>& binds);
  // What a round of row calls (RunRowCalls) sends with a run of its
  // statement, in the run's round trip: the statements before it (each a
  // single one, its parameters as texts) and, after it, the read of the calls
  // it missed (`missing`, its result).
  struct Round {
    struct Sent {
      std::string sql;
      std::vector<const char*> params;
    };
    std::vector<Sent> before;
    std::vector<std::optional<std::string>> answers;  // the texts `before` sends
    bool read_missing = false;
    Result missing{nullptr};
  };
  // The run of the prepared statement `name` in one round trip with what
  // goes with it: in a transaction its SAVEPOINT and RELEASE (a statement
  // that fails skips the RELEASE: the caller rolls back to the savepoint),
  // and `round`'s statements; the first error of them, or the statement's
  // result.
  PGresult* RunUnderSavepoint(const std::string& name, const std::vector<const char*>& values,
                              const std::vector<int>& lengths, const std::vector<int>& formats,
                              Round* round = nullptr);
  // One run of the prepared statement `name` of `t` (under a savepoint in a
  // transaction); its result, or its error raised as Oracle's.
  PGresult* RunOnce(const ServerTranslation& t, const std::string& name,
                    const std::vector<const char*>& values, const std::vector<int>& lengths,
                    const std::vector<int>& formats, Round* round = nullptr);
  // A statement that calls stored functions with arguments from the row
  // (pg::Text::row_calls): run (a query) or probed (DML) until the server
  // misses no result, then the DML run with misses refused. `values[t.binds
  // + 1]` is the flag of ost.stored_call.
  PGresult* RunRowCalls(const ServerTranslation& t, std::vector<const char*>& values,
                        const std::vector<int>& lengths, const std::vector<int>& formats);
  // Evaluates the argument tuples the last run missed (`missed`, the rows of
  // the read of misses) and sends their results with the next run, in
  // `round`; false when it missed none.
  bool AnswerMissedCalls(PGresult* missed, Round& round);
  // Runs `query` (no parameters; its calls through ost.stored_call) in
  // rounds until every call it makes has its result, which the session
  // keeps until its next such statement; commits what that did.
  void AnswerRowCalls(const std::string& query);
  [[noreturn]] void Fail(PGresult* r, const pg::Text* about, bool ddl = false);
  [[noreturn]] void Lost();
  void CheckOpen();
  // BEGIN, when an explicit transaction has none open on the server yet.
  void Begin();
  // Prepares `t`'s statements; with `described`, also the statement's
  // description in the same round trip (the caller clears it).
  void Prepare(ServerTranslation& t, PGresult** described = nullptr);
  // The triggers DML fires (the engine runs them), or null when none fires.
  std::shared_ptr<TriggerPlan> PlanTriggers(const sql::Statement& st);
  // DML with row triggers: its rows read by the engine and written one by
  // one (TriggerPlan::rows and TriggerPlan::row), prepared as `t` is.
  void PrepareRowByRow(const ServerTranslation& t, const pg::Text& text, TriggerPlan& plan);
  std::optional<std::vector<pg::ColumnKind>> TableColumns(const std::string& schema,
                                                          const std::string& table);
  // The columns of the tables `names` in one look-up, kept as TableColumns
  // keeps them; a name not found is not kept.
  void ReadTables(const std::vector<std::pair<std::string, std::string>>& names);
  // `write(env)`, the tables it names that the connection does not know read
  // before, together: one look-up for a query's tables, not one per table.
  pg::Text WriteReadingTables(const pg::Env& env,
                              const std::function<pg::Text(const pg::Env&)>& write);
  bool SequenceExists(const std::string& schema, const std::string& name);
  // An invalid view (one whose table was dropped) made again from its text;
  // false when there is no such view, ORA-04063 when it does not compile.
  bool Revalidate(const std::string& schema, const std::string& name);
  // Before `relation` (a quoted name) is dropped: the views that read it,
  // kept invalid with their text (the server drops them with it).
  void KeepDependentViews(const std::string& relation);
  // The session's copy of a global temporary table, made when it has none.
  std::optional<std::string> TempCopy(const std::string& schema, const std::string& table);
  // What the SQL writer needs of the connection and the server for `text`;
  // `names` and `types` (of its binds) must outlive it.
  pg::Env Env(std::string_view text, const std::vector<std::string>& names,
              const std::vector<ValueType>& types);
  // The same for a table's DEFAULT (`in_check` false) or CHECK expressions,
  // which the server evaluates alone at every write: a stored function is
  // refused there, as Oracle refuses one.
  pg::Env DdlEnv(std::string_view text, bool in_check) {
    pg::Env env = Env(text, kNoNames, kNoTypes);
    env.ddl = true;
    env.stored_function =
        [found = std::move(env.stored_function), in_check](
            const sql::Name& name, std::size_t args,
            const std::vector<std::string>& arg_names) -> std::optional<StoredFunction> {
      if (found && found(name, args, arg_names)) {
        throw ora::StoredFunctionNotAllowed(name, in_check);
      }
      return std::nullopt;
    };
    return env;
  }
  // Forgets what the connection knows of the server's objects (after DDL),
  // with the parses (`parses`) or without.
  void ObjectsChanged(bool parses = true);
  // Takes the notifications the server sent while the connection was idle
  // (no round trip): another session's DDL makes the catalog known so far
  // go. Nothing is heard inside a transaction: the server holds them back.
  void HearChanges(bool parses);
  ColumnDesc Describe(const PGresult* r, int i, const std::string& name);
  // The origins of the columns of `r` not known yet, read in one look-up.
  void ReadOrigins(const PGresult* r);
  bool ExistsQuery(const std::string& sql, const std::vector<std::string>& params);
  void RunDdl(const sql::Statement& st, const std::string& text);
  void CreateTable(const sql::Statement& st, const std::string& text);
  void SetRole(const sql::Statement& st);
  std::string SystemName();
  std::string Verifier(const std::string& user, const std::string& password);

  Connection::Impl& c_;
  PGconn* pg_;
  PGcancel* cancel_ = nullptr;
  bool lost_ = false;
  bool in_tx_ = false;  // BEGIN sent
  std::uint64_t savepoint_epoch_ = 0;
  int generation_ = 1;
  int next_name_ = 0;
  // The texts of a statement's parameters (RunPrepared), kept between runs.
  struct Params {
    std::vector<std::string> texts;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
  };
  Params params_;
  bool params_busy_ = false;
  // Counts the catalog changes this connection knows of: its own DDL and the
  // notifications (channel ost_ddl) of every other session's.
  int catalog_ = 0;
  std::map<std::pair<std::string, std::string>, std::optional<std::vector<pg::ColumnKind>>> tables_;
  // The tables and views FindObject read, with their columns (null: none).
  std::map<std::pair<std::string, std::string>, std::unique_ptr<TableInfo>> objects_;
  // Global temporary tables ('D' on commit delete rows, 'P' preserve rows),
  // and those this session has its copy of.
  // Each with the oid of the definition its copy was made from.
  std::map<std::pair<std::string, std::string>, std::pair<char, std::string>> temporary_;
  std::map<std::pair<std::string, std::string>, std::string> copies_;
  // Whether the session's tables of ost.stored_call are made (a rollback may
  // take them away), how deep RunRowCalls runs (a stored function's own SQL
  // may call one), and the errors of the functions it evaluated (by number).
  bool call_tables_ = false;
  // The engine's clock as this session last set it (ost.clock); unknown
  // after a rollback, which may take the setting back.
  std::optional<std::string> clock_sent_;
  // The views that call stored functions, of those TableColumns read.
  std::set<std::pair<std::string, std::string>> calling_views_;
  // The views among the relations TableColumns read (no DML goes through one).
  std::set<std::pair<std::string, std::string>> views_;
  int row_call_depth_ = 0;
  std::vector<std::exception_ptr> call_errors_;
  // Origins of result columns by table oid and column number.
  struct Origin {
    std::string schema, table, column;
    bool not_null = false;
    int raw_size = 0;  // n of a RAW(n) column (its check of ost.fits)
  };
  std::map<std::pair<Oid, int>, Origin> origins_;
  // The prepared statements of the engine's look-ups (Look), by their text.
  std::map<std::string, std::string, std::less<>> looks_;
};

// The rows of one answer of the server, turned into values row by row.
class PgRows : public ServerRows {
 public:
  PgRows(PGresult* r, std::vector<OraType> types) : r_(r), types_(std::move(types)) {
    count_ = PQntuples(r_);
  }
  ~PgRows() override { PQclear(r_); }
  bool Next(std::vector<Value>& row) override;
  std::string ExactText(std::size_t i) const override {
    int field = static_cast<int>(i);
    return at_ > 0 ? std::string(PQgetvalue(r_, at_ - 1, field),
                                 static_cast<std::size_t>(PQgetlength(r_, at_ - 1, field)))
                   : std::string();
  }

 private:
  PGresult* r_;
  std::vector<OraType> types_;
  int count_ = 0, at_ = 0;
};

}  // namespace engine::internal::postgres
