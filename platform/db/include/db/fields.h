// Fields: the typed columns of a dataset. A field reads and writes the value
// of its column in the dataset's active record and converts it as the class
// library does (AsString of a float with the decimal ',', of a date in the
// short date format, Null as ""). A dataset owns its fields; fields created
// before the dataset opens are persistent and keep their settings across
// Close and Open, the others are made from the column descriptions at every
// Open. Calculated and lookup fields hold values computed per record.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "db/types.h"

namespace db {

class TDataSet;

class TField {
 public:
  TField(TFieldType type, int size = 0);
  virtual ~TField();
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  // Identity and placement.
  const std::string& FieldName() const { return field_name_; }
  void SetFieldName(std::string name) { field_name_ = std::move(name); }
  TFieldType DataType() const { return data_type_; }
  TFieldKind FieldKind() const { return field_kind_; }
  void SetFieldKind(TFieldKind kind) { field_kind_ = kind; }
  bool Calculated() const { return field_kind_ == fkCalculated; }
  bool Lookup() const { return field_kind_ == fkLookup; }
  TDataSet* DataSet() const { return dataset_; }
  // Position in the dataset's field list.
  int Index() const { return index_; }
  // Column number from 1; 0 for calculated and lookup fields.
  int FieldNo() const { return field_no_; }
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  // The column's origin as "TABLE.COLUMN" ("" for an expression).
  const std::string& Origin() const { return origin_; }
  void SetOrigin(std::string origin) { origin_ = std::move(origin); }

  // Presentation.
  std::string DisplayLabel() const { return display_label_.empty() ? field_name_ : display_label_; }
  void SetDisplayLabel(std::string label) { display_label_ = std::move(label); }
  std::string DisplayName() const { return DisplayLabel(); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  int DisplayWidth() const { return display_width_ > 0 ? display_width_ : DefaultWidth(); }
  void SetDisplayWidth(int w) { display_width_ = w; }
  const std::string& DisplayFormat() const { return display_format_; }
  void SetDisplayFormat(std::string f) { display_format_ = std::move(f); }
  const std::string& EditFormat() const { return edit_format_; }
  void SetEditFormat(std::string f) { edit_format_ = std::move(f); }
  const std::string& EditMask() const { return edit_mask_; }
  void SetEditMask(std::string m) { edit_mask_ = std::move(m); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }

  // Rules.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v) { read_only_ = v; }
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  TProviderFlags ProviderFlags() const { return provider_flags_; }
  void SetProviderFlags(TProviderFlags flags) { provider_flags_ = flags; }

  // Lookup fields: KeyFields of this dataset matched against LookupKeyFields
  // of LookupDataSet give LookupResultField.
  TDataSet* LookupDataSet() const { return lookup_dataset_; }
  void SetLookupDataSet(TDataSet* ds) { lookup_dataset_ = ds; }
  const std::string& KeyFields() const { return key_fields_; }
  void SetKeyFields(std::string f) { key_fields_ = std::move(f); }
  const std::string& LookupKeyFields() const { return lookup_key_fields_; }
  void SetLookupKeyFields(std::string f) { lookup_key_fields_ = std::move(f); }
  const std::string& LookupResultField() const { return lookup_result_field_; }
  void SetLookupResultField(std::string f) { lookup_result_field_ = std::move(f); }

  // Values of the active record. Reading a closed dataset's field raises
  // the closed-dataset error; writing outside edit or insert mode raises
  // "Dataset not in edit or insert mode".
  Variant Value() const;
  void SetValue(const Variant& value);
  Variant AsVariant() const { return Value(); }
  void SetAsVariant(const Variant& value) { SetValue(value); }
  virtual std::string AsString() const;
  virtual void SetAsString(std::string_view text);
  virtual double AsFloat() const;
  void SetAsFloat(double v) { SetValue(Variant(v)); }
  virtual std::int64_t AsInteger() const;
  void SetAsInteger(std::int64_t v) { SetValue(Variant(v)); }
  virtual double AsDateTime() const;
  void SetAsDateTime(double v) { SetValue(Variant(rtl::TDateTime(v))); }
  virtual bool AsBoolean() const;
  void SetAsBoolean(bool v) { SetValue(Variant(v)); }
  bool IsNull() const;
  void Clear() { SetValue(Variant::Null()); }
  // The value as the record was fetched (or last committed); Null for a new
  // record. NewValue is the current value.
  Variant OldValue() const;
  Variant NewValue() const { return Value(); }

  // The text shown (DisplayText: DisplayFormat and OnGetText) and edited
  // (Text: EditFormat, OnGetText with display false; SetText: OnSetText).
  std::string DisplayText() const;
  std::string Text() const;
  void SetText(std::string_view text);
  // Value() and DisplayText() for a reader of many records, the record's
  // value read once: GetValue writes the value over `value`, and
  // GetDisplayText the display text of `value` over `text`; both keep the
  // room they had. `value` must be what GetValue gave on the active record,
  // since an OnGetText handler reads the field itself.
  void GetValue(Variant& value) const;
  void GetDisplayText(const Variant& value, std::string& text) const;
  // Whether the display text of a text value (varUString) is the text
  // itself: a text field without an OnGetText handler.
  bool ShowsTextItself() const { return !OnGetText && IsTextField(); }

  bool IsBlob() const { return data_type_ == ftBlob || data_type_ == ftMemo; }
  // Moves the focus to the control bound to this field (through the
  // dataset's data sources).
  void FocusControl();

  // Events.
  std::function<void(TField&)> OnChange;
  // Runs before a new value is stored; the field reads the new value. An
  // exception refuses it.
  std::function<void(TField&)> OnValidate;
  std::function<void(TField&, std::string& text, bool display_text)> OnGetText;
  std::function<void(TField&, std::string_view text)> OnSetText;

  // The value converted to this field's stored form (a text cut to Size, a
  // number as a float, ...). Raises the conversion error of the library.
  virtual Variant ToStored(const Variant& value) const;

 protected:
  // The text form of a stored value for AsString.
  virtual std::string FormatValue(const Variant& stored) const { return stored.ToText(); }
  // DisplayText / Text under DisplayFormat / EditFormat.
  virtual std::string FormatWith(const std::string& format, const Variant& stored) const;
  virtual int DefaultWidth() const { return size_ > 0 ? size_ : 10; }
  [[noreturn]] void AccessError(const char* type_name) const;
  const Variant& Stored() const;

 private:
  friend class TDataSet;
  // A TStringField itself, whose display text of a text is the text.
  bool IsTextField() const;
  std::string field_name_;
  TFieldType data_type_;
  TFieldKind field_kind_ = fkData;
  TDataSet* dataset_ = nullptr;
  int index_ = -1;
  int field_no_ = 0;
  // Index of this field's value in a record buffer.
  int slot_ = -1;
  int size_;
  std::string origin_;
  std::string display_label_;
  bool visible_ = true;
  int display_width_ = 0;
  std::string display_format_;
  std::string edit_format_;
  std::string edit_mask_;
  TAlignment alignment_ = taLeftJustify;
  bool read_only_ = false;
  bool required_ = false;
  TProviderFlags provider_flags_{pfInUpdate, pfInWhere};
  TDataSet* lookup_dataset_ = nullptr;
  std::string key_fields_;
  std::string lookup_key_fields_;
  std::string lookup_result_field_;
  bool persistent_ = false;
  // The value read last from a packed record (Stored refers to it).
  mutable Variant read_;
};

class TStringField : public TField {
 public:
  explicit TStringField(int size = 20) : TField(ftString, size) {}
  double AsFloat() const override;
  std::int64_t AsInteger() const override;
  double AsDateTime() const override;
  bool AsBoolean() const override;
  Variant ToStored(const Variant& value) const override;
};

// Numbers align right and format with DisplayFormat through FormatFloat.
class TNumericField : public TField {
 public:
  TNumericField(TFieldType type, int size = 0);
  bool AsBoolean() const override;
  double AsDateTime() const override;

 protected:
  std::string FormatWith(const std::string& format, const Variant& stored) const override;
};

class TFloatField : public TNumericField {
 public:
  TFloatField() : TNumericField(ftFloat) {}
  int Precision() const { return precision_; }
  void SetPrecision(int p) { precision_ = p; }
  Variant ToStored(const Variant& value) const override;

 protected:
  TFloatField(TFieldType type) : TNumericField(type) {}
  int DefaultWidth() const override { return 10; }

 private:
  int precision_ = 15;
};

// A BCD number; held as a float here (15 significant digits).
class TFMTBCDField : public TFloatField {
 public:
  explicit TFMTBCDField(int precision = 18, int scale = 0) : TFloatField(ftFMTBcd) {
    SetPrecision(precision);
    SetSize(scale);
  }
};

// Integers of the given range; a value outside it is refused with the
// library's "'%s' is not a valid value for field '%s'" text.
class TIntegerField : public TNumericField {
 public:
  TIntegerField() : TIntegerField(ftInteger, -2147483648LL, 2147483647LL) {}
  Variant ToStored(const Variant& value) const override;

 protected:
  TIntegerField(TFieldType type, std::int64_t min, std::int64_t max)
      : TNumericField(type), min_(min), max_(max) {}
  int DefaultWidth() const override { return 10; }

 private:
  std::int64_t min_, max_;
};

class TSmallintField : public TIntegerField {
 public:
  TSmallintField() : TIntegerField(ftSmallint, -32768, 32767) {}
};

class TShortintField : public TIntegerField {
 public:
  TShortintField() : TIntegerField(ftShortint, -128, 127) {}
};

class TLargeintField : public TIntegerField {
 public:
  TLargeintField() : TIntegerField(ftLargeint, INT64_MIN, INT64_MAX) {}
};

class TBooleanField : public TField {
 public:
  TBooleanField() : TField(ftBoolean) {}
  Variant ToStored(const Variant& value) const override;
  double AsFloat() const override;

 protected:
  std::string FormatValue(const Variant& stored) const override;
};

// A date and time: days since 30/12/1899. AsString: "dd/mm/yyyy", with
// " hh:nn:ss" when the time is not midnight.
class TDateTimeField : public TField {
 public:
  TDateTimeField() : TField(ftDateTime) {}
  Variant ToStored(const Variant& value) const override;
  std::int64_t AsInteger() const override;

 protected:
  explicit TDateTimeField(TFieldType type) : TField(type) {}
  std::string FormatWith(const std::string& format, const Variant& stored) const override;
  int DefaultWidth() const override { return 18; }
};

// The second generation's DATE: a time stamp, held and shown as a date-time.
class TSQLTimeStampField : public TDateTimeField {
 public:
  TSQLTimeStampField() : TDateTimeField(ftTimeStamp) {}
};

// Bytes. Modified tells that the value was written since the record was
// entered, posted or cancelled.
class TBlobField : public TField {
 public:
  TBlobField() : TField(ftBlob) {}
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }
  std::string AsBlob() const { return AsString(); }
  void SetAsBlob(std::string bytes) { SetValue(Variant::ByteArray(std::move(bytes))); }
  double AsFloat() const override;
  std::int64_t AsInteger() const override;
  double AsDateTime() const override;
  bool AsBoolean() const override;
  Variant ToStored(const Variant& value) const override;

 protected:
  explicit TBlobField(TFieldType type) : TField(type) {}

 private:
  bool modified_ = false;
};

// A long text.
class TMemoField : public TBlobField {
 public:
  TMemoField() : TBlobField(ftMemo) {}
  Variant ToStored(const Variant& value) const override;
};

// A new field of the class the library uses for `type`.
std::unique_ptr<TField> CreateFieldOfType(TFieldType type, int size);

}  // namespace db
