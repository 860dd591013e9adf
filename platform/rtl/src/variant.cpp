// Variant conversions as the class library performs them.
#include "rtl/variant.h"

#include <cmath>
#include <limits>

#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace rtl {
namespace {

std::string TypeName(TVarType type) {
  switch (type) {
    case varEmpty:
      return "Empty";
    case varNull:
      return "Null";
    case varSmallint:
      return "Smallint";
    case varInteger:
      return "Integer";
    case varSingle:
      return "Single";
    case varDouble:
      return "Double";
    case varCurrency:
      return "Currency";
    case varDate:
      return "Date";
    case varOleStr:
      return "OleStr";
    case varBoolean:
      return "Boolean";
    case varShortInt:
      return "ShortInt";
    case varByte:
      return "Byte";
    case varWord:
      return "Word";
    case varLongWord:
      return "LongWord";
    case varInt64:
      return "Int64";
    case varUInt64:
      return "UInt64";
    case varString:
      return "String";
    case varUString:
      return "UnicodeString";
    case varByteArray:
      return "Array Byte";
    default:
      return "$" + std::to_string(type);
  }
}

[[noreturn]] void Overflow(TVarType from, TVarType to) {
  throw EVariantOverflowError("Overflow while converting variant of type (" + TypeName(from) +
                              ") into type (" + TypeName(to) + ")");
}

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.type_ = varNull;
  return v;
}

Variant Variant::NarrowString(std::string value) {
  Variant v(std::move(value));
  v.type_ = varString;
  return v;
}

Variant Variant::WideString(std::string value) {
  Variant v(std::move(value));
  v.type_ = varOleStr;
  return v;
}

Variant Variant::ByteArray(std::string bytes) {
  Variant v(std::move(bytes));
  v.type_ = varByteArray;
  return v;
}

void Variant::Swap(Variant& other) noexcept {
  if (HoldsText() && other.HoldsText()) {
    text_.swap(other.text_);
  } else if (HoldsText()) {
    const std::uint64_t bits = other.bits_;
    new (&other.text_) std::string(std::move(text_));
    text_.~basic_string();
    bits_ = bits;
  } else if (other.HoldsText()) {
    other.Swap(*this);
    return;
  } else {
    std::swap(bits_, other.bits_);
  }
  std::swap(type_, other.type_);
}

const std::string& Variant::RawText() const {
  static const std::string kNone;
  return HoldsText() ? text_ : kNone;
}

bool Variant::operator==(const Variant& other) const {
  if (type_ != other.type_) return false;
  if (HoldsText()) return text_ == other.text_;
  if (type_ == varSingle || type_ == varDouble || type_ == varDate) return Real() == other.Real();
  return bits_ == other.bits_;
}

bool Variant::IsText() const {
  return type_ == varString || type_ == varUString || type_ == varOleStr;
}

bool Variant::IsInteger() const {
  switch (type_) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
      return true;
    default:
      return false;
  }
}

bool Variant::IsFloat() const {
  return type_ == varSingle || type_ == varDouble || type_ == varCurrency || type_ == varDate;
}

void Variant::CastError(TVarType target) const {
  throw EVariantTypeCastError("Could not convert variant of type (" + TypeName(type_) +
                              ") into type (" + TypeName(target) + ")");
}

std::int64_t Variant::IntegerValue(TVarType target) const {
  if (type_ == varByte || type_ == varWord || type_ == varLongWord || type_ == varUInt64) {
    if (bits_ > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      Overflow(type_, target);
    }
    return static_cast<std::int64_t>(bits_);
  }
  return Int();
}

std::string Variant::AsString() const {
  if (type_ == varNull) CastError(varUString);
  return ToText();
}

std::int64_t Variant::AsInt64() const { return Int64Value(varInt64); }

std::int64_t Variant::Int64Value(TVarType target) const {
  // Floats round to the nearest integer, halves to even, as the library rounds.
  auto rounded = [&](double value) {
    if (!(std::fabs(value) < 9.2233720368547758e18)) Overflow(type_, target);
    return static_cast<std::int64_t>(std::nearbyint(value));
  };
  if (IsInteger()) return IntegerValue(target);
  switch (type_) {
    case varEmpty:
      return 0;
    case varBoolean:
      return Int() != 0 ? -1 : 0;
    case varCurrency:
      return rounded(Int() / 10000.0);
    case varSingle:
    case varDouble:
    case varDate:
      return rounded(Real());
    default:
      break;
  }
  if (IsText()) {
    if (auto i = TryStrToInt64(text_)) return *i;
    if (auto f = TryStrToFloat(text_)) return rounded(*f);
  }
  CastError(target);
}

int Variant::AsInteger() const {
  const std::int64_t v = Int64Value(varInteger);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    Overflow(type_, varInteger);
  }
  return static_cast<int>(v);
}

double Variant::AsDouble() const {
  if (IsInteger()) {
    return type_ == varUInt64 ? static_cast<double>(bits_)
                              : static_cast<double>(IntegerValue(varDouble));
  }
  switch (type_) {
    case varEmpty:
      return 0;
    case varBoolean:
      return Int() != 0 ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate:
      return Real();
    case varCurrency:
      return Int() / 10000.0;
    default:
      break;
  }
  if (IsText()) {
    if (auto f = TryStrToFloat(text_)) return *f;
  }
  CastError(varDouble);
}

Currency Variant::AsCurrency() const {
  if (type_ == varCurrency) return Currency{Int()};
  if (type_ == varNull || (IsText() && !TryStrToFloat(text_))) CastError(varCurrency);
  return Currency::FromDouble(AsDouble());
}

TDateTime Variant::AsDateTime() const {
  if (IsText()) {
    if (auto d = TryStrToDateTime(text_)) return *d;
    CastError(varDate);
  }
  if (type_ == varNull) CastError(varDate);
  return TDateTime(AsDouble());
}

bool Variant::AsBoolean() const {
  if (IsText()) {
    if (SameText(text_, "True")) return true;
    if (SameText(text_, "False")) return false;
    if (auto f = TryStrToFloat(text_)) return *f != 0;
    CastError(varBoolean);
  }
  if (type_ == varNull) CastError(varBoolean);
  if (type_ == varBoolean) return Int() != 0;
  return AsDouble() != 0;
}

TVarType VarType(const Variant& value) { return value.Type(); }

bool VarIsNull(const Variant& value) { return value.IsNull(); }

bool VarIsEmpty(const Variant& value) { return value.IsEmpty(); }

std::string VarTypeAsText(TVarType type) { return TypeName(type); }

std::string VarToStr(const Variant& value) { return value.ToText(); }

std::string Variant::ToText() const {
  if (HoldsText()) return text_;
  if (type_ == varUInt64) return std::to_string(bits_);
  if (IsInteger()) return IntToStr(IntegerValue(varInt64));
  switch (type_) {
    case varBoolean:
      return Int() != 0 ? "True" : "False";
    case varSingle:
      return FloatToStrF(Real(), TFloatFormat::General, 7, 0);
    case varDouble:
      return FloatToStr(Real());
    case varCurrency:
      return CurrToStr(Currency{Int()});
    case varDate:
      return DateTimeToStr(TDateTime(Real()));
    default:
      return {};
  }
}

}  // namespace rtl
