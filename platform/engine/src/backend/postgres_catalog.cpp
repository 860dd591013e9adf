// What the session knows of the server's catalog (postgres.h): the columns
// of tables and views, global temporary tables, invalid views, sequences,
// the descriptions of result columns; forgotten when the catalog changes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "backend/postgres.h"
#include "plsql/runtime.h"
#include "sql/parser.h"

namespace engine::internal::postgres {

// The CREATE VIEW of a view's comment, or nullopt for another comment.
std::optional<std::string> ViewSource(const std::string& note) {
  // Searching from position 0 backwards can match only at the very start, so a comment that has a
  // prefix further on is not taken for a view's. The text after the prefix is returned unchanged;
  // KeepDependentViews stores it, and Revalidate later parses and runs it.
  for (const char* prefix : {kViewNote, kCallingViewNote}) {
    if (note.rfind(prefix, 0) == 0) return note.substr(std::strlen(prefix));
  }
  return std::nullopt;
}

namespace {

// Oracle's type of a value of the server's `type` with modifier `mod`.
ColumnDesc TypeOfServer(Oid type, int mod) {
  ColumnDesc d;
  switch (type) {
    case kNumeric:
      d.type = OraType::kNumber;
      d.size = 22;
      // The server packs a numeric's modifier as (precision << 16 | scale) + 4. NUMERIC(10,2)
      // arrives as 655366: less 4 it is 655362, whose upper half is 10 and lower half 2. A numeric
      // declared without precision has modifier -1 and takes the other branch, where scale -127 is
      // Oracle's mark of a NUMBER without fixed scale.
      if (mod >= 4) {
        d.precision = ((mod - 4) >> 16) & 0xffff;
        d.scale = (mod - 4) & 0xffff;
      } else {
        d.scale = -127;
      }
      break;
    case kInt2:
    case kInt4:
    case kInt8:
    case kFloat4:
    case kFloat8:
      d.type = OraType::kNumber;
      d.size = 22;
      d.scale = -127;
      break;
    case kTimestamp:
      d.type = OraType::kDate;
      d.size = 7;
      break;
    case kBytea:
      d.type = OraType::kBlob;
      d.size = 4000;
      break;
    case kBpchar:
      d.type = OraType::kChar;
      // A character length is sent with 4 added: CHAR(10) has modifier 14 and gives 10. Without a
      // modifier the size is 1.
      d.size = mod >= 4 ? mod - 4 : 1;
      break;
    case kText:
      d.type = OraType::kVarchar2;
      d.size = 4000;
      break;
    // VARCHAR comes here together with the types that have no case of their own. VARCHAR(30) has
    // modifier 34 and gives 30; without a length the size is 4000.
    default:
      d.type = OraType::kVarchar2;
      d.size = mod >= 4 ? mod - 4 : 4000;
  }
  return d;
}

}  // namespace

namespace {

// A text array of the server holding `items` ('{"A","B"}').
std::string TextArray(const std::vector<std::string>& items) {
  std::string out = "{";
  for (const std::string& item : items) {
    if (out.size() > 1) out += ',';
    // Each item is quoted, so a comma, a brace or the word NULL inside a name stays part of the
    // name. Within the quotes only the quote and the backslash need escaping: a"b is written
    // "a\"b".
    out += '"';
    for (char ch : item) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    out += '"';
  }
  return out + "}";
}

}  // namespace

// Fills tables_ for the names the server knows and brings temporary_, views_ and calling_views_ up
// to date for them. A name not found yields no row and gets no entry, which is how the callers
// notice it. The pairs must be distinct: one given twice would be joined twice and have its
// columns doubled.
void Postgres::ReadTables(const std::vector<std::pair<std::string, std::string>>& names) {
  CheckOpen();
  std::vector<std::string> schemas, tables;
  for (const auto& [schema, table] : names) {
    // The two arrays run in parallel: unnest pairs the first schema with the first table, and so
    // on, so both must be filled in the same order.
    schemas.push_back(schema);
    tables.push_back(table);
  }
  const std::string schema_array = TextArray(schemas), table_array = TextArray(tables);
  const char* params[] = {schema_array.c_str(), table_array.c_str()};
  // Every table of `names` in one look-up, its columns in order.
  Result r(Look(
      "SELECT w.s, w.t, a.attname, a.atttypid, a.atttypmod, obj_description(c.oid, 'pg_class'), "
      "c.oid, pg_get_expr(d.adbin, d.adrelid), c.relkind FROM unnest($1::text[], $2::text[]) AS "
      "w(s, t) JOIN pg_namespace n ON n.nspname = w.s JOIN pg_class c ON c.relnamespace = n.oid "
      "AND c.relname = w.t AND c.relkind IN ('r', 'v', 'p') JOIN pg_attribute a ON a.attrelid = "
      "c.oid AND a.attnum > 0 AND NOT a.attisdropped LEFT JOIN pg_attrdef d ON d.adrelid = "
      "a.attrelid AND d.adnum = a.attnum ORDER BY w.s, w.t, a.attnum",
      2, params));
  if (!r.Ok()) Fail(r.Release(), nullptr);
  for (int first = 0, rows = PQntuples(r.r); first < rows;) {
    const std::pair<std::string, std::string> key(PQgetvalue(r.r, first, 0),
                                                  PQgetvalue(r.r, first, 1));
    // The ORDER BY keeps a table's rows together, so a run of equal names is one table. With two
    // columns in A and three in B, the first pass takes rows 0 and 1 and the second takes rows 2
    // to 4.
    int end = first;
    while (end < rows && key.first == PQgetvalue(r.r, end, 0) &&
           key.second == PQgetvalue(r.r, end, 1)) {
      ++end;
    }
    // The comment belongs to the table and is repeated on its rows, so the first row is enough. A
    // table without a comment reads as an empty string, which matches no prefix.
    std::string note = PQgetvalue(r.r, first, 5);
    if (note.rfind(kTemporaryNote, 0) == 0) {
      // The note's last character says what a commit does to the rows ('D' deletes them, see
      // TempCopy). The oid kept with it tells this definition from a later one of the same name.
      temporary_[key] = {note.back(), PQgetvalue(r.r, first, 6)};
    }
    if (note.rfind(kCallingViewNote, 0) == 0) {
      calling_views_.insert(key);
    } else {
      // ObjectsChanged does not empty calling_views_ or views_, so a name that was once in either
      // set and now stands for something else has to be taken out here.
      calling_views_.erase(key);
    }
    if (PQgetvalue(r.r, first, 8)[0] == 'v') {
      views_.insert(key);
    } else {
      views_.erase(key);
    }
    std::vector<pg::ColumnKind> cols;
    for (int i = first; i < end; ++i) {
      Oid type = static_cast<Oid>(std::strtoul(PQgetvalue(r.r, i, 3), nullptr, 10));
      pg::Kind kind = pg::Kind::kUnknown;
      if (type == kNumeric || type == kInt4 || type == kInt8 || type == kFloat8) {
        kind = pg::Kind::kNumber;
      } else if (type == kVarchar || type == kBpchar || type == kText) {
        kind = pg::Kind::kText;
      } else if (type == kTimestamp) {
        kind = pg::Kind::kDate;
      } else if (type == kBytea) {
        kind = pg::Kind::kBlob;
      }
      int mod = std::atoi(PQgetvalue(r.r, i, 4));
      // Only VARCHAR and CHAR carry a length here: VARCHAR(20) has modifier 24 and gives 20. A
      // size of 0 means that no length is known.
      int size = (type == kVarchar || type == kBpchar) && mod >= 4 ? mod - 4 : 0;
      // A column without a default has a null expression, which libpq returns as an empty string.
      // The last field tells CHAR from VARCHAR, as both have the kind kText.
      cols.push_back({PQgetvalue(r.r, i, 2), kind, size, PQgetvalue(r.r, i, 7), type == kBpchar});
    }
    tables_[key] = std::move(cols);
    first = end;
  }
}

std::optional<std::vector<pg::ColumnKind>> Postgres::TableColumns(const std::string& schema,
                                                                  const std::string& table) {
  // The answer is sought in the cache, then on the server, then among the invalid views. An entry
  // holding nullopt is an answer too: the table was looked for and is not there.
  auto key = std::make_pair(schema, table);
  if (auto it = tables_.find(key); it != tables_.end()) return it->second;
  ReadTables({key});
  if (auto it = tables_.find(key); it != tables_.end()) return it->second;
  // Revalidate returns true only after the view's source has run and tables_ was emptied, so this
  // second pass asks the server again and can find the view.
  if (Revalidate(schema, table)) return TableColumns(schema, table);
  // The absence is remembered as well, so repeated uses of an unknown name cost no further
  // look-ups until tables_ is emptied.
  tables_[key] = std::nullopt;
  return std::nullopt;
}

// Runs `write` until a round meets no unknown table, so `write` may be called several times and
// must not leave effects behind that a repetition would spoil. With all names known, one round
// suffices.
pg::Text Postgres::WriteReadingTables(const pg::Env& env,
                                      const std::function<pg::Text(const pg::Env&)>& write) {
  // The names already asked for together. A name in here is not put into `missing` again, so each
  // further round needs at least one new name and the loop comes to an end. It also serves names
  // that Revalidate drops from tables_ along the way: they are read alone.
  std::set<std::pair<std::string, std::string>> read;
  for (;;) {
    // The write names the tables it meets; those not known yet are noted
    // (and written as unknown), then read together and the write begins
    // again. A write that stops at an unknown table (a DML's target) has
    // noted the tables before it: the next round reads the rest.
    std::vector<std::pair<std::string, std::string>> missing;
    pg::Env noting = env;
    noting.table_columns = [&](const std::string& schema, const std::string& table) {
      auto key = std::make_pair(schema, table);
      if (auto it = tables_.find(key); it != tables_.end()) return it->second;
      // Read together and not found: looked for alone (an invalid view).
      if (read.count(key)) return env.table_columns(schema, table);
      if (std::find(missing.begin(), missing.end(), key) == missing.end()) {
        missing.push_back(key);
      }
      return std::optional<std::vector<pg::ColumnKind>>();
    };
    // Whether a table is a global temporary one is read with its columns.
    noting.temp_table = [&](const std::string& schema, const std::string& table) {
      // The real answer may create the session's copy of the table (TempCopy), so it is asked only
      // for tables whose columns are known. For the others the text of this round is thrown away
      // in any case.
      if (tables_.count({schema, table})) return env.temp_table(schema, table);
      return std::optional<std::string>();
    };
    try {
      pg::Text text = write(noting);
      // A text written while names were missing treats those tables as unknown, so it is dropped
      // and written anew.
      if (missing.empty()) return text;
    } catch (const Error&) {
      // A write that met unknown tables may fail where the real one does not.
      if (missing.empty() || lost_) throw;
    }
    read.insert(missing.begin(), missing.end());
    ReadTables(missing);
  }
}

bool Postgres::Revalidate(const std::string& schema, const std::string& name) {
  const char* params[] = {schema.c_str(), name.c_str()};
  Result r(Look("SELECT source FROM ost.invalid_views WHERE schema = $1 AND name = $2", 2, params));
  // A failed look-up counts as no invalid view: TableColumns then reports the table as not there.
  if (!r.Ok() || PQntuples(r.r) == 0) return false;
  // An invalid view is compiled again at its first use, as in Oracle; it
  // stays invalid while what it reads is not there.
  std::string source = PQgetvalue(r.r, 0, 0);
  try {
    // The stored source goes through the same parser and RunDdl as a statement. If either raises
    // an OraError, the row in ost.invalid_views is not deleted, and the next use tries again.
    sql::Statement st = sql::Parse(source);
    RunDdl(st, source);
  } catch (const OraError&) {
    throw ora::HasErrors("view \"" + schema + "." + name + "\"");
  }
  Result done(Look("DELETE FROM ost.invalid_views WHERE schema = $1 AND name = $2", 2, params));
  // tables_ may still hold the view, or views reading it, as not there.
  tables_.clear();
  return true;
}

// Has to run while `relation` still exists, since the cast to regclass fails for an unknown name
// and that failure is raised through Fail.
void Postgres::KeepDependentViews(const std::string& relation) {
  const char* params[] = {relation.c_str()};
  // A view depends on what it reads through its rewrite rule, so each step goes from pg_depend to
  // pg_rewrite to the view owning the rule. If V1 reads T and V2 reads V1, the first step finds V1
  // and the next V2. UNION drops views reached twice, and the <> tests leave out a rule's
  // dependency on its own view.
  Result views(Look(
      "WITH RECURSIVE deps(oid) AS (SELECT r.ev_class FROM pg_depend d JOIN pg_rewrite r ON r.oid "
      "= d.objid WHERE d.refobjid = $1::regclass AND r.ev_class <> $1::regclass UNION SELECT "
      "r.ev_class FROM deps JOIN pg_depend d ON d.refobjid = deps.oid JOIN pg_rewrite r ON r.oid "
      "= d.objid WHERE r.ev_class <> deps.oid) SELECT n.nspname, c.relname, "
      "obj_description(c.oid, 'pg_class') FROM deps JOIN pg_class c ON c.oid = deps.oid JOIN "
      "pg_namespace n ON n.oid = c.relnamespace",
      1, params));
  if (!views.Ok()) Fail(views.Release(), nullptr, true);
  for (int i = 0; i < PQntuples(views.r); ++i) {
    std::optional<std::string> source = ViewSource(PQgetvalue(views.r, i, 2));
    // A view without the engine's note has no source to compile again, so it is passed over.
    if (!source) continue;
    const char* row[] = {PQgetvalue(views.r, i, 0), PQgetvalue(views.r, i, 1), source->c_str()};
    Result kept(PQexecParams(pg_,
                             "INSERT INTO ost.invalid_views VALUES ($1, $2, $3) ON CONFLICT "
                             "(schema, name) DO UPDATE SET source = EXCLUDED.source",
                             3, nullptr, row, nullptr, nullptr, 0));
    if (!kept.Ok()) Fail(kept.Release(), nullptr, true);
  }
}

bool Postgres::SequenceExists(const std::string& schema, const std::string& name) {
  return ExistsQuery(
      "SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
      "$1 AND c.relname = $2 AND c.relkind = 'S'",
      {schema, name});
}

pg::Env Postgres::Env(std::string_view text, const std::vector<std::string>& names,
                      const std::vector<ValueType>& types) {
  pg::Env env;
  env.source = text;
  env.current_schema = c_.user;
  env.user = c_.user;
  // The names and types are held by address, and the callbacks below hold this session, so the
  // result must not outlive the caller's vectors or the session.
  env.bind_names = &names;
  env.bind_types = &types;
  env.nls_date_format = c_.nls.date_format;
  env.decimal_char = c_.nls.decimal_char;
  env.group_char = c_.nls.group_char;
  env.table_columns = [this](const std::string& s, const std::string& t) {
    return TableColumns(s, t);
  };
  env.sequence_exists = [this](const std::string& s, const std::string& n) {
    return SequenceExists(s, n);
  };
  env.temp_table = [this](const std::string& s, const std::string& t) { return TempCopy(s, t); };
  env.stored_function = [this](const sql::Name& name, std::size_t args,
                               const std::vector<std::string>& arg_names) {
    return plsql::ResolveSqlFunction(c_, name, args, arg_names);
  };
  // This and is_view only consult the sets ReadTables fills and ask the server nothing. For a
  // table whose columns have not been read yet, the answer can be a plain false.
  env.calls_functions = [this](const std::string& s, const std::string& t) {
    return calling_views_.count({s, t}) > 0;
  };
  env.is_view = [this](const std::string& s, const std::string& t) {
    return views_.count({s, t}) > 0;
  };
  return env;
}

std::optional<std::string> Postgres::TempCopy(const std::string& schema, const std::string& table) {
  auto key = std::make_pair(schema, table);
  // Called for its effect: reading the columns also fills temporary_, on which the next lines
  // rely.
  TableColumns(schema, table);
  auto it = temporary_.find(key);
  if (it == temporary_.end()) return std::nullopt;
  // Schema and table form one identifier, so tables of the same name in two schemas get separate
  // copies.
  std::string copy = "pg_temp." + pg::Ident(schema + "." + table);
  auto made = copies_.find(key);
  // copies_ holds the oid of the definition each copy was made from. A definition dropped and
  // created again has another oid: a copy made from 16401 is replaced once temporary_ says 16500.
  if (made == copies_.end() || made->second != it->second.second) {
    // None yet, or one of a definition dropped since (by any session).
    if (made != copies_.end()) Run("DROP TABLE IF EXISTS " + copy);
    // INCLUDING CONSTRAINTS brings the CHECK constraints but not primary or unique keys, which
    // come with indexes; those are added one by one below.
    Run("CREATE TEMP TABLE IF NOT EXISTS " + copy + " (LIKE " + pg::Ident(schema) + "." +
        pg::Ident(table) +
        " INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING IDENTITY) ON COMMIT " +
        (it->second.first == 'D' ? "DELETE ROWS" : "PRESERVE ROWS"));
    // Its keys under the definition's names, for the texts of ORA-00001.
    const char* params[] = {it->second.second.c_str()};
    Result keys(
        Look("SELECT quote_ident(conname), pg_get_constraintdef(oid) FROM "
             "pg_constraint WHERE conrelid = $1::oid AND contype IN ('p', 'u')",
             1, params));
    if (!keys.Ok()) Fail(keys.Release(), nullptr);
    for (int i = 0; i < PQntuples(keys.r); ++i) {
      // The name was quoted by quote_ident in the server and the definition is complete SQL, such
      // as PRIMARY KEY ("ID"), so both are put in as they come.
      Run("ALTER TABLE " + copy + " ADD CONSTRAINT " + PQgetvalue(keys.r, i, 0) + " " +
          PQgetvalue(keys.r, i, 1));
    }
    copies_[key] = it->second.second;
  }
  return copy;
}

void Postgres::HearChanges(bool parses) {
  // The server delivers notifications only between transactions, so there is nothing to hear
  // inside one. PQconsumeInput takes what has already arrived and does not wait for more.
  if (lost_ || in_tx_ || !PQconsumeInput(pg_)) return;
  int self = PQbackendPID(pg_);
  bool changed = false;
  while (PGnotify* n = PQnotifies(pg_)) {
    // A session that listens also hears its own notifications; those are passed over by the
    // process id. The loop goes on after a change is found, so that the queue is emptied and each
    // notification is freed.
    changed = changed || n->be_pid != self;
    PQfreemem(n);
  }
  if (changed) ObjectsChanged(parses);
}

bool Postgres::Stale(const Translation& t) {
  // Changes that have arrived must be taken in first: they raise catalog_, and only then does the
  // comparison show a translation made before them as stale.
  HearChanges(true);
  return static_cast<const ServerTranslation&>(t).catalog != catalog_;
}

bool Postgres::HeardChangesNow() {
  if (lost_ || in_tx_) return false;
  // Unlike Stale, which sees only what has already arrived, this pays a round trip. The counter is
  // compared before and after, since HearChanges itself returns nothing.
  const int before = catalog_;
  // An empty query: the server first sends the notifications it holds.
  PQclear(PQexec(pg_, ""));
  HearChanges(true);
  return catalog_ != before;
}

void Postgres::ObjectsChanged(bool parses) {
  // Raising the counter makes translations that carry an earlier number stale. Emptying objects_
  // frees the TableInfo objects, so pointers from FindObject end here. copies_ is kept on purpose:
  // the temporary tables still exist, and TempCopy checks them by oid.
  ++catalog_;
  tables_.clear();
  objects_.clear();
  temporary_.clear();
  origins_.clear();
  if (parses) c_.DropParses();
}

void Postgres::ReadOrigins(const PGresult* r) {
  std::string tables = "{", columns = "{";
  for (int i = 0; i < PQnfields(r); ++i) {
    Oid table = PQftable(r, i);
    int column = PQftablecol(r, i);
    // A column the server does not find keeps no origin.
    if (table == InvalidOid || column <= 0 || !origins_.try_emplace({table, column}).second) {
      // A computed column has no table, and system columns have numbers below 1. For the rest,
      // try_emplace has put in a blank entry before the server is asked: it skips a column that
      // occurs twice, and Describe finds an entry even if the look-up fails.
      continue;
    }
    if (tables.size() > 1) {
      tables += ',';
      columns += ',';
    }
    // Parallel arrays again: columns 1 and 3 of table 16401 give {16401,16401} and {1,3}.
    tables += std::to_string(table);
    columns += std::to_string(column);
  }
  if (tables.size() == 1) return;
  tables += '}';
  columns += '}';
  const char* params[] = {tables.c_str(), columns.c_str()};
  // The RAW size (of a bytea column alone) read here as ost.raw_size reads
  // it, not through it: a describe must not fail (and end a transaction) on
  // a database whose functions an older engine made.
  Result o(
      Look("SELECT o.t, o.k, n.nspname, c.relname, a.attname, a.attnotnull, CASE WHEN "
           "a.atttypid = 'bytea'::regtype THEN (SELECT "
           "max((regexp_match(pg_get_constraintdef(k.oid), 'fits\\(octet_length\\(.*\\), "
           "([0-9]+), '''))[1]::int) FROM pg_constraint k WHERE k.conrelid = c.oid AND "
           "k.contype = 'c' AND k.conkey = ARRAY[a.attnum]) END FROM unnest($1::oid[], "
           "$2::int[]) AS o(t, k) JOIN pg_class c ON c.oid = o.t JOIN pg_namespace n ON n.oid "
           "= c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = o.k",
           2, params));
  // Failure is not raised: the blank entries stay, and the columns are described without their
  // origin.
  if (!o.Ok()) return;
  for (int i = 0; i < PQntuples(o.r); ++i) {
    auto key = std::make_pair(static_cast<Oid>(std::strtoul(PQgetvalue(o.r, i, 0), nullptr, 10)),
                              std::atoi(PQgetvalue(o.r, i, 1)));
    // Without a RAW size the last value is null, read as an empty string and so as 0, which
    // Describe takes as no size.
    origins_[key] = {PQgetvalue(o.r, i, 2), PQgetvalue(o.r, i, 3), PQgetvalue(o.r, i, 4),
                     PQgetvalue(o.r, i, 5)[0] == 't', std::atoi(PQgetvalue(o.r, i, 6))};
  }
}

ColumnDesc Postgres::Describe(const PGresult* r, int i, const std::string& name) {
  ColumnDesc d = TypeOfServer(PQftype(r, i), PQfmod(r, i));
  d.name = name;
  Oid table = PQftable(r, i);
  int column = PQftablecol(r, i);
  if (table != InvalidOid && column > 0) {
    auto key = std::make_pair(table, column);
    auto it = origins_.find(key);
    if (it == origins_.end()) {
      // Every column of the result not known yet, at once.
      ReadOrigins(r);
      // This look-up must succeed, as Describe uses it unchecked. It does because ReadOrigins
      // makes an entry under the same two conditions tested above: a valid table and a positive
      // column number.
      it = origins_.find(key);
    }
    d.schema_name = it->second.schema;
    d.table_name = it->second.table;
    d.column_name = it->second.column;
    d.nullable = !it->second.not_null;
    // A table's text column is a CLOB (TableColumns); a computed text stays
    // a VARCHAR2.
    if (PQftype(r, i) == kText) d.type = OraType::kClob;
    // Replaces the 4000 that TypeOfServer gives a bytea: a column whose check allows 16 bytes is
    // described with size 16.
    if (it->second.raw_size > 0) d.size = it->second.raw_size;
  }
  return d;
}

// The result belongs to objects_ and is valid until ObjectsChanged empties it; callers must not
// free it or keep it beyond that. Null means that no such table or view was found.
const TableInfo* Postgres::FindObject(const std::string& schema, const std::string& name) {
  auto key = std::make_pair(schema, name);
  auto it = objects_.find(key);
  if (it != objects_.end()) return it->second.get();
  CheckOpen();
  // The third value keeps the engine's own rowid column out of the list.
  const char* params[] = {schema.c_str(), name.c_str(), pg::kRowidColumn};
  Result r(Look(
      "SELECT c.relkind, a.attname, a.atttypid, a.atttypmod, a.attnotnull FROM pg_class c JOIN "
      "pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid AND "
      "a.attnum > 0 AND NOT a.attisdropped AND a.attname <> $3 WHERE n.nspname = $1 AND "
      "c.relname = $2 AND c.relkind IN ('r', 'v', 'p') ORDER BY a.attnum",
      3, params));
  if (!r.Ok()) Fail(r.Release(), nullptr);
  std::unique_ptr<TableInfo> info;
  if (PQntuples(r.r) > 0) {
    info = std::make_unique<TableInfo>();
    info->schema = schema;
    info->name = name;
    // Partitioned tables ('p') count as tables just like ordinary ones ('r').
    info->kind = PQgetvalue(r.r, 0, 0)[0] == 'v' ? ObjectKind::kView : ObjectKind::kTable;
    for (int i = 0; i < PQntuples(r.r); ++i) {
      ColumnInfo col;
      col.name = PQgetvalue(r.r, i, 1);
      Oid type = static_cast<Oid>(std::strtoul(PQgetvalue(r.r, i, 2), nullptr, 10));
      int mod = std::atoi(PQgetvalue(r.r, i, 3));
      col.nullable = PQgetvalue(r.r, i, 4)[0] != 't';
      ColumnDesc d = TypeOfServer(type, mod);
      // A text column is a CLOB (a computed text describes as VARCHAR2).
      col.type = type == kText ? OraType::kClob : d.type;
      col.size = d.size;
      col.precision = d.precision;
      col.scale = d.scale;
      info->columns.push_back(std::move(col));
    }
    if (info->kind == ObjectKind::kTable) {
      // A look-up of its own, prepared once.
      Result t(Look(
          "SELECT schema, name, timing, row_level, events, update_columns, when_text, body FROM "
          "ost.triggers WHERE table_schema = $1 AND table_name = $2 ORDER BY made",
          2, params));
      if (!t.Ok()) Fail(t.Release(), nullptr);
      for (int i = 0; i < PQntuples(t.r); ++i) {
        auto text = [&](int k) { return std::string(PQgetvalue(t.r, i, k)); };
        // The order of `made` is kept in the list. The indexes follow the SELECT's columns, with
        // row_level at 3 stored as text and "1" meaning true.
        info->triggers.push_back(StoredTrigger(text(0), text(1), text(2), text(3) == "1", text(4),
                                               text(5), text(6), text(7)));
      }
    }
  }
  // A null `info` is stored too, so an absent name is not looked up again until the catalog
  // changes. A failed query has left through Fail before this and is not remembered.
  return objects_.emplace(key, std::move(info)).first->second.get();
}

}  // namespace engine::internal::postgres
