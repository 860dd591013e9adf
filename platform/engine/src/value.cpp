// Values, their types' names and their texts (engine.h).
#include <cmath>

#include "impl.h"

namespace engine {

// ---------------------------------------------------------------------------
// Values

Value Value::Text(std::string x) {
  Value v;
  v.type_ = ValueType::kText;
  if (!x.empty()) {
    new (&v.storage_.text) std::string(std::move(x));
    v.held_ = Held::kText;
  }
  return v;
}
Value Value::BlobOf(Blob x) {
  Value v;
  v.type_ = ValueType::kBlob;
  new (&v.storage_.blob) Blob(std::move(x));
  v.held_ = Held::kBlob;
  return v;
}

void Value::CopyStorage(const Value& other) {
  if (other.held_ == Held::kText) {
    new (&storage_.text) std::string(other.storage_.text);
  } else {
    new (&storage_.blob) Blob(other.storage_.blob);
  }
}

void Value::MoveStorage(Value& other) noexcept {
  if (other.held_ == Held::kText) {
    new (&storage_.text) std::string(std::move(other.storage_.text));
  } else {
    new (&storage_.blob) Blob(std::move(other.storage_.blob));
  }
  other.DropStorage();
}

void Value::DropStorage() noexcept {
  if (held_ == Held::kText) {
    storage_.text.~basic_string();
  } else {
    storage_.blob.~vector();
  }
  held_ = Held::kNone;
}

bool Value::operator==(const Value& other) const {
  if (type_ != other.type_ || held_ != other.held_) return false;
  switch (held_) {
    case Held::kNone:
      return true;
    case Held::kInteger:
      return scalar_.integer == other.scalar_.integer;
    case Held::kReal:
      return scalar_.real == other.scalar_.real;
    case Held::kText:
      return storage_.text == other.storage_.text;
    case Held::kBlob:
      return storage_.blob == other.storage_.blob;
  }
  return false;
}

namespace {
[[noreturn]] void WrongKind() { throw Error("Value is NULL or of another type"); }
}  // namespace

std::int64_t Value::AsInteger() const {
  if (held_ == Held::kInteger) return scalar_.integer;
  if (held_ == Held::kReal && type_ == ValueType::kFloat) {
    double d = scalar_.real;
    if (std::floor(d) == d && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
  }
  WrongKind();
}
double Value::AsFloat() const {
  if (held_ == Held::kInteger) return static_cast<double>(scalar_.integer);
  if (held_ == Held::kReal && type_ == ValueType::kFloat) return scalar_.real;
  WrongKind();
}
const std::string& Value::AsText() const {
  if (held_ == Held::kText) return storage_.text;
  WrongKind();
}
double Value::AsDate() const {
  if (held_ == Held::kReal && type_ == ValueType::kDate) return scalar_.real;
  WrongKind();
}
const Blob& Value::AsBlob() const {
  if (held_ == Held::kBlob) return storage_.blob;
  WrongKind();
}

const char* OraTypeName(OraType type) {
  switch (type) {
    case OraType::kVarchar2:
      return "VARCHAR2";
    case OraType::kChar:
      return "CHAR";
    case OraType::kNumber:
      return "NUMBER";
    case OraType::kDate:
      return "DATE";
    case OraType::kBlob:
      return "BLOB";
    case OraType::kClob:
      return "CLOB";
    case OraType::kRowid:
      return "ROWID";
  }
  return "";
}

std::string ValueToText(const Value& value, const NlsSettings& nls) {
  if (value.IsNull()) return {};
  switch (value.Type()) {
    case ValueType::kInteger:
      return NumberToText(Number(value.AsInteger()), nls);
    case ValueType::kFloat:
      return NumberToText(Number(value.AsFloat()), nls);
    case ValueType::kDate:
      return FormatDate(value.AsDate(), nls.date_format, nls);
    case ValueType::kBlob: {
      static const char* digits = "0123456789ABCDEF";
      std::string out;
      for (std::uint8_t b : value.AsBlob()) {
        out += digits[b >> 4];
        out += digits[b & 15];
      }
      return out;
    }
    default:
      return value.AsText();
  }
}

}  // namespace engine
