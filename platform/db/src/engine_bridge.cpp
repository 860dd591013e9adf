// Value conversions between the dataset layer and the engine.
#include "engine_bridge.h"

#include <cmath>

namespace db::detail {
namespace {

// Groups the field types by the engine value kind used to send them. ftUnknown ends as kNull,
// which ToEngineValue reads as "no declared kind" and not as a null value.
engine::ValueType EngineType(TFieldType type) {
  switch (type) {
    case ftString:
    case ftMemo:
      return engine::ValueType::kText;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftShortint:
    case ftBoolean:
      return engine::ValueType::kInteger;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return engine::ValueType::kFloat;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return engine::ValueType::kDate;
    case ftBlob:
      return engine::ValueType::kBlob;
    case ftUnknown:
      break;
  }
  return engine::ValueType::kNull;
}

// Fallback for fields without a declared kind: the variant's own type decides. Integers, text and
// byte arrays are caught by predicates first, the rest by type tag, and a kind matched by neither
// is sent as a null.
engine::Value ByKind(const Variant& value) {
  if (value.IsInteger()) return engine::Value::Integer(value.AsInt64());
  if (value.IsText()) return engine::Value::Text(value.RawText());
  if (value.IsByteArray()) {
    const std::string& bytes = value.RawText();
    // Copying by iterator range keeps zero bytes inside the data.
    return engine::Value::BlobOf(engine::Blob(bytes.begin(), bytes.end()));
  }
  switch (value.Type()) {
    case rtl::varBoolean:
      return engine::Value::Integer(value.AsBoolean() ? 1 : 0);
    case rtl::varDate:
      return engine::Value::Date(value.AsDouble());
    case rtl::varSingle:
    case rtl::varDouble:
    case rtl::varCurrency:
      return engine::Value::Float(value.AsDouble());
    default:
      return engine::Value::Null();
  }
}

Variant BlobVariant(const engine::Blob& b) {
  return Variant::ByteArray(std::string(b.begin(), b.end()));
}

}  // namespace

engine::Value ToEngineValue(const Variant& value, TFieldType type) {
  // A null still carries the kind of its field, so an empty ftInteger goes out as a kInteger null.
  // Returning here keeps nulls and empties away from the conversions below.
  if (value.IsNullOrEmpty()) return engine::Value::Null(EngineType(type));
  switch (EngineType(type)) {
    case engine::ValueType::kText:
      return engine::Value::Text(value.ToText());
    case engine::ValueType::kInteger:
      // Booleans have no engine kind of their own here, so they travel as exactly 1 or 0.
      return engine::Value::Integer(type == ftBoolean ? (value.AsBoolean() ? 1 : 0)
                                                      : value.AsInt64());
    case engine::ValueType::kFloat:
      return engine::Value::Float(value.AsDouble());
    case engine::ValueType::kDate:
      return engine::Value::Date(value.AsDateTime().Value());
    case engine::ValueType::kBlob: {
      std::string bytes = value.ToText();
      return engine::Value::BlobOf(engine::Blob(bytes.begin(), bytes.end()));
    }
    case engine::ValueType::kNull:
      break;
  }
  return ByKind(value);
}

// Works in two stages: the declared field type chooses the conversion, and whatever breaks out of
// that switch is converted by the engine's own kind. An ftString field holding the integer 7
// therefore yields an integer variant, not text.
Variant FromEngineValue(const engine::Value& value, TFieldType type) {
  if (value.IsNull()) return Variant::Null();
  switch (type) {
    case ftString:
    case ftMemo:
      if (value.Type() == engine::ValueType::kText)
        return Variant(std::string_view(value.AsText()));
      break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftShortint:
      if (value.Type() == engine::ValueType::kInteger) return IntegerVariant(value.AsInteger());
      // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
      return IntegerVariant(std::llround(value.AsFloat()));
    case ftLargeint:
      // Skips IntegerVariant, so a small value such as 5 is not narrowed to 32 bits in a large
      // integer field.
      if (value.Type() == engine::ValueType::kInteger) return Variant(value.AsInteger());
      return Variant(static_cast<std::int64_t>(std::llround(value.AsFloat())));
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return Variant(value.AsFloat());
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return Variant(rtl::TDateTime(value.AsDate()));
    case ftBlob:
      if (value.Type() == engine::ValueType::kBlob) return BlobVariant(value.AsBlob());
      break;
    // ftBoolean lands here too, so a stored 1 comes back as an integer variant, not a boolean one.
    default:
      break;
  }
  switch (value.Type()) {
    case engine::ValueType::kInteger:
      return IntegerVariant(value.AsInteger());
    case engine::ValueType::kFloat:
      return Variant(value.AsFloat());
    case engine::ValueType::kText:
      return Variant(std::string_view(value.AsText()));
    case engine::ValueType::kDate:
      return Variant(rtl::TDateTime(value.AsDate()));
    case engine::ValueType::kBlob:
      return BlobVariant(value.AsBlob());
    case engine::ValueType::kNull:
      break;
  }
  return Variant::Null();
}

// The text, float and date groups match those in EngineType; a field type added to one of them
// needs a look at the other. Integers, booleans, blobs and unknown types share kOther.
FetchKind FetchKindOf(TFieldType type) {
  switch (type) {
    case ftString:
    case ftMemo:
      return FetchKind::kText;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return FetchKind::kFloat;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return FetchKind::kDate;
    default:
      return FetchKind::kOther;
  }
}

// The variant's width follows the value, not the column: 2147483647 stays 32-bit, while 2147483648
// becomes 64-bit. Callers can meet both widths in one column.
Variant IntegerVariant(std::int64_t value) {
  if (value >= INT32_MIN && value <= INT32_MAX) return Variant(static_cast<std::int32_t>(value));
  return Variant(value);
}

// The caller supplies the field types for numbers and dates, since the engine reports one type for
// each. Size is filled in only for string columns.
TFieldDef ColumnDef(const engine::ColumnDesc& column, TFieldType number_type,
                    TFieldType date_type) {
  TFieldDef def;
  def.name = column.name;
  def.precision = column.precision;
  def.scale = column.scale;
  // A column without a table name, such as a computed one, is never marked required, even if
  // reported as not nullable.
  def.required = !column.nullable && !column.table_name.empty();
  if (!column.table_name.empty()) {
    // Schema HR, table EMP and column ID give "HR.EMP.ID", or "EMP.ID" when the schema is empty.
    // It uses column_name, while the field itself is named from column.name.
    def.origin = (column.schema_name.empty() ? "" : column.schema_name + ".") + column.table_name +
                 "." + column.column_name;
  }
  switch (column.type) {
    case engine::OraType::kVarchar2:
    case engine::OraType::kChar:
    case engine::OraType::kRowid:
      def.data_type = ftString;
      def.size = column.size;
      break;
    case engine::OraType::kNumber:
      def.data_type = number_type;
      break;
    case engine::OraType::kDate:
      def.data_type = date_type;
      break;
    case engine::OraType::kBlob:
      def.data_type = ftBlob;
      break;
    case engine::OraType::kClob:
      def.data_type = ftMemo;
      break;
  }
  return def;
}

}  // namespace db::detail
