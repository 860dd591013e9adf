// Cursors: the rows of a query, read into values in place (engine.h).
#include <cmath>

#include "impl.h"
#include "value_access.h"

namespace engine {

using internal::Prepared;
using internal::Translation;

// ---------------------------------------------------------------------------
// Cursors

Cursor::Impl::~Impl() { Detach(); }

namespace {

// The common kinds of column values set in place; false for the others.
// The column is read through its sqlite3_value once, rather than through a
// sqlite3_column_* call (each taking the connection's mutex) per property:
// the connection is opened without a mutex and used from one thread.
bool FastColumnValue(sqlite3_stmt* stmt, int i, OraType type, Value& out) {
  using A = internal::ValueAccess;
  sqlite3_value* value = sqlite3_column_value(stmt, i);
  int stored = sqlite3_value_type(value);
  switch (type) {
    case OraType::kNumber:
      if (stored == SQLITE_INTEGER) {
        A::SetInteger(out, sqlite3_value_int64(value));
        return true;
      }
      if (stored == SQLITE_FLOAT) {
        // An integral NUMBER reads as an integer, whatever SQLite kept.
        double d = sqlite3_value_double(value);
        if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
          A::SetInteger(out, static_cast<std::int64_t>(d));
        } else {
          A::SetDouble(out, ValueType::kFloat, d);
        }
        return true;
      }
      if (stored == SQLITE_NULL) {
        A::SetNull(out, ValueType::kFloat);
        return true;
      }
      return false;
    case OraType::kDate:
      if (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER) {
        A::SetDouble(out, ValueType::kDate, sqlite3_value_double(value));
        return true;
      }
      if (stored == SQLITE_NULL) {
        A::SetNull(out, ValueType::kDate);
        return true;
      }
      return false;
    case OraType::kVarchar2:
    case OraType::kChar:
    case OraType::kClob:
      if (stored == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_value_text(value);
        if (!text) return false;  // out of memory: left to the general conversion
        A::SetText(out, text, sqlite3_value_bytes(value));
        return true;
      }
      if (stored == SQLITE_NULL) {
        A::SetNull(out, ValueType::kText);
        return true;
      }
      return false;
    default:
      return false;
  }
}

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
        if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
          return Value::Integer(static_cast<std::int64_t>(d));
        }
        return Value::Float(d);
      }
      {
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

bool Cursor::Impl::StepInto(std::vector<Value>& out) {
  if (!stmt) return false;
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) return Finish(rc);
  const std::vector<OraType>& types = translation->column_types;
  std::size_t count = types.size();
  if (out.size() != count) [[unlikely]]
    Resize(out, count);
  for (std::size_t i = 0; i < count; ++i) {
    int column = static_cast<int>(i);
    if (!FastColumnValue(stmt, column, types[i], out[i])) [[unlikely]] {
      out[i] = ColumnValue(stmt, column, Columns()[i], conn->nls);
    }
  }
  return true;
}

void Cursor::Impl::Resize(std::vector<Value>& out, std::size_t count) { out.resize(count); }

bool Cursor::Impl::Finish(int rc) {
  std::string message = rc == SQLITE_DONE ? "" : sqlite3_errmsg(conn->db);
  Connection::Impl* c = conn;
  ReleaseStmt();
  if (owner && owner->cursor == this) owner->cursor = nullptr;
  owner = nullptr;
  if (rc != SQLITE_DONE) throw c->MapError(rc, message, translation.get());
  return false;
}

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
  if (c.buffered_next < c.buffered.size()) {
    c.row = std::move(c.buffered[c.buffered_next++]);
    if (c.buffered_next == c.buffered.size()) {
      c.buffered.clear();
      c.buffered_next = 0;
    }
    c.has_row = true;
    return true;
  }
  c.has_row = c.StepInto(c.row);
  return c.has_row;
}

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
  impl_->has_row = false;
  impl_->Detach();
}

}  // namespace engine
