// Values between the dataset layer and the engine: a Variant bound as the
// engine value of a field type, and an engine value read into the stored
// form of a field type.
#pragma once

#include "db/dataset.h"
#include "db/types.h"
#include "engine/engine.h"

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

// Appends to `row` the stored form of `value` in a column of `kind` and
// `type`: what FromEngineValue gives, built in place, the common kinds
// inline. True when the stored value may hold memory outside the record
// (a text).
template <class Values>
[[gnu::always_inline]] inline bool AppendFetched(Values& row, const engine::Value& value,
                                                 FetchKind kind, TFieldType type) {
  if (!value.IsNull()) {
    switch (kind) {
      case FetchKind::kText:
        if (value.Type() != engine::ValueType::kText) break;
        row.emplace_back(std::string_view(value.AsText()));
        return true;
      case FetchKind::kFloat:
        row.emplace_back(value.AsFloat());
        return false;
      case FetchKind::kDate:
        row.emplace_back(rtl::TDateTime(value.AsDate()));
        return false;
      case FetchKind::kOther:
        break;
    }
  }
  row.emplace_back(FetchedValue{value, type});
  return true;
}

// The field def of a described column: its name, its size for texts,
// Required for a NOT NULL table column, its origin "SCHEMA.TABLE.COLUMN",
// text, blob and memo types; a NUMBER takes `number_type`, a DATE `date_type`
// (the generations differ there).
TFieldDef ColumnDef(const engine::ColumnDesc& column, TFieldType number_type, TFieldType date_type);

}  // namespace db::detail
