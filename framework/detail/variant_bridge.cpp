#include "detail/variant_bridge.h"

#include <cstdint>
#include <limits>

namespace framework::detail {

db::Variant ToDb(const rtl::Variant& value) {
  switch (value.Type()) {
    case rtl::varEmpty:
      return db::Variant();
    case rtl::varNull:
      return db::Variant::Null();
    case rtl::varBoolean:
      return db::Variant(value.AsBoolean());
    case rtl::varSingle:
    case rtl::varDouble:
    case rtl::varCurrency:
      return db::Variant(value.AsDouble());
    case rtl::varDate:
      return db::Variant::Date(value.AsDateTime().Value());
    default:
      break;
  }
  if (value.IsInteger()) return db::Variant(value.AsInt64());
  return db::Variant(value.AsString());
}

rtl::Variant FromDb(const db::Variant& value) {
  switch (value.Type()) {
    case db::detail::VarType::kEmpty:
      return rtl::Variant();
    case db::detail::VarType::kNull:
      return rtl::Variant::Null();
    case db::detail::VarType::kBoolean:
      return rtl::Variant(value.AsBoolean());
    case db::detail::VarType::kInteger: {
      const std::int64_t v = value.AsInteger();
      if (v >= std::numeric_limits<std::int32_t>::min() &&
          v <= std::numeric_limits<std::int32_t>::max()) {
        return rtl::Variant(static_cast<std::int32_t>(v));
      }
      return rtl::Variant(v);
    }
    case db::detail::VarType::kFloat:
      return rtl::Variant(value.AsFloat());
    case db::detail::VarType::kDate:
      return rtl::Variant(rtl::TDateTime(value.AsDateTime()));
    case db::detail::VarType::kString:
      return rtl::Variant(value.Bytes());
    case db::detail::VarType::kBlob:
      return rtl::Variant::NarrowString(value.Bytes());
  }
  return rtl::Variant();
}

}  // namespace framework::detail
