// Values between the dataset layer and the engine: a Variant bound as the
// engine value of a field type, and an engine value read into the stored
// form of a field type.
#pragma once

#include "db/dataset.h"
#include "db/errors.h"
#include "db/types.h"
#include "engine/engine.h"
#include "packed_record.h"

namespace db::errors {

// An update whose row another session changed since it was read (a column
// it writes no longer holds the value read).
rtl::EDatabaseError ChangedByAnotherUser(std::string_view component);

}  // namespace db::errors

namespace db::detail {

engine::Value ToEngineValue(const Variant& value, TFieldType type);
Variant FromEngineValue(const engine::Value& value, TFieldType type);
// An integer as the class library holds it: Integer when it fits 32 bits,
// else Int64.
Variant IntegerVariant(std::int64_t value);

// An engine value read into a record's storage: emplacing it builds the
// Variant in place.
struct FetchedValue {
  const engine::Value& value;
  TFieldType type;
  operator Variant() const { return FromEngineValue(value, type); }
};

// How a fetched column's values are stored, chosen once per column from the
// field type: FromEngineValue's switch on the type taken out of the row loop.
enum class FetchKind : std::uint8_t { kText, kFloat, kDate, kOther };
FetchKind FetchKindOf(TFieldType type);

// Adds to `record` the stored form of `value` in a column of `kind` and
// `type`: what FromEngineValue gives, a Null and the common kinds without
// a Variant.
[[gnu::always_inline]] inline void PackFetched(PackedRecordBuilder::Writer& record,
                                               const engine::Value& value, FetchKind kind,
                                               TFieldType type) {
  if (value.IsNull()) {
    record.Null();
    return;
  }
  // Tests in turn, numbers first (most columns), rather than a jump
  // through a table: fewer instructions for a value.
  if (kind == FetchKind::kFloat) {
    record.Double(value.AsFloat());
    return;
  }
  if (kind == FetchKind::kText) {
    if (value.Type() == engine::ValueType::kText) {
      record.Text(value.AsText());
      return;
    }
  } else if (kind == FetchKind::kDate) {
    record.Date(value.AsDate());
    return;
  } else if (value.Type() == engine::ValueType::kInteger) {
    switch (type) {
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftShortint:
      case ftLargeint:
        record.Integer(value.AsInteger(), type == ftLargeint);
        return;
      default:
        break;
    }
  }
  record.Put(FromEngineValue(value, type));
}

// The field def of a described column: its name, its size for texts,
// Required for a NOT NULL table column, its origin "SCHEMA.TABLE.COLUMN",
// text, blob and memo types; a NUMBER takes `number_type`, a DATE `date_type`
// (the generations differ there).
TFieldDef ColumnDef(const engine::ColumnDesc& column, TFieldType number_type, TFieldType date_type);

}  // namespace db::detail
