// Cursors: the rows of a query, read into values in place (engine.h).
#include <cmath>

#include "backend/backend.h"
#include "cursor_row.h"
#include "impl.h"
#include "value_access.h"

namespace engine {

using internal::Prepared;
using internal::Translation;

// ---------------------------------------------------------------------------
// Cursors

Cursor::Impl::~Impl() { Detach(); }

namespace {

// The general conversion behind ReadColumn, for what FastColumnValue turns down: BLOBs, numbers
// and dates stored as text, and numbers in text columns. SQLite types each value rather than each
// column, so every case looks at the stored type as well as the declared one.
[[gnu::cold]] Value ColumnValue(sqlite3_stmt* stmt, int i, const ColumnDesc& desc,
                                const NlsSettings& nls) {
  int type = sqlite3_column_type(stmt, i);
  auto text = [&]() {
    const unsigned char* t = sqlite3_column_text(stmt, i);
    return std::string(reinterpret_cast<const char*>(t),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
  };
  switch (desc.type) {
    case OraType::kNumber:
      if (type == SQLITE_NULL) return Value::Null(ValueType::kFloat);
      if (type == SQLITE_INTEGER) return Value::Integer(sqlite3_column_int64(stmt, i));
      if (type == SQLITE_FLOAT) {
        double d = sqlite3_column_double(stmt, i);
        // The range test keeps the cast defined, since int64 ends near 9.22e18: 5.0 becomes the
        // integer 5, while 2.5 and 1e19 stay floats.
        if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
          return Value::Integer(static_cast<std::int64_t>(d));
        }
        return Value::Float(d);
      }
      {
        // A number stored as text is parsed with the session's NLS settings and may come out as
        // either kind of number.
        Number n = ParseNumber(text(), nls);
        if (auto* v = std::get_if<std::int64_t>(&n)) return Value::Integer(*v);
        return Value::Float(std::get<double>(n));
      }
    case OraType::kDate:
      if (type == SQLITE_NULL) return Value::Null(ValueType::kDate);
      if (type == SQLITE_TEXT) return Value::Text(text());
      return Value::Date(sqlite3_column_double(stmt, i));
    case OraType::kBlob: {
      if (type == SQLITE_NULL) return Value::Null(ValueType::kBlob);
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
      return Value::BlobOf(Blob(p, p + sqlite3_column_bytes(stmt, i)));
    }
    default:
      if (type == SQLITE_NULL) return Value::Null(ValueType::kText);
      if (type == SQLITE_INTEGER) {
        return Value::Text(NumberToText(Number(sqlite3_column_int64(stmt, i)), nls));
      }
      if (type == SQLITE_FLOAT) {
        return Value::Text(NumberToText(Number(sqlite3_column_double(stmt, i)), nls));
      }
      return Value::Text(text());
  }
}
}  // namespace

Value internal::ReadColumn(sqlite3_stmt* stmt, int i, const ColumnDesc& desc,
                           const NlsSettings& nls) {
  return ColumnValue(stmt, i, desc, nls);
}

bool Cursor::Impl::NextServerRow(std::vector<Value>& out) { return server_rows->Next(out); }

bool Cursor::Impl::StepInto(std::vector<Value>& out) { return internal::StepRow(*this, out); }

void Cursor::Impl::Resize(std::vector<Value>& out, std::size_t count) { out.resize(count); }

bool Cursor::Impl::Finish(int rc) {
  // The message is copied before ReleaseStmt, because later SQLite calls on the connection may
  // overwrite it.
  std::string message = rc == SQLITE_DONE ? "" : sqlite3_errmsg(conn->db);
  Connection::Impl* c = conn;
  ReleaseStmt();
  // The owner may already point at another cursor, so its pointer is cleared only when it is still
  // this one.
  if (owner && owner->cursor == this) owner->cursor = nullptr;
  owner = nullptr;
  // At SQLITE_DONE the function returns false, which StepRow hands on as the end of the rows; any
  // other code ends in this throw.
  if (rc != SQLITE_DONE) throw c->MapError(rc, message, translation.get());
  return false;
}

// Moves the rows still to come into `buffered`, for NextBuffered to give out later. A first row
// read at Open stays in `row`, and Next gives that one first.
void Cursor::Impl::Drain() {
  std::vector<Value> r;
  while (stmt && StepInto(r)) buffered.push_back(r);
}

const std::vector<ColumnDesc>& Cursor::Columns() const { return impl_->Columns(); }

bool Cursor::Next() {
  Impl& c = *impl_;
  if (c.first_pending) {  // read at Open, already in `row`
    c.first_pending = false;
    c.has_row = true;
    return true;
  }
  return c.NextRow();
}

bool Cursor::Impl::NextRow() {
  if (!buffered.empty()) [[unlikely]]
    return NextBuffered();
  has_row = internal::StepRow(*this, row);
  return has_row;
}

bool Cursor::Impl::NextBuffered() {
  if (buffered_next < buffered.size()) {
    row = std::move(buffered[buffered_next++]);
    // Emptying the buffer after its last row sends NextRow back to stepping the statement
    // directly.
    if (buffered_next == buffered.size()) {
      buffered.clear();
      buffered_next = 0;
    }
    has_row = true;
    return true;
  }
  has_row = StepInto(row);
  return has_row;
}

// The reference points into `row`, which the following Next overwrites.
const Value& Cursor::Get(std::size_t index) const {
  if (!impl_->has_row) throw Error("No current row");
  if (index >= impl_->row.size()) throw Error("Column index out of range");
  return impl_->row[index];
}

const std::vector<Value>& Cursor::Row() const {
  if (!impl_->has_row) throw Error("No current row");
  return impl_->row;
}

void Cursor::Close() {
  impl_->buffered.clear();
  impl_->buffered_next = 0;
  impl_->first_pending = false;
  // Get and Row throw from here on.
  impl_->has_row = false;
  impl_->Detach();
}

}  // namespace engine
