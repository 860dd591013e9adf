#!/usr/bin/env bash
# The SQL shell's peak memory (maximum resident set, /usr/bin/time -v) for a
# query of one row and of ROWS rows (default 100000) of three columns,
# written to /dev/null: the shell writes each row as it is fetched, so the
# two stay within a few per cent of each other.
#
#   platform/engine/src/shell/bench/shell_memory.sh [SHELL] [ROWS]
#
# SHELL defaults to build/bin/ostrivel-sql. Prints one line per case and
# the ratio.
set -euo pipefail
shell=${1:-build/bin/ostrivel-sql}
rows=${2:-100000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
db="$dir/m.db"
"$shell" "$db" >/dev/null 2>&1 <<SQL
CREATE TABLE T (ID NUMBER, NOME VARCHAR2(40), V NUMBER(10,2));
BEGIN
  FOR i IN 1 .. $rows LOOP
    INSERT INTO T VALUES (i, 'nome de teste ' || i, i / 4);
  END LOOP;
END;
/
SQL
peak() {
  local query=$1
  echo "$query" | /usr/bin/time -v "$shell" "$db" 2>"$dir/time" >/dev/null
  sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$dir/time"
}
one=$(peak "SELECT ID, NOME, V FROM T WHERE ID = 1;")
all=$(peak "SELECT ID, NOME, V FROM T;")
echo "1 row: $one kB"
echo "$rows rows: $all kB"
awk -v a="$all" -v o="$one" 'BEGIN { printf "ratio: %.3f\n", a / o }'
