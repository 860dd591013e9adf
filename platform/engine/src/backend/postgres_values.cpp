// Values between the engine and the server (postgres.h): parameters as
// text (bytes as bytea), results read back into values.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "backend/postgres.h"
#include "value_access.h"

namespace engine::internal::postgres {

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

namespace {

// The powers of ten a double holds exactly.
constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A NUMBER's text from the server into `v`: an integer when it is one and
// fits 64 bits, else the nearest double. A numeric's text is digits with an
// optional point; up to 15 digits in all, the value is the quotient of two
// doubles that hold them exactly, which one division rounds correctly;
// longer texts (and a float's exponent or infinity) go through from_chars.
void SetNumber(Value& v, const char* text) {
  const char* p = text;
  bool negative = *p == '-';
  if (negative) ++p;
  const char* digits_from = p;
  std::int64_t n = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 18; ++p, ++digits) n = n * 10 + (*p - '0');
  if (*p == '\0' && digits > 0) {
    ValueAccess::SetInteger(v, negative ? -n : n);
    return;
  }
  double d = 0;
  bool exact = false;
  if (*p == '.' && digits <= 15) {
    int scale = 0;
    for (++p; *p >= '0' && *p <= '9' && digits < 15; ++p, ++digits, ++scale) {
      n = n * 10 + (*p - '0');
    }
    exact = *p == '\0';
    if (exact) d = static_cast<double>(n) / kPow10[scale];
  }
  if (!exact) {
    const char* end = p + std::strlen(p);
    auto [ptr, ec] = std::from_chars(digits_from, end, d);
    if (ec != std::errc() || ptr != end) d = std::strtod(digits_from, nullptr);
  }
  if (negative) d = -d;
  if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
    ValueAccess::SetInteger(v, static_cast<std::int64_t>(d));
  } else {
    ValueAccess::SetDouble(v, ValueType::kFloat, d);
  }
}

// Two digits at `p` as a number, or -1.
int TwoDigits(const char* p) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return -1;
  return (p[0] - '0') * 10 + (p[1] - '0');
}

// A timestamp's text (datestyle ISO, YMD) as a DATE, any fraction of a
// second left out.
double DateOfText(const char* text, int length) {
  if (length >= 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
      text[16] == ':' && (length == 19 || text[19] == '.')) {
    int parts[] = {TwoDigits(text),     TwoDigits(text + 2),  TwoDigits(text + 5),
                   TwoDigits(text + 8), TwoDigits(text + 11), TwoDigits(text + 14),
                   TwoDigits(text + 17)};
    if (std::none_of(std::begin(parts), std::end(parts), [](int x) { return x < 0; })) {
      return DateFromParts(parts[0] * 100 + parts[1], parts[2], parts[3], parts[4], parts[5],
                           parts[6]);
    }
  }
  // Other years (before 1000, after 9999, BC) as the server writes them.
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  return DateFromParts(y, mo, d, h, mi, s);
}

ValueType NullType(OraType type) {
  return type == OraType::kNumber ? ValueType::kFloat
         : type == OraType::kDate ? ValueType::kDate
         : type == OraType::kBlob ? ValueType::kBlob
                                  : ValueType::kText;
}

}  // namespace

void SetValueOfText(Value& v, const char* text, int length, OraType type) {
  if (!text) {
    ValueAccess::SetNull(v, NullType(type));
    return;
  }
  switch (type) {
    case OraType::kNumber:
      SetNumber(v, text);
      return;
    case OraType::kDate:
      ValueAccess::SetDouble(v, ValueType::kDate, DateOfText(text, length));
      return;
    case OraType::kBlob: {
      std::size_t size = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
      v = Value::BlobOf(Blob(bytes, bytes + size));
      PQfreemem(bytes);
      return;
    }
    default:
      ValueAccess::SetText(v, reinterpret_cast<const unsigned char*>(text), length);
  }
}

Value ValueOfText(const char* text, int length, OraType type) {
  Value v;
  SetValueOfText(v, text, length, type);
  return v;
}

bool PgRows::Next(std::vector<Value>& row) {
  if (at_ >= count_) return false;
  int i = at_++;
  std::size_t fields = types_.size();
  if (row.size() != fields) row.resize(fields);
  for (std::size_t f = 0; f < fields; ++f) {
    int k = static_cast<int>(f);
    OraType type = types_[f];
    // The server's text in place, read where it is: a NULL is an empty text
    // that says so.
    const char* text = PQgetvalue(r_, i, k);
    if (*text == '\0' && PQgetisnull(r_, i, k)) text = nullptr;
    int length = type == OraType::kNumber || !text ? 0 : PQgetlength(r_, i, k);
    SetValueOfText(row[f], text, length, type);
  }
  return true;
}

}  // namespace engine::internal::postgres
