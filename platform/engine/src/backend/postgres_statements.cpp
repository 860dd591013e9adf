// Queries and DML on the server (postgres.h): translated and prepared once,
// run with their binds, their stored functions evaluated by the engine, row
// triggers fired by the engine.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "backend/postgres.h"
#include "plsql/runtime.h"
#include "sql/parser.h"

namespace engine::internal::postgres {

std::shared_ptr<Translation> Postgres::Translate(const Prepared& p,
                                                 const std::vector<ValueType>& given) {
  CheckOpen();
  // No types for a statement with binds: the check of a prepare, its binds
  // of no type yet (backend.h).
  const bool checking = given.empty() && !p.bind_names.empty();
  std::vector<ValueType> untyped;
  if (checking) untyped.assign(p.bind_names.size(), ValueType::kNull);
  const std::vector<ValueType>& types = checking ? untyped : given;
  if (in_tx_) {
    // Another session's DDL is not heard inside a transaction: the tables
    // are read anew.
    tables_.clear();
    objects_.clear();
    temporary_.clear();
  } else {
    // The parse being translated stays: its statement holds it.
    HearChanges(false);
    // A name not found is looked for again: another session may have just
    // made it, before its notification came.
    std::erase_if(tables_, [](const auto& t) { return !t.second; });
    std::erase_if(objects_, [](const auto& o) { return !o.second; });
  }
  pg::Env env = Env(p.text, p.bind_names, types);
  bool query = p.kind == StatementKind::kQuery;
  std::shared_ptr<TriggerPlan> triggers;
  if (!query) triggers = PlanTriggers(p.ast);
  bool row_by_row = triggers && triggers->row_triggers;
  pg::Text text = WriteReadingTables(env, [&](const pg::Env& e) {
    return pg::Write(p.ast, e, query && p.ast.for_update, row_by_row);
  });
  // A query whose every name the catalogue answered is not asked of the
  // server before its first run, which prepares it for its binds' types:
  // one text, one prepare.
  if (checking && text.names_resolved) return nullptr;
  auto t = std::make_shared<ServerTranslation>();
  t->sql = text.sql;
  t->is_query = query;
  t->target_schema = text.target_schema;
  t->target_table = text.target_table;
  t->is_update = text.is_update;
  t->uses_now = text.uses_now;
  t->temp_tables = text.temp_tables;
  t->binds = p.bind_names.size();
  t->catalog = catalog_;
  t->calls = std::move(text.calls);
  t->tables = std::move(text.tables);
  t->row_calls = text.row_calls;
  t->draws = text.draws;
  t->probe_sql = std::move(text.probe);
  if (query && p.ast.for_update) t->lock_wait = p.ast.lock_wait;
  for (ValueType type : types) {
    switch (type) {
      case ValueType::kInteger:
      case ValueType::kFloat:
        t->param_types.push_back(kNumeric);
        break;
      case ValueType::kDate:
        t->param_types.push_back(kTimestamp);
        break;
      case ValueType::kBlob:
        t->param_types.push_back(kBytea);
        break;
      case ValueType::kNull:
        t->param_types.push_back(kText);  // not in the text (pg_write_expr.cpp)
        break;
      case ValueType::kText:
        // A VARCHAR2, as on the file: the text converts it where it meets a
        // number or a date, so the server never has to guess its type (it
        // cannot where the first use is :x IS NULL).
        t->param_types.push_back(kText);
        break;
    }
  }
  bool calls = !t->calls.empty() || t->row_calls;
  if (t->uses_now || calls) t->param_types.push_back(kTimestamp);
  if (calls) t->param_types.push_back(kBool);  // the flag of ost.stored_call
  for (const pg::StoredCall& call : t->calls) {
    OraType type = call.function.result.type;
    t->param_types.push_back(type == OraType::kNumber ? kNumeric
                             : type == OraType::kDate ? kTimestamp
                             : type == OraType::kBlob ? kBytea
                                                      : kVarchar);
  }
  // A query's description comes in the round trip of its prepare.
  Result description(nullptr);
  Prepare(*t, query ? &description.r : nullptr);
  if (row_by_row) PrepareRowByRow(*t, text, *triggers);
  t->triggers = std::move(triggers);
  if (query) {
    if (!description.Ok()) Fail(description.Release(), nullptr);
    const PGresult* d = description.r;
    for (int i = 0; i < PQnfields(d); ++i) {
      t->columns.push_back(Describe(d, i, PQfname(d, i)));
    }
    for (const auto& [i, d] : text.described) {
      if (i >= t->columns.size() || !t->columns[i].column_name.empty()) continue;
      ColumnDesc& c = t->columns[i];
      if (d.type >= 0) {
        c.type = static_cast<OraType>(d.type);
        c.size = d.size;
      }
      if (d.not_null) c.nullable = false;
    }
    for (std::size_t i : text.rowid_columns) {
      ColumnDesc& c = t->columns[i];
      c.type = OraType::kRowid;
      c.size = 18;
      c.nullable = false;
    }
    for (const ColumnDesc& c : t->columns) t->column_types.push_back(c.type);
  }
  return t;
}

std::shared_ptr<TriggerPlan> Postgres::PlanTriggers(const sql::Statement& st) {
  const sql::Name& name =
      st.kind == sql::StmtKind::kMerge && st.merge ? st.merge->target : st.object;
  if (name.empty() || name.size() > 2) return nullptr;
  const TableInfo* target = FindObject(name.size() == 2 ? name[0] : c_.user, name.back());
  if (!target || target->triggers.empty()) return nullptr;
  if (st.kind == sql::StmtKind::kMerge)
    throw ora::Unimplemented("MERGE into a table with triggers");
  TriggerPlan::Event event = st.kind == sql::StmtKind::kInsert   ? TriggerPlan::Event::kInsert
                             : st.kind == sql::StmtKind::kUpdate ? TriggerPlan::Event::kUpdate
                                                                 : TriggerPlan::Event::kDelete;
  std::vector<std::string> set_columns;
  for (const sql::SetClause& set : st.sets) {
    set_columns.insert(set_columns.end(), set.columns.begin(), set.columns.end());
  }
  auto plan = std::make_shared<TriggerPlan>();
  bool fires = false;
  for (const TriggerInfo& trigger : target->triggers) {
    if (!TriggerFires(trigger, event, set_columns)) continue;
    fires = true;
    plan->row_triggers = plan->row_triggers || trigger.row;
  }
  if (!fires) return nullptr;
  plan->event = event;
  plan->set_columns = std::move(set_columns);
  plan->single_row = st.kind == sql::StmtKind::kInsert && !st.query;
  return plan;
}

void Postgres::PrepareRowByRow(const ServerTranslation& t, const pg::Text& text,
                               TriggerPlan& plan) {
  auto type_of = [](pg::Kind kind) {
    return kind == pg::Kind::kNumber ? OraType::kNumber
           : kind == pg::Kind::kDate ? OraType::kDate
           : kind == pg::Kind::kBlob ? OraType::kBlob
                                     : OraType::kVarchar2;
  };
  // The rows: the statement's own parameters; the row id, the old row, the
  // new one, as the event has them.
  auto rows = std::make_shared<ServerTranslation>(t);
  rows->sql = text.rows_sql;
  rows->is_query = true;
  rows->is_update = false;
  // Its calls of stored functions are asked in rounds as a query's are.
  rows->probe_sql.clear();
  rows->probe_name.clear();
  if (plan.event != TriggerPlan::Event::kInsert) rows->column_types.push_back(OraType::kNumber);
  for (int pass = 0; pass < 2; ++pass) {
    bool wanted = pass == 0 ? plan.event != TriggerPlan::Event::kInsert
                            : plan.event != TriggerPlan::Event::kDelete;
    if (!wanted) continue;
    for (pg::Kind kind : text.row_kinds) rows->column_types.push_back(type_of(kind));
  }
  Prepare(*rows);
  // One row: its columns, then its row id.
  auto row = std::make_shared<ServerTranslation>();
  row->sql = text.row_sql;
  row->target_schema = t.target_schema;
  row->target_table = t.target_table;
  row->is_update = t.is_update;
  row->temp_tables = t.temp_tables;
  row->catalog = t.catalog;
  if (plan.event != TriggerPlan::Event::kDelete) {
    for (pg::Kind kind : text.row_kinds) {
      row->param_types.push_back(kind == pg::Kind::kNumber ? kNumeric
                                 : kind == pg::Kind::kDate ? kTimestamp
                                 : kind == pg::Kind::kBlob ? kBytea
                                 : kind == pg::Kind::kText ? kText
                                                           : 0);
    }
  }
  if (plan.event != TriggerPlan::Event::kInsert) row->param_types.push_back(kInt8);
  row->binds = row->param_types.size();
  Prepare(*row);
  plan.rows_sql = text.rows_sql;
  plan.row_sql = text.row_sql;
  plan.rows = std::move(rows);
  plan.row = std::move(row);
}

void Postgres::Prepare(ServerTranslation& t, PGresult** described) {
  t.generation = generation_;
  // Inside a transaction a statement that does not prepare would end it.
  if (in_tx_) Run("SAVEPOINT ost_statement");
  // The probe first (DML with stored functions reading the row), then the
  // statement.
  auto prepare = [&](std::string& name, const std::string& sql, bool describe) {
    name = "ost_" + std::to_string(++next_name_);
    int n = static_cast<int>(t.param_types.size());
    if (!describe) return PQprepare(pg_, name.c_str(), sql.c_str(), n, t.param_types.data());
    if (!PQenterPipelineMode(pg_)) Lost();
    PQsendPrepare(pg_, name.c_str(), sql.c_str(), n, t.param_types.data());
    PQsendDescribePrepared(pg_, name.c_str());
    PQpipelineSync(pg_);
    PGresult* results[2] = {};
    EndPipeline(results, 2);
    PQclear(*described);
    *described = results[1];
    return results[0];
  };
  const std::string* sql = &t.sql;
  Result r(nullptr);
  if (!t.probe_sql.empty()) {
    r.r = prepare(t.probe_name, t.probe_sql, false);
    sql = &t.probe_sql;
  }
  if (t.probe_sql.empty() || r.Ok()) {
    PQclear(r.Release());
    r.r = prepare(t.name, t.sql, described != nullptr);
    sql = &t.sql;
  }
  if (r.Ok()) {
    if (in_tx_) Run("RELEASE ost_statement");
    return;
  }
  PGresult* failed = r.Release();
  if (in_tx_ && PQstatus(pg_) != CONNECTION_BAD) {
    PQclear(PQexec(pg_, "ROLLBACK TO ost_statement"));
  }
  const char* state = PQresultErrorField(failed, PG_DIAG_SQLSTATE);
  const char* message = PQresultErrorField(failed, PG_DIAG_MESSAGE_PRIMARY);
  const char* position = PQresultErrorField(failed, PG_DIAG_STATEMENT_POSITION);
  if (state && std::string(state) == "42P01" && message && position &&
      std::string(message).rfind("missing FROM-clause entry", 0) == 0) {
    // A qualified name whose qualifier is no table of the query (nor a
    // stored function): Oracle names it whole, as written there.
    PQclear(failed);
    std::string shown;
    for (std::size_t i = static_cast<std::size_t>(std::atoi(position) - 1);
         i < sql->size() && (*sql)[i] == '"';) {
      std::size_t end = sql->find('"', i + 1);
      if (end == std::string::npos) break;
      shown += (shown.empty() ? "" : "\".\"") + sql->substr(i + 1, end - i - 1);
      i = end + 1;
      if (i < sql->size() && (*sql)[i] == '.') ++i;
    }
    throw ora::InvalidIdentifier(shown);
  }
  Fail(failed, nullptr);
}

PGresult* Postgres::RunPrepared(const ServerTranslation& t, const std::vector<Value>& binds) {
  CheckOpen();
  if (t.generation != generation_) {
    // Prepared before the server's statements were let go (DDL).
    Prepare(const_cast<ServerTranslation&>(t));
  }
  std::size_t n = t.param_types.size();
  // The parameters' texts, in storage kept for the next statement; a
  // statement that calls stored functions runs SQL of theirs in between, so
  // it (and one run while the storage is in use) has storage of its own.
  Params own;
  bool keep = !params_busy_ && t.calls.empty() && !t.row_calls;
  Params& p = keep ? params_ : own;
  struct Busy {
    bool& flag;
    bool set;
    ~Busy() {
      if (set) flag = false;
    }
  } busy{params_busy_, keep};
  if (keep) params_busy_ = true;
  std::vector<std::string>& texts = p.texts;
  std::vector<const char*>& values = p.values;
  std::vector<int>&lengths = p.lengths, &formats = p.formats;
  if (texts.size() < n) texts.resize(n);
  values.assign(n, nullptr);
  lengths.assign(n, 0);
  formats.assign(n, 0);
  for (std::size_t i = 0; i < binds.size() && i < n; ++i) {
    values[i] = ParamText(binds[i], texts[i], lengths[i], formats[i]);
  }
  // A copy a rollback took away is made again.
  for (const auto& key : t.temp_tables) {
    if (!copies_.count(key)) TempCopy(key.first, key.second);
  }
  if (t.uses_now) {
    values[t.binds] =
        ParamText(Value::Date(ServerTime()), texts[t.binds], lengths[t.binds], formats[t.binds]);
  }
  // The engine's clock, for the SYSDATE of the views the statement reads.
  if (std::string clock = ServerClockSetting(); clock_sent_ != clock) {
    Run("SELECT set_config('ost.clock', " + pg::Literal(clock) + ", false)");
    clock_sent_ = clock;
  }
  // The stored functions the statement calls, evaluated here in order; they
  // and its rounds of row calls run the units as the first call found them.
  std::optional<plsql::UnitsHeld> held;
  if (!t.calls.empty() || t.row_calls) held.emplace(c_);
  std::vector<Value> results;
  for (const pg::StoredCall& call : t.calls) {
    std::vector<Value> args;
    for (const pg::StoredCall::Arg& a : call.args) {
      using From = pg::StoredCall::Arg::From;
      args.push_back(a.from == From::kBind   ? binds.at(a.index)
                     : a.from == From::kCall ? results.at(a.index)
                                             : a.value);
    }
    results.push_back(call.bind_copy ? std::move(args.at(0))
                                     : plsql::CallSqlFunction(c_, call.function, std::move(args),
                                                              call.arg_names));
    std::size_t i = t.binds + 1 + results.size();
    values[i] = ParamText(results.back(), texts[i], lengths[i], formats[i]);
  }
  Begin();
  // FOR UPDATE WAIT n: the statement's own lock_timeout, and the
  // connection's again after it.
  struct OwnWait {
    Postgres* backend;
    ~OwnWait() {
      if (backend) backend->SetLockTimeout();
    }
  } own_wait{t.lock_wait > 0 ? this : nullptr};
  if (t.lock_wait > 0) {
    SetLockTimeout(static_cast<int>(std::min<long long>(t.lock_wait * 1000LL, INT_MAX)));
  }
  if (t.row_calls) return RunRowCalls(t, values, lengths, formats);
  return RunOnce(t, t.name, values, lengths, formats);
}

PGresult* Postgres::RunOnce(const ServerTranslation& t, const std::string& name,
                            const std::vector<const char*>& values, const std::vector<int>& lengths,
                            const std::vector<int>& formats, Round* round) {
  PGresult* r = nullptr;
  if (in_tx_ || round) {
    r = RunUnderSavepoint(name, values, lengths, formats, round);
  } else if (PQsendQueryPrepared(pg_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                 lengths.data(), formats.data(), 0)) {
    // Its one result, or the last (an error after rows).
    for (;;) {
      AwaitResult();
      PGresult* next = PQgetResult(pg_);
      if (!next) break;
      PQclear(r);
      r = next;
    }
  }
  ExecStatusType s = PQresultStatus(r);
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
    if (in_tx_ && PQstatus(pg_) != CONNECTION_BAD) {
      PQclear(PQexec(pg_, "ROLLBACK TO ost_statement; RELEASE ost_statement"));
    }
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state && std::strcmp(state, "OC001") == 0) {
      // A stored function's error, as it raised it.
      const char* message = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
      std::size_t k = message ? std::strtoul(message, nullptr, 10) : call_errors_.size();
      PQclear(r);
      if (k >= call_errors_.size()) throw ora::InternalError("a stored function's lost error");
      std::rethrow_exception(call_errors_[k]);
    }
    if (state && std::strcmp(state, "OC002") == 0) {
      PQclear(r);
      // The run that writes asked a call its probe did not: an argument that
      // changes between the runs (a NEXTVAL), which the engine cannot answer.
      throw ora::Unimplemented(
          "a stored function called with values that change between the runs of the statement "
          "(NEXTVAL), on the server database");
    }
    pg::Text about;
    about.is_update = t.is_update;
    Fail(r, &about);
  }
  return r;
}

PGresult* Postgres::RunRowCalls(const ServerTranslation& t, std::vector<const char*>& values,
                                const std::vector<int>& lengths, const std::vector<int>& formats) {
  if (!call_tables_) {
    Run("CREATE TEMP TABLE IF NOT EXISTS ost_call_results (fn text, a text[], result text, error "
        "int, PRIMARY KEY (fn, a)); CREATE TEMP TABLE IF NOT EXISTS ost_call_missing (fn text, a "
        "text[], PRIMARY KEY (fn, a))");
    call_tables_ = true;
  }
  // The results live for one run of the statement: a stored function reads
  // tables, which may change before the next. A stored function's own SQL
  // (depth > 0) adds to the results of the statement that called it.
  struct Depth {
    int& depth;
    ~Depth() { --depth; }
  } depth{++row_call_depth_};
  // The results table emptied, each run and the read of its misses, and the
  // misses' results with the next run: a round trip a round.
  Round round;
  round.read_missing = true;
  if (row_call_depth_ == 1) {
    round.before = {{"DELETE FROM pg_temp.ost_call_results", {}},
                    {"DELETE FROM pg_temp.ost_call_missing", {}}};
    call_errors_.clear();
  }
  static const char* const kMissIsNull = "f";
  static const char* const kMissIsError = "t";
  values[t.binds + 1] = kMissIsNull;
  const std::string& probe = t.probe_name.empty() ? t.name : t.probe_name;
  // Each round answers the calls the last one reached: a call in another's
  // argument, or in a branch another's result chooses, is reached one round
  // later. Rounds are bounded by how deep calls depend on calls.
  for (int round_number = 0;; ++round_number) {
    if (round_number > 100) throw ora::InternalError("stored function calls that never settle");
    Result r(RunOnce(t, probe, values, lengths, formats, &round));
    if (!round.missing.Ok()) Fail(round.missing.Release(), nullptr);
    if (!AnswerMissedCalls(round.missing.r, round)) {
      // A query: these are its rows, unless it draws sequence numbers.
      if (t.probe_name.empty() && !t.draws) return r.Release();
      break;
    }
  }
  values[t.binds + 1] = kMissIsError;
  return RunOnce(t, t.name, values, lengths, formats);
}

void Postgres::AnswerRowCalls(const std::string& query) {
  ServerTranslation t;
  t.sql = "SELECT * FROM (" + query + ") AS ost_rows";
  t.is_query = true;
  t.row_calls = true;
  // SYSDATE's and the flag of ost.stored_call, which the text reads as
  // what the server keeps does (its own clock, misses as NULL).
  t.param_types = {kTimestamp, kBool};
  Prepare(t);
  Result rows(RunPrepared(t, {}));
  Commit();
}

const char* const kReadMissing =
    "WITH d AS (DELETE FROM pg_temp.ost_call_missing RETURNING fn, a) SELECT d.fn, d.a::text, u.v, "
    "u.i FROM d LEFT JOIN LATERAL unnest(d.a) WITH ORDINALITY AS u(v, i) ON true ORDER BY 1, 2, "
    "u.i";

bool Postgres::AnswerMissedCalls(PGresult* missed, Round& round) {
  round.before.clear();
  int rows = PQntuples(missed);
  if (rows == 0) return false;
  struct Function {
    std::optional<pg::RowCall> call;
    std::optional<StoredFunction> resolved;
  };
  std::map<std::string, Function> functions;
  // Rows of (fn, args, result, error) for the table of results.
  std::vector<std::optional<std::string>> answers;
  for (int i = 0; i < rows;) {
    std::string key = PQgetvalue(missed, i, 0), tuple = PQgetvalue(missed, i, 1);
    std::vector<const char*> texts;
    for (; i < rows && key == PQgetvalue(missed, i, 0) && tuple == PQgetvalue(missed, i, 1); ++i) {
      if (PQgetisnull(missed, i, 3)) continue;
      texts.push_back(PQgetisnull(missed, i, 2) ? nullptr : PQgetvalue(missed, i, 2));
    }
    std::optional<std::string> result, error;
    try {
      auto [at, added] = functions.try_emplace(key);
      Function& f = at->second;
      if (added) {
        f.call = pg::ParseRowCallKey(key);
        if (f.call) {
          sql::Name name = {f.call->schema};
          if (!f.call->package.empty()) name.push_back(f.call->package);
          name.push_back(f.call->function);
          f.resolved = plsql::ResolveSqlFunction(c_, name, f.call->kinds.size(), f.call->arg_names);
        }
      }
      if (!f.call || !f.resolved || f.call->kinds.size() != texts.size()) {
        throw ora::InternalError("a stored function the server names is gone");
      }
      std::vector<Value> args;
      for (std::size_t k = 0; k < texts.size(); ++k) {
        char kind = f.call->kinds[k];
        OraType type = kind == 'N'   ? OraType::kNumber
                       : kind == 'D' ? OraType::kDate
                       : kind == 'B' ? OraType::kBlob
                                     : OraType::kVarchar2;
        args.push_back(
            ValueOfText(texts[k], texts[k] ? static_cast<int>(std::strlen(texts[k])) : 0, type));
      }
      Value v = plsql::CallSqlFunction(c_, *f.resolved, std::move(args), f.call->arg_names);
      if (!v.IsNull()) {
        std::string out;
        int length = 0, format = 0;
        ParamText(v, out, length, format);
        if (format == 1) {
          // Bytes as bytea's text.
          static const char kHex[] = "0123456789abcdef";
          std::string hex = "\\x";
          for (unsigned char c : out) hex += {kHex[c >> 4], kHex[c & 15]};
          out = std::move(hex);
        }
        result = std::move(out);
      }
    } catch (const OraError&) {
      // Raised where the statement uses the result, as Oracle raises it; a
      // tuple a later round does not reach again is never used.
      error = std::to_string(call_errors_.size());
      call_errors_.push_back(std::current_exception());
    }
    answers.insert(answers.end(), {key, tuple, result, error});
  }
  // Stored in batches of one statement each, sent with the next run.
  round.answers = std::move(answers);
  constexpr std::size_t kBatch = 4 * 500;
  for (std::size_t from = 0; from < round.answers.size(); from += kBatch) {
    std::size_t to = std::min(round.answers.size(), from + kBatch);
    Round::Sent& sent = round.before.emplace_back();
    sent.sql = "INSERT INTO pg_temp.ost_call_results VALUES ";
    for (std::size_t k = from; k < to; k += 4) {
      std::size_t p = k - from;
      sent.sql += (k > from ? ", ($" : "($") + std::to_string(p + 1) + ", $" +
                  std::to_string(p + 2) + "::text[], $" + std::to_string(p + 3) + ", $" +
                  std::to_string(p + 4) + "::int)";
      for (std::size_t j = k; j < k + 4; ++j) {
        sent.params.push_back(round.answers[j] ? round.answers[j]->c_str() : nullptr);
      }
    }
  }
  return true;
}

std::shared_ptr<ServerRows> Postgres::Query(const Translation& base,
                                            const std::vector<Value>& binds) {
  const auto& t = static_cast<const ServerTranslation&>(base);
  return std::make_shared<PgRows>(RunPrepared(t, binds), t.column_types);
}

std::int64_t Postgres::Execute(const Translation& base, const std::vector<Value>& binds) {
  const auto& t = static_cast<const ServerTranslation&>(base);
  Result r(RunPrepared(t, binds));
  const char* changed = PQcmdTuples(r.r);
  return changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
}

}  // namespace engine::internal::postgres
