// Values between the engine and the server (postgres.h): parameters as
// text (bytes as bytea), results read back into values.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "backend/postgres.h"

namespace engine::internal::postgres {

// Returns a pointer into `out`, so `out` must stay alive and unchanged until the parameter has
// been sent. For a null value the result is nullptr and `out` and `length` keep whatever they held
// before.
const char* ParamText(const Value& v, std::string& out, int& length, int& format) {
  format = 0;
  if (v.IsNull()) return nullptr;
  switch (v.Type()) {
    case ValueType::kInteger:
    case ValueType::kFloat: {
      // The integer, or the double's shortest text that reads back the same.
      char buf[40];
      // to_chars writes no terminating zero, so the text ends at r.ptr. 40 bytes hold the longest
      // 64-bit integer and the longest shortest-form double.
      std::to_chars_result r = v.Type() == ValueType::kInteger
                                   ? std::to_chars(buf, buf + sizeof buf, v.AsInteger())
                                   : std::to_chars(buf, buf + sizeof buf, v.AsFloat());
      out.assign(buf, r.ptr);
      break;
    }
    case ValueType::kDate: {
      // The date is a count of days. Rounding it to a whole second first keeps floating-point
      // error from showing: 43199.9999 seconds into a day becomes 43200, which is 12:00:00.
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
      // Format 1 is libpq's binary format: the bytes go unescaped and may contain zeros, so the
      // server relies on `length`.
      format = 1;
      break;
    }
    default:
      out = v.AsText();
  }
  length = static_cast<int>(out.size());
  return out.c_str();
}

namespace {

// A NUMBER's text from the server as a value: an integer when it is one and
// fits 64 bits, else the nearest double.
Value NumberValue(const char* text) {
  const char* p = text;
  bool negative = *p == '-';
  if (negative) ++p;
  std::int64_t n = 0;
  int digits = 0;
  // Stopping at 18 digits keeps n below 10^18, so it cannot overflow. "-42" ends at the terminator
  // with n = 42 and returns -42, while "12.50" stops at the point and falls through to strtod.
  for (; *p >= '0' && *p <= '9' && digits < 18; ++p, ++digits) n = n * 10 + (*p - '0');
  if (*p == '\0' && digits > 0) return Value::Integer(negative ? -n : n);
  double d = std::strtod(text, nullptr);
  // "3.00" becomes the integer 3 and 12.5 stays a float. The bound lies just under 2^63, so the
  // cast is always in range.
  if (std::floor(d) == d && std::fabs(d) < 9.2e18)
    return Value::Integer(static_cast<std::int64_t>(d));
  return Value::Float(d);
}

}  // namespace

Value ValueOfText(const char* text, int length, OraType type) {
  // A null still carries a type. A null number is typed as a float, though a number that is
  // present may come back as an integer.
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
      // Parts missing from the text stay 0, so "2024-03-05" reads as midnight. A fraction after
      // the seconds is left unread.
      std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
      return Value::Date(DateFromParts(y, mo, d, h, mi, s));
    }
    case OraType::kBlob: {
      std::size_t size = 0;
      // libpq allocates the decoded buffer. The Blob takes its own copy, so the buffer is released
      // with PQfreemem before returning.
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
      Value v = Value::BlobOf(Blob(bytes, bytes + size));
      PQfreemem(bytes);
      return v;
    }
    default:
      return Value::Text(std::string(text, static_cast<std::size_t>(length)));
  }
}

// Moves the cursor at_ forward by one row and overwrites `row` in place, so a caller can pass the
// same vector for each row. Once the rows run out, `row` is left untouched.
bool PgRows::Next(std::vector<Value>& row) {
  if (at_ >= count_) return false;
  int i = at_++;
  std::size_t fields = types_.size();
  if (row.size() != fields) row.resize(fields);
  for (std::size_t f = 0; f < fields; ++f) {
    int k = static_cast<int>(f);
    OraType type = types_[f];
    Value& v = row[f];
    // PQgetvalue gives an empty string for a null field, so only PQgetisnull can tell the two
    // apart.
    if (PQgetisnull(r_, i, k)) {
      v = ValueOfText(nullptr, 0, type);
    } else {
      v = ValueOfText(PQgetvalue(r_, i, k), PQgetlength(r_, i, k), type);
    }
  }
  return true;
}

}  // namespace engine::internal::postgres
