// Triggers: CREATE [OR REPLACE] TRIGGER and DROP TRIGGER, kept in the table
// ost_triggers of the database file (the catalog reads them into each
// table's TableInfo) or ost.triggers of a server database, and the running
// of a DML statement whose target has triggers that fire for it
// (RunTriggeredDml and RunServerTriggeredDml, called by Statement::Execute
// when the translation carries a TriggerPlan). Such a statement runs row by
// row: its BEFORE statement triggers, then the rows it changes read at once
// (statement-level consistency; on a server locked as read), each changed
// with its BEFORE and AFTER row triggers, then its AFTER statement
// triggers; an error anywhere undoes that statement only, by a savepoint
// (on the file opened before its first write that SQLite would not undo
// alone). While row triggers run, the table is mutating (ORA-04091), except
// for the BEFORE row triggers of a one-row INSERT ... VALUES. On a server a
// statement with statement triggers only runs whole between them.
//
// A trigger body is an anonymous block run with the records NEW and OLD
// (written :NEW and :OLD in the body; the colon is blanked before parsing,
// keeping every position) and the constants INSERTING, UPDATING, DELETING;
// a WHEN condition becomes an IF around the body.
#include <sqlite3.h>

#include "catalog.h"
#include "plsql/interpreter.h"
#include "sql/parser.h"
#include "sqlite_util.h"

namespace engine::plsql {

using internal::TableInfo;
using internal::TriggerInfo;
using internal::TriggerPlan;
using TK = sql::Token::Kind;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS ost_triggers (schema TEXT NOT NULL, name TEXT NOT NULL, "
    "table_schema TEXT NOT NULL, table_name TEXT NOT NULL, timing TEXT NOT NULL, row_level "
    "INTEGER NOT NULL, events TEXT NOT NULL, update_columns TEXT NOT NULL, when_text TEXT NOT "
    "NULL, body TEXT NOT NULL, PRIMARY KEY (schema, name))";

bool TableExists(sqlite3* db) {
  internal::Stmt st(db, "SELECT 1 FROM sqlite_master WHERE name = 'ost_triggers'");
  return st.Step();
}

bool TriggerExists(Connection::Impl& c, const std::string& schema, const std::string& name) {
  if (c.server) {
    return !c.server
                ->RunOwn("SELECT 1 FROM ost.triggers WHERE schema = $1 AND name = $2",
                         {schema, name})
                .empty();
  }
  if (!TableExists(c.db)) return false;
  internal::Stmt st(c.db, "SELECT 1 FROM ost_triggers WHERE schema = ?1 AND name = ?2");
  st.Bind(1, schema);
  st.Bind(2, name);
  return st.Step();
}

// Removes the stored trigger schema.name (there is one).
void DeleteTrigger(Connection::Impl& c, const std::string& schema, const std::string& name) {
  if (c.server) {
    c.server->RunOwn("DELETE FROM ost.triggers WHERE schema = $1 AND name = $2", {schema, name});
    return;
  }
  internal::Stmt drop(c.db, "DELETE FROM ost_triggers WHERE schema = ?1 AND name = ?2");
  drop.Bind(1, schema);
  drop.Bind(2, name);
  drop.Step();
}

// On a server, inside the transaction that changes a table's triggers:
// every other session writes its statements anew once it commits, as after
// DDL. (The commit of a notification takes the server's one lock of its
// queue: waited for, not ORA-00054.)
void NotifyOtherSessions(Connection::Impl& c) {
  c.server->RunOwn("SET LOCAL lock_timeout = 0; NOTIFY ost_ddl", {});
}

// The position of `offset` in `text` (lines and columns from 1).
Pos PosIn(const std::string& text, std::size_t offset) {
  Pos p;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

// Whether the reference at tokens[i] is a target of an INTO list (SELECT
// ... INTO :NEW.A, :NEW.B FROM ...; FETCH c INTO ...): an INTO before it in
// its statement with no FROM between them, other than INSERT INTO.
bool IsIntoTarget(const std::vector<sql::Token>& tokens, std::size_t i) {
  for (std::size_t k = i; k-- > 0;) {
    const sql::Token& t = tokens[k];
    if (t.kind == TK::kOp && t.text == ";") return false;
    if (t.kind != TK::kIdent) continue;
    if (t.text == "INTO") {
      // INSERT INTO and MERGE INTO name a table, not targets.
      return k == 0 || tokens[k - 1].kind != TK::kIdent ||
             (tokens[k - 1].text != "INSERT" && tokens[k - 1].text != "MERGE");
    }
    if (t.text == "FROM" || t.text == "BEGIN" || t.text == "THEN" || t.text == "ELSE" ||
        t.text == "LOOP") {
      return false;
    }
  }
  return false;
}

// The block that runs for `t`: its body with :NEW / :OLD made record names,
// inside IF (when) THEN ... END IF when it has a WHEN condition. Checks
// what Oracle checks at CREATE: NEW and OLD only in row triggers, changed
// only where Oracle allows, and naming columns of `table`; the WHEN
// condition without binds, its NEW.x and OLD.x naming columns.
std::string RunnableBody(const TriggerInfo& t, const TableInfo& table) {
  std::string body = t.body;
  std::vector<sql::Token> tokens = sql::Tokenize(body);
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const sql::Token& tk = tokens[i];
    if (tk.kind == TK::kIdent &&
        (tk.text == "INSERTING" || tk.text == "UPDATING" || tk.text == "DELETING") &&
        tokens[i + 1].kind == TK::kOp && tokens[i + 1].text == "(") {
      throw ora::Unimplemented(tk.text + " with a column");
    }
    if (tk.kind != TK::kBind || (tk.text != "NEW" && tk.text != "OLD")) continue;
    if (tokens[i + 1].kind != TK::kOp || tokens[i + 1].text != ".") continue;
    if (!t.row) throw ora::NewOldInStatementTrigger();
    const sql::Token& field = tokens[i + 2 < tokens.size() ? i + 2 : i + 1];
    if (table.FindColumn(field.text) < 0) {
      throw CompileError(PosIn(body, tk.begin), ora::pls::BadBind(tk.text + "." + field.text));
    }
    bool assigned =
        (i + 3 < tokens.size() && tokens[i + 3].kind == TK::kOp && tokens[i + 3].text == ":=") ||
        IsIntoTarget(tokens, i);
    if (assigned) {
      if (tk.text == "OLD") throw ora::OldNotChangeable();
      if (!t.before || (!t.on_insert && !t.on_update)) throw ora::NewNotChangeable();
    }
    body[tk.begin] = ' ';
  }
  if (t.when.empty()) return body;
  std::vector<sql::Token> when = sql::Tokenize(t.when);
  for (std::size_t i = 0; i < when.size(); ++i) {
    if (when[i].kind == TK::kBind) throw ora::BindInWhen();
    bool reference = when[i].kind == TK::kIdent &&
                     (when[i].text == "NEW" || when[i].text == "OLD") && i + 2 < when.size() &&
                     when[i + 1].kind == TK::kOp && when[i + 1].text == ".";
    if (reference && table.FindColumn(when[i + 2].text) < 0) throw ora::InvalidNewOld();
  }
  // On one line with the body's first, so that its line numbers stay.
  return "BEGIN IF (" + t.when + ") THEN " + body + "\nEND IF; END;";
}

}  // namespace

// ---------------------------------------------------------------------------
// CREATE TRIGGER and DROP TRIGGER

void Interpreter::CreateTrigger(const std::string& text) {
  std::vector<sql::Token> tokens = sql::Tokenize(text);
  std::size_t i = 0;
  auto is = [&](const char* w) {
    return i < tokens.size() && tokens[i].kind == TK::kIdent && tokens[i].text == w;
  };
  auto accept = [&](const char* w) {
    if (!is(w)) return false;
    ++i;
    return true;
  };
  auto op = [&](const char* o) {
    return i < tokens.size() && tokens[i].kind == TK::kOp && tokens[i].text == o;
  };
  auto expect = [&](const char* w) {
    if (!accept(w)) throw ora::MissingKeyword();
  };
  auto ident = [&] {
    if (i >= tokens.size() ||
        (tokens[i].kind != TK::kIdent && tokens[i].kind != TK::kQuotedIdent)) {
      throw ora::MissingExpression();
    }
    return tokens[i++].text;
  };
  auto dotted = [&](std::string* schema, std::string* name) {
    *name = ident();
    *schema = c_.user;
    if (op(".")) {
      ++i;
      *schema = *name;
      *name = ident();
    }
  };

  expect("CREATE");
  bool or_replace = false;
  if (accept("OR")) {
    expect("REPLACE");
    or_replace = true;
  }
  expect("TRIGGER");
  TriggerInfo t;
  dotted(&t.schema, &t.name);
  if (is("INSTEAD")) throw ora::Unimplemented("INSTEAD OF triggers");
  if (is("FOR")) throw ora::Unimplemented("compound triggers");
  if (accept("BEFORE")) {
    t.before = true;
  } else if (accept("AFTER")) {
    t.before = false;
  } else {
    throw ora::MissingKeyword();
  }
  do {
    if (accept("INSERT")) {
      t.on_insert = true;
    } else if (accept("DELETE")) {
      t.on_delete = true;
    } else if (accept("UPDATE")) {
      t.on_update = true;
      if (accept("OF")) {
        do {
          if (op(",")) ++i;
          t.update_columns.push_back(ident());
        } while (op(","));
      }
    } else if (i < tokens.size() && tokens[i].kind == TK::kIdent) {
      throw ora::Unimplemented("triggers on " + tokens[i].text);
    } else {
      throw ora::MissingKeyword();
    }
  } while (accept("OR"));
  for (const char* e : {"INSERT", "UPDATE", "DELETE"}) {
    bool on = std::string(e) == "INSERT"   ? t.on_insert
              : std::string(e) == "UPDATE" ? t.on_update
                                           : t.on_delete;
    if (on) t.events += (t.events.empty() ? "" : " OR ") + std::string(e);
  }
  expect("ON");
  if (is("DATABASE") || is("SCHEMA"))
    throw ora::Unimplemented("triggers on the database or a schema");
  std::string table_schema, table_name;
  dotted(&table_schema, &table_name);
  if (is("REFERENCING")) throw ora::Unimplemented("REFERENCING clause of a trigger");
  if (accept("FOR")) {
    expect("EACH");
    expect("ROW");
    t.row = true;
  }
  if (is("FOLLOWS") || is("PRECEDES")) throw ora::Unimplemented("FOLLOWS and PRECEDES");
  if (is("DISABLE")) throw ora::Unimplemented("a trigger created disabled");
  accept("ENABLE");
  if (accept("WHEN")) {
    if (!t.row) throw ora::WhenOnStatementTrigger();
    if (!op("(")) throw ora::MissingLeftParenthesis();
    std::size_t open = i;
    int depth = 0;
    for (; i < tokens.size() && tokens[i].kind != TK::kEnd; ++i) {
      if (op("(")) ++depth;
      if (op(")") && --depth == 0) break;
    }
    if (!op(")")) throw ora::MissingRightParenthesis();
    t.when = text.substr(tokens[open].end, tokens[i].begin - tokens[open].end);
    ++i;
  }
  if (is("CALL")) throw ora::Unimplemented("CALL as a trigger body");
  if (!is("DECLARE") && !is("BEGIN")) {
    if (i < tokens.size() && tokens[i].kind == TK::kIdent) {
      throw ora::Unimplemented("trigger clause " + tokens[i].text);
    }
    throw ora::MissingKeyword();
  }
  std::size_t body_end = text.size();
  while (body_end > 0 && std::isspace(static_cast<unsigned char>(text[body_end - 1]))) --body_end;
  if (body_end > 0 && text[body_end - 1] == '/') --body_end;
  t.body = text.substr(tokens[i].begin, body_end - tokens[i].begin);

  if (!SchemaExists(t.schema)) throw ora::UserDoesNotExist();
  const TableInfo* table = FindObject(table_schema, table_name);
  if (table && table->kind == internal::ObjectKind::kView) throw ora::TriggerOnView();
  if (!table || table->kind == internal::ObjectKind::kIndex) throw ora::TableNotFound();
  for (const std::string& c : t.update_columns) {
    if (table->FindColumn(c) < 0) throw ora::InvalidIdentifier(c);
  }
  // The body must compile now: a broken trigger is never stored.
  ParseAnonymousBlock(RunnableBody(t, *table));

  std::string columns;
  for (const std::string& c : t.update_columns) columns += (columns.empty() ? "" : ",") + c;
  std::vector<std::string> row = {
      t.schema,          t.name,   table->schema, table->name, t.before ? "BEFORE" : "AFTER",
      t.row ? "1" : "0", t.events, columns,       t.when,      t.body};
  WriteUnits([&] {
    if (!c_.server) internal::Exec(c_.db, kCreateTable);
    if (TriggerExists(c_, t.schema, t.name)) {
      if (!or_replace) throw ora::TriggerExists(t.name);
      DeleteTrigger(c_, t.schema, t.name);
    }
    if (c_.server) {
      c_.server->RunOwn(
          "INSERT INTO ost.triggers (schema, name, table_schema, table_name, timing, row_level, "
          "events, update_columns, when_text, body) VALUES ($1, $2, $3, $4, $5, $6::int, $7, $8, "
          "$9, $10)",
          std::vector<std::optional<std::string>>(row.begin(), row.end()));
      NotifyOtherSessions(c_);
      return;
    }
    internal::Stmt st(c_.db,
                      "INSERT INTO ost_triggers VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i == 5) {
        st.Bind(6, static_cast<std::int64_t>(t.row ? 1 : 0));
      } else {
        st.Bind(static_cast<int>(i + 1), row[i]);
      }
    }
    st.Step();
    c_.catalog->BumpVersion();
  });
  if (c_.server) {
    c_.server->CatalogChanged();  // statements translate anew, seeing the table's triggers
  } else {
    c_.SchemaChanged();
  }
  triggers_.erase(t.schema + "." + t.name);
}

void Interpreter::DropTrigger(const std::string& text) {
  std::vector<sql::Token> tokens = sql::Tokenize(text);
  // DROP TRIGGER [schema.]name
  std::vector<std::string> name;
  std::size_t i = 2;
  for (; i < tokens.size() && tokens[i].kind != TK::kEnd; ++i) {
    if (tokens[i].kind == TK::kIdent || tokens[i].kind == TK::kQuotedIdent) {
      name.push_back(tokens[i].text);
    } else if (!(tokens[i].kind == TK::kOp && (tokens[i].text == "." || tokens[i].text == ";"))) {
      throw ora::NotProperlyEnded();
    }
  }
  if (name.empty()) throw ora::MissingExpression();
  if (name.size() > 2) throw ora::NotProperlyEnded();
  std::string schema = name.size() == 2 ? name[0] : c_.user;
  if (!TriggerExists(c_, schema, name.back())) throw ora::TriggerNotFound(name.back());
  WriteUnits([&] {
    DeleteTrigger(c_, schema, name.back());
    if (c_.server) {
      NotifyOtherSessions(c_);
    } else {
      c_.catalog->BumpVersion();
    }
  });
  if (c_.server) {
    c_.server->CatalogChanged();  // statements translate anew, seeing the table's triggers
  } else {
    c_.SchemaChanged();
  }
  triggers_.erase(schema + "." + name.back());
}

// ---------------------------------------------------------------------------
// Firing

Interpreter::TriggerCall Interpreter::PrepareTrigger(const TriggerInfo& trigger,
                                                     const TableInfo& table) {
  TriggerCall call;
  call.info = trigger;
  call.name = trigger.schema + "." + trigger.name;
  ParsedTrigger& parsed = triggers_[call.name];
  if (!parsed.block || parsed.when != trigger.when || parsed.body != trigger.body) {
    parsed.block = ParseAnonymousBlock(RunnableBody(trigger, table));
    parsed.when = trigger.when;
    parsed.body = trigger.body;
  }
  call.block = parsed.block;
  if (trigger.row) {
    auto record = std::make_shared<RecordType>();
    for (const internal::ColumnInfo& c : table.columns) {
      ColumnDesc d;
      d.type = c.type;
      d.size = c.size;
      d.precision = c.precision;
      d.scale = c.scale;
      record->names.push_back(c.name);
      record->types.push_back(TypeOfColumn(d));
    }
    call.record = std::move(record);
  }
  return call;
}

// The variables a trigger's body sees besides its own.
struct Interpreter::TriggerScope {
  Scope scope;
  Var* flags[3] = {};  // INSERTING, UPDATING, DELETING
  Var* next = nullptr;
  Var* old = nullptr;
  std::vector<Datum> nulls;  // a row of NULLs (NEW of a DELETE, OLD of an INSERT)
};

void Interpreter::FireTrigger(const TriggerCall& call, TriggerPlan::Event event,
                              std::vector<Value>* next, const std::vector<Value>* old) {
  const TriggerInfo& trigger = call.info;
  auto make = [&] {
    auto made = std::make_shared<TriggerScope>();
    const char* names[] = {"INSERTING", "UPDATING", "DELETING"};
    for (int i = 0; i < 3; ++i) {
      Var v;
      v.type.base = TypeRef::Base::kBoolean;
      v.constant = true;
      made->flags[i] = &made->scope.vars.emplace(names[i], std::move(v)).first->second;
    }
    if (trigger.row) {
      for (const ScalarType& type : call.record->types) {
        made->nulls.push_back(conv_.Convert(Datum{}, type));
      }
      Var v;
      v.record = call.record;
      made->next = &made->scope.vars.emplace("NEW", v).first->second;
      v.constant = true;
      made->old = &made->scope.vars.emplace("OLD", std::move(v)).first->second;
    }
    return made;
  };
  std::shared_ptr<TriggerScope> own;
  TriggerScope* ts;
  if (!call.running) {
    if (!call.scope) call.scope = make();
    ts = call.scope.get();
  } else {
    own = make();
    ts = own.get();
  }
  struct Running {
    const TriggerCall& call;
    bool was;
    ~Running() { call.running = was; }
  } running{call, call.running};
  call.running = true;
  ts->flags[0]->value = Datum::Bool(event == TriggerPlan::Event::kInsert);
  ts->flags[1]->value = Datum::Bool(event == TriggerPlan::Event::kUpdate);
  ts->flags[2]->value = Datum::Bool(event == TriggerPlan::Event::kDelete);
  Var* new_var = ts->next;
  if (trigger.row) {
    auto fill = [&](Var& v, const std::vector<Value>* values) {
      if (!values) {
        v.fields = ts->nulls;
        return;
      }
      v.fields.resize(values->size());
      for (std::size_t i = 0; i < values->size(); ++i) v.fields[i].value = (*values)[i];
    };
    fill(*ts->next, next);
    fill(*ts->old, old);
  }
  Scope& scope = ts->scope;

  std::vector<Value> no_binds;
  std::vector<std::string> no_names;
  Frame f;
  f.scope = &scope;
  f.schema = trigger.schema;
  f.binds = &no_binds;
  f.bind_names = &no_names;
  Pos where;
  struct Restore {
    Interpreter& in;
    Pos* pos;
    int depth;
    ~Restore() {
      in.trigger_pos_ = pos;
      in.trigger_depth_ = depth;
    }
  } restore{*this, trigger_pos_, trigger_depth_};
  trigger_pos_ = &where;
  trigger_depth_ = call_depth_;
  try {
    ExecBlock(*call.block->block, f, &scope);
  } catch (const Uncatchable&) {
    throw;
  } catch (const UserException&) {
    throw ora::InTrigger(ora::UnhandledUserException(), call.name, where.line);
  } catch (const OraError& e) {
    throw ora::InTrigger(e, call.name, where.line);
  }
  flow_label_.clear();
  if (next && new_var && trigger.before) {
    for (std::size_t i = 0; i < next->size(); ++i) (*next)[i] = std::move(new_var->fields[i].value);
  }
}

// ---------------------------------------------------------------------------
// A DML statement with its triggers

// What a statement with triggers keeps between its runs: the triggers that
// fire for it, made ready, and the types of its table's columns.
struct TriggerRun {
  using Call = Interpreter::TriggerCall;
  std::vector<Call> before_statement, before_row, after_row, after_statement;
  std::vector<ColumnDesc> types;
  std::string table;  // SCHEMA.NAME, as the mutating-table check names it
};

namespace {

// The triggers of `target` that fire for `plan`, made ready.
std::shared_ptr<TriggerRun> MakeTriggerRun(Interpreter& in, const TableInfo& target,
                                           const TriggerPlan& plan) {
  auto made = std::make_shared<TriggerRun>();
  for (const TriggerInfo& tr : target.triggers) {
    if (!internal::TriggerFires(tr, plan.event, plan.set_columns)) continue;
    auto& list = tr.before ? (tr.row ? made->before_row : made->before_statement)
                           : (tr.row ? made->after_row : made->after_statement);
    list.push_back(in.PrepareTrigger(tr, target));
  }
  for (const internal::ColumnInfo& col : target.columns) {
    ColumnDesc d;
    d.type = col.type;
    d.size = col.size;
    made->types.push_back(d);
  }
  made->table = target.SqliteName();
  return made;
}

// Where a statement run row by row reads its rows and writes each: the
// database file or the server.
class RowStore {
 public:
  virtual ~RowStore() = default;
  // Runs the statement whole when no row trigger fires for it (its count
  // into `count`); false when it runs row by row.
  virtual bool Whole(std::int64_t* /*count*/) { return false; }
  // The next row the statement changes (all are read before the first is
  // written): its row id and old values into `rowid` and `old` (UPDATE,
  // DELETE; else `old` is null), its new values into `next` (INSERT,
  // UPDATE; else null); false after the last.
  virtual bool Next(std::int64_t& rowid, std::vector<Value>* old, std::vector<Value>* next) = 0;
  // Before the first write, when a failure after it must undo it (several
  // rows, or triggers after one).
  virtual void Undoable() {}
  // Writes one row: its new values (none for DELETE) and its row id (none
  // for INSERT).
  virtual void Write(const std::vector<Value>* next, std::int64_t rowid) = 0;
};

// The statement with its triggers, inside one call of the PL/SQL runtime:
// its BEFORE statement triggers, the rows it changes read at once
// (statement-level consistency), each written between its BEFORE and AFTER
// row triggers (the table mutating meanwhile), its AFTER statement triggers.
// The rows it changed.
std::int64_t RunRows(Connection::Impl& c, Interpreter& in, const TriggerRun& run,
                     const TriggerPlan& plan, RowStore& store) {
  using Call = TriggerRun::Call;
  auto fire = [&](const std::vector<Call>& calls, std::vector<Value>* next,
                  const std::vector<Value>* old) {
    for (const Call& call : calls) in.FireTrigger(call, plan.event, next, old);
  };
  fire(run.before_statement, nullptr, nullptr);
  std::int64_t count = 0;
  if (!store.Whole(&count)) {
    std::vector<std::int64_t> rowids;
    std::vector<std::vector<Value>> olds, nexts;
    bool has_old = plan.event != TriggerPlan::Event::kInsert;
    bool has_next = plan.event != TriggerPlan::Event::kDelete;
    std::int64_t rowid = 0;
    std::vector<Value> old, next;
    while (store.Next(rowid, has_old ? &old : nullptr, has_next ? &next : nullptr)) {
      if (has_old) {
        rowids.push_back(rowid);
        olds.push_back(std::move(old));
        old.clear();
      }
      if (has_next) {
        nexts.push_back(std::move(next));
        next.clear();
      }
    }

    // The table is mutating for the row triggers; a one-row INSERT ...
    // VALUES lets its BEFORE row triggers see it, as Oracle does.
    struct Mark {
      Connection::Impl& c;
      bool on = false;
      void Set(const std::string& table) {
        c.mutating.push_back(table);
        on = true;
      }
      ~Mark() {
        if (on) c.mutating.pop_back();
      }
    } mark{c};
    if (!plan.single_row) mark.Set(run.table);
    std::size_t total = has_old ? olds.size() : nexts.size();
    if (total > 1 || !run.after_row.empty() || !run.after_statement.empty()) store.Undoable();
    for (std::size_t r = 0; r < total; ++r) {
      std::vector<Value>* next = has_next ? &nexts[r] : nullptr;
      const std::vector<Value>* old = has_old ? &olds[r] : nullptr;
      fire(run.before_row, next, old);
      if (!mark.on) mark.Set(run.table);
      store.Write(next, has_old ? rowids[r] : 0);
      ++count;
      fire(run.after_row, next, old);
    }
  }
  fire(run.after_statement, nullptr, nullptr);
  return count;
}

// The savepoint that keeps a statement with triggers one statement, its
// three commands kept prepared by the connection.
void Savepoint(Connection::Impl& c, int which) {
  static constexpr const char* kSql[] = {"SAVEPOINT ost_trigger", "RELEASE ost_trigger",
                                         "ROLLBACK TO ost_trigger"};
  sqlite3_stmt*& st = c.trigger_savepoint[which];
  if (!st) {
    int rc = sqlite3_prepare_v2(c.db, kSql[which], -1, &st, nullptr);
    if (rc != SQLITE_OK) throw c.MapError(rc, sqlite3_errmsg(c.db), nullptr);
  }
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) throw c.MapError(rc, sqlite3_errmsg(c.db), nullptr);
}

// `st` prepared for `sql` (kept by the statement for its next run).
sqlite3_stmt* Kept(Connection::Impl& c, sqlite3_stmt*& st, const std::string& sql,
                   const internal::Translation& t) {
  if (st) {
    sqlite3_reset(st);
    return st;
  }
  int rc = sqlite3_prepare_v2(c.db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) {
    st = nullptr;
    throw c.MapError(rc, sqlite3_errmsg(c.db), &t);
  }
  return st;
}

// The rows of a statement on the database file: its TriggerPlan's two
// statements, kept prepared by the statement.
class FileRows : public RowStore {
 public:
  FileRows(Connection::Impl& c, Statement::Impl& statement, const internal::Translation& t,
           const TriggerRun& run)
      : c_(c), statement_(statement), t_(t), run_(run) {}
  ~FileRows() override {
    if (rows_) sqlite3_reset(rows_);
  }

  bool Next(std::int64_t& rowid, std::vector<Value>* old, std::vector<Value>* next) override {
    if (done_) return false;
    if (!rows_) {
      rows_ = Kept(c_, statement_.trigger_rows, t_.triggers->rows_sql, t_);
      statement_.BindTo(rows_, sqlite3_bind_parameter_count(rows_));
    }
    int rc = sqlite3_step(rows_);
    if (rc != SQLITE_ROW) {
      std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(c_.db);
      sqlite3_reset(rows_);
      rows_ = nullptr;
      done_ = true;
      if (rc == SQLITE_DONE) return false;
      throw c_.MapError(rc, message, &t_);
    }
    int col = 0;
    auto read = [&](std::vector<Value>& into) {
      into.reserve(run_.types.size());
      for (const ColumnDesc& type : run_.types) {
        into.push_back(internal::ReadColumn(rows_, col++, type, c_.nls));
      }
    };
    if (old) {
      rowid = sqlite3_column_int64(rows_, col++);
      read(*old);
    }
    if (next) read(*next);
    return true;
  }

  void Undoable() override { c_.OpenPendingSavepoint(); }

  void Write(const std::vector<Value>* next, std::int64_t rowid) override {
    const TriggerPlan& plan = *t_.triggers;
    sqlite3_stmt* change = Kept(c_, statement_.trigger_row, plan.row_sql, t_);
    int p = 1;
    if (next) {
      for (const Value& v : *next) internal::BindOne(change, p++, v);
    }
    if (plan.event != TriggerPlan::Event::kInsert) sqlite3_bind_int64(change, p, rowid);
    int rc = sqlite3_step(change);
    if (rc != SQLITE_DONE) {
      std::string message = sqlite3_errmsg(c_.db);
      sqlite3_reset(change);
      throw c_.MapError(rc, message, &t_);
    }
    sqlite3_reset(change);
  }

 private:
  Connection::Impl& c_;
  Statement::Impl& statement_;
  const internal::Translation& t_;
  const TriggerRun& run_;
  sqlite3_stmt* rows_ = nullptr;  // while its rows are read
  bool done_ = false;
};

// The rows of a statement on a server: read (and locked) by the backend's
// query of them, each written by its statement of one row.
class ServerRowStore : public RowStore {
 public:
  ServerRowStore(Connection::Impl& c, const internal::Translation& t,
                 const std::vector<Value>& binds)
      : c_(c), t_(t), plan_(*t.triggers), binds_(binds) {}

  bool Whole(std::int64_t* count) override {
    if (plan_.rows) return false;
    *count = c_.server->Execute(t_, binds_);
    return true;
  }

  bool Next(std::int64_t& rowid, std::vector<Value>* old, std::vector<Value>* next) override {
    if (!rows_) rows_ = c_.server->Query(*plan_.rows, binds_);
    if (!rows_->Next(row_)) return false;
    std::size_t n = next && old ? (row_.size() - 1) / 2 : old ? row_.size() - 1 : row_.size();
    auto at = row_.begin();
    if (old) {
      rowid = at->AsInteger();
      old->assign(at + 1, at + 1 + static_cast<std::ptrdiff_t>(n));
      at += 1 + static_cast<std::ptrdiff_t>(n);
    }
    if (next) {
      next->assign(at, row_.end());
      // The new row's numbers as the server wrote them, all their digits.
      std::size_t first = row_.size() - n;
      std::vector<Value>& exact = exact_.emplace_back(*next);
      read_.push_back(*next);
      for (std::size_t i = 0; i < n; ++i) {
        ValueType type = exact[i].IsNull() ? ValueType::kText : exact[i].Type();
        if (type == ValueType::kInteger || type == ValueType::kFloat) {
          exact[i] = Value::Text(rows_->ExactText(first + i));
        }
      }
    }
    return true;
  }

  void Write(const std::vector<Value>* next, std::int64_t rowid) override {
    params_.clear();
    if (next) {
      // A value the triggers left as read goes back as the server gave it.
      params_ = *next;
      for (std::size_t i = 0; i < params_.size(); ++i) {
        if (params_[i] == read_[written_][i]) params_[i] = exact_[written_][i];
      }
      ++written_;
    }
    if (plan_.event != TriggerPlan::Event::kInsert) params_.push_back(Value::Integer(rowid));
    c_.server->Execute(*plan_.row, params_);
  }

 private:
  Connection::Impl& c_;
  const internal::Translation& t_;
  const TriggerPlan& plan_;
  const std::vector<Value>& binds_;
  std::shared_ptr<internal::ServerRows> rows_;
  std::vector<Value> row_;  // as the server's rows give it
  // Of each row read, its new values as read and with exact numbers.
  std::vector<std::vector<Value>> read_, exact_;
  std::size_t written_ = 0;
  std::vector<Value> params_;
};

}  // namespace

std::int64_t RunTriggeredDml(Connection::Impl& c, Statement::Impl& statement,
                             const internal::Translation& t) {
  const TriggerPlan& plan = *t.triggers;
  Interpreter& in = RuntimeOf(c).GetInterpreter();
  if (!statement.trigger_run) {
    const TableInfo* target = c.catalog->FindObject(t.target_schema, t.target_table);
    if (!target) throw ora::TableNotFound();
    statement.trigger_run = MakeTriggerRun(in, *target, plan);
  }
  // Kept alive while it runs, whatever the triggers do to the statement.
  std::shared_ptr<TriggerRun> kept = statement.trigger_run;

  // One statement: undone alone when it fails, by a savepoint opened before
  // its first write that SQLite would not undo alone (the first write of a
  // trigger, or of its rows when there are several or triggers after them).
  // Inside it nothing commits.
  bool forced = !c.explicit_tx;
  if (forced) c.explicit_tx = true;
  bool open = false;
  bool* outer = c.pending_savepoint;
  c.pending_savepoint = &open;
  std::int64_t count = 0;
  try {
    in.RunTriggers([&] {
      FileRows rows(c, statement, t, *kept);
      count = RunRows(c, in, *kept, plan, rows);
    });
  } catch (...) {
    c.pending_savepoint = outer;
    try {
      if (open) {
        Savepoint(c, 2);
        Savepoint(c, 1);
      }
    } catch (const Error&) {
      // The transaction is gone (SQLite undid it); EndWrite settles it.
    }
    if (forced) c.explicit_tx = false;
    c.EndWrite(false);
    throw;
  }
  c.pending_savepoint = outer;
  if (open) Savepoint(c, 1);
  if (forced) c.explicit_tx = false;
  c.EndWrite(true);
  return count;
}

std::int64_t RunServerTriggeredDml(Connection::Impl& c, const internal::Translation& t,
                                   const std::vector<Value>& binds) {
  Interpreter& in = RuntimeOf(c).GetInterpreter();
  const TableInfo* target = c.server->FindObject(t.target_schema, t.target_table);
  if (!target) throw ora::TableNotFound();
  std::shared_ptr<TriggerRun> run = MakeTriggerRun(in, *target, *t.triggers);
  // One statement: in a transaction a savepoint undoes it alone; outside
  // one it is a transaction of its own.
  bool forced = !c.explicit_tx;
  if (forced) {
    c.explicit_tx = true;
  } else {
    c.server->RunOwn("SAVEPOINT ost_trigger", {});
  }
  std::int64_t count = 0;
  try {
    in.RunTriggers([&] {
      ServerRowStore rows(c, t, binds);
      count = RunRows(c, in, *run, *t.triggers, rows);
    });
  } catch (...) {
    if (forced) {
      c.RollbackWork();
      c.explicit_tx = false;
    } else {
      c.server->RunOwn("ROLLBACK TO ost_trigger; RELEASE ost_trigger", {});
    }
    throw;
  }
  if (forced) {
    c.CommitWork();
    c.explicit_tx = false;
  } else {
    c.server->RunOwn("RELEASE ost_trigger", {});
  }
  return count;
}

}  // namespace engine::plsql

namespace engine {

void Connection::Impl::OpenPendingSavepoint() {
  if (!pending_savepoint || *pending_savepoint) return;
  plsql::Savepoint(*this, 0);
  *pending_savepoint = true;
}

void Connection::Impl::CheckMutating(const internal::Translation& t) const {
  for (const std::string& table : t.tables) {
    for (const std::string& m : mutating) {
      if (table == m) throw ora::Mutating(table);
    }
  }
}

}  // namespace engine
