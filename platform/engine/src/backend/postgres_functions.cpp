// The engine's own functions, tables and views on the server (postgres.h).
#include "backend/postgres.h"

namespace engine::internal::postgres {

// The server functions the written SQL calls (pg_sql.h), in the schema
// "ost" of every database the engine prepares.
const char* const kServerFunctions = R"SQL(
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
-- The n of a RAW(n) column, read from its check of ost.fits (NULL for
-- another column): what its describe and ALL_TAB_COLUMNS show.
CREATE OR REPLACE FUNCTION ost.raw_size(rel oid, col int) RETURNS int LANGUAGE sql STABLE AS
  $$ SELECT max((regexp_match(pg_get_constraintdef(k.oid),
       'fits\(octet_length\(.*\), ([0-9]+), '''))[1]::int)
     FROM pg_constraint k WHERE k.conrelid = rel AND k.contype = 'c'
       AND k.conkey = ARRAY[col::int2] $$;
-- A text stored into a VARCHAR2(n) column `col` (ost.fits raises for a long one).
CREATE OR REPLACE FUNCTION ost.fit(v text, n int, col text) RETURNS text LANGUAGE plpgsql
  IMMUTABLE AS
  $$ BEGIN
    IF length(v) > n THEN PERFORM ost.fits(length(v), n, col); END IF;
    RETURN v;
  END $$;
CREATE OR REPLACE FUNCTION ost.row_nextval(seq text, site int) RETURNS numeric
  LANGUAGE plpgsql VOLATILE AS
  $$ DECLARE
    key text := 'ost.site_' || (seq::regclass::oid)::text;
    mark text := current_setting(key, true);
    v numeric;
  BEGIN
    -- A site after the last one drawn is of the same row.
    IF mark IS NOT NULL AND mark <> '' AND site > mark::int THEN
      v := currval(seq);
    ELSE
      v := nextval(seq);
    END IF;
    PERFORM set_config(key, site::text, false);
    RETURN v;
  END $$;
CREATE OR REPLACE FUNCTION ost.nls_number(v numeric, d text) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION ost.nls_number(v text, d text) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT translate(v, '.' || d, 'x.')::numeric $$;
CREATE OR REPLACE FUNCTION ost.instr(s text, sub text, pos int, occurrence int) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE AS
  $$ DECLARE
    at int;
    found int := 0;
    n int := length(s);
  BEGIN
    IF s IS NULL OR sub IS NULL OR pos IS NULL OR occurrence IS NULL THEN RETURN NULL; END IF;
    IF occurrence < 1 THEN RAISE EXCEPTION USING ERRCODE = 'OR428', MESSAGE = occurrence::text; END IF;
    IF pos = 0 THEN RETURN 0; END IF;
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
      WHEN a.atttypid = 1114 THEN 7
      WHEN a.atttypid = 17 THEN coalesce(ost.raw_size(c.oid, a.attnum), 4000)
      ELSE 4000 END)::numeric AS "DATA_LENGTH",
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
    AND c.relname NOT LIKE '%$nk'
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
-- The result is the text rewritten to the model (its separators where the
-- model has them, which Oracle lets the text leave out; an RR year of two
-- digits in full, of the century Oracle gives it), which to_timestamp
-- converts; a model with parts this does not read (day names, quoted text,
-- FX, J, ...) gives the text as it is, left to to_timestamp.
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
  out text := '';
  start int;
  this_year int := extract(year FROM localtimestamp)::int;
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
      IF NOT ended THEN out := out || substr(m, fi, 1); END IF;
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
      out := out || substr(t, ti, width);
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
    start := ti;
    WHILE digits < width AND ti <= n AND substr(t, ti, 1) ~ '[0-9]' LOOP
      v := v * 10 + ascii(substr(t, ti, 1)) - 48;
      digits := digits + 1;
      ti := ti + 1;
    END LOOP;
    IF digits = 0 THEN RAISE EXCEPTION USING ERRCODE = 'OD858'; END IF;
    IF el NOT IN ('YYYY', 'YYY', 'YY', 'Y', 'RRRR', 'RR') THEN
      out := out || substr(t, start, digits);
    END IF;
    IF el IN ('YYYY', 'YYY', 'YY', 'Y', 'RRRR', 'RR') THEN
      IF v = 0 AND digits > 2 THEN RAISE EXCEPTION USING ERRCODE = 'OD841'; END IF;
      yr := v;
      year_digits := digits;
      IF el IN ('RR', 'RRRR') AND digits <= 2 THEN
        -- Oracle's RR: this century for 00 to 49 in its first half, the
        -- last one for 50 to 99; the next one for 00 to 49 in its second.
        yr := (this_year / 100) * 100 + v
          + CASE WHEN this_year % 100 < 50 AND v >= 50 THEN -100
                 WHEN this_year % 100 >= 50 AND v < 50 THEN 100 ELSE 0 END;
        year_digits := 4;
        out := out || lpad(yr::text, 4, '0');
      ELSIF el IN ('RR', 'RRRR') THEN
        out := out || lpad(substr(t, start, digits), 4, '0');
      ELSE
        out := out || substr(t, start, digits);
      END IF;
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
  -- (Without the separators of fields the text left out.)
  RETURN regexp_replace(out, '[^[:alnum:]]+$', '');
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
-- A stored function called with arguments the row gives (pg_sql.h,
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
const char* const kServerFunctionsVersion = "19";

}  // namespace engine::internal::postgres
