// Reading the row a cursor's SQLite statement stands on into the cursor's
// values, in place: inline in Cursor::Next's row loop and in Statement::Open,
// which reads the first row.
#pragma once

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "impl.h"
#include "value_access.h"

namespace engine::internal {

// The common kinds of column values set in place; false for the others.
// The column is read through its sqlite3_value once, rather than through a
// sqlite3_column_* call (each taking the connection's mutex) per property:
// the connection is opened without a mutex and used from one thread.
[[gnu::always_inline]] inline bool FastColumnValue(sqlite3_stmt* stmt, int i, OraType type,
                                                   Value& out) {
  using A = ValueAccess;
  sqlite3_value* value = sqlite3_column_value(stmt, i);
  int stored = sqlite3_value_type(value);
  switch (type) {
    case OraType::kNumber:
      if (stored == SQLITE_INTEGER) {
        A::SetInteger(out, sqlite3_value_int64(value));
        return true;
      }
      if (stored == SQLITE_FLOAT) {
        // An integral NUMBER reads as an integer, whatever SQLite kept (in
        // the range, a double is integral when its truncation gives it back).
        double d = sqlite3_value_double(value);
        if (std::fabs(d) < 9.2e18 && static_cast<double>(static_cast<std::int64_t>(d)) == d) {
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

// Steps the cursor's statement and reads its row into `out` (the body of
// Cursor::Impl::StepInto); false at the end of the rows.
[[gnu::always_inline]] inline bool StepRow(Cursor::Impl& c, std::vector<Value>& out) {
  if (!c.stmt) [[unlikely]]
    return c.server_rows && c.NextServerRow(out);
  int rc = sqlite3_step(c.stmt);
  if (rc != SQLITE_ROW) return c.Finish(rc);
  const std::vector<OraType>& types = c.translation->column_types;
  std::size_t count = types.size();
  if (out.size() != count) [[unlikely]]
    c.Resize(out, count);
  for (std::size_t i = 0; i < count; ++i) {
    int column = static_cast<int>(i);
    if (!FastColumnValue(c.stmt, column, types[i], out[i])) [[unlikely]] {
      out[i] = ReadColumn(c.stmt, column, c.Columns()[i], c.conn->nls);
    }
  }
  return true;
}

}  // namespace engine::internal
