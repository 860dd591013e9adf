// The sequence store (impl.h): one small SQLite file beside the database,
// written in its own short transactions. Both connections of a process (and
// other processes) share it; its busy timeout is short but not zero, because
// its transactions never stay open beyond one NEXTVAL.
#include <filesystem>
#include <map>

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

}  // namespace

std::string SequenceStore::Key(const std::string& schema, const std::string& name) const {
  return cache_key_ + '\n' + schema + '\n' + name;
}

SequenceStore::SequenceStore(const std::string& path) {
  if (path == ":memory:") {
    cache_key_ = "memory:" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  } else {
    std::error_code ec;
    cache_key_ = std::filesystem::weakly_canonical(path, ec).string();
    if (ec) cache_key_ = path;
  }
  int rc =
      sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) throw Error("Cannot open the sequence file " + path);
  sqlite3_busy_timeout(db_, 2000);
  if (path != ":memory:") {
    Stmt wal(db_, "PRAGMA journal_mode=WAL");  // one sync per reserved block
    wal.Step();
  }
  Exec(db_,
       "CREATE TABLE IF NOT EXISTS ost_sequences(schema TEXT, name TEXT, next_value INTEGER,"
       " increment INTEGER, min_value INTEGER, max_value INTEGER, cycle INTEGER,"
       " cache INTEGER, PRIMARY KEY(schema, name))");
}

SequenceStore::~SequenceStore() {
  if (cache_key_.rfind("memory:", 0) == 0) {
    auto& blocks = Blocks();
    for (auto it = blocks.lower_bound(cache_key_ + '\n');
         it != blocks.end() && it->first.rfind(cache_key_ + '\n', 0) == 0;) {
      it = blocks.erase(it);
    }
  }
  sqlite3_close_v2(db_);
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
  Stmt s(db_, "SELECT 1 FROM ost_sequences WHERE schema = ?1 AND name = ?2");
  s.Bind(1, schema);
  s.Bind(2, name);
  return s.Step();
}

void SequenceStore::Create(const sql::Statement& st, const std::string& schema,
                           const std::string& name) {
  if (Exists(schema, name)) throw ora::NameInUse();
  long long min = st.seq_has_min ? st.seq_min : (st.seq_increment > 0 ? 1 : -999999999999999999LL);
  long long max = st.seq_has_max ? st.seq_max : (st.seq_increment > 0 ? 999999999999999999LL : -1);
  if (min >= max) throw OraError(4004, "MINVALUE must be less than MAXVALUE");
  long long start = st.seq_has_start ? st.seq_start : (st.seq_increment > 0 ? min : max);
  if (start < min) throw OraError(4006, "START WITH cannot be less than MINVALUE");
  if (start > max) throw OraError(4008, "START WITH cannot be more than MAXVALUE");
  Blocks().erase(Key(schema, name));
  Stmt s(db_, "INSERT INTO ost_sequences VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  s.Bind(1, schema);
  s.Bind(2, name);
  s.Bind(3, static_cast<std::int64_t>(start));
  s.Bind(4, static_cast<std::int64_t>(st.seq_increment));
  s.Bind(5, static_cast<std::int64_t>(min));
  s.Bind(6, static_cast<std::int64_t>(max));
  s.Bind(7, static_cast<std::int64_t>(st.seq_cycle ? 1 : 0));
  s.Bind(8, static_cast<std::int64_t>(std::max(1LL, st.seq_cache)));
  s.Step();
}

void SequenceStore::Drop(const std::string& schema, const std::string& name) {
  if (!Exists(schema, name)) throw ora::SequenceNotFound();
  Blocks().erase(Key(schema, name));
  Stmt s(db_, "DELETE FROM ost_sequences WHERE schema = ?1 AND name = ?2");
  s.Bind(1, schema);
  s.Bind(2, name);
  s.Step();
}

void SequenceStore::DropSchema(const std::string& schema) {
  auto& blocks = Blocks();
  std::string prefix = cache_key_ + '\n' + schema + '\n';
  for (auto it = blocks.lower_bound(prefix);
       it != blocks.end() && it->first.rfind(prefix, 0) == 0;) {
    it = blocks.erase(it);
  }
  Stmt s(db_, "DELETE FROM ost_sequences WHERE schema = ?1");
  s.Bind(1, schema);
  s.Step();
}

std::int64_t SequenceStore::Next(const std::string& schema, const std::string& name) {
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
  Exec(db_, "BEGIN IMMEDIATE");
  try {
    Stmt s(db_,
           "SELECT next_value, increment, min_value, max_value, cycle, cache FROM ost_sequences"
           " WHERE schema = ?1 AND name = ?2");
    s.Bind(1, schema);
    s.Bind(2, name);
    if (!s.Step()) throw ora::SequenceNotFound();
    std::int64_t value = s.Int(0), increment = s.Int(1), min = s.Int(2), max = s.Int(3);
    bool cycle = s.Int(4) != 0;
    std::int64_t cache = std::max<std::int64_t>(1, s.Int(5));
    if (value > max || value < min) {
      if (!cycle) throw ora::SequenceExhausted(name);
      value = increment > 0 ? min : max;
    }
    // The block ends at the last value within MINVALUE..MAXVALUE.
    std::int64_t room =
        increment > 0 ? (max - value) / increment + 1 : (value - min) / -increment + 1;
    std::int64_t count = std::min(cache, room);
    Stmt u(db_, "UPDATE ost_sequences SET next_value = ?3 WHERE schema = ?1 AND name = ?2");
    u.Bind(1, schema);
    u.Bind(2, name);
    u.Bind(3, value + increment * count);
    u.Step();
    Exec(db_, "COMMIT");
    blocks[key] = Block{value + increment, increment, count - 1};
    return value;
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace engine::internal
