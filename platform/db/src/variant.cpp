// The layer's Variant: conversions between the held kinds.
#include "db/detail/variant.h"

#include <cmath>

#include "db/detail/format.h"
#include "db/errors.h"

namespace db::detail {
namespace {

const std::string kNoBytes;

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.data_ = NullTag{};
  return v;
}

Variant Variant::Date(double days) {
  Variant v;
  v.data_ = DateValue{days};
  return v;
}

Variant Variant::Blob(std::string bytes) {
  Variant v;
  v.data_ = BlobValue{std::move(bytes)};
  return v;
}

const char* Variant::TypeName() const {
  switch (Type()) {
    case VarType::kEmpty:
      return "Empty";
    case VarType::kNull:
      return "Null";
    case VarType::kBoolean:
      return "Boolean";
    case VarType::kInteger:
      return "Int64";
    case VarType::kFloat:
      return "Double";
    case VarType::kString:
      return "String";
    case VarType::kDate:
      return "Date";
    case VarType::kBlob:
      return "Array Byte";
  }
  return "Unknown";
}

const std::string& Variant::Bytes() const {
  if (const auto* s = std::get_if<std::string>(&data_)) return *s;
  if (const auto* b = std::get_if<BlobValue>(&data_)) return b->bytes;
  return kNoBytes;
}

std::string Variant::AsString() const {
  switch (Type()) {
    case VarType::kEmpty:
    case VarType::kNull:
      return "";
    case VarType::kBoolean:
      return std::get<bool>(data_) ? "True" : "False";
    case VarType::kInteger:
      return std::to_string(std::get<std::int64_t>(data_));
    case VarType::kFloat:
      return FloatToStr(std::get<double>(data_));
    case VarType::kDate:
      return DateTimeToStr(std::get<DateValue>(data_).days);
    case VarType::kString:
      return std::get<std::string>(data_);
    case VarType::kBlob:
      return std::get<BlobValue>(data_).bytes;
  }
  return "";
}

double Variant::AsFloat() const {
  switch (Type()) {
    case VarType::kEmpty:
    case VarType::kNull:
      return 0;
    case VarType::kBoolean:
      return std::get<bool>(data_) ? -1 : 0;
    case VarType::kInteger:
      return static_cast<double>(std::get<std::int64_t>(data_));
    case VarType::kFloat:
      return std::get<double>(data_);
    case VarType::kDate:
      return std::get<DateValue>(data_).days;
    case VarType::kString:
      try {
        return StrToFloat(std::get<std::string>(data_));
      } catch (const rtl::EConvertError&) {
        throw errors::VariantCast("String", "Double");
      }
    case VarType::kBlob:
      break;
  }
  throw errors::VariantCast(TypeName(), "Double");
}

std::int64_t Variant::AsInteger() const {
  switch (Type()) {
    case VarType::kInteger:
      return std::get<std::int64_t>(data_);
    case VarType::kString: {
      const std::string& s = std::get<std::string>(data_);
      try {
        return StrToInt(s);
      } catch (const rtl::EConvertError&) {
      }
      // The class library reads a decimal text into an integer by rounding.
      try {
        return static_cast<std::int64_t>(std::nearbyint(StrToFloat(s)));
      } catch (const rtl::EConvertError&) {
        throw errors::VariantCast("String", "Int64");
      }
    }
    default:
      // Round half to even, as the class library's Round.
      return static_cast<std::int64_t>(std::nearbyint(AsFloat()));
  }
}

bool Variant::AsBoolean() const {
  switch (Type()) {
    case VarType::kEmpty:
    case VarType::kNull:
      return false;
    case VarType::kBoolean:
      return std::get<bool>(data_);
    case VarType::kString: {
      const std::string& s = std::get<std::string>(data_);
      std::string upper;
      for (char c : s) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      if (upper == "TRUE") return true;
      if (upper == "FALSE") return false;
      try {
        return StrToFloat(s) != 0;
      } catch (const rtl::EConvertError&) {
        throw errors::VariantCast("String", "Boolean");
      }
    }
    case VarType::kBlob:
      throw errors::VariantCast(TypeName(), "Boolean");
    default:
      return AsFloat() != 0;
  }
}

double Variant::AsDateTime() const {
  if (Type() == VarType::kString) {
    try {
      return StrToDateTime(std::get<std::string>(data_));
    } catch (const rtl::EConvertError&) {
      throw errors::VariantCast("String", "Date");
    }
  }
  if (Type() == VarType::kBlob || Type() == VarType::kBoolean) {
    throw errors::VariantCast(TypeName(), "Date");
  }
  return AsFloat();
}

}  // namespace db::detail
