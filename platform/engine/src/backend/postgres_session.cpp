// The session on the server and its transactions (postgres.h): statements
// run alone or under their savepoint, BEGIN, COMMIT, ROLLBACK, savepoints,
// the session's own statements.
#include <poll.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "backend/postgres.h"

namespace engine::internal::postgres {

void Postgres::CheckOpen() {
  if (lost_) throw ora::ByCode(3114);
}

[[noreturn]] void Postgres::Lost() {
  lost_ = true;
  in_tx_ = false;
  throw ora::ByCode(3113);
}

void Postgres::Run(const std::string& sql, const pg::Text* about) {
  CheckOpen();
  Result r(PQexec(pg_, sql.c_str()));
  if (!r.Ok()) Fail(r.Release(), about, true);
}

void Postgres::SetLockTimeout(int ms) {
  if (lost_) return;
  if (ms < 0) ms = c_.lock_wait * 1000;
  PQclear(PQexec(pg_, ("SET lock_timeout = " + std::to_string(ms)).c_str()));
}

void Postgres::AwaitResult() {
  if (!PQisBusy(pg_)) return;
  LockWait wait(kLongestLockWait);
  pollfd socket{PQsocket(pg_), POLLIN, 0};
  while (PQisBusy(pg_)) {
    int ready = ::poll(&socket, 1, 50);
    if (ready < 0 && errno != EINTR) return;
    // The connection gone: PQgetResult tells it.
    if (ready > 0 && !PQconsumeInput(pg_)) return;
    wait.Left();
  }
}

void Postgres::PrepareSavepoints(const std::vector<std::string>& first, const char* query,
                                 PGresult** answer) {
  looks_.clear();
  CheckOpen();
  // The statements before them, both prepares and the query in one round trip.
  if (!PQenterPipelineMode(pg_)) Lost();
  for (const std::string& sql : first) {
    PQsendQueryParams(pg_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
  }
  PQsendPrepare(pg_, "ost_savepoint", "SAVEPOINT ost_statement", 0, nullptr);
  PQsendPrepare(pg_, "ost_release", "RELEASE ost_statement", 0, nullptr);
  if (query) PQsendQueryParams(pg_, query, 0, nullptr, nullptr, nullptr, nullptr, 0);
  PQpipelineSync(pg_);
  std::vector<PGresult*> results(first.size() + 2 + (query ? 1 : 0), nullptr);
  EndPipeline(results.data(), static_cast<int>(results.size()));
  // The first that failed (nullptr: the connection went) is the error; the
  // pipeline's later results only say they were not run.
  std::optional<PGresult*> failed;
  for (std::size_t i = 0; i < results.size(); ++i) {
    PGresult* r = results[i];
    bool rows = query && i + 1 == results.size();
    if (!failed && PQresultStatus(r) != (rows ? PGRES_TUPLES_OK : PGRES_COMMAND_OK)) {
      failed = r;
    } else if (rows && !failed) {
      *answer = r;
    } else {
      PQclear(r);
    }
  }
  if (failed) Fail(*failed, nullptr);
}

PGresult* Postgres::Look(const char* sql, int n, const char* const* values) {
  CheckOpen();
  auto [it, fresh] = looks_.try_emplace(sql);
  if (!fresh) return PQexecPrepared(pg_, it->second.c_str(), n, values, nullptr, nullptr, 0);
  it->second = "ost_look_" + std::to_string(looks_.size());
  if (!PQenterPipelineMode(pg_)) Lost();
  PQsendPrepare(pg_, it->second.c_str(), sql, n, nullptr);
  PQsendQueryPrepared(pg_, it->second.c_str(), n, values, nullptr, nullptr, 0);
  PQpipelineSync(pg_);
  PGresult* results[2] = {};
  EndPipeline(results, 2);
  if (PQresultStatus(results[0]) != PGRES_COMMAND_OK) {
    // Not prepared: its error is the look-up's.
    looks_.erase(it);
    PQclear(results[1]);
    return results[0];
  }
  PQclear(results[0]);
  return results[1];
}

void Postgres::EndPipeline(PGresult** results, int n) {
  for (int i = 0; i < n; ++i) {
    AwaitResult();
    results[i] = PQgetResult(pg_);
    if (!results[i]) break;  // the connection went
    while (PGresult* more = PQgetResult(pg_)) PQclear(more);
  }
  // Up to the end of the pipeline.
  for (PGresult* r = PQgetResult(pg_); r; r = PQgetResult(pg_)) {
    bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) break;
  }
  PQexitPipelineMode(pg_);
}

bool Postgres::ExistsQuery(const std::string& sql, const std::vector<std::string>& params) {
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  Result r(Look(sql.c_str(), static_cast<int>(values.size()), values.data()));
  if (!r.Ok()) Fail(r.Release(), nullptr);
  return PQntuples(r.r) > 0;
}

void Postgres::Begin() {
  if (in_tx_ || !c_.explicit_tx) return;
  Run("BEGIN");
  in_tx_ = true;
  ++savepoint_epoch_;
}

PGresult* Postgres::RunUnderSavepoint(const std::string& name,
                                      const std::vector<const char*>& values,
                                      const std::vector<int>& lengths,
                                      const std::vector<int>& formats, Round* round) {
  if (!PQenterPipelineMode(pg_)) Lost();
  const bool savepoint = in_tx_;
  int n = 0;
  if (savepoint) {
    PQsendQueryPrepared(pg_, "ost_savepoint", 0, nullptr, nullptr, nullptr, 0);
    ++n;
  }
  if (round) {
    for (const Round::Sent& b : round->before) {
      PQsendQueryParams(pg_, b.sql.c_str(), static_cast<int>(b.params.size()), nullptr,
                        b.params.data(), nullptr, nullptr, 0);
      ++n;
    }
  }
  PQsendQueryPrepared(pg_, name.c_str(), static_cast<int>(values.size()), values.data(),
                      lengths.data(), formats.data(), 0);
  const int at = n++;
  if (savepoint) {
    PQsendQueryPrepared(pg_, "ost_release", 0, nullptr, nullptr, nullptr, 0);
    ++n;
  }
  const bool read = round && round->read_missing;
  if (read) {
    PQsendQueryParams(pg_, kReadMissing, 0, nullptr, nullptr, nullptr, nullptr, 0);
    ++n;
  }
  PQpipelineSync(pg_);
  std::vector<PGresult*> results(n, nullptr);
  EndPipeline(results.data(), n);
  // The first of the savepoint and the statements before that failed (the
  // rest were not run) is the statement's error.
  PGresult* statement = std::exchange(results[at], nullptr);
  for (int i = 0; i < at; ++i) {
    if (PQresultStatus(results[i]) != PGRES_COMMAND_OK) {
      PQclear(statement);
      statement = std::exchange(results[i], nullptr);
      break;
    }
  }
  if (read) {
    PQclear(round->missing.Release());
    round->missing.r = std::exchange(results.back(), nullptr);
  }
  for (PGresult* r : results) PQclear(r);
  return statement;
}

void Postgres::Commit() {
  if (!in_tx_) return;
  in_tx_ = false;
  ++savepoint_epoch_;
  Run("COMMIT");
}

void Postgres::Rollback() {
  if (!in_tx_) return;
  in_tx_ = false;
  ++savepoint_epoch_;
  copies_.clear();  // copies made in the transaction go with it
  call_tables_ = false;
  clock_sent_.reset();
  Run("ROLLBACK");
}

void Postgres::Cancel() {
  // From any thread: the cancel request was made with the connection.
  if (cancel_) {
    char error[256];
    PQcancel(cancel_, error, sizeof error);
  }
}

void Postgres::RunOther(const Prepared& p) {
  const sql::Statement& st = p.ast;
  switch (st.kind) {
    case sql::StmtKind::kCommit:
      Commit();
      return;
    case sql::StmtKind::kRollback:
      if (!st.savepoint.empty()) {
        if (!in_tx_) throw ora::SavepointNeverEstablished(st.savepoint);
        // A savepoint of no such name fails on the server and would end the
        // transaction: the one made first takes it back. Rolling back to an
        // earlier one lets it go with the rest.
        Run("SAVEPOINT ost_statement");
        ++savepoint_epoch_;
        copies_.clear();
        call_tables_ = false;
        clock_sent_.reset();
        Result r(PQexec(pg_, ("ROLLBACK TO SAVEPOINT " + pg::Ident(st.savepoint)).c_str()));
        if (!r.Ok()) {
          if (PQstatus(pg_) == CONNECTION_BAD) Lost();
          Run("ROLLBACK TO ost_statement; RELEASE ost_statement");
          throw ora::SavepointNeverEstablished(st.savepoint);
        }
        return;
      }
      Rollback();
      return;
    case sql::StmtKind::kSavepoint:
      if (!c_.explicit_tx) return;
      Begin();
      Run("SAVEPOINT " + pg::Ident(st.savepoint));
      return;
    case sql::StmtKind::kAlterSession:
      RunAlterSession(c_, st);
      ObjectsChanged();  // the written SQL holds the session's date format
      return;
    case sql::StmtKind::kSetRole:
      SetRole(st);
      return;
    case sql::StmtKind::kBlock:
      throw ora::Unimplemented("PL/SQL on the server database");
    default:
      // DDL commits the work before it, as in Oracle, and reads the tables
      // anew (another session may have changed them).
      Commit();
      tables_.clear();
      temporary_.clear();
      // DDL does not wait for a lock another session holds (ORA-00054),
      // unless the session's DDL_LOCK_TIMEOUT says how long.
      SetLockTimeout(c_.ddl_lock_timeout > 0 ? c_.ddl_lock_timeout * 1000 : 1);
      try {
        RunDdl(st, p.text);
      } catch (...) {
        SetLockTimeout();
        throw;
      }
      SetLockTimeout();
      // Every other session writes its statements anew. (A commit with a
      // notification takes the server's one lock of the queue: waited for,
      // not ORA-00054.)
      Run("BEGIN; SET LOCAL lock_timeout = 0; NOTIFY ost_ddl; COMMIT");
      ObjectsChanged();
  }
}

std::vector<ServerBackend::TextRow> Postgres::RunOwn(
    const std::string& sql, const std::vector<std::optional<std::string>>& params) {
  CheckOpen();
  Begin();
  std::vector<const char*> values;
  for (const auto& v : params) values.push_back(v ? v->c_str() : nullptr);
  Result r(params.empty() ? PQexec(pg_, sql.c_str())
                          : PQexecParams(pg_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                         values.data(), nullptr, nullptr, 0));
  if (!r.Ok()) Fail(r.Release(), nullptr);
  std::vector<TextRow> rows(static_cast<std::size_t>(PQntuples(r.r)));
  int columns = PQnfields(r.r);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int row = static_cast<int>(i);
    for (int k = 0; k < columns; ++k) {
      rows[i].push_back(PQgetisnull(r.r, row, k)
                            ? std::nullopt
                            : std::optional<std::string>(PQgetvalue(r.r, row, k)));
    }
  }
  return rows;
}

}  // namespace engine::internal::postgres
