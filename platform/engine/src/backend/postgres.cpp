// The PostgreSQL backend (backend.h): a connection's database on a server,
// reached through libpq. Statements are written for the server by pg_sql.cpp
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
// row another session holds is not waited for: the statement fails at once
// with ORA-00054 (lock_timeout).
#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "backend/backend.h"
#include "backend/pg_sql.h"
#include "catalog.h"
#include "impl.h"
#include "ora_errors.h"
#include "password.h"
#include "plsql/runtime.h"
#include "sql/parser.h"

namespace engine::internal {

bool IsServerDatabase(std::string_view database) {
  if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) return true;
  if (database.find('=') == std::string_view::npos) return false;
  // key=value: every key one libpq knows.
  std::string text(database);
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
  if (error) PQfreemem(error);
  if (!options) return false;
  PQconninfoFree(options);
  return true;
}

std::string ServerDatabaseName(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  if (error) PQfreemem(error);
  if (!options) return "";
  std::string out;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val || std::string(o->keyword) == "password") continue;
    out += (out.empty() ? "" : " ") + std::string(o->keyword) + "=" + o->val;
  }
  PQconninfoFree(options);
  return out;
}

namespace {

constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
              kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kTimestamp = 1114,
              kNumeric = 1700;

// The server functions the written SQL calls (pg_sql.cpp), in the schema
// "ost" of every database the engine prepares.
constexpr const char* kServerFunctions = R"SQL(
CREATE SCHEMA IF NOT EXISTS ost;
CREATE SEQUENCE IF NOT EXISTS ost.sys_c START WITH 7001;
-- A NEXTVAL of a statement run in rounds: drawn in the last run, the next
-- number read without drawing it in the runs before.
CREATE OR REPLACE FUNCTION ost.draw(drawn boolean, seq text) RETURNS numeric LANGUAGE plpgsql
  VOLATILE AS $$
BEGIN
  IF drawn THEN RETURN nextval(seq::regclass); END IF;
  RETURN (SELECT coalesce(s.last_value + s.increment_by, s.start_value) FROM pg_sequences s
    JOIN pg_namespace n ON n.nspname = s.schemaname JOIN pg_class c ON c.relnamespace = n.oid
    AND c.relname = s.sequencename WHERE c.oid = seq::regclass);
END $$;
-- SYSDATE in what the server keeps (a view, a column's default): the
-- engine's clock, as the session set it (ost.clock), else the server's.
CREATE OR REPLACE FUNCTION ost.sysdate() RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
  SELECT CASE left(c, 1)
    WHEN 'F' THEN substr(c, 2)::timestamp(0)
    WHEN 'R' THEN (LOCALTIMESTAMP + substr(c, 2)::numeric * interval '1 second')::timestamp(0)
    ELSE LOCALTIMESTAMP(0) END
  FROM (SELECT coalesce(current_setting('ost.clock', true), '') AS c) s $$;
CREATE OR REPLACE FUNCTION ost.num_text(n numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS
  $$ SELECT regexp_replace(trim_scale(n)::text, '^(-?)0\.', '\1.') $$;
CREATE OR REPLACE FUNCTION ost.div(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
  $$ SELECT CASE WHEN a / b = 0 THEN 0::numeric ELSE trim_scale(round(round(a, 40) / b,
       greatest(0, 38 - ceil(log(abs(a / b)))::int))) END $$;
CREATE OR REPLACE FUNCTION ost.substr(s text, p numeric, l numeric) RETURNS varchar
  LANGUAGE sql IMMUTABLE AS
  $$ SELECT CASE WHEN s IS NULL OR p IS NULL OR l IS NULL OR trunc(l) < 1
       OR trunc(p) < -length(s) THEN NULL
     ELSE NULLIF(substr(s, CASE WHEN trunc(p) < 0 THEN length(s) + trunc(p)::int + 1
       WHEN trunc(p) = 0 THEN 1 ELSE trunc(p)::int END, trunc(l)::int), '') END $$;
CREATE OR REPLACE FUNCTION ost.substr(s text, p numeric) RETURNS varchar LANGUAGE sql IMMUTABLE AS
  $$ SELECT ost.substr(s, p, length(s) + 1) $$;
-- ORA-12899 for a value of `actual` characters (bytes of a RAW) stored into
-- the column `col` of `n`, with Oracle's text, which names the column and the
-- lengths only; true for one that fits. A RAW(n) column checks it (CHECK).
CREATE OR REPLACE FUNCTION ost.fits(actual int, n int, col text) RETURNS boolean
  LANGUAGE plpgsql IMMUTABLE AS
  $$ BEGIN
    IF actual > n THEN
      RAISE EXCEPTION USING ERRCODE = 'OR899', MESSAGE = format(
        'value too large for column %s (actual: %s, maximum: %s)', col, actual, n);
    END IF;
    RETURN true;
  END $$;
-- A text stored into a VARCHAR2(n) column `col` (ost.fits raises for a long one).
CREATE OR REPLACE FUNCTION ost.fit(v text, n int, col text) RETURNS text LANGUAGE plpgsql
  IMMUTABLE AS
  $$ BEGIN
    IF length(v) > n THEN PERFORM ost.fits(length(v), n, col); END IF;
    RETURN v;
  END $$;
CREATE OR REPLACE FUNCTION ost.instr(s text, sub text, pos int, occurrence int) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE AS
  $$ DECLARE
    at int;
    found int := 0;
    n int := length(s);
  BEGIN
    IF s IS NULL OR sub IS NULL OR pos IS NULL OR occurrence IS NULL THEN RETURN NULL; END IF;
    IF pos = 0 OR occurrence < 1 THEN RETURN 0; END IF;
    IF pos > 0 THEN
      at := pos;
      WHILE at <= n LOOP
        IF substr(s, at, length(sub)) = sub THEN
          found := found + 1;
          IF found = occurrence THEN RETURN at; END IF;
        END IF;
        at := at + 1;
      END LOOP;
    ELSE
      at := n + pos + 1;
      WHILE at >= 1 LOOP
        IF substr(s, at, length(sub)) = sub THEN
          found := found + 1;
          IF found = occurrence THEN RETURN at; END IF;
        END IF;
        at := at - 1;
      END LOOP;
    END IF;
    RETURN 0;
  END $$;
CREATE OR REPLACE FUNCTION ost.months_between(a timestamp, b timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS
  $$ SELECT CASE
       WHEN extract(day FROM a) = extract(day FROM b)
         OR (a::date = (date_trunc('month', a) + interval '1 month - 1 day')::date
             AND b::date = (date_trunc('month', b) + interval '1 month - 1 day')::date)
       THEN ((extract(year FROM a) - extract(year FROM b)) * 12
             + extract(month FROM a) - extract(month FROM b))::numeric
       ELSE ost.div(((extract(year FROM a) - extract(year FROM b)) * 12
             + extract(month FROM a) - extract(month FROM b)) * 31
             + extract(day FROM a) - extract(day FROM b)
             + extract(epoch FROM (a::time - b::time)) / 86400, 31) END $$;
CREATE OR REPLACE FUNCTION ost.add_months(d timestamp, n int) RETURNS timestamp(0)
  LANGUAGE sql IMMUTABLE AS
  $$ SELECT CASE WHEN d::date = (date_trunc('month', d) + interval '1 month - 1 day')::date
       THEN (date_trunc('month', d + make_interval(months => n)) + interval '1 month - 1 day'
             + d::time)::timestamp(0)
       ELSE (d + make_interval(months => n))::timestamp(0) END $$;
CREATE TABLE IF NOT EXISTS ost.invalid_views (schema text, name text, source text NOT NULL,
  PRIMARY KEY (schema, name));
-- The stored program units (plsql/units.cpp), their compile errors, and a
-- number each write of a unit moves (what a connection's cache compares).
CREATE TABLE IF NOT EXISTS ost.plsql_units (schema text, name text, kind text,
  source text NOT NULL, PRIMARY KEY (schema, name, kind));
CREATE TABLE IF NOT EXISTS ost.plsql_errors (schema text, name text, kind text, sequence int,
  line int NOT NULL, position int NOT NULL, text text NOT NULL,
  PRIMARY KEY (schema, name, kind, sequence));
CREATE TABLE IF NOT EXISTS ost.plsql_arguments (schema text, name text, kind text,
  package text, object text, subprogram int, argument text, position int, sequence int,
  data_type text, in_out text, defaulted text);
CREATE TABLE IF NOT EXISTS ost.plsql_changes (n bigint NOT NULL);
-- The table triggers (plsql/triggers.cpp), in the order they were made.
CREATE TABLE IF NOT EXISTS ost.triggers (schema text, name text, table_schema text NOT NULL,
  table_name text NOT NULL, timing text NOT NULL, row_level int NOT NULL, events text NOT NULL,
  update_columns text NOT NULL, when_text text NOT NULL, body text NOT NULL,
  made bigserial NOT NULL, PRIMARY KEY (schema, name));
INSERT INTO ost.plsql_changes SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM ost.plsql_changes);
CREATE OR REPLACE FUNCTION ost.distinct_first(a text[]) RETURNS text[] LANGUAGE sql IMMUTABLE AS
  $$ SELECT array_agg(v ORDER BY i) FROM (SELECT v, min(i) AS i FROM unnest(a)
       WITH ORDINALITY AS t(v, i) GROUP BY v) s $$;
CREATE OR REPLACE VIEW ost."ALL_TABLES" AS
  SELECT n.nspname::varchar AS "OWNER", c.relname::varchar AS "TABLE_NAME",
    (CASE WHEN obj_description(c.oid, 'pg_class') LIKE 'ostrivel global temporary table%'
      THEN 'Y' ELSE 'N' END)::varchar AS "TEMPORARY"
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE c.relkind = 'r' AND n.nspname NOT IN ('ost', 'public', 'information_schema')
    AND n.nspname NOT LIKE 'pg\_%';
CREATE OR REPLACE VIEW ost."ALL_TAB_COLUMNS" AS
  SELECT n.nspname::varchar AS "OWNER", c.relname::varchar AS "TABLE_NAME",
    a.attname::varchar AS "COLUMN_NAME",
    (CASE a.atttypid WHEN 1043 THEN 'VARCHAR2' WHEN 1042 THEN 'CHAR' WHEN 1700 THEN 'NUMBER'
      WHEN 1114 THEN 'DATE' WHEN 17 THEN 'BLOB' WHEN 25 THEN 'CLOB'
      ELSE format_type(a.atttypid, a.atttypmod) END)::varchar AS "DATA_TYPE",
    (CASE WHEN a.atttypid IN (1043, 1042) AND a.atttypmod >= 4 THEN a.atttypmod - 4
      WHEN a.atttypid = 1700 THEN 22
      WHEN a.atttypid = 1114 THEN 7 ELSE 4000 END)::numeric AS "DATA_LENGTH",
    (CASE WHEN a.atttypid = 1700 AND a.atttypmod >= 4
      THEN ((a.atttypmod - 4) >> 16) & 65535 END)::numeric AS "DATA_PRECISION",
    (CASE WHEN a.atttypid = 1700 AND a.atttypmod >= 4
      THEN (a.atttypmod - 4) & 65535 END)::numeric AS "DATA_SCALE",
    (CASE WHEN a.attnotnull THEN 'N' ELSE 'Y' END)::varchar AS "NULLABLE",
    (row_number() OVER (PARTITION BY c.oid ORDER BY a.attnum))::numeric AS "COLUMN_ID",
    col_description(c.oid, a.attnum)::varchar AS "DATA_DEFAULT"
  FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid
    JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE c.relkind IN ('r', 'v') AND a.attnum > 0 AND NOT a.attisdropped
    AND a.attname <> 'ost$rowid' AND n.nspname NOT IN ('ost', 'public', 'information_schema')
    AND n.nspname NOT LIKE 'pg\_%';
CREATE OR REPLACE VIEW ost."ALL_SEQUENCES" AS
  SELECT s.schemaname::varchar AS "SEQUENCE_OWNER", s.sequencename::varchar AS "SEQUENCE_NAME",
    s.min_value::numeric AS "MIN_VALUE", s.max_value::numeric AS "MAX_VALUE",
    s.increment_by::numeric AS "INCREMENT_BY",
    (CASE WHEN s.cycle THEN 'Y' ELSE 'N' END)::varchar AS "CYCLE_FLAG",
    COALESCE(substring(obj_description(c.oid, 'pg_class') FROM 'ostrivel cache ([0-9]+)')::numeric,
      0) AS "CACHE_SIZE",
    COALESCE(s.last_value + s.increment_by, s.start_value)::numeric AS "LAST_NUMBER"
  FROM pg_sequences s JOIN pg_namespace n ON n.nspname = s.schemaname
    JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = s.sequencename
  WHERE n.nspname NOT IN ('ost', 'public', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'
    AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = c.oid AND d.deptype = 'i');
CREATE OR REPLACE VIEW ost."ALL_OBJECTS" AS
  SELECT n.nspname::varchar AS "OWNER", c.relname::varchar AS "OBJECT_NAME",
    (CASE c.relkind WHEN 'r' THEN 'TABLE' WHEN 'v' THEN 'VIEW' WHEN 'i' THEN 'INDEX'
      ELSE 'SEQUENCE' END)::varchar AS "OBJECT_TYPE",
    'VALID'::varchar AS "STATUS",
    (CASE WHEN obj_description(c.oid, 'pg_class') LIKE 'ostrivel global temporary table%'
      THEN 'Y' ELSE 'N' END)::varchar AS "TEMPORARY"
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE c.relkind IN ('r', 'v', 'i', 'S') AND n.nspname NOT IN ('ost', 'public', 'information_schema')
    AND n.nspname NOT LIKE 'pg\_%'
    AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = c.oid)
    AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = c.oid AND d.deptype = 'i')
  UNION ALL SELECT schema::varchar, name::varchar, 'VIEW'::varchar, 'INVALID'::varchar,
    'N'::varchar FROM ost.invalid_views
  UNION ALL SELECT u.schema::varchar, u.name::varchar, u.kind::varchar,
    (CASE WHEN EXISTS (SELECT 1 FROM ost.plsql_errors e WHERE e.schema = u.schema
      AND e.name = u.name AND e.kind = u.kind) THEN 'INVALID' ELSE 'VALID' END)::varchar,
    'N'::varchar FROM ost.plsql_units u
  UNION ALL SELECT schema::varchar, name::varchar, 'TRIGGER'::varchar, 'VALID'::varchar,
    'N'::varchar FROM ost.triggers;
CREATE OR REPLACE VIEW ost."ALL_TRIGGERS" AS
  SELECT schema::varchar AS "OWNER", name::varchar AS "TRIGGER_NAME",
    (timing || CASE row_level WHEN 1 THEN ' EACH ROW' ELSE ' STATEMENT' END)::varchar
      AS "TRIGGER_TYPE",
    events::varchar AS "TRIGGERING_EVENT", table_schema::varchar AS "TABLE_OWNER",
    'TABLE'::varchar AS "BASE_OBJECT_TYPE", table_name::varchar AS "TABLE_NAME",
    NULLIF(when_text, '')::varchar AS "WHEN_CLAUSE", 'ENABLED'::varchar AS "STATUS",
    body::varchar AS "TRIGGER_BODY"
  FROM ost.triggers;
CREATE OR REPLACE VIEW ost."USER_TRIGGERS" AS SELECT "TRIGGER_NAME", "TRIGGER_TYPE",
    "TRIGGERING_EVENT", "TABLE_OWNER", "BASE_OBJECT_TYPE", "TABLE_NAME", "WHEN_CLAUSE", "STATUS",
    "TRIGGER_BODY"
  FROM ost."ALL_TRIGGERS" WHERE "OWNER" = current_setting('ost.oracle_user', true);
CREATE OR REPLACE VIEW ost."ALL_ERRORS" AS
  SELECT schema::varchar AS "OWNER", name::varchar AS "NAME", kind::varchar AS "TYPE",
    sequence::numeric AS "SEQUENCE", line::numeric AS "LINE", position::numeric AS "POSITION",
    text::varchar AS "TEXT", 'ERROR'::varchar AS "ATTRIBUTE",
    NULLIF(regexp_replace(substr(text, 5, 5), '[^0-9]', '', 'g'), '')::numeric
      AS "MESSAGE_NUMBER"
  FROM ost.plsql_errors;
CREATE OR REPLACE VIEW ost."ALL_ARGUMENTS" AS
  SELECT schema::varchar AS "OWNER", package::varchar AS "PACKAGE_NAME",
    object::varchar AS "OBJECT_NAME", subprogram::numeric AS "SUBPROGRAM_ID",
    argument::varchar AS "ARGUMENT_NAME", position::numeric AS "POSITION",
    sequence::numeric AS "SEQUENCE", data_type::varchar AS "DATA_TYPE",
    in_out::varchar AS "IN_OUT", defaulted::varchar AS "DEFAULTED"
  FROM ost.plsql_arguments;
CREATE OR REPLACE VIEW ost."USER_ARGUMENTS" AS SELECT "PACKAGE_NAME", "OBJECT_NAME",
    "SUBPROGRAM_ID", "ARGUMENT_NAME", "POSITION", "SEQUENCE", "DATA_TYPE", "IN_OUT", "DEFAULTED"
  FROM ost."ALL_ARGUMENTS" WHERE "OWNER" = current_setting('ost.oracle_user', true);
CREATE OR REPLACE VIEW ost."USER_ERRORS" AS SELECT "NAME", "TYPE", "SEQUENCE", "LINE",
    "POSITION", "TEXT", "ATTRIBUTE", "MESSAGE_NUMBER"
  FROM ost."ALL_ERRORS" WHERE "OWNER" = current_setting('ost.oracle_user', true);
CREATE OR REPLACE VIEW ost."USER_TABLES" AS SELECT "TABLE_NAME", "TEMPORARY"
  FROM ost."ALL_TABLES" WHERE "OWNER" = current_setting('ost.oracle_user', true);
CREATE OR REPLACE VIEW ost."USER_TAB_COLUMNS" AS SELECT "TABLE_NAME", "COLUMN_NAME", "DATA_TYPE",
    "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "NULLABLE", "COLUMN_ID", "DATA_DEFAULT"
  FROM ost."ALL_TAB_COLUMNS" WHERE "OWNER" = current_setting('ost.oracle_user', true);
CREATE OR REPLACE VIEW ost."USER_SEQUENCES" AS SELECT "SEQUENCE_NAME", "MIN_VALUE", "MAX_VALUE",
    "INCREMENT_BY", "CYCLE_FLAG", "CACHE_SIZE", "LAST_NUMBER"
  FROM ost."ALL_SEQUENCES" WHERE "SEQUENCE_OWNER" = current_setting('ost.oracle_user', true);
CREATE OR REPLACE VIEW ost."USER_OBJECTS" AS SELECT "OBJECT_NAME", "OBJECT_TYPE", "STATUS",
    "TEMPORARY" FROM ost."ALL_OBJECTS" WHERE "OWNER" = current_setting('ost.oracle_user', true);
CREATE TABLE IF NOT EXISTS ost.role_passwords (name text PRIMARY KEY, salt text NOT NULL,
  hash text NOT NULL);
-- A role's password is checked through these two: every user may read a
-- role's salt and ask whether a hash is its hash, none may read the hashes
-- (the table is kept from PUBLIC, Postgres::Setup).
CREATE OR REPLACE FUNCTION ost.role_password_salt(text) RETURNS text LANGUAGE sql STABLE
  SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
  $$ SELECT salt FROM ost.role_passwords WHERE name = $1 $$;
CREATE OR REPLACE FUNCTION ost.role_password_matches(text, text) RETURNS boolean LANGUAGE sql
  STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
  $$ SELECT coalesce((SELECT hash = $2 FROM ost.role_passwords WHERE name = $1), false) $$;
CREATE OR REPLACE FUNCTION ost.listagg(v text[], sep text, truncate boolean, indicator text,
    with_count boolean) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  n int := coalesce(array_length(v, 1), 0);
  s text := coalesce(sep, '');
  kept int := 0;
  len int := 0;
  result text;
BEGIN
  IF n = 0 THEN RETURN NULL; END IF;
  result := array_to_string(v, s);
  IF octet_length(result) <= 4000 THEN RETURN result; END IF;
  IF NOT truncate THEN
    RAISE EXCEPTION USING ERRCODE = 'OR489', MESSAGE = 'result of string concatenation is too long';
  END IF;
  -- The most values whose text, with the separator, the indicator and the
  -- count after it, fits the limit.
  WHILE kept < n LOOP
    len := len + (CASE WHEN kept > 0 THEN octet_length(s) ELSE 0 END) + octet_length(v[kept + 1]);
    EXIT WHEN len + octet_length(s || coalesce(indicator, '') || CASE WHEN with_count
      THEN '(' || (n - kept - 1) || ')' ELSE '' END) > 4000;
    kept := kept + 1;
  END LOOP;
  RETURN coalesce(array_to_string(v[1:kept], s), '') || CASE WHEN kept > 0 THEN s ELSE '' END
    || coalesce(indicator, '') || CASE WHEN with_count THEN '(' || (n - kept) || ')' ELSE '' END;
END $$;
CREATE OR REPLACE FUNCTION ost.date_check(t text, f text) RETURNS text LANGUAGE plpgsql
  IMMUTABLE AS $$
-- TO_DATE's text against Oracle's model f, as Oracle reads it: each numeric
-- field's digits (up to its width; YY and RR four before a separator), its
-- range, any run of punctuation for a separator, nothing left over. A fault
-- raises Oracle's code as SQLSTATE 'OD' and the code's last three digits.
-- The text itself is converted by to_timestamp; parts of a model this does
-- not read (day names, quoted text, FX, J, ...) are left to it.
DECLARE
  m text := upper(f);
  fi int := 1;
  ti int := 1;
  n int := length(t);
  numeric_elements text[] := ARRAY['SYYYY', 'YYYY', 'YYY', 'YY', 'Y', 'RRRR', 'RR', 'MM', 'MI',
    'DDD', 'DD', 'D', 'HH24', 'HH12', 'HH', 'SSSSS', 'SS', 'Q', 'WW', 'W', 'IW', 'J'];
  names text[] := ARRAY['MONTH', 'MON', 'DAY', 'DY', 'A.M.', 'P.M.', 'AM', 'PM', 'FM', 'FX'];
  optional text[] := ARRAY['MI', 'HH24', 'HH12', 'HH', 'SSSSS', 'SS', 'A.M.', 'P.M.', 'AM', 'PM',
    'FM', 'FX'];
  el text;
  e text;
  nxt text;
  width int;
  digits int;
  v int;
  after_literal boolean := false;
  ended boolean := false;
  yr int;
  year_digits int := 0;
  mo int;
  dy int;
  last int;
BEGIN
  IF t IS NULL OR m IS NULL THEN RETURN t; END IF;
  WHILE fi <= length(m) LOOP
    IF substr(m, fi, 1) = '"' THEN RETURN t; END IF;
    el := NULL;
    FOREACH e IN ARRAY numeric_elements || names LOOP
      IF substr(m, fi, length(e)) = e AND (el IS NULL OR length(e) > length(el)) THEN el := e; END IF;
    END LOOP;
    IF el IS NULL THEN
      IF substr(m, fi, 1) ~ '[A-Z0-9]' THEN RETURN t; END IF;
      IF NOT after_literal AND NOT ended THEN
        WHILE ti <= n AND substr(t, ti, 1) !~ '[[:alnum:]]' LOOP ti := ti + 1; END LOOP;
      END IF;
      after_literal := true;
      fi := fi + 1;
      CONTINUE;
    END IF;
    after_literal := false;
    fi := fi + length(el);
    IF el IN ('FM', 'FX') THEN
      IF el = 'FX' THEN RETURN t; END IF;
      CONTINUE;
    END IF;
    IF NOT ended THEN
      WHILE ti <= n AND substr(t, ti, 1) = ' ' LOOP ti := ti + 1; END LOOP;
      ended := ti > n;
    END IF;
    IF ended THEN
      IF NOT el = ANY (optional) THEN RAISE EXCEPTION USING ERRCODE = 'OD840'; END IF;
      CONTINUE;
    END IF;
    IF el IN ('MON', 'MONTH') OR (el = 'MM' AND substr(t, ti, 1) ~ '[[:alpha:]]') THEN
      -- A month's name, the longest that fits (the engine's one language).
      mo := NULL;
      FOR v IN 1..12 LOOP
        e := upper(to_char(make_date(2000, v, 1), 'FMMonth'));
        IF upper(substr(t, ti, length(e))) = e THEN mo := v; width := length(e); END IF;
      END LOOP;
      IF mo IS NULL THEN
        FOR v IN 1..12 LOOP
          e := upper(to_char(make_date(2000, v, 1), 'Mon'));
          IF upper(substr(t, ti, 3)) = e THEN mo := v; width := 3; END IF;
        END LOOP;
      END IF;
      IF mo IS NULL THEN RAISE EXCEPTION USING ERRCODE = 'OD843'; END IF;
      ti := ti + width;
      CONTINUE;
    END IF;
    IF el NOT IN ('YYYY', 'YYY', 'YY', 'Y', 'RRRR', 'RR', 'MM', 'DD', 'HH24', 'HH12', 'HH', 'MI',
        'SS') THEN
      RETURN t;
    END IF;
    width := CASE WHEN el IN ('YYYY', 'RRRR') THEN 4 WHEN el = 'YYY' THEN 3 WHEN el = 'Y' THEN 1
      ELSE 2 END;
    IF el IN ('YY', 'RR') THEN
      -- Four digits unless a numeric field follows at once.
      nxt := NULL;
      WHILE substr(m, fi, 2) IN ('FM', 'FX') LOOP fi := fi + 2; END LOOP;
      FOREACH e IN ARRAY numeric_elements LOOP
        IF substr(m, fi, length(e)) = e AND (nxt IS NULL OR length(e) > length(nxt)) THEN
          nxt := e;
        END IF;
      END LOOP;
      IF nxt IS NULL OR substr(m, fi, 3) IN ('MON', 'DAY') OR substr(m, fi, 2) = 'DY' THEN
        width := 4;
      END IF;
    END IF;
    digits := 0;
    v := 0;
    WHILE digits < width AND ti <= n AND substr(t, ti, 1) ~ '[0-9]' LOOP
      v := v * 10 + ascii(substr(t, ti, 1)) - 48;
      digits := digits + 1;
      ti := ti + 1;
    END LOOP;
    IF digits = 0 THEN RAISE EXCEPTION USING ERRCODE = 'OD858'; END IF;
    IF el IN ('YYYY', 'YYY', 'YY', 'Y', 'RRRR', 'RR') THEN
      IF v = 0 AND digits > 2 THEN RAISE EXCEPTION USING ERRCODE = 'OD841'; END IF;
      yr := v;
      year_digits := digits;
    ELSIF el = 'MM' THEN
      IF v < 1 OR v > 12 THEN RAISE EXCEPTION USING ERRCODE = 'OD843'; END IF;
      mo := v;
    ELSIF el = 'DD' THEN
      IF v < 1 OR v > 31 THEN RAISE EXCEPTION USING ERRCODE = 'OD847'; END IF;
      dy := v;
    ELSIF el = 'HH24' THEN
      IF v > 23 THEN RAISE EXCEPTION USING ERRCODE = 'OD850'; END IF;
    ELSIF el IN ('HH', 'HH12') THEN
      IF v < 1 OR v > 12 THEN RAISE EXCEPTION USING ERRCODE = 'OD849'; END IF;
    ELSIF el = 'MI' THEN
      IF v > 59 THEN RAISE EXCEPTION USING ERRCODE = 'OD851'; END IF;
    ELSIF el = 'SS' THEN
      IF v > 59 THEN RAISE EXCEPTION USING ERRCODE = 'OD852'; END IF;
    END IF;
  END LOOP;
  WHILE ti <= n AND substr(t, ti, 1) = ' ' LOOP ti := ti + 1; END LOOP;
  IF ti <= n THEN RAISE EXCEPTION USING ERRCODE = 'OD830'; END IF;
  IF dy IS NOT NULL AND mo IS NOT NULL THEN
    -- A year of two digits or none: a leap year unless it cannot be one.
    last := CASE WHEN mo = 2 THEN
        CASE WHEN yr IS NULL OR (year_digits <= 2 AND yr % 4 = 0)
          OR (yr % 4 = 0 AND (yr % 100 <> 0 OR yr % 400 = 0)) THEN 29 ELSE 28 END
      WHEN mo IN (4, 6, 9, 11) THEN 30 ELSE 31 END;
    IF dy > last THEN RAISE EXCEPTION USING ERRCODE = 'OD839'; END IF;
  END IF;
  RETURN t;
END $$;
-- HEXTORAW: hex digits (an odd count with a 0 in front) as bytes; ORA-01465
-- for anything else.
CREATE OR REPLACE FUNCTION ost.hextoraw(h text) RETURNS bytea LANGUAGE plpgsql IMMUTABLE AS
  $$ BEGIN
    IF h IS NULL OR h = '' THEN RETURN NULL; END IF;
    IF h !~ '^[0-9A-Fa-f]+$' THEN RAISE EXCEPTION USING ERRCODE = 'OR465'; END IF;
    RETURN decode(CASE WHEN length(h) % 2 = 1 THEN '0' || h ELSE h END, 'hex');
  END $$;
-- A row of a recursive WITH that repeats an ancestor: ORA-32044.
CREATE OR REPLACE FUNCTION ost.no_cycle(seen boolean) RETURNS boolean LANGUAGE plpgsql AS
  $$ BEGIN
    IF seen THEN RAISE EXCEPTION USING ERRCODE = 'OC044'; END IF;
    RETURN true;
  END $$;
-- A stored function called with arguments the row gives (pg_sql.cpp,
-- RowCallKey): its result from the session's table the engine fills; an
-- argument tuple not there yet is noted for the engine and is NULL meanwhile
-- (an error where `strict`: the last run of DML). A result that is the
-- function's error raises it (the engine's error number `error`).
CREATE OR REPLACE FUNCTION ost.stored_call(f text, args text[], strict boolean) RETURNS text
  LANGUAGE plpgsql VOLATILE AS
  $$ DECLARE r record;
  BEGIN
    SELECT result, error INTO r FROM pg_temp.ost_call_results WHERE fn = f AND a = args;
    IF FOUND THEN
      IF r.error IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'OC001', MESSAGE = r.error::text;
      END IF;
      RETURN r.result;
    END IF;
    IF strict THEN RAISE EXCEPTION USING ERRCODE = 'OC002', MESSAGE = f; END IF;
    INSERT INTO pg_temp.ost_call_missing VALUES (f, args) ON CONFLICT DO NOTHING;
    RETURN NULL;
  END $$;
-- TO_CHAR's NLS parameters given as a value (a bind, a column), read as the
-- engine reads a literal one: the numeric characters they leave of the
-- session's `chars`; NULL for NULL; ORA-12702 for a text the engine refuses
-- (a date language must be the engine's one, English).
CREATE OR REPLACE FUNCTION ost.nls_numeric(p text, chars text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  blanks text := ' ' || chr(9) || chr(10) || chr(11) || chr(12) || chr(13);
  rest text := btrim(p, blanks);
  eq int;
  quote int;
  next_name int;
  name text;
  value text;
BEGIN
  IF p IS NULL OR p = '' THEN RETURN NULL; END IF;
  WHILE rest <> '' LOOP
    eq := strpos(rest, '=');
    IF eq = 0 THEN RAISE EXCEPTION USING ERRCODE = 'OR702'; END IF;
    name := upper(btrim(left(rest, eq - 1), blanks));
    rest := btrim(substr(rest, eq + 1), blanks);
    IF left(rest, 1) = '''' THEN
      quote := strpos(substr(rest, 2), '''');
      IF quote = 0 THEN RAISE EXCEPTION USING ERRCODE = 'OR702'; END IF;
      value := substr(rest, 2, quote - 1);
      rest := btrim(substr(rest, quote + 2), blanks);
    ELSE
      -- An unquoted value runs to the next parameter's name.
      next_name := strpos(upper(rest), ' NLS_');
      IF next_name = 0 THEN
        value := btrim(rest, blanks);
        rest := '';
      ELSE
        value := btrim(left(rest, next_name - 1), blanks);
        rest := btrim(substr(rest, next_name), blanks);
      END IF;
    END IF;
    IF name IN ('NLS_CURRENCY', 'NLS_ISO_CURRENCY') THEN CONTINUE; END IF;
    IF name = 'NLS_NUMERIC_CHARACTERS' THEN
      IF octet_length(value) <> 2 OR left(value, 1) = right(value, 1) OR value ~ '[0-9+<>-]' THEN
        RAISE EXCEPTION USING ERRCODE = 'OR702';
      END IF;
      chars := value;
    ELSIF name <> 'NLS_DATE_LANGUAGE' OR upper(btrim(value, blanks)) NOT IN ('AMERICAN', 'ENGLISH')
    THEN
      RAISE EXCEPTION USING ERRCODE = 'OR702';
    END IF;
  END LOOP;
  RETURN chars;
END $$;
-- TO_CHAR(number, f) as the server wrote it (`t`: D and G as '.' and ','),
-- with D and G as the two characters `chars` where the model has no '.' or
-- ',' of its own; and the same with NLS parameters `nls` given as a value.
CREATE OR REPLACE FUNCTION ost.number_text(t text, f text, chars text) RETURNS text
  LANGUAGE sql IMMUTABLE AS
  $$ SELECT CASE WHEN chars = '.,' OR f ~ '[.,]' OR f !~ '[DdGg]' THEN t
       ELSE translate(t, '.,', chars) END $$;
CREATE OR REPLACE FUNCTION ost.number_text(t text, f text, nls text, chars text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS
  $$ BEGIN
    IF t IS NULL OR nls IS NULL OR nls = '' THEN RETURN NULL; END IF;
    RETURN ost.number_text(t, f, ost.nls_numeric(nls, chars));
  END $$;
-- TO_CHAR(date, f) as the server wrote it, with NLS parameters given as a
-- value: they are checked, and change nothing of a date's text.
CREATE OR REPLACE FUNCTION ost.date_text(t text, nls text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS
  $$ BEGIN
    IF t IS NULL OR nls IS NULL OR nls = '' THEN RETURN NULL; END IF;
    PERFORM ost.nls_numeric(nls, '.,');
    RETURN t;
  END $$;
-- TRUNC of a value the SQL writer cannot type: by the server's type of it
-- (a text is a number with the session's decimal character `d`).
CREATE OR REPLACE FUNCTION ost.trunc_any(v timestamp, d text) RETURNS timestamp(0)
  LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', v)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION ost.trunc_any(v numeric, d text) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(v) $$;
CREATE OR REPLACE FUNCTION ost.trunc_any(v text, d text) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(replace(v, d, '.')::numeric) $$;
)SQL";

// The version of kServerFunctions (and of pg::DateRoundingFunctions): a
// database with an older one gets them anew. ost.version(), made last,
// answers it (Postgres::Setup).
constexpr const char* kServerFunctionsVersion = "17";

// The comment of a view the engine made: this, then its CREATE VIEW as written.
constexpr const char* kViewNote = "ostrivel view: ";
// The same for a view that calls stored functions (through ost.stored_call).
constexpr const char* kCallingViewNote = "ostrivel view calling stored functions: ";

// The CREATE VIEW of a view's comment, or nullopt for another comment.
std::optional<std::string> ViewSource(const std::string& note) {
  for (const char* prefix : {kViewNote, kCallingViewNote}) {
    if (note.rfind(prefix, 0) == 0) return note.substr(std::strlen(prefix));
  }
  return std::nullopt;
}

// The comment that marks a table as the definition of a global temporary
// table, followed by D (ON COMMIT DELETE ROWS) or P (PRESERVE ROWS). The
// table itself holds no rows: each session writes its own copy.
constexpr const char* kTemporaryNote = "ostrivel global temporary table, on commit ";

// The type of the ROWID column (pg::kRowidColumn).
constexpr const char* kRowidType = " bigint GENERATED ALWAYS AS IDENTITY";

// The binds of a DDL statement (it has none).
const std::vector<std::string> kNoNames;
const std::vector<ValueType> kNoTypes;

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
};

// A name in a server message: the text between the first pair of quotes.
std::string Quoted(const std::string& message) {
  std::size_t a = message.find('"');
  if (a == std::string::npos) return "";
  std::size_t b = message.find('"', a + 1);
  return b == std::string::npos ? "" : message.substr(a + 1, b - a - 1);
}

// Oracle's type of a value of the server's `type` with modifier `mod`.
ColumnDesc TypeOfServer(Oid type, int mod) {
  ColumnDesc d;
  switch (type) {
    case kNumeric:
      d.type = OraType::kNumber;
      d.size = 22;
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
      d.size = mod >= 4 ? mod - 4 : 1;
      break;
    case kText:
      d.type = OraType::kVarchar2;
      d.size = 4000;
      break;
    default:
      d.type = OraType::kVarchar2;
      d.size = mod >= 4 ? mod - 4 : 4000;
  }
  return d;
}

class Postgres : public ServerBackend {
 public:
  Postgres(Connection::Impl& c, PGconn* pg) : c_(c), pg_(pg) {}
  ~Postgres() override {
    if (cancel_) PQfreeCancel(cancel_);
    if (pg_) PQfinish(pg_);
  }

  void Setup(bool create);
  // The statement savepoint's SAVEPOINT and RELEASE, prepared once.
  void PrepareSavepoints();
  std::shared_ptr<Translation> Translate(const Prepared& p,
                                         const std::vector<ValueType>& types) override;
  std::shared_ptr<ServerRows> Query(const Translation& t, const std::vector<Value>& binds) override;
  std::int64_t Execute(const Translation& t, const std::vector<Value>& binds) override;
  void RunOther(const Prepared& p) override;
  bool UserExists(const std::string& user) override;
  void Commit() override;
  void Rollback() override;
  void Cancel() override;
  bool Stale(const Translation& t) override;
  std::vector<TextRow> RunOwn(const std::string& sql,
                              const std::vector<std::optional<std::string>>& params) override;
  const TableInfo* FindObject(const std::string& schema, const std::string& name) override;

 private:
  // Runs `sql` (no parameters) and raises the server's error as Oracle's.
  void Run(const std::string& sql, const pg::Text* about = nullptr);
  // The statement's result, run under a savepoint inside a transaction.
  PGresult* RunPrepared(const ServerTranslation& t, const std::vector<Value>& binds);
  PGresult* RunUnderSavepoint(const std::string& name, const std::vector<const char*>& values,
                              const std::vector<int>& lengths, const std::vector<int>& formats);
  // One run of the prepared statement `name` of `t` (under a savepoint in a
  // transaction); its result, or its error raised as Oracle's.
  PGresult* RunOnce(const ServerTranslation& t, const std::string& name,
                    const std::vector<const char*>& values, const std::vector<int>& lengths,
                    const std::vector<int>& formats);
  // A statement that calls stored functions with arguments from the row
  // (pg::Text::row_calls): run (a query) or probed (DML) until the server
  // misses no result, then the DML run with misses refused. `values[t.binds
  // + 1]` is the flag of ost.stored_call.
  PGresult* RunRowCalls(const ServerTranslation& t, std::vector<const char*>& values,
                        const std::vector<int>& lengths, const std::vector<int>& formats);
  // Evaluates the argument tuples the last run missed and stores their
  // results; false when it missed none.
  bool AnswerMissedCalls();
  // Runs `query` (no parameters; its calls through ost.stored_call) in
  // rounds until every call it makes has its result, which the session
  // keeps until its next such statement; commits what that did.
  void AnswerRowCalls(const std::string& query);
  [[noreturn]] void Fail(PGresult* r, const pg::Text* about, bool ddl = false);
  [[noreturn]] void Lost();
  void CheckOpen();
  // BEGIN, when an explicit transaction has none open on the server yet.
  void Begin();
  void Prepare(ServerTranslation& t);
  // The triggers DML fires (the engine runs them), or null when none fires.
  std::shared_ptr<TriggerPlan> PlanTriggers(const sql::Statement& st);
  // DML with row triggers: its rows read by the engine and written one by
  // one (TriggerPlan::rows and TriggerPlan::row), prepared as `t` is.
  void PrepareRowByRow(const ServerTranslation& t, const pg::Text& text, TriggerPlan& plan);
  std::optional<std::vector<pg::ColumnKind>> TableColumns(const std::string& schema,
                                                          const std::string& table);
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
  // Forgets what the connection knows of the server's objects (after DDL).
  void ObjectsChanged();
  ColumnDesc Describe(const PGresult* r, int i, const std::string& name);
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
};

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

void Postgres::Fail(PGresult* r, const pg::Text* about, bool ddl) {
  if (PQstatus(pg_) == CONNECTION_BAD) {
    PQclear(r);
    Lost();
  }
  const char* state_field = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string state = state_field ? state_field : "";
  auto field = [&](int code) {
    const char* f = r ? PQresultErrorField(r, code) : nullptr;
    return std::string(f ? f : "");
  };
  std::string schema = field(PG_DIAG_SCHEMA_NAME), table = field(PG_DIAG_TABLE_NAME),
              column = field(PG_DIAG_COLUMN_NAME), constraint = field(PG_DIAG_CONSTRAINT_NAME),
              message = field(PG_DIAG_MESSAGE_PRIMARY);
  PQclear(r);
  if (schema.rfind("pg_temp", 0) == 0) {
    // A session's copy of a global temporary table, named SCHEMA.TABLE.
    std::size_t dot = table.find('.');
    schema = table.substr(0, dot);
    table = dot == std::string::npos ? table : table.substr(dot + 1);
  }
  // No SQLSTATE: the failure is the connection's, not a statement's.
  if (state.empty() || state.rfind("57P", 0) == 0) Lost();
  if (state == "23505") throw ora::UniqueViolated(schema + "." + constraint);
  if (state == "23502") {
    if (about && about->is_update) throw ora::CannotUpdateToNull(schema, table, column);
    throw ora::CannotInsertNull(schema, table, column);
  }
  if (state == "23503") {
    if (message.rfind("insert or update", 0) == 0) {
      throw OraError(2291, ora::ParentKeyNotFoundText(schema + "." + constraint).substr(11));
    }
    throw OraError(2292, ora::ChildRecordFoundText(schema + "." + constraint).substr(11));
  }
  if (state == "23514") throw ora::CheckViolated(schema + "." + constraint);
  // Raised by ost.fits with Oracle's text, which names the column and the
  // lengths only.
  if (state == "OR899") throw OraError(12899, message);
  // Raised by ost.listagg: LISTAGG's text past 4000 bytes.
  if (state == "OR489") throw ora::ByCode(1489);
  if (state == "OC044") throw ora::RecursiveWithCycle();
  if (state == "OR465") throw ora::ByCode(1465);
  // Raised by ost.nls_numeric: NLS parameters given as a value it refuses.
  if (state == "OR702") throw ora::ByCode(12702);
  // Raised by ost.date_check: a date text against its model, Oracle's
  // ORA-01xxx as 'OD' and its last three digits.
  if (state.size() == 5 && state.rfind("OD", 0) == 0) {
    throw ora::ByCode(1000 + std::atoi(state.c_str() + 2));
  }
  if (state == "22001") throw OraError(12899, "value too large for column");
  if (state == "22003") {
    throw ora::ByCode(1438);
  }
  if (state == "22012") throw ora::ByCode(1476);
  if (state == "22P02") {
    if (message.find("numeric") != std::string::npos) throw ora::ByCode(1722);
    throw ora::LiteralDoesNotMatchFormat();
  }
  if (state == "22007" || state == "22008") throw ora::LiteralDoesNotMatchFormat();
  if (state == "55P03") throw ora::ResourceBusy();
  if (state == "40P01") throw ora::ByCode(60);
  if (state == "57014") throw ora::UserCancel();
  if (state == "42P01") throw ora::TableNotFound();
  if (state == "42703") {
    std::string name = Quoted(message);
    std::size_t dot = name.rfind('.');
    throw ora::InvalidIdentifier(dot == std::string::npos ? name : name.substr(dot + 1));
  }
  if (state == "3F000") {
    if (ddl) throw ora::UserNotFound(Quoted(message));
    throw ora::TableNotFound();
  }
  if (state == "42P07" || state == "42710") throw ora::NameInUse();
  if (state == "55000" && message.rfind("currval", 0) == 0) {
    std::string seq = Quoted(message);
    throw ora::CurrvalNotDefined(seq);
  }
  if (state == "21000") {
    if (message.rfind("MERGE", 0) == 0) throw ora::ByCode(30926);
    throw ora::ByCode(1427);
  }
  if (state == "2200H") throw ora::SequenceExhausted(Quoted(message));
  if (state == "2BP01") {
    if (message.find("constraint") != std::string::npos) throw ora::ReferencedByForeignKeys();
    // Oracle keeps a view of a dropped table, invalid; the server would drop it.
    throw ora::Unimplemented("dropping a table a view reads, on the server database");
  }
  if (state == "42601" && message.find("more expressions than target") != std::string::npos) {
    throw ora::TooManyValues();
  }
  if (state == "42601" && message.find("more target columns than") != std::string::npos) {
    throw ora::NotEnoughValues();
  }
  if (state == "42803") throw ora::NotGroupBy();
  if (state == "42883" || state == "42804") throw ora::InconsistentTypes();
  if (state == "42702") throw ora::AmbiguousColumn();
  if (state.rfind("08", 0) == 0) Lost();
  // Nothing of the server's own text: it may quote a value.
  throw ora::InternalError("server error " + state);
}

void Postgres::PrepareSavepoints() {
  for (auto [name, sql] : {std::pair{"ost_savepoint", "SAVEPOINT ost_statement"},
                           std::pair{"ost_release", "RELEASE ost_statement"}}) {
    Result r(PQprepare(pg_, name, sql, 0, nullptr));
    if (!r.Ok()) Fail(r.Release(), nullptr);
  }
}

void Postgres::Setup(bool create) {
  Run("SET lock_timeout = '1ms'; SET datestyle = 'ISO, YMD'; SET client_min_messages = warning; "
      "SET extra_float_digits = 3; SET standard_conforming_strings = on");
  PrepareSavepoints();
  Run("LISTEN ost_ddl");
  cancel_ = PQgetCancel(pg_);
  // The user the USER_ dictionary views show.
  Run("SET ost.oracle_user = " + pg::Literal(c_.user));
  if (!create) return;
  if (ExistsQuery("SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE "
                  "n.nspname = 'ost' AND p.proname = 'version' AND p.prosrc LIKE '%SELECT ' || "
                  "$1 || ' %'",
                  {kServerFunctionsVersion})) {
    return;
  }
  Run(std::string(kServerFunctions) + pg::DateRoundingFunctions() +
      "CREATE OR REPLACE FUNCTION ost.version() RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT " +
      kServerFunctionsVersion + " $$;");
  // A user who logs on runs the statements the engine writes, which call
  // these functions and read its tables (triggers, units, the dictionary),
  // with the server's check of the privileges (a trusted open skips it).
  Run("GRANT USAGE ON SCHEMA ost TO PUBLIC; GRANT SELECT ON ALL TABLES IN SCHEMA ost TO PUBLIC; "
      "GRANT USAGE ON ALL SEQUENCES IN SCHEMA ost TO PUBLIC; "
      "REVOKE ALL ON ost.role_passwords FROM PUBLIC");
  for (const char* user : {"SYS", "SYSTEM"}) {
    std::string ident = pg::Ident(user);
    if (!ExistsQuery("SELECT 1 FROM pg_roles WHERE rolname = $1", {user})) {
      Run("CREATE ROLE " + ident + " NOLOGIN");
    }
    Run("CREATE SCHEMA IF NOT EXISTS " + ident + " AUTHORIZATION " + ident);
  }
}

bool Postgres::ExistsQuery(const std::string& sql, const std::vector<std::string>& params) {
  CheckOpen();
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  Result r(PQexecParams(pg_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                        nullptr, nullptr, 0));
  if (!r.Ok()) Fail(r.Release(), nullptr);
  return PQntuples(r.r) > 0;
}

bool Postgres::UserExists(const std::string& user) {
  return ExistsQuery(
      "SELECT 1 FROM pg_namespace n JOIN pg_roles r ON r.rolname = n.nspname WHERE n.nspname = $1",
      {user});
}

std::optional<std::vector<pg::ColumnKind>> Postgres::TableColumns(const std::string& schema,
                                                                  const std::string& table) {
  auto key = std::make_pair(schema, table);
  if (auto it = tables_.find(key); it != tables_.end()) return it->second;
  CheckOpen();
  const char* params[] = {schema.c_str(), table.c_str()};
  Result r(PQexecParams(
      pg_,
      "SELECT a.attname, a.atttypid, a.atttypmod, obj_description(c.oid, 'pg_class'), c.oid, "
      "pg_get_expr(d.adbin, d.adrelid), c.relkind FROM pg_attribute a JOIN pg_class c ON c.oid "
      "= a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_attrdef d ON "
      "d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE "
      "n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'v', 'p') AND "
      "a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
      2, nullptr, params, nullptr, nullptr, 0));
  if (!r.Ok()) Fail(r.Release(), nullptr);
  std::optional<std::vector<pg::ColumnKind>> cols;
  if (PQntuples(r.r) > 0) {
    std::string note = PQgetvalue(r.r, 0, 3);
    if (note.rfind(kTemporaryNote, 0) == 0) temporary_[key] = {note.back(), PQgetvalue(r.r, 0, 4)};
    if (note.rfind(kCallingViewNote, 0) == 0) {
      calling_views_.insert(key);
    } else {
      calling_views_.erase(key);
    }
    if (PQgetvalue(r.r, 0, 6)[0] == 'v') {
      views_.insert(key);
    } else {
      views_.erase(key);
    }
    cols.emplace();
    for (int i = 0; i < PQntuples(r.r); ++i) {
      Oid type = static_cast<Oid>(std::strtoul(PQgetvalue(r.r, i, 1), nullptr, 10));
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
      int mod = std::atoi(PQgetvalue(r.r, i, 2));
      int size = (type == kVarchar || type == kBpchar) && mod >= 4 ? mod - 4 : 0;
      cols->push_back({PQgetvalue(r.r, i, 0), kind, size, PQgetvalue(r.r, i, 5), type == kBpchar});
    }
  }
  if (!cols && Revalidate(schema, table)) return TableColumns(schema, table);
  tables_[key] = cols;
  return cols;
}

bool Postgres::Revalidate(const std::string& schema, const std::string& name) {
  const char* params[] = {schema.c_str(), name.c_str()};
  Result r(PQexecParams(pg_, "SELECT source FROM ost.invalid_views WHERE schema = $1 AND name = $2",
                        2, nullptr, params, nullptr, nullptr, 0));
  if (!r.Ok() || PQntuples(r.r) == 0) return false;
  // An invalid view is compiled again at its first use, as in Oracle; it
  // stays invalid while what it reads is not there.
  std::string source = PQgetvalue(r.r, 0, 0);
  try {
    sql::Statement st = sql::Parse(source);
    RunDdl(st, source);
  } catch (const OraError&) {
    throw ora::HasErrors("view \"" + schema + "." + name + "\"");
  }
  Result done(PQexecParams(pg_, "DELETE FROM ost.invalid_views WHERE schema = $1 AND name = $2", 2,
                           nullptr, params, nullptr, nullptr, 0));
  tables_.clear();
  return true;
}

void Postgres::KeepDependentViews(const std::string& relation) {
  const char* params[] = {relation.c_str()};
  Result views(PQexecParams(
      pg_,
      "WITH RECURSIVE deps(oid) AS (SELECT r.ev_class FROM pg_depend d JOIN pg_rewrite r ON r.oid "
      "= d.objid WHERE d.refobjid = $1::regclass AND r.ev_class <> $1::regclass UNION SELECT "
      "r.ev_class FROM deps JOIN pg_depend d ON d.refobjid = deps.oid JOIN pg_rewrite r ON r.oid "
      "= d.objid WHERE r.ev_class <> deps.oid) SELECT n.nspname, c.relname, "
      "obj_description(c.oid, 'pg_class') FROM deps JOIN pg_class c ON c.oid = deps.oid JOIN "
      "pg_namespace n ON n.oid = c.relnamespace",
      1, nullptr, params, nullptr, nullptr, 0));
  if (!views.Ok()) Fail(views.Release(), nullptr, true);
  for (int i = 0; i < PQntuples(views.r); ++i) {
    std::optional<std::string> source = ViewSource(PQgetvalue(views.r, i, 2));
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
  TableColumns(schema, table);
  auto it = temporary_.find(key);
  if (it == temporary_.end()) return std::nullopt;
  std::string copy = "pg_temp." + pg::Ident(schema + "." + table);
  auto made = copies_.find(key);
  if (made == copies_.end() || made->second != it->second.second) {
    // None yet, or one of a definition dropped since (by any session).
    if (made != copies_.end()) Run("DROP TABLE IF EXISTS " + copy);
    Run("CREATE TEMP TABLE IF NOT EXISTS " + copy + " (LIKE " + pg::Ident(schema) + "." +
        pg::Ident(table) +
        " INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING IDENTITY) ON COMMIT " +
        (it->second.first == 'D' ? "DELETE ROWS" : "PRESERVE ROWS"));
    // Its keys under the definition's names, for the texts of ORA-00001.
    const char* params[] = {it->second.second.c_str()};
    Result keys(PQexecParams(pg_,
                             "SELECT quote_ident(conname), pg_get_constraintdef(oid) FROM "
                             "pg_constraint WHERE conrelid = $1::oid AND contype IN ('p', 'u')",
                             1, nullptr, params, nullptr, nullptr, 0));
    if (!keys.Ok()) Fail(keys.Release(), nullptr);
    for (int i = 0; i < PQntuples(keys.r); ++i) {
      Run("ALTER TABLE " + copy + " ADD CONSTRAINT " + PQgetvalue(keys.r, i, 0) + " " +
          PQgetvalue(keys.r, i, 1));
    }
    copies_[key] = it->second.second;
  }
  return copy;
}

bool Postgres::Stale(const Translation& t) {
  // What the server sent while the connection was idle: no round trip. (In
  // a transaction the server holds its notifications back until the end.)
  if (!lost_ && !in_tx_ && PQconsumeInput(pg_)) {
    int self = PQbackendPID(pg_);
    bool changed = false;
    while (PGnotify* n = PQnotifies(pg_)) {
      changed = changed || n->be_pid != self;
      PQfreemem(n);
    }
    if (changed) ObjectsChanged();
  }
  return static_cast<const ServerTranslation&>(t).catalog != catalog_;
}

void Postgres::ObjectsChanged() {
  ++catalog_;
  tables_.clear();
  objects_.clear();
  temporary_.clear();
  origins_.clear();
  c_.DropParses();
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
      std::string oid = std::to_string(table), col = std::to_string(column);
      const char* params[] = {oid.c_str(), col.c_str()};
      Result o(PQexecParams(
          pg_,
          "SELECT n.nspname, c.relname, a.attname, a.attnotnull, (SELECT max((regexp_match("
          "pg_get_constraintdef(k.oid), 'fits\\(octet_length\\(.*\\), ([0-9]+), '''))[1]::int) "
          "FROM pg_constraint k WHERE k.conrelid = c.oid AND k.contype = 'c' AND k.conkey = "
          "ARRAY[a.attnum]) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace JOIN "
          "pg_attribute a ON a.attrelid = c.oid WHERE c.oid = $1::oid AND a.attnum = $2::int",
          2, nullptr, params, nullptr, nullptr, 0));
      Origin origin;
      if (o.Ok() && PQntuples(o.r) == 1) {
        origin = {PQgetvalue(o.r, 0, 0), PQgetvalue(o.r, 0, 1), PQgetvalue(o.r, 0, 2),
                  PQgetvalue(o.r, 0, 3)[0] == 't', std::atoi(PQgetvalue(o.r, 0, 4))};
      }
      it = origins_.emplace(key, origin).first;
    }
    d.schema_name = it->second.schema;
    d.table_name = it->second.table;
    d.column_name = it->second.column;
    d.nullable = !it->second.not_null;
    // A table's text column is a CLOB (TableColumns); a computed text stays
    // a VARCHAR2.
    if (PQftype(r, i) == kText) d.type = OraType::kClob;
    if (it->second.raw_size > 0) d.size = it->second.raw_size;
  }
  return d;
}

// Whether the statement's text asks FOR UPDATE of a query (the parser reads
// the clause and drops it: the file locks itself).
bool ForUpdate(std::string_view text) {
  int depth = 0;
  bool last_for = false;
  for (const sql::Token& t : sql::Tokenize(text)) {
    if (t.kind == sql::Token::Kind::kOp && t.text == "(") ++depth;
    if (t.kind == sql::Token::Kind::kOp && t.text == ")") --depth;
    bool word = t.kind == sql::Token::Kind::kIdent && depth == 0;
    if (word && last_for && t.text == "UPDATE") return true;
    last_for = word && t.text == "FOR";
  }
  return false;
}

std::shared_ptr<Translation> Postgres::Translate(const Prepared& p,
                                                 const std::vector<ValueType>& types) {
  CheckOpen();
  // Another session may have changed the tables since: read anew.
  tables_.clear();
  objects_.clear();
  temporary_.clear();
  pg::Env env = Env(p.text, p.bind_names, types);
  bool query = p.kind == StatementKind::kQuery;
  std::shared_ptr<TriggerPlan> triggers;
  if (!query) triggers = PlanTriggers(p.ast);
  bool row_by_row = triggers && triggers->row_triggers;
  pg::Text text = pg::Write(p.ast, env, query && ForUpdate(p.text), row_by_row);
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
        t->param_types.push_back(kText);  // not in the text (pg_sql.cpp)
        break;
      default:
        t->param_types.push_back(0);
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
  Prepare(*t);
  if (row_by_row) PrepareRowByRow(*t, text, *triggers);
  t->triggers = std::move(triggers);
  if (query) {
    Result d(PQdescribePrepared(pg_, t->name.c_str()));
    if (!d.Ok()) Fail(d.Release(), nullptr);
    for (int i = 0; i < PQnfields(d.r); ++i) {
      t->columns.push_back(Describe(d.r, i, PQfname(d.r, i)));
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

void Postgres::Prepare(ServerTranslation& t) {
  t.generation = generation_;
  // Inside a transaction a statement that does not prepare would end it.
  if (in_tx_) Run("SAVEPOINT ost_statement");
  for (bool retried = false;; retried = true) {
    // The probe first (DML with stored functions reading the row), then the
    // statement; new names for a second try.
    auto prepare = [&](std::string& name, const std::string& sql) {
      name = "ost_" + std::to_string(++next_name_);
      return PQprepare(pg_, name.c_str(), sql.c_str(), static_cast<int>(t.param_types.size()),
                       t.param_types.data());
    };
    const std::string* sql = &t.sql;
    Result r(nullptr);
    if (!t.probe_sql.empty()) {
      r.r = prepare(t.probe_name, t.probe_sql);
      sql = &t.probe_sql;
    }
    if (t.probe_sql.empty() || r.Ok()) {
      PQclear(r.Release());
      r.r = prepare(t.name, t.sql);
      sql = &t.sql;
    }
    if (r.Ok()) break;
    PGresult* failed = r.Release();
    if (in_tx_ && PQstatus(pg_) != CONNECTION_BAD) {
      PQclear(PQexec(pg_, "ROLLBACK TO ost_statement"));
    }
    const char* state = PQresultErrorField(failed, PG_DIAG_SQLSTATE);
    if (!retried && state && (std::string(state) == "42P18" || std::string(state) == "42P08")) {
      // A bind of no type where nothing tells the server its type (:x IS
      // NULL), or where its uses tell two (:x IS NULL OR column = :x): such
      // binds are texts, as an untyped bind is on the file.
      PQclear(failed);
      for (Oid& type : t.param_types) {
        if (type == 0) type = kText;
      }
      continue;
    }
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
  if (in_tx_) Run("RELEASE ost_statement");
}

void Postgres::Begin() {
  if (in_tx_ || !c_.explicit_tx) return;
  Run("BEGIN");
  in_tx_ = true;
}

// The text of a value for the server (`out` holds it), or nullptr for NULL.
const char* ParamText(const Value& v, std::string& out, int& length, int& format) {
  format = 0;
  if (v.IsNull()) return nullptr;
  switch (v.Type()) {
    case ValueType::kInteger:
    case ValueType::kFloat: {
      // The integer, or the double's shortest text that reads back the same.
      char buf[40];
      std::to_chars_result r = v.Type() == ValueType::kInteger
                                   ? std::to_chars(buf, buf + sizeof buf, v.AsInteger())
                                   : std::to_chars(buf, buf + sizeof buf, v.AsFloat());
      out.assign(buf, r.ptr);
      break;
    }
    case ValueType::kDate: {
      DateParts d = PartsFromDate(std::round(v.AsDate() * 86400.0) / 86400.0);
      char buf[40];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                    d.hour, d.minute, d.second);
      out = buf;
      break;
    }
    case ValueType::kBlob: {
      const Blob& b = v.AsBlob();
      out.assign(b.begin(), b.end());
      format = 1;
      break;
    }
    default:
      out = v.AsText();
  }
  length = static_cast<int>(out.size());
  return out.c_str();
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
  // The stored functions the statement calls, evaluated here in order.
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
  if (t.row_calls) return RunRowCalls(t, values, lengths, formats);
  return RunOnce(t, t.name, values, lengths, formats);
}

PGresult* Postgres::RunOnce(const ServerTranslation& t, const std::string& name,
                            const std::vector<const char*>& values, const std::vector<int>& lengths,
                            const std::vector<int>& formats) {
  PGresult* r = in_tx_ ? RunUnderSavepoint(name, values, lengths, formats)
                       : PQexecPrepared(pg_, name.c_str(), static_cast<int>(values.size()),
                                        values.data(), lengths.data(), formats.data(), 0);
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
      throw ora::InternalError("DML missed a stored function's result its probe had");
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
  if (row_call_depth_ == 1) {
    Run("DELETE FROM pg_temp.ost_call_results; DELETE FROM pg_temp.ost_call_missing");
    call_errors_.clear();
  }
  static const char* const kMissIsNull = "f";
  static const char* const kMissIsError = "t";
  values[t.binds + 1] = kMissIsNull;
  const std::string& probe = t.probe_name.empty() ? t.name : t.probe_name;
  // Each round answers the calls the last one reached: a call in another's
  // argument, or in a branch another's result chooses, is reached one round
  // later. Rounds are bounded by how deep calls depend on calls.
  for (int round = 0;; ++round) {
    if (round > 100) throw ora::InternalError("stored function calls that never settle");
    Result r(RunOnce(t, probe, values, lengths, formats));
    if (!AnswerMissedCalls()) {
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

PGresult* Postgres::RunUnderSavepoint(const std::string& name,
                                      const std::vector<const char*>& values,
                                      const std::vector<int>& lengths,
                                      const std::vector<int>& formats) {
  // SAVEPOINT, the statement and RELEASE go to the server together: one
  // round trip. A statement that fails skips the RELEASE (the caller rolls
  // back to the savepoint).
  if (!PQenterPipelineMode(pg_)) Lost();
  PQsendQueryPrepared(pg_, "ost_savepoint", 0, nullptr, nullptr, nullptr, 0);
  PQsendQueryPrepared(pg_, name.c_str(), static_cast<int>(values.size()), values.data(),
                      lengths.data(), formats.data(), 0);
  PQsendQueryPrepared(pg_, "ost_release", 0, nullptr, nullptr, nullptr, 0);
  PQpipelineSync(pg_);
  PGresult* results[3] = {};
  for (PGresult*& r : results) {
    r = PQgetResult(pg_);
    if (!r) break;  // the connection went
    while (PGresult* more = PQgetResult(pg_)) PQclear(more);
  }
  // Up to the end of the pipeline.
  for (PGresult* r = PQgetResult(pg_); r; r = PQgetResult(pg_)) {
    bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) break;
  }
  PQexitPipelineMode(pg_);
  PGresult* statement = results[1];
  if (PQresultStatus(results[0]) != PGRES_COMMAND_OK) {
    // The savepoint itself failed: its error is the statement's.
    PQclear(statement);
    statement = results[0];
    results[0] = nullptr;
  }
  PQclear(results[0]);
  PQclear(results[2]);
  return statement;
}

// A NUMBER's text from the server as a value: an integer when it is one and
// fits 64 bits, else the nearest double.
Value NumberValue(const char* text) {
  const char* p = text;
  bool negative = *p == '-';
  if (negative) ++p;
  std::int64_t n = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 18; ++p, ++digits) n = n * 10 + (*p - '0');
  if (*p == '\0' && digits > 0) return Value::Integer(negative ? -n : n);
  double d = std::strtod(text, nullptr);
  if (std::floor(d) == d && std::fabs(d) < 9.2e18)
    return Value::Integer(static_cast<std::int64_t>(d));
  return Value::Float(d);
}

// A value of Oracle's `type` from the server's text of it (null: NULL).
inline Value ValueOfText(const char* text, int length, OraType type) {
  if (!text) {
    return Value::Null(type == OraType::kNumber ? ValueType::kFloat
                       : type == OraType::kDate ? ValueType::kDate
                       : type == OraType::kBlob ? ValueType::kBlob
                                                : ValueType::kText);
  }
  switch (type) {
    case OraType::kNumber:
      return NumberValue(text);
    case OraType::kDate: {
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
      std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
      return Value::Date(DateFromParts(y, mo, d, h, mi, s));
    }
    case OraType::kBlob: {
      std::size_t size = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
      Value v = Value::BlobOf(Blob(bytes, bytes + size));
      PQfreemem(bytes);
      return v;
    }
    default:
      return Value::Text(std::string(text, static_cast<std::size_t>(length)));
  }
}

bool Postgres::AnswerMissedCalls() {
  // The tuples, one row per argument (NULLs kept) in order, one row with no
  // argument (NULL position) for a function without.
  Result m(PQexec(pg_,
                  "WITH d AS (DELETE FROM pg_temp.ost_call_missing RETURNING fn, a) SELECT d.fn, "
                  "d.a::text, u.v, u.i FROM d LEFT JOIN LATERAL unnest(d.a) WITH ORDINALITY AS "
                  "u(v, i) ON true ORDER BY 1, 2, u.i"));
  if (!m.Ok()) Fail(m.Release(), nullptr);
  int rows = PQntuples(m.r);
  if (rows == 0) return false;
  struct Function {
    std::optional<pg::RowCall> call;
    std::optional<StoredFunction> resolved;
  };
  std::map<std::string, Function> functions;
  // Rows of (fn, args, result, error) for the table of results.
  std::vector<std::optional<std::string>> answers;
  for (int i = 0; i < rows;) {
    std::string key = PQgetvalue(m.r, i, 0), tuple = PQgetvalue(m.r, i, 1);
    std::vector<const char*> texts;
    for (; i < rows && key == PQgetvalue(m.r, i, 0) && tuple == PQgetvalue(m.r, i, 1); ++i) {
      if (PQgetisnull(m.r, i, 3)) continue;
      texts.push_back(PQgetisnull(m.r, i, 2) ? nullptr : PQgetvalue(m.r, i, 2));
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
  // Stored in batches of one statement each.
  constexpr std::size_t kBatch = 4 * 500;
  for (std::size_t from = 0; from < answers.size(); from += kBatch) {
    std::size_t to = std::min(answers.size(), from + kBatch);
    std::string sql = "INSERT INTO pg_temp.ost_call_results VALUES ";
    std::vector<const char*> params;
    for (std::size_t k = from; k < to; k += 4) {
      std::size_t p = k - from;
      sql += (k > from ? ", ($" : "($") + std::to_string(p + 1) + ", $" + std::to_string(p + 2) +
             "::text[], $" + std::to_string(p + 3) + ", $" + std::to_string(p + 4) + "::int)";
      for (std::size_t j = k; j < k + 4; ++j) {
        params.push_back(answers[j] ? answers[j]->c_str() : nullptr);
      }
    }
    Result r(PQexecParams(pg_, sql.c_str(), static_cast<int>(params.size()), nullptr, params.data(),
                          nullptr, nullptr, 0));
    if (!r.Ok()) Fail(r.Release(), nullptr);
  }
  return true;
}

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

bool PgRows::Next(std::vector<Value>& row) {
  if (at_ >= count_) return false;
  int i = at_++;
  std::size_t fields = types_.size();
  if (row.size() != fields) row.resize(fields);
  for (std::size_t f = 0; f < fields; ++f) {
    int k = static_cast<int>(f);
    OraType type = types_[f];
    Value& v = row[f];
    if (PQgetisnull(r_, i, k)) {
      v = ValueOfText(nullptr, 0, type);
    } else {
      v = ValueOfText(PQgetvalue(r_, i, k), PQgetlength(r_, i, k), type);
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

void Postgres::Commit() {
  if (!in_tx_) return;
  in_tx_ = false;
  Run("COMMIT");
}

void Postgres::Rollback() {
  if (!in_tx_) return;
  in_tx_ = false;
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
      RunDdl(st, p.text);
      // Every other session writes its statements anew. (A commit with a
      // notification takes the server's one lock of the queue: waited for,
      // not ORA-00054.)
      Run("BEGIN; SET LOCAL lock_timeout = 0; NOTIFY ost_ddl; COMMIT");
      ObjectsChanged();
  }
}

void Postgres::SetRole(const sql::Statement& st) {
  if (st.role_none) {
    c_.roles.clear();
    return;
  }
  std::vector<std::string> roles;
  for (std::size_t i = 0; i < st.role_names.size(); ++i) {
    const std::string& role = st.role_names[i];
    if (!ExistsQuery("SELECT 1 FROM pg_roles WHERE rolname = $1 AND NOT rolcanlogin", {role})) {
      throw ora::RoleNotFound(role);
    }
    const char* params[] = {role.c_str()};
    Result salt(PQexecParams(pg_, "SELECT ost.role_password_salt($1)", 1, nullptr, params, nullptr,
                             nullptr, 0));
    if (!salt.Ok()) Fail(salt.Release(), nullptr);
    // A role with a password: the hash of the one given is compared in the
    // server, which alone reads the role's.
    if (!PQgetisnull(salt.r, 0, 0)) {
      std::string hash = PasswordHash(st.role_passwords[i], PQgetvalue(salt.r, 0, 0));
      const char* check[] = {role.c_str(), hash.c_str()};
      Result same(PQexecParams(pg_, "SELECT ost.role_password_matches($1, $2)", 2, nullptr, check,
                               nullptr, nullptr, 0));
      if (!same.Ok()) Fail(same.Release(), nullptr);
      if (std::string(PQgetvalue(same.r, 0, 0)) != "t") throw ora::InvalidRolePassword();
    }
    roles.push_back(role);
  }
  c_.roles = std::move(roles);
}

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
      throw ora::InternalError("CREATE TABLE … AS missed a stored function's result");
    }
    Run("ALTER TABLE " + name + " ADD COLUMN " + pg::Ident(pg::kRowidColumn) + kRowidType);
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
      sql += " CHECK (ost.fits(octet_length(" + pg::Ident(col.name) + "), " +
             std::to_string(col.type.size) + ", " +
             pg::Literal(pg::Ident(schema) + "." + pg::Ident(st.object.back()) + "." +
                         pg::Ident(col.name)) +
             "))";
    }
    if (!col.default_text.empty()) {
      sql::ExprPtr e = sql::ParseExpression(col.default_text);
      sql += " DEFAULT " + pg::TableExpr(*e, default_env);
    }
    if (col.not_null) sql += " NOT NULL";
  }
  sql += ", " + pg::Ident(pg::kRowidColumn) + kRowidType;
  bool primary = false;
  for (const sql::ConstraintDef& k : st.constraints) {
    std::string cname = k.name.empty() ? SystemName() : k.name;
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
  Run(sql + ")");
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
        Run("ALTER ROLE " + ident + " LOGIN" + password);
      } else {
        Run("CREATE ROLE " + ident + " LOGIN" + password);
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

const TableInfo* Postgres::FindObject(const std::string& schema, const std::string& name) {
  auto key = std::make_pair(schema, name);
  auto it = objects_.find(key);
  if (it != objects_.end()) return it->second.get();
  CheckOpen();
  const char* params[] = {schema.c_str(), name.c_str(), pg::kRowidColumn};
  Result r(PQexecParams(
      pg_,
      "SELECT c.relkind, a.attname, a.atttypid, a.atttypmod, a.attnotnull FROM pg_class c JOIN "
      "pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid AND "
      "a.attnum > 0 AND NOT a.attisdropped AND a.attname <> $3 WHERE n.nspname = $1 AND "
      "c.relname = $2 AND c.relkind IN ('r', 'v', 'p') ORDER BY a.attnum",
      3, nullptr, params, nullptr, nullptr, 0));
  if (!r.Ok()) Fail(r.Release(), nullptr);
  std::unique_ptr<TableInfo> info;
  if (PQntuples(r.r) > 0) {
    info = std::make_unique<TableInfo>();
    info->schema = schema;
    info->name = name;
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
      for (const TextRow& t : RunOwn(
               "SELECT schema, name, timing, row_level, events, update_columns, when_text, "
               "body FROM ost.triggers WHERE table_schema = $1 AND table_name = $2 ORDER BY made",
               {schema, name})) {
        auto text = [&](std::size_t i) { return t[i].value_or(""); };
        info->triggers.push_back(StoredTrigger(text(0), text(1), text(2), text(3) == "1", text(4),
                                               text(5), text(6), text(7)));
      }
    }
  }
  return objects_.emplace(key, std::move(info)).first->second.get();
}

}  // namespace

std::unique_ptr<ServerBackend> ConnectPostgres(Connection::Impl& c, const std::string& conninfo,
                                               const std::string& user, const std::string* password,
                                               bool create) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  if (error) PQfreemem(error);
  if (!options) throw ora::UnknownService();
  std::vector<std::string> keys, values;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val) continue;
    std::string key = o->keyword;
    if (password && (key == "user" || key == "password" || key == "passfile")) continue;
    keys.push_back(key);
    values.push_back(o->val);
  }
  PQconninfoFree(options);
  if (password) {
    keys.push_back("user");
    values.push_back(user);
    keys.push_back("password");
    values.push_back(*password);
    // The password given is the only one tried (no password file).
    keys.push_back("passfile");
    values.push_back("/nonexistent/ostrivel-no-password-file");
  }
  std::vector<const char*> k, v;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    k.push_back(keys[i].c_str());
    v.push_back(values[i].c_str());
  }
  k.push_back(nullptr);
  v.push_back(nullptr);
  PGconn* pg = PQconnectdbParams(k.data(), v.data(), 0);
  if (PQstatus(pg) != CONNECTION_OK) {
    std::string message = pg ? PQerrorMessage(pg) : "";
    PQfinish(pg);
    for (const char* refused : {"password authentication failed", "no password supplied", "role \"",
                                "authentication failed", "not permitted to log in"}) {
      if (message.find(refused) != std::string::npos) throw ora::InvalidLogon();
    }
    throw ora::UnknownService();
  }
  // The server's notices (a table dropped, a shutdown coming) are not the
  // engine's to print.
  PQsetNoticeProcessor(
      pg, [](void*, const char*) {}, nullptr);
  auto backend = std::make_unique<Postgres>(c, pg);
  backend->Setup(create);
  return backend;
}

}  // namespace engine::internal
