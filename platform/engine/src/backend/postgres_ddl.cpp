// DDL on the server (postgres.h): tables with their checks, views, global
// temporary tables, sequences, users, triggers and the other objects.
#include <cstdio>
#include <cstdlib>

#include "backend/postgres.h"
#include "password.h"
#include "plsql/runtime.h"
#include "sql/parser.h"

namespace engine::internal::postgres {

namespace {

// Oracle's rule for a key of several columns: rows NULL in the same
// columns (not all of them) and equal in the others repeat it, which the
// server's UNIQUE lets pass. A unique index NULLS NOT DISTINCT over the
// rows with some value holds it; `only_partly_null` leaves the rows
// without NULLs to the key's own UNIQUE.
std::string PartlyNullKeyIndex(const std::string& index, const std::string& table,
                               const std::vector<std::string>& columns,
                               bool only_partly_null = true) {
  std::string list, some_null, some_value;
  for (const std::string& c : columns) {
    list += (list.empty() ? "" : ", ") + pg::Ident(c);
    some_null += (some_null.empty() ? "" : " OR ") + pg::Ident(c) + " IS NULL";
    some_value += (some_value.empty() ? "" : " OR ") + pg::Ident(c) + " IS NOT NULL";
  }
  return "CREATE UNIQUE INDEX " + pg::Ident(index) + " ON " + table + " (" + list +
         ") NULLS NOT DISTINCT WHERE " + (only_partly_null ? "(" + some_null + ") AND " : "") +
         "(" + some_value + ")";
}

}  // namespace

std::string Postgres::SystemName() {
  Result r(PQexec(pg_, "SELECT nextval('ost.sys_c')"));
  if (!r.Ok()) Fail(r.Release(), nullptr);
  char buf[32];
  std::snprintf(buf, sizeof buf, "SYS_C%07lld", std::atoll(PQgetvalue(r.r, 0, 0)));
  return buf;
}

std::string Postgres::Verifier(const std::string& user, const std::string& password) {
  char* v = PQencryptPasswordConn(pg_, password.c_str(), user.c_str(), "scram-sha-256");
  if (!v) throw ora::InternalError("the server cannot keep a password");
  std::string out = v;
  PQfreemem(v);
  return pg::Literal(out);
}

namespace {

// The check that holds the column `column` of a table to n bytes (a RAW(n);
// the server's bytea has no size), raising ORA-12899 with the column's name.
std::string RawCheck(const std::string& schema, const std::string& table, const std::string& column,
                     int n) {
  return "CHECK (ost.fits(octet_length(" + pg::Ident(column) + "), " + std::to_string(n) + ", " +
         pg::Literal(pg::Ident(schema) + "." + pg::Ident(table) + "." + pg::Ident(column)) + "))";
}

}  // namespace

void Postgres::CreateTable(const sql::Statement& st, const std::string& text) {
  if (st.object.size() > 2) throw ora::InvalidSql();
  std::string schema = st.object.size() == 2 ? st.object[0] : c_.user;
  std::string name = pg::Ident(schema) + "." + pg::Ident(st.object.back());
  if (!ExistsQuery("SELECT 1 FROM pg_namespace WHERE nspname = $1", {schema})) {
    throw ora::UserNotFound(schema);
  }
  if (st.query) {
    // The table keeps the query's rows, not its text: stored functions run
    // in it as in a query, the engine answering their calls before the
    // table is made from the same query.
    pg::Env env = Env(text, kNoNames, kNoTypes);
    env.ddl = true;
    bool calls = false;
    std::string query = pg::WriteQuery(*st.query, env, &calls);
    if (calls) AnswerRowCalls(query);
    Run("CREATE TABLE " + name + " AS " + query);
    if (calls && ExistsQuery("SELECT 1 FROM pg_temp.ost_call_missing", {})) {
      Run("DROP TABLE " + name);
      throw ora::Unimplemented(
          "a stored function called with values that change between the runs of the statement "
          "(NEXTVAL), on the server database");
    }
    // A RAW(n) column the query copies keeps its size: the new column gets
    // the same check (the query's columns name their origins).
    Result prepared(PQprepare(pg_, "", query.c_str(), 0, nullptr));
    if (!prepared.Ok()) Fail(prepared.Release(), nullptr);
    Result d(PQdescribePrepared(pg_, ""));
    if (!d.Ok()) Fail(d.Release(), nullptr);
    std::string checks;
    for (int i = 0; i < PQnfields(d.r); ++i) {
      ColumnDesc col = Describe(d.r, i, PQfname(d.r, i));
      if (col.type == OraType::kBlob && col.size < 4000) {
        checks += ", ADD " + RawCheck(schema, st.object.back(), col.name, col.size);
      }
      // A NOT NULL column copied keeps its NOT NULL, as in Oracle.
      if (!col.nullable && !col.column_name.empty()) {
        checks += ", ALTER COLUMN " + pg::Ident(col.name) + " SET NOT NULL";
      }
    }
    Run("ALTER TABLE " + name + " ADD COLUMN " + pg::Ident(pg::kRowidColumn) + kRowidType + checks);
    return;
  }
  pg::Env default_env = DdlEnv(text, false), check_env = DdlEnv(text, true);
  std::string sql = "CREATE TABLE " + name + " (";
  std::set<std::string> seen;
  for (std::size_t i = 0; i < st.column_defs.size(); ++i) {
    const sql::ColumnDef& col = st.column_defs[i];
    if (!seen.insert(col.name).second) throw ora::DuplicateColumn();
    sql += (i ? ", " : "") + pg::Ident(col.name) + " " + pg::ColumnType(col.type);
    // A RAW(n) is held to its n bytes (the server's bytea has no size).
    if (col.type.IsSizedRaw()) {
      sql += " " + RawCheck(schema, st.object.back(), col.name, col.type.size);
    }
    if (!col.default_text.empty()) {
      sql::ExprPtr e = sql::ParseExpression(col.default_text);
      sql += " DEFAULT " + pg::TableExpr(*e, default_env);
    }
    if (col.not_null) sql += " NOT NULL";
  }
  sql += ", " + pg::Ident(pg::kRowidColumn) + kRowidType;
  bool primary = false;
  std::string partly_null_keys;
  for (const sql::ConstraintDef& k : st.constraints) {
    std::string cname = k.name.empty() ? SystemName() : k.name;
    if (k.kind == 'U' && k.columns.size() > 1) {
      partly_null_keys += "; " + PartlyNullKeyIndex(cname + kPartlyNullKeySuffix, name, k.columns);
    }
    sql += ", CONSTRAINT " + pg::Ident(cname);
    auto list = [](const std::vector<std::string>& cols) {
      std::string out = " (";
      for (std::size_t i = 0; i < cols.size(); ++i) out += (i ? ", " : "") + pg::Ident(cols[i]);
      return out + ")";
    };
    switch (k.kind) {
      case 'P':
        if (primary) throw ora::OnePrimaryKey();
        primary = true;
        sql += " PRIMARY KEY" + list(k.columns);
        break;
      case 'U':
        sql += " UNIQUE" + list(k.columns);
        break;
      case 'C':
        sql += " CHECK (" + pg::TableExpr(*k.check, check_env) + ")";
        break;
      case 'R': {
        std::string rs = k.ref_table.size() == 2 ? k.ref_table[0] : c_.user;
        sql += " FOREIGN KEY" + list(k.columns) + " REFERENCES " + pg::Ident(rs) + "." +
               pg::Ident(k.ref_table.back());
        if (!k.ref_columns.empty()) sql += list(k.ref_columns);
        if (k.on_delete_cascade) sql += " ON DELETE CASCADE";
        break;
      }
      default:
        throw ora::InvalidSql();
    }
  }
  Run(sql + ")" + partly_null_keys);
  // The dictionary's DATA_DEFAULT: the default as written.
  for (const sql::ColumnDef& col : st.column_defs) {
    if (col.default_text.empty()) continue;
    Run("COMMENT ON COLUMN " + name + "." + pg::Ident(col.name) + " IS " +
        pg::Literal(col.default_text));
  }
  if (st.temporary) {
    Run("COMMENT ON TABLE " + name + " IS " +
        pg::Literal(kTemporaryNote + std::string(st.on_commit_delete ? "D" : "P")));
  }
}

void Postgres::RunDdl(const sql::Statement& st, const std::string& text) {
  using K = sql::StmtKind;
  auto object = [&](const sql::Name& n) {
    if (n.size() > 2) throw ora::InvalidSql();
    return pg::Ident(n.size() == 2 ? n[0] : c_.user) + "." + pg::Ident(n.back());
  };
  switch (st.kind) {
    case K::kCreateTable:
      CreateTable(st, text);
      return;
    case K::kCreateView: {
      // A view's text may call stored functions: the server asks the
      // engine for their results when a statement reads it.
      pg::Env env = Env(text, kNoNames, kNoTypes);
      env.ddl = true;
      bool calls = false;
      std::string body = pg::WriteQuery(*st.query, env, &calls);
      std::string sql = std::string(st.or_replace ? "CREATE OR REPLACE VIEW " : "CREATE VIEW ") +
                        object(st.object);
      if (!st.columns.empty()) {
        sql += " (";
        for (std::size_t i = 0; i < st.columns.size(); ++i) {
          sql += (i ? ", " : "") + pg::Ident(st.columns[i]);
        }
        sql += ")";
      }
      Run(sql + " AS " + body);
      Run("COMMENT ON VIEW " + object(st.object) + " IS " +
          pg::Literal((calls ? kCallingViewNote : kViewNote) + text));
      // A view made anew is valid.
      std::string schema = st.object.size() == 2 ? st.object[0] : c_.user;
      const char* params[] = {schema.c_str(), st.object.back().c_str()};
      PQclear(PQexecParams(pg_, "DELETE FROM ost.invalid_views WHERE schema = $1 AND name = $2", 2,
                           nullptr, params, nullptr, nullptr, 0));
      return;
    }
    case K::kCreateSequence: {
      if (st.seq_increment == 0) throw ora::SequenceIncrementZero();
      long long min =
          st.seq_has_min ? st.seq_min : (st.seq_increment > 0 ? 1 : -999999999999999999LL);
      long long max =
          st.seq_has_max ? st.seq_max : (st.seq_increment > 0 ? 999999999999999999LL : -1);
      if (min >= max) throw ora::SequenceMinNotBelowMax();
      long long start = st.seq_has_start ? st.seq_start : (st.seq_increment > 0 ? min : max);
      if (start < min) throw ora::SequenceStartBelowMin();
      if (start > max) throw ora::SequenceStartAboveMax();
      // One value at a time: the server hands them out in order to every
      // session, as Oracle's shared cache does.
      Run("CREATE SEQUENCE " + object(st.object) + " INCREMENT BY " +
          std::to_string(st.seq_increment) + " MINVALUE " + std::to_string(min) + " MAXVALUE " +
          std::to_string(max) + " START WITH " + std::to_string(start) +
          (st.seq_cycle ? " CYCLE" : " NO CYCLE"));
      // Oracle's CACHE, for ALL_SEQUENCES (NOCACHE shows 0).
      Run("COMMENT ON SEQUENCE " + object(st.object) + " IS 'ostrivel cache " +
          std::to_string(st.seq_cache <= 1 ? 0 : st.seq_cache) + "'");
      return;
    }
    case K::kCreateIndex: {
      if (st.unique && st.columns.size() > 1) {
        Run(PartlyNullKeyIndex(st.object.back(), object(st.index_table), st.columns, false));
        return;
      }
      std::string sql = st.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
      sql += pg::Ident(st.object.back()) + " ON " + object(st.index_table) + " (";
      for (std::size_t i = 0; i < st.columns.size(); ++i) {
        sql += (i ? ", " : "") + pg::Ident(st.columns[i]);
      }
      Run(sql + ")");
      return;
    }
    case K::kCreateUser: {
      std::string user = st.object.back();
      if (UserExists(user)) throw ora::UserExists(user);
      std::string ident = pg::Ident(user);
      std::string password = st.has_password ? " PASSWORD " + Verifier(user, st.password) : "";
      // ACCOUNT LOCK: the server's refusal of the logon is ORA-28000.
      const std::string login = st.account_locked ? " NOLOGIN" : " LOGIN";
      if (ExistsQuery("SELECT 1 FROM pg_roles WHERE rolname = $1", {user})) {
        // A role that owns a schema in another database of the cluster is
        // the cluster's user of that name (this database dropped it, another
        // kept it): this database has it again, with the password given.
        // Any other role is a role's name (ORA-01920).
        if (!ExistsQuery("SELECT 1 FROM pg_shdepend d JOIN pg_roles r ON r.oid = d.refobjid "
                         "WHERE d.refclassid = 'pg_authid'::regclass AND r.rolname = $1 AND "
                         "d.classid = 'pg_namespace'::regclass AND d.deptype = 'o'",
                         {user})) {
          throw ora::UserExists(user);
        }
        Run("ALTER ROLE " + ident + login + password);
      } else {
        Run("CREATE ROLE " + ident + login + password);
      }
      Run("CREATE SCHEMA " + ident + " AUTHORIZATION " + ident);
      return;
    }
    case K::kAlterUser: {
      std::string user = st.object.back();
      if (!UserExists(user)) throw ora::UserNotFound(user);
      if (st.has_password) {
        Run("ALTER ROLE " + pg::Ident(user) + " PASSWORD " + Verifier(user, st.password));
      }
      return;
    }
    case K::kCreateRole: {
      std::string role = st.object.back();
      if (ExistsQuery("SELECT 1 FROM pg_roles WHERE rolname = $1", {role})) {
        throw ora::RoleExists(role);
      }
      Run("CREATE ROLE " + pg::Ident(role) + " NOLOGIN");
      if (st.has_password) {
        // The engine's salted hash, as the file keeps it: SET ROLE checks it.
        auto [salt, hash] = HashPassword(st.password);
        const char* params[] = {role.c_str(), salt.c_str(), hash.c_str()};
        Result kept(PQexecParams(pg_,
                                 "INSERT INTO ost.role_passwords VALUES ($1, $2, $3) ON CONFLICT "
                                 "(name) DO UPDATE SET salt = EXCLUDED.salt, hash = EXCLUDED.hash",
                                 3, nullptr, params, nullptr, nullptr, 0));
        if (!kept.Ok()) Fail(kept.Release(), nullptr, true);
      }
      return;
    }
    case K::kGrant:
      return;  // accepted, not kept, as on the file
    case K::kDrop: {
      const std::string& kind = st.drop_kind;
      if (kind == "TABLE") {
        // The foreign keys of other tables that reference it: ORA-02449, or
        // dropped with it (CASCADE CONSTRAINTS).
        std::string schema = st.object.size() == 2 ? st.object[0] : c_.user;
        const char* params[] = {schema.c_str(), st.object.back().c_str()};
        Result refs(PQexecParams(
            pg_,
            "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), "
            "quote_ident(k.conname) FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid "
            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE k.contype = 'f' AND k.confrelid "
            "= (SELECT t.oid FROM pg_class t JOIN pg_namespace tn ON tn.oid = t.relnamespace "
            "WHERE tn.nspname = $1 AND t.relname = $2) AND k.conrelid <> k.confrelid",
            2, nullptr, params, nullptr, nullptr, 0));
        if (!refs.Ok()) Fail(refs.Release(), nullptr, true);
        if (PQntuples(refs.r) > 0 && !st.cascade) throw ora::ReferencedByForeignKeys();
        for (int i = 0; i < PQntuples(refs.r); ++i) {
          Run("ALTER TABLE " + std::string(PQgetvalue(refs.r, i, 0)) + " DROP CONSTRAINT " +
              PQgetvalue(refs.r, i, 1));
        }
        Run("DROP TABLE IF EXISTS pg_temp." + pg::Ident(schema + "." + st.object.back()));
        copies_.erase({schema, st.object.back()});
        if (!TableColumns(schema, st.object.back())) throw ora::TableNotFound();
        KeepDependentViews(object(st.object));
        Run("DROP TABLE " + object(st.object) + " CASCADE");
        RunOwn("DELETE FROM ost.triggers WHERE table_schema = $1 AND table_name = $2",
               {schema, st.object.back()});
      } else if (kind == "VIEW") {
        std::string schema = st.object.size() == 2 ? st.object[0] : c_.user;
        const char* params[] = {schema.c_str(), st.object.back().c_str()};
        Result gone(PQexecParams(pg_,
                                 "DELETE FROM ost.invalid_views WHERE schema = $1 AND name = $2", 2,
                                 nullptr, params, nullptr, nullptr, 0));
        if (PQcmdTuples(gone.r)[0] != '1') {
          KeepDependentViews(object(st.object));
          Run("DROP VIEW " + object(st.object) + " CASCADE");
        }
      } else if (kind == "SEQUENCE") {
        std::string schema = st.object.size() == 2 ? st.object[0] : c_.user;
        if (!SequenceExists(schema, st.object.back())) throw ora::SequenceNotFound();
        Run("DROP SEQUENCE " + object(st.object));
      } else if (kind == "INDEX") {
        std::string schema = st.object.size() == 2 ? st.object[0] : c_.user;
        if (!ExistsQuery("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = "
                         "c.relnamespace WHERE n.nspname = $1 AND c.relname = $2 AND "
                         "c.relkind = 'i'",
                         {schema, st.object.back()})) {
          throw ora::IndexNotFound();
        }
        Run("DROP INDEX " + object(st.object));
      } else if (kind == "USER") {
        std::string user = st.object.back();
        if (!UserExists(user)) throw ora::UserNotFound(user);
        if (!st.cascade && ExistsQuery("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                       "c.relnamespace WHERE n.nspname = $1",
                                       {user})) {
          throw ora::CascadeRequired(user);
        }
        std::string ident = pg::Ident(user);
        Run("DROP SCHEMA " + ident + " CASCADE");
        RunOwn("DELETE FROM ost.triggers WHERE schema = $1 OR table_schema = $1", {user});
        Run("DROP OWNED BY " + ident);
        // Users are the cluster's roles: one that another database of the
        // cluster still has (its schema, objects or grants there) stays for
        // it; this database no longer has the user (no schema here).
        if (!ExistsQuery("SELECT 1 FROM pg_shdepend d JOIN pg_roles r ON r.oid = d.refobjid WHERE "
                         "d.refclassid = 'pg_authid'::regclass AND r.rolname = $1 AND d.dbid <> "
                         "(SELECT oid FROM pg_database WHERE datname = current_database())",
                         {user})) {
          Run("DROP ROLE " + ident);
        }
      } else if (kind == "ROLE") {
        std::string role = st.object.back();
        if (!ExistsQuery("SELECT 1 FROM pg_roles WHERE rolname = $1", {role})) {
          throw ora::RoleNotFound(role);
        }
        Run("DROP ROLE " + pg::Ident(role));
        const char* params[] = {role.c_str()};
        PQclear(PQexecParams(pg_, "DELETE FROM ost.role_passwords WHERE name = $1", 1, nullptr,
                             params, nullptr, nullptr, 0));
      } else {
        throw ora::Unimplemented("DROP " + kind + " on the server database");
      }
      // The server's prepared statements may name what went.
      Run("DEALLOCATE ALL");
      PrepareSavepoints();
      ++generation_;
      return;
    }
    default:
      throw ora::Unimplemented("this statement on the server database");
  }
}

}  // namespace engine::internal::postgres
