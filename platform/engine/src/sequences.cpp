// The sequence store (impl.h). The database holds each sequence's definition
// and its high-water mark in ost_sequences; the side file "<database>-seq"
// holds the same table, where next_value is the next value to reserve, and
// is written in its own short transactions. Its busy timeout is short but not
// zero, because its transactions never stay open beyond one reservation.
//
// The high-water mark of a sequence is the first value no committed row can
// hold: the end of the last block reserved before the latest commit of the
// database that could carry a value. A side file made again from the marks
// (the database was copied without it) therefore never hands out a value
// twice.
#include <filesystem>
#include <map>

#include "database_file.h"
#include "impl.h"
#include "ora_errors.h"
#include "sqlite_util.h"

namespace engine::internal {

namespace {

// A block of reserved values: `left` more values from `next` on.
struct Block {
  std::int64_t next = 0;
  std::int64_t increment = 1;
  std::int64_t left = 0;
};

std::map<std::string, Block>& Blocks() {
  static std::map<std::string, Block> blocks;
  return blocks;
}

using SequenceName = std::pair<std::string, std::string>;

// The ends of the blocks this process reserved and no commit has recorded
// yet, per database (the store's cache key).
std::map<std::string, std::map<SequenceName, std::int64_t>>& Pending() {
  static std::map<std::string, std::map<SequenceName, std::int64_t>> pending;
  return pending;
}

constexpr const char* kSequenceTable =
    "CREATE TABLE IF NOT EXISTS ost_sequences(schema TEXT, name TEXT, next_value INTEGER,"
    " increment INTEGER, min_value INTEGER, max_value INTEGER, cycle INTEGER,"
    " cache INTEGER, PRIMARY KEY(schema, name))";
constexpr const char* kInsertSequence =
    "INSERT INTO ost_sequences VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

bool HasTable(sqlite3* db, const char* name) {
  Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  s.Bind(1, std::string(name));
  return s.Step();
}

// The identity a file carries; "" when it has none.
std::string Identity(sqlite3* db) {
  if (!HasTable(db, "ost_identity")) return "";
  Stmt s(db, "SELECT id FROM ost_identity");
  return s.Step() ? s.Text(0) : "";
}

bool HasSequences(sqlite3* db) {
  if (!HasTable(db, "ost_sequences")) return false;
  Stmt s(db, "SELECT 1 FROM ost_sequences LIMIT 1");
  return s.Step();
}

// Copies every row of ost_sequences from `from` to `to` (rows already there
// are kept).
void CopySequences(sqlite3* from, sqlite3* to) {
  Stmt read(from, "SELECT * FROM ost_sequences");
  Stmt write(to, std::string(kInsertSequence).replace(0, 6, "INSERT OR IGNORE"));
  while (read.Step()) {
    write.Reset();
    write.Bind(1, read.Text(0));
    write.Bind(2, read.Text(1));
    for (int i = 2; i < 8; ++i) write.Bind(i + 1, read.Int(i));
    write.Step();
  }
}

// Runs `work` in a write transaction of `db`.
template <typename F>
void InTransaction(sqlite3* db, F work) {
  Exec(db, "BEGIN IMMEDIATE");
  try {
    work();
    Exec(db, "COMMIT");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace

std::string SequenceStore::Key(const std::string& schema, const std::string& name) const {
  return cache_key_ + '\n' + schema + '\n' + name;
}

SequenceStore::SequenceStore(sqlite3* db, const std::string& path, bool read_only, bool fresh)
    : db_(db) {
  bool memory = path == ":memory:";
  if (memory) {
    cache_key_ = "memory:" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  } else {
    std::error_code ec;
    cache_key_ = std::filesystem::weakly_canonical(path, ec).string();
    if (ec) cache_key_ = path;
  }
  if (!read_only && !HasTable(db_, "ost_identity")) {
    // A new database, or one made before the database kept its sequences.
    InTransaction(db_, [&] {
      Exec(db_, kSequenceTable);
      Exec(db_, "CREATE TABLE ost_identity(id TEXT NOT NULL)");
      Exec(db_, "INSERT INTO ost_identity VALUES(lower(hex(randomblob(16))))");
    });
  }
  if (HasTable(db_, "ost_sequences")) {
    int rc = sqlite3_prepare_v2(db_, "SELECT 1 FROM ost_sequences WHERE schema = ?1 AND name = ?2",
                                -1, &exists_, nullptr);
    if (rc != SQLITE_OK) throw MapSqliteError(db_, rc, sqlite3_errmsg(db_));
  }
  if (!read_only) OpenSideFile(memory ? path : path + "-seq", path, fresh || memory);
}

void SequenceStore::OpenSideFile(const std::string& side_path, const std::string& database_path,
                                 bool fresh) {
  bool memory = side_path == ":memory:";
  if (!memory) CreatePrivateFile(side_path);
  int rc = sqlite3_open_v2(side_path.c_str(), &side_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    throw ora::NotAvailable("the sequence file " + side_path + " cannot be opened (" +
                            sqlite3_errstr(rc) + ")");
  }
  sqlite3_busy_timeout(side_, 2000);
  sqlite3_extended_result_codes(side_, 1);
  auto foreign = [&] {
    return ora::NotAvailable("the sequence file " + side_path +
                             " belongs to another database than " + database_path);
  };
  std::string id = Identity(db_);
  std::string side_id;
  try {
    if (!memory) Exec(side_, "PRAGMA journal_mode=WAL");  // one sync per reserved block
    side_id = Identity(side_);
  } catch (const OraError&) {
    const int rc = sqlite3_extended_errcode(side_);
    if ((rc & 0xff) == SQLITE_NOTADB) throw foreign();  // not a database at all
    // No space, no rights, a failed read: the file may well be this one's.
    throw ora::NotAvailable("the sequence file " + side_path + " cannot be opened (" +
                            FileFailure(side_, rc) + ")");
  }
  if (side_id == id) return;
  if (!side_id.empty()) throw foreign();
  if (HasSequences(side_)) {
    // A side file without an identity: the one this database had before it
    // kept its sequences itself, unless the database is new or has its own.
    if (fresh || HasSequences(db_)) throw foreign();
    InTransaction(db_, [&] { CopySequences(side_, db_); });
  }
  // Made again from the database's definitions and marks.
  InTransaction(side_, [&] {
    Exec(side_, kSequenceTable);
    Exec(side_, "DELETE FROM ost_sequences");
    CopySequences(db_, side_);
    Exec(side_, "CREATE TABLE IF NOT EXISTS ost_identity(id TEXT NOT NULL)");
    Exec(side_, "DELETE FROM ost_identity");
    Stmt s(side_, "INSERT INTO ost_identity VALUES(?1)");
    s.Bind(1, id);
    s.Step();
  });
}

SequenceStore::~SequenceStore() {
  if (cache_key_.rfind("memory:", 0) == 0) {
    auto& blocks = Blocks();
    for (auto it = blocks.lower_bound(cache_key_ + '\n');
         it != blocks.end() && it->first.rfind(cache_key_ + '\n', 0) == 0;) {
      it = blocks.erase(it);
    }
    Pending().erase(cache_key_);
  }
  sqlite3_finalize(exists_);
  if (side_) sqlite3_close_v2(side_);
}

std::vector<SequenceStore::Row> SequenceStore::List() {
  Stmt s(db_,
         "SELECT schema, name, min_value, max_value, increment, cache, next_value, cycle "
         "FROM ost_sequences ORDER BY schema, name");
  std::vector<Row> rows;
  while (s.Step()) {
    Row r;
    r.schema = s.Text(0);
    r.name = s.Text(1);
    r.min = s.Int(2);
    r.max = s.Int(3);
    r.increment = s.Int(4);
    r.cache = s.Int(5);
    r.last = s.Int(6);
    r.cycle = s.Int(7) != 0;
    rows.push_back(std::move(r));
  }
  return rows;
}

bool SequenceStore::Exists(const std::string& schema, const std::string& name) {
  if (!exists_) return false;
  sqlite3_bind_text(exists_, 1, schema.data(), static_cast<int>(schema.size()), SQLITE_STATIC);
  sqlite3_bind_text(exists_, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  int rc = sqlite3_step(exists_);
  sqlite3_reset(exists_);
  sqlite3_clear_bindings(exists_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw MapSqliteError(db_, rc, sqlite3_errmsg(db_));
  }
  return rc == SQLITE_ROW;
}

void SequenceStore::Create(const sql::Statement& st, const std::string& schema,
                           const std::string& name) {
  if (Exists(schema, name)) throw ora::NameInUse();
  long long min = st.seq_has_min ? st.seq_min : (st.seq_increment > 0 ? 1 : -999999999999999999LL);
  long long max = st.seq_has_max ? st.seq_max : (st.seq_increment > 0 ? 999999999999999999LL : -1);
  if (min >= max) throw ora::SequenceMinNotBelowMax();
  long long start = st.seq_has_start ? st.seq_start : (st.seq_increment > 0 ? min : max);
  if (start < min) throw ora::SequenceStartBelowMin();
  if (start > max) throw ora::SequenceStartAboveMax();
  Blocks().erase(Key(schema, name));
  if (auto it = Pending().find(cache_key_); it != Pending().end()) it->second.erase({schema, name});
  auto insert = [&](sqlite3* into) {
    Stmt s(into, kInsertSequence);
    s.Bind(1, schema);
    s.Bind(2, name);
    s.Bind(3, static_cast<std::int64_t>(start));
    s.Bind(4, static_cast<std::int64_t>(st.seq_increment));
    s.Bind(5, static_cast<std::int64_t>(min));
    s.Bind(6, static_cast<std::int64_t>(max));
    s.Bind(7, static_cast<std::int64_t>(st.seq_cycle ? 1 : 0));
    s.Bind(8, static_cast<std::int64_t>(std::max(1LL, st.seq_cache)));
    s.Step();
  };
  insert(db_);
  if (side_) {
    Drop(side_, schema, &name);
    insert(side_);
  }
}

void SequenceStore::Drop(const std::string& schema, const std::string& name) {
  if (!Exists(schema, name)) throw ora::SequenceNotFound();
  Blocks().erase(Key(schema, name));
  Drop(db_, schema, &name);
  if (side_) Drop(side_, schema, &name);
}

void SequenceStore::DropSchema(const std::string& schema) {
  auto& blocks = Blocks();
  std::string prefix = cache_key_ + '\n' + schema + '\n';
  for (auto it = blocks.lower_bound(prefix);
       it != blocks.end() && it->first.rfind(prefix, 0) == 0;) {
    it = blocks.erase(it);
  }
  if (exists_) Drop(db_, schema, nullptr);
  if (side_) Drop(side_, schema, nullptr);
}

void SequenceStore::Drop(sqlite3* from, const std::string& schema, const std::string* name) {
  Stmt s(from, name ? "DELETE FROM ost_sequences WHERE schema = ?1 AND name = ?2"
                    : "DELETE FROM ost_sequences WHERE schema = ?1");
  s.Bind(1, schema);
  if (name) s.Bind(2, *name);
  s.Step();
}

std::int64_t SequenceStore::Next(const std::string& schema, const std::string& name) {
  if (!side_) {  // a read-only database hands out nothing
    if (!Exists(schema, name)) throw ora::SequenceNotFound();
    throw ora::ReadOnlyDatabase();
  }
  std::string key = Key(schema, name);
  auto& blocks = Blocks();
  if (auto it = blocks.find(key); it != blocks.end() && it->second.left > 0) {
    if (!Exists(schema, name)) {  // dropped by another process
      blocks.erase(it);
      throw ora::SequenceNotFound();
    }
    Block& b = it->second;
    std::int64_t value = b.next;
    b.next += b.increment;
    --b.left;
    return value;
  }
  if (!exists_) throw ora::SequenceNotFound();
  Stmt d(db_,
         "SELECT next_value, increment, min_value, max_value, cycle, cache FROM ost_sequences"
         " WHERE schema = ?1 AND name = ?2");
  d.Bind(1, schema);
  d.Bind(2, name);
  if (!d.Step()) throw ora::SequenceNotFound();
  std::int64_t mark = d.Int(0), increment = d.Int(1), min = d.Int(2), max = d.Int(3);
  bool cycle = d.Int(4) != 0;
  std::int64_t cache = std::max<std::int64_t>(1, d.Int(5));
  std::int64_t value = mark;
  std::int64_t count = 0;
  InTransaction(side_, [&] {
    Stmt s(side_, "SELECT next_value FROM ost_sequences WHERE schema = ?1 AND name = ?2");
    s.Bind(1, schema);
    s.Bind(2, name);
    if (s.Step()) {
      value = s.Int(0);
      // A side file behind the database (an older copy of it) starts at the mark.
      if (!cycle && (increment > 0 ? value < mark : value > mark)) value = mark;
    } else {  // made by another process after this side file was made again
      Stmt i(side_, kInsertSequence);
      i.Bind(1, schema);
      i.Bind(2, name);
      i.Bind(3, mark);
      i.Bind(4, increment);
      i.Bind(5, min);
      i.Bind(6, max);
      i.Bind(7, static_cast<std::int64_t>(cycle ? 1 : 0));
      i.Bind(8, cache);
      i.Step();
    }
    if (value > max || value < min) {
      if (!cycle) throw ora::SequenceExhausted(name);
      value = increment > 0 ? min : max;
    }
    // The block ends at the last value within MINVALUE..MAXVALUE.
    std::int64_t room =
        increment > 0 ? (max - value) / increment + 1 : (value - min) / -increment + 1;
    count = std::min(cache, room);
    Stmt u(side_, "UPDATE ost_sequences SET next_value = ?3 WHERE schema = ?1 AND name = ?2");
    u.Bind(1, schema);
    u.Bind(2, name);
    u.Bind(3, value + increment * count);
    u.Step();
  });
  blocks[key] = Block{value + increment, increment, count - 1};
  Pending()[cache_key_][{schema, name}] = value + increment * count;
  return value;
}

void SequenceStore::RecordMarks() {
  recorded_.clear();
  auto& pending = Pending();
  if (pending.empty() || !exists_) return;
  auto it = pending.find(cache_key_);
  if (it == pending.end()) return;
  Stmt u(
      db_,
      "UPDATE ost_sequences SET next_value = ?3 WHERE schema = ?1 AND name = ?2 AND"
      " (cycle = 1 OR (increment > 0 AND next_value < ?3) OR (increment < 0 AND next_value > ?3))");
  for (const auto& [sequence, end] : it->second) {
    u.Reset();
    u.Bind(1, sequence.first);
    u.Bind(2, sequence.second);
    u.Bind(3, end);
    u.Step();
    recorded_.emplace_back(sequence, end);
  }
}

void SequenceStore::MarksCommitted() {
  auto& pending = Pending();
  auto it = pending.find(cache_key_);
  if (it != pending.end()) {
    for (const auto& [sequence, end] : recorded_) {
      auto m = it->second.find(sequence);
      if (m != it->second.end() && m->second == end) it->second.erase(m);
    }
    if (it->second.empty()) pending.erase(it);
  }
  recorded_.clear();
}

}  // namespace engine::internal
