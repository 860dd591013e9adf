/* A preload (LD_PRELOAD) that counts the writes a process makes to its
 * SQLite databases and, at a chosen one, kills or stops the process before
 * the write runs: the harness of the tests that end a save at each of its
 * writes, or hold one host at a write while another runs.
 *
 * A write is one execution of a statement that changes a database (an
 * INSERT, UPDATE or DELETE, or their kind inside a block SQLite runs), a
 * BEGIN IMMEDIATE (the start of a write transaction, which takes the write
 * lock) or a COMMIT; a deferred BEGIN, ROLLBACK and reads are not writes.
 * The settings come from the environment:
 *
 *   OST_FAULT_LOG=FILE     appends one line per write: its number, a tab and
 *                          its SQL on one line
 *   OST_FAULT_MATCH=TEXT   only writes whose SQL contains TEXT are counted
 *                          (and logged)
 *   OST_FAULT_AT=N         the write to act at, the first being 1
 *   OST_FAULT_ACTION=kill  SIGKILL at that write (the default), or stop:
 *                          SIGSTOP, so that the write runs once the process
 *                          is sent SIGCONT
 *
 * Each process counts on its own; a process started by one it preloads
 * inherits the settings and starts again at 1. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

static long g_count;
static __thread int g_in_exec;

static int StartsWithWord(const char* sql, const char* word) {
  while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r') ++sql;
  size_t n = strlen(word);
  return strncasecmp(sql, word, n) == 0 &&
         (sql[n] == '\0' || sql[n] == ' ' || sql[n] == ';' || sql[n] == '\n' || sql[n] == '\t');
}

static int IsCommit(const char* sql) {
  return sql != NULL && (StartsWithWord(sql, "COMMIT") || StartsWithWord(sql, "END"));
}

/* BEGIN IMMEDIATE or EXCLUSIVE: a transaction that takes the write lock. */
static int IsBeginWrite(const char* sql) {
  if (sql == NULL || !StartsWithWord(sql, "BEGIN")) return 0;
  while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r') ++sql;
  sql += 5;
  while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r') ++sql;
  return StartsWithWord(sql, "IMMEDIATE") || StartsWithWord(sql, "EXCLUSIVE");
}

static int IsWriteText(const char* sql) {
  return IsCommit(sql) || IsBeginWrite(sql) || StartsWithWord(sql, "INSERT") ||
         StartsWithWord(sql, "UPDATE") || StartsWithWord(sql, "DELETE") ||
         StartsWithWord(sql, "REPLACE");
}

/* Counts a write of `sql` and acts when it is the one asked for. */
static void Write(const char* sql) {
  const char* match = getenv("OST_FAULT_MATCH");
  if (match != NULL && *match != '\0' && (sql == NULL || strstr(sql, match) == NULL)) return;
  long n = __atomic_add_fetch(&g_count, 1, __ATOMIC_SEQ_CST);
  const char* log = getenv("OST_FAULT_LOG");
  if (log != NULL && *log != '\0') {
    int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      char head[32];
      int len = snprintf(head, sizeof head, "%ld\t", n);
      if (write(fd, head, (size_t)len) < 0) { /* the log is best effort */
      }
      for (const char* c = sql ? sql : ""; *c; ++c) {
        char ch = (*c == '\n' || *c == '\r' || *c == '\t') ? ' ' : *c;
        if (write(fd, &ch, 1) < 0) break;
      }
      if (write(fd, "\n", 1) < 0) { /* best effort */
      }
      close(fd);
    }
  }
  const char* at = getenv("OST_FAULT_AT");
  if (at == NULL || atol(at) != n) return;
  const char* action = getenv("OST_FAULT_ACTION");
  if (action != NULL && strcmp(action, "stop") == 0) {
    raise(SIGSTOP);
  } else {
    raise(SIGKILL);
  }
}

int sqlite3_step(sqlite3_stmt* stmt) {
  static int (*real)(sqlite3_stmt*);
  if (real == NULL) real = (int (*)(sqlite3_stmt*))dlsym(RTLD_NEXT, "sqlite3_step");
  if (!g_in_exec && stmt != NULL && !sqlite3_stmt_busy(stmt)) {
    const char* sql = sqlite3_sql(stmt);
    if (!sqlite3_stmt_readonly(stmt) || IsCommit(sql) || IsBeginWrite(sql)) Write(sql);
  }
  return real(stmt);
}

int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**),
                 void* arg, char** errmsg) {
  static int (*real)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
  if (real == NULL) {
    real = (int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*,
                    char**))dlsym(RTLD_NEXT, "sqlite3_exec");
  }
  /* One call counts as one write, by its first statement. */
  if (!g_in_exec && IsWriteText(sql)) Write(sql);
  ++g_in_exec;
  int rc = real(db, sql, callback, arg, errmsg);
  --g_in_exec;
  return rc;
}
