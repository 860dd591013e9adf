// Field conversions and value access.
#include "db/fields.h"

#include <cmath>
#include <typeinfo>

#include "db/dataset.h"
#include "db/errors.h"
#include "engine_bridge.h"
#include "packed_record.h"
#include "rtl/datetime.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"

namespace db {

// Converts field values between the Variant a dataset stores and the numbers, texts and dates that
// callers read or assign. Reads start at Stored(), which asks the dataset for the field's data.
// Writes go through SetValue, where the field class's ToStored converts and checks the value
// before the dataset receives it. The field classes differ mainly in ToStored, in their formatting
// and in the accessors they refuse through AccessError. CreateFieldOfType chooses the class for a
// field type.
const char* FieldTypeName(TFieldType type) {
  switch (type) {
    case ftUnknown:
      return "Unknown";
    case ftString:
      return "String";
    case ftSmallint:
      return "SmallInt";
    case ftInteger:
      return "Integer";
    case ftWord:
      return "Word";
    case ftBoolean:
      return "Boolean";
    case ftFloat:
      return "Float";
    case ftCurrency:
      return "Currency";
    case ftBCD:
      return "BCD";
    case ftDate:
      return "Date";
    case ftTime:
      return "Time";
    case ftDateTime:
      return "DateTime";
    case ftBlob:
      return "Blob";
    case ftMemo:
      return "Memo";
    case ftLargeint:
      return "LargeInt";
    case ftTimeStamp:
      return "TimeStamp";
    case ftFMTBcd:
      return "FMTBcd";
    case ftShortint:
      return "Shortint";
  }
  return "Unknown";
}

TField::TField(TFieldType type, int size) : data_type_(type), size_(size) {}

TField::~TField() = default;

// A field without a dataset reads as Null through a shared constant, so the accessors built on
// this need no dataset check of their own.
const Variant& TField::Stored() const {
  static const Variant kNull = Variant::Null();
  if (dataset_ == nullptr) return kNull;
  return dataset_->FieldData(*this);
}

// Folds an empty Variant into Null, so callers meet one form of "no value".
Variant TField::Value() const {
  const Variant& v = Stored();
  return v.IsNullOrEmpty() ? Variant::Null() : v;
}

void TField::SetValue(const Variant& value) {
  if (dataset_ == nullptr) throw errors::Error("", "Field '" + field_name_ + "' has no dataset");
  // A null skips ToStored and is passed on as Null. The conversion runs before the dataset is
  // touched, so a ToStored that throws leaves the record as it was.
  Variant stored = value.IsNullOrEmpty() ? Variant::Null() : ToStored(value);
  dataset_->SetFieldData(*this, stored);
}

bool TField::IsNull() const { return Stored().IsNullOrEmpty(); }

Variant TField::OldValue() const {
  // Only data fields have an original value; other kinds report Null, as does a field without a
  // dataset.
  if (dataset_ == nullptr || field_kind_ != fkData) return Variant::Null();
  return dataset_->OriginalData(*this);
}

// Uses neither the display format nor OnGetText; DisplayText applies both.
std::string TField::AsString() const { return FormatValue(Stored()); }

void TField::SetAsString(std::string_view text) {
  // Empty text clears a number, date, boolean or blob field instead of reaching a parser. String
  // and memo fields go on, and their own ToStored turns the empty text into Null.
  if (text.empty() && data_type_ != ftString && data_type_ != ftMemo) {
    SetValue(Variant::Null());
    return;
  }
  // SetValue converts once more, so a ToStored must accept its own result: "12" becomes the
  // integer 12 here, and 12 then passes through unchanged.
  SetValue(ToStored(Variant(std::string(text))));
}

// Throws on every path, which is why accessors with a return type can consist of this call alone.
void TField::AccessError(const char* type_name) const {
  throw errors::FieldAccess(dataset_ != nullptr ? dataset_->Name() : "", DisplayName(), type_name);
}

// Null reads as 0 here, and likewise as 0 or false in the three accessors below; a caller that
// must tell null from zero asks IsNull first.
double TField::AsFloat() const {
  const Variant& v = Stored();
  return v.IsNullOrEmpty() ? 0 : v.AsDouble();
}

std::int64_t TField::AsInteger() const {
  const Variant& v = Stored();
  return v.IsNullOrEmpty() ? 0 : v.AsInt64();
}

double TField::AsDateTime() const {
  const Variant& v = Stored();
  return v.IsNullOrEmpty() ? 0 : v.AsDateTime().Value();
}

bool TField::AsBoolean() const {
  const Variant& v = Stored();
  return v.IsNullOrEmpty() ? false : v.AsBoolean();
}

Variant TField::ToStored(const Variant& value) const { return value; }

// The base class has no use for a format and falls back to FormatValue; numeric and date fields
// override this.
std::string TField::FormatWith(const std::string&, const Variant& stored) const {
  return FormatValue(stored);
}

std::string TField::DisplayText() const {
  std::string text;
  GetDisplayText(Stored(), text);
  return text;
}

void TField::GetValue(Variant& value) const {
  static const Variant kNull = Variant::Null();
  // While the field is being validated, or when there is no packed record to read, the value comes
  // through Stored() instead.
  if (dataset_ != nullptr && !dataset_->FieldIsValidating(*this)) {
    // A packed record's value is decoded over `value` itself rather than
    // through the field's own (detail::ReadPackedValue).
    if (const TDataSet::Row* packed = dataset_->PackedToRead()) {
      const detail::PackedRecord record(packed->Packed(), dataset_->shared_groups_);
      detail::ReadPackedValue(record, record.Width(), slot_, value);
      return;
    }
  }
  const Variant& v = Stored();
  // Both branches are constant objects, so the assignment copies straight from one of them. A
  // freshly made Null in this expression would force a temporary copy of v first.
  value = v.IsNullOrEmpty() ? kNull : v;
}

// The exact class is tested: a class derived from TStringField answers false and keeps the general
// formatting route, where its own overrides can apply.
bool TField::IsTextField() const { return typeid(*this) == typeid(TStringField); }

void TField::GetDisplayText(const Variant& value, std::string& text) const {
  if (value.IsNullOrEmpty()) {
    text.clear();
  } else if (value.Type() == rtl::varUString && IsTextField()) {
    // A text field shows its text: copied over `text`, keeping its memory.
    text.assign(value.RawText());
  } else {
    text = display_format_.empty() ? FormatValue(value) : FormatWith(display_format_, value);
  }
  // The handler runs after the formatting, and for null values too. It gets true for display text,
  // while Text() passes false.
  if (OnGetText) {
    TField& self = const_cast<TField&>(*this);
    OnGetText(self, text, true);
  }
}

// The counterpart of DisplayText for editing: it takes edit_format_ in place of display_format_.
std::string TField::Text() const {
  std::string text;
  const Variant& v = Stored();
  if (!v.IsNullOrEmpty())
    text = edit_format_.empty() ? FormatValue(v) : FormatWith(edit_format_, v);
  if (OnGetText) {
    TField& self = const_cast<TField&>(*this);
    OnGetText(self, text, false);
  }
  return text;
}

void TField::SetText(std::string_view text) {
  // A handler replaces the assignment altogether, so the field changes only if the handler stores
  // something itself.
  if (OnSetText) {
    OnSetText(*this, text);
  } else {
    SetAsString(text);
  }
}

void TField::FocusControl() {
  if (dataset_ != nullptr) dataset_->DataEvent(deFocusControl, this);
}

// ---------------------------------------------------------------------------

Variant TStringField::ToStored(const Variant& value) const {
  if (value.IsNullOrEmpty()) return Variant::Null();
  std::string text = value.ToText();
  // Text that is too long is cut, not refused: with size 3, "abcde" is stored as "abc". The limit
  // counts UTF-8 characters rather than bytes, so a character is not split, and size 0 means no
  // limit.
  if (Size() > 0 && rtl::Utf8Length(text) > static_cast<std::size_t>(Size())) {
    text = rtl::Utf8Substr(text, 0, static_cast<std::size_t>(Size()));
  }
  // An empty text is no value, as the database takes it.
  if (text.empty()) return Variant::Null();
  return Variant(std::move(text));
}

double TStringField::AsFloat() const {
  std::string text = AsString();
  // Empty text gives 0 without reaching the parser; the integer and date accessors below do the
  // same.
  return text.empty() ? 0 : rtl::StrToFloat(text);
}

std::int64_t TStringField::AsInteger() const {
  std::string text = AsString();
  return text.empty() ? 0 : rtl::StrToInt64(text);
}

double TStringField::AsDateTime() const {
  std::string text = AsString();
  return text.empty() ? 0 : rtl::StrToDateTime(text).Value();
}

bool TStringField::AsBoolean() const {
  std::string text = AsString();
  // Only the first letter counts: "Yes" and "true" are true, "1" and empty text are false.
  return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

// ---------------------------------------------------------------------------

TNumericField::TNumericField(TFieldType type, int size) : TField(type, size) {
  SetAlignment(taRightJustify);
}

// Refused even when the field is null, unlike the base accessor, which would return false.
bool TNumericField::AsBoolean() const { AccessError("Boolean"); }

double TNumericField::AsDateTime() const { AccessError("DateTime"); }

std::string TNumericField::FormatWith(const std::string& format, const Variant& stored) const {
  return rtl::FormatFloat(format, stored.AsDouble());
}

// Text is parsed and byte arrays are refused; whatever else comes is read as a double.
Variant TFloatField::ToStored(const Variant& value) const {
  if (value.IsText()) return Variant(rtl::StrToFloat(value.RawText()));
  if (value.IsByteArray()) AccessError("Float");
  return Variant(value.AsDouble());
}

Variant TIntegerField::ToStored(const Variant& value) const {
  std::int64_t v = 0;
  if (value.IsText()) {
    v = rtl::StrToInt64(value.RawText());
  } else if (value.IsByteArray()) {
    AccessError("Integer");
  } else {
    v = value.AsInt64();
  }
  // Both bounds are allowed values. With a range of -128 to 127, 127 passes and 128 throws before
  // anything is stored.
  if (v < min_ || v > max_) {
    throw errors::Error(DataSet() != nullptr ? DataSet()->Name() : "",
                        "'" + std::to_string(v) + "' is not a valid value for field '" +
                            DisplayName() + "'. The allowed range is " + std::to_string(min_) +
                            " to " + std::to_string(max_));
  }
  // A field whose range goes beyond 32 bits stores Int64 even for a small value such as 5, so its
  // values keep one type. Narrower fields store Integer.
  return max_ > INT32_MAX ? Variant(v) : detail::IntegerVariant(v);
}

// Text must be one of the listed words in any case, so "yes" is true and "1" throws. This is
// stricter than TStringField::AsBoolean, which looks at the first letter.
Variant TBooleanField::ToStored(const Variant& value) const {
  if (value.IsText()) {
    const std::string& text = value.RawText();
    const std::string upper = rtl::UpperCase(text);
    if (upper == "TRUE" || upper == "T" || upper == "Y" || upper == "YES") return Variant(true);
    if (upper == "FALSE" || upper == "F" || upper == "N" || upper == "NO") return Variant(false);
    throw errors::Error(
        DataSet() != nullptr ? DataSet()->Name() : "",
        "'" + text + "' is not a valid boolean value for field '" + DisplayName() + "'");
  }
  return Variant(value.AsBoolean());
}

double TBooleanField::AsFloat() const { AccessError("Float"); }

std::string TBooleanField::FormatValue(const Variant& stored) const {
  if (stored.IsNullOrEmpty()) return "";
  return stored.AsBoolean() ? "True" : "False";
}

Variant TDateTimeField::ToStored(const Variant& value) const {
  if (value.IsText()) return Variant(rtl::StrToDateTime(value.RawText()));
  // A boolean is refused here because the next line would otherwise take it as a number and make a
  // date of it.
  if (value.IsByteArray() || value.Type() == rtl::varBoolean) AccessError("DateTime");
  return Variant(rtl::TDateTime(value.AsDouble()));
}

std::int64_t TDateTimeField::AsInteger() const { AccessError("Integer"); }

std::string TDateTimeField::FormatWith(const std::string& format, const Variant& stored) const {
  return rtl::FormatDateTime(format, rtl::TDateTime(stored.AsDouble()));
}

// Content is kept whole as a byte array, with no size limit and no step that turns empty content
// into Null, as the memo has.
Variant TBlobField::ToStored(const Variant& value) const {
  return Variant::ByteArray(value.ToText());
}

double TBlobField::AsFloat() const { AccessError("Float"); }
std::int64_t TBlobField::AsInteger() const { AccessError("Integer"); }
double TBlobField::AsDateTime() const { AccessError("DateTime"); }
bool TBlobField::AsBoolean() const { AccessError("Boolean"); }

// Like the string field, empty text becomes Null, but the text is not cut to a size.
Variant TMemoField::ToStored(const Variant& value) const {
  std::string text = value.ToText();
  if (text.empty()) return Variant::Null();
  return Variant(std::move(text));
}

// Several types share a class: Word uses the Integer class, and Currency and BCD use the Float
// class. The size matters only for String and FMTBcd. There is no default case, so a new field
// type needs its own case here, or the result is a null pointer.
std::unique_ptr<TField> CreateFieldOfType(TFieldType type, int size) {
  std::unique_ptr<TField> field;
  switch (type) {
    case ftString:
      field = std::make_unique<TStringField>(size);
      break;
    case ftSmallint:
      field = std::make_unique<TSmallintField>();
      break;
    case ftShortint:
      field = std::make_unique<TShortintField>();
      break;
    case ftInteger:
    case ftWord:
      field = std::make_unique<TIntegerField>();
      break;
    case ftLargeint:
      field = std::make_unique<TLargeintField>();
      break;
    case ftBoolean:
      field = std::make_unique<TBooleanField>();
      break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      field = std::make_unique<TFloatField>();
      break;
    case ftFMTBcd:
      field = std::make_unique<TFMTBCDField>(18, size);
      break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      field = std::make_unique<TDateTimeField>();
      break;
    case ftTimeStamp:
      field = std::make_unique<TSQLTimeStampField>();
      break;
    case ftBlob:
      field = std::make_unique<TBlobField>();
      break;
    case ftMemo:
      field = std::make_unique<TMemoField>();
      break;
    case ftUnknown:
      throw errors::Error("", "Field type Unknown has no field class");
  }
  return field;
}

}  // namespace db
